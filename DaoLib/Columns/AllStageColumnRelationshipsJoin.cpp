/*
 * Collects the relationships of one type between the stage columns of an object into a map from
 * each column to its related columns. The three public methods differ only in the type character
 * they hand to RelatedColumns, which runs the join and groups its rows.
 */
#include "DaoLib/Columns/AllStageColumnRelationshipsJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

AllStageColumnRelationshipsJoin::AllStageColumnRelationshipsJoin(const Rdbms::IRepositorySettings& settings,
                                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// vq_stage_col is joined twice, as col for the column itself and as rel_col for the related one,
// both within the same object. These are inner joins, so a relationship that lacks either column
// gives no row.
std::shared_ptr<IRowSet<AllStageColumnRelationshipsJoinRow>> AllStageColumnRelationshipsJoin::SelectByObjKeyAndRelType(
    std::int32_t objKey, wchar_t relType)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    return MakeRdbmsRowSet<AllStageColumnRelationshipsJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<AllStageColumnRelationshipsJoinRow>() + L"\nFROM " + prefix +
                         L"vq_column_relationship\nJOIN " + prefix +
                         L"vq_stage_col col     ON cr_obj_key = col.sc_obj_key AND cr_col_key = col.sc_col_key JOIN " +
                         prefix +
                         L"vq_stage_col rel_col     ON cr_obj_key = rel_col.sc_obj_key AND cr_rel_col_key = "
                         L"rel_col.sc_col_key\nWHERE cr_obj_key = " +
                         std::to_wstring(objKey) + L" AND cr_rel_type = " + QuoteSqlString(std::wstring(1, relType)) +
                         L" ORDER BY cr_order" + m_settings.StatementTerminator());
}

// The rows come in relationship order over the whole object, so each
// column's list comes in that order too.
RelatedColumnMap AllStageColumnRelationshipsJoin::RelatedColumns(std::int32_t objKey, wchar_t relType)
{
    RelatedColumnMap related;
    for (auto rows = SelectByObjKeyAndRelType(objKey, relType); !rows->AtEnd(); rows->MoveNext()) {
        const AllStageColumnRelationshipsJoinRow& row = rows->Current();
        // The first row of a column creates its entry and later rows append to it. Rows 10 to 20,
        // 11 to 30 and 10 to 21 give 10 the list 20, 21 and 11 the list 30. The map itself is
        // sorted by column key, then name, not by cr_order, and a column without relationships has
        // no entry.
        related[{row.cr_col_key.Value(), Rdbms::ToWString(row.col_sc_col_name)}].emplace_back(
            row.cr_rel_col_key.Value(), Rdbms::ToWString(row.rel_col_sc_col_name));
    }
    return related;
}

RelatedColumnMap AllStageColumnRelationshipsJoin::GetHashRelationshipsByObjKey(std::int32_t objKey)
{
    return RelatedColumns(objKey, L'#');
}

RelatedColumnMap AllStageColumnRelationshipsJoin::GetMRelationshipsByObjKey(std::int32_t objKey)
{
    return RelatedColumns(objKey, L'm');
}

RelatedColumnMap AllStageColumnRelationshipsJoin::GetSRelationshipsByObjKey(std::int32_t objKey)
{
    return RelatedColumns(objKey, L's');
}

std::shared_ptr<IAllStageColumnRelationshipsJoin> MakeAllStageColumnRelationshipsJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::AllStageColumnRelationshipsJoin, AllStageColumnRelationshipsJoin>(args);
}

}  // namespace Orvalin::Dao
