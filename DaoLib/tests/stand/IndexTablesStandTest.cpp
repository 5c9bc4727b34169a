// Index definitions, their version copies, the version copies of index
// columns and the mapping set of a connection on the repository test stand,
// in each RDBMS form: what one operation writes, the next reads, and an index
// name with a quote goes through every statement that names it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DaoLib/DataTypeMappings/DataTypeMappingByConnectionJoin.h"
#include "DaoLib/Indexes/IndexColVTable.h"
#include "DaoLib/Indexes/IndexHeaderTable.h"
#include "DaoLib/Indexes/IndexHeaderVTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Rdbms::ToWString;
using Testing::StandForm;

// The values of every row in any order: these queries give the rows none.
template <typename Row, typename F>
auto CollectUnordered(const std::shared_ptr<IRowSet<Row>>& rows, F value)
{
    const auto values = Testing::Collect(rows, value);
    // A multiset ignores the order but keeps duplicates, so two rows with the same key are not
    // taken for one. The checks after the updates of several rows need this.
    return std::multiset(values.begin(), values.end());
}

// A generic lambda, so the same one serves the rows of the index table and those of its version
// table.
const auto IndexKey = [](const auto& row) { return row.ih_index_key.Value(); };

// Builds a full set of values in which just the two keys and the name vary. Several texts hold a
// quote, so every statement that writes these values is also tested for quoting. Column ih_doc_2
// is left unset, and a check below reads it back as an empty text.
IndexHeaderColumnValues Definition(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& name)
{
    IndexHeaderColumnValues v;
    v.ih_obj_key = objectKey;
    v.ih_index_key = indexKey;
    v.ih_index_name = name;
    v.ih_table = L"cust_dim";
    v.ih_schema = L"dbo";
    v.ih_description = L"O'Brien";
    v.ih_index_type = L"U";
    v.ih_partition_type = L"H";
    // The tests find the rows written from these values by this key type, A, unless they set
    // another one first.
    v.ih_key_type = L"A";
    v.ih_foreign_flag = L"N";
    v.ih_pre_drop_flag = L"Y";
    v.ih_unique = L"Y";
    v.ih_rebuild_freq = L"Weekly";
    v.ih_active = L"Y";
    v.ih_rebuilt = Testing::At(2024, 3, 5, 7, 8, 9);
    v.ih_created = Testing::At(2023, 1, 2, 3, 4, 5);
    v.ih_updated = Testing::At(2024, 12, 31, 23, 59, 58);
    v.ih_tablespace = L"idx_space";
    v.ih_initial_kb = 64;
    v.ih_next_kb = 128;
    v.ih_min_extents = 1;
    // A negative number has to survive the round trip as well.
    v.ih_max_extents = -1;
    v.ih_status = L"N";
    v.ih_column_count = 3;
    v.ih_parallel = 4;
    v.ih_doc_1 = L"doc one";
    v.ih_doc_3 = L"it's";
    v.ih_attributes = L"~a~";
    v.ih_pct_free = 10;
    v.ih_buffer_pool_ind = L"D";
    v.ih_clustered_ind = L"Y";
    v.ih_index_options = L"WITH (FILLFACTOR = 90)";
    v.ih_index_order_by = L"ORDER BY 'x'";
    // The text holds LOAD_DATE in its placeholder form, which makes this index a hit in the search
    // for users of that parameter.
    v.ih_where = L"WHERE d > $PLOAD_DATE$";
    v.ih_pct_free2 = 5;
    v.ih_min_pct_used = 40;
    return v;
}

