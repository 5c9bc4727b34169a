// Steps that work straight on repository rows during a deployment: the table
// joins of a replaced object, a scheduler job that is replaced, the column
// relationships of data vault hash keys, and the last repairs of a run (table
// joins that miss an object key, zero-key values of older applications).
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Columns/ColumnRelationshipTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Joins/TableJoinsTable.h"
#include "DaoLib/Scheduler/WrkDependencyTable.h"
#include "DaoLib/Scheduler/WrkJobCtrlTable.h"
#include "DaoLib/Scheduler/WrkJobDependencyTable.h"
#include "DaoLib/Scheduler/WrkJobRunTable.h"
#include "DaoLib/Scheduler/WrkTaskCtrlTable.h"
#include "DaoLib/Stage/StageColTable.h"
#include "DaoLib/Stage/StageTabTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/Xml/XapFile.h"
#include "RdbmsLib/ExceptionBase.h"

namespace Orvalin::Deployment {
namespace {

// Shown with the job's name when DeleteJob finds run rows and refuses.
const wchar_t* const RunningJobText = L"The job is running and cannot be deleted.";

// The newest product version whose applications still need their zero-key
// values emptied.
constexpr double LastZeroKeyProductVersion = 6005000000.0;

}  // namespace

// Rows are chosen by key and type together, so both must describe the same object.
void DeployerController::DeleteTableJoins(std::int32_t objectKey, int objectType)
{
    Trace(L"Deleting vq_table_joins rows for object. nObjType=[" + std::to_wstring(objectType) + L"], nObjKey=[" +
          std::to_wstring(objectKey) + L"]");
    m_dataAccess->GetTableJoinsTable()->DeleteByObject(objectKey, objectType);
}

// Returns false with nothing deleted when the job has run rows, so a caller must not put a
// replacement in place after a false. On true the job row, its task rows and the dependency
// clean-ups have all been carried out.
bool DeployerController::DeleteJob(std::int32_t jobKey, const CString& jobName)
{
    const auto runs = m_dataAccess->GetWrkJobRunTable()->GetByJobKey(jobKey);
    // One row in the run table is enough to count as running; no status in the row is looked at.
    if (!runs->WasEmpty()) {
        m_view->DeploymentInformation({jobName, RunningJobText});
        Trace(jobName + L" - " + RunningJobText);
        return false;
    }
    m_dataAccess->GetWrkJobCtrlTable()->DeleteByKey(jobKey);
    m_dataAccess->GetWrkTaskCtrlTable()->DeleteByJobKey(jobKey);
    // The two orphan clean-ups come after the job and task rows are gone. Keep that order, since
    // what counts as an orphan may depend on those rows. The last one goes by job name, not by
    // key.
    m_dataAccess->GetWrkDependencyTable()->DeleteOrphanedByJobKey(jobKey);
    m_dataAccess->GetWrkJobDependencyTable()->DeleteOrphansByChildJobName(jobName);
    return true;
}

// Reads the definitions from the application file and passes them to the overload below. Without a
// reader there is nothing to do, and a read that fails is reported and ends this step only.
void DeployerController::CreateDataVaultRelationships()
{
    if (!m_reader)
        return;
    std::vector<XapHashKeyTable> definitions;
    try {
        definitions = m_reader->GetHashKeyColumns();
    } catch (const std::exception& error) {
        const CString text = WideExceptionMessage(error);
        Trace(text);
        m_view->DeploymentInformation({text});
        return;
    }
    CreateDataVaultRelationships(definitions);
}

// Inserts one relationship row per source column, numbered within each run of the same key column
// and kind. For example, two sources of kind "a" get 1 and 2; if kind "s" follows with sources
// found, missing and found, those get 1, 0 and 1.
void DeployerController::CreateDataVaultRelationships(const std::vector<XapHashKeyTable>& definitions)
{
    try {
        const auto stageTables = m_dataAccess->GetStageTabTable();
        const auto stageColumns = m_dataAccess->GetStageColTable();
        const auto relationships = m_dataAccess->GetColumnRelationshipTable();
        int created = 0;
        for (const XapHashKeyTable& definition : definitions) {
            if (definition.Columns.empty())
                continue;
            const auto tables = stageTables->GetByName(definition.TableName);
            // A table name that is not in the repository gives key 0, and its whole definition is
            // passed over.
            const std::int32_t tableKey = tables->WasEmpty() ? 0 : tables->Current().st_obj_key.Value();
            if (tableKey == 0)
                continue;
            // The name starts empty, so the first item with a name differs from it and looks up
            // its column key.
            CString keyColumn;
            std::int32_t keyColumnKey = 0;
            CString kind;
            std::int32_t next = 1;
            for (const XapHashKeyColumn& item : definition.Columns) {
                // The key is looked up only when the name changes, and numbering restarts there.
                // Items of one key column must therefore stand next to each other: a column that
                // comes back later starts at 1 again.
                if (item.ColumnName != keyColumn) {
                    keyColumnKey = StageColumnKeyByName(*stageColumns, tableKey, item.ColumnName);
                    keyColumn = item.ColumnName;
                    kind = item.Kind;
                    next = 1;
                } else if (item.Kind != kind) {
                    kind = item.Kind;
                    next = 1;
                }
                const std::int32_t relatedKey = StageColumnKeyByName(*stageColumns, tableKey, item.SourceColumn);
                // Kinds starting with "m" get order 0, and so do kinds starting with "s" whose
                // source column has key 0. The row is inserted in either case.
                std::int32_t order = next;
                if (!item.Kind.empty() && item.Kind.front() == L'm')
                    order = 0;
                else if (!item.Kind.empty() && item.Kind.front() == L's' && relatedKey == 0)
                    order = 0;
                relationships->Insert(tableKey, keyColumnKey, item.Kind, order, relatedKey);
                Progress(L"Creating DV relationships. Currently at " + std::to_wstring(++created));
                // After an order of 0 the next item of the same kind is offered 1, so a 0 also
                // restarts the count.
                next = order + 1;
            }
        }
    } catch (const std::exception& error) {
        // The try encloses the whole loop: one failure ends the step for the remaining definitions
        // too, while the run itself goes on.
        const CString text = WideExceptionMessage(error);
        Trace(text);
        m_view->DeploymentInformation({text});
    }
}

// Fills in object keys that are 0 by looking up the table names kept in the join row. With parent
// key 0 and child key 57, only the parent is looked up; if it is found as 12, the update carries
// 12 for the parent and an empty value for the child.
void DeployerController::FixTableJoins()
{
    Trace(L"Fixing table joins");
    const auto table = m_dataAccess->GetTableJoinsTable();
    // The rows are copied first, so no update runs between two reads of the row set over the same
    // table.
    std::vector<Dao::TableJoinsTableRow> joins;
    const auto rows = table->GetWithZeroObjKey();
    for (; !rows->AtEnd(); rows->MoveNext())
        joins.push_back(rows->Current());

    int fixed = 0;
    for (const Dao::TableJoinsTableRow& join : joins) {
        CheckCancelled();
        // These keys are read with Value() below, and a row without a join key could not be
        // addressed by the update.
        if (join.tj_join_key.IsNull() || join.tj_parent_obj_key.IsNull() || join.tj_child_obj_key.IsNull() ||
            join.tj_parent_col_key.IsNull() || join.tj_child_col_key.IsNull()) {
            Trace(L"A table join with a NULL key is passed over. tj_join_key=[" +
                  (join.tj_join_key.IsNull() ? CString(L"NULL") : std::to_wstring(join.tj_join_key.Value())) + L"]");
            Progress(L"Fixed " + std::to_wstring(fixed) + L" table joins");
            continue;
        }
        // An empty optional means that no new value was found for that key.
        std::optional<std::int32_t> parentKey;
        std::optional<std::int32_t> childKey;
        std::optional<std::int32_t> parentColumnKey;
        std::optional<std::int32_t> childColumnKey;
        // One side: the object found by its table name, and its column when
        // the row has none yet and the column is found.
        const auto repairSide = [&](std::int32_t objectKey, const Dao::TextColumn& tableName, std::int32_t objectType,
                                    std::int32_t columnKey, const Dao::TextColumn& columnName,
                                    std::optional<std::int32_t>& foundKey,
                                    std::optional<std::int32_t>& foundColumnKey) {
            if (objectKey != 0)
                return;
            const std::int32_t key = m_dataAccess->GetObjectKey(Rdbms::ToWString(tableName));
            if (key <= 0)
                return;
            // Set before the column is tried, so the object key is repaired even when its column
            // cannot be found.
            foundKey = key;
            if (columnKey != 0 || columnName.IsNull())
                return;
            // The type kept in the row is preferred; the lookup by object key serves rows whose
            // type is NULL or not positive.
            const int type = objectType > 0 ? objectType : m_dataAccess->GetObjectTypeKey(key);
            if (type <= 0)
                return;
            const std::int32_t column = FirstColumnKeyByName(type, key, Rdbms::ToWString(columnName));
            if (column > 0)
                foundColumnKey = column;
        };
        repairSide(join.tj_parent_obj_key.Value(), join.tj_parent_table,
                   join.tj_parent_obj_type.IsNull() ? 0 : join.tj_parent_obj_type.Value(),
                   join.tj_parent_col_key.Value(), join.tj_parent_column, parentKey, parentColumnKey);
        repairSide(join.tj_child_obj_key.Value(), join.tj_child_table,
                   join.tj_child_obj_type.IsNull() ? 0 : join.tj_child_obj_type.Value(), join.tj_child_col_key.Value(),
                   join.tj_child_column, childKey, childColumnKey);
        // A column key is set only after its side's object key, so testing the two object keys
        // covers all four values.
        if (parentKey || childKey) {
            table->UpdateKeysByJoinKey(join.tj_join_key.Value(), parentKey, childKey, parentColumnKey, childColumnKey);
            ++fixed;
        }
        Progress(L"Fixed " + std::to_wstring(fixed) + L" table joins");
    }
}

// The version limit is inclusive: an application at exactly 6005000000 is still treated, a higher
// one is left alone.
void DeployerController::FixZeroKeyValues()
{
    if (m_model->GetApplicationProductVersion() > LastZeroKeyProductVersion)
        return;
    Trace(L"Fixing zero key values");
    const CString& prefix = m_model->GetMetaSchemaPrefix();
    const CString terminator = m_dataAccess->GetStatementAffixes().second;
    const bool teradata = m_dataAccess->IsTeradata();
    // The same value sits under a different column name on a Teradata repository than on the
    // others.
    const wchar_t* const dimensionColumn = teradata ? L"dc_zero_key_value" : L"dc_compress_value";
    const wchar_t* const viewColumn = teradata ? L"vc_zero_key_value" : L"vc_compress_value";
    int fixed = 0;
    // The loop runs over a copy of the list, so it does not depend on the model's own list staying
    // unchanged.
    for (const ApplicationObject& entry : std::vector<ApplicationObject>(m_model->GetApplicationObjects())) {
        CheckCancelled();
        CString sql;
        const CString key = std::to_wstring(entry.NewKey);
        // Only types 6 and 18 produce a statement; for others the text stays empty and nothing is
        // sent. With an empty prefix and key 42, type 6 off Teradata gives "UPDATE vq_dim_col SET
        // dc_compress_value = '' WHERE dc_obj_key = 42" and the terminator.
        if (entry.TypeKey == 6)
            sql = L"UPDATE " + prefix + L"vq_dim_col SET " + dimensionColumn + L" = '' WHERE dc_obj_key = " + key +
                  terminator;
        else if (entry.TypeKey == 18)
            sql = L"UPDATE " + prefix + L"vq_view_col SET " + viewColumn + L" = '' WHERE vc_obj_key = " + key +
                  terminator;
        if (!sql.empty()) {
            const MetaSqlResult result = ExecuteMetaStatement(sql);
            // Counts statements sent, whatever their result; a failure is shown under the object's
            // name and the loop goes on.
            ++fixed;
            if (!result.Succeeded)
                m_view->DeploymentInformation({entry.Name, result.Error});
        }
        Progress(L"Fixed " + std::to_wstring(fixed) + L" zero key values");
    }
}

}  // namespace Orvalin::Deployment
