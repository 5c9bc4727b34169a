// The object registry, the header and column tables of the object kinds, the
// object types and the catalogue readers against the repository test stand,
// in each RDBMS form: keys come back from the database, names match in any
// case, columns come in their order. (Each test runs in a process of its own
// on a fresh repository: RepositoryStandTest.cpp sets that up.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CommonLib/CaseCompare.h"
#include "DaoLib/Admin/MetaTablesTable.h"
#include "DaoLib/Catalog/MetaTabCols.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Catalog/TableSpaceTable.h"
#include "DaoLib/Columns/BasicColumnInfo.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Objects/ShortNameJoin.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "tests/stand/Stand.h"

namespace Orvalin {
namespace {

using Dao::ZeroOrOneRow;
using Dao::Testing::Collect;
using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using Rdbms::ToWString;

class ObjectDaoStandTest : public testing::Test {
protected:
    // Used by the two catalogue tests, which need the stand's user name or Teradata database to
    // say whose tables they ask about.
    const Stand::StandInfo& m_stand = Stand::Stand();
};

// Follows two objects, a connection and a load, from insert to delete. The target part works on a
// chain of three tables: a connection has targets, and an object points to a target by key.
TEST_F(ObjectDaoStandTest, ObjectsGetTheirKeysFromTheDatabaseAndAreFoundInAnyCase)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto objects = repository.Layer().GetObjObjectTable();
        // Type 11 is the connection type here: CountConnections below counts this object and not
        // the load.
        const std::int32_t source = objects->Insert(L"Source O'Brien", 11, 0, 0, L"", L"Y", 0);
        const std::int32_t load = objects->Insert(L"Load Customer", 1, 0, 0, L"dbo", L"Y", 0);
        EXPECT_GT(source, 0);
        // The second key must be larger than the first, so the keys made by the database have to
        // ascend.
        EXPECT_GT(load, source);

        // ZeroOrOneRow turns the rows into an optional, so a missing object shows as an empty
        // value that the ASSERT catches before the fields are read.
        auto found = ZeroOrOneRow(objects->GetByName(L"source o'BRIEN"));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->oo_obj_key.Value(), source);
        EXPECT_EQ(ToWString(found->oo_name), L"Source O'Brien");
        EXPECT_EQ(found->oo_type_key.Value(), 11);
        EXPECT_EQ(ToWString(found->oo_active), L"Y");
        EXPECT_EQ(objects->CountConnections(), 1);
        const auto name = [](const Dao::ObjObjectTableRow& row) { return ToWString(row.oo_name); };
        // Type 11 stands first in the list and its object was inserted first, yet Load comes
        // before Source, because the name decides.
        EXPECT_EQ(Collect(objects->GetByTypeKeysOrderedByName({11, 1}), name),
                  (std::vector<std::wstring>{L"Load Customer", L"Source O'Brien"}));
        EXPECT_EQ(Collect(objects->GetByTypeKeys({1}), name), std::vector<std::wstring>{L"Load Customer"});
        // Connections are never among the found; the underscore is a wildcard.
        EXPECT_TRUE(objects->GetByNameContaining(L"O'Brien")->WasEmpty());
        EXPECT_EQ(Collect(objects->GetByNameContaining(L"Cust_mer"), name),
                  std::vector<std::wstring>{L"Load Customer"});

