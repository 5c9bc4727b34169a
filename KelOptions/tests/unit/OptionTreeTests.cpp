// Sections, groups and section maps: what their elements hold, the order
// they are written and saved in, what a forbidden member leaves out, and a
// tree written to a file and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/LoginMode.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionEnumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionSection.h"
#include "KelOptions/tests/unit/NoTables.h"

namespace Orvalin::KelOptions {
namespace {

using KelAdminSecurity::LoginMode;

// Saving is seen through the order the sections record themselves in.
using NoTables = Testing::NoOptionTables;
// Shared by all sample sections of the program run and never emptied by them, so a test must clear
// it before each save it wants to observe.
std::vector<std::wstring> g_saved;

// What a section's options are set to before it is written.
struct SampleValues {
    // The initial values here equal the defaults that SampleSection gives its options.
    // SampleValues{} thus describes an untouched section, and the tests use it as the expected
    // state of whatever was not written. Change one side and the other has to follow.
    bool flag = false;
    std::uint32_t count = 3;
    std::int32_t offset = -1;
    // Empty by default, which makes this the one option here whose current value is left out of
    // the document.
    std::wstring text;
    std::wstring choice = L"Alpha";
    RepositoryType repositoryType = RepositoryType::Development;
    LoginMode loginMode = LoginMode::Any;
    TeradataPiType piType = TeradataPiType::NonUniquePrimaryIndex;
    TeradataFileLoader loader = TeradataFileLoader::FastLoad;
};

XmlElement Child(XmlElement parent, const std::wstring& name)
{
    // Takes the display name, such as "Repository Type", although the element is called
    // Repository_Type. The reading constructors nest these calls, and rely on a missing parent
    // leading to a missing child and so to the option's default.
    return SelectChildElement(parent, name);
}

// The values the login mode option allows. It must contain both the default and the mode set by
// Changed(), or the option would fall back to its first entry, Any, and a changed value would be
// lost.
const std::vector<LoginMode> AllLoginModes{LoginMode::Any, LoginMode::OsDsnAuthentication, LoginMode::DbUserPassword};

// A section with an option of every kind and one forbidden option, built
// either from values or from the element of its parent named after it, as
// the groups of the options build theirs.
class SampleSection : public OptionSection {
public:
    // Builds the options from values: first the default, then the current value. The count is
    // limited to 0 to 100 and the text to 40 units, so sample values must stay within these or
    // construction throws.
    SampleSection(std::wstring name, const SampleValues& v, ForbiddenBy reason = ForbiddenBy::Nothing)
        : OptionSection(name, L"A section", reason),
          m_flag(L"Flag", L"d", false, v.flag),
          m_count(L"Count", L"d", 3, v.count, 0, 100),
          m_offset(L"Offset", L"d", -1, v.offset, std::nullopt, std::nullopt),
          m_text(L"Text", L"d", L"", v.text, std::nullopt, 40),
          m_choice(L"Choice", L"d", L"Alpha", v.choice, {L"Alpha", L"Beta"}),
          m_repositoryType(L"Repository Type", L"d", RepositoryType::Development, v.repositoryType,
                           RepositoryTypeToText, RepositoryTypeFromText),
          m_loginMode(L"Meta Login Method", L"d", LoginMode::Any, v.loginMode, AllLoginModes,
                      KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText),
          m_piType(L"Primary Index Type", L"d", TeradataPiType::NonUniquePrimaryIndex, v.piType, TeradataPiTypeToText,
                   TeradataPiTypeFromText),
          m_loader(L"Teradata File Loader", L"d", TeradataFileLoader::FastLoad, v.loader, TeradataFileLoaderToText,
                   TeradataFileLoaderFromText),
          m_hidden(L"Hidden Flag", L"d", true, true, ForbiddenBy::AnotherOption)
    {}
    // Names, defaults, limits and converters must match the constructor above, otherwise a tree
    // read back would differ from the one written. The name is still needed by each option after
    // the base has received it, so it must not be moved into the base. The hidden flag is never
    // written, so its lookup finds nothing and it takes its default, true.
    SampleSection(std::wstring name, XmlElement parent, ForbiddenBy reason = ForbiddenBy::Nothing)
        : OptionSection(name, L"A section", reason),
          m_flag(L"Flag", L"d", false, FromElement{Child(Child(parent, name), L"Flag")}),
          m_count(L"Count", L"d", 3, FromElement{Child(Child(parent, name), L"Count")}, 0, 100),
          m_offset(L"Offset", L"d", -1, FromElement{Child(Child(parent, name), L"Offset")}, std::nullopt, std::nullopt),
          m_text(L"Text", L"d", L"", FromElement{Child(Child(parent, name), L"Text")}, std::nullopt, 40),
          m_choice(L"Choice", L"d", L"Alpha", FromElement{Child(Child(parent, name), L"Choice")}, {L"Alpha", L"Beta"}),
          m_repositoryType(L"Repository Type", L"d", RepositoryType::Development,
                           FromElement{Child(Child(parent, name), L"Repository Type")}, RepositoryTypeToText,
                           RepositoryTypeFromText),
          m_loginMode(L"Meta Login Method", L"d", LoginMode::Any,
                      FromElement{Child(Child(parent, name), L"Meta Login Method")}, AllLoginModes,
                      KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText),
          m_piType(L"Primary Index Type", L"d", TeradataPiType::NonUniquePrimaryIndex,
                   FromElement{Child(Child(parent, name), L"Primary Index Type")}, TeradataPiTypeToText,
                   TeradataPiTypeFromText),
          m_loader(L"Teradata File Loader", L"d", TeradataFileLoader::FastLoad,
                   FromElement{Child(Child(parent, name), L"Teradata File Loader")}, TeradataFileLoaderToText,
                   TeradataFileLoaderFromText),
          m_hidden(L"Hidden Flag", L"d", true, FromElement{Child(Child(parent, name), L"Hidden Flag")},
                   ForbiddenBy::AnotherOption)
    {}

