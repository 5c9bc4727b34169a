// The tabular program's runner with a stand-in program started under the
// program's names from a folder of the test's own: the program each version
// chooses, its command line and the references it resolves, the audit file's
// result and its rewriting, and the results when something is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "MetaAccess/MsasTabularRunner.h"

namespace Orvalin {
namespace {

namespace fs = std::filesystem;
using Orvalin::Testing::ReadBytes;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::WriteBytes;
using Lines = std::vector<CString>;

class TabularRunner : public ::testing::Test {
protected:
    TabularRunner() : m_login(L"Repo", L"kel", L"pa55 word", L"", L"dbo.", 2, 1)
    {
        for (const char* name : {"VqlTab11", "VqlTab13"})
            fs::create_symlink(KEL_TABULAR_STAND_IN, m_programs / name);
        m_object.name = L"fact_sales";
    }
    ~TabularRunner() override
    {
        ::unsetenv("KEL_TAB_STAND_IN_AUDIT");
        ::unsetenv("KEL_TAB_STAND_IN_EXIT");
    }

    // A runner as target operations fill it, the programs taken from the
    // test's folder.
    MsasTabularRunner Runner(const wchar_t* version = L"2016")
    {
        m_target.connection.attributeValues.msasDbClientVersion = version;
        MsasTabularRunner runner(m_object, m_target);
        runner.programFolder = Utf8ToUtf16((m_programs.Path() / "").string());
        runner.dataSourceName = L"Repo";
        runner.user = L"kel";
        runner.password = L"pa55 word";
        runner.rdbmsType = 2;
        return runner;
    }

    // The audit file of the last run of the object.
    fs::path AuditFile() const
    {
        for (const auto& entry : fs::directory_iterator(PrivateTemporaryFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("vql_tabular_" + Utf16ToUtf8(m_object.name) + "_", 0) == 0 &&
                entry.path().extension() == ".aud")
                return entry.path();
        }
        return {};
    }

    KelCli::MetaSessionIdentity m_login;
    TempDir m_programs;
    structVqlObject m_object;
    structVqlTarget m_target;
};

TEST_F(TabularRunner, TheVersionChoosesTheProgramWhichGetsReferencesAndResolvesThem)
{
    ::setenv("KEL_TAB_STAND_IN_AUDIT", "1\nCreated\n", 1);
    ::setenv("KEL_TAB_STAND_IN_EXIT", "4", 1);
    m_object.name = L"fact$sales#1";
    const struct {
        const wchar_t* version;
        const wchar_t* program;
    } cases[] = {{L"2016", L"VqlTab13"}, {L"2016 ", L"VqlTab11"}, {L"", L"VqlTab11"}};
    for (const auto& c : cases) {
        MsasTabularRunner runner = Runner(c.version);
        EXPECT_EQ(runner.ProgramName(), c.program);
        EXPECT_EQ(runner.Run(L"--create-or-recreate-table", 300000), MsasTabularRunner::Ran);
        EXPECT_EQ(runner.exitCode, 4u);
        EXPECT_EQ(runner.waitError, 0u);
        EXPECT_EQ(runner.resultCode, 1);
        EXPECT_EQ(runner.resultMessage, L"Created");
        EXPECT_TRUE(runner.auditLines.empty());
        ASSERT_EQ(runner.detailLines.size(), 13u) << Utf16ToUtf8(c.version);
        EXPECT_EQ(runner.detailLines[0], c.program);
        // The references resolved from the child's own environment; "$" and
        // "#" of the name reach it unchanged.
        const Lines expected{L"--environment-meta-options", L"--meta-dsn=Repo", L"--meta-database=",
                             L"--meta-schema=dbo.", L"--meta-db-type=2"};
        EXPECT_EQ(Lines(runner.detailLines.begin() + 1, runner.detailLines.begin() + 6), expected);
        EXPECT_EQ(runner.detailLines[8], L"--meta-user=kel");
        EXPECT_EQ(runner.detailLines[9], L"--meta-password=pa55 word");
        EXPECT_EQ(runner.detailLines[10], L"--meta-dsn-arch=64");
        EXPECT_EQ(runner.detailLines[11], L"--create-or-recreate-table");
        EXPECT_EQ(runner.detailLines[12], L"fact$sales#1");
    }
    EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr) << "the login stays out of this program's environment";
}

// A name comes from a repository row: whatever blanks, quotes, backslashes
// or option words it holds, the child gets it as its one last argument and
// no option of the row author's choosing.
TEST_F(TabularRunner, TheNameIsOneArgumentOfTheChildWhateverItHolds)
{
    ::setenv("KEL_TAB_STAND_IN_AUDIT", "1\nDone\n", 1);
    for (const wchar_t* name : {L"t --audit-log=/some/path ", L"a b", L"\"x\" y", L"x\\\" --drop-table \\",
                                L"\t--meta-dsn=Other\t", L"$(id) `id` ;id", L"''"}) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        m_object.name = name;
        MsasTabularRunner runner = Runner();
        ASSERT_EQ(runner.Run(L"--drop-table", 300000), MsasTabularRunner::Ran);
        EXPECT_EQ(runner.resultCode, 1);
        ASSERT_EQ(runner.detailLines.size(), 13u);
        EXPECT_EQ(runner.detailLines[2], L"--meta-dsn=Repo");
        EXPECT_EQ(runner.detailLines[11], L"--drop-table");
        EXPECT_EQ(runner.detailLines[12], name);
    }
}

