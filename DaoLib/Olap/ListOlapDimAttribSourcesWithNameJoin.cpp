/*
 * Finds the dimension attributes whose name column comes from a given source table and column.
 * List describes how source rows, attributes and objects join, SourceNameJoinQuery turns this into
 * SQL together with the key to leave out and the two names, and the result comes back as a row set
 * over the held statement.
 */
#include "DaoLib/Olap/ListOlapDimAttribSourcesWithNameJoin.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are kept as a reference, so they must outlive this object; the statement is held by
// shared ownership.
ListOlapDimAttribSourcesWithNameJoin::ListOlapDimAttribSourcesWithNameJoin(const Rdbms::IRepositorySettings& settings,
                                                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ListOlapDimAttribSourcesWithNameJoinRow>> ListOlapDimAttribSourcesWithNameJoin::List(
    std::int32_t leftOutObjectKey, const std::wstring& sourceTable, const std::wstring& sourceColumn)
{
    // The join runs through oda_name_column_key, so a source row that an attribute uses only as
    // its key or value column gives no result. The description is static: it is built on the first
    // call and reused, which works because it holds nothing that depends on the arguments.
    static const SourceNameJoin join{L"vq_olap_dim_att_src",
                                     L"vq_olap_dim_att",
                                     L"odas_src_key = oda_name_column_key",
                                     L"oo_obj_key = oda_obj_key",
                                     L"odas_table",
                                     L"odas_column",
                                     L"odas_obj_key"};
    return MakeRdbmsRowSet<ListOlapDimAttribSourcesWithNameJoinRow>(
        m_statement, SourceNameJoinQuery(m_settings, ColumnListOf<ListOlapDimAttribSourcesWithNameJoinRow>(), join,
                                         leftOutObjectKey, sourceTable, sourceColumn));
}

std::shared_ptr<IListOlapDimAttribSourcesWithNameJoin> MakeListOlapDimAttribSourcesWithNameJoin(
    const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListOlapDimAttribSourcesWithNameJoin, ListOlapDimAttribSourcesWithNameJoin>(args);
}

}  // namespace Orvalin::Dao
