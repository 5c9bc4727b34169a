// What the repository refuses, said in the program's words by the real
// program on the test stand, in each RDBMS form: a write that another
// writer's row of the same key stopped (the test holds the table so that
// reads pass and writes wait, writes the same key itself while the command
// waits at its write, and lets it go), a definition added twice, a database
// that holds no repository, and a repository that holds no version. None of
// them shows the driver's text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* Prompt = "\nKelCli>";

// The schema the form's repository tables are in, as PostgreSQL names it.
std::wstring FormSchema(const StandForm& form)
{
    const auto& stand = Stand::Stand();
    if (form.dsn == Stand::kOracleDsn)
        return stand.user;
    return form.teradata ? stand.teradataDatabase : L"dbo";
}

Stand::OdbcConnection Postgres()
{
    const auto& stand = Stand::Stand();
    return Stand::OdbcConnection(Stand::kPostgresDsn, stand.user, stand.password);
}

// The number of the test's own database's sessions that wait for a lock.
int WaitingSessions(const Stand::OdbcConnection& db)
{
    return std::stoi(Utf16ToUtf8(*db.Scalar(
        L"SELECT COUNT(DISTINCT pid) FROM pg_locks WHERE NOT granted AND database = (SELECT oid FROM pg_database "
        L"WHERE datname = current_database())")));
}

// One refusal: the line typed, the table held and the row another writer
// writes while the line waits at its write (none: the line runs alone), and
// what the program says.
struct Refusal {
    const char* what;
    std::string line;
    const wchar_t* heldTable;
    // The other writer's statement; "$" stands for the form's schema.
    std::wstring otherWriter;
    std::string answer;
    // Where the command's turn of names locks the held table (Oracle and
    // Teradata: NameTurn.h), it waits at the turn, and then finds the other
    // writer's row by the look-up it makes in the turn: its answer there.
    std::string answerInTurn = {};
};

std::wstring InSchema(const std::wstring& sql, const std::wstring& schema)
{
    std::wstring out;
    for (const wchar_t c : sql) {
        if (c == L'$')
            out += schema + L".";
        else
            out += c;
    }
    return out;
}

// Types the line; with a held table, holds it until the line waits at its
// write, writes the other row and lets the line go. What the line answered.
std::string Refused(KelCommandTest::TypedSession& session, const Refusal& refusal, const StandForm& form)
{
    const std::size_t from = session.Seen().size();
    if (refusal.heldTable == nullptr) {
        session.Type(refusal.line);
        EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen();
        return session.Since(from);
    }
    const std::wstring schema = FormSchema(form);
    Stand::OdbcConnection barrier = Postgres();
    Stand::OdbcConnection check = Postgres();
    EXPECT_EQ(SQLSetConnectAttrW(barrier.Handle(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0),
              SQL_SUCCESS);
    // Reads pass a table held in share mode; writes wait.
    barrier.Execute(L"LOCK TABLE " + schema + L"." + refusal.heldTable + L" IN SHARE MODE");
    session.Type(refusal.line);
    const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
    while (WaitingSessions(check) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(WaitingSessions(check), 1) << "the line never waited at its turn or its write";
    barrier.Execute(InSchema(refusal.otherWriter, schema));
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, barrier.Handle(), SQL_COMMIT), SQL_SUCCESS);
    EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    return session.Since(from);
}

