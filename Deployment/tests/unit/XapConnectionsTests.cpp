// Connections and target locations of an XML application: the connection
// record, the connection and target lines, target codes and the target of a
// table.
#include <gtest/gtest.h>

#include <string>

#include "Deployment/Xml/XapDictionary.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::Deployment {
namespace {

using namespace XapTesting;

// The record of the application's only connection, made from its element.
CString RecordOf(const std::string& connection, Repository repository = Repository::SqlServer)
{
    bool loaded = false;
    auto file = Loaded(Application(kTableTypes, "<connections>" + connection + "</connections><tables>" +
                                                    StageTable("t") + "</tables>"),
                       loaded, repository);
    EXPECT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    return loaded ? file->MakeConnectionStatements(1) : CString();
}

// The fields of a record as the record's reader cuts it: at every comma.
std::vector<CString> Fields(const CString& record)
{
    const CString head = L"_VQ&SQL_ _VQ&CONNECTION_ ";
    EXPECT_EQ(record.substr(0, head.size()), head);
    std::vector<CString> fields;
    CString rest = record.substr(head.size(), record.find(L"\r\n") - head.size());
    for (std::size_t comma = rest.find(L','); comma != CString::npos; comma = rest.find(L',')) {
        fields.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    fields.push_back(rest);
    return fields;
}

TEST(XapConnections, DatabaseTypeFromTheRdbmsText)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"<rdbms>Microsoft SQL Server 2019</rdbms>", L"2"},
        {"<rdbms>DB2 for z/OS</rdbms>", L"3"},
        {"<rdbms>TERADATA 17</rdbms>", L"4"},
        {"<rdbms>Oracle 19c</rdbms>", L"5"},
        {"<rdbms>Netezza</rdbms>", L"6"},
        {"<rdbms>Greenplum</rdbms>", L"7"},
        {"<rdbms>Apache Hive</rdbms>", L"8"},
        {"<rdbms>Analysis</rdbms>", L"9"},
        {"<rdbms>SQL Server Analysis Services</rdbms>", L"2"},
        {"<rdbms>MySQL</rdbms>", L"1"},
        {"<rdbms/>", L"1"},
        {"", L"0"},
    };
    for (const auto& [rdbms, code] : cases) {
        const std::vector<CString> fields =
            Fields(RecordOf("<odbc_connection name=\"c\">" + rdbms + "</odbc_connection>"));
        ASSERT_EQ(fields.size(), 24u) << rdbms;
        EXPECT_EQ(fields[23], code) << rdbms;
    }
}

TEST(XapConnections, KindsArchitectureAndConnectStrings)
{
    struct Case {
        const char* what;
        std::string element;
        std::wstring kind;         // field 2
        std::wstring attributes;   // field 20
        std::wstring connect;      // field 21
        std::wstring defaultUser;  // field 23
        std::wstring line;
    };
    const std::wstring configuredAttributes =
        L"^^DefLoad~= 0017; Script based load; OdbcDsnArch~= 2; 32; DefSch~= 000;; TptLoadScriptArch~= 2; 32;";
    const Case cases[] = {
        {"x86", "<odbc_connection name=\"c\"><architecture>x86</architecture></odbc_connection>", L"O",
         L"OdbcDsnArch~=2;32;", L"", L"", L"1;Oc"},
        {"x64", "<odbc_connection name=\"c\"><architecture>x64</architecture></odbc_connection>", L"O",
         L"OdbcDsnArch~=2;64;", L"", L"", L"1;Oc"},
        {"X64 in capitals adds nothing",
         "<ODBC_Connection name=\"c\"><architecture>X64</architecture></ODBC_Connection>", L"O", L"", L"", L"",
         L"1;Oc"},
        {"a connect string and no driver",
         "<host_connection name=\"c\"><connection_string>jdbc:x</connection_string><driver/></host_connection>", L"W",
         L"", L"JDBCCON=0006;jdbc:x;", L"", L"1;Wc"},
        {"a driver alone", "<host_connection name=\"c\"><driver>d.D</driver></host_connection>", L"W", L"",
         L"JDBCDRV=0003;d.D;", L"", L"1;Wc"},
        {"a configured connection keeps its fixed texts",
         "<configured_connection name=\"c\"><architecture>x64</architecture><connection_string>jdbc:x"
         "</connection_string></configured_connection>",
         L"Z", configuredAttributes, L"^^", L"DefODBCUser~= 1;", L"1;Zc"},
        {"any other element is a database connection",
         "<file_connection name=\"c\"><architecture>x64</architecture></file_connection>", L"D", L"OdbcDsnArch~=2;64;",
         L"", L"", L"1;Oc"},
    };
    for (const Case& c : cases) {
        bool loaded = false;
        auto file = Loaded(Application(kTableTypes, "<connections>" + c.element + "</connections><tables>" +
                                                        StageTable("t") + "</tables>"),
                           loaded);
        ASSERT_TRUE(loaded) << c.what;
        const CString record = file->MakeConnectionStatements(1);
        const std::vector<CString> fields = Fields(record);
        ASSERT_EQ(fields.size(), 24u) << c.what;
        EXPECT_EQ(fields[0], L"c") << c.what;
        EXPECT_EQ(fields[1], c.kind) << c.what;
        EXPECT_EQ(fields[2], L"IP") << c.what;
        EXPECT_EQ(fields[19], c.attributes) << c.what;
        EXPECT_EQ(fields[20], c.connect) << c.what;
        EXPECT_EQ(fields[22], c.defaultUser) << c.what;
        EXPECT_EQ(file->GetFirstConnectionLine(), c.line) << c.what;
        // Only a configured connection has attribute rows.
        EXPECT_EQ(record.find(L"vq_table_attributes") != CString::npos, c.kind == L"Z") << c.what;
    }
}

