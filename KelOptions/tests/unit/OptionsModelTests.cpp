// The options model with its Repository Identification group, built from a
// vq_meta row and from an options document: the values each source gives,
// the limits, the document the model writes, the container and the progress
// texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/Groups/RepositoryIdentificationOptions.h"
#include "KelOptions/OptionsModel.h"
#include "KelOptions/tests/unit/NoTables.h"
#include "KelOptions/tests/unit/TestContext.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

using NoTables = Testing::NoOptionTables;

// The model's own work, shown on its first group alone: the other groups
// read tables these tests do not have.
const TopLevelGroupRegistration IdentificationOnly[] = {
    {0, &RepositoryIdentificationOptions::FromRepository, &RepositoryIdentificationOptions::FromXml},
};

using Context = Testing::OptionsTestContext;

// An absent text leaves the column as the row's constructor made it. The tests need that state
// kept apart from an empty text: no schema must give dbo, while L"" must give an empty schema.
void Set(Dao::TextColumn& column, const std::optional<std::wstring>& text)
{
    if (text)
        column = Dao::TextColumn(*text);
}

// The three texts share one type, so swapped arguments would still compile; the order is name,
// type code, schema.
Dao::MetaTableRow MetaRow(const std::optional<std::wstring>& name, const std::optional<std::wstring>& code,
                          const std::optional<std::wstring>& schema)
{
    Dao::MetaTableRow row;
    Set(row.meta_name, name);
    Set(row.meta_type_code, code);
    Set(row.meta_dss_schema, schema);
    return row;
}

// "name|type|schema", or the failure's text.
std::string Loaded(std::int32_t rdbmsType, const Dao::MetaTableRow& row)
{
    // Declared outside the lambda so that the text outlives it. When building the group or reading
    // a value throws, this stays empty and the failure's text is returned instead.
    std::string values;
    const std::string error = ErrorOf([&] {
        Context c(rdbmsType);
        const RepositoryIdentificationOptions group(c.context, row);
        const RepositorySection& section = group.Section();
        // The schema option's name goes into the result as well, because it depends on the
        // database type: type 4 is expected to say Data Warehouse Database and type 2 Data
        // Warehouse Schema.
        values = Utf16ToUtf8(*section.RepositoryName().GetCurrentValueText() + L"|" +
                             *section.RepositoryTypeOption().GetCurrentValueText() + L"|" +
                             section.DataWarehouseSchema().GetName() + L"=" +
                             *section.DataWarehouseSchema().GetCurrentValueText());
    });
    return error == "no error" ? values : error;
}

