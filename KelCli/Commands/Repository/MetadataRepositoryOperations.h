#pragma once
// The engine of the "repository" commands. It works on a connection of its
// own to the data source of the login options, which may hold no repository
// yet, and shares among its steps the storage areas found from the login,
// the token replacer of the definition-file statements, the data-access
// objects its steps use, and the test whether a repository is there.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "KelCli/Commands/Repository/ArbitraryOdbcConnection.h"
#include "KelCli/Commands/Repository/DefinitionRecords.h"
#include "KelCli/Commands/Repository/SqlTokenReplacer.h"
#include "KelCli/Commands/Repository/UpgradeOptions.h"
#include "KelCli/Commands/Repository/ValidateState.h"
#include "KelCli/Commands/Repository/VqtFile.h"
#include "KelCli/Framework/ExecutionContext.h"

namespace Orvalin::Rdbms {
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::Dao {
class IObjObjectTable;
class IProHeaderTable;
class ITableAttributesTable;
class IMetaDbFunctionsTable;
class IUserAdmTable;
}  // namespace Orvalin::Dao

namespace Orvalin::KelCli {

class DatabaseFunctionSet;
class KelCliDaoFactory;
class ProgressSequence;

class MetadataRepositoryOperations {
public:
    // Connects, finds the storage areas and names the repository in the log
    // until the object goes. The flag and the progress belong to the command.
    MetadataRepositoryOperations(const LoginArguments& login, const std::atomic<bool>& cancelFlag,
                                 ProgressSequence* progress);
    ~MetadataRepositoryOperations();
    MetadataRepositoryOperations(const MetadataRepositoryOperations&) = delete;
    MetadataRepositoryOperations& operator=(const MetadataRepositoryOperations&) = delete;

    // Whether the data source's catalogue lists the columns of vq_meta in
    // the repository schema.
    bool MetadataRepositoryExists();

    // The metadata space: the login's, or derived once from the RDBMS.
    std::wstring GetMetaSpace();
    // The index space: the login's, or derived once from the RDBMS.
    std::wstring GetIndexSpace();

    // Each on a new statement of the connection, in the repository's RDBMS
    // variant; "Unexpected RDBMS type" for a type without one.
    std::shared_ptr<Dao::IObjObjectTable> MakeObjObjectTable();
    std::shared_ptr<Dao::IProHeaderTable> MakeProHeaderTable();
    std::shared_ptr<Dao::ITableAttributesTable> MakeTableAttributesTable();
    std::shared_ptr<Dao::IMetaDbFunctionsTable> MakeMetaDbFunctionsTable();
    std::shared_ptr<Dao::IUserAdmTable> MakeUserAdmTable();

    // Definition files: "<Administrator folder>/<base name><extension of the
    // RDBMS>"; opened for reading as bytes, with the texts of a missing,
    // non-regular or unopenable file.
    std::wstring GetVqtFilePath(const std::wstring& baseName) const;
    std::ifstream OpenVqtFile(const std::wstring& baseName) const;

    using VqtRecordHandler = std::function<void(std::int32_t, const RecordFields&)>;
    // Hands every line of a record file, from where the stream stands, to
    // the handler as its number (from 1) and fields.
    void LoadVqtFileRecords(const std::string& loopName, std::istream& file, const VqtRecordHandler& handler);

    RepositoryTables LoadVqtMetaTablesFile();
    std::vector<RepositoryIndex> LoadVqtMetaIndexesFile();
    std::vector<RepositorySequence> LoadVqtMetaSequencesFile();
    std::vector<RepositoryProcedure> LoadVqtMetaProceduresFile();

    // Runs one maintenance text after its space tokens are replaced; a
    // failure is logged and gives false, the statement stays usable.
    bool ExecuteSql(std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql);
    // Runs the texts one after the other on one statement, whatever fails.
    void ExecuteStatements(const std::vector<std::wstring>& texts, const std::wstring& loopName);
    // Runs a CREATE VIEW as written; a view Teradata already has is replaced.
    static bool ExecuteCreateView(std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql);

    // Calls a repository procedure with the standard arguments; a negative
    // result code it reports is logged, a call that fails gives false.
    bool ExecuteProcedure(const std::wstring& name);

    using VqtItemFilter = std::function<bool(VqtFile::Item&)>;
    // Hears of every item that ran, and whether it succeeded.
    using VqtItemRun = std::function<void(const VqtFile::Item&, bool succeeded)>;
    // Runs every item of an item file that the filter takes, counting what
    // each kind created and what failed; a failing item does not stop it.
    void RunVqtFileItems(const std::string& loopName, std::istream& file, const VqtItemFilter& filter,
                         const VqtItemRun& ran = {});

    // Each runs its definition file's items of one kind: those the list
    // names (without regard to case), or all of them for an empty list.
    // The tables file's Sql items always run with its tables.
    void CreateTables(const std::vector<std::wstring>& names);
    void CreateAdminViews(const std::vector<std::wstring>& names);
    // Drops the listed indexes first; on SQL Server an entry is
    // "<table>.<index>".
    void CreateIndexes(const std::vector<std::wstring>& names);
    void CreateSequences(const std::vector<std::wstring>& names);
    // Teradata: rebuilds the listed tables from the tables file without
    // losing their rows: each is made under a temporary name, filled from
    // the old table, which is dropped, and renamed. A table whose copy was
    // not made or not filled keeps its old table.
    void CreateTablesViaTempTable(const std::vector<std::wstring>& names);
    // Teradata: the largest value of the table's identity column; 0 for an
    // empty table, nothing for a table without one.
    std::optional<std::uint32_t> GetMaxTeradataSequenceValue(const std::wstring& table);
    // Teradata: one access view over every repository table the data
    // dictionary lists, named without the "zt_" of a work table.
    void CreateViews();

