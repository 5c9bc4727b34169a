#include "DaoLib/Rows/AttributeRows.h"

namespace Orvalin::Dao {

KEL_ROW_BINDINGS(ScriptProcRunnerTableRow, KEL_ROW_LIST_ScriptProcRunnerTableRow)
KEL_ROW_BINDINGS(ObjectAttributesTableRow, KEL_ROW_LIST_ObjectAttributesTableRow)
KEL_ROW_BINDINGS(ColumnAttributesTableRow, KEL_ROW_LIST_ColumnAttributesTableRow)
KEL_ROW_BINDINGS(ObjectAttributesVTableRow, KEL_ROW_LIST_ObjectAttributesVTableRow)

}  // namespace Orvalin::Dao
