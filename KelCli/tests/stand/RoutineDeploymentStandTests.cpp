// The real program deploys a procedure and a script of the sample application
// SMPL 1 on a copy of the repository the program's "repository create" made
// for the run, in the SQL Server form: logged on without a password (the data
// source holds the login) with ComSpec naming the stand-in interpreter, the
// lines load natively through the batch file and the stand-in bcp; without
// ComSpec the run reverts to the ODBC load with its note; with native load
// off each routine's text is saved when the next object is inserted. Every
// way leaves the same lines. With compilation off and the DDL logged, the
// procedure's text lies beside the DDL file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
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

const std::vector<std::wstring> ProcedureLines{L"create procedure update_fact_sales as", L"select 'it''s', 1, 2",
                                               L"  from fact_sales", L"end"};
const std::vector<std::wstring> ScriptLines{L"echo loading", L"exit 0"};

StandForm FormNamed(const std::string& name)
{
    for (const StandForm& form : Dao::Testing::StandForms())
        if (form.name == name)
            return form;
    throw std::logic_error("no form " + name);
}

// A procedure (type 1) or script (type 3) of the application: its header's
// further columns and values, and its lines.
struct Routine {
    int type = 1;
    std::wstring name;
    std::wstring headerColumns;
    std::wstring headerValues;
    std::vector<std::wstring> lines;
};

// SMPL 1's procedure and script.
std::vector<Routine> SampleRoutines()
{
    return {{1, L"update_fact_sales", L"ph_type", L"'P'", ProcedureLines},
            {3, L"smpl_script", L"sh_type", L"'X'", ScriptLines}};
}

// The application in a folder of the test's own: SMPL 1's identification,
// procedures and scripts with their lines, as the modelling product writes
// the SQL Server or the Teradata form.
class RoutineApplication {
public:
    explicit RoutineApplication(const StandForm& form, const std::vector<Routine>& routines = SampleRoutines())
        : m_folder(std::filesystem::path(KelTest::ScratchFolder()) / "routines")
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::filesystem::copy_file(
            std::filesystem::path(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form))) /
                "app_id_SMPL_1.vqt",
            m_folder / "app_id_SMPL_1.vqt");
        Write("del", {});
        Write("ext", {});
        Write("con", {});
        const bool teradata = form.teradata;
        const std::wstring next = teradata ? L"_VQ&OBJKEY_NEXT_" : L"IDENT_CURRENT('vq_obj_object')+1";
        const std::wstring current = teradata ? L"_VQ&OBJKEY_CURRENT_" : L"IDENT_CURRENT('vq_obj_object')";
        std::vector<std::wstring> objects;
        std::vector<std::wstring> data;
        int key = 1007;
        for (const Routine& routine : routines) {
            const bool script = routine.type == 3;
            objects.push_back(std::to_wstring(routine.type) + L";" + std::to_wstring(key++) + L";" + routine.name);
            // On SQL Server the key is given under IDENTITY_INSERT.
            if (form.name == "SQL Server")
                data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;");
            data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) "
                L"VALUES (" +
                next + L", '" + routine.name + L"', " + std::to_wstring(routine.type) + L", 'Y');");
            if (form.name == "SQL Server")
                data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;");
            const std::wstring p = script ? L"sh_" : L"ph_";
            data.push_back(L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_" +
                           std::wstring(script ? L"vq_scr_header" : L"vq_pro_header") + L" (" + p + L"obj_key, " + p +
                           L"name, " + routine.headerColumns + L") VALUES (" + current + L", '" + routine.name +
                           L"', " + routine.headerValues + L");");
            const std::wstring table = std::wstring(teradata ? L"_VQ&DATABASE_vq_zt_" : L"_VQ&DATABASE_vq_") +
                                       (script ? L"scr_line (sl_" : L"pro_line (pl_");
            const std::wstring l = script ? L"sl_" : L"pl_";
            int number = 0;
            for (const std::wstring& line : routine.lines)
                data.push_back(L"_VQ&SQL_ insert into " + table + L"obj_key, " + l + L"line_no, " + l +
                               L"line) values (" + current + L", " + std::to_wstring(++number) + L", '" + Quoted(line) +
                               L"');");
        }
        Write("obj", objects);
        Write("data", data);
    }
    ~RoutineApplication() { std::filesystem::remove_all(m_folder); }

    std::string Directory() const { return m_folder.string() + "/"; }
    std::filesystem::path Folder() const { return m_folder; }

    // The options file of a run.
    std::string Options(const std::map<std::string, std::string>& values) const
    {
        const std::filesystem::path path = m_folder / "options.xml";
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\"?>\n<Application_Load_Options>";
        for (const auto& [name, value] : values)
            out << "<" << name << ">" << value << "</" << name << ">";
        out << "</Application_Load_Options>\n";
        return path.string();
    }

