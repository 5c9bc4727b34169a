// The Global Naming Conventions group built from repository rows and from an
// options document: which object types each map holds, the defaults and
// stored values of every kind of section, the naming rows' rules, the
// routine kinds and their Db2 name types, the document written and read
// back, and the order and paths of the listed options.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/NamingDefaults.h"
#include "KelOptions/Groups/GlobalNamingConventionsOptions.h"
#include "KelOptions/Groups/NamingConventionHelpers.h"
#include "KelOptions/tests/unit/TestContext.h"

namespace Orvalin::KelOptions {
namespace {

using KelObjectType::NameType;
using KelObjectType::NamingGroup;
using Testing::ErrorOf;

using NamingContext = Testing::OptionsTestContext;

// An absent optional leaves its column unset, so the row reads as NULL there, while an empty
// string is stored as empty text. The tests depend on the difference: a NULL name and an absent
// row lead to different results from a stored text.
Dao::MetaNamesTableRow NamingRow(const std::wstring& object, const std::optional<std::wstring>& name,
                                 const std::optional<std::wstring>& prefix = std::nullopt,
                                 const std::optional<std::wstring>& postfix = std::nullopt)
{
    Dao::MetaNamesTableRow row;
    row.mn_object = Dao::TextColumn(object);
    if (name)
        row.mn_name = Dao::TextColumn(*name);
    if (prefix)
        row.mn_prefix = Dao::TextColumn(*prefix);
    if (postfix)
        row.mn_postfix = Dao::TextColumn(*postfix);
    return row;
}

// Only the key is filled in. The other fields keep their initial state, and the tests then set
// just the prefix, suffix or automatic key values they are about.
KelObjectType::ObjectTypeConfig Config(std::int32_t key)
{
    KelObjectType::ObjectTypeConfig config;
    config.TypeKey = key;
    return config;
}

// One configuration per key, in descending key order.
ObjectTypeConfigs AllConfigs()
{
    // Key k lands at index 33 - k, which is how the tests address a row: configs[33 - 18] is index
    // 15 and holds key 18. Changing the range or the direction of this loop would move all of
    // those edits to other object types.
    ObjectTypeConfigs configs;
    for (std::int32_t key = 33; key >= 0; --key)
        configs.push_back(Config(key));
    return configs;
}

// Keys come out in the map's own iteration order, so comparing with an expected list checks order
// as well as membership. The expected lists ascend while AllConfigs descends, which shows that the
// order does not come from the rows.
template <typename Map>
std::vector<std::int32_t> KeysOf(const Map& map)
{
    std::vector<std::int32_t> keys;
    for (const auto& [key, section] : map)
        keys.push_back(static_cast<std::int32_t>(key));
    return keys;
}

// Key 6, the Dimension, is missing here although it has source mapping, index, key column and
// routine sections.
const std::vector<std::int32_t> TableKeys{2,  5,  7,  8,  9,  12, 13, 15, 18, 20, 21,
                                          22, 23, 24, 26, 27, 28, 29, 30, 31, 32};
// Shared by the source mapping map and the index map, which hold the same eleven object types.
const std::vector<std::int32_t> SourceKeys{5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32};
// These are the source keys without 7 and 9.
const std::vector<std::int32_t> KeyColumnKeys{5, 6, 26, 27, 28, 29, 30, 31, 32};
// The same keys that have at least one routine kind in the table of
// RoutineKindsAndTheirDb2NameTypes, including its range 26 to 32.
const std::vector<std::int32_t> RoutineKeys{2, 5, 6, 7, 8, 9, 12, 13, 18, 21, 22, 26, 27, 28, 29, 30, 31, 32};

// The group's document, and the group read back from it.
struct WrittenGroup {
    // Members are initialised in declaration order, and the initialiser of tools uses document, so
    // document must stay declared first.
    std::shared_ptr<OptionsXmlDocument> document = CreateXmlDocument();
    XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");

