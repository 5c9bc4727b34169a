// The lineage queries on the stand in each RDBMS form: external sources and
// source connections of load and retro-copy tables, the sources of objects,
// the columns derived from a source column, the auto-add joins and the
// resolution of source columns, source tables and columns. Objects, columns,
// connections, targets, source mappings and project memberships are written
// through their data-access classes; header rows and the rows of tables
// without a writer of their own by plain statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Projects/ProGroMapTable.h"
#include "DaoLib/SourceMapping/CollectAutoAddJoins.h"
#include "DaoLib/SourceMapping/GetColumnsJoin.h"
#include "DaoLib/SourceMapping/GetDerivedKeyAndColumn.h"
#include "DaoLib/SourceMapping/GetExternalTableSources.h"
#include "DaoLib/SourceMapping/GetSourceColumnJoin.h"
#include "DaoLib/SourceMapping/GetSourceTableJoin.h"
#include "DaoLib/SourceMapping/GetTableSources.h"
#include "DaoLib/SourceMapping/LandingTableConnectionInfoJoin.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::Collect;
using Testing::StandForm;
using Testing::StandRepository;

// The fixture hands this list to StandRepository, which starts from emptied tables. A table that a
// test begins to write belongs here too; otherwise its rows could outlast the test and turn up in
// the exact row lists that later checks compare.
const std::initializer_list<const wchar_t*> kLineageTables = {L"vq_obj_object",
                                                              L"vq_dbc_connect",
                                                              L"vq_dbc_target",
                                                              L"vq_load_tab",
                                                              L"vq_load_col",
                                                              L"vq_retro_tab",
                                                              L"vq_retro_col",
                                                              L"vq_dim_tab",
                                                              L"vq_dim_col",
                                                              L"vq_stage_tab",
                                                              L"vq_stage_col",
                                                              L"vq_fact_tab",
                                                              L"vq_view_tab",
                                                              L"vq_ods_tab",
                                                              L"vq_agg_tab",
                                                              L"vq_normal_tab",
                                                              L"vq_source_mapping_tab",
                                                              L"vq_source_mapping_col",
                                                              L"vq_obj_pro_map",
                                                              L"vq_pro_gro_map",
                                                              L"vq_cube_tab",
                                                              L"vq_olap_dim",
                                                              L"vq_olap_mgp",
                                                              L"vq_olap_mgp_mea",
                                                              L"vq_olap_dim_att",
                                                              L"vq_olap_dim_att_src"};

// A text or a number as a row shows it; NULL as "<null>".
std::wstring LineageShown(const TextColumn& value)
{
    // NULL gets a visible marker, so a query that returns an empty text where NULL is expected
    // still fails the comparison.
    return value.IsNull() ? L"<null>" : Rdbms::ToWString(value);
}
// The overload lets the row formatters pass text and number columns alike, without choosing a
// converter for each field.
std::wstring LineageShown(const IntegerColumn& value)
{
    return value.IsNull() ? L"<null>" : std::to_wstring(value.Value());
}

// The bar goes in only once some text is there. {"a", "", "b"} gives "a||b", so an empty field
// inside a row keeps its place, while an empty first item leaves no leading bar.
std::wstring Joined(std::initializer_list<std::wstring> items)
{
    std::wstring text;
    for (const auto& item : items)
        text += (text.empty() ? L"" : L"|") + item;
    return text;
}