TEST(RefusalInWordsStandProgram, CollisionsAndARepositoryMissingOrUnreadable)
{
    const auto& info = Stand::Stand();
    const std::string raw[] = {"State=", "duplicate key", "does not exist", "Expected meta"};
    const auto inWords = [&](const std::string& answer, const std::string& expected) {
        EXPECT_THAT(answer, HasSubstr(expected));
        for (const std::string& text : raw)
            EXPECT_THAT(answer, Not(HasSubstr(text)));
    };
    const std::string race = " already exists: another user wrote it at the same time, and this ";
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        const std::string repo = KelCommandTest::StandDescription(form);
        {
            Stand::CreatedRepository created(form.dsn);
            const std::wstring p = form.teradata ? form.database + L"." : L"";
            Stand::OdbcConnection stand(form.dsn, info.user, info.password);
            stand.Execute(L"INSERT INTO " + p +
                          L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900000, 'Customer', 6)");
            KelCommandTest::BatchFolder folder;
            const std::string definitions = (folder.path / "defs.json").string();
            KelCommandTest::TypedSession session(KelCommandTest::InteractiveOnStand(form));
            ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
            for (const std::string& line :
                 {"ext-prop-definition generate-file -f " + definitions, "ext-prop-definition add -f " + definitions,
                  std::string("parameter add -n Old")}) {
                session.Type(line);
                ASSERT_TRUE(session.WaitFor("Completed successfully.") && session.WaitFor(Prompt)) << session.Seen();
            }
            const Refusal refusals[] = {
                {"two adds of one name", "parameter add -n Twin", L"dss_parameter",
                 L"INSERT INTO $dss_parameter (dss_parameter_name) VALUES ('Twin')",
                 "\"Twin\"" + race + "\"parameter add\" was refused.", "A parameter already exists named \"Twin\""},
                {"a rename beside an add", "parameter rename --old-name Old --new-name Taken", L"dss_parameter",
                 L"INSERT INTO $dss_parameter (dss_parameter_name) VALUES ('Taken')",
                 "\"Taken\"" + race + "\"parameter rename\" was refused.",
                 "A parameter already exists named \"Taken\""},
                {"two first values of one property",
                 "ext-prop-value modify --obj-name Customer --value-name Ilog_Diagram_Threshold --value-data 1",
                 L"vq_ext_prop_value",
                 L"INSERT INTO $vq_ext_prop_value (epv_def_key, epv_obj_key, epv_value) SELECT epd_key, 900000, "
                 L"'2' FROM $vq_ext_prop_def WHERE epd_variable_name = 'Ilog_Diagram_Threshold'",
                 "\"Ilog_Diagram_Threshold\"" + race + "\"ext-prop-value modify\" was refused."},
                {"a definition added again", "ext-prop-definition add -f " + definitions, nullptr, L"",
                 "The extended property definition \"NAS_Computer_Name\" could not be written, so none of the "
                 "file's definitions were: An Extended Property Definition already exists named "
                 "\"NAS_Computer_Name\""},
            };
            for (const Refusal& refusal : refusals) {
                SCOPED_TRACE(refusal.what);
                const bool tableTurn = form.dsn != Stand::kSqlServerDsn && !refusal.answerInTurn.empty();
                inWords(Refused(session, refusal, form), tableTurn ? refusal.answerInTurn : refusal.answer);
            }
            session.Type("exit");
            EXPECT_EQ(session.WaitForEnd(), 0);
            // The winners' rows alone.
            EXPECT_EQ(stand.Scalar(L"SELECT COUNT(*) FROM " + p +
                                   L"dss_parameter WHERE dss_parameter_name IN "
                                   L"('Twin', 'Taken', 'Old')"),
                      L"3");
            EXPECT_EQ(stand.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_ext_prop_def"), L"5");
            EXPECT_EQ(stand.Query(L"SELECT epv_value FROM " + p + L"vq_ext_prop_value WHERE epv_obj_key = 900000"),
                      (std::vector<Stand::Row>{{L"2"}}));
        }
        {
            Stand::EmptyDatabase empty;
            const std::string output = KelCommandTest::RunBatchOnStand(
                form, {"parameter list-all", "parameter add -n X", "connection list-all"});
            SCOPED_TRACE(output);
            const std::string missing = "There is no metadata repository at the DSN " + repo +
                                        ": its tables do not exist. Create one with \"repository create\", or log "
                                        "on to the database that holds it.";
            EXPECT_EQ(KelCommandTest::Occurrences(output, missing), 3u);
            for (const std::string& text : raw)
                EXPECT_THAT(output, Not(HasSubstr(text)));
        }
        {
            Stand::CreatedRepository created(form.dsn);
            const std::wstring p = form.teradata ? form.database + L"." : L"";
            Stand::OdbcConnection stand(form.dsn, info.user, info.password);
            stand.Execute(L"DELETE FROM " + p + L"vq_meta_tables");
            KelCommandTest::BatchFolder folder;
            const std::string application = folder.Write("app.xml", "<?xml version=\"1.0\"?><Application/>");
            const std::string output = KelCommandTest::RunBatchOnStand(
                form, {"deployment deploy --xml-file-name \"" + application + "\" --dest-con-name StandDW"});
            SCOPED_TRACE(output);
            inWords(output,
                    "metadata repository holds no version: its table vq_meta_tables has no row for vq_meta, so "
                    "the repository cannot be read.");
        }
    }
}

