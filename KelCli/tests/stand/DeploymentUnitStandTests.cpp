// The real program deploying file-set applications of tables, indexes,
// parameters and jobs onto copies of the repository that its `repository
// create` made, in each form, while the repository refuses the row of one
// object (a trigger, as a constraint or a policy of the site would) or while
// a SIGINT arrives with the deployment held by a lock of another session in
// the middle of an object or of a parameter's or a job's replacement. The
// repository rows afterwards: no row of an object under another one, no
// object with part of its rows, no parameter or job lost.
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
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "Deployment/DeploymentMetaRepo.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/Patience.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

constexpr int ColumnCount = 10;

bool IsOracleForm(const StandForm& form)
{
    return form.dsn == Stand::kOracleDsn;
}

// A file-set application "<number> 1" written as the modelling product
// writes one for the form: tables "ut<n>" of ten columns, each with an
// index "ut<n>_ix" on its first column, and parameters "up<n>".
class UnitApplication {
public:
    UnitApplication(const StandForm& form, std::string number)
        : m_form(form),
          m_number(std::move(number)),
          m_dialect(SourceMapping::CreateDeploymentMetaRepo(form.teradata        ? 4
                                                            : IsOracleForm(form) ? 5
                                                                                 : 2))
    {}

    // The tables' target: none (0), or the target 1 of the application's
    // connection.
    void AddTables(int count, bool onTarget)
    {
        m_onTarget = m_onTarget || onTarget;
        const std::wstring next = m_dialect->NextTokenReplacement(SourceMapping::ObjObjectKeySequence);
        const std::wstring current = m_dialect->CurrentTokenReplacement(SourceMapping::ObjObjectKeySequence);
        const bool sqlServer = !form().teradata && !IsOracleForm(form());
        const auto object = [&](const std::wstring& name, int type, int key) {
            if (sqlServer)
                m_data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;");
            m_data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) "
                L"VALUES (" +
                next + L"'" + name + L"', " + std::to_wstring(type) + L", " +
                (onTarget ? L"_VQ&TGT_1_" + std::to_wstring(key) : std::wstring(L"0")) + L")");
            if (sqlServer)
                m_data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;");
            m_objects.push_back(std::to_wstring(type) + L";" + std::to_wstring(key) + L";" + name +
                                (type == 5 ? L";" + name.substr(1) : std::wstring()));
        };
        for (int t = 1; t <= count; ++t) {
            const std::wstring name = L"ut" + std::to_wstring(t);
            object(name, 5, 3000 + t);
            m_data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_fact_tab (ft_obj_key, ft_table_name, ft_short_name) VALUES (" +
                current + L"'" + name + L"', '" + name.substr(1) + L"')");
            // The column keys given, on SQL Server under IDENTITY_INSERT.
            if (sqlServer)
                m_data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_fact_col ON;");
            for (int c = 1; c <= ColumnCount; ++c)
                m_data.push_back(
                    L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, "
                    L"fc_data_type, fc_nulls_flag, fc_order) VALUES (" +
                    current + std::to_wstring(t * 100 + c) + L", 'c" + std::to_wstring(c) + L"', 'integer', 'Y', " +
                    std::to_wstring(c) + L")");
            if (sqlServer)
                m_data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_fact_col OFF;");
            const std::wstring table =
                L"(SELECT oo_obj_key FROM _VQ&DATABASE_vq_obj_object WHERE oo_name = '" + name + L"'), ";
            object(name + L"_ix", 10, 4000 + t);
            m_data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_index_header (ih_obj_key, ih_index_key, ih_index_name, "
                L"ih_active, ih_index_type) VALUES (" +
                table + current + L"'" + name + L"_ix', 'Y', 'C')");
            m_data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_index_col (ic_obj_key, ic_index_key, ic_column_no, ic_column) "
                L"VALUES (" +
                table + current + L"1, 'c1')");
        }
    }

    // Jobs "uj<n>" of that description, each with two tasks that run the
    // table "uj_table".
    void AddJobs(int count, const std::wstring& description)
    {
        const bool oracle = IsOracleForm(form());
        const std::wstring next = oracle ? L"vq_job_seq.nextval" : L"_VQ&JOBKEY_NEXT_";
        const std::wstring current = oracle ? L"vq_job_seq.currval" : L"_VQ&JOBKEY_CURRENT_";
        for (int n = 1; n <= count; ++n) {
            const std::wstring name = L"uj" + std::to_wstring(n);
            m_objects.push_back(L"50;" + std::to_wstring(6000 + n) + L";" + name);
            // A SQL Server job's key is the sequence row made before it.
            if (!oracle && !form().teradata)
                m_data.push_back(L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_sequence (vq_date) VALUES (GETDATE());");
            m_data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_job_ctrl (wjc_job_key, wjc_name, wjc_description) VALUES (" +
                next + L", '_VQ&JOBNAME#" + name + L"#', '" + description + L"');");
            // An Oracle task's key comes from its sequence, the others' from
            // an identity column.
            for (const wchar_t* task : {L"'load', 'T', 1, 5, 1", L"'check', 'T', 2, 5, 2"})
                m_data.push_back(std::wstring(L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_task_ctrl (") +
                                 (oracle ? L"wtc_task_key, " : L"") +
                                 L"wtc_job_key, wtc_obj_key, wtc_name, wtc_type, wtc_action_type, wtc_obj_type, "
                                 L"wtc_order) VALUES (" +
                                 (oracle ? L"vq_wrk_task_ctrl_seq.nextval, " : L"") + current +
                                 L", _VQ&TASK#uj_table#, " + task + L");");
        }
    }

    void AddParameters(int count, const std::wstring& value)
    {
        for (int n = 1; n <= count; ++n) {
            const std::wstring name = L"up" + std::to_wstring(n);
            m_objects.push_back(L"53;" + std::to_wstring(5000 + n) + L";" + name);
            m_data.push_back(
                L"_VQ&SQL_ " + name +
                L"_VQ&PARAMETER_INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, dss_parameter_value) "
                L"VALUES ('" +
                name + L"', '" + value + L"');");
        }
    }

    // Writes the files into a folder of the application's own; the folder.
    fs::path Write() const
    {
        const fs::path folder =
            fs::path(KelTest::ScratchFolder()) / ("unit_" + m_number + "_" + Testing::ApplicationFormFolder(m_form));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::wstring number = Utf8ToUtf16(m_number);
        const auto file = [&](const char* kind) {
            return folder / ("app_" + std::string(kind) + "_" + m_number + "_1.vqt");
        };
        Testing::WriteApplicationFile(file("id"), {number, L"1", L"8610", L"Units", L"Tables and parameters",
                                                   m_form.teradata        ? L"T"
                                                   : IsOracleForm(m_form) ? L"O"
                                                                          : L"S",
                                                   L"8.6.1.0", L"8006001000"});
        for (const char* kind : {"del", "ext"})
            Testing::WriteApplicationFile(file(kind), {});
        Testing::WriteApplicationFile(file("con"), m_onTarget ? std::vector<std::wstring>{L"2008;Ounit_warehouse",
                                                                                          L"_VQ&TARGET_unit_target;1;"
                                                                                          L"2008;10;;sales;;;"}
                                                              : std::vector<std::wstring>{});
        Testing::WriteApplicationFile(file("obj"), m_objects);
        Testing::WriteApplicationFile(file("data"), m_data);
        return folder;
    }

    const std::string& Number() const { return m_number; }

private:
    const StandForm& form() const { return m_form; }

    StandForm m_form;
    std::string m_number;
    std::unique_ptr<SourceMapping::IDeploymentMetaRepo> m_dialect;
    bool m_onTarget = false;
    std::vector<std::wstring> m_objects;
    std::vector<std::wstring> m_data;
};

// One form's created repository, seen through the form's data source and
// through plain PostgreSQL (triggers, locks and who waits for one).
class UnitRun {
public:
    explicit UnitRun(const StandForm& form)
        : form(form),
          check(form.dsn, Stand::Stand().user, Stand::Stand().password),
          plain(Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password),
          p(form.teradata ? form.database + L"." : L""),
          schema(form.teradata        ? form.database
                 : IsOracleForm(form) ? Stand::Stand().user
                                      : L"dbo")
    {}

    // The arguments of `deployment deploy` of the application with these
    // options (XML elements), logged on to the stand.
    std::vector<std::string> Arguments(const UnitApplication& application, const fs::path& folder,
                                       const std::string& options, const std::string& connection = "") const
    {
        const fs::path file = folder / "options.xml";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application_Load_Options>"
               "<Create_new_Connections>No</Create_new_Connections>"
               "<Use_Existing_Connections>No</Use_Existing_Connections><Map_Targets>No</Map_Targets>"
            << options << "</Application_Load_Options>";
        std::vector<std::string> arguments{"deployment",          "deploy",
                                           "--app-dir",           folder.string() + "/",
                                           "--app-number",        application.Number(),
                                           "--app-version",       "1",
                                           "--def-load-type",     "hostscript",
                                           "--options-location",  "xml",
                                           "--options-file-name", file.string()};
        if (!connection.empty())
            arguments.insert(arguments.end(), {"--dest-con-name", connection});
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        return arguments;
    }

    std::wstring Repository(const std::wstring& sql) const { return check.Scalar(sql).value_or(L"(null)"); }

    // The text of the repository rows the query gives, one line each.
    std::vector<std::wstring> Lines(const std::wstring& sql) const
    {
        std::vector<std::wstring> lines;
        for (const Stand::Row& row : check.Query(sql)) {
            std::wstring line;
            for (const auto& value : row)
                line += (line.empty() ? L"" : L" ") + value.value_or(L"NULL");
            lines.push_back(line);
        }
        return lines;
    }

    // Whether a session of the database waits for a lock.
    bool SomeoneWaits() const
    {
        return plain.Scalar(
                   L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                   L"wait_event_type = 'Lock'") != L"0";
    }

    const StandForm& form;
    Stand::CreatedRepository created{form.dsn};
    Stand::OdbcConnection check;
    Stand::OdbcConnection plain;
    // The prefix of the repository's tables in the form's statements, and
    // their schema in PostgreSQL's.
    const std::wstring p;
    const std::wstring schema;
};

using KelTest::WaitUntil;

// A transaction of another session that holds a lock until it lets go.
class HeldLock {
public:
    HeldLock(const std::wstring& sql)
    {
        SQLSetConnectAttrW(m_session.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                           0);
        m_session.Execute(sql);
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    void Release() { SQLEndTran(SQL_HANDLE_DBC, m_session.Handle(), SQL_ROLLBACK); }

private:
    Stand::OdbcConnection m_session{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
};

// The trace on: each statement goes alone, and the log (in a data folder of
// its own) has them. The environment the program is then run with.
std::map<std::string, std::string> Traced(std::vector<std::string>& arguments)
{
    arguments.insert(arguments.end(), {"--log-level", "5"});
    const fs::path data = fs::path(KelTest::ScratchFolder()) / "unit_traced_data";
    fs::remove_all(data);
    return {{"KEL_PROGRAM_DATA", data.string()}};
}

// The program started with the arguments waits for the lock; then a SIGINT,
// the lock let go, and the program's output once it has ended. The lock is
// held past the program's interval between looks at its cancel flag, so
// that its next look sees the cancel wherever it is; with `pastGrace`, past
// the grace after which the program cancels the statement it waits on too.
std::string InterruptWhileHeld(const UnitRun& run, HeldLock& lock, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment = {}, bool pastGrace = false)
{
    KelCommandTest::TypedSession session(arguments, environment);
    if (!WaitUntil([&] { return session.HasEnded() || run.SomeoneWaits(); }) || session.HasEnded()) {
        session.WaitForEnd();
        ADD_FAILURE() << "the deployment did not wait for the lock\n" << session.Seen();
        return session.Seen();
    }
    session.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::nanoseconds(CancellationLookIntervalNs) + std::chrono::milliseconds(50));
    if (pastGrace)
        std::this_thread::sleep_for(VqOdbcDispatcher::CancelGrace + std::chrono::milliseconds(1500));
    lock.Release();
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
    EXPECT_THAT(session.Seen(), Not(HasSubstr("Deploying the application succeeded")));
    return session.Seen();
}

// The repository refuses the row of the table ut3, as a trigger of the site
// would: the table's own row and its eleven rows are the twelve statements
// that failed; none of its rows lands under another object (on SQL Server
// they would take the key of the index made before it); the run goes on,
// makes the other tables and every index whose table is there, and ends
// with the failure summary, never with the text of a NULL read.
TEST(DeploymentUnitStandProgram, ARefusedObjectRowLeavesItsRowsUnwrittenAndTheRunGoesOn)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        UnitRun run(form);
        Stand::PostgresTarget target;
        Stand::OdbcConnection direct(target.Dsn(), Stand::Stand().user, Stand::Stand().password);
        direct.Execute(L"CREATE SCHEMA sales");
        const auto added = KelCommandTest::RunOnStand(
            form, {"connection", "add", "--name", "Warehouse", "--con-type", "Database", "--odbc-source",
                   Utf16ToUtf8(target.Dsn()), "--db-type", "ParAccel", "--method", "ODBC", "--extract-user-id",
                   Utf16ToUtf8(Stand::Stand().user), "--extract-pwd", Utf16ToUtf8(Stand::Stand().password)});
        ASSERT_THAT(added.out, HasSubstr("Completed successfully")) << added.out << added.err;
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) SELECT 1, dc_obj_key, "
                          L"'unit_target', 'sales' FROM " +
                          run.p + L"vq_dbc_connect WHERE dc_name = 'Warehouse'");
        run.plain.Execute(
            L"CREATE FUNCTION public.unit_refuse_ut3() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
            L"NEW.oo_name = 'ut3' THEN RAISE EXCEPTION 'ut3 is not allowed here'; END IF; RETURN NEW; "
            L"END $$");
        run.plain.Execute(L"CREATE TRIGGER unit_refuse_ut3 BEFORE INSERT ON " + run.schema +
                          L".vq_obj_object FOR EACH ROW EXECUTE FUNCTION public.unit_refuse_ut3()");

        UnitApplication application(form, "REFU");
        application.AddTables(5, true);
        const fs::path folder = application.Write();
        KelTest::ProgramRun program;
        program.arguments = run.Arguments(application, folder, "", "Warehouse");
        program.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        const auto result = KelTest::RunProgram(program);
        const std::string& out = result.out;

        EXPECT_THAT(out + result.err, Not(HasSubstr("null object")));
        EXPECT_THAT(out, HasSubstr("\nAn error occurred. Deploying the application failed: 12 repository statements "
                                   "and 0 target objects failed\n"))
            << out << result.err;
        EXPECT_THAT(out, HasSubstr("ut3 is not allowed here"));
        std::size_t named = 0;
        for (std::size_t at = out.find("Not written: the repository refused the row of the object ut3]");
             at != std::string::npos;
             at = out.find("Not written: the repository refused the row of the object ut3]", at + 1))
            ++named;
        EXPECT_EQ(named, 11u) << out;

        const std::wstring& p = run.p;
        // Each object's rows are its own: a table's ten columns and its row,
        // an index's header row and column; ut3 has none anywhere.
        EXPECT_EQ(run.Lines(L"SELECT o.oo_name, (SELECT COUNT(*) FROM " + p +
                            L"vq_fact_tab t WHERE t.ft_obj_key = o.oo_obj_key AND t.ft_table_name = o.oo_name), "
                            L"(SELECT COUNT(*) FROM " +
                            p + L"vq_fact_col c WHERE c.fc_obj_key = o.oo_obj_key), (SELECT COUNT(*) FROM " + p +
                            L"vq_index_header h WHERE h.ih_index_key = o.oo_obj_key), (SELECT COUNT(*) FROM " + p +
                            L"vq_index_col i WHERE i.ic_index_key = o.oo_obj_key) FROM " + p +
                            L"vq_obj_object o WHERE o.oo_name LIKE 'ut%' ORDER BY o.oo_name"),
                  (std::vector<std::wstring>{L"ut1 1 10 0 0", L"ut1_ix 0 0 1 1", L"ut2 1 10 0 0", L"ut2_ix 0 0 1 1",
                                             L"ut3_ix 0 0 1 1", L"ut4 1 10 0 0", L"ut4_ix 0 0 1 1", L"ut5 1 10 0 0",
                                             L"ut5_ix 0 0 1 1"}));
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_fact_col"), L"40");
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_fact_tab"), L"4");
        EXPECT_EQ(run.Repository(L"SELECT ap_status FROM " + p +
                                 L"vq_app WHERE ap_app_key = (SELECT MAX(ap_app_key) "
                                 L"FROM " +
                                 p + L"vq_app)"),
                  L"Partial Install");
        // The run went on to the indexes: each whose table is there is made.
        EXPECT_EQ(direct
                      .Scalar(L"SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes WHERE "
                              L"schemaname = 'sales'")
                      .value_or(L""),
                  L"ut1_ix,ut2_ix,ut4_ix,ut5_ix")
            << out;
    }
}