private:
    static std::wstring Quoted(const std::wstring& text)
    {
        std::wstring out;
        for (const wchar_t c : text)
            out += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
        return out;
    }

    // UTF-16 with the byte-order mark, CR LF line ends.
    void Write(const std::string& kind, const std::vector<std::wstring>& lines) const
    {
        std::ofstream out(m_folder / ("app_" + kind + "_SMPL_1.vqt"), std::ios::binary);
        std::string bytes = "\xFF\xFE";
        for (const std::wstring& line : lines)
            for (const wchar_t c : line + L"\r\n") {
                bytes += static_cast<char>(c & 0xFF);
                bytes += static_cast<char>((c >> 8) & 0xFF);
            }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
};

// A copy of the repository the program made. In the SQL Server
// form a data source of its own holds the stand's login, and the program
// logs on through it without a password; the Teradata form logs on with the
// password and has its DataWarehouse connection's database ID (the TDPID).
struct RoutineRepository {
    explicit RoutineRepository(const StandForm& form) : form(form), database(form.dsn)
    {
        const Stand::StandInfo& info = Stand::Stand();
        if (form.teradata) {
            Stand::OdbcConnection check(form.dsn, info.user, info.password);
            const std::wstring table = form.database + L".vq_dbc_connect";
            check.Execute(L"DELETE FROM " + table + L" WHERE dc_obj_key = 9001");
            check.Execute(L"UPDATE " + table + L" SET dc_attributes = NULL WHERE dc_attributes LIKE '%DataWarehouse%'");
            check.Execute(L"INSERT INTO " + table +
                          L" (dc_obj_key, dc_name, dc_attributes, dc_database_id) VALUES (9001, 'DataWarehouse', "
                          L"'DataWarehouse;', 'DWID')");
            return;
        }
        auto section = Stand::ReadIniFile(info.folder + "/odbc.ini").at(Utf16ToUtf8(form.dsn));
        section["Database"] = Utf16ToUtf8(database.Database());
        section["Username"] = Utf16ToUtf8(info.user);
        section["Password"] = Utf16ToUtf8(info.password);
        Stand::ProcessOdbcIni::Instance().SetDataSource(LoginDsn, section);
    }

    // The arguments of `deployment deploy` of the application.
    std::vector<std::string> DeployArguments(const RoutineApplication& application, const std::string& options) const
    {
        std::vector<std::string> arguments = {
            "deployment",         "deploy", "--app-dir",           application.Directory(),
            "--app-number",       "SMPL",   "--app-version",       "1",
            "--options-location", "xml",    "--options-file-name", options};
        if (form.teradata) {
            for (std::string& option : KelCommandTest::StandLogin(form))
                arguments.push_back(std::move(option));
        } else {
            for (const std::string& option :
                 {std::string("--meta-dsn"), std::string(LoginDsn), std::string("--meta-dsn-arch"), std::string("64"),
                  std::string("--meta-user-name"), Utf16ToUtf8(Stand::Stand().user)})
                arguments.push_back(option);
        }
        return arguments;
    }

    // `deployment deploy` of the application.
    std::string Deploy(const RoutineApplication& application, const std::string& options,
                       const std::map<std::string, std::optional<std::string>>& environment) const
    {
        KelTest::ProgramRun run;
        run.arguments = DeployArguments(application, options);
        run.environment = environment;
        run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        const auto result = KelTest::RunProgram(run);
        return result.out + result.err;
    }

