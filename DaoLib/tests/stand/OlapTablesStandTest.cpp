// The OLAP and cube tables on the repository test stand, in each RDBMS form:
// databases are inserted with new keys and found again; attributes,
// measures, cube hierarchies and dimensions, OLAP cube dimensions,
// hierarchies, measure groups and actions are found by their names; keys are
// rewritten as the statements promise; and the OLAP items fed by a source
// column are listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DaoLib/Olap/CubeDbTable.h"
#include "DaoLib/Olap/CubeDimTable.h"
#include "DaoLib/Olap/CubeHieTable.h"
#include "DaoLib/Olap/CubeTabTable.h"
#include "DaoLib/Olap/ListOlapCubeMeasuresWithNameJoin.h"
#include "DaoLib/Olap/ListOlapDimAttribSourcesWithNameJoin.h"
#include "DaoLib/Olap/OlapCubeActTable.h"
#include "DaoLib/Olap/OlapCubeDimTable.h"
#include "DaoLib/Olap/OlapDbTable.h"
#include "DaoLib/Olap/OlapDimAttTable.h"
#include "DaoLib/Olap/OlapDimHieTable.h"
#include "DaoLib/Olap/OlapMgpMeaTable.h"
#include "DaoLib/Olap/OlapMgpTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::Collect;
using Testing::StandForm;
using OlapText = std::optional<std::wstring>;

// The keys of a row set's rows, sorted.
template <typename Row, typename Read>
std::vector<std::int32_t> SortedKeys(const std::shared_ptr<IRowSet<Row>>& rows, Read read)
{
    // A lookup's rows are compared here without relying on their order, so expected lists can be
    // written ascending. Repeated keys are kept: a row returned twice makes the vector longer and
    // fails the comparison.
    auto keys = Collect(rows, read);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// One integer column of the stand's table, as text (nullopt for NULL).
OlapText StoredValue(Testing::StandRepository& repo, const std::wstring& column, const std::wstring& table,
                     const std::wstring& condition)
{
    // The column, table and condition go into the statement as they stand, with the repository's
    // prefix put before the table name only. The condition has to pick exactly one row, so callers
    // compare a key column with a number.
    const auto rows = repo.check.Query(L"SELECT " + column + L" FROM " + repo.prefix + table + L" WHERE " + condition);
    // A non-fatal check is used because the function returns a value, and gtest's ASSERT macros
    // need a void function. The table name is narrowed character by character, which is enough for
    // plain ASCII names.
    EXPECT_EQ(rows.size(), 1u) << "one row of " << std::string(table.begin(), table.end());
    // A missing row also comes back as nullopt, the same as a stored NULL. The row count check
    // above is what keeps a test that expects NULL from passing when the row is gone.
    return rows.empty() ? std::nullopt : rows[0][0];
}

// OLAP objects as the repository holds them:
//   OLAP dimensions 1 "Customer" (source table stage_customer) and 4
//   "Product" (stage_product); OLAP cubes 2 "Sales Cube" and 3 "Other Cube".
//   Attributes 101 "Customer Name" and 102 "Customer Code" of dimension 1,
//   104 "Product Buyer" of dimension 4, with their source rows: 201 (101,
//   column "name", its name column), 202 and 203 (102, columns "code" and
//   "code_text"; 203 its name column, 202 its key column), 204 (104, column
//   "name" of stage_customer, its name column).
//   Measure groups 301 "Sales" (fact_sales) and 302 "Returns" (fact_returns)
//   of cube 2, 303 "Sales" (fact_sales) of cube 3; measures 401 "Amount"
//   (group 301, column amount), 402 "Amount" (302, amount), 403 "Total"
//   (303, AMOUNT).
void WriteOlapObjects(Testing::StandRepository& repo)
{
    const std::wstring& p = repo.prefix;
    // The tables are emptied first because the rows below carry fixed keys, and the tests expect
    // exact result sets. A leftover object with one of these names would add matches, and a
    // leftover row with one of these keys could clash.
    for (const wchar_t* table : {L"vq_obj_object", L"vq_olap_dim", L"vq_olap_dim_att", L"vq_olap_dim_att_src",
                                 L"vq_olap_mgp", L"vq_olap_mgp_mea"})
        repo.check.Execute(L"DELETE FROM " + p + table);
    // The cubes' names are written only here, in the object table, so a lookup by cube name has to
    // go through it. The type keys, 24 for the dimensions and 23 for the cubes, come back in the
    // joined lists and are checked there.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (1, 'Customer', 24), "
                       L"(4, 'Product', 24), (2, 'Sales Cube', 23), (3, 'Other Cube', 23)");
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_olap_dim (od_obj_key, od_dim_name, od_source_table) VALUES (1, 'Customer', "
                       L"'stage_customer'), (4, 'Product', 'stage_product')");
    // Attribute 102 starts with name column key 203 and key column key 202. The relinking test
    // depends on these start values to see that a key was really rewritten, for example from 203
    // to 202.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_olap_dim_att (oda_att_key, oda_obj_key, oda_att_name, oda_name_column_key, "
                       L"oda_key_column_key) VALUES (101, 1, 'Customer Name', 201, NULL), (102, 1, 'Customer Code', "
                       L"203, 202), (104, 4, 'Product Buyer', 204, NULL)");
    // Source row 204 reads stage_customer although its dimension 4 has stage_product as its own
    // source table. This lets a test tell whether a search goes by the source row's table or by
    // the dimension's.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_olap_dim_att_src (odas_src_key, odas_att_key, odas_obj_key, odas_table, odas_column, "
                       L"odas_order) VALUES (201, 101, 1, 'stage_customer', 'name', 1), (202, 102, 1, "
                       L"'stage_customer', 'code', 1), (203, 102, 1, 'stage_customer', 'code_text', 2), "
                       L"(204, 104, 4, 'stage_customer', 'name', 1)");
    // The group name "Sales" is given to both cubes, so a lookup that ignored the cube would
    // return 301 and 303 together.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_olap_mgp (om_mgp_key, om_obj_key, om_name, om_source_table) VALUES (301, 2, 'Sales', "
                       L"'fact_sales'), (302, 2, 'Returns', 'fact_returns'), (303, 3, 'Sales', 'fact_sales')");
    // Two measures of cube 2 share both name and column, so only the group tells them apart. The
    // column of 403 is stored in capitals to show that a search for "amount" ignores letter case
    // in the stored value too.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_olap_mgp_mea (omm_obj_key, omm_mgp_key, omm_mea_key, omm_name, omm_source_column) VALUES "
                       L"(2, 301, 401, 'Amount', 'amount'), (2, 302, 402, 'Amount', 'amount'), "
                       L"(3, 303, 403, 'Total', 'AMOUNT')");
}

