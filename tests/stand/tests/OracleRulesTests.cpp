// The statements of the Oracle form that the stand refuses before running
// them, as Oracle does: string literals too long and sequence values where
// none may stand.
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

// ORA-02287: a sequence value stands only where Oracle takes one.
TEST(OracleRules, ASequenceValueWhereOracleTakesNoneIsRefused)
{
    struct Case {
        const char* sql;
        bool refused;
    };
    const Case cases[] = {
        {"SELECT kel_user.vq_obj_object_seq.nextval FROM dual", false},
        {"SELECT s.CURRVAL FROM dual WHERE 1 = 1", false},
        {"INSERT INTO t (k, a) VALUES (s.nextval, NVL(s.nextval, 0))", false},
        {"INSERT INTO t (k, a) SELECT s.nextval, a FROM u WHERE a > 0", false},
        {"INSERT ALL INTO t (k) VALUES (s.nextval) INTO t (k) VALUES (s.nextval) SELECT 1 FROM dual", false},
        {"UPDATE t SET k = s.nextval WHERE k IS NULL", false},
        {"MERGE INTO t USING (SELECT a FROM u) x ON (t.a = x.a) WHEN NOT MATCHED THEN INSERT (k, a) VALUES "
         "(s.nextval, x.a)",
         false},
        {"SELECT 's.nextval' FROM dual ORDER BY 1", false},
        {"INSERT INTO t (k, a) SELECT s.nextval, a FROM u ORDER BY a", true},
        {"INSERT INTO t (k, a) SELECT DISTINCT s.nextval, a FROM u", true},
        {"SELECT s.nextval, a FROM u GROUP BY a", true},
        {"SELECT a FROM u WHERE k = s.currval", true},
        {"SELECT a FROM u WHERE k IN (s.currval, 1)", true},
        {"SELECT s.nextval FROM dual UNION ALL SELECT 1 FROM dual", true},
        {"SELECT a FROM (SELECT s.nextval a FROM dual)", true},
        {"UPDATE t SET k = (SELECT s.nextval FROM dual)", true},
        {"DELETE FROM t WHERE k IN (SELECT s.currval FROM dual)", true},
        // PL/SQL is not judged here.
        {"BEGIN\nSELECT s.nextval INTO x FROM dual ORDER BY 1;\nEND;", false},
    };
    for (const Case& c : cases) {
        const auto refusal = OracleRefusal(c.sql);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.sql;
        if (refusal) {
            EXPECT_NE(refusal->find("(2287, "), std::string::npos) << *refusal;
        }
    }
}

}  // namespace
