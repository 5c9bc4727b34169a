// The real program deploys WHSE 4 (twelve tables) onto a PostgreSQL database
// through a ParAccel connection, on a copy of the repository "repository
// create" made, in each RDBMS form, while another session keeps it waiting:
// one Ctrl-C ends the run as a cancel while the other session still holds
// its lock, whether the run waits in its target statement or in a
// repository statement, and every table made on the target has its stamp;
// a run killed outright loses at most the stamps of its last moment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cpprest/json.h>
#include <libxml/parser.h>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/FramedDocuments.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "OdbcClientLib/HeldWrites.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/Patience.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::HasSubstr;
using ::testing::IsSubsetOf;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace fs = std::filesystem;

using KelTest::WaitUntil;

std::vector<std::wstring> Column(const std::vector<Stand::Row>& rows)
{
    std::vector<std::wstring> values;
    for (const Stand::Row& row : rows)
        values.push_back(row.at(0).value_or(L"(null)"));
    return values;
}

std::vector<std::wstring> FactTables(int first, int last)
{
    std::vector<std::wstring> names;
    for (int n = first; n <= last; ++n)
        names.push_back(std::wstring(n < 10 ? L"fact_0" : L"fact_") + std::to_wstring(n));
    return names;
}

// A session of its own that keeps a transaction open until it goes.
class OpenTransaction {
public:
    explicit OpenTransaction(const std::wstring& dsn) : m_connection(dsn, Stand::Stand().user, Stand::Stand().password)
    {
        ::SQLSetConnectAttrW(m_connection.Handle(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        m_backend = m_connection.Scalar(L"SELECT pg_backend_pid()").value_or(L"0");
    }
    ~OpenTransaction() { ::SQLEndTran(SQL_HANDLE_DBC, m_connection.Handle(), SQL_ROLLBACK); }
    OpenTransaction(const OpenTransaction&) = delete;
    OpenTransaction& operator=(const OpenTransaction&) = delete;

    void Execute(const std::wstring& sql) const { m_connection.Execute(sql); }
    // The server's process of the session, which the sessions waiting for it
    // name among those blocking them.
    const std::wstring& Backend() const { return m_backend; }

private:
    Stand::OdbcConnection m_connection;
    std::wstring m_backend;
};

// WHSE 4 on a copy of the created repository of one form, its connection
// "Warehouse" to a PostgreSQL database of its own (schema "sales") of the
// given ODBC architecture, and the program run that deploys it.
class WarehouseDeployment {
public:
    WarehouseDeployment(const StandForm& form, const std::string& targetArchitecture)
        : form(form),
          check(form.dsn, Stand::Stand().user, Stand::Stand().password),
          onTarget(target.Dsn(), Stand::Stand().user, Stand::Stand().password),
          p(form.teradata ? form.database + L"." : L"")
    {
        const auto added = KelCommandTest::RunOnStand(
            form, {"connection", "add", "--name", "Warehouse", "--con-type", "Database", "--odbc-source",
                   Utf16ToUtf8(target.Dsn()), "--odbc-source-arch", targetArchitecture, "--db-type", "ParAccel",
                   "--method", "ODBC", "--extract-user-id", Utf16ToUtf8(Stand::Stand().user), "--extract-pwd",
                   Utf16ToUtf8(Stand::Stand().password)});
        EXPECT_THAT(added.out, HasSubstr("Completed successfully")) << added.out << added.err;
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) SELECT 1, dc_obj_key, "
                      L"'whse_target', 'sales' FROM " +
                      p + L"vq_dbc_connect WHERE dc_name = 'Warehouse'");
        onTarget.Execute(L"CREATE SCHEMA sales");
    }