// Sorting the shown rows makes the check independent of the order in which the RDBMS returns them.
// Duplicates stay in, so a join that doubles a row still fails. The expected list must be sorted
// in the same way, with LineageSorted, when it holds more than one row.
template <typename Row, typename Show>
std::vector<std::wstring> SortedRows(const std::shared_ptr<IRowSet<Row>>& rows, Show show)
{
    auto shown = Collect(rows, show);
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Expected rows cannot simply be written in sorted order, because they contain keys assigned at
// run time and text order differs from number order: "10" sorts before "9". The parameter is a
// copy, so the caller's list keeps its order.
std::vector<std::wstring> LineageSorted(std::vector<std::wstring> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The same decimal text serves as a literal in the SQL statements and as a field in the expected
// rows.
std::wstring Key(std::int32_t key)
{
    return std::to_wstring(key);
}

// The stand repository of one form, emptied, with the writers the tests use.
class LineageRepository {
public:
    // Members are initialised in the order of their declaration, so repo has to stay declared
    // ahead of the writers, which are all created from its factory.
    explicit LineageRepository(const StandForm& form)
        : repo(form, kLineageTables),
          m_objects(repo.Factory().CreateObjObjectTable({})),
          m_columns(repo.Factory().CreateObjColumnsTable({})),
          m_connections(repo.Factory().CreateDbcConnectTable({})),
          m_mappings(repo.Factory().CreateSourceMappingTabTable({}))
    {}

    // A statement of the test's own; "$" stands for the schema prefix.
    void Run(const std::wstring& sql)
    {
        // Each "$" in the statement is replaced, including one inside a quoted value, so names
        // passed through here must not contain that character. "INSERT INTO $vq_load_tab" becomes
        // the form's prefix followed directly by vq_load_tab.
        std::wstring text;
        for (wchar_t c : sql)
            text += c == L'$' ? repo.prefix : std::wstring(1, c);
        repo.check.Execute(text);
    }

    // Returns the key that the table class assigned; header rows, columns and expected rows are
    // all built on it. The check is an EXPECT because the fatal ASSERT macros cannot be used in a
    // function that returns a value, so a failed insert is reported and the test runs on with that
    // key.
    std::int32_t Object(const std::wstring& name, std::int32_t type, std::int32_t targetKey = 0)
    {
        const std::int32_t key = m_objects->Insert(name, type, 0, 0, L"", L"Y", targetKey);
        EXPECT_GT(key, 0);
        return key;
    }

    // A column of an object's column table vq_<stem>_col.
    std::int32_t Column(const std::wstring& stem, const std::wstring& prefix, std::int32_t objKey,
                        const std::wstring& name, const std::wstring& sourceTable, const std::wstring& sourceColumn,
                        std::int32_t order)
    {
        // The stem picks the table and the prefix its column names, so the two must belong
        // together, as "load" with "lc" or "dim" with "dc". The returned column key is needed by
        // tests that later update the row or point a source mapping column at it.
        return m_columns->Insert(L"vq_" + stem + L"_col", prefix, objKey, name, name, L"varchar(20)", sourceTable,
                                 sourceColumn, order);
    }

    // Unlike object keys, connection keys are chosen by the test, so that the same number can be
    // given to the load tables and to the queries. Optional columns that are left out are expected
    // to read back as NULL.
    void Connection(std::int32_t key, const std::wstring& name, IDbcConnectTable::OptionalColumns columns = {})
    {
        m_connections->Insert(key, name, columns);
    }

    // Type, path, schema and the ".csv" ending are fixed, and the expected rows repeat them:
    // "Shared" comes back as F, /in, Shared.csv and sch. A missing script key is written as NULL,
    // not 0, and shows as "<null>". The name is quoted as an SQL literal because some tests use
    // names with an apostrophe.
    void LoadTable(std::int32_t key, const std::wstring& name, std::int32_t connectKey,
                   std::optional<std::int32_t> scriptKey = std::nullopt)
    {
        Run(L"INSERT INTO $vq_load_tab (lt_obj_key, lt_table_name, lt_connect_key, lt_type, lt_file_path, "
            L"lt_file_name, lt_script_key, lt_source_schema) VALUES (" +
            Key(key) + L", " + QuoteSqlString(name) + L", " + Key(connectKey) + L", 'F', '/in', " +
            QuoteSqlString(name + L".csv") + L", " + (scriptKey ? Key(*scriptKey) : L"NULL") + L", 'sch')");
    }

    // A retro table has no load type, file or script here, so the queries that also cover load
    // tables must fill those fields themselves. Its schema is 'rsch' instead of 'sch', which tells
    // in a result which of the two tables a row came from.
    void RetroTable(std::int32_t key, const std::wstring& name, std::int32_t connectKey)
    {
        Run(L"INSERT INTO $vq_retro_tab (rt_obj_key, rt_table_name, rt_source_connect_key, rt_source_schema) "
            L"VALUES (" +
            Key(key) + L", " + QuoteSqlString(name) + L", " + Key(connectKey) + L", 'rsch')");
    }

    // A header row of vq_<stem>_tab with its generation specification and
    // update procedure.
    void Header(const std::wstring& stem, const std::wstring& prefix, std::int32_t key, const std::wstring& name,
                const std::wstring& spec = L"", std::int32_t updateKey = 0)
    {
        // Stem and prefix form every name in the statement: "dim" and "dt" give vq_dim_tab with
        // dt_obj_key, dt_table_name, dt_gen_spec and dt_update_key. An update key of 0 refers to
        // no object, and the tests expect a NULL update name for it.
        Run(L"INSERT INTO $vq_" + stem + L"_tab (" + prefix + L"_obj_key, " + prefix + L"_table_name, " + prefix +
            L"_gen_spec, " + prefix + L"_update_key) VALUES (" + Key(key) + L", " + QuoteSqlString(name) + L", " +
            QuoteSqlString(spec) + L", " + Key(updateKey) + L")");
    }

    // The last argument is the first three characters of the name. substr stops at the end of a
    // shorter name, so "M1" is passed whole. The returned key links the mapping's columns to it.
    std::int32_t SourceMapping(std::int32_t parentKey, const std::wstring& name)
    {
        return m_mappings->InsertWithDefaults(parentKey, name, name.substr(0, 3));
    }

    // A parent column key of 0 ties the row to no column of the target object. That is enough for
    // queries about source tables, but the derived-column test needs a real key to get the target
    // column's name.
    void SourceMappingColumn(std::int32_t mappingKey, std::int32_t parentColumnKey, const std::wstring& sourceTable,
                             const std::wstring& sourceColumn)
    {
        Run(L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, smc_src_table, "
            L"smc_src_column) VALUES (" +
            Key(mappingKey) + L", " + Key(parentColumnKey) + L", " + QuoteSqlString(sourceTable) + L", " +
            QuoteSqlString(sourceColumn) + L")");
    }

    // The object in the project, and the project in the group.
    void InProject(std::int32_t objKey, std::int32_t projectKey, std::int32_t groupKey)
    {
        // The Insert calls take the containing side first, project before object and group before
        // project, which differs from this method's own parameter order. Only the two membership
        // rows are written, no rows for the project or group themselves.
        repo.Factory().CreateObjProMapTable({})->Insert(projectKey, objKey, std::nullopt, std::nullopt);
        repo.Factory().CreateProGroMapTable({})->Insert(groupKey, projectKey);
    }

    // Public because the tests create the query classes under test from its factory.
    StandRepository repo;

private:
    std::shared_ptr<IObjObjectTable> m_objects;
    std::shared_ptr<IObjColumnsTable> m_columns;
    std::shared_ptr<IDbcConnectTable> m_connections;
    std::shared_ptr<ISourceMappingTabTable> m_mappings;
};

// --- External sources and source connections --------------------------------------

std::wstring ExternalSourceShown(const GetExternalTableSourceRow& row)
{
    // The final field is the key of the object that reads the source, so two objects with the same
    // source table remain two different rows.
    return Joined({LineageShown(row.ext_name), LineageShown(row.load_type), LineageShown(row.file_path),
                   LineageShown(row.file_name), LineageShown(row.source_schema), LineageShown(row.script_key),
                   LineageShown(row.script_name), LineageShown(row.con_type), LineageShown(row.db_id),
                   LineageShown(row.odbc_source), LineageShown(row.con_name), LineageShown(row.dblink_id),
                   LineageShown(row.derived_obj_key)});
}

std::wstring ConnectionShown(const LandingTableConnectionInfoJoinRow& row)
{
    // Retro tables report through the same lt_ fields as load tables. Their source connection
    // appears as lt_connect_key and their schema as lt_source_schema.
    return Joined({LineageShown(row.lt_connect_key), LineageShown(row.lt_type), LineageShown(row.lt_file_path),
                   LineageShown(row.lt_file_name), LineageShown(row.lt_script_key), LineageShown(row.lt_source_schema),
                   LineageShown(row.dc_type), LineageShown(row.dc_database_id), LineageShown(row.dc_odbc_source),
                   LineageShown(row.dc_name)});
}

// Three connections take different roles: 201 is an ordinary source, 202 stands for the warehouse
// and 203 belongs to a target. The last argument of GetSources names the connection whose tables
// are left out, and the test changes it to see rows come and go.
TEST(LineageStand, ExternalSourcesAndSourceConnectionsOfLandingTables)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        LineageRepository r(form);
        // All four optional fields get distinct values, so a query that mixes up two of them shows
        // it in the row.
        IDbcConnectTable::OptionalColumns source;
        source.dc_type = L"O";
        source.dc_database_id = L"srcdb";
        source.dc_odbc_source = L"SRCDSN";
        source.dc_dblink_id = L"lnk";
        r.Connection(201, L"Src", source);
        r.Connection(202, L"Warehouse");
        r.Connection(203, L"Target connection");
        // The target row is what sets 203 apart. Its load table must stay out of every result
        // below, even though no call names 203 as the excluded connection.
        r.repo.Factory().CreateDbcTargetTable({})->Insert(203, L"Target", {});

        const std::int32_t script = r.Object(L"load script", 3);
        // The apostrophe makes a lookup by name fail if the query does not quote its argument
        // properly.
        const std::int32_t load = r.Object(L"O'Load", 8);
        const std::int32_t viaWarehouse = r.Object(L"Via warehouse", 8);
        const std::int32_t viaTarget = r.Object(L"Via target", 8);
        const std::int32_t shared = r.Object(L"Shared", 8);
        const std::int32_t copy = r.Object(L"Retro'Copy", 22);
        // This name differs from "Shared" only in case and belongs to a retro object, so one
        // lookup by name has to find a load table and a retro table together.
        const std::int32_t retro = r.Object(L"SHARED", 21);
        r.LoadTable(load, L"O'Load", 201, script);
        r.LoadTable(viaWarehouse, L"Via warehouse", 202);
        r.LoadTable(viaTarget, L"Via target", 203);
        r.LoadTable(shared, L"Shared", 201);
        r.RetroTable(copy, L"Retro'Copy", 201);
        r.RetroTable(retro, L"SHARED", 201);
        // Two columns from one source give one row.
        r.Column(L"load", L"lc", load, L"c1", L"src_a", L"x", 1);
        // The source table is the same as for c1 and only the column differs, which is how the
        // test checks that sources are reported per table and not per column.
        r.Column(L"load", L"lc", load, L"c2", L"src_a", L"y", 2);
        r.Column(L"load", L"lc", viaWarehouse, L"c1", L"src_w", L"x", 1);
        r.Column(L"load", L"lc", viaTarget, L"c1", L"src_t", L"x", 1);
        r.Column(L"load", L"lc", shared, L"c1", L"src_s", L"x", 1);
        r.Column(L"retro", L"rc", copy, L"c1", L"src_r", L"x", 1);
        r.Column(L"retro", L"rc", retro, L"c1", L"src_rs", L"x", 1);

        auto sources = r.repo.Factory().CreateGetExternalTableSources({});
        // This is the part of the expected row that comes from connection 201. It ends with a bar
        // so that the reading object's key can follow directly.
        const std::wstring viaSrc = L"O|srcdb|SRCDSN|Src|lnk|";
        // With 202 excluded, only load tables on 201 remain: the "Via warehouse" table drops out
        // by the argument and the "Via target" table by its target row.
        EXPECT_EQ(SortedRows(sources->GetSources(0, 8, 202), ExternalSourceShown),
                  LineageSorted({L"src_a|F|/in|O'Load.csv|sch|" + Key(script) + L"|load script|" + viaSrc + Key(load),
                                 L"src_s|F|/in|Shared.csv|sch|<null>|<null>|" + viaSrc + Key(shared)}));
        // An object key narrows the result to that object. The number of rows is enough here,
        // since the row's content was compared just above.
        EXPECT_EQ(SortedRows(sources->GetSources(load, 8, 202), ExternalSourceShown).size(), 1u);
        // Now the source connection is the excluded one; the warehouse's
        // table comes in, the target's never.
        EXPECT_EQ(SortedRows(sources->GetSources(0, 8, 201), ExternalSourceShown),
                  std::vector<std::wstring>{L"src_w|F|/in|Via warehouse.csv|sch|<null>|<null>|<null>|<null>|<null>|"
                                            L"Warehouse|<null>|" +
                                            Key(viaWarehouse)});
        // Asking for type 22 is expected to return the type 21 object as well; both have their
        // headers in vq_retro_tab. The script key reads 0 here, where a load table without a
        // script reads NULL.
        EXPECT_EQ(SortedRows(sources->GetSources(0, 22, 202), ExternalSourceShown),
                  LineageSorted({L"src_r|<null>|<null>|<null>|rsch|0|<null>|" + viaSrc + Key(copy),
                                 L"src_rs|<null>|<null>|<null>|rsch|0|<null>|" + viaSrc + Key(retro)}));
        // The copy's only source connection is 201, the one excluded here, so nothing is left.
        EXPECT_TRUE(sources->GetSources(copy, 21, 201)->WasEmpty());

        auto connections = r.repo.Factory().CreateLandingTableConnectionInfoJoin({});
        const std::wstring srcConnection = L"O|srcdb|SRCDSN|Src";
        // The argument differs in case from the stored name, so the lookup must ignore case as
        // well as cope with the apostrophe.
        EXPECT_EQ(SortedRows(connections->GetByTableName(L"o'LOAD"), ConnectionShown),
                  std::vector<std::wstring>{L"201|F|/in|O'Load.csv|" + Key(script) + L"|sch|" + srcConnection});
        EXPECT_EQ(SortedRows(connections->GetByTableName(L"retro'copy"), ConnectionShown),
                  std::vector<std::wstring>{L"201|<null>|<null>|<null>|0|rsch|" + srcConnection});
        // Both kinds of table answer to this name, and each must give its own row: the retro row
        // with schema rsch and the load row with its file fields.
        EXPECT_EQ(SortedRows(connections->GetByTableName(L"shared"), ConnectionShown),
                  LineageSorted({L"201|<null>|<null>|<null>|0|rsch|" + srcConnection,
                                 L"201|F|/in|Shared.csv|<null>|sch|" + srcConnection}));
        EXPECT_EQ(SortedRows(connections->GetByObjectKey(copy), ConnectionShown),
                  std::vector<std::wstring>{L"201|<null>|<null>|<null>|0|rsch|" + srcConnection});
        // The script is an object without a load or retro header, so it has no connection to
        // report.
        EXPECT_TRUE(connections->GetByObjectKey(script)->WasEmpty());
    }
}