TEST(XapConnections, AttributeRowsEndAsTheRepositoryEndsStatements)
{
    bool loaded = false;
    const std::string xml = Application(kTableTypes,
                                        "<connections><configured_connection name=\"cfg\"/></connections>"
                                        "<tables>" +
                                            StageTable("t") + "</tables>");
    for (const auto& [repository, terminator] :
         {std::pair{Repository::SqlServer, L";\r\n"}, std::pair{Repository::Oracle, L"\r\n"},
          std::pair{Repository::Teradata, L";\r\n"}, std::pair{Repository::Db2, L";\r\n"}}) {
        auto file = Loaded(xml, loaded, repository);
        ASSERT_TRUE(loaded);
        const CString rows = file->MakeConnectionAttributeStatements(L"Z", L"cfg");
        EXPECT_EQ(rows, file->MakeConnectionStatements(1).substr(file->MakeConnectionStatements(1).find(L"\r\n") + 2));
        std::size_t count = 0;
        for (std::size_t at = rows.find(L"0)" + std::wstring(terminator)); at != CString::npos;
             at = rows.find(L"0)" + std::wstring(terminator), at + 1))
            ++count;
        EXPECT_EQ(count, 4u) << static_cast<int>(repository);
        // Other letters get the first two rows only.
        const CString two = file->MakeConnectionAttributeStatements(L"O", L"cfg");
        EXPECT_NE(two.find(L"'E'"), CString::npos);
        EXPECT_EQ(two.find(L"'K'"), CString::npos);
        EXPECT_EQ(rows.substr(0, two.size()), two);
    }
}

TEST(XapConnections, TextsThatWouldShiftTheRecordAreEscaped)
{
    // A comma would end a field early, a leading "^^" would be decoded: such
    // texts are written caret-escaped, and the reader's cut at every comma
    // still finds 24 fields.
    const CString record = RecordOf(
        "<odbc_connection name=\"c\"><database>Sales,EU</database><dsn>^^dsn</dsn><user>a^b</user>"
        "<path>C:\\in,out</path><connection_string>jdbc:x;a=1,b=2</connection_string></odbc_connection>");
    const std::vector<CString> fields = Fields(record);
    ASSERT_EQ(fields.size(), 24u) << Utf16ToUtf8(record);
    EXPECT_EQ(fields[5], L"^^Sales^;EU");
    EXPECT_EQ(fields[6], L"^^^^^^dsn");
    EXPECT_EQ(fields[7], L"a^b") << "a caret elsewhere stays";
    EXPECT_EQ(fields[11], L"^^C:\\in^;out");
    EXPECT_EQ(fields[20], L"^^JDBCCON=0014;jdbc:x;a=1^;b=2;");
}

