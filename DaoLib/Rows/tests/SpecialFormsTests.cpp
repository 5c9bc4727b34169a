// The entries that are not a plain column name: prefix-built names with
// expressions for the table kinds that lack a column, key-dependent lists,
// numbered families held as arrays, alias-qualified names and expressions,
// versioned copies, and the table-name rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/LoadStageRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {
namespace {

// Checks the column lists that row types hand out, without a database. Most tests make an empty
// row, ask its static GetColumnBindings for the list, and compare texts, widths and target
// addresses at fixed positions, because a value's place in the select list decides which member it
// fills. The bindings point into the row, so the row is declared first and outlives them. Names
// and ReplacedPositions boil a list down to something one comparison can check. The table-name and
// active-flag tests need no bindings and call the free functions directly.
const std::wstring kNullChar = L"CAST(NULL AS CHAR)";

// Keeps order and repeats, so comparing the result with a literal list checks the number of
// columns and their sequence as well as their texts.
std::vector<std::wstring> Names(const ColumnBindings& bindings)
{
    std::vector<std::wstring> names;
    for (const auto& binding : bindings)
        names.push_back(binding.ColumnName);
    return names;
}

// 1-based positions whose text is not prefix + suffix.
std::vector<int> ReplacedPositions(const ColumnBindings& bindings, const std::wstring& prefix)
{
    std::vector<int> replaced;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test. The underscore is part of the match: for prefix "l" a name such as
        // "lt_obj_key" would be reported. With prefix "lt", the text "0" at index 7 does not match
        // and is pushed as position 8.
        if (bindings[i].ColumnName.rfind(prefix + L"_", 0) != 0)
            replaced.push_back(static_cast<int>(i + 1));
    }
    return replaced;
}

TEST(ObjTableTableRowTest, ReplacesTheColumnsThatTheTableKindLacks)
{
    struct Case {
        std::wstring prefix;
        // Positions count from 1 and must be listed in ascending order, since ReplacedPositions
        // scans from the front and vectors compare element by element.
        std::vector<int> replaced;
    };
    // An empty list says that all 31 names start with the prefix. "l" is there beside "lt" to show
    // that a partial match replaces nothing, just as "ET" shows it for case.
    const Case cases[] = {
        {L"ft", {}},
        {L"dt", {}},
        {L"st", {3}},
        {L"smt", {3, 5, 7, 10, 11, 31}},
        {L"et", {3, 8, 9, 11, 12, 30}},
        {L"lt", {3, 8, 9, 11, 12, 30}},
        {L"ET", {}},  // the comparison is exact
        {L"l", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix.begin(), c.prefix.end()));
        ObjTableTableRow row;
        const auto bindings = ObjTableTableRow::GetColumnBindings(row, c.prefix);
        // Fatal on purpose of the indexing below, which reads up to element 30; a shorter list
        // would be read past its end.
        ASSERT_EQ(bindings.size(), 31u);
        EXPECT_EQ(ReplacedPositions(bindings, c.prefix), c.replaced);
        for (int position : c.replaced) {
            // Positions 8 and 9 hold routine keys and read the number 0, the others a typed NULL.
            // For "lt" that gives 0 at 8 and 9 and NULL at 3, 11, 12 and 30; for "smt" neither 8
            // nor 9 is in the list, so all six are NULL.
            const bool routineKey = position == 8 || position == 9;
            EXPECT_EQ(bindings[position - 1].ColumnName, routineKey ? L"0" : kNullChar);
        }
        // Members, kinds and widths stay whatever the prefix.
        EXPECT_EQ(bindings[2].Buffer, &row.display_name);
        EXPECT_EQ(bindings[2].ItemCount, 256u);
        EXPECT_EQ(bindings[7].Buffer, &row.build_key);
        EXPECT_EQ(bindings[30].Buffer, &row.comments);
        // The helper must agree with the list itself: true exactly when position 3 is replaced.
        // Looking at the first element is enough because the lists ascend and none holds a
        // position below 3. The size test comes first so that an empty list is not indexed.
        EXPECT_EQ(IsTableKindWithoutDisplayName(c.prefix), c.replaced.size() > 0 && c.replaced[0] == 3);
    }
}