// A long sequence on one table: the keys, names and key types written by one step are what the
// next one searches by. It ends with an empty table, so each row has to be accounted for by a
// delete.
TEST(IndexTablesStand, IndexHeadersRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_index_header"});
        auto headers = repo.Layer().GetIndexHeaderTable();
        EXPECT_TRUE(headers->SelectAll()->WasEmpty());
        // The three inserts differ in what they fill in: a table index gets its own description
        // and type, a primary index also key type P, and the third call just the keys, the name
        // and the table.
        EXPECT_TRUE(headers->InsertTableIndex(100, 1, L"O'Neil_ix", L"cust's"));
        EXPECT_TRUE(headers->InsertPrimaryIndex(100, 2, L"cust_pk", L"cust"));
        EXPECT_TRUE(headers->InsertNameAndTable(200, 3, L"AB_IDX", L"orders"));
        {
            auto rows = headers->SelectByIndexName(L"o'neil_IX");
            // Checked before Current() is called, as an empty result has no row to read.
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(row.ih_obj_key.Value(), 100);
            EXPECT_EQ(row.ih_index_key.Value(), 1);
            EXPECT_EQ(ToWString(row.ih_index_name), L"O'Neil_ix");
            EXPECT_EQ(ToWString(row.ih_table), L"cust's");
            EXPECT_EQ(ToWString(row.ih_description), L"Table Index");
            EXPECT_EQ(ToWString(row.ih_index_type), L"C");
            EXPECT_EQ(ToWString(row.ih_key_type), L"");
            EXPECT_EQ(ToWString(row.ih_rebuild_freq), L"Never");
            // Four numbers the insert sets to 0, checked together through their sum.
            EXPECT_EQ(row.ih_pct_free.Value() + row.ih_pct_free2.Value() + row.ih_min_pct_used.Value() +
                          row.ih_parallel.Value(),
                      0);
            // A new index has a creation time but has been neither rebuilt nor updated, so those
            // two times are NULL.
            EXPECT_TRUE(row.ih_rebuilt.IsNull());
            EXPECT_FALSE(row.ih_created.IsNull());
            EXPECT_TRUE(row.ih_updated.IsNull());
            // Moving on must reach the end: the name in another case finds one row, not several.
            rows->MoveNext();
            EXPECT_TRUE(rows->AtEnd());
        }
        // Without a key type both indexes of the object come back. With p, in lower case, the next
        // check finds the primary one alone.
        EXPECT_EQ(CollectUnordered(headers->SelectByObjKey(100, std::nullopt), IndexKey),
                  (std::multiset<std::int32_t>{1, 2}));
        {
            auto rows = headers->SelectByObjKey(100, L'p');
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(ToWString(rows->Current().ih_description), L"Primary Index");
            EXPECT_EQ(ToWString(rows->Current().ih_key_type), L"P");
            rows->MoveNext();
            EXPECT_TRUE(rows->AtEnd());
        }
        EXPECT_EQ(CollectUnordered(headers->SelectByKeyType(L"p"), IndexKey), std::multiset<std::int32_t>{2});
        {
            // Every column it does not name keeps the table's default.
            auto rows = headers->SelectByIndexName(L"ab_idx");
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().ih_index_key.Value(), 3);
            EXPECT_TRUE(rows->Current().ih_description.IsNull());
            EXPECT_TRUE(rows->Current().ih_pct_free.IsNull());
            EXPECT_FALSE(rows->Current().ih_created.IsNull());
        }

        // This insert writes the values given, times included; the three distinct times checked
        // below show that none of them is replaced or swapped.
        EXPECT_TRUE(headers->Insert(Definition(300, 4, L"Full_ix")));
        {
            auto rows = headers->SelectByIndexKey(4);
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(ToWString(row.ih_description), L"O'Brien");
            EXPECT_EQ(ToWString(row.ih_doc_3), L"it's");
            EXPECT_EQ(ToWString(row.ih_doc_2), L"");
            EXPECT_EQ(ToWString(row.ih_index_order_by), L"ORDER BY 'x'");
            EXPECT_EQ(Testing::Text(row.ih_rebuilt.Value()), L"2024-03-05 07:08:09");
            EXPECT_EQ(Testing::Text(row.ih_created.Value()), L"2023-01-02 03:04:05");
            EXPECT_EQ(Testing::Text(row.ih_updated.Value()), L"2024-12-31 23:59:58");
            EXPECT_EQ(row.ih_max_extents.Value(), -1);
            EXPECT_EQ(row.ih_min_pct_used.Value(), 40);
            EXPECT_EQ(ToWString(row.ih_clustered_ind), L"Y");
        }
        EXPECT_TRUE(headers->SelectByIndexKey(404)->WasEmpty());

        // The placeholder, or the name with the word "parameter"; the name
        // alone does not count.
        EXPECT_TRUE(headers->InsertNameAndTable(300, 5, L"alone", L"t"));
        EXPECT_TRUE(headers->UpdateNameFlagsAndOptions(300, 5, L"alone", L"N", L"Y", L"N", L"WHERE LOAD_DATE > 0", 1));
        EXPECT_TRUE(headers->InsertNameAndTable(300, 6, L"worded", L"t"));
        EXPECT_TRUE(headers->UpdateNameFlagsAndOptions(300, 6, L"worded", L"N", L"Y", L"N",
                                                       L"uses LOAD_DATE, the Parameter's value", 1));
        // Index 4 has the placeholder $PLOAD_DATE$ and index 6 has the name along with the word
        // Parameter, so the word is found in any case. Index 5 has the name alone and stays out.
        EXPECT_EQ(CollectUnordered(headers->SelectUsingParameter(L"LOAD_DATE"), IndexKey),
                  (std::multiset<std::int32_t>{4, 6}));
        // A parameter name with a quote must leave the statement whole; it finds nothing.
        EXPECT_TRUE(headers->SelectUsingParameter(L"O'Neil")->WasEmpty());

        // Returns true when a row was changed and false when the key finds none. The letters are
        // two separate flags: N lands in ih_active, and the number after it in ih_column_count.
        EXPECT_TRUE(headers->UpdateNameAndFlags(100, 1, L"O'Neil_ix", L"Y", L"N", 2));
        EXPECT_FALSE(headers->UpdateNameAndFlags(100, 404, L"x", L"Y", L"N", 2));
        {
            auto rows = headers->SelectByIndexKey(1);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(ToWString(rows->Current().ih_active), L"N");
            EXPECT_EQ(rows->Current().ih_column_count.Value(), 2);
        }

        // The definition updates leave the table, the times and the texts
        // outside the definition alone; numbers quoted or not.
        IndexHeaderColumnValues definition = Definition(999, 999, L"cust_pk2");
        definition.ih_initial_kb = 32;
        EXPECT_TRUE(headers->UpdateDefinition(definition, 2));
        {
            auto rows = headers->SelectByIndexKey(2);
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(row.ih_obj_key.Value(), 100);
            EXPECT_EQ(ToWString(row.ih_index_name), L"cust_pk2");
            EXPECT_EQ(ToWString(row.ih_description), L"O'Brien");
            EXPECT_EQ(ToWString(row.ih_table), L"cust");
            EXPECT_EQ(row.ih_initial_kb.Value(), 32);
            EXPECT_EQ(row.ih_max_extents.Value(), -1);
            // The values held a text for ih_doc_1 and a rebuild time, yet both columns are still
            // NULL, as they are not part of the definition.
            EXPECT_TRUE(row.ih_doc_1.IsNull());
            EXPECT_TRUE(row.ih_rebuilt.IsNull());
        }
        // A new size and a new name, so that the result of this second way of updating cannot be
        // mistaken for that of the first.
        definition.ih_initial_kb = 16;
        definition.ih_index_name = L"cust_pk3";
        EXPECT_TRUE(headers->UpdateDefinitionByIndexKey(2, definition));
        EXPECT_FALSE(headers->UpdateDefinitionByIndexKey(404, definition));
        {
            auto rows = headers->SelectByIndexName(L"CUST_PK3");
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().ih_initial_kb.Value(), 16);
            EXPECT_EQ(ToWString(rows->Current().ih_table), L"cust");
        }

        // The full update by index key keeps the stored object key.
        EXPECT_TRUE(headers->UpdateByIndexKey(4, Definition(999, 999, L"Full2_ix")));
        EXPECT_EQ(CollectUnordered(headers->SelectByIndexName(L"full2_IX"),
                                   [](const IndexHeaderTableRow& row) { return row.ih_obj_key.Value(); }),
                  std::multiset<std::int32_t>{300});
        // By object key: every index of the object gets the same values.
        EXPECT_TRUE(headers->UpdateByObjKey(100, Definition(999, 9, L"same")));
        EXPECT_EQ(CollectUnordered(headers->SelectByObjKey(100, std::nullopt), IndexKey),
                  (std::multiset<std::int32_t>{9, 9}));
        // The name picks the row and is not overwritten, as the delete by the old name below still
        // finds it. The key type becomes A, so four rows now have it: 3, 4 and the two with 9.
        EXPECT_TRUE(headers->UpdateByIndexName(L"AB_idx", Definition(999, 3, L"ignored")));
        EXPECT_EQ(CollectUnordered(headers->SelectByKeyType(L"a"), IndexKey),
                  (std::multiset<std::int32_t>{3, 4, 9, 9}));
        EXPECT_TRUE(headers->DeleteByIndexName(L"ab_IDX"));
        EXPECT_FALSE(headers->DeleteByIndexName(L"ab_IDX"));
        // Every column but the key type, the name too.
        EXPECT_TRUE(headers->UpdateByKeyType(L"a", Definition(999, 7, L"typed")));
        EXPECT_FALSE(headers->UpdateByKeyType(L"z", Definition(999, 7, L"typed")));
        EXPECT_EQ(CollectUnordered(headers->SelectByIndexName(L"TYPED"), IndexKey),
                  (std::multiset<std::int32_t>{7, 7, 7}));

        EXPECT_FALSE(headers->DeleteByIndexKey(404));
        // Takes both rows of object 100 at once, so the same call again returns false.
        EXPECT_TRUE(headers->DeleteByObjKeyAndIndexKey(100, 7));
        EXPECT_FALSE(headers->DeleteByObjKeyAndIndexKey(100, 7));
        // The last row with key type A is the former index 4. Indexes 5 and 6 are left; the next
        // delete takes 5 by its key, and the one for object 300 then takes 6.
        EXPECT_TRUE(headers->DeleteByKeyType(L"A"));
        EXPECT_TRUE(headers->DeleteByIndexKey(5));
        EXPECT_TRUE(headers->DeleteByObjKey(300));
        EXPECT_FALSE(headers->DeleteByObjKey(300));
        EXPECT_TRUE(headers->SelectAll()->WasEmpty());
    }
}

