// The display of table changes and the procedure texts of each RDBMS.
#include <gtest/gtest.h>

#include "KelCli/Commands/Deployment/ProcedureCompilation.h"
#include "KelCli/Commands/Deployment/TableValidation.h"
#include "tests/support/TestSql.h"

namespace Orvalin::KelCli {
namespace {

TEST(TableDifferenceDisplay, EachKindHasItsTextAndCode)
{
    structVqlObject object;
    object.name = L"cust";
    object.qualifiedName = L"dw.dbo.cust";
    auto columns = structVqlColumns::Create();
    // The entries are filled from index 1 up to count, so the slot at index 0 is not one of the
    // columns.
    columns->count = 2;
    columns->columns[1].colName = L"Cust_Key";
    columns->columns[2].colName = L"Name";
    struct Case {
        TableChange change;
        const wchar_t* qualified;
        const wchar_t* description;
        const wchar_t* column;
        int code;
    };
    // A column name is looked up without regard to case: CUST_KEY finds Cust_Key, which goes into
    // the qualified name and the column, while the description keeps CUST_KEY. A name that is not
    // found, such as x, is used as given. In the changes the new value comes before the old one,
    // and an empty new value leaves the text ending in "to ". Both kinds of additional information
    // share code 2048, so the code alone does not tell a table change from a column change.
    const Case cases[] = {
        {TableCreation{}, L"cust", L"dw.dbo.cust does not exist", L"", 1},
        {TableAdditionalInformationChange{L"k", L"Comment", L"new", L"old"}, L"cust", L"Alter Comment from old to new",
         L"", 2048},
        {ColumnOrderChange{}, L"cust", L"Columns validate OK - but different column order", L"", 0},
        {ColumnDeletion{L"gone"}, L"cust.gone", L"Drop column gone", L"gone", 256},
        {ColumnAddition{L"CUST_KEY"}, L"cust.Cust_Key", L"Add column CUST_KEY", L"Cust_Key", 8},
        {ColumnNameChange{L"name", L"nm"}, L"cust.Name", L"Alter name from nm", L"Name", 16},
        {ColumnDataTypeChange{L"x", L"varchar(50)", L"varchar(20)"}, L"cust.x",
         L"Alter data type from varchar(20) to varchar(50)", L"x", 32},
        {ColumnAdditionalInformationChange{L"x", L"nullable", L"Nullable", L"", L"true"}, L"cust.x",
         L"Alter Nullable from true to ", L"x", 2048},
    };
    for (const Case& c : cases) {
        // This is the position of the alternative held by the change, not the change code that is
        // checked below.
        SCOPED_TRACE(static_cast<int>(c.change.index()));
        const TableDifferenceDescription d = DescribeTableDifference(object, *columns, c.change);
        EXPECT_EQ(d.qualifiedName, c.qualified);
        EXPECT_EQ(d.description, c.description);
        EXPECT_EQ(d.columnName, c.column);
        EXPECT_EQ(d.changeCode, c.code);
    }
}

TEST(ProcedureTexts, EachRdbmsGetsItsForm)
{
    // Both type codes are the same within each row, so the rows do not show which of the two
    // decides a given step.
    struct Case {
        const char* name;
        int databaseType;
        int connectionType;
        CString text;
        CString expected;
    };
    // In the Netezza row the comment goes together with its line end, so "select 1 " runs into
    // "from t", and the blanks at the end are trimmed. In the Oracle row the comment loses its
    // quotes, { and ? but keeps }, while the ? inside the literal 'a?' stays. Teradata turns CR LF
    // or a lone LF into one CR, so CR CR LF comes out as two CRs.
    const Case cases[] = {
        {"SQL Server: CR LF", 2, 2, L"a\r\nb\nc", L"a\r\nb\r\nc"},
        {"Netezza: comments out, a commented line joined to the next", 6, 6,
         L"select 1 -- one\nfrom t\n-- whole line\nend  \n", L"select 1 from t\rend"},
        {"Oracle: quotes and markers go only in comments", 5, 5, L"x := 'a?'; -- it's {\"q\"}?\r\nnext",
         L"x := 'a?'; -- its q}\nnext"},
        {"ParAccel: every CR or LF a CR, a comment of the last line kept", 10, 10,
         L"create p as $$\r\n  select 1; -- one\r\n  select 2;\r-- gone\n$$ -- end\n  ",
         L"create p as $$\r\r  select 1; \r  select 2;\r$$ -- end"},
        {"SQL Server: a lone CR goes", 2, 2, L"a\r\r\nb\rc\n", L"a\r\nbc\r\n"},
        {"Teradata: lines end in CR", 4, 4, L"a\r\nb\nc", L"a\rb\rc"},
        {"Teradata: a CR before CR LF stays", 4, 4, L"a\r\r\nb\n\nc", L"a\r\rb\r\rc"},
        {"Db2 unchanged", 3, 3, L"a\r\nb", L"a\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrepareProcedureText(c.text, c.databaseType, c.connectionType), c.expected);
    }
}

TEST(ProcedureTexts, DropsReplacementsAndTheRepositoryCall)
{
    // The drop and compile texts take a name built by TargetFieldSql rather than plain text, so
    // every name in this test goes through here.
    const auto name = [](RdbmsType rdbms, const wchar_t* text) {
        return *TargetFieldSql(rdbms, TargetField::QualifiedName, text);
    };
    // One text holds both drops, each behind its own check of the object type, so it works whether
    // the existing object is a procedure or a function.
    EXPECT_EQ(SqlServerProcedureDrop(RdbmsType::SqlServer, name(RdbmsType::SqlServer, L"dbo.p1")).Text(),
              L"IF EXISTS (SELECT name FROM   sysobjects WHERE id = object_id('dbo.p1') AND type = 'P')  DROP "
              L"PROCEDURE dbo.p1 IF EXISTS (SELECT name FROM   sysobjects WHERE id = object_id('dbo.p1') AND (type = "
              L"'FN' OR type = 'TF' OR type = 'IF'))  DROP FUNCTION dbo.p1");
    // The apostrophe is doubled only because the name stands inside a literal here; the search
    // covers just that part of the statement.
    EXPECT_NE(SqlServerProcedureDrop(RdbmsType::SqlServer, name(RdbmsType::SqlServer, L"dbo.\"o'p\""))
                  .Text()
                  .find(L"object_id('dbo.\"o''p\"')"),
              CString::npos);

    const auto db2 = [&](const CString& text, const wchar_t* procedure) {
        return Db2ProcedureDrop(text, name(RdbmsType::Db2, procedure)).Text();
    };
    // The kind to drop is read from the procedure's own text: the comment line is passed over and
    // blanks before CREATE do not matter.
    EXPECT_EQ(db2(L"-- x\n  CREATE PROCEDURE p()\nBEGIN END\n", L"p"), L"DROP PROCEDURE p");
    EXPECT_EQ(db2(L"  create function f() returns int\nreturn 1\n", L"f"), L"DROP FUNCTION f");
    EXPECT_EQ(db2(L"create function f()\n" + CString(100, L' ') + L"-- procedure\n", L"f"), L"DROP FUNCTION f")
        << "more than 100 characters after the create line's start";
    // With no line feed at the end this line is not searched, the word procedure is not seen, and
    // the result falls back to FUNCTION.
    EXPECT_EQ(db2(L"create procedure p()", L"p"), L"DROP FUNCTION p") << "the last line is not read";

    // The letter picks the kind. CREATE and the kind word are replaced by a text with a blank at
    // each end, and the blank before the name stays, hence the two blanks.
    EXPECT_EQ(TeradataReplace(L"CREATE PROCEDURE p", L"P"), L" REPLACE PROCEDURE  p");
    EXPECT_EQ(TeradataReplace(L"create macro m", L"M"), L" REPLACE MACRO  m");
    EXPECT_EQ(TeradataReplace(L"Create Function f", L"F"), L" REPLACE FUNCTION  f");

    // Name and text become literals with doubled quotes, and the CR of the text is gone. The two
    // question marks stay as parameter markers; only the SQL Server form below ends in a
    // semicolon.
    EXPECT_EQ(RepositoryCompileCall(name(RdbmsType::Oracle, L"\"o'p\""), KelTest::TestSql(L"it's\r\n"), 5).Text(),
              L"{ call Vq_Procedure_Compile('\"o''p\"', 'it''s\n', ?, ?) }");
    EXPECT_EQ(RepositoryCompileCall(name(RdbmsType::SqlServer, L"p"), KelTest::TestSql(L"x"), 2).Text(),
              L"{ call Vq_Procedure_Compile('p', 'x', ?, ?) };");
}

}  // namespace
}  // namespace Orvalin::KelCli
