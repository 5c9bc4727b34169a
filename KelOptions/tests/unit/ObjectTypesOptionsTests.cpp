// The Object Types group built from object type configurations and from an
// options document: which object types each section offers on each RDBMS,
// the values a configuration gives, the defaults and texts, the default sub
// types with their allowed names, and the document written and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "KelOptions/Groups/ObjectTypesOptions.h"

namespace Orvalin::KelOptions::ObjectTypesTests {
namespace {

using KelObjectType::ObjectTypeConfig;
using Testing::ErrorOf;

// Builds the Object Types group in two ways, from configuration rows and from an options document,
// and compares what its sections hold with expected tables. A group needs an initialised context
// for one RDBMS type, which this fixture supplies; its destructor resets the default sub type
// codes, state that lies outside the context, so that one case does not carry over into the next.
// Small helpers make rows and key lists, and Values turns one object type's settings, or the error
// met on the way, into a single text. The last test joins both ways: a group built from rows is
// written to a file, edited there and read into a second group.
struct TypesContext {
    explicit TypesContext(std::int32_t rdbmsType)
    {
        OptionsContextSettings settings;
        settings.brandName = L"Maker";
        settings.rdbmsType = rdbmsType;
        context.Fill(settings, nullptr, nullptr, [](const std::wstring&) {});
        context.Initialise();
    }
    ~TypesContext() { ResetDefaultObjectSubTypeCodes(); }

