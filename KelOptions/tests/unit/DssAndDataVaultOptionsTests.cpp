// The DSS Tables and Columns and the Data Vault groups: what each RDBMS
// forbids and how it words the options, the limits, the document written
// and read back, and the listed paths.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/Groups/DataVaultOptions.h"
#include "KelOptions/Groups/DssTablesAndColumnsOptions.h"
#include "KelOptions/tests/unit/NoTables.h"
#include "KelOptions/tests/unit/TestContext.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

using DssTestContext = Testing::OptionsTestContext;

// "name=value" of every option of the section, "(forbidden)" for those
// that are not accessible.
std::vector<std::wstring> Listed(DssNameSection& section)
{
    std::vector<std::wstring> listed;
    for (const WideStringOption& option : section.Options())
        listed.push_back(
            option.GetName() + L"=" +
            (option.GetForbiddenBy() == ForbiddenBy::Nothing ? *option.GetCurrentValueText() : L"(forbidden)"));
    return listed;
}

TEST(DssTablesAndColumns, WhatEachRepositoryForbidsAndShows)
{
    Testing::NoOptionTables tables;
    KelObjectType::DssColumns names;
    names.CreateTime = L"created";
    names.BatchTable = L"";
    for (const std::int32_t rdbms : {2, 4}) {
        SCOPED_TRACE(rdbms);
        const bool teradata = rdbms == 4;
        DssTestContext c(rdbms);
        DssTablesAndColumnsOptions group(c.context, tables, names);
        EXPECT_EQ(Listed(group.Tables().Section()),
                  (std::vector<std::wstring>{
                      L"dss_batch=", L"dss_source_system=dss_source_system", L"dss_fact_table=dss_fact_table",
                      teradata ? L"dss_file_name=dss_file_name" : L"dss_file_name=(forbidden)"}));
        const std::vector<std::wstring> columns = Listed(group.Columns().Section());
        ASSERT_EQ(columns.size(), 10u);
        EXPECT_EQ(columns[0], L"dss_create_time=created");
        EXPECT_EQ(columns[6], teradata ? L"dss_count=(forbidden)" : L"dss_count=");
        EXPECT_EQ(columns[9], L"dss_record_source=dss_record_source");
        const std::wstring& description = group.Columns().Section().Options()[2].GetDescription();
        EXPECT_EQ(description.find(L"model history tables") != std::wstring::npos, teradata)
            << Utf16ToUtf8(description);
        EXPECT_EQ(group.Tables().Section().Options()[1].GetDescription().find(L"non conformed model tables") !=
                      std::wstring::npos,
                  teradata);

        // A repository without custom target rows shows the defaults.
        const std::vector<std::wstring> types = Listed(group.CustomTargets().DataTypes());
        EXPECT_EQ(types, (std::vector<std::wstring>{L"dss_create_time=TIMESTAMP", L"dss_update_time=TIMESTAMP",
                                                    L"dss_start_date=TIMESTAMP", L"dss_end_date=TIMESTAMP",
                                                    L"dss_version=INTEGER", L"dss_current_flag=CHAR(1)",
                                                    teradata ? L"dss_count=(forbidden)" : L"dss_count=INTEGER",
                                                    L"dss_load_date=TIMESTAMP", L"dss_record_source=VARCHAR(64)"}));
        EXPECT_EQ(Listed(group.CustomTargets().Defaults()).back(),
                  L"Load Date Transformation=CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
        EXPECT_EQ(group.CustomTargets().GetName(), L"DSS Columns for Custom Targets");
    }

    // Lengths: an empty column name fails (minimum 1), 256 characters pass,
    // 257 fail.
    DssTestContext oracle(5);
    const auto built = [&](KelObjectType::DssColumns record) {
        return ErrorOf([&] { DssTablesAndColumnsOptions(oracle.context, tables, record); });
    };
    KelObjectType::DssColumns record;
    record.UpdateTime = L"";
    EXPECT_EQ(built(record), "String length is outside of the acceptable range. Minimum is 1. Maximum is 256.");
    record.UpdateTime = std::wstring(256, L'u');
    EXPECT_EQ(built(record), "no error");
    record.FactTable = std::wstring(257, L'f');
    EXPECT_EQ(built(record), "String length is outside of the acceptable range. Minimum is 0. Maximum is 256.");
}

TEST(DssTablesAndColumns, DocumentWrittenAndReadBack)
{
    Testing::NoOptionTables tables;
    for (const std::int32_t rdbms : {5, 4}) {
        SCOPED_TRACE(rdbms);
        DssTestContext c(rdbms);
        KelObjectType::DssColumns names;
        names.BatchTable = L"";
        names.Version = L"ver";
        DssTablesAndColumnsOptions group(c.context, tables, names);
        group.CustomTargets().Defaults().Options()[0].SetCurrentValue(L"NOW()");
        DataVaultOptions vault(tables);
        vault.SequenceKeys().DataType().SetCurrentValue(L"SMALLINT");

        const auto document = CreateXmlDocument();
        const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
        group.BuildXml(*document, tools);
        vault.BuildXml(*document, tools);
        const std::string text = PrettyPrintXml(*document);
        for (const char* element :
             {"<DSS_Tables_and_Columns>", "<DSS_Tables_to_Include_and_Naming>", "<Tables>", "<Columns>",
              "<DSS_Columns_for_Custom_Targets>", "<Data_types_for_Custom_Database_Targets>",
              "<Default_values_for_Custom_Database_Targets>", "<Start_Date_for_Initial_Member ", "<Data_Vault>",
              "<Hash_Keys>", "<Satellite_MultiActive_Sequence_Key>", "<Sequence_Key_Data_Type "})
            EXPECT_NE(text.find(element), std::string::npos) << element;
        // Forbidden options are left out.
        EXPECT_EQ(text.find("<dss_file_name ") != std::string::npos, rdbms == 4);
        EXPECT_EQ(text.find("<dss_count ") != std::string::npos, rdbms != 4);

        DssTablesAndColumnsOptions read(c.context, SelectChildElement(tools, L"DSS Tables and Columns"));
        DataVaultOptions readVault(SelectChildElement(tools, L"Data Vault"));
        std::vector<IterateAndSearchEntry> before;
        std::vector<IterateAndSearchEntry> after;
        group.AddIterateAndSearchEntries(before);
        vault.AddIterateAndSearchEntries(before);
        read.AddIterateAndSearchEntries(after);
        readVault.AddIterateAndSearchEntries(after);
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].path, before[i].path);
            // The empty batch table name is not written, so it reads back as
            // its default.
            const std::wstring expected = before[i].path.ends_with(L"/dss_batch")
                                              ? L"dss_batch_table"
                                              : *before[i].option->GetCurrentValueTextUnchecked();
            EXPECT_EQ(after[i].option->GetCurrentValueTextUnchecked(), expected) << Utf16ToUtf8(before[i].path);
        }
        EXPECT_EQ(before.front().path, L"DSS Tables and Columns/DSS Tables to Include and Naming/Tables/dss_batch");
        EXPECT_EQ(before[14].path,
                  L"DSS Tables and Columns/DSS Columns for Custom Targets/Data types for Custom "
                  L"Database Targets/dss_create_time");
        EXPECT_EQ(before.back().path, L"Data Vault/Satellite Multi-Active Sequence Key/Sequence Key Data Type");
        EXPECT_EQ(before.size(), 4u + 10u + 9u + 5u + 2u);
    }

    // An empty current value: accepted for a table, refused for a column
    // and for a Data Vault type.
    DssTestContext sqlServer(2);
    // The group element holds the sub-group or section, which holds the
    // option.
    const auto fromValue = [&](const char* outer, const char* inner, const char* option) {
        const auto document = CreateXmlDocument();
        const XmlElement group = document->AppendElement(document->CreateRoot("Tools"), "Group");
        XmlElement element = document->AppendElement(group, outer);
        if (inner != nullptr)
            element = document->AppendElement(element, inner);
        document->AppendTextElement(document->AppendElement(element, option), "CurrentValue", L"");
        return ErrorOf([&] {
            DssTablesAndColumnsOptions dss(sqlServer.context, group);
            DataVaultOptions vault(group);
        });
    };
    EXPECT_EQ(fromValue("DSS_Tables_to_Include_and_Naming", "Tables", "dss_batch"), "no error");
    EXPECT_EQ(fromValue("DSS_Columns_to_Include_and_Naming", "Columns", "dss_update_time"),
              "String length is outside of the acceptable range. Minimum is 1. Maximum is 256.");
    EXPECT_EQ(fromValue("Hash_Keys", nullptr, "Hash_Key_Data_Type"),
              "String length is outside of the acceptable range. Minimum is 1. Maximum is 256.");
}

}  // namespace
}  // namespace Orvalin::KelOptions
