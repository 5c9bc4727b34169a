#pragma once
// Row sets over the catalogue results.
#include "RdbmsLib/CatalogRows.h"
#include "RdbmsLib/RowSet.h"

#include <memory>

namespace Orvalin {

// Over a statement on which SQLTablesW has run: columns bound, nothing
// fetched yet. An empty statement raises "Empty statement object used in
// iterator".
inline std::shared_ptr<Dao::IRowSet<SQLTablesRow>> MakeSQLTablesRowSet(
    const std::shared_ptr<Rdbms::IStatement>& statement)
{
    return std::make_shared<Dao::RdbmsRowSet<SQLTablesRow>>(statement);
}

inline std::shared_ptr<Dao::IRowSet<SQLColumnsRow>> MakeSQLColumnsRowSet(
    const std::shared_ptr<Rdbms::IStatement>& statement)
{
    return std::make_shared<Dao::RdbmsRowSet<SQLColumnsRow>>(statement);
}

}  // namespace Orvalin
