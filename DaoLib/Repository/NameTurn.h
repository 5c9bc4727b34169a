#pragma once
// One writer at a time of the names of one repository table. A command that
// refuses a name already used looks the name up and then inserts it; two
// such commands at one moment would both find nothing and both insert, and
// the tables' name indexes are not unique. So the look-up and the insert
// run in one turn: a lock taken before the look-up and held until the
// insert is committed or rolled back, in one transaction. A second writer
// of the same table waits for the first to end and then finds its name.
//
//   SQL Server  an application lock of the session, named by the table,
//               taken before the transaction and given back after it:
//                 {? = call sp_getapplock(N'<prefix><table>', 'Exclusive', 'Session', 60000)}
//                 {? = call sp_releaseapplock(N'<prefix><table>', 'Session')}
//               (-1: still held elsewhere when the wait ran out)
//   Oracle      LOCK TABLE <prefix><table> IN EXCLUSIVE MODE WAIT 60
//               (ORA-30006 when the wait ran out; readers are not stopped)
//   Teradata    LOCKING TABLE <prefix><table> FOR WRITE
//               SELECT COUNT(*) FROM <prefix><table> WHERE 1 = 0;
//               (waits as Teradata waits for a lock: until it is had)
//   Db2         LOCK TABLE <prefix><table> IN EXCLUSIVE MODE;
//               (waits as the session's lock timeout says)
//
// The table forms hold their lock in the transaction, which its commit or
// rollback gives back; a session that ends gives back either lock, so no
// crash leaves one behind.
//
// A turn is noted on its session (IConnection::NoteLockTaken, by the names
// table) for as long as it is held; the rule of the data-access classes'
// statements (NamesWriteRule) refuses a write of names made without it,
// renames, deletes and the rows a named row owns included (TurnedTables).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {
class IConnection;
class StatementRule;
class Transaction;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

class IMetadataRepository;

// The tables whose names the commands look up before they write one; the
// turn of each is taken on it.
inline constexpr const wchar_t* ObjectNamesTable = L"vq_obj_object";
inline constexpr const wchar_t* ProcedureNamesTable = L"vq_pro_header";
inline constexpr const wchar_t* ScriptNamesTable = L"vq_scr_header";
inline constexpr const wchar_t* TemplateNamesTable = L"vq_tem_header";
inline constexpr const wchar_t* FunctionSetNamesTable = L"vq_meta_db_functions";
inline constexpr const wchar_t* MappingSetNamesTable = L"vq_meta_wizard_set";
inline constexpr const wchar_t* UIConfigNamesTable = L"vq_ui_config";
inline constexpr const wchar_t* ScriptLanguageNamesTable = L"vq_script_language";
inline constexpr const wchar_t* ExtPropDefinitionNamesTable = L"vq_ext_prop_def";
inline constexpr const wchar_t* ParameterNamesTable = L"dss_parameter";
// Not a table: the scheduler configurations of the machine, whose turn the
// scheduler commands take on their folder.
inline constexpr const wchar_t* SchedulerNames = L"scheduler configurations";

// Which writes of a table's rows need a turn of names.
enum class TurnedWrites {
    // Every INSERT, UPDATE, DELETE or MERGE: the table holds the names.
    Every,
    // Rows added or removed (INSERT, DELETE, MERGE): the rows belong to a
    // named row, whose delete removes them; one added beside that delete,
    // or removed and added again beside it, would belong to nothing. Their
    // other columns change without the turn.
    AddedOrRemoved,
};

// A table whose rows are written in a turn of names: `turn` is the names
// table whose turn serves; a table served by several turns has a row for
// each.
struct TurnedTable {
    const wchar_t* table;
    const wchar_t* turn;
    TurnedWrites writes;
};

// Every table of the repository whose rows are written in a turn of names,
// each with the turns that serve it:
//   - the objects, which every routine's turn writes too, and a connection's
//     own row, targets and default templates in the turn of the object
//     names (a connection's delete removes its targets);
//   - procedures, scripts and templates with their lines (Teradata's
//     procedures are written to the work tables vq_zt_pro_*), whose names
//     are written as their headers are added: a header's other columns
//     (the compiled mark, the times, the script language) change without
//     the turn;
//   - function sets, mapping sets with their mapping types, UI
//     configurations, script languages, parameters;
//   - extended property definitions with their scopes and values.
const std::vector<TurnedTable>& TurnedTables();

// The rule every statement of the data-access classes meets (the factory
// gives it to each statement it hands one): a write of a table of
// TurnedTables (INSERT, UPDATE, DELETE or MERGE, anywhere in the text
// outside its literals, quoted names and comments; the data-access classes
// write no other form) needs one of the table's turns held on the
// statement's session (NameTurn), or the repository's deployment lock noted
// on it (DeploymentLock.h: a deployment writes the names its application
// gives, one deployment at a time), or the turn of the repository's creation
// and upgrade (CreationTurn.h: the repository's own rows). Anything else
// passes. A write without one is refused before anything of it is sent,
// with the logic error NamesWrittenOutsideTheirTurn.
std::shared_ptr<const Rdbms::StatementRule> NamesWriteRule();
std::string NamesWrittenOutsideTheirTurn(const std::wstring& table, const std::wstring& turn);

// Every turn taken is counted, by the names it was taken on, on the thread
// that took it: the command framework holds a verb that says it writes names
// to having taken their turn.
void NoteNameTurnTaken(const std::wstring& names);
std::size_t NameTurnsTaken(const std::wstring& names);

// How long a writer waits for another writer of the same table's names.
inline constexpr std::int32_t NameTurnWaitSeconds = 60;

// The refusal when the wait ran out: "Another command has been writing the
// names of <table> for 60 seconds: nothing was written. Try again when it
// has ended."
std::string NameTurnBusyMessage(const std::wstring& table);

class NameTurn {
public:
    // Takes the turn on `table` (without its prefix) on the connection,
    // waiting for another writer as above; opens the transaction unless one
    // is open already. Fails with NameTurnBusyMessage when the wait ran out,
    // with the database's error for any other failure.
    NameTurn(std::shared_ptr<Rdbms::IConnection> connection, std::int32_t rdbmsType, std::wstring prefix,
             std::wstring terminator, std::wstring table);
    // The repository's main connection, the one its data-access layer uses.
    NameTurn(IMetadataRepository& repository, std::wstring table);
    // Rolls back unless committed and gives the lock back; errors are not
    // raised.
    ~NameTurn();
    NameTurn(const NameTurn&) = delete;
    NameTurn& operator=(const NameTurn&) = delete;

    // Commits the work of the turn and gives the lock back.
    void Commit();

private:
    // Ends the turn: no longer noted on its session, the lock given back.
    void GiveBack() noexcept;
    void ReleaseApplicationLock() noexcept;

    std::shared_ptr<Rdbms::IConnection> m_connection;
    std::int32_t m_rdbmsType;
    std::wstring m_resource;
    // The names table, while the turn is noted on the session.
    std::wstring m_table;
    std::unique_ptr<Rdbms::Transaction> m_transaction;
    bool m_applicationLock = false;
};

}  // namespace Orvalin::KelCli