// Runs the same insert and lookup steps for the OLAP databases and then the cube databases. The
// keys returned by Insert are the expected values of the later lookups, so nothing depends on
// which numbers the database hands out.
TEST(OlapTablesStand, DatabasesInsertedWithNewKeysAndFoundAgain)
{
    for (const StandForm& form : Testing::StandForms()) {
        // Every form runs through the same lines, so a failure's line number alone would not say
        // which database form broke. The trace adds the form's name to each failure in this pass.
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_olap_db", L"vq_cube_db"});
        auto olap = repo.Layer().GetOlapDbTable();
        // The quote in the name must survive both the insert and the later search. Put unescaped
        // into a SQL literal, it would end the literal early.
        const std::int32_t sales = olap->Insert(L"Sales's", L"Sales's");
        const std::int32_t stock = olap->Insert(L"Stock", L"Stock");
        EXPECT_GT(sales, 0);
        EXPECT_GT(stock, 0);
        EXPECT_NE(sales, stock);
        {
            // The row set stays in a variable for as long as the row pointer is used. The null
            // check is fatal because the next lines dereference the pointer; it leaves the whole
            // test, so the remaining forms are not run after it fails.
            auto rows = olap->GetByKey(sales);
            const auto* row = GetOnlyRow(rows);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Rdbms::ToWString(row->odb_db_name), L"Sales's");
            EXPECT_EQ(Rdbms::ToWString(row->odb_description), L"Sales's");
            // Insert is given only a name and a description, yet the created and updated columns
            // must be filled, while the status must stay NULL.
            EXPECT_FALSE(row->odb_created.IsNull());
            EXPECT_FALSE(row->odb_updated.IsNull());
            EXPECT_TRUE(row->odb_status.IsNull());
        }
        const auto olapKey = [](const OlapDbTableRow& row) { return row.odb_db_key.Value(); };
        // The search ignores letter case but takes the whole name: "SALES'S" finds the row, while
        // plain "Sales" below finds nothing although the stored name begins with it.
        EXPECT_EQ(Collect(olap->GetByName(L"SALES'S"), olapKey), std::vector<std::int32_t>{sales});
        EXPECT_EQ(Collect(olap->GetByName(L"stock"), olapKey), std::vector<std::int32_t>{stock});
        EXPECT_TRUE(olap->GetByName(L"Sales")->WasEmpty());
        EXPECT_TRUE(olap->GetByKey(-1)->WasEmpty());

        auto cubes = repo.Layer().GetCubeDbTable();
        // Cube databases follow the same rules as the OLAP ones: a positive key, a different key
        // for each insert, and a search that copes with the quote and ignores letter case.
        const std::int32_t cube = cubes->Insert(L"Cube's db", L"Cube's db");
        const std::int32_t other = cubes->Insert(L"Other", L"Other");
        EXPECT_GT(cube, 0);
        EXPECT_NE(cube, other);
        const auto cubeKey = [](const CubeDbTableRow& row) { return row.cdb_db_key.Value(); };
        EXPECT_EQ(Collect(cubes->GetByName(L"cube'S DB"), cubeKey), std::vector<std::int32_t>{cube});
        EXPECT_TRUE(cubes->GetByName(L"None")->WasEmpty());
    }
}

