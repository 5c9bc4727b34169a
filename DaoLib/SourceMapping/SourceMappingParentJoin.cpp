/*
 * Reads source mappings together with their parent object and adds a new parent column to the
 * mappings of an object. The lookups share one private method that writes the select list, the
 * join and the terminator, so each of them supplies only its filter and, where needed, a further
 * join. All of them therefore return the same row type with the same columns. Keys are written
 * into the SQL as numbers, while names pass through a helper for text values.
 */
#include "DaoLib/SourceMapping/SourceMappingParentJoin.h"

#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

SourceMappingParentJoin::SourceMappingParentJoin(const Rdbms::IRepositorySettings& settings,
                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// `select` must end in a space, because the column list follows it directly. `joinsAndCondition`
// starts on a new line and must hold any join before its WHERE; it brings no terminator, as that
// is added here. The inner join leaves out a mapping whose parent has no object row.
std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> SourceMappingParentJoin::Select(
    const wchar_t* select, const std::wstring& joinsAndCondition)
{
    const std::wstring& p = m_settings.TablePrefix();
    return MakeRdbmsRowSet<SourceMappingParentJoinRow>(
        m_statement, select + ColumnListOf<SourceMappingParentJoinRow>() + L"\nFROM " + p +
                         L"vq_source_mapping_tab\nJOIN " + p +
                         L"vq_obj_object\n  ON smt_parent_obj_key = oo_obj_key\n" + joinsAndCondition +
                         m_settings.StatementTerminator());
}

// One INSERT from a SELECT covers all mappings of the object, a row for each header found. With
// mappings 5 and 8, `sourceMappingKey` 5, column 77, table `ORDERS` and column `ID`, the rows are
// (5, 77, 'ORDERS', 'ID') and (8, 77, '', ''). If the given mapping belongs to another object, no
// CASE matches and all rows get empty texts. Columns of the table that are not named here get
// their defaults.
bool SourceMappingParentJoin::AddColumnToSourceMappings(std::int32_t sourceMappingKey, std::int32_t parentObjectKey,
                                                        std::int32_t parentColKey, const std::wstring& sourceTable,
                                                        const std::wstring& sourceColumn)
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring mapping = std::to_wstring(sourceMappingKey);
    return ExecChanging(
        *m_statement, L"INSERT INTO " + p +
                          L"vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, "
                          L"smc_src_table, smc_src_column)\nSELECT smt_source_mapping_key, " +
                          std::to_wstring(parentColKey) + L",\n    CASE smt_source_mapping_key\n        WHEN " +
                          mapping + L" THEN " + QuoteSqlString(sourceTable) +
                          L" ELSE ''\n    END,\n    CASE smt_source_mapping_key\n        WHEN " + mapping + L" THEN " +
                          QuoteSqlString(sourceColumn) + L" ELSE ''\n    END\nFROM " + p +
                          L"vq_source_mapping_tab\nWHERE smt_parent_obj_key = " + std::to_wstring(parentObjectKey) +
                          m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> SourceMappingParentJoin::GetBySourceMappingKey(
    std::int32_t sourceMappingKey)
{
    return Select(L"SELECT ", L"WHERE smt_source_mapping_key = " + std::to_wstring(sourceMappingKey));
}

std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> SourceMappingParentJoin::GetByTableName(
    const std::wstring& tableName)
{
    // The name is quoted because it stands in the statement as a text literal; the same holds for
    // the short name below.
    return Select(L"SELECT ", L"WHERE smt_table_name = " + QuoteSqlString(tableName));
}

std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> SourceMappingParentJoin::GetByShortName(
    const std::wstring& shortName)
{
    return Select(L"SELECT ", L"WHERE smt_short_name = " + QuoteSqlString(shortName));
}

std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> SourceMappingParentJoin::GetByParentObjectKey(
    std::int32_t parentObjectKey)
{
    // An object may have several mappings, so callers must be ready for more than one row.
    return Select(L"SELECT ", L"WHERE smt_parent_obj_key = " + std::to_wstring(parentObjectKey));
}

std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> SourceMappingParentJoin::GetBySourceColumn(
    const std::wstring& sourceTable, const std::wstring& sourceColumn)
{
    // This lookup joins the column rows, so a mapping that uses the same source column for two
    // parent columns would come back twice; DISTINCT folds those rows into one. The table and
    // column tests apply to the same column row, not to two different rows of a mapping.
    return Select(L"SELECT DISTINCT ", L"JOIN " + m_settings.TablePrefix() +
                                           L"vq_source_mapping_col\n  ON smc_source_mapping_key = "
                                           L"smt_source_mapping_key\nWHERE " +
                                           UpperEquals(L"smc_src_table", sourceTable) + L" AND " +
                                           UpperEquals(L"smc_src_column", sourceColumn));
}

std::shared_ptr<ISourceMappingParentJoin> MakeSourceMappingParentJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingParentJoin, SourceMappingParentJoin>(args);
}

}  // namespace Orvalin::Dao
