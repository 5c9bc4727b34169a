// Two users who add the same name at the same instant, through the real
// program on the repository test stand: two interactive sessions type the
// same add while the test holds the table the name is looked up in, so that
// both stand at the look-up together, and are let go at once. Each trial
// must end with one row of the name, one session told it was added and the
// other refused by name, as a second add that comes later is: for a
// connection, a target, a procedure, a script and a template.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"

namespace {

using Orvalin::Dao::Testing::StandForm;
using Orvalin::Stand::OdbcConnection;

constexpr const char* RacePrompt = "\nKelCli>";
constexpr int RaceTrials = 20;
// The other forms' locks are seen working on fewer trials.
constexpr int RaceTrialsOtherForms = 2;

std::wstring RaceSchema(const StandForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    if (form.dsn == Orvalin::Stand::kOracleDsn)
        return stand.user;
    return form.teradata ? stand.teradataDatabase : L"dbo";
}

OdbcConnection RacePostgres()
{
    const auto& stand = Orvalin::Stand::Stand();
    return OdbcConnection(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
}

// One command that refuses a name already used: the table its name is
// looked up in and inserted into, the name's column, the command line of
// the name, and what comes before the first trial.
struct NamedAdd {
    const char* what;
    const wchar_t* table;
    const wchar_t* column;
    std::function<std::string(const std::string& name)> line;
    std::vector<std::string> setUp;
};

// The number of the test's own database's sessions that wait for a lock.
int WaitingSessions(OdbcConnection& db)
{
    return std::stoi(Orvalin::Utf16ToUtf8(*db.Scalar(
        L"SELECT COUNT(DISTINCT pid) FROM pg_locks WHERE NOT granted AND database = (SELECT oid FROM pg_database "
        L"WHERE datname = current_database())")));
}

void RaceNamedAdds(const StandForm& form, const NamedAdd& add, int trials)
{
    SCOPED_TRACE(form.name);
    Orvalin::Stand::CreatedRepository created(form.dsn);
    const std::wstring table = RaceSchema(form) + L"." + add.table;
    KelCommandTest::TypedSession first(KelCommandTest::InteractiveOnStand(form));
    KelCommandTest::TypedSession second(KelCommandTest::InteractiveOnStand(form));
    ASSERT_TRUE(first.WaitFor(RacePrompt)) << first.Seen();
    ASSERT_TRUE(second.WaitFor(RacePrompt)) << second.Seen();
    for (const std::string& line : add.setUp) {
        first.Type(line);
        ASSERT_TRUE(first.WaitFor("Completed successfully.") && first.WaitFor(RacePrompt)) << first.Seen();
    }
    OdbcConnection barrier = RacePostgres();
    OdbcConnection check = RacePostgres();
    ASSERT_EQ(SQLSetConnectAttrW(barrier.Handle(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0),
              SQL_SUCCESS);
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string name = "Twin" + std::to_string(trial);
        // Both sessions come to the look-up while the table is held, and are
        // let go together.
        barrier.Execute(L"LOCK TABLE " + table + L" IN ACCESS EXCLUSIVE MODE");
        const std::size_t firstFrom = first.Seen().size();
        const std::size_t secondFrom = second.Seen().size();
        first.Type(add.line(name));
        second.Type(add.line(name));
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        while (WaitingSessions(check) < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool bothWaited = WaitingSessions(check) == 2;
        ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, barrier.Handle(), SQL_ROLLBACK), SQL_SUCCESS);
        ASSERT_TRUE(bothWaited) << "the two sessions never stood at the look-up together";
        ASSERT_TRUE(first.WaitFor(RacePrompt)) << first.Seen();
        ASSERT_TRUE(second.WaitFor(RacePrompt)) << second.Seen();
        const std::string said[] = {first.Since(firstFrom), second.Since(secondFrom)};
        int added = 0;
        int refused = 0;
        for (const std::string& answer : said) {
            if (answer.find("Completed successfully.") != std::string::npos &&
                answer.find("An error occurred.") == std::string::npos)
                ++added;
            else if (answer.find("An error occurred.") != std::string::npos &&
                     answer.find("already exists") != std::string::npos && answer.find(name) != std::string::npos)
                ++refused;
        }
        EXPECT_EQ(added, 1) << said[0] << "\n---\n" << said[1];
        EXPECT_EQ(refused, 1) << said[0] << "\n---\n" << said[1];
        EXPECT_EQ(check.Scalar(L"SELECT COUNT(*) FROM " + table + L" WHERE " + add.column + L" = '" +
                               Orvalin::Utf8ToUtf16(name) + L"'"),
                  L"1");
        if (::testing::Test::HasFailure())
            break;
    }
    first.Type("exit");
    second.Type("exit");
    EXPECT_EQ(first.WaitForEnd(), 0);
    EXPECT_EQ(second.WaitForEnd(), 0);
}

// The routine file every import reads, in the scratch folder.
std::string RoutineFile(KelCommandTest::BatchFolder& folder, const std::string& file, const std::string& text)
{
    return folder.Write(file, text);
}

void RaceInEveryForm(const NamedAdd& add)
{
    const std::vector<StandForm> forms = Orvalin::Dao::Testing::StandForms();
    for (const StandForm& form : forms) {
        RaceNamedAdds(form, add, form.dsn == Orvalin::Stand::kSqlServerDsn ? RaceTrials : RaceTrialsOtherForms);
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(NameRaceStandProgram, TwoIdenticalConnectionAddsLeaveOneConnection)
{
    RaceInEveryForm({"connection",
                     L"vq_obj_object",
                     L"oo_name",
                     [](const std::string& name) {
                         return "connection add --name " + name + " --con-type Windows --work-dir /tmp";
                     },
                     {}});
}

TEST(NameRaceStandProgram, TwoIdenticalTargetAddsLeaveOneTarget)
{
    RaceInEveryForm({"target",
                     L"vq_dbc_target",
                     L"dt_name",
                     [](const std::string& name) { return "target add --con-name Host --name " + name; },
                     {"connection add --name Host --con-type Windows --work-dir /tmp"}});
}

TEST(NameRaceStandProgram, TwoIdenticalProcedureImportsLeaveOneProcedure)
{
    KelCommandTest::BatchFolder folder;
    const std::string file = RoutineFile(folder, "twin.sql", "SELECT 1;\n");
    RaceInEveryForm({"procedure",
                     L"vq_pro_header",
                     L"ph_name",
                     [file](const std::string& name) { return "procedure import-file -f " + file + " -n " + name; },
                     {}});
}

TEST(NameRaceStandProgram, TwoIdenticalScriptImportsLeaveOneScript)
{
    KelCommandTest::BatchFolder folder;
    const std::string file = RoutineFile(folder, "twin.ps1", "Write-Output 1\n");
    RaceInEveryForm({"script",
                     L"vq_scr_header",
                     L"sh_name",
                     [file](const std::string& name) { return "script import-file -f " + file + " -n " + name; },
                     {}});
}

TEST(NameRaceStandProgram, TwoIdenticalTemplateImportsLeaveOneTemplate)
{
    KelCommandTest::BatchFolder folder;
    const std::string file = RoutineFile(folder, "twin.peb", "{# a template #}\n");
    RaceInEveryForm({"template",
                     L"vq_tem_header",
                     L"th_name",
                     [file](const std::string& name) { return "template import-file -f " + file + " -n " + name; },
                     {}});
}

}  // namespace