// Covers the lookups first and the key updates afterwards. The updates build on one another within
// a pass, and WriteOlapObjects restores the start values for the next form.
TEST(OlapTablesStand, AttributesFoundAndRelinked)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {});
        WriteOlapObjects(repo);
        auto attributes = repo.Layer().GetOlapDimAttTable();
        const auto key = [](const OlapDimAttTableRow& row) { return row.oda_att_key.Value(); };

        // Dimension name, source table and attribute name must all match, each in any letter case.
        // With stage_product in place of stage_customer, the next check finds nothing although
        // both names are right.
        EXPECT_EQ(Collect(attributes->GetByDimensionAndName(L"customer", L"STAGE_CUSTOMER", L"customer name"), key),
                  std::vector<std::int32_t>{101});
        EXPECT_TRUE(attributes->GetByDimensionAndName(L"Customer", L"stage_product", L"Customer Name")->WasEmpty());
        EXPECT_EQ(Collect(attributes->GetByObjectAndName(L"CUSTOMER", L"Customer Code"), key),
                  std::vector<std::int32_t>{102});
        EXPECT_TRUE(attributes->GetByObjectAndName(L"No such", L"Customer Code")->WasEmpty());
        // Both names exist, but attribute 102 belongs to "Customer", so the pair must not match.
        // The check before it covers an object name that does not exist at all.
        EXPECT_TRUE(attributes->GetByObjectAndName(L"Product", L"Customer Code")->WasEmpty());

        const auto listed = Collect(attributes->ListByObject(1), [](const OlapDimAttObjObjectJoinRow& row) {
            return std::make_tuple(row.oda_obj_key.Value(), row.oo_type_key.Value(), Rdbms::ToWString(row.oo_name),
                                   Rdbms::ToWString(row.oda_att_name));
        });
        // The statement's row order is not relied on, so the rows are compared as a set. The four
        // values differ between attributes 101 and 102, so both have to be present.
        EXPECT_EQ(std::set(listed.begin(), listed.end()),
                  (std::set<std::tuple<std::int32_t, std::int32_t, std::wstring, std::wstring>>{
                      {1, 24, L"Customer", L"Customer Name"}, {1, 24, L"Customer", L"Customer Code"}}));
        // Object 3 exists but is a cube without attributes, so the list is empty rather than an
        // error.
        EXPECT_TRUE(attributes->ListByObject(3)->WasEmpty());

        // Each column key takes the attribute's own source row of that
        // column: attribute 102's "code" row, not one of another attribute.
        const auto stored = [&](const wchar_t* column) {
            return StoredValue(repo, column, L"vq_olap_dim_att", L"oda_att_key = 102");
        };
        // The column name is matched in any letter case: "CODE" leads to source row 202, so the
        // name column key changes from 203 to 202.
        attributes->UpdateNameColumnKey(L"CODE", 102);
        EXPECT_EQ(stored(L"oda_name_column_key"), OlapText(L"202"));
        attributes->UpdateValueColumnKey(L"code_text", 102);
        EXPECT_EQ(stored(L"oda_value_column_key"), OlapText(L"203"));
        // Attribute 102 has no source row for column "name"; rows 201 and 204 belong to attributes
        // 101 and 104. The key column key therefore goes from 202 to NULL instead of keeping its
        // old value or borrowing another attribute's row.
        attributes->UpdateKeyColumnKey(L"name", 102);
        EXPECT_EQ(stored(L"oda_key_column_key"), std::nullopt);
        // Attribute 101 keeps its 201, which shows that the updates above touched only the
        // attribute whose key they were given.
        EXPECT_EQ(StoredValue(repo, L"oda_name_column_key", L"vq_olap_dim_att", L"oda_att_key = 101"),
                  OlapText(L"201"));

        // The attribute to sort by comes first and the attribute being changed second. Swapped
        // arguments would fill the row of 101, which the check below expects to be NULL.
        attributes->UpdateOrderByAttributeKey(101, 102);
        EXPECT_EQ(stored(L"oda_order_by_att_key"), OlapText(L"101"));
        EXPECT_EQ(StoredValue(repo, L"oda_order_by_att_key", L"vq_olap_dim_att", L"oda_att_key = 101"), std::nullopt);
        // A key that no attribute has changes nothing and is no error.
        attributes->UpdateOrderByAttributeKey(101, 999);
        attributes->UpdateNameColumnKey(L"code", 999);
        // Only attribute 102 was given a sort attribute, so exactly one row may have the column
        // filled. A count of zero or more than one would mean that the calls with key 999 reached
        // existing rows.
        EXPECT_EQ(repo.check
                      .Query(L"SELECT oda_att_key FROM " + repo.prefix +
                             L"vq_olap_dim_att WHERE oda_order_by_att_key IS NOT NULL")
                      .size(),
                  1u);
    }
}

