#pragma once
// CVqlMetaCom: the text-based access object of the metadata repository. It
// composes its SQL as text and runs it through the ODBC dispatcher on six
// statement slots of its own, each with its own connection made with the
// session's login (CommonLib/MetaSession.h). Every operation takes a slot,
// runs one statement, reports every return code through ReportOdbcError
// (which writes an error row to the work log) and gives the slot back before
// it returns. Operations answer bool (or a small result code) and keep the
// reason of a failure in lastError; nothing throws.
//
// The operations live in one source file per area: VqlMetaCom.cpp (the
// object, its slots and the error reporting), VqlMetaComWorkLog.cpp (the
// work log), VqlMetaComCredentials.cpp (the logins and connect texts of a
// connection), VqlMetaComConnections.cpp (connections, targets and their
// lists), VqlMetaComObjects.cpp (object reads); the SQL text helpers they
// share are in MetaSqlText.h, the bound result columns in MetaBoundColumns.h.
#include <sql.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/TargetFields.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/SpineDiagramDataAccess.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlObjectTypeSpaces.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlSchedulerStatus.h"
#include "MetaAccess/VqlTableStorage.h"

namespace Orvalin {

namespace TargetAccess {
class ITargetOperations;
}

namespace TemplateEngine {
class ClientSupport;
}

namespace HGX {
class Client;
}
struct HadoopAdapterSettings;

struct HeldObject;
struct HeldReads;
class ObjectRecordSnapshot;

// Procedures, code lines and templates (VqlProcedureRecords.h,
// VqlTemplateCom.h).
struct structVqlProcedure;
struct TemplateHeader;
class MetaStatementSlot;
class HeldMetaStamps;
class IVqlTemplateCom;
enum class OperationType : std::int32_t;

// Contributes nothing; the object's second base as the product has it.
class CVqlMetaComBase {};

// An attribute row's texts read ahead: joined, and whether the row exists.
struct HeldAttributeText {
    CString text;
    int found = 0;
};

class CVqlMetaCom : public ISpineDiagramDataAccess, public CVqlMetaComBase {
public:
    static constexpr int MetaSlotCount = 6;
    static constexpr int SqlStateCapacity = 256;     // UTF-16 units
    static constexpr int DiagMessageCapacity = 512;  // UTF-16 units

    // Never throws: an environment that cannot be allocated leaves its text
    // in lastError, and every later OpenMetaStatement fails.
    CVqlMetaCom();
    // Drops every slot's statement, disconnects and frees its connection and
    // frees the environment.
    virtual ~CVqlMetaCom();
    CVqlMetaCom(const CVqlMetaCom&) = delete;
    CVqlMetaCom& operator=(const CVqlMetaCom&) = delete;

    // Statement slots -------------------------------------------------------

    // Takes a free slot with a live connection and a ready statement and
    // hands out its number and handles. False when no slot was taken;
    // lastError says why.
    bool OpenMetaStatement(int& slot, SQLHENV& environment, SQLHDBC& connection, SQLHSTMT& statement);
    // Closes, unbinds and resets the slot's statement and frees the slot; true
    // when every step succeeded.
    bool CloseMetaStatement(int slot);
    // Runs a statement of the repository on the statement of a slot taken
    // here (a slot number of no taken slot runs nothing: SQL_INVALID_HANDLE).
    // A statement the command's cancel ended raises "Operation has been
    // cancelled".
    SQLRETURN ExecuteOnMetaSlot(int slot, const CString& sql);
    // True when returnCode counts as a failure: then lastError holds the
    // message (with the driver's diagnostic after a blank when
    // appendDiagnostic), an error row goes to the work log and, with
    // closeOnError, the slot is closed. Success with information is success
    // when infoIsSuccess; a diagnostic of native error 100 is success when
    // nativeError100IsSuccess; nothing is a failure without check. A
    // failure of a statement the command's cancel ended
    // (VqOdbc::LastCallCancelled) writes no row: with closeOnError the slot
    // is closed, and "Operation has been cancelled" is raised.
    bool ReportOdbcError(int slot, SQLSMALLINT returnCode, const CString& statement, const CString& message,
                         bool appendDiagnostic, bool infoIsSuccess, bool closeOnError, bool nativeError100IsSuccess,
                         bool check);