        // The load sits in a target of the connection until the connection's
        // targets are detached.
        const std::wstring p = repository.prefix;
        // The connection and its targets are written with plain SQL, so the object table is
        // checked against rows it did not write. The apostrophe is doubled because the name stands
        // in an SQL literal.
        repository.check.Execute(L"INSERT INTO " + p + L"vq_dbc_connect (dc_obj_key, dc_name) VALUES (" +
                                 std::to_wstring(source) + L", 'Source O''Brien')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (70, " +
                                 std::to_wstring(source) + L", 'Stage Target')");
        // A target that exists but that no object points to, for the count of 0 below.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (71, " +
                                 std::to_wstring(source) + L", 'Unused')");
        // Puts the load into target 70. This link is what the next counts and GetByTargetKey
        // follow.
        objects->UpdateTargetKeyByObjKey(load, 70);
        // Connection and target are given by name, in another case than stored, and lead to target
        // 70 with the one load in it.
        EXPECT_EQ(objects->CountObjectsUsingTarget(L"SOURCE o'brien", L"stage target"), 1);
        EXPECT_EQ(objects->CountObjectsUsingTarget(L"Source O'Brien", L"Unused"), 0);
        // A target name that does not exist gives 0, the same as an existing target without
        // objects, so the count alone cannot tell the two apart.
        EXPECT_EQ(objects->CountObjectsUsingTarget(L"Source O'Brien", L"Missing"), 0);
        EXPECT_EQ(Collect(objects->GetByTargetKey(70), name), std::vector<std::wstring>{L"Load Customer"});
        // Takes the connection's key, not a target's, and detaches the objects in its targets. The
        // load itself stays in the registry.
        objects->ResetTargetKeysOfConnection(source);
        EXPECT_EQ(objects->CountObjectsUsingTarget(L"Source O'Brien", L"Stage Target"), 0);
        // The load has no targets of its own, so there is nothing to reset. The call must just get
        // through without an error.
        objects->ResetTargetKeysOfConnection(load);

        // Renames the object by its old name in any case. The new name carries an apostrophe, so
        // the later update and deletes have to cope with it too.
        objects->UpdateNameByName(L"LOAD CUSTOMER", L"Load Customer's");
        // The active flag is a bool here, while Insert takes text, and false must be stored as N.
        EXPECT_TRUE(objects->UpdateByObjKeyWithActiveFlag(load, L"Load Customer's", 1, 2, 3, L"dbo", false, 0));
        auto changed = ZeroOrOneRow(objects->GetByObjKey(load));
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(ToWString(changed->oo_name), L"Load Customer's");
        EXPECT_EQ(ToWString(changed->oo_active), L"N");
        // Group 2 and project 3 differ on purpose in this check: equal numbers would not show
        // whether the two arguments had changed places.
        EXPECT_EQ(changed->oo_group_key.Value(), 2);
        EXPECT_EQ(changed->oo_project_key.Value(), 3);
        EXPECT_EQ(changed->oo_target_key.Value(), 0);
        EXPECT_FALSE(objects->UpdateByName(L"Nobody", 1, 0, 0, L"", L"Y", 0));
        // The delete matches the new name in another case. The second call finds no row and
        // returns false, and the key no longer leads to a row either.
        EXPECT_TRUE(objects->DeleteByName(L"load customer'S"));
        EXPECT_FALSE(objects->DeleteByName(L"Load Customer's"));
        EXPECT_TRUE(objects->GetByObjKey(load)->WasEmpty());
    }
}

