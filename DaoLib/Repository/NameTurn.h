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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Orvalin::Rdbms {
class IConnection;
class Transaction;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

class IMetadataRepository;

// The tables whose names the commands look up before they insert one.
inline constexpr const wchar_t* ObjectNamesTable = L"vq_obj_object";
inline constexpr const wchar_t* TargetNamesTable = L"vq_dbc_target";
inline constexpr const wchar_t* ProcedureNamesTable = L"vq_pro_header";
inline constexpr const wchar_t* ScriptNamesTable = L"vq_scr_header";
inline constexpr const wchar_t* TemplateNamesTable = L"vq_tem_header";
inline constexpr const wchar_t* FunctionSetNamesTable = L"vq_meta_db_functions";
inline constexpr const wchar_t* MappingSetNamesTable = L"vq_meta_wizard_set";
inline constexpr const wchar_t* UIConfigNamesTable = L"vq_ui_config";
inline constexpr const wchar_t* ScriptLanguageNamesTable = L"vq_script_language";
inline constexpr const wchar_t* ExtPropDefinitionNamesTable = L"vq_ext_prop_def";
// Not a table: the scheduler configurations of the machine, whose turn the
// scheduler commands take on their folder.
inline constexpr const wchar_t* SchedulerNames = L"scheduler configurations";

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
    void ReleaseApplicationLock() noexcept;

    std::shared_ptr<Rdbms::IConnection> m_connection;
    std::int32_t m_rdbmsType;
    std::wstring m_resource;
    std::unique_ptr<Rdbms::Transaction> m_transaction;
    bool m_applicationLock = false;
};

}  // namespace Orvalin::KelCli