// Measure names repeat across groups and group names across cubes in the test rows, so only a
// lookup that uses cube, group and measure name together returns the single expected key.
TEST(OlapTablesStand, MeasuresFoundByObjectGroupAndName)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {});
        WriteOlapObjects(repo);
        auto measures = repo.Layer().GetOlapMgpMeaTable();
        const auto key = [](const OlapMgpMeaTableRow& row) { return row.omm_mea_key.Value(); };
        // The three names narrow in turn: "sales cube" is object 2, "SALES" within it is group
        // 301, and "amount" there is measure 401. With "Returns" as the group, the same measure
        // name leads to 402.
        EXPECT_EQ(Collect(measures->GetByNames(L"sales cube", L"SALES", L"amount"), key),
                  std::vector<std::int32_t>{401});
        EXPECT_EQ(Collect(measures->GetByNames(L"Sales Cube", L"Returns", L"Amount"), key),
                  std::vector<std::int32_t>{402});
        // The measure group is looked up among the named cube's own.
        EXPECT_TRUE(measures->GetByNames(L"Other Cube", L"Sales", L"Amount")->WasEmpty());
        EXPECT_EQ(Collect(measures->GetByNames(L"Other Cube", L"Sales", L"TOTAL"), key),
                  std::vector<std::int32_t>{403});

        const auto listed = Collect(measures->ListByObject(2), [](const OlapMgpMeaObjObjectJoinRow& row) {
            return std::make_tuple(row.oo_type_key.Value(), Rdbms::ToWString(row.oo_name),
                                   Rdbms::ToWString(row.omm_name));
        });
        // The vector holds two equal tuples, one each for measures 401 and 402. Since they are
        // equal, the order of the rows cannot matter, while a lost or doubled row changes the
        // length.
        EXPECT_EQ(listed, (std::vector<std::tuple<std::int32_t, std::wstring, std::wstring>>(
                              2, {23, L"Sales Cube", L"Amount"})));
        EXPECT_TRUE(measures->ListByObject(1)->WasEmpty());
    }
}

