/*
 * Turns the column macros of the row headers into runtime lists that pair each column name with
 * the member holding its value. KEL_BUILD_LIST expands a table's column macro into calls on a
 * ListBuilder, which adds one entry per column in the macro's order. The four accessors differ in
 * table name, value struct and macro alone, and each keeps its finished list in a function-local
 * static.
 */
#include "DaoLib/Common/RepositoryColumnLists.h"

#include "DaoLib/Common/ColumnWidths.h"

namespace Orvalin::Dao {
namespace {

// A text is checked against its column's width as its literal is made.
template <typename Values>
struct ListBuilder {
    const wchar_t* table;
    OptionalColumnList<Values> list;
    void Text(const wchar_t* column, std::optional<std::wstring> Values::*member)
    {
        // The lambda captures this copy of the pointer because naming the member would capture the
        // builder, which is gone once the list is returned. The table and column pointers come
        // from string literals, so they stay valid for as long as the list.
        const wchar_t* const of = table;
        list.emplace_back(column, OptionalColumn(member, [of, column](const std::wstring& text) {
                              return QuotedColumnText(of, column, text);
                          }));
    }
    void Int(const wchar_t* column, std::optional<std::int32_t> Values::*member)
    {
        list.emplace_back(column, OptionalColumn(member));
    }
};

// The kind word is itself the method name, so a column of a further kind needs a ListBuilder
// method spelled the same. An entry with member abc and kind Int becomes builder.Int(L"abc",
// &ValuesType::abc).
#define KEL_LIST_ENTRY(form, member, kind, width, extra) builder.kind(L"" #member, &ValuesType::member);
// The lambda is called on the spot, so the whole list can initialize a static. ValuesType is an
// alias that lets KEL_LIST_ENTRY name the struct without receiving it as an argument.
#define KEL_BUILD_LIST(table, Values, COLUMNS) \
    [] { \
        using ValuesType = Values; \
        ListBuilder<ValuesType> builder{table, {}}; \
        COLUMNS(KEL_LIST_ENTRY) \
        return builder.list; \
    }()

}  // namespace

const OptionalColumnList<DbcConnectOptionalColumnValues>& DbcConnectOptionalColumns()
{
    static const auto list =
        KEL_BUILD_LIST(L"vq_dbc_connect", DbcConnectOptionalColumnValues, KEL_DBC_CONNECT_OPTIONAL_COLUMNS);
    return list;
}

const OptionalColumnList<TableAttributesOptionalColumnValues>& TableAttributesOptionalColumns()
{
    static const auto list = KEL_BUILD_LIST(L"vq_table_attributes", TableAttributesOptionalColumnValues,
                                            KEL_TABLE_ATTRIBUTES_OPTIONAL_COLUMNS);
    return list;
}

const OptionalColumnList<ObjTypeOptionalColumnValues>& ObjTypeOptionalColumns()
{
    static const auto list = KEL_BUILD_LIST(L"vq_obj_type", ObjTypeOptionalColumnValues, KEL_OBJ_TYPE_OPTIONAL_COLUMNS);
    return list;
}

const OptionalColumnList<DbcTargetOptionalColumnValues>& DbcTargetOptionalColumns()
{
    static const auto list =
        KEL_BUILD_LIST(L"vq_dbc_target", DbcTargetOptionalColumnValues, KEL_DBC_TARGET_OPTIONAL_COLUMNS);
    return list;
}

const std::wstring SourceMappingTabTableName = L"vq_source_mapping_tab";

const std::map<std::wstring, std::vector<std::int32_t>>& ColumnTableObjectTypes()
{
    // The map compares keys by exact letter case, so a name must be upper-cased before the lookup:
    // VQ_FACT_COL gives 5 and then 2, vq_fact_col finds nothing.
    static const std::map<std::wstring, std::vector<std::int32_t>> types = {
        {L"VQ_AGG_COL", {9}},
        {L"VQ_DIM_COL", {6, 12}},
        {L"VQ_EXPORT_COL", {13}},
        {L"VQ_FACT_COL", {5, 2}},
        {L"VQ_JOIN_COL", {20}},
        {L"VQ_LOAD_COL", {8}},
        {L"VQ_NORMAL_COL", {27, 28, 29, 30, 31, 32}},
        {L"VQ_ODS_COL", {26}},
        {L"VQ_RETRO_COL", {21, 22}},
        {L"VQ_SOURCE_MAPPING_COL", {69}},
        {L"VQ_STAGE_COL", {7}},
        {L"VQ_VIEW_COL", {18}},
    };
    return types;
}

}  // namespace Orvalin::Dao
