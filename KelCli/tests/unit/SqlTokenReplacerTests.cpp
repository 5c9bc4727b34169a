// The storage-area tokens of the repository definition files, as each RDBMS
// gets them: the keyword before a value, the dot after the database, the
// token boundaries, the letter case, and the replacement format.
#include <gtest/gtest.h>

#include <string>

#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Repository/SqlTokenReplacer.h"

using Orvalin::KelCli::SqlTokenReplacer;

namespace {

// The code is the first constructor argument and decides the keyword before a file group or table
// space value: ON for 2, IN for 3, none for 4 and 5.
constexpr int SqlServer = 2;
constexpr int Db2 = 3;
constexpr int Teradata = 4;
constexpr int Oracle = 5;

// The four spaces stand in the order of the constructor's parameters. They all have the same type,
// so two values swapped in a row still compile and only the expected text shows it.
struct Case {
    const char* what;
    int rdbms;
    const wchar_t* metaSpace;
    const wchar_t* indexSpace;
    const wchar_t* dimensionSpace;
    const wchar_t* metaIndexSpace;
    const wchar_t* sql;
    const wchar_t* expected;
};

// Twelve tokens with one blank between them, so the expected texts line up with this list position
// by position; with empty values the dot and the eleven blanks remain. _DSSGROUP_ takes the
// metadata space while _DSSTABLESPACE_ takes the dimension space, and [METABASE] is the metadata
// space except on Db2.
const wchar_t* const EveryToken =
    L"_DATABASE_t [METABASE] _FILEGROUP_ _DSSGROUP_ _INDEXGROUP_ _DIMGROUP_ _TABLESPACE_ _DSSTABLESPACE_ "
    L"_INDEXSPACE_ _DIMTABLESPACE_ _METAINDEXFILEGROUP_ _METAINDEXSPACE_";

TEST(SqlTokenReplacer, ReplacesTheTokensAsEachRdbmsNeedsThem)
{
    // The rules run one after another on the same text: _DATABASE_t with the metadata space
    // _INDEXSPACE_ first becomes _INDEXSPACE_.t, and a later rule turns that into ON IX.t. A value
    // is also read as a format, so A$&B$$C gives A_FILEGROUP_B$C. In __FILEGROUP_ the extra
    // underscore is a word character and blocks the match; _DATABASE_ needs a boundary only on its
    // left, because the table name follows it directly.
    const Case cases[] = {
        {"SQL Server puts ON before a file group", SqlServer, L"FG1", L"", L"", L"",
         L"CREATE TABLE dbo.vq_meta (a int) _FILEGROUP_", L"CREATE TABLE dbo.vq_meta (a int) ON FG1"},
        {"without a space the token goes and the blank stays", SqlServer, L"", L"", L"", L"",
         L"CREATE TABLE dbo.vq_meta (a int) _FILEGROUP_", L"CREATE TABLE dbo.vq_meta (a int) "},
        {"any letter case", SqlServer, L"FG1", L"", L"", L"", L"x _filegroup_ _FileGroup_", L"x ON FG1 ON FG1"},
        {"every token on SQL Server", SqlServer, L"M", L"I", L"D", L"X", EveryToken,
         L"M.t M ON M ON M ON I ON D ON M ON D ON I ON D ON X ON X"},
        {"every token on Oracle", Oracle, L"M", L"I", L"D", L"X", EveryToken, L"M.t M M M I D M D I D X X"},
        {"every token on Teradata", Teradata, L"M", L"I", L"D", L"X", EveryToken, L"M.t M M M I D M D I D X X"},
        {"every token on Db2", Db2, L"M", L"I", L"D", L"X", EveryToken,
         L"M.t I IN M IN M IN I IN D IN M IN D IN I IN D IN X IN X"},
        {"empty values leave the dot and nothing else", SqlServer, L"", L"", L"", L"", EveryToken, L".t           "},
        {"Teradata: the database before a table name", Teradata, L"DW", L"", L"", L"",
         L"CREATE TABLE _DATABASE_vq_obj (a int);", L"CREATE TABLE DW.vq_obj (a int);"},
        {"Oracle: the tablespace without a keyword", Oracle, L"USERS", L"USERS", L"USERS", L"USERS",
         L"CREATE TABLE vq_meta (a int) TABLESPACE _TABLESPACE_", L"CREATE TABLE vq_meta (a int) TABLESPACE USERS"},
        {"Db2: [METABASE] is the index space", Db2, L"TS1", L"IX1", L"", L"",
         L"CREATE INDEX [METABASE].x ON t (a) _INDEXSPACE_", L"CREATE INDEX IX1.x ON t (a) IN IX1"},
        {"a token glued to a word character stays", SqlServer, L"FG1", L"IX", L"", L"",
         L"a_FILEGROUP_ _FILEGROUP_b 1_INDEXGROUP_ _INDEXGROUP_2 __FILEGROUP_ x_DATABASE_t a[METABASE] [METABASE]b",
         L"a_FILEGROUP_ _FILEGROUP_b 1_INDEXGROUP_ _INDEXGROUP_2 __FILEGROUP_ x_DATABASE_t a[METABASE] [METABASE]b"},
        {"brackets between non-word characters or at the edges", SqlServer, L"M", L"", L"", L"",
         L"[METABASE].t,([METABASE])", L"M.t,(M)"},
        {"only ASCII letters, digits and _ are word characters", SqlServer, L"FG1", L"", L"", L"",
         L"\u00e9_FILEGROUP_\u00e9", L"\u00e9ON FG1\u00e9"},
        {"a text without tokens", Oracle, L"M", L"I", L"D", L"X", L"SELECT 1 FROM dual WHERE a = '_X_'",
         L"SELECT 1 FROM dual WHERE a = '_X_'"},
        {"$& in a value is the token, $$ one dollar", SqlServer, L"A$&B$$C", L"", L"", L"", L"_FILEGROUP_",
         L"ON A_FILEGROUP_B$C"},
        {"$1 is the group of the database token; $9 and a lone $ stand for themselves", Teradata, L"<$1|$9|$>", L"",
         L"", L"", L"_DATABASE_t", L"<_DATABASE_|$9|$>.t"},
        {"a value put in is searched for the tokens of the rules that follow", SqlServer, L"_INDEXSPACE_", L"IX", L"",
         L"", L"_DATABASE_t", L"ON IX.t"},
        {"backslashes in a value stand for themselves", SqlServer, L"a\\nb\\1", L"", L"", L"", L"_FILEGROUP_",
         L"ON a\\nb\\1"},
    };
    for (const Case& c : cases) {
        // The rows share one expectation, so this text tells which of them failed.
        SCOPED_TRACE(c.what);
        // A new replacer for each row, because the RDBMS and the spaces are fixed at construction
        // and Replace takes only the SQL text.
        const SqlTokenReplacer replacer(c.rdbms, c.metaSpace, c.indexSpace, c.dimensionSpace, c.metaIndexSpace);
        // Both sides become UTF-8, so a mismatch prints as narrow text.
        EXPECT_EQ(Orvalin::Utf16ToUtf8(replacer.Replace(c.sql)), Orvalin::Utf16ToUtf8(c.expected));
    }
}

}  // namespace