    // Work log --------------------------------------------------------------

    // A message holding "VqWrkAudit:", "VqWrkError:" or "VqWrkTask:" becomes
    // a row of the work log and is emptied: true. False for any other
    // message and when the row cannot be written; the message is then left
    // as it was.
    bool WriteWorkLog(CString& message);
    bool InsertAuditLog(const CString& status, const CString& text1, const CString& text2, int number1,
                        const CString& text3, const CString& text4, const CString& text5, int number2, int number3);
    bool InsertErrorLog(const CString& status, const CString& text1, const CString& text2, int number1,
                        const CString& text3, const CString& text4, const CString& text5, int number2, int number3,
                        const CString& text6);
    bool InsertTaskLog(int number1, int number2, int number3, int number4, int number5, int number6, int number7,
                       int number8, int number9, int number10);

    // Connections and targets ----------------------------------------------

    // The target whose key is targetKey, then its connection (the data
    // warehouse connection for a key of 0 or less, or a target without one).
    bool GetTarget(structVqlTarget& target);
    // The connection by objKey, else by name (upper-cased in the record
    // first), else the data warehouse connection, with its attribute texts
    // decoded, its ODBC login chosen and the keys of its targets. The flag
    // has no effect.
    bool GetConnection(structVqlConnection& connection, bool unused = false);
    // The items of attributeValues.attributes; GetConnection's step after the
    // ODBC login is chosen.
    void DecodeConnectionAttributes(structVqlConnection& connection);
    // The security modes, logins and plain forms of the credentials from
    // authentication and the four stored logins. The database type is not
    // used. Throws std::runtime_error only when the scrambler key setting is
    // invalid (CommonLib/PasswordScrambler.h).
    void DecodeAuthentication(int databaseType, structVqlCredentials& credentials);
    // The object's database on a Teradata target: the default database of
    // MetaVqUser there. False only when no target connection can be had.
    bool GetTeradataDefaultDatabase(structVqlObject& object);
    // The adapter service's shared secret and its id: the last 'Z' row of
    // object 0 in the attribute table.
    bool GetSharedSecret(std::int32_t& secretId, CString& secret);
    // The connections with their targets, one entry per target (or one for
    // a connection without targets), ordered by connection and target name.
    bool ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& entries);
    // The same for the database connections only (not UNIX/Linux, Windows,
    // Hadoop or analysis-server connections, but Tabular ones when asked).
    bool ListDatabaseConnectionTargets(std::vector<ConnectionTargetEntry>& entries, bool keepTabular,
                                       bool keepConnectionsWithoutTargets);
    bool SelectConnectionTargets(std::vector<ConnectionTargetEntry>& entries, const CString& sql);

    // Object reads ----------------------------------------------------------

    // Result codes of GetObject.
    static constexpr int ObjectRead = 0;
    static constexpr int ObjectNotFound = 1;
    static constexpr int ObjectReadFailed = 2;
    // A name of the object (or of its target or connection) that its
    // target would not take as one name (CommonLib/TargetNames.h).
    static constexpr int ObjectNameRefused = 3;

