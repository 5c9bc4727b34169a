#pragma once
// TargetOperations: the one object through which the program touches target
// databases. It keeps a pool of at most 11 ODBC connections to targets, keyed
// by connection key, and the state every target operation reports through: a
// message buffer of items (each followed by "{VQ_EOS}"), the last error text,
// the last SQL text and the diagnostics of the last failed ODBC call. It
// reports and asks through the view its creator hands it, and reaches the
// repository through the CVqlMetaCom it is linked with (each keeps a pointer
// to the other). Operations answer success flags and leave their texts here;
// nothing throws but a connect to an ODBC architecture other than 32 or 64
// bits.
//
// Every statement runs on a pooled connection: AcquireConnection, work on
// the slot's one statement, ReleaseConnection; a failed call is judged and
// reported by CheckOdbcResult. A statement is a TargetSql, made of the
// program's own text and of values the table of target fields took
// (ObjectSql.h); a value it refuses fails the operation with the refusal
// (Refused), and nothing of the statement is sent. One source file per area:
// TargetOperationsPool.cpp (the object, the pool, the judgement of ODBC
// results, the message buffer), TargetOperationsSqlBlocks.cpp (SQL blocks),
// TargetOperationsCatalog.cpp (catalog and information queries),
// TargetOperationsAdapter.cpp (adapter-managed targets and repository errors
// taken over), TargetOperationsTemplates.cpp (DDL templates),
// TargetOperationsIndexes.cpp (indexes and partition look-ups),
// TargetOperationsTables.cpp (existence and drops), TargetOperationsColumns.cpp
// (target columns), TargetOperationsStorage.cpp (table storage),
// TargetOperationsTabular.cpp (tabular-model runs),
// TargetOperationsCreate.cpp (creating tables), TargetOperationsDataTypes.cpp
// (data type comparison), TargetOperationsAlter.cpp (altering tables),
// TargetOperationsViews.cpp (views and view replications),
// TargetOperationsComments.cpp (comments, sequences and moves between
// schemas), TargetOperationsStatistics.cpp (table statistics).
#include <sql.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetSql.h"
#include "MetaAccess/ITargetOperations.h"
#include "MetaAccess/MsasTabularRunner.h"
#include "MetaAccess/VqlTableStorage.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetAccess/TaskRunContext.h"

namespace Orvalin {

class CVqlMetaCom;
class TemplateType;
struct structVqlObject;
struct structVqlProcedure;
struct structVqlColumns;
struct structVqlTarget;
struct structVqlViewInfo;

namespace TargetAccess {

// The milliseconds of a steady clock, cut to 32 bits: only differences
// (taken unsigned) mean anything.
std::uint32_t SteadyTickCount();

class TargetOperations : public ITargetOperations {
public:
    static constexpr int PoolSize = 11;
    // A connection idle this long is tested before it is handed out again.
    static constexpr std::uint32_t IdleTestMilliseconds = 301000;
    static constexpr int SqlStateCapacity = 256;     // UTF-16 units
    static constexpr int DiagMessageCapacity = 512;  // UTF-16 units
    static constexpr int OtherDatabaseType = 1;      // the type of an empty slot
    static constexpr int FreeSlotKey = -1;

    // Every slot free, the buffer empty, no diagnostics.
    explicit TargetOperations(IView* view);
    // Closes every slot.
    virtual ~TargetOperations();
    TargetOperations(const TargetOperations&) = delete;
    TargetOperations& operator=(const TargetOperations&) = delete;

    // Pool (TargetOperationsPool.cpp) ---------------------------------------

