#include "DaoLib/Objects/FindDeprecatedObjectUsageJoin.h"

#include <string>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

struct DeprecatedSubType {
    int typeKey;
    const wchar_t* indicator;  // the sub-type column of the kind's header table
    const wchar_t* table;
    const wchar_t* subType;
};

constexpr DeprecatedSubType kStageP{7, L"st_type_ind", L"vq_stage_tab", L"P"};
// Teradata retired more sub-types; each is looked for in a select of its own.
constexpr DeprecatedSubType kTeradataSubTypes[] = {
    kStageP,
    {6, L"dt_type_ind", L"vq_dim_tab", L"M"},
    {18, L"vt_type_ind", L"vq_view_tab", L"M"},
    {18, L"vt_type_ind", L"vq_view_tab", L"D"},
};

std::wstring SelectUsage(const DeprecatedSubType& subType, const std::wstring& prefix)
{
    const std::wstring indicator = subType.indicator;
    return L"SELECT DISTINCT " + std::to_wstring(subType.typeKey) + L" ObjType, " + indicator + L" SubType\nFROM " +
           prefix + subType.table + L"\nWHERE UPPER(" + indicator + L") = '" + subType.subType + L"'\n";
}

}  // namespace

FindDeprecatedObjectUsageJoin::FindDeprecatedObjectUsageJoin(const Rdbms::IRepositorySettings& settings,
                                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::vector<FindDeprecatedObjectUsageJoinRow> FindDeprecatedObjectUsageJoin::GetAll()
{
    const std::wstring& prefix = m_settings.TablePrefix();
    std::wstring sql;
    if (Variant() == DaoClassVariant::Teradata) {
        for (const auto& subType : kTeradataSubTypes) {
            if (!sql.empty())
                sql += L"UNION ALL\n";
            sql += SelectUsage(subType, prefix);
        }
    } else {
        sql = SelectUsage(kStageP, prefix);
    }
    std::vector<FindDeprecatedObjectUsageJoinRow> usage;
    for (auto rows = MakeRdbmsRowSet<FindDeprecatedObjectUsageJoinRow>(
             m_statement, sql + L"ORDER BY 1, 2" + m_settings.StatementTerminator());
         !rows->AtEnd(); rows->MoveNext())
        usage.push_back(rows->Current());
    return usage;
}

std::shared_ptr<IFindDeprecatedObjectUsageJoin> MakeFindDeprecatedObjectUsageJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::FindDeprecatedObjectUsageJoin, FindDeprecatedObjectUsageJoin>(args);
}

}  // namespace Orvalin::Dao
