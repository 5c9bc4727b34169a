// Database function sets, database type attributes, data type mapping sets,
// names and rules, and index columns on the repository test stand, in each
// RDBMS form: the keys the database makes come back, and what one operation
// writes, the next reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardNameTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardTypeTable.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Indexes/IndexColTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::Collect;
using Testing::StandForm;

// Runs one life of a function set in each form: insert, read, update, rename, delete. The steps
// build on one another, so a changed insert near the top alters the key lists, counts and delete
// results expected further down.
TEST(MappingAndIndexTablesStand, FunctionSetsRoundTrip)
{
    // The repository, the table object and the keys are created inside the loop, so no key from
    // one form is compared with rows of another.
    for (const StandForm& form : Testing::StandForms()) {
        // The same assertions run once per form, and the trace adds the form's name to a failure
        // message, which would otherwise not tell which RDBMS failed.
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_meta_db_functions"});
        auto functions = repo.Layer().GetMetaDbFunctionsTable();
        const auto updated = Testing::At(2024, 5, 1, 13, 4, 5);
        // The order the writers use: a group's functions numbered from 1.
        const std::int32_t right = functions->Insert(L"RIGHT", L"Set A", L"SQL Server", L"String", 1, 2, L"Right part",
                                                     L"RIGHT(s, n)", L"RIGHT(x, 1)", 0, 0, updated);
        // LEFT goes in after RIGHT but carries function order 1 against 2, so a read that followed
        // insertion or key order would give the wrong list.
        const std::int32_t left = functions->Insert(L"LEFT", L"Set A", L"SQL Server", L"String", 1, 1, L"Left part",
                                                    L"LEFT(s, n)", L"LEFT(x, 1)", 0, 0, updated);
        // The apostrophes in the name and the description must reach the database as data, and the
        // -1 checks that a negative column position is kept.
        const std::int32_t quoted =
            functions->Insert(L"O'Neil", L"Set A", L"SQL Server", L"Names", 2, 1, L"it's", L"", L"", -1, 3, updated);
        // The one row of Set B. It has to survive the rename and the delete of the other set.
        const std::int32_t other =
            functions->Insert(L"NOW", L"Set B", L"Oracle", L"Date", 1, 1, L"", L"", L"", 0, 0, updated);
        EXPECT_GT(right, 0);
        // A set drops duplicates, so a size of 4 proves the four keys distinct.
        EXPECT_EQ(std::set<std::int32_t>({right, left, quoted, other}).size(), 4u);

        // The two order numbers decide the sequence: LEFT (1, 1), RIGHT (1, 2), O'Neil (2, 1). NOW
        // belongs to Set B and must be missing.
        EXPECT_EQ(Collect(functions->GetBySetName(L"SET A"),
                          [](const MetaDbFunctionsTableRow& row) { return row.mdf_func_key.Value(); }),
                  (std::vector<std::int32_t>{left, right, quoted}));
        {
            // Find takes function, group, set, database, while Insert takes function, set,
            // database, group. The arguments are all strings, so a mixed-up order would compile
            // and simply find nothing.
            auto found = functions->Find(L"o'neil", L"NAMES", L"set a", L"sql server");
            // ASSERT leaves the test at once, because there is no current row to read at the end
            // of the rows. The remaining forms are then not run either.
            ASSERT_FALSE(found->AtEnd());
            const auto& row = found->Current();
            EXPECT_EQ(row.mdf_func_key.Value(), quoted);
            EXPECT_EQ(Rdbms::ToWString(row.mdf_description), L"it's");
            EXPECT_EQ(row.mdf_def_col_start.Value(), -1);
            EXPECT_EQ(Testing::Text(row.mdf_updated.Value()), L"2024-05-01 13:04:05");
        }
        auto sets = Collect(functions->GetSetNames(),
                            [](const MetaDbFunctionsSetName& row) { return Rdbms::ToWString(row.mdf_set_name); });
        EXPECT_EQ(std::set<std::wstring>(sets.begin(), sets.end()), (std::set<std::wstring>{L"Set A", L"Set B"}));
        // The comparison through a std::set above hides repeats. This size shows that Set A, held
        // by three rows, is listed once.
        EXPECT_EQ(sets.size(), 2u);
        EXPECT_EQ(Collect(functions->GetDatabaseNames(),
                          [](const MetaDbFunctionsDatabaseName& row) { return Rdbms::ToWString(row.mdf_db_name); })
                      .size(),
                  2u);

        // The row is addressed by its key and keeps its name, set and database, while group, order
        // numbers, texts and time change.
        EXPECT_TRUE(functions->Update(left, L"LEFT", L"Set A", L"SQL Server", L"Text", 3, 4, L"Left's part",
                                      L"LEFT(s, n)", L"", 1, 2, Testing::At(2025, 2, 3, 4, 5, 6)));
        // No row has the key -404, and Update reports that by returning false.
        EXPECT_FALSE(functions->Update(-404, L"x", L"", L"", L"", 0, 0, L"", L"", L"", 0, 0, updated));
        {
            auto row = functions->GetByKey(left);
            ASSERT_FALSE(row->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(row->Current().mdf_group), L"Text");
            EXPECT_EQ(row->Current().mdf_func_order.Value(), 4);
            EXPECT_EQ(Testing::Text(row->Current().mdf_updated.Value()), L"2025-02-03 04:05:06");
        }
        // The rename matches the old name in any case and moves the whole set. The second call
        // finds no row under the old name and returns false.
        EXPECT_TRUE(functions->RenameSet(L"set a", L"Set 'C'"));
        EXPECT_FALSE(functions->RenameSet(L"set a", L"Set D"));
        EXPECT_TRUE(functions->GetBySetName(L"Set A")->WasEmpty());
        // One call removes the three functions of the renamed set. LEFT can then no longer be read
        // by its key, while NOW of Set B still can.
        EXPECT_TRUE(functions->DeleteSet(L"SET 'C'"));
        EXPECT_FALSE(functions->DeleteSet(L"Set 'C'"));
        EXPECT_TRUE(functions->GetByKey(left)->WasEmpty());
        EXPECT_FALSE(functions->GetByKey(other)->WasEmpty());
    }
}

