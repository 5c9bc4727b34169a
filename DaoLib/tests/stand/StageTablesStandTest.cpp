// Stage tables, stage columns and the stage-column queries on the repository
// test stand, in each RDBMS form: what one operation writes the next reads,
// each update and delete acts on the rows it names, and names holding a
// quote go through every statement that names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DaoLib/Stage/StageColNames.h"
#include "DaoLib/Stage/StageColSourceTables.h"
#include "DaoLib/Stage/StageColTable.h"
#include "DaoLib/Stage/StageTabKeys.h"
#include "DaoLib/Stage/StageTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Rdbms::ToWString;
using Testing::StandForm;

// The keys of every row, in any order.
template <typename Row, typename Key>
std::multiset<std::int32_t> KeysOf(const std::shared_ptr<IRowSet<Row>>& rows, Key key)
{
    // Collect moves the row set to its end, so the caller can't read the same rows again
    // afterwards. The result is a multiset, not a set, so that a row returned twice by a query
    // shows up as a repeated key and fails the comparison.
    const auto keys = Testing::Collect(rows, key);
    return {keys.begin(), keys.end()};
}

const auto StageTabKey = [](const StageTabTableRow& row) { return row.st_obj_key.Value(); };
const auto StageColKey = [](const StageColTableRow& row) { return row.sc_col_key.Value(); };

// Builds a full set of values that a test then varies. Several are edge cases on purpose: a quote
// in the description, blanks around the tablespace and a negative extent count. st_where is left
// unset so that reading an unwritten text can be checked too.
StageTabColumnValues StageTab(std::int32_t key, const std::wstring& name, const std::wstring& shortName,
                              const std::wstring& type)
{
    StageTabColumnValues v;
    v.st_obj_key = key;
    v.st_table_name = name;
    v.st_short_name = shortName;
    v.st_schema = L"stage";
    v.st_description = L"O'Brien's orders";
    v.st_active = L"Y";
    v.st_type_ind = type;
    v.st_created = Testing::At(2024, 3, 1, 9, 5, 0);
    v.st_updated = Testing::At(2024, 3, 2, 10, 11, 12);
    // The blanks belong to the value: the round trip expects them back on both sides, so trimming
    // on the way in or out would fail the test.
    v.st_tablespace = L" users ";
    v.st_initial_kb = 64;
    v.st_max_extents = -1;
    // Never written by the insert.
    v.st_build_key = 8001;
    v.st_update_key = 8002;
    // The remark about the insert covers the two routine keys only. Fields from here on, such as
    // st_dbmodified_dt, st_gen_spec and st_pct_free, are read back after a plain Insert.
    v.st_author = L"kel";
    v.st_dbcreated_dt = Testing::At(2023, 1, 2, 3, 4, 5);
    v.st_dbmodified_dt = Testing::At(2023, 12, 31, 23, 59, 59);
    v.st_gen_spec = L"WHERE x = 'y'";
    v.st_doc_16 = L"sixteen";
    v.st_pct_free = 10;
    v.st_data_block_size = L"64K";
    v.st_indexspace = L"ix";
    return v;
}

