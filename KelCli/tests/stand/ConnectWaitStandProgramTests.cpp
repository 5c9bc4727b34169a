// The real program meets a database server that accepts the connection and
// never answers (a host behind a route that drops its replies), through the
// stand's PostgreSQL driver on both architectures: the connect's wait shows
// on the console as every long wait does, and one Ctrl-C ends the command
// within a second, as cancelled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/Stand.h"
#include "tests/support/Patience.h"

namespace {

using Orvalin::Testing::SilentServer;

// A data source of the stand's PostgreSQL driver that names the silent
// server.
std::string SilentDataSource(const SilentServer& server)
{
    static int count = 0;
    const std::string name = "KelSilentServer" + std::to_string(++count);
    Orvalin::Stand::ProcessOdbcIni::Instance().SetDataSource(name, {{"Driver", "PostgreSQL Unicode"},
                                                                    {"Servername", "127.0.0.1"},
                                                                    {"Port", std::to_string(server.Port())},
                                                                    {"Database", "kel_silent"},
                                                                    {"SSLmode", "disable"}});
    return name;
}

// The wait for a server that never answers, ended by one interrupt: shown
// first, then "Operation has been cancelled" within a second, and the
// program ends by itself.
void InterruptTheWait(KelCommandTest::TypedSession& session, const SilentServer& server, const std::string& dsn)
{
    ASSERT_TRUE(KelTest::WaitUntil([&] { return server.Accepted() > 0; })) << session.Seen();
    const std::string waiting = "Waiting for the data source \"" + dsn + "\" to accept the connection: ";
    ASSERT_TRUE(session.WaitFor(waiting + "3 seconds so far", 60'000)) << session.Seen();
    const auto interrupted = std::chrono::steady_clock::now();
    session.Signal(SIGINT);
    EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 5000)) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
    const std::size_t cancelledAt = session.Consumed();
    EXPECT_EQ(session.WaitForEnd(30'000), 0) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(10)) << "the program ends by itself";
    EXPECT_THAT(session.Since(cancelledAt), ::testing::Not(::testing::HasSubstr(waiting)));
}

TEST(ConnectWaitStandProgram, OneInterruptEndsTheRepositorysConnectToAServerThatNeverAnswersOnBothArchitectures)
{
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    for (const char* architecture : {"64", "32"}) {
        SCOPED_TRACE(std::string(architecture) + "-bit");
        const SilentServer server;
        const std::string dsn = SilentDataSource(server);
        KelCommandTest::BatchFolder folder;
        KelCommandTest::TypedSession session(
            {"connection", "list-all", "--meta-dsn", dsn, "--meta-dsn-arch", architecture, "--meta-user-name",
             Orvalin::Utf16ToUtf8(stand.user), "--meta-password", Orvalin::Utf16ToUtf8(stand.password)},
            {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
        InterruptTheWait(session, server, dsn);
    }
}

}  // namespace
