#include "DaoLib/Objects/ObjCheckoutTable.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

constexpr std::int32_t IndexTypeKey = 10;

}  // namespace

ObjCheckoutTable::ObjCheckoutTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IObjCheckoutTable::Rows ObjCheckoutTable::GetByObjKey(std::int32_t objKey)
{
    return SelectRows<ObjCheckoutTableRow>(m_statement, m_settings, L"vq_obj_checkout",
                                           L"WHERE oc_obj_key = " + std::to_wstring(objKey));
}

// The type only chooses where the name is held: an index's name lies in the
// index headers, every other object's in the registry.
IObjCheckoutTable::Rows ObjCheckoutTable::GetByObjectTypeAndName(std::int32_t objTypeKey, const std::wstring& objName)
{
    const std::wstring join =
        objTypeKey == IndexTypeKey
            ? L"INNER JOIN " + m_settings.TablePrefix() + L"vq_index_header ON ih_obj_key = oc_obj_key\n" +
                  WhereUpperEquals(L"ih_table", objName)
            : L"INNER JOIN " + m_settings.TablePrefix() + L"vq_obj_object ON oo_obj_key = oc_obj_key\n" +
                  WhereUpperEquals(L"oo_name", objName);
    return SelectRows<ObjCheckoutTableRow>(m_statement, m_settings, L"vq_obj_checkout", join);
}

bool ObjCheckoutTable::IsAnyObjectCheckedOut()
{
    const auto lowest = QuerySingleInteger(*m_statement, L"SELECT MIN(oc_obj_key)\nFROM " + m_settings.TablePrefix() +
                                                             L"vq_obj_checkout\n" + m_settings.StatementTerminator());
    return lowest && !lowest->IsNull() && lowest->Value() != 0;
}

bool ObjCheckoutTable::DeleteByObjKey(std::int32_t objKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() +
                                          L"vq_obj_checkout WHERE oc_obj_key = " + std::to_wstring(objKey) +
                                          m_settings.StatementTerminator());
}

std::shared_ptr<IObjCheckoutTable> MakeObjCheckoutTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjCheckoutTable, ObjCheckoutTable>(args);
}

}  // namespace Orvalin::Dao