// One table object serves the column tables of several object kinds: the caller passes the table's
// name and the prefix of its columns. A prefix that does not belong to the table would name
// columns that do not exist.
TEST_F(ObjectDaoStandTest, ColumnsGetTheirKeysAndComeInTheirOrder)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto objects = repository.Layer().GetObjObjectTable();
        // The columns need registered objects, since reading a column also reads its object's type
        // and name.
        const std::int32_t dim = objects->Insert(L"Dim Customer", 6, 0, 0, L"", L"Y", 0);
        const std::int32_t stage = objects->Insert(L"Stage Customer", 7, 0, 0, L"", L"Y", 0);
        auto columns = repository.Layer().GetObjColumnsTable();
        // Inserted first but with order 2, and customer_key second with order 1, so key order and
        // column order differ.
        const std::int32_t name = columns->Insert(L"vq_dim_col", L"dc", dim, L"customer_name", L"Customer's name",
                                                  L"varchar(64)", L"stage_customer", L"name", 2);
        const std::int32_t key = columns->Insert(L"vq_dim_col", L"dc", dim, L"customer_key", L"Key", L"integer",
                                                 L"stage_customer", L"key", 1);
        const std::int32_t quoted =
            columns->Insert(L"vq_dim_col", L"dc", dim, L"o'quote", L"", L"char(1)", L"", L"", 3);
        EXPECT_GT(name, 0);
        EXPECT_GT(key, name);
        EXPECT_GT(quoted, key);
        // This row names the same source as customer_name but lies in vq_stage_col, so the
        // searches of vq_dim_col below must not return it.
        columns->Insert(L"vq_stage_col", L"sc", stage, L"name", L"", L"varchar(64)", L"Stage_Customer", L"NAME", 1);
        // A column whose object is not in the registry is never read.
        repository.check.Execute(
            L"INSERT INTO " + repository.prefix +
            L"vq_dim_col (dc_col_key, dc_obj_key, dc_col_name, dc_order) VALUES (9999, 9999, 'orphan', 0)");

        const auto keyAndName = [](const Dao::ObjColumnsTableRow& row) {
            return std::pair(row.col_key.Value(), ToWString(row.col_name));
        };
        // The last argument asks for the column order, which gives customer_key (1), customer_name
        // (2) and o'quote (3).
        EXPECT_EQ(Collect(columns->GetByObjKey(dim, L"vq_dim_col", L"dc", true), keyAndName),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{
                      {key, L"customer_key"}, {name, L"customer_name"}, {quoted, L"o'quote"}}));
        // Object key 0 stands for no particular object and reads the whole table. Four rows are
        // stored and three come back, because the orphan has no registry entry.
        auto all = Collect(columns->GetByObjKey(0, L"vq_dim_col", L"dc", false), keyAndName);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all.size(), 3u);

        // The column name matches in any case. Type 6 and the name Dim Customer in the row come
        // from the registry, not from the column table.
        auto one = ZeroOrOneRow(columns->GetByObjKeyAndColumnName(dim, L"CUSTOMER_Name", L"vq_dim_col", L"dc"));
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(one->col_key.Value(), name);
        EXPECT_EQ(one->oo_type_key.Value(), 6);
        EXPECT_EQ(ToWString(one->oo_name), L"Dim Customer");
        EXPECT_EQ(ToWString(one->display_name), L"Customer's name");
        EXPECT_EQ(one->order.Value(), 2);
        // Insert was given no join flag, and the missing value must read as NULL.
        EXPECT_TRUE(one->join_flag.IsNull());

        // Answers which columns of other objects are fed from a given source column. With stage
        // left out, customer_name of the dimension remains.
        EXPECT_EQ(
            Collect(columns->GetBySourceColumnExcludingObjKey(stage, L"STAGE_CUSTOMER", L"Name", L"vq_dim_col", L"dc"),
                    keyAndName),
            (std::vector<std::pair<std::int32_t, std::wstring>>{{name, L"customer_name"}}));
        // The same question with the dimension left out: its column was the one match in this
        // table, so nothing remains.
        EXPECT_TRUE(columns->GetBySourceColumnExcludingObjKey(dim, L"stage_customer", L"name", L"vq_dim_col", L"dc")
                        ->WasEmpty());

        auto basic = repository.Factory().CreateBasicColumnInfo({});
        const auto nameAndType = [](const Dao::BasicColumnInfoRow& row) {
            return ToWString(row.col_name) + L" " + ToWString(row.data_type);
        };
        // The object is registered with type 6, yet 12 gives the same three columns. The type
        // passed in chooses the column table, and both types share vq_dim_col.
        for (const std::int32_t type : {6, 12}) {
            EXPECT_EQ(
                Collect(basic->GetByObjKey(dim, type), nameAndType),
                (std::vector<std::wstring>{L"customer_key integer", L"customer_name varchar(64)", L"o'quote char(1)"}));
        }
        // No column belongs to this object key, and the result is an empty set of rows, not an
        // error.
        EXPECT_TRUE(basic->GetByObjKey(stage + 1000, 6)->WasEmpty());
    }
}