// Cubes 30 "Sales" and 31 "Stock" and the virtual cube 32 "Virtual", with
// their dimensions: 501 "Time" and 502 "Product" of 30; 503 "TIME" and 504
// "Store" of 31; 505 "time", 506 "Store" and 507 "Region" (source dimension
// 9) of 32. Hierarchies 601 "Calendar" and 603 "Fiscal" of dimension 501,
// 602 "Calendar" of 502. Cube 30 has connection 1, database 2 and source 3.
void WriteCubes(Testing::StandRepository& repo)
{
    const std::wstring& p = repo.prefix;
    // Emptied for the same reason as in WriteOlapObjects: the keys are fixed and the expected
    // results are exact. The object table is shared by both writers, so calling one after the
    // other leaves only the later one's objects.
    for (const wchar_t* table : {L"vq_obj_object", L"vq_cube_tab", L"vq_cube_dim", L"vq_cube_hie"})
        repo.check.Execute(L"DELETE FROM " + p + table);
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (30, 'Sales', 15), "
                       L"(31, 'Stock', 15), (32, 'Virtual', 16)");
    // The virtual cube 32 gets no row here. Cube 31 has three values of its own, so a key update
    // that reached beyond cube 30 would show.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_cube_tab (ct_obj_key, ct_cube_name, ct_connect_key, ct_db_key, ct_src_key) VALUES "
                       L"(30, 'Sales', 1, 2, 3), (31, 'Stock', 7, 8, 9)");
    // The dimension "Time" is spelled differently in each cube so that name matching has to ignore
    // letter case. Dimension 507 starts with source 9 rather than NULL, which makes a later reset
    // to NULL visible.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_cube_dim (cd_dim_key, cd_obj_key, cd_dim_name, cd_src_dim_key) VALUES "
                       L"(501, 30, 'Time', NULL), (502, 30, 'Product', NULL), (503, 31, 'TIME', NULL), "
                       L"(504, 31, 'Store', NULL), (505, 32, 'time', NULL), (506, 32, 'Store', NULL), "
                       L"(507, 32, 'Region', 9)");
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_cube_hie (ch_dim_key, ch_obj_key, ch_hie_key, ch_name) VALUES (501, 30, 601, 'Calendar'), "
                       L"(502, 30, 602, 'Calendar'), (501, 30, 603, 'Fiscal')");
}

