// The cutting of a pre- or post-SQL text into the statements the run
// executes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Deployment/DeployerController.h"

namespace Orvalin::Deployment {
namespace {

// Each case holds a text, the statements cut from it and the rest. In the first case the line
// break after a semicolon stays at the front of the next piece, and the unended insert becomes the
// rest. In 'it''s; fine' the doubled quote keeps the literal open, so its semicolon cuts nothing
// and only the two outer ones do.
TEST(SqlFileStatements, OnlyStatementsEndedBySemicolonsOutsideLiteralsAreCut)
{
    const struct {
        const wchar_t* text;
        std::vector<CString> statements;
        const wchar_t* rest;
    } cases[] = {
        {L"update a set x = 1;\ndelete from b;\ninsert into c values (3)",
         {L"update a set x = 1;", L"\ndelete from b;"},
         L"\ninsert into c values (3)"},
        {L"update a\nset x = 1", {}, L"update a\nset x = 1"},
        {L"update a set t = 'x;y';", {L"update a set t = 'x;y';"}, L""},
        {L"insert into a values ('it''s; fine');select 1;",
         {L"insert into a values ('it''s; fine');", L"select 1;"},
         L""},
        {L"", {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString rest;
        EXPECT_EQ(DeployerController::SplitSqlStatements(c.text, rest), c.statements);
        EXPECT_EQ(rest, c.rest);
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
