// The alteration of a table that exists on its target: the custom path
// (validation against the create DDL and the object's Alter DDL template)
// and the built-in path (the target layer's list of alterations, executed
// one statement at a time). Refusals and failures are messages; nothing here
// stops a deployment.
#include <cwctype>
#include <exception>
#include <string>
#include <type_traits>
#include <variant>

#include "CommonLib/TextConversion.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "RdbmsLib/ExceptionBase.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetAccess/TaskRunContext.h"

namespace Orvalin::Deployment {
namespace {

constexpr int CustomDatabaseType = 13;
constexpr int TabularType = 12;
// These codes appear both in DescribeTableChange's results and in the status list the target layer
// fills, so the custom and built-in paths share one set of constants. Changing a value here
// affects both.
constexpr std::uint32_t RecreateCode = 2;
constexpr std::uint32_t RecreateForChangeCode = 1024;
constexpr std::uint32_t ColumnDropCode = 256;
// This and the drop code are single bits, which lets the built-in path test them together as a
// mask (256 | 512 = 768) before it drops statistics. The refusal of a column drop compares the
// whole code instead.
constexpr std::uint32_t ColumnRebuildBit = 512;

const wchar_t* const RecreateNote = L"**NOTE** this object requires recreating to match the metadata.";
const wchar_t* const ColumnDropNote = L"** NOTE ** this object requires a column drop which is disabled.";

// Type codes outside this set make AppAlterTable return silently, before any metadata is read.
// Both ends of the 26 to 32 range are included.
bool IsAlterableType(int type)
{
    return type == 2 || type == 5 || type == 6 || type == 7 || type == 9 || (type >= 26 && type <= 32);
}

bool SameIgnoringCase(const CString& a, const CString& b)
{
    // Equal length is settled first because the loop indexes b by a's size. Folding goes through
    // towupper one character at a time, so the result for non-ASCII letters depends on the current
    // C locale.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// The column as the column set writes it; the change's own text without one.
CString ColumnDisplayName(const structVqlColumns& columns, const CString& name)
{
    // Bounding by MaxColumns as well as count keeps an oversized count from reading past the
    // array. The first match wins: a change naming "custid" is shown as "CustId" if the set holds
    // that spelling.
    for (int i = 0; i < columns.count && i < structVqlColumns::MaxColumns; ++i)
        if (SameIgnoringCase(columns.columns[static_cast<std::size_t>(i)].colName, name))
            return columns.columns[static_cast<std::size_t>(i)].colName;
    return name;
}

CString RecreateMessage(std::uint32_t code, const CString& reason)
{
    // The reason is quoted only for code 1024, and only when there is one; code 2, or 1024 with an
    // empty description, falls back to the general note.
    if (code == RecreateForChangeCode && !reason.empty())
        return L"**NOTE** this object requires recreating for this change: " + reason;
    return RecreateNote;
}

}  // namespace

// Maps one change to a label, a message text and a numeric code. AppAlterTableCustom then filters
// on the code alone: 0 is dropped, 256 depends on the column drop option, and codes such as 8, 16
// or 32 go through to DDL generation.
DeployerController::DescribedChange DeployerController::DescribeTableChange(const structVqlObject& object,
                                                                            const structVqlColumns& columns,
                                                                            const TableChange& change)
{
    DescribedChange described;
    const auto column = [&](const std::wstring& name) {
        described.DisplayName = object.name + L"." + ColumnDisplayName(columns, name);
    };
    std::visit(
        [&](const auto& item) {
            using Kind = std::decay_t<decltype(item)>;
            // The table name is the default label. Branches about a single column replace it
            // through the lambda above, so this assignment has to come before them.
            described.DisplayName = object.name;
            // The alternatives have different members, so the choice must be made at compile time;
            // with a plain if, every branch would have to compile for every kind.
            if constexpr (std::is_same_v<Kind, TableCreation>) {
                described.Description = object.name + L" does not exist";
                described.Code = 1;
            } else if constexpr (std::is_same_v<Kind, TableAdditionalInformationChange>) {
                described.Description =
                    L"Alter " + item.changedDescription + L" from " + item.actualValue + L" to " + item.expectedValue;
                described.Code = 2048;
            } else if constexpr (std::is_same_v<Kind, ColumnOrderChange>) {
                described.Description = L"Columns validate OK - but different column order";
                // Code 0 makes the custom path skip the change, so a difference in column order
                // alone never leads to an alteration.
                described.Code = 0;
            } else if constexpr (std::is_same_v<Kind, ColumnDeletion>) {
                column(item.columnName);
                described.Description = L"Drop column " + item.columnName;
                described.Code = ColumnDropCode;
            } else if constexpr (std::is_same_v<Kind, ColumnAddition>) {
                column(item.columnName);
                described.Description = L"Add column " + item.columnName;
                described.Code = 8;
            } else if constexpr (std::is_same_v<Kind, ColumnNameChange>) {
                column(item.columnName);
                // The label carries columnName while the text carries the name found on the
                // target: for table T, columnName "ID" and actual name "OLD_ID" give "T.ID" and
                // "Alter name from OLD_ID".
                described.Description = L"Alter name from " + item.actualColumnName;
                described.Code = 16;
            } else if constexpr (std::is_same_v<Kind, ColumnDataTypeChange>) {
                column(item.columnName);
                described.Description = L"Alter data type from " + item.actualDataType + L" to " + item.dataType;
                described.Code = 32;
            } else {
                // Takes every kind not tested above. A new alternative in the variant lands here
                // and must have these four members, or needs its own branch before this one.
                column(item.columnName);
                described.Description =
                    L"Alter " + item.changedDescription + L" from " + item.actualValue + L" to " + item.expectedValue;
                described.Code = 2048;
            }
        },
        change);
    return described;
}

// Loads the object and picks the path by the database type of its connection. An unsuitable type
// or a failed load ends the call without a message.
void DeployerController::AppAlterTable(const DeploymentOptions& options, std::int32_t objectKey,
                                       const CString& /*objectName*/, int objectType, bool reorganise,
                                       bool columnDropAllowed, bool suspectDdlAllowed)
{
    if (!IsAlterableType(objectType))
        return;
    structVqlObject object;
    object.objKey = objectKey;
    if (m_dataAccess->GetObject(object, true, false) != 0)
        return;
    if (object.connectionDbType == CustomDatabaseType) {
        std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
        // The keys and the database type are set before the call that fills the columns. The
        // custom path uses the result only to spell column names in its messages.
        columns->objKey = object.objKey;
        columns->objType = object.objType;
        columns->dbType = CustomDatabaseType;
        m_dataAccess->GetColumnInformation(object, *columns);
        AppAlterTableCustom(options, object, *columns, columnDropAllowed, suspectDdlAllowed);
        return;
    }
    AppAlterTableNonCustom(options, object, reorganise, columnDropAllowed);
}

void DeployerController::AppAlterTableCustom(const DeploymentOptions& options, const structVqlObject& object,
                                             const structVqlColumns& columns, bool columnDropAllowed,
                                             bool suspectDdlAllowed)
{
    try {
        const TableInformationCompareResult result = m_dataAccess->ValidateTable(
            object, suspectDdlAllowed,
            [this](const std::vector<CString>& texts) { m_view->DeploymentInformation(texts); });
        // Only permitted changes are copied here, so the DDL is generated without the refused
        // ones. Given a reordering (0), a disallowed drop (256) and an addition (8), the list ends
        // up with the addition alone.
        TableInformationCompareResult accepted;
        accepted.actualTable = result.actualTable;
        for (const TableChange& change : result.changes) {
            const DescribedChange described = DescribeTableChange(object, columns, change);
            if (described.Code == 0)
                continue;
            if (described.Code == RecreateCode || described.Code == RecreateForChangeCode) {
                ReportInformation(described.DisplayName, RecreateMessage(described.Code, described.Description));
                continue;
            }
            if (described.Code == ColumnDropCode && !columnDropAllowed) {
                ReportInformation(described.DisplayName, ColumnDropNote);
                continue;
            }
            accepted.changes.push_back(change);
        }
        // With nothing left to alter, no DDL is generated, no outcome is noted and no timestamps
        // are updated.
        if (accepted.changes.empty())
            return;
        const TargetSql ddl = m_dataAccess->GenerateAlterDdl(object.name, object.objKey, object.objType, accepted);
        // The block reaches the target only in a run that applies its
        // changes; otherwise it is reported and recorded as the built-in
        // path's statements are.
        if (!options.ApplyChanges.Value) {
            ReportInformation(object.name, L"Table Altered - " + ddl.Text());
            WriteDdl(options, ddl.Text());
            return;
        }
        TargetAccess::TaskRunContext record;
        // This text is the fallback for the failure message below, used when the data access layer
        // has no error text and the run left the record's message unchanged.
        record.resultMessage = L"No Result Message";
        record.jobName = L"Develop";
        record.taskName = object.name;
        record.taskKey = object.objKey;
        const bool altered = m_dataAccess->ExecuteSqlBlockOnObjectConnection(object, ddl, record, false);
        NoteTargetOutcome(object.objKey, altered);
        if (altered) {
            ReportInformation(object.name, L"Table Altered - " + ddl.Text());
        } else {
            const CString error = m_dataAccess->GetLastErrorText();
            ReportInformation(object.name,
                              L"** NOTE ** Alter Table failed - " + (error.empty() ? record.resultMessage : error));
        }
        WriteDdl(options, ddl.Text());
        m_dataAccess->UpdateMetaTimestamps(object);
    } catch (const std::exception& error) {
        // An exception from validation, generation or execution ends here as a failed outcome and
        // a message, so it doesn't reach the caller.
        NoteTargetOutcome(object.objKey, false);
        ReportInformation(object.name, L"** NOTE ** Validate Table failed - " + WideExceptionMessage(error));
    }
}

void DeployerController::AppAlterTableNonCustom(const DeploymentOptions& options, structVqlObject& object,
                                                bool reorganise, bool columnDropAllowed)
{
    if (object.connectionDbType == TabularType)
        return;
    TargetAccess::structTableChangeList changes;
    changes.quiet = 1;
    for (auto* values : {&changes.status, &changes.objectKey, &changes.columnKey})
        values->reserve(50);
    m_dataAccess->AlterTable(object, changes, 0);
    const bool apply = options.ApplyChanges.Value;
    // The change list is a set of parallel vectors read by one index up to count. Where a vector
    // is shorter, this yields a default value, 0 or an empty text, instead of reading out of
    // bounds: index 2 in a two-entry status list gives 0.
    const auto at = [](const auto& values, int i) {
        const auto index = static_cast<std::size_t>(i);
        return index < values.size() ? values[index] : typename std::decay_t<decltype(values)>::value_type{};
    };
    // Remembers a failure across the loop. For the results success, failure, success, the outcomes
    // noted are true and then false; the last success is not noted.
    bool failedChange = false;
    for (int i = 0; i < changes.count; ++i) {
        // Checked before each change, so cancellation is considered between statements and not in
        // the middle of one.
        CheckCancelled();
        const std::uint32_t code = at(changes.status, i);
        const CString name = at(changes.name, i);
        const TargetSql statement = at(changes.ddl, i);
        if (code == RecreateCode || code == RecreateForChangeCode) {
            ReportInformation(name, RecreateMessage(code, at(changes.description, i)));
            continue;
        }
        if (code == ColumnDropCode && !columnDropAllowed) {
            ReportInformation(name, ColumnDropNote);
            continue;
        }
        if (code == TargetAccess::structTableChangeList::Validates)
            continue;
        // Statistics go before the statement that drops or rebuilds the column, and only after the
        // refusals above, so a refused change leaves them in place.
        if (m_dataAccess->IsTeradata() && (code & (ColumnDropCode | ColumnRebuildBit)) != 0)
            DropTableStatistics(options, object, name);
        // Runs in both modes, with apply passed down. The two callbacks send messages and DDL text
        // back through this controller, so they end up where the custom path's do.
        const bool altered = m_dataAccess->ExecuteAlterTableDdl(
            object, name, statement, apply, reorganise,
            [this](const CString& label, const CString& message) { ReportInformation(label, message); },
            [this, &options](const CString& text) { WriteDdl(options, text); });
        // One failed change leaves the table unlike its metadata, whatever
        // the others do.
        if (!altered || !failedChange)
            NoteTargetOutcome(object.objKey, altered);
        failedChange = failedChange || !altered;
        if (apply)
            m_dataAccess->UpdateMetaTimestamps(object);
    }
}

}  // namespace Orvalin::Deployment
