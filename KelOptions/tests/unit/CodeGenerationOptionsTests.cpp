// The Code Generation and Available Load Types groups without a repository:
// what each stored text reads as, the per-type defaults and their key set,
// the statistics limits, the load-type tree with its options document and
// the rows a save of switched-off load types stores.
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "KelObjectType/GenSpec.h"
#include "KelOptions/Groups/AvailableLoadTypesOptions.h"
#include "KelOptions/Groups/CodeGenerationOptions.h"
#include "KelOptions/tests/unit/TestContext.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;
using Testing::OptionsTestContext;

// Without a text the column stays as the row's constructor made it, which stands for nothing
// stored. An empty string is still assigned, so the two cases remain distinct.
void SetText(Dao::TextColumn& column, const std::optional<std::wstring>& text)
{
    if (text)
        column = Dao::TextColumn(*text);
}

std::string TextOf(const IOption& option)
{
    return Utf16ToUtf8(option.GetCurrentValueTextUnchecked().value_or(L"<none>"));
}

// The general attributes row holding the given texts and indicators.
struct GeneralRow {
    // The cases fill this with designated initialisers, which must follow the declaration order,
    // so a reordered member breaks them. A member left out stays unset and its column untouched.
    std::optional<std::wstring> ssis{}, loader{}, endOfStatement{}, architecture{}, workTask{}, byDefault{}, legacy{};
};

// "work task|by default|legacy|loader|end of statement|ssis enabled|version|architecture", or the failure.
std::string ReadGeneral(std::int32_t rdbmsType, const GeneralRow& values)
{
    // The four texts go to text columns 1 to 4, but the indicators go to 1, 2 and 6.
    Dao::TableAttributesTableRow row;
    SetText(row.ta_text_1, values.ssis);
    SetText(row.ta_text_2, values.loader);
    SetText(row.ta_text_3, values.endOfStatement);
    SetText(row.ta_text_4, values.architecture);
    SetText(row.ta_ind_1, values.workTask);
    SetText(row.ta_ind_2, values.byDefault);
    SetText(row.ta_ind_6, values.legacy);
    std::string read;
    // Context, group and reads all run inside the callable, so a failure at any of these steps is
    // turned into its message. The result is captured by reference because it is needed after the
    // call.
    const std::string error = ErrorOf([&] {
        OptionsTestContext c(rdbmsType);
        const CodeGenerationGeneralGroup group(c.context, row, ForbiddenBy::Nothing);
        const auto& general = group.General();
        const auto& ssis = group.Ssis();
        read = TextOf(general.IncludeWorkTaskCall()) + "|" + TextOf(general.GenerateProceduresByDefault()) + "|" +
               TextOf(general.LegacyFileLoadRoutine()) + "|" + TextOf(general.DefaultFileLoader()) + "|" +
               TextOf(general.EndOfStatement()) + "|" + TextOf(ssis.Enabled()) + "|" + TextOf(ssis.Version()) + "|" +
               TextOf(ssis.ArchitectureOption());
    });
    // A failure takes the place of the values, so one expected string serves both outcomes.
    return error == "no error" ? read : error;
}

// Each case stores one row and compares all eight values, so a change in one column that disturbs
// another shows up. The SSIS text decides two of them: "SSIS 2017" reads as enabled with that
// version, while "not available" reads as disabled with the default version.
TEST(CodeGenerationGeneral, WhatEachStoredTextReadsAs)
{
    struct Case {
        const char* name;
        GeneralRow row;
        std::string expected;
    };
    // In the second case "YES" turns the work task call off although its default is on: a stored
    // text that is not recognised as yes counts as no, not as missing. Loader names match in any
    // letter case and read back in their own spelling, "stream tpt" as "Stream TPT".
    const Case cases[] = {
        {"nothing stored", {}, "true|false|false|FastLoad|<EOS>|false|SSIS 2012|32"},
        {"small y is yes, other texts no",
         {.workTask = L"YES", .byDefault = L"y", .legacy = L"1"},
         "false|true|false|FastLoad|<EOS>|false|SSIS 2012|32"},
        {"empty texts take the defaults",
         {.ssis = L"", .loader = L"", .endOfStatement = L"", .architecture = L""},
         "true|false|false|FastLoad|<EOS>|false|SSIS 2012|32"},
        {"not available in any case", {.ssis = L"not available"}, "true|false|false|FastLoad|<EOS>|false|SSIS 2012|32"},
        {"a version enables SSIS",
         {.ssis = L"SSIS 2017", .loader = L"stream tpt", .endOfStatement = L"GO", .architecture = L"64"},
         "true|false|false|Stream TPT|GO|true|SSIS 2017|64"},
        {"an unknown loader", {.loader = L"Fast"}, "Invalid Teradata File Loader type"},
        {"an unknown version", {.ssis = L"SSIS 2000"}, "Invalid SSIS version type"},
        {"an unknown architecture", {.architecture = L"128"}, "Invalid architecture string"},
    };
    // Type 2 forbids the file loader, yet an unknown loader name still fails: the stored text is
    // checked whether or not the option may be used.
    for (const Case& c : cases)
        EXPECT_EQ(ReadGeneral(2, c.row), c.expected) << c.name;
}

