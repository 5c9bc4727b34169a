/*
 * Starts from a related column and returns the stage columns that point to it under one
 * relationship type. A single SELECT joins the relationship table to the stage column table, with
 * the filters on the relationship side.
 */
#include "DaoLib/Columns/ColumnRelationshipStageColJoin.h"

#include <string>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are kept by reference and read again on each query, so they must outlive this
// object.
ColumnRelationshipStageColJoin::ColumnRelationshipStageColJoin(const Rdbms::IRepositorySettings& settings,
                                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ColumnRelationshipStageColJoinRow>>
ColumnRelationshipStageColJoin::GetByObjKeyRelColKeyAndRelType(std::int32_t objKey, std::int32_t relColKey,
                                                               wchar_t relType)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // The join matches object and column key together, and the stage column is the cr_col_key
    // side. The type is one character, made into a string so that it can be quoted as an SQL
    // literal.
    return MakeRdbmsRowSet<ColumnRelationshipStageColJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<ColumnRelationshipStageColJoinRow>() + L"\nFROM " + prefix +
                         L"vq_column_relationship\n    JOIN " + prefix +
                         L"vq_stage_col ON cr_obj_key = sc_obj_key AND cr_col_key = sc_col_key\nWHERE cr_obj_key = " +
                         std::to_wstring(objKey) + L" AND cr_rel_type = " + QuoteSqlString(std::wstring(1, relType)) +
                         L" AND cr_rel_col_key = " + std::to_wstring(relColKey) + L" ORDER BY cr_order" +
                         m_settings.StatementTerminator());
}

std::shared_ptr<IColumnRelationshipStageColJoin> MakeColumnRelationshipStageColJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ColumnRelationshipStageColJoin, ColumnRelationshipStageColJoin>(args);
}

}  // namespace Orvalin::Dao