// Parameters replaced under Parameter_Exists UPDATE and RENAME while the
// repository refuses the new row of one of them (a trigger, as a rule of the
// site would): that parameter keeps its old row under its name, the others
// are replaced, and the run ends with the one failed statement.
TEST(DeploymentUnitStandProgram, AParameterWhoseNewRowIsRefusedKeepsItsOldRow)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        for (const char* action : {"UPDATE", "RENAME"}) {
            SCOPED_TRACE(form.name + " " + action);
            UnitRun run(form);
            run.plain.Execute(L"INSERT INTO " + run.schema +
                              L".dss_parameter (dss_parameter_name, dss_parameter_value) SELECT 'up' || n, 'old' FROM "
                              L"generate_series(1, 3) n");
            run.plain.Execute(
                L"CREATE OR REPLACE FUNCTION public.unit_refuse_up2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                L"IF NEW.dss_parameter_name = 'up2' THEN RAISE EXCEPTION 'up2 is not allowed here'; END IF; "
                L"RETURN NEW; END $$");
            run.plain.Execute(L"CREATE TRIGGER unit_refuse_up2 BEFORE INSERT ON " + run.schema +
                              L".dss_parameter FOR EACH ROW EXECUTE FUNCTION public.unit_refuse_up2()");
            UnitApplication application(form, "PREF");
            application.AddParameters(3, L"new");
            const fs::path folder = application.Write();
            KelTest::ProgramRun program;
            program.arguments =
                run.Arguments(application, folder, std::string("<Parameter_Exists>") + action + "</Parameter_Exists>");
            program.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
            const auto result = KelTest::RunProgram(program);
            EXPECT_THAT(result.out, HasSubstr("up2 is not allowed here"));
            EXPECT_THAT(result.out, HasSubstr("\nAn error occurred. Deploying the application failed: 1 repository "
                                              "statement and 0 target objects failed\n"))
                << result.out << result.err;
            const std::vector<std::wstring> expected =
                std::string(action) == "RENAME"
                    ? std::vector<std::wstring>{L"up1 new", L"up1_1 old", L"up2 old", L"up3 new", L"up3_1 old"}
                    : std::vector<std::wstring>{L"up1 new", L"up2 old", L"up3 new"};
            EXPECT_EQ(run.Lines(L"SELECT dss_parameter_name, dss_parameter_value FROM " + run.p +
                                L"dss_parameter WHERE dss_parameter_name LIKE 'up%' ORDER BY dss_parameter_name"),
                      expected);
        }
    }
}