// Rows here are addressed by values the caller supplies, a name and two numbers, and not by a key
// the database makes. The test checks that reads, updates and deletes honour the whole
// combination.
TEST(MappingAndIndexTablesStand, DatabaseTypeAttributesRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_database_type_attributes"});
        auto attributes = repo.Layer().GetDatabaseTypeAttributesTable();
        // The first two rows differ in the middle number and the value alone, so GetOne, Update
        // and DeleteOne must compare that number to hit the right one.
        attributes->Insert(L"dss_change_hash Data Type", 1, 13, L"binary(32)");
        attributes->Insert(L"dss_change_hash Data Type", 2, 13, L"char(32)");
        // The value looks like an SQL expression with quotes of its own. It must come back as this
        // text, not evaluated.
        attributes->Insert(L"LoadDateTransformation", 1, 13, L"CAST('now' AS DATE)");

        const auto value = [](const DatabaseTypeAttributesTableRow& row) { return Rdbms::ToWString(row.dta_value); };
        EXPECT_EQ(Collect(attributes->GetOne(L"DSS_CHANGE_HASH DATA TYPE", 1, 13), value),
                  std::vector<std::wstring>{L"binary(32)"});
        EXPECT_EQ(Collect(attributes->GetOne(L"loaddatetransformation", 1, 13), value),
                  std::vector<std::wstring>{L"CAST('now' AS DATE)"});
        // GetByKey goes by the name alone and so returns both rows, (1, 13) and (2, 13).
        EXPECT_EQ(Collect(attributes->GetByKey(L"dss_change_hash data type"), value).size(), 2u);

        EXPECT_TRUE(attributes->Update(L"dss_change_hash Data Type", 1, 13, L"it's binary"));
        // The last number is 12 instead of 13, so no row matches. The read after it shows that the
        // failed Update did not insert a row.
        EXPECT_FALSE(attributes->Update(L"dss_change_hash Data Type", 1, 12, L"x"));
        EXPECT_TRUE(attributes->GetOne(L"dss_change_hash Data Type", 1, 12)->WasEmpty());
        EXPECT_EQ(Collect(attributes->GetOne(L"dss_change_hash Data Type", 1, 13), value),
                  std::vector<std::wstring>{L"it's binary"});
        EXPECT_TRUE(attributes->DeleteOne(L"DSS_change_hash Data Type", 2, 13));
        EXPECT_FALSE(attributes->DeleteOne(L"DSS_change_hash Data Type", 2, 13));
        // Row (2, 13) is already gone, so this call removes (1, 13), and the repeat finds nothing.
        // The other attribute must remain.
        EXPECT_TRUE(attributes->DeleteByKey(L"DSS_CHANGE_HASH DATA TYPE"));
        EXPECT_FALSE(attributes->DeleteByKey(L"DSS_CHANGE_HASH DATA TYPE"));
        EXPECT_FALSE(attributes->GetByKey(L"LoadDateTransformation")->WasEmpty());
    }
}

