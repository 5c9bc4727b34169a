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
#include "DaoLib/Common/RepositoryColumnLists.h"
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

class CreationTurn;

class DatabaseFunctionSet;
class KelCliDaoFactory;
class ProgressSequence;

// The checks every supplied file passes before it is opened: "The file
// <path> does not exist", "The file system item <path> is not a file", or
// the file-system error of the status query.
void RequireRegularFile(const std::wstring& path);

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
    // failure is logged and gives false, the statement stays usable. The
    // repository's answer to a failure goes to `failure` when one is given.
    bool ExecuteSql(std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql,
                    std::string* failure = nullptr);
    // Runs the texts one after the other on one statement, whatever fails;
    // each refused text with the repository's answer goes to `refused` when
    // one is given.
    void ExecuteStatements(const std::vector<std::wstring>& texts, const std::wstring& loopName,
                           std::vector<std::string>* refused = nullptr);
    // Runs a CREATE VIEW as written; a view Teradata already has is replaced.
    static bool ExecuteCreateView(std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql);

    // Calls a repository procedure with the standard arguments; a negative
    // result code it reports is logged, a call that fails gives false.
    bool ExecuteProcedure(const std::wstring& name);

    using VqtItemFilter = std::function<bool(VqtFile::Item&)>;
    // Hears of every item that ran: the repository's answer when it refused
    // the item, nothing when the item succeeded.
    using VqtItemRun = std::function<void(const VqtFile::Item&, const std::optional<std::string>& failure)>;
    // Runs every item of an item file that the filter takes, counting what
    // each kind created and what failed; a failing item does not stop it.
    void RunVqtFileItems(const std::string& loopName, std::istream& file, const VqtItemFilter& filter,
                         const VqtItemRun& ran = {});

    // Each runs its definition file's items of one kind: those the list
    // names (without regard to case), or all of them for an empty list.
    // The tables file's Sql items always run with its tables.
    void CreateTables(const std::vector<std::wstring>& names);
    void CreateAdminViews(const std::vector<std::wstring>& names);
    // With names, an upgrade's indexes to update (on SQL Server an entry is
    // "<table>.<index>"), each made again as its RDBMS allows: an index of
    // the indexes file is dropped, when the repository has it, and created
    // again; the index of a table's key, which comes with its table and no
    // RDBMS lets a DROP INDEX remove, is rebuilt where it stands. Every
    // statement runs; when the repository refused any, or an entry names no
    // index of the definition files, the step fails after the last one,
    // naming each. Teradata rebuilds indexes only with their tables: there
    // the list is passed over.
    void CreateIndexes(const std::vector<std::wstring>& names);
    // The statement that rebuilds an index where it stands, on a table
    // named with its schema prefix (its dot included); empty for Teradata.
    static std::wstring RebuildIndexStatement(std::int32_t rdbmsType, const std::wstring& schemaPrefix,
                                              const std::wstring& table, const std::wstring& index);
    void CreateSequences(const std::vector<std::wstring>& names);
    // Teradata: rebuilds the listed tables from the tables file without
    // losing their rows: each is made under a temporary name, filled from
    // the old table, which is dropped, and renamed. A table whose copy was
    // not made or not filled keeps its old table.
    void CreateTablesViaTempTable(const std::vector<std::wstring>& names);
    // Teradata: the largest value of the table's identity column; 0 for an
    // empty table, nothing for a table without one.
    std::optional<std::int32_t> GetMaxTeradataSequenceValue(const std::wstring& table);
    // Teradata: an access view over every "zt_" work table the data
    // dictionary lists, named without the "zt_"; the program writes the
    // table and reads the view. Other tables are read as they are.
    void CreateViews();

    // Logs the checksum of the procedures file and keeps it in the
    // repository; a file that cannot be read leaves a warning only.
    void RecordProceduresFileHash();

    // Repository procedures (RepositoryProcedures.cpp) ---------------------
    // How a procedure text is readied before it is sent. An unwrapped text
    // loses its trailing white space and a final "/" (a script terminator no
    // driver takes); a wrapped one keeps them, but the comments of its lines
    // lose the characters a driver would read as quotes, escapes or
    // parameter markers.
    enum class Wrapped : std::int32_t { No = 0, Yes = 1 };
    static std::wstring TrimProcedureText(const std::wstring& text, Wrapped wrapped);
    static std::wstring StripCommentCharacters(const std::wstring& text, Wrapped wrapped);

    // Procedure loop modes: a new repository, or an upgrade that replaces
    // what is there.
    static constexpr std::int32_t CreateMode = 0;
    static constexpr std::int32_t ReplaceMode = 1;
    // Whether an item of the procedures file is also stored in the
    // repository's procedure tables or only compiled in the database.
    enum class ProcedureItemAction : std::int32_t { RegisterAndCompile = 4, CompileOnly = 5 };
    // The action of an item kind on an RDBMS; the texts of the loop for a
    // type or kind without one.
    static ProcedureItemAction LookUpProcedureAction(std::int32_t rdbmsType, std::int32_t itemKind);
    struct ProcedureCreateResult {
        bool Created = false;
        bool Compiled = false;
        bool CompileAttempted = false;
    };

    // Each sends one procedure text to the database on a new statement; a
    // procedure that does not compile gives false, never an exception
    // (Teradata's table-space look-up excepted).
    bool CompileProcedure(const std::wstring& name, const std::wstring& text, Wrapped wrapped,
                          bool acceptTeradataDriverError);
    bool CompileSqlServerProcedure(const std::wstring& name, const std::wstring& text, Wrapped wrapped);
    bool CompileOracleProcedure(const std::wstring& name, const std::wstring& text, Wrapped wrapped);
    bool CompileTeradataProcedure(const std::wstring& name, const std::wstring& text);
    bool CompileDb2Procedure(const std::wstring& name, const std::wstring& text, Wrapped wrapped);
    // A Db2 text's "[TABLEOWNER].[table]" references, given the owner the
    // repository records for the first table named (nothing changes when it
    // records none). The compile procedure itself keeps its token.
    static std::wstring ReplaceTableOwner(const std::wstring& name, const std::wstring& text,
                                          const std::function<std::wstring(const std::wstring&)>& ownerOf);
    // Drop the procedure (and on SQL Server a function) of that name; a
    // failure is logged only, the compile that follows decides.
    void DropSqlServerProcedure(const std::wstring& name);
    void DropProcedure(const std::wstring& name);
    // The schema the repository records for a table object; empty for none.
    std::wstring GetTableOwner(const std::wstring& table);

    // Stores one procedure in the repository's procedure tables (in replace
    // mode only when it is not there yet) and compiles it; never throws.
    ProcedureCreateResult CreateMetaProcedure(std::int32_t mode, const std::wstring& name, const std::wstring& text);
    // The procedures file's items the list names (without regard to case),
    // every item for an empty list, each stored and compiled or only
    // compiled as the RDBMS wants it, counted and logged.
    void CreateAndCompileProcedures(const std::string& loopName, std::int32_t mode,
                                    const std::vector<std::wstring>& names);
    // The same over the items of a stream, read from its start.
    void RunProcedureItems(const std::string& loopName, std::int32_t mode, const std::vector<std::wstring>& names,
                           std::istream& file);
    // The loop under the RDBMS's name, then the file's checksum recorded.
    void CreateProcedures(std::int32_t mode, const std::vector<std::wstring>& names);
    // The fixed scopes of extended properties that a new repository has.
    void InsertExtendedPropertyScopes();

    // Creation (RepositoryCreate.cpp) -------------------------------------
    // Makes a repository where none is: objects, default rows, procedures,
    // function sets and connections. The server name is the TNS name of
    // the Oracle connections or the TDPID of the Teradata ones. The
    // repository is marked unfinished before its first object and unmarked
    // by the last step. A repository so marked is removed and made anew; a
    // creation that fails takes back what it made, and its error says what
    // is left.
    void Create(const std::wstring& serverName);
    // The steps of a creation between its mark and the mark's removal.
    void CreateObjectsAndRows(const std::wstring& serverName);

    // The vql_meta file's rows.
    void InsertDefaultData();
    // The connections file's statements when the RDBMS has one, else the
    // default connections.
    void CreateConnections(const std::wstring& serverName);
    void InsertDefaultConnections(const std::wstring& serverName);
    // One connection row with the columns a default connection may have;
    // "Invalid connection type" outside 1 to 8.
    static Dao::DbcConnectOptionalColumnValues BuildDefaultConnectionColumns(
        std::uint32_t connectionType, const std::wstring& databaseId, std::int32_t databaseType,
        const std::optional<std::wstring>& odbcSource = std::nullopt,
        const std::optional<std::wstring>& extractUser = std::nullopt,
        const std::optional<std::wstring>& extractPassword = std::nullopt,
        std::optional<std::int32_t> wizardSetKey = std::nullopt,
        const std::optional<std::wstring>& adminUser = std::nullopt,
        const std::optional<std::wstring>& adminPassword = std::nullopt,
        const std::optional<std::wstring>& workDirectory = std::nullopt,
        const std::optional<std::wstring>& connectString = std::nullopt,
        const std::optional<std::wstring>& authentication = std::nullopt);
    // The authentication and attribute texts a default connection of that
    // name gets from the repository's privacy settings and RDBMS.
    void CompleteDefaultConnection(const std::wstring& name, Dao::DbcConnectOptionalColumnValues& columns);
    void InsertMetaRow();
    // Neither fails: a row that cannot be written is logged as a warning.
    void InsertDefaultUser();
    void InsertRepositoryDefaults();
    // The naming rules of the DSS tables and columns that the repository
    // lacks, at the names of the options' defaults: the product writes them
    // at its first login, which this program has none of, and an XML
    // application cannot be deployed without them.
    void InsertMissingDssNames();
    // Versions up to 3999 are not written.
    void UpdateMetaTablesVersion(std::int32_t version);
    void InsertDefaultDatabaseFunctionSets();
    // Supplied applications (SuppliedApplications.cpp): deploys the
    // application of that name from the program's "Application" folder into
    // this repository with the built-in deployment options. A failure is the
    // deployment engine's exception; what was deployed stays.
    void DeployApplication(const std::wstring& name);
    // "templates" and "dv2templates" unless on Db2, then "sbftemplates" on
    // SQL Server and Oracle; the first failure ends it.
    void InstallTemplateApplications();
    void RunDateProcedures();
    void UpdateTeradataObjectTypeSpaces();

    // Whole repositories (RepositoryCompletion.cpp) -----------------------
    // Whether the repository carries the mark of a creation that has not
    // finished (DaoLib/Repository/CreationMarker.h).
    bool CreationUnfinished();
    // The error every command gives for such a repository.
    void RequireFinishedCreation();
    // After ReadRepositoryVersion: a version of 0 or less, no settings row
    // in vq_meta or fewer object types than the default rows hold is no
    // acceptable repository.
    void RequireAcceptableRepository();
    // The default rows the vql_meta file gives the table.
    std::int32_t CountDefaultRows(const std::wstring& table);
    // The definition files every creation opens, before anything changes.
    void RequireDefinitionFiles();
    // Makes and drops the mark; a mark that cannot be dropped fails. While
    // the creation's turn is held, the mark goes through it.
    void MarkCreationUnfinished();
    void MarkCreationFinished();
    // Takes the creation's turn (DaoLib/Repository/CreationTurn.h) and
    // makes the mark when there is none; whether the repository was
    // unfinished before. A creation that finds another running is refused
    // at once, leaving the other's work alone, and one that finds a
    // finished repository by then is refused as one that was there before.
    bool TakeCreationTurn();
    // "A metadata repository is being created at the DSN <login> by another
    // "repository create": ..."
    std::string AnotherCreationMessage();
    // Takes the turn of the repository's creation and upgrade for an
    // upgrade (CreationTurn.h), until the upgrade ends: asked again every
    // second while another upgrade holds it, with the progress line
    // "Waiting for another upgrade of the metadata repository to end" and
    // the time so far, the cancel looked at in between; refused with
    // nothing changed when the other has not ended within UpgradeTurnWait.
    void TakeUpgradeTurn();
    // How long an upgrade waits for another upgrade of its repository.
    static constexpr std::chrono::minutes UpgradeTurnWait{10};
    // What the definition files create: views (on Teradata also the access
    // views of the work tables), tables, Oracle sequences and procedures.
    struct CreatedObjects {
        std::vector<std::wstring> views;
        std::vector<std::wstring> tables;
        std::vector<std::wstring> sequences;
        std::vector<std::wstring> procedures;
    };
    CreatedObjects ListCreatedObjects();
    bool TableOrViewExists(const std::wstring& name);
    bool ProcedureExists(const std::wstring& name);
    // Drops each of those objects the catalogue lists, and with the flag
    // the mark once nothing else is left; the names still there after their
    // drop. A catalogue that cannot be read fails.
    std::vector<std::wstring> RemoveCreatedObjects(bool withMarker);
    // "2 objects are left (vq_a, vq_b)", ten names at most.
    static std::string DescribeLeftObjects(const std::vector<std::wstring>& left);
    // Removes what a failed creation made; the sentences that say how far
    // it got, to follow the failure's text.
    std::string TakeBackCreation();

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
    // SQL Server: makes the empty joins table again from its definition, so
    // that its key becomes an identity; a table with rows stays as it is.
    void RecreateTableJoins();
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
    // The compile and drop routines of the repository's RDBMS.
    bool CompileOnRdbms(const std::wstring& name, const std::wstring& text, Wrapped wrapped);
    void DropOnRdbms(const std::wstring& name);

    ArbitraryOdbcConnection m_connection;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
    std::unique_ptr<SqlTokenReplacer> m_tokenReplacer;
    std::int32_t m_suppliedMetaVersion = 0;
    std::int32_t m_repositoryMetaVersion = 0;
    CancellationCheck m_cancellation;
    std::unique_ptr<KelCliDaoFactory> m_daoFactory;
    // The creation's turn, from TakeCreationTurn to the mark's drop; an
    // upgrade's, from TakeUpgradeTurn to the upgrade's end.
    std::unique_ptr<CreationTurn> m_creationTurn;
};

}  // namespace Orvalin::KelCli
