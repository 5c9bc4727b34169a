// Connection and target lines of an application's connection file.
#include <gtest/gtest.h>

#include <string>

#include "Deployment/ApplicationLines.h"
#include "Deployment/DeployerModel.h"

namespace Orvalin::Deployment {
namespace {

// Every field holds a value that differs from its default, so a parse that fails halfway and has
// already written something is noticed.
ConnectionLineRecord Untouched()
{
    ConnectionLineRecord record;
    record.Line = L"before";
    record.ConnectionKey = 7;
    record.TypeLetter = L"Q";
    record.ConnectionName = L"kept";
    record.DatabaseType = 4;
    return record;
}

// The line is a number, a semicolon, one capital letter and then the name up to the end. 12;SSales
// DW therefore splits into 12, S and "Sales DW", with the blank kept.
TEST(ParseConnectionLine, KeyLetterAndName)
{
    ConnectionLineRecord record = Untouched();
    ASSERT_TRUE(ParseConnectionLine(L"12;SSales DW", record));
    EXPECT_EQ(record.Line, L"12;SSales DW");
    EXPECT_EQ(record.ConnectionKey, 12);
    EXPECT_EQ(record.TypeLetter, L"S");
    EXPECT_EQ(record.ConnectionName, L"Sales DW");
    EXPECT_EQ(record.DatabaseType, 4);  // not the line's to set

    // The same record is used again, so this also shows that an empty name is valid and replaces
    // the earlier one.
    ASSERT_TRUE(ParseConnectionLine(L"3;O", record));
    EXPECT_EQ(record.ConnectionName, L"");
}

// Each line breaks one part of the pattern: a small letter, a key that is missing or no number, no
// semicolon, no letter, a blank in front, or a line break in the name.
TEST(ParseConnectionLine, OtherLinesLeaveTheRecord)
{
    for (const wchar_t* line :
         {L"12;sSales", L"x;SSales", L";SSales", L"12SSales", L"12;", L"", L" 12;SSales", L"12;SSales\nmore"}) {
        ConnectionLineRecord record = Untouched();
        EXPECT_FALSE(ParseConnectionLine(line, record)) << line;
        EXPECT_EQ(record.Line, L"before") << line;
        EXPECT_EQ(record.ConnectionKey, 7) << line;
        EXPECT_EQ(record.ConnectionName, L"kept") << line;
    }
}

// The parser sets no limit on the name. The limit of 64 characters belongs to
// ConnectionFileLineFault.
TEST(ParseConnectionLine, VeryLongNames)
{
    const std::wstring name(1'000'000, L'n');
    ConnectionLineRecord record;
    ASSERT_TRUE(ParseConnectionLine(L"4;O" + name, record));
    EXPECT_EQ(record.ConnectionName.size(), name.size());
    // A key beyond 32 bits saturates as the product's number reading does.
    ASSERT_TRUE(ParseConnectionLine(L"99999999999;OBig", record));
    EXPECT_EQ(record.ConnectionKey, 2147483647);
}

// The fields are the prefixed name, target key, connection key, database type, database, schema,
// work URL, work folder and attributes. The parse also changes the model: the connection with key
// 12 takes over the target's database type.
TEST(ParseTargetLine, FieldsAndTheConnection)
{
    DeployerModel model;
    ConnectionLineRecord connection;
    ASSERT_TRUE(ParseConnectionLine(L"12;SSales DW", connection));
    // The connection has to be in the model before the target line is parsed, or there is nothing
    // to link to.
    model.SetConnectionLine(12, connection);

    TargetLineRecord record;
    ASSERT_TRUE(ParseTargetLine(model, L"_VQ&TARGET_dw;3;12;2;sales;dbo;;;a;;b", record));
    EXPECT_EQ(record.Line, L"_VQ&TARGET_dw;3;12;2;sales;dbo;;;a;;b");
    EXPECT_EQ(record.TargetName, L"dw");
    EXPECT_EQ(record.TargetKey, 3);
    EXPECT_EQ(record.DatabaseType, 2);
    EXPECT_EQ(record.Database, L"sales");
    EXPECT_EQ(record.Schema, L"dbo");
    EXPECT_EQ(record.WorkUrl, L"");
    EXPECT_EQ(record.WorkDir, L"");
    // Empty parts are dropped and each remaining part is closed with a semicolon, so a;;b becomes
    // a;b;.
    EXPECT_EQ(record.TargetAttributes, L"a;b;");
    // The link points at the model's own entry, not at the local variable that was stored.
    EXPECT_EQ(record.Connection, model.FindConnectionLine(12));
    EXPECT_EQ(model.FindConnectionLine(12)->DatabaseType, 2);
}

// The first six fields are required and the rest may be missing. A semicolon right after the work
// folder adds no attribute.
TEST(ParseTargetLine, OptionalFields)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* workUrl;
        const wchar_t* workDir;
        const wchar_t* attributes;
    };
    const Case cases[] = {
        {L"_VQ&TARGET_t;1;5;4;db;sch", L"", L"", L""},
        {L"_VQ&TARGET_t;1;5;4;db;sch;http://h", L"http://h", L"", L""},
        {L"_VQ&TARGET_t;1;5;4;db;sch;u;/work;", L"u", L"/work", L""},
        {L"_VQ&TARGET_t;1;5;4;db;sch;u;/work;x=1;y=2;", L"u", L"/work", L"x=1;y=2;"},
    };
    for (const Case& c : cases) {
        DeployerModel model;
        TargetLineRecord record;
        // An old value shows that a line without attributes clears the field instead of leaving
        // it.
        record.TargetAttributes = L"old;";
        ASSERT_TRUE(ParseTargetLine(model, c.line, record)) << c.line;
        EXPECT_EQ(record.WorkUrl, c.workUrl) << c.line;
        EXPECT_EQ(record.WorkDir, c.workDir) << c.line;
        EXPECT_EQ(record.TargetAttributes, c.attributes) << c.line;
        // No connection line 5: no link, and nothing inserted.
        EXPECT_EQ(record.Connection, nullptr);
        EXPECT_EQ(model.FindConnectionLine(5), nullptr);
    }
}