TEST_F(TabularRunner, TheCommandLineNamesThePasswordOnlyByReference)
{
    MsasTabularRunner runner = Runner();
    CString detail;
    CString audit;
    const CString line = runner.BuildCommandLine(detail, audit);
    const CString folder = Utf8ToUtf16((PrivateTemporaryFolder() / "vql_tabular_fact_sales_").string());
    EXPECT_EQ(detail.rfind(folder, 0), 0u) << Utf16ToUtf8(detail);
    EXPECT_EQ(detail.substr(detail.size() - 4), L".err");
    EXPECT_EQ(audit.substr(audit.size() - 4), L".aud");
    EXPECT_EQ(line, L"\"" + runner.programFolder +
                        L"VqlTab13\" --environment-meta-options "
                        L"--meta-dsn=\"VQENV~KEL_META_DSN~\" --meta-database=\"VQENV~KEL_META_DB~\" "
                        L"--meta-schema=\"VQENV~KEL_META_SCHEMA~\" --meta-db-type=\"2\" --audit-log=\"" +
                        audit + L"\" --detail-log=\"" + detail +
                        L"\" --meta-user=\"VQENV~KEL_META_USER~\" "
                        L"--meta-password=\"VQENV~KEL_META_PWD~\" --meta-dsn-arch=\"VQENV~KEL_META_DSN_ARCH~\" ");
    EXPECT_EQ(line.find(L"pa55"), CString::npos);

    runner.user.clear();
    runner.password.clear();
    const CString bare = runner.BuildCommandLine(detail, audit);
    EXPECT_EQ(bare.find(L"--meta-user"), CString::npos);
    EXPECT_EQ(bare.find(L"--meta-password"), CString::npos);
    EXPECT_TRUE(bare.ends_with(L".err\" --meta-dsn-arch=\"VQENV~KEL_META_DSN_ARCH~\" ")) << Utf16ToUtf8(bare);

    // A "/" or a double quote of the name keeps the files in the folder and
    // each name in one word.
    m_object.name = L"../x\"y";
    runner.BuildCommandLine(detail, audit);
    EXPECT_EQ(audit.rfind(Utf8ToUtf16((PrivateTemporaryFolder() / "vql_tabular_.._x_y_").string()), 0), 0u)
        << Utf16ToUtf8(audit);
}

