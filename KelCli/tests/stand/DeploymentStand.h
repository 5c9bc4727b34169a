#pragma once
// The deployment engine on the repository test stand, built as the
// deployment commands build it: a deployer model, the deployer data access
// over a connected repository of one form, a logger, the object types read
// from the repository, the controller and the command line's view answering
// from a login and an option record. Tests fill the repository rows they
// need, load an application and look at what the view gathered.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Commands/Deployment/DeployerView.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli::Testing {

// The display names of the repository's object types, as the commands read them.
using StandObjTypeInfo = ObjTypeInfo;

class KeptTrace : public Deployment::ILogger {
public:
    std::vector<CString> lines;
    // Whether the engine is told that the lines are kept.
    bool keeps = true;
    void Log(const CString& text) override { lines.push_back(text); }
    bool KeepsTexts() const override { return keeps; }
};

// The folder the build writes an application into for a form:
// <build>/applications/<application>/<form>/.
inline std::wstring GeneratedApplicationFolder(const std::string& application, const std::string& form)
{
    return Utf8ToUtf16(std::string(KEL_BINARY_DIR) + "/applications/" + application + "/" + form + "/");
}

// The folder name of a stand form's applications.
inline std::string ApplicationFormFolder(const Dao::Testing::StandForm& form)
{
    if (form.name == "Oracle")
        return "Oracle";
    if (form.name == "Teradata")
        return "Teradata";
    return "SqlServer";
}

// A file of an application as the modelling product writes it: UTF-16
// little-endian with the byte-order mark, CR LF after each line.
inline void WriteApplicationFile(const std::filesystem::path& path, const std::vector<std::wstring>& lines)
{
    std::string bytes = "\xFF\xFE";
    for (const std::wstring& line : lines)
        for (const char16_t unit : ToUtf16Units(line + L"\r\n")) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

// An XML options file, in the test program's scratch folder, that leaves
// the targets alone: for an application whose objects the stand cannot
// hold.
inline std::filesystem::path MetadataOnlyOptions()
{
    const auto options = std::filesystem::path(KelTest::ScratchFolder()) / "metadata_only_options.xml";
    std::ofstream(options, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<Application_Load_Options><Apply_Changes>No</Apply_Changes>"
           "</Application_Load_Options>\n";
    return options;
}

inline std::wstring SampleMartXml()
{
    return Utf8ToUtf16((std::filesystem::path(KEL_SOURCE_DIR) / "tests" / "applications" / "SampleMart.xml").string());
}

// The tables a load reads, emptied first; vq_meta and the meta version hold
// a repository of version 8610.
class DeploymentStand : public Dao::Testing::StandRepository {
public:
    DeploymentStand(const Dao::Testing::StandForm& form, const std::wstring& applicationDirectory,
                    const DeploymentOptionsDescription& options = {})
        : StandRepository(form, {L"vq_meta_tables", L"vq_meta", L"vq_user_adm", L"vq_obj_object", L"vq_obj_checkout",
                                 L"vq_wrk_job_ctrl", L"vq_wrk_job_run", L"vq_wrk_task_ctrl", L"dss_parameter",
                                 L"vq_app", L"vq_meta_names", L"vq_dbc_connect"}),
          access(repository.get()),
          types(Layer()),
          login(LoginOf(form)),
          options(options),
          view(login, this->options, nullptr),
          controller(&model, &access, &trace, &types, applicationDirectory, &cancel, L"")
    {
        controller.SetView(&view);
        // The repository's database, as loading an application gives it on
        // Teradata: statements that run without a load name it too.
        if (form.teradata) {
            model.SetMetaSchema(form.database);
            model.SetMetaSchemaPrefix(form.database + L".");
        }
        Execute(L"INSERT INTO " + prefix + L"vq_meta (meta_name) VALUES ('Meta')");
        SetMetaVersion(8610);
        for (const wchar_t* column : {L"dss_create_time", L"dss_update_time", L"dss_start_date", L"dss_end_date",
                                      L"dss_version", L"dss_current_flag", L"dss_count"})
            Execute(L"INSERT INTO " + prefix +
                    L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES ('" + column +
                    L"', 'Y', '', '', '" + column + L"')");
        // The data warehouse connection, whose database ID the Oracle and
        // Teradata forms look up.
        Execute(L"INSERT INTO " + prefix +
                L"vq_dbc_connect (dc_obj_key, dc_name, dc_attributes, dc_database_id) VALUES (9001, 'DataWarehouse', "
                L"'DataWarehouse;', 'DWID')");
    }

    static LoginArguments LoginOf(const Dao::Testing::StandForm& form)
    {
        LoginArguments login;
        login.Dsn = form.dsn;
        login.UserName = Stand::Stand().user;
        login.Password = Stand::Stand().password;
        login.Database = form.database;
        login.Architecture = 1;
        return login;
    }

    void Execute(const std::wstring& sql) const { check.Execute(sql); }

    void SetMetaVersion(int version) const
    {
        Execute(L"DELETE FROM " + prefix + L"vq_meta_tables");
        Execute(L"INSERT INTO " + prefix +
                L"vq_meta_tables (mt_name, mt_schema, mt_table, mt_version) VALUES ('vq_meta', 'dbo', 'vq_meta', " +
                std::to_wstring(version) + L")");
    }

    // A repository object; its key.
    int InsertObject(const std::wstring& name, int type) const
    {
        Execute(L"INSERT INTO " + prefix + L"vq_obj_object (oo_name, oo_type_key) VALUES ('" + name + L"', " +
                std::to_wstring(type) + L")");
        return std::stoi(
            check.Scalar(L"SELECT oo_obj_key FROM " + prefix + L"vq_obj_object WHERE oo_name = '" + name + L"'")
                .value());
    }

    void CheckOut(int objectKey, const std::wstring& user) const
    {
        Execute(L"INSERT INTO " + prefix + L"vq_obj_checkout (oc_obj_key, oc_user_key, oc_checkout_by) VALUES (" +
                std::to_wstring(objectKey) + L", 1, '" + user + L"')");
    }

    void InsertJob(int key, const std::wstring& name, bool running) const
    {
        Execute(L"INSERT INTO " + prefix + L"vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (" + std::to_wstring(key) +
                L", '" + name + L"')");
        if (running)
            Execute(L"INSERT INTO " + prefix + L"vq_wrk_job_run (wjr_job_key, wjr_name, wjr_status) VALUES (" +
                    std::to_wstring(key) + L", '" + name + L"', 'R')");
    }

    // A task of the job that works on the object.
    void InsertTask(int jobKey, int objectKey, const std::wstring& name) const
    {
        Execute(L"INSERT INTO " + prefix + L"vq_wrk_task_ctrl (wtc_job_key, wtc_obj_key, wtc_name, wtc_type) VALUES (" +
                std::to_wstring(jobKey) + L", " + std::to_wstring(objectKey) + L", '" + name + L"', 'T')");
    }

    Deployment::DeployerModel model;
    DeployerDataAccess access;
    KeptTrace trace;
    StandObjTypeInfo types;
    std::atomic<bool> cancel{false};
    LoginArguments login;
    DeploymentOptionsDescription options;
    DeployerView view;
    Deployment::DeployerController controller;
};

}  // namespace Orvalin::KelCli::Testing
