// The key look-ups of key restoration that the table, view and index steps
// read: an index's table, the primary index of a table and the first column
// of an object.
#include <string>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Indexes/IndexColTable.h"
#include "DaoLib/Indexes/IndexHeaderTable.h"
#include "DaoLib/Indexes/ObjIndexColTable.h"
#include "Deployment/DeployerController.h"

namespace Orvalin::Deployment {

// Gives -2 when the index has no header row. DeployIndexes passes over every key that is not
// positive.
std::int32_t DeployerController::IndexTableKey(std::int32_t indexKey)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByIndexKey(indexKey));
    return row ? row->ih_obj_key.Value() : -2;
}

bool DeployerController::IsPrimaryIndex(std::int32_t indexKey)
{
    // The index steps hand over the key of the index itself.
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByIndexKey(indexKey));
    // An index without a header row counts as not primary.
    return row && Rdbms::ToWString(row->ih_index_type) == L"P";
}

CString DeployerController::PrimaryIndexName(std::int32_t objectKey)
{
    // Searches by the table's key and the primary type. Without such an index the name is empty,
    // and JoinIndexStatement leaves it out.
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByObjKey(objectKey, L'P'));
    return row ? CString(Rdbms::ToWString(row->ih_index_name)) : CString();
}

// Tries the column rows of the primary index first, and the object's own column rows when those
// give nothing. The names are joined with a comma and a space, such as "a, b".
CString DeployerController::PrimaryIndexColumnList(std::int32_t objectKey, int objectType)
{
    const auto header = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByObjKey(objectKey, L'P'));
    // An inactive primary index ends the search. Type 20 gets an empty list, so that
    // JoinIndexStatement falls back to the first column, while other types get a marker text.
    if (header && Rdbms::ToWString(header->ih_active) == L"N")
        return objectType == 20 ? CString() : CString(L"VQ_NOPI");
    CString list;
    const auto indexColumns = m_dataAccess->GetIndexColTable()->GetPrimaryIndexColumns(objectKey);
    for (; !indexColumns->AtEnd(); indexColumns->MoveNext())
        list += (list.empty() ? L"" : L", ") + Rdbms::ToWString(indexColumns->Current().ic_column);
    if (!list.empty())
        return list;
    const auto columns = m_dataAccess->GetObjIndexColTable()->GetPrimaryIndexColumnsByObjKey(
        objectKey, MetaColumnTableName(objectType), MetaColumnPrefix(objectType));
    for (; !columns->AtEnd(); columns->MoveNext())
        list += (list.empty() ? L"" : L", ") + Rdbms::ToWString(columns->Current().col_name);
    return list;
}

CString DeployerController::FirstColumnName(std::int32_t objectKey, int objectType)
{
    const auto columns = m_dataAccess->GetObjColumnsTable(false)->GetByObjKey(
        objectKey, MetaColumnTableName(objectType), MetaColumnPrefix(objectType), true);
    // An object without columns gives an empty name instead of reading past the end.
    return columns->AtEnd() ? CString() : CString(Rdbms::ToWString(columns->Current().col_name));
}

}  // namespace Orvalin::Deployment