    // The program's arguments: the repository reached with the given
    // architecture, the output in the given mode (empty: human).
    std::vector<std::string> Arguments(const std::string& repositoryArchitecture, const std::string& outputMode) const
    {
        const fs::path options = fs::path(KelTest::ScratchFolder()) / "whse4_options.xml";
        std::ofstream(options, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application_Load_Options>"
               "<Create_new_Connections>No</Create_new_Connections>"
               "<Use_Existing_Connections>No</Use_Existing_Connections><Map_Targets>No</Map_Targets>"
               "</Application_Load_Options>";
        std::vector<std::string> arguments{
            "deployment",
            "deploy",
            "--app-dir",
            Utf16ToUtf8(Testing::GeneratedApplicationFolder("WHSE_4", Testing::ApplicationFormFolder(form))),
            "--app-number",
            "WHSE",
            "--app-version",
            "4",
            "--def-load-type",
            "hostscript",
            "--options-location",
            "xml",
            "--options-file-name",
            options.string(),
            "--dest-con-name",
            "Warehouse"};
        std::vector<std::string> login = KelCommandTest::StandLogin(form);
        std::replace(login.begin(), login.end(), std::string("64"), repositoryArchitecture);
        arguments.insert(arguments.end(), login.begin(), login.end());
        if (!outputMode.empty())
            arguments.insert(arguments.end(), {"--output-mode", outputMode});
        return arguments;
    }

    // Another session on the target makes the table itself and keeps it
    // uncommitted: the deployment's CREATE TABLE of it waits for that
    // session until it goes.
    std::unique_ptr<OpenTransaction> HoldTable(const std::wstring& table) const
    {
        auto holder = std::make_unique<OpenTransaction>(target.Dsn());
        holder->Execute(L"CREATE TABLE sales." + table + L" (x integer)");
        return holder;
    }

    // Whether a session of the database is waiting for a lock that the
    // holder's session holds: a moment's wait of another session for
    // another lock is not the one looked for.
    static bool Waiting(const Stand::OdbcConnection& database, const OpenTransaction& holder)
    {
        return database.Scalar(L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND " +
                               holder.Backend() + L" = ANY (pg_blocking_pids(pid))") != L"0";
    }

    std::vector<std::wstring> MadeTables() const
    {
        return Column(onTarget.Query(
            L"SELECT table_name FROM information_schema.tables WHERE table_schema = 'sales' ORDER BY table_name"));
    }
    std::vector<std::wstring> StampedTables() const
    {
        return Column(check.Query(L"SELECT ft_table_name FROM " + p +
                                  L"vq_fact_tab WHERE ft_dbcreated_dt IS NOT NULL ORDER BY ft_table_name"));
    }
    std::wstring Status() const
    {
        return check.Scalar(L"SELECT ap_status FROM " + p + L"vq_app WHERE ap_identifier = 'WHSE'").value_or(L"");
    }

    const StandForm& form;
    Stand::CreatedRepository created{form.dsn};
    Stand::OdbcConnection check;
    Stand::PostgresTarget target;
    Stand::OdbcConnection onTarget;
    const std::wstring p;
};

// A folder of its own for the program's data, where its log goes.
fs::path DataFolder()
{
    const fs::path folder = fs::path(KelTest::ScratchFolder()) / "interrupt_data";
    fs::remove_all(folder);
    return folder;
}

// The framed documents of a run in JSON or XML mode parse.
void ExpectWellFormed(const std::string& out, const std::string& mode)
{
    std::string unframed;
    const std::vector<KelTest::Document> documents = KelTest::SplitDocuments(out, unframed);
    EXPECT_GE(documents.size(), 2u) << out;
    for (const KelTest::Document& document : documents) {
        if (mode == "json") {
            EXPECT_NO_THROW(web::json::value::parse(document.body)) << document.body;
            continue;
        }
        xmlDoc* parsed = xmlReadMemory(document.body.data(), static_cast<int>(document.body.size()), "out.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        EXPECT_NE(parsed, nullptr) << document.body;
        xmlFreeDoc(parsed);
    }
}

// What a run that one SIGINT ended must show: the cancel, as the command's
// own ending, and no statement the cancel ended as a failure, in its output
// or in its log.
void ExpectCancelled(KelCommandTest::TypedSession& session, const std::string& mode, const fs::path& dataFolder)
{
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    const std::string& out = session.Seen();
    EXPECT_THAT(out, HasSubstr("Operation has been cancelled"));
    EXPECT_THAT(out, Not(HasSubstr("Deploying the application succeeded")));
    EXPECT_THAT(out, Not(HasSubstr("statements failed")));
    EXPECT_THAT(out, Not(HasSubstr("could not be created")));
    EXPECT_THAT(out, Not(HasSubstr("canceling statement")));
    EXPECT_EQ(KelCommandTest::ProgramLogText(dataFolder).find("canceling statement"), std::string::npos)
        << "reported as failed in the log";
    if (!mode.empty())
        ExpectWellFormed(out, mode);
}

// Each form with one target architecture and one output mode: both back ends
// and every mode are met.
struct FormCase {
    std::string architecture;
    std::string outputMode;
};
FormCase CaseOf(std::size_t formIndex)
{
    static const FormCase cases[] = {{"32", "json"}, {"64", "xml"}, {"32", ""}};
    return cases[formIndex % 3];
}

TEST(DeploymentInterruptStand, OneInterruptEndsARunWaitingInItsTargetStatement)
{
    const auto forms = Dao::Testing::StandForms();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const StandForm& form = forms[i];
        const FormCase c = CaseOf(i);
        SCOPED_TRACE(form.name + " target architecture " + c.architecture);
        WarehouseDeployment run(form, c.architecture);
        const auto held = run.HoldTable(L"fact_08");
        const fs::path data = DataFolder();
        KelCommandTest::TypedSession session(run.Arguments("64", c.outputMode), {{"KEL_PROGRAM_DATA", data.string()}});
        ASSERT_TRUE(
            WaitUntil([&] { return session.HasEnded() || WarehouseDeployment::Waiting(run.onTarget, *held); }) &&
            !session.HasEnded())
            << session.StopForReport();
        session.Signal(SIGINT);
        // The other session holds the table until the run has ended.
        ExpectCancelled(session, c.outputMode, data);
        EXPECT_EQ(run.Status(), L"Partial Install");
        EXPECT_EQ(run.MadeTables(), FactTables(1, 7));
        EXPECT_THAT(run.StampedTables(), IsSupersetOf(run.MadeTables()));
    }
}

TEST(DeploymentInterruptStand, OneInterruptEndsARunWaitingInARepositoryStatement)
{
    const auto forms = Dao::Testing::StandForms();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const StandForm& form = forms[i];
        const FormCase c = CaseOf(i);
        SCOPED_TRACE(form.name + " repository architecture " + c.architecture);
        WarehouseDeployment run(form, "32");
        // The run waits at a table until the application's record, which it
        // writes once more at its end, is held too.
        auto table = run.HoldTable(L"fact_08");
        const fs::path data = DataFolder();
        KelCommandTest::TypedSession session(run.Arguments(c.architecture, c.outputMode),
                                             {{"KEL_PROGRAM_DATA", data.string()}});
        ASSERT_TRUE(
            WaitUntil([&] { return session.HasEnded() || WarehouseDeployment::Waiting(run.onTarget, *table); }) &&
            !session.HasEnded())
            << session.StopForReport();
        OpenTransaction record(form.dsn);
        record.Execute(L"SELECT ap_status FROM " + run.p + L"vq_app WHERE ap_identifier = 'WHSE' FOR UPDATE");
        table.reset();
        ASSERT_TRUE(WaitUntil([&] { return session.HasEnded() || WarehouseDeployment::Waiting(run.check, record); }) &&
                    !session.HasEnded())
            << session.StopForReport();
        session.Signal(SIGINT);
        ExpectCancelled(session, c.outputMode, data);
        EXPECT_EQ(run.Status(), L"Partial Install");
        EXPECT_EQ(run.MadeTables(), FactTables(1, 12));
        EXPECT_EQ(run.StampedTables(), run.MadeTables());
    }
}