    // Reads the object (or a source mapping as an object) with its target,
    // connection values, per-type settings, artificial key and qualified
    // names; sets result and returns it.
    int& GetObject(int& result, structVqlObject& object, const structVqlObjectLookup& lookup);
    // A source mapping when the record's objType is 69.
    int& GetObject(int& result, structVqlObject& object, bool quiet, bool basicOnly);
    // Reads the objects of the keys (with their settings and artificial key
    // columns) in a few statements, for GetObject to answer from while no
    // statement that may write the tables read has gone out since
    // (HeldObjectRecords.h); with `tableReads` also the column lists,
    // storage rows and stored DDL and properties of the tables among them,
    // for GetColumnInfo, GetTableStorage and GetStoredDdlAndProperties, and
    // the comment texts of the tables and views among them; the header and
    // column rows of the indexes among them in any case. The last two answer
    // the target operations' reads of the repository (HeldReadRows).
    // Replaces the snapshot held before. False when there is no key or a
    // read failed: then none is held.
    bool TakeObjectSnapshot(const std::vector<int>& keys, bool tableReads = true);
    void DropObjectSnapshot();
    // The rows the object snapshot holds for the read of the statement text,
    // for `width` columns declared as that read declares them, as the read
    // would fetch them; the error state is left as the read leaves it.
    // Nothing when no such read is held: the caller makes it.
    // The rows are shared with the snapshot, and stay when it is dropped.
    std::shared_ptr<const std::vector<MetaBoundColumns::HeldRow>> HeldReadRows(const CString& sql, std::size_t width);
    // The qualified names again for dbType, nothing quoted.
    void RebuildObjectQualifiers(structVqlObject& object);
    // The stored definition of a dimension view (type 12) or view (18).
    bool GetViewInfo(structVqlObject object, structVqlViewInfo& info, bool quiet);
    // Appends the objects that use the procedure.
    bool GetObjectKeys(int procedureKey, std::vector<ObjectProcedureUse>& uses);
    // The database (Teradata, Hive) or schema the object lives in, else the
    // default schema of its database type.
    CString GetObjectSchema(const structVqlObject& object);
    // The default schema of a database type; Greenplum and PDW ask the
    // target connection. False when the type has none or the target cannot
    // answer.
    bool GetDefaultSchema(CString& schema, int databaseType, int connectionKey);

    // Procedures and code lines (VqlMetaComProcedures.cpp,
    // VqlMetaComCodeLines.cpp) ----------------------------------------------

    // The kinds of code SaveCodeLines stores.
    static constexpr int ProcedureCode = 1;
    static constexpr int ScriptCode = 3;
    static constexpr int TemplateCode = 4;

    // The procedure whose procKey (or, below 1, name) the record holds, with
    // its target, connection and user and its qualified names.
    bool GetProcedureInfo(structVqlProcedure& procedure);
    // Hands every stored line of the procedure, in order and ending in CR LF
    // (an empty line stays empty), to onLine.
    bool ForEachProcedureLine(int procedureKey, const std::function<void(const CString&)>& onLine);
    // The procedure's lines joined; empty when they cannot be read.
    CString GetVqlProcedureCode(long procedureKey);
    // Stores the code of a procedure, script or template (kind) as lines, or
    // a procedure's through the repository's save procedure where it offers
    // that. Only inserts: the caller deletes the old lines first. Code that
    // gives no line stores nothing and succeeds.
    bool SaveCodeLines(int key, const CString& code, int kind);
    bool SaveTemplateLines(int key, CString code);
    // Whether procedure code may go through the save procedure; asked of the
    // repository once.
    bool IsFastSaveAvailable();

    // Templates (VqlMetaComTemplates.cpp, VqlTemplateCom.cpp) ---------------

    // The templates whose names match the LIKE pattern (its quotes are
    // doubled here), of the given database types (every type when empty),
    // opened in name order. False for a list that is not empty or a database
    // type outside -1 to 13.
    bool FindTemplates(const CString& pattern, const std::set<int>& databaseTypes,
                       std::vector<std::unique_ptr<IVqlTemplateCom>>& templates);
    bool ReadTemplateHeader(int templateKey, TemplateHeader& header);
    // The template's lines, each right-trimmed and ending in a line feed.
    bool ReadTemplateCode(int templateKey, CString& code);
    // The template links of an object (a source mapping for type 69), the
    // first pair of each operation type winning.
    bool ReadTemplateLinks(int objectKey, int objectType, std::map<OperationType, std::int32_t>& links);
    // Replaces the object's template links.
    bool WriteTemplateLinks(int objectKey, int objectType, const std::map<OperationType, std::int32_t>& links);
    // Template engine -------------------------------------------------------

    // The object's template engine client, made on first use with log level
    // 3 and the session's VQ user (MetaVqUser), then kept: target database
    // operations render their DDL through it. Making it starts nothing.
    std::unique_ptr<TemplateEngine::ClientSupport>& GetTemplateClient();
    // Filled by GetTemplateClient, or by whoever holds this object for a
    // deployment; released before the statement slots.
    std::unique_ptr<TemplateEngine::ClientSupport> templateClient;

