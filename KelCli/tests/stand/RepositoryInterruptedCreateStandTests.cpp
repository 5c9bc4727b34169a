// "repository create" stopped part-way in each RDBMS form, as a user would
// stop it: the program killed while it makes the tables, cancelled in an
// interactive session while it writes the connections, its database session
// ended by the server while it writes the function sets, and killed again
// while it writes the settings row. After each stop the commands that look at
// a repository do not take the remains for one, and a last "repository
// create" leaves the same tables, views, sequences, procedures and row counts
// as a creation that was never stopped, and validates with nothing to do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"

namespace {

using KelCommandTest::HumanField;
using KelCommandTest::StandDescription;
using Orvalin::Dao::Testing::StandForm;
using Orvalin::Stand::OdbcConnection;
using testing::HasSubstr;
using testing::Not;

// Generous: the stand shares the machine with whatever else runs.
constexpr auto InterruptWait = KelTest::Patience;
constexpr const char* InterruptPrompt = "\nKelCli>";

std::wstring InterruptSchema(const StandForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    if (form.dsn == Orvalin::Stand::kOracleDsn)
        return stand.user;
    return form.teradata ? stand.teradataDatabase : L"dbo";
}

OdbcConnection InterruptPostgres()
{
    const auto& stand = Orvalin::Stand::Stand();
    return OdbcConnection(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
}

// Waits until the condition holds; false when it never did.
bool InterruptWaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + InterruptWait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Everything a creation leaves in the form's schema: each table and view
// with its row count, each sequence, and the procedures of the database.
std::map<std::string, std::string> RepositorySnapshot(const StandForm& form)
{
    OdbcConnection db = InterruptPostgres();
    const std::wstring schema = InterruptSchema(form);
    std::map<std::string, std::string> snapshot;
    for (const auto& row : db.Query(L"SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                    L"c.relnamespace WHERE n.nspname = '" +
                                    schema + L"' AND c.relkind IN ('r', 'v', 'S')")) {
        const std::wstring name = *row[0];
        std::string value = Orvalin::Utf16ToUtf8(*row[1]);
        if (value != "S")
            value += " " + Orvalin::Utf16ToUtf8(*db.Scalar(L"SELECT COUNT(*) FROM " + schema + L"." + name));
        snapshot[Orvalin::Utf16ToUtf8(name)] = value;
    }
    for (const auto& row : db.Query(L"SELECT lower(schema_name || '.' || name), kind FROM public.kel_stand_routine"))
        snapshot["routine " + Orvalin::Utf16ToUtf8(*row[0])] = Orvalin::Utf16ToUtf8(*row[1]);
    return snapshot;
}

std::vector<std::string> InterruptCreateArguments(const StandForm& form)
{
    std::vector<std::string> arguments{"repository", "create"};
    for (auto& option : KelCommandTest::StandLogin(form))
        arguments.push_back(std::move(option));
    return arguments;
}

// A lock on one repository table, taken once the running creation has made
// that table anew, so that the creation waits when it comes to write it.
class CreationTableLock {
public:
    CreationTableLock(const StandForm& form, const std::wstring& table)
        : m_db(InterruptPostgres()), m_name(InterruptSchema(form) + L"." + table)
    {
        m_before = Oid();
        for (const auto& row : m_db.Query(L"SELECT pid FROM pg_stat_activity WHERE datname = current_database()"))
            m_sessionsBefore += L", " + *row[0];
    }

    // Waits for the table to be made anew, locks it and waits until the
    // creation stands still on the lock.
    void HoldOnceMade()
    {
        ASSERT_TRUE(InterruptWaitUntil([&] {
            const auto oid = Oid();
            return oid && oid != m_before;
        })) << Orvalin::Utf16ToUtf8(m_name)
            << " was not made";
        ASSERT_EQ(SQLSetConnectAttrW(m_db.Handle(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0),
                  SQL_SUCCESS);
        m_db.Execute(L"LOCK TABLE " + m_name + L" IN ACCESS EXCLUSIVE MODE");
        m_pid = *m_db.Scalar(L"SELECT pg_backend_pid()");
        ASSERT_TRUE(InterruptWaitUntil([&] {
            return m_db.Scalar(
                       L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                       L"wait_event_type = 'Lock'") != L"0";
        })) << "the creation never came to "
            << Orvalin::Utf16ToUtf8(m_name);
    }

    // Ends the database sessions begun since the lock was made: the
    // program's.
    void TerminateOthers()
    {
        OdbcConnection db = InterruptPostgres();
        db.Query(
            L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
            L"backend_type = 'client backend' AND pid NOT IN (pg_backend_pid()" +
            (m_pid.empty() ? std::wstring() : L", " + m_pid) + m_sessionsBefore + L")");
    }

    void Release() { SQLEndTran(SQL_HANDLE_DBC, m_db.Handle(), SQL_ROLLBACK); }

    ~CreationTableLock() { Release(); }

private:
    std::optional<std::wstring> Oid() const
    {
        return m_db.Scalar(L"SELECT CAST(to_regclass('" + m_name + L"') AS oid)");
    }

    OdbcConnection m_db;
    std::wstring m_name;
    std::optional<std::wstring> m_before;
    std::wstring m_sessionsBefore;
    std::wstring m_pid;
};

// The lines a user would try next; none may take the remains for a
// repository.
void ExpectNoRepositoryFound(const StandForm& form, bool marked)
{
    const std::string out = KelCommandTest::RunBatchOnStand(
        form, {"repository exists", "repository validate", "repository upgrade", "connection list-all"});
    const std::string unfinished = "The metadata repository at the DSN " + StandDescription(form) +
                                   " is unfinished: its creation did not complete. Run \"repository create\" to "
                                   "finish it.";
    EXPECT_THAT(out, Not(HasSubstr(HumanField("Exists", "true"))));
    EXPECT_THAT(out, Not(HasSubstr("Validating an existing metadata repository succeeded")));
    EXPECT_THAT(out, Not(HasSubstr("Successfully upgraded")));
    EXPECT_THAT(out, Not(HasSubstr("Listing")));
    if (marked) {
        std::size_t count = 0;
        for (auto at = out.find(unfinished); at != std::string::npos; at = out.find(unfinished, at + 1))
            ++count;
        EXPECT_EQ(count, 4u) << out;
    } else {
        EXPECT_THAT(out, HasSubstr(HumanField("Exists", "false")));
        EXPECT_THAT(out, HasSubstr("No metadata repository exists at the DSN " + StandDescription(form)));
    }
}

void InterruptCreateAtSeveralPoints(const StandForm& form, bool cancelLeavesATable)
{
    // What a creation that was never stopped leaves.
    std::map<std::string, std::string> fresh;
    {
        Orvalin::Stand::CreatedRepository created(form.dsn);
        fresh = RepositorySnapshot(form);
    }
    ASSERT_EQ(fresh.count("vq_meta_unfinished"), 0u);
    Orvalin::Stand::EmptyDatabase empty;
    const std::wstring schema = InterruptSchema(form);

    {
        SCOPED_TRACE("killed while making the tables");
        KelCommandTest::TypedSession create(InterruptCreateArguments(form));
        OdbcConnection db = InterruptPostgres();
        ASSERT_TRUE(InterruptWaitUntil([&] {
            return std::stoi(*db.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE schemaname = '" + schema + L"'")) >= 20;
        }));
        // Leaving the scope kills the program.
    }
    ExpectNoRepositoryFound(form, true);

    {
        SCOPED_TRACE("cancelled in an interactive session while writing the connections");
        KelCommandTest::TypedSession session(KelCommandTest::InteractiveOnStand(form));
        ASSERT_TRUE(session.WaitFor(InterruptPrompt)) << session.Seen();
        CreationTableLock lock(form, L"vq_dbc_connect");
        session.Type("repository create");
        lock.HoldOnceMade();
        // A view of the user's own on a repository table keeps that table.
        OdbcConnection db = InterruptPostgres();
        if (cancelLeavesATable)
            db.Execute(L"CREATE VIEW " + schema + L".kel_own_view AS SELECT * FROM " + schema + L".vq_obj_type");
        // Input is read in order: the refusal of the second line shows that
        // the cancel before it has been taken.
        session.Type("cancel");
        session.Type("exists");
        ASSERT_TRUE(session.WaitFor("A command is active. Only \"cancel\" is accepted.")) << session.Seen();
        // The creation looks at the flag once that long has passed since its
        // last look, which came before it stood still.
        std::this_thread::sleep_for(std::chrono::nanoseconds(Orvalin::CancellationLookIntervalNs) +
                                    std::chrono::milliseconds(50));
        lock.Release();
        const std::string taken = cancelLeavesATable ? "Operation has been cancelled. The creation was taken back as "
                                                       "far as it could be: 1 object is left (vq_obj_type). It "
                                                       "stays marked as unfinished: run \"repository create\" again "
                                                       "to finish it."
                                                     : "Operation has been cancelled. Everything the creation had "
                                                       "made was removed.";
        EXPECT_TRUE(session.WaitFor(taken)) << session.Seen();
        EXPECT_TRUE(session.WaitFor(InterruptPrompt)) << session.Seen();
        session.Type("exit");
        EXPECT_EQ(session.WaitForEnd(), 0);
        ExpectNoRepositoryFound(form, cancelLeavesATable);
        if (cancelLeavesATable)
            db.Execute(L"DROP VIEW " + schema + L".kel_own_view");
    }

    {
        SCOPED_TRACE("its database session ended while writing the function sets");
        CreationTableLock lock(form, L"vq_meta_db_functions");
        KelCommandTest::TypedSession create(InterruptCreateArguments(form));
        lock.HoldOnceMade();
        lock.TerminateOthers();
        lock.Release();
        EXPECT_EQ(create.WaitForEnd(), 0);
        EXPECT_THAT(create.Seen(), HasSubstr("Nothing the creation had made could be removed"));
        EXPECT_THAT(create.Seen(), HasSubstr("It stays marked as unfinished: run \"repository create\" again to "
                                             "finish it."));
    }
    ExpectNoRepositoryFound(form, true);

    {
        SCOPED_TRACE("killed while writing the settings row");
        CreationTableLock lock(form, L"vq_meta");
        std::optional<KelCommandTest::TypedSession> create(std::in_place, InterruptCreateArguments(form));
        lock.HoldOnceMade();
        create.reset();
        // The server would go on with the statement of a client gone.
        lock.TerminateOthers();
    }
    ExpectNoRepositoryFound(form, true);

    SCOPED_TRACE("created at last");
    const std::string out = KelCommandTest::RunBatchOnStand(form, {"repository create", "repository validate"});
    EXPECT_THAT(out, HasSubstr("Successfully created a new metadata repository at the DSN " + StandDescription(form)));
    EXPECT_THAT(out, HasSubstr(HumanField("Result", "UpToDate")));
    EXPECT_THAT(out, HasSubstr(HumanField("Drop Table Joins", "false")));
    EXPECT_THAT(out, HasSubstr("Validating an existing metadata repository succeeded"));
    EXPECT_EQ(RepositorySnapshot(form), fresh);
}

// The refusal of a creation that finds another running.
std::string AnotherCreationText(const StandForm& form)
{
    return "A metadata repository is being created at the DSN " + StandDescription(form) +
           " by another \"repository create\": this one stops and leaves that creation's work alone. Run it again "
           "once the other has ended.";
}

// A second creation while the first stands still: refused within two
// minutes (one that waits for the first's locks is ended then).
KelTest::ProgramResult SecondCreation(const StandForm& form)
{
    KelTest::ProgramRun run;
    run.arguments = InterruptCreateArguments(form);
    run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
    run.timeoutMs = 120 * 1000;
    return KelTest::RunProgram(run);
}

// Two creations on one empty database: the second, started while the first
// runs, is refused at once in the program's words and the first ends whole;
// two started at one instant end with one repository and one such refusal.
void SecondCreationIsRefused(const StandForm& form)
{
    std::map<std::string, std::string> fresh;
    {
        Orvalin::Stand::CreatedRepository created(form.dsn);
        fresh = RepositorySnapshot(form);
    }
    {
        SCOPED_TRACE("the second started while the first makes its tables");
        Orvalin::Stand::EmptyDatabase empty;
        CreationTableLock lock(form, L"vq_obj_object");
        KelCommandTest::TypedSession first(InterruptCreateArguments(form));
        lock.HoldOnceMade();
        const KelTest::ProgramResult second = SecondCreation(form);
        EXPECT_THAT(second.out + second.err, HasSubstr(AnotherCreationText(form)));
        EXPECT_THAT(second.out + second.err, Not(HasSubstr("[State=")));
        lock.Release();
        EXPECT_EQ(first.WaitForEnd(), 0);
        EXPECT_THAT(first.Seen(), HasSubstr("Successfully created a new metadata repository"));
        EXPECT_EQ(RepositorySnapshot(form), fresh);
    }
    SCOPED_TRACE("two started at one instant");
    Orvalin::Stand::EmptyDatabase empty;
    KelCommandTest::TypedSession one(InterruptCreateArguments(form));
    KelCommandTest::TypedSession other(InterruptCreateArguments(form));
    one.WaitForEnd();
    other.WaitForEnd();
    int created = 0;
    int refused = 0;
    for (const std::string& seen : {one.Seen(), other.Seen()}) {
        created += seen.find("Successfully created a new metadata repository") != std::string::npos;
        refused += seen.find(AnotherCreationText(form)) != std::string::npos;
        EXPECT_THAT(seen, Not(HasSubstr("[State=")));
    }
    EXPECT_EQ(created, 1) << one.Seen() << "\n---\n" << other.Seen();
    EXPECT_EQ(refused, 1) << one.Seen() << "\n---\n" << other.Seen();
    EXPECT_EQ(RepositorySnapshot(form), fresh);
}

// Two creations on one empty database, one of them killed at moments of its
// run while the other runs: the database is whole at the end, or marked
// unfinished and refused by every command, never tables without the mark.
void OneOfTwoCreationsKilled(const StandForm& form)
{
    std::map<std::string, std::string> fresh;
    {
        Orvalin::Stand::CreatedRepository created(form.dsn);
        fresh = RepositorySnapshot(form);
    }
    Orvalin::Stand::EmptyDatabase empty;
    const std::wstring schema = InterruptSchema(form);
    // The first held on the table (none: let run until it has made 20
    // tables), the second started and refused meanwhile, then the first
    // killed.
    const auto killed = [&](const wchar_t* table, const char* moment) {
        SCOPED_TRACE(std::string("the first killed ") + moment + ", the second started meanwhile");
        CreationTableLock lock(form, table ? table : L"vq_meta");
        std::optional<KelCommandTest::TypedSession> first(std::in_place, InterruptCreateArguments(form));
        if (table) {
            lock.HoldOnceMade();
        } else {
            OdbcConnection db = InterruptPostgres();
            ASSERT_TRUE(InterruptWaitUntil([&] {
                return std::stoi(*db.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE schemaname = '" + schema + L"'")) >=
                       20;
            }));
        }
        const KelTest::ProgramResult second = SecondCreation(form);
        EXPECT_THAT(second.out + second.err, HasSubstr(AnotherCreationText(form)));
        first.reset();
        // The server would go on with the statement of a client gone.
        lock.TerminateOthers();
    };
    killed(nullptr, "while it makes the tables");
    ExpectNoRepositoryFound(form, true);
    killed(L"vq_obj_object", "while it writes the default rows");
    ExpectNoRepositoryFound(form, true);
    killed(L"vq_meta_db_functions", "while it writes the function sets");
    ExpectNoRepositoryFound(form, true);

    SCOPED_TRACE("the second killed at moments of its run while the first writes its rows");
    CreationTableLock lock(form, L"vq_tem_header");
    KelCommandTest::TypedSession first(InterruptCreateArguments(form));
    lock.HoldOnceMade();
    for (const int ms : {0, 30, 100, 250, 600}) {
        KelCommandTest::TypedSession second(InterruptCreateArguments(form));
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        second.Signal(SIGKILL);
        second.WaitForEnd();
    }
    lock.Release();
    EXPECT_EQ(first.WaitForEnd(), 0);
    EXPECT_THAT(first.Seen(), HasSubstr("Successfully created a new metadata repository"));
    EXPECT_EQ(RepositorySnapshot(form), fresh);
}

}  // namespace

TEST(RepositoryCreateRaceStandProgram, TheSecondOfTwoCreationsIsRefusedSqlServer)
{
    SecondCreationIsRefused(Orvalin::Dao::Testing::StandForms()[0]);
}

TEST(RepositoryCreateRaceStandProgram, TheSecondOfTwoCreationsIsRefusedOracle)
{
    SecondCreationIsRefused(Orvalin::Dao::Testing::StandForms()[1]);
}

TEST(RepositoryCreateRaceStandProgram, TheSecondOfTwoCreationsIsRefusedTeradata)
{
    SecondCreationIsRefused(Orvalin::Dao::Testing::StandForms()[2]);
}

TEST(RepositoryCreateRaceStandProgram, OneOfTwoCreationsKilledLeavesItWholeOrMarkedSqlServer)
{
    OneOfTwoCreationsKilled(Orvalin::Dao::Testing::StandForms()[0]);
}

TEST(RepositoryCreateRaceStandProgram, OneOfTwoCreationsKilledLeavesItWholeOrMarkedOracle)
{
    OneOfTwoCreationsKilled(Orvalin::Dao::Testing::StandForms()[1]);
}

TEST(RepositoryCreateRaceStandProgram, OneOfTwoCreationsKilledLeavesItWholeOrMarkedTeradata)
{
    OneOfTwoCreationsKilled(Orvalin::Dao::Testing::StandForms()[2]);
}

TEST(RepositoryInterruptedCreateStand, SqlServer)
{
    InterruptCreateAtSeveralPoints(Orvalin::Dao::Testing::StandForms()[0], true);
}

TEST(RepositoryInterruptedCreateStand, Oracle)
{
    InterruptCreateAtSeveralPoints(Orvalin::Dao::Testing::StandForms()[1], false);
}

TEST(RepositoryInterruptedCreateStand, Teradata)
{
    InterruptCreateAtSeveralPoints(Orvalin::Dao::Testing::StandForms()[2], false);
}