// The header tables also work by table name and column prefix. Their rows are written with plain
// SQL, so that columns can be left out on purpose and the reads of missing values can be checked.
TEST_F(ObjectDaoStandTest, HeaderTablesRoutineKeysTablespacesAndShortNames)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        const std::wstring p = repository.prefix;
        auto objects = repository.Layer().GetObjObjectTable();
        const std::int32_t customer = objects->Insert(L"Dim Customer", 6, 0, 0, L"", L"Y", 0);
        const std::int32_t product = objects->Insert(L"Dim Product", 6, 0, 0, L"", L"Y", 0);
        const std::int32_t load = objects->Insert(L"Load Sales", 8, 0, 0, L"", L"Y", 0);
        // The one header with a tablespace and a build key. Both are read back below, the build
        // key before and after its update.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_dim_tab (dt_obj_key, dt_table_name, dt_short_name, dt_tablespace, dt_build_key) "
                                 L"VALUES (" +
                                 std::to_wstring(customer) + L", 'Dim Customer', 'DCUS', 'TS_DIM', 5)");
        // The same short name in lower case, and no tablespace: one row serves both the search in
        // any case and the empty tablespace.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_dim_tab (dt_obj_key, dt_table_name, dt_short_name) VALUES (" +
                                 std::to_wstring(product) + L", 'Dim Product', 'dcus')");
        // A third user of the short name whose object is not in the registry, so the search by
        // short name must leave it out.
        repository.check.Execute(
            L"INSERT INTO " + p +
            L"vq_dim_tab (dt_obj_key, dt_table_name, dt_short_name) VALUES (9999, 'Dim Gone', 'DCUS')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_load_tab (lt_obj_key, lt_table_name, lt_script_key) VALUES (" +
                                 std::to_wstring(load) + L", 'Load Sales', 3)");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_meta_tables (mt_name, mt_schema, mt_table, mt_version) VALUES ('vq_meta', 'x', "
                                 L"'vq_meta', 820)");

        auto tables = repository.Layer().GetObjTableTable();
        auto row = ZeroOrOneRow(tables->GetByTableName(L"DIM customer", L"vq_dim_tab", L"dt"));
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->obj_key.Value(), customer);
        EXPECT_EQ(ToWString(row->short_name), L"DCUS");
        EXPECT_EQ(row->build_key.Value(), 5);
        // The build key goes from 5 to 0, so 0 is stored as a value of its own and is not taken
        // for a missing one. The update key is passed as nullopt and reads NULL afterwards.
        tables->UpdateBuildKeyUpdateKeyGetKeyByObjKey(customer, L"vq_dim_tab", L"dt", 0, std::nullopt, 0);
        auto keys = ZeroOrOneRow(tables->GetBuildKeyUpdateKeyGetKeyByObjKey(customer, L"vq_dim_tab", L"dt"));
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keys->build_key.Value(), 0);
        EXPECT_TRUE(keys->update_key.IsNull());
        EXPECT_EQ(keys->get_key.Value(), 0);
        // Without a header row there are no rows at all, which callers can tell from a row whose
        // keys are 0 or NULL.
        EXPECT_TRUE(tables->GetBuildKeyUpdateKeyByObjKey(4242, L"vq_dim_tab", L"dt")->WasEmpty());

        // The load table has no build and update keys: it reads 0 for them.
        auto loadRow = ZeroOrOneRow(tables->GetByObjKey(load, L"vq_load_tab", L"lt"));
        ASSERT_TRUE(loadRow.has_value());
        EXPECT_EQ(loadRow->build_key.Value(), 0);
        EXPECT_EQ(loadRow->update_key.Value(), 0);
        EXPECT_TRUE(loadRow->display_name.IsNull());
        // A nullopt here leaves the stored value alone: the script key stays 3 while the procedure
        // key becomes 8.
        tables->UpdateScriptKeyProcedureKeyByObjKey(load, L"vq_load_tab", L"lt", std::nullopt, 8);
        auto loadKeys = ZeroOrOneRow(tables->GetScriptKeyProcedureKeyByObjKey(load, L"vq_load_tab", L"lt"));
        ASSERT_TRUE(loadKeys.has_value());
        EXPECT_EQ(loadKeys->script_key.Value(), 3);
        EXPECT_EQ(loadKeys->procedure_key.Value(), 8);

        auto tableSpaces = repository.Factory().CreateTableSpaceTable({});
        // There are three outcomes to keep apart: a header with a tablespace gives its name, a
        // header without one gives an empty text, and no matching object gives no value.
        EXPECT_EQ(tableSpaces->GetTableSpace(6, L"DIM CUSTOMER"), std::optional<std::wstring>(L"TS_DIM"));
        EXPECT_EQ(tableSpaces->GetTableSpace(6, L"dim product"), std::optional<std::wstring>(L""));
        EXPECT_FALSE(tableSpaces->GetTableSpace(6, L"Dim Nothing").has_value());
        // Dim Customer exists, but as type 6. Asked for with type 12, it is not found.
        EXPECT_FALSE(tableSpaces->GetTableSpace(12, L"Dim Customer").has_value());

        auto shortNames = repository.Layer().GetShortNameJoin();
        const auto tableName = [](const Dao::ShortNameJoinRow& r) { return ToWString(r.table_name); };
        // DCUS and dcus both match Dcus. The names are sorted before the comparison, so the test
        // does not depend on the order of the rows.
        auto users = Collect(shortNames->GetByShortName(L"Dcus", std::nullopt, L"vq_dim_tab", L"dt"), tableName);
        std::sort(users.begin(), users.end());
        EXPECT_EQ(users, (std::vector<std::wstring>{L"Dim Customer", L"Dim Product"}));
        // The second argument leaves out one table by name, in any case. That lets a caller ask
        // whether a short name is used by another table than its own.
        EXPECT_EQ(Collect(shortNames->GetByShortName(L"DCUS", L"dim customer", L"vq_dim_tab", L"dt"), tableName),
                  std::vector<std::wstring>{L"Dim Product"});

        // The table object and its rows are temporaries that end with this statement. The row is
        // still usable below because it is held in the optional.
        auto meta = ZeroOrOneRow(repository.Layer().GetMetaTablesTable()->GetByName(L"VQ_META"));
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->mt_version.Value(), 820);
    }
}