    // The last diagnostic as text.
    CString LastSqlState() const;
    CString LastDiagMessage() const;

    // Set by whoever creates the object, before any operation that reaches a
    // target; not owned.
    TargetAccess::ITargetOperations* targetOperations = nullptr;
    // Work-log context, written into every error row.
    std::int32_t sequenceNumber = 0;
    CString jobName;
    CString taskName;
    std::int32_t jobKey = 0;
    std::int32_t taskKey = 0;
    CString resultMessage = L"No Result Message";

    SQLHENV env = nullptr;
    std::array<SQLHDBC, MetaSlotCount> connections{};
    std::array<SQLHSTMT, MetaSlotCount> statements{};
    std::array<bool, MetaSlotCount> inUse{};

    SQLSMALLINT lastReturnCode = 0;
    std::array<SQLWCHAR, SqlStateCapacity> lastSqlState{};
    std::array<SQLWCHAR, DiagMessageCapacity> lastDiagMessage{};
    SQLSMALLINT lastDiagLength = 0;
    SQLINTEGER lastNativeError = 0;
    SQLSMALLINT lastDiagReturnCode = 0;
    CString lastError;
    CString lastStatement;

    // The cached answer of the fast code-save probe.
    bool fastSaveProbed = false;
    bool fastSaveAvailable = false;

    // Guards the error row against a failure while it is being written.
    std::int32_t errorLogDepth = 0;
    // Receives the notice of such a failure (level 2) when a host sets it;
    // the program log always gets it.
    std::function<void(const CString&, int)> messageCallback;

private:
    // What ReportOdbcError records about a failure, kept across the writing
    // of its error row.
    struct ErrorState {
        SQLSMALLINT returnCode;
        std::array<SQLWCHAR, SqlStateCapacity> sqlState;
        std::array<SQLWCHAR, DiagMessageCapacity> diagMessage;
        SQLSMALLINT diagLength;
        SQLINTEGER nativeError;
        SQLSMALLINT diagReturnCode;
        CString error;
        CString statement;
    };
    ErrorState SaveErrorState() const;
    void RestoreErrorState(const ErrorState& state);
    // Counts the changes of lastStatement (ReportOdbcError, RestoreErrorState):
    // a read that sees none since its last report knows its statement is still
    // the one noted.
    std::uint64_t m_statementsNoted = 0;

    bool ValidSlot(int slot) const { return slot >= 0 && slot < MetaSlotCount; }
    // Frees the slot's statement and connection, whatever state they are in.
    void ReleaseSlotHandles(int slot);
    // Connects the slot (its connection handle freed or never made) anew.
    bool ConnectSlot(int slot);
    // The error row of a reported failure, or the program log's record of
    // why there is none.
    void WriteErrorRow(const CString& message);

    // Runs one work-log procedure call on a slot of its own.
    bool RunWorkLogCall(const CString& procedureAndArguments, const CString& failureMessage);

