// The exact SQL of the key-column queries (primary-index columns by RDBMS,
// artificial-key columns by object type) and of the deprecated sub-type
// usage in each RDBMS form, through the recording driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/Indexes/ObjIndexColTable.h"
#include "DaoLib/Objects/ArtificialKeyJoin.h"
#include "DaoLib/Objects/FindDeprecatedObjectUsageJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::ErrorOf;
using Testing::RecordedFactory;
using Testing::SqlIn;

// Oracle reads an empty text as NULL, so a blank or missing indicator is
// caught by one condition there; "0" is a set indicator on Oracle only.
TEST(KeyColumnsSql, PrimaryIndexColumnsInEachRdbmsForm)
{
    // The key, the table and the column prefix all come from the call below: 17, vq_dim_col and dc
    // make dc_obj_key, dc_col_key and so on.
    const std::wstring head = L"SELECT dc_obj_key, dc_col_key, dc_col_name\nFROM $vq_dim_col\nWHERE dc_obj_key = 17\n";
    // COALESCE turns a missing indicator into 'N', so the first condition drops null and 'N'
    // together; '0' needs a condition of its own.
    const std::wstring notNOrZero =
        L"AND COALESCE(dc_primary_index_ind, 'N') <> 'N'\nAND COALESCE(dc_primary_index_ind, 'N') <> '0'\n";
    const std::wstring tail = L"ORDER BY dc_primary_index_ind";
    // The texts stand in the order of AllForms and are paired with it by index, so both lists must
    // change together. An indicator of two blanks shows the difference: trimmed to '' it passes
    // the tests for 'N' and '0' and is dropped by the third condition. On Oracle the trimmed text
    // is NULL, NVL makes it 'N', and the single condition drops it.
    const std::wstring expected[] = {
        head + notNOrZero + L"AND COALESCE(LTRIM(RTRIM(dc_primary_index_ind)), 'N') <> ''\n" + tail,
        head + notNOrZero + L"AND COALESCE(LTRIM(RTRIM(dc_primary_index_ind)), 'N') <> ''\n" + tail,
        head + notNOrZero + L"AND COALESCE(TRIM(BOTH FROM dc_primary_index_ind), 'N') <> ''\n" + tail,
        head + L"AND NVL(LTRIM(RTRIM(dc_primary_index_ind)), 'N') <> 'N'\n" + tail,
    };
    for (std::size_t i = 0; i < std::size(AllForms); ++i) {
        const auto& form = AllForms[i];
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The three values are given by position. The name is read back as col_name although the
        // statement selects dc_col_name, so callers need not know the prefix.
        repository.Answer(L"SELECT dc_obj_key", 3, {{L"17", L"171", L"customer_key"}, {L"17", L"172", L"region"}});
        auto columns =
            repository.factory.CreateObjIndexColTable({})->GetPrimaryIndexColumnsByObjKey(17, L"vq_dim_col", L"dc");
        std::vector<std::wstring> names;
        for (; !columns->AtEnd(); columns->MoveNext())
            names.push_back(Rdbms::ToWString(columns->Current().col_name));
        EXPECT_EQ(names, (std::vector<std::wstring>{L"customer_key", L"region"}));
        EXPECT_EQ(repository.sql.Statements(), std::vector<std::wstring>{SqlIn(form, expected[i])});
    }
}