// Lookups run first, then the source dimension updates on cube 32, then the key updates on cube
// 30. Each group of updates relies on the values left by the calls before it.
TEST(OlapTablesStand, CubeHierarchiesDimensionsAndCubes)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {});
        WriteCubes(repo);

        auto hierarchies = repo.Layer().GetCubeHieTable();
        const auto hierarchy = [](const CubeHieTableRow& row) { return row.ch_hie_key.Value(); };
        // Without a dimension key the search covers the whole cube and finds "Calendar" in both
        // dimensions. Giving 502 in the next check narrows it to hierarchy 602.
        EXPECT_EQ(SortedKeys(hierarchies->GetByName(30, L"Calendar", std::nullopt), hierarchy),
                  (std::vector<std::int32_t>{601, 602}));
        EXPECT_EQ(SortedKeys(hierarchies->GetByName(30, L"Calendar", 502), hierarchy), std::vector<std::int32_t>{602});
        // The name is a LIKE pattern.
        EXPECT_EQ(SortedKeys(hierarchies->GetByName(30, L"Fisc%", std::nullopt), hierarchy),
                  std::vector<std::int32_t>{603});
        // The underscore stands for exactly one character, so the pattern fits "Calendar". It fits
        // both 601 and 602, and dimension 501 then leaves only 601.
        EXPECT_EQ(SortedKeys(hierarchies->GetByName(30, L"Calenda_", 501), hierarchy), std::vector<std::int32_t>{601});
        EXPECT_TRUE(hierarchies->GetByName(31, L"Calendar", std::nullopt)->WasEmpty());

        auto dimensions = repo.Layer().GetCubeDimTable();
        const auto dimension = [](const CubeDimTableRow& row) { return row.cd_dim_key.Value(); };
        EXPECT_EQ(SortedKeys(dimensions->ListByObject(30), dimension), (std::vector<std::int32_t>{501, 502}));
        EXPECT_EQ(SortedKeys(dimensions->GetByName(30, L"Product"), dimension), std::vector<std::int32_t>{502});
        // Dimension names are taken as LIKE patterns as well: "T%" fits "Time" but not "Product".
        EXPECT_EQ(SortedKeys(dimensions->GetByName(30, L"T%"), dimension), std::vector<std::int32_t>{501});
        EXPECT_TRUE(dimensions->ListByObject(99)->WasEmpty());

        // The smallest same-named dimension of the listed cubes, in any
        // letter case; NULL when none of them has one. Other dimensions and
        // cubes keep theirs.
        const auto source = [&](std::int32_t key) {
            return StoredValue(repo, L"cd_src_dim_key", L"vq_cube_dim", L"cd_dim_key = " + std::to_wstring(key));
        };
        // The first argument lists the cubes to search, the second is the cube whose dimension is
        // rewritten. "Time" has keys 501 and 503 in the listed cubes, and 501 is chosen even
        // though cube 31 stands first in the list.
        dimensions->UpdateSourceDimKey(L"31,30", 32, L"TIME");
        dimensions->UpdateSourceDimKey(L"30,31", 32, L"store");
        dimensions->UpdateSourceDimKey(L"30,31", 32, L"Region");
        EXPECT_EQ(source(505), OlapText(L"501"));
        EXPECT_EQ(source(506), OlapText(L"504"));
        EXPECT_EQ(source(507), std::nullopt);
        // Dimensions 501 and 503 have the searched name too, but their cubes are only searched,
        // not updated, so their source keys stay NULL.
        EXPECT_EQ(source(501), std::nullopt);
        EXPECT_EQ(source(503), std::nullopt);
        // With cube 31 alone in the list, the source of 505 moves from 501 to 503. A repeated call
        // thus recomputes the key instead of keeping one that is already set.
        dimensions->UpdateSourceDimKey(L"31", 32, L"Time");
        EXPECT_EQ(source(505), OlapText(L"503"));

        auto cubes = repo.Layer().GetCubeTabTable();
        {
            auto rows = cubes->GetByObject(30);
            const auto* row = GetOnlyRow(rows);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Rdbms::ToWString(row->ct_cube_name), L"Sales");
            EXPECT_EQ(row->ct_connect_key.Value(), 1);
        }
        const auto keys = [&](std::int32_t cube) {
            const auto rows = repo.check.Query(L"SELECT ct_connect_key, ct_db_key, ct_src_key FROM " + repo.prefix +
                                               L"vq_cube_tab WHERE ct_obj_key = " + std::to_wstring(cube));
            // The at() call throws when the cube has no row, so a missing row fails the test
            // instead of reading past the end.
            return rows.at(0);
        };
        // A value that is not given leaves its column alone: 1, 2, 3 becomes 1, 20, 3 here, and
        // the next call fills in the other two around the kept 20.
        cubes->UpdateKeys(30, std::nullopt, 20, std::nullopt);
        EXPECT_EQ(keys(30), (std::vector<OlapText>{L"1", L"20", L"3"}));
        cubes->UpdateKeys(30, 10, std::nullopt, 30);
        EXPECT_EQ(keys(30), (std::vector<OlapText>{L"10", L"20", L"30"}));
        // Negative numbers are stored like other keys; only nullopt means that a column is to be
        // left as it is.
        cubes->UpdateKeys(30, -1, -2, -3);
        EXPECT_EQ(keys(30), (std::vector<OlapText>{L"-1", L"-2", L"-3"}));
        // With no value given there is nothing to set. The call must still succeed and leave the
        // row unchanged.
        cubes->UpdateKeys(30, std::nullopt, std::nullopt, std::nullopt);
        EXPECT_EQ(keys(30), (std::vector<OlapText>{L"-1", L"-2", L"-3"}));
        EXPECT_EQ(keys(31), (std::vector<OlapText>{L"7", L"8", L"9"}));
        EXPECT_TRUE(cubes->GetByObject(99)->WasEmpty());
    }
}

