#pragma once
// The wide calls a connection serves after its connect, with texts outside
// ASCII: a statement and its result, a parameter, a catalogue call and a
// diagnostic record. Through the dispatcher's entry points, so a connection of
// either architecture.
#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace Orvalin::Testing {

inline std::u16string Units(const std::string& text)
{
    return ToUtf16Units(Utf8ToUtf16(text));
}

inline std::u16string U(const std::string& text)
{
    return Units(text);
}

// A buffer of units as the wide calls take it.
inline SQLWCHAR* W(std::u16string& text)
{
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

inline std::string Text(const SQLWCHAR* units)
{
    std::size_t length = 0;
    while (units[length] != 0)
        ++length;
    return Utf16ToUtf8(FromUtf16Units(reinterpret_cast<const char16_t*>(units), length));
}

// The first column of the only row of `sql` (run with `parameter` bound to its
// marker when given), as text.
inline std::string QueryText(SQLHDBC connection, const std::string& sql, const std::string* parameter = nullptr)
{
    using namespace VqOdbc;
    SQLHSTMT statement = nullptr;
    EXPECT_EQ(SQLAllocStmt(connection, &statement), SQL_SUCCESS);
    std::u16string value = parameter != nullptr ? Units(*parameter) : std::u16string();
    SQLLEN valueLength = SQL_NTS;
    if (parameter != nullptr) {
        EXPECT_EQ(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 100, 0, value.data(),
                                   static_cast<SQLLEN>((value.size() + 1) * sizeof(SQLWCHAR)), &valueLength),
                  SQL_SUCCESS);
    }
    std::u16string text = Units(sql);
    std::array<SQLWCHAR, 256> column{};
    SQLLEN indicator = 0;
    std::string result = "(no row)";
    const SQLRETURN executed = SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    EXPECT_EQ(executed, SQL_SUCCESS) << sql;
    if (executed == SQL_SUCCESS &&
        SQLBindCol(statement, 1, SQL_C_WCHAR, column.data(), sizeof column, &indicator) == SQL_SUCCESS &&
        SQLFetch(statement) == SQL_SUCCESS)
        result = Text(column.data());
    EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
    return result;
}

// `text` is sent in a statement, as a parameter and as a name of the
// catalogue, `diagnosticText` as a name a diagnostic record quotes. `unique`
// keeps the test's table apart from those of tests running beside it on the
// same database.
inline void CheckWideCalls(SQLHDBC connection, const std::string& text, const std::string& diagnosticText,
                           const std::string& unique)
{
    using namespace VqOdbc;
    EXPECT_EQ(QueryText(connection, "SELECT '" + text + "'"), text);
    EXPECT_EQ(QueryText(connection, "SELECT CAST(? AS VARCHAR(100)) || '|\u00fc'", &text), text + "|\u00fc");

    const std::string table = "t_" + text + "_" + unique;
    SQLHSTMT statement = nullptr;
    ASSERT_EQ(SQLAllocStmt(connection, &statement), SQL_SUCCESS);
    std::u16string create = Units("CREATE TABLE \"" + table + "\" (\"c_" + text + "\" INTEGER)");
    ASSERT_EQ(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(create.data()), SQL_NTS), SQL_SUCCESS) << table;
    std::u16string name = Units(table);
    EXPECT_EQ(
        SQLColumnsW(statement, nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(name.data()), SQL_NTS, nullptr, 0),
        SQL_SUCCESS);
    std::array<SQLWCHAR, 128> tableColumn{}, nameColumn{};
    SQLLEN tableIndicator = 0, nameIndicator = 0;
    EXPECT_EQ(SQLBindCol(statement, 3, SQL_C_WCHAR, tableColumn.data(), sizeof tableColumn, &tableIndicator),
              SQL_SUCCESS);
    EXPECT_EQ(SQLBindCol(statement, 4, SQL_C_WCHAR, nameColumn.data(), sizeof nameColumn, &nameIndicator), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(Text(tableColumn.data()), table);
    EXPECT_EQ(Text(nameColumn.data()), "c_" + text);
    EXPECT_EQ(SQLFetch(statement), SQL_NO_DATA);
    EXPECT_EQ(SQLFreeStmt(statement, SQL_UNBIND), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
    std::u16string drop = Units("DROP TABLE \"" + table + "\"");
    EXPECT_EQ(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(drop.data()), SQL_NTS), SQL_SUCCESS);

    std::u16string missing = Units("SELECT * FROM \"missing_" + diagnosticText + "\"");
    EXPECT_EQ(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(missing.data()), SQL_NTS), SQL_ERROR);
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 512> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    ASSERT_TRUE(Succeeded(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state.data(), &native, message.data(),
                                         static_cast<SQLSMALLINT>(message.size()), &length)));
    EXPECT_THAT(Text(message.data()), ::testing::HasSubstr("missing_" + diagnosticText));
    EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
}

}  // namespace Orvalin::Testing
