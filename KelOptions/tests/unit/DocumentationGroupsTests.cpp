// The Documentation group: the documentable items and their order, the
// fields each item has (fewer on Teradata), the field defaults, the values a
// stored row gives, the names of groups, sections and options, the progress
// it reports and its document read back.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/Groups/DocumentationOptions.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

struct DocumentationContext {
    explicit DocumentationContext(std::int32_t rdbmsType)
    {
        OptionsContextSettings settings;
        settings.rdbmsType = rdbmsType;
        context.Fill(settings, nullptr, &cancel, [this](const std::wstring& text) { progress.push_back(text); });
    }

    std::atomic<bool> cancel{false};
    std::vector<std::wstring> progress;
    InternalOptionsContext context;
};

// The field numbers an item has, "1-16" style runs joined by ",".
std::string FieldsOf(std::int32_t rdbmsType, const DocumentableItem& item)
{
    std::string text;
    for (std::int32_t n = 1; n <= DocumentationFieldCount; ++n) {
        if (!HasDocumentationField(rdbmsType, item, n))
            continue;
        const bool continues = n > 1 && HasDocumentationField(rdbmsType, item, n - 1);
        const bool goesOn = n < DocumentationFieldCount && HasDocumentationField(rdbmsType, item, n + 1);
        if (continues && goesOn)
            continue;
        if (continues)
            text += "-" + std::to_string(n);
        else
            text += (text.empty() ? "" : ",") + std::to_string(n);
    }
    return text.empty() ? "none" : text;
}