// The issue's own case: an index named O'Neil_ix through every statement that
// writes or finds a name, the definition update that quotes everything too.
TEST(IndexTablesStand, IndexNameWithAQuoteRoundTrips)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_index_header", L"vq_index_header_v"});
        auto headers = repo.Layer().GetIndexHeaderTable();
        EXPECT_TRUE(headers->InsertPrimaryIndex(1, 1, L"O'Neil_ix", L"O'Neil"));
        // The update searches by index key but writes the name, so the quote has to pass as a
        // value here and as a search text in the calls by name.
        EXPECT_TRUE(headers->UpdateDefinition(Definition(1, 1, L"O'Neil_ix"), 1));
        EXPECT_TRUE(headers->UpdateNameFlagsAndOptions(1, 1, L"O'Neil_ix", L"Y", L"Y", L"N", L"", 1));
        // The name in the values is not written: the search just below still finds O'Neil_ix, in
        // its first spelling.
        EXPECT_TRUE(headers->UpdateByIndexName(L"o'neil_ix", Definition(1, 1, L"ignored")));
        {
            auto rows = headers->SelectByIndexName(L"O'NEIL_IX");
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(ToWString(rows->Current().ih_index_name), L"O'Neil_ix");
        }
        EXPECT_TRUE(headers->DeleteByIndexName(L"o'neil_ix"));
        EXPECT_TRUE(headers->SelectAll()->WasEmpty());

        auto versions = repo.Factory().CreateIndexHeaderVTable({});
        // The first member is the version number, the second the index values; the version updates
        // take the same pair.
        EXPECT_TRUE(versions->Insert({1, Definition(1, 1, L"O'Neil_ix")}));
        // The version number is an ordinary value in an update: the row moves from version 1 to 2
        // and keeps its name.
        EXPECT_TRUE(versions->UpdateByIndexName(L"o'neil_IX", {2, Definition(1, 1, L"ignored")}));
        EXPECT_EQ(CollectUnordered(versions->SelectByIndexName(L"O'Neil_ix"),
                                   [](const IndexHeaderVTableRow& row) { return row.ih_version_no.Value(); }),
                  std::multiset<std::int32_t>{2});
        EXPECT_TRUE(versions->DeleteByIndexName(L"O'Neil_IX"));
        EXPECT_TRUE(versions->SelectByObjKey(1)->WasEmpty());
    }
}