// Sets, type rules and name rules live in three tables tied together by the set key. The test
// moves rules between two sets and then deletes rules and sets separately.
TEST(MappingAndIndexTablesStand, DataTypeMappingSetsWithTheirRulesAndNames)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_meta_wizard_set", L"vq_meta_wizard_type", L"vq_meta_wizard_name"});
        auto sets = repo.Layer().GetMetaWizardSetTable();
        const std::int32_t set = sets->Insert(L"O'Neil types", L"Types for O'Neil");
        const std::int32_t second = sets->Insert(L"Second", L"");
        EXPECT_GT(set, 0);
        EXPECT_NE(set, second);
        // The second argument is a set key to leave out of the search. No set has the key -1, so
        // nothing is left out here.
        EXPECT_FALSE(sets->GetByName(L"o'neil TYPES", -1)->WasEmpty());
        // How a new name is tested before Update: the set itself does not count.
        EXPECT_TRUE(sets->GetByName(L"o'neil TYPES", set)->WasEmpty());
        // Leaving out a different set does not hide the match, so a name taken by another set is
        // still noticed.
        EXPECT_FALSE(sets->GetByName(L"o'neil TYPES", second)->WasEmpty());
        EXPECT_TRUE(sets->Update(second, L"Renamed", L"d's"));
        EXPECT_FALSE(sets->Update(-404, L"x", L""));
        EXPECT_EQ(Rdbms::ToWString(sets->GetByKey(second)->Current().mws_description), L"d's");
        EXPECT_EQ(
            Collect(sets->GetAll(), [](const MetaWizardSetTableRow& row) { return row.mws_wizard_set_key.Value(); })
                .size(),
            2u);

        auto rules = repo.Layer().GetMetaWizardTypeTable();
        // One value object is refilled for the inserts and for the later Update. Fields not
        // assigned again, such as the active flag and the transform model, carry over from one
        // call to the next.
        MetaWizardTypeValues rule;
        rule.activeFlag = L"Y";
        rule.transformModel = L"CAST($COL$ AS 'x')";
        std::vector<std::int32_t> keys;
        // Inserted in the orders 2, 1, 3 and expected back as CHAR, VARCHAR, INT. The keys vector
        // follows insertion, so keys[0] is VARCHAR and keys[2] is INT.
        for (auto [in, out, order] : {std::tuple{L"VARCHAR", L"NVARCHAR", 2}, std::tuple{L"CHAR", L"NCHAR", 1},
                                      std::tuple{L"INT", L"INTEGER", 3}}) {
            rule.dataTypeIn = in;
            rule.dataTypeOut = out;
            rule.order = order;
            keys.push_back(rules->Insert(set, rule));
        }
        EXPECT_EQ(std::set<std::int32_t>(keys.begin(), keys.end()).size(), 3u);
        const auto dataTypeIn = [](const MetaWizardTypeTableRow& row) {
            return Rdbms::ToWString(row.mwt_data_type_in);
        };
        EXPECT_EQ(Collect(rules->GetBySetKey(set), dataTypeIn),
                  (std::vector<std::wstring>{L"CHAR", L"VARCHAR", L"INT"}));
        EXPECT_EQ(Rdbms::ToWString(rules->GetByKey(keys[0])->Current().mwt_transform_model), L"CAST($COL$ AS 'x')");
        rule.dataTypeIn = L"BIGINT";
        rule.order = 1;
        // Update also takes the set key, so the INT rule becomes BIGINT and moves from the first
        // set to the second in one call.
        EXPECT_TRUE(rules->Update(keys[2], second, rule));
        EXPECT_EQ(Collect(rules->GetBySetKey(second), dataTypeIn), std::vector<std::wstring>{L"BIGINT"});
        EXPECT_TRUE(rules->DeleteByKey(keys[2]));
        EXPECT_FALSE(rules->DeleteByKey(keys[2]));
        // The moved rule was the second set's only one and was deleted just above, so there is
        // nothing left to delete by set.
        EXPECT_FALSE(rules->DeleteBySetKey(second));

        // The layer has no getter for the name rules; the factory makes them.
        auto names = repo.Factory().CreateMetaWizardNameTable({});
        MetaWizardNameValues name;
        name.nameIn = L"cust's";
        name.order = 1;
        name.activeFlag = L"Y";
        name.nameOut = L"customer";
        name.displayNameOut = L"Customer";
        // Both inserts pass -1 in the key's place, yet get different keys back, the first of them
        // positive. The returned value is therefore the one to use later.
        const std::int32_t first = names->Insert(-1, set, name);
        name.nameIn = L"prod";
        name.nameOut = L"product";
        name.displayNameOut = L"Product";
        const std::int32_t again = names->Insert(-1, second, name);
        EXPECT_GT(first, 0);
        EXPECT_NE(first, again);
        const auto nameOut = [](const MetaWizardNameTableRow& row) { return Rdbms::ToWString(row.mwn_name_out); };
        // Three lookups by three columns. The search texts differ in case from the stored ones,
        // and cust's also carries an apostrophe.
        EXPECT_EQ(Collect(names->GetByNameIn(L"CUST'S"), nameOut), std::vector<std::wstring>{L"customer"});
        EXPECT_EQ(Collect(names->GetByNameOut(L"PRODUCT"), nameOut), std::vector<std::wstring>{L"product"});
        EXPECT_EQ(Collect(names->GetByDisplayNameOut(L"customer"), nameOut), std::vector<std::wstring>{L"customer"});
        EXPECT_EQ(names->GetByKey(again)->Current().mwn_wizard_set_key.Value(), second);
        name.attributes = L"~moved~";
        // Moves the product rule into the first set. Both rules there have order 1, and customer
        // is expected ahead of product.
        EXPECT_TRUE(names->Update(again, set, name));
        EXPECT_EQ(Collect(names->GetBySetKey(set), nameOut), (std::vector<std::wstring>{L"customer", L"product"}));
        EXPECT_TRUE(names->GetBySetKey(second)->WasEmpty());
        // Four ways to delete, tried on two rows: the product row goes by display name, so its
        // output name finds nothing, and the customer row goes by input name, so its key finds
        // nothing.
        EXPECT_TRUE(names->DeleteByDisplayNameOut(L"PRODUCT"));
        EXPECT_FALSE(names->DeleteByNameOut(L"product"));
        EXPECT_TRUE(names->DeleteByNameIn(L"Cust's"));
        EXPECT_FALSE(names->DeleteByKey(first));

        // Deleting a set leaves its rules to the callers.
        EXPECT_TRUE(sets->DeleteByName(L"O'NEIL TYPES"));
        EXPECT_FALSE(sets->DeleteByName(L"O'Neil types"));
        // VARCHAR and CHAR are the two rules left in this set after INT was moved away.
        EXPECT_EQ(Collect(rules->GetBySetKey(set), dataTypeIn).size(), 2u);
        EXPECT_TRUE(rules->DeleteBySetKey(set));
        EXPECT_TRUE(sets->DeleteByKey(second));
        EXPECT_TRUE(sets->GetAll()->WasEmpty());
    }
}