    // Only notes the name and ignores the data access, so the tests see which sections were saved
    // and in what order without needing any tables.
    void SaveToRepository(IDataAccessLayer&) const override { g_saved.push_back(GetName()); }
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        // The section's own element must exist first, because the options are appended to it and
        // not to the parent. The order of the arguments below is their order in the document, and
        // the forbidden hidden flag is skipped there.
        const XmlElement element = CreateXmlElement(document, parent);
        BuildOptionsXml(document, element, m_flag, m_count, m_offset, m_text, m_choice, m_repositoryType, m_loginMode,
                        m_piType, m_loader, m_hidden);
    }

    // Every option's current value text, forbidden ones included.
    std::vector<std::wstring> Values() const
    {
        std::vector<std::wstring> values;
        // The hidden flag has to stay last, because the round trip test finds it with back(). The
        // unchecked read is needed for its sake too, as a checked one would throw.
        for (const IOption* option :
             std::initializer_list<const IOption*>{&m_flag, &m_count, &m_offset, &m_text, &m_choice, &m_repositoryType,
                                                   &m_loginMode, &m_piType, &m_loader, &m_hidden})
            values.push_back(option->GetName() + L"=" + option->GetCurrentValueTextUnchecked().value_or(L"(none)"));
        return values;
    }

private:
    BooleanOption m_flag;
    UnsignedInt32Option m_count;
    SignedInt32Option m_offset;
    WideStringOption m_text;
    WideStringListOption m_choice;
    EnumerationOption<RepositoryType> m_repositoryType;
    EnumerationListOption<LoginMode> m_loginMode;
    EnumerationOption<TeradataPiType> m_piType;
    EnumerationOption<TeradataFileLoader> m_loader;
    BooleanOption m_hidden;
};

// A map value of two options, as the object type colours are.
struct ColourPair {
    // The reason applies to the second option only, so a pair can be half forbidden. Both names
    // start with the display name of the key, which keeps the options of different object types
    // apart inside one map element.
    ColourPair(ObjectType key, std::uint32_t background, std::uint32_t text, ForbiddenBy textReason)
        : m_background(ObjectTypeDisplayName(static_cast<int>(key)) + L" Diagram Colour", L"d", 0, background,
                       std::nullopt, std::nullopt),
          m_text(ObjectTypeDisplayName(static_cast<int>(key)) + L" Diagram Text Colour", L"d", 0, text, std::nullopt,
                 std::nullopt, textReason)
    {}
    // The background comes before the text here, and that is also the order the tests expect in
    // the document.
    const UnsignedInt32Option& First() const { return m_background; }
    const UnsignedInt32Option& Second() const { return m_text; }