// The same index may be stored once for each version, so an operation by index key or name touches
// all its versions. The checks follow the version numbers, which rise with each update and show
// which rows it reached.
TEST(IndexTablesStand, VersionedIndexHeadersRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_index_header_v"});
        auto versions = repo.Factory().CreateIndexHeaderVTable({});
        IndexHeaderColumnValues primary = Definition(100, 5, L"AB_IDX");
        primary.ih_key_type = L"P";
        // Index 5 is stored in versions 1 and 2, index 6 in version 1. The last row has version 0
        // and a negative index key, both of which must be stored as they are.
        EXPECT_TRUE(versions->Insert({1, primary}));
        EXPECT_TRUE(versions->Insert({2, primary}));
        EXPECT_TRUE(versions->Insert({1, Definition(100, 6, L"other")}));
        EXPECT_TRUE(versions->Insert({0, Definition(200, -7, L"third")}));

        const auto version = [](const IndexHeaderVTableRow& row) { return row.ih_version_no.Value(); };
        EXPECT_EQ(CollectUnordered(versions->SelectByIndexKey(5), version), (std::multiset<std::int32_t>{1, 2}));
        EXPECT_TRUE(versions->SelectByIndexKey(404)->WasEmpty());
        EXPECT_EQ(CollectUnordered(versions->SelectByIndexName(L"ab_idx"), version),
                  (std::multiset<std::int32_t>{1, 2}));
        // Both versions of index 5 have key type P, so its key comes twice; a set would hide that.
        EXPECT_EQ(CollectUnordered(versions->SelectByKeyType(L"p"), IndexKey), (std::multiset<std::int32_t>{5, 5}));
        EXPECT_EQ(CollectUnordered(versions->SelectByObjKey(200), IndexKey), std::multiset<std::int32_t>{-7});
        {
            auto rows = versions->SelectByIndexKey(6);
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(ToWString(row.ih_description), L"O'Brien");
            EXPECT_EQ(ToWString(row.ih_where), L"WHERE d > $PLOAD_DATE$");
            EXPECT_EQ(Testing::Text(row.ih_rebuilt.Value()), L"2024-03-05 07:08:09");
            EXPECT_EQ(row.ih_max_extents.Value(), -1);
        }

        // Every version of the index; the stored object key stays.
        IndexHeaderColumnValues renamed = Definition(999, 999, L"AB_IDX");
        renamed.ih_description = L"new's";
        renamed.ih_key_type = L"P";
        // Versions 1 and 2 both become version 3, so two rows are now alike. The index key stays
        // 5, although the values hold 999.
        EXPECT_TRUE(versions->UpdateByIndexKey(5, {3, renamed}));
        {
            auto rows = versions->SelectByIndexKey(5);
            // Reads exactly two rows; the check after the loop then makes sure that there is no
            // third.
            for (int n = 0; n < 2; ++n, rows->MoveNext()) {
                ASSERT_FALSE(rows->AtEnd());
                EXPECT_EQ(rows->Current().ih_version_no.Value(), 3);
                EXPECT_EQ(rows->Current().ih_obj_key.Value(), 100);
                EXPECT_EQ(ToWString(rows->Current().ih_description), L"new's");
            }
            EXPECT_TRUE(rows->AtEnd());
        }
        // An update by name does write the index key: from here on the two rows are found under
        // 999 and no longer under 5.
        EXPECT_TRUE(versions->UpdateByIndexName(L"Ab_Idx", {4, renamed}));
        EXPECT_EQ(CollectUnordered(versions->SelectByIndexKey(999), version), (std::multiset<std::int32_t>{4, 4}));
        // Key type A belongs to index 6 of object 100 and to index -7 of object 200. Both become
        // version 5 with index key 6, each under its own object.
        EXPECT_TRUE(versions->UpdateByKeyType(L"a", {5, Definition(999, 6, L"other")}));
        EXPECT_FALSE(versions->UpdateByKeyType(L"z", {5, Definition(999, 6, L"other")}));
        EXPECT_EQ(CollectUnordered(versions->SelectByKeyType(L"A"), version), (std::multiset<std::int32_t>{5, 5}));
        // Picks one of those two rows by its object, which stays 200, and gives it index key 8 and
        // the name that a delete below uses.
        EXPECT_TRUE(versions->UpdateByObjKey(200, {6, Definition(999, 8, L"moved")}));
        EXPECT_EQ(CollectUnordered(versions->SelectByObjKey(200), IndexKey), std::multiset<std::int32_t>{8});
        EXPECT_FALSE(versions->UpdateByObjKey(404, {6, primary}));

        // The deletes are chosen so that each takes the rows the others leave: two by index key,
        // one by name and one by key type. Nothing of object 100 is left for the last call, so it
        // returns false.
        EXPECT_TRUE(versions->DeleteByIndexKey(999));
        EXPECT_FALSE(versions->DeleteByIndexKey(999));
        EXPECT_TRUE(versions->DeleteByIndexName(L"MOVED"));
        EXPECT_FALSE(versions->DeleteByIndexName(L"MOVED"));
        EXPECT_TRUE(versions->DeleteByKeyType(L"a"));
        EXPECT_FALSE(versions->DeleteByKeyType(L"a"));
        EXPECT_FALSE(versions->DeleteByObjKey(100));
    }
}

