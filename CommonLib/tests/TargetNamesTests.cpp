/*
 * Checks the two rules that decide whether a text can stand in a target's SQL as one name or as
 * one data type. Tables of cases go through IsOneTargetName and IsOneTargetDataType, each row with
 * its product, since the same characters can be right for one product and wrong for another. The
 * last expectations reach the data type rule through TargetFieldRefusal, which turns a failed text
 * into a sentence for the user.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetNames.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

// An aggregate filled by position: a row may stop after taken and get the two defaults, but one
// that sets quoting has to give kind first.
struct NameCase {
    RdbmsType rdbms;
    std::wstring text;
    bool taken;
    // Matters for dots: ORCL.EXAMPLE.COM passes as an Oracle Database and fails as an Identifier.
    TargetNameKind kind = TargetNameKind::Identifier;
    // By default the text brings its own delimiters, if it has any, so a name with a space needs
    // them: "Sales Mart" in quotes passes for ParAccel.
    TargetNameQuoting quoting = TargetNameQuoting::AsItStands;
};

// Short names that keep each row of the table on one line.
const auto Database = TargetNameKind::Database;
const auto Identifier = TargetNameKind::Identifier;
// The text is what goes between quotes added later, so spaces and parentheses pass without
// delimiters, as in Mart-2 (old). A quote inside is refused, even a single one as in a"b, because
// it would end the name early.
const auto Quoted = TargetNameQuoting::QuotedByProgram;

// Each RDBMS's regular identifiers and delimited ones, and the texts that
// would end a statement or open a comment or a literal in any of them.
TEST(TargetNames, EachRdbmsTakesItsOwnIdentifiersAndNoStatementBreak)
{
    // In [a]]b] the doubled bracket stands for one, so the name runs to the last bracket; in [a]b]
    // the name ends after a and leaves b] over. Delimiters don't make everything acceptable:
    // "a;b", "a--b" and a quoted line break still fail. An empty text passes, but an empty pair of
    // quotes does not. Trailing spaces pass, a trailing tab does not. For an Oracle database each
    // part between dots must be a name, so ORCL..COM fails on its empty middle part.
    const std::vector<NameCase> cases = {
        // Regular identifiers, trailing spaces of fixed-width columns aside.
        {RdbmsType::ParAccel, L"sales", true},
        {RdbmsType::ParAccel, L"_stage$2", true},
        {RdbmsType::ParAccel, L"fact_orders   ", true},
        {RdbmsType::ParAccel, L"", true},
        {RdbmsType::ParAccel, L"2sales", false},
        {RdbmsType::ParAccel, L"#temp", false},
        {RdbmsType::SqlServer, L"#temp", true},
        {RdbmsType::SqlServer, L"@table_1", true},
        {RdbmsType::SqlServer, L"dbo$x", true},
        {RdbmsType::Db2, L"$DB2ADMIN", true},
        {RdbmsType::Db2, L"_x", false},
        {RdbmsType::Teradata, L"#work", true},
        {RdbmsType::Teradata, L"@work", false},
        {RdbmsType::Oracle, L"SCOTT$1#", true},
        {RdbmsType::Oracle, L"_scott", false},
        {RdbmsType::Hive, L"2019_sales", true},
        {RdbmsType::Hive, L"sales$", false},
        {RdbmsType::Custom, L"cust", true},
        // National letters, but no white space of any script.
        {RdbmsType::SqlServer, L"Verkäufe", true},
        {RdbmsType::Oracle, L"ÉTAPE_2", true},
        {RdbmsType::Greenplum, L"продажи", true},
        {RdbmsType::Hive, L"verkäufe", false},
        {RdbmsType::SqlServer, L"dbo\u3000x", false},
        {RdbmsType::ParAccel, L"sales\u00A0x", false},
        {RdbmsType::Other, L"@x", false},
        // Delimited identifiers in each RDBMS's own delimiters, the closing
        // one doubled inside.
        {RdbmsType::ParAccel, L"\"Sales Mart\"", true},
        {RdbmsType::ParAccel, L"\"say \"\"hi\"\"\"", true},
        {RdbmsType::ParAccel, L"\"open", false},
        {RdbmsType::ParAccel, L"\"a\"b\"", false},
        {RdbmsType::ParAccel, L"\"\"", false},
        {RdbmsType::ParAccel, L"[Sales Mart]", false},
        {RdbmsType::SqlServer, L"[Sales Mart]", true},
        {RdbmsType::SqlServer, L"[a]]b]", true},
        {RdbmsType::SqlServer, L"[a]b]", false},
        {RdbmsType::Hive, L"`sales mart`", true},
        {RdbmsType::Hive, L"\"sales mart\"", false},
        {RdbmsType::Oracle, L"\"Scott\"", true},
        // One name, never two, nor a statement, a comment or a literal.
        {RdbmsType::ParAccel, L"sales.x", false},
        {RdbmsType::ParAccel, L"sales.x (i int); CREATE TABLE sales.pwned (j int); CREATE TABLE whse", false},
        {RdbmsType::SqlServer, L"o'b", false},
        {RdbmsType::SqlServer, L"dbo--", false},
        {RdbmsType::SqlServer, L"dbo /* x */", false},
        {RdbmsType::ParAccel, L"\"a;b\"", false},
        {RdbmsType::ParAccel, L"\"a--b\"", false},
        {RdbmsType::SqlServer, L"[a/*b]", false},
        {RdbmsType::ParAccel, L"\"a\nb\"", false},
        {RdbmsType::ParAccel, L"sales\t", false},
        // An Oracle database alone may be a dotted global name; nowhere
        // else is a dot one name.
        {RdbmsType::Oracle, L"ORCL.EXAMPLE.COM", true, Database},
        {RdbmsType::Oracle, L"ORCL.EXAMPLE.COM", false, Identifier},
        {RdbmsType::Oracle, L"ORCL..COM", false, Database},
        {RdbmsType::Oracle, L"ORCL.X;DROP", false, Database},
        {RdbmsType::ParAccel, L"whse.sales", false, Database},
        // Quoted by the program: any text but its quote and the breaks.
        {RdbmsType::Greenplum, L"Sales Mart", true, Identifier, Quoted},
        {RdbmsType::SqlServer, L"Mart-2 (old)", true, Database, Quoted},
        {RdbmsType::Greenplum, L"x\" ; DROP TABLE t; --", false, Identifier, Quoted},
        {RdbmsType::Greenplum, L"a\"b", false, Identifier, Quoted},
        {RdbmsType::Greenplum, L"a;b", false, Identifier, Quoted},
        {RdbmsType::Greenplum, L"a--b", false, Identifier, Quoted},
    };
    // A failed row prints its product, or "?" when the product has no text form, so that a missing
    // product name can't break the message itself.
    for (const NameCase& c : cases)
        EXPECT_EQ(IsOneTargetName(c.rdbms, c.text, c.kind, c.quoting), c.taken)
            << TargetTypeToStringUtf8(c.rdbms).value_or("?") << " \"" << Utf16ToUtf8(c.text) << "\"";
}