// --- Sources of objects ------------------------------------------------------------

std::wstring TableSourceShown(const GetTableSourcesRow& row)
{
    return Joined({LineageShown(row.table_name), LineageShown(row.obj_type), LineageShown(row.update_name),
                   LineageShown(row.derived_obj_key)});
}

// ListSources takes the object type, an object key, a group, a project, a connection and a flag
// for join sources. Zero leaves key, group or project open. The group comes before the project,
// the reverse of InProject, so 601 goes in third place and 502 in fourth.
TEST(LineageStand, SourcesOfObjectsNarrowedByKeyProjectAndGroup)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        LineageRepository r(form);
        const std::int32_t orders = r.Object(L"Orders", 8);
        const std::int32_t customers = r.Object(L"Customers", 8);
        const std::int32_t update = r.Object(L"update_dim", 1);
        const std::int32_t dim1 = r.Object(L"Dim1", 6);
        const std::int32_t dim2 = r.Object(L"Dim2", 6);
        const std::int32_t dim3 = r.Object(L"Dim3", 6);
        r.Header(L"dim", L"dt", dim1, L"Dim1", L"", update);
        r.Header(L"dim", L"dt", dim2, L"Dim2");
        r.Header(L"dim", L"dt", dim3, L"Dim3", L"", update);
        // The source is written in lower case while the object is "Orders". The expected row shows
        // the object's spelling, so names are matched without regard to case and the text is taken
        // from the object.
        r.Column(L"dim", L"dc", dim1, L"o_id", L"orders", L"id", 1);
        const std::int32_t joinColumn = r.Column(L"dim", L"dc", dim1, L"c_id", L"Customers", L"id", 2);
        // The flag is set afterwards because Column has no parameter for it. It marks Customers as
        // a join source of Dim1, which is the row that disappears when the last argument of
        // ListSources is false.
        r.Run(L"UPDATE $vq_dim_col SET dc_join_flag = 'y' WHERE dc_col_key = " + Key(joinColumn));
        r.Column(L"dim", L"dc", dim2, L"o_id", L"Orders", L"id", 1);
        // Dim3 reports its source mapping in place of its own column.
        r.Column(L"dim", L"dc", dim3, L"c_id", L"Customers", L"id", 1);
        const std::int32_t mapping = r.SourceMapping(dim3, L"Dim3 from orders");
        r.SourceMappingColumn(mapping, 0, L"Orders", L"id");
        // The lower-case name matters for the exact comparison further down, where it must not
        // find the object "Customers".
        r.SourceMappingColumn(mapping, 0, L"customers", L"id");
        r.InProject(orders, 501, 601);
        r.InProject(customers, 502, 602);

        auto sources = r.repo.Factory().CreateGetTableSources({});
        // A source mapping is reported under type 69, with the update procedure and key of its
        // parent object. Its two source columns still give a single row.
        const std::wstring mappingRow = L"Dim3 from orders|69|update_dim|" + Key(dim3);
        const std::wstring ordersDim1 = L"Orders|8|update_dim|" + Key(dim1);
        const std::wstring customersDim1 = L"Customers|8|update_dim|" + Key(dim1);
        const std::wstring ordersDim2 = L"Orders|8|<null>|" + Key(dim2);
        EXPECT_EQ(SortedRows(sources->ListSources(6, 0, 0, 0, -1, true), TableSourceShown),
                  LineageSorted({ordersDim1, customersDim1, ordersDim2, mappingRow}));
        // Without join sources only the flagged Customers row of Dim1 goes away; Orders and the
        // mapping stay.
        EXPECT_EQ(SortedRows(sources->ListSources(6, 0, 0, 0, -1, false), TableSourceShown),
                  LineageSorted({ordersDim1, ordersDim2, mappingRow}));
        // Dim2 has no update procedure, so this row also shows that a missing one does not drop
        // the source.
        EXPECT_EQ(SortedRows(sources->ListSources(6, dim2, 0, 0, -1, true), TableSourceShown),
                  std::vector<std::wstring>{ordersDim2});
        EXPECT_EQ(SortedRows(sources->ListSources(6, dim3, 0, 0, -1, true), TableSourceShown),
                  std::vector<std::wstring>{mappingRow});
        // The project and group narrow the sources; the source mappings'
        // part knows neither.
        EXPECT_EQ(SortedRows(sources->ListSources(6, 0, 601, 0, -1, true), TableSourceShown),
                  LineageSorted({ordersDim1, ordersDim2, mappingRow}));
        // Project 502 contains only Customers, so both Orders rows vanish although the dimensions
        // themselves are in no project at all.
        EXPECT_EQ(SortedRows(sources->ListSources(6, 0, 0, 502, -1, true), TableSourceShown),
                  LineageSorted({customersDim1, mappingRow}));
        // No project was put into group 603, so every object source is filtered out and only the
        // mapping row is left.
        EXPECT_EQ(SortedRows(sources->ListSources(6, 0, 603, 0, -1, true), TableSourceShown),
                  std::vector<std::wstring>{mappingRow});

        // The mapping's own sources compare names exactly.
        EXPECT_EQ(SortedRows(sources->ListSourceMappingSources(mapping), TableSourceShown),
                  std::vector<std::wstring>{L"Orders|8|<null>|" + Key(mapping)});

        // Load tables through the warehouse connection; cube and OLAP headers.
        r.Connection(701, L"Warehouse");
        r.Connection(702, L"Elsewhere");
        const std::int32_t viaWarehouse = r.Object(L"LoadW", 8);
        const std::int32_t elsewhere = r.Object(L"LoadE", 8);
        r.LoadTable(viaWarehouse, L"LoadW", 701);
        r.LoadTable(elsewhere, L"LoadE", 702);
        r.Column(L"load", L"lc", viaWarehouse, L"c", L"CUSTOMERS", L"id", 1);
        r.Column(L"load", L"lc", elsewhere, L"c", L"Customers", L"id", 1);
        EXPECT_EQ(SortedRows(sources->ListSources(8, 0, 0, 0, 701, true), TableSourceShown),
                  std::vector<std::wstring>{L"Customers|8|<null>|" + Key(viaWarehouse)});
        const std::int32_t cube = r.Object(L"Cube", 15);
        const std::int32_t olapDimension = r.Object(L"OlapDim", 24);
        // A cube names its source in the header row, so no column rows are needed for it to have
        // one.
        r.Run(L"INSERT INTO $vq_cube_tab (ct_obj_key, ct_fact_table) VALUES (" + Key(cube) + L", 'ORDERS')");
        r.Run(L"INSERT INTO $vq_olap_dim (od_obj_key, od_source_table) VALUES (" + Key(olapDimension) +
              L", 'customers')");
        EXPECT_EQ(SortedRows(sources->ListSources(15, 0, 0, 0, -1, false), TableSourceShown),
                  std::vector<std::wstring>{L"Orders|8|<null>|" + Key(cube)});
        // The expected update name is a fixed text for OLAP dimensions; no update procedure was
        // written for this object.
        EXPECT_EQ(SortedRows(sources->ListSources(24, olapDimension, 0, 0, -1, false), TableSourceShown),
                  std::vector<std::wstring>{L"Customers|8|OLAP Process|" + Key(olapDimension)});
    }
}