// OptionalColumns separates a column that is not given from one given as zero or empty. The test
// checks this for inserts, where such a column reads NULL, and for updates, where it keeps its
// value.
TEST_F(ObjectDaoStandTest, ObjectTypesWithOnlyTheValuesGiven)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto types = repository.Layer().GetObjTypeTable();
        Dao::IObjTypeTable::OptionalColumns dimension;
        dimension.ot_short_code = L"D";
        dimension.ot_description = L"Dim'ension";
        dimension.ot_class = L"U";
        dimension.ot_position = 2;
        types->Insert(6, dimension);
        // Inserted second, with a smaller key and a smaller position than the dimension, so
        // insertion order does not produce the lists below.
        Dao::IObjTypeTable::OptionalColumns fact;
        fact.ot_description = L"Fact";
        fact.ot_class = L"U";
        fact.ot_position = 1;
        types->Insert(5, fact);
        // A negative position keeps the type in its class but takes it out of the positioned
        // types.
        Dao::IObjTypeTable::OptionalColumns hidden;
        hidden.ot_class = L"U";
        hidden.ot_position = -1;
        types->Insert(40, hidden);
        // Nothing but the key is given, so the insert has to work with an empty set of optional
        // columns.
        types->Insert(99, {});

        const auto key = [](const Dao::ObjTypeTableRow& row) { return row.ot_type_key.Value(); };
        // Sorted by position: 40 (-1), 5 (1), 6 (2). The class matches in any case, and type 99 is
        // missing because it has no class.
        EXPECT_EQ(Collect(types->GetByClass(L'u'), key), (std::vector<std::int32_t>{40, 5, 6}));
        // Without a key range the position alone decides: -1 drops type 40 and NULL drops type 99.
        EXPECT_EQ(Collect(types->GetPositionedInKeyRange(std::nullopt), key), (std::vector<std::int32_t>{5, 6}));
        // The range runs from 6 to 33 and includes its lower end, so type 6 stays and type 5 falls
        // out.
        EXPECT_EQ(Collect(types->GetPositionedInKeyRange(std::pair{6, 33}), key), std::vector<std::int32_t>{6});
        EXPECT_EQ(Collect(types->GetByDescription(L"DIM'ENSION"), key), std::vector<std::int32_t>{6});
        EXPECT_EQ(Collect(types->GetByTypeKeyAndClass(6, L'u'), key), std::vector<std::int32_t>{6});
        // Type 6 exists but has class U. Key and class must both match.
        EXPECT_TRUE(types->GetByTypeKeyAndClass(6, L'X')->WasEmpty());

        auto bare = ZeroOrOneRow(types->GetByTypeKey(99));
        ASSERT_TRUE(bare.has_value());
        EXPECT_TRUE(bare->ot_description.IsNull());
        EXPECT_TRUE(bare->ot_position.IsNull());

        Dao::IObjTypeTable::OptionalColumns storage;
        storage.ot_tablespace = L"TS'DIM";
        storage.ot_like_obj = -3;
        types->UpdateByTypeKey(6, storage);
        // An update with no columns has nothing to set, and SQL allows no UPDATE with an empty SET
        // list. The call must pass without an error and leave the row as it was.
        types->UpdateByTypeKey(6, {});
        auto updated = ZeroOrOneRow(types->GetByTypeKey(6));
        ASSERT_TRUE(updated.has_value());
        EXPECT_EQ(ToWString(updated->ot_tablespace), L"TS'DIM");
        EXPECT_EQ(updated->ot_like_obj.Value(), -3);
        // Description and position come from the insert. They were not given in either update and
        // must be unchanged.
        EXPECT_EQ(ToWString(updated->ot_description), L"Dim'ension");
        EXPECT_EQ(updated->ot_position.Value(), 2);
        // GetAll includes the hidden type 40 and the bare type 99.
        EXPECT_EQ(Collect(types->GetAll(), key).size(), 4u);
    }
}