// Only the kinds with an artificial key are asked; any other type gets an
// empty row set without a statement.
TEST(KeyColumnsSql, ArtificialKeyColumnsByObjectType)
{
    // One object type with the header table and column table it must be looked up in, and the
    // prefix of each table's columns.
    struct Case {
        std::int32_t typeKey;
        const wchar_t* header;
        const wchar_t* headerPrefix;
        const wchar_t* columns;
        const wchar_t* columnPrefix;
    };
    // Some types share their tables: 2 and 5 the fact tables, 6 and 12 the dimension tables, 27
    // and 32 the normal tables. Eight types therefore lead to five pairs.
    const Case queried[] = {
        {2, L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},      {5, L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
        {6, L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},        {12, L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
        {18, L"vq_view_tab", L"vt", L"vq_view_col", L"vc"},     {26, L"vq_ods_tab", L"ot", L"vq_ods_col", L"oc"},
        {27, L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"}, {32, L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
    };
    for (const auto& form : AllForms) {
        for (const auto& c : queried) {
            SCOPED_TRACE(testing::Message() << form.name << ", type " << c.typeKey);
            RecordedFactory repository(form);
            repository.Answer(L"SELECT", 3, {{L"dim_key", L"integer", L"seq_dim"}});
            auto rows = repository.factory.CreateArtificialKeyJoin({})->GetArtificialKeyColumnsByObjKey(c.typeKey, 40);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().col_name), L"dim_key");
            EXPECT_EQ(Rdbms::ToWString(rows->Current().artificial_seq), L"seq_dim");
            // Copied into strings because the concatenation below starts with a literal, and two
            // wide-character pointers cannot be added.
            const std::wstring t = c.headerPrefix;
            const std::wstring p = c.columnPrefix;
            // The sequence is read from the header table, while the name and data type come from
            // the column table; the shared object key joins the two. For type 6 this gives
            // dt_artificial_seq next to dc_col_name.
            EXPECT_EQ(repository.sql.Statements(),
                      std::vector<std::wstring>{
                          SqlIn(form, L"SELECT " + p + L"_col_name, " + p + L"_data_type, " + t + L"_artificial_seq\n" +
                                          L"  FROM $" + c.header + L",\n       $" + c.columns + L"\n WHERE " + t +
                                          L"_obj_key = 40\n   AND " + t + L"_obj_key = " + p + L"_obj_key\n   AND " +
                                          p + L"_artificial_key_ind = 'Y'\n")});
        }
    }
    for (const std::int32_t typeKey : {7, 8, 9, 13, 20, 21, 22, 1, 10, 23, 33, 69, 0, -6}) {
        SCOPED_TRACE(typeKey);
        // One form is enough here, as no statement is sent whose text could differ.
        RecordedFactory repository(AllForms[0]);
        auto rows = repository.factory.CreateArtificialKeyJoin({})->GetArtificialKeyColumnsByObjKey(typeKey, 40);
        EXPECT_TRUE(rows->AtEnd());
        EXPECT_TRUE(rows->WasEmpty());
        // An empty row set may be asked for its state, but moving on in it throws, so a caller has
        // to test AtEnd first.
        EXPECT_EQ(ErrorOf([&] { rows->MoveNext(); }), "empty RowSet");
        EXPECT_TRUE(repository.sql.Statements().empty());
    }
}

TEST(DeprecatedUsageSql, DeprecatedSubTypesOfEachRdbms)
{
    // The object type is a literal in the SELECT list, 7 for stage tables, because the table
    // itself is searched by sub-type alone. Every form has this part.
    const std::wstring stage =
        L"SELECT DISTINCT 7 ObjType, st_type_ind SubType\nFROM $vq_stage_tab\nWHERE UPPER(st_type_ind) = 'P'\n";
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The lower-case p must come back as stored: UPPER is used for the comparison in WHERE and
        // not on the selected value.
        repository.Answer<FindDeprecatedObjectUsageJoinRow>(L"SELECT DISTINCT", {{L"6", L"M"}, {L"7", L"p"}});
        const auto usage = repository.factory.CreateFindDeprecatedObjectUsageJoin({})->GetAll();
        ASSERT_EQ(usage.size(), 2u);
        EXPECT_EQ(usage[0].ObjType.Value(), 6);
        EXPECT_EQ(Rdbms::ToWString(usage[0].SubType), L"M");
        EXPECT_EQ(usage[1].ObjType.Value(), 7);
        EXPECT_EQ(Rdbms::ToWString(usage[1].SubType), L"p");
        // RDBMS type 4 adds three parts to the stage part. No two parts can give the same row,
        // since they differ in object type (7, 6, 18) or, for the two view parts, in sub-type M or
        // D; UNION ALL therefore brings no duplicates. ORDER BY uses positions, which holds for
        // the single query and the union alike.
        const std::wstring expected =
            form.rdbmsType == 4
                ? stage +
                      L"UNION ALL\nSELECT DISTINCT 6 ObjType, dt_type_ind SubType\nFROM $vq_dim_tab\n"
                      L"WHERE UPPER(dt_type_ind) = 'M'\nUNION ALL\nSELECT DISTINCT 18 ObjType, vt_type_ind SubType\n"
                      L"FROM $vq_view_tab\nWHERE UPPER(vt_type_ind) = 'M'\nUNION ALL\n"
                      L"SELECT DISTINCT 18 ObjType, vt_type_ind SubType\nFROM $vq_view_tab\n"
                      L"WHERE UPPER(vt_type_ind) = 'D'\nORDER BY 1, 2"
                : stage + L"ORDER BY 1, 2";
        EXPECT_EQ(repository.sql.Statements(), std::vector<std::wstring>{SqlIn(form, expected)});
    }

    // No deprecated use is a normal result: it gives an empty list, not an error.
    RecordedFactory none(AllForms[0]);
    none.Answer<FindDeprecatedObjectUsageJoinRow>(L"SELECT DISTINCT", {});
    EXPECT_TRUE(none.factory.CreateFindDeprecatedObjectUsageJoin({})->GetAll().empty());
}

}  // namespace
}  // namespace Orvalin::Dao
