// How a deployment by the real program ends when the repository refuses it
// something, on a copy of the repository the program's "repository create"
// made for the run, in each RDBMS form: a stamp of a table (held with
// others) or of an index (sent alone) refused by a trigger, a routine key
// refused, the run's session ended by the server, and an application the
// repository refuses before the run. Each ends "An error occurred. Deploying
// the application failed: ..." with what the run had done, its audit row
// says so, the application record stays a partial install. And each object
// has one outcome: a view that fails its retries, a parameter to delete that
// is not there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "KelCli/tests/stand/WarehouseRun.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using Testing::WarehouseRun;

// The schema that holds the form's repository tables, as plain PostgreSQL
// names it.
std::wstring RepositorySchema(const StandForm& form)
{
    return form.teradata ? form.database : form.name == "Oracle" ? Stand::Stand().user : L"dbo";
}

// A plain PostgreSQL session on the repository's database.
Stand::OdbcConnection PlainSession()
{
    return Stand::OdbcConnection(Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password);
}

// A trigger that refuses an update of the table, in the form's schema, when
// the condition on its row holds.
void RefuseUpdates(const StandForm& form, const std::wstring& table, const std::wstring& condition,
                   const std::wstring& message)
{
    const std::wstring function = RepositorySchema(form) + L".kel_refuse_" + table;
    Stand::OdbcConnection plain = PlainSession();
    plain.Execute(L"CREATE FUNCTION " + function + L"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + condition +
                  L" THEN RAISE EXCEPTION '" + message + L"'; END IF; RETURN NEW; END $$");
    plain.Execute(L"CREATE TRIGGER kel_refuse BEFORE UPDATE ON " + RepositorySchema(form) + L"." + table +
                  L" FOR EACH ROW EXECUTE FUNCTION " + function + L"()");
}

// The result code and message of the newest audit row.
std::wstring LatestAudit(const WarehouseRun& run)
{
    return run.Repository(L"SELECT CAST(kaal_result_code AS varchar(10)) || ' ' || kaal_result_message FROM " + run.p +
                          L"vq_kel_api_audit_log WHERE kaal_key = (SELECT MAX(kaal_key) FROM " + run.p +
                          L"vq_kel_api_audit_log)");
}

// The application of the README (one parameter), made for the repository
// of the letter given (S, O or T), in a folder of the test's own.
std::string ReadmeApplication(const std::string& name, const wchar_t* letter)
{
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Testing::WriteApplicationFile(
        folder / "app_id_SALES_1.vqt",
        {L"SALES", L"1", L"8610", L"Sales", L"A small application", letter, L"8.6.1.0", L"8006001000"});
    for (const char* kind : {"del", "ext", "con"})
        Testing::WriteApplicationFile(folder / ("app_" + std::string(kind) + "_SALES_1.vqt"), {});
    Testing::WriteApplicationFile(folder / "app_obj_SALES_1.vqt", {L"53;1;sales_region"});
    Testing::WriteApplicationFile(
        folder / "app_data_SALES_1.vqt",
        {L"_VQ&SQL_ sales_region_VQ&PARAMETER_INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, "
         L"dss_parameter_value) VALUES ('sales_region', 'North');"});
    return folder.string() + "/";
}

const wchar_t* FormLetter(const StandForm& form)
{
    return form.teradata ? L"T" : form.name == "Oracle" ? L"O" : L"S";
}

std::vector<std::string> DeployReadme(const std::string& folder)
{
    return {"deployment", "deploy", "--app-dir", folder, "--app-number", "SALES", "--app-version", "1"};
}

