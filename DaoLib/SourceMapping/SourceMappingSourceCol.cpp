/*
 * Builds the query that lists the source columns of mappings found by name. The inner join to the
 * column table means that a mapping without columns yields no row.
 */
#include "DaoLib/SourceMapping/SourceMappingSourceCol.h"

#include <utility>

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are held by reference and read at each call, so they must outlive this object.
SourceMappingSourceCol::SourceMappingSourceCol(const Rdbms::IRepositorySettings& settings,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<SourceMappingSourceColRow>> SourceMappingSourceCol::ListBySourceMappingName(
    const std::wstring& sourceMappingName)
{
    const std::wstring& p = m_settings.TablePrefix();
    // Outer joining on the source table's name keeps columns whose source is no known object, and
    // two objects of that name would give two rows.
    return MakeRdbmsRowSet<SourceMappingSourceColRow>(
        m_statement,
        L"SELECT " + ColumnListOf<SourceMappingSourceColRow>() + L"\nFROM " + p + L"vq_source_mapping_tab\nJOIN " + p +
            L"vq_source_mapping_col\nON smt_source_mapping_key = smc_source_mapping_key\n"
            L"LEFT OUTER JOIN " +
            p + L"vq_obj_object\nON oo_name = smc_src_table\n" +
            WhereUpperEquals(L"smt_table_name", sourceMappingName) + L"\n" + m_settings.StatementTerminator());
}

std::shared_ptr<ISourceMappingSourceCol> MakeSourceMappingSourceCol(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingSourceCol, SourceMappingSourceCol>(args);
}

}  // namespace Orvalin::Dao