    // How a read reports a failed execute or fetch: the message, and the two
    // flags of ReportOdbcError that differ between reads (success with
    // information is success, the slot is closed and the code is checked).
    struct ReadCheck {
        CString message;
        bool appendDiagnostic = false;
        bool nativeError100IsSuccess = false;
    };
    enum class ReadOutcome { NoSlot, Failed, Done };
    // Runs a select on a slot of its own, binds the columns and hands every
    // fetched row to onRow until the data ends; the slot is given back.
    ReadOutcome RunMetaRead(const CString& sql, MetaBoundColumns& columns, const ReadCheck& execute,
                            const ReadCheck& fetch, const std::function<void()>& onRow);
    bool ReadTargetKeys(structVqlConnection& connection);
    // GetObject's read of the object (or a source mapping's parent) once the
    // request is checked.
    int ReadObjectRecord(structVqlObject& object, const structVqlObjectLookup& lookup);
    // The snapshot's rows of the object, when it holds them.
    std::shared_ptr<const HeldObject> HeldObjectFor(int objKey);
    // The reads of one object each that the snapshot holds, by statement
    // text: `perKey` gives the text of a key's read, `inList` that of the
    // read of a list of keys, whose columns are those of the read of one
    // (`columns`, up to keyColumn) and then the key.
    bool HoldReadsByKey(const std::vector<int>& keys, MetaBoundColumns& columns, std::size_t keyColumn,
                        const std::function<CString(const CString&)>& inList, const std::function<CString(int)>& perKey,
                        const ReadCheck& execute, const ReadCheck& fetch, HeldReads& into);
    // One of several reads of one key that the read of a list answers at
    // once: the text of a key's read, the number of columns it binds, and
    // the row it fetches for a row of the read of the list (none: the row is
    // not one of its rows).
    struct HeldReadForm {
        std::function<CString(int)> perKey;
        std::size_t width = 0;
        std::function<std::optional<MetaBoundColumns::HeldRow>(const MetaBoundColumns&)> row;
    };
    bool HoldReadsByKey(const std::vector<int>& keys, MetaBoundColumns& columns, std::size_t keyColumn,
                        const std::function<CString(const CString&)>& inList, const std::vector<HeldReadForm>& forms,
                        const ReadCheck& execute, const ReadCheck& fetch, HeldReads& into);
    // The target operations' reads (TargetObjectReads.h): the headers in
    // both forms and the column rows in all three of the indexes; the
    // comment texts of the objects of a type, with the description of a
    // view, which a view's comments read.
    bool HoldIndexReads(const std::vector<int>& keys, HeldReads& into);
    bool HoldCommentTexts(int objectType, const std::vector<int>& keys, HeldReads& into);
    bool HoldColumnLists(int objectType, const std::vector<int>& keys, HeldReads& into);
    bool HoldStorageRows(int objectType, const std::vector<int>& keys, HeldReads& into);
    bool HoldStoredDdlAndProperties(const std::vector<int>& keys, HeldReads& into);
    std::unique_ptr<ObjectRecordSnapshot> m_objectSnapshot;
    // Runs the default-schema statement on a pooled connection of the target
    // connection and keeps the last value it returns, right-trimmed.
    bool QueryTargetSchema(CString& schema, const TargetSql& sql, int connectionKey);

    // Procedures, code lines and templates.
    friend class CVqlTemplateCom;
    enum class FastSaveOutcome { Saved, StoreLines, NoStatement };
    // The fast save of a procedure's code, or why the lines are to be stored
    // instead.
    FastSaveOutcome FastSaveProcedure(int key, const CString& code);
    // Runs one call of the save procedure and reads its two outputs.
    FastSaveOutcome CallProcedureSave(const CString& call, std::int32_t& resultCode, CString& resultMessage);
    bool StoreCodeLines(int key, const std::vector<std::wstring_view>& lines, int kind);
    // The row counts of the statements of a batch after its first add up to
    // expected; else the failure is reported.
    bool CheckInsertedRows(MetaStatementSlot& slot, const CString& sql, long long expected, const CString& word);

    // Columns, relationships, attributes, timestamps and storage ------------
    // (VqlMetaComColumns.cpp, VqlMetaComAttributes.cpp, VqlMetaComStorage.cpp)
public:
    // The column list of an object or source mapping. False for a key of 0,
    // a type outside 1 to 33, a failed read and more than 2048 columns.
    bool GetColumnInfo(const structVqlObject& object, structVqlColumns& columns) override;
    bool GetTableRelationships(int objectKey, std::vector<TableRelationship>& relationships) override;

