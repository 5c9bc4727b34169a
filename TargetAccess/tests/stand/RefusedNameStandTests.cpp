// Names and data types from repository rows that the target operations
// paste into DDL: an index's name and columns, a view's source tables and
// columns and a column's data type, each set to a text that would end the
// statement and drop a table, through the real operations of every RDBMS
// on recorded data sources and, as ParAccel and Greenplum, on a PostgreSQL
// database of its own. Each is refused by its field before any statement
// is built, and a view over a refused view is not sent either.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;

class RefusedNames : public Testing::TargetStand {
protected:
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Fact table 500, sales.orders, with index 7 on its first column, and
    // view 800, sales.v_sales, over that column; fact table 501,
    // sales.returns, for its columns' data types (a table refused for one
    // stays refused for the run, and the index on 500 with it).
    static void AddObjects()
    {
        AddTable(500, L"orders");
        AddTable(501, L"returns");
        AddIndex(500, 7, L"orders_ix");
        AddView(800, L"v_sales", L"orders", L"id");
    }

    static void AddTable(int key, const std::wstring& name)
    {
        const std::wstring k = std::to_wstring(key);
        Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_type_ind, ft_table_name) VALUES (" + k + L", 'D', '" + name +
            L"')");
        Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_order) VALUES (" + k +
            L", " + k + L"1, 'id', 'integer', 1), (" + k + L", " + k + L"2, 'name', 'varchar(10)', 2)");
    }

    static void AddIndex(int tableKey, int key, const std::wstring& name)
    {
        Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active) VALUES (" +
            std::to_wstring(tableKey) + L", " + std::to_wstring(key) + L", '" + name + L"', 'Y')");
        Put(L"INSERT INTO $vq_index_col (ic_index_key, ic_column_no, ic_column) VALUES (" + std::to_wstring(key) +
            L", 1, 'id')");
    }

    static void AddView(int key, const std::wstring& name, const std::wstring& table, const std::wstring& column)
    {
        Put(L"INSERT INTO $vq_view_tab (vt_obj_key, vt_table_name) VALUES (" + std::to_wstring(key) + L", '" + name +
            L"')");
        Put(L"INSERT INTO $vq_view_col (vc_obj_key, vc_col_key, vc_col_name, vc_order, vc_src_table, vc_src_column) "
            L"VALUES (" +
            std::to_wstring(key) + L", " + std::to_wstring(key * 10) + L", 'c1', 1, " + QuoteSqlString(table) + L", " +
            QuoteSqlString(column) + L")");
    }

    static structVqlObject Table(int connectionKey, int databaseType, int key = 500, const CString& name = L"orders")
    {
        structVqlObject table;
        table.objKey = key;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.connectionKey = connectionKey;
        table.dbType = databaseType;
        table.name = name;
        table.schema = L"sales";
        table.qualifiedName = L"sales." + name;
        table.secondQualifiedName = table.qualifiedName;
        table.schemaQualifiedName = table.qualifiedName;
        table.terminator = databaseType == 5 ? L"" : L";";
        return table;
    }

    static structVqlObject View(int key, const CString& name, int connectionKey, int databaseType)
    {
        structVqlObject view = Table(connectionKey, databaseType);
        view.objKey = key;
        view.objType = 18;
        view.isView = true;
        view.typeName = L"View";
        view.name = name;
        view.qualifiedName = L"sales." + name;
        view.secondQualifiedName = view.qualifiedName;
        view.schemaQualifiedName = view.qualifiedName;
        return view;
    }
};

enum class Operation { Index, View, Table };

// One field of a repository row that reaches the DDL, the update that sets
// it (%V the value) and the one that puts it back; and a text of its own
// that, pasted in, would give the PostgreSQL server three statements it
// runs, the second dropping the table v (empty: none).
struct HostileField {
    const wchar_t* field;
    Operation operation;
    const wchar_t* set;
    const wchar_t* restore;
    const wchar_t* dropping;
};

