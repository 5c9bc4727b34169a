/*
 * Reads the definition row of a view from vq_view_tab by the view's object key, with one plain
 * SELECT.
 */
#include "DaoLib/Objects/ViewTabTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are held by reference and have to live as long as this object, while the statement
// is co-owned.
ViewTabTable::ViewTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IViewTabTable::RowSet ViewTabTable::GetByObjectKey(std::int32_t objectKey)
{
    return SelectRows<ViewTabTableRow>(m_statement, m_settings, L"vq_view_tab",
                                       L"WHERE vt_obj_key = " + std::to_wstring(objectKey));
}

std::shared_ptr<IViewTabTable> MakeViewTabTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ViewTabTable, ViewTabTable>(args);
}

}  // namespace Orvalin::Dao