    std::vector<std::wstring> Lines(const std::wstring& table, const std::wstring& prefix,
                                    const std::wstring& name) const
    {
        Stand::OdbcConnection check(form.dsn, Stand::Stand().user, Stand::Stand().password);
        std::vector<std::wstring> lines;
        for (const Stand::Row& row :
             check.Query(L"SELECT " + prefix + L"_line FROM " + table + L" JOIN vq_obj_object ON oo_obj_key = " +
                         prefix + L"_obj_key WHERE oo_name = '" + name + L"' ORDER BY " + prefix + L"_line_no")) {
            std::wstring line = row.at(0).value_or(L"(null)");
            while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    void ExpectRoutineLines() const
    {
        EXPECT_EQ(Lines(L"vq_pro_line", L"pl", L"update_fact_sales"), ProcedureLines);
        EXPECT_EQ(Lines(L"vq_scr_line", L"sl", L"smpl_script"), ScriptLines);
    }

    static constexpr const char* LoginDsn = "KelStandSqlServerLogin";
    StandForm form;
    Stand::CreatedRepository database;
};

// What the stand-in interpreter and loaders need to reach the stand.
std::map<std::string, std::optional<std::string>> NativeLoadEnvironment(const RoutineRepository& repository,
                                                                        const std::string& record)
{
    const Stand::StandInfo& stand = Stand::Stand();
    return {{"ComSpec", KEL_BATCH_STANDIN},
            {"PATH", std::string(KEL_LOADER_STANDIN_FOLDER) + ":" + std::getenv("PATH")},
            {"KEL_LOADER_RECORD", record},
            {"KEL_LOADER_PSQL", "host=127.0.0.1 port=" + std::to_string(stand.port) + " dbname=" +
                                    Utf16ToUtf8(repository.database.Database()) + " user=" + Utf16ToUtf8(stand.user)},
            {"PGPASSWORD", Utf16ToUtf8(stand.password)},
            {"PGOPTIONS", "-c search_path=dbo"}};
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* RevertNote =
    "Native bulk procedure/script loading is not available: no command interpreter is named by ComSpec. Reverting "
    "to ODBC load";

TEST(RoutineDeploymentStandProgram, NativeOdbcAndPendingLoadsLeaveTheSameLines)
{
    const StandForm form = FormNamed("SQL Server");
    RoutineRepository repository(form);
    RoutineApplication application(form);
    const std::string record = KelTest::ScratchFolder() + "/routine-load.record";
    std::filesystem::remove(record);
    const std::map<std::string, std::string> native{{"Native_Procedure_Load", "Yes"}, {"Compile_Procedures", "No"}};

    {
        SCOPED_TRACE("natively");
        const std::string out =
            repository.Deploy(application, application.Options(native), NativeLoadEnvironment(repository, record));
        EXPECT_THAT(out, HasSubstr("Deploying the application succeeded")) << out;
        EXPECT_THAT(out, HasSubstr("Native bulk procedure/script metadata loading is using directory")) << out;
        EXPECT_THAT(out, Not(HasSubstr("Reverting to ODBC load"))) << out;
        repository.ExpectRoutineLines();
        const std::string loads = FileText(record);
        EXPECT_EQ(KelCommandTest::Occurrences(loads, "program bcp"), 2u) << loads;
        EXPECT_THAT(loads, HasSubstr("argument -T")) << loads;
        EXPECT_THAT(loads, Not(HasSubstr(Utf16ToUtf8(Stand::Stand().password)))) << loads;
    }
    {
        SCOPED_TRACE("without ComSpec");
        const std::string out =
            repository.Deploy(application, application.Options(native), {{"ComSpec", std::nullopt}});
        EXPECT_THAT(out, HasSubstr("Deploying the application succeeded")) << out;
        EXPECT_THAT(out, HasSubstr(RevertNote)) << out;
        repository.ExpectRoutineLines();
    }
    {
        SCOPED_TRACE("native load off");
        const std::string out = repository.Deploy(
            application, application.Options({{"Native_Procedure_Load", "No"}, {"Compile_Procedures", "No"}}),
            NativeLoadEnvironment(repository, record));
        EXPECT_THAT(out, HasSubstr("Deploying the application succeeded")) << out;
        EXPECT_THAT(out, Not(HasSubstr("Reverting to ODBC load"))) << out;
        repository.ExpectRoutineLines();
    }
}

// A deployment killed outright while its native load's loader runs (held up
// before it sends the lines, as by a busy server): the loader ends with the
// program, and nothing of the killed deployment lands afterwards, where it
// would land amid the rows of the next deployment.
TEST(RoutineDeploymentStandProgram, AKilledDeploymentsLoaderEndsWithItAndWritesNothingAfterwards)
{
    const StandForm form = FormNamed("SQL Server");
    RoutineRepository repository(form);
    RoutineApplication application(form);
    const std::string record = KelTest::ScratchFolder() + "/routine-killed.record";
    const std::string hold = KelTest::ScratchFolder() + "/routine-killed.hold";
    std::filesystem::remove(record);
    std::filesystem::remove(hold);
    std::map<std::string, std::string> environment;
    for (const auto& [name, value] : NativeLoadEnvironment(repository, record))
        environment[name] = value.value_or("");
    environment["KEL_LOADER_HOLD"] = hold;
    KelCommandTest::TypedSession killed(
        repository.DeployArguments(
            application, application.Options({{"Native_Procedure_Load", "Yes"}, {"Compile_Procedures", "No"}})),
        environment);
    const auto loader = [&]() -> pid_t {
        const std::string text = FileText(record);
        const std::size_t held = text.find("held ");
        return held == std::string::npos ? 0 : std::stoi(text.substr(held + 5));
    };
    ASSERT_TRUE(KelTest::WaitUntil([&] { return killed.HasEnded() || loader() != 0; }) && !killed.HasEnded())
        << killed.Seen();
    const pid_t held = loader();
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.WaitForEnd(), -1);
    // The loader ends with the program, however long a busy machine takes to
    // end it.
    EXPECT_TRUE(KelTest::WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(held)); }))
        << "the loader outlived its deployment";
    // A loader that went on would load now.
    std::ofstream(hold).flush();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(KelCommandTest::Occurrences(FileText(record), "exit "), 0u) << FileText(record);
    EXPECT_THAT(repository.Lines(L"vq_pro_line", L"pl", L"update_fact_sales"), ::testing::IsEmpty());
    EXPECT_THAT(repository.Lines(L"vq_scr_line", L"sl", L"smpl_script"), ::testing::IsEmpty());
}

