// The real program meets a repository server that stops answering in the
// middle of a command, as a hung host or a cut network makes it: a
// forwarder of the test's own stands between the program's driver (or its
// shared-memory server's) and the stand's PostgreSQL, and holds every byte
// both ways from the moment a chosen text is sent. Whatever the command
// waits on then (its statement, a fetch, the driver's own rollback after a
// statement the cancel ended, the commit, the rollback, the connect), one
// cancel (typed, SIGINT or SIGTERM) is answered within about a second and a
// half on both architectures, while the prompt answers meanwhile; after the
// server answers again, nothing says the command succeeded, no file is
// written as if whole, the database holds what the words said, and the next
// lines run on a connection made again, at the prompt and after a batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/services/FreezingForwarder.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"

namespace {

using Orvalin::CancelledWhileChangingText;
using Orvalin::CancelledWhileCommittingText;
using Orvalin::OperationCancelledText;
using Orvalin::Testing::FreezingForwarder;
using ::testing::HasSubstr;
using ::testing::Not;

const char* const Prompt = "\nKelCli>";
const char* const CommandActive = "A command is active. Only \"cancel\" is accepted.";
const std::string Database = "--con-type Database --odbc-source SalesDsn --db-type \"SQL Server\" --disable-versioning";

// The repository of the test's own in the SQL Server form, a forwarder in
// front of its server, and data sources that reach the repository through
// the forwarder: one as the form's, one that fetches the rows of a query
// two at a time, each fetch a round trip.
struct FrozenRepository {
    FrozenRepository()
        : form(Orvalin::Dao::Testing::StandForms().front()),
          created(form.dsn),
          forwarder(Orvalin::Stand::Stand().port),
          check(form.dsn, Orvalin::Stand::Stand().user, Orvalin::Stand::Stand().password)
    {
        const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
        auto section = Orvalin::Stand::ReadIniFile(stand.folder + "/odbc.ini").at(Orvalin::Utf16ToUtf8(form.dsn));
        section["Port"] = std::to_string(forwarder.Port());
        section["Database"] = Orvalin::Utf16ToUtf8(created.Database());
        Orvalin::Stand::ProcessOdbcIni::Instance().SetDataSource(Dsn, section);
        section["UseDeclareFetch"] = "1";
        section["Fetch"] = "2";
        Orvalin::Stand::ProcessOdbcIni::Instance().SetDataSource(FetchingDsn, section);
    }

    static std::string Login(const std::string& dsn, const char* architecture)
    {
        const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
        return "--meta-dsn " + dsn + " --meta-dsn-arch " + architecture + " --meta-user-name " +
               Orvalin::Utf16ToUtf8(stand.user) + " --meta-password " + Orvalin::Utf16ToUtf8(stand.password);
    }

    std::wstring Count(const std::wstring& table, const std::wstring& where)
    {
        return check.Scalar(L"SELECT count(*) FROM dbo." + table + L" WHERE " + where).value_or(L"?");
    }

    // Whether a statement of the repository's database waits for a lock.
    bool SomeStatementWaitsForALock()
    {
        return check.Scalar(
                   L"SELECT count(*) FROM pg_locks WHERE NOT granted AND database = (SELECT oid FROM "
                   L"pg_database WHERE datname = current_database())") != std::optional<std::wstring>(L"0");
    }