// Stamps the repository refuses, one held with others (the table's) and one
// sent alone (the index's), and a routine key it refuses: each a failed
// repository statement, counted; a refused stamp named by its statement and
// error. The stamps' run goes on to its end, the routine key's stops there.
TEST(DeploymentOutcomeStandProgram, ARefusedStampOrRoutineKeyFailsTheDeploymentWithItsCount)
{
    struct Refusal {
        const wchar_t* table;
        const wchar_t* condition;
        const wchar_t* message;
    };
    struct Case {
        const char* name;
        std::vector<Refusal> refusals;
        const char* failed;
        bool runsToItsEnd;
    };
    const Case cases[] = {
        {"stamps",
         {{L"vq_fact_tab", L"NEW.ft_dbmodified_dt IS DISTINCT FROM OLD.ft_dbmodified_dt",
           L"stamp of fact_orders refused"},
          {L"vq_index_header", L"NEW.ih_rebuilt IS DISTINCT FROM OLD.ih_rebuilt", L"stamp of fact_orders_ix refused"}},
         "2 repository statements and 0 target objects failed\n",
         true},
        {"routine key",
         {{L"vq_fact_tab",
           L"(NEW.ft_build_key, NEW.ft_update_key, NEW.ft_get_key) IS DISTINCT FROM (OLD.ft_build_key, "
           L"OLD.ft_update_key, OLD.ft_get_key)",
           L"routine key of fact_orders refused"}},
         "1 repository statement and 0 target objects failed; ReturnCode = ",
         false},
    };
    for (const StandForm& form : Dao::Testing::StandForms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(form.name + ": " + c.name);
            WarehouseRun run(form);
            run.Prepare();
            for (const Refusal& refusal : c.refusals)
                RefuseUpdates(form, refusal.table, refusal.condition, refusal.message);
            const auto deployed = run.Deploy("");
            const std::string& out = deployed.out;

            for (const Refusal& refusal : c.refusals)
                EXPECT_THAT(out, HasSubstr(Utf16ToUtf8(refusal.message))) << out << deployed.err;
            EXPECT_THAT(out,
                        HasSubstr("\nAn error occurred. Deploying the application failed: " + std::string(c.failed)));
            EXPECT_THAT(out, HasSubstr("[" + std::to_string(c.refusals.size()) +
                                       " statements failed on the metadata repository.]"));
            EXPECT_THAT(out, Not(HasSubstr("succeeded")));
            EXPECT_THAT(out, HasSubstr("\tRecord: \"Deployment General\"\n\t\tField \"Add Count\" -> [4]"));
            EXPECT_EQ(run.LatestStatus(), L"Partial Install");
            EXPECT_THAT(Utf16ToUtf8(LatestAudit(run)),
                        ::testing::StartsWith("1 Deploying the application failed: " +
                                              std::to_string(c.refusals.size()) + " repository statement"));
            if (c.runsToItsEnd) {
                EXPECT_EQ(KelCommandTest::Occurrences(out, "Attempt to update Meta Timestamps has failed!"), 2u) << out;
                // Each in the work log too.
                EXPECT_EQ(PlainSession().Scalar(L"SELECT COUNT(*) FROM public.kel_stand_call WHERE name ILIKE "
                                                L"'%VqWrkError' AND arguments LIKE '%Meta Timestamps%'"),
                          L"2");
                EXPECT_THAT(out, HasSubstr("[Application import complete]"));
                EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'fact_orders_ix'"), L"1");
            } else {
                EXPECT_THAT(out, HasSubstr("\tRecord: \"Deployment Fatal Error\"\n\t\tField \"Fatal Error\" -> "
                                           "[ReturnCode = "));
                EXPECT_THAT(out, Not(HasSubstr("[Application import complete]")));
            }
        }
    }
}

// The server ends the run's session while a repository statement waits for
// a lock: the run stops, and the JSON output ends with its records and a
// failure naming the lost connection.
TEST(DeploymentOutcomeStandProgram, ASessionTheServerEndsEndsTheRunWithItsSummary)
{
    const auto waitUntil = KelTest::WaitUntil;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        Stand::OdbcConnection gate = PlainSession();
        Stand::OdbcConnection watch = PlainSession();
        SQLSetConnectAttrW(gate.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        gate.Execute(L"LOCK TABLE " + RepositorySchema(form) + L".dss_parameter IN SHARE MODE");
        const std::wstring waiting =
            L"FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'";

        std::vector<std::string> arguments = DeployReadme(ReadmeApplication("outcome_lost", FormLetter(form)));
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        arguments.insert(arguments.end(), {"--output-mode", "json"});
        KelCommandTest::TypedSession session(arguments);
        ASSERT_TRUE(
            waitUntil([&] { return session.HasEnded() || watch.Scalar(L"SELECT COUNT(*) " + waiting) == L"1"; }) &&
            !session.HasEnded())
            << session.StopForReport();
        watch.Execute(L"SELECT pg_terminate_backend(pid) " + waiting);
        SQLEndTran(SQL_HANDLE_DBC, gate.Handle(), SQL_ROLLBACK);
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();

        const std::string& out = session.Seen();
        EXPECT_THAT(out, HasSubstr("\"Record\":\"Deployment General\"")) << out;
        EXPECT_THAT(out, HasSubstr("\"Record\":\"Summary General\""));
        EXPECT_THAT(out, HasSubstr("{\"Error Message\":\"Deploying the application failed: "));
        EXPECT_THAT(out, HasSubstr("[State=08S01"));
        EXPECT_THAT(out, HasSubstr("\"Result\":\"Failure\""));
        EXPECT_THAT(out, Not(HasSubstr("\"Result\":\"Success\"")));
        EXPECT_EQ(run.LatestStatus(), L"Partial Install");
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + run.p +
                                 L"dss_parameter WHERE dss_parameter_name = 'sales_region'"),
                  L"0");
    }
}