// On Teradata the lines go to bteq in one request after another, the logon
// piped in with the login taken from the environment; the result file the
// batch writes holds bteq's exit code, and any but 0 is reported.
TEST(RoutineDeploymentStandProgram, TeradataLoadsThroughBteqAndReportsItsResult)
{
    const StandForm form = FormNamed("Teradata");
    RoutineRepository repository(form);
    RoutineApplication application(form);
    const std::string options = application.Options({{"Native_Procedure_Load", "Yes"}, {"Compile_Procedures", "No"}});
    for (const char* code : {"0", "8"}) {
        SCOPED_TRACE(code);
        const std::string record = KelTest::ScratchFolder() + "/routine-bteq-" + code + ".record";
        std::filesystem::remove(record);
        auto environment = NativeLoadEnvironment(repository, record);
        environment["KEL_LOADER_EXIT"] = code;
        const std::string out = repository.Deploy(application, options, environment);
        EXPECT_THAT(out, HasSubstr("Deploying the application succeeded")) << out;
        const std::string loads = FileText(record);
        EXPECT_EQ(KelCommandTest::Occurrences(loads, "program bteq"), 1u) << loads;
        EXPECT_THAT(loads, HasSubstr("stdin .Logon  DWID/" + Utf16ToUtf8(Stand::Stand().user) + ",********;")) << loads;
        EXPECT_THAT(loads, HasSubstr("stdin .run file ")) << loads;
        EXPECT_THAT(loads, Not(HasSubstr(Utf16ToUtf8(Stand::Stand().password)))) << loads;
        const std::string failure = "Unexpected failure when issuing the following DOS batch file command";
        if (std::string(code) == "0") {
            EXPECT_THAT(out, Not(HasSubstr(failure))) << out;
        } else {
            EXPECT_THAT(out, HasSubstr(failure)) << out;
            EXPECT_THAT(out, HasSubstr("The result returned was 8")) << out;
        }
    }
}

