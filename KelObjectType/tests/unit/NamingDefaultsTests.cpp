// The naming defaults: the built-in table, the look-ups, and the user's
// overrides from the settings store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/Registry.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/NamingDefaults.h"

namespace Orvalin::KelObjectType {
namespace {

using Testing::ErrorOf;
// Short names keep each row of the table below on one line. Base turns up as the source name type
// exactly where a row has the src_ prefix, and as the key name type for the hub, satellite and
// link rows 28 to 30.
constexpr NameType Base = NameType::BaseName;
constexpr NameType Short = NameType::ShortName;

TEST(NamingDefaultsTest, EveryTypeHasItsBuiltInNames)
{
    // A row lists only some fields of a NamingDefault. The others, such as the postfix or the
    // index prefix, keep their default-built value in the expected entry, so the comparison of
    // whole entries checks them too.
    const struct {
        std::int32_t key;
        const wchar_t* display;
        const wchar_t* base;
        const wchar_t* prefix;
        const wchar_t* indexPostfix;
        const wchar_t* keyPrefix;
        const wchar_t* keyPostfix;
        NameType keyNameType;
        const wchar_t* sourcePrefix;
        NameType sourceNameType;
    } rows[] = {
        {0, L"", L"", L"", L"", L"", L"", Short, L"", Short},
        {1, L"Procedure", L"", L"", L"", L"", L"", Short, L"", Short},
        {2, L"KPI Fact Table", L"fact_kpi", L"fact_kpi_", L"_idx", L"", L"", Short, L"", Short},
        {3, L"Host Script", L"", L"", L"", L"", L"", Short, L"", Short},
        {4, L"Template", L"", L"", L"", L"", L"", Short, L"", Short},
        {5, L"Fact Table", L"fact", L"fact_", L"_idx", L"", L"_key", Short, L"src_", Base},
        {6, L"Dimension", L"dim", L"dim_", L"_idx", L"", L"_key", Short, L"src_", Base},
        {7, L"Stage Table", L"stage", L"stage_", L"_idx", L"", L"", Short, L"src_", Base},
        {8, L"Load Table", L"load", L"load_", L"_idx", L"", L"", Short, L"", Short},
        {9, L"Aggregate", L"agg", L"agg_", L"_idx", L"", L"", Short, L"src_", Base},
        {10, L"Index", L"", L"", L"", L"", L"", Short, L"", Short},
        {11, L"Connection", L"", L"", L"", L"", L"", Short, L"", Short},
        {12, L"Dimension View", L"dim_view", L"dim_view_", L"", L"", L"_key", Short, L"", Short},
        {13, L"Export", L"exp", L"exp_", L"", L"", L"", Short, L"", Short},
        {14, L"Group", L"", L"", L"", L"", L"", Short, L"", Short},
        {15, L"Cube", L"", L"", L"", L"", L"", Short, L"", Short},
        {16, L"Cube Virtual", L"", L"", L"", L"", L"", Short, L"", Short},
        {17, L"Report", L"", L"", L"", L"", L"", Short, L"", Short},
        {18, L"View", L"view", L"view_", L"", L"", L"", Short, L"", Short},
        {19, L"File", L"", L"", L"", L"", L"", Short, L"", Short},
        {20, L"Join Index", L"join", L"join_", L"_idx", L"", L"", Short, L"", Short},
        {21, L"Retro", L"retro", L"retro_", L"_idx", L"", L"", Short, L"", Short},
        {22, L"Retro Copy", L"retro_copy", L"retro_copy_", L"_idx", L"", L"", Short, L"", Short},
        {23, L"OLAP Cube", L"", L"", L"", L"", L"", Short, L"", Short},
        {24, L"OLAP Dimension", L"", L"", L"", L"", L"", Short, L"", Short},
        {25, L"OLAP Role", L"", L"", L"", L"", L"", Short, L"", Short},
        {26, L"Data Store", L"ods", L"ods_", L"_idx", L"", L"_key", Short, L"src_", Base},
        {27, L"EDW 3NF", L"edw", L"edw_", L"_idx", L"", L"_key", Short, L"src_", Base},
        {28, L"Hub", L"hub", L"", L"_idx", L"hk_", L"", Base, L"src_", Base},
        {29, L"Satellite", L"sat", L"sat_", L"_idx", L"hk_", L"", Base, L"src_", Base},
        {30, L"Link", L"lnk", L"lnk_", L"_idx", L"hk_", L"", Base, L"src_", Base},
        {31, L"Custom1", L"custom1", L"", L"_idx", L"", L"_key", Short, L"src_", Base},
        {32, L"Custom2", L"custom2", L"", L"_idx", L"", L"_key", Short, L"src_", Base},
        {33, L"UIConfig", L"UIConfig", L"", L"", L"", L"", Short, L"", Short},
    };
    const NamingDefaults defaults;
    // The fatal check comes first because the loop indexes the entries by key; with fewer than 34
    // of them, key 33 would read past the end.
    ASSERT_EQ(defaults.Entries().size(), 34u);
    for (const auto& row : rows) {
        // Built anew for each row, so no field is carried over from the row before.
        NamingDefault expected;
        expected.objectType = row.key;
        expected.displayName = row.display;
        expected.baseName = row.base;
        expected.prefix = row.prefix;
        expected.indexPostfix = row.indexPostfix;
        expected.keyPrefix = row.keyPrefix;
        expected.keyPostfix = row.keyPostfix;
        expected.keyNameType = row.keyNameType;
        expected.sourcePrefix = row.sourcePrefix;
        expected.sourceNameType = row.sourceNameType;
        // An entry's position equals its object type key: Entries()[5] must have objectType 5.
        // Code that indexes by key depends on this order.
        EXPECT_EQ(defaults.Entries()[static_cast<std::size_t>(row.key)], expected) << "object type " << row.key;
    }
}

TEST(NamingDefaultsTest, ValueNamesFollowEachTypesStem)
{
    const NamingDefaults defaults;
    // The value names are indexed by key as well, but there are only 33 of them, for keys 0 to 32.
    // Key 33, UIConfig, has a naming entry and no value names, so this list must not be indexed
    // with every key of the other.
    ASSERT_EQ(defaults.ValueNames().size(), 33u);
    const auto& fact = defaults.ValueNames()[5];
    // A value name is the type's stem followed by a word for the field, so Fact and PreFix give
    // FactPreFix. The spelling has to stay as it is, since the overrides are stored under these
    // names.
    EXPECT_EQ(fact.prefix, L"FactPreFix");
    EXPECT_EQ(fact.postfix, L"FactPostFix");
    EXPECT_EQ(fact.indexNameType, L"FactIndName");
    EXPECT_EQ(fact.keyPostfix, L"FactKeyPostFix");
    EXPECT_EQ(fact.sourceNameType, L"FactSrcName");
    EXPECT_EQ(defaults.ValueNames()[28].keyNameType, L"HubKeyName");
    EXPECT_EQ(defaults.ValueNames()[2].sourceNameType, L"FactKpiSrcName");
    // An empty string marks a field that has no value name for this type. Dimensions have a
    // built-in source prefix, src_, and still no value name for it.
    EXPECT_EQ(defaults.ValueNames()[2].indexPrefix, L"");
    EXPECT_EQ(defaults.ValueNames()[6].sourcePrefix, L"");
    EXPECT_EQ(defaults.ValueNames()[13].prefix, L"ExpPreFix");
    EXPECT_EQ(defaults.ValueNames()[13].indexPostfix, L"");
    // Retro and Retro Copy, keys 21 and 22, are in this list although the built-in table gives
    // them the prefixes retro_ and retro_copy_.
    for (std::size_t key : {0u, 1u, 3u, 4u, 10u, 11u, 14u, 16u, 17u, 21u, 22u})
        EXPECT_EQ(defaults.ValueNames()[key].prefix, L"") << key;
}

TEST(NamingDefaultsTest, EntriesAreFoundByKeyAndByDisplayName)
{
    EXPECT_EQ(GetNamingDefaultByKey(33).displayName, L"UIConfig");
    EXPECT_EQ(GetNamingDefaultByKey(1).displayName, L"Procedure");
    // Key 0 has an entry in the table, yet the look-up by key refuses it just like 34 and -1,
    // which lie outside the table. Valid keys run from 1 to 33.
    for (std::int32_t key : {0, 34, -1})
        EXPECT_EQ(ErrorOf([key] { GetNamingDefaultByKey(key); }), "Invalid object type") << key;

    // Display names match without regard to case.
    EXPECT_EQ(GetNamingDefaultByDisplayName(L"fact table").objectType, 5);
    // Entry 0 has an empty display name, so this look-up returns the very entry that the look-up
    // by key refuses.
    EXPECT_EQ(GetNamingDefaultByDisplayName(L"").objectType, 0);
    // The whole name has to match: "Fact" is only the beginning of "Fact Table", and further down
    // a trailing blank is enough to miss.
    EXPECT_EQ(ErrorOf([] { GetNamingDefaultByDisplayName(L"Fact"); }), "Invalid object type");
    EXPECT_TRUE(IsNamingDefaultDisplayName(L"EDW 3NF"));
    EXPECT_FALSE(IsNamingDefaultDisplayName(L"Fact Table "));

    // The common utilities answer display names from here once the table exists.
    EXPECT_EQ(ObjectTypeDisplayName(31), L"Custom1");
    EXPECT_EQ(ObjectTypeFromDisplayName(L"olap role"), 25);
    // Here the empty name gives no type at all, unlike GetNamingDefaultByDisplayName, which
    // answers with entry 0.
    EXPECT_EQ(ObjectTypeFromDisplayName(L""), std::nullopt);
}

// Overrides in the test's own settings store, below a product key of each
// test's own.
class NamingOverridesTest : public testing::Test {
protected:
    // GoogleTest sets the current test info before it constructs the fixture, so the test's name
    // is already available here. Copying it character by character into a wide string works
    // because test names are plain ASCII identifiers.
    NamingOverridesTest()
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        m_product = L"Software\\Orvalin\\" + std::wstring(name.begin(), name.end());
    }

