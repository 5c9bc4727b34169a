// The statement type of the texts sent to targets: the values the table of
// target fields took stay whole through every step a statement goes
// through; a text that did not pass the table does not build into one; and
// the code itself shows that no other file makes a value, and that every
// file that takes a target's connection sends through the statement type.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetSql.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

namespace fs = std::filesystem;

TargetSql Text(std::wstring_view text)
{
    return *TargetFieldSql(RdbmsType::SqlServer, TargetField::Description, text);
}

TargetSql Name(std::wstring_view name)
{
    const std::optional<TargetSql> taken = TargetFieldSql(RdbmsType::SqlServer, TargetField::ColumnName, name);
    if (!taken)
        throw std::invalid_argument("not one SQL Server name: " + Utf16ToUtf8(std::wstring(name)));
    return *taken;
}

TEST(TargetSqlTypes, HeldValuesAreNeverRewrittenOrSplit)
{
    // A column whose name holds a token, and a comment that holds the block
    // terminator, in a statement whose code holds the same.
    const TargetSql column = Name(L"[a$OBJECT$]");
    TargetSql sql = L"SELECT " + column + L", " + Text(L"x;y") + L" FROM $OBJECT$;\nSELECT 1";
    ASSERT_EQ(sql.Values().size(), 2u);
    EXPECT_EQ(sql.Values()[0], (TargetSql::ValueSpan{7, 7 + column.size()}));
    EXPECT_TRUE(sql.CodeHolds(L"$OBJECT$"));
    EXPECT_TRUE(sql.InValue(9));
    EXPECT_FALSE(sql.InValue(6));

    // The token is replaced in the code only, by a value that is held in
    // turn.
    sql.ReplaceInCode(L"$OBJECT$", Name(L"[t$OBJECT$]"));
    EXPECT_EQ(sql.Text(), L"SELECT [a$OBJECT$], 'x;y' FROM [t$OBJECT$];\nSELECT 1");
    EXPECT_EQ(sql.Values().size(), 3u);
    EXPECT_FALSE(sql.CodeHolds(L"$OBJECT$"));

    // Delimited references: each name asked once, the held ones never.
    std::map<std::wstring, int> asked;
    TargetSql references = L"[SCHEMA.x] " + Name(L"[[SCHEMA.x]]]") + L" [SCHEMA.x] [SCHEMA.y]";
    references.ReplaceDelimitedInCode(
        L"[SCHEMA.", L"]",
        [&](const std::wstring& name) -> std::optional<TargetSql> {
            ++asked[name];
            return name == L"x" ? std::optional<TargetSql>(Name(L"dbo")) : std::nullopt;
        },
        false);
    EXPECT_EQ(references.Text(), L"dbo [[SCHEMA.x]]] dbo [SCHEMA.y]");
    EXPECT_EQ(asked, (std::map<std::wstring, int>{{L"x", 1}, {L"y", 1}}));

    // The terminator splits the code, never a value; each piece keeps its
    // values, trimmed or not; CR LF goes into the code only.
    const std::vector<TargetSql> pieces = sql.Split(L";");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].Text(), L"SELECT [a$OBJECT$], 'x;y' FROM [t$OBJECT$]");
    EXPECT_EQ(pieces[0].Values().size(), 3u);
    EXPECT_EQ(pieces[1].Trimmed().Text(), L"SELECT 1");
    const TargetSql lines = TargetSql(L"A\n") + Text(L"x\ny") + L"\nB";
    EXPECT_EQ(lines.WithCrLf().Text(), L"A\r\n'x\ny'\r\nB");
    EXPECT_EQ(lines.Part(1, 4).Values(), (std::vector<TargetSql::ValueSpan>{{1, 3}}));
    EXPECT_EQ(TargetSql::Number(-42).Text(), L"-42");
}

// Literals by each target's own rule: the PostgreSQL family escapes its
// backslashes in an E'' literal, which means the same whatever
// standard_conforming_strings; Hive escapes with backslashes; the others
// double the quote.
TEST(TargetSqlTypes, LiteralsAreQuotedByTheTargetsOwnRule)
{
    struct Case {
        RdbmsType rdbms;
        const wchar_t* text;
        const wchar_t* literal;
    };
    const Case cases[] = {
        {RdbmsType::ParAccel, L"it's", L"'it''s'"},        {RdbmsType::ParAccel, L"a\\'b", L"E'a\\\\''b'"},
        {RdbmsType::Greenplum, L"ends\\", L"E'ends\\\\'"}, {RdbmsType::Hive, L"a\\'b", L"'a\\\\\\'b'"},
        {RdbmsType::SqlServer, L"a\\'b", L"'a\\''b'"},     {RdbmsType::Oracle, L"", L"''"},
        {RdbmsType::Netezza, L"a\\b", L"'a\\b'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(TargetLiteralText(c.rdbms, c.text), c.literal);
        const std::optional<TargetSql> taken = TargetFieldSql(c.rdbms, TargetField::Description, c.text);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->Text(), c.literal);
        EXPECT_EQ(taken->Values().size(), 1u);
    }
}

// The compiler of this build, as its cache names it.
std::string CxxCompiler()
{
    std::ifstream cache(fs::path(KEL_BINARY_DIR) / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with("CMAKE_CXX_COMPILER:")) {
            const std::size_t equals = line.find('=');
            return equals == std::string::npos ? std::string() : line.substr(equals + 1);
        }
    return {};
}