    UnsignedInt32Option m_background;
    UnsignedInt32Option m_text;
};

std::wstring KeyName(ObjectType key)
{
    // Sections, colours and the expectations of the tests all take their names from here, so no
    // test has to spell out the name of an object type.
    return ObjectTypeDisplayName(static_cast<int>(key));
}

// A map of three sections in which the one for Dim is forbidden. Both constructors use the same
// keys and reasons, so a map read back has the same shape as the one written, whatever the
// document held.
class SampleMap : public ObjectTypeOptionSectionMap<SampleSection> {
public:
    // Filled in descending key order: writing and saving must not follow it.
    explicit SampleMap(const SampleValues& v) : OptionSectionMap(L"Global Naming (of Tables)", L"")
    {
        for (const ObjectType key : {ObjectType::Stage, ObjectType::Dim, ObjectType::Fact})
            emplace(key, SampleSection(KeyName(key), v,
                                       key == ObjectType::Dim ? ForbiddenBy::ObjectType : ForbiddenBy::Nothing));
    }
    explicit SampleMap(XmlElement parent) : OptionSectionMap(L"Global Naming (of Tables)", L"")
    {
        // The base is constructed before this body runs, so GetName() already gives the map's own
        // name. The sections are looked up inside the map's element and not directly under the
        // group.
        const XmlElement element = Child(parent, GetName());
        for (const ObjectType key : {ObjectType::Stage, ObjectType::Dim, ObjectType::Fact})
            emplace(key, SampleSection(KeyName(key), element,
                                       key == ObjectType::Dim ? ForbiddenBy::ObjectType : ForbiddenBy::Nothing));
    }
};

class ColourMap : public ObjectTypeOptionSectionMap<ColourPair> {
public:
    // Its colours are constants and not read from any element, so it takes part in the tests of
    // order and absence but not in the comparison of values after reading back.
    ColourMap() : OptionSectionMap(L"Object Type Diagram Colour", L"Specify the color")
    {
        // Stage goes in before Fact, again against the order of their keys.
        emplace(ObjectType::Stage, ColourPair(ObjectType::Stage, 10197915, 16777215, ForbiddenBy::Nothing));
        // Only the text colour of this pair is forbidden. Its background must still appear in the
        // document.
        emplace(ObjectType::Fact, ColourPair(ObjectType::Fact, 5263615, 16777215, ForbiddenBy::ObjectType));
    }
};

class SampleGroup : public OptionGroup {
public:
    // The second section is always forbidden here, whatever the values are.
    explicit SampleGroup(const SampleValues& v)
        : OptionGroup(L"Check-Out and Check-In"),
          m_first(L"Check out", v),
          m_second(L"Second Section", v, ForbiddenBy::MetadataRepositoryType),
          m_map(v)
    {}
    // Expects the parent of the group's element, the same one that BuildXml is given. Each member
    // is handed the group's element and finds its own part beneath it by name.
    explicit SampleGroup(XmlElement tools)
        : OptionGroup(L"Check-Out and Check-In"),
          m_first(L"Check out", Child(tools, L"Check-Out and Check-In")),
          m_second(L"Second Section", Child(tools, L"Check-Out and Check-In"), ForbiddenBy::MetadataRepositoryType),
          m_map(Child(tools, L"Check-Out and Check-In"))
    {}

    void SaveToRepository(IDataAccessLayer& dataAccess) const override
    {
        // The order of the arguments is the order of saving. Forbidden members are left out by the
        // helper, so the sections need no check of their own. It should list the same members as
        // BuildXml below.
        SaveMembers(dataAccess, m_first, m_second, m_map, m_colours);
    }
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        // Members go beneath the group's own element, which is created even if none of them ends
        // up being written.
        const XmlElement element = CreateXmlElement(document, parent);
        BuildMembersXml(document, element, m_first, m_second, m_map, m_colours);
    }