    // A live connection for the connection key (0 or less: the repository's
    // own database) with its statement ready (no open cursor), marked in
    // use. False when none can be had: the reason is in lastError or was
    // shown through the view, and the slot tried is left free. Throws
    // std::out_of_range when the connection's ODBC architecture is neither
    // 0 nor 1 (the slot is freed first).
    bool AcquireConnection(int connectionKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                           SQLHSTMT& statement) override;
    // One acquisition: the slot and its handles.
    struct PooledConnection {
        int slot = -1;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
    };
    bool Acquire(int connectionKey, PooledConnection& taken)
    {
        return AcquireConnection(connectionKey, taken.slot, taken.environment, taken.connection, taken.statement);
    }
    // Closes the slot's cursor, unbinds and resets its statement, switches a
    // PDW connection back to the database it started in and marks the slot
    // idle; the connection stays open for reuse.
    void ReleaseConnection(int slot) override;
    SQLRETURN ExecuteOnTarget(SQLHSTMT statement, const TargetSql& sql) override;
    // Frees the slot's handles and empties it; true when a handle was freed
    // or the slot was open. The flag has no effect.
    bool CloseConnection(int slot, bool unused = false);
    // On a PDW slot, "USE <database>" for a name that is not empty; its
    // failure is ignored. Always true.
    bool UseDatabase(int slot, const TargetSql& databaseName);
    // Whether returnCode is an error to report: then the diagnostic is read,
    // the SQL text shown, lastError set (the message, with the driver's
    // message after a blank when appendDiagnostic) and shown, the status
    // reported; with releaseOnError the slot is released (and closed for
    // SQLSTATE S0002); a lost link (08S01) always closes it. Success with
    // information is success when infoIsSuccess; a diagnostic of native
    // error 100 is success when nativeError100IsSuccess; nothing is an error
    // without check.
    bool CheckOdbcResult(int slot, SQLSMALLINT returnCode, const CString& statement, const CString& message,
                         bool appendDiagnostic, bool infoIsSuccess, bool releaseOnError, bool nativeError100IsSuccess,
                         bool check) override;
    // Takes the next item off the message buffer; more is cleared with the
    // last one, which stays in the buffer.
    void NextMessage(bool& more, CString& item);
    // A statement composed: its text goes to the message buffer with the
    // separator, and the statement itself to composedInto when that is set.
    void Compose(const TargetSql& sql);
    // The operation's failure for a value the table of target fields
    // refused: the refusal is the last error, and the answer false.
    bool Refused(const TargetValueRefused& refusal);
    void ReportLastSql(const CString& text);
    const CString& GetLastError() const { return lastError; }
    // Empties the diagnostics block (return code, SQLSTATE, message, native
    // error).
    void ClearDiagnostics();
    // The SQLSTATE and message of the last diagnostic read.
    CString LastSqlState() const;
    CString LastDiagMessage() const;

    // SQL blocks (TargetOperationsSqlBlocks.cpp) ----------------------------

    // The statements of a SQL block after its tokens are expanded (the
    // object's own tokens only when expandTokens), split at the repository's
    // block terminator outside quotes. Statements are not trimmed; two
    // terminators in a row give an empty one.
    std::vector<TargetSql> SplitStatements(const structVqlObject& object, const TargetSql& text, bool expandTokens);
    // The repository's SQL block terminator. While it is held, it is read
    // once and the same text serves every block: a caller holds it over a
    // stretch of work that cannot change it (the deployment's table and
    // index loops). Releasing forgets it.
    CString SqlBlockTerminator();
    void HoldSqlBlockTerminator(bool hold);
    // Runs the statements of a block one by one on a connection of the key,
    // gathering their messages, output and row counts into the context
    // (nothing when quiet) and reporting each one's outcome. False on the
    // first statement that fails, an empty block or a failed connect.
    bool ExecuteSqlBlock(int connectionKey, const structVqlObject& object, const TargetSql& text,
                         TaskRunContext& context, bool quiet);
    // The same on the object's own connection.
    bool ExecuteObjectSqlBlock(const structVqlObject& object, const TargetSql& text, TaskRunContext& context,
                               bool quiet);
    // Runs one statement composed for the object on the object's own
    // connection (never the repository's): false, with the target's reason
    // as the last error, when it cannot be had or the target refuses it.
    bool ExecuteObjectStatement(const structVqlObject& object, const TargetSql& sql);
    // Runs a procedure's code from the repository as a block for the object
    // it belongs to.
    bool ExecuteProcedureCode(const structVqlObject& object, const structVqlProcedure& procedure,
                              TaskRunContext& context);

    // Catalog and information queries (TargetOperationsCatalog.cpp) ---------

    // The storage areas (filegroups, table spaces, databases) of a target of
    // the database type: count and names. False for a type without such a
    // query, no connection or a query that fails.
    bool ListStorageAreas(int connectionKey, int databaseType, bool partitioned, const CString& partitionText,
                          int& count, std::vector<CString>& areas);
    // The server ("DBServer~"), port ("DBPort~") and database of a connection
    // and its ODBC login; an empty server or database is asked of the
    // connection's database (not on Hive). True when server and database
    // are both known.
    bool GetServerAndDatabase(const structVqlConnection& connection, CString& serverName, CString& port,
                              CString& databaseName, CString& userName, CString& password) override;
    // Whether two records of an object place it in different target
    // locations.
    bool IsTargetLocationChanged(const structVqlObject& first, const structVqlObject& second);
    // The table's row count on its target, or -1.
    std::int32_t CountRows(const structVqlObject& object);
    // Db2 only: whether the table waits for a reorganisation, and the
    // reorganisation itself (false when it fails).
    bool IsReorgPending(const structVqlObject& object);
    bool ReorgTable(const structVqlObject& object);
    // Drops the procedure or function on its target: the statement goes to
    // the message buffer, and runs when execute. Its argument text is filled
    // on Netezza, Greenplum and ParAccel.
    bool DropProcedure(structVqlProcedure& procedure, bool execute);
    // Every occurrence of the object's name in its three qualified names,
    // and the name itself, becomes the new name.
    CString RenameInObjectRecord(structVqlObject& object, const CString& newName);

