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
std::vector<CString> g_customObjectTypeNames;
std::wstring g_forbiddenCharacters;
// The login and naming; the RDBMS type lives in g_repositoryRdbmsType.
MetaSessionValues g_values;

constexpr const wchar_t* kUnusedCustomName = L"Unused";

template <typename Value>
Value SessionValue(Value MetaSessionValues::*field)
{
    std::lock_guard lock(g_mutex);
    return g_values.*field;
}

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

void InitialiseMetaSessionValues(const MetaSessionValues& values)
{
    {
        std::lock_guard lock(g_mutex);
        g_values = values;
        g_values.rdbmsType = 0;
    }
    InitialiseMetaSessionGlobals(values.rdbmsType);
}

void ResetMetaSessionGlobals()
{
    g_repositoryRdbmsType = 0;
    std::lock_guard lock(g_mutex);
    g_objectTypeNames.clear();
    g_customObjectTypeNames.clear();
    g_forbiddenCharacters.clear();
    g_values = {};
}

MetaSessionSnapshot CaptureMetaSession()
{
    return {GetMetaSessionValues()};
}

void RestoreMetaSession(const MetaSessionSnapshot& snapshot)
{
    std::lock_guard lock(g_mutex);
    g_values = snapshot.values;
    g_values.rdbmsType = 0;
    g_repositoryRdbmsType = snapshot.values.rdbmsType;
}

MetaSessionValues GetMetaSessionValues()
{
    std::lock_guard lock(g_mutex);
    MetaSessionValues values = g_values;
    values.rdbmsType = g_repositoryRdbmsType.load();
    return values;
}

CString MetaDsn()
{
    return SessionValue(&MetaSessionValues::dsn);
}
CString MetaUserName()
{
    return SessionValue(&MetaSessionValues::userName);
}
CString MetaPassword()
{
    return SessionValue(&MetaSessionValues::password);
}
CString MetaDatabase()
{
    return SessionValue(&MetaSessionValues::database);
}
CString MetaSchemaPrefix()
{
    return SessionValue(&MetaSessionValues::schemaPrefix);
}
CString MetaVqUser()
{
    return SessionValue(&MetaSessionValues::vqUser);
}
int MetaArchitecture()
{
    return SessionValue(&MetaSessionValues::architecture);
}
CString MetaStatementTerminator()
{
    return GetMetaRepositoryRdbmsType() == 5 ? CString() : CString(L";");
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
    g_customObjectTypeNames.assign(34, kUnusedCustomName);
}

std::vector<CString> GetCustomObjectTypeNameList()
{
    std::lock_guard lock(g_mutex);
    return g_customObjectTypeNames;
}

ObjectTypeNameEntries GetObjectTypeNameEntries(std::size_t key)
{
    ObjectTypeNameEntries entries;
    std::lock_guard lock(g_mutex);
    if (key < g_objectTypeNames.size())
        entries.name = g_objectTypeNames[key];
    if (key < g_customObjectTypeNames.size())
        entries.custom = g_customObjectTypeNames[key];
    return entries;
}

void SetCustomObjectTypeName(int key, const CString& name)
{
    std::lock_guard lock(g_mutex);
    if (key >= 1 && static_cast<std::size_t>(key) < g_customObjectTypeNames.size())
        g_customObjectTypeNames[static_cast<std::size_t>(key)] = name;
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