// The repository commands ask the catalogue whether vq_meta exists at a data
// source; the columns come in their table order.
TEST_F(ObjectDaoStandTest, ColumnNamesOfATableFromEachCatalogue)
{
    // The forms and the cases below are matched by index alone, so a change in the order of the
    // forms needs the same change in the cases.
    const std::vector<StandForm> forms = StandForms();
    // In the order of the forms.
    const struct {
        // What the name means depends on the RDBMS: the schema dbo for SQL Server, the owning user
        // for Oracle, the database for Teradata.
        std::wstring database;
        bool upperCase;  // the catalogue stores names in upper case
    } cases[] = {
        {L"dbo", false},
        {m_stand.user, true},
        {m_stand.teradataDatabase, false},
    };
    // Stops the test when the two lists differ in length. Otherwise a form without a case would
    // read past the end of the array.
    ASSERT_EQ(forms.size(), std::size(cases));
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(forms[i].name);
        StandRepository repository(forms[i], {});
        auto sysColumns = repository.Layer().GetSysColumnsTable();
        // This reader returns plain names in a vector and not rows, so comparing the vectors
        // checks the names and their order together.
        const auto columns = sysColumns->GetByTableNameAndDatabaseName(L"vq_meta_tables", c.database);
        std::vector<std::wstring> expected{L"mt_name", L"mt_schema", L"mt_table", L"mt_version"};
        // The table name is asked for in lower case in each form, but Oracle returns the column
        // names in upper case, so the expected names are raised to match.
        if (c.upperCase) {
            for (auto& name : expected)
                name = ToAsciiUpper(name);
        }
        EXPECT_EQ(columns, expected);
        const auto meta = sysColumns->GetByTableNameAndDatabaseName(L"vq_meta", c.database);
        // An ASSERT, because front() on an empty vector is undefined.
        ASSERT_FALSE(meta.empty());
        EXPECT_TRUE(EqualsIgnoreAsciiCase(meta.front(), L"meta_name"));
        // An unknown table and an unknown database both give an empty list, so a caller can test
        // for a table's existence without handling an error.
        EXPECT_TRUE(sysColumns->GetByTableNameAndDatabaseName(L"vq_nothing", c.database).empty());
        EXPECT_TRUE(sysColumns->GetByTableNameAndDatabaseName(L"vq_meta", L"nowhere").empty());
        // The default tablespace is asked for through the Oracle class. In the other forms the
        // cast gives a null pointer and the check is skipped.
        if (auto* oracle = dynamic_cast<Dao::SysColumnsTableOracle*>(sysColumns.get())) {
            EXPECT_EQ(oracle->GetDefaultTablespace(), L"USERS");
        }
    }
}