TEST(DocumentationFields, FewerFieldsOnTeradata)
{
    struct Case {
        DocumentableItem item;
        const char* teradata;
    };
    const Case cases[] = {
        {{6, 0}, "1-8"},   {{6, 1}, "1-5,8"}, {{8, 0}, "8"},    {{13, 0}, "8"},    {{13, 1}, "1-5,8"},
        {{15, 0}, "none"}, {{15, 1}, "1"},    {{15, 4}, "1"},   {{23, 0}, "1-3"},  {{23, 2}, "1-3"},
        {{23, 3}, "1-3"},  {{24, 0}, "1-3"},  {{14, 0}, "1-8"}, {{2, 1}, "1-5,8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item.objectTypeKey) + "/" + std::to_string(c.item.itemType));
        EXPECT_EQ(FieldsOf(4, c.item), c.teradata);
        for (const std::int32_t other : {2, 3, 5})
            EXPECT_EQ(FieldsOf(other, c.item), "1-16");
    }
}

TEST(DocumentationFields, DefaultsWithoutAStoredRow)
{
    struct Case {
        DocumentableItem item;
        std::int32_t field;
        std::string expected;  // name|label|user|before|order|cascade
    };
    const Case cases[] = {
        {{6, 0}, 1, "Purpose|Purpose|true|true|1|true"},
        {{6, 0}, 2, "Concept|Concept|true|true|2|true"},
        {{6, 0}, 5, "Usage Tips|Usage|true|true|5|true"},
        {{6, 0}, 6, "||false|false|6|true"},
        {{6, 0}, 8, "Notes|Notes|true|true|8|true"},
        {{6, 1}, 1, "||false|false|1|true"},
        {{15, 1}, 3, "Data Issues|Issues|false|false|3|true"},
        {{15, 4}, 4, "Query Examples|Examples|true|true|4|true"},
        {{8, 0}, 8, "Notes|Notes|false|false|8|true"},
        {{23, 3}, 3, "Data Grain|Grain|true|true|3|true"},
        {{23, 2}, 1, "||false|false|1|true"},
        {{7, 0}, 16, "||false|false|16|true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const bool fromDocument : {false, true}) {
            const DocumentableItemSection section =
                fromDocument ? DocumentableItemSection(c.item, L"T", c.field, XmlElement{})
                             : DocumentableItemSection(c.item, L"T", c.field, std::optional<Dao::MetaDocTableRow>());
            const auto text = [](const IOption& option) { return Utf16ToUtf8(*option.GetCurrentValueText()); };
            EXPECT_EQ(text(section.Name()) + "|" + text(section.Label()) + "|" + text(section.User()) + "|" +
                          text(section.BeforeColumns()) + "|" + text(section.Order()) + "|" + text(section.Cascade()),
                      c.expected);
        }
    }
}

TEST(DocumentationFields, ValuesOfAStoredRow)
{
    Dao::MetaDocTableRow row;
    for (auto& order : row.md_order)
        order.Set(0);
    row.md_short[1] = Dao::TextColumn(L"Idea");
    row.md_label[1] = Dao::TextColumn(L"An idea");
    row.md_user[0] = Dao::TextColumn(L"y");
    row.md_user[1] = Dao::TextColumn(L"YES");
    row.md_before[1] = Dao::TextColumn(L"Y");
    row.md_order[1].Set(9);
    // A NULL text gives the default; a NULL flag is off, whatever the default.
    const DocumentableItemSection first({6, 0}, L"Dimension", 1, std::optional<Dao::MetaDocTableRow>(row));
    EXPECT_EQ(first.Name().GetCurrentValue(), L"Purpose");
    EXPECT_EQ(first.User().GetCurrentValue(), true);
    EXPECT_EQ(first.BeforeColumns().GetCurrentValue(), false);
    EXPECT_EQ(first.Cascade().GetCurrentValue(), false);
    EXPECT_EQ(first.Order().GetCurrentValue(), 0u);
    const DocumentableItemSection second({6, 1}, L"Dimension", 2, std::optional<Dao::MetaDocTableRow>(row));
    EXPECT_EQ(second.Name().GetCurrentValue(), L"Idea");
    EXPECT_EQ(second.Label().GetCurrentValue(), L"An idea");
    EXPECT_EQ(second.User().GetCurrentValue(), false) << "only Y or y";
    EXPECT_EQ(second.BeforeColumns().GetCurrentValue(), true);
    EXPECT_EQ(second.Order().GetCurrentValue(), 9u);
    // Stored texts have no length limit; a document's are held to theirs.
    row.md_short[2] = Dao::TextColumn(std::wstring(30, L'n'));
    EXPECT_EQ(ErrorOf([&] { DocumentableItemSection({6, 0}, L"Dimension", 3, std::optional(row)); }), "no error");
    row.md_order[3].SetNull();
    EXPECT_EQ(ErrorOf([&] {
                  DocumentableItemSection({6, 0}, L"Dimension", 4, std::optional(row));
              }),
              "Can't access null object");
}

TEST(DocumentationFields, NamesOfGroupsSectionsAndOptions)
{
    DocumentationContext c(2);
    const DocumentationOptions group(c.context, XmlElement{});
    const auto& groups = group.Groups();
    ASSERT_EQ(groups.size(), 54u);
    const DocumentableItemGroup& column = *groups.at({6, 1});
    EXPECT_EQ(column.GetName(), L"Dimension Column");
    ASSERT_EQ(column.Sections().size(), 16u);
    const DocumentableItemSection& third = *column.Sections()[2];
    EXPECT_EQ(third.GetName(), L"Dimension Documentation Field 3");
    EXPECT_EQ(third.GetDescription(),
              L"Dimension Documentation Field 3 sets the values for the appropriate tab in the properties dialog");
    EXPECT_EQ(third.Name().GetName(), L"Dimension Column Documentation 3 Name");
    EXPECT_EQ(third.BeforeColumns().GetName(), L"Dimension Column Documentation 3 Before Columns");
    EXPECT_EQ(groups.at({23, 3})->GetName(), L"OLAP Cube MeasureGroup");
    EXPECT_EQ(groups.at({23, 3})->Sections()[0]->Cascade().GetName(),
              L"OLAP Cube Measure Group Documentation 1 Cascade");
    EXPECT_EQ(groups.at({15, 4})->GetName(), L"Cube Dimension");
    EXPECT_EQ(groups.at({14, 0})->Sections()[0]->Order().GetName(), L"Group Documentation 1 Order");
    EXPECT_EQ(ErrorOf([] { DocumentationOptionPrefix(L"Dimension", 5, 1); }), "Invalid documentable item type");

    std::vector<IterateAndSearchEntry> entries;
    const_cast<DocumentationOptions&>(group).AddIterateAndSearchEntries(entries);
    EXPECT_EQ(entries.size(), 54u * 16u * 6u);
    EXPECT_EQ(entries.front().path,
              L"Documentation/KPI Fact Table/KPI Fact Table Documentation Field 1/"
              L"KPI Fact Table Documentation 1 Name");
}

TEST(DocumentationOptions, ProgressOrderAndDocumentReadBack)
{
    DocumentationContext c(4);
    DocumentationOptions group(c.context, XmlElement{});
    ASSERT_EQ(c.progress.size(), 53u);
    EXPECT_EQ(c.progress.front(), L"Building documentation item groups (1/53)");
    EXPECT_EQ(c.progress.back(), L"Building documentation item groups (53/53)");

    DocumentableItemGroup& dimension = *group.Groups().at({6, 0});
    dimension.Sections()[1]->Name().SetCurrentValueText(L"Idea <&>");
    dimension.Sections()[7]->User().SetCurrentValue(false);
    group.Groups().at({23, 2})->Sections()[2]->Order().SetCurrentValue(12);

    c.progress.clear();
    const auto document = CreateXmlDocument();
    const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
    group.BuildXml(*document, tools);
    ASSERT_EQ(c.progress.size(), 54u);
    EXPECT_EQ(c.progress.back(), L"Building documentation items (54/54)");
    const std::string text = PrettyPrintXml(*document);
    // By key and item type: the group item after key 13, the OLAP cube's
    // measures before its measure groups.
    const auto at = [&](const std::string& element) { return text.find("<" + element + " Name="); };
    EXPECT_LT(at("Export_Column"), at("Group"));
    EXPECT_LT(at("Group"), at("Cube"));
    EXPECT_LT(at("OLAP_Cube_Measure"), at("OLAP_Cube_MeasureGroup"));
    EXPECT_NE(text.find("<Dimension_Column Name=\"Dimension Column\">"), std::string::npos);

    DocumentationContext back(4);
    const DocumentationOptions read(back.context, SelectChildElement(tools, L"Documentation"));
    const DocumentableItemGroup& readDimension = *read.Groups().at({6, 0});
    ASSERT_EQ(readDimension.Sections().size(), 8u);
    EXPECT_EQ(readDimension.Sections()[1]->Name().GetCurrentValue(), L"Idea <&>");
    EXPECT_EQ(readDimension.Sections()[7]->User().GetCurrentValue(), false);
    EXPECT_EQ(read.Groups().at({23, 2})->Sections()[2]->Order().GetCurrentValue(), 12u);
    EXPECT_EQ(read.Groups().at({6, 1})->Sections()[1]->Name().GetCurrentValue(), L"")
        << "the column group has its own element";
}

TEST(DocumentationOptions, DocumentNamesAndLabelsAreHeldToTheirLengths)
{
    struct Case {
        const char* element;
        std::wstring value;
        std::string expected;
    };
    const Case cases[] = {
        {"Dimension_Documentation_1_Name", std::wstring(24, L'n'), "no error"},
        {"Dimension_Documentation_1_Name", std::wstring(25, L'n'),
         "String length is outside of the acceptable range. Minimum is 0. Maximum is 24."},
        {"Dimension_Documentation_1_Label", std::wstring(257, L'l'),
         "String length is outside of the acceptable range. Minimum is 0. Maximum is 256."},
        {"Dimension_Documentation_1_Order", L"x", "\" is not a number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const auto document = CreateXmlDocument();
        const XmlElement documentation = document->AppendElement(document->CreateRoot("KelOptions"), "Documentation");
        const XmlElement section = document->AppendElement(document->AppendElement(documentation, "Dimension"),
                                                           "Dimension_Documentation_Field_1");
        document->AppendTextElement(document->AppendElement(section, c.element), "CurrentValue", c.value);
        DocumentationContext context(2);
        const std::string error = ErrorOf([&] { DocumentationOptions group(context.context, documentation); });
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