    // Adapter-managed targets (TargetOperationsAdapter.cpp) ------------------

    // Runs the adapter job of the action type for the object (2 after a
    // create, 1 after a drop, 22 after comments). On failure its error text
    // (the last error, unchanged when the job gives none) and then every
    // message line go to the message buffer.
    bool RunAdapterJob(int connectionKey, int objectKey, int actionType);
    // The adapter's drop DDL of the key on the object's connection; the
    // lines are the caller's. A failure's text goes to the last error and
    // the message buffer.
    bool DropWithAdapter(const structVqlObject& object, int key, std::vector<CString>& lines);
    // The adapter's create DDL of the key on the object's connection, as
    // DropWithAdapter gives its drop DDL.
    bool CreateWithAdapter(const structVqlObject& object, int key, std::vector<CString>& lines);
    // The repository access object's last error state (diagnostics, error
    // text, SQL text) becomes this object's.
    void TakeMetaComError();
    // Opens a repository statement and runs the select on it; false, with
    // the failure (reported with the message) taken over, when either fails.
    bool OpenMetaSelect(const CString& sql, const CString& failure, int& slot, SQLHSTMT& statement);
    // Whether a fetch of that select failed; a failure is reported with the
    // message and taken over.
    bool MetaFetchFailed(int slot, SQLRETURN fetched, const CString& sql, const CString& failure);
    // The repository's record of a connection; on failure the error is
    // the last error and is shown.
    bool ReadConnection(int connectionKey, structVqlConnection& connection);
    // The repository's record of a connection as the record asks for it: by
    // its key when positive, else by its name (upper-cased in the record),
    // else the data warehouse connection; with the keys of its targets. The
    // object does not take part in the choice. False, with the repository
    // access object's error taken over ("The specified connection could not
    // be found." when no connection answers), when none is read.
    bool GetConnectionInfo(structVqlConnection& connection, const structVqlObject& object);

    // DDL templates (TargetOperationsTemplates.cpp) -------------------------

    // Template kinds of target DDL (the operation type of a template link).
    static constexpr int CreateDdlTemplateKind = 65587;
    static constexpr int IndexCreateDdlTemplateKind = 65591;
    static constexpr int IndexDropDdlTemplateKind = 65592;
    // The DDL of the template linked for the kind, evaluated by the template
    // engine for the object (index and view-replication records, type keys
    // 10 and 68, take the links of their parent). True with the text in ddl
    // (which must be empty on entry) and the template's type; false with an
    // empty last error when no template is linked; false with the reason
    // otherwise, the engine's lines in the message buffer.
    // `linked`, when given, is set to whether the object links a template of
    // the kind at all. `heldLinks`: the object's own template links read
    // ahead (not for an index or a view replica, whose owner is another).
    bool EvaluateDdlTemplate(const structVqlObject& object, int templateKind, CString& ddl, TemplateType& templateType,
                             bool* linked = nullptr, const std::map<OperationType, std::int32_t>* heldLinks = nullptr);

    // Indexes (TargetOperationsIndexes.cpp) ---------------------------------