    // The properties of the object's attribute row of kind "T"; the record
    // keeps its contents when there is none.
    void GetTableProperties(int objectKey, structVqlTableProperties& properties);
    // The same from the text of that row read ahead.
    void ParseTableProperties(const HeldAttributeText& row, structVqlTableProperties& properties);
    // The object's stored DDL (kind "D", request 12) and properties (kind
    // "T", request 16) attribute rows in one read, each as GetTableAttributes
    // gives it; false for a failed statement. `links`, when given, gets the
    // object's template links from its "L" row in the same read, as
    // ReadTemplateLinks gives them; it is left without a value where that
    // read would differ (a source mapping, a key below 1) or on failure.
    bool GetStoredDdlAndProperties(int objectKey, int objectType, HeldAttributeText& ddl, HeldAttributeText& properties,
                                   std::optional<std::map<OperationType, std::int32_t>>* links = nullptr);
    // The texts of one attribute row, joined, by request type (2 to 21 and
    // 23); found is 1 when the row exists. False for another number and a
    // failed statement.
    bool GetTableAttributes(int objectKey, int requestType, CString& text, int& found);
    // ta_val_1 of the key's attribute row of kind "E", 0 without one.
    bool GetSourceMappingAttribute(int key, int& value);
    // Stamps the index, cube, OLAP cube or table as created and altered now.
    // While stamps are held, the stamp waits (true) and goes with the next
    // ones in one atomic request of the repository's form: at most
    // HeldStampsMost together, and before anything that may read them or
    // follow them in the work log (HeldMetaStamps.h).
    bool UpdateMetaTimestamps(structVqlObject object);
    // The stamps of objects of one type as their rows hold them, by key,
    // read a few hundred keys a statement; a row without a stamp is left
    // out. False for a failed read.
    bool ReadMetaTimestamps(int objectType, const std::vector<int>& keys, std::map<int, VqlMetaTimestamps>& stamps);
    // Writes a stamp read before back into the object's row, held or sent as
    // UpdateMetaTimestamps holds or sends its own; false, with nothing sent,
    // for a text that is no time.
    bool RestoreMetaTimestamps(int objectType, int key, const VqlMetaTimestamps& stamps);
    // Holds the stamps, on a repository whose form has such requests; ending
    // the holding sends what waits.
    void HoldMetaStamps(bool hold);
    // Sends the stamps that wait; a request that fails goes again one stamp
    // at a time, which reports each failure as a stamp sent at once does.
    void SendHeldMetaStamps();
    // A few: the objects of a fast loop are made many a second, and a
    // process killed outright loses the stamps that wait and those of a
    // request under way (it is atomic), so few may wait at once whatever
    // the pace.
    static constexpr std::size_t HeldStampsMost = 5;
    // A stamp the repository refused, whether it was sent at once or held:
    // its statement and why it failed.
    struct FailedMetaStamp {
        CString Sql;
        CString Error;
    };
    // The stamps refused since the last call, in the order they failed. The
    // callers ignore a stamp's result (and a held stamp has none yet): its
    // failure waits here for the one who counts failed statements.
    std::vector<FailedMetaStamp> TakeFailedMetaStamps();
    // An object a read refused for a name its target would not take, with
    // the refusal (its lastError then).
    struct RefusedTargetName {
        int objKey = 0;
        CString name;
        CString refusal;
    };
    // The objects refused since the last call, each once, by key. A caller
    // may pass over an object it could not read; the refusal waits here
    // for the one who counts the objects that failed on their targets.
    std::vector<RefusedTargetName> TakeRefusedTargetNames();
    // Whether a read of this object (its record, columns or index rows)
    // was refused for a name or data type its target would not take: what
    // depends on it (an index on the table, a view over it) is not sent
    // either. Kept for the life of this object, as the refused object
    // stands on no target.
    bool IsRefusedForTargetName(int objKey) const { return m_refusedKeys.count(objKey) != 0; }
    void NoteRefusedForTargetName(int objKey) { m_refusedKeys.insert(objKey); }
    // The database of a connection, as the target database operations see it.
    bool GetConnectionDatabase(int connectionKey, CString& databaseName);