// SQL Server's catalogue compares names without case and covers the current
// database; Oracle's holds the user's tables in upper case.
TEST_F(ObjectDaoStandTest, ColumnTablesFromTheCatalogue)
{
    for (const auto& form : StandForms()) {
        // Teradata is left out, so the code below has two cases, and whatever is not SQL Server is
        // treated as Oracle.
        if (form.teradata)
            continue;
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        const bool sqlServer = form.dsn == Stand::kSqlServerDsn;
        auto columnTables = repository.Factory().CreateMetaTabCols({});
        const auto dimColumns = columnTables->GetColumnNamesByObjType(6);
        // Types 6 and 12 share one column table, so both must give the same names in the same
        // order.
        EXPECT_EQ(columnTables->GetColumnNamesByObjType(12), dimColumns);
        const auto database = sqlServer ? std::wstring(L"dbo") : m_stand.user;
        const auto inTableOrder =
            repository.Layer().GetSysColumnsTable()->GetByTableNameAndDatabaseName(L"vq_dim_col", database);
        // One list is sorted by name and the other is in table order. Multisets ignore the order
        // but still notice a missing or repeated name.
        EXPECT_EQ(std::multiset<std::wstring>(dimColumns.begin(), dimColumns.end()),
                  std::multiset<std::wstring>(inTableOrder.begin(), inTableOrder.end()));
        // SQL Server's order ignores case; Oracle's is that of the bytes of
        // its upper-case names.
        if (sqlServer) {
            // The comparison has to be strictly less than 0, since is_sorted needs an ordering in
            // which equal names do not come before each other.
            EXPECT_TRUE(std::is_sorted(dimColumns.begin(), dimColumns.end(),
                                       [](const auto& a, const auto& b) { return CompareIgnoreAsciiCase(a, b) < 0; }));
        } else {
            EXPECT_TRUE(std::is_sorted(dimColumns.begin(), dimColumns.end()));
            // Also shows that the names are upper case: a lower-case name could not equal this
            // text.
            EXPECT_EQ(dimColumns.front(), L"DC_ADDITIVE_FLAG");
        }
        // The reverse question, from a column name to the object types whose table has it. The
        // upper-case name must also be found on SQL Server, and the lower-case one on the next
        // line also on Oracle.
        EXPECT_EQ(columnTables->GetObjTypesByColumnName(L"DC_COL_KEY"), (std::vector<std::int32_t>{6, 12}));
        // One column table serves six object types, and they come back in ascending order.
        EXPECT_EQ(columnTables->GetObjTypesByColumnName(L"nc_col_name"),
                  (std::vector<std::int32_t>{27, 28, 29, 30, 31, 32}));
        EXPECT_TRUE(columnTables->GetObjTypesByColumnName(L"no_such_column").empty());
        // Type 69 leads to vq_source_mapping_col. Comparing the counts is enough to tell that the
        // columns were found, without listing their names here.
        EXPECT_EQ(columnTables->GetColumnNamesByObjType(69).size(),
                  repository.Layer()
                      .GetSysColumnsTable()
                      ->GetByTableNameAndDatabaseName(L"vq_source_mapping_col", database)
                      .size());
    }
}

}  // namespace
}  // namespace Orvalin