// Runs the same checks on three repository types, of which only type 4 allows the Teradata
// settings. The forbidden state is checked first on the options and then by its effect on the
// written document.
TEST(CodeGenerationGeneral, TeradataSettingsAreForbiddenElsewhere)
{
    for (const std::int32_t rdbmsType : {2, 4, 5}) {
        SCOPED_TRACE(rdbmsType);
        OptionsTestContext c(rdbmsType);
        const ForbiddenBy elsewhere = rdbmsType == 4 ? ForbiddenBy::Nothing : ForbiddenBy::MetadataRepositoryType;
        // The last argument is AnotherOption, but the options checked below report Nothing or
        // MetadataRepositoryType. A change that passed the argument on to them would fail here.
        const CodeGenerationGeneralGroup fromRow(c.context, Dao::TableAttributesTableRow{}, ForbiddenBy::AnotherOption);
        EXPECT_EQ(fromRow.General().LegacyFileLoadRoutine().GetForbiddenBy(), elsewhere);
        EXPECT_EQ(fromRow.General().DefaultFileLoader().GetForbiddenBy(), elsewhere);
        EXPECT_EQ(fromRow.General().GenerateProceduresByDefault().GetForbiddenBy(), ForbiddenBy::Nothing);
        // A file's value is imported as the repository's is exported.
        const CodeGenerationGeneralGroup fromFile(c.context, nullptr, ForbiddenBy::AnotherOption);
        EXPECT_EQ(fromFile.General().GenerateProceduresByDefault().GetForbiddenBy(), ForbiddenBy::Nothing);

        // A closed SSIS section and forbidden options are left out of the
        // document.
        const auto document = CreateXmlDocument();
        fromRow.BuildXml(*document, document->CreateRoot("Tools"));
        const std::string text = PrettyPrintXml(*document);
        EXPECT_EQ(text.find("SQL_Server_Integration_Services_SSIS"), std::string::npos) << text;
        // Comparing two booleans tests both directions: the loader must be present for type 4 and
        // absent for 2 and 5.
        EXPECT_EQ(text.find("Default_File_Loader") != std::string::npos, rdbmsType == 4) << text;
        // The quotes of the display name survive, escaped, in the Name attribute, while the
        // element name loses them.
        EXPECT_NE(text.find("<End_Of_Statement_Indicator Type=\"WideString\" Name=\"&quot;End Of Statement&quot; "
                            "Indicator\">"),
                  std::string::npos)
            << text;
    }
}

