#include "KelCli/FunctionSets/DatabaseFunctionSetOperations.h"

#include <filesystem>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/SetFiles/ImportCopies.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

std::runtime_error NoFunctionSetNamed(const std::wstring& name)
{
    return std::runtime_error("No database function set exists named " + Utf16ToUtf8(name));
}

}  // namespace

DatabaseFunctionSetOperations::DatabaseFunctionSetOperations(IMetadataRepository& repository,
                                                             const std::atomic<bool>& cancelFlag,
                                                             ProgressSequence& progress)
    : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
{}

std::vector<std::wstring> DatabaseFunctionSetOperations::ListDbNames()
{
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    m_progress.ReportIfDue(L"Loading DB Names");
    return ListDatabaseFunctionSetDbNames(*table, m_cancelFlag);
}

std::vector<std::wstring> DatabaseFunctionSetOperations::ListAll()
{
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    std::vector<std::wstring> names;
    CancellationCheck cancellation(m_cancelFlag);
    const auto rows = table->GetSetNames();
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        m_progress.ReportIfDue(L"Transforming database function sets");
        names.push_back(Rdbms::ToWString(rows->Current().mdf_set_name));
    }
    return names;
}

DatabaseFunctionSet DatabaseFunctionSetOperations::Show(const std::wstring& name)
{
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    m_progress.ReportIfDue(L"Showing database function set");
    return DatabaseFunctionSet::LoadFromRepository(name, *table, m_cancelFlag);
}

void DatabaseFunctionSetOperations::Export(const std::wstring& name, const std::wstring& fileName)
{
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    m_progress.ReportIfDue(L"Exporting database function set");
    DatabaseFunctionSet::LoadFromRepository(name, *table, m_cancelFlag).SaveToFile(fileName);
}

void DatabaseFunctionSetOperations::Import(const std::wstring& fileName, const std::wstring& standardFolder)
{
    m_progress.ReportIfDue(L"Initialising import");
    const std::wstring schemaPath = JoinPath(standardFolder, DatabaseFunctionSetSchemaFileName);
    if (!std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(schemaPath))))
        throw std::runtime_error(
            "Database Function Set XML files require a schema definition file which cannot be found.\n\nThe file \"" +
            Utf16ToUtf8(schemaPath) + "\" does not exist.");
    // The file names its schema beside itself: both are read as copies side
    // by side, removed whatever the outcome.
    ImportCopies copies(m_cancelFlag);
    copies.Copy(schemaPath, DatabaseFunctionSetSchemaFileName);
    ThrowIfCancelled(m_cancelFlag);
    const std::wstring xmlCopy = copies.Copy(fileName);
    ThrowIfCancelled(m_cancelFlag);

    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    m_progress.ReportIfDue(L"Importing database function set");
    // The set's name is looked up and inserted in one turn.
    NameTurn turn(m_repository, FunctionSetNamesTable);
    copies.ReadingCopies([&] { InsertDatabaseFunctionSetFromFile(xmlCopy, *table, m_cancelFlag); });
    turn.Commit();
}

void DatabaseFunctionSetOperations::Modify(const std::wstring& newName, const std::wstring& fileName)
{
    DatabaseFunctionSet set = DatabaseFunctionSet::LoadFromFile(fileName, m_cancelFlag);
    set.RequireFitsRepository("the file " + QuotedForMessage(fileName));
    if (!newName.empty())
        RequireFitsColumn(newName, Dao::MetaDbFunctionsTableRow::Width::mdf_set_name,
                          "The name of the database function set");
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    NameTurn turn(m_repository, FunctionSetNamesTable);
    if (table->GetBySetName(set.name)->AtEnd())
        throw NoFunctionSetNamed(set.name);
    // Taking the name of another stored set would merge the two.
    if (!newName.empty() && !EqualsIgnoreAsciiCase(newName, set.name) && !table->GetBySetName(newName)->AtEnd())
        throw std::runtime_error("A database function set already exists named " + Utf16ToUtf8(newName));
    m_progress.ReportIfDue(L"Saving database function set to meta repo");
    if (newName.empty()) {
        set.InsertIntoRepository(*table);
        turn.Commit();
        return;
    }
    // The old rows go and the new ones come together or not at all.
    Rdbms::Transaction transaction(table->GetConnection());
    table->DeleteSet(set.name);
    set.name = newName;
    set.InsertIntoRepository(*table);
    transaction.Commit();
    turn.Commit();
}

void DatabaseFunctionSetOperations::Rename(const std::wstring& oldName, const std::wstring& newName)
{
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    m_progress.ReportIfDue(L"Renaming database function sets");
    NameTurn turn(m_repository, FunctionSetNamesTable);
    RenameDatabaseFunctionSet(oldName, newName, *table);
    turn.Commit();
}

void DatabaseFunctionSetOperations::Duplicate(const std::wstring& existingName, const std::wstring& newName)
{
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    m_progress.ReportIfDue(L"Duplicating database function sets");
    // The copy replaces a set of the new name: read and written in one turn,
    // so that two duplicates at once end as two in turn do.
    NameTurn turn(m_repository, FunctionSetNamesTable);
    DatabaseFunctionSet set = DatabaseFunctionSet::LoadFromRepository(existingName, *table, m_cancelFlag);
    set.name = newName;
    set.InsertIntoRepository(*table);
    turn.Commit();
}

void DatabaseFunctionSetOperations::Delete(const std::wstring& name)
{
    if (name.starts_with(ProtectedDatabaseFunctionSetPrefix))
        throw std::runtime_error("Default database function sets cannot be deleted.");
    const auto table = m_repository.GetDataAccessLayer().GetMetaDbFunctionsTable();
    // Looked up in the turn: a second delete finds the set gone.
    NameTurn turn(m_repository, FunctionSetNamesTable);
    if (table->GetBySetName(name)->AtEnd())
        throw NoFunctionSetNamed(name);
    table->DeleteSet(name);
    turn.Commit();
}

}  // namespace Orvalin::KelCli