// The insert leaves the keys to the repository and reads one back as each
// RDBMS does; the other operations work on rows of known keys.
TEST(IndexTablesStand, VersionedIndexColumnsRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_index_col_v"});
        auto columns = repo.Factory().CreateIndexColVTable({});
        const std::wstring table = repo.prefix + L"vq_index_col_v";
        // Reads the two keys without the class under test, since the keys an insert stores are not
        // the ones it was given.
        const auto keysOfVersion = [&](int version) {
            return repo.check.Query(L"SELECT ic_obj_key, ic_index_key FROM " + table + L" WHERE ic_version_no = " +
                                    std::to_wstring(version));
        };
        // The branches follow the name of the form, and any other form takes the last one. A new
        // form has to be checked against what its insert stores and reads back.
        if (form.name == "SQL Server") {
            // The identity of the new row.
            const std::int32_t key = columns->Insert(3, 555, 77, 1, L"o'col", L"", L"fc", L"ASC", L"cust's", L"N");
            EXPECT_GT(key, 0);
            EXPECT_EQ(keysOfVersion(3), (std::vector<Stand::Row>{{std::to_wstring(key), std::nullopt}}));
        } else if (form.name == "Oracle") {
            // One sequence value for both keys; the read-back finds the row
            // only when the index key given is that value.
            EXPECT_EQ(columns->Insert(3, 555, 77, 1, L"o'col", L"", L"fc", L"ASC", L"cust's", L"N"), -1);
            const auto keys = keysOfVersion(3);
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0][0], keys[0][1]);
            // Foretells the next value of the sequence, so nothing may draw from it between the
            // two inserts and it must rise by one. The insert is then given the key it is about to
            // store, and the read-back succeeds.
            const std::int32_t next = std::stoi(*keys[0][0]) + 1;
            EXPECT_EQ(columns->Insert(4, 555, next, 1, L"c", L"", L"", L"", L"t", L"N"), next);
        } else {
            // Both keys NULL: nothing to read back, unless another row of the
            // version has the index key.
            EXPECT_EQ(columns->Insert(3, 555, 77, 1, L"o'col", L"", L"fc", L"ASC", L"cust's", L"N"), -1);
            EXPECT_EQ(keysOfVersion(3).size(), 1u);
            EXPECT_EQ(keysOfVersion(3)[0][1], std::nullopt);
            // Puts a row with index key 77 and object key 42 into the same version. The insert
            // that follows reads that row back and returns 42, which is not a key of its own row.
            repo.check.Execute(L"INSERT INTO " + table +
                               L" (ic_version_no, ic_obj_key, ic_index_key, ic_column_no) VALUES (3, 42, 77, 9)");
            EXPECT_EQ(columns->Insert(3, 555, 77, 2, L"c", L"", L"", L"", L"t", L"N"), 42);
        }
        {
            // Column number 1 picks the first insert in each branch; the other rows of version 3
            // have numbers 9 and 2. The empty foreign table name is read back as the form stores
            // empty texts.
            auto rows = repo.check.Query(L"SELECT ic_column, ic_foreign_table, ic_table FROM " + table +
                                         L" WHERE ic_version_no = 3 AND ic_column_no = 1");
            EXPECT_EQ(rows, (std::vector<Stand::Row>{{L"o'col", form.EmptyText(), L"cust's"}}));
        }
        // Cleared because the keys and the number of rows differ from branch to branch, while the
        // checks below need the same known rows in every form.
        repo.check.Execute(L"DELETE FROM " + table);

        // Index 20 has columns a and b in version 1 and a again in version 2. Index 21 belongs to
        // the same object 10, and index 22 to object 11, so a search by index and one by object
        // give different results.
        for (const wchar_t* values : {L"(1, 10, 20, 1, 'a')", L"(1, 10, 20, 2, 'b')", L"(2, 10, 20, 1, 'a')",
                                      L"(1, 10, 21, 1, 'c')", L"(1, 11, 22, 1, 'd')"})
            repo.check.Execute(L"INSERT INTO " + table +
                               L" (ic_version_no, ic_obj_key, ic_index_key, ic_column_no, ic_column) VALUES " + values);
        const auto name = [](const IndexColVTableRow& row) { return ToWString(row.ic_column); };
        EXPECT_EQ(CollectUnordered(columns->SelectByIndexKey(20), name),
                  (std::multiset<std::wstring>{L"a", L"a", L"b"}));
        EXPECT_TRUE(columns->SelectByIndexKey(404)->WasEmpty());
        EXPECT_EQ(CollectUnordered(columns->SelectByObjKey(10), name),
                  (std::multiset<std::wstring>{L"a", L"a", L"b", L"c"}));

        // Every row of the index, of every version, alike; the object key stays.
        EXPECT_TRUE(columns->UpdateByIndexKey(20, 5, 999, 7, L"o'k", L"ft", L"fc", L"DESC", L"t's", L"Y"));
        {
            auto rows = columns->SelectByIndexKey(20);
            int count = 0;
            for (; !rows->AtEnd(); rows->MoveNext(), ++count) {
                const auto& row = rows->Current();
                EXPECT_EQ(row.ic_version_no.Value(), 5);
                EXPECT_EQ(row.ic_obj_key.Value(), 10);
                EXPECT_EQ(row.ic_column_no.Value(), 7);
                EXPECT_EQ(ToWString(row.ic_column), L"o'k");
                EXPECT_EQ(ToWString(row.ic_table), L"t's");
            }
            EXPECT_EQ(count, 3);
        }
        EXPECT_FALSE(columns->UpdateByIndexKey(404, 5, 999, 7, L"", L"", L"", L"", L"", L""));
        // Searched by object, the index key is a value to write: the row of object 11 changes from
        // index 22 to 23.
        EXPECT_TRUE(columns->UpdateByObjKey(11, 6, 23, 1, L"e", L"", L"", L"", L"", L"N"));
        EXPECT_EQ(CollectUnordered(columns->SelectByIndexKey(23), name), std::multiset<std::wstring>{L"e"});

        // Takes the three rows of index 20. Object 10 then still has the row of index 21, so the
        // delete by object returns true once.
        EXPECT_TRUE(columns->DeleteByIndexKey(20));
        EXPECT_FALSE(columns->DeleteByIndexKey(20));
        EXPECT_TRUE(columns->DeleteByObjKey(10));
        EXPECT_FALSE(columns->DeleteByObjKey(10));
        EXPECT_FALSE(columns->DeleteByObjKey(404));
        // The row of object 11 must outlive all the deletes.
        EXPECT_EQ(CollectUnordered(columns->SelectByObjKey(11), name), std::multiset<std::wstring>{L"e"});
    }
}

