// Database-link load tables read their source through their connection: once
// the application's rows are in, their view table and FROM lists are built
// again from what the destination repository holds.
#include <string>

#include "DaoLib/Load/ListLoadTablesWithAConnectionJoin.h"
#include "DaoLib/Load/LoadTabTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/LoadTableSourceTexts.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

constexpr int LoadTableObjectType = 8;

}  // namespace

void DeployerController::ReconnectLoadTable(const ApplicationObject& object)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetListLoadTablesWithAConnectionJoin()->List(object.NewKey));
    if (!row)
        return;
    LoadTableSource source;
    source.SourceSchema = Rdbms::ToWString(row->lt_source_schema);
    source.SourceTables = Rdbms::ToWString(row->lt_source_table);
    source.ViewName = Rdbms::ToWString(row->lt_view_name);
    source.HostId = Rdbms::ToWString(row->dc_host_id);
    source.DatabaseLink = Rdbms::ToWString(row->dc_dblink_id);
    source.Database = Rdbms::ToWString(row->dc_database_id);
    const LoadTableSourceDialect dialect = m_dataAccess->IsSqlServer() ? LoadTableSourceDialect::SqlServer
                                           : m_dataAccess->IsDb2()     ? LoadTableSourceDialect::Db2
                                                                       : LoadTableSourceDialect::Other;
    const LoadTableSourceTexts texts = BuildLoadTableSourceTexts(source, dialect);
    // The update doubles the quotes for its literals: the texts go in plain.
    m_dataAccess->GetLoadTabTable()->UpdateViewAndFromTable(object.NewKey, texts.ViewTable, texts.FromTable);
}

void DeployerController::ReconnectLoadTables()
{
    Trace(L"Reconnecting load tables to their connections, if required.");
    int count = 0;
    for (const ApplicationObject& object : m_model->GetApplicationObjects()) {
        if (object.TypeKey != LoadTableObjectType)
            continue;
        CheckCancelled();
        ReconnectLoadTable(object);
        Progress(L"Regenerated " + std::to_wstring(++count) + L" load table connections");
    }
}

}  // namespace Orvalin::Deployment