    // The storage of a table-like object (a view: its properties only) for
    // the record's objectKey, objectType and databaseType; the default is
    // whether a Teradata table without primary-index columns has one.
    // `heldProperties`: the properties row read ahead, not read again.
    bool GetTableStorage(structVqlTableStorage& storage, bool primaryIndexDefault,
                         const HeldAttributeText* heldProperties = nullptr);
    // The storage's values that reach the target's DDL on its RDBMS, each
    // taken through TakeTargetField; false, with the refusal, for the first
    // refused.
    bool TakeStorageFields(structVqlTableStorage& storage);
    bool GetPdwClusteredIndex(int objectType, int objectKey, int& indexKey, int& hasIndex, CString& indexName,
                              CString& indexKind, CString& indexColumns);
    bool GetTeradataPrimaryIndex(int objectType, int objectKey, int& indexKey, CString& indexName, int& hasIndex,
                                 int& uniqueIndex, CString& indexColumns, bool primaryIndexDefault);
    bool GetDistribution(int databaseType, int objectType, int objectKey, CString& distributionType,
                         CString& distributionColumns);
    bool GetOrganizeOnColumns(int objectType, int objectKey, CString& organizeColumns);
    // The Hive partition, cluster, sort and skew column lists of a
    // partitioned, clustered or skewed table.
    bool GetHiveColumnLists(structVqlTableStorage& storage);

private:
    friend class HeldMetaStamps;
    // The stamp as UpdateMetaTimestamps sends it at once.
    bool SendMetaStamp(const CString& sql);
    // The stamp waits while stamps are held, or goes at once.
    bool SendOrHoldMetaStamp(const CString& sql);
    std::unique_ptr<HeldMetaStamps> m_heldStamps;
    std::vector<FailedMetaStamp> m_failedStamps;
    std::map<int, RefusedTargetName> m_refusedTargetNames;
    std::set<int> m_refusedKeys;

    // The names of a one-column read, joined with "," (empty names left out).
    bool ReadColumnNameList(const CString& sql, const ReadCheck& execute, const ReadCheck& fetch, CString& list);
    // The storage columns of the object type's table.
    bool ReadStorageRow(structVqlTableStorage& storage, CString& typeIndicator);
    // The one-character value of the first row of a read, and whether
    // there was a row.
    bool ReadOneIndicator(const CString& sql, const CString& findMessage, const CString& readMessage,
                          CString& indicator, bool& found);

    // Token substitution, scheduler status, block terminator, object-type
    // spaces and UI configurations (VqlMetaComSubstitutions.cpp,
    // VqlMetaComScheduler.cpp, VqlMetaComUiConfigs.cpp,
    // VqlDefaultUiConfigs.cpp) ---------------------------------------------
public:
    // Replaces the tokens of a statement to be run for the object on its
    // target, in three passes whose values are not scanned again by the pass
    // that put them in: "$VQL_EXP_name$" by the extended property's value
    // for the object, "$Pname$" by the parameter's value (both code, which
    // the later passes read), then the DDL tokens and object references
    // (MetadataReferenceTokenReplacer.h). Only the statement's code is read:
    // a value the table of target fields took (a name, a literal) is never
    // rewritten. A token whose value cannot be had stays as it is; a value
    // the table refuses raises TargetValueRefused.
    void StringSubstitutions(const structVqlObject& object, TargetSql& sql, bool tableAndIndexOnly);
    void ExpandExtendedProperties(TargetSql& sql, const CString& objectName);
    void ReplaceParameterTokens(TargetSql& sql);
    // The same two passes over a value of a row before it is checked
    // (TakeTargetField), and over the code of a connection's attribute.
    CString ExpandExtendedProperties(CString text, CString objectName);
    CString ReplaceParameterTokens(CString text);
    // The one way a value of a row (or of an option kept in one) is taken
    // for the SQL sent to a target: its tokens replaced as StringSubstitutions
    // replaces them for the object of that name, then checked as its field's
    // kind (TargetFields.h). Taken: `value` becomes the text the target will
    // receive, which the later passes leave as it is. Refused: the refusal,
    // naming the subject, the label (where the value stands) and the token;
    // `value` is left as it was. Code goes out as written.
    std::optional<CString> TakeTargetField(TargetField field, RdbmsType rdbms, const CString& objectName,
                                           const CString& subject, const CString& label, CString& value,
                                           TargetNameQuoting quoting = TargetNameQuoting::AsItStands);
    // The value of the extended property (its definition's variable name, in
    // any case) for the object of that name: the object's own, else that of
    // the source connection of its load table, of its target's connection,
    // of the connection of the script or procedure of that name, else empty.
    // found is 1 only when the definition exists.
    CString LookupExtendedPropertyValue(const CString& name, const CString& objectName, int& found);
    // The value of the parameter whose name matches in any case and without
    // surrounding blanks; found is 1 only when there is one.
    CString LookupParameterValue(const CString& name, int& found);
    // The repository as the token replacer asks it.
    class CVqlMetaComMetadataAccess;

