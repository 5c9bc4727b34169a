// The connection record of an application's data: its escape rule and the
// fields its parser takes, commas inside length-prefixed entries included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Deployment/ApplicationConnectionRecord.h"

namespace Orvalin::Deployment {
namespace {

// Decoding applies only to a value that starts with ^^. After that prefix ^; stands for a comma
// and ^^ for a caret, so ^^a^;b^^c gives a,b^c. If any other caret follows, as in ^^a^xb or ^^^,
// the whole value comes back unchanged with its prefix.
TEST(ApplicationConnectionRecordTest, CaretEscapedValuesDecodeOrStayAsTheyAre)
{
    const struct {
        std::wstring value;
        std::wstring decoded;
    } cases[] = {
        {L"^^a^;b^^c", L"a,b^c"},
        {L"^^", L""},
        {L"^", L"^"},
        {L"^^^", L"^^^"},
        {L"^^a^xb", L"^^a^xb"},
        {L"^^ab^", L"^^ab^"},
        {L"plain^;text", L"plain^;text"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DecodeCaretEscapedValue(c.value), c.decoded);
    }
    // This looks at the prefix alone. It says nothing about whether the rest can be decoded.
    EXPECT_TRUE(IsCaretEscaped(L"^^"));
    EXPECT_FALSE(IsCaretEscaped(L"^"));
    EXPECT_FALSE(IsCaretEscaped(L"a^^"));
}

// The 19 values before the attribute string, the name and type first.
std::wstring Head(const std::wstring& name, const std::wstring& type, const std::wstring& telnet = L"")
{
    // The last comma closes position 19, the telnet value, so whatever a case appends starts at
    // position 20. From there the order is attributes, connect string, server, authentication and
    // database type at position 24.
    return name + L"," + type + L",IP,,,db,dsn,user,,,,path,home,,,,,," + telnet + L",";
}

// Starts from the fixed values that Head writes and lets the case change the rest. Fields that
// neither of them sets keep their defaults, so they are checked as well.
ApplicationConnectionRecord Expected(const std::wstring& name, const std::wstring& type,
                                     const std::function<void(ApplicationConnectionRecord&)>& change)
{
    ApplicationConnectionRecord record;
    record.dc_name = name;
    record.dc_type = type;
    record.dc_method = L"IP";
    record.dc_database_id = L"db";
    record.dc_odbc_source = L"dsn";
    record.dc_extract_userid = L"user";
    record.dc_work_dir = L"path";
    record.dc_database_home = L"home";
    change(record);
    return record;
}

// Commas separate the positions except inside an entry whose length is given in front. If that
// length runs beyond the text, as 0099 does, everything left is taken as the attributes. A
// database type that does not start with a digit, such as x3, leaves the default in place.
TEST(ApplicationConnectionRecordTest, RecordsKeepLengthPrefixedEntriesWholeAndFillEveryPosition)
{
    // The lengths here have a blank after the sign and after the semicolon: 0017 counts "Script
    // based load" without the blank before it.
    const std::wstring configuredAttributes =
        L"DefLoad~= 0017; Script based load; OdbcDsnArch~= 2; 32; DefSch~= 000;; TptLoadScriptArch~= 2; 32;";
    const struct {
        const char* what;
        std::wstring text;
        ApplicationConnectionRecord expected;
    } cases[] = {
        {"an attribute value holding commas",
         Head(L"Sales", L"O") + L"Note~=0005;a,b,c;OdbcDsnArch~=2;64;,cs,srv,auth,2",
         Expected(L"Sales", L"O",
                  [](auto& r) {
                      // The length 0005 covers a,b,c, so its two commas do not end the attributes
                      // and the connect string is still found at position 21.
                      r.dc_attributes = L"Note~=0005;a,b,c;OdbcDsnArch~=2;64;";
                      r.dc_connect_string = L"cs";
                      r.dc_server = L"srv";
                      r.dc_authentication = L"auth";
                      r.dc_db_type_ind = 2;
                  })},
        {"a record the XML reader writes for an x64 SQL Server connection",
         Head(L"c1", L"O") + L"OdbcDsnArch~=2;64;,,,,2\r\n",
         Expected(L"c1", L"O",
                  [](auto& r) {
                      r.dc_attributes = L"OdbcDsnArch~=2;64;";
                      // The line end behind the last value is not part of the number.
                      r.dc_db_type_ind = 2;
                  })},
        {"a configured connection", Head(L"Lake", L"Z") + L"^^" + configuredAttributes + L",^^,,DefODBCUser~= 1;,1\r\n",
         Expected(L"Lake", L"Z",
                  [&](auto& r) {
                      // The ^^ prefix is removed and the text has no other caret, so the rest
                      // stays as it was. The lone ^^ in the next position decodes to an empty
                      // connect string.
                      r.dc_attributes = configuredAttributes;
                      r.dc_authentication = L"DefODBCUser~= 1;";
                      r.dc_db_type_ind = 1;
                  })},
        {"an SSAS entry before an SSIS entry, both holding commas",
         Head(L"Cube", L"M") + L",SSASCON=0005;a,b,c;SSISCON=0003;x,y;,srv,,9",
         Expected(L"Cube", L"M",
                  [](auto& r) {
                      // The SSISCON entry is put first although it came second in the text. Both
                      // are kept whole with their commas, so the server is still read from the
                      // position behind them.
                      r.dc_connect_string = L"SSISCON=0003;x,y;SSASCON=0005;a,b,c;";
                      r.dc_server = L"srv";
                      r.dc_db_type_ind = 9;
                  })},
        {"a connect string with SSISCON1= cut at its first comma",
         Head(L"Pkg", L"D") + L",SSISCON1=0003;x,y;,,7",
         Expected(L"Pkg", L"D",
                  [](auto& r) {
                      // SSISCON1= is not taken as a length-prefixed entry. The value ends at the
                      // first comma, and what follows it, y;, slides into the server's position.
                      r.dc_connect_string = L"SSISCON1=0003;x";
                      r.dc_server = L"y;";
                      r.dc_db_type_ind = 7;
                  })},
        {"a quote in positions 19 and 22 only", L"q,',IP,,,db,dsn,user,,,,path,home,,,,,,',,,',,5",
         Expected(L"q", L"'",
                  [](auto& r) {
                      // A lone quote counts as empty at positions 19 and 22, while the one at
                      // position 2 is kept as the type.
                      r.dc_method = L"IP";
                      r.dc_db_type_ind = 5;
                  })},
        {"a record ending after position 20", Head(L"Short", L"O") + L"OdbcDsnArch~=2;32;",
         Expected(L"Short", L"O", [](auto& r) { r.dc_attributes = L"OdbcDsnArch~=2;32;"; })},
        {"a database type 3 followed by a carriage return", Head(L"Db2", L"D") + L",,,,3\r",
         Expected(L"Db2", L"D", [](auto& r) { r.dc_db_type_ind = 3; })},
        {"a database type that is no number", Head(L"Odd", L"D") + L",,,,x3",
         Expected(L"Odd", L"D", [](auto&) {})},
        {"an escaped name holding a comma", Head(L"^^a^;b", L"O") + L",,,,",
         Expected(L"a,b", L"O", [](auto&) {})},
        {"an attribute length beyond the text", Head(L"Cut", L"O") + L"Note~=0099;abc,x",
         Expected(L"Cut", L"O", [](auto& r) { r.dc_attributes = L"Note~=0099;abc,x"; })},
        {"an empty text", L"", ApplicationConnectionRecord{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ApplicationConnectionRecord parsed = ParseConnectionToken(c.text);
        // The fields are compared one by one first so that a failure names the field. The
        // comparison of whole records at the end covers the ones not listed here.
        EXPECT_EQ(parsed.dc_name, c.expected.dc_name);
        EXPECT_EQ(parsed.dc_type, c.expected.dc_type);
        EXPECT_EQ(parsed.dc_telnet_attributes, c.expected.dc_telnet_attributes);
        EXPECT_EQ(parsed.dc_attributes, c.expected.dc_attributes);
        EXPECT_EQ(parsed.dc_connect_string, c.expected.dc_connect_string);
        EXPECT_EQ(parsed.dc_server, c.expected.dc_server);
        EXPECT_EQ(parsed.dc_authentication, c.expected.dc_authentication);
        EXPECT_EQ(parsed.dc_db_type_ind, c.expected.dc_db_type_ind);
        EXPECT_TRUE(parsed == c.expected);
    }
}

// The argument is changed by the call: the value is returned and the text keeps only what follows
// the separating comma. This lets the parser go on with the server from the same string.
TEST(ApplicationConnectionRecordTest, TheConnectStringLeavesTheRestBehindItsEntries)
{
    std::wstring rest = L"SSISCON=0003;x,y;,server,rest";
    EXPECT_EQ(RewriteSsisAttributes(rest), L"SSISCON=0003;x,y;");
    EXPECT_EQ(rest, L"server,rest");

    // Without a known entry the value ends at the first real comma. The escaped ^; is no separator
    // and becomes a comma only in the returned value.
    rest = L"^^a^;b,server";
    EXPECT_EQ(RewriteSsisAttributes(rest), L"a,b");
    EXPECT_EQ(rest, L"server");
}

TEST(ApplicationConnectionRecordTest, ANewConnectionTakesEveryColumnButTheDatabaseHome)
{
    ApplicationConnectionRecord record = ParseConnectionToken(Head(L"New", L"O") + L"OdbcDsnArch~=2;64;,,srv,,10");
    // Set after the parse, to show that a value already in the record is carried over into the
    // columns.
    record.dc_admin_pwd = L"secret";
    const auto columns = NewConnectionColumns(record);
    EXPECT_EQ(columns.dc_type, std::optional<std::wstring>(L"O"));
    EXPECT_EQ(columns.dc_odbc_source, std::optional<std::wstring>(L"dsn"));
    // The parsed record holds home, yet the column is an empty string. It is present and empty,
    // not left unset.
    EXPECT_EQ(columns.dc_database_home, std::optional<std::wstring>(L""));
    EXPECT_EQ(columns.dc_attributes, std::optional<std::wstring>(L"OdbcDsnArch~=2;64;"));
    EXPECT_EQ(columns.dc_server, std::optional<std::wstring>(L"srv"));
    EXPECT_EQ(columns.dc_admin_pwd, std::optional<std::wstring>(L"secret"));
    EXPECT_EQ(columns.dc_db_type_ind, std::optional<std::int32_t>(10));
    // Columns with no value taken from the record stay without one, which differs from the empty
    // string above.
    EXPECT_FALSE(columns.dc_doc_1.has_value());
    EXPECT_FALSE(columns.dc_wizard_set_key.has_value());
}

}  // namespace
}  // namespace Orvalin::Deployment