TEST_F(TabularRunner, TheAuditFileGivesTheResultAndKeepsOnlyItsDetailLines)
{
    const struct {
        const char* audit;
        int code;
        const wchar_t* message;
        Lines lines;
        const char* left;
    } cases[] = {
        {"1\n\n  Created  \n\r\nColumn x added\r\n", 1, L"Created", {L"Column x added"}, "Column x added\n"},
        {"-1 table missing\nNot found\n", -1, L"Not found", {}, ""},
        {"abc\nsecond\nthird\n", -2, L"abc", {L"second", L"third"}, nullptr},
        {"", 0, L"", {}, ""},
    };
    for (const auto& c : cases) {
        ::setenv("KEL_TAB_STAND_IN_AUDIT", c.audit, 1);
        MsasTabularRunner runner = Runner();
        EXPECT_EQ(runner.Run(L"--check-table-exists", 300000), MsasTabularRunner::Ran) << c.audit;
        EXPECT_EQ(runner.resultCode, c.code) << c.audit;
        EXPECT_EQ(runner.resultMessage, c.message) << c.audit;
        EXPECT_EQ(runner.auditLines, c.lines) << c.audit;
        const fs::path file = AuditFile();
        EXPECT_EQ(ReadBytes(file), c.left != nullptr ? std::string(c.left) : std::string(c.audit)) << c.audit;
        fs::remove(file);
    }
}

TEST_F(TabularRunner, MissingSettingsProgramOrAuditFileEachHaveTheirResult)
{
    MsasTabularRunner noSource = Runner();
    noSource.dataSourceName.clear();
    EXPECT_EQ(noSource.Run(L"--drop-table", 300000), MsasTabularRunner::SettingsMissing);
    MsasTabularRunner noType = Runner();
    noType.rdbmsType = -1;
    EXPECT_EQ(noType.Run(L"--drop-table", 300000), MsasTabularRunner::SettingsMissing);

    // "2017" is VqlTab14, which the folder does not hold; a folder of the
    // program's name is no program either.
    EXPECT_EQ(Runner(L"2017").Run(L"--drop-table", 300000), MsasTabularRunner::ProgramNotFound);
    fs::create_directory(m_programs / "VqlTab15");
    EXPECT_EQ(Runner(L"2019").Run(L"--drop-table", 300000), MsasTabularRunner::ProgramNotFound);

    // It ran, but left no audit file.
    MsasTabularRunner runner = Runner();
    EXPECT_EQ(runner.Run(L"--drop-table", 300000), MsasTabularRunner::Failed);
    ASSERT_EQ(runner.auditLines.size(), 1u);
    EXPECT_EQ(
        runner.auditLines[0].rfind(L"Unable to open the audit file \"" +
                                       Utf8ToUtf16((PrivateTemporaryFolder() / "vql_tabular_fact_sales_").string()),
                                   0),
        0u)
        << Utf16ToUtf8(runner.auditLines[0]);
    EXPECT_EQ(runner.auditLines[0].substr(runner.auditLines[0].size() - 5), L".aud\"");
    EXPECT_EQ(runner.detailLines.size(), 13u) << "the detail log is read all the same";
}

TEST(TabularRunnerText, EnsureTrailingChar)
{
    const struct {
        const wchar_t* text;
        bool trim;
        const wchar_t* result;
    } cases[] = {
        {L"/tmp", false, L"/tmp/"},  {L"/tmp/", false, L"/tmp/"},    {L"", false, L""},
        {L" /tmp ", true, L"/tmp/"}, {L" /tmp ", false, L" /tmp /"}, {L"   ", true, L""},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        MsasTabularRunner::EnsureTrailingChar(text, L'/', c.trim);
        EXPECT_EQ(text, c.result) << Utf16ToUtf8(c.text);
    }
    std::vector<CString> lines{L"kept"};
    EXPECT_FALSE(MsasTabularRunner::ReadLinesFile(L"/nonexistent/file", lines));
    TempDir folder;
    WriteBytes(folder / "detail", "one\r\n\n  two  \nthree");
    EXPECT_TRUE(MsasTabularRunner::ReadLinesFile(Utf8ToUtf16((folder / "detail").string()), lines));
    EXPECT_EQ(lines, (Lines{L"kept", L"one", L"", L"  two  ", L"three"}));
    std::int32_t code = 7;
    CString message = L"kept";
    EXPECT_FALSE(MsasTabularRunner::ReadAuditFile(L"/nonexistent/file", code, message, nullptr, true));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(message, L"kept");
}

}  // namespace
}  // namespace Orvalin