TEST(RepositoryIdentification, ValuesFromTheRepositoryRow)
{
    // Both texts are exactly as long as their limit allows and must load; the two cases that
    // append one more character must fail with the limit in the message.
    const std::wstring name64(64, L'n');
    const std::wstring schema1024(1024, L's');
    struct Case {
        std::int32_t rdbmsType;
        Dao::MetaTableRow row;
        std::string expected;
    };
    // A code that is absent, empty or longer than one letter (PT) is expected to fall back to
    // Development, but a single letter that is no known code (X, or p in lower case) must fail. An
    // absent schema becomes dbo, while an empty one stays empty.
    const Case cases[] = {
        {2, MetaRow(L"Repo", L"P", L"dw"), "Repo|Production|Data Warehouse Schema=dw"},
        {2, MetaRow(std::nullopt, std::nullopt, std::nullopt), "|Development|Data Warehouse Schema=dbo"},
        {2, MetaRow(L"R", L"", L""), "R|Development|Data Warehouse Schema="},
        {2, MetaRow(L"R", L"PT", L"x"), "R|Development|Data Warehouse Schema=x"},
        {2, MetaRow(L"R", L"A", L"x"), "R|Acceptance|Data Warehouse Schema=x"},
        {2, MetaRow(L"R", L"T", L"x"), "R|Test|Data Warehouse Schema=x"},
        {2, MetaRow(L"R", L"D", L"x"), "R|Development|Data Warehouse Schema=x"},
        {4, MetaRow(L"R", L"D", std::nullopt), "R|Development|Data Warehouse Database=dbo"},
        {2, MetaRow(L"R", L"p", L"x"), "Invalid repository type"},
        {2, MetaRow(L"R", L"X", L"x"), "Invalid repository type"},
        {2, MetaRow(name64, L"D", schema1024),
         Utf16ToUtf8(name64) + "|Development|Data Warehouse Schema=" + Utf16ToUtf8(schema1024)},
        {2, MetaRow(name64 + L"n", L"D", L"x"),
         "String length is outside of the acceptable range. Minimum is 0. Maximum is 64."},
        {2, MetaRow(L"R", L"D", schema1024 + L"s"),
         "String length is outside of the acceptable range. Minimum is 0. Maximum is 1024."},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters because the case with both longest texts expects more than a
        // thousand.
        SCOPED_TRACE(c.expected.substr(0, 60));
        EXPECT_EQ(Loaded(c.rdbmsType, c.row), c.expected);
    }

    Context c(2);
    const RepositoryIdentificationOptions group(c.context, MetaRow(L"R", L"D", L"x"));
    EXPECT_EQ(group.Section().RepositoryName().GetDescription(),
              L"The repository name can be set. This appears in the top left hand corner of the title bar in "
              L"Maker.\nRestart Maker for repository name changes to take effect.");
    EXPECT_EQ(group.Section().DataWarehouseSchema().GetDescription(),
              L"The Schema of the data warehouse is used by the scheduler. You should not normally need to change "
              L"this value.");
}