// Parameters replaced under Parameter_Exists UPDATE and RENAME, with the
// statements batched and sent alone (the trace on): a SIGINT while the
// deployment waits to replace the 50th of 500 (another session holds its
// row) leaves each of them in place, old or new, and the run stops there.
// (A signal at any other replacement meets the same code; more parameters
// would only make the test slower.)
TEST(DeploymentUnitStandProgram, ASigIntDuringAReplacementLeavesEveryParameterInPlace)
{
    constexpr int Parameters = 500;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        for (const auto& [action, traced] : {std::pair{"UPDATE", false}, {"UPDATE", true}, {"RENAME", false}}) {
            SCOPED_TRACE(form.name + " " + action + (traced ? " traced" : ""));
            UnitRun run(form);
            run.plain.Execute(L"INSERT INTO " + run.schema +
                              L".dss_parameter (dss_parameter_name, dss_parameter_value) SELECT 'up' || n, 'old' FROM "
                              L"generate_series(1, " +
                              std::to_wstring(Parameters) + L") n");
            UnitApplication application(form, "PARM");
            application.AddParameters(Parameters, L"new");
            const fs::path folder = application.Write();
            HeldLock lock(L"SELECT dss_parameter_name FROM " + run.schema +
                          L".dss_parameter WHERE dss_parameter_name = 'up50' FOR UPDATE");
            std::vector<std::string> arguments =
                run.Arguments(application, folder, std::string("<Parameter_Exists>") + action + "</Parameter_Exists>");
            const std::map<std::string, std::string> environment =
                traced ? Traced(arguments) : std::map<std::string, std::string>{};
            InterruptWhileHeld(run, lock, arguments, environment);

            // Each name of the application is there, with its old value or the new.
            const auto count = [&](const std::wstring& condition) {
                return std::stoi(
                    run.plain.Scalar(L"SELECT COUNT(*) FROM " + run.schema + L".dss_parameter WHERE " + condition)
                        .value_or(L"-1"));
            };
            EXPECT_EQ(count(L"dss_parameter_name ~ '^up[0-9]+$' AND dss_parameter_value IN ('old', 'new')"), Parameters)
                << "a parameter is missing";
            EXPECT_EQ(count(L"dss_parameter_name = 'up50' AND dss_parameter_value = 'new'"), 1);
            const int replaced = count(L"dss_parameter_value = 'new'");
            EXPECT_GE(replaced, 50);
            EXPECT_LT(replaced, Parameters) << "the cancel stopped the run";
            // Renamed, each replaced parameter stays under its new name.
            EXPECT_EQ(count(L"dss_parameter_name ~ '^up[0-9]+_1$' AND dss_parameter_value = 'old'"),
                      std::string(action) == "RENAME" ? replaced : 0);
        }
    }
}

