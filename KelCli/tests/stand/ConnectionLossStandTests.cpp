// A batch file and an interactive session of the real program whose
// repository connection is lost part-way (its server processes are ended
// under it): the program connects again once, logs it, and runs the lines
// that follow; when it cannot connect again, the run ends with one error
// instead of failing every line after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using KelCommandTest::TypedSession;
using testing::HasSubstr;
using testing::Not;

constexpr const char* ListedText = "Listing all connections succeeded\n";
constexpr const char* LineFailedText = "An error occurred. ";
constexpr const char* PromptText = "\nKelCli>";

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Everything the program's runs of this test wrote to their logs.
std::string ProgramLogs()
{
    const char* data = std::getenv("KEL_PROGRAM_DATA");
    std::string text;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(data ? data : "") / "Orvalin" / "Work", error)) {
        std::ifstream stream(entry.path());
        text += std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    return text;
}

// A repository database of the test's own, and a connection from which the
// program's connections to it are ended and new ones refused.
class ConnectionLossStand : public testing::Test {
protected:
    ~ConnectionLossStand() override
    {
        if (m_refused)
            m_admin.Execute(L"ALTER DATABASE " + m_fresh.Database() + L" WITH ALLOW_CONNECTIONS true");
    }

    // Ends the server process of every client connection to the test's
    // database: the program's (the server's own workers, such as autovacuum,
    // are not ours to end). How many there were.
    std::size_t EndProgramConnections()
    {
        return m_admin
            .Query(L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + m_fresh.Database() +
                   L"' AND backend_type = 'client backend'")
            .size();
    }

    // From now on nobody can log on to the database, as when its server is down.
    void RefuseNewConnections()
    {
        m_admin.Execute(L"ALTER DATABASE " + m_fresh.Database() + L" WITH ALLOW_CONNECTIONS false");
        m_refused = true;
    }

    // The command lines as a batch file on the SQL Server form of the stand.
    std::string BatchFile(const std::string& architecture, const std::vector<std::string>& lines)
    {
        const auto& stand = Stand::Stand();
        std::string commands;
        for (const std::string& line : lines)
            commands += (commands.empty() ? "\"" : ", \"") + line + "\"";
        return m_folder.Write("lines-" + architecture + ".json",
                              "{\"Metadata Repository\": {\"meta-dsn\": \"KelStandSqlServer\", \"meta-user-name\": \"" +
                                  Utf16ToUtf8(stand.user) + "\", \"meta-password\": \"" + Utf16ToUtf8(stand.password) +
                                  "\", \"meta-dsn-arch\": \"" + architecture +
                                  "\"}, \"Common Options\": {\"exit-on-error\": false}, \"Commands\": [" + commands +
                                  "]}");
    }

    // Made first, it reaches another database: a database cannot refuse
    // connections while the session that asks is connected to it.
    Stand::OdbcConnection m_admin{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    Stand::FreshRepository m_fresh;
    KelCommandTest::BatchFolder m_folder;
    bool m_refused = false;
};

// Once the first line has run, the program's connections end: the line that
// meets the lost connection fails, the batch connects again, and every line
// after it runs; through the shared-memory server (32) and directly (64).
TEST_F(ConnectionLossStand, BatchConnectsAgainOnceAndRunsTheLinesThatFollow)
{
    constexpr std::size_t lines = 300;
    for (const std::string architecture : {"32", "64"}) {
        SCOPED_TRACE(architecture);
        const std::string file = BatchFile(architecture, std::vector<std::string>(lines, "connection list-all"));
        TypedSession session({"batch", "execute", "-f", file});
        ASSERT_TRUE(session.WaitFor(ListedText)) << session.Seen();
        EXPECT_GE(EndProgramConnections(), 1u);
        EXPECT_EQ(session.WaitForEnd(), 0);

        const std::string& out = session.Seen();
        const std::size_t failed = CountOf(out, LineFailedText);
        EXPECT_GE(failed, 1u) << out;
        EXPECT_LE(failed, 2u) << "only the lines that met the lost connection fail\n" << out;
        EXPECT_EQ(CountOf(out, ListedText) + failed, lines) << out;
        EXPECT_THAT(out.substr(out.rfind(LineFailedText)), HasSubstr(ListedText)) << "lines run after the failure";
        EXPECT_THAT(out, HasSubstr("Finished executing the file \"" + file + "\""));
    }
    const std::string log = ProgramLogs();
    EXPECT_EQ(CountOf(log,
                      "The connection to the metadata repository KelStandSqlServer (32bit) was lost; connecting "
                      "again"),
              1u);
    EXPECT_EQ(CountOf(log, "Connected again to the metadata repository KelStandSqlServer (32bit)"), 1u);
    EXPECT_EQ(CountOf(log, "Connected again to the metadata repository KelStandSqlServer (64bit)"), 1u);
}

// When the repository cannot be reached again, the batch ends at once with
// one error that says so, instead of failing each of its remaining lines.
TEST_F(ConnectionLossStand, BatchThatCannotConnectAgainEndsWithOneError)
{
    const std::string file = BatchFile("64", std::vector<std::string>(300, "connection list-all"));
    TypedSession session({"batch", "execute", "-f", file});
    ASSERT_TRUE(session.WaitFor(ListedText)) << session.Seen();
    RefuseNewConnections();
    EXPECT_GE(EndProgramConnections(), 1u);
    EXPECT_EQ(session.WaitForEnd(), 0);

    const std::string& out = session.Seen();
    EXPECT_LE(CountOf(out, LineFailedText), 2u) << out;
    EXPECT_EQ(CountOf(out,
                      "The connection to the metadata repository KelStandSqlServer (64bit) was lost, and "
                      "connecting again failed: "),
              1u)
        << out;
    EXPECT_THAT(out, Not(HasSubstr("Finished executing the file")));
    const auto last = out.rfind("connecting again failed: ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_THAT(out.substr(last), Not(HasSubstr(ListedText))) << "no line runs after it";
}

// The session's connection in interactive mode: the line that meets the lost
// connection fails and the next one runs; when the repository cannot be
// reached again, the session ends with the error.
TEST_F(ConnectionLossStand, InteractiveSessionConnectsAgainOnce)
{
    TypedSession session(KelCommandTest::InteractiveOnStand(Dao::Testing::StandForms()[0]));
    ASSERT_TRUE(session.WaitFor(PromptText)) << session.Seen();
    session.Type("connection list-all");
    ASSERT_TRUE(session.WaitFor(ListedText)) << session.Seen();
    ASSERT_TRUE(session.WaitFor(PromptText));

    EXPECT_GE(EndProgramConnections(), 1u);
    session.Type("connection list-all");
    ASSERT_TRUE(session.WaitFor(LineFailedText)) << session.Seen();
    ASSERT_TRUE(session.WaitFor(PromptText));
    session.Type("connection list-all");
    ASSERT_TRUE(session.WaitFor(ListedText)) << session.Seen();
    ASSERT_TRUE(session.WaitFor(PromptText));

    RefuseNewConnections();
    EXPECT_GE(EndProgramConnections(), 1u);
    session.Type("connection list-all");
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), HasSubstr("The connection to the metadata repository KelStandSqlServer (64bit) was "
                                          "lost, and connecting again failed: "));
}

}  // namespace
}  // namespace Orvalin::KelCli