// --- Derived columns ---------------------------------------------------------------

std::wstring DerivedShown(const GetDerivedKeyAndColumnRow& row)
{
    // The source key and name are filled only when the column is derived through a source mapping.
    // Source table and column appear in their stored spelling, not in that of the search.
    return Joined({LineageShown(row.table_name), LineageShown(row.col_name), LineageShown(row.source_key),
                   LineageShown(row.source_name), LineageShown(row.src_table), LineageShown(row.src_column)});
}

// One source column, Src.id, is reached in several ways: directly, through a merge build and
// through a source mapping. Next to each stands an object that comes close but must not be found.
TEST(LineageStand, ColumnsDerivedFromASourceColumn)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        LineageRepository r(form);
        r.Connection(801, L"Warehouse");
        r.Connection(802, L"Elsewhere");
        // A load table named like its source is no derived object.
        const std::int32_t loadSrc = r.Object(L"Src", 8);
        r.LoadTable(loadSrc, L"Src", 801);
        // The source "src" equals the table's own name apart from case, so the rule against
        // self-named load tables has to ignore case too.
        r.Column(L"load", L"lc", loadSrc, L"id", L"src", L"ID", 1);
        const std::int32_t load = r.Object(L"LoadA", 8);
        r.LoadTable(load, L"LoadA", 801);
        r.Column(L"load", L"lc", load, L"a_id", L"SRC", L"id", 1);
        const std::int32_t elsewhere = r.Object(L"LoadOther", 8);
        r.LoadTable(elsewhere, L"LoadOther", 802);
        // LoadOther reads the right column but through connection 802, so it stays out while the
        // search passes 801 and comes in when 802 is passed.
        r.Column(L"load", L"lc", elsewhere, L"o_id", L"Src", L"id", 1);

        // Stage tables: a merge build counts a column bearing the source
        // column's name, whatever its own source column.
        const auto stage = [&](const std::wstring& name, const std::wstring& spec) {
            // The column is called id but has "other" as its source column, so a stage table can
            // match a search for id only by the merge rule.
            const std::int32_t key = r.Object(name, 7);
            r.Header(L"stage", L"st", key, name, spec);
            r.Column(L"stage", L"sc", key, L"id", L"Src", L"other", 1);
        };
        // The first specification has mixed case and text on both sides of the setting, so it must
        // be found anywhere in the text and in any case. Whether 5 or 2 counts as a merge depends
        // on the RDBMS form, and 1 never does.
        stage(L"StgMerge", L"x;SBTYPE=Merge;");
        stage(L"StgFive", L"sbtype=5");
        stage(L"StgTwo", L"sbtype=2");
        stage(L"StgPlain", L"sbtype=1");

        const std::int32_t dimension = r.Object(L"DimD", 6);
        r.Column(L"dim", L"dc", dimension, L"cust_id", L"src", L"Id", 1);
        r.InProject(dimension, 901, 902);
        const std::int32_t mapped = r.Object(L"DimSm", 6);
        // The column's own source is unrelated, so DimSm can be found only through the mapping
        // column, which points back to this column by its key and so yields the name m_id.
        const std::int32_t mappedColumn = r.Column(L"dim", L"dc", mapped, L"m_id", L"elsewhere", L"x", 1);
        const std::int32_t mapping = r.SourceMapping(mapped, L"DimSm from src");
        r.SourceMappingColumn(mapping, mappedColumn, L"Src", L"id");

        auto derived = r.repo.Factory().CreateGetDerivedKeyAndColumn({});
        // Two NULL fields stand where a mapping's key and name would be, for columns that name
        // their source themselves.
        const std::wstring direct = L"|<null>|<null>|";
        // Teradata expects the stage table with sbtype 2 and the other forms the one with 5, so
        // each form also proves that the other number is not taken. The merge rows show id as
        // source column, not the stored "other".
        const std::vector<std::wstring> expected = LineageSorted({
            L"LoadA|a_id" + direct + L"SRC|id",
            L"StgMerge|id" + direct + L"Src|id",
            form.teradata ? L"StgTwo|id" + direct + L"Src|id" : L"StgFive|id" + direct + L"Src|id",
            L"DimD|cust_id" + direct + L"src|Id",
            L"DimSm|m_id|" + Key(mapping) + L"|DimSm from src|Src|id",
        });
        // The search spelling differs from most of the stored ones, which shows that both table
        // and column are compared without regard to case.
        EXPECT_EQ(SortedRows(derived->GetDerivedColumns(L"sRC", L"ID", 801, 0, 0), DerivedShown), expected);
        // Only DimD is in group 902. The mapping row of DimSm goes away as well, unlike in
        // ListSources, where mapping rows ignore project and group.
        EXPECT_EQ(SortedRows(derived->GetDerivedColumns(L"Src", L"id", 801, 902, 0), DerivedShown),
                  std::vector<std::wstring>{L"DimD|cust_id" + direct + L"src|Id"});
        EXPECT_EQ(SortedRows(derived->GetDerivedColumns(L"Src", L"id", 801, 0, 901), DerivedShown),
                  std::vector<std::wstring>{L"DimD|cust_id" + direct + L"src|Id"});
        // The source table exists but no column derives from this name, so the column has to
        // narrow the result too.
        EXPECT_TRUE(derived->GetDerivedColumns(L"Src", L"nothing", 801, 0, 0)->WasEmpty());
        // No source table: every derived column of every kind, the load
        // table named like its source still left out.
        const auto all = SortedRows(derived->GetDerivedColumns(L"", L"", 802, 0, 0), DerivedShown);
        // With 802 as the connection, the load table that was left out before must now appear.
        // Single rows are looked up because the open search also returns columns outside this
        // test's main cases.
        EXPECT_NE(std::find(all.begin(), all.end(), L"LoadOther|o_id" + direct + L"Src|id"), all.end());
        EXPECT_NE(std::find(all.begin(), all.end(), L"DimD|cust_id" + direct + L"src|Id"), all.end());
        // Rows begin with the table name, and the bar in the prefix limits the count to the table
        // called exactly Src.
        EXPECT_EQ(
            std::count_if(all.begin(), all.end(), [](const std::wstring& row) { return row.starts_with(L"Src|"); }), 0);
    }
}

