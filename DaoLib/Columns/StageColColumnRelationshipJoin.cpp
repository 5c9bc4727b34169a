/*
 * Starts from one column of an object and returns the stage columns it is related to, in
 * relationship order. The public methods share Select and differ only in how they restrict the
 * relationship type: by a fixed type in the join, not at all, or by a condition in the WHERE
 * clause.
 */
#include "DaoLib/Columns/StageColColumnRelationshipJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

StageColColumnRelationshipJoin::StageColColumnRelationshipJoin(const Rdbms::IRepositorySettings& settings,
                                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// beforeOrder is put between the column key and ORDER BY without any added space, so it must start
// and end with one. Even a call with no further condition passes a single space; otherwise key 7
// would run into the keyword as 7ORDER BY.
IStageColColumnRelationshipJoin::Rows StageColColumnRelationshipJoin::Select(const std::wstring& joinCondition,
                                                                             std::int32_t objKey, std::int32_t colKey,
                                                                             const std::wstring& beforeOrder)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // Object and column key filter the relationship row, while the returned stage column is
    // reached through joinCondition.
    return MakeRdbmsRowSet<StageColColumnRelationshipJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<StageColColumnRelationshipJoinRow>() + L"\nFROM " + prefix +
                         L"vq_stage_col\n    JOIN " + prefix + L"vq_column_relationship ON " + joinCondition +
                         L" \nWHERE cr_obj_key = " + std::to_wstring(objKey) + L" AND cr_col_key = " +
                         std::to_wstring(colKey) + beforeOrder + L"ORDER BY cr_order" +
                         m_settings.StatementTerminator());
}

// The type test sits in the join condition; for an inner join this selects the same rows as a test
// in WHERE.
IStageColColumnRelationshipJoin::Rows StageColColumnRelationshipJoin::GetHashRelatedColumnsByObjKeyAndColKey(
    std::int32_t objKey, std::int32_t colKey)
{
    return Select(L"cr_rel_col_key = sc_col_key AND cr_rel_type = '#'", objKey, colKey, L" ");
}

// Relationships of different types come back together, sorted by cr_order alone, so the types can
// be interleaved.
IStageColColumnRelationshipJoin::Rows StageColColumnRelationshipJoin::GetRelatedColumnsByObjKeyAndColKey(
    std::int32_t objKey, std::int32_t colKey)
{
    return Select(L"cr_rel_col_key = sc_col_key", objKey, colKey, L" ");
}

// The type comes from the caller and is therefore quoted, unlike the fixed '#' above.
IStageColColumnRelationshipJoin::Rows StageColColumnRelationshipJoin::GetRelatedColumnsByObjKeyColKeyAndRelType(
    std::int32_t objKey, std::int32_t colKey, const std::wstring& relType)
{
    return Select(L"cr_rel_col_key = sc_col_key", objKey, colKey,
                  L" AND cr_rel_type = " + QuoteSqlString(relType) + L" ");
}

std::shared_ptr<IStageColColumnRelationshipJoin> MakeStageColColumnRelationshipJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::StageColColumnRelationshipJoin, StageColColumnRelationshipJoin>(args);
}

}  // namespace Orvalin::Dao
