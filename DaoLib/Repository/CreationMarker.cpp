/*
 * Looks in the database's catalogue for the table that marks an unfinished creation, words the
 * error for that case, and counts the creation runs of this process.
 */
#include "DaoLib/Repository/CreationMarker.h"

#include <atomic>
#include <cstdint>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"

namespace Orvalin::KelCli {
namespace {

// Atomic, so threads can raise and read it without a lock. A caller that remembers an earlier
// count sees from a different one that a creation ran since.
std::atomic<std::uint64_t> g_creationRuns{0};

}  // namespace

bool IsCreationUnfinished(KelCliDaoFactory& factory, const std::shared_ptr<Rdbms::IStatement>& statement,
                          const std::wstring& schemaPrefix)
{
    std::wstring schema = schemaPrefix;
    // One trailing dot is cut off: "abc." is looked up as "abc", and an empty prefix stays empty.
    if (!schema.empty() && schema.back() == L'.')
        schema.pop_back();
    return !factory.CreateSysColumnsTable(statement)
                ->GetByTableNameAndDatabaseName(CreationMarkerTable, schema)
                .empty();
}

std::string UnfinishedRepositoryMessage(const std::wstring& description)
{
    return "The metadata repository at the DSN " + Utf16ToUtf8(description) +
           " is unfinished: its creation did not complete. Run \"repository create\" to finish it.";
}

void NoteRepositoryCreationRan()
{
    ++g_creationRuns;
}

std::uint64_t RepositoryCreationRuns()
{
    return g_creationRuns.load();
}

}  // namespace Orvalin::KelCli