    // Logs the checksum of the procedures file and keeps it in the
    // repository; a file that cannot be read leaves a warning only.
    void RecordProceduresFileHash();

    // The version of the definition files, from the first line of the
    // supplied version file.
    void LoadSuppliedVersion();
    // The version the repository records for itself in vq_meta_tables (0
    // without a row).
    void ReadRepositoryVersion();
    std::int32_t SuppliedMetaVersion() const noexcept { return m_suppliedMetaVersion; }
    std::int32_t RepositoryMetaVersion() const noexcept { return m_repositoryMetaVersion; }

    // The name a built-in data type mapping set's file gives it; nothing for
    // a key without a file or a file that cannot be read.
    static std::optional<std::wstring> GetStaticDtmSetName(std::int32_t key);

    // Validation (RepositoryValidate.cpp). Validate fills a new state from
    // the repository, saves it when a file is named, and returns it.
    ValidateState Validate(ValidateState state, bool rebuildIndexes, const std::wstring& outputFile);
    void CubeDeprecationTest(ValidateState& state);
    void BlockProcedureTypeTest(ValidateState& state);
    void ResetProcedureTargetsTest(ValidateState& state);
    void SqlServerTableJoinsTest(ValidateState& state);
    void ValidateMetaTables(ValidateState& state);
    void CalculateDifferences(const RepositoryTables& tables, ValidateState& state);
    void GenerateAlterStatements(const RepositoryTables& tables, ValidateState& state);
    // The columns of one table as the data dictionary lists them, in column
    // order; none for a table that is not there.
    std::vector<RepositoryColumn> SelectTableColumnsFromDataDictionary(const std::wstring& table);
    // Every index of a repository table, its columns in key order.
    std::vector<RepositoryIndex> LoadMetaIndexesFromRdbms();
    void ValidateMetaIndexes(ValidateState& state);
    void RebuildMetaIndexes(ValidateState& state);
    void AddIndexToUpdate(const RepositoryIndex& index, ValidateState& state);
    // Oracle only.
    void ValidateMetaSequences(ValidateState& state);
    void ValidateMetaProcedures(ValidateState& state);
    bool OracleSequenceExists(const RepositorySequence& sequence);
    std::optional<std::wstring> LoadProcedureCodeFromOracle(const RepositoryProcedure& procedure);
    bool IsOracleProcedureValid(const RepositoryProcedure& procedure);

    // Upgrade (RepositoryUpgrade.cpp): the state of a fresh validation or
    // of the input file applied, then the repairs that need no state.
    void Upgrade(const UpgradeOptions& options);
    void ApplyValidateState(const ValidateState& state, const UpgradeOptions& options);
    // Drops the administration and reporting views among the names.
    void DropViews(const std::vector<std::wstring>& names);
    // Rebuilds the empty cube tables; fails when cubes exist.
    void ApplyCubeFix();
    void AddCubeObjectType();
    void ResetProcedureTargets();
    // Oracle: the (name, type) of the owner's invalid procedures, functions
    // and packages.
    std::vector<std::pair<std::wstring, std::wstring>> GetAllInvalidOracleProcedures();
    void RecompileInvalidOracleProcedures();
    void UpdateTableAttributesConstraints();
    void FixZeroKeyAndCompressValues();
    void ValidateDatabaseFunctionSets(bool reload);
    // Whether the repository holds every function of the set as the set
    // describes it.
    bool ValidateDatabaseFunctionSet(const DatabaseFunctionSet& set);
    void UpdateRepositoryVersion(std::int32_t version);

    ArbitraryOdbcConnection& Connection() noexcept { return m_connection; }
    const SqlTokenReplacer& TokenReplacer() const noexcept { return *m_tokenReplacer; }

    // Each public operation restarts the clock; a check less than 0.2 s
    // after the last look does not look at the flag.
    void StartCancellationClock();
    void CheckCancellation();
    // Passes the text to the command's progress, at most ten times a second.
    void ReportProgress(const std::wstring& text);
    // The same, and the text logged at the info level.
    void ReportAndLog(const std::wstring& text);

private:
    // "Elapsed time is S.mmm seconds." since the start of a loop.
    static std::string ElapsedSince(std::chrono::steady_clock::time_point started);
    // Opens the record file and reads it through the handler.
    void LoadRecordFile(const std::wstring& baseName, const std::string& loopName,
                        const std::function<void(const RecordFields&, const std::string& path)>& handler);
    KelCliDaoFactory& Factory();
    void RequireKnownRdbmsType() const;

    ArbitraryOdbcConnection m_connection;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
    std::unique_ptr<SqlTokenReplacer> m_tokenReplacer;
    std::int32_t m_suppliedMetaVersion = 0;
    std::int32_t m_repositoryMetaVersion = 0;
    CancellationCheck m_cancellation;
    std::unique_ptr<KelCliDaoFactory> m_daoFactory;
};

}  // namespace Orvalin::KelCli