// The stamps held back go once the first has waited its longest, even when
// the run spent that time waiting: killed outright at the next table it
// waits for, the run loses only the stamp of the table made since.
TEST(DeploymentInterruptStand, ARunKilledOutrightLosesNoStampThatWaitedItsLongest)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseDeployment run(form, "32");
        auto first = run.HoldTable(L"fact_04");
        const auto next = run.HoldTable(L"fact_05");
        KelCommandTest::TypedSession session(run.Arguments("64", ""));
        ASSERT_TRUE(
            WaitUntil([&] { return session.HasEnded() || WarehouseDeployment::Waiting(run.onTarget, *first); }) &&
            !session.HasEnded())
            << session.StopForReport();
        std::this_thread::sleep_for(VqOdbc::WriteHolder::MostWait + std::chrono::milliseconds(100));
        first.reset();
        ASSERT_TRUE(WaitUntil([&] {
                        if (session.HasEnded())
                            return true;
                        const auto made = run.MadeTables();
                        return std::find(made.begin(), made.end(), L"fact_04") != made.end() &&
                               WarehouseDeployment::Waiting(run.onTarget, *next);
                    }) &&
                    !session.HasEnded())
            << session.StopForReport();
        session.Signal(SIGKILL);
        session.WaitForEnd();
        EXPECT_EQ(session.TermSignal(), SIGKILL);
        EXPECT_EQ(run.MadeTables(), FactTables(1, 4));
        std::vector<std::wstring> unstamped;
        const auto stamped = run.StampedTables();
        for (const std::wstring& table : run.MadeTables())
            if (std::find(stamped.begin(), stamped.end(), table) == stamped.end())
                unstamped.push_back(table);
        EXPECT_THAT(unstamped, IsSubsetOf({std::wstring(L"fact_04")})) << session.Seen();
    }
}