// The parent row of a source mapping reads the routine keys of the parent's
// table; load and export tables have none, and read 0 in their place.
TEST(SourceMappingParentTabTableRowTest, LoadAndExportTablesReadNoRoutineKeys)
{
    // Only the two routine keys give way; the object key keeps its prefixed name for each kind.
    // "smt" loses columns in ObjTableTableRow but keeps all three here.
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"dt", {L"dt_obj_key", L"dt_build_key", L"dt_update_key"}},
        {L"smt", {L"smt_obj_key", L"smt_build_key", L"smt_update_key"}},
        {L"lt", {L"lt_obj_key", L"0", L"0"}},
        {L"et", {L"et_obj_key", L"0", L"0"}},
    };
    for (const auto& [prefix, names] : cases) {
        SCOPED_TRACE(std::string(prefix.begin(), prefix.end()));
        SourceMappingParentTabTableRow row;
        const auto bindings = SourceMappingParentTabTableRow::GetColumnBindings(row, prefix);
        std::vector<std::wstring> got;
        for (const auto& binding : bindings)
            got.push_back(binding.ColumnName);
        EXPECT_EQ(got, names);
        // The comparison above does not stop the test when it fails, so the size is asserted
        // before elements 1 and 2 are read. Both addresses hold for "lt" and "et" too: the
        // constant 0 is bound to the same members as a real key.
        ASSERT_EQ(bindings.size(), 3u);
        EXPECT_EQ(bindings[1].Buffer, &row.build_key);
        EXPECT_EQ(bindings[2].Buffer, &row.update_key);
    }
}