// An application the repository refuses when it is loaded (made for another
// kind of repository) ends as any failed deployment: the failure line in
// human output, a failure document in JSON, an audit row of result 1; and
// no application record.
TEST(DeploymentOutcomeStandProgram, AnApplicationRefusedBeforeTheRunIsAFailedDeployment)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        const wchar_t* other = form.name == "SQL Server" ? L"O" : L"S";
        const auto arguments = DeployReadme(ReadmeApplication("outcome_refused", other));
        const std::string refusal =
            std::string(
                "Deploying the application failed: Deployment error: Invalid metadata: This application was "
                "produced from ") +
            (form.name == "SQL Server" ? "an Oracle" : "a SQL Server") + " Data Warehouse.";

        const auto human = KelCommandTest::RunOnStand(form, arguments);
        EXPECT_THAT(human.out, HasSubstr("\nAn error occurred. " + refusal)) << human.out << human.err;
        EXPECT_THAT(
            human.out,
            EndsWith(
                " Data Warehouse (line 6 of the file \"" +
                (std::filesystem::path(KelTest::ScratchFolder()) / "outcome_refused" / "app_id_SALES_1.vqt").string() +
                "\")\n"));
        EXPECT_THAT(human.out,
                    HasSubstr("\tRecord: \"Deployment Fatal Error\"\n\t\tField \"Fatal Error\" -> [Deployment "
                              "error: Invalid metadata: "));
        EXPECT_THAT(Utf16ToUtf8(LatestAudit(run)), ::testing::StartsWith("1 " + refusal));

        const auto json = KelCommandTest::RunOnStand(form, arguments, "json");
        EXPECT_THAT(json.out, HasSubstr("{\"Error Message\":\"" + refusal)) << json.out << json.err;
        EXPECT_THAT(json.out, HasSubstr("\"Result\":\"Failure\""));
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + run.p +
                                 L"vq_kel_api_audit_log WHERE kaal_name = 'DeploymentAppDeployCommand' AND "
                                 L"kaal_result_code = 1"),
                  L"2");
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + run.p + L"vq_app WHERE ap_identifier = 'SALES'"), L"0");
    }
}

// Each object has one outcome: a view that fails both its retries is said
// to have failed once; a parameter the delete file names that the
// repository does not hold cannot be found, and is not deleted.
TEST(DeploymentOutcomeStandProgram, EachObjectHasOneOutcome)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        run.Prepare();
        // Without the target's schema no table or view can be made.
        run.direct.Execute(L"DROP SCHEMA sales");
        const auto views = run.Deploy("");
        for (const char* view : {"sales.v_orders", "sales.v_top_regions"})
            EXPECT_TRUE(KelCommandTest::ReportedInMessages(views.out, view, "View (re) create retry failed."))
                << view << "\n"
                << views.out;
        EXPECT_EQ(KelCommandTest::Occurrences(views.out, "View (re) create retry failed."), 2u) << views.out;

        const auto smpl = KelCommandTest::RunOnStand(
            form,
            {"deployment", "deploy", "--app-dir",
             Utf16ToUtf8(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form))),
             "--app-number", "SMPL", "--app-version", "1", "--def-load-type", "hostscript", "--kel-user-name", "jane"});
        EXPECT_TRUE(KelCommandTest::ReportedInMessages(smpl.out, "smpl_retired_param", "Parameter cannot be found."))
            << smpl.out << smpl.err;
        EXPECT_EQ(KelCommandTest::Occurrences(smpl.out, "[smpl_retired_param]"), 1u) << smpl.out;
        EXPECT_THAT(smpl.out, HasSubstr("\nDeploying the application succeeded\n"));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
