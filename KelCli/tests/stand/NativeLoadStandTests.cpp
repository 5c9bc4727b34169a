// Procedure lines of a deployment on the repository test stand, in the SQL
// Server form logged on without a password: loaded natively by the batch
// file through the stand-in interpreter and bcp (which copies the data file
// into vq_pro_line through psql), and taken the ODBC way (kept as the
// pending routine and saved through the repository's data access). Both
// ways give the same rows once the run's line fix has ended each loaded
// line with its line feed. A run that only deletes puts the load's files in
// place when it ends early.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "Deployment/NativeLoadTexts.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;

const testing::Environment* const NativeLoadFreshRepository = Dao::Testing::FreshRepositoryForProgram();

class NativeLoadController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    Deployment::DeploymentOptions& Options() { return m_options; }
};

// The deployment engine over the stand's repository, its view answering
// from the stand's login.
struct NativeLoadStand : Dao::Testing::StandRepository {
    explicit NativeLoadStand(const StandForm& form)
        : StandRepository(form, {L"vq_obj_object", L"vq_pro_line"}),
          access(repository.get()),
          types(Layer()),
          login(Testing::DeploymentStand::LoginOf(form)),
          view(login, options, nullptr),
          controller(&model, &access, &trace, &types, L"", &cancel, L"")
    {
        access.ConnectMetaRepository(L"", L"", L"", 0);
        controller.SetView(&view);
        model.Reset(true, 1);
        Deployment::InitialiseDeploymentOptions(controller.Options(), access.GetRdbmsType(), false);
        context.Options = &controller.Options();
        context.Counters = &counters;
    }

    int InsertObject(const std::wstring& name) const
    {
        check.Execute(L"INSERT INTO " + prefix + L"vq_obj_object (oo_name, oo_type_key) VALUES ('" + name + L"', 1)");
        return std::stoi(
            check.Scalar(L"SELECT oo_obj_key FROM " + prefix + L"vq_obj_object WHERE oo_name = '" + name + L"'")
                .value());
    }

    std::vector<std::wstring> Lines(int key) const
    {
        std::vector<std::wstring> lines;
        const int count = std::stoi(
            check.Scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_pro_line WHERE pl_obj_key = " + std::to_wstring(key))
                .value());
        for (int number = 1; number <= count; ++number)
            lines.push_back(check
                                .Scalar(L"SELECT pl_line FROM " + prefix + L"vq_pro_line WHERE pl_obj_key = " +
                                        std::to_wstring(key) + L" AND pl_line_no = " + std::to_wstring(number))
                                .value_or(L"(null)"));
        return lines;
    }

    void ExecuteLines(int key, const std::vector<std::wstring>& lines)
    {
        context.NewObjectKeyText = std::to_wstring(key);
        int number = 0;
        for (const std::wstring& line : lines) {
            std::wstring quoted;
            for (const wchar_t c : line)
                quoted += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
            controller.ExecuteSqlOnRdbms(
                L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values "
                L"(IDENT_CURRENT('vq_obj_object'), " +
                    std::to_wstring(++number) + L", '" + quoted + L"')",
                context);
        }
    }

    Deployment::DeployerModel model;
    DeployerDataAccess access;
    Testing::KeptTrace trace;
    Testing::StandObjTypeInfo types;
    std::atomic<bool> cancel{false};
    LoginArguments login;
    DeploymentOptionsDescription options;
    DeployerView view;
    NativeLoadController controller;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
};

StandForm SqlServerStandForm()
{
    for (const StandForm& form : StandForms())
        if (form.name == "SQL Server")
            return form;
    throw std::logic_error("no SQL Server form");
}

// The stand-in interpreter and loaders for the child processes of a load,
// the loader reaching the stand's database through psql.
class LoaderEnvironment {
public:
    explicit LoaderEnvironment(const std::string& record)
    {
        const Stand::StandInfo& stand = Stand::Stand();
        Set("ComSpec", KEL_BATCH_STANDIN);
        Set("PATH", std::string(KEL_LOADER_STANDIN_FOLDER) + ":" + std::getenv("PATH"));
        Set("KEL_LOADER_RECORD", record);
        Set("KEL_LOADER_PSQL", "host=127.0.0.1 port=" + std::to_string(stand.port) +
                                   " dbname=" + Utf16ToUtf8(CurrentDatabase()) + " user=" + Utf16ToUtf8(stand.user));
        Set("PGPASSWORD", Utf16ToUtf8(stand.password));
        Set("PGOPTIONS", "-c search_path=dbo");
    }
    ~LoaderEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    LoaderEnvironment(const LoaderEnvironment&) = delete;
    LoaderEnvironment& operator=(const LoaderEnvironment&) = delete;