    static constexpr const char* Dsn = "KelFrozenRepository";
    static constexpr const char* FetchingDsn = "KelFrozenRepositoryFetching";
    const Orvalin::Dao::Testing::StandForm form;
    Orvalin::Stand::CreatedRepository created;
    FreezingForwarder forwarder;
    Orvalin::Stand::OdbcConnection check;
};

// One command that meets the server as it stops answering.
struct Row {
    const char* name;
    // Typed first, each answered before the next.
    std::vector<std::string> before = {};
    // What another session holds in its transaction while the line runs.
    std::wstring lock = {};
    // The text whose sending freezes the forwarder, and which time of it;
    // none: frozen before the line.
    std::string freezeAt = {};
    int occurrence = 1;
    std::string line = {};
    // The cancel: typed, or this signal, as a terminal or a service manager
    // sends it.
    int signal = 0;
    // What the answer to the cancel says.
    std::string words = {};
    // What the database holds once the server has answered again.
    std::function<void(FrozenRepository&)> holds = [](FrozenRepository&) {};
    // The next lines and their answers: they run on a new connection.
    std::vector<std::pair<std::string, std::string>> next = {
        {"parameter list-all", "Listing all parameters succeeded"}};
};

// The session, at its prompt, runs the row: the line meets the frozen
// server, the prompt answers a line typed meanwhile, one cancel is answered
// in the row's words within about a second and a half; then the server
// answers again, and nothing says success. Returns how long the cancel took.
std::chrono::milliseconds RunRow(FrozenRepository& repository, KelCommandTest::TypedSession& session, const Row& row)
{
    SCOPED_TRACE(row.name);
    for (const std::string& line : row.before) {
        session.Type(line);
        EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    }
    std::unique_ptr<Orvalin::Stand::OdbcConnection> holder;
    if (!row.lock.empty()) {
        const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
        holder = std::make_unique<Orvalin::Stand::OdbcConnection>(repository.form.dsn, stand.user, stand.password);
        ::SQLSetConnectAttrW(holder->Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                             0);
        holder->Execute(row.lock);
    }
    FreezingForwarder& forwarder = repository.forwarder;
    const int accepted = forwarder.Accepted();
    if (row.freezeAt.empty())
        forwarder.Freeze();
    else
        forwarder.FreezeWhenClientSends(row.freezeAt, row.occurrence);
    const std::size_t typed = session.Consumed();
    session.Type(row.line);
    // The line waits: on the frozen server (a connect, on the connection it
    // makes), or first on the lock, whose cancel the server still answers
    // before it freezes.
    const auto waits = [&] {
        if (!row.lock.empty())
            return repository.SomeStatementWaitsForALock();
        return row.freezeAt.empty() ? forwarder.Accepted() > accepted : forwarder.Frozen();
    };
    EXPECT_TRUE(KelTest::WaitUntil([&] { return waits() || session.Since(typed).find(Prompt) != std::string::npos; }));
    EXPECT_THAT(session.Since(typed), Not(HasSubstr(Prompt))) << "the line did not wait:\n" << session.Since(typed);
    session.Type("help");
    EXPECT_TRUE(session.WaitFor(CommandActive, 5000)) << "the prompt does not answer:\n" << session.Since(typed);
    const std::size_t atCancel = session.Consumed();
    const auto cancelled = std::chrono::steady_clock::now();
    if (row.signal != 0)
        session.Signal(row.signal);
    else
        session.Type("cancel");
    // Without an answer the server stays frozen for good: the wait is the
    // fault, the bound a busy machine's.
    const bool answered = session.WaitForAnswer(row.words, Prompt, 20'000);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cancelled);
    EXPECT_TRUE(answered) << "expected: " << row.words << "\n--- the program printed:\n" << session.Since(typed);
    EXPECT_TRUE(row.lock.empty() || forwarder.Frozen()) << "the driver's rollback never met the frozen server";
    // The prompt of the cancelled line, and that of the line typed while
    // it ran, which the prompt takes as empty.
    EXPECT_TRUE(session.WaitFor(Prompt, 20'000)) << session.Seen();
    EXPECT_TRUE(session.WaitFor(Prompt, 20'000)) << session.Seen();
    holder.reset();
    forwarder.Thaw();
    const std::size_t thawed = session.Consumed();
    for (const auto& [line, answer] : row.next) {
        const std::size_t from = session.Consumed();
        session.Type(line);
        EXPECT_TRUE(session.WaitForAnswer(answer, Prompt, 60'000)) << line << ": the line failed:\n"
                                                                   << session.Since(from);
        EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    }
    const std::string sinceCancel = session.Since(atCancel).substr(0, thawed - atCancel);
    EXPECT_THAT(sinceCancel, Not(HasSubstr("succeeded"))) << sinceCancel;
    EXPECT_THAT(sinceCancel, Not(HasSubstr("Completed successfully"))) << sinceCancel;
    EXPECT_THAT(session.Since(thawed), Not(HasSubstr(OperationCancelledText))) << session.Since(thawed);
    row.holds(repository);
    std::cout << row.name << ": answered " << took.count() << " ms after the cancel\n";
    return took;
}

std::vector<std::string> SessionArguments(const char* architecture)
{
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    return {"interactive",
            "--meta-dsn",
            FrozenRepository::Dsn,
            "--meta-dsn-arch",
            architecture,
            "--meta-user-name",
            Orvalin::Utf16ToUtf8(stand.user),
            "--meta-password",
            Orvalin::Utf16ToUtf8(stand.password)};
}

TEST(FrozenServerStandProgram, OneCancelEndsWhatEachCallWaitsOnAndTheDatabaseHoldsWhatTheWordsSay)
{
    for (const char* architecture : {"64", "32"}) {
        SCOPED_TRACE(std::string("architecture ") + architecture);
        FrozenRepository repository;
        const std::string login = FrozenRepository::Login(FrozenRepository::Dsn, architecture);
        const std::string fetching = FrozenRepository::Login(FrozenRepository::FetchingDsn, architecture);
        KelCommandTest::BatchFolder folder;
        const Row rows[] = {
            // The command's audit row, written after its work committed:
            // the row commits as it runs, and let go unanswered it may land
            // as the server answers again. (The parameter's own insert is
            // made in its name's turn, a transaction.)
            {.name = "a statement that commits as it runs",
             .freezeAt = "INSERT INTO dbo.vq_kel_api_audit_log",
             .line = "parameter add --name Frozen --value 1",
             .words = CancelledWhileChangingText,
             .holds =
                 [](FrozenRepository& r) {
                     EXPECT_EQ(r.Count(L"dss_parameter", L"dss_parameter_name = 'Frozen'"), L"1");
                 }},
            {.name = "a statement of a transaction",
             .freezeAt = "INSERT INTO dbo.vq_dbc_connect",
             .line = "connection add --name Held " + Database,
             .words = OperationCancelledText,
             .holds = [](FrozenRepository& r) { EXPECT_EQ(r.Count(L"vq_obj_object", L"oo_name = 'Held'"), L"0"); }},
            // Reading what it writes to its file: the file is never written.
            {.name = "a read of what a file gets",
             .freezeAt = "SELECT",
             .occurrence = 3,
             .line = "options export --file-name " + (folder.path / "options.xml").string(),
             .words = OperationCancelledText,
             .holds = [&](FrozenRepository&) { EXPECT_FALSE(std::filesystem::exists(folder.path / "options.xml")); }},
            // Each fetch asks the server for the next two rows.
            {.name = "a fetch",
             .before = {"connect " + fetching, "parameter add --name A1 --value 1", "parameter add --name A2 --value 2",
                        "parameter add --name A3 --value 3", "parameter add --name A4 --value 4"},
             .freezeAt = "fetch 2 in",
             .occurrence = 2,
             .line = "parameter list-all",
             .words = OperationCancelledText,
             .next = {{"connect " + login, "Connected to"}}},
            // The statement waits on another session's lock; the cancel ends
            // it, and the driver's rollback to its savepoint meets the
            // frozen server.
            {.name = "the driver's rollback after a statement the cancel ended",
             .lock = L"LOCK TABLE dbo.vq_dbc_connect IN ACCESS EXCLUSIVE MODE",
             .freezeAt = "ROLLBACK TO",
             .line = "connection add --name Locked " + Database,
             .words = OperationCancelledText,
             .holds = [](FrozenRepository& r) { EXPECT_EQ(r.Count(L"vq_obj_object", L"oo_name = 'Locked'"), L"0"); }},
            {.name = "the commit",
             .freezeAt = "COMMIT",
             .line = "connection add --name Committed " + Database,
             .words = CancelledWhileCommittingText},
            // Refused, its transaction rolled back as the server stops.
            {.name = "the rollback",
             .before = {"connection add --name Twice " + Database},
             .freezeAt = "ROLLBACK",
             .line = "connection add --name Twice " + Database,
             .words = "An object already exists named",
             .holds = [](FrozenRepository& r) { EXPECT_EQ(r.Count(L"vq_obj_object", L"oo_name = 'Twice'"), L"1"); }},
            {.name = "the connect",
             .line = "reconnect",
             .words = OperationCancelledText,
             .next = {{"reconnect", "Connected to"}}},
        };
        KelCommandTest::TypedSession session(SessionArguments(architecture),
                                             {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
        ASSERT_TRUE(session.WaitFor(Prompt, 60'000)) << session.Seen();
        for (const Row& row : rows) {
            EXPECT_LT(RunRow(repository, session, row), std::chrono::milliseconds(2500)) << row.name;
            if (HasFailure())
                break;
        }
        session.CloseInput();
        EXPECT_EQ(session.WaitForEnd(30'000), 0) << session.Seen();
    }
}

// A commit or a rollback let go at the prompt, or in a batch run from it:
// the lines after it run on a connection made again, never failing as
// cancelled, on both architectures.
TEST(FrozenServerStandProgram, TheLinesAfterACommitOrRollbackLetGoRunOnANewConnection)
{
    for (const char* architecture : {"64", "32"}) {
        SCOPED_TRACE(std::string("architecture ") + architecture);
        FrozenRepository repository;
        KelCommandTest::BatchFolder folder;
        const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
        const auto batch = [&](const std::string& name, const std::vector<std::string>& lines) {
            std::string commands;
            for (const std::string& line : lines) {
                std::string quoted;
                for (const char c : line)
                    quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
                commands += (commands.empty() ? "\"" : ", \"") + quoted + "\"";
            }
            return "batch execute -f " +
                   folder.Write(name, "{\"Metadata Repository\": {\"meta-dsn\": \"" +
                                          std::string(FrozenRepository::Dsn) + "\", \"meta-dsn-arch\": \"" +
                                          architecture + "\", \"meta-user-name\": \"" +
                                          Orvalin::Utf16ToUtf8(stand.user) + "\", \"meta-password\": \"" +
                                          Orvalin::Utf16ToUtf8(stand.password) +
                                          "\"}, \"Common Options\": {\"exit-on-error\": false}, \"Commands\": [" +
                                          commands + "]}");
        };
        int count = 0;
        const auto next = [&] {
            const std::string name = "After" + std::to_string(++count);
            return std::vector<std::pair<std::string, std::string>>{
                {"connection list-all", "Listing all connections succeeded"},
                {"parameter add --name " + name + " --value 1", "\"=\"1\" was added to"}};
        };
        const Row rows[] = {
            {.name = "a commit at the prompt",
             .freezeAt = "COMMIT",
             .line = "connection add --name PromptCommitted " + Database,
             .signal = SIGINT,
             .words = CancelledWhileCommittingText,
             .next = next()},
            {.name = "a commit in a batch",
             .freezeAt = "COMMIT",
             .line = batch("commit.json", {"connection add --name BatchCommitted " + Database}),
             .words = CancelledWhileCommittingText,
             .next = next()},
            {.name = "a rollback at the prompt",
             .before = {"connection add --name PromptTwice " + Database},
             .freezeAt = "ROLLBACK",
             .line = "connection add --name PromptTwice " + Database,
             .words = "An object already exists named",
             .next = next()},
            {.name = "a rollback in a batch",
             .freezeAt = "ROLLBACK",
             .line = batch("rollback.json", {"connection add --name BatchTwice " + Database,
                                             "connection add --name BatchTwice " + Database}),
             .signal = SIGTERM,
             .words = "An object already exists named",
             .next = next()},
        };
        KelCommandTest::TypedSession session(SessionArguments(architecture),
                                             {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
        ASSERT_TRUE(session.WaitFor(Prompt, 60'000)) << session.Seen();
        for (const Row& row : rows) {
            RunRow(repository, session, row);
            if (HasFailure())
                break;
        }
        session.CloseInput();
        EXPECT_EQ(session.WaitForEnd(30'000), 0) << session.Seen();
    }
}

}  // namespace
