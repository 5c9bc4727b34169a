/*
 * Copies one default-template row of the repository into the record kept while its connection is
 * replaced.
 */
#include "Deployment/DeployerRecords.h"

#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Deployment {

SavedDefaultTemplate ToSavedDefaultTemplate(const Dao::DbcDefaultTemplateTableRow& row)
{
    SavedDefaultTemplate saved;
    saved.ConnectionKey = row.ddt_connect_key.Value();
    saved.TableTypeKey = row.ddt_table_type_key.Value();
    saved.TemplateKey = row.ddt_template_key.Value();
    // These three stay optional so that NULL remains distinct from empty text when the row is
    // inserted again.
    saved.ConnectionName = Rdbms::ToOptionalWString(row.dc_name);
    saved.OperationType = Rdbms::ToOptionalWString(row.ddt_operation_type);
    saved.TableSubType = Rdbms::ToOptionalWString(row.ddt_table_subtype);
    saved.RoutineType = Rdbms::ToWString(row.ddt_routine_type);
    saved.TemplateName = Rdbms::ToWString(row.th_name);
    return saved;
}

}  // namespace Orvalin::Deployment