    static std::wstring CurrentDatabase()
    {
        Stand::OdbcConnection connection(SqlServerStandForm().dsn, Stand::Stand().user, Stand::Stand().password);
        return connection.Scalar(L"SELECT current_database()").value();
    }

private:
    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(NativeLoadStand, BcpLoadsTheLinesTheOdbcLoadSaves)
{
    const std::vector<std::wstring> lines{L"create procedure update_fact_sales as", L"select 'it''s', 1, 2 -- \u00e9",
                                          L"  from fact_sales", L"end"};
    NativeLoadStand stand(SqlServerStandForm());
    const int nativeKey = stand.InsertObject(L"native_proc");
    const int odbcKey = stand.InsertObject(L"odbc_proc");

    // Natively: no password in the model (the data source holds the login).
    const std::string record = KelTest::ScratchFolder() + "/native-load.record";
    {
        LoaderEnvironment environment(record);
        stand.model.SetMetaLogin(stand.login.Dsn, stand.login.UserName, L"", 1);
        stand.controller.Options().NativeProcedureLoad.Value = true;
        stand.controller.SetUpNativeLoad();
        ASSERT_TRUE(stand.controller.Options().NativeProcedureLoad.Value) << Utf16ToUtf8(stand.trace.lines.back());
        stand.ExecuteLines(nativeKey, lines);
        EXPECT_TRUE(stand.Lines(nativeKey).empty()) << "the lines wait for the load";
        stand.controller.RunNativeLoad();
    }
    EXPECT_EQ(stand.Lines(nativeKey), lines);
    // The run's line fix then ends each loaded line with its line feed, as
    // the repository keeps code lines.
    stand.check.Execute(L"UPDATE " + stand.prefix +
                        L"vq_pro_line SET pl_line = pl_line || chr(10) WHERE right(pl_line, 1) <> chr(10)");

    // The ODBC way: kept, then saved in one piece.
    stand.controller.Options().NativeProcedureLoad.Value = false;
    stand.model.SetPendingLoad({odbcKey, 1, L""});
    stand.ExecuteLines(odbcKey, lines);
    stand.controller.RunNativeLoad();
    EXPECT_EQ(stand.Lines(odbcKey), stand.Lines(nativeKey));
}

// A file set that only deletes ends its run before the native-load step,
// which would put the load's data files in place: the end of the delete-only
// run does it.
TEST(NativeLoadStand, ADeleteOnlyRunPutsTheLoadFilesInPlace)
{
    const StandForm form = SqlServerStandForm();
    const std::filesystem::path folder = std::filesystem::path(KelTest::ScratchFolder()) / "delete_only";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(
             Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form)))))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    // No application object: the objects of the delete file only.
    std::ofstream(folder / "app_obj_SMPL_1.vqt", std::ios::binary | std::ios::trunc).flush();
    std::ofstream(folder / "options.xml", std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<Application_Load_Options><Native_Procedure_Load>Yes</Native_Procedure_Load>"
           "</Application_Load_Options>\n";

    Testing::DeploymentStand stand(form, folder.wstring() + L"/");
    // Logged on without a password, as a native load on SQL Server needs.
    stand.login.Password.clear();
    const LoaderEnvironment environment(KelTest::ScratchFolder() + "/delete-only.record");
    stand.controller.LoadFileSetApplication(L"SMPL", L"1");
    ASSERT_FALSE(stand.model.HasApplicationObjects());
    stand.controller.DeployFileSetApplication(
        L"SMPL", L"1", {Deployment::DeploymentOptionsSource::XmlFile, (folder / "options.xml").wstring()});
    const Deployment::NativeLoadPaths& files = stand.controller.NativeLoadFiles();
    std::string traced;
    for (const CString& line : stand.trace.lines)
        traced += Utf16ToUtf8(line) + "\n";
    ASSERT_FALSE(files.Folder.empty()) << "the native load was set up: " << traced;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(files.Sql)));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(files.ScriptSql)));
    ASSERT_FALSE(stand.view.InformationLists().empty());
    EXPECT_EQ(stand.view.InformationLists().back(), std::vector<CString>{L"Application import complete"});
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Orvalin::KelCli