TEST(DefaultUpdateProcedureOptions, KeySetAndOptionDefaultsPerRdbms)
{
    std::vector<std::int32_t> keys;
    // The scan includes -1, 0 and 34, which are not valid object type keys, so the check has to
    // answer false for them and not throw.
    for (std::int32_t key = -1; key <= 34; ++key)
        if (HasDefaultProcedureBuildOptions(key))
            keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{5, 6, 7, 26, 27, 28, 29, 30, 31, 32}));

    struct Case {
        std::int32_t rdbmsType;
        const char* dimensionUpdateHint;
        const char* stageUpdateHint;
        const char* insertHint;
    };
    // Type 2 has TABLOCK as default for dimension updates and stage inserts but not for stage
    // updates, type 5 has only the insert hint, and type 4 has none of the three.
    for (const Case& c : {Case{2, "TABLOCK", "", "TABLOCK"}, Case{4, "", "", ""}, Case{5, "", "", "APPEND"}}) {
        SCOPED_TRACE(c.rdbmsType);
        OptionsTestContext context(c.rdbmsType);
        // No document element: every option at its option default.
        DefaultUpdateProcedureOptionsGroup group(context.context, nullptr);
        ASSERT_EQ(group.Section().size(), 10u);
        const auto options = [&](std::int32_t key) {
            return group.Section().at(static_cast<ObjectType>(key)).Options();
        };
        // The options are addressed by position, so the indexes below fix their order as well as
        // their values. An option added in the middle shifts the hints at 10 and 13.
        ASSERT_EQ(options(6).size(), 17u);
        EXPECT_EQ(options(6)[0]->GetName(), L"Process Dimension in Batch");
        EXPECT_EQ(options(6)[2]->GetCurrentValueText(), L"true") << "insert zero key record";
        EXPECT_EQ(TextOf(*options(6)[10]), c.dimensionUpdateHint);
        EXPECT_EQ(TextOf(*options(7)[10]), c.stageUpdateHint);
        EXPECT_EQ(TextOf(*options(7)[13]), c.insertHint);
        EXPECT_EQ(group.Section().at(ObjectType(7)).GetDescription(),
                  L"Default procedure build options for Stage Table\nNot all options applicable for all target "
                  L"database types");
    }
}

// Follows settings from a document into the group and on into a specification that already has
// stored items. It shows which items ApplyTo replaces and which it leaves alone.
TEST(DefaultUpdateProcedureOptions, ReadFromADocumentAndAppliedToASpecification)
{
    OptionsTestContext c(2);
    const auto document = CreateXmlDocument();
    const XmlElement group =
        document->AppendElement(document->CreateRoot("Code_Generation"), "Default_Update_Procedure_Options");
    // The group element holds a map element of the same name, and the object types lie below the
    // inner one. With one level missing, the values would not be where the group looks for them.
    const XmlElement map = document->AppendElement(group, "Default_Update_Procedure_Options");
    const XmlElement fact = document->AppendElement(map, "Fact_Table");
    // "TRUE" in capitals has to be read as true; the DeleteTruncate check below depends on it.
    document->AppendTextElement(document->AppendElement(fact, "Truncate"), "CurrentValue", L"TRUE");
    document->AppendTextElement(document->AppendElement(fact, "Merge_Hint"), "CurrentValue", L"hint $TABLE$");
    DefaultUpdateProcedureOptionsGroup read(c.context, group);

    // The stored items no option shows keep their values.
    KelObjectType::GenSpec spec(5, 2, L"Version:07000~;sbtype:Merge~;sansijoin~;Insert~;");
    // The specification's text names Insert, so the later check that it is off shows that ApplyTo
    // overwrites an item even when the document does not mention it.
    read.Section().at(ObjectType(5)).ApplyTo(spec);
    EXPECT_EQ(spec.Version.Get(), L"07000");
    EXPECT_EQ(spec.SbType.Get(), KelObjectType::BuildType::Merge);
    EXPECT_TRUE(spec.AnsiJoin.Get());
    EXPECT_TRUE(spec.DeleteTruncate.Get());
    EXPECT_EQ(spec.MergeHint.Get(), L"hint $TABLE$");
    // Options the document does not hold take their option defaults.
    EXPECT_FALSE(spec.Insert.Get());
    EXPECT_EQ(spec.UpdateHint.Get(), L"TABLOCK");

    // A hint of 257 characters fails the load.
    document->AppendTextElement(document->AppendElement(fact, "Select_Hint"), "CurrentValue", std::wstring(257, L'h'));
    // The document has changed since the first group was built from it, so a new group is made.
    // The constructor itself fails, which means that one overlong hint stops the whole group from
    // loading.
    EXPECT_EQ(ErrorOf([&] { DefaultUpdateProcedureOptionsGroup bad(c.context, group); }),
              "String length is outside of the acceptable range. Minimum is 0. Maximum is 256.");
}

