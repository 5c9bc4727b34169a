// The statements of the Oracle form that the stand refuses before running
// them, as Oracle does.
#include <gtest/gtest.h>

#include <string>

#include "tests/stand/driver/OracleRules.h"

using Orvalin::Stand::OracleRefusal;

namespace {

std::string Text(std::size_t bytes)
{
    return "'" + std::string(bytes, 'x') + "'";
}

// Two bytes a character in UTF-8.
std::string Accented(std::size_t characters)
{
    std::string text = "'";
    for (std::size_t i = 0; i < characters; ++i)
        text += "\xC3\xA9";
    return text + "'";
}

TEST(OracleRules, AStringLiteralLongerThanItsLanguageTakesIsRefusedByItsBytes)
{
    struct Case {
        std::string sql;
        int refusedWith;  // native code; 0 for none
    };
    const Case cases[] = {
        {"UPDATE t SET c = " + Text(4000), 0},
        {"UPDATE t SET c = " + Text(4001), 1704},
        {"INSERT INTO t (a, b) VALUES ('a', " + Accented(2000) + ")", 0},
        {"INSERT INTO t (a, b) VALUES ('a', " + Accented(2001) + ")", 1704},
        // A doubled quote is one byte of the value.
        {"SELECT " + Text(3999).insert(1, "''") + " FROM dual", 0},
        {"SELECT " + Text(4000).insert(1, "''") + " FROM dual", 1704},
        // Quoted names and comments are no literals.
        {"SELECT 1 AS \"" + std::string(5000, 'x') + "\" FROM dual -- " + Text(5000), 0},
        // PL/SQL: a block, a routine's source and a call take 32,767 bytes.
        {"BEGIN\nINSERT INTO t (c) VALUES (" + Text(32767) + ");\nEND;", 0},
        {"BEGIN\nINSERT INTO t (c) VALUES (" + Text(32768) + ");\nEND;", 6550},
        {"CREATE OR REPLACE PROCEDURE p AS\nBEGIN\nx := " + Text(32000) + ";\nEND;", 0},
        {"create procedure p as begin x := " + Text(32768) + "; end;", 6550},
        {"{call kel_user.Vq_Procedure_Save(1, " + Text(32000) + ", ?, ?)}", 0},
        {"{call kel_user.Vq_Procedure_Save(1, " + Accented(16384) + ", ?, ?)}", 6550},
        {"CREATE TABLE t (c varchar2(10) DEFAULT " + Text(4001) + ")", 1704},
    };
    for (const Case& c : cases) {
        const auto refusal = OracleRefusal(c.sql);
        SCOPED_TRACE(c.sql.substr(0, 60));
        if (c.refusedWith == 0) {
            EXPECT_FALSE(refusal) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->rfind("SELECT public.kel_stand_oracle_refusal(" + std::to_string(c.refusedWith) + ", ", 0),
                  0u)
            << *refusal;
    }
}

}  // namespace
