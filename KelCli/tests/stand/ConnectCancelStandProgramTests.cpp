// One cancel at any moment of the repository's connect, while the connect
// is busy inside the driver's code (the stand's driver works there before and
// after the real driver's connect, KEL_STAND_CONNECT_BUSY_MS): the connect is
// let go and the command ends as cancelled, and the program ends with the
// command's exit code, never by a signal, with nothing of the let-go connect
// freed under it by the exit handlers (on the sanitized build: no report).
// A one-shot command ended by SIGINT, and an interactive connect ended by a
// typed cancel before the session's exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/support/Patience.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// How long the stand's driver keeps each connect busy, and the cancel's
// moments after it began: spread over the connect and a little past it.
constexpr int BusyMs = 100;
std::chrono::microseconds CancelDelay(int run)
{
    return std::chrono::microseconds((run * 7919) % ((BusyMs + 30) * 1000));
}

struct ConnectRuns {
    ConnectRuns() : created(Orvalin::Dao::Testing::StandForms().front().dsn) {}

    std::map<std::string, std::string> Environment() const
    {
        return {{"KEL_PROGRAM_DATA", (folder.path / "data").string()},
                {"KEL_STAND_CONNECT_BUSY_MS", std::to_string(BusyMs)},
                {"KEL_STAND_CONNECT_MARK", Mark().string()}};
    }
    std::filesystem::path Mark() const { return folder.path / "connect-began"; }
    // The mark of a later connect of the run before (a command may connect
    // more than once) is not this run's.
    void Forget() const { std::filesystem::remove(Mark()); }

    // Waits until the session's connect has begun, then as long as the run
    // says: false when the program ended first.
    bool AtTheMoment(KelCommandTest::TypedSession& session, int run) const
    {
        const bool began = KelTest::WaitUntil([&] { return std::filesystem::exists(Mark()) || session.HasEnded(); });
        if (!began || session.HasEnded())
            return false;
        std::this_thread::sleep_for(CancelDelay(run));
        return true;
    }

    Orvalin::Stand::CreatedRepository created;
    KelCommandTest::BatchFolder folder;
};

// How a run ended, for the table of outcomes a failure shows.
std::string Outcome(KelCommandTest::TypedSession& session, int code)
{
    if (session.TermSignal() != 0)
        return "signal " + std::to_string(session.TermSignal());
    const std::string& seen = session.Seen();
    if (seen.find("Sanitizer") != std::string::npos || seen.find("runtime error") != std::string::npos)
        return "sanitizer report";
    return "exit " + std::to_string(code);
}

TEST(ConnectCancelStandProgram, ACommandCancelledAtAnyMomentOfItsConnectEndsWithItsExitCode)
{
    const ConnectRuns runs;
    std::vector<std::string> arguments = {"connection", "list-all"};
    for (auto& option : KelCommandTest::StandLogin(Orvalin::Dao::Testing::StandForms().front()))
        arguments.push_back(std::move(option));
    std::map<std::string, int> outcomes;
    int cancelled = 0;
    for (int run = 0; run < 200; ++run) {
        runs.Forget();
        KelCommandTest::TypedSession session(arguments, runs.Environment());
        // As from a script: its input ends at once, so that the program ends
        // through its exit handlers, not past a read that never ends.
        session.CloseInput();
        if (runs.AtTheMoment(session, run))
            session.Signal(SIGINT);
        const int code = session.WaitForEnd(60'000);
        ++outcomes[Outcome(session, code)];
        if (session.Seen().find("Operation has been cancelled") != std::string::npos)
            ++cancelled;
        if (outcomes.size() > 1 || outcomes.begin()->first != "exit 0")
            ADD_FAILURE() << "run " << run << ", cancelled " << CancelDelay(run).count() << " us into the connect:\n"
                          << session.Seen();
        if (HasFailure())
            break;
    }
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"exit 0", 200}}));
    // Most cancels reach the connect; a late one finds the command done.
    EXPECT_GT(cancelled, 100);
}

TEST(ConnectCancelStandProgram, AConnectCancelledAtThePromptThenExitEndsTheSessionWithItsExitCode)
{
    const ConnectRuns runs;
    std::string connect = "connect";
    for (const auto& option : KelCommandTest::StandLogin(Orvalin::Dao::Testing::StandForms().front()))
        connect += " " + option;
    std::map<std::string, int> outcomes;
    for (int run = 0; run < 100; ++run) {
        runs.Forget();
        KelCommandTest::TypedSession session({"interactive"}, runs.Environment());
        ASSERT_TRUE(session.WaitFor("\nKelCli>", 60'000)) << session.Seen();
        session.Type(connect);
        if (runs.AtTheMoment(session, run * 3))
            session.Type("cancel");
        // At the prompt the cancelled connect leaves; the input's end then
        // ends the session as well, should the exit come while the connect
        // still ends (which refuses it).
        ASSERT_TRUE(session.WaitFor("\nKelCli>", 60'000)) << session.Seen();
        session.TryType("exit");
        session.CloseInput();
        const int code = session.WaitForEnd(60'000);
        ++outcomes[Outcome(session, code)];
        if (outcomes.size() > 1 || outcomes.begin()->first != "exit 0")
            ADD_FAILURE() << "run " << run << ":\n" << session.Seen();
        if (HasFailure())
            break;
    }
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"exit 0", 100}}));
}

}  // namespace