// Jobs replaced under Job_Exists UPDATE: a SIGINT while the deployment waits
// to delete the fifth of twenty (another session holds its row) leaves each
// job in place, old or new, with its two tasks, and the run stops there.
TEST(DeploymentUnitStandProgram, ASigIntDuringAJobsReplacementLeavesEveryJobWithItsTasks)
{
    constexpr int Jobs = 20;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        UnitRun run(form);
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900, 'uj_table', 5)");
        const auto deploy = [&](const std::wstring& description) {
            UnitApplication application(form, "JOBS");
            application.AddJobs(Jobs, description);
            const fs::path folder = application.Write();
            return run.Arguments(application, folder, "<Job_Exists>UPDATE</Job_Exists>");
        };
        KelTest::ProgramRun first;
        first.arguments = deploy(L"old");
        first.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        const auto made = KelTest::RunProgram(first);
        ASSERT_THAT(made.out, HasSubstr("Deploying the application succeeded")) << made.out << made.err;

        HeldLock lock(L"SELECT wjc_name FROM " + run.schema + L".vq_wrk_job_ctrl WHERE wjc_name = 'uj5' FOR UPDATE");
        InterruptWhileHeld(run, lock, deploy(L"new"));

        const std::vector<std::wstring> jobs =
            run.Lines(L"SELECT j.wjc_name, j.wjc_description, (SELECT COUNT(*) FROM " + run.p +
                      L"vq_wrk_task_ctrl t WHERE t.wtc_job_key = j.wjc_job_key) FROM " + run.p +
                      L"vq_wrk_job_ctrl j WHERE j.wjc_name LIKE 'uj%' ORDER BY j.wjc_name");
        ASSERT_EQ(jobs.size(), static_cast<std::size_t>(Jobs)) << "a job is missing";
        int replaced = 0;
        for (const std::wstring& job : jobs) {
            EXPECT_TRUE(job.ends_with(L" old 2") || job.ends_with(L" new 2")) << job;
            replaced += job.ends_with(L" new 2") ? 1 : 0;
        }
        EXPECT_NE(std::find(jobs.begin(), jobs.end(), L"uj5 new 2"), jobs.end());
        EXPECT_LT(replaced, Jobs) << "the cancel stopped the run";
    }
}

