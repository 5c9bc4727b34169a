#include "DaoLib/Rows/CoreRows.h"

#include <stdexcept>

#include "CommonLib/ObjectTypes.h"

namespace Orvalin::Dao {

bool IsTableKindWithoutDisplayName(std::wstring_view prefix)
{
    return kNoDisplayName.AppliesTo(prefix);
}

KEL_ROW_BINDINGS(EngineEditionTableRow, KEL_ROW_LIST_EngineEditionTableRow)
KEL_PREFIXED_ROW_BINDINGS(ObjTableTableRow, KEL_ROW_LIST_ObjTableTableRow)
KEL_PREFIXED_ROW_BINDINGS(ObjTableScriptKeyProcedureKeyRow, KEL_ROW_LIST_ObjTableScriptKeyProcedureKeyRow)
KEL_PREFIXED_ROW_BINDINGS(ObjTableBuildKeyUpdateKeyRow, KEL_ROW_LIST_ObjTableBuildKeyUpdateKeyRow)
KEL_PREFIXED_ROW_BINDINGS(ObjTableBuildKeyUpdateKeyGetKeyRow, KEL_ROW_LIST_ObjTableBuildKeyUpdateKeyGetKeyRow)

ColumnBindings BasicColumnInfoRow::GetColumnBindings(BasicColumnInfoRow& row, std::int32_t objectTypeKey)
{
    const std::wstring prefix = MetaColumnPrefix(objectTypeKey);
    ColumnBindingsBuilder builder(2, {prefix});
    switch (objectTypeKey) {
        case 23:  // OLAP cube: its measures
            builder.AddPrefixed(0, L"_name", row.col_name, 4000);
            builder.AddPrefixed(0, L"_data_type", row.data_type, 24);
            break;
        case 24:  // OLAP dimension: its attributes
            builder.AddPrefixed(0, L"_att_name", row.col_name, 64);
            builder.AddPrefixed(0, L"_type", row.data_type, 4000);
            break;
        default:
            builder.AddPrefixed(0, L"_col_name", row.col_name, 64);
            builder.AddPrefixed(0, L"_data_type", row.data_type, 256);
            break;
    }
    return builder.Take();
}

namespace {

struct ObjectTables {
    std::int32_t firstKey;
    std::int32_t lastKey;
    const wchar_t* headerTable;
    const wchar_t* headerPrefix;
    const wchar_t* columnTable;
    const wchar_t* columnPrefix;
};

constexpr ObjectTables kObjectTables[] = {
    {2, 2, L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
    {5, 5, L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
    {6, 6, L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
    {12, 12, L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
    {7, 7, L"vq_stage_tab", L"st", L"vq_stage_col", L"sc"},
    {8, 8, L"vq_load_tab", L"lt", L"vq_load_col", L"lc"},
    {9, 9, L"vq_agg_tab", L"at", L"vq_agg_col", L"ac"},
    {13, 13, L"vq_export_tab", L"et", L"vq_export_col", L"ec"},
    {18, 18, L"vq_view_tab", L"vt", L"vq_view_col", L"vc"},
    {20, 20, L"vq_join_tab", L"jt", L"vq_join_col", L"jc"},
    {21, 22, L"vq_retro_tab", L"rt", L"vq_retro_col", L"rc"},
    {26, 26, L"vq_ods_tab", L"ot", L"vq_ods_col", L"oc"},
    {27, 32, L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
    {69, 69, L"vq_source_mapping_tab", L"smt", L"vq_source_mapping_col", L"smc"},
};

const ObjectTables* FindObjectTables(std::int32_t key)
{
    for (const ObjectTables& entry : kObjectTables) {
        if (key >= entry.firstKey && key <= entry.lastKey)
            return &entry;
    }
    return nullptr;
}

}  // namespace

std::pair<std::wstring, std::wstring> GetMetaTabTableNameAndColumnPrefix(std::int32_t objectTypeKey)
{
    const ObjectTables* tables = FindObjectTables(objectTypeKey);
    if (!tables)
        throw std::logic_error("Unknown object type in GetMetaTabTableNameAndColumnPrefix()");
    return {tables->headerTable, tables->headerPrefix};
}

std::pair<std::wstring, std::wstring> GetMetaColTableNameAndColumnPrefix(std::int32_t objectTypeKey)
{
    const ObjectTables* tables = FindObjectTables(objectTypeKey);
    if (!tables)
        throw std::logic_error("Unknown object type in GetMetaColTableNameAndColumnPrefix()");
    return {tables->columnTable, tables->columnPrefix};
}

}  // namespace Orvalin::Dao
