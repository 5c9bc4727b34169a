#pragma once
// The machinery of the row round trips, shared by the SQLite and the stand
// variants: the table-mapped row types with their tables, the values put in
// and the checks of what comes back through the bindings.
#include <gtest/gtest.h>

#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DaoLib/Rows/LoadStageRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/OlapRows.h"
#include "DaoLib/Rows/SchedulerRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "DaoLib/Rows/ViewRows.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"

namespace Orvalin::Dao::RowTesting {

namespace fs = std::filesystem;

struct SchemaColumn {
    std::string type;
    std::uint64_t width = 0;
    bool nullable = true;
};

struct SchemaTable {
    std::vector<std::string> order;
    std::map<std::string, SchemaColumn> columns;
};

inline SchemaTable ReadSchema(const std::string& table)
{
    const fs::path file = fs::path(KEL_SOURCE_DIR) / "DaoLib/Schema/tables" / (table + ".json");
    boost::property_tree::ptree root;
    boost::property_tree::read_json(file.string(), root);
    SchemaTable schema;
    EXPECT_EQ(root.get<std::string>("table"), table);
    for (const auto& [unused, item] : root.get_child("columns")) {
        SchemaColumn column;
        column.type = item.get<std::string>("type");
        column.width = item.get<std::uint64_t>("width", 0);
        column.nullable = item.get<bool>("nullable", true);
        const auto name = item.get<std::string>("name");
        schema.order.push_back(name);
        schema.columns[name] = column;
    }
    return schema;
}

inline std::string SqlType(const SchemaColumn& column)
{
    if (column.type == "varchar" || column.type == "char")
        return column.type + "(" + std::to_string(column.width) + ")";
    return column.type;
}

enum class Fill { FullWidth, Null, TooWide };

// The value of entry i (0-based) of a row; every column gets its own value so
// that a value landing in the wrong member shows.
inline std::wstring TextValue(std::size_t i, std::uint64_t width, Fill fill)
{
    const std::uint64_t length = fill == Fill::TooWide ? width + 1 : width;
    std::wstring text(length, static_cast<wchar_t>(L'a' + i % 26));
    text[0] = L'\u00e4';  // outside ASCII, inside one UTF-16 unit
    return text;
}
inline std::int32_t IntegerValue(std::size_t i)
{
    return static_cast<std::int32_t>(100000 + i);
}
inline SQL_TIMESTAMP_STRUCT TimestampValue(std::size_t i)
{
    SQL_TIMESTAMP_STRUCT value{};
    value.year = 2026;
    value.month = 12;
    value.day = static_cast<SQLUSMALLINT>(1 + i % 28);
    value.hour = 10;
    value.minute = static_cast<SQLUSMALLINT>(i % 60);
    value.second = 42;
    return value;
}

inline bool IsColumnName(const std::wstring& text)
{
    if (text.empty() || std::iswdigit(text[0]))
        return false;
    for (wchar_t c : text) {
        if (!(c == L'_' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    }
    return true;
}

inline std::wstring Literal(const Rdbms::ColumnBinding& binding, std::size_t i, Fill fill)
{
    if (fill == Fill::Null)
        return L"NULL";
    switch (binding.Buffer->ValueType()) {
        case SQL_C_SLONG:
        case SQL_C_SSHORT:
            return std::to_wstring(IntegerValue(i));
        case SQL_C_TIMESTAMP: {
            const auto t = TimestampValue(i);
            wchar_t text[32];
            std::swprintf(text, 32, L"'%04d-%02d-%02d %02d:%02d:%02d'", t.year, t.month, t.day, t.hour, t.minute,
                          t.second);
            return text;
        }
        default:
            return L"'" + TextValue(i, binding.ItemCount, fill) + L"'";
    }
}

inline std::string Narrow(const std::wstring& text)
{
    return Utf16ToUtf8(text);
}

// Checks the member of entry i after a fetch of a row filled with `fill`.
inline void ExpectMember(const Rdbms::ColumnBinding& binding, std::size_t i, Fill fill)
{
    SCOPED_TRACE(Narrow(binding.ColumnName));
    const bool replaced = !IsColumnName(binding.ColumnName);
    switch (binding.Buffer->ValueType()) {
        case SQL_C_SLONG: {
            auto& member = *static_cast<IntegerColumn*>(binding.Buffer);
            if (replaced) {
                EXPECT_EQ(member.Value(), 0);  // a routine key that the table kind lacks
            } else if (fill == Fill::Null) {
                EXPECT_TRUE(member.IsNull());
                try {
                    member.Value();
                    ADD_FAILURE() << "a NULL integer was read as a value";
                } catch (const std::logic_error& error) {
                    EXPECT_STREQ(error.what(), "Can't access null object");
                }
            } else {
                EXPECT_EQ(member.Value(), IntegerValue(i));
            }
            break;
        }
        case SQL_C_TIMESTAMP: {
            auto& member = *static_cast<TimestampColumn*>(binding.Buffer);
            if (fill == Fill::Null) {
                EXPECT_TRUE(member.IsNull());
            } else {
                const auto expected = TimestampValue(i);
                const auto& value = member.Value();
                EXPECT_EQ(value.year, expected.year);
                EXPECT_EQ(value.day, expected.day);
                EXPECT_EQ(value.minute, expected.minute);
                EXPECT_EQ(value.second, expected.second);
            }
            break;
        }
        case SQL_C_WCHAR: {
            auto& member = *static_cast<TextColumn*>(binding.Buffer);
            if (replaced || fill == Fill::Null) {
                EXPECT_TRUE(member.IsNull());
            } else if (fill == Fill::TooWide) {
                try {
                    Rdbms::ToWString(member);
                    ADD_FAILURE() << "a value wider than its column was accepted";
                } catch (const std::logic_error& error) {
                    EXPECT_STREQ(error.what(), "Data is not valid");
                }
            } else {
                EXPECT_EQ(Rdbms::ToWString(member), TextValue(i, binding.ItemCount, fill));
            }
            break;
        }
        default:
            ADD_FAILURE() << "unexpected member kind";
    }
}

// The operations of one row type, as plain functions: the table below has a
// hundred entries, and a std::function per entry and operation would make
// the compiler build a hundred wrappers of each kind.
struct RoundTrip {
    std::string table;
    std::wstring prefix;
    ColumnBindings (*bindings)(void* row, const std::wstring& prefix);
    std::shared_ptr<void> (*makeRow)();
    void (*read)(const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql,
                 const std::wstring& prefix, const std::function<void(const ColumnBindings&)>& check);
};

template <typename Row>
concept Prefixed = requires(Row& row, const std::wstring& prefix)
{
    Row::GetColumnBindings(row, prefix);
};

template <typename Row>
ColumnBindings BindingsOf(Row& row, const std::wstring& prefix)
{
    if constexpr (Prefixed<Row>) {
        return Row::GetColumnBindings(row, prefix);
    } else {
        return Row::GetColumnBindings(row);
    }
}

template <typename Row>
ColumnBindings BindingsOfRow(void* row, const std::wstring& prefix)
{
    return BindingsOf(*static_cast<Row*>(row), prefix);
}

template <typename Row>
std::shared_ptr<void> MakeRow()
{
    return std::make_shared<Row>();
}

template <typename Row>
void ReadRows(const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql, const std::wstring& prefix,
              const std::function<void(const ColumnBindings&)>& check)
{
    statement->ExecDirect(sql);
    std::shared_ptr<IRowSet<Row>> rows;
    if constexpr (Prefixed<Row>) {
        rows = std::make_shared<RdbmsRowSet<Row>>(statement,
                                                  [prefix](Row& row) { return Row::GetColumnBindings(row, prefix); });
    } else {
        rows = std::make_shared<RdbmsRowSet<Row>>(statement);
    }
    rows->FetchFirst();
    ASSERT_FALSE(rows->AtEnd());
    check(BindingsOf(rows->Current(), prefix));
    rows->MoveNext();
    EXPECT_TRUE(rows->AtEnd());
}

template <typename Row>
RoundTrip Case(const char* table, std::wstring prefix = L"")
{
    return {table, std::move(prefix), &BindingsOfRow<Row>, &MakeRow<Row>, &ReadRows<Row>};
}

inline const RoundTrip kRoundTrips[] = {
    Case<MetaDocTableRow>("vq_meta_doc"),
    Case<DbcConnectTableRow>("vq_dbc_connect"),
    Case<MetaTableRow>("vq_meta"),
    Case<MetaAdminTableRow>("vq_meta_admin"),
    Case<MetaTablesTableRow>("vq_meta_tables"),
    Case<UserAdmTableRow>("vq_user_adm"),
    Case<AppTableRow>("vq_app"),
    Case<DatabaseTypeAttributesTableRow>("vq_database_type_attributes"),
    Case<ObjObjectTableRow>("vq_obj_object"),
    Case<TableAttributesTableRow>("vq_table_attributes"),
    Case<TableJoinsTableRow>("vq_table_joins"),
    Case<JoinTabTableRow>("vq_join_tab"),
    Case<JoinColTableRow>("vq_join_col"),
    Case<ColumnRelationshipTableRow>("vq_column_relationship"),
    Case<HieHeaderTableRow>("vq_hie_header"),
    Case<HieLinkTableRow>("vq_hie_link"),
    Case<ProHeaderTableRow>("vq_pro_header"),
    Case<ProLineTableRow>("vq_pro_line"),
    Case<MetaWizardSetTableRow>("vq_meta_wizard_set"),
    Case<MetaWizardTypeTableRow>("vq_meta_wizard_type"),
    Case<MetaWizardNameTableRow>("vq_meta_wizard_name"),
    Case<MetaDbFunctionsTableRow>("vq_meta_db_functions"),
    Case<ExtPropScopeTableRow>("vq_ext_prop_scope"),
    Case<ExtPropDefTableRow>("vq_ext_prop_def"),
    Case<ExtPropDefScopeTableRow>("vq_ext_prop_def_scope"),
    Case<ExtPropValueTableRow>("vq_ext_prop_value"),
    Case<IndexColTableRow>("vq_index_col"),
    Case<IndexColVTableRow>("vq_index_col_v"),
    Case<IndexHeaderTableRow>("vq_index_header"),
    Case<IndexHeaderVTableRow>("vq_index_header_v"),
    Case<SourceMappingAttTableRow>("vq_source_mapping_att"),
    Case<SourceMappingColTableRow>("vq_source_mapping_col"),
    Case<SourceMappingTabTableRow>("vq_source_mapping_tab"),
    Case<SourceMappingXatTableRow>("vq_source_mapping_xat"),
    Case<LoadTabTableRow>("vq_load_tab"),
    Case<MetaNamesTableRow>("vq_meta_names"),
    Case<ObjTypeTableRow>("vq_obj_type"),
    Case<ObjProMapTableRow>("vq_obj_pro_map"),
    Case<ObjCheckoutTableRow>("vq_obj_checkout"),
    Case<ObjVersionsTableRow>("vq_obj_versions"),
    Case<ProGroMapTableRow>("vq_pro_gro_map"),
    Case<OlapDimAttTableRow>("vq_olap_dim_att"),
    Case<OlapMgpMeaTableRow>("vq_olap_mgp_mea"),
    Case<OlapDbTableRow>("vq_olap_db"),
    Case<CubeDbTableRow>("vq_cube_db"),
    Case<CubeHieTableRow>("vq_cube_hie"),
    Case<CubeDimTableRow>("vq_cube_dim"),
    Case<CubeTabTableRow>("vq_cube_tab"),
    Case<OlapCubeDimTableRow>("vq_olap_cube_dim"),
    Case<OlapDimHieTableRow>("vq_olap_dim_hie"),
    Case<OlapMgpTableRow>("vq_olap_mgp"),
    Case<OlapCubeActTableRow>("vq_olap_cube_act"),
    Case<WrkAuditLogTableRow>("vq_wrk_audit_log"),
    Case<WrkDependencyTableRow>("vq_wrk_dependency"),
    Case<WrkJobDependencyTableRow>("vq_wrk_job_dependency"),
    Case<WrkErrorLogTableRow>("vq_wrk_error_log"),
    Case<WrkJobCtrlTableRow>("vq_wrk_job_ctrl"),
    Case<WrkTaskCtrlTableRow>("vq_wrk_task_ctrl"),
    Case<WrkMonJobTableRow>("vq_wrk_mon_job"),
    Case<WrkJobThreadTableRow>("vq_wrk_job_thread"),
    Case<WrkJobRunTableRow>("vq_wrk_job_run"),
    Case<WrkTaskScrLineTableRow>("vq_wrk_task_scr_line"),
    Case<ScrHeaderTableRow>("vq_scr_header"),
    Case<ScrLineTableRow>("vq_scr_line"),
    Case<StageColTableRow>("vq_stage_col"),
    Case<StageTabTableRow>("vq_stage_tab"),
    Case<UserLoginTableRow>("vq_user_login"),
    Case<DbcTargetTableRow>("vq_dbc_target"),
    Case<DssParameterTableRow>("dss_parameter"),
    Case<KelCliAuditLogTableRow>("vq_kel_api_audit_log"),
    Case<TableAttributesVTableRow>("vq_table_attributes_v"),
    Case<TemHeaderTableRow>("vq_tem_header"),
    Case<TemLineTableRow>("vq_tem_line"),
    Case<ViewTabTableRow>("vq_view_tab"),
    Case<ViewReplTableRow>("vq_view_repl"),
    Case<SourceMappingAttVTableRow>("vq_source_mapping_att_v"),
    Case<SourceMappingColVTableRow>("vq_source_mapping_col_v"),
    Case<SourceMappingTabVTableRow>("vq_source_mapping_tab_v"),
    Case<SourceMappingXatVTableRow>("vq_source_mapping_xat_v"),
    Case<ObjTableTableRow>("vq_fact_tab", L"ft"),
    Case<ObjTableTableRow>("vq_dim_tab", L"dt"),
    Case<ObjTableTableRow>("vq_stage_tab", L"st"),
    Case<ObjTableTableRow>("vq_load_tab", L"lt"),
    Case<ObjTableTableRow>("vq_agg_tab", L"at"),
    Case<ObjTableTableRow>("vq_export_tab", L"et"),
    Case<ObjTableTableRow>("vq_view_tab", L"vt"),
    Case<ObjTableTableRow>("vq_join_tab", L"jt"),
    Case<ObjTableTableRow>("vq_retro_tab", L"rt"),
    Case<ObjTableTableRow>("vq_ods_tab", L"ot"),
    Case<ObjTableTableRow>("vq_normal_tab", L"nt"),
    Case<ObjTableTableRow>("vq_source_mapping_tab", L"smt"),
    Case<ObjIndexColTableRow>("vq_fact_col", L"fc"),
    Case<ObjIndexColTableRow>("vq_dim_col", L"dc"),
    Case<ObjIndexColTableRow>("vq_stage_col", L"sc"),
    Case<ObjIndexColTableRow>("vq_load_col", L"lc"),
    Case<ObjIndexColTableRow>("vq_agg_col", L"ac"),
    Case<ObjIndexColTableRow>("vq_export_col", L"ec"),
    Case<ObjIndexColTableRow>("vq_view_col", L"vc"),
    Case<ObjIndexColTableRow>("vq_join_col", L"jc"),
    Case<ObjIndexColTableRow>("vq_retro_col", L"rc"),
    Case<ObjIndexColTableRow>("vq_ods_col", L"oc"),
    Case<ObjIndexColTableRow>("vq_normal_col", L"nc"),
    Case<ObjIndexColTableRow>("vq_source_mapping_col", L"smc"),
    Case<SourceMappingParentTabTableRow>("vq_fact_tab", L"ft"),
    Case<SourceMappingParentTabTableRow>("vq_dim_tab", L"dt"),
    Case<SourceMappingParentTabTableRow>("vq_stage_tab", L"st"),
    Case<SourceMappingParentTabTableRow>("vq_agg_tab", L"at"),
    Case<SourceMappingParentTabTableRow>("vq_view_tab", L"vt"),
    Case<SourceMappingParentTabTableRow>("vq_join_tab", L"jt"),
    Case<SourceMappingParentTabTableRow>("vq_retro_tab", L"rt"),
    Case<SourceMappingParentTabTableRow>("vq_ods_tab", L"ot"),
    Case<SourceMappingParentTabTableRow>("vq_normal_tab", L"nt"),
    Case<SourceMappingParentTabTableRow>("vq_source_mapping_tab", L"smt"),
};

// Puts one row at full width, one of NULLs and one with every text one
// character too wide into the case's table and reads each back. The stand's
// tables refuse a value wider than its column, so there the too-wide texts come
// from a select list of literals in the columns' places.
inline void RunRoundTrip(Rdbms::IConnection& connection, const RoundTrip& c, const std::wstring& schemaPrefix,
                         bool tooWideThroughTable)
{
    const SchemaTable schema = ReadSchema(c.table);
    auto scratch = c.makeRow();
    const ColumnBindings bindings = c.bindings(scratch.get(), c.prefix);
    const std::wstring table = schemaPrefix + Utf8ToUtf16(c.table);

    for (Fill fill : {Fill::FullWidth, Fill::Null, Fill::TooWide}) {
        SCOPED_TRACE(static_cast<int>(fill));
        const Fill stored = fill == Fill::TooWide && !tooWideThroughTable ? Fill::FullWidth : fill;
        auto statement = connection.CreateStatement();
        statement->ExecDirect(L"DELETE FROM " + table);
        std::wstring columns, values, selectList;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            const auto& binding = bindings[i];
            std::wstring item = binding.ColumnName;
            if (IsColumnName(binding.ColumnName)) {
                const bool nullable = schema.columns.at(Narrow(binding.ColumnName)).nullable;
                columns += (columns.empty() ? L"" : L", ") + binding.ColumnName;
                const Fill columnFill = stored == Fill::Null && !nullable ? Fill::FullWidth : stored;
                values += (values.empty() ? L"" : L", ") + Literal(binding, i, columnFill);
                if (fill != stored && binding.Buffer->ValueType() == SQL_C_WCHAR)
                    item = Literal(binding, i, fill);
            }
            selectList += (selectList.empty() ? L"" : L", ") + item;
        }
        statement->ExecDirect(L"INSERT INTO " + table + L" (" + columns + L") VALUES (" + values + L")");
        c.read(statement, L"SELECT " + selectList + L" FROM " + table, c.prefix, [&](const ColumnBindings& read) {
            ASSERT_EQ(read.size(), bindings.size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                if (fill == Fill::Null && IsColumnName(read[i].ColumnName) &&
                    !schema.columns.at(Narrow(read[i].ColumnName)).nullable) {
                    continue;
                }
                ExpectMember(read[i], i, fill);
            }
        });
    }
}

// Every column that a row type names is in its table's schema file, of the
// type of its kind and at least as wide.
inline void ExpectSchemaHoldsRowColumns(const RoundTrip& c)
{
    const SchemaTable schema = ReadSchema(c.table);
    auto row = c.makeRow();
    for (const auto& binding : c.bindings(row.get(), c.prefix)) {
        if (!IsColumnName(binding.ColumnName))
            continue;
        const std::string name = Narrow(binding.ColumnName);
        SCOPED_TRACE(name);
        const auto column = schema.columns.find(name);
        ASSERT_NE(column, schema.columns.end());
        switch (binding.Buffer->ValueType()) {
            case SQL_C_SLONG:
                EXPECT_EQ(column->second.type, "integer");
                break;
            case SQL_C_SSHORT:
                EXPECT_EQ(column->second.type, "smallint");
                break;
            case SQL_C_TIMESTAMP:
                EXPECT_EQ(column->second.type, "timestamp");
                break;
            default:
                EXPECT_EQ(column->second.type, "varchar");
                EXPECT_GE(column->second.width, binding.ItemCount);
        }
    }
}

}  // namespace Orvalin::Dao::RowTesting
