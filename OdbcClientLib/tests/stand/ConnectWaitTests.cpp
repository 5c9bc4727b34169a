// A connect to a server that accepts the connection and never answers,
// through the stand's PostgreSQL driver on either back end: it fails at its
// login time-out (the driver's, or the dispatcher's own bound a little after
// it), and the program's cancel ends it at once as a cancelled call, its
// failure the connection's one record.
#include "CommonLib/ListedWaits.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/Stand.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Orvalin {
namespace {

using namespace VqOdbc;
using namespace std::chrono_literals;

// What one connect attempt left behind, copied out before its handles are freed, so that it can be
// handed over from another thread.
struct Connected {
    SQLRETURN code = SQL_SUCCESS;
    bool cancelled = false;
    std::wstring record;
};

// A data source of the stand's PostgreSQL driver that names the server.
// Written before any server of the shared-memory back end starts, which
// reads the data sources once.
std::string SilentDataSource(const Testing::SilentServer& server)
{
    const std::string dsn = "KelSilentDispatcher";
    Stand::ProcessOdbcIni::Instance().SetDataSource(dsn, {{"Driver", "PostgreSQL Unicode"},
                                                          {"Servername", "127.0.0.1"},
                                                          {"Port", std::to_string(server.Port())},
                                                          {"Database", "kel_silent"},
                                                          {"SSLmode", "disable"}});
    return dsn;
}

// Connects to the data source with the login time-out given (none: 0).
Connected ConnectToTheSilentServer(const std::string& dsn, int architecture, SQLULEN loginTimeout)
{
    // Each attempt comes through here, some on a thread of std::async, and the back end is
    // registered only by the first.
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterShmBackEnd(); });
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    EXPECT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    EXPECT_EQ(SQLAllocConnect(environment, &connection), SQL_SUCCESS);
    // With 0 the option is not set at all, so the connect runs with whatever the default is.
    if (loginTimeout != 0) {
        EXPECT_EQ(SQLSetConnectOptionW(connection, SQL_LOGIN_TIMEOUT, loginTimeout), SQL_SUCCESS);
    }
    std::u16string name = ToUtf16Units(Utf8ToUtf16(dsn)), user = u"kel", password = u"kel";
    Connected result;
    result.code =
        SQLConnectArchW(connection, reinterpret_cast<SQLWCHAR*>(name.data()), reinterpret_cast<SQLWCHAR*>(user.data()),
                        reinterpret_cast<SQLWCHAR*>(password.data()), architecture);
    // Asked on the connecting thread and before SQLGetDiagRecW, so that the connect is still the
    // last call.
    result.cancelled = LastCallCancelled();
    SQLWCHAR state[6] = {};
    SQLWCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // The record stays empty unless a first record is read with plain SQL_SUCCESS. The reported
    // length is capped at 511, which leaves one of the 512 units for the terminator and keeps the
    // copy inside the buffer.
    if (SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, state, &native, message, 512, &length) == SQL_SUCCESS)
        result.record = FromUtf16Units(reinterpret_cast<const char16_t*>(message),
                                       static_cast<std::size_t>(std::min<SQLSMALLINT>(length, 511)));
    // No SQLDisconnect comes first, because both uses expect the connect to fail.
    EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
    return result;
}

TEST(ConnectWait, AConnectToAServerThatNeverAnswersEndsAtItsLoginTimeoutOrAtOnceByTheCancel)
{
    // One server takes the connects of both architectures, so its count of accepted connections
    // keeps growing and each block compares with the count it read at its own start.
    const Testing::SilentServer server;
    const std::string dsn = SilentDataSource(server);
    for (const int architecture : {VqOdbcArchitecture64, VqOdbcArchitecture32}) {
        SCOPED_TRACE(architecture == VqOdbcArchitecture64 ? "64-bit" : "32-bit");
        {
            SCOPED_TRACE("a login time-out of 2 seconds");
            const int accepted = server.Accepted();
            const auto began = std::chrono::steady_clock::now();
            const Connected connected = ConnectToTheSilentServer(dsn, architecture, 2);
            const auto took = std::chrono::steady_clock::now() - began;
            EXPECT_EQ(connected.code, SQL_ERROR);
            EXPECT_FALSE(connected.cancelled);
            EXPECT_FALSE(connected.record.empty());
            // Shows that the attempt reached the server; a failure before that, such as a driver
            // that does not load, would also give SQL_ERROR and a record.
            EXPECT_GT(server.Accepted(), accepted) << Utf16ToUtf8(connected.record);
            // The lower bound, half a second under the 2 seconds asked for, rules out an early
            // failure. The upper one adds 5 and 3 seconds to the time-out, 10 in all.
            EXPECT_GE(took, 1500ms);
            EXPECT_LT(took, 2s + 5s + 3s) << "past the time-out and the dispatcher's margin";
        }
        {
            SCOPED_TRACE("no login time-out, the cancel");
            const int accepted = server.Accepted();
            // Runs on its own thread because the connect blocks. The lambda holds references to
            // locals, which is sound since the destructor of a future from std::async waits for
            // its task, even when an ASSERT leaves the test early.
            std::future<Connected> connecting =
                std::async(std::launch::async, [&] { return ConnectToTheSilentServer(dsn, architecture, 0); });
            // Also ends when the connect finishes by itself, so an early failure is reported by
            // the next check with its record instead of being waited out.
            ASSERT_TRUE(KelTest::WaitUntil(
                [&] { return server.Accepted() > accepted || connecting.wait_for(0s) == std::future_status::ready; }));
            // The get() in the message is evaluated only when the assertion fails; otherwise it
            // would use up the future that is read further down.
            ASSERT_NE(connecting.wait_for(0s), std::future_status::ready)
                << "the connect ended by itself: " << Utf16ToUtf8(connecting.get().record);
            // Taken once, before the first try: it is passed to every cancel and is also the start
            // of the one-second limit below.
            const auto cancelled = std::chrono::steady_clock::now();
            bool cancelledOne = false;
            // The server can accept before the connect's wait is listed, so the cancel is retried
            // until it ends exactly one wait. The flag stops a further cancel once one has
            // succeeded.
            EXPECT_TRUE(KelTest::WaitUntil([&] {
                return cancelledOne || (cancelledOne = CancelListedWaits(cancelled, ConnectWaitKind) == 1);
            })) << "the connect's wait is not listed";
            ASSERT_EQ(connecting.wait_for(5s), std::future_status::ready) << "the connect went on";
            const Connected connected = connecting.get();
            EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
            EXPECT_EQ(connected.code, SQL_ERROR);
            EXPECT_TRUE(connected.cancelled);
            // Compares the whole text, so a driver's message in its place or added to it fails the
            // test.
            EXPECT_EQ(connected.record, L"Operation has been cancelled");
        }
    }
}

}  // namespace
}  // namespace Orvalin
