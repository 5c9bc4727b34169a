/*
 * Serialises writers of the names in one repository table, and refuses statements that write such
 * names without a turn. The constructor takes a lock, opens the transaction and notes the names
 * table on the session; Commit or the destructor ends the transaction first and only then
 * withdraws the note and the application lock. The statement rule is the other half: it scans SQL
 * text for writing words, reads the table each one names, looks it up in the table list and asks
 * the session whether a fitting turn is held. Both halves must use the same names without prefix,
 * since that string is what links them.
 */
#include "DaoLib/Repository/NameTurn.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/RepositoryLocks.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {
namespace {

// Whether the table lock failed because its wait ran out: Oracle's
// ORA-30006, Db2's SQL0911N.
bool WaitRanOut(std::int32_t rdbmsType, const Rdbms::ExceptionBase& error)
{
    // The codes are compared with the driver's native error, so Oracle's is positive and Db2's
    // negative. Any other type gets 0, which stands for no known code: the answer is then false
    // even when a record has native error 0, and the constructor passes the database's own error
    // on.
    const std::int32_t code = rdbmsType == Rdbms::RdbmsTypeOracle ? 30006 : rdbmsType == Rdbms::RdbmsTypeDb2 ? -911 : 0;
    const auto& records = error.Records();
    return code != 0 && std::any_of(records.begin(), records.end(),
                                    [code](const Rdbms::DiagnosticRecord& r) { return r.NativeError == code; });
}

// Builds the lock for the databases that hold it in the transaction; the constructor does not come
// here for SQL Server.
std::wstring TableLockStatement(std::int32_t rdbmsType, const std::wstring& table, const std::wstring& terminator)
{
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeOracle:
            // Oracle's is the one form that carries its own wait; without WAIT it would wait with
            // no limit. It also goes without the terminator that the other forms end with.
            return L"LOCK TABLE " + table + L" IN EXCLUSIVE MODE WAIT " + std::to_wstring(NameTurnWaitSeconds);
        case Rdbms::RdbmsTypeTeradata:
            // The locking modifier needs a request to go with, and the condition 1 = 0 leaves that
            // request no rows to count.
            return L"LOCKING TABLE " + table + L" FOR WRITE\nSELECT COUNT(*) FROM " + table + L" WHERE 1 = 0" +
                   terminator;
        default:
            return L"LOCK TABLE " + table + L" IN EXCLUSIVE MODE" + terminator;
    }
}

// Counts for this thread by names table, raised when a turn is taken and not lowered when it ends.
// To learn whether some work took a turn, compare the count before and after it; a turn taken on
// another thread does not show.
thread_local std::map<std::wstring, std::size_t> turnsTaken;

// The writes the rule looks for, by the word that begins them.
enum class WriteKind { None, Adds, Changes, Removes };

bool IsWordCharacter(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'$' || c == L'#';
}

// Whether the word at [at, at + length) of the text is `upper`, in any case.
bool WordIs(const std::wstring& sql, std::size_t at, std::size_t length, std::wstring_view upper)
{
    if (length != upper.size())
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::towupper(static_cast<wint_t>(sql[at + i])) != static_cast<wint_t>(upper[i]))
            return false;
    }
    return true;
}

WriteKind KindOfWord(const std::wstring& sql, std::size_t at, std::size_t length)
{
    // Most words of a text are passed over by their length.
    if (length == 6) {
        if (WordIs(sql, at, length, L"INSERT"))
            return WriteKind::Adds;
        if (WordIs(sql, at, length, L"UPDATE"))
            return WriteKind::Changes;
        if (WordIs(sql, at, length, L"DELETE"))
            return WriteKind::Removes;
    } else if (length == 5 && WordIs(sql, at, length, L"MERGE")) {
        // Counted as adding, so a MERGE needs the turn for AddedOrRemoved tables too. An UPDATE or
        // DELETE clause inside it is met by the scan as a word of its own.
        return WriteKind::Adds;
    }
    return WriteKind::None;
}