TEST(RoutineDeploymentStandProgram, WithoutCompilationTheProcedureTextLiesBesideTheDdlFile)
{
    const StandForm form = FormNamed("SQL Server");
    RoutineRepository repository(form);
    RoutineApplication application(form);
    const std::filesystem::path ddl = application.Folder() / "ddl" / "deploy.ddl";
    std::filesystem::create_directories(ddl.parent_path());
    const std::string out = repository.Deploy(application,
                                              application.Options({{"Native_Procedure_Load", "No"},
                                                                   {"Compile_Procedures", "No"},
                                                                   {"Log_DDL", "Yes"},
                                                                   {"DDL_FileName", ddl.string()},
                                                                   {"DDL_CRLF", "No"}}),
                                              {});
    EXPECT_THAT(out, HasSubstr("Deploying the application succeeded")) << out;
    const std::string text = FileText((ddl.parent_path() / "update_fact_sales.sql").string());
    EXPECT_EQ(text, "create procedure update_fact_sales as\nselect 'it''s', 1, 2\n  from fact_sales\nend\n;") << out;
    EXPECT_FALSE(std::filesystem::exists(ddl.parent_path() / "smpl_script.sql"));
}

// Procedures on a ParAccel target compile there: the first calls the second,
// which does not exist yet, so its compile fails and is retried once the
// second has compiled.
TEST(RoutineDeploymentStandProgram, ProceduresCompileOnTheParAccelTargetOneFailingAndRetried)
{
    const StandForm form = FormNamed("SQL Server");
    RoutineRepository repository(form);
    Stand::PostgresTarget target;
    Stand::AddTargetConnections(form.dsn, L"", {Stand::StandLoginConnection(700, L"Warehouse", 10, target.Dsn())});
    const auto procedure = [](const std::wstring& name, std::vector<std::wstring> lines) {
        return Routine{1, name, L"ph_type, ph_connect_key", L"'P', 700", std::move(lines)};
    };
    RoutineApplication application(
        form,
        {procedure(L"smpl_first", {L"CREATE PROCEDURE smpl_first() LANGUAGE SQL", L"AS 'CALL smpl_second()'"}),
         procedure(L"smpl_second", {L"CREATE PROCEDURE smpl_second() -- the second", L"LANGUAGE SQL AS 'SELECT 1'"})});
    const std::string out = repository.Deploy(
        application, application.Options({{"Native_Procedure_Load", "No"}, {"Compile_Procedures", "Yes"}}), {});
    EXPECT_THAT(out, HasSubstr("Deploying the application succeeded")) << out;
    EXPECT_THAT(out, HasSubstr("Compile Failed *** will be retried.")) << out;
    EXPECT_THAT(out, HasSubstr("Compile Retry Succeeded")) << out;
    EXPECT_EQ(KelCommandTest::Occurrences(out, "Compile Failed"), 1u) << out;
    EXPECT_THAT(out, HasSubstr("Field \"Compile Count\" -> [2]")) << out;
    Stand::OdbcConnection check(target.Dsn(), Stand::Stand().user, Stand::Stand().password);
    EXPECT_EQ(check.Scalar(L"SELECT COUNT(*) FROM pg_proc WHERE proname IN ('smpl_first', 'smpl_second')"), L"2");
    Stand::OdbcConnection repositoryCheck(form.dsn, Stand::Stand().user, Stand::Stand().password);
    EXPECT_EQ(repositoryCheck.Scalar(
                  L"SELECT COUNT(*) FROM vq_pro_header WHERE ph_compiled IS NOT NULL AND ph_name IN ('smpl_first', "
                  L"'smpl_second')"),
              L"2");
}

}  // namespace
}  // namespace Orvalin::KelCli