// The lines have too few fields, no prefix, a prefix in small letters, a prefix that does not come
// first, or no text at all.
TEST(ParseTargetLine, OtherLinesChangeNothing)
{
    DeployerModel model;
    ConnectionLineRecord connection;
    // A type of 9 differs from the 2 in the lines, so a refused line that had already updated the
    // connection would show.
    connection.DatabaseType = 9;
    model.SetConnectionLine(12, connection);
    for (const wchar_t* line : {L"_VQ&TARGET_dw;3;12;2;sales", L"dw;3;12;2;sales;dbo", L"_vq&target_dw;3;12;2;s;d",
                                L"x_VQ&TARGET_dw;3;12;2;s;d", L""}) {
        TargetLineRecord record;
        record.TargetName = L"kept";
        EXPECT_FALSE(ParseTargetLine(model, line, record)) << line;
        EXPECT_EQ(record.TargetName, L"kept") << line;
        EXPECT_EQ(model.FindConnectionLine(12)->DatabaseType, 9) << line;
    }
}

// A field without leading digits reads as 0 and 7b reads as 7. An empty name and an empty
// connection key do not stop the line from being accepted.
TEST(ParseTargetLine, NumbersReadAsLeadingDigits)
{
    DeployerModel model;
    TargetLineRecord record;
    ASSERT_TRUE(ParseTargetLine(model, L"_VQ&TARGET_;x;;7b;;", record));
    EXPECT_EQ(record.TargetName, L"");
    EXPECT_EQ(record.TargetKey, 0);
    EXPECT_EQ(record.DatabaseType, 7);
}

// What the check before the run refuses in a connection file: a value that
// no column of the repository holds, or a number that is no whole number
// (which the run would read as its leading digits). Lines of neither kind
// are the run's to pass over.
TEST(ConnectionFileLineFault, ValuesTheRepositoryCannotTake)
{
    // Both texts are exactly as long as their limit allows, so one more character must turn an
    // accepted line into a fault.
    const CString name64(64, L'n');
    const CString text1024(1024, L't');
    struct Case {
        CString line;
        // Empty means that the line is accepted or is neither a connection nor a target line.
        CString fault;
    };
    const Case cases[] = {
        {L"12;S" + name64, L""},
        {L"12;S" + name64 + L"n", L"The connection name \"" + name64 + L"n\" is longer than 64 characters"},
        {L"_VQ&TARGET_" + name64 + L";1;12;2;" + text1024 + L";" + text1024 + L";" + text1024 + L";" + text1024 + L";" +
             CString(3999, L'a'),
         L""},
        {L"_VQ&TARGET_" + name64 + L"n;1;12;2;db;dbo",
         L"The target name \"" + name64 + L"n\" is longer than 64 characters"},
        {L"_VQ&TARGET_t;1;12;2;" + text1024 + L"d;dbo",
         L"The database \"" + text1024 + L"d\" is longer than 1024 characters"},
        {L"_VQ&TARGET_t;1;12;2;db;dbo;;" + text1024 + L"w",
         L"The work folder \"" + text1024 + L"w\" is longer than 1024 characters"},
        {L"_VQ&TARGET_t;1;12;2;db;dbo;;;" + CString(2000, L'a') + L";" + CString(1999, L'b'),
         L"The target attributes \"" + CString(2000, L'a') + L";" + CString(1999, L'b') +
             L";\" is longer than 4000 characters"},
        {L"_VQ&TARGET_t;1x;12;2;db;dbo", L"The target key \"1x\" is no whole number"},
        {L"_VQ&TARGET_t;1;;2;db;dbo", L"The connection key \"\" is no whole number"},
        {L"_VQ&TARGET_t;1;12;99999999999;db;dbo", L"The database type \"99999999999\" is no whole number"},
        {L"_VQ&TARGET_t;1;12;2;db", L""},
        {L"anything else " + CString(20'000, L'x'), L""},
    };
    // The attributes are measured after the closing semicolon is added: 3999 characters become
    // 4000 and pass, while 2000, a semicolon and 1999 become 4001 and are refused. The number
    // 99999999999 is refused here, although ParseConnectionLine would cut such a key to the
    // largest 32-bit value.
    for (const Case& c : cases) {
        // Some lines run to thousands of characters, so only the first 40 go into the trace.
        SCOPED_TRACE(c.line.substr(0, 40));
        EXPECT_EQ(ConnectionFileLineFault(c.line), c.fault);
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