    std::vector<std::wstring> AccessibleValues() const
    {
        // These are the values that should survive a round trip. The second section is left out
        // because it is forbidden. The first section's hidden flag is included, though, and
        // matches only because its value equals its default.
        std::vector<std::wstring> values = m_first.Values();
        for (const auto& [key, section] : m_map)
            if (section.GetForbiddenBy() == ForbiddenBy::Nothing)
                for (const std::wstring& value : section.Values())
                    values.push_back(section.GetName() + L"/" + value);
        return values;
    }

    // Public so that the round trip test can look into the forbidden members as well.
    SampleSection m_first;
    SampleSection m_second;
    SampleMap m_map;
    ColourMap m_colours;
};

// A group whose members are all forbidden still writes its element.
class ClosedGroup : public OptionGroup {
public:
    // Its one section is forbidden by the login mode, and the class does not override saving, so
    // the base's own version is what the saving test calls.
    ClosedGroup() : OptionGroup(L"Metadata Versioning"), m_only(L"Only", SampleValues{}, ForbiddenBy::LoginMode) {}
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        // The element is created as an argument, before the members are considered, so it remains
        // when they are all skipped.
        BuildMembersXml(document, CreateXmlElement(document, parent), m_only);
    }
    SampleSection m_only;
};

SampleValues Changed()
{
    // Each field gets a value other than its initial one. A field left alone would pass the round
    // trip even if it were never written.
    SampleValues v;
    v.flag = true;
    v.count = 42;
    // The smallest 32 bit number, written as a subtraction because 2147483648 on its own does not
    // fit a 32 bit int.
    v.offset = -2147483647 - 1;
    // Spaces at both ends, markup characters, quotes and characters outside ASCII must all come
    // back unchanged. The text has 17 units, well within the limit of 40.
    v.text = L"  a < b & \"c\" \u00e4\u4e2d ";
    // In lower case although the list says "Beta": the option keeps the case given, and the file
    // must keep it too.
    v.choice = L"beta";
    v.repositoryType = RepositoryType::Acceptance;
    v.loginMode = LoginMode::DbUserPassword;
    v.piType = TeradataPiType::NoPrimaryIndex;
    v.loader = TeradataFileLoader::StreamTpt;
    return v;
}

// The options document of a group, as its file would hold it.
std::string Written(const OptionGroup& group)
{
    const auto document = CreateXmlDocument();
    // The same two levels that the round trip test builds: the root and, below it, the element the
    // group is appended to.
    const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
    group.BuildXml(*document, tools);
    // Without the indentation, which readers must not depend on.
    std::string text = PrettyPrintXml(*document);
    std::string flat;
    // True at the beginning so that the first line is treated like the others.
    bool lineStart = true;
    for (const char c : text) {
        // Skipping leaves lineStart as it is, so a whole run of leading spaces goes. With "
        // <Flag>" both spaces are dropped and the first "<" ends the skipping. Spaces later in the
        // line, such as those between attributes, are kept.
        if (lineStart && c == ' ')
            continue;
        // The line end itself is kept, which is why the expected texts contain "\n" between
        // elements.
        lineStart = c == '\n';
        flat.push_back(c);
    }
    return flat;
}

std::string Utf8KeyName(ObjectType key)
{
    // The form found in "Name" attributes. Element names need ElementOf instead, as characters may
    // be replaced or dropped there.
    return Utf16ToUtf8(KeyName(key));
}

std::string ElementOf(ObjectType key)
{
    return Utf16ToUtf8(MakeXmlElementName(KeyName(key)));
}

std::size_t Find(const std::string& text, const std::string& part)
{
    const std::size_t at = text.find(part);
    // Not fatal: the test goes on with npos, the largest possible position, so later comparisons
    // of order may fail or pass by accident. The failure printed here, with the whole document, is
    // the one to read first.
    EXPECT_NE(at, std::string::npos) << part << "\nin\n" << text;
    return at;
}