// One long scenario per form, where each phase starts from the rows the previous one left. Rows
// 101 and 102 are inserted, found, updated through each selecting column and finally deleted, so
// moving or removing a step changes what later expectations see.
TEST(StageTablesStand, StageTablesRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // Construction empties the stage table, and nothing cleans up at the end of the loop body.
        // The exact key sets expected below rely on this starting state.
        Testing::StandRepository repo(form, {L"vq_stage_tab"});
        auto tables = repo.Layer().GetStageTabTable();
        EXPECT_TRUE(tables->GetByKey(101)->WasEmpty());
        EXPECT_TRUE(tables->Insert(StageTab(101, L"Stage_Orders", L"stg_ord", L"S")));
        EXPECT_TRUE(tables->Insert(StageTab(102, L"Stage_O'Neil", L"stg_on", L"D")));
        {
            auto rows = tables->GetByKey(101);
            ASSERT_FALSE(rows->AtEnd());
            // This reference is to the current row, so every field check comes before the MoveNext
            // below.
            const auto& row = rows->Current();
            EXPECT_EQ(ToWString(row.st_table_name), L"Stage_Orders");
            EXPECT_EQ(ToWString(row.st_description), L"O'Brien's orders");
            EXPECT_EQ(ToWString(row.st_tablespace), L" users ");
            // StageTab never sets st_where. ToWString gives an empty text in each form, including
            // Oracle, which holds empty text as NULL, so this check does not tell NULL from empty.
            EXPECT_EQ(ToWString(row.st_where), L"");
            EXPECT_EQ(ToWString(row.st_gen_spec), L"WHERE x = 'y'");
            EXPECT_EQ(ToWString(row.st_doc_16), L"sixteen");
            EXPECT_EQ(ToWString(row.st_data_block_size), L"64K");
            EXPECT_EQ(Testing::Text(row.st_created.Value()), L"2024-03-01 09:05:00");
            EXPECT_EQ(Testing::Text(row.st_dbmodified_dt.Value()), L"2023-12-31 23:59:59");
            EXPECT_EQ(row.st_initial_kb.Value(), 64);
            EXPECT_EQ(row.st_max_extents.Value(), -1);
            EXPECT_EQ(row.st_pct_free.Value(), 10);
            // The routine keys given are never written: Oracle draws one
            // value of the sequence for both, the others leave them empty.
            if (form.name == "Oracle") {
                // The values given were 8001 and 8002, which differ, so equal keys already show
                // that they were not both written as given. The next check rules out 8001 as the
                // shared value.
                EXPECT_EQ(row.st_build_key.Value(), row.st_update_key.Value());
                EXPECT_NE(row.st_build_key.Value(), 8001);
            } else {
                EXPECT_TRUE(row.st_build_key.IsNull());
                EXPECT_TRUE(row.st_update_key.IsNull());
            }
            // Stepping once must reach the end: an object key selects exactly one row.
            rows->MoveNext();
            EXPECT_TRUE(rows->AtEnd());
        }
        // Lookups by name, short name and type ignore letter case, so each argument here is
        // spelled differently from the stored text.
        EXPECT_EQ(KeysOf(tables->GetByName(L"STAGE_orders"), StageTabKey), std::multiset<std::int32_t>{101});
        EXPECT_EQ(KeysOf(tables->GetByName(L"stage_o'neil"), StageTabKey), std::multiset<std::int32_t>{102});
        EXPECT_EQ(KeysOf(tables->GetByShortName(L"STG_ON"), StageTabKey), std::multiset<std::int32_t>{102});
        EXPECT_EQ(KeysOf(tables->ListByTypeInd(L"s"), StageTabKey), std::multiset<std::int32_t>{101});
        // Both stored names begin with Stage_O, so an empty result shows that the whole name is
        // compared, not a prefix.
        EXPECT_TRUE(tables->GetByName(L"Stage_O")->WasEmpty());

        // By key: the whole row but the object key, routine keys included.
        auto byKey = StageTab(999, L"Stage_Orders", L"stg_ord", L"S");
        // Unlike Insert, UpdateByKey does write the routine keys. This is how the test gets known
        // values, 501 and 502, to search by.
        byKey.st_build_key = 501;
        byKey.st_update_key = 502;
        byKey.st_description = L"";
        byKey.st_updated = Testing::At(2025, 6, 7, 8, 9, 10);
        // The values carry object key 999, but the row is chosen by the argument 101 and keeps
        // that key. The lookup of 999 below confirms that no row moved there.
        EXPECT_TRUE(tables->UpdateByKey(101, byKey));
        // An update that matches no row returns false, so callers can tell a missing row from a
        // written one.
        EXPECT_FALSE(tables->UpdateByKey(404, byKey));
        EXPECT_TRUE(tables->GetByKey(999)->WasEmpty());
        EXPECT_EQ(KeysOf(tables->GetByBuildKey(501), StageTabKey), std::multiset<std::int32_t>{101});
        EXPECT_EQ(KeysOf(tables->GetByUpdateKey(502), StageTabKey), std::multiset<std::int32_t>{101});
        {
            auto rows = tables->GetByKey(101);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(ToWString(rows->Current().st_description), L"");
            EXPECT_EQ(Testing::Text(rows->Current().st_updated.Value()), L"2025-06-07 08:09:10");
        }

        // The column that picks the rows keeps its value; the rest is written.
        const auto describedAs = [&](std::int32_t key) {
            // Joins name, short name and description into one text, so that a single comparison
            // shows which columns an update kept and which it wrote. A missing row gives "(none)"
            // instead of reading Current on an empty row set.
            auto rows = tables->GetByKey(key);
            return rows->AtEnd()
                       ? std::wstring(L"(none)")
                       : ToWString(rows->Current().st_table_name) + L"|" + ToWString(rows->Current().st_short_name) +
                             L"|" + ToWString(rows->Current().st_description);
        };
        auto other = StageTab(999, L"renamed", L"short", L"D");
        other.st_build_key = 601;
        other.st_update_key = 602;
        other.st_description = L"by name";
        // The name stays as stored, Stage_O'Neil, and takes neither the upper-case spelling of the
        // argument nor "renamed" from the values. The short name becomes "short", which the next
        // update searches for.
        EXPECT_TRUE(tables->UpdateByName(L"STAGE_O'NEIL", other));
        EXPECT_EQ(describedAs(102), L"Stage_O'Neil|short|by name");
        other.st_description = L"by short name";
        // Finds row 102 through the short name written just before. Now the name is no longer the
        // selecting column, so "renamed" is written this time.
        EXPECT_TRUE(tables->UpdateByShortName(L"SHORT", other));
        EXPECT_EQ(describedAs(102), L"renamed|short|by short name");
        EXPECT_FALSE(tables->UpdateByName(L"none", other));
        EXPECT_FALSE(tables->UpdateByShortName(L"none", other));

        other.st_description = L"by build key";
        other.st_short_name = L"stg_b";
        // Row 101 is found by build key 501 and keeps it, although the values say 601. Its update
        // key changes from 502 to 602, which row 102 already has, so the two rows now share an
        // update key.
        EXPECT_TRUE(tables->UpdateByBuildKey(501, other));
        EXPECT_EQ(describedAs(101), L"renamed|stg_b|by build key");
        EXPECT_EQ(KeysOf(tables->GetByBuildKey(501), StageTabKey), std::multiset<std::int32_t>{101});
        EXPECT_EQ(KeysOf(tables->GetByUpdateKey(602), StageTabKey), (std::multiset<std::int32_t>{101, 102}));
        other.st_description = L"by update key";
        // With 602 on both rows, one call has to change both. Row 102 shows it by its short name
        // going from "short" to "stg_b".
        EXPECT_TRUE(tables->UpdateByUpdateKey(602, other));
        EXPECT_EQ(describedAs(101), L"renamed|stg_b|by update key");
        EXPECT_EQ(describedAs(102), L"renamed|stg_b|by update key");
        EXPECT_FALSE(tables->UpdateByBuildKey(404, other));
        EXPECT_FALSE(tables->UpdateByUpdateKey(404, other));

        // Each delete removes its own rows only; a name shared in two letter
        // cases deletes both.
        EXPECT_TRUE(tables->Insert(StageTab(103, L"Stage_Q'", L"q1", L"S")));
        EXPECT_TRUE(tables->Insert(StageTab(104, L"STAGE_q'", L"q2", L"S")));
        EXPECT_TRUE(tables->Insert(StageTab(105, L"by_short", L"Short_5", L"S")));
        // Insert does not write routine keys, so giving row 105 its own takes a second step. The
        // object key 0 in these values is not written, since the argument 105 picks the row.
        EXPECT_TRUE(tables->UpdateByKey(105, [] {
            auto v = StageTab(0, L"by_short", L"Short_5", L"S");
            v.st_build_key = 701;
            v.st_update_key = 702;
            return v;
        }()));
        const auto remaining = [&] {
            // Probes the five keys one at a time, so it sees no row outside 101 to 105. Row 106
            // further down is therefore checked through the results of its own deletes.
            std::multiset<std::int32_t> keys;
            for (const std::int32_t key : {101, 102, 103, 104, 105}) {
                if (!tables->GetByKey(key)->WasEmpty())
                    keys.insert(key);
            }
            return keys;
        };
        // Removes 103 and 104, whose names differ only in letter case, and must leave 105 alone.
        EXPECT_TRUE(tables->DeleteByName(L"stage_q'"));
        EXPECT_EQ(remaining(), (std::multiset<std::int32_t>{101, 102, 105}));
        EXPECT_TRUE(tables->DeleteByShortName(L"short_5"));
        EXPECT_EQ(remaining(), (std::multiset<std::int32_t>{101, 102}));
        EXPECT_TRUE(tables->UpdateByKey(101, byKey));
        // Rows 101 and 102 end up sharing build key 501 but have update keys 502 and 503. That
        // lets the delete by update key take 102 alone; deleting by build key first would remove
        // both.
        byKey.st_update_key = 503;
        EXPECT_TRUE(tables->UpdateByKey(102, byKey));
        EXPECT_EQ(KeysOf(tables->GetByBuildKey(501), StageTabKey), (std::multiset<std::int32_t>{101, 102}));
        EXPECT_TRUE(tables->DeleteByUpdateKey(503));
        EXPECT_EQ(remaining(), std::multiset<std::int32_t>{101});
        EXPECT_TRUE(tables->DeleteByBuildKey(501));
        EXPECT_EQ(remaining(), std::multiset<std::int32_t>{});
        EXPECT_TRUE(tables->Insert(StageTab(106, L"last", L"l", L"S")));
        EXPECT_TRUE(tables->DeleteByKey(106));
        // The first delete emptied the table, so this repeat and the deletes after it match
        // nothing and must return false.
        EXPECT_FALSE(tables->DeleteByKey(106));
        EXPECT_FALSE(tables->DeleteByName(L"Stage_Orders"));
        EXPECT_FALSE(tables->DeleteByShortName(L"stg_on"));
        EXPECT_FALSE(tables->DeleteByBuildKey(501));
        EXPECT_FALSE(tables->DeleteByUpdateKey(502));
    }
}

