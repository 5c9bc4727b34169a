// The markers of the units of the application's rows that go in parts, and
// what the cancel says while it waits for such a unit (DeployerController.h).
// A marker is a row of vq_app_obj: the run's application record, the unit's
// name and "Incomplete <kind>". Its insert goes in the request of the first
// part of the unit that goes while more of its rows are to come, its delete
// in the request of the part after which none are, so that it stands
// exactly while the repository holds part of the unit, even when a request
// lands after its program has ended; a unit that goes whole in one request
// needs none.
#include <cwctype>
#include <exception>

#include "CommonLib/TextHelpers.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"

namespace Orvalin::Deployment {
namespace {

// The longest name vq_app_obj keeps (ao_object): a unit of a longer name
// (only a parameter's may be) has no marker.
constexpr std::size_t MarkedNameMost = 64;

CString QuotedText(const CString& text)
{
    return L"'" + ReplaceAll(text, L"'", L"''") + L"'";
}

// The statement's first word in capitals: empty for one that begins with
// anything but a letter, or holds nothing but blanks.
CString LeadingWord(const CString& sql)
{
    const std::size_t start = sql.find_first_not_of(L" \t\r\n");
    CString word;
    for (std::size_t at = start; at < sql.size() && std::iswalpha(static_cast<wint_t>(sql[at])); ++at)
        word += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(sql[at])));
    return word;
}

// Whether the statement writes rows: a part that does not (a session
// setting) leaves nothing of the unit behind.
bool WritesRows(const CString& sql)
{
    const CString word = LeadingWord(sql);
    return word == L"INSERT" || word == L"UPDATE" || word == L"DELETE" || word == L"MERGE";
}

}  // namespace

void DeployerController::NameUnit(const wchar_t* kind, const CString& name)
{
    if (m_unitsHoldCancel)
        m_unitLabel = {kind, name};
}

void DeployerController::ReadUnitMarkers()
{
    m_unitMarkerKey = m_dataAccess->UnitMarkerKey();
    m_unitsLeftIncomplete.clear();
    if (!m_unitMarkerKey)
        return;
    for (UnitMarker& marker : m_dataAccess->ListUnitMarkers()) {
        Trace(L"A deployment that ended part-way left the " + marker.Kind + L" " + marker.Name + L" incomplete");
        m_unitsLeftIncomplete.insert(std::move(marker));
    }
}

CString DeployerController::UnitMarkerStatement(bool insert) const
{
    const CString prefix = m_dataAccess->GetStatementAffixes().first;
    const CString action = QuotedText(UnitMarkerAction + m_unitLabel.Kind);
    if (insert) {
        Dao::RequireFitsColumn(L"vq_app_obj", L"ao_object", m_unitLabel.Name);
        Dao::RequireFitsColumn(L"vq_app_obj", L"ao_action", UnitMarkerAction + m_unitLabel.Kind);
        return L"INSERT INTO " + prefix + L"vq_app_obj (ao_app_key, ao_object, ao_action) VALUES (" +
               std::to_wstring(*m_unitMarkerKey) + L", " + QuotedText(m_unitLabel.Name) + L", " + action + L")";
    }
    return L"DELETE FROM " + prefix + L"vq_app_obj WHERE ao_action = " + action + L" AND ao_object = " +
           QuotedText(m_unitLabel.Name);
}

CString DeployerController::ObjectMarkerDelete(const wchar_t* kind, const CString& name) const
{
    // Whatever letter case the statement that marked it gave the name.
    return L"DELETE FROM " + m_dataAccess->GetStatementAffixes().first + L"vq_app_obj WHERE ao_action = " +
           QuotedText(CString(UnitMarkerAction) + kind) + L" AND UPPER(ao_object) = UPPER(" + QuotedText(name) + L")";
}

bool DeployerController::WritesNoRows(const CString& sql)
{
    return sql.find_first_not_of(L" \t\r\n") == CString::npos || LeadingWord(sql) == L"SET";
}