const HostileField kFields[] = {
    {L"ih_index_name", Operation::Index, L"vq_index_header SET ih_index_name = %V WHERE ih_index_key = 7",
     L"vq_index_header SET ih_index_name = 'orders_ix' WHERE ih_index_key = 7",
     L"x ON sales.orders (id); DROP TABLE v; CREATE INDEX z"},
    {L"ic_column", Operation::Index, L"vq_index_col SET ic_column = %V WHERE ic_index_key = 7",
     L"vq_index_col SET ic_column = 'id' WHERE ic_index_key = 7",
     L"id); DROP TABLE v; CREATE INDEX z ON sales.orders (id"},
    {L"vc_src_table", Operation::View, L"vq_view_col SET vc_src_table = %V WHERE vc_obj_key = 800",
     L"vq_view_col SET vc_src_table = 'orders' WHERE vc_obj_key = 800", L""},
    {L"vc_src_column", Operation::View, L"vq_view_col SET vc_src_column = %V WHERE vc_obj_key = 800",
     L"vq_view_col SET vc_src_column = 'id' WHERE vc_obj_key = 800",
     L"id FROM sales.orders; DROP TABLE v; SELECT orders.id"},
    {L"fc_data_type", Operation::Table, L"vq_fact_col SET fc_data_type = %V WHERE fc_col_key = 5012",
     L"vq_fact_col SET fc_data_type = 'varchar(10)' WHERE fc_col_key = 5012",
     L"int); DROP TABLE v; CREATE TABLE y (c int"},
};

const std::wstring kPayloads[] = {L"x;DROP TABLE v", L"x) DROP TABLE v CREATE TABLE y (c int"};

// The refusal of the field's value on a target of the RDBMS.
std::wstring Refusal(const HostileField& field, int databaseType, const std::wstring& value)
{
    const std::wstring rdbms = TargetTypeToString(static_cast<RdbmsType>(databaseType)).value_or(L"?");
    const std::wstring quoted = L", \"" + value + L"\", is not one " + rdbms;
    const std::wstring name = field.field;
    if (name == L"ih_index_name")
        return L"The index (key 7) of the table orders is not sent to its target: its name (ih_index_name), on the "
               L"target of the table sales.orders" +
               quoted + L" name.";
    if (name == L"ic_column")
        return L"The index (key 7) of the table orders is not sent to its target: its column 1 (ic_column), on the "
               L"target of the table sales.orders" +
               quoted + L" name.";
    if (name == L"fc_data_type")
        return L"The object returns is not sent to its target: the data type (fc_data_type) of its column 2" + quoted +
               L" data type.";
    return L"The object v_sales is not sent to its target: the source " +
           std::wstring(name == L"vc_src_table" ? L"table" : L"column") + L" (" + name + L") of its column 1" + quoted +
           L" name.";
}

