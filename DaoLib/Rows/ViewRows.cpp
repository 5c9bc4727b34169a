#include "DaoLib/Rows/ViewRows.h"

namespace Orvalin::Dao {

KEL_ROW_BINDINGS(ViewTabTableRow, KEL_ROW_LIST_ViewTabTableRow)
KEL_ROW_BINDINGS(ViewReplTableRow, KEL_ROW_LIST_ViewReplTableRow)

}  // namespace Orvalin::Dao
