#include "CommonLib/MetaSession.h"

#include <atomic>
#include <mutex>

#include "CommonLib/ObjectTypes.h"

namespace Orvalin {
namespace {

std::atomic<int> g_repositoryRdbmsType{0};

// The name list and the forbidden-character table are written once per
// session start and read from any thread afterwards.
std::mutex g_mutex;
std::vector<CString> g_objectTypeNames;
std::wstring g_forbiddenCharacters;

constexpr struct {
    wchar_t first;
    wchar_t last;
} kForbiddenRanges[] = {
    {0x0001, 0x0022}, {0x0025, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x005E}, {0x0060, 0x0060}, {0x007B, 0x00FF},
};

}  // namespace

void InitialiseMetaSessionGlobals(int repositoryRdbmsType)
{
    SetMetaRepositoryRdbmsType(repositoryRdbmsType);
    FillObjectTypeNameList();
    FillForbiddenObjectNameCharacters();
}

void ResetMetaSessionGlobals()
{
    g_repositoryRdbmsType = 0;
    std::lock_guard lock(g_mutex);
    g_objectTypeNames.clear();
    g_forbiddenCharacters.clear();
}

int GetMetaRepositoryRdbmsType()
{
    return g_repositoryRdbmsType.load();
}
void SetMetaRepositoryRdbmsType(int rdbmsType)
{
    g_repositoryRdbmsType = rdbmsType;
}
int ResolveDatabaseType(int databaseType)
{
    return databaseType == 0 ? GetMetaRepositoryRdbmsType() : databaseType;
}

std::vector<CString> GetObjectTypeNameList()
{
    std::lock_guard lock(g_mutex);
    return g_objectTypeNames;
}

void FillObjectTypeNameList()
{
    std::vector<CString> names(34);
    for (int key = 1; key <= 33; ++key)
        names[key] = CString(*DefaultObjectTypeDisplayName(key));
    std::lock_guard lock(g_mutex);
    g_objectTypeNames = std::move(names);
}

std::wstring GetForbiddenObjectNameCharacters()
{
    std::lock_guard lock(g_mutex);
    return g_forbiddenCharacters;
}

void FillForbiddenObjectNameCharacters()
{
    std::wstring table;
    for (const auto& range : kForbiddenRanges)
        for (wchar_t c = range.first; c <= range.last; ++c)
            table += c;
    std::lock_guard lock(g_mutex);
    g_forbiddenCharacters = std::move(table);
}

}  // namespace Orvalin