// A run killed outright while it makes a table that another session keeps
// waiting: the table's creation goes on in the target once that session lets
// go, and the table stands without a stamp; so do the tables made just
// before it whose stamps the run still held back. The next deployment finds
// them standing where the repository places them, and stamps them: no table
// that stands on the target is left without its stamp.
TEST(DeploymentInterruptStand, TheStampsAKilledRunLostComeBackWithTheNextDeployment)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseDeployment run(form, "32");
        auto held = run.HoldTable(L"fact_04");
        KelCommandTest::TypedSession killed(run.Arguments("64", ""));
        ASSERT_TRUE(WaitUntil([&] { return killed.HasEnded() || WarehouseDeployment::Waiting(run.onTarget, *held); }) &&
                    !killed.HasEnded())
            << killed.StopForReport();
        killed.Signal(SIGKILL);
        killed.WaitForEnd();
        EXPECT_EQ(killed.TermSignal(), SIGKILL);
        held.reset();
        ASSERT_TRUE(WaitUntil([&] { return run.MadeTables() == FactTables(1, 4); })) << "the creation went on";
        std::vector<std::wstring> unstamped;
        const auto stamped = run.StampedTables();
        for (const std::wstring& table : run.MadeTables())
            if (std::find(stamped.begin(), stamped.end(), table) == stamped.end())
                unstamped.push_back(table);
        EXPECT_THAT(unstamped, ::testing::Contains(L"fact_04"));

        KelCommandTest::TypedSession next(run.Arguments("64", ""));
        EXPECT_EQ(next.WaitForEnd(), 0) << next.Seen();
        EXPECT_THAT(next.Seen(), HasSubstr("Deploying the application succeeded")) << next.Seen();
        EXPECT_THAT(next.Seen(), HasSubstr("The table sales.fact_01 already exists."));
        EXPECT_EQ(run.MadeTables(), FactTables(1, 12));
        EXPECT_EQ(run.StampedTables(), run.MadeTables());
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