TEST(OptionTree, ElementsOfASectionAndItsOptions)
{
    // Built from the initial values, so the default and the current value agree wherever both are
    // written.
    const std::string text = Written(SampleGroup(SampleValues{}));
    // The hyphens of "Check-Out and Check-In" are dropped and its spaces become underscores.
    Find(text, "<CheckOut_and_CheckIn>");
    Find(text, "<Check_out>");
    // Attributes "Type" then "Name"; the default always, the current value
    // only when its text is not empty.
    Find(text,
         "<Flag Type=\"Boolean\" Name=\"Flag\">\n<DefaultValue>false</DefaultValue>\n"
         "<CurrentValue>false</CurrentValue>\n</Flag>");
    const std::size_t textOption = Find(text, "<Text Type=\"WideString\" Name=\"Text\">\n<DefaultValue");
    // The search starts at the Text element. Its end tag comes before the next "CurrentValue",
    // which belongs to the Choice option after it, so Text has none itself.
    EXPECT_LT(text.find("</Text>", textOption), text.find("CurrentValue", textOption));
    Find(text, "<Choice Type=\"WideStringList\" Name=\"Choice\">");
    Find(text, "<Count Type=\"UnsignedInt32\" Name=\"Count\">");
    Find(text, "<Offset Type=\"SignedInt32\" Name=\"Offset\">\n<DefaultValue>-1</DefaultValue>");
    Find(text,
         "<Repository_Type Type=\"Enumeration\" Name=\"Repository Type\">\n"
         "<DefaultValue>Development</DefaultValue>");
    Find(text,
         "<Meta_Login_Method Type=\"EnumerationList\" Name=\"Meta Login Method\">\n"
         "<DefaultValue>Any</DefaultValue>");
    // The default of an enumeration is written as its converter's text.
    Find(text,
         "<Teradata_File_Loader Type=\"Enumeration\" Name=\"Teradata File Loader\">\n"
         "<DefaultValue>FastLoad</DefaultValue>");
}

TEST(OptionTree, ForbiddenMembersAreAbsentAndOrderIsByKey)
{
    // Built from the changed values, so that the members checked for absence held something worth
    // writing.
    const std::string text = Written(SampleGroup(Changed()));
    // Forbidden: an option, a section, a map value and one option of a pair.
    EXPECT_EQ(text.find("Hidden_Flag"), std::string::npos) << text;
    // Checked by its name alone, so neither the section's element nor an attribute with the
    // converted name may occur.
    EXPECT_EQ(text.find("Second_Section"), std::string::npos) << text;
    EXPECT_EQ(text.find("<" + ElementOf(ObjectType::Dim) + ">"), std::string::npos) << text;
    // The text colour of Fact must be missing while its background is still found further down.
    EXPECT_EQ(text.find(Utf8KeyName(ObjectType::Fact) + " Diagram Text Colour"), std::string::npos) << text;
    // The sections of the map by ascending key (Fact 5, Stage 7), though
    // filled the other way; the map's "Name" is its display name exactly.
    const std::size_t map = Find(text, "<Global_Naming_of_Tables Name=\"Global Naming (of Tables)\">");
    // A section's element has no attributes, so ">" follows its name at once. That also keeps the
    // search from stopping at a colour option, whose element begins with the same name but goes
    // on.
    const std::size_t fact = Find(text, "<" + ElementOf(ObjectType::Fact) + ">");
    const std::size_t stage = Find(text, "<" + ElementOf(ObjectType::Stage) + ">");
    EXPECT_LT(map, fact);
    EXPECT_LT(fact, stage);
    // The colours are found by their "Name" attribute, which holds the display name unchanged.
    const std::size_t factColour = Find(text, "Name=\"" + Utf8KeyName(ObjectType::Fact) + " Diagram Colour\"");
    const std::size_t stageColour = Find(text, "Name=\"" + Utf8KeyName(ObjectType::Stage) + " Diagram Colour\"");
    const std::size_t stageText = Find(text, "Name=\"" + Utf8KeyName(ObjectType::Stage) + " Diagram Text Colour\"");
    EXPECT_LT(factColour, stageColour);
    // Within a pair, the first option precedes the second.
    EXPECT_LT(stageColour, stageText);
    // Members in declaration order.
    EXPECT_LT(Find(text, "<Check_out>"), map);
    EXPECT_LT(map, Find(text, "<Object_Type_Diagram_Colour Name=\"Object Type Diagram Colour\">"));

    // Saving visits the same members in the same order.
    g_saved.clear();
    // Stands in for the data access that saving requires. The sample sections do not use it.
    NoTables tables;
    SampleGroup(Changed()).SaveToRepository(tables);
    // Neither the second section nor Dim is recorded, since forbidden members are skipped on
    // saving just as on writing. The colours leave no trace because they are not sample sections.
    EXPECT_EQ(g_saved,
              (std::vector<std::wstring>{L"Check out", KeyName(ObjectType::Fact), KeyName(ObjectType::Stage)}));
    // A group or section that does not override saving saves nothing.
    g_saved.clear();
    // The list was cleared just before, so a single recorded name would show.
    ClosedGroup().SaveToRepository(tables);
    EXPECT_TRUE(g_saved.empty());
}