// Passes over white space and comments from `at`; the position of the next
// thing of the text.
std::size_t SkipSpace(const std::wstring& sql, std::size_t at)
{
    // A comment that is not closed takes the rest of the text, so the result can be sql.size();
    // callers test for that before they read a character.
    while (at < sql.size()) {
        if (std::iswspace(static_cast<wint_t>(sql[at]))) {
            ++at;
        } else if (sql.compare(at, 2, L"--") == 0) {
            const std::size_t end = sql.find(L'\n', at);
            at = end == std::wstring::npos ? sql.size() : end + 1;
        } else if (sql.compare(at, 2, L"/*") == 0) {
            const std::size_t end = sql.find(L"*/", at + 2);
            at = end == std::wstring::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

// The table a write names after its word, without its schema, quotes or
// brackets, in lower case; empty when what follows is no name (the SET of
// an UPDATE in a MERGE, a column list).
std::wstring WrittenTable(const std::wstring& sql, std::size_t at)
{
    at = SkipSpace(sql, at);
    std::size_t end = at;
    while (end < sql.size() && IsWordCharacter(sql[end]))
        ++end;
    // INTO and FROM are optional here: DELETE FROM t and DELETE t lead to the same name.
    if (WordIs(sql, at, end - at, L"INTO") || WordIs(sql, at, end - at, L"FROM"))
        at = SkipSpace(sql, end);
    std::wstring last;
    // Reads a dotted name part by part, each part replacing the one before: for INSERT INTO
    // [dbo]."VQ_Obj_Object", `last` is dbo, then VQ_Obj_Object, and vq_obj_object is returned. The
    // SET of an UPDATE in a MERGE is read the same way and comes back as set, which matches no row
    // of TurnedTables.
    while (at < sql.size()) {
        const wchar_t c = sql[at];
        if (c == L'"' || c == L'[') {
            const std::size_t close = sql.find(c == L'"' ? L'"' : L']', at + 1);
            if (close == std::wstring::npos)
                return {};
            last = sql.substr(at + 1, close - at - 1);
            at = close + 1;
        } else if (IsWordCharacter(c)) {
            end = at;
            while (end < sql.size() && IsWordCharacter(sql[end]))
                ++end;
            last = sql.substr(at, end - at);
            at = end;
        } else {
            return {};
        }
        if (at >= sql.size() || sql[at] != L'.')
            break;
        ++at;
    }
    // CheckWrite compares character by character, so the name has to be folded to the lower case
    // of the table list.
    for (wchar_t& c : last)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return last;
}

class NamesRule final : public Rdbms::StatementRule {
public:
    void Check(const std::wstring& sql, const Rdbms::IConnection* session) const override
    {
        for (std::size_t at = 0; at < sql.size();) {
            const wchar_t c = sql[at];
            if (c == L'\'' || c == L'"' || c == L'[') {
                // A literal or a quoted name is no word of the statement's own.
                const std::size_t close = sql.find(c == L'[' ? L']' : c, at + 1);
                // A doubled quote inside a literal closes it and at once opens another: 'it''s' is
                // passed over as two literals, with no word seen between them.
                at = close == std::wstring::npos ? sql.size() : close + 1;
            } else if (sql.compare(at, 2, L"--") == 0 || sql.compare(at, 2, L"/*") == 0) {
                at = SkipSpace(sql, at);
            } else if (IsWordCharacter(c)) {
                // A dotted run is taken whole, so a column written t.update is one word of eight
                // characters and not a write.
                std::size_t end = at;
                while (end < sql.size() && (IsWordCharacter(sql[end]) || sql[end] == L'.'))
                    ++end;
                const WriteKind kind = KindOfWord(sql, at, end - at);
                if (kind != WriteKind::None)
                    CheckWrite(kind, WrittenTable(sql, end), session);
                // Goes on right after the word, not after the table it names, so a later write in
                // the same text is checked too.
                at = end;
            } else {
                ++at;
            }
        }
    }

private:
    // Looks for a reason to let the write pass and throws when there is none. One held turn of
    // those that serve the table is enough, so the loop goes on past turns that are not held. With
    // a null session nothing can be shown to be held, and a write that needs a turn is refused.
    static void CheckWrite(WriteKind kind, const std::wstring& table, const Rdbms::IConnection* session)
    {
        if (table.empty())
            return;
        const TurnedTable* needed = nullptr;
        for (const TurnedTable& turned : TurnedTables()) {
            // An UPDATE of an AddedOrRemoved table finds no row here: UPDATE vq_scr_line passes
            // without a turn, while DELETE FROM vq_scr_line needs the turn of vq_scr_header.
            if (table != turned.table || (kind == WriteKind::Changes && turned.writes != TurnedWrites::Every))
                continue;
            if (session != nullptr && session->HoldsLock(turned.turn))
                return;
            // Keeps the first fitting row for the message: a refused write of vq_obj_object names
            // the turn of vq_obj_object, though three other turns would have served.
            needed = needed ? needed : &turned;
        }
        // A deployment writes the names its application gives, a creation or
        // an upgrade those of the repository's own rows, each in the
        // repository's turn for it.
        if (needed == nullptr || (session != nullptr &&
                                  (session->HoldsLock(DeploymentLockTable) || session->HoldsLock(CreationMarkerTable))))
            return;
        throw std::logic_error(NamesWrittenOutsideTheirTurn(table, needed->turn));
    }
};

}  // namespace

// Entries must be in lower case and without schema, because WrittenTable delivers names in that
// form. The list is built at the first call and lives as long as the program, which lets
// CheckWrite keep a pointer into it. Among rows of the same table, the first decides which turn a
// refusal names.
const std::vector<TurnedTable>& TurnedTables()
{
    using enum TurnedWrites;
    static const std::vector<TurnedTable> tables{
        {L"vq_obj_object", ObjectNamesTable, Every},
        {L"vq_obj_object", ProcedureNamesTable, Every},
        {L"vq_obj_object", ScriptNamesTable, Every},
        {L"vq_obj_object", TemplateNamesTable, Every},
        {L"vq_dbc_connect", ObjectNamesTable, AddedOrRemoved},
        {L"vq_dbc_target", ObjectNamesTable, Every},
        {L"vq_dbc_default_template", ObjectNamesTable, AddedOrRemoved},
        {L"vq_pro_header", ProcedureNamesTable, AddedOrRemoved},
        {L"vq_zt_pro_header", ProcedureNamesTable, AddedOrRemoved},
        {L"vq_pro_line", ProcedureNamesTable, AddedOrRemoved},
        {L"vq_zt_pro_line", ProcedureNamesTable, AddedOrRemoved},
        {L"vq_scr_header", ScriptNamesTable, AddedOrRemoved},
        {L"vq_scr_line", ScriptNamesTable, AddedOrRemoved},
        {L"vq_tem_header", TemplateNamesTable, AddedOrRemoved},
        {L"vq_tem_line", TemplateNamesTable, AddedOrRemoved},
        {L"vq_meta_db_functions", FunctionSetNamesTable, Every},
        {L"vq_meta_wizard_set", MappingSetNamesTable, Every},
        {L"vq_meta_wizard_type", MappingSetNamesTable, AddedOrRemoved},
        {L"vq_ui_config", UIConfigNamesTable, Every},
        {L"vq_script_language", ScriptLanguageNamesTable, Every},
        {L"vq_ext_prop_def", ExtPropDefinitionNamesTable, Every},
        {L"vq_ext_prop_def_scope", ExtPropDefinitionNamesTable, AddedOrRemoved},
        {L"vq_ext_prop_value", ExtPropDefinitionNamesTable, AddedOrRemoved},
        {L"dss_parameter", ParameterNamesTable, Every},
    };
    return tables;
}

std::shared_ptr<const Rdbms::StatementRule> NamesWriteRule()
{
    // The rule has no data of its own, so one object can serve all callers.
    static const std::shared_ptr<const Rdbms::StatementRule> rule = std::make_shared<NamesRule>();
    return rule;
}

std::string NamesWrittenOutsideTheirTurn(const std::wstring& table, const std::wstring& turn)
{
    return "A write of " + Utf16ToUtf8(table) + " was refused before it was sent: the names of " + Utf16ToUtf8(turn) +
           " and the rows they own are written only in their turn, which this command had not "
           "taken.";
}

void NoteNameTurnTaken(const std::wstring& names)
{
    ++turnsTaken[names];
}

std::size_t NameTurnsTaken(const std::wstring& names)
{
    // Uses find rather than operator[], so that asking about a name does not add an entry for it.
    const auto found = turnsTaken.find(names);
    return found == turnsTaken.end() ? 0 : found->second;
}

std::string NameTurnBusyMessage(const std::wstring& table)
{
    return "Another command has been writing the names of " + Utf16ToUtf8(table) + " for " +
           std::to_string(NameTurnWaitSeconds) + " seconds: nothing was written. Try again when it has ended.";
}

// The prefix goes into the name that is locked, while the session's note, the count and the
// messages use the bare table name. When a constructor throws, the destructor does not run, so the
// steps already done are undone here.
NameTurn::NameTurn(std::shared_ptr<Rdbms::IConnection> connection, std::int32_t rdbmsType, std::wstring prefix,
                   std::wstring terminator, std::wstring table)
    : m_connection(std::move(connection)), m_rdbmsType(rdbmsType), m_resource(prefix + table)
{
    // The procedure takes its time-out in milliseconds, so 60 seconds are sent as 60000. The
    // session owns this lock, not a transaction, so it can be taken before one is opened and lasts
    // beyond its commit.
    if (m_rdbmsType == Rdbms::RdbmsTypeSqlServer) {
        if (!ApplicationLockGranted(
                CallApplicationLockProcedure(*m_connection, L"sp_getapplock", m_resource,
                                             L"'Exclusive', 'Session', " + std::to_wstring(NameTurnWaitSeconds * 1000)),
                "names of " + Utf16ToUtf8(table)))
            throw std::runtime_error(NameTurnBusyMessage(table));
        // Set only after the grant, so a refused request leaves nothing for ReleaseApplicationLock
        // to give back.
        m_applicationLock = true;
    }
    try {
        m_transaction = std::make_unique<Rdbms::Transaction>(m_connection);
        if (m_rdbmsType != Rdbms::RdbmsTypeSqlServer) {
            try {
                m_connection->CreateStatement()->ExecDirect(TableLockStatement(m_rdbmsType, m_resource, terminator));
            } catch (const Rdbms::ExceptionBase& error) {
                if (WaitRanOut(m_rdbmsType, error))
                    throw std::runtime_error(NameTurnBusyMessage(table));
                throw;
            }
        }
    } catch (...) {
        // The transaction ends before the application lock is given back; the other way round, the
        // next writer could look names up while this work was still open.
        m_transaction.reset();
        ReleaseApplicationLock();
        throw;
    }
    // Noted only now that the lock is held, so the rule cannot pass a write on a turn that failed.
    // A filled m_table tells GiveBack that there is a note to withdraw.
    m_connection->NoteLockTaken(table);
    m_table = table;
    NoteNameTurnTaken(table);
}

NameTurn::NameTurn(IMetadataRepository& repository, std::wstring table)
    : NameTurn(repository.GetConnection(), repository.GetRdbmsType(), repository.GetPrefixAndTerminator().first,
               repository.GetPrefixAndTerminator().second, std::move(table))
{}

NameTurn::~NameTurn()
{
    m_transaction.reset();
    GiveBack();
}

void NameTurn::Commit()
{
    // If the commit throws, the transaction and the note stay, and the destructor ends the turn. A
    // second call finds no transaction, note or lock left and does nothing.
    if (m_transaction)
        m_transaction->Commit();
    m_transaction.reset();
    GiveBack();
}

void NameTurn::GiveBack() noexcept
{
    if (!m_table.empty())
        m_connection->NoteLockGivenBack(m_table);
    m_table.clear();
    ReleaseApplicationLock();
}

void NameTurn::ReleaseApplicationLock() noexcept
{
    if (!m_applicationLock)
        return;
    // Cleared before the call, so a release that fails is not tried again.
    m_applicationLock = false;
    try {
        CallApplicationLockProcedure(*m_connection, L"sp_releaseapplock", m_resource, L"'Session'");
    } catch (...) {
        // The session gives it back when it ends.
    }
}

}  // namespace Orvalin::KelCli