TEST(XapConnections, NamesAndTargetTextsTheLinesCannotCarry)
{
    struct Case {
        const char* what;
        std::string configuration;
        std::string connections;
        std::wstring error;
    };
    const Case cases[] = {
        {"a connection name with a comma", "", "<odbc_connection name=\"a,b\"/>",
         L"The connection name \"a,b\" contains one or more invalid characters"},
        {"a target name with a semicolon",
         "<storage_target_locations><storage_target_location name=\"dw;x\"/></storage_target_locations>", "",
         L"The target name \"dw;x\" contains one or more invalid characters"},
        {"a target database with a semicolon",
         "<storage_target_locations><storage_target_location name=\"dw\"><target_location_database>a;b"
         "</target_location_database></storage_target_location></storage_target_locations>",
         "", L"The target name \"a;b\" contains one or more invalid characters"},
        {"a target schema with a semicolon",
         "<storage_target_locations><storage_target_location name=\"dw\"><target_location_schema>s;"
         "</target_location_schema></storage_target_location></storage_target_locations>",
         "", L"The target name \"s;\" contains one or more invalid characters"},
    };
    for (const Case& c : cases) {
        bool loaded = true;
        auto file = Loaded(
            Application(c.configuration + kTableTypes,
                        "<connections>" + c.connections + "</connections><tables>" + StageTable("t") + "</tables>"),
            loaded);
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(file->ErrorText(), c.error) << c.what;
    }
}

TEST(XapTargets, TypeCodesOfTargetNames)
{
    const std::pair<const wchar_t*, std::int32_t> cases[] = {
        {L"Other", 1},     {L"sql server", 2},  {L"SQL SERVER", 2}, {L"DB2", 3},      {L"Teradata", 4},
        {L"oracle", 5},    {L"Netezza", 6},     {L"Greenplum", 7},  {L"Hive", 8},     {L"Multidimensional", 9},
        {L"ParAccel", 10}, {L"PDW", 11},        {L"Tabular", 12},   {L"Custom*", 13}, {L"custom", 13},
        {L"Unknown", 0},   {L"SQL Server ", 0}, {L"", 0},           {L"(local)", 0},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(CXapDictionary::GetTargetTypeCode(name), code) << Utf16ToUtf8(name);
}

TEST(XapTargets, LinesAndTheTargetOfATable)
{
    const std::string targets =
        "<storage_target_locations>"
        "<storage_target_location name=\"dw\"><target_location_rdbms>sql server</target_location_rdbms>"
        "<target_location_database>db1</target_location_database><target_location_schema>s1"
        "</target_location_schema></storage_target_location>"
        "<storage_target_location name=\"bare\"/>"
        "<storage_target_location name=\"DW\"><target_location_rdbms>Custom*</target_location_rdbms>"
        "<target_location_database>db3</target_location_database></storage_target_location>"
        "</storage_target_locations>";
    const std::string tables = "<tables>" + StageTable("t1", "<target_location>dw</target_location>") +
                               StageTable("t2", "<target_location>Bare</target_location>") +
                               StageTable("t3", "<target_location>elsewhere</target_location>") + StageTable("t4") +
                               "</tables>";
    for (const auto& [repository, own] : {std::pair{Repository::SqlServer, 2}, std::pair{Repository::Teradata, 4},
                                          std::pair{Repository::Oracle, 5}, std::pair{Repository::Db2, 3}}) {
        bool loaded = false;
        auto file = Loaded(Application(targets + kTableTypes, tables), loaded, repository);
        ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
        EXPECT_EQ(file->GetFirstTargetLine(), L"_VQ&TARGET_dw;1;0;2;db1;s1;;");
        EXPECT_EQ(file->GetNextTargetLine(), L"_VQ&TARGET_bare;2;0;0;;;;");
        EXPECT_EQ(file->GetNextTargetLine(), L"_VQ&TARGET_DW;3;0;13;db3;;;");
        EXPECT_EQ(file->GetNextTargetLine(), L"");

        const CXMLTag* tableElements = file->Root().ChildAt(0)->ChildAt(1)->ChildAt(0);
        CString database = L"x";
        CString schema = L"x";
        // Two targets of one name: the later one.
        EXPECT_EQ(file->ResolveTargetLocation(tableElements->ChildAt(0), database, schema), 13);
        EXPECT_EQ(database, L"db3");
        EXPECT_EQ(schema, L"");
        // A target without an RDBMS text.
        EXPECT_EQ(file->ResolveTargetLocation(tableElements->ChildAt(1), database, schema), -1);
        EXPECT_EQ(database, L"");
        // No such target, no target at all: the repository's own type.
        database = L"x";
        EXPECT_EQ(file->ResolveTargetLocation(tableElements->ChildAt(2), database, schema), own);
        EXPECT_EQ(database, L"");
        EXPECT_EQ(file->ResolveTargetLocation(tableElements->ChildAt(3), database, schema), own);
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