// The deployment engine's question: the columns of an object's primary index,
// the one with the highest key when there are several.
TEST(MappingAndIndexTablesStand, IndexColumnsRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_index_col", L"vq_index_header"});
        // Object 100 has two primary indexes, 1 and 2, and index 3 of another type, while object
        // 200 has no primary index. The headers are written with plain SQL, since the index column
        // table just reads them.
        for (const wchar_t* header : {L"(100, 1, 'P')", L"(100, 2, 'P')", L"(100, 3, 'U')", L"(200, 4, 'X')"}) {
            repo.check.Execute(L"INSERT INTO " + repo.prefix +
                               L"vq_index_header (ih_obj_key, ih_index_key, ih_index_type) VALUES " + header);
        }
        auto columns = repo.Layer().GetIndexColTable();
        // The insert methods return the object key, read back after the insert. This column
        // belongs to the older primary index 1 and must not show up among the primary index
        // columns.
        EXPECT_EQ(columns->Insert(100, 1, 1, L"old_key", L"", L"", L"ASC", L"t", L"N"), 100);
        // Column 2 is written before column 1, so the expected order below has to come from the
        // column numbers.
        EXPECT_EQ(columns->InsertColumn(100, 2, L"region", 2), 100);
        EXPECT_EQ(columns->InsertBasicColumn(100, 2, L"cust_code", 1), 100);
        EXPECT_EQ(columns->InsertIncludedColumn(100, 2, L"name", 3), 100);
        EXPECT_EQ(columns->InsertForeignKeyColumn(100, 3, L"o'k", 1, L"dim_'x'", L"k"), 100);
        EXPECT_EQ(columns->InsertForeignKeyColumnRef(200, 4, L"fk", 1, L"dim_y", L"y's"), 200);

        const auto column = [](const IndexColTableRow& row) { return Rdbms::ToWString(row.ic_column); };
        // Indexes 1 and 2 both have type P and the higher key wins, which gives the columns of
        // index 2 in the order 1, 2, 3.
        EXPECT_EQ(Collect(columns->GetPrimaryIndexColumns(100), column),
                  (std::vector<std::wstring>{L"cust_code", L"region", L"name"}));
        EXPECT_TRUE(columns->GetPrimaryIndexColumns(200)->WasEmpty());
        // Index 5 has no header row, which the reads by index key do not need. Column 1 alone is
        // flagged Y.
        for (auto [number, name, flag] :
             {std::tuple{2, L"b", L"N"}, std::tuple{1, L"a", L"Y"}, std::tuple{3, L"c", L"N"}})
            columns->Insert(100, 5, number, name, L"", L"", L"", L"t", flag);
        // Columns flagged N come first and the flagged one last, by number within each part: b
        // (2), c (3), then a (1).
        EXPECT_EQ(Collect(columns->GetByIndexKeyInIncludeOrder(5), column),
                  (std::vector<std::wstring>{L"b", L"c", L"a"}));
        EXPECT_EQ(Collect(columns->GetByIndexKeyInColumnOrder(2), column),
                  (std::vector<std::wstring>{L"cust_code", L"region", L"name"}));
        {
            auto rows = columns->GetByObjectKeyAndColumn(100, L"O'K");
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().ic_foreign_table), L"dim_'x'");
        }
        {
            auto rows = columns->GetByIndexKey(2);
            for (; !rows->AtEnd(); rows->MoveNext()) {
                // The columns written without a foreign key must read NULL for the foreign table
                // and column, not an empty text. The cust_code row is left out of this check.
                if (Rdbms::ToWString(rows->Current().ic_column) != L"cust_code") {
                    EXPECT_TRUE(rows->Current().ic_foreign_table.IsNull());
                    EXPECT_TRUE(rows->Current().ic_foreign_column.IsNull());
                }
            }
        }
        EXPECT_EQ(Collect(columns->GetByObjectKey(200), column), std::vector<std::wstring>{L"fk"});
        // A second row of the same index and number: the read-back finds the
        // object key by those two alone.
        EXPECT_EQ(columns->InsertColumn(300, 4, L"dup", 1), 200);

        // Index 3 has one row, whose column number goes from 1 to 7.
        EXPECT_TRUE(columns->UpdateByIndexKey(3, 7, L"c", L"f", L"g", L"DESC", L"t", L"N"));
        EXPECT_FALSE(columns->UpdateByIndexKey(404, 1, L"", L"", L"", L"", L"", L""));
        EXPECT_EQ(
            Collect(columns->GetByIndexKey(3), [](const IndexColTableRow& row) { return row.ic_column_no.Value(); }),
            std::vector<std::int32_t>{7});
        // The row of object 200 moves from index 4 to index 9. The row of object 300 stays in
        // index 4.
        EXPECT_TRUE(columns->UpdateByObjectKey(200, 9, 1, L"fk2", L"", L"", L"", L"", L"Y"));
        EXPECT_EQ(Collect(columns->GetByIndexKey(9), column), std::vector<std::wstring>{L"fk2"});
        // Both keys exist, but in different rows, so the pair matches nothing.
        EXPECT_FALSE(columns->DeleteByObjectAndIndexKey(100, 9));
        EXPECT_TRUE(columns->DeleteByObjectAndIndexKey(100, 2));
        // Header 2 still exists and is still the highest primary index, so the result is empty.
        // The query does not fall back to old_key of index 1.
        EXPECT_TRUE(columns->GetPrimaryIndexColumns(100)->WasEmpty());
        EXPECT_TRUE(columns->DeleteByIndexKey(9));
        // Removes what object 100 still has in indexes 1, 3 and 5.
        EXPECT_TRUE(columns->DeleteByObjectKey(100));
        EXPECT_FALSE(columns->DeleteByObjectKey(100));
        EXPECT_TRUE(columns->DeleteByObjectKey(300));
        // Index 4 is empty by now: its first row moved to index 9 and its second was deleted with
        // object 300.
        EXPECT_FALSE(columns->DeleteByIndexKey(4));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
