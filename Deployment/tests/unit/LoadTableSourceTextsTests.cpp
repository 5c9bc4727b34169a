// The view table and FROM lists of a database-link load table, per
// repository RDBMS: qualification by link, database and schema, delimited
// names, aliases and the ends of the table list.
#include <gtest/gtest.h>

#include <string>

#include "CommonLib/TextConversion.h"
#include "Deployment/LoadTableSourceTexts.h"

namespace Orvalin::Deployment {
namespace {

using D = LoadTableSourceDialect;

// A row passes when both built lists match the expected texts character for character, so dots,
// blanks and a missing alias in the literals are part of the test. The source is filled by
// position, so a new row must keep the order of its six strings.
struct SourceTextCase {
    const char* name;
    // D::Other serves the rows titled Oracle and Teradata. There the link follows the table name
    // after an @ instead of standing in brackets before it.
    D dialect;
    // schema, tables, view name, host, link, database
    LoadTableSource source;
    // Empty in the rows without a view name, whatever their tables. With a view name it is the
    // table list behind the schema, without link or aliases: schema S, tables "ORDERS," and link
    // LNK give S.ORDERS.
    const wchar_t* view;
    // A table without an alias is repeated as its own alias, so dbo and [order lines] give
    // dbo.[order lines] [order lines]. The exception is the last piece of a D::Other list with a
    // link: ORDERS ends at @SRCLINK, while "ORDERS," closes the table with a comma and so gives
    // ORDERS@LNK ORDERS.
    const wchar_t* from;
};

// The dialect decides which commas cut. [a,b] is one table for SQL Server and "a,b" one for Db2,
// but D::Other cuts [a,b] under schema S into [a and b], which gives S.[a [a,S.b] b]. A dot
// qualifies a table only after its first character: x.lines stays as it is, .odd becomes dbo..odd.
TEST(LoadTableSourceTexts, EachRdbmsQualifiesItsSourceTables)
{
    // For SQL Server, link and database form a prefix with a dot of its own, ahead of the schema
    // and its dot. Both empty leave .dbo.orders, and Sales without a schema gives [Sales]. then .
    // then orders. The provider MSDAORA drops the prefix together with its dot, so rows about
    // aliases or cutting use it to keep their texts short.
    const SourceTextCase cases[] = {
        {"SQL Server: link, database and schema before each table, an alias where there is none",
         D::SqlServer,
         {L"dbo", L"orders,[order lines] ol", L"", L"SQLNCLI", L"SRC1", L"Sales"},
         L"",
         L"[SRC1].[Sales].dbo.orders orders,[SRC1].[Sales].dbo.[order lines] ol"},
        {"SQL Server through the Oracle provider: neither link nor database",
         D::SqlServer,
         {L"dbo", L"orders,[order lines] ol", L"", L"MSDAORA", L"SRC1", L"Sales"},
         L"",
         L"dbo.orders orders,dbo.[order lines] ol"},
        {"the provider name compares with case",
         D::SqlServer,
         {L"dbo", L"orders", L"", L"msdaora", L"", L""},
         L"",
         L".dbo.orders orders"},
        {"SQL Server: empty link and database leave the separating dot",
         D::SqlServer,
         {L"dbo", L"orders", L"", L"SQLNCLI", L"", L""},
         L"",
         L".dbo.orders orders"},
        {"SQL Server: an empty schema still puts a dot before an unqualified table",
         D::SqlServer,
         {L"", L"orders", L"", L"SQLNCLI", L"", L"Sales"},
         L"",
         L"[Sales]..orders orders"},
        {"Db2: the link alone, never the database",
         D::Db2,
         {L"SALES", L"ORDERS", L"", L"DB2OLEDB", L"SRC1", L"SALESDB"},
         L"",
         L"[SRC1].SALES.ORDERS ORDERS"},
        {"Db2 without a link or schema", D::Db2, {L"", L"ORDERS", L"", L"", L"", L""}, L"", L".ORDERS ORDERS"},
        {"Oracle: the link after each table name, none on the last table",
         D::Other,
         {L"SALES", L"ORDERS,LINES L", L"", L"", L"SRCLINK", L""},
         L"",
         L"SALES.ORDERS@SRCLINK ORDERS,SALES.LINES@SRCLINK L"},
        {"Oracle with a link: the single table gets no alias",
         D::Other,
         {L"SALES", L"ORDERS", L"", L"", L"SRCLINK", L""},
         L"",
         L"SALES.ORDERS@SRCLINK"},
        {"Oracle without a link", D::Other, {L"SALES", L"ORDERS", L"", L"", L"", L"DB"}, L"", L"SALES.ORDERS ORDERS"},
        {"Oracle and Teradata: an empty schema writes neither schema nor dot",
         D::Other,
         {L"", L"ORDERS, LINES", L"", L"", L"", L""},
         L"",
         L"ORDERS ORDERS,LINES LINES"},
        {"an aliased piece before the last with a link: the link between name and alias",
         D::Other,
         {L"", L"ORDERS O,LINES", L"", L"", L"LNK", L""},
         L"",
         L"ORDERS@LNK O,LINES@LNK"},
        {"a qualified table gets no schema; a leading dot does not qualify",
         D::SqlServer,
         {L"dbo", L"x.lines,.odd", L"", L"MSDAORA", L"", L""},
         L"",
         L"x.lines x.lines,dbo..odd .odd"},
        {"SQL Server: a comma inside brackets does not cut",
         D::SqlServer,
         {L"dbo", L"[a,b] ab,c", L"", L"MSDAORA", L"", L""},
         L"",
         L"dbo.[a,b] ab,dbo.c c"},
        {"Db2: a comma inside double quotes does not cut",
         D::Db2,
         {L"S", L"\"a,b\" ab,c", L"", L"", L"", L""},
         L"",
         L"S.\"a,b\" ab,S.c c"},
        {"Db2: two quoted names are two tables",
         D::Db2,
         {L"S", L"\"a,b\",\"c,d\"", L"", L"", L"", L""},
         L"",
         L"S.\"a,b\" \"a,b\",S.\"c,d\" \"c,d\""},
        {"Oracle knows no delimited names: the comma cuts",
         D::Other,
         {L"S", L"[a,b]", L"", L"", L"", L""},
         L"",
         L"S.[a [a,S.b] b]"},
        {"a bracketed name without an alias is its own alias",
         D::SqlServer,
         {L"dbo", L"[order lines]", L"", L"MSDAORA", L"", L""},
         L"",
         L"dbo.[order lines] [order lines]"},
        {"a list ending in a comma leaves no trailing comma",
         D::SqlServer,
         {L"dbo", L"orders,", L"V", L"MSDAORA", L"", L""},
         L"dbo.orders",
         L"dbo.orders orders"},
        {"the same on Oracle, with a link: the table before the comma keeps its alias",
         D::Other,
         {L"S", L"ORDERS,", L"V", L"", L"LNK", L""},
         L"S.ORDERS",
         L"S.ORDERS@LNK ORDERS"},
        {"blanks after a cutting comma go; the view list keeps them",
         D::SqlServer,
         {L"dbo", L"orders,  x.lines", L"V_ORDERS", L"MSDAORA", L"", L""},
         L"dbo.orders,  x.lines",
         L"dbo.orders orders,x.lines x.lines"},
        {"with a view and no schema the view list is the table list",
         D::Other,
         {L"", L"ORDERS,LINES", L"V", L"", L"", L""},
         L"ORDERS,LINES",
         L"ORDERS ORDERS,LINES LINES"},
        {"a quote stays one quote in both lists",
         D::Other,
         {L"O'NEIL", L"ORD'ERS", L"V", L"", L"", L""},
         L"O'NEIL.ORD'ERS",
         L"O'NEIL.ORD'ERS ORD'ERS"},
        {"no tables: both lists empty", D::SqlServer, {L"dbo", L"", L"V", L"", L"SRC1", L"Sales"}, L"", L""},
    };
    for (const SourceTextCase& c : cases) {
        // A failed EXPECT_EQ does not end the loop, so one run can report several rows, and the
        // trace tells which row a mismatch belongs to.
        SCOPED_TRACE(c.name);
        // The row without tables is the lower limit: schema, link and database are given, yet both
        // lists must come back empty and not as a bare prefix.
        const LoadTableSourceTexts texts = BuildLoadTableSourceTexts(c.source, c.dialect);
        EXPECT_EQ(texts.ViewTable, c.view);
        EXPECT_EQ(texts.FromTable, c.from);
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
