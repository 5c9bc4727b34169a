#include "DaoLib/Objects/HieHeaderTable.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

HieHeaderTable::HieHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IHieHeaderTable::Rows HieHeaderTable::Select(const std::wstring& condition)
{
    return SelectRows<HieHeaderTableRow>(m_statement, m_settings, L"vq_hie_header", condition);
}

IHieHeaderTable::Rows HieHeaderTable::GetByHieKey(std::int32_t hieKey)
{
    return Select(L"WHERE hh_hie_key = " + std::to_wstring(hieKey));
}

IHieHeaderTable::Rows HieHeaderTable::GetByObjKey(std::int32_t objKey)
{
    return Select(L"WHERE hh_obj_key = " + std::to_wstring(objKey));
}

IHieHeaderTable::Rows HieHeaderTable::GetByName(const std::wstring& hieName)
{
    return Select(WhereUpperEquals(L"hh_name", hieName));
}

IHieHeaderTable::Rows HieHeaderTable::GetByObjectNameAndName(const std::wstring& objectName,
                                                             const std::wstring& hieName)
{
    return Select(WhereUpperEquals(L"hh_name", hieName) + L"\nAND hh_obj_key = (\n    SELECT oo_obj_key\n    FROM " +
                  m_settings.TablePrefix() + L"vq_obj_object\n    " + WhereUpperEquals(L"oo_name", objectName) +
                  L"\n)");
}

// The maximum of an empty table is NULL: no hierarchy yet, so the highest key
// in use is 0.
std::int32_t HieHeaderTable::GetMaxHieKey()
{
    const auto maximum = QuerySingleInteger(*m_statement, L"Select MAX(hh_hie_key) FROM " + m_settings.TablePrefix() +
                                                              L"vq_hie_header" + m_settings.StatementTerminator());
    if (!maximum || maximum->IsNull())
        return 0;
    return maximum->Value();
}

std::shared_ptr<IHieHeaderTable> MakeHieHeaderTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::HieHeaderTable, HieHeaderTable>(args);
}

}  // namespace Orvalin::Dao