// --- Auto-add joins ------------------------------------------------------------------

TEST(LineageStand, AutoAddJoinsMatchBothSpellingsOnly)
{
    // Seven kinds of object each carry a generation specification, and only those containing
    // "autoadd" or "auto_add" may be returned. The others come close enough to expose a pattern
    // that is too loose.
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        LineageRepository r(form);
        const std::int32_t update = r.Object(L"update_stage", 1);
        // The object comes first because its key goes into the header row. The key is returned for
        // use in the expected rows; objects that must not be found need none.
        const auto object = [&](const std::wstring& stem, const std::wstring& prefix, std::int32_t type,
                                const std::wstring& name, const std::wstring& spec, std::int32_t updateKey = 0) {
            const std::int32_t key = r.Object(name, type);
            r.Header(stem, prefix, key, name, spec, updateKey);
            return key;
        };
        const std::int32_t stage = object(L"stage", L"st", 7, L"Stg", L"a;autoadd;b", update);
        const std::int32_t dimension = object(L"dim", L"dt", 6, L"Dim", L"join auto_add");
        // In an SQL LIKE pattern an unescaped underscore matches any single character, so a search
        // for "auto_add" would also take "autoXadd". This object and the view with "auto-add"
        // catch that.
        object(L"fact", L"ft", 5, L"Fact", L"autoXadd");
        object(L"view", L"vt", 18, L"View", L"auto-add");
        object(L"agg", L"at", 9, L"Agg", L"none");
        const std::int32_t ods = object(L"ods", L"ot", 26, L"Ods", L"autoadd");
        const std::int32_t normal = object(L"normal", L"nt", 27, L"Normal", L"x auto_add y");
        // Only Ods gets a project and a group, so either filter must reduce the four matches to
        // this one.
        r.InProject(ods, 950, 951);

        auto joins = r.repo.Factory().CreateCollectAutoAddJoins({});
        const auto shown = [](const CollectAutoAddJoinsRow& row) {
            return Joined({LineageShown(row.obj_key), LineageShown(row.obj_type), LineageShown(row.obj_name),
                           LineageShown(row.gen_spec), LineageShown(row.update_name)});
        };
        const std::vector<std::wstring> expected = LineageSorted({
            Key(stage) + L"|7|Stg|a;autoadd;b|update_stage",
            Key(dimension) + L"|6|Dim|join auto_add|<null>",
            Key(ods) + L"|26|Ods|autoadd|<null>",
            Key(normal) + L"|27|Normal|x auto_add y|<null>",
        });
        EXPECT_EQ(SortedRows(joins->Collect(0, 0), shown), expected);
        // The group is the first argument and the project the second: 951 is the group given to
        // InProject and 950 the project.
        EXPECT_EQ(SortedRows(joins->Collect(951, 0), shown),
                  std::vector<std::wstring>{Key(ods) + L"|26|Ods|autoadd|<null>"});
        EXPECT_EQ(SortedRows(joins->Collect(0, 950), shown),
                  std::vector<std::wstring>{Key(ods) + L"|26|Ods|autoadd|<null>"});
        // Project 952 has no members. An unknown project must give nothing and must not be treated
        // like 0, which means no filter.
        EXPECT_TRUE(joins->Collect(0, 952)->WasEmpty());
    }
}