// The program's log lines that say why a command of it was cancelled (a
// signal taken, "cancel" typed, its output lost), for a failure to name;
// whole once the program has ended.
std::string CancelNotes()
{
    const char* const data = std::getenv("KEL_PROGRAM_DATA");
    if (data == nullptr)
        return {};
    std::istringstream log(KelCommandTest::ProgramLogText(data));
    std::string notes;
    for (std::string line; std::getline(log, line);)
        if (line.find("cancel") != std::string::npos || line.find("Cancel") != std::string::npos ||
            line.find("received") != std::string::npos)
            notes += line + "\n";
    return "the program's log of cancels:\n" + notes;
}

// Another writer that holds a parameter's row and then waits for the
// command's turn of the parameters' names while the command waits for that
// row: the database ends one of the two to break the deadlock, here the
// command, which says so in its words, naming the name, with nothing of it
// written; the name then reads as the other writer left it. (SQL Server's
// turn is an application lock, which the other writer can wait for; the
// other forms' turn is the table's lock, for which the command waits before
// it holds anything the other could want.)
//
// The database ends the session that looks for the deadlock and finds it,
// and a session looks once, when it has waited deadlock_timeout. So that the
// command is the one ended however late the other writer's wait begins on a
// loaded machine, the command's sessions look after 3 s and the other
// writer's never within the test.
TEST(RefusalInWordsStandProgram, ADeadlockWithAnotherWriterIsSaidInWordsNamingTheName)
{
    const StandForm form = Dao::Testing::StandForms().front();
    Stand::CreatedRepository created(form.dsn);
    {
        Stand::OdbcConnection admin = Postgres();
        admin.Execute(L"ALTER DATABASE " + admin.Scalar(L"SELECT current_database()").value() +
                      L" SET deadlock_timeout = '3s'");
    }
    KelCommandTest::TypedSession session(KelCommandTest::InteractiveOnStand(form));
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    session.Type("parameter add -n Deadlocked --comments before");
    ASSERT_TRUE(session.WaitFor("Completed successfully.") && session.WaitFor(Prompt)) << session.Seen();

    Stand::OdbcConnection other = Postgres();
    Stand::OdbcConnection check = Postgres();
    ASSERT_EQ(SQLSetConnectAttrW(other.Handle(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0),
              SQL_SUCCESS);
    other.Execute(L"SET deadlock_timeout = '10min'");
    other.Execute(
        L"UPDATE dbo.dss_parameter SET dss_parameter_comments = 'other' WHERE dss_parameter_name = "
        L"'Deadlocked'");
    const std::size_t from = session.Seen().size();
    session.Type("parameter modify -n Deadlocked --comments mine");
    // A wait for a row is a wait for its writer's transaction, which
    // pg_locks shows without a database: the sessions of the test's own
    // database that wait for a lock.
    EXPECT_TRUE(KelTest::WaitUntil([&] {
        return check.Scalar(
                   L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                   L"wait_event_type = 'Lock'") == L"1";
    })) << "the command never waited for the row";
    // The command's session, which waits first and alone looks, finds the
    // deadlock and is ended; the other writer then has the turn. Should its
    // wait begin after the command's look, the two would wait on: the other
    // writer gives up after a minute.
    EXPECT_EQ(other.Scalar(L"SELECT public.sp_getapplock('dbo.dss_parameter', 'Exclusive', 'Session', 60000)"), L"0")
        << "the other writer's wait began after the command had looked for a deadlock";
    EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    const std::string answer = session.Since(from);
    EXPECT_THAT(answer, HasSubstr("An error occurred. \"Deadlocked\" was being written by another command at the "
                                  "same time: each waited for the other's rows, and the repository ended this "
                                  "\"parameter modify\" to let the other go on. Run it again to see what stands "
                                  "now."));
    for (const std::string raw : {"State=", "deadlock detected", "40P01"})
        EXPECT_THAT(answer, Not(HasSubstr(raw)));
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, other.Handle(), SQL_COMMIT), SQL_SUCCESS);
    other.Scalar(L"SELECT public.sp_releaseapplock('dbo.dss_parameter', 'Session')");
    const std::size_t shown = session.Seen().size();
    session.Type("parameter show -n Deadlocked");
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    EXPECT_THAT(session.Since(shown), HasSubstr("other"));
    EXPECT_THAT(session.Since(shown), Not(HasSubstr("mine")));
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0);
    // Its log is whole once it has ended.
    if (answer.find("was being written by another command") == std::string::npos)
        ADD_FAILURE() << CancelNotes();
}

}  // namespace
}  // namespace Orvalin::KelCli