    InternalOptionsContext context;
};

// Without a position the group gives the row a running index and treats the type as available;
// position 0 makes it unavailable. The other fields stay unset, so name, icon and sub type come
// out at their defaults and both colours at 0.
ObjectTypeConfig Config(std::int32_t key, std::optional<std::int32_t> position = std::nullopt)
{
    ObjectTypeConfig config;
    config.TypeKey = key;
    config.Position = position;
    return config;
}

// The keys come out in the container's own iteration order, so comparing the result with an
// ascending list checks the order as well as the content.
template <typename Section>
std::vector<int> KeysOf(const Section& section)
{
    std::vector<int> keys;
    for (const auto& [key, value] : section)
        keys.push_back(static_cast<int>(key));
    return keys;
}

// Both ends are included, so Range(26, 33) gives eight keys; a first above last gives none.
std::vector<int> Range(int first, int last)
{
    std::vector<int> keys;
    for (int key = first; key <= last; ++key)
        keys.push_back(key);
    return keys;
}

// Appends the parts as they stand, without sorting or dropping repeats, so the parts must be given
// in ascending key order to match KeysOf. Joined({{1}, Range(3, 11)}) gives 1, then 3 to 11, with
// the gap at 2.
std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> keys;
    for (const auto& part : parts)
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

TEST(ObjectTypesOptions, EachSectionOffersItsObjectTypesOnEachRdbms)
{
    std::vector<ObjectTypeConfig> configs;
    // Every key from 1 to 33 gets a row, so a key missing from a section was left out by the group
    // and not by the input.
    for (int key = 1; key <= 33; ++key)
        configs.push_back(Config(key, key));
    // The expected keys for one RDBMS type: all serves the five sections that hold every offered
    // type, endUser and subTypes the two that hold a part of them.
    struct Case {
        std::int32_t rdbmsType;
        std::vector<int> all, endUser, subTypes;
    };
    // Group (14), Report (17), File (19) and OLAP Role (25) never; Join Index
    // (20) only on Teradata, KPI Fact Table (2) and Dimension View (12) only
    // elsewhere.
    const Case cases[] = {
        {2, Joined({Range(1, 13), {15, 16, 18}, {21, 22, 23, 24}, Range(26, 33)}),
         Joined({{2, 5, 6, 9, 12, 15, 18, 23, 24}, Range(27, 32)}),
         Joined({{5, 6, 7, 9, 12, 18, 21, 22}, Range(26, 32)})},
        {4, Joined({{1}, Range(3, 11), {13, 15, 16, 18}, Range(20, 24), Range(26, 33)}),
         Joined({{5, 6, 9, 15, 18, 20, 23, 24}, Range(27, 32)}), Joined({{5, 6, 7, 9, 18, 20, 21, 22}, Range(26, 32)})},
        {5, Joined({Range(1, 13), {15, 16, 18}, {21, 22, 23, 24}, Range(26, 33)}),
         Joined({{2, 5, 6, 9, 12, 15, 18, 23, 24}, Range(27, 32)}),
         Joined({{5, 6, 7, 9, 12, 18, 21, 22}, Range(26, 32)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rdbmsType);
        // Declared before the group and so destroyed after it: the sub type codes are reset only
        // once the group is gone, at the end of each round.
        TypesContext t(c.rdbmsType);
        ObjectTypesOptions group(t.context, configs, {});
        EXPECT_EQ(KeysOf(group.Availability()), c.all);
        EXPECT_EQ(KeysOf(group.Names()), c.all);
        EXPECT_EQ(KeysOf(group.Order()), c.all);
        EXPECT_EQ(KeysOf(group.Icons()), c.all);
        EXPECT_EQ(KeysOf(group.Colours()), c.all);
        EXPECT_EQ(KeysOf(group.EndUserVisible()), c.endUser);
        EXPECT_EQ(KeysOf(group.SubTypes()), c.subTypes);

        // From a file the keys 1 to 32: the same less UIConfig.
        ObjectTypesOptions fromFile(t.context, nullptr, {});
        // Each expected list ends with key 33, so dropping its last element leaves exactly the
        // keys up to 32.
        std::vector<int> toCustom2 = c.all;
        toCustom2.pop_back();
        EXPECT_EQ(KeysOf(fromFile.Availability()), toCustom2);
    }

    // A type whose objects still carry a retired sub type gets a default sub
    // type even where no database offers one.
    TypesContext t(2);
    // One retired usage, code X on key 3. None of the sub type lists above contains 3, so its
    // appearance in front of 5 comes from the usage alone.
    ObjectSubTypeUsage usage;
    usage.deprecatedUsages.push_back({});
    usage.deprecatedUsages.back().ObjType = Dao::IntegerColumn(3);
    usage.deprecatedUsages.back().SubType = Dao::TextColumn(L"X");
    ObjectTypesOptions withUsage(t.context, configs, usage);
    EXPECT_EQ(KeysOf(withUsage.SubTypes()), Joined({{3, 5, 6, 7, 9, 12, 18, 21, 22}, Range(26, 32)}));
    // Code X has no name, which leaves the empty text as the one allowed value.
    EXPECT_EQ(withUsage.SubTypes().at(ObjectType::Script).GetAllowed(), std::vector<std::wstring>{L""});
}

// The values of one configuration, as
// "available|order|name|end user|icon|diagram|text|sub type".
std::string Values(std::int32_t rdbmsType, const std::vector<ObjectTypeConfig>& configs, ObjectType key)
{
    std::string values;
    const std::string error = ErrorOf([&] {
        TypesContext t(rdbmsType);
        ObjectTypesOptions group(t.context, configs, {});
        // IOption is the common base, so one lambda reads flags, numbers and texts alike. The text
        // is dereferenced, which requires the option to have a current value.
        const auto text = [](const IOption& option) { return Utf16ToUtf8(*option.GetCurrentValueText()); };
        // Looked up with find because types such as Stage have no end user setting; at would throw
        // and turn the whole result into an error message. The absence shows as a dash.
        const auto endUser = group.EndUserVisible().find(key);
        values = text(group.Availability().at(key)) + "|" + text(group.Order().at(key)) + "|" +
                 text(group.Names().at(key)) + "|" +
                 (endUser == group.EndUserVisible().end() ? "-" : text(endUser->second)) + "|" +
                 text(group.Icons().at(key)) + "|" + text(group.Colours().at(key).diagram) + "|" +
                 text(group.Colours().at(key).text) + "|" + text(group.SubTypes().at(key));
    });
    // After an exception values is still empty, since it is assigned only when the whole text is
    // complete; the message takes its place.
    return error == "no error" ? values : error;
}

TEST(ObjectTypesOptions, ValuesTheConfigurationsGive)
{
    // Each field differs from what an unset one would give, so a field that was ignored would show
    // in the expected text.
    ObjectTypeConfig stored = Config(5, 7);
    stored.Description = L"Facts";
    stored.EndUserVisible = false;
    stored.IconFileName = L"fact.ico";
    stored.ObjColor = 255;
    stored.ObjColorTxt = 16777215;
    stored.ObjSubType = L"R";
    // The fixed position 3 is why these cases expect the order 3 and not the running index 0.
    const auto withSubType = [](std::wstring code) {
        ObjectTypeConfig config = Config(5, 3);
        config.ObjSubType = std::move(code);
        return config;
    };
    struct Case {
        const char* name;
        std::int32_t rdbmsType;
        std::vector<ObjectTypeConfig> configs;
        ObjectType key;
        std::string expected;
    };
    // Rows without a position are numbered in key order. Rows 6, 6 and 7 take 0, 1 and 2, so key 7
    // reads 2 although key 6 has a single entry; rows 6 and 5 give key 5 the 0. Key -1 sorts
    // before 6, yet Dim still reads 0, so that dropped row is not counted. Key 0 is not dropped
    // but ends in an error. A stored sub type code is turned into its name, R into Rollup, and a
    // code not offered, such as E on 4, falls back to the default.
    const Case cases[] = {
        // Colours the options string lacks read as 0, not as the defaults.
        {"nothing stored", 2, {Config(5)}, ObjectType::Fact, "true|0|Fact Table|true|<Default>|0|0|Detail"},
        {"everything stored", 2, {stored}, ObjectType::Fact, "true|7|Facts|false|fact.ico|255|16777215|Rollup"},
        {"position 0 is unavailable",
         2,
         {Config(5, 0)},
         ObjectType::Fact,
         "false|0|Fact Table|true|<Default>|0|0|Detail"},
        {"the running index counts a repeated key",
         2,
         {Config(6), Config(6), Config(7)},
         ObjectType::Stage,
         "true|2|Stage Table|-|<Default>|0|0|Data Vault Stage"},
        {"the running index follows the keys, not the rows' order",
         2,
         {Config(6), Config(5)},
         ObjectType::Fact,
         "true|0|Fact Table|true|<Default>|0|0|Detail"},
        {"the first of a repeated key wins",
         2,
         {Config(5, 4), Config(5, 9)},
         ObjectType::Fact,
         "true|4|Fact Table|true|<Default>|0|0|Detail"},
        {"a stored sub type without a name of its own",
         2,
         {withSubType(L"Z")},
         ObjectType::Fact,
         "true|3|Fact Table|true|<Default>|0|0|Detail"},
        {"an empty stored sub type is the default",
         2,
         {withSubType(L"")},
         ObjectType::Fact,
         "true|3|Fact Table|true|<Default>|0|0|Detail"},
        {"a sub type the repository's RDBMS does not offer",
         4,
         {withSubType(L"E")},
         ObjectType::Fact,
         "true|3|Fact Table|true|<Default>|0|0|Detail"},
        {"the same one where it is offered",
         5,
         {withSubType(L"E")},
         ObjectType::Fact,
         "true|3|Fact Table|true|<Default>|0|0|Exchange Partition"},
        {"only the first character counts",
         5,
         {withSubType(L"EX")},
         ObjectType::Fact,
         "true|3|Fact Table|true|<Default>|0|0|Exchange Partition"},
        {"a type without end user setting",
         2,
         {Config(7)},
         ObjectType::Stage,
         "true|0|Stage Table|-|<Default>|0|0|Data Vault Stage"},
        {"keys outside 0 to 33, Group and Report are left out",
         2,
         {Config(-1), Config(34), Config(14), Config(17), Config(6)},
         ObjectType::Dim,
         "true|0|Dimension|true|<Default>|0|0|Dimension"},
        {"the Teradata default dimension",
         4,
         {Config(6)},
         ObjectType::Dim,
         "true|0|Dimension|true|<Default>|0|0|Model Table"},
        {"key 0", 2, {Config(0)}, ObjectType::Fact, "Invalid object type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Values(c.rdbmsType, c.configs, c.key), c.expected);
    }

    // The nearest lengths outside the range, 0 and 65. Values hands back the exception's message
    // here instead of the joined text.
    for (const std::wstring& name : {std::wstring(), std::wstring(65, L'n')}) {
        ObjectTypeConfig named = Config(5);
        named.Description = name;
        EXPECT_EQ(Values(2, {named}, ObjectType::Fact),
                  "String length is outside of the acceptable range. Minimum is 1. Maximum is 64.");
    }
    ObjectTypeConfig longest = Config(5);
    longest.Description = std::wstring(64, L'n');
    // Twelve characters are enough: the flag, the order and their separators take seven, and five
    // of the 64 letters follow, which shows that the name was accepted and no message came back.
    EXPECT_EQ(Values(2, {longest}, ObjectType::Fact).substr(0, 12), "true|0|nnnnn");
}

TEST(ObjectTypesOptions, NamesDescriptionsAndDefaults)
{
    TypesContext t(2);
    // Keys 5, 6, 15 and 26 have no positions and take the running indices 0 to 3, hence the
    // default order 1 expected for Dim below. The mix also matters for the entry count: 15 has no
    // sub types and 26 no end user setting.
    ObjectTypesOptions group(t.context, {Config(5), Config(6), Config(15), Config(26)}, {});

    // The availability option carries the addition about deprecation and defaults to false, while
    // the name option of the same type stays plain Cube.
    const ObjectTypeAvailabilityOption& cube = group.Availability().at(ObjectType::Cube);
    EXPECT_EQ(cube.GetName(), L"Cube (soon to be deprecated)");
    EXPECT_FALSE(cube.GetDefaultValue());
    EXPECT_EQ(group.Names().at(ObjectType::Cube).GetName(), L"Cube");
    EXPECT_TRUE(group.Availability().at(ObjectType::Fact).GetDefaultValue());
    EXPECT_EQ(group.Availability().at(ObjectType::Fact).GetDescription(),
              L"If enabled then this object type will be available for use.");

    const ObjectTypeNamesOption& name = group.Names().at(ObjectType::Dim);
    EXPECT_EQ(name.GetDescription(), L"Repository naming for Dimension");
    EXPECT_EQ(name.GetDefaultValue(), L"Dimension");
    EXPECT_EQ(group.Order().at(ObjectType::Dim).GetDescription(), L"Position of Dimension in Object Tree");
    EXPECT_EQ(group.Order().at(ObjectType::Dim).GetDefaultValue(), 1u);
    EXPECT_EQ(group.EndUserVisible().at(ObjectType::Dim).GetDescription(),
              L"Whether or not Dimension will be visible to End Users and included in their documentation");
    EXPECT_EQ(group.Icons().at(ObjectType::Dim).GetName(), L"Dimension Icon");
    EXPECT_EQ(group.Icons().at(ObjectType::Dim).GetDescription(), L"Specify the icon for objects of type Dimension");

    // The defaults of the colour table, the text colour contrasting with it.
    const ObjectTypeColourOption& dim = group.Colours().at(ObjectType::Dim);
    EXPECT_EQ(dim.diagram.GetName(), L"Dimension Diagram Colour");
    EXPECT_EQ(dim.diagram.GetDescription(), L"Colour of Dimension in the generated diagrams");
    // The value packs red in the low byte: 255 * 65536 + 155 * 256 + 155 = 16751515, a light blue
    // that gets white text.
    EXPECT_EQ(dim.diagram.GetDefaultValue(), 16751515u);
    EXPECT_EQ(dim.text.GetName(), L"Dimension Diagram Text Colour");
    EXPECT_EQ(dim.text.GetDescription(), L"Colour of the text for Dimension in the generated diagrams");
    EXPECT_EQ(dim.text.GetDefaultValue(), 16777215u);
    // 65535 is red 255 and green 255 without blue, a yellow bright enough for the text default to
    // turn black, 0.
    EXPECT_EQ(group.Colours().at(ObjectType::Ods).diagram.GetDefaultValue(), 65535u);
    EXPECT_EQ(group.Colours().at(ObjectType::Ods).text.GetDefaultValue(), 0u);

    // The allowed names are in alphabetical order, and that order is part of the behaviour: a
    // document's name that is not allowed is replaced by the first one, here Detail.
    const ObjectTypeSubTypesOption& subType = group.SubTypes().at(ObjectType::Fact);
    EXPECT_EQ(subType.GetName(), L"Default Sub Type for Fact Table Objects");
    EXPECT_EQ(subType.GetDescription(), L"Set the default Sub Type for Fact Table Objects");
    EXPECT_EQ(subType.GetAllowed(),
              (std::vector<std::wstring>{L"Detail", L"Exchange Partition", L"Rollup", L"Work Table"}));
    EXPECT_EQ(group.SubTypes().at(ObjectType::Dim).GetAllowed(),
              (std::vector<std::wstring>{L"Changing Dimension", L"Dimension", L"Mapping Table", L"Previous Dimension",
                                         L"Ranged Dimension", L"Time Dimension", L"Work Table"}));

    // Everything in the container under its group, sub-group and section.
    std::vector<IterateAndSearchEntry> entries;
    group.AddIterateAndSearchEntries(entries);
    // Four types; three with an end user setting and three with sub types.
    ASSERT_EQ(entries.size(), 4u * 4 + 3 + 4 * 2 + 3);
    // The sections add their entries one after the other, each in key order, so Fact, the lowest
    // key, opens the availability entries at 0 and the name entries at 4.
    EXPECT_EQ(entries[0].path, L"Object Types/Object Type Availability/Object Type Availability/Fact Table");
    EXPECT_EQ(entries[4].path, L"Object Types/Object Type Names/Object Type Name/Fact Table");
    // The colours start at 19, after 16 entries of the four sections that hold every type and 3
    // end user settings. Each type adds its diagram colour and then its text colour, so Fact takes
    // 19 and 20.
    EXPECT_EQ(entries[19].path,
              L"Object Types/Object Type Colour/Object Type Diagram Colour/Fact Table Diagram Colour");
    EXPECT_EQ(entries[20].path,
              L"Object Types/Object Type Colour/Object Type Diagram Colour/Fact Table Diagram Text Colour");
    // The sub type section comes last, and its final entry belongs to key 26, the highest one
    // configured.
    EXPECT_EQ(entries.back().path,
              L"Object Types/Object Type Sub Types/Object Default Sub Type/Default Sub Type for Data Store Objects");
}

TEST(ObjectTypesOptions, RetiredSubTypesJoinTheAllowedNames)
{
    // usedCode is the retired code that objects still carry and can extend the allowed names;
    // stored is the row's own default sub type and decides the current value.
    struct Case {
        const char* name;
        std::int32_t rdbmsType;
        ObjectType key;
        const wchar_t* usedCode;
        const wchar_t* stored;
        std::vector<std::wstring> allowed;
        std::wstring current;
    };
    // For View on 4 the used code M has a name, so Model View joins the list at its sorted place
    // and the stored M can select it. For Dim on 4 the same letter means Model Table, which is
    // offered already, and the list keeps its seven names.
    const Case cases[] = {
        // The retired stage code has no name: its empty text sorts first, the
        // replacement of a text that is not allowed. A stored code without a
        // name gives the default.
        {"retired stage code",
         2,
         ObjectType::Stage,
         L"P",
         L"Q",
         {L"", L"Data Vault Stage", L"Stage", L"Work Table"},
         L"Data Vault Stage"},
        {"allowed stored code",
         2,
         ObjectType::Stage,
         L"P",
         L"W",
         {L"", L"Data Vault Stage", L"Stage", L"Work Table"},
         L"Work Table"},
        {"retired Teradata view code",
         4,
         ObjectType::View,
         L"M",
         L"M",
         {L"Fact View", L"Model View", L"User Defined View", L"View", L"Work View"},
         L"Model View"},
        {"a name already allowed is not repeated",
         4,
         ObjectType::Dim,
         L"M",
         L"M",
         {L"Changing Dimension", L"History Table", L"Model Table", L"Previous Dimension", L"Ranged Dimension", L"Time",
          L"Work Table"},
         L"Model Table"},
        {"another type's usage does not count",
         2,
         ObjectType::Fact,
         L"P",
         L"P",
         {L"Detail", L"Exchange Partition", L"Rollup", L"Work Table"},
         L"Detail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypesContext t(c.rdbmsType);
        ObjectSubTypeUsage usage;
        usage.deprecatedUsages.push_back({});
        // The Fact case files the usage under key 7, another type, so Fact's list must stay as the
        // RDBMS offers it. The other cases use their own key.
        usage.deprecatedUsages.back().ObjType =
            Dao::IntegerColumn(c.key == ObjectType::Fact ? 7 : static_cast<std::int32_t>(c.key));
        usage.deprecatedUsages.back().SubType = Dao::TextColumn(c.usedCode);
        ObjectTypeConfig config = Config(static_cast<std::int32_t>(c.key));
        config.ObjSubType = c.stored;
        ObjectTypesOptions group(t.context, {config}, usage);
        const ObjectTypeSubTypesOption& option = group.SubTypes().at(c.key);
        EXPECT_EQ(option.GetAllowed(), c.allowed);
        EXPECT_EQ(option.GetCurrentValueText(), c.current);
    }
}

// Binary mode keeps the line endings as stored, so the newlines in the expected fragments are
// compared exactly. A file that cannot be opened gives an empty text.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the first occurrence only, so the search text must be long enough to single out the
// right element. The fatal assertion needs a void function and leaves just this helper: the
// calling test goes on with its text unchanged.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Written by a group built from configurations, edited, and read back by a
// group built from the document.
TEST(ObjectTypesOptions, TheDocumentWrittenAndReadBack)
{
    // One context serves all three groups of this test, so they agree on the RDBMS type and with
    // it on the offered types.
    TypesContext t(2);
    ObjectTypeConfig fact = Config(5, 6);
    // The ampersand and the angle brackets need escaping in XML; reading the same name back covers
    // both directions.
    fact.Description = L"Facts & <more>";
    // Must be false for the edit below to hit the right element: the availability option is called
    // Fact Table too, but with position 6 its current value is true, so a search for Fact Table
    // with the value false finds the end user setting.
    fact.EndUserVisible = false;
    fact.ObjColor = 123;
    fact.ObjSubType = L"R";
    // Position 0 makes Dim unavailable, while position 2 makes Cube available against its default
    // of false. Both flags are checked again after reading back.
    ObjectTypesOptions written(t.context, {fact, Config(6, 0), Config(15, 2)}, {});
    const auto document = CreateXmlDocument();
    // The group is written under Tools below the root, and the reading side walks down the same
    // way.
    const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
    written.BuildXml(*document, tools);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "object types.xml";
    document->SaveIndented(Utf8ToUtf16(path.string()));

    std::string text = ReadAll(path);
    // Blanks become underscores in element names, while the Name attribute keeps the text as it
    // is. The indentation is two spaces a level, so the group's children, three levels below the
    // root, start at six.
    EXPECT_NE(text.find("<Object_Types>\n      <Object_Type_Availability>\n        <Object_Type_Availability "
                        "Name=\"Object Type Availability\">\n          <Fact_Table Type=\"Boolean\" Name=\"Fact "
                        "Table\">"),
              std::string::npos)
        << text;
    // Parentheses are dropped from the element name and stay in the Name attribute.
    EXPECT_NE(text.find("<Cube_soon_to_be_deprecated Type=\"Boolean\" Name=\"Cube (soon to be deprecated)\">"),
              std::string::npos);
    // The row stored no colour, so the current value is 0 and differs from the default beside it.
    EXPECT_NE(text.find("<Dimension_Diagram_Colour Type=\"UnsignedInt32\" Name=\"Dimension Diagram Colour\">\n"
                        "            <DefaultValue>16751515</DefaultValue>\n"
                        "            <CurrentValue>0</CurrentValue>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Dimension_Diagram_Text_Colour Type=\"UnsignedInt32\" Name=\"Dimension Diagram Text "
                        "Colour\">\n            <DefaultValue>16777215</DefaultValue>\n            "
                        "<CurrentValue>0</CurrentValue>"),
              std::string::npos);

    // An end user flag in capitals reads as true, any other text as false;
    // a sub type no longer allowed becomes the first allowed one.
    ReplaceOnce(text,
                "Name=\"Fact Table\">\n            <DefaultValue>true</DefaultValue>\n            "
                "<CurrentValue>false</CurrentValue>",
                "Name=\"Fact Table\">\n            <DefaultValue>true</DefaultValue>\n            "
                "<CurrentValue>TRUE</CurrentValue>");
    // Including the tags keeps the match to the current value. Summary is not an allowed name for
    // Fact, so Detail, the first allowed one, is expected after loading.
    ReplaceOnce(text, "<CurrentValue>Rollup</CurrentValue>", "<CurrentValue>Summary</CurrentValue>");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(path, std::ios::binary) << text;

    OptionsXmlDocument read;
    // Fatal on failure, since the lines below need the loaded root.
    ASSERT_TRUE(read.Load(path.string()));
    ObjectTypesOptions back(t.context, SelectChildElement(SelectChildElement(read.Root(), L"Tools"), L"Object Types"),
                            {});
    EXPECT_EQ(back.Names().at(ObjectType::Fact).GetCurrentValueText(), L"Facts & <more>");
    EXPECT_EQ(back.Order().at(ObjectType::Fact).GetCurrentValueText(), L"6");
    EXPECT_EQ(back.EndUserVisible().at(ObjectType::Fact).GetCurrentValueText(), L"true");
    EXPECT_EQ(back.Colours().at(ObjectType::Fact).diagram.GetCurrentValueText(), L"123");
    EXPECT_EQ(back.SubTypes().at(ObjectType::Fact).GetCurrentValueText(), L"Detail");
    EXPECT_EQ(back.Availability().at(ObjectType::Dim).GetCurrentValueText(), L"false");
    EXPECT_EQ(back.Availability().at(ObjectType::Cube).GetCurrentValueText(), L"true");
    // Types the document does not hold take their defaults, the order
    // counting over the keys 1 to 32.
    EXPECT_EQ(back.Availability().at(ObjectType::Stage).GetCurrentValueText(), L"true");
    // On RDBMS type 2 the keys 1 to 13 are all offered, so key 7 is the seventh type and counts as
    // 6, starting at 0.
    EXPECT_EQ(back.Order().at(ObjectType::Stage).GetCurrentValueText(), L"6");
    // Unlike a configuration row without a colour, which reads 0, a type missing from the document
    // gets the real default colour.
    EXPECT_EQ(back.Colours().at(ObjectType::Stage).diagram.GetCurrentValueText(), L"10197915");

    // A document without the group: every type at its defaults.
    ObjectTypesOptions defaults(t.context, nullptr, {});
    EXPECT_EQ(defaults.Order().at(ObjectType::Procedure).GetCurrentValueText(), L"0");
    // Type 2 offers 27 of the keys 1 to 32: 13 up to key 13, then 15, 16 and 18, four from 21 to
    // 24 and seven from 26 to 32. Custom2 is the last of them, hence 26.
    EXPECT_EQ(defaults.Order().at(ObjectType::Custom2).GetCurrentValueText(), L"26");
    EXPECT_EQ(defaults.Availability().at(ObjectType::CubeVirtual).GetCurrentValueText(), L"false");
    EXPECT_EQ(defaults.SubTypes().at(ObjectType::Dim).GetCurrentValueText(), L"Dimension");
}

}  // namespace
}  // namespace Orvalin::KelOptions::ObjectTypesTests