// Builds the values of one column. The column key is not among them because Insert assigns it and
// returns it. The source column defaults to the column's own name, and sc_attributes stays unset.
StageColColumnValues StageCol(std::int32_t table, const std::wstring& name, const std::wstring& displayName,
                              const std::wstring& keyType, const std::wstring& businessKey)
{
    StageColColumnValues v;
    v.sc_obj_key = table;
    v.sc_col_name = name;
    v.sc_display_name = displayName;
    v.sc_data_type = L"varchar(64)";
    v.sc_src_table = L"load_cust";
    v.sc_src_column = name;
    v.sc_order = 3;
    v.sc_key_type = keyType;
    v.sc_business_key_ind = businessKey;
    v.sc_transform_code = L"UPPER('x')";
    v.sc_doc_16 = L"it's";
    v.sc_default_value = L"0";
    v.sc_ind_1 = L"N";
    return v;
}

// Follows columns of three tables through insert, lookup, update and delete. Tables 201 and 202
// serve the lookups and the update, and 203 is filled later for the deletes. Rows are identified
// by the keys Insert returned, so no key value is fixed here.
TEST(StageTablesStand, StageColumnsRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_stage_col"});
        auto columns = repo.Layer().GetStageColTable();
        const std::int32_t oneil = columns->Insert(StageCol(201, L"O'Neil", L"Name", L"A", L"Y"));
        const std::int32_t custId = columns->Insert(StageCol(201, L"cust_id", L"Id", L"B", L"N"));
        // Key type and indicator are the lower-case forms of those on the O'Neil column, so a
        // lookup by either must find both rows, across two tables.
        const std::int32_t other = columns->Insert(StageCol(202, L"other", L"Other", L"a", L"y"));
        EXPECT_GT(oneil, 0);
        // A set drops repeats, so its size is 3 only if the three keys differ. The comparisons
        // below depend on that.
        EXPECT_EQ((std::set<std::int32_t>{oneil, custId, other}).size(), 3u);
        {
            auto rows = columns->GetByColumnKey(oneil);
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(row.sc_obj_key.Value(), 201);
            EXPECT_EQ(ToWString(row.sc_col_name), L"O'Neil");
            EXPECT_EQ(ToWString(row.sc_transform_code), L"UPPER('x')");
            EXPECT_EQ(ToWString(row.sc_doc_16), L"it's");
            EXPECT_EQ(ToWString(row.sc_attributes), L"");
            EXPECT_EQ(row.sc_order.Value(), 3);
            EXPECT_EQ(ToWString(row.sc_ind_1), L"N");
        }
        using Keys = std::multiset<std::int32_t>;
        EXPECT_EQ(KeysOf(columns->ListByObjectKey(201), StageColKey), (Keys{oneil, custId}));
        EXPECT_EQ(KeysOf(columns->ListByColumnName(L"o'neil"), StageColKey), Keys{oneil});
        EXPECT_EQ(KeysOf(columns->ListByDisplayName(L"ID"), StageColKey), Keys{custId});
        EXPECT_EQ(KeysOf(columns->ListByKeyType(L"a"), StageColKey), (Keys{oneil, other}));
        EXPECT_EQ(KeysOf(columns->ListByBusinessKeyIndicator(L"Y"), StageColKey), (Keys{oneil, other}));
        EXPECT_EQ(KeysOf(columns->ListByObjectKeyAndColumnName(201, L"O'NEIL"), StageColKey), Keys{oneil});
        // Table 202 has a column and the name exists in 201, but no row meets both conditions.
        EXPECT_TRUE(columns->ListByObjectKeyAndColumnName(202, L"O'Neil")->WasEmpty());
        EXPECT_EQ(KeysOf(columns->ListByObjectKeyAndKeyTypes(201, {L'A', L'B'}), StageColKey), (Keys{oneil, custId}));
        // The codes meet the key types as they are.
        EXPECT_TRUE(columns->ListByObjectKeyAndKeyTypes(201, {L'a'})->WasEmpty());
        // A quote given as a code must neither break the statement nor match a row.
        EXPECT_TRUE(columns->ListByObjectKeyAndKeyTypes(201, {L'\''})->WasEmpty());
        // An empty list of codes selects nothing; it does not mean "no filter", which would return
        // both columns of 201.
        EXPECT_TRUE(columns->ListByObjectKeyAndKeyTypes(201, {})->WasEmpty());
        EXPECT_TRUE(columns->GetByColumnKey(-1)->WasEmpty());

        // The update writes everything but the keys: the column stays in its table.
        auto renamed = StageCol(999, L"cust_key", L"Key", L"C", L"N");
        renamed.sc_order = -7;
        // The values name table 999, yet the row read back below still belongs to 201.
        EXPECT_TRUE(columns->Update(custId, renamed));
        EXPECT_FALSE(columns->Update(-1, renamed));
        {
            auto rows = columns->GetByColumnKey(custId);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().sc_obj_key.Value(), 201);
            EXPECT_EQ(ToWString(rows->Current().sc_col_name), L"cust_key");
            EXPECT_EQ(rows->Current().sc_order.Value(), -7);
        }

        // Each delete removes its own rows only.
        const std::int32_t byDisplay = columns->Insert(StageCol(203, L"d", L"Shown", L"X", L"X"));
        // Each of the first three columns in 203 has one value that its own delete looks for:
        // display name "Shown", key type "K" or indicator "B". No other row matches these, so a
        // delete that reached too far would show in the remaining keys.
        const std::int32_t byKeyType = columns->Insert(StageCol(203, L"k", L"k", L"K", L"X"));
        const std::int32_t byIndicator = columns->Insert(StageCol(203, L"i", L"i", L"X", L"B"));
        const std::int32_t third = columns->Insert(StageCol(203, L"t", L"t", L"X", L"X"));
        const std::int32_t fourth = columns->Insert(StageCol(203, L"f", L"f", L"X", L"X"));
        const auto remaining = [&] { return KeysOf(columns->ListByObjectKey(203), StageColKey); };
        // An empty list counts as success and deletes nothing. A list whose keys all match no row
        // returns false, as the end of this test shows.
        EXPECT_TRUE(columns->DeleteByColumnKeys({}));
        EXPECT_EQ(remaining(), (Keys{byDisplay, byKeyType, byIndicator, third, fourth}));
        EXPECT_TRUE(columns->DeleteByDisplayName(L"SHOWN"));
        EXPECT_TRUE(columns->DeleteByKeyType(L"k"));
        EXPECT_TRUE(columns->DeleteByBusinessKeyIndicator(L"b"));
        EXPECT_EQ(remaining(), (Keys{third, fourth}));
        // One unknown key in the list does not make the call fail as long as other keys delete
        // rows.
        EXPECT_TRUE(columns->DeleteByColumnKeys({third, fourth, -1}));
        EXPECT_TRUE(remaining().empty());
        // Uses the name given by the update above; the original cust_id would no longer match.
        EXPECT_TRUE(columns->DeleteByColumnName(L"CUST_KEY"));
        EXPECT_EQ(KeysOf(columns->ListByObjectKey(201), StageColKey), Keys{oneil});
        EXPECT_TRUE(columns->DeleteByColumnKey(oneil));
        EXPECT_TRUE(columns->ListByObjectKey(201)->WasEmpty());
        EXPECT_TRUE(columns->DeleteByObjectKey(202));
        EXPECT_TRUE(columns->GetByColumnKey(other)->WasEmpty());
        EXPECT_FALSE(columns->DeleteByObjectKey(202));
        EXPECT_FALSE(columns->DeleteByColumnKey(oneil));
        // Tables 201, 202 and 203 have no columns left by now, so every remaining delete must
        // report that it removed nothing.
        EXPECT_FALSE(columns->DeleteByColumnKeys({oneil, other}));
        EXPECT_FALSE(columns->DeleteByColumnName(L"O'Neil"));
        EXPECT_FALSE(columns->DeleteByDisplayName(L"Shown"));
        EXPECT_FALSE(columns->DeleteByKeyType(L"K"));
        EXPECT_FALSE(columns->DeleteByBusinessKeyIndicator(L"B"));
    }
}

