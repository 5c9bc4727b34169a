/*
 * Copies the table-level settings of a source mapping onto its parent object, clears them again,
 * and reads them back. They live in two places: the header table chosen by object type, and rows
 * of `vq_table_attributes` told apart by `ta_type`. Types 'P', 'A' and 'C' have fixed columns
 * described by one table of pairs that both clearing and applying use, while 'L' holds template
 * links in numbered slots and needs its own merge. Clearing and applying each run a list of
 * statements in order and stop at the first that reports false; nothing here undoes the earlier
 * ones.
 */
#include "DaoLib/SourceMapping/SourceMappingParentTabTable.h"

#include <utility>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/SourceMapping/ObjTableTemLinkTable.h"

namespace Orvalin::Dao {
namespace {

// What a mapping supplies to an attribute row of its parent: the row type,
// the mapping table it comes from with its key column, and the row's columns
// paired with the mapping's.
struct AttributeSupply {
    wchar_t type;
    const wchar_t* table;
    const wchar_t* key;
    // First the column in `vq_table_attributes`, then the mapping column that fills it. Clearing
    // uses only the first, applying uses both, so a new pair takes effect in both operations.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> columns;
};

// Finds the description for 'P', 'A' or 'C'; another type, 'L' included, throws. The table is
// static, so the returned reference stays valid after the call.
const AttributeSupply& SupplyOf(wchar_t type)
{
    // The same column carries different content by type: `ta_text_1` is the build parameter for
    // 'P', the first autoadd text for 'A' and the custom gen spec for 'C'. Statements on these
    // rows must therefore always test `ta_type` as well as the object key.
    static const AttributeSupply supplies[] = {
        {L'P',
         L"vq_source_mapping_att",
         L"sma_source_mapping_key",
         {{L"ta_text_6", L"sma_gen_spec_extend_1"},
          {L"ta_text_7", L"sma_gen_spec_extend_2"},
          {L"ta_text_3", L"sma_where_extend_1"},
          {L"ta_text_4", L"sma_where_extend_2"},
          {L"ta_text_1", L"sma_build_parameter"}}},
        {L'A',
         L"vq_source_mapping_att",
         L"sma_source_mapping_key",
         {{L"ta_text_1", L"sma_autoadd_1"},
          {L"ta_text_2", L"sma_autoadd_2"},
          {L"ta_text_3", L"sma_autoadd_3"},
          {L"ta_text_4", L"sma_autoadd_4"},
          {L"ta_text_5", L"sma_autoadd_5"},
          {L"ta_text_10", L"sma_autoadd_proc"}}},
        {L'C',
         L"vq_source_mapping_xat",
         L"smx_source_mapping_key",
         {{L"ta_text_1", L"smx_custom_gen_spec"},
          {L"ta_text_2", L"smx_custom_gen_spec_extend_1"},
          {L"ta_text_3", L"smx_custom_gen_spec_extend_2"},
          {L"ta_text_4", L"smx_custom_where"},
          {L"ta_text_5", L"smx_custom_where_extend_1"},
          {L"ta_text_6", L"smx_custom_where_extend_2"}}},
    };
    for (const AttributeSupply& supply : supplies) {
        if (supply.type == type)
            return supply;
    }
    throw std::logic_error("Data is not valid");
}

}  // namespace

SourceMappingParentTabTable::SourceMappingParentTabTable(const Rdbms::IRepositorySettings& settings,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<SourceMappingParentTabTableRow>> SourceMappingParentTabTable::GetByObjectKey(
    std::int32_t objectType, std::int32_t objectKey)
{
    const auto [table, prefix] = GetMetaTabTableNameAndColumnPrefix(objectType);
    // The column names depend on the object type, so the row set gets this function along with the
    // SQL. The prefix is captured through an initializer, since C++17 does not let a lambda
    // capture a structured binding by name.
    const auto bindings = [prefix = prefix](SourceMappingParentTabTableRow& row) {
        return SourceMappingParentTabTableRow::GetColumnBindings(row, prefix);
    };
    // Serves only to obtain the column names for the select list; the same binding function is
    // passed on for the rows, which keeps names and fields in step.
    SourceMappingParentTabTableRow scratch;
    return MakeRdbmsRowSet<SourceMappingParentTabTableRow>(
        m_statement,
        L"SELECT " + ColumnListOf(bindings(scratch)) + L"\nFROM " + m_settings.TablePrefix() + table + L"\nWHERE " +
            prefix + L"_obj_key = " + std::to_wstring(objectKey) + m_settings.StatementTerminator(),
        bindings);
}

bool SourceMappingParentTabTable::ClearSourceMapping(std::int32_t objectType, std::int32_t objectKey)
{
    const auto [table, t] = GetMetaTabTableNameAndColumnPrefix(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    const std::wstring object = std::to_wstring(objectKey);
    // Build and update keys become NULL here, whereas applying a mapping sets them to 0.
    std::vector<std::wstring> statements = {L"UPDATE " + p + table + L" SET " + t + L"_build_key = NULL, " + t +
                                            L"_update_key = NULL, " + t + L"_gen_spec = NULL, " + t +
                                            L"_where = NULL WHERE " + t + L"_obj_key = " + object + terminator};
    // The attribute rows stay and only the columns a mapping supplies are emptied. For object 42
    // and 'A' the filter is `ta_obj_key = 42 AND ta_type = 'A'`, and `ta_text_10` is set to NULL
    // along with `ta_text_1` to `ta_text_5`.
    for (const wchar_t type : {L'P', L'A', L'C'}) {
        std::vector<std::wstring> assignments;
        for (const auto& [column, supplied] : SupplyOf(type).columns)
            assignments.push_back(std::wstring(column) + L" = NULL");
        statements.push_back(L"UPDATE " + p + L"vq_table_attributes SET " + JoinWithCommaSpace(assignments) +
                             L" WHERE ta_obj_key = " + object + L" AND ta_type = '" + type + L"'" + terminator);
    }
    // '1' and '2' are the link kinds that `ApplySourceMapping` writes through `LinkMerge`; a kind
    // added there has to be added here too.
    statements.push_back(ClearTemplateLinksSql(p, objectKey, L"ta_ind_# IN ('1', '2')") + terminator);
    for (const std::wstring& statement : statements) {
        if (!ExecChanging(*m_statement, statement))
            return false;
    }
    return true;
}

// Writes the MERGE that updates the parent's attribute row of this type or inserts it if there is
// none. The source starts from the mapping header, so a mapping without a row in the supplying
// table still gives one source row, with NULL values. A mapping key that does not exist gives no
// source row and changes nothing. The parent's key is taken from the header, not from the caller.
std::wstring SourceMappingParentTabTable::AttributeMerge(wchar_t type, std::int32_t sourceMappingKey) const
{
    const AttributeSupply& supply = SupplyOf(type);
    const std::wstring& p = m_settings.TablePrefix();
    // Built as a string first, because adding a character to a literal would move the pointer
    // instead of joining text.
    const std::wstring quotedType = L"'" + std::wstring(1, type) + L"'";
    std::vector<std::wstring> columns;
    std::vector<std::wstring> values;
    std::vector<std::wstring> assignments;
    // Columns and values are filled in the same order, since the INSERT pairs them by position.
    // For 'P' the first assignment reads `ta_text_6 = sma_gen_spec_extend_1`.
    for (const auto& [column, supplied] : supply.columns) {
        columns.emplace_back(column);
        values.emplace_back(supplied);
        assignments.push_back(std::wstring(column) + L" = " + supplied);
    }
    return L"MERGE INTO " + p + L"vq_table_attributes tgt USING (SELECT * FROM " + p +
           L"vq_source_mapping_tab LEFT JOIN " + p + supply.table + L" ON smt_source_mapping_key = " + supply.key +
           L" LEFT JOIN " + p + L"vq_table_attributes ON smt_parent_obj_key = ta_obj_key AND ta_type = " + quotedType +
           L" WHERE smt_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
           L") src ON (tgt.ta_obj_key = smt_parent_obj_key AND tgt.ta_type = " + quotedType +
           L" AND src.ta_obj_key IS NOT NULL) WHEN MATCHED THEN UPDATE SET " + JoinWithCommaSpace(assignments) +
           L" WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, " + JoinWithCommaSpace(columns) +
           L") VALUES (smt_parent_obj_key, " + quotedType + L", " + JoinWithCommaSpace(values) + L")" +
           m_settings.StatementTerminator();
}

// Puts one template link into the first free slot of the parent's 'L' row. The innermost query
// works out the slot number as `ta_slot`; the query around it turns that into text, ind and val
// items, because a select list cannot use an alias it defines itself. Without an 'L' row, the
// INSERT creates one with the link in slot 1.
std::wstring SourceMappingParentTabTable::LinkMerge(wchar_t kind, const wchar_t* stem,
                                                    std::int32_t sourceMappingKey) const
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring quotedKind = L"'" + std::wstring(1, kind) + L"'";
    // The stem picks the mapping column: `update` gives `sma_update_template_key` and `custom`
    // gives `sma_custom_template_key`.
    const std::wstring templateKey = L"sma_" + std::wstring(stem) + L"_template_key";
    return L"MERGE INTO " + p + L"vq_table_attributes tgt USING (SELECT src.*," +
           TemplateLinkPairItems(L"ta_slot = #", L"NULL", L"text", false) +
           TemplateLinkPairItems(L"ta_slot = #", quotedKind, L"ind", false) +
           TemplateLinkPairItems(L"ta_slot = #", templateKey, L"val", true) +
           L" FROM (SELECT smt.*, sma.*, ta.*,  CASE" + FirstFreeTemplateLinkSlot() + L"  END ta_slot  FROM " + p +
           L"vq_source_mapping_tab smt  LEFT JOIN " + p +
           L"vq_source_mapping_att sma  ON smt_source_mapping_key = sma_source_mapping_key  LEFT JOIN " + p +
           L"vq_table_attributes ta  ON smt_parent_obj_key = ta_obj_key AND ta_type = 'L'  WHERE "
           L"smt_source_mapping_key = " +
           std::to_wstring(sourceMappingKey) +
           L" ) src ) src ON (tgt.ta_obj_key = smt_parent_obj_key AND tgt.ta_type = 'L' AND src.ta_obj_key IS NOT "
           L"NULL) WHEN MATCHED THEN UPDATE SET " +
           TemplateLinkPairAssignments() +
           L" WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (smt_parent_obj_key, "
           L"'L', " +
           quotedKind + L", " + templateKey + L")" + m_settings.StatementTerminator();
}

// `objectKey` is used only for the header table; the attribute and link merges find the object
// through the mapping. The caller must therefore pass the mapping's own parent, or the settings
// would be spread over two objects.
bool SourceMappingParentTabTable::ApplySourceMapping(std::int32_t objectType, std::int32_t objectKey,
                                                     std::int32_t sourceMappingKey)
{
    const auto [table, t] = GetMetaTabTableNameAndColumnPrefix(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    // All six texts are built before the first one runs. In the first, the ON condition tests only
    // the object key, which works because the source is the single mapping header selected by its
    // key.
    const std::wstring statements[] = {
        L"MERGE INTO " + p + table + L" USING (SELECT * FROM " + p +
            L"vq_source_mapping_tab WHERE smt_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
            L") src ON (" + t + L"_obj_key = " + std::to_wstring(objectKey) + L") WHEN MATCHED THEN UPDATE SET " + t +
            L"_build_key = 0, " + t + L"_update_key = 0, " + t + L"_gen_spec = smt_gen_spec, " + t +
            L"_where = smt_where " + m_settings.StatementTerminator(),
        AttributeMerge(L'P', sourceMappingKey),
        AttributeMerge(L'A', sourceMappingKey),
        LinkMerge(L'1', L"update", sourceMappingKey),
        LinkMerge(L'2', L"custom", sourceMappingKey),
        AttributeMerge(L'C', sourceMappingKey),
    };
    // A false result ends the run, so the statements after it are not executed.
    for (const std::wstring& statement : statements) {
        if (!ExecChanging(*m_statement, statement))
            return false;
    }
    return true;
}

std::shared_ptr<ISourceMappingParentTabTable> MakeSourceMappingParentTabTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingParentTabTable, SourceMappingParentTabTable>(args);
}

}  // namespace Orvalin::Dao
