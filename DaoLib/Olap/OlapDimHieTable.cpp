/*
 * Reads a hierarchy by its own name and by the name and source table of its dimension. GetByNames
 * joins the two tests into one condition and SelectRows makes the full statement from it.
 */
#include "DaoLib/Olap/OlapDimHieTable.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OlapDimHieTable::OlapDimHieTable(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<OlapDimHieTableRow>> OlapDimHieTable::GetByNames(const std::wstring& dimensionName,
                                                                         const std::wstring& sourceTable,
                                                                         const std::wstring& hierarchyName)
{
    // The dimension is found by name and source table together, so dimensions that share a name
    // are told apart by their table. OlapDimensionKeyLines must end with the bracket that closes
    // the sub-select opened here.
    return SelectRows<OlapDimHieTableRow>(
        m_statement, m_settings, L"vq_olap_dim_hie",
        WhereUpperEquals(L"odh_hie_name", hierarchyName) + L"\nAND odh_obj_key = (\n" +
            OlapDimensionKeyLines(m_settings.TablePrefix(), dimensionName, sourceTable));
}

std::shared_ptr<IOlapDimHieTable> MakeOlapDimHieTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OlapDimHieTable, OlapDimHieTable>(args);
}

}  // namespace Orvalin::Dao
