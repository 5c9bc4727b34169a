// Upgrade of a repository: a validation's findings applied (alterations,
// missing sequences, tables and indexes, the cube tables, the SQL Server
// table-joins key, procedure targets, the version stamp), then the repairs
// every upgrade makes whatever the validation found. A repository with a
// table of a later version than the definition files is refused first.
#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/MetaTablesTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Joins/TableJoinsTable.h"
#include "DaoLib/Repository/CreationTurn.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Commands/Repository/ValidateRules.h"
#include "KelCli/FunctionSets/DatabaseFunctionSet.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {
namespace {

// Both the lookup and the insert in AddCubeObjectType use this key, so the row it searches for is
// the row it would add. Changing it in a repository that already holds the old key would add a
// second cube type.
constexpr std::int32_t CubeObjectType = 15;
// Versions up to this one hold cube tables of the old layout.
constexpr std::int32_t LastVersionWithoutCubeLayout = 4000;
// Versions up to this one keep stale zero-key and compress values.
constexpr std::int32_t LastVersionWithStaleColumnValues = 6005;
// Versions up to this one leave the version stamp alone.
constexpr std::int32_t LastUnstampedVersion = 3999;

// ApplyCubeFix walks this list twice over: each name is dropped, then the same names go to
// CreateTables. A table added to the cube layout has to be added here as well, or it would keep
// its old shape while the others are rebuilt.
const wchar_t* const CubeTables[] = {L"vq_cube_db",     L"vq_cube_dim", L"vq_cube_dim_v", L"vq_cube_hie",
                                     L"vq_cube_hie_v",  L"vq_cube_mea", L"vq_cube_mea_v", L"vq_cube_part",
                                     L"vq_cube_part_v", L"vq_cube_src", L"vq_cube_tab",   L"vq_cube_tab_v"};

// Row for queries that select one number. It serves a COUNT as well as plain key columns, none of
// them named "value", so a query needs its number as its only selected column rather than a
// matching column name.
struct UpgradeNumberRow {
    Rdbms::SLongDataType Value;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(UpgradeNumberRow& row)
    {
        return {{L"value", &row.Value, 1, 0}};
    }
};

// The order of the bindings follows the select list in GetAllInvalidOracleProcedures: name first,
// type second. Change both together.
struct InvalidObjectRow {
    Rdbms::WCharDataType Name;
    Rdbms::WCharDataType Type;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(InvalidObjectRow& row)
    {
        return {{L"object_name", &row.Name, 128, 0}, {L"object_type", &row.Type, 32, 0}};
    }
};

// Shared by the SQL Server and the Oracle query of UpdateTableAttributesConstraints, which name
// their columns differently. Both must select the table first and the column second, since the
// caller compares each field with a fixed name.
struct SystemTableRow {
    Rdbms::WCharDataType TableName;
    Rdbms::WCharDataType ColumnName;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(SystemTableRow& row)
    {
        return {{L"TableName", &row.TableName, 64, 0}, {L"ColumnName", &row.ColumnName, 64, 0}};
    }
};

// A later release made or upgraded a repository whose tables (any row of
// vq_meta_tables, the repository's own "vq_meta" or another) carry a higher
// version than the definition files: those tables are the later ones, which
// these files would alter or rebuild to their older shape, and the stamp
// would make them claim to be older than they are. It is refused before
// anything changes, naming each such table and its version.
void RefuseLaterTables(Dao::IMetaTablesTable& tables, std::int32_t suppliedVersion, const std::wstring& where)
{
    std::wstring later;
    // Collects every later table before failing, so one message lists them all, in the form "vq_a
    // at 6010, vq_b at 6012". An empty result leaves the text empty, which is the sign that the
    // upgrade may go on.
    for (const auto rows = tables.GetLaterThan(suppliedVersion); !rows->AtEnd(); rows->MoveNext())
        later += (later.empty() ? L"" : L", ") + Rdbms::ToWString(rows->Current().mt_name) + L" at " +
                 std::to_wstring(rows->Current().mt_version.Value());
    if (later.empty())
        return;
    throw std::runtime_error("The metadata repository at the DSN " + Utf16ToUtf8(where) +
                             " holds tables of a metadata version later than the version " +
                             std::to_string(suppliedVersion) +
                             " of this program's definition files: " + Utf16ToUtf8Lossy(later) +
                             ". A later release made or upgraded it, and this program does not take it back to an "
                             "older version. Nothing was changed.");
}

// The nanosecond count is divided by 100 because FormatElapsedTime is handed units of 100
// nanoseconds: 1.5 seconds is 1,500,000,000 ns and goes in as 15,000,000. The steady clock keeps
// the figure right when the system time is changed during an upgrade.
std::string UpgradeElapsed(std::chrono::steady_clock::time_point started)
{
    const auto elapsed = std::chrono::steady_clock::now() - started;
    return FormatElapsedTime(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100, true);
}

// The failure of an upgrade whose column alterations the repository refused:
// each refused statement with its answer, and what was changed.
std::string DescribeRefusedAlterations(const std::vector<std::string>& refused, std::size_t count)
{
    std::string text = "Upgrading the metadata repository failed: the repository refused " +
                       std::to_string(refused.size()) + " of its " + std::to_string(count) +
                       " column alteration statements: ";
    for (std::size_t i = 0; i < refused.size(); ++i)
        text += (i == 0 ? "" : "; ") + refused[i];
    // The count must cover exactly the statements that were sent, and so be no smaller than the
    // number refused, because the subtraction is unsigned. With 5 sent and 2 refused the text says
    // "The other 3 were executed"; with 5 refused it says "None was executed".
    const std::size_t executed = count - refused.size();
    return text + ". " +
           (executed == 0
                ? std::string("None was executed")
                : "The other " + std::to_string(executed) + (executed == 1 ? " was" : " were") + " executed") +
           " and nothing else of the upgrade was applied; the repository keeps its metadata version until an "
           "upgrade applies them all.";
}

}  // namespace

