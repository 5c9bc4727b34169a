/*
 * Builds the query that pairs each mapping of a parent object with its build and its update
 * routine. The constructor takes the table prefix and the statement terminator as strings of its
 * own, so the object keeps no reference to the repository settings. The query method sets them
 * around fixed text, and the row type supplies the column list.
 */
#include "DaoLib/SourceMapping/SourceMappingProceduresJoin.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

SourceMappingProceduresJoin::SourceMappingProceduresJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<SourceMappingProceduresJoinRow>> SourceMappingProceduresJoin::GetProceduresOfSourceMappings(
    std::int32_t parentObjectKey)
{
    // The object table is joined twice because the two keys can name different objects. The
    // aliases obj_build and obj_update tell the two apart.
    return MakeRdbmsRowSet<SourceMappingProceduresJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<SourceMappingProceduresJoinRow>() + L"\nFROM " + m_prefix +
                         L"vq_source_mapping_tab\nLEFT OUTER JOIN " + m_prefix +
                         L"vq_obj_object obj_build\n  ON obj_build.oo_obj_key = smt_build_key\nLEFT OUTER JOIN " +
                         m_prefix +
                         L"vq_obj_object obj_update\n  ON obj_update.oo_obj_key = smt_update_key\n"
                         L"WHERE smt_parent_obj_key = " +
                         std::to_wstring(parentObjectKey) + m_terminator);
}

std::shared_ptr<ISourceMappingProceduresJoin> MakeSourceMappingProceduresJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingProceduresJoin, SourceMappingProceduresJoin>(args);
}

}  // namespace Orvalin::Dao
