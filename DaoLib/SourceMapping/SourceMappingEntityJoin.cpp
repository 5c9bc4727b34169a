/*
 * Builds DELETE statements as text and runs them one after another on the statement it shares; the
 * factory function at the end hands the class out behind its interface.
 */
#include "DaoLib/SourceMapping/SourceMappingEntityJoin.h"

#include <string>
#include <utility>

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// Only a reference to the settings is kept, so they must outlive this object; the statement is
// kept alive by shared ownership.
SourceMappingEntityJoin::SourceMappingEntityJoin(const Rdbms::IRepositorySettings& settings,
                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The rows of the mappings are found through their headers, which go last.
void SourceMappingEntityJoin::DeleteSourceMappingsOfObject(std::int32_t parentObjectKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring& t = m_settings.StatementTerminator();
    const std::wstring parent = std::to_wstring(parentObjectKey);
    // The second text forms the key column: for parent 42, `smc` gives `smc_source_mapping_key IN
    // (... WHERE smt_parent_obj_key = 42)`. An object without mappings gives an empty subselect,
    // so nothing is deleted.
    const std::pair<const wchar_t*, const wchar_t*> rowTables[] = {
        {L"vq_source_mapping_col", L"smc"}, {L"vq_source_mapping_att", L"sma"}, {L"vq_source_mapping_xat", L"smx"}};
    for (const auto& [table, prefix] : rowTables) {
        m_statement->ExecDirect(L"DELETE FROM " + p + table + L"\n WHERE " + prefix +
                                L"_source_mapping_key IN (\n   SELECT smt_source_mapping_key\n     FROM " + p +
                                L"vq_source_mapping_tab\n    WHERE smt_parent_obj_key = " + parent + L"\n )" + t);
    }
    m_statement->ExecDirect(L"DELETE FROM " + p + L"vq_source_mapping_tab\n WHERE smt_parent_obj_key = " + parent + t);
}

std::shared_ptr<ISourceMappingEntityJoin> MakeSourceMappingEntityJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingEntityJoin, SourceMappingEntityJoin>(args);
}

}  // namespace Orvalin::Dao
