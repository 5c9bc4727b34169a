/*
 * Reads the measures of OLAP measure groups, either all those of an object by its key or one by
 * the names of object, group and measure. The list needs no RDBMS choice, but the search by names
 * asks Variant() for the form in which the long name columns are compared.
 */
#include "DaoLib/Olap/OlapMgpMeaTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OlapMgpMeaTable::OlapMgpMeaTable(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<OlapMgpMeaObjObjectJoinRow>> OlapMgpMeaTable::ListByObject(std::int32_t objectKey)
{
    return MakeRdbmsRowSet<OlapMgpMeaObjObjectJoinRow>(
        m_statement, ObjectItemsQuery(m_settings, ColumnListOf<OlapMgpMeaObjObjectJoinRow>(), L"vq_olap_mgp_mea",
                                      L"omm_obj_key", objectKey));
}

// The measure group is looked up among the named object's own; the
// statement ends with a line feed before the terminator.
std::shared_ptr<IRowSet<OlapMgpMeaTableRow>> OlapMgpMeaTable::GetByNames(const std::wstring& objectName,
                                                                         const std::wstring& measureGroupName,
                                                                         const std::wstring& measureName)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const DaoClassVariant variant = Variant();
    // The object name is resolved twice, once for the measure and once for its group. Were the
    // inner test missing, groups called Sales in two cubes would both be found, and the sub-select
    // would give two keys where one is needed. Group and measure names are escaped because they
    // are placed between quotes here.
    return SelectRows<OlapMgpMeaTableRow>(
        m_statement, m_settings, L"vq_olap_mgp_mea",
        L"WHERE omm_obj_key = (\n" + ObjectKeyByNameLines(prefix, L"    ", objectName) +
            L")\nAND omm_mgp_key = (\n    SELECT om_mgp_key\n    FROM " + prefix + L"vq_olap_mgp\n    WHERE " +
            UpperLongColumn(variant, L"om_name", L"as varchar(4000)") + L" = UPPER('" +
            EscapeSqlQuotes(measureGroupName) + L"')\n    AND om_obj_key = (\n" +
            ObjectKeyByNameLines(prefix, L"        ", objectName) + L"    )\n)\nAND " +
            UpperLongColumn(variant, L"omm_name", L"as varchar(4000)") + L" = UPPER('" + EscapeSqlQuotes(measureName) +
            L"')\n");
}

std::shared_ptr<IOlapMgpMeaTable> MakeOlapMgpMeaTable(const DaoBuildArgs& args)
{
    // OlapMgpMeaTable is abstract, so the object made has to be of a derived class that supplies
    // Variant().
    return MakeDaoClass<DaoKind::OlapMgpMeaTable, OlapMgpMeaTable>(args);
}

}  // namespace Orvalin::Dao