// Every field with each text, on each RDBMS: refused by its field, nothing
// built of it, no statement sent that holds it; the PostgreSQL database
// keeps its table v and gains no table y.
TEST_F(RefusedNames, EachFieldThatWouldAddAStatementIsRefusedOnEveryTarget)
{
    AddObjects();
    HostileTargets hostile({{2, RecordedRdbms::SqlServer},
                            {3, RecordedRdbms::Db2},
                            {4, RecordedRdbms::Teradata},
                            {5, RecordedRdbms::Oracle},
                            {6, RecordedRdbms::Unknown},
                            {7, RecordedRdbms::Unknown},
                            {10, RecordedRdbms::Unknown},
                            {11, RecordedRdbms::SqlServer}});
    const auto& targets = hostile.targets;
    Stand::OdbcConnection& direct = hostile.direct;
    // The view's source is the table as the repository knows it, on the
    // PostgreSQL target as ParAccel.
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (914, 710, 'Sales', "
        L"'sales')");
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (500, 'orders', 5, 914)");

    for (const auto& [connection, type] : targets) {
        for (const HostileField& field : kFields) {
            std::vector<std::wstring> values(std::begin(kPayloads), std::end(kPayloads));
            if (*field.dropping != L'\0')
                values.emplace_back(field.dropping);
            for (const std::wstring& value : values) {
                SCOPED_TRACE(std::to_string(connection) + " " + Utf16ToUtf8(field.field) + " " + Utf16ToUtf8(value));
                Put(L"UPDATE $" + ReplaceAll(field.set, L"%V", QuoteSqlString(value)));
                operations->messageBuffer.clear();
                bool done = true;
                if (field.operation == Operation::Index) {
                    structVqlObject table = Table(connection, type);
                    done = operations->CreateIndex(table, 7, true);
                } else if (field.operation == Operation::View) {
                    structVqlObject view = View(800, L"v_sales", connection, type);
                    structVqlViewInfo info;
                    done = operations->CreateView(view, info, true, false, false);
                } else {
                    structVqlObject table = Table(connection, type, 501, L"returns");
                    done = operations->CreateOrRecreateTable(table, true, false, false, false);
                }
                Put(L"UPDATE $" + std::wstring(field.restore));
                EXPECT_FALSE(done);
                EXPECT_EQ(operations->GetLastError(), Refusal(field, type, value));
                EXPECT_EQ(operations->messageBuffer.find(L"DROP TABLE"), CString::npos)
                    << Utf16ToUtf8(operations->messageBuffer);
            }
        }
    }
    for (const auto& sql : hostile.recorded)
        for (const std::wstring& statement : sql->Statements())
            EXPECT_EQ(statement.find(L"DROP TABLE v"), std::wstring::npos) << Utf16ToUtf8(statement);
    EXPECT_EQ(
        direct.Scalar(L"SELECT string_agg(schemaname || '.' || tablename, ',' ORDER BY tablename) FROM pg_tables WHERE "
                      L"schemaname IN ('public', 'sales')"),
        L"sales.orders,public.v");
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_views WHERE schemaname = 'sales'"), L"0");

    // The fields as they were: the index, the view and the table are made,
    // so the refusals were the values' own.
    structVqlObject table = Table(710, 10);
    EXPECT_TRUE(operations->CreateIndex(table, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    structVqlObject view = View(800, L"v_sales", 710, 10);
    structVqlViewInfo info;
    EXPECT_TRUE(operations->CreateView(view, info, true, false, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'sales'"), L"1");
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_views WHERE schemaname = 'sales'"), L"1");
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE tablename = 'v'"), L"1");
    AddTable(502, L"kept");
    structVqlObject kept = Table(710, 10, 502, L"kept");
    EXPECT_TRUE(operations->CreateOrRecreateTable(kept, true, false, false, false))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE tablename = 'kept'"), L"1");
}

// On a Greenplum target a view over a view that was refused, for a name of
// its own record or for one of its columns, is refused in turn and nothing
// of it is sent: the source it names does not stand on the target. So is
// an index on a table refused for a column's data type.
TEST_F(RefusedNames, WhatDependsOnARefusedObjectIsNotSent)
{
    Stand::PostgresTarget postgres;
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(postgres.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.orders (id integer)");
    AddConnections({Connection(707, 7, postgres.Dsn())});
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES "
        L"(912, 707, 'Hostile', 'x;DROP TABLE v'), (913, 707, 'Sales', 'sales')");
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
        L"(801, 'v_a', 18, 912), (803, 'v_c', 18, 913)");
    AddView(801, L"v_a", L"orders", L"id");
    AddView(802, L"v_over_a", L"v_a", L"c1");
    AddView(803, L"v_c", L"orders", L"x) DROP TABLE v CREATE TABLE y (c int");
    AddView(804, L"v_over_c", L"v_c", L"c1");

    struct Case {
        int key;
        const wchar_t* name;
        std::wstring error;
    };
    const std::vector<Case> cases = {
        {802, L"v_over_a",
         L"The object v_over_a is not sent to its target: its source v_a (the source table of its column 1) was "
         L"refused for a name or data type."},
        {803, L"v_c",
         L"The object v_c is not sent to its target: the source column (vc_src_column) of its column 1, \"x) DROP "
         L"TABLE v CREATE TABLE y (c int\", is not one Greenplum name."},
        {804, L"v_over_c",
         L"The object v_over_c is not sent to its target: its source v_c (the source table of its column 1) was "
         L"refused for a name or data type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        structVqlObject view = View(c.key, c.name, 707, 7);
        structVqlViewInfo info;
        operations->messageBuffer.clear();
        EXPECT_FALSE(operations->CreateView(view, info, true, false, false));
        EXPECT_EQ(operations->GetLastError(), c.error) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, L"") << Utf16ToUtf8(operations->messageBuffer);
        EXPECT_TRUE(meta->IsRefusedForTargetName(c.key));
    }
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_views WHERE schemaname = 'sales'"), L"0");

    // An index on a table refused for a column's data type: neither is sent.
    AddTable(501, L"returns");
    Put(L"UPDATE $vq_fact_col SET fc_data_type = 'int) DROP TABLE v CREATE TABLE y (c int' WHERE fc_col_key = 5012");
    AddIndex(501, 9, L"returns_ix");
    structVqlObject table = Table(707, 7, 501, L"returns");
    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->CreateOrRecreateTable(table, true, false, false, false));
    table = Table(707, 7, 501, L"returns");
    EXPECT_FALSE(operations->CreateIndex(table, 9, true));
    EXPECT_EQ(operations->GetLastError(),
              L"The index (key 9) of the table returns is not sent to its target: its "
              L"table was refused for a name or data type.");
    EXPECT_EQ(operations->messageBuffer, L"") << Utf16ToUtf8(operations->messageBuffer);
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                            L"n.nspname = 'sales'"),
              L"1")
        << "sales.orders alone";

    // The refused record is told once to the one who counts the failures.
    const auto refused = meta->TakeRefusedTargetNames();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front().objKey, 801);
}

}  // namespace
}  // namespace Orvalin::TargetAccess