// Adds the cube level rows to the objects of WriteOlapObjects, whose object, dimension and group
// names the lookups need. Names are repeated between parents on purpose, so each lookup has to use
// the parent's name as well.
TEST(OlapTablesStand, OlapCubeStructureFoundByNames)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_olap_cube_dim", L"vq_olap_dim_hie", L"vq_olap_cube_act"});
        WriteOlapObjects(repo);
        const std::wstring& p = repo.prefix;
        // Dimension 1 is used twice in cube 2, as "Customer" and as "Ship Customer". The dimension
        // key therefore does not identify a use within the cube; ocd_cube_dim_key does.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_olap_cube_dim (ocd_obj_key, ocd_dim_key, ocd_cube_dim_key, ocd_name) VALUES "
                           L"(2, 1, 701, 'Customer'), (2, 4, 702, 'Product'), (2, 1, 703, 'Ship Customer'), "
                           L"(3, 1, 704, 'Customer')");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_olap_dim_hie (odh_hie_key, odh_obj_key, odh_hie_name) VALUES (801, 1, 'By Region'), "
                           L"(802, 4, 'By Region')");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_olap_cube_act (oca_obj_key, oca_mgp_key, oca_act_key, oca_name) VALUES "
                           L"(2, 301, 901, 'Drill Through'), (3, 303, 902, 'Drill Through')");

        auto cubeDimensions = repo.Layer().GetOlapCubeDimTable();
        const auto cubeDimension = [](const OlapCubeDimTableRow& row) { return row.ocd_cube_dim_key.Value(); };
        // The names are those of the cube, of the dimension itself and of its use in the cube.
        // "CUSTOMER" fits uses 701 and 703 of cube 2, and "ship customer" leaves 703.
        EXPECT_EQ(Collect(cubeDimensions->GetByNames(L"sales cube", L"CUSTOMER", L"ship customer"), cubeDimension),
                  std::vector<std::int32_t>{703});
        EXPECT_EQ(Collect(cubeDimensions->GetByNames(L"Other Cube", L"Customer", L"Customer"), cubeDimension),
                  std::vector<std::int32_t>{704});
        // All three names exist in this cube, but not together: dimension "Product" is used there
        // only as "Product", and the use called "Customer" belongs to dimension 1.
        EXPECT_TRUE(cubeDimensions->GetByNames(L"Sales Cube", L"Product", L"Customer")->WasEmpty());
        EXPECT_TRUE(cubeDimensions->GetByNames(L"No Cube", L"Customer", L"Customer")->WasEmpty());
        EXPECT_EQ(SortedKeys(cubeDimensions->ListByObject(2), cubeDimension),
                  (std::vector<std::int32_t>{701, 702, 703}));

        auto hierarchies = repo.Layer().GetOlapDimHieTable();
        const auto hierarchy = [](const OlapDimHieTableRow& row) { return row.odh_hie_key.Value(); };
        // Both dimensions have a hierarchy "By Region", so the dimension name and its source table
        // decide. Naming stage_customer for "Product" below finds nothing, because that
        // dimension's table is stage_product.
        EXPECT_EQ(Collect(hierarchies->GetByNames(L"product", L"STAGE_PRODUCT", L"by region"), hierarchy),
                  std::vector<std::int32_t>{802});
        EXPECT_TRUE(hierarchies->GetByNames(L"Product", L"stage_customer", L"By Region")->WasEmpty());

        auto groups = repo.Layer().GetOlapMgpTable();
        const auto group = [](const OlapMgpTableRow& row) { return row.om_mgp_key.Value(); };
        EXPECT_EQ(Collect(groups->GetByNames(L"SALES CUBE", L"sales"), group), std::vector<std::int32_t>{301});
        EXPECT_EQ(Collect(groups->GetByNames(L"Other Cube", L"Sales"), group), std::vector<std::int32_t>{303});
        EXPECT_TRUE(groups->GetByNames(L"No Cube", L"Sales")->WasEmpty());

        auto actions = repo.Layer().GetOlapCubeActTable();
        const auto action = [](const OlapCubeActTableRow& row) { return row.oca_act_key.Value(); };
        // An action is found by cube and action name, without its measure group. Action 902 has
        // the same name but belongs to cube 3, so it must not appear.
        EXPECT_EQ(Collect(actions->GetByNames(L"Sales Cube", L"drill through"), action),
                  std::vector<std::int32_t>{901});
        EXPECT_TRUE(actions->GetByNames(L"No Cube", L"Drill Through")->WasEmpty());
    }
}