    // Appends every scheduler active within the last 240 hours.
    bool GetSchedulerStatus(std::vector<SchedulerStatus>& schedulers);
    // The marker a SQL block is split at: the repository's setting, else
    // "<EOS>".
    CString GetSqlBlockTerminator();
    // The spaces of the table-like object types; empty when the read fails.
    std::vector<ObjectTypeSpaces> GetObjectTypeSpaces();

    // Names are found in any letter case. Values are plain texts: their
    // quotes are doubled here.
    bool InsertUiConfig(const CString& name, const CString& type, const CString& description,
                        const CString& configuration);
    // -1 when there is none or the lookup failed.
    int FindUiConfigKey(const CString& name);
    // Whether a UI configuration has the name.
    bool CountUiConfigs(const CString& name);
    // The key is left as it is when there is no such script.
    bool FindScriptKey(const CString& name, int& key);
    // The integer valueColumn of the row of table whose nameColumn is the
    // name and whose ownerColumn is the owner key; -1 without one, for a NULL
    // and for a table or column that is no plain SQL name.
    int LookupKeyByName(const CString& table, const CString& nameColumn, const CString& valueColumn,
                        const CString& name, const CString& ownerColumn, int ownerKey);
    // The stored forms of the default UI configurations.
    static CString DefaultConnectionUiConfigJson();
    static CString DefaultLoadTableUiConfigJson();
    static CString DefaultColumnUiConfigJson();
    // Appends the lines of the example browse script, each ending in a line
    // feed.
    static void ExampleBrowseScriptText(std::vector<CString>& lines);

    // Adapter-managed targets (VqlMetaComAdapter.cpp, AdapterTargets.h) -----
public:
    // The name and value pairs of the connection's Hadoop attributes (its
    // attribute row of type 'B'); a connection without that row has none
    // and succeeds. False with the reason in HadoopAttributeErrorText().
    bool ParseHadoopAttributes(int connectionKey, std::map<CString, CString>& attributes);
    // The adapter's host, port, context path and Sqoop base folder from the
    // attributes; those not given keep what the settings held. The parse's
    // result.
    bool GetAdapterSettings(int connectionKey, HadoopAdapterSettings& settings);
    // A client of the connection's adapter service, signing with the
    // repository's shared secret when withSecret. Throws
    // HGX::LastErrorException.
    HGX::Client MakeAdapterClient(int connectionKey, bool withSecret);
    // The comment, create and drop DDL of the object as the adapter writes
    // it: the lines are replaced by its statements. False with errorText set
    // when the client cannot be made or the request fails.
    bool GetAdapterCommentDdl(int connectionKey, int objectKey, CString& errorText, std::vector<CString>& lines);
    bool GetAdapterCreateDdl(int connectionKey, int objectKey, bool tokens, bool columnsOnly, CString& errorText,
                             std::vector<CString>& lines);
    bool GetAdapterDropDdl(int connectionKey, int objectKey, CString& errorText, std::vector<CString>& lines);
    // Starts the adapter job of the action type for the object and asks for
    // its state every second while it is pending or running; appends the
    // messages of its last state to the lines ("<time>: [<status>] <text>",
    // one per line of a text). True only when the job completed; errorText
    // changes only when there is an error to give (the text of the last
    // message of status "E", a failed request, a cancel, a reply that names
    // another object or action than the job's, which fails the job).
    bool RunAdapterJob(int connectionKey, int objectKey, CString& errorText, std::vector<CString>& lines,
                       int actionType);
    // The cancel flag of the command this object works for, looked at
    // while an adapter job is waited for; set by whoever creates the
    // object, not owned.
    const std::atomic<bool>* cancelFlag = nullptr;

private:
    // The connection to the adapter service that the clients made by
    // MakeAdapterClient share (VqlMetaComAdapter.cpp); made with the first.
    struct AdapterConnection;
    std::shared_ptr<AdapterConnection> m_adapterConnection;
};

// A text in the thread's ANSI code page (UTF-8 here), up to its first zero
// character. Throws std::range_error on a value that is no character.
std::string CStringToAnsiString(const CString& text);

}  // namespace Orvalin
