#include "DaoLib/Objects/HieLinkTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

HieLinkTable::HieLinkTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IHieLinkTable::Rows HieLinkTable::GetByHieKey(std::int32_t hieKey)
{
    return SelectRows<HieLinkTableRow>(m_statement, m_settings, L"vq_hie_link",
                                       L"WHERE hl_hie_key = " + std::to_wstring(hieKey));
}

IHieLinkTable::Rows HieLinkTable::GetByObjKey(std::int32_t objKey)
{
    return SelectRows<HieLinkTableRow>(m_statement, m_settings, L"vq_hie_link",
                                       L"WHERE hl_obj_key = " + std::to_wstring(objKey));
}

std::shared_ptr<IHieLinkTable> MakeHieLinkTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::HieLinkTable, HieLinkTable>(args);
}

}  // namespace Orvalin::Dao
