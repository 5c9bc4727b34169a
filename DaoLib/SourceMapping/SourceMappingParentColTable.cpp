/*
 * Copies the column settings of a source mapping onto the columns of its parent object, or resets
 * them, with a single MERGE for each operation. The object type decides the names of the column
 * and header tables and their column prefixes, so the SQL is assembled around those names. The
 * USING part works out the new source strategy, which needs the object's own table name from the
 * header table, and the UPDATE part then assigns it. Differences between databases come in through
 * `Variant()`, which the derived classes supply.
 */
#include "DaoLib/SourceMapping/SourceMappingParentColTable.h"

#include <string>
#include <utility>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/SourceMapping/SourceMappingColTable.h"

namespace Orvalin::Dao {
namespace {

// The attributes without their first "MANUAL_JOIN;" (12 characters): the
// text before it joined to the text after it.
std::wstring WithoutManualJoinFlag(DaoClassVariant variant, const std::wstring& attributes)
{
    // `at` is SQL text for a position, evaluated by the database. For `A=1;MANUAL_JOIN;B=2;` it is
    // 5: characters 1 to 4 are kept and the rest is taken from 17, giving `A=1;B=2;`. The caller
    // must guard this with a test for a position above 0, since 0 would ask for a length of -1.
    const std::wstring at = ManualJoinPosition(variant, attributes);
    if (variant == DaoClassVariant::SqlServer) {
        // SUBSTRING on SQL Server takes a length; the length of the whole text is always enough,
        // as the cut stops at the end of the text.
        return L"   THEN CONCAT(SUBSTRING(" + attributes + L", 1, " + at + L" - 1),               SUBSTRING(" +
               attributes + L", " + at + L" + 12, LEN(CAST(" + attributes + L" AS VARCHAR(MAX))))              )";
    }
    return L"   THEN SUBSTR(" + attributes + L", 1, " + at + L" - 1)     || SUBSTR(" + attributes + L", " + at +
           L" + 12)";
}

// The column's attributes followed by the mapping column's, NULL read as empty.
std::wstring AppendedAttributes(DaoClassVariant variant, const std::wstring& columnPrefix)
{
    // The `src.` qualifier is needed because target and source both have this column. Without
    // COALESCE, a NULL on one side would make the whole `||` result NULL on databases that follow
    // the standard.
    const std::wstring own = L"COALESCE(src." + columnPrefix + L"_attributes, '')";
    if (variant == DaoClassVariant::SqlServer)
        return L"CONCAT(" + own + L", COALESCE(smc_attributes, ''))";
    return own + L" || COALESCE(smc_attributes, '')";
}

}  // namespace

SourceMappingParentColTable::SourceMappingParentColTable(const Rdbms::IRepositorySettings& settings,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The source holds the object's own columns joined to its header, and the column key pairs each
// with itself in the target, so no target row is matched twice.
bool SourceMappingParentColTable::ClearSourceMapping(std::int32_t objectType, std::int32_t objectKey)
{
    const auto [colTable, c] = GetMetaColTableNameAndColumnPrefix(objectType);
    const auto [tabTable, t] = GetMetaTabTableNameAndColumnPrefix(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring object = std::to_wstring(objectKey);
    const std::wstring attributes = L"src." + c + L"_attributes";
    // The strategy helper supplies the start of a CASE up to its condition; the text after it adds
    // THEN, ELSE and END. The result gets the unprefixed name `src_strategy`, which keeps it apart
    // from the stored column in the assignment below.
    return ExecChanging(
        *m_statement, L"MERGE INTO " + p + colTable + L" tgt USING ( SELECT  " + colTable + L".*," +
                          JoinColumnStrategyCase(Variant(), c, t + L"_table_name") + L"   THEN NULL ELSE " + c +
                          L"_src_strategy END src_strategy FROM " + p + colTable + L" " + colTable + L" JOIN " + p +
                          tabTable + L" ON " + c + L"_obj_key = " + t + L"_obj_key WHERE " + c + L"_obj_key = " +
                          object + L" ) src ON (tgt." + c + L"_obj_key = " + object + L" AND tgt." + c +
                          L"_col_key = src." + c + L"_col_key) WHEN MATCHED THEN UPDATE SET " + c +
                          L"_src_table = NULL, " + c + L"_src_column = NULL, " + c + L"_transform_type = NULL, " + c +
                          L"_transform_model = NULL, " + c + L"_transform_code = NULL, " + c + L"_join_flag = NULL, " +
                          c + L"_src_strategy = src_strategy, " + c + L"_pre_join_source = NULL, " + c +
                          L"_attributes =  CASE WHEN " + ManualJoinPosition(Variant(), attributes) + L" > 0" +
                          WithoutManualJoinFlag(Variant(), attributes) + L"   ELSE " + attributes + L" END" +
                          m_settings.StatementTerminator());
}

// The inner join to the mapping's column rows limits the update to the columns it feeds; the
// others keep their settings. The object key is tested only in the ON condition, so a mapping of
// another object matches nothing. Attributes are appended on each call, so applying the same
// mapping twice adds its text twice.
bool SourceMappingParentColTable::ApplySourceMapping(std::int32_t objectType, std::int32_t objectKey,
                                                     std::int32_t sourceMappingKey)
{
    const auto [colTable, c] = GetMetaColTableNameAndColumnPrefix(objectType);
    const auto [tabTable, t] = GetMetaTabTableNameAndColumnPrefix(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    return ExecChanging(
        *m_statement,
        L"MERGE INTO " + p + colTable + L" tgt USING ( SELECT  " + colTable + L".*, smc.*," +
            JoinColumnStrategyCase(Variant(), L"smc", t + L"_table_name") + L"   THEN smc_src_strategy ELSE " + c +
            L"_src_strategy END src_strategy FROM " + p + colTable + L" " + colTable + L" JOIN " + p + tabTable +
            L" ON " + c + L"_obj_key = " + t + L"_obj_key JOIN " + p + L"vq_source_mapping_col smc  ON " + c +
            L"_col_key = smc_parent_col_key WHERE smc_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
            L" ) src ON (tgt." + c + L"_obj_key = " + std::to_wstring(objectKey) + L" AND tgt." + c +
            L"_col_key = src." + c + L"_col_key) WHEN MATCHED THEN UPDATE SET " + c + L"_src_table = smc_src_table, " +
            c + L"_src_column = smc_src_column, " + c + L"_transform_type = smc_transform_type, " + c +
            L"_transform_model = smc_transform_model, " + c + L"_transform_code = smc_transform_code, " + c +
            L"_join_flag = smc_join_flag, " + c + L"_src_strategy = src_strategy, " + c +
            L"_pre_join_source = smc_pre_join_source, " + c + L"_attributes = " + AppendedAttributes(Variant(), c) +
            m_settings.StatementTerminator());
}

// The class leaves `Variant()` pure and cannot be created itself; the object made has to be of a
// class derived from it, such as the RdbmsClass aliases in the header.
std::shared_ptr<ISourceMappingParentColTable> MakeSourceMappingParentColTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingParentColTable, SourceMappingParentColTable>(args);
}

}  // namespace Orvalin::Dao