    // The group is written once, at construction. Later changes to the group do not reach this
    // document.
    explicit WrittenGroup(const OptionGroup& group) { group.BuildXml(*document, tools); }
    // The child is looked up by the group's display name with spaces, while documents built by
    // hand in these tests spell the same element Global_Naming_Conventions.
    XmlElement GroupElement() const { return SelectChildElement(tools, L"Global Naming Conventions"); }
    std::string Text() const { return PrettyPrintXml(*document); }
};

// The number given to a context selects the repository's RDBMS: 2 is SQL Server, 3 Db2, 4 Teradata
// and 5 Oracle. The four-argument constructor takes object type rows, naming rows and the general
// row; the three-argument one takes a document element and the general row.
TEST(GlobalNamingConventions, WhichObjectTypesEachMapHolds)
{
    NamingContext oracle(5);
    GlobalNamingConventionsOptions group(oracle.context, AllConfigs(), {}, {});
    EXPECT_EQ(KeysOf(group.Tables().Section()), TableKeys);
    EXPECT_EQ(KeysOf(group.SourceMappings().Section()), SourceKeys);
    EXPECT_EQ(KeysOf(group.Indexes().Section()), SourceKeys);
    EXPECT_EQ(KeysOf(group.KeyColumns().Section()), KeyColumnKeys);
    EXPECT_EQ(KeysOf(group.ProceduresScripts().Section()), RoutineKeys);

    // Without object type rows only the source mapping and index maps have
    // sections; from a document every map has them.
    GlobalNamingConventionsOptions noTypes(oracle.context, {}, {}, {});
    EXPECT_TRUE(noTypes.Tables().Section().empty());
    EXPECT_TRUE(noTypes.KeyColumns().Section().empty());
    EXPECT_TRUE(noTypes.ProceduresScripts().Section().empty());
    EXPECT_EQ(KeysOf(noTypes.Indexes().Section()), SourceKeys);
    GlobalNamingConventionsOptions fromNothing(oracle.context, nullptr, {});
    EXPECT_EQ(KeysOf(fromNothing.Tables().Section()), TableKeys);
    EXPECT_EQ(KeysOf(fromNothing.KeyColumns().Section()), KeyColumnKeys);
    EXPECT_EQ(KeysOf(fromNothing.ProceduresScripts().Section()), RoutineKeys);

    // Only rows of the object types the rule takes count; the first row of a
    // key wins; keys outside the object types are passed over.
    ObjectTypeConfigs configs{Config(7), Config(40), Config(-1), Config(6), Config(5)};
    // Key 7 now occurs twice, at index 0 and at the end, with different prefixes, so the prefix
    // found in the Stage section tells which of the two rows was used.
    configs.push_back(Config(7));
    configs.back().PreFix = L"second_";
    configs[0].PreFix = L"first_";
    GlobalNamingConventionsOptions some(oracle.context, configs, {}, {});
    // Of the keys 7, 40, -1, 6, 5 and 7, the table map keeps 5 and 7, because 6 has no table
    // section. The key column map below keeps 5 and 6 from the same rows, because 7 has no key
    // column section.
    EXPECT_EQ(KeysOf(some.Tables().Section()), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(some.Tables().Section().at(ObjectType::Stage).Prefix().GetCurrentValue(), L"first_");
    EXPECT_EQ(KeysOf(some.KeyColumns().Section()), (std::vector<std::int32_t>{5, 6}));

    // On Teradata views have update procedures; an RDBMS the repository
    // cannot be leaves the source mapping and index maps empty.
    NamingContext teradata(4);
    NamingContext unknown(7);
    EXPECT_TRUE(GlobalNamingOfProceduresScriptsSection::Accepts(18, 5));
    // Key 14 is outside RoutineKeys and is turned down on Teradata as well, whereas key 18 is
    // accepted on Oracle, where its custom procedure is enough.
    EXPECT_FALSE(GlobalNamingOfProceduresScriptsSection::Accepts(14, 4));
    GlobalNamingConventionsOptions odd(unknown.context, AllConfigs(), {}, {});
    EXPECT_TRUE(odd.SourceMappings().Section().empty());
    EXPECT_TRUE(odd.Indexes().Section().empty());
    // The table map does not depend on the RDBMS: with the same rows it is as full here as on
    // Oracle.
    EXPECT_EQ(KeysOf(odd.Tables().Section()), TableKeys);
}

TEST(NamingConventionHelpers, FindingAndReadingNamingRows)
{
    // The rows hold one awkward case each: a key stored twice in different case, NULL and empty
    // names, a name starting with a lower case letter, and one-letter names. Their order matters,
    // since the two dim_source rows are told apart only by which comes first.
    const MetaNamesRows rows{
        NamingRow(L"DIM_SOURCE", L"Short name", std::nullopt, L"_s"),
        NamingRow(L"dim_source", L"Full table name", L"second", L""),
        NamingRow(L"fact_index", L"S", L"ix_", std::nullopt),
        NamingRow(L"hub_key", L"Banana", L"hk_", L""),
        NamingRow(L"lnk_key", L"base name"),
        NamingRow(L"sat_key", std::nullopt, L"", L""),
        NamingRow(L"ods_key", L""),
        NamingRow(L"Link_get", L"F"),
    };
    using H = NamingConventionHelpers;
    // The first row of the key in any case; a NULL prefix is empty, not absent.
    EXPECT_EQ(H::GetNamingPrefix(rows, 6, NamingGroup::SourceMapping), L"");
    // The suffix _s comes from the row spelled DIM_SOURCE. Had the second row been used, the
    // suffix would be empty, the prefix would be "second" and the name type the full table name.
    EXPECT_EQ(H::GetNamingSuffix(rows, 6, NamingGroup::SourceMapping), L"_s");
    EXPECT_EQ(H::GetNamingNameType(rows, 6, NamingGroup::SourceMapping), NameType::ShortName);
    // The fact_index row exists with a NULL suffix, so the answer is empty text. The next check
    // has no dim_index row at all, so it gets nullopt, which is what lets a caller fall back to a
    // default.
    EXPECT_EQ(H::GetNamingSuffix(rows, 5, NamingGroup::Index), L"");
    EXPECT_EQ(H::GetNamingPrefix(rows, 6, NamingGroup::Index), std::nullopt);
    // The first letter decides, upper case only.
    EXPECT_EQ(H::GetNamingNameType(rows, 5, NamingGroup::Index), NameType::ShortName);
    // "Banana" counts as the base name because only its B is looked at. "base name" in the lnk_key
    // row fails, since a lower case b matches none of the letters.
    EXPECT_EQ(H::GetNamingNameType(rows, 28, NamingGroup::KeyColumn), NameType::BaseName);
    EXPECT_EQ(ErrorOf([&] { H::GetNamingNameType(rows, 30, NamingGroup::KeyColumn); }), "Invalid name type");
    // A NULL name in sat_key and an empty name in ods_key both give no name type instead of an
    // error, unlike a text with a wrong first letter.
    EXPECT_EQ(H::GetNamingNameType(rows, 29, NamingGroup::KeyColumn), std::nullopt);
    EXPECT_EQ(H::GetNamingNameType(rows, 26, NamingGroup::KeyColumn), std::nullopt);
    // Link's index row is lnk_index, its get procedure row Link_get.
    EXPECT_EQ(H::GetNamingNameType(rows, 30, NamingGroup::GetProcedure), NameType::FullTableName);
    // Rows for lnk_key and Link_get are present, but neither stands in for the missing lnk_index
    // row: the naming group is part of the key searched for.
    EXPECT_EQ(H::FindMetaNamesRow(rows, 30, NamingGroup::Index), nullptr);

    // A bad name type ends the construction of the whole group.
    NamingContext sqlServer(2);
    // AllConfigs is needed here: it gives the group a Link key column section, whose lnk_key row
    // holds the rejected text. Without object type rows the key column map would have no sections.
    EXPECT_EQ(ErrorOf([&] { GlobalNamingConventionsOptions(sqlServer.context, AllConfigs(), rows, {}); }),
              "Invalid name type");
}

// Most sections are built without stored values, so each stored value can be compared with a
// neighbour that shows the default. The edits to the object type rows are made before the group is
// built from them.
TEST(GlobalNamingConventions, SectionValuesFromTheRepository)
{
    NamingContext oracle(5);
    // Twelve characters, set for key 5 below, is the longest table prefix that loads. The end of
    // the test repeats the construction with thirteen.
    ObjectTypeConfigs configs = AllConfigs();
    configs[33 - 18].PreFix = L"";
    configs[33 - 5].PreFix = std::wstring(12, L'p');
    configs[33 - 5].AutoAddKey = true;
    configs[33 - 29].AutoAddKey = false;
    // The dim_index row stores all three values. The fact_get row stores only a name, so its
    // prefix is NULL and must come out empty rather than as the kind's default.
    const MetaNamesRows rows{NamingRow(L"dim_index", L"Base name", L"i_", L"_x"), NamingRow(L"fact_get", L"B")};
    GlobalNamingConventionsOptions group(oracle.context, configs, rows, {});

    // Tables: a NULL prefix is the naming default, an empty one stays empty.
    const auto& tables = group.Tables().Section();
    // The view's stored empty prefix is kept, while Agg, whose prefix was never set, gets "agg_"
    // from the naming defaults.
    EXPECT_EQ(*tables.at(ObjectType::View).Prefix().GetCurrentValue(), L"");
    EXPECT_EQ(*tables.at(ObjectType::Agg).Prefix().GetCurrentValue(), L"agg_");
    EXPECT_EQ(*tables.at(ObjectType::Fact).Prefix().GetCurrentValue(), std::wstring(12, L'p'));
    EXPECT_EQ(tables.at(ObjectType::Fact).Prefix().GetName(), L"Fact Table Prefix");
    EXPECT_EQ(tables.at(ObjectType::Fact).GetDescription(), L"New object naming standard for Fact Table");

    // Source mappings and indexes: a missing row gives the naming defaults.
    const auto& hub = group.SourceMappings().Section().at(ObjectType::Hub);
    // There is no hub_source row, so prefix and name type both come from the defaults. The same
    // holds for the fact index suffix below, as only dim_index is stored.
    EXPECT_EQ(hub.Prefix().GetCurrentValueText(), L"src_");
    EXPECT_EQ(hub.NameType().GetCurrentValueText(), L"Base name");
    EXPECT_EQ(hub.NameType().GetName(), L"Hub Source Mapping Name Type");
    const auto& dimIndex = group.Indexes().Section().at(ObjectType::Dim);
    EXPECT_EQ(dimIndex.Prefix().GetCurrentValueText(), L"i_");
    EXPECT_EQ(dimIndex.Suffix().GetCurrentValueText(), L"_x");
    EXPECT_EQ(dimIndex.NameType().GetCurrentValueText(), L"Base name");
    EXPECT_EQ(group.Indexes().Section().at(ObjectType::Fact).Suffix().GetCurrentValueText(), L"_idx");
    EXPECT_EQ(group.Indexes().Section().at(ObjectType::Fact).GetDescription(),
              L"New Index naming standard for Fact Table");

    // Key columns: the automatic key defaults to true for Dimension alone,
    // off Teradata; stored items win; the Teradata-only options are forbidden.
    const auto& keys = group.KeyColumns().Section();
    EXPECT_EQ(keys.at(ObjectType::Dim).AutomaticKey().GetCurrentValue(), true);
    // Fact would default to false, as Ods does in the next check; the true seen here is the stored
    // item.
    EXPECT_EQ(keys.at(ObjectType::Fact).AutomaticKey().GetCurrentValue(), true);
    EXPECT_EQ(keys.at(ObjectType::Ods).AutomaticKey().GetCurrentValue(), false);
    // The option's name depends on the object type: a Satellite speaks of a Hash Key where the
    // Fact Table speaks of a Surrogate Key.
    EXPECT_EQ(keys.at(ObjectType::Satellite).AutomaticKey().GetName(), L"Satellite have a Hash Key auto added");
    EXPECT_EQ(keys.at(ObjectType::Fact).AutomaticKey().GetName(), L"Fact Table have a Surrogate Key auto added");
    EXPECT_EQ(keys.at(ObjectType::Hub).DataType().GetForbiddenBy(), ForbiddenBy::MetadataRepositoryType);
    auto& g = group;
    EXPECT_EQ(g.KeyColumns().Section().at(ObjectType::Hub).KeyPrefix().GetCurrentValueText(), L"hk_");
    EXPECT_EQ(g.KeyColumns().Section().at(ObjectType::Hub).KeyNameType().GetCurrentValueText(), L"Base name");
    EXPECT_EQ(g.KeyColumns().Section().at(ObjectType::Dim).Suffix().GetCurrentValueText(), L"_key");
    EXPECT_EQ(g.KeyColumns().Section().at(ObjectType::Dim).Suffix().GetName(), L"Dimension Suffix");

    // Routines: the stored row of fact_get, the kind's defaults elsewhere.
    const auto& fact = g.ProceduresScripts().Section().at(ObjectType::Fact).Kinds();
    // The checks index this list by position, so its size is asserted first. Position 0 is the
    // post procedure, 1 the update script, 2 the update procedure and 4 the get procedure.
    ASSERT_EQ(fact.size(), 5u);
    EXPECT_EQ(fact[4].nameType.GetCurrentValueText(), L"Base name");
    // The row fact_get exists with a NULL prefix, which gives empty text. The update procedure has
    // no row, so its prefix is the default "update_".
    EXPECT_EQ(fact[4].prefix.GetCurrentValueText(), L"");
    EXPECT_EQ(fact[2].prefix.GetCurrentValueText(), L"update_");
    EXPECT_EQ(fact[2].prefix.GetName(), L"Fact Table Update Procedure Prefix");

    // Lengths: 13 characters of a table prefix fail the load.
    configs[33 - 5].PreFix = std::wstring(13, L'p');
    // One character past the limit makes the constructor throw; the value is not cut to fit.
    EXPECT_EQ(ErrorOf([&] { GlobalNamingConventionsOptions(oracle.context, configs, rows, {}); }),
              "String length is outside of the acceptable range. Minimum is 0. Maximum is 12.");
}

// On Teradata the Dimension's default comes from ta_ind_3 instead of being true as it is
// elsewhere. No object type row stores an automatic key here, so each value checked is the
// default.
TEST(GlobalNamingConventions, AutomaticKeyDefaultOnTeradataFollowsTheGeneralRow)
{
    NamingContext teradata(4);
    struct Case {
        std::optional<std::wstring> indicator;
        bool dimension;
    };
    // The whole text has to be the single letter Y in either case: "y" and "Y" give true, while
    // "YES", "N" and NULL give false.
    for (const Case& c :
         {Case{std::nullopt, false}, Case{L"y", true}, Case{L"Y", true}, Case{L"YES", false}, Case{L"N", false}}) {
        Dao::TableAttributesTableRow general;
        if (c.indicator)
            general.ta_ind_3 = Dao::TextColumn(*c.indicator);
        GlobalNamingConventionsOptions group(teradata.context, AllConfigs(), {}, general);
        const auto& keys = group.KeyColumns().Section();
        EXPECT_EQ(keys.at(ObjectType::Dim).AutomaticKey().GetCurrentValue(), c.dimension)
            << Utf16ToUtf8(c.indicator.value_or(L"NULL"));
        // The indicator moves the Dimension only; the Fact default stays false in all five cases,
        // even for "Y".
        EXPECT_EQ(keys.at(ObjectType::Fact).AutomaticKey().GetCurrentValue(), false);
        EXPECT_EQ(keys.at(ObjectType::Dim).DataType().GetForbiddenBy(), ForbiddenBy::Nothing);
    }
    // The data type and transformation limits hold on every repository.
    NamingContext sqlServer(2);
    // SQL Server is used on purpose: the transformation option is forbidden there, yet a stored
    // text of 301 characters still fails the load against the limit of 300.
    ObjectTypeConfigs configs{Config(6)};
    configs[0].AutoAddKey = true;
    configs[0].AutoAddTransform = std::wstring(301, L't');
    EXPECT_EQ(ErrorOf([&] { GlobalNamingConventionsOptions(sqlServer.context, configs, {}, {}); }),
              "String length is outside of the acceptable range. Minimum is 0. Maximum is 300.");
}

// Which kinds each object type has, and the Db2 name types: the object
// types' capabilities read from the listing of routine kinds per type.
TEST(GlobalNamingConventions, RoutineKindsAndTheirDb2NameTypes)
{
    using G = NamingGroup;
    // Keys missing from this table have no kinds, except 26 to 32, which expectedKinds answers by
    // range before it looks here.
    const std::map<std::int32_t, std::set<G>> kinds{
        {2, {G::UpdateProcedure, G::CustomProcedure}},
        {5, {G::UpdateProcedure, G::CustomProcedure, G::GetProcedure}},
        {6, {G::UpdateProcedure, G::CustomProcedure, G::GetProcedure}},
        {7, {G::UpdateProcedure, G::CustomProcedure}},
        {8, {G::PostProcedure, G::UpdateScript}},
        {9, {G::UpdateProcedure, G::CustomProcedure}},
        {12, {G::GetProcedure}},
        {13, {G::PostProcedure, G::UpdateScript}},
        {18, {G::CustomProcedure}},
        {21, {G::UpdateProcedure, G::CustomProcedure}},
        {22, {G::UpdateProcedure, G::CustomProcedure}},
    };
    const auto expectedKinds = [&](std::int32_t key) -> std::set<G> {
        if (key >= 26 && key <= 32)
            return {G::UpdateProcedure, G::CustomProcedure, G::GetProcedure};
        const auto found = kinds.find(key);
        return found == kinds.end() ? std::set<G>{} : found->second;
    };
    // The Db2 pairs named after the full table name.
    const auto db2Full = [](std::int32_t key, G group) {
        // These pairs follow a rule of their own and are not the kinds a type has. Key 2 is named
        // after the full table name for the get procedure it lacks, and key 8 for update and
        // custom procedures although it has only a post procedure and a script.
        const bool threeKinds = key == 2 || key == 5 || key == 6 || (key >= 26 && key <= 32);
        const bool twoKinds = key == 7 || key == 8 || key == 9 || key == 13 || key == 18 || key == 21 || key == 22;
        if (threeKinds)
            return group == G::UpdateProcedure || group == G::CustomProcedure || group == G::GetProcedure;
        if (twoKinds)
            return group == G::UpdateProcedure || group == G::CustomProcedure;
        return key == 12 && group == G::GetProcedure;
    };
    // Counts the pairs the code under test answers with the full table name, as a check on the
    // total that does not go through db2Full.
    int fullPairs = 0;
    for (std::int32_t key = 1; key <= 33; ++key) {
        for (const G group : RoutineNamingGroups) {
            SCOPED_TRACE(std::to_string(key) + " " + Utf16ToUtf8(KelObjectType::NamingGroupToString(group)));
            EXPECT_EQ(HasRoutineKind(key, group, 5), expectedKinds(key).count(group) == 1);
            // Teradata has the same kinds as Oracle plus one: the update procedure of key 18, the
            // View.
            EXPECT_EQ(HasRoutineKind(key, group, 4),
                      expectedKinds(key).count(group) == 1 || (key == 18 && group == G::UpdateProcedure));
            const NameType db2 = DefaultRoutineNameType(key, group, 3);
            EXPECT_EQ(db2, db2Full(key, group) ? NameType::FullTableName : NameType::ShortName);
            fullPairs += db2 == NameType::FullTableName;
            // The full table name is a Db2 default only; on the other three repositories every
            // pair in the loop gives the short name.
            for (const std::int32_t rdbms : {2, 4, 5})
                EXPECT_EQ(DefaultRoutineNameType(key, group, rdbms), NameType::ShortName);
        }
    }
    // Ten keys (2, 5, 6 and 26 to 32) with three kinds make 30, seven keys with two kinds make 14,
    // and key 12 with its get procedure adds 1.
    EXPECT_EQ(fullPairs, 45);

    // A section: the prefix and suffix of a kind the type lacks are forbidden
    // (their name type is not); the get suffix is "_key" whatever the type.
    NamingContext oracle(5);
    NamingContext teradata(4);
    NamingContext db2(3);
    // The group lives only inside the lambda, so the update kind at position 2 is moved out and
    // returned by value. Returning a reference would leave it dangling.
    const auto viewUpdate = [](const InternalOptionsContext& context) {
        GlobalNamingConventionsOptions group(context, AllConfigs(), {}, {});
        return std::move(group.ProceduresScripts().Section().at(ObjectType::View).Kinds()[2]);
    };
    const auto onOracle = viewUpdate(oracle.context);
    EXPECT_EQ(onOracle.prefix.GetForbiddenBy(), ForbiddenBy::ObjectType);
    // The unchecked reader is used because the option is forbidden on Oracle. Its value is empty
    // there, while Teradata, where the kind exists, shows "update_".
    EXPECT_EQ(onOracle.prefix.GetCurrentValueTextUnchecked(), L"");
    EXPECT_EQ(onOracle.nameType.GetForbiddenBy(), ForbiddenBy::Nothing);
    const auto onTeradata = viewUpdate(teradata.context);
    EXPECT_EQ(onTeradata.prefix.GetForbiddenBy(), ForbiddenBy::Nothing);
    EXPECT_EQ(onTeradata.prefix.GetCurrentValueText(), L"update_");
    EXPECT_EQ(viewUpdate(db2.context).nameType.GetCurrentValueText(), L"Full table name");

    GlobalNamingConventionsOptions group(oracle.context, AllConfigs(), {}, {});
    // A Load table has a post procedure and an update script but no get procedure. Its get suffix
    // still holds "_key" although it is forbidden, so being forbidden does not by itself mean an
    // empty value.
    const auto& load = group.ProceduresScripts().Section().at(ObjectType::Load).Kinds();
    EXPECT_EQ(load[0].prefix.GetCurrentValueText(), L"post_");
    EXPECT_EQ(load[1].prefix.GetCurrentValueText(), L"script_");
    EXPECT_EQ(load[4].suffix.GetCurrentValueTextUnchecked(), L"_key");
    EXPECT_EQ(load[4].suffix.GetForbiddenBy(), ForbiddenBy::ObjectType);
    EXPECT_EQ(load[4].nameType.GetName(), L"Load Table Get Procedure Name Type");
    EXPECT_EQ(load[4].nameType.GetDescription(), L"Get Procedure Name Type for new procedures for Load Table");
}

// The first half reads the settings from the three number columns of the general row, the second
// half reads the table case from a document text. No object type rows are needed for these
// sections.
TEST(GlobalNamingConventions, CaseConversionAndUnsupportedCharacters)
{
    NamingContext oracle(5);
    struct Case {
        std::optional<std::int32_t> val1, val2, val4;
        const wchar_t* table;
        const wchar_t* column;
        const wchar_t* characters;
    };
    // Numbers without a meaning fall back to what NULL gives: 7 and -1 leave table names
    // unconverted, and 7 gives lower case for columns. For columns 0 is a real choice, "(None)",
    // and differs from NULL. For characters NULL and 0 give the underscore, while 2 and -5 retain
    // all.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, L"(None)", L"Convert to lower case", L"Convert to Underscore"},
        {2, 0, 0, L"Convert to UPPER CASE", L"(None)", L"Convert to Underscore"},
        {7, 7, 2, L"(None)", L"Convert to lower case", L"Retain All"},
        {-1, 2, -5, L"(None)", L"Convert to UPPER CASE", L"Retain All"},
    };
    for (const Case& c : cases) {
        // A fresh row for each case keeps the columns that the case leaves out NULL, instead of
        // carrying a number over from the case before.
        Dao::TableAttributesTableRow general;
        if (c.val1)
            general.ta_val_1.Set(*c.val1);
        if (c.val2)
            general.ta_val_2.Set(*c.val2);
        if (c.val4)
            general.ta_val_4.Set(*c.val4);
        GlobalNamingConventionsOptions group(oracle.context, {}, {}, general);
        EXPECT_EQ(group.Case().Section().TableCaseConversion().GetCurrentValueText(), c.table);
        EXPECT_EQ(group.Case().Section().ColumnCaseConversion().GetCurrentValueText(), c.column);
        EXPECT_EQ(group.Characters().Section().Conversion().GetCurrentValueText(), c.characters);
    }

    // From a document the texts are read in any case; others fail.
    const auto fromDocument = [&](const std::string& value) {
        // Builds the smallest document that holds one option. Case_Conversion appears twice
        // because the sub-group and the section inside it share a name, and the value sits in a
        // CurrentValue child of the option.
        const auto document = CreateXmlDocument();
        const XmlElement group = document->AppendElement(document->CreateRoot("Tools"), "Global_Naming_Conventions");
        const XmlElement option = document->AppendElement(
            document->AppendElement(document->AppendElement(group, "Case_Conversion"), "Case_Conversion"),
            "Table_Case_Conversion");
        document->AppendTextElement(option, "CurrentValue", Utf8ToUtf16(value));
        std::string read;
        // Construction and reading both happen inside ErrorOf, so a failure in either becomes the
        // returned text.
        const std::string error = ErrorOf([&] {
            GlobalNamingConventionsOptions options(oracle.context, group, {});
            read = Utf16ToUtf8(*options.Case().Section().TableCaseConversion().GetCurrentValueText());
        });
        // ErrorOf answers "no error" when nothing was thrown; then the text read is returned,
        // otherwise the message, so one comparison covers both outcomes.
        return error == "no error" ? read : error;
    };
    // The value comes back in the canonical spelling, not as it was typed. A shortened text such
    // as "Upper" is not matched and fails.
    EXPECT_EQ(fromDocument("convert to upper case"), "Convert to UPPER CASE");
    EXPECT_EQ(fromDocument("Upper"), "Invalid case conversion type");
}

// The stored values are chosen to differ from the defaults, so an option lost on the way would
// read back differently. The group is built from rows, written, searched as text, and then rebuilt
// from its own document.
TEST(GlobalNamingConventions, DocumentWrittenAndReadBack)
{
    NamingContext sqlServer(2);
    ObjectTypeConfigs configs = AllConfigs();
    // False is the opposite of the Dimension's default on SQL Server, so finding it after reading
    // back proves that it was written.
    configs[33 - 6].AutoAddKey = false;
    // A data type is stored although the option is forbidden on SQL Server. It must not appear in
    // the document, and after reading back it is empty.
    configs[33 - 6].AutoAddType = L"integer";
    configs[33 - 7].PostFix = L"_stg";
    // The empty suffix of hub_source has to survive as empty text and not be taken for a missing
    // value.
    const MetaNamesRows rows{NamingRow(L"hub_source", L"Full table name", L"from_", L""),
                             NamingRow(L"load_script", L"Base name", L"s_", L"_run")};
    Dao::TableAttributesTableRow general;
    general.ta_val_2.Set(2);
    GlobalNamingConventionsOptions group(sqlServer.context, configs, rows, general);
    const WrittenGroup written(group);
    const std::string text = written.Text();

    // Sub-group, map, object type section, option.
    const std::size_t tables = text.find("<Global_Naming_of_Tables>");
    // The sub-group and the map share an element name; only the map carries a Name attribute,
    // which tells the two searches apart. Each search starts where the one before it matched, so
    // the nesting order is checked too.
    const std::size_t map = text.find("<Global_Naming_of_Tables Name=\"Global Naming of Tables\">", tables);
    const std::size_t stage = text.find("<Stage_Table>", map);
    // One assertion covers all three searches: a search started at npos finds nothing, so an
    // earlier miss carries through to stage.
    ASSERT_NE(stage, std::string::npos) << text;
    // The slash in "Procedures/Scripts" is dropped from the element name and kept in the Name
    // attribute.
    EXPECT_NE(text.find("<Global_Naming_of_ProceduresScripts Name=\"Global Naming of Procedures/Scripts\">"),
              std::string::npos);
    EXPECT_NE(text.find("<Managing_characters_in_column_names>"), std::string::npos);
    EXPECT_NE(text.find("<Managing_Unsupported_Characters_in_Column_Names>"), std::string::npos);
    EXPECT_NE(text.find("<EDW_3NF>"), std::string::npos);
    // Forbidden options are left out: the Teradata-only key options here, a
    // kind the object type lacks.
    EXPECT_EQ(text.find("Dimension_Data_Type"), std::string::npos);
    EXPECT_EQ(text.find("Load_Table_Update_Procedure_Prefix"), std::string::npos);
    // The name type of the update procedure is written although a Load table lacks that kind,
    // because only its prefix and suffix are forbidden.
    EXPECT_NE(text.find("Load_Table_Update_Procedure_Name_Type"), std::string::npos);
    // Sub-groups in their order.
    EXPECT_LT(text.find("<Case_Conversion>"), tables);
    EXPECT_LT(tables, text.find("<Global_Naming_of_Source_Mappings>"));
    EXPECT_LT(text.find("<Global_Naming_of_Source_Mappings>"), text.find("<Global_Naming_of_Indexes>"));
    EXPECT_LT(text.find("<Global_Naming_of_Key_Columns>"), text.find("<Global_Naming_of_ProceduresScripts>"));
    EXPECT_LT(text.find("<Global_Naming_of_ProceduresScripts>"), text.find("<Managing_characters_in_column_names>"));

    // Every option reads back the value it was written with.
    GlobalNamingConventionsOptions read(sqlServer.context, written.GroupElement(), general);
    std::vector<IterateAndSearchEntry> before;
    std::vector<IterateAndSearchEntry> after;
    group.AddIterateAndSearchEntries(before);
    read.AddIterateAndSearchEntries(after);
    // The loop below uses one index for both lists, so unequal sizes must stop the test here.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].path, before[i].path);
        // The lists include forbidden options, hence the unchecked reader on both sides. An option
        // that was not written passes when its default on reading equals the value the first group
        // held.
        EXPECT_EQ(after[i].option->GetCurrentValueTextUnchecked(), before[i].option->GetCurrentValueTextUnchecked())
            << Utf16ToUtf8(before[i].path);
    }
    // The automatic key and data type are not among the listed options, so the loop above does not
    // cover them and they are checked by hand.
    EXPECT_EQ(read.KeyColumns().Section().at(ObjectType::Dim).AutomaticKey().GetCurrentValue(), false);
    // The Teradata-only value was not written, so it reads as its default.
    EXPECT_EQ(read.KeyColumns().Section().at(ObjectType::Dim).DataType().GetCurrentValueTextUnchecked(), L"");