// Blocks until this process holds the upgrade turn, the wait limit is reached or the user cancels.
// On success m_creationTurn holds the turn, and Upgrade is responsible for giving it back.
void MetadataRepositoryOperations::TakeUpgradeTurn()
{
    // On SQL Server the turn is taken on the connection that does the upgrade's work; on the other
    // platforms it gets a connection of its own from Connect().
    const bool sessionOwn = m_connection.IsSqlServer();
    m_creationTurn = std::make_unique<CreationTurn>(sessionOwn ? m_connection.Connection() : m_connection.Connect(),
                                                    m_connection.GetRdbmsType(), m_connection.Prefix(),
                                                    m_connection.Terminator(), RepositoryWork::Upgrade);
    const auto asked = std::chrono::steady_clock::now();
    bool said = false;
    while (!m_creationTurn->TryTake()) {
        const auto waited = std::chrono::steady_clock::now() - asked;
        // The limit is tested only after a failed attempt, so a free turn is taken at once and at
        // least one attempt is made whatever the limit is.
        if (waited >= UpgradeTurnWait)
            throw std::runtime_error("Another \"repository upgrade\" of the metadata repository at the DSN " +
                                     Utf16ToUtf8(m_connection.Login().Describe()) + " has been running for " +
                                     Utf16ToUtf8(DurationText(UpgradeTurnWait)) +
                                     ": this one did not start and changed nothing. Run it again once the other has "
                                     "ended.");
        // The log gets this line once per wait, while the progress text below is renewed on each
        // round with the time waited so far.
        if (!said)
            KEL_LOG(info) << "Another upgrade of the metadata repository is running: waiting for it to end";
        said = true;
        ReportProgress(L"Waiting for another upgrade of the metadata repository to end: " + DurationText(waited) +
                       L" so far");
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // The second between two attempts is slept in steps of 50 ms, about 20 of them, so that a
        // cancellation is noticed quickly without asking the database more often than once a
        // second.
        while (std::chrono::steady_clock::now() < next) {
            ThrowIfCancelled(m_cancelFlag);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ThrowIfCancelled(m_cancelFlag);
    }
    // Reached only once the turn is held. The note is made on the working connection, which off
    // SQL Server is a different one from the connection holding the turn.
    m_creationTurn->NoteOn(m_connection.Connection());
}

// Runs in three stages: checks that change nothing, then ApplyValidateState, then the repairs that
// don't depend on the findings. CheckCancellation between the steps can end the upgrade part way,
// and what earlier steps did is not undone here.
void MetadataRepositoryOperations::Upgrade(const UpgradeOptions& options)
{
    RequireFinishedCreation();
    if (!MetadataRepositoryExists())
        throw std::runtime_error("No metadata repository exists at the DSN " +
                                 Utf16ToUtf8(m_connection.Login().Describe()));
    // Checked before waiting for the turn, so a wrong path is reported at once rather than after
    // another upgrade has ended.
    if (!options.InputFile.empty())
        RequireRegularFile(options.InputFile);
    // Two upgrades at once would each add what the repository lacks: the
    // second waits for the first, then finds the work done. Everything the
    // upgrade reads, it reads in its turn.
    TakeUpgradeTurn();
    // Gives the turn back on every way out from here on, exceptions included. It refers to the
    // member rather than owning the turn, and it is declared before the work starts so that it is
    // destroyed after the locals of that work.
    struct TurnGivenBack {
        std::unique_ptr<CreationTurn>& turn;
        ~TurnGivenBack() { turn.reset(); }
    } givenBack{m_creationTurn};
    StartCancellationClock();
    KEL_LOG(info) << "Upgrade metadata repository started...";
    ReportProgress(L"Upgrade metadata repository started...");
    // Both versions are needed before anything is decided: the supplied one is the limit for
    // RefuseLaterTables and the stamp written at the end, and the repository's own one selects the
    // cube fix and the stale value repair.
    LoadSuppliedVersion();
    ReadRepositoryVersion();
    RefuseLaterTables(*Factory().CreateMetaTablesTable(m_connection.Connection()->CreateStatement()),
                      m_suppliedMetaVersion, m_connection.Login().Describe());
    ValidateState state;
    if (!options.InputFile.empty()) {
        state = ValidateState::Load(options.InputFile, m_cancelFlag);
        // A state loaded from a file skips the Validate call of the other branch, so the
        // repository is checked on its own here before the stored findings are applied.
        // RebuildIndexes has no effect on this path, because it is only passed to Validate.
        RequireAcceptableRepository();
    } else {
        state = Validate({}, options.RebuildIndexes, L"");
    }
    CheckCancellation();
    ApplyValidateState(state, options);
    // The list is read after the findings have been applied because Oracle marks procedures
    // invalid when a table they depend on is altered or dropped. Read earlier, it would miss those
    // that this upgrade itself invalidated.
    if (m_connection.IsOracle()) {
        CheckCancellation();
        std::vector<std::wstring> invalid;
        for (const auto& object : GetAllInvalidOracleProcedures())
            invalid.push_back(object.first);
        // The repository is there: its procedures are replaced, never
        // registered a second time. An empty list would mean every
        // procedure, so nothing invalid recompiles nothing.
        if (!invalid.empty())
            CreateAndCompileProcedures("create procedure (Oracle)", ReplaceMode, invalid);
    }
    if (options.InstallTemplates && !m_connection.IsDb2()) {
        CheckCancellation();
        InstallTemplateApplications();
    }
    if (m_connection.IsSqlServer() || m_connection.IsOracle()) {
        CheckCancellation();
        UpdateTableAttributesConstraints();
    }
    // This tests the version the repository had when the upgrade began, although
    // ApplyValidateState has already stamped the tables with the new one. A repository that came
    // in at 6005 is repaired, one at 6006 is not. Reading the version again before this point
    // would make the repair disappear.
    if (m_repositoryMetaVersion <= LastVersionWithStaleColumnValues) {
        CheckCancellation();
        FixZeroKeyAndCompressValues();
    }
    CheckCancellation();
    InsertMissingDssNames();
    CheckCancellation();
    // The sets are checked on every upgrade; the option only decides whether an invalid one leads
    // to a reload.
    ValidateDatabaseFunctionSets(options.ReloadFunctionSets);
    KEL_LOG(info) << "Metadata repository upgraded successfully.";
}

// Applies the findings in order of dependency: columns first, then sequences, tables, procedures
// and indexes, and the version stamp last. An exception or a cancellation on the way leaves the
// stamp as it was, so the next upgrade still sees an older repository.
void MetadataRepositoryOperations::ApplyValidateState(const ValidateState& state, const UpgradeOptions& options)
{
    StartCancellationClock();
    if (!state.NonCubeAlterStatements.empty() || !state.CubeAlterStatements.empty()) {
        // With this list passed in, refusals are gathered instead of ending the run at the first
        // one. Both groups of alterations are therefore tried before the upgrade fails, and the
        // message can name all refusals together.
        std::vector<std::string> refused;
        ExecuteStatements(state.NonCubeAlterStatements, L"alter column", &refused);
        std::size_t count = state.NonCubeAlterStatements.size();
        // When the cube fix is asked for, the cube tables are to be dropped and created anew, so
        // altering their columns is left out. Those statements are then left out of the count too,
        // which keeps the number reported as executed correct.
        if (!state.ApplyCubeFix) {
            ExecuteStatements(state.CubeAlterStatements, L"alter cube column", &refused);
            count += state.CubeAlterStatements.size();
        }
        CheckCancellation();
        // What the validation found must change has not changed: the
        // repository is not upgraded, and a later upgrade finds it again.
        if (!refused.empty())
            throw std::runtime_error(DescribeRefusedAlterations(refused, count));
    }
    if (!state.SequencesToAdd.empty()) {
        CreateSequences(state.SequencesToAdd);
        CheckCancellation();
    }
    if (!state.TablesToAdd.empty()) {
        // TablesToAdd can also hold names of admin views. DropViews picks those out and removes
        // them before the tables are created; on Teradata the same list is used again below to
        // create the views once the tables are there.
        DropViews(state.TablesToAdd);
        CheckCancellation();
        CreateTables(state.TablesToAdd);
        CheckCancellation();
    }
    if (m_connection.IsTeradata()) {
        if (!state.TablesToAdd.empty()) {
            CreateAdminViews(state.TablesToAdd);
            CheckCancellation();
        }
        if (!state.TablesToCopy.empty()) {
            CreateTablesViaTempTable(state.TablesToCopy);
            CheckCancellation();
        }
    }
    if (state.DropTableJoins && m_connection.IsSqlServer()) {
        RecreateTableJoins();
        CheckCancellation();
    }
    // At version 4000 or below the rebuild is not done here; from 4001 on it is. ApplyCubeFix
    // throws if cubes exist, which ends the upgrade before the stamp is written.
    if (state.ApplyCubeFix && m_repositoryMetaVersion > LastVersionWithoutCubeLayout)
        ApplyCubeFix();
    // Called whatever the validation found, because it looks for the row itself and does nothing
    // if it is there.
    AddCubeObjectType();
    CheckCancellation();
    if (m_connection.IsTeradata() && options.RecreateViews) {
        CreateViews();
        CheckCancellation();
    }
    if (state.ResetProcedureTargets) {
        ResetProcedureTargets();
        CheckCancellation();
    }
    // The procedures are replaced in the repository that holds them, never
    // registered a second time.
    std::vector<std::wstring> recompile = state.ProceduresToUpdate;
    const auto isCompileProcedure = [](const std::wstring& name) {
        return EqualsIgnoreUpperCase(name, L"Vq_Procedure_Compile");
    };
    if (m_connection.IsOracle() && std::any_of(recompile.begin(), recompile.end(), isCompileProcedure)) {
        // The other procedures are compiled through it.
        CreateAndCompileProcedures("create procedure (Oracle)", ReplaceMode, {L"Vq_Procedure_Compile"});
        // Taken out because it has just been created on its own; otherwise it would be replaced a
        // second time with the rest. If it was the only entry, the list is now empty and the test
        // further down skips the call.
        std::erase_if(recompile, isCompileProcedure);
    }
    if (!state.ProceduresToAdd.empty()) {
        CreateProcedures(ReplaceMode, state.ProceduresToAdd);
        CheckCancellation();
    }
    // The option passes an empty list on purpose, which stands for every procedure. That is why
    // the other branch must test for an empty list first: without the test, an upgrade with
    // nothing to recompile would recompile everything.
    if (options.RecompileMetaProcedures)
        CreateProcedures(ReplaceMode, {});
    else if (!recompile.empty())
        CreateProcedures(ReplaceMode, recompile);
    CheckCancellation();
    if (!state.IndexesToUpdate.empty()) {
        CreateIndexes(state.IndexesToUpdate);
        CheckCancellation();
    }
    if (m_connection.IsOracle() && options.RecompileNonMetaProcedures) {
        RecompileInvalidOracleProcedures();
        CheckCancellation();
    }
    // Has to stay last. A stamp written earlier would make a repository whose upgrade broke off
    // look up to date.
    UpdateRepositoryVersion(m_suppliedMetaVersion);
}

// Accepts the mixed list of names meant for creation and skips those that are not admin views, so
// ordinary tables in it are never dropped here. An empty list, or one with tables only, ends with
// a count of 0.
void MetadataRepositoryOperations::DropViews(const std::vector<std::wstring>& names)
{
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(info) << "Starting drop views loop";
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t count = 0;
    for (const std::wstring& name : names) {
        if (IsAdminViewName(name)) {
            std::wstring sql = L"DROP VIEW ";
            if (m_connection.IsDb2() || m_connection.IsTeradata())
                sql += L"[METABASE].";
            else if (m_connection.IsSqlServer())
                sql += L"dbo.";
            ExecuteSql(statement, sql + name);
            ReportProgress(std::to_wstring(++count) + L" views dropped.");
        }
        CheckCancellation();
    }
    KEL_LOG(info) << "Ended drop views loop. " << UpgradeElapsed(started) << " " << count << " views dropped.";
}

// Replaces the cube tables with empty ones of the current layout. No rows are carried over, so it
// goes ahead only when vq_cube_tab is empty and otherwise throws before the first table is
// dropped.
void MetadataRepositoryOperations::ApplyCubeFix()
{
    KEL_LOG(info) << "Checking whether or not the cube fix can be applied.";
    auto statement = m_connection.Connection()->CreateStatement();
    bool cubes = false;
    {
        const auto rows =
            Dao::MakeRdbmsRowSet<UpgradeNumberRow>(statement, L"SELECT ct_obj_key\nFROM " + m_connection.Prefix() +
                                                                  L"vq_cube_tab" + m_connection.Terminator());
        cubes = !rows->WasEmpty();
    }
    if (cubes) {
        KEL_LOG(fatal) << "There are cubes in the cube table. The cube fix cannot be applied.";
        throw std::runtime_error("The cube object tables are not empty. Please contact " +
                                 Utf16ToUtf8(GetBrandInfo().supportText));
    }
    KEL_LOG(info) << "There are no cubes in the cube table. Applying the cube fix...";
    std::vector<std::wstring> tables;
    for (const wchar_t* table : CubeTables) {
        ExecuteSql(statement, L"DROP TABLE " + std::wstring(table));
        tables.emplace_back(table);
    }
    CreateTables(tables);
}

void MetadataRepositoryOperations::RecreateTableJoins()
{
    // A validation found the key without its identity on an empty table; a
    // state read from a file may be older than rows written since, which
    // dropping the table would lose.
    Dao::TableJoinsTable joins(m_connection.PrefixAndTerminator(), m_connection.Connection()->CreateStatement());
    if (!joins.IsEmpty()) {
        KEL_LOG(warning) << "The table vq_table_joins holds rows: its key column is left as it is";
        return;
    }
    KEL_LOG(info) << "Recreating the empty table vq_table_joins with an identity key column.";
    ReportProgress(L"Recreating the table vq_table_joins");
    auto statement = m_connection.Connection()->CreateStatement();
    // When the drop is refused the old table is still there, so creating it again and adding its
    // indexes are both skipped.
    if (!ExecuteSql(statement, L"DROP TABLE " + m_connection.Prefix() + L"vq_table_joins"))
        return;
    CreateTables({L"vq_table_joins"});
    std::ifstream file = OpenVqtFile(L"vql_indexes");
    // Dropping the table removed its indexes with it, so they are created again from the index
    // definitions. The filter ignores case, and the space after the name keeps out tables whose
    // names merely begin with it, such as a vq_table_joins_x.
    RunVqtFileItems("index create", file, [](VqtFile::Item& item) {
        return item.kind == VqtFile::Index && boost::algorithm::icontains(item.text, " ON vq_table_joins ");
    });
}

void MetadataRepositoryOperations::AddCubeObjectType()
{
    KEL_LOG(info) << "Checking whether or not the cube type needs to be inserted into the meta repo.";
    const std::wstring& prefix = m_connection.Prefix();
    const std::wstring& terminator = m_connection.Terminator();
    auto statement = m_connection.Connection()->CreateStatement();
    // Stays 0 if the query gives no row, which is then treated like a missing type. The row set is
    // closed before the statement is used again for the insert.
    std::int32_t count = 0;
    {
        const auto rows = Dao::MakeRdbmsRowSet<UpgradeNumberRow>(
            statement, L"SELECT COUNT(1)\nFROM " + prefix + L"vq_obj_type\nWHERE ot_type_key = " +
                           std::to_wstring(CubeObjectType) + terminator);
        if (!rows->WasEmpty())
            count = rows->Current().Value.Value();
    }
    if (count > 0) {
        KEL_LOG(info) << "The cube type is already in the meta repo.";
        return;
    }
    KEL_LOG(info) << "The cube type is absent from the meta repo. Adding it...";
    statement->ExecDirect(
        L"INSERT INTO " + prefix +
        L"vq_obj_type\n(ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix)\nVALUES\n(" +
        std::to_wstring(CubeObjectType) + L", 'M', 'Cube', 'U', 'cube_')" + terminator);
}

// Clears the target of each selected procedure in two tables, vq_obj_object and vq_pro_header.
// Running it again does no harm: a header whose connection is already null still matches the
// query, and null is written over null.
void MetadataRepositoryOperations::ResetProcedureTargets()
{
    StartCancellationClock();
    const std::wstring& prefix = m_connection.Prefix();
    // The left join keeps procedures with no connection, whose dc_db_type_ind then comes out null.
    // The IS NULL tests are needed because in SQL a comparison with null is not true: without
    // them, a procedure with a null ph_type would fail the test <> 'B' and be left out.
    const std::wstring query = L"SELECT oo_obj_key\nFROM " + prefix + L"vq_obj_object\nJOIN " + prefix +
                               L"vq_pro_header ON oo_obj_key = ph_obj_key\nLEFT JOIN " + prefix +
                               L"vq_dbc_connect ON ph_connect_key = dc_obj_key\n"
                               L"WHERE (dc_db_type_ind IS NULL OR dc_db_type_ind = 2)\n"
                               L"AND (ph_type IS NULL OR ph_type <> 'B')" +
                               m_connection.Terminator();
    auto statement = m_connection.Connection()->CreateStatement();
    statement->ExecDirect(query);
    CheckCancellation();
    KEL_LOG(info) << "Starting reset procedure targets loop";
    const auto started = std::chrono::steady_clock::now();
    // All keys are read before the first update, because the updates use the same statement and
    // can't run while its rows are still being fetched. Three keys lead to six updates, two for
    // each.
    std::vector<std::int32_t> keys;
    {
        Dao::RdbmsRowSet<UpgradeNumberRow> rows(statement);
        for (rows.FetchFirst(); !rows.AtEnd(); rows.MoveNext())
            keys.push_back(rows.Current().Value.Value());
    }
    for (const std::int32_t key : keys) {
        ExecuteSql(statement, L"UPDATE " + prefix + L"vq_obj_object\nSET oo_target_key = NULL\nWHERE oo_obj_key = " +
                                  std::to_wstring(key));
        CheckCancellation();
        ExecuteSql(statement, L"UPDATE " + prefix + L"vq_pro_header\nSET ph_connect_key = NULL\nWHERE ph_obj_key = " +
                                  std::to_wstring(key));
        CheckCancellation();
    }
    KEL_LOG(info) << "Ended reset procedure targets loop. " << UpgradeElapsed(started) << " Reset " << keys.size()
                  << " procedure targets.";
}

// Returns name and type as pairs, since ALTER ... COMPILE needs the type as well; Upgrade uses
// just the names. Both sides of the owner test are put in upper case, so the spelling of the login
// name doesn't matter. The result is empty when nothing is invalid.
std::vector<std::pair<std::wstring, std::wstring>> MetadataRepositoryOperations::GetAllInvalidOracleProcedures()
{
    StartCancellationClock();
    // The user name comes from the login: a quote in it stays inside the literal.
    const std::wstring query =
        L"SELECT object_name, object_type\nFROM all_objects\nWHERE status = 'INVALID'\n"
        L"AND object_type IN ('PROCEDURE','FUNCTION','PACKAGE')\nAND UPPER(owner) = UPPER('" +
        EscapeSqlQuotes(m_connection.Login().UserName) + L"')" + m_connection.Terminator();
    auto statement = m_connection.Connection()->CreateStatement();
    statement->ExecDirect(query);
    CheckCancellation();
    std::vector<std::pair<std::wstring, std::wstring>> objects;
    Dao::RdbmsRowSet<InvalidObjectRow> rows(statement);
    for (rows.FetchFirst(); !rows.AtEnd(); rows.MoveNext()) {
        objects.emplace_back(Rdbms::ToWString(rows.Current().Name), Rdbms::ToWString(rows.Current().Type));
        ReportProgress(L"Retrieved " + std::to_wstring(objects.size()) + L" invalid procedures.");
        CheckCancellation();
    }
    return objects;
}

void MetadataRepositoryOperations::RecompileInvalidOracleProcedures()
{
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(info) << "Starting recompile non meta procedures loop";
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t recompiled = 0;
    std::uint64_t failed = 0;
    // The function returns a finished list, so the statements below don't disturb a query still
    // being read. The list is not refreshed: an object that becomes invalid during the loop is not
    // picked up.
    for (const auto& [name, type] : GetAllInvalidOracleProcedures()) {
        const std::string logName = ToLogText(name);
        try {
            KEL_LOG(debug) << "About to compile the procedure " << logName;
            statement->ExecDirect(L"ALTER " + type + L" " + name + L" COMPILE");
        } catch (const std::exception& e) {
            ++failed;
            KEL_LOG(error) << "The procedure " << logName << " failed to compile. Error=[" << e.what() << "]";
            continue;
        }
        ++recompiled;
        KEL_LOG(info) << "The procedure " << logName << " successfully compiled.";
        ReportProgress(L"Recompiled " + std::to_wstring(recompiled) + L" invalid procedures.");
        CheckCancellation();
    }
    KEL_LOG(info) << "Ended recompile non meta procedures loop. " << UpgradeElapsed(started) << " " << recompiled
                  << " procedures successfully recompiled. " << failed << " procedure failed to recompile.";
}

// Widens the primary key of vq_table_attributes from ta_obj_key alone to ta_obj_key with ta_type,
// which lets one object have a row for each type. It does nothing on platforms other than SQL
// Server and Oracle.
void MetadataRepositoryOperations::UpdateTableAttributesConstraints()
{
    std::wstring query;
    // The repairs run in the order they are added: drop the old key, make ta_type NOT NULL, add
    // the new key. SQL Server refuses a primary key on a column that allows null, so the middle
    // step can't be moved to the end.
    std::vector<std::wstring> repairs{L"ALTER TABLE vq_table_attributes DROP CONSTRAINT vq_ta_key_object"};
    if (m_connection.IsSqlServer()) {
        query =
            L"SELECT d.name table_name, c.name colname\n"
            L"FROM sysobjects d, sysindexes a, sysindexkeys b, syscolumns c\n"
            L"WHERE UPPER(a.name) = 'VQ_TA_KEY_OBJECT'\nAND d.id = a.id\nAND a.id = b.id\nAND a.indid = b.indid\n"
            L"AND b.id = c.id\nAND b.colid = c.colid\nAND a.id = OBJECT_ID(N'dbo.VQ_TABLE_ATTRIBUTES');";
        repairs.emplace_back(L"ALTER TABLE vq_table_attributes ALTER COLUMN ta_type varchar(1) NOT NULL");
    } else if (m_connection.IsOracle()) {
        query =
            L"SELECT UPPER(table_name), UPPER(column_name)\nFROM all_ind_columns\n"
            L"WHERE UPPER(index_name) = upper('VQ_TA_KEY_OBJECT')\nAND index_owner = UPPER('" +
            EscapeSqlQuotes(m_connection.Login().UserName) + L"')";
        repairs.emplace_back(L"ALTER TABLE vq_table_attributes MODIFY (ta_type NOT NULL)");
    } else {
        return;
    }
    // The new key has a different name from the old one. Once it is in place, the query for
    // VQ_TA_KEY_OBJECT finds nothing, and later upgrades skip the repair.
    repairs.emplace_back(
        L"ALTER TABLE vq_table_attributes ADD CONSTRAINT vq_ta_key_obj_type PRIMARY KEY(ta_obj_key, "
        L"ta_type)");
    StartCancellationClock();
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to query system tables for a constraint.";
    auto rows = Dao::MakeRdbmsRowSet<SystemTableRow>(statement, query);
    KEL_LOG(trace) << "Selecting from system tables returned a successful ODBC error code";
    CheckCancellation();
    const auto row = Dao::ZeroOrOneRow(rows);
    // Frees the statement before the repairs run. The row is still read after this, so it must not
    // point into the row set.
    rows.reset();
    if (row && EqualsIgnoreUpperCase(Rdbms::ToWString(row->TableName), L"vq_table_attributes") &&
        EqualsIgnoreUpperCase(Rdbms::ToWString(row->ColumnName), L"ta_obj_key"))
        ExecuteStatements(repairs, L"Updating vq_table_attributes constraint");
}

// The updates have no WHERE clause and overwrite the column in every row. The version test in
// Upgrade is what keeps them away from newer repositories, where they would wipe out values in
// use. Teradata has its zero-key columns reset, the other platforms their compress columns.
void MetadataRepositoryOperations::FixZeroKeyAndCompressValues()
{
    if (m_connection.IsTeradata()) {
        ExecuteStatements({L"UPDATE " + GetMetaSpace() + L".vq_dim_col SET dc_zero_key_value = '';",
                           L"UPDATE " + GetMetaSpace() + L".vq_view_col SET vc_zero_key_value = '';"},
                          L"Fixing zero key value issue.");
    } else if (m_connection.IsDb2()) {
        ExecuteStatements({L"UPDATE " + GetIndexSpace() + L".vq_dim_col SET dc_compress_value = '';",
                           L"UPDATE " + GetIndexSpace() + L".vq_view_col SET vc_compress_value = '';"},
                          L"Fixing compress value issue.");
    } else {
        ExecuteStatements(
            {L"UPDATE vq_dim_col SET dc_compress_value = ''", L"UPDATE vq_view_col SET vc_compress_value = ''"},
            L"Fixing compress value issue.");
    }
}

// Compares the sets read from the install folder with the repository. One invalid set is enough to
// decide the outcome, so checking stops there; with reload on, all the sets are then inserted,
// including those that passed.
void MetadataRepositoryOperations::ValidateDatabaseFunctionSets(bool reload)
{
    StartCancellationClock();
    KEL_LOG(debug) << "Validating database function sets.";
    ReportProgress(L"Validating database function sets.");
    const auto started = std::chrono::steady_clock::now();
    const std::vector<DatabaseFunctionSet> sets =
        LoadStandardDatabaseFunctionSets(m_cancelFlag, GetInstallPaths().functionSetsFolder);
    bool valid = true;
    std::size_t validated = 0;
    for (const DatabaseFunctionSet& set : sets) {
        valid = ValidateDatabaseFunctionSet(set);
        ReportProgress(L"Validated " + std::to_wstring(++validated) + L" database function sets");
        CheckCancellation();
        if (!valid)
            break;
    }
    KEL_LOG(info) << "Ended validating database function sets. " << UpgradeElapsed(started) << " Validated "
                  << sets.size() << " database function sets.";
    if (valid || !reload)
        return;
    KEL_LOG(debug) << "One or more database function sets are invalid. Reloading.";
    StartCancellationClock();
    KEL_LOG(debug) << "Reloading database function sets.";
    ReportProgress(L"Reloading database function sets.");
    const auto reloading = std::chrono::steady_clock::now();
    const auto table = MakeMetaDbFunctionsTable();
    std::size_t loaded = 0;
    for (const DatabaseFunctionSet& set : sets) {
        set.InsertIntoRepository(*table);
        CheckCancellation();
        ReportProgress(L"Loaded " + std::to_wstring(++loaded) + L" database function sets");
    }
    KEL_LOG(info) << "Ended reloading database function sets. " << UpgradeElapsed(reloading) << " Loaded "
                  << sets.size() << " database function sets.";
}

// A set is valid when each of its functions has a row and each row agrees with the definition. A
// differing row ends the check at once, while a missing one only shows at the end as found being
// less than total. A set without functions is valid, 0 against 0.
bool MetadataRepositoryOperations::ValidateDatabaseFunctionSet(const DatabaseFunctionSet& set)
{
    StartCancellationClock();
    const auto started = std::chrono::steady_clock::now();
    const std::string setName = ToLogText(set.name);
    KEL_LOG(info) << "Validating database function set '" << setName << "'";
    std::size_t total = 0;
    for (const auto& group : set.groups)
        total += group.functions.size();
    std::size_t found = 0;
    std::size_t done = 0;
    const auto table = MakeMetaDbFunctionsTable();
    // Positions count from 1 and follow the order in the definition: the third function of the
    // second group must be stored with group order 2 and function order 3. Moving a function
    // within its file therefore makes the stored set invalid.
    std::int32_t groupPosition = 0;
    for (const auto& group : set.groups) {
        ++groupPosition;
        std::int32_t functionPosition = 0;
        for (const auto& function : group.functions) {
            ++functionPosition;
            const auto row = Dao::ZeroOrOneRow(table->Find(function.name, group.name, set.name, set.database));
            if (row) {
                ++found;
                // The names used for the lookup are compared again, this time exactly, so a row
                // whose name differs only in case counts as different.
                const bool same = Rdbms::ToWString(row->mdf_set_name) == set.name &&
                                  Rdbms::ToWString(row->mdf_db_name) == set.database &&
                                  Rdbms::ToWString(row->mdf_group) == group.name &&
                                  row->mdf_group_order.Value() == groupPosition &&
                                  row->mdf_func_order.Value() == functionPosition &&
                                  Rdbms::ToWString(row->mdf_description) == function.description &&
                                  Rdbms::ToWString(row->mdf_syntax) == function.syntax &&
                                  Rdbms::ToWString(row->mdf_model) == function.model &&
                                  row->mdf_def_col_start.Value() == function.defaultColumnStart &&
                                  row->mdf_def_col_end.Value() == function.defaultColumnEnd;
                if (!same) {
                    KEL_LOG(error) << "Database function set '" << setName << "' is invalid. "
                                   << UpgradeElapsed(started) << " " << done << " database functions checked.";
                    return false;
                }
            }
            ReportProgress(std::to_wstring(++done) + L" database functions checked.");
            CheckCancellation();
        }
    }
    const bool valid = found == total;
    if (valid)
        KEL_LOG(info) << "Database function set '" << setName << "' is valid. " << UpgradeElapsed(started) << " "
                      << done << " database functions checked.";
    else
        KEL_LOG(error) << "Database function set '" << setName << "' is invalid. " << UpgradeElapsed(started) << " "
                       << done << " database functions checked.";
    return valid;
}

// Writes the version to every row of vq_meta_tables, the same column that RefuseLaterTables reads
// at the start of an upgrade. Version 3999 or lower changes nothing; 4000 is the first to be
// written. Db2 and Teradata need the table name qualified with its space.
void MetadataRepositoryOperations::UpdateRepositoryVersion(std::int32_t version)
{
    if (version <= LastUnstampedVersion)
        return;
    std::wstring table = L"vq_meta_tables";
    if (m_connection.IsDb2())
        table = GetIndexSpace() + L"." + table;
    else if (m_connection.IsTeradata())
        table = GetMetaSpace() + L"." + table;
    auto statement = m_connection.Connection()->CreateStatement();
    ExecuteSql(statement, L"UPDATE " + table + L" SET mt_version = " + std::to_wstring(version));
}

}  // namespace Orvalin::KelCli