// Covers three states of the stored row: no row, a row with some columns NULL, and a row with a
// command one character too long.
TEST(GeneratedCodeStatistics, DefaultsNullColumnsAndLengthLimit)
{
    const GeneratedCodeStatisticsGroup none(std::nullopt);
    GeneratedCodeStatisticsSection section = none.Section();
    std::vector<std::string> values;
    for (IOption* option : section.Options())
        values.push_back(TextOf(*option));
    // Commands and thresholds alternate up to position 5; positions 6 and 7 are both texts, and
    // the last threshold follows at 8.
    EXPECT_EQ(values, (std::vector<std::string>{"", "1000", "", "1000", "", "1000", "", "", "1000"}));

    Dao::TableAttributesTableRow row;
    // Column numbers do not follow the option order: ta_val_1 appears at position 3 and ta_text_2
    // at position 0. Code that pairs columns with options by counting would mix them up.
    row.ta_val_1 = Dao::IntegerColumn(50);
    SetText(row.ta_text_2, std::wstring(4000, L's'));
    const GeneratedCodeStatisticsGroup stored(row);
    GeneratedCodeStatisticsSection storedSection = stored.Section();
    EXPECT_EQ(TextOf(*storedSection.Options()[1]), "1000") << "a NULL stage threshold";
    EXPECT_EQ(TextOf(*storedSection.Options()[2]), "") << "a NULL dimension command";
    EXPECT_EQ(TextOf(*storedSection.Options()[3]), "50");
    EXPECT_EQ(storedSection.Options()[0]->GetCurrentValueText()->size(), 4000u);

    // Every accessible option writes its column, empty commands too.
    Dao::TableAttributesOptionalColumnValues columns;
    // A default taken for a NULL column is written as a value: ta_val_4 was never set in the row
    // and comes out as 1000. ta_text_6 stays without a value, so ApplyTo does not touch it.
    storedSection.ApplyTo(columns);
    EXPECT_EQ(columns.ta_text_1, L"");
    EXPECT_EQ(columns.ta_text_2->size(), 4000u);
    EXPECT_EQ(columns.ta_val_1, 50);
    EXPECT_EQ(columns.ta_val_4, 1000);
    EXPECT_FALSE(columns.ta_text_6.has_value());

    // With 4000 characters accepted above, 4001 is the first length refused, which pins the limit
    // from both sides.
    SetText(row.ta_text_2, std::wstring(4001, L's'));
    EXPECT_EQ(ErrorOf([&] { GeneratedCodeStatisticsGroup tooLong(row); }),
              "String length is outside of the acceptable range. Minimum is 0. Maximum is 4000.");
}

// ------------------------------------------------------ Available Load Types

const LoadTypeState& StateOf(const AvailableLoadTypesOptions& group, RdbmsType target, ConnectionType connection,
                             LoadType load)
{
    // Target, connection and load type are given in the order in which the section nests them.
    return group.Section().at(target).at(connection).at(load);
}