// The query gives the key of the set a connection uses, or -1 for each way in which there is none.
TEST(IndexTablesStand, DataTypeMappingSetOfAConnection)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_dbc_connect", L"vq_meta_wizard_set"});
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_meta_wizard_set (mws_wizard_set_key, mws_name, mws_description) VALUES (7, 'Set 7', "
                           L"'d')");
        // Three cases: a set that exists, no set at all, and a set key, 999, that no set row has.
        for (const wchar_t* connection : {L"(1, 'with set', 7)", L"(2, 'no set', NULL)", L"(3, 'set gone', 999)"})
            repo.check.Execute(L"INSERT INTO " + repo.prefix +
                               L"vq_dbc_connect (dc_obj_key, dc_name, dc_wizard_set_key) VALUES " + connection);

        auto join = repo.Factory().CreateDataTypeMappingByConnectionJoin({});
        EXPECT_EQ(join->GetDataTypeMappingSetKey(1), 7);
        EXPECT_EQ(join->GetDataTypeMappingSetKey(2), -1);
        // The connection does name a set, but the set itself is gone. The answer is -1 and not
        // 999, so the set table has to take part in the query.
        EXPECT_EQ(join->GetDataTypeMappingSetKey(3), -1);
        EXPECT_EQ(join->GetDataTypeMappingSetKey(404), -1);
        EXPECT_EQ(join->GetDataTypeMappingSetKey(-5), -1);
        // Asked again after four misses: the same object must still find the first connection,
        // with nothing kept from the calls between.
        EXPECT_EQ(join->GetDataTypeMappingSetKey(1), 7);

        // On a connection and statement of its own from the pool.
        Rdbms::PooledConnection holder;
        auto pooled = repo.Factory().CreateDataTypeMappingByConnectionJoinOnPooledConnection(holder);
        EXPECT_EQ(pooled->GetDataTypeMappingSetKey(1), 7);
        EXPECT_EQ(pooled->GetDataTypeMappingSetKey(3), -1);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