// A SIGINT while the deployment waits to write the rows of the first table
// (another session locks the table of columns, past the grace after which
// the program cancels what it waits on), with the rows batched and with
// each statement sent alone (the trace on): every object in the repository
// afterwards has all of its rows, and the run stops there. Batched, the
// cancelled request leaves nothing of its table; alone, the table's own row
// has gone, and its rows are waited for.
TEST(DeploymentUnitStandProgram, ASigIntInTheDataPassLeavesNoObjectWithPartOfItsRows)
{
    constexpr int Tables = 20;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        for (const bool traced : {false, true}) {
            SCOPED_TRACE(form.name + (traced ? " traced" : ""));
            UnitRun run(form);
            UnitApplication application(form, "ROWS");
            application.AddTables(Tables, false);
            const fs::path folder = application.Write();
            std::vector<std::string> arguments =
                run.Arguments(application, folder, "<Apply_Changes>No</Apply_Changes>");
            const std::map<std::string, std::string> environment =
                traced ? Traced(arguments) : std::map<std::string, std::string>{};
            HeldLock lock(L"LOCK TABLE " + run.schema + L".vq_fact_col IN SHARE MODE");
            const std::string out = InterruptWhileHeld(run, lock, arguments, environment, true);

            const std::wstring& p = run.p;
            EXPECT_EQ(
                run.Lines(L"SELECT o.oo_name FROM " + p +
                          L"vq_obj_object o WHERE o.oo_name LIKE 'ut%' AND CASE o.oo_type_key WHEN 5 THEN "
                          L"(SELECT COUNT(*) FROM " +
                          p + L"vq_fact_col c WHERE c.fc_obj_key = o.oo_obj_key) + 100 * (SELECT COUNT(*) FROM " + p +
                          L"vq_fact_tab t WHERE t.ft_obj_key = o.oo_obj_key) ELSE (SELECT COUNT(*) FROM " + p +
                          L"vq_index_header h WHERE h.ih_index_key = o.oo_obj_key) + 100 * (SELECT COUNT(*) "
                          L"FROM " +
                          p +
                          L"vq_index_col i WHERE i.ic_index_key = o.oo_obj_key) END <> CASE o.oo_type_key "
                          L"WHEN 5 THEN 110 ELSE 101 END"),
                std::vector<std::wstring>{})
                << "objects with part of their rows\n"
                << out;
            EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_fact_col c WHERE NOT EXISTS (SELECT 1 FROM " +
                                     p + L"vq_obj_object o WHERE o.oo_obj_key = c.fc_obj_key)"),
                      L"0");
            const int tables =
                std::stoi(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_obj_object WHERE oo_type_key = 5"));
            EXPECT_GE(tables, traced ? 1 : 0);
            EXPECT_LT(tables, Tables) << "the cancel stopped the run";
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