bool DeployerController::UnitRowsAhead()
{
    if (m_statementAhead)
        return true;
    if (m_cutter == nullptr)
        return true;
    // Past so many statements that write nothing, the unit is taken to go
    // on: its marker then goes with the next unit at the latest.
    constexpr std::size_t LookAheadMost = 64;
    const CString postMarker = PostStatementMarker;
    CString piece;
    for (std::size_t ahead = 0; ahead < LookAheadMost; ++ahead) {
        try {
            if (!m_cutter->Peek(ahead, piece))
                return false;
        } catch (const std::exception&) {
            // The data that cannot be read says so when the pass reads it.
            return true;
        }
        const CString statement = piece.size() > StatementTextOffset ? piece.substr(StatementTextOffset) : CString();
        if (statement.compare(0, postMarker.size(), postMarker) == 0 || TrimWhiteSpace(statement).empty())
            continue;
        if (StatementUnitPlace(statement) != UnitPlace::Within)
            return false;
        if (!WritesNoRows(statement))
            return true;
    }
    return true;
}

std::optional<DeployerController::UnitMarkerWrite> DeployerController::TakeUnitMarkerDelete()
{
    if (!m_unitMarkerKey || m_unitLabel.Name.empty())
        return std::nullopt;
    const auto left = m_unitsLeftIncomplete.find({m_unitLabel.Kind, m_unitLabel.Name});
    if (!m_unitMarked && left == m_unitsLeftIncomplete.end())
        return std::nullopt;
    if (left != m_unitsLeftIncomplete.end())
        m_unitsLeftIncomplete.erase(left);
    m_unitMarked = false;
    return UnitMarkerWrite{UnitMarkerStatement(false), false};
}

std::optional<DeployerController::UnitMarkerWrite> DeployerController::MarkerOfUnitPart()
{
    if (!m_unitMarkerKey || m_unitLabel.Name.empty())
        return std::nullopt;
    if (!UnitRowsAhead())
        return TakeUnitMarkerDelete();
    if (m_unitMarked || m_unitLabel.Name.size() > MarkedNameMost)
        return std::nullopt;
    m_unitMarked = true;
    return UnitMarkerWrite{UnitMarkerStatement(true), true};
}

std::optional<DeployerController::UnitMarkerWrite> DeployerController::MarkerOfStatementAlone(const CString& sql)
{
    if (!m_unitsHoldCancel || !WritesRows(sql))
        return std::nullopt;
    return MarkerOfUnitPart();
}

void DeployerController::QueueUnitMarkerDelete()
{
    const std::optional<UnitMarkerWrite> marker = TakeUnitMarkerDelete();
    if (!marker)
        return;
    if (!m_metaBatching) {
        const MetaSqlResult result = m_dataAccess->ExecuteMetaSql(marker->Sql);
        if (!result.Succeeded)
            Trace(L"The marker of the " + m_unitLabel.Kind + L" " + m_unitLabel.Name + L" could not be deleted: " +
                  result.Error);
        return;
    }
    // It goes with the rest of the unit, or, where a part that was taken to
    // have more behind it was the last, with whatever goes next.
    PendingMetaEntry entry{marker->Sql, m_unitLabel.Name, nullptr, false, {}, {}};
    entry.Bookkeeping = true;
    m_metaBatchLength += marker->Sql.size();
    ++m_metaBatchStatements;
    m_metaBatch.push_back(std::move(entry));
    m_metaBatchSince.Note();
}

CString DeployerController::HeldCancelNotice() const
{
    if (m_unitLabel.Name.empty())
        return L"Waiting for the repository to finish the part of the application it is writing before cancelling; "
               L"press Ctrl-C again to end at once, which may leave it incomplete";
    return L"Waiting for the repository to finish the " + m_unitLabel.Kind + L" " + m_unitLabel.Name +
           L" before cancelling; press Ctrl-C again to end at once, which may leave " + m_unitLabel.Name +
           L" incomplete";
}

}  // namespace Orvalin::Deployment
