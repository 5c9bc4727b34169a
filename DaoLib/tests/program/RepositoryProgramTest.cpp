// Connecting through the real program to the repository test stand: the
// interactive "connect" and "show-connection-info", and a batch file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/ProgramRunner.h"
#include "tests/stand/Stand.h"

namespace {

using KelCommandTest::TypedSession;

// The leading line break is part of the match, so the name and bracket in the middle of a line do
// not pass for a prompt.
constexpr const char* Prompt = "\nKelCli>";

class RepositoryProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Points this process's ODBC settings, which the program inherits, at
        // the stand's data sources.
        const auto& stand = Orvalin::Stand::Stand();
        // The stand keeps its values as UTF-16, while the command lines, the batch file and the
        // program's output are handled here as narrow text.
        m_user = Orvalin::Utf16ToUtf8(stand.user);
        m_password = Orvalin::Utf16ToUtf8(stand.password);
        m_teradataDatabase = Orvalin::Utf16ToUtf8(stand.teradataDatabase);
    }

    // Leaves out --meta-database, so a test adds it where it wants one; the refused Teradata
    // connect below depends on its absence.
    std::string Login(const std::string& dsn) const
    {
        return "--meta-dsn " + dsn + " --meta-dsn-arch 64 --meta-user-name " + m_user + " --meta-password " +
               m_password;
    }

    std::string m_user;
    std::string m_password;
    std::string m_teradataDatabase;
};

TEST_F(RepositoryProgramTest, InteractiveConnectShowsTheRepositorySettings)
{
    TypedSession session({"interactive"});
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();

    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    // On SQL Server the owner is dbo. whatever database name is given, on Teradata it is that
    // database, and on Oracle the user. Oracle's statement terminator is empty and is shown as the
    // word (empty).
    const Case cases[] = {
        {"connect " + Login("KelStandSqlServer") + " --meta-database Ignored",
         {"Field \"Table Owner\" -> [dbo.]", "Field \"Statement Terminator\" -> [;]",
          "Field \"Identified RDBMS as\" -> [SQL Server]"}},
        {"connect " + Login("KelStandTeradata") + " --meta-database " + m_teradataDatabase,
         {"Field \"Table Owner\" -> [" + m_teradataDatabase + ".]", "Field \"Statement Terminator\" -> [;]",
          "Field \"Identified RDBMS as\" -> [Teradata]"}},
        {"connect " + Login("KelStandOracle"),
         {"Field \"Table Owner\" -> [" + m_user + ".]", "Field \"Statement Terminator\" -> [(empty)]",
          "Field \"Identified RDBMS as\" -> [Oracle]"}},
    };
    // The cases share one session, so each connect after the first also has to replace the
    // repository of the case before it.
    for (const auto& c : cases) {
        session.Type(c.line);
        ASSERT_TRUE(session.WaitFor("Completed successfully.")) << session.Seen();
        ASSERT_TRUE(session.WaitFor(Prompt));
        session.Type("show-connection-info");
        for (const auto& text : c.expected)
            ASSERT_TRUE(session.WaitFor(text)) << session.Seen();
        ASSERT_TRUE(session.WaitFor(Prompt));
    }

    // "connect" lets the session's repository go before it connects: after a
    // refusal the session is not connected.
    session.Type("connect " + Login("KelStandDb2"));
    ASSERT_TRUE(session.WaitFor("KEL release 8.2.1 is the terminal release for DB2 metadata support."))
        << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));
    session.Type("connect " + Login("KelStandTeradata"));
    ASSERT_TRUE(session.WaitFor("A database name is required when connecting to Teradata")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));
    // The Oracle connect had succeeded earlier, so this answer shows that the refused connects did
    // not leave that repository in place.
    session.Type("show-connection-info");
    ASSERT_TRUE(session.WaitFor("Not connected to an RDBMS")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));

    session.Type("exit");
    // The refused connects above do not count towards the exit code of an interactive session that
    // ends with exit.
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_EQ(session.Seen().find(m_password), std::string::npos) << "the password is never shown";
}

TEST_F(RepositoryProgramTest, BatchFileConnectsOnce)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time from writing the same file.
    const fs::path file = fs::temp_directory_path() / ("kel-repo-batch-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it. The values go in without JSON escaping, so the stand's
    // user, password and database must hold no quotes or backslashes.
    std::ofstream(file) << "{\"Metadata Repository\": {\"meta-dsn\": \"KelStandTeradata\", \"meta-dsn-arch\": \"64\", "
                           "\"meta-user-name\": \""
                        << m_user << "\", \"meta-password\": \"" << m_password << "\", \"meta-database\": \""
                        << m_teradataDatabase << "\"},\n"
                        << "\"Common Options\": {},\n\"Commands\": [\"show-connection-info\"]}\n";
    KelTest::ProgramRun run;
    run.arguments = {"batch", "execute", "-f", file.string()};
    run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
    const auto result = KelTest::RunProgram(run);
    // Removed before the first assertion, because a failing ASSERT returns at once and would leave
    // the file, with its password, behind.
    fs::remove(file);
    ASSERT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Field \"Identified RDBMS as\" -> [Teradata]"), std::string::npos) << result.out;
    // The interactive test looks at the Table Owner field; this one looks at Schema, which on
    // Teradata also holds the database name with its point.
    EXPECT_NE(result.out.find("Field \"Schema\" -> [" + m_teradataDatabase + ".]"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(m_password), std::string::npos);
}

}  // namespace