// --- Source column, source tables and columns -------------------------------------------

std::wstring SourceColumnShown(const GetSourceColumnRow& row)
{
    // The fields come from different tables depending on the object type, so each kind leaves some
    // of them without a value. The expected rows below show which come back as -1, NULL or empty
    // text.
    return Joined({LineageShown(row.src_table), LineageShown(row.src_column), LineageShown(row.transform_code),
                   LineageShown(row.connect_key), LineageShown(row.smt_table_name), LineageShown(row.oo_type_key),
                   LineageShown(row.lt_type)});
}

// The rows are not sorted here, so the comparisons that use this function also check the order in
// which the query returns the columns.
std::vector<std::wstring> ColumnNames(const std::shared_ptr<IRowSet<GetColumnsRow>>& rows)
{
    return Collect(rows, [](const GetColumnsRow& row) { return LineageShown(row.col_name); });
}

// The test builds up one repository step by step, and later checks rely on earlier rows. The
// result for Dim'Q changes once its mappings exist, and M2 is found by name only after it has been
// given a column.
TEST(LineageStand, SourceColumnsTablesAndColumnsResolve)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        LineageRepository r(form);
        const std::int32_t source = r.Object(L"Src'Tab", 8);
        const std::int32_t dimension = r.Object(L"Dim'Q", 6);
        r.Header(L"dim", L"dt", dimension, L"Dim'Q");
        // This source names no existing object, so it must add nothing when the source tables are
        // resolved below.
        r.Column(L"dim", L"dc", dimension, L"col0", L"other", L"x", 1);
        const std::int32_t quoted = r.Column(L"dim", L"dc", dimension, L"Col'1", L"SRC'TAB", L"id", 2);
        r.Run(L"UPDATE $vq_dim_col SET dc_transform_code = 'upper(x)' WHERE dc_col_key = " + Key(quoted));

        auto columns = r.repo.Factory().CreateGetSourceColumnJoin({});
        // Before any mapping exists, the column still gives one row, with NULL as mapping name.
        // The number 6 is the dimension's type, and -1 stands in place of a connection key.
        EXPECT_EQ(SortedRows(columns->GetSourceColumn(6, L"dim'q", L"COL'1"), SourceColumnShown),
                  std::vector<std::wstring>{L"SRC'TAB|id|upper(x)|-1|<null>|6|<null>"});
        r.SourceMapping(dimension, L"M1");
        const std::int32_t second = r.SourceMapping(dimension, L"M2");
        // Each mapping of the parent object gives its own row, so the same column now comes back
        // twice, differing only in M1 and M2.
        EXPECT_EQ(SortedRows(columns->GetSourceColumn(6, L"Dim'Q", L"Col'1"), SourceColumnShown),
                  LineageSorted({L"SRC'TAB|id|upper(x)|-1|M1|6|<null>", L"SRC'TAB|id|upper(x)|-1|M2|6|<null>"}));
        EXPECT_TRUE(columns->GetSourceColumn(6, L"Dim'Q", L"missing")->WasEmpty());

        r.Connection(801, L"Src connection");
        const std::int32_t load = r.Object(L"LoadT", 8);
        r.LoadTable(load, L"LoadT", 801);
        r.Column(L"load", L"lc", load, L"lcol", L"Src'Tab", L"id", 1);
        // A load column also reports its connection and load type. The mapping name is an empty
        // text here, and how that reads back depends on the RDBMS form, so the expected text is
        // taken from the form.
        EXPECT_EQ(SortedRows(columns->GetSourceColumn(8, L"loadt", L"LCOL"), SourceColumnShown),
                  std::vector<std::wstring>{L"Src'Tab|id|<null>|801|" + form.EmptyTextShown() + L"|-1|F"});

        // The row belongs to M2 only, so type 69 with the name "m2" finds it by its source column
        // name, again in any case.
        r.SourceMappingColumn(second, quoted, L"Src'Tab", L"Id");
        EXPECT_EQ(SortedRows(columns->GetSourceColumn(69, L"m2", L"ID"), SourceColumnShown),
                  std::vector<std::wstring>{L"Src'Tab|Id|<null>|-1|" + form.EmptyTextShown() + L"|-1|<null>"});

        const std::int32_t cube = r.Object(L"CubeQ", 23);
        r.Run(L"INSERT INTO $vq_olap_mgp (om_obj_key, om_source_table) VALUES (" + Key(cube) + L", 'Sales')");
        // The measures are inserted with Amount first but ordered second, so the column list below
        // can tell the stored order from the insertion order.
        r.Run(L"INSERT INTO $vq_olap_mgp_mea (omm_obj_key, omm_name, omm_order, omm_source_column) VALUES (" +
              Key(cube) + L", 'Amount', 2, 'amt'), (" + Key(cube) + L", 'Count', 1, 'cnt')");
        EXPECT_EQ(SortedRows(columns->GetSourceColumn(23, L"cubeq", L"AMOUNT"), SourceColumnShown),
                  std::vector<std::wstring>{L"Sales|amt|" + form.EmptyTextShown() + L"|-1|" + form.EmptyTextShown() +
                                            L"|-1|<null>"});
        const std::int32_t olapDimension = r.Object(L"OlapQ", 24);
        // The attribute does not hold its source itself; its key 77 must equal odas_src_key in the
        // next row, or there is no source column to resolve.
        r.Run(L"INSERT INTO $vq_olap_dim_att (oda_obj_key, oda_att_name, oda_order, oda_name_column_key) VALUES (" +
              Key(olapDimension) + L", 'Region', 1, 77)");
        r.Run(
            L"INSERT INTO $vq_olap_dim_att_src (odas_src_key, odas_obj_key, odas_table, odas_column, odas_order) "
            L"VALUES (77, " +
            Key(olapDimension) + L", 'Geo', 'region', 1)");
        EXPECT_EQ(SortedRows(columns->GetSourceColumn(24, L"olapq", L"region"), SourceColumnShown),
                  std::vector<std::wstring>{L"Geo|region|" + form.EmptyTextShown() + L"|-1|" + form.EmptyTextShown() +
                                            L"|-1|<null>"});

        auto tables = r.repo.Factory().CreateGetSourceTableJoin({});
        // The dimension has two source tables, but only "SRC'TAB" matches an object, and it does
        // so without regard to case. The result is that object's key with its type 8.
        EXPECT_EQ(Collect(tables->GetSourceTables(dimension, 6),
                          [](const GetSourceTableRow& row) {
                              return Joined({LineageShown(row.oo_obj_key), LineageShown(row.oo_type_key)});
                          }),
                  std::vector<std::wstring>{Key(source) + L"|8"});
        // LoadT does have a source column, but it is of type 8 and not 7, so key and type must
        // both fit.
        EXPECT_TRUE(tables->GetSourceTables(load, 7)->WasEmpty());

        auto names = r.repo.Factory().CreateGetColumnsJoin({});
        // col0 has order 1 and Col'1 order 2, and the list must follow these numbers.
        EXPECT_EQ(ColumnNames(names->GetColumns(6, L"DIM'Q")), (std::vector<std::wstring>{L"col0", L"Col'1"}));
        EXPECT_EQ(ColumnNames(names->GetColumns(8, L"loadT")), std::vector<std::wstring>{L"lcol"});
        // Count has order 1 and Amount order 2, so Count comes first although it was inserted
        // last.
        EXPECT_EQ(ColumnNames(names->GetColumns(23, L"CUBEQ")), (std::vector<std::wstring>{L"Count", L"Amount"}));
        EXPECT_EQ(ColumnNames(names->GetColumns(24, L"OlapQ")), std::vector<std::wstring>{L"Region"});
        // For a source mapping, the listed column name is the source column of its mapping row.
        EXPECT_EQ(ColumnNames(names->GetColumns(69, L"m2")), std::vector<std::wstring>{L"Id"});
        EXPECT_TRUE(names->GetColumns(6, L"none")->WasEmpty());
    }
}

}  // namespace
}  // namespace Orvalin::Dao
