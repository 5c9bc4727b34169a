/*
 * Finds objects of one type by a key column in their normal table. The query joins vq_normal_col
 * to the object registry, which supplies the type, and the caller's number is translated into the
 * operator that tests the artificial-key indicator.
 */
#include "DaoLib/Columns/DataVaultRelationshipJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Yields the operator placed between the indicator and 'Y': 0 gives = 'Y' and 1 gives <> 'Y'.
const wchar_t* ArtificialKeyComparison(std::int32_t artificialKeyTest)
{
    switch (artificialKeyTest) {
        case 0:
            return L"=";
        case 1:
            return L"<>";
        default:
            return L"";
    }
}

}  // namespace

DataVaultRelationshipJoin::DataVaultRelationshipJoin(const Rdbms::IRepositorySettings& settings,
                                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<DataVaultRelationshipJoinRow>> DataVaultRelationshipJoin::GetByTypeKeyColNameAndKeyType(
    std::int32_t objectTypeKey, const std::wstring& colName, wchar_t keyType, std::int32_t artificialKeyTest)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // COALESCE matters for test 1: a NULL indicator becomes 'N', and 'N' <> 'Y' is true, so the
    // row is kept. Compared directly, NULL <> 'Y' is unknown in SQL and the row would be dropped.
    // There is no ORDER BY, so callers cannot rely on a row sequence.
    return MakeRdbmsRowSet<DataVaultRelationshipJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<DataVaultRelationshipJoinRow>() + L"\n  FROM " + prefix +
                         L"vq_normal_col\n  JOIN " + prefix +
                         L"vq_obj_object     ON nc_obj_key = oo_obj_key  WHERE oo_type_key = " +
                         std::to_wstring(objectTypeKey) + L"    AND nc_col_name = " + QuoteSqlString(colName) +
                         L"    AND nc_key_type = " + QuoteSqlString(std::wstring(1, keyType)) +
                         L"    AND COALESCE(nc_artificial_key_ind,'N') " + ArtificialKeyComparison(artificialKeyTest) +
                         L" 'Y'" + m_settings.StatementTerminator());
}

std::shared_ptr<IDataVaultRelationshipJoin> MakeDataVaultRelationshipJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DataVaultRelationshipJoin, DataVaultRelationshipJoin>(args);
}

}  // namespace Orvalin::Dao
