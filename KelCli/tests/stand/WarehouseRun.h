#pragma once
// The application WHSE of tests/applications deployed by the real program
// onto a PostgreSQL database reached through a connection that "connection
// add" made, on a copy of the repository the program's "repository create"
// made for the run, in one RDBMS form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli::Testing {

// One form's repository, the warehouse database and the program's runs.
class WarehouseRun {
public:
    explicit WarehouseRun(const Dao::Testing::StandForm& form)
        : form(form),
          check(form.dsn, Stand::Stand().user, Stand::Stand().password),
          direct(target.Dsn(), Stand::Stand().user, Stand::Stand().password),
          p(form.teradata ? form.database + L"." : L"")
    {}

    // The connection "Warehouse" over the database and its target
    // "whse_target" of the schema "sales".
    void Prepare(const std::string& connection = "Warehouse", const std::string& type = "ParAccel")
    {
        const auto added = KelCommandTest::RunOnStand(
            form, {"connection", "add", "--name", connection, "--con-type", "Database", "--odbc-source",
                   Utf16ToUtf8(target.Dsn()), "--db-type", type, "--method", "ODBC", "--extract-user-id",
                   Utf16ToUtf8(Stand::Stand().user), "--extract-pwd", Utf16ToUtf8(Stand::Stand().password)});
        ASSERT_THAT(added.out, ::testing::HasSubstr("Completed successfully")) << added.out << added.err;
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) SELECT 1, dc_obj_key, "
                      L"'whse_target', 'sales' FROM " +
                      p + L"vq_dbc_connect WHERE dc_name = '" + Utf8ToUtf16(connection) + L"'");
        direct.Execute(L"CREATE SCHEMA sales");
    }

    // The command line (without the login) that deploys the application with
    // these options (XML elements).
    std::vector<std::string> DeployArguments(const std::string& options, int version = 1,
                                             const std::string& connection = "Warehouse") const
    {
        const std::filesystem::path file = std::filesystem::path(KelTest::ScratchFolder()) / "whse_options.xml";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application_Load_Options>"
            << "<Create_new_Connections>No</Create_new_Connections>"
               "<Use_Existing_Connections>No</Use_Existing_Connections><Map_Targets>No</Map_Targets>"
            << options << "</Application_Load_Options>";
        const std::string folder = !applicationFolder.empty()
                                       ? applicationFolder
                                       : Utf16ToUtf8(GeneratedApplicationFolder("WHSE_" + std::to_string(version),
                                                                                ApplicationFormFolder(form)));
        return {"deployment",         "deploy",     "--app-dir",           folder,
                "--app-number",       "WHSE",       "--app-version",       std::to_string(version),
                "--def-load-type",    "hostscript", "--kel-user-name",     "jane",
                "--options-location", "xml",        "--options-file-name", file.string(),
                "--dest-con-name",    connection};
    }

    // The folder of the application to deploy in place of the one the
    // build wrote (with a trailing "/"); empty: that one.
    std::string applicationFolder;

    // The program deploys the application with these options (XML elements).
    KelTest::ProgramResult Deploy(const std::string& options, std::vector<std::string> more = {}, int version = 1,
                                  const std::string& connection = "Warehouse", const std::string& dataFolder = "")
    {
        std::vector<std::string> arguments = DeployArguments(options, version, connection);
        arguments.insert(arguments.end(), more.begin(), more.end());
        if (dataFolder.empty())
            return KelCommandTest::RunOnStand(form, arguments);
        // The program's trace goes to its log file under the data folder.
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        arguments.insert(arguments.end(), {"--log-level", "5"});
        KelTest::ProgramRun logged;
        logged.arguments = std::move(arguments);
        logged.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        logged.environment["KEL_PROGRAM_DATA"] = dataFolder;
        return KelTest::RunProgram(logged);
    }

    std::wstring OnTarget(const std::wstring& sql) const { return direct.Scalar(sql).value_or(L"(null)"); }
    // Every table, view, index and sequence of the schema sales as
    // name:kind, and the table's columns.
    std::wstring TargetObjects() const
    {
        return OnTarget(
                   L"SELECT string_agg(c.relname || ':' || c.relkind::text, ',' ORDER BY c.relname) FROM "
                   L"pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'sales'") +
               L" " + Columns();
    }
    std::wstring Repository(const std::wstring& sql) const { return check.Scalar(sql).value_or(L"(null)"); }

    // The status the latest deployment left in its application record.
    std::wstring LatestStatus() const
    {
        return Repository(L"SELECT ap_status FROM " + p + L"vq_app WHERE ap_app_key = (SELECT MAX(ap_app_key) FROM " +
                          p + L"vq_app)");
    }

    std::wstring Columns(const std::wstring& schema = L"sales") const
    {
        return OnTarget(
            L"SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns WHERE "
            L"table_schema = '" +
            schema + L"' AND table_name = 'fact_orders'");
    }

    const Dao::Testing::StandForm& form;
    Stand::CreatedRepository created{form.dsn};
    Stand::OdbcConnection check;
    Stand::PostgresTarget target;
    Stand::OdbcConnection direct;
    const std::wstring p;
};

}  // namespace Orvalin::KelCli::Testing