TEST(ObjColumnsTableRowTest, LoadAndExportColumnsLackTheJoinColumns)
{
    struct Case {
        std::wstring prefix;
        std::wstring joinFlag, keyType, preJoinSource;
    };
    // The two kinds differ: "lc" lacks all three columns, while "ec" still has its own pre-join
    // source. "LC" matches neither, so its names are simply built from the prefix.
    const Case cases[] = {
        {L"lc", kNullChar, kNullChar, kNullChar},
        {L"ec", kNullChar, kNullChar, L"ec_pre_join_source"},
        {L"sc", L"sc_join_flag", L"sc_key_type", L"sc_pre_join_source"},
        {L"smc", L"smc_join_flag", L"smc_key_type", L"smc_pre_join_source"},
        {L"LC", L"LC_join_flag", L"LC_key_type", L"LC_pre_join_source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix.begin(), c.prefix.end()));
        ObjColumnsTableRow row;
        const auto bindings = ObjColumnsTableRow::GetColumnBindings(row, c.prefix);
        ASSERT_EQ(bindings.size(), 49u);
        EXPECT_EQ(bindings[0].ColumnName, c.prefix + L"_obj_key");
        // This name and oo_name below carry no table prefix whatever is passed in, because they
        // come from the object table that the column table is joined to.
        EXPECT_EQ(bindings[1].ColumnName, L"oo_type_key");
        EXPECT_EQ(bindings[2].ColumnName, c.prefix + L"_col_key");
        EXPECT_EQ(bindings[3].ColumnName, L"oo_name");
        EXPECT_EQ(bindings[45].ColumnName, c.joinFlag);
        EXPECT_EQ(bindings[46].ColumnName, c.keyType);
        EXPECT_EQ(bindings[47].ColumnName, c.preJoinSource);
        // Width and target stay the same even for "lc", where the text is a NULL expression. The
        // entry after it still sits at index 48, so a replaced column keeps its place and nothing
        // behind it shifts.
        EXPECT_EQ(bindings[47].ItemCount, 64u);
        EXPECT_EQ(bindings[47].Buffer, &row.pre_join_source);
        EXPECT_EQ(bindings[48].ColumnName, c.prefix + L"_ind_1");
    }
}

TEST(ObjIndexColTableRowTest, ReplacesNothingForAnyPrefix)
{
    ObjIndexColTableRow row;
    // "lc" is a prefix for which ObjColumnsTableRow does replace names, so it would show a
    // replacement here if there were one.
    EXPECT_EQ(Names(ObjIndexColTableRow::GetColumnBindings(row, L"lc")),
              (std::vector<std::wstring>{L"lc_obj_key", L"lc_col_key", L"lc_col_name"}));
}

TEST(ArtificialKeyJoinRowTest, TakesTheColumnTablePrefixForColumnsAndTheHeaderPrefixForTheSequence)
{
    ArtificialKeyJoinRow row;
    // The header prefix is passed first, yet the column-table names come first in the list.
    // Swapping the arguments would yield nt_col_name and nc_artificial_seq.
    EXPECT_EQ(Names(ArtificialKeyJoinRow::GetColumnBindings(row, L"nt", L"nc")),
              (std::vector<std::wstring>{L"nc_col_name", L"nc_data_type", L"nt_artificial_seq"}));
}

TEST(BasicColumnInfoRowTest, ListDependsOnTheObjectTypeKey)
{
    struct Case {
        std::int32_t key;
        std::wstring name;
        std::uint64_t nameWidth;
        std::wstring type;
        std::uint64_t typeWidth;
    };
    // Keys 24 and 23 have a list here although the table-name functions tested below refuse them.
    // The widths go with the key: a name may take 64 or 4000 characters and a type 24, 256 or
    // 4000.
    const Case cases[] = {
        {24, L"oda_att_name", 64, L"oda_type", 4000},
        {23, L"omm_name", 4000, L"omm_data_type", 24},
        {5, L"fc_col_name", 64, L"fc_data_type", 256},
        {69, L"smc_col_name", 64, L"smc_data_type", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        BasicColumnInfoRow row;
        const auto bindings = BasicColumnInfoRow::GetColumnBindings(row, c.key);
        ASSERT_EQ(bindings.size(), 2u);
        EXPECT_EQ(bindings[0].ColumnName, c.name);
        EXPECT_EQ(bindings[0].ItemCount, c.nameWidth);
        // Whatever the key, the values land in the same two members, so a reader of the row need
        // not know which table they came from.
        EXPECT_EQ(bindings[0].Buffer, &row.col_name);
        EXPECT_EQ(bindings[1].ColumnName, c.type);
        EXPECT_EQ(bindings[1].ItemCount, c.typeWidth);
        EXPECT_EQ(bindings[1].Buffer, &row.data_type);
    }
    BasicColumnInfoRow row;
    // The message is compared as well as the type, which a plain EXPECT_THROW would not do. An
    // exception of another type passes the handler by and fails the test.
    try {
        BasicColumnInfoRow::GetColumnBindings(row, 1);
        FAIL() << "key 1 has no column table";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Object type does not correspond to a table in the MetaData repository");
    }
}

TEST(TableNameRulesTest, MapObjectTypeKeysToHeaderAndColumnTables)
{
    struct Case {
        std::int32_t key;
        const wchar_t* headerTable;
        const wchar_t* headerPrefix;
        const wchar_t* columnTable;
        const wchar_t* columnPrefix;
    };
    // Several keys share one pair of tables, for example 27, 30 and 32 the normal tables and 21
    // and 22 the retro tables. Header and column table have prefixes of their own, such as ft and
    // fc.
    const Case cases[] = {
        {2, L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
        {5, L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
        {6, L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
        {12, L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
        {7, L"vq_stage_tab", L"st", L"vq_stage_col", L"sc"},
        {8, L"vq_load_tab", L"lt", L"vq_load_col", L"lc"},
        {9, L"vq_agg_tab", L"at", L"vq_agg_col", L"ac"},
        {13, L"vq_export_tab", L"et", L"vq_export_col", L"ec"},
        {18, L"vq_view_tab", L"vt", L"vq_view_col", L"vc"},
        {20, L"vq_join_tab", L"jt", L"vq_join_col", L"jc"},
        {21, L"vq_retro_tab", L"rt", L"vq_retro_col", L"rc"},
        {22, L"vq_retro_tab", L"rt", L"vq_retro_col", L"rc"},
        {26, L"vq_ods_tab", L"ot", L"vq_ods_col", L"oc"},
        {27, L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
        {30, L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
        {32, L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
        {69, L"vq_source_mapping_tab", L"smt", L"vq_source_mapping_col", L"smc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetMetaTabTableNameAndColumnPrefix(c.key),
                  (std::pair<std::wstring, std::wstring>{c.headerTable, c.headerPrefix}));
        EXPECT_EQ(GetMetaColTableNameAndColumnPrefix(c.key),
                  (std::pair<std::wstring, std::wstring>{c.columnTable, c.columnPrefix}));
    }
    // Refused keys include gaps between accepted ones (3, 4, 10, 11), the neighbours just past
    // them (33 after 32, 70 after 69), zero and a negative number.
    for (std::int32_t key : {1, 3, 4, 10, 11, 14, 19, 23, 24, 25, 33, 70, 0, -1}) {
        SCOPED_TRACE(key);
        try {
            GetMetaTabTableNameAndColumnPrefix(key);
            // Records the failure without leaving the loop, so the second function and the
            // remaining keys are still tried.
            ADD_FAILURE() << "refused key accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Unknown object type in GetMetaTabTableNameAndColumnPrefix()");
        }
        try {
            GetMetaColTableNameAndColumnPrefix(key);
            ADD_FAILURE() << "refused key accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
        }
    }
}

TEST(MetaDocTableRowTest, NumberedFamiliesBindTheirArrayElementsInOrder)
{
    MetaDocTableRow row;
    const auto bindings = MetaDocTableRow::GetColumnBindings(row);
    // The total fits two leading columns and six blocks of sixteen: 2 + 6 * 16 = 98. Column
    // numbers start at 1 and array elements at 0, so md_label_1 at index 2 fills md_label[0] and
    // md_label_16 sits at index 17.
    ASSERT_EQ(bindings.size(), 98u);
    EXPECT_EQ(bindings[2].ColumnName, L"md_label_1");
    EXPECT_EQ(bindings[2].Buffer, &row.md_label[0]);
    EXPECT_EQ(bindings[17].ColumnName, L"md_label_16");
    EXPECT_EQ(bindings[18].ColumnName, L"md_short_1");
    EXPECT_EQ(bindings[18].ItemCount, 24u);
    EXPECT_EQ(bindings[66].ColumnName, L"md_order_1");
    EXPECT_EQ(bindings[66].Buffer, &row.md_order[0]);
    // The order block starts at index 66, so its fifth element is at 66 + 4 = 70.
    EXPECT_EQ(bindings[70].Buffer, &row.md_order[4]);
    EXPECT_EQ(bindings[97].ColumnName, L"md_cascade_16");
    EXPECT_EQ(bindings[97].Buffer, &row.md_cascade[15]);
}

TEST(AliasedColumnsTest, SelectListTextsCarryTheQueryAliasesAndExpressions)
{
    ListDefinedExtendedPropertiesJoinRow extended;
    EXPECT_EQ(
        Names(ListDefinedExtendedPropertiesJoinRow::GetColumnBindings(extended)),
        (std::vector<std::wstring>{L"epd_variable_name", L"epd_display_name", L"obj.oo_type_key", L"obj.oo_name"}));

    AllStageColumnRelationshipsJoinRow relationships;
    const auto stage = AllStageColumnRelationshipsJoinRow::GetColumnBindings(relationships);
    // Two entries read sc_col_name; only the aliases col and rel_col tell the column from its
    // related column.
    EXPECT_EQ(Names(stage),
              (std::vector<std::wstring>{L"cr_obj_key", L"cr_col_key", L"col.sc_col_name", L"col.sc_key_type",
                                         L"cr_rel_type", L"cr_order", L"cr_rel_col_key", L"rel_col.sc_col_name"}));
    EXPECT_EQ(stage[4].Buffer, &relationships.cr_rel_type);
    EXPECT_EQ(stage[5].Buffer, &relationships.cr_order);

    SourceMappingListJoinRow list;
    const auto mappings = SourceMappingListJoinRow::GetColumnBindings(list);
    ASSERT_EQ(mappings.size(), 21u);
    EXPECT_EQ(mappings[8].ColumnName, L"up.ph_name");
    // Equal times count as modified here: created 10:00 and updated 10:00 gives 'Y'. A NULL update
    // time is caught first and gives 'N'.
    EXPECT_EQ(mappings[10].ColumnName,
              L"(CASE WHEN up.ph_updated IS NULL THEN 'N' WHEN up.ph_created <= up.ph_updated THEN 'Y' "
              L"ELSE 'N' END) up_modified");
    // This comparison is strict, so equal times give 'N', unlike the up_modified expression.
    EXPECT_EQ(mappings[13].ColumnName,
              L"(CASE WHEN us.sh_updated IS NULL THEN 'N' WHEN us.sh_created < us.sh_updated THEN 'Y' "
              L"ELSE 'N' END) us_modified");
    EXPECT_EQ(mappings[10].Buffer, &list.up_modified);

    ShortNameJoinRow shortName;
    const auto shortNames = ShortNameJoinRow::GetColumnBindings(shortName);
    EXPECT_EQ(shortNames[2].ColumnName, L"vq_ZA_table_name");
    EXPECT_EQ(shortNames[3].ItemCount, 22u);
}

TEST(VersionedRowsTest, PutTheVersionNumberFirst)
{
    SourceMappingColVTableRow row;
    const auto bindings = SourceMappingColVTableRow::GetColumnBindings(row);
    ASSERT_EQ(bindings.size(), 28u);
    // The version takes index 0 and the key columns follow from index 1, so code that reads by
    // position must count one further.
    EXPECT_EQ(bindings[0].ColumnName, L"smc_version_no");
    EXPECT_EQ(bindings[0].Buffer, &row.smc_version_no);
    EXPECT_EQ(bindings[1].ColumnName, L"smc_source_mapping_key");
    EXPECT_EQ(bindings[2].ColumnName, L"smc_parent_col_key");

    TableAttributesVTableRow attributes;
    const auto versioned = TableAttributesVTableRow::GetColumnBindings(attributes);
    EXPECT_EQ(versioned[0].ColumnName, L"ta_version_no");
    EXPECT_EQ(versioned[1].ColumnName, L"ta_obj_key");
}

// Two select-list columns that carry the same key in a matching join row get
// a member each: the outer join's NULL cannot overwrite the header's key.
TEST(SharedKeyColumnsTest, EachColumnHasItsOwnMember)
{
    ScriptWithScriptLanguageJoinRow script;
    const auto scripts = ScriptWithScriptLanguageJoinRow::GetColumnBindings(script);
    ASSERT_EQ(scripts.size(), 17u);
    EXPECT_EQ(scripts[11].ColumnName, L"sh_script_language_key");
    // The addresses are compared because different column texts alone would not reveal two
    // bindings that write to one member.
    EXPECT_EQ(scripts[11].Buffer, &script.sh_script_language_key);
    EXPECT_EQ(scripts[12].ColumnName, L"sl_key");
    EXPECT_EQ(scripts[12].Buffer, &script.sl_key);

    ListLoadTablesWithAConnectionJoinRow load;
    const auto loads = ListLoadTablesWithAConnectionJoinRow::GetColumnBindings(load);
    ASSERT_EQ(loads.size(), 30u);
    EXPECT_EQ(loads[0].Buffer, &load.lt_obj_key);
    EXPECT_EQ(loads[19].ColumnName, L"dc_obj_key");
    EXPECT_EQ(loads[19].Buffer, &load.dc_obj_key);
}

// A project or group is active when its flag is the one letter Y, in either
// case; nothing else counts, NULL included.
TEST(ActiveFlagTest, OnlyTheLetterYIsActive)
{
    struct Case {
        std::optional<std::wstring> flag;
        bool active;
    };
    // "YES" shows that the whole flag is compared, not its first letter, and " Y" that blanks are
    // not trimmed.
    for (const Case& c : {Case{L"Y", true}, Case{L"y", true}, Case{L"N", false}, Case{L"YES", false}, Case{L"", false},
                          Case{L" Y", false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.flag ? std::string(c.flag->begin(), c.flag->end()) : std::string("NULL"));
        ObjProjectTableRow project;
        ObjGroupTableRow group;
        // For the NULL case nothing is assigned, so both rows keep the flag their constructor gave
        // them.
        if (c.flag) {
            project.op_active = TextColumn(*c.flag);
            group.og_active = TextColumn(*c.flag);
        }
        EXPECT_EQ(IsActive(project), c.active);
        EXPECT_EQ(IsActive(group), c.active);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