// Both lists answer which OLAP items read a given source column, leaving out one object. Their
// rows are brought into the same tuple form: object key, object type, object name and item name.
TEST(OlapTablesStand, ItemsFedByASourceColumn)
{
    using Fed = std::tuple<std::int32_t, std::int32_t, std::wstring, std::wstring>;
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {});
        WriteOlapObjects(repo);

        auto measures = repo.Factory().CreateListOlapCubeMeasuresWithNameJoin({});
        const auto measure = [](const ListOlapCubeMeasuresWithNameJoinRow& row) {
            return Fed{row.omm_obj_key.Value(), row.oo_type_key.Value(), Rdbms::ToWString(row.oo_name),
                       Rdbms::ToWString(row.omm_name)};
        };
        // A multiset ignores row order but keeps repeats, which the measure list is expected to
        // return. Passing -1 as the object to leave out excludes none of the test objects.
        const auto fedMeasures = [&](std::int32_t leftOut, const wchar_t* table, const wchar_t* column) {
            const auto rows = Collect(measures->List(leftOut, table, column), measure);
            return std::multiset<Fed>(rows.begin(), rows.end());
        };
        // In cube 2 only group 301 reads fact_sales, but measures 401 and 402 both use column
        // amount, giving two equal rows. Cube 3 adds one row, from group 303 and measure 403.
        EXPECT_EQ(fedMeasures(-1, L"FACT_SALES", L"Amount"), (std::multiset<Fed>{{2, 23, L"Sales Cube", L"Amount"},
                                                                                 {2, 23, L"Sales Cube", L"Amount"},
                                                                                 {3, 23, L"Other Cube", L"Total"}}));
        EXPECT_EQ(fedMeasures(2, L"fact_sales", L"amount"), (std::multiset<Fed>{{3, 23, L"Other Cube", L"Total"}}));
        // Measures and measure groups meet on the cube alone: each measure of
        // the column comes once for each group of its cube reading the table.
        EXPECT_EQ(fedMeasures(3, L"fact_returns", L"amount"),
                  (std::multiset<Fed>{{2, 23, L"Sales Cube", L"Amount"}, {2, 23, L"Sales Cube", L"Amount"}}));
        // The quote in the table name must be treated as part of the name: the result is an empty
        // list, not a broken statement.
        EXPECT_TRUE(fedMeasures(-1, L"fact_o'sales", L"amount").empty());

        auto attributes = repo.Factory().CreateListOlapDimAttribSourcesWithNameJoin({});
        const auto attribute = [](const ListOlapDimAttribSourcesWithNameJoinRow& row) {
            return Fed{row.odas_obj_key.Value(), row.oo_type_key.Value(), Rdbms::ToWString(row.oo_name),
                       Rdbms::ToWString(row.oda_att_name)};
        };
        const auto fedAttributes = [&](std::int32_t leftOut, const wchar_t* table, const wchar_t* column) {
            const auto rows = Collect(attributes->List(leftOut, table, column), attribute);
            return std::multiset<Fed>(rows.begin(), rows.end());
        };
        // Source rows 201 and 204 both name this table and column in lower case and match all the
        // same. "Product Buyer" is listed although its dimension's own table is stage_product, so
        // the source row's table decides.
        EXPECT_EQ(fedAttributes(-1, L"Stage_Customer", L"NAME"),
                  (std::multiset<Fed>{{1, 24, L"Customer", L"Customer Name"}, {4, 24, L"Product", L"Product Buyer"}}));
        EXPECT_EQ(fedAttributes(4, L"stage_customer", L"name"),
                  (std::multiset<Fed>{{1, 24, L"Customer", L"Customer Name"}}));
        // Only a name column counts: "code" feeds attribute 102's key column.
        EXPECT_TRUE(fedAttributes(-1, L"stage_customer", L"code").empty());
        // Source row 203 holds "code_text" and is the name column of attribute 102, so that
        // attribute is listed for this column.
        EXPECT_EQ(fedAttributes(-1, L"stage_customer", L"code_text"),
                  (std::multiset<Fed>{{1, 24, L"Customer", L"Customer Code"}}));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