    // Creates or drops the index of the table as the repository defines it
    // (vq_index_header, vq_index_col), in the dialect of the table's target;
    // the statement goes to the message buffer and, when execute, to the
    // target (a created index is stamped in the repository). Hive targets
    // ask the adapter, Custom ones a linked template first. The table record
    // is read anew when the index belongs to another table. Inactive
    // indexes, Teradata primary indexes and indexes on Netezza are refused
    // (false, shown as information). `tableRead`: the caller read the
    // index's table into the record as the index read would (a complete
    // read, the database column not resolved); it is taken as read here.
    // `headerHeld`: the header that HoldIndexHeader read for the index is
    // taken in place of a read of its own.
    bool CreateIndex(structVqlObject& table, std::int32_t indexKey, bool execute, bool tableRead = false,
                     bool headerHeld = false);
    // Reads the index's header row as its creation reads it and holds it
    // for that creation; `tableKey` is the row's table key, -2 without a
    // row. False, nothing held, when the read fails or does not give one
    // row with a table key.
    bool HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey);
    bool DropIndex(structVqlObject& table, std::int32_t indexKey, bool execute);
    // The partitions of an Oracle table in their order; true when it has
    // any. A query that fails gives none.
    bool ListOraclePartitions(structVqlObject table, std::int32_t& count, std::vector<CString>& names);
    // The partition functions and schemes of a SQL Server table's indexes;
    // true when any was found.
    bool ListSqlServerPartitionSchemes(structVqlObject table, std::vector<CString>& functions,
                                       std::vector<CString>& schemes);

    // Tables on their targets (TargetOperationsTables.cpp) ------------------

    // Whether the table (the view, for view objects) exists on its target,
    // kept in the record's existence state: asked only while that is -1.
    // True when the state is known afterwards; Other and Custom targets
    // count a failing probe as absent.
    bool TableExists(structVqlObject& object);
    // While held, TableExists answers for the tables of Db2, Teradata,
    // Oracle, Netezza, Greenplum and ParAccel targets from one read of the
    // table names of the schema (database) per connection, in place of a
    // counting query per table: a caller holds it over a stretch of work
    // that asks about many tables (the deployment's table loop). The
    // creations and drops made here keep it right; any other statement that
    // may change a target's tables ends the reads for the rest of the hold,
    // and each table is then asked on its own. Views, names outside plain
    // ASCII and the repository's own connection are always asked on their
    // own, and so is every table when the read fails. Releasing forgets
    // what was read.
    void HoldTableCatalog(bool hold);
    // Drops the table from its target: the statement goes to the message
    // buffer and runs when execute (Hive asks the adapter, Tabular the
    // runner). Dropping an absent table while executing succeeds with
    // "... does not exist." as the last error.
    bool DropTable(structVqlObject& object, bool execute);

    // Target columns (TargetOperationsColumns.cpp) --------------------------

    // The table's columns as its target's catalog gives them, at most 2048;
    // the list is marked filled only on success. Tabular targets read
    // nothing (false); a failing ODBC catalog call gives no columns (true).
    bool GetDbColumnInfo(structVqlObject& object, structVqlColumns& columns);
    // A Teradata catalog type code becomes its name ("Unknown" for a code of
    // no type), on Teradata targets and on type 0 with the repository on
    // Teradata; other texts stay.
    static void TeradataColumnTypeName(int databaseType, CString& typeText);
    // The class of a data type: 1 integer, 2 other numeric, 3 fixed
    // character, 4 varying character and anything else, 5 date-time or
    // time, 6 date, 7 timestamp.
    static int ClassifyDataType(CString dataType);

    // Table storage (TargetOperationsStorage.cpp) ---------------------------

    // Overwrites what the target's catalog gives of the table's storage (a
    // copy of the repository's record comes in) and the object's tablespace
    // text; views are left untouched. True with the record marked loaded
    // when every step succeeded.
    bool GetTargetTableStorage(structVqlObject& object, structVqlTableStorage& storage);

    // Tabular-model runs (TargetOperationsTabular.cpp) ----------------------

    // The runner of the tabular program for the object and its target record
    // (both must outlive it), with the repository login of the meta session.
    MsasTabularRunner MakeTabularRunner(const structVqlObject& object, const structVqlTarget& target);
    // The outcome of a run (launch code and what the runner read) as the
    // last return code, last error text and message-buffer items.
    void ReportTabularRunResult(int launchCode, const MsasTabularRunner& runner);
    // Where the runner looks for the tabular program; empty: beside this
    // program.
    CString tabularProgramFolder;

    // Creating tables (TargetOperationsCreate.cpp) --------------------------