TEST(OptionTree, EmptyGroupsAndMapsStillWriteTheirElements)
{
    // The closed form of the tag shows that the element has no children at all.
    EXPECT_NE(Written(ClosedGroup()).find("<Metadata_Versioning/>"), std::string::npos) << Written(ClosedGroup());

    class EmptyMapGroup : public OptionGroup {
    public:
        // The map is never filled, so only its name and the group's are left to write.
        EmptyMapGroup() : OptionGroup(L"Storage"), m_map(L"All Object Type Icons", L"") {}
        void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
        {
            // An empty map is not treated like a forbidden member: its element is written, with
            // its name, and just has no content.
            BuildMembersXml(document, CreateXmlElement(document, parent), m_map);
        }
        ObjectTypeOptionSectionMap<ColourPair> m_map;
    };
    const std::string text = Written(EmptyMapGroup());
    // Matched from the start tag of the group to its end tag, so nothing else can stand between
    // them.
    Find(text, "<Storage>\n<All_Object_Type_Icons Name=\"All Object Type Icons\"/>\n</Storage>");
}

TEST(OptionTree, ForbiddenOptionsRefuseToBeWritten)
{
    const auto document = CreateXmlDocument();
    const XmlElement root = document->CreateRoot("KelOptions");
    BooleanOption hidden(L"Hidden", L"d", true, std::nullopt, ForbiddenBy::ItemCheckedOut);
    // Called directly, the option checks the access itself and throws. Code that writes options
    // should therefore go through BuildOptionsXml, which leaves forbidden ones out.
    EXPECT_EQ(Testing::ErrorOf([&] { hidden.DoBuildXml(*document, root); }),
              "Access to option is forbidden by \"Item Checked Out\"");
    // Writing it through a section leaves it out instead.
    BuildOptionsXml(*document, root, hidden);
}

// Written to a file, read back into a new tree: every accessible value
// survives, and what was forbidden keeps its default.
TEST(OptionTree, TreeWrittenToAFileAndReadBackKeepsItsValues)
{
    // The first pass shows that defaults survive, including the empty text that is not written.
    // The second shows the same for values that differ from them.
    for (const SampleValues& values : {SampleValues{}, Changed()}) {
        const SampleGroup written(values);
        const auto document = CreateXmlDocument();
        const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
        written.BuildXml(*document, tools);
        // A new folder for each pass, alive until the end of it, so the file is still there when
        // it is loaded below.
        Testing::TempDir folder;
        const std::string path = (folder / "options.xml").string();
        // Saving takes the path as UTF-16 while loading takes it as a narrow string, hence the
        // conversion here only.
        document->SaveIndented(Utf8ToUtf16(path));

        OptionsXmlDocument read;
        // Stops the test here, because without a document all comparisons below would fail for the
        // same reason.
        ASSERT_TRUE(read.Load(path));
        // The group gets the Tools element, the parent it was written under, and finds its own
        // element from there.
        const SampleGroup back(SelectChildElement(read.Root(), L"Tools"));
        EXPECT_EQ(back.AccessibleValues(), written.AccessibleValues());
        // The forbidden option, section and map value were not written:
        // read back they hold their defaults.
        EXPECT_EQ(back.m_first.Values().back(), L"Hidden Flag=true");
        // In the second pass the written section held the changed values, for example a count of
        // 42. Reading back 3 proves that they never reached the file.
        EXPECT_EQ(back.m_second.Values(), SampleSection(L"Second Section", SampleValues{}).Values());
        // The section for Dim exists in the map although the file has no element for it, because
        // the reading constructor adds all three keys regardless.
        EXPECT_EQ(back.m_map.at(ObjectType::Dim).Values(),
                  SampleSection(KeyName(ObjectType::Dim), SampleValues{}).Values());
    }
    // The changed values really differ from the defaults, so the comparison
    // above shows more than defaults meeting defaults.
    EXPECT_NE(SampleGroup(Changed()).AccessibleValues(), SampleGroup(SampleValues{}).AccessibleValues());
}