// Whether the source builds, checked by the build's compiler.
bool Builds(const Testing::TempDir& folder, const std::string& name, const std::string& source, std::string& errors)
{
    const fs::path file = folder / (name + ".cpp");
    const fs::path log = folder / (name + ".log");
    Testing::WriteBytes(file, source);
    const std::string command = "'" + CxxCompiler() + "' -std=c++20 -fsyntax-only -I'" + KEL_SOURCE_DIR + "' '" +
                                file.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    errors = Testing::ReadBytes(log);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each way a text that did not pass the table would reach a statement or a
// sender is refused by the compiler, beside a use of the type that builds.
TEST(TargetSqlTypes, AnUncheckedTextDoesNotBuildAsATargetStatement)
{
    ASSERT_FALSE(CxxCompiler().empty());
    const Testing::TempDir folder;
    const std::string head =
        "#include <string>\n#include \"CommonLib/TargetSql.h\"\n#include \"TargetAccess/TargetOdbc.h\"\n"
        "using namespace Orvalin;\n";
    std::string errors;
    EXPECT_TRUE(Builds(folder, "control",
                       head + "SQLRETURN F(SQLHSTMT h, const TargetSql& name) {\n"
                              "    TargetSql sql = L\"SELECT 1 FROM \" + name;\n    sql += L\" WHERE 1 = 1\";\n"
                              "    return TargetAccess::ExecuteText(h, sql + L\";\");\n}\n",
                       errors))
        << errors;
    const std::pair<const char*, const char*> refused[] = {
        {"text", "void F(const std::wstring& v) { TargetSql sql = v; }\n"},
        {"appended", "void F(const std::wstring& v) { TargetSql sql; sql += v; }\n"},
        {"joined", "void F(const std::wstring& v) { TargetSql sql = TargetSql() + v; }\n"},
        {"pointer", "void F(const wchar_t* v) { TargetSql sql = v; }\n"},
        {"program text from a pointer", "void F(const wchar_t* v) { ProgramSql text(v); (void)text; }\n"},
        {"sent", "SQLRETURN F(SQLHSTMT h, const std::wstring& v) { return TargetAccess::ExecuteText(h, v); }\n"},
        {"read", "SQLRETURN F(SQLHSTMT h, const wchar_t* v) { return TargetAccess::ExecuteCatalogRead(h, v); }\n"},
    };
    for (const auto& [name, body] : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Builds(folder, "refused", head + body, errors)) << body;
        EXPECT_NE(errors.find("error"), std::string::npos) << errors;
    }
}

// The product's source files (not its tests'), each with its path from the
// source folder.
std::map<std::string, std::string> ProductSources()
{
    std::map<std::string, std::string> sources;
    const fs::path root = KEL_SOURCE_DIR;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory()) {
            if (name == "tests" || name == "benchmarks" || name.starts_with("build") || name.starts_with("."))
                entry.disable_recursion_pending();
            continue;
        }
        const std::string extension = entry->path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream in(entry->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        sources[fs::relative(entry->path(), root).string()] = text.str();
    }
    return sources;
}

bool Holds(const std::string& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return text.find(word) != std::string::npos; });
}

// Found from the code: the maker of a statement's parts is included by the
// statement type and the table alone; and every file that takes a target's
// connection (or a statement of one) calls none of the driver's or the
// data layer's ways of sending a text itself, so that it sends through the
// senders of TargetOdbc.h, which take nothing but a TargetSql.
TEST(TargetSqlTypes, OnlyTheTableMakesTheValuesOfAStatement)
{
    const std::map<std::string, std::string> sources = ProductSources();
    ASSERT_GT(sources.size(), 500u);
    std::set<std::string> makers;
    std::set<std::string> takers;
    for (const auto& [path, text] : sources) {
        if (text.find("#include \"CommonLib/TargetSqlMaker.h\"") != std::string::npos)
            makers.insert(path);
        if (path == "TargetAccess/TargetOdbc.cpp" || path == "TargetAccess/TargetOdbc.h")
            continue;
        // A target's connection: a pooled one, one acquired from the pool,
        // or a statement on a target's slot.
        if (!Holds(text,
                   {"PooledConnection", "Acquire(", "AcquireConnection(", "ExecuteOnTarget(", "TargetStatementRun"}))
            continue;
        takers.insert(path);
        for (const char* sender :
             {"SQLExecDirect", "SQLPrepare", "SQLExecute(", "ExecDirect(", "->Prepare(", "SQLNativeSql"})
            EXPECT_EQ(text.find(sender), std::string::npos)
                << path << " takes a target's connection and calls " << sender << " itself";
    }
    EXPECT_EQ(makers, (std::set<std::string>{"CommonLib/TargetFields.cpp", "CommonLib/TargetSql.cpp"}));
    for (const char* expected :
         {"TargetAccess/TargetOperationsViews.cpp", "TargetAccess/TargetOperationsPool.cpp",
          "KelCli/Commands/Deployment/ProcedureCompilation.cpp",
          "KelCli/Commands/Deployment/TableInformationFetchers.cpp", "MetaAccess/VqlMetaComConnections.cpp"})
        EXPECT_TRUE(takers.count(expected)) << expected << " is among the files that take a target's connection";
}

}  // namespace
}  // namespace Orvalin