// The types of each product's column definitions, and the texts that would
// close the column list, add a column or a statement, or open a comment.
TEST(TargetNames, ADataTypeIsOneTypeOfItsTargetAndNothingMore)
{
    // Parentheses must balance and hold something: varchar(10, varchar(10)) and varchar() all
    // fail. A comma belongs inside them, so decimal(19, 4) passes while "int, d int" would add a
    // column. One minus sign may lead a number, as in NUMBER(10,-2), but not two, nor one alone or
    // outside the parentheses. A length takes a one-letter unit, so 1M passes and 1MB fails. Tabs
    // may separate the parts; line feeds and carriage returns may not.
    const struct {
        // Decides which forms exist: angle brackets pass for Hive and fail for Oracle, and a
        // closing [] passes for Greenplum and fails for SQL Server.
        RdbmsType rdbms;
        // Unlike a name, a type may have a dot and several words, as in dbo.PhoneNumber or "double
        // precision". An empty text passes here too.
        std::wstring text;
        bool taken;
    } cases[] = {
        {RdbmsType::SqlServer, L"nvarchar(max)", true},
        {RdbmsType::SqlServer, L"decimal(19, 4)   ", true},
        {RdbmsType::SqlServer, L"[nvarchar](20)", true},
        {RdbmsType::SqlServer, L"dbo.PhoneNumber", true},
        {RdbmsType::SqlServer, L"int IDENTITY(1,1)", true},
        {RdbmsType::Oracle, L"VARCHAR2(20 CHAR)", true},
        {RdbmsType::Oracle, L"NUMBER(*,0)", true},
        {RdbmsType::Oracle, L"TIMESTAMP(6) WITH LOCAL TIME ZONE", true},
        {RdbmsType::Oracle, L"INTERVAL DAY(2) TO SECOND(6)", true},
        {RdbmsType::Teradata, L"VARCHAR(100) CHARACTER SET UNICODE NOT CASESPECIFIC", true},
        {RdbmsType::Teradata, L"PERIOD(TIMESTAMP(6) WITH TIME ZONE)", true},
        {RdbmsType::Db2, L"VARCHAR(8) FOR BIT DATA", true},
        {RdbmsType::Greenplum, L"character varying(20)[]", true},
        {RdbmsType::ParAccel, L"double precision", true},
        {RdbmsType::Hive, L"map<string,array<struct<a:int,b:decimal(10,2)>>>", true},
        {RdbmsType::Other, L"int unsigned", true},
        {RdbmsType::Tabular, L"Int64", true},
        {RdbmsType::ParAccel, L"", true},
        // Negative scales, lengths with their units, tabs between the parts,
        // letters beyond ASCII where the names take them.
        {RdbmsType::Oracle, L"NUMBER(10,-2)", true},
        {RdbmsType::Db2, L"CLOB(1M)", true},
        {RdbmsType::Db2, L"CLOB(100K)", true},
        {RdbmsType::Db2, L"DBCLOB(1K)", true},
        {RdbmsType::Db2, L"BLOB(2G)", true},
        {RdbmsType::Teradata, L"CLOB(1M) CHARACTER SET LATIN", true},
        {RdbmsType::SqlServer, L"DECIMAL(18,\t2)", true},
        {RdbmsType::Teradata, L"DECIMAL\t(18, 2)\t", true},
        {RdbmsType::Greenplum, L"public.straße", true},
        {RdbmsType::Netezza, L"NUMERIC(18,\t2)", true},
        {RdbmsType::Hive, L"straße", false},
        {RdbmsType::Db2, L"CLOB(1MB)", false},
        {RdbmsType::Oracle, L"NUMBER(10,--2)", false},
        {RdbmsType::Oracle, L"NUMBER(-)", false},
        {RdbmsType::Oracle, L"NUMBER - 2", false},
        {RdbmsType::SqlServer, L"DECIMAL(18,\n2)", false},
        {RdbmsType::SqlServer, L"int\rGO", false},
        // Nothing that ends the type's place in the column list.
        {RdbmsType::ParAccel, L"x;DROP TABLE v", false},
        {RdbmsType::ParAccel, L"x) DROP TABLE v CREATE TABLE y (c int", false},
        {RdbmsType::ParAccel, L"varchar(20));DROP TABLE v;CREATE TABLE t2 (c int", false},
        {RdbmsType::SqlServer, L"int) DROP TABLE v CREATE TABLE y (c int", false},
        {RdbmsType::SqlServer, L"int, d int", false},
        {RdbmsType::SqlServer, L"int NULL) --", false},
        {RdbmsType::SqlServer, L"int /* x */", false},
        {RdbmsType::SqlServer, L"varchar(10", false},
        {RdbmsType::SqlServer, L"varchar(10))", false},
        {RdbmsType::SqlServer, L"varchar()", false},
        {RdbmsType::SqlServer, L"varchar(,)", false},
        {RdbmsType::Oracle, L"char(1) DEFAULT 'x'", false},
        {RdbmsType::Oracle, L"int CHECK (c > 0)", false},
        {RdbmsType::Oracle, L"\"int", false},
        {RdbmsType::Greenplum, L"int\nDROP TABLE v", false},
        {RdbmsType::Greenplum, L"1int", false},
        {RdbmsType::SqlServer, L"int[]", false},
        {RdbmsType::Oracle, L"map<string,int>", false},
    };
    // Only product and text go in: this rule has no kind or quoting to choose, as the names have.
    for (const auto& c : cases)
        EXPECT_EQ(IsOneTargetDataType(c.rdbms, c.text), c.taken)
            << TargetTypeToStringUtf8(c.rdbms).value_or("?") << " \"" << Utf16ToUtf8(c.text) << "\"";
    // The same rule reached through the field table. The phrase saying where the value stands goes
    // into the sentence unchanged, so the caller can point to the exact column, and the ending
    // names the product and the kind of value expected.
    EXPECT_EQ(TargetFieldRefusal(RdbmsType::ParAccel, TargetField::DataType, L"The object t",
                                 L"the data type (fc_data_type) of its column 2", L"x;y", L"x;y"),
              L"The object t is not sent to its target: the data type (fc_data_type) of its column 2, \"x;y\", is not "
              L"one ParAccel data type.");
    // The counterpart: a type the product takes gives std::nullopt, not an empty sentence, so
    // callers can test for a refusal by whether a value is there.
    EXPECT_EQ(TargetFieldRefusal(RdbmsType::ParAccel, TargetField::DataType, L"t", L"its type", L"int", L"int"),
              std::nullopt);
}

}  // namespace
}  // namespace Orvalin
