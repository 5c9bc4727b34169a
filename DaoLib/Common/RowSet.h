#pragma once
// The row sets of the data-access layer, with the Rdbms layer they run on.
#include "DaoLib/Common/Rdbms.h"
#include "RdbmsLib/RowSet.h"