    // Creates the table on its target (executing) or only produces its
    // statements into the message buffer (generating): the tabular runner,
    // the table's stored DDL, its DDL template or DDL built from the
    // repository, then the after-create alterations. An existing table is
    // refused while executing. keepTokens leaves "$OBJECT$", "$OWNER$",
    // "$TABLESPACE$" ("$FILEGROUP$") and "$INDEXSPACE$" in the text;
    // leaveUnsubstituted skips the object's token substitution when
    // generating; primaryIndexDefault goes to CVqlMetaCom::GetTableStorage.
    bool CreateOrRecreateTable(structVqlObject& object, bool execute, bool keepTokens, bool leaveUnsubstituted,
                               bool primaryIndexDefault);
    // The CREATE TABLE text of the table in its target's dialect (the
    // template's text when one is linked), ending with the repository's
    // block terminator. `noTemplate`: the caller has just found that the
    // table links no DDL template, so the links are not read again.
    bool BuildCreateTableDdl(const structVqlObject& object, const structVqlTableStorage& storage, TargetSql& ddl,
                             bool keepTokens, bool noTemplate = false,
                             const std::map<OperationType, std::int32_t>* heldLinks = nullptr);
    // SQL Server: the table's partition function and scheme; a function that
    // exists already (error 2714) is dropped with its schemes and made again.
    bool CreatePartition(const structVqlObject& object, const structVqlTableStorage& storage, bool execute);

    // Data type comparison (TargetOperationsDataTypes.cpp) ------------------

    // Whether the repository's data type text is the type the target's
    // catalog gives (type name, length, precision, scale), after both are
    // brought to one form for the database type.
    static bool DataTypesMatch(int databaseType, CString repositoryType, CString targetType, std::int32_t length,
                               std::int32_t precision, std::int32_t scale);

    // Altering tables (TargetOperationsAlter.cpp) ---------------------------

    // Compares the table as the repository defines it with the table on its
    // target and appends one change entry per difference (or the creation
    // of a missing table, or the validation); changes nothing on the
    // target. False when a read failed; the entries made before stay.
    bool AlterTable(structVqlObject object, structTableChangeList& changes, int leaveUnsubstituted);
    // Pairs the repository's columns with the target's, by name and then by
    // position and type; partners by 1-based position, 0 for none (index 0
    // unused).
    static void MatchColumns(int databaseType, const structVqlColumns& targetColumns,
                             const structVqlColumns& repositoryColumns, std::vector<int>& targetToRepository,
                             std::vector<int>& repositoryToTarget);

    // Views and view replications (TargetOperationsViews.cpp) --------------

    // Creates the view (object types 12 and 18) on its target from its
    // columns and definition, a complete user statement or a linked DDL
    // template (Hive: the adapter); the statement goes to the message buffer
    // and runs as a SQL block when execute. regenerate drops the user's
    // definition; scriptForm without execute keeps CREATE for an existing
    // view and its tokens unreplaced. An existing view that may not be
    // replaced is refused while executing.
    bool CreateView(structVqlObject& viewObject, structVqlViewInfo& viewInfo, bool execute, bool regenerate,
                    bool scriptForm);
    // Drops the view; an absent one while executing succeeds with "... does
    // not exist." as the last error.
    bool DropView(structVqlObject& viewObject, bool execute);
    // Creates (drops) the copies of the view that vq_view_repl asks for, one
    // per row, each on its own target; the first failure stops.
    bool CreateViewReplications(structVqlObject& viewObject, bool execute, bool scriptForm);
    bool DropViewReplications(structVqlObject& viewObject, bool execute);

    // Comments, sequences and moves (TargetOperationsComments.cpp) ---------

    // The object's description and its columns' source strategies as
    // comments on the target, one statement each; a comment that fails is
    // skipped. Objects that take no comments succeed with nothing done.
    // `description`: the object's description as the caller's complete read
    // of the record holds it, not read again; nullptr reads it.
    bool ApplyComments(structVqlObject object, bool execute, bool* objectCommented = nullptr,
                       int* columnsCommented = nullptr, const CString* description = nullptr);
    // One comment: on the object for an empty column name.
    bool ApplyComment(const structVqlObject& object, const CString& columnName, const CString& comment, bool execute);
    // The sequence of the table's artificial key. One of the name that is
    // there already is the table's: it counts as made, and `found` (when
    // given) says so; another object of the name is a failure.
    bool CreateSequence(structVqlObject object, bool execute, bool* found = nullptr);
    // Drops the table's sequence; none there to drop counts as dropped, and
    // `found` (when given) tells the two apart.
    bool DropSequence(structVqlObject object, bool execute, bool* found = nullptr);
    // Whether the target holds a sequence of the table's sequence name in
    // its schema; nothing when its catalog cannot be asked (Oracle,
    // Greenplum and ParAccel can be) or does not answer.
    std::optional<bool> SequenceExists(const structVqlObject& object);
    // Moves the table to the schema of its new record (Hive: renames it);
    // a move the target type or the two locations do not allow is refused
    // with its reason in refusal.
    bool MoveTable(structVqlObject current, structVqlObject moved, bool execute, CString& refusal);