// Values read from "CurrentValue" children: how each kind converts the
// text, and what a value its option refuses does to the construction.
TEST(OptionTree, CurrentValuesReadFromElements)
{
    Testing::TempDir folder;
    const std::string ns = OptionsNamespaceUri;
    // Written by hand, to hold values that no option would write itself. The default namespace on
    // the root covers all elements below it. They have no "Type" or "Name" attributes, so the
    // values are found by element name alone.
    Testing::WriteBytes(folder / "values.xml",
                        "<S xmlns=\"" + ns +
                            "\">"
                            "<Yes><CurrentValue>yes</CurrentValue></Yes>"
                            "<One><CurrentValue>1</CurrentValue></One>"
                            "<True><DefaultValue>false</DefaultValue><CurrentValue>TRUE</CurrentValue></True>"
                            "<MinusOne><CurrentValue>-1</CurrentValue></MinusOne>"
                            "<Huge><CurrentValue>4294967296</CurrentValue></Huge>"
                            "<Word><CurrentValue>abc</CurrentValue></Word>"
                            "<Gamma><CurrentValue>Gamma</CurrentValue></Gamma>"
                            "<Wallet><CurrentValue>Teradata Wallet</CurrentValue></Wallet>"
                            "<Ssis><CurrentValue>SSIS 2022</CurrentValue></Ssis>"
                            "<Empty><DefaultValue>x</DefaultValue></Empty>"
                            "</S>");
    OptionsXmlDocument read;
    ASSERT_TRUE(read.Load((folder / "values.xml").string()));
    const XmlElement root = read.Root();
    // Wraps the lookup so that each case below only names the element it reads from.
    const auto element = [&](const wchar_t* name) { return FromElement{Child(root, name)}; };
    using Testing::ErrorOf;

    // The default is true, so false must come from the element: a text other than "true" reads as
    // false. This is milder than setting "yes" on an option, which throws.
    EXPECT_EQ(BooleanOption(L"Yes", L"d", true, element(L"Yes")).GetCurrentValue(), false);
    EXPECT_EQ(BooleanOption(L"One", L"d", true, element(L"One")).GetCurrentValue(), false);
    // Case is ignored here too. The element's own "DefaultValue" says false, and so does the
    // constructor, so the result can only come from "CurrentValue".
    EXPECT_EQ(BooleanOption(L"True", L"d", false, element(L"True")).GetCurrentValue(), true);
    // The element has a "DefaultValue" but no "CurrentValue". The first is not consulted, and the
    // option takes the default given to its constructor.
    EXPECT_EQ(BooleanOption(L"Empty", L"d", true, element(L"Empty")).GetCurrentValue(), true);
    // No element at all ends the same way as an element without a current value.
    EXPECT_EQ(BooleanOption(L"None", L"d", true, FromElement{}).GetCurrentValue(), true);
    // A number the option cannot take is refused with the option and the
    // text, never taken modulo 2^32.
    EXPECT_EQ(ErrorOf([&] { UnsignedInt32Option(L"M", L"d", 0, element(L"MinusOne"), std::nullopt, std::nullopt); }),
              "The value \"-1\" of the option \"M\" is not a number from 0 to 4294967295");
    // The maximum of 10 plays no part: the text fails as a number before any limits are compared.
    EXPECT_EQ(ErrorOf([&] { UnsignedInt32Option(L"M", L"d", 0, element(L"MinusOne"), std::nullopt, 10); }),
              "The value \"-1\" of the option \"M\" is not a number from 0 to 4294967295");
    // This is 2^32, which would become 0 if only the lower 32 bits were kept.
    EXPECT_EQ(ErrorOf([&] { UnsignedInt32Option(L"H", L"d", 0, element(L"Huge"), std::nullopt, std::nullopt); }),
              "The value \"4294967296\" of the option \"H\" is not a number from 0 to 4294967295");
    EXPECT_EQ(ErrorOf([&] { UnsignedInt32Option(L"W", L"d", 0, element(L"Word"), std::nullopt, std::nullopt); }),
              "The value \"abc\" of the option \"W\" is not a number from 0 to 4294967295");
    // The same text with the signed option: it is refused likewise, but the message gives the
    // signed range.
    EXPECT_EQ(ErrorOf([&] { SignedInt32Option(L"H", L"d", 0, element(L"Huge"), std::nullopt, std::nullopt); }),
              "The value \"4294967296\" of the option \"H\" is not a number from -2147483648 to 2147483647");
    EXPECT_EQ(ErrorOf([&] { SignedInt32Option(L"W", L"d", 0, element(L"Word"), std::nullopt, std::nullopt); }),
              "The value \"abc\" of the option \"W\" is not a number from -2147483648 to 2147483647");
    // Here -1 is a proper number for the type, so the conversion succeeds and the option's own
    // minimum of 0 refuses it, with the usual range message.
    EXPECT_EQ(ErrorOf([&] { SignedInt32Option(L"M", L"d", 0, element(L"MinusOne"), 0, std::nullopt); }),
              "Value is outside of the acceptable range. Minimum is 0.");
    EXPECT_EQ(SignedInt32Option(L"M", L"d", 0, element(L"MinusOne"), std::nullopt, std::nullopt).GetCurrentValue(), -1);
    // Unlike a bad number, a text outside the list does not fail the construction. The first
    // allowed text, Alpha, is taken, and not the default, Beta.
    EXPECT_EQ(WideStringListOption(L"G", L"d", L"Beta", element(L"Gamma"), {L"Alpha", L"Beta"}).GetCurrentValueText(),
              L"Alpha");
    // Falling back means setting a value, which a forbidden option refuses, so the constructor
    // throws. Without the disallowed text in the element there would be nothing to replace.
    EXPECT_EQ(ErrorOf([&] {
                  WideStringListOption(L"G", L"d", L"Beta", element(L"Gamma"), {L"Alpha", L"Beta"}, std::nullopt,
                                       std::nullopt, ForbiddenBy::AnotherOption);
              }),
              "Access to option is forbidden by \"Another Option\"");
    // Leaves out Any and puts the first entry apart from the default below, so the result shows
    // which of the two the fallback picks.
    const std::vector<LoginMode> allowed{LoginMode::OsDsnAuthentication, LoginMode::DbUserPassword};
    // The text in the element leads to neither allowed mode, so the first one is taken, as for the
    // list of texts.
    EXPECT_EQ(EnumerationListOption<LoginMode>(L"L", L"d", LoginMode::DbUserPassword, element(L"Wallet"), allowed,
                                               KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText)
                  .GetCurrentValue(),
              LoginMode::OsDsnAuthentication);
    // This kind of option has no list of allowed values to fall back on, so a text without a
    // matching value makes the construction fail. The default is not used in its place.
    EXPECT_EQ(ErrorOf([&] {
                  EnumerationOption<SsisVersion>(L"S", L"d", SsisVersion::NotAvailable, element(L"Ssis"),
                                                 SsisVersionToText, SsisVersionFromText);
              }),
              "Invalid SSIS version type");
    // A text option written with an empty current value has no
    // "CurrentValue" child: read back, it holds its default.
    EXPECT_EQ(
        WideStringOption(L"Empty", L"d", L"kept", element(L"Empty"), std::nullopt, std::nullopt).GetCurrentValueText(),
        L"kept");
}

}  // namespace
}  // namespace Orvalin::KelOptions