// The model's document of a model built from the repository, read back into
// a model built from the document.
TEST(OptionsModel, WrittenAndReadBackWithItsContainerAndProgress)
{
    // The two types name the schema option differently, so its path, its element name and its Name
    // attribute all change between the passes.
    for (const std::int32_t rdbmsType : {2, 4}) {
        SCOPED_TRACE(rdbmsType);
        const std::wstring schemaTitle = rdbmsType == 4 ? L"Data Warehouse Database" : L"Data Warehouse Schema";
        NoTables tables;
        Context source(rdbmsType);
        RepositoryOptionsData data;
        // The name has outer spaces, an apostrophe and angle brackets to try the writing and
        // reading of text. Acceptance is not the default type, so a lost value would show, and the
        // schema is empty rather than absent.
        data.identification = MetaRow(L"  Repo's <1> ", L"A", L"");
        ToolsOptionsModelImpl model(source.context, std::move(data), tables, IdentificationOnly);
        EXPECT_EQ(source.progress,
                  (std::vector<std::wstring>{
                      L"Loading RepositoryIdentification options from metadata",
                      L"Building iterate and search container", L"Building iterate and search container",
                      L"Building iterate and search container", L"Building iterate and search container"}));

        std::vector<std::wstring> paths;
        for (const IterateAndSearchEntry& entry : model.IterateAndSearchContainer())
            paths.push_back(entry.path);
        const std::vector<std::wstring> expectedPaths{L"Repository Identification/Repository/" + schemaTitle,
                                                      L"Repository Identification/Repository/Repository Name",
                                                      L"Repository Identification/Repository/Repository Type"};
        EXPECT_EQ(paths, expectedPaths);
        // The constructor has already filled the container, so a second build that merely appended
        // would leave six entries.
        model.BuildIterateAndSearchContainer();
        EXPECT_EQ(model.IterateAndSearchContainer().size(), 3u) << "emptied before it is filled again";

        // Drops the texts of loading and of both container builds, so that the six counted next
        // come from writing the document alone.
        source.progress.clear();
        const auto document = model.BuildXmlDocument();
        EXPECT_EQ(source.progress.size(), 6u);
        const std::string text = PrettyPrintXml(*document);
        // Position 0 means that the text starts with the declaration and that the root element
        // follows on the very next line.
        EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<KelOptions "), 0u) << text;
        EXPECT_NE(text.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos);
        EXPECT_NE(text.find("<KelOptionsVersion>1.0.0.0</KelOptionsVersion>"), std::string::npos);
        // An empty current value is not written.
        const std::string element = Utf16ToUtf8(MakeXmlElementName(schemaTitle));
        // The element name has underscores where the title has spaces, as in
        // Data_Warehouse_Schema, while the Name attribute keeps the title as displayed.
        const std::size_t open =
            text.find("<" + element + " Type=\"WideString\" Name=\"" + Utf16ToUtf8(schemaTitle) + "\">");
        const std::size_t close = text.find("</" + element + ">");
        // A missing opening tag gives npos, the largest possible position, and fails here. The
        // test has to stop then, because substr throws when it starts beyond the end.
        ASSERT_LT(open, close) << text;
        // The search is narrowed to this one option, since the other options do write a
        // CurrentValue element.
        const std::string inside = text.substr(open, close - open);
        EXPECT_NE(inside.find("<DefaultValue>dbo</DefaultValue>"), std::string::npos) << inside;
        EXPECT_EQ(inside.find("CurrentValue"), std::string::npos) << inside;

        // Read back: spaces and markup in a value survive; the empty schema
        // comes back as no value, so the option takes its default.
        OptionsXmlDocument read;
        const std::string path = (std::filesystem::temp_directory_path() / "model.xml").string();
        document->SaveIndented(Utf8ToUtf16(path));
        ASSERT_TRUE(read.Load(path));
        Context target(rdbmsType);
        // The model takes the Tools element, not the root. Elements are pointers into the
        // document's tree, so the document read must stay alive while the model is built from
        // them.
        ToolsOptionsModelImpl back(target.context, SelectChildElement(read.Root(), L"Tools"), FileOptionsData{}, tables,
                                   IdentificationOnly);
        EXPECT_EQ(target.progress.front(), L"Loading options from XML");
        const auto& entries = back.IterateAndSearchContainer();
        // Stops before the indexes below could run past the end. They rely on the order checked
        // above: schema, name, type.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].option->GetCurrentValueText(), L"dbo");
        EXPECT_EQ(entries[1].option->GetCurrentValueText(), L"  Repo's <1> ");
        EXPECT_EQ(entries[2].option->GetCurrentValueText(), L"Acceptance");
    }
}

TEST(OptionsModel, ADocumentWithoutTheGroupGivesItsDefaultsAndBadValuesFail)
{
    NoTables tables;
    Context c(5);
    // A null Tools element stands for a document that has nothing for the group, and every option
    // of the group must then take its default.
    ToolsOptionsModelImpl model(c.context, nullptr, FileOptionsData{}, tables, IdentificationOnly);
    const auto& entries = model.IterateAndSearchContainer();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].option->GetCurrentValueText(), L"dbo");
    EXPECT_EQ(entries[1].option->GetCurrentValueText(), L"");
    EXPECT_EQ(entries[2].option->GetCurrentValueText(), L"Development");

    // Built by hand with the element names that the display names turn into, spaces replaced by
    // underscores, because that is how the group looks them up.
    const auto document = CreateXmlDocument();
    const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
    const XmlElement section =
        document->AppendElement(document->AppendElement(tools, "Repository_Identification"), "Repository");
    // Staging is no repository type. Unlike an absent value it must not fall back to Development.
    document->AppendTextElement(document->AppendElement(section, "Repository_Type"), "CurrentValue", L"Staging");
    // The failure has to come out of the constructor, so a model holding a bad value never comes
    // into being.
    EXPECT_EQ(
        ErrorOf([&] { ToolsOptionsModelImpl bad(c.context, tools, FileOptionsData{}, tables, IdentificationOnly); }),
        "Invalid repository type");
}

}  // namespace
}  // namespace Orvalin::KelOptions