    // Table statistics (TargetOperationsStatistics.cpp) ---------------------

    // Runs the table's statistics statements (its attribute text, split at
    // ";"), each logged into log; every statement is tried, false when any
    // failed.
    bool CollectStatistics(structVqlObject& object, bool execute, CString& log);
    // Drops every Teradata statistics of the table that involves the column
    // (the last word of columnText). The statistics catalog is read also
    // when not executing.
    bool DropStatistics(structVqlObject& object, const CString& columnText, bool execute);

    // State -----------------------------------------------------------------

    // One pooled connection.
    struct PoolSlot {
        int connectionKey = FreeSlotKey;
        int databaseType = OtherDatabaseType;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        bool open = false;
        bool inUse = false;
        std::uint32_t lastAcquired = 0;  // tick of the last successful acquisition
        CString dbmsVersion;             // read after each connect
        TargetSql currentDatabase;       // PDW: the database to go back to on release
    };

    // The repository access object; set by the creator right after
    // construction, not owned.
    CVqlMetaCom* metaCom = nullptr;
    bool blockTerminatorHeld = false;
    std::optional<CString> heldBlockTerminator;
    CString messageBuffer;
    CString separator;
    // Where Compose also keeps each statement while set (a caller that runs
    // what an operation only composed).
    std::vector<TargetSql>* composedInto = nullptr;
    // Limits of generated column lists wrapped into lines.
    std::int32_t columnListLineWidth = 80;
    std::int32_t columnsPerLine = 3;
    std::array<PoolSlot, PoolSize> pool;

    SQLSMALLINT lastReturnCode = 0;
    std::array<SQLWCHAR, SqlStateCapacity> sqlState{};
    std::array<SQLWCHAR, DiagMessageCapacity> diagMessage{};
    SQLSMALLINT diagMessageLength = 0;
    SQLINTEGER nativeError = 0;
    SQLSMALLINT diagResult = 0;
    CString lastError;
    CString lastSql;

    // Not owned.
    IView* view;
    // The millisecond tick count of the pool's idle times; tests advance
    // their own.
    std::function<std::uint32_t()> tickCount = SteadyTickCount;

private:
    // The header rows HoldIndexHeader read, for the index of the key.
    struct HeldIndexHeader;
    std::shared_ptr<HeldIndexHeader> m_heldIndexHeader;
    // What HoldTableCatalog read.
    struct HeldTableCatalog;
    std::shared_ptr<HeldTableCatalog> m_heldTableCatalog;
    // A longer table name makes a read of a catalog untrusted.
    static constexpr std::size_t CatalogNameCapacity = 256;

    // The held answer for the object's table (1 present, 0 absent); none
    // when it is to be asked on its own, or, with readFirst, when its
    // catalog is to be read first.
    std::optional<int> HeldTableExistence(const structVqlObject& object, bool& readFirst);
    // Reads and holds the table names of the object's catalog query on the
    // statement; false, the reads given up and nothing reported, when the
    // read failed.
    bool ReadHeldTableCatalog(const structVqlObject& object, SQLHSTMT statement);
    // After one statement of ours created (exists) or dropped the object's
    // table, named `statementName` in that statement; anything else since
    // `changesBefore` ends the held reads.
    void FollowTableChange(const structVqlObject& object, bool exists, std::uint64_t changesBefore,
                           const CString& statementName);

    bool ValidSlot(int slot) const { return slot >= 0 && slot < PoolSize; }
    // The slot an acquisition of the key takes (a dead idle connection of
    // the key closed), or -1 when every slot is in use.
    int ChooseSlot(int connectionKey);
    // Connects the slot for the key; false with the slot closed.
    bool ConnectSlot(int slot, int connectionKey);
    // The type's liveness statement (or catalog call) on an idle slot.
    SQLRETURN TestIdleConnection(const PoolSlot& slot);
    // Reads one diagnostic record of the slot's handles into the block.
    void ReadDiagnostic(int slot);
    // What a statement of a SQL block that ran gives: the driver's
    // messages, its output rows (a row "<status>,<text>" sets the status)
    // and its row count, into the context (only the statuses when quiet).
    void CollectStatementOutput(int slot, const CString& statement, TaskRunContext& context, bool quiet);
    // The failure report of CheckOdbcResult once the diagnostic is read.
    void ReportFailure(const CString& statement, const CString& message, bool appendDiagnostic);
};

}  // namespace TargetAccess
}  // namespace Orvalin
