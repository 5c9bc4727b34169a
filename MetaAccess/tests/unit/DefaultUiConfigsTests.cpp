// The default UI configurations (compared as JSON: their blanks are free)
// and the example browse script that the deployment stores when missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

web::json::value Parsed(const std::string& text)
{
    return web::json::value::parse(utility::conversions::to_string_t(text));
}

TEST(DefaultUiConfigs, TheStoredFormsOfTheThreeDefaults)
{
    const std::string textBox = R"("displayName":"Simple text box","documentation":false,)"
                                R"("group":"Example Text Box Fields",)";
    const struct Case {
        CString text;
        std::string expected;
    } cases[] = {
        {CVqlMetaCom::DefaultConnectionUiConfigJson(),
         R"({"ConnectionProperties":{"connectionPropertiesType":"Source","orvalinFieldVisibility":{)"
         R"("administratorUserID":false,"administratorUserPassword":false,"databaseID":false,"databaseType":false,)"
         R"("dbServerHomeDirectory":false,"defaultSchemaForBrowsing":false,"extractUserID":false,)"
         R"("extractUserPassword":false,"odbcDataSourceName":false,"windowsHostName":false,"windowsUser":false,)"
         R"("windowsUserPassword":false,"workDirectory":false}},"uiConfigFields":[{)"
         R"("description":"For token replacement in script's use:\r\n$VQL_SRCCFG_simpleTextBox$",)" +
             textBox +
             R"("encryption":"none","masked":false,"name":"simpleTextBox","order":100,"page":"Properties",)"
             R"("required":false,"setEnvVarForScripts":false,"textBoxSettings":{"default":"This is my default text",)"
             R"("length":64,"multiLineEdit":false},"type":"textBox"}]})"},
        {CVqlMetaCom::DefaultLoadTableUiConfigJson(),
         R"({"LoadTableProperties":{"orvalinFieldVisibility":{"sourceTab":{"databaseSourceOptions":false,)"
         R"("loaderOptions":true,"sourceFileOptions":true,"sqoopOptions":false,"ssisOptions":false,)"
         R"("tptOptions":false,"triggerFileOptions":false}}},"uiConfigFields":[{)"
         R"("description":"Access in templates with {{ table.loadInfo.uiConfigLoadProperties.simpleTextBox }}",)" +
             textBox +
             R"("name":"simpleTextBox","order":100,"page":"Source","required":false,)"
             R"("textBoxSettings":{"default":"This is my default","length":256,"multiLineEdit":false},)"
             R"("type":"textBox"}]})"},
        {CVqlMetaCom::DefaultColumnUiConfigJson(),
         R"({"uiConfigFields":[{)"
         R"("description":"Access in templates with {{ column.uiConfigColumnProperties.simpleTextBox }}",)" +
             textBox +
             R"("masked":false,"name":"simpleTextBox","order":100,"page":"Source","required":false,)"
             R"("textBoxSettings":{"default":"This is my default","length":256,"multiLineEdit":false},)"
             R"("type":"textBox"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(c.text.find(L'\n'), CString::npos) << "one line";
        EXPECT_EQ(Parsed(Utf16ToUtf8(c.text)), Parsed(c.expected));
    }
    const auto description = Parsed(Utf16ToUtf8(CVqlMetaCom::DefaultConnectionUiConfigJson()))
                                 .at(U("uiConfigFields"))
                                 .at(0)
                                 .at(U("description"))
                                 .as_string();
    EXPECT_EQ(utility::conversions::to_utf8string(description),
              "For token replacement in script's use:\r\n$VQL_SRCCFG_simpleTextBox$");
}

TEST(DefaultUiConfigs, TheExampleBrowseScript)
{
    std::vector<CString> lines{L"kept\n"};
    CVqlMetaCom::ExampleBrowseScriptText(lines);
    ASSERT_EQ(lines.size(), 186u) << "appended to what the list held";
    EXPECT_EQ(lines.front(), L"kept\n");
    lines.erase(lines.begin());
    std::size_t empty = 0;
    for (const CString& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find(L'\n'), line.size() - 1) << "one line feed, at the end: " << Utf16ToUtf8(line);
        EXPECT_EQ(line.find(L'\r'), CString::npos);
        empty += line == L"\n" ? 1 : 0;
    }
    EXPECT_EQ(empty, 17u);
    EXPECT_EQ(lines.front().substr(0, 3), L"#==");
    const auto has = [&](const CString& text) {
        return std::find(lines.begin(), lines.end(), text + L"\n") != lines.end();
    };
    EXPECT_TRUE(has(L"Function Build-OutputJson {"));
    EXPECT_TRUE(has(L"  param ($columnInfo)"));
    CString script;
    for (const CString& line : lines)
        script += line;
    for (const wchar_t* part :
         {L"Example SQL ODBC Connection", L"table.loadInfo.sourceConnectionType.name",
          L"table.loadInfo.sourceConnectionPropertiesConfig", L"'$VQL_SRCCFG_sourceDatabase$'",
          L"'$VQL_SRCCFG_schemaFilter$'", L"'$VQL_SRCCFG_connectionString$'", L"information_schema.columns",
          L"\"treeViewLayout\":\"Tabular\"", L"\"whereAndGroupByClauses\":\"Where 1=1\"", L"Write-Output -2",
          L"No objects found using query: ", L"output.json", L"(''INFORMATION_SCHEMA'', ''sys'')"})
        EXPECT_NE(script.find(part), CString::npos) << Utf16ToUtf8(part);
}

}  // namespace
}  // namespace Orvalin