// Stage table 301 "Stage_Orders" with columns fed from load_orders (a load
// table and an ODS table of that name) and from dim_cust (a dimension); the
// columns of 303 belong to no stage table and no object.
TEST(StageTablesStand, StageColumnQueries)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_stage_tab", L"vq_stage_col", L"vq_obj_object"});
        auto keys = repo.Factory().CreateStageTabKeys({});
        EXPECT_TRUE(keys->ListAll()->WasEmpty());

        // These rows go in through the plain connection. Objects 310 and 311 share a name in two
        // letter cases and differ in type key, so one source table name can match two objects. Key
        // 303 gets no object.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (301, 'Stage_Orders', 7), "
                           L"(302, 'Stage_Empty', 7), (310, 'load_orders', 8), (311, 'LOAD_ORDERS', 26), "
                           L"(312, 'dim_cust', 6)");
        auto tables = repo.Layer().GetStageTabTable();
        EXPECT_TRUE(tables->Insert(StageTab(301, L"Stage_Orders", L"stg_ord", L"S")));
        EXPECT_TRUE(tables->Insert(StageTab(302, L"Stage_Empty", L"stg_e", L"S")));
        // The same keys object returned nothing before the inserts, so ListAll reads the table
        // again on each call. Objects 310 to 312 must not appear, as they have no stage table row.
        EXPECT_EQ(KeysOf(keys->ListAll(), [](const StageTabKeyRow& row) { return row.st_obj_key.Value(); }),
                  (std::multiset<std::int32_t>{301, 302}));

        auto columns = repo.Layer().GetStageColTable();
        // Adds a column whose source differs from its name, and checks at once that it was stored,
        // so a failed insert is not mistaken for a query that finds too little.
        const auto add = [&](std::int32_t table, const wchar_t* name, const wchar_t* sourceTable,
                             const wchar_t* sourceColumn) {
            auto v = StageCol(table, name, name, L"", L"");
            v.sc_src_table = sourceTable;
            v.sc_src_column = sourceColumn;
            EXPECT_GT(columns->Insert(v), 0);
        };
        add(301, L"order_id", L"load_orders", L"Order_Id");
        add(301, L"order_key", L"load_orders", L"order_id");
        add(301, L"cust", L"dim_cust", L"O'Id");
        // No object is called "nowhere", so this column's source must be absent from the source
        // table results.
        add(301, L"note", L"nowhere", L"note");
        add(303, L"order_id", L"load_orders", L"order_id");

        using Named = std::multiset<std::tuple<std::int32_t, std::wstring, std::wstring>>;
        // Turns each row into type key, object name and column name. As in KeysOf, a multiset
        // keeps repeats, so a join that returned a row twice would fail.
        const auto named = [](const std::shared_ptr<IRowSet<StageColNameRow>>& rows) {
            const auto all = Testing::Collect(rows, [](const StageColNameRow& row) {
                return std::tuple{row.oo_type_key.Value(), ToWString(row.oo_name), ToWString(row.sc_col_name)};
            });
            return Named(all.begin(), all.end());
        };
        auto names = repo.Factory().CreateStageColNames({});
        // Order_Id and order_id both match the argument, and the result names the stage columns
        // they feed, order_id and order_key. The column of 303 has the same source but belongs to
        // another key.
        EXPECT_EQ(named(names->ListBySourceColumn(301, L"ORDER_ID")),
                  (Named{{7, L"Stage_Orders", L"order_id"}, {7, L"Stage_Orders", L"order_key"}}));
        EXPECT_EQ(named(names->ListBySourceColumn(301, L"o'id")), (Named{{7, L"Stage_Orders", L"cust"}}));
        // Table 303 has a matching column but no stage table or object, while 302 has both of
        // those but no columns. Either gap gives an empty result.
        EXPECT_TRUE(names->ListBySourceColumn(303, L"order_id")->WasEmpty());
        EXPECT_TRUE(names->ListBySourceColumn(302, L"order_id")->WasEmpty());

        using Sources = std::multiset<std::tuple<std::wstring, std::int32_t>>;
        const auto sources = [](const std::shared_ptr<IRowSet<StageColSourceTableRow>>& rows) {
            const auto all = Testing::Collect(rows, [](const StageColSourceTableRow& row) {
                return std::tuple{ToWString(row.sc_src_table), row.oo_type_key.Value()};
            });
            return Sources(all.begin(), all.end());
        };
        auto sourceTables = repo.Factory().CreateStageColSourceTables({});
        // Two columns read from load_orders and two objects bear that name, which makes four
        // pairings, yet each name and type key comes back once. The name is spelled as in the
        // column, so the object LOAD_ORDERS also appears as load_orders, with type key 26.
        EXPECT_EQ(sources(sourceTables->ListByObjectKey(301)),
                  (Sources{{L"load_orders", 8}, {L"load_orders", 26}, {L"dim_cust", 6}}));
        EXPECT_TRUE(sourceTables->ListByObjectKey(302)->WasEmpty());
    }
}

}  // namespace
}  // namespace Orvalin::Dao