    // The overrides lie in the Name_Defaults key below the product key. Each call goes through
    // CreateKey again, and values written by earlier calls stay in place, so a test can build up
    // its settings one Write at a time.
    std::shared_ptr<Registry::Key> Key()
    {
        return Registry::CurrentUserKey::Instance()->CreateKey(m_product + L"\\Name_Defaults");
    }
    // Writes string values only; tests that need another value type go through Key() themselves.
    void Write(const wchar_t* name, const wchar_t* text) { Key()->NewValue(name)->SetString(text); }

    // Without the Name_Defaults part, because LoadRegistryOverrides takes the product path and
    // finds the key below it.
    std::wstring m_product;
    // A table of the fixture's own, so loading overrides into it leaves the shared one behind
    // GetNamingDefaults() alone.
    NamingDefaults m_defaults;
};

TEST_F(NamingOverridesTest, OverridesTakeEffectOnlyWhenLocalSettingsAreOn)
{
    Write(L"FactPreFix", L"f_");
    // No switch, then a switch that is off: nothing changes.
    m_defaults.LoadRegistryOverrides(m_product);
    EXPECT_EQ(m_defaults.ByKey(5).prefix, L"fact_");
    Write(L"Local_Name_Settings", L"FALSE");
    m_defaults.LoadRegistryOverrides(m_product);
    EXPECT_EQ(m_defaults.ByKey(5).prefix, L"fact_");

    // The case of the switch does not matter: these tests turn it on with "true", "TRUE" and
    // "True".
    Write(L"Local_Name_Settings", L"true");
    // A name type is stored as a word: Full gives FullTableName, and Base and Short give the other
    // two. Unlike the switch, the word must have exactly this case.
    Write(L"DimKeyName", L"Full");
    Write(L"HubSrcPostFix", L"_in");
    Write(L"ExpPostFix", L"_out");
    // Trailing blanks and backslashes of the product path do not matter.
    m_defaults.LoadRegistryOverrides(m_product + L"\\ \t\r\n");
    EXPECT_EQ(m_defaults.ByKey(5).prefix, L"f_");
    EXPECT_EQ(m_defaults.ByKey(6).keyNameType, NameType::FullTableName);
    EXPECT_EQ(m_defaults.ByKey(28).sourcePostfix, L"_in");
    EXPECT_EQ(m_defaults.ByKey(13).postfix, L"_out");
    // Applying them again changes nothing more.
    const auto once = m_defaults.Entries();
    // The plain auto made a copy of the entries before this second load, so the comparison is
    // between two states and not of the table with itself.
    m_defaults.LoadRegistryOverrides(m_product);
    EXPECT_EQ(m_defaults.Entries(), once);

    // An empty text value empties its field; an empty name type changes nothing.
    Write(L"FactPreFix", L"");
    Write(L"DimKeyName", L"");
    Write(L"StageSrcName", L"Short");
    m_defaults.LoadRegistryOverrides(m_product);
    EXPECT_EQ(m_defaults.ByKey(5).prefix, L"");
    // The value is empty by now and FullTableName comes from the earlier load. A load works on the
    // table as it stands and does not start from the built-in names.
    EXPECT_EQ(m_defaults.ByKey(6).keyNameType, NameType::FullTableName);
    EXPECT_EQ(m_defaults.ByKey(7).sourceNameType, NameType::ShortName);

    // Reset brings back the built-in names in memory; the stored values stay and would apply again
    // at the next load.
    m_defaults.Reset();
    EXPECT_EQ(m_defaults.ByKey(5).prefix, L"fact_");
}

TEST_F(NamingOverridesTest, BadValuesFailAndKeepWhatCameBefore)
{
    Write(L"Local_Name_Settings", L"TRUE");
    Write(L"FactPreFix", L"f_");
    Write(L"DimKeyName", L"full");
    // The lower-case "full" is no name type. The overrides are applied one by one and a failure
    // rolls nothing back: FactPreFix was already taken when DimKeyName failed, so the prefix is f_
    // while the dimension keeps its built-in key name type.
    EXPECT_EQ(ErrorOf([&] { m_defaults.LoadRegistryOverrides(m_product); }), "Invalid name type");
    EXPECT_EQ(m_defaults.ByKey(5).prefix, L"f_");
    EXPECT_EQ(m_defaults.ByKey(6).keyNameType, NameType::ShortName);

    // Made valid again, so that the next failure can only come from the prefix stored as a number.
    Write(L"DimKeyName", L"Base");
    Key()->NewValue(L"DimPreFix")->SetDword(7);
    EXPECT_EQ(ErrorOf([&] { m_defaults.LoadRegistryOverrides(m_product); }), "Value is not a string");
    EXPECT_EQ(m_defaults.ByKey(6).prefix, L"dim_");

    // The switch must be a string as well; a number 1 is refused and not read as on.
    Key()->NewValue(L"Local_Name_Settings")->SetDword(1);
    EXPECT_EQ(ErrorOf([&] { m_defaults.LoadRegistryOverrides(m_product); }), "Value is not a string");
}

TEST_F(NamingOverridesTest, AMissingKeyChangesNothing)
{
    // A product without settings is no error, and the table stays equal to a freshly built one.
    m_defaults.LoadRegistryOverrides(L"Software\\Nobody");
    EXPECT_EQ(m_defaults.Entries(), NamingDefaults().Entries());
}

TEST_F(NamingOverridesTest, TheSharedTableTakesTheOverrides)
{
    Write(L"Local_Name_Settings", L"True");
    Write(L"SatelliteKeyPreFix", L"hash_");
    // The free look-up functions read this shared table, so an override loaded here shows in
    // GetNamingDefaultByKey at once.
    GetNamingDefaults().LoadRegistryOverrides(m_product);
    EXPECT_EQ(GetNamingDefaultByKey(29).keyPrefix, L"hash_");
    // The shared table outlives this test, and others expect its built-in names. The check above
    // is not fatal, so the reset runs even if it fails.
    GetNamingDefaults().Reset();
    EXPECT_EQ(GetNamingDefaultByKey(29).keyPrefix, L"hk_");
}

}  // namespace
}  // namespace Orvalin::KelObjectType
