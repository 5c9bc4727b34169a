// The steps the data-access classes share, on a recorded data source: what
// each answer of a one-value query reads as, and that the shared statement is
// left closed, so a finished read holds no cursor open on the connection;
// when a change counts as having touched a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RecordedFactory;

TEST(StatementStepsSql, OneIntegerQueriesReadTheirAnswerAndLeaveTheStatementClosed)
{
    struct Case {
        const char* name;
        std::optional<std::vector<std::optional<std::wstring>>> rows;  // no value: the query answers no data
        std::optional<std::int32_t> value;                             // no value: NULL or no row
        bool null;
    };
    const Case cases[] = {
        {"a value", std::vector<std::optional<std::wstring>>{L"41", L"42"}, 41, false},
        {"NULL", std::vector<std::optional<std::wstring>>{std::nullopt}, std::nullopt, true},
        {"no row", std::vector<std::optional<std::wstring>>{}, std::nullopt, false},
        {"no data", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedFactory r(Testing::SqlServerForm);
        if (c.rows)
            r.AnswerInteger(L"SELECT", *c.rows);
        else
            r.sql.When(L"SELECT").NoData();
        auto statement = r.connection->CreateStatement();

        const auto single = QuerySingleInteger(*statement, L"SELECT 1;");
        ASSERT_EQ(single.has_value(), c.value.has_value() || c.null);
        if (c.value) {
            EXPECT_EQ(single->Value(), *c.value);
        }
        if (c.null) {
            EXPECT_TRUE(single->IsNull());
        }
        if (c.rows && !c.rows->empty()) {
            EXPECT_NE(ErrorOf([&] { statement->Fetch(); }), "no error");  // the cursor is closed
        }

        if (c.null) {
            EXPECT_EQ(ErrorOf([&] { QueryIntegerValue(*statement, L"SELECT 2;", 0); }), "Can't access null object");
            EXPECT_EQ(ErrorOf([&] { ReadBackKey(*statement, L"SELECT 3;"); }), "Can't access null object");
        } else {
            EXPECT_EQ(QueryIntegerValue(*statement, L"SELECT 2;", 0), c.value.value_or(0));
            EXPECT_EQ(ReadBackKey(*statement, L"SELECT 3;"), c.value.value_or(-1));
        }
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{L"SELECT 1;", L"SELECT 2;", L"SELECT 3;"}));
    }
}

// A text read the same way: NULL reads as an empty text, no row as none.
TEST(StatementStepsSql, OneTextQueryReadsItsAnswerAndLeavesTheStatementClosed)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        std::optional<std::wstring> text;
    };
    const Case cases[] = {
        {"a value", {{L"TS_DATA"}, {L"TS_OTHER"}}, L"TS_DATA"},
        {"NULL", {{std::nullopt}}, L""},
        {"no row", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedFactory r(Testing::OracleForm);
        r.Answer(L"SELECT", 1, c.rows);
        auto statement = r.connection->CreateStatement();
        EXPECT_EQ(QuerySingleText(*statement, L"SELECT ts FROM t", L"ts", 64), c.text);
        if (!c.rows.empty()) {
            EXPECT_NE(ErrorOf([&] { statement->Fetch(); }), "no error");  // the cursor is closed
        }
    }
}

// No data, or a row count of 0 (how drivers answer the program's ODBC 2
// environment), is no row touched; a count the driver cannot give (-1) says
// nothing and counts as touched.
TEST(StatementStepsSql, AChangeTouchedNoRowByNoDataOrACountOfZero)
{
    struct Case {
        const char* name;
        std::optional<long long> rowCount;  // no value: the change answers no data
        bool touched;
    };
    const Case cases[] = {
        {"no data", std::nullopt, false},
        {"0 rows", 0, false},
        {"unknown", -1, true},
        {"1 row", 1, true},
        {"2 rows", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedFactory r(Testing::Db2Form);
        if (c.rowCount)
            r.sql.When(L"UPDATE").RowCount(*c.rowCount);
        else
            r.sql.When(L"UPDATE").NoData();
        auto statement = r.connection->CreateStatement();
        EXPECT_EQ(ExecChanging(*statement, L"UPDATE t SET a = 1;"), c.touched);
        EXPECT_EQ(r.sql.Statements(), std::vector<std::wstring>{L"UPDATE t SET a = 1;"});
    }
}

}  // namespace
}  // namespace Orvalin::Dao