    // A document without the index sub-group gives every index section its
    // defaults; a 65-character prefix fails.
    const auto document = CreateXmlDocument();
    // The element is left empty for the first construction and extended afterwards, so one
    // document serves both the missing and the overlong case.
    const XmlElement element = document->AppendElement(document->CreateRoot("Tools"), "Global_Naming_Conventions");
    GlobalNamingConventionsOptions bare(sqlServer.context, element, {});
    EXPECT_EQ(KeysOf(bare.Indexes().Section()), SourceKeys);
    EXPECT_EQ(bare.Indexes().Section().at(ObjectType::Link).Suffix().GetCurrentValueText(), L"_idx");
    // The four levels are sub-group, map, object type section and option; the value goes into the
    // option's CurrentValue child, one character over the limit of 64.
    const XmlElement option = document->AppendElement(
        document->AppendElement(document->AppendElement(document->AppendElement(element, "Global_Naming_of_Indexes"),
                                                        "Global_Naming_of_Indexes"),
                                "Link"),
        "Link_Index_Prefix");
    document->AppendTextElement(option, "CurrentValue", std::wstring(65, L'x'));
    EXPECT_EQ(ErrorOf([&] { GlobalNamingConventionsOptions(sqlServer.context, element, {}); }),
              "String length is outside of the acceptable range. Minimum is 0. Maximum is 64.");
}

// Lists a small group completely, checks the first entries by fixed position and the later ones
// relative to each other, and closes with the total count.
TEST(GlobalNamingConventions, ListedOptionsInTheirOrderWithTheirPaths)
{
    NamingContext sqlServer(2);
    // Load (8) is given before Fact (5), yet the Fact entries are expected first: sections are
    // listed by key, not in the order of the rows.
    ObjectTypeConfigs configs{Config(8), Config(5)};
    GlobalNamingConventionsOptions group(sqlServer.context, configs, {}, {});
    std::vector<IterateAndSearchEntry> entries;
    group.AddIterateAndSearchEntries(entries);
    std::vector<std::wstring> paths;
    for (const IterateAndSearchEntry& entry : entries)
        paths.push_back(entry.path);

    const std::wstring root = L"Global Naming Conventions/";
    // Positions up to 7 are read directly below, so a shorter list must end the test first.
    ASSERT_GE(paths.size(), 8u);
    EXPECT_EQ(paths[0], root + L"Case Conversion/Case Conversion/Column Case Conversion");
    EXPECT_EQ(paths[1], root + L"Case Conversion/Case Conversion/Table Case Conversion");
    EXPECT_EQ(paths[2], root + L"Global Naming of Tables/Global Naming of Tables/Fact Table Prefix");
    EXPECT_EQ(paths[3], root + L"Global Naming of Tables/Global Naming of Tables/Fact Table Suffix");
    EXPECT_EQ(paths[4], root + L"Global Naming of Tables/Global Naming of Tables/Load Table Prefix");
    // Source mapping entries start at 6, after two case options and four table options. Each
    // section lists name type, prefix and suffix in that order, and all eleven sections are
    // present although only two object types were given.
    EXPECT_EQ(paths[6],
              root +
                  L"Global Naming of Source Mappings/Global Naming of Source Mappings/Fact Table Source Mapping "
                  L"Name Type");
    EXPECT_EQ(paths[7],
              root +
                  L"Global Naming of Source Mappings/Global Naming of Source Mappings/Fact Table Source Mapping "
                  L"Prefix");
    const std::wstring keys = root + L"Global Naming of Key Columns/Global Naming of Key Columns/";
    // The name "Procedures/Scripts" keeps its slash inside the path, so splitting a path at
    // slashes would not give back its levels.
    const std::wstring routines = root + L"Global Naming of Procedures/Scripts/Global Naming of Procedures/Scripts/";
    // Gives the position of the first matching path, or -1. The type is signed so that -1 can be
    // compared and offsets can be added.
    const auto at = [&](const std::wstring& path) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path)
                return static_cast<std::ptrdiff_t>(i);
        return static_cast<std::ptrdiff_t>(-1);
    };
    // The key column section lists its naming options alone.
    const std::ptrdiff_t keyNameType = at(keys + L"Fact Table Key Name Type");
    // A missing entry would be -1, and -1 + 1 is a valid position, so the offsets below mean
    // something only once this has held.
    ASSERT_GT(keyNameType, 0);
    EXPECT_EQ(at(keys + L"Fact Table Key Prefix"), keyNameType + 1);
    EXPECT_EQ(at(keys + L"Fact Table Suffix"), keyNameType + 2);
    EXPECT_EQ(at(keys + L"Fact Table have a Surrogate Key auto added"), -1);
    EXPECT_EQ(at(keys + L"Fact Table Data Type"), -1);
    // Fifteen routine options per section, in section order; the last entry
    // is the unsupported characters option.
    const std::ptrdiff_t factPost = at(routines + L"Fact Table Post Procedure Prefix");
    // Five kinds with three options each make fifteen, so the last Fact entry is 14 after the
    // first and the Load section starts at 15. Load fills all fifteen places too, although it
    // lacks several kinds.
    EXPECT_EQ(at(routines + L"Fact Table Get Procedure Suffix"), factPost + 14);
    EXPECT_EQ(at(routines + L"Load Table Post Procedure Prefix"), factPost + 15);
    EXPECT_EQ(paths.back(), root +
                                L"Managing characters in column names/Managing Unsupported Characters in Column "
                                L"Names/Unsupported Characters in Column Name Conversion");
    // 2 case + 2 tables of 2 + 11 of 3 twice + 1 key section of 3 + 2 routine
    // sections of 15 + 1.
    EXPECT_EQ(entries.size(), 2u + 4u + 66u + 3u + 30u + 1u);
    // A forbidden entry is listed but not accessible.
    EXPECT_FALSE(
        entries[static_cast<std::size_t>(at(routines + L"Load Table Update Procedure Prefix"))].option->IsAccessible());
}

}  // namespace
}  // namespace Orvalin::KelOptions
