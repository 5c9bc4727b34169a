/*
 * Finds the cube measures that a given source table and column feed, with one SELECT built from a
 * fixed join description. List combines that description with the column list of the row type, the
 * object key to leave out and the two names; SourceNameJoinQuery makes the SQL text, and
 * MakeRdbmsRowSet pairs it with the statement held by the object.
 */
#include "DaoLib/Olap/ListOlapCubeMeasuresWithNameJoin.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ListOlapCubeMeasuresWithNameJoin::ListOlapCubeMeasuresWithNameJoin(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ListOlapCubeMeasuresWithNameJoinRow>> ListOlapCubeMeasuresWithNameJoin::List(
    std::int32_t leftOutObjectKey, const std::wstring& sourceTable, const std::wstring& sourceColumn)
{
    // Group and measure are joined on the object key alone, not on omm_mgp_key, so a cube with two
    // measure groups on the same table yields a matching measure twice. The members are set by
    // position and are all strings, so swapped entries would still compile.
    static const SourceNameJoin join{L"vq_olap_mgp",
                                     L"vq_olap_mgp_mea",
                                     L"om_obj_key = omm_obj_key",
                                     L"om_obj_key = oo_obj_key",
                                     L"om_source_table",
                                     L"omm_source_column",
                                     L"omm_obj_key"};
    return MakeRdbmsRowSet<ListOlapCubeMeasuresWithNameJoinRow>(
        m_statement, SourceNameJoinQuery(m_settings, ColumnListOf<ListOlapCubeMeasuresWithNameJoinRow>(), join,
                                         leftOutObjectKey, sourceTable, sourceColumn));
}

std::shared_ptr<IListOlapCubeMeasuresWithNameJoin> MakeListOlapCubeMeasuresWithNameJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListOlapCubeMeasuresWithNameJoin, ListOlapCubeMeasuresWithNameJoin>(args);
}

}  // namespace Orvalin::Dao