// The steps share one group and build on each other: the check for no disabled rows must come
// before the switches are turned off, and the document read back must be written after it.
TEST(AvailableLoadTypes, TreeDocumentAndTheRowsASaveStores)
{
    OptionsTestContext c(2);
    AvailableLoadTypesOptions group(c.context, nullptr);
    const auto& section = group.Section();
    std::vector<int> targets;
    for (const auto& [target, unused] : section)
        targets.push_back(static_cast<int>(target));
    // Twelve targets are listed, and 12 itself is not among their numbers.
    EXPECT_EQ(targets, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}));
    // This target is listed but has no connections, which is why its element in the document below
    // is empty.
    EXPECT_TRUE(section.at(RdbmsType::Other).empty());
    EXPECT_EQ(section.at(RdbmsType::Custom).GetName(), L"Custom Target");

    // Two load types named "File load" never meet in one section.
    using C = ConnectionType;
    using L = LoadType;
    // count asks whether an entry exists, so the absent load type can be checked without looking
    // it up.
    EXPECT_EQ(section.at(RdbmsType::SqlServer).at(C::Windows).count(L::WinFile), 1u);
    EXPECT_EQ(section.at(RdbmsType::SqlServer).at(C::Windows).count(L::UnixFile), 0u);
    EXPECT_EQ(section.at(RdbmsType::Db2).at(C::UnixLinux).at(L::UnixFile).Option().GetName(), L"File load");
    EXPECT_EQ(section.at(RdbmsType::Db2).at(C::UnixLinux).count(L::WinFile), 0u);

    const auto document = CreateXmlDocument();
    group.BuildXml(*document, document->CreateRoot("Tools"));
    const std::string text = PrettyPrintXml(*document);
    EXPECT_NE(text.find("<Other_Target Name=\"Other Target\"/>"), std::string::npos) << text;
    EXPECT_EQ(text.find("Tabular"), std::string::npos);
    // The "+" is kept in the Name attribute but dropped from the element name.
    EXPECT_NE(text.find("<Microsoft_Analysis_Server_2005_Connection Name=\"Microsoft Analysis Server 2005+ "
                        "Connection\">"),
              std::string::npos);
    // The two escaped bytes are the UTF-8 form of the registered sign. The element name loses it,
    // since only ASCII letters, digits and "_" are kept.
    EXPECT_NE(text.find("<Hadoop_Connection Name=\"Hadoop\xC2\xAE Connection\">"), std::string::npos);

    // Nothing switched off stores nothing; then two rows. An always-available
    // one is never off: it refuses false, and stays true.
    EXPECT_TRUE(group.Section().DisabledRows().empty());
    for (const auto& [target, connection, load] :
         {std::tuple{RdbmsType::SqlServer, C::Windows, L::WinFile}, std::tuple{RdbmsType::Oracle, C::Odbc, L::Sqoop}})
        group.Section().at(target).at(connection).at(load).Option().SetCurrentValueText(L"false");
    BooleanOption& external = group.Section().at(RdbmsType::SqlServer).at(C::Windows).at(L::External).Option();
    EXPECT_EQ(ErrorOf([&] { external.SetCurrentValueText(L"false"); }),
              "Externally loaded is always available to Windows connections of SQL Server targets, and is not made "
              "unavailable");
    // Checked after the refusal to show that the failed call did not change the value.
    EXPECT_EQ(TextOf(external), "true");
    std::vector<std::vector<int>> rows;
    for (const auto& row : group.Section().DisabledRows())
        rows.push_back({row.ta_val_1.Value(), row.ta_val_2.Value(), row.ta_val_3.Value(), row.ta_val_4.Value()});
    // Only the two accepted switches give rows; the refused one adds no third.
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{2, 4, -1, 7}, {5, 2, 8, 14}}));
    EXPECT_TRUE(StateOf(group, RdbmsType::SqlServer, C::Windows, L::WinFileScript).IsAlwaysAvailable());

    // Read back from the document: the switches that were off stay off.
    const auto written = CreateXmlDocument();
    const XmlElement tools = written->CreateRoot("Tools");
    group.BuildXml(*written, tools);
    // The constructor takes the group's own element, not the root, so that element is selected
    // first.
    const AvailableLoadTypesOptions back(c.context, SelectChildElement(tools, L"Available Load Types"));
    EXPECT_EQ(TextOf(StateOf(back, RdbmsType::Oracle, C::Odbc, L::Sqoop).Option()), "false");
    EXPECT_EQ(TextOf(StateOf(back, RdbmsType::SqlServer, C::Windows, L::External).Option()), "true");
    // This load type shares target and connection with the one switched off, so it shows that the
    // switch does not spread to its neighbours.
    EXPECT_EQ(TextOf(StateOf(back, RdbmsType::Oracle, C::Odbc, L::Odbc).Option()), "true");

    // A document that turns an always-available one off is refused by name.
    XmlElement externalElement = tools;
    // The first name appears twice because the group element holds a map element of the same name.
    // SelectChildElement passes null through, so a wrong step anywhere in the path ends at the
    // assertion below and not in a crash.
    for (const wchar_t* name : {L"Available Load Types", L"Available Load Types", L"SQL Server Target",
                                L"Windows Connection", L"Externally loaded"})
        externalElement = SelectChildElement(externalElement, name);
    ASSERT_NE(externalElement, nullptr);
    // Replaces the text of the value that is read back, as an edited file would hold it.
    xmlNodeSetContent(SelectChildElement(externalElement, L"CurrentValue"), reinterpret_cast<const xmlChar*>("false"));
    // The message is the one the option gives when set directly, so loading a document and setting
    // a value enforce the same rule.
    EXPECT_EQ(
        ErrorOf([&] { AvailableLoadTypesOptions(c.context, SelectChildElement(tools, L"Available Load Types")); }),
        "Externally loaded is always available to Windows connections of SQL Server targets, and is not made "
        "unavailable");
}

// Type 1 gives an empty section and no failure, in contrast to the twelve targets listed for type
// 2.
TEST(AvailableLoadTypes, AnUnknownRepositoryTypeListsNoTarget)
{
    OptionsTestContext c(1);
    EXPECT_TRUE(AvailableLoadTypesOptions(c.context, nullptr).Section().empty());
}

}  // namespace
}  // namespace Orvalin::KelOptions
