// Deploying file-set applications on the repository test stand in each RDBMS
// form: the statements of the sample application's data file, a data file
// saved as 8-bit text, a statement of a million characters, a data file of
// 200 MB, the data warehouse's file groups as the storage to choose from, and
// a replaced procedure dropped from its target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/AddressSanitizer.h"
#include "tests/support/TestIsolation.h"

#if KEL_ADDRESS_SANITIZER
// The address sanitizer's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using ::testing::Contains;
using Testing::DeploymentStand;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const testing::Environment* const RunFreshRepository = Dao::Testing::FreshRepositoryForProgram();

std::wstring SampleFolder(const std::string& form)
{
    return Testing::GeneratedApplicationFolder("SMPL_1", form);
}

std::wstring Parameter(const DeploymentStand& stand, const std::wstring& name)
{
    try {
        return stand.check
            .Scalar(L"SELECT dss_parameter_value FROM " + stand.prefix + L"dss_parameter WHERE dss_parameter_name = '" +
                    name + L"'")
            .value_or(L"(null)");
    } catch (const std::exception&) {
        return L"(none)";
    }
}

std::string Deploy(DeploymentStand& stand)
{
    try {
        stand.controller.LoadFileSetApplication(L"SMPL", L"1");
        stand.controller.DeployFileSetApplication(L"SMPL", L"1", {});
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(DeploymentRunStand, TheSampleDataFileWritesItsRows)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, SampleFolder(Testing::ApplicationFormFolder(form)));
        EXPECT_EQ(Deploy(stand), "");
        // The collated statement ran at the end of the run.
        EXPECT_EQ(Parameter(stand, L"smpl_region"), L"South");
        EXPECT_EQ(Parameter(stand, L"smpl_year"), L"2026");
        EXPECT_THAT(stand.model.GetPostStatements(),
                    ElementsAre(L"UPDATE _VQ&DATABASE_dss_parameter SET dss_parameter_value = 'South' WHERE "
                                L"dss_parameter_name = "
                                L"'smpl_region'"));
        EXPECT_EQ(stand.model.GetApplicationStatus(), L"Completed");
    }
}

TEST(DeploymentRunStand, AnAnsiDataFileEndsTheRunBeforeAnyStatement)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, SampleFolder("SqlServerAnsi"));
    EXPECT_EQ(Deploy(stand), "Deployment error: Import cancelled: The application data file \"" +
                                 Utf16ToUtf8(SampleFolder("SqlServerAnsi")) +
                                 "app_data_SMPL_1.vqt\" does not appear to be encoded as unicode.\nThis dataFile has "
                                 "been edited and saved with the wrong encoding.\n");
    EXPECT_EQ(Parameter(stand, L"smpl_region"), L"(none)");
}

// The sample application of a form in a folder of its own, with the data
// file the test writes.
struct CopiedSample {
    CopiedSample(const StandForm& form, const std::string& name)
        : folder(std::filesystem::path(KelTest::ScratchFolder()) / name)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(SampleFolder(Testing::ApplicationFormFolder(form)))))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
        data.open(folder / "app_data_SMPL_1.vqt", std::ios::binary | std::ios::trunc);
        data.write("\xFF\xFE", 2);
    }
    ~CopiedSample() { std::filesystem::remove_all(folder); }

    // UTF-16LE through a pointer: the largest file takes 200 MB.
    void Write(const std::wstring& text)
    {
        std::string bytes(text.size() * 2, '\0');
        char* out = bytes.data();
        for (const wchar_t *c = text.data(), *end = c + text.size(); c != end; ++c) {
            *out++ = static_cast<char>(*c & 0xFF);
            *out++ = static_cast<char>((*c >> 8) & 0xFF);
        }
        data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::wstring Directory() const { return folder.wstring() + L"/"; }

    std::filesystem::path folder;
    std::ofstream data;
};

// A statement that names a parameter, with a comment of the given length in
// front whose text holds the openings of the scheduler, job and target
// tokens without their ends, so that every pattern runs to its end.
std::wstring PaddedStatement(const std::wstring& name, std::size_t length)
{
    std::wstring text = L"_VQ&SQL_ /* '_VQ&JOBNAME#_VQ&SCHEDULERNAME_#_VQ&TGT_1_";
    text.append(length, L'x');
    text += L" */ INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('" + name +
            L"', 'padded');\r\n";
    return text;
}

#if !KEL_ADDRESS_SANITIZER
long PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
#endif

// The peak memory of a run. Without the address sanitizer: the process's
// peak resident memory from the start of the run. With it, whose shadow
// memory and quarantine of freed blocks are not the program's, the peak of
// the bytes the program holds allocated, sampled at every trace line.
class MemoryPeak : public Deployment::ILogger {
public:
    MemoryPeak()
    {
#if !KEL_ADDRESS_SANITIZER
        std::ofstream("/proc/self/clear_refs") << "5";
#endif
    }
    void Log(const CString&) override
    {
#if KEL_ADDRESS_SANITIZER
        m_peakBytes = std::max(m_peakBytes, __sanitizer_get_current_allocated_bytes());
#endif
    }
    long Kilobytes() const
    {
#if KEL_ADDRESS_SANITIZER
        return static_cast<long>(m_peakBytes / 1024);
#else
        return PeakResidentKilobytes();
#endif
    }

private:
    std::size_t m_peakBytes = 0;
};

TEST(DeploymentRunStand, AStatementOfAMillionCharactersPassesEveryPattern)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        CopiedSample sample(form, "run_million");
        sample.Write(PaddedStatement(L"smpl_million", 1'000'000));
        sample.data.close();
        DeploymentStand stand(form, sample.Directory());
        EXPECT_EQ(Deploy(stand), "");
        EXPECT_EQ(Parameter(stand, L"smpl_million"), L"padded");
    }
}

TEST(DeploymentRunStand, TwoHundredMegabytesOfStatementsRunInLittleMemory)
{
    const StandForm form = StandForms().front();
    CopiedSample sample(form, "run_large");
    for (int n = 0; n < 2'000; ++n)
        sample.Write(PaddedStatement(L"p" + std::to_wstring(n), 50'000));
    sample.data.close();
    EXPECT_GT(std::filesystem::file_size(sample.folder / "app_data_SMPL_1.vqt"), 200'000'000u);

    DeploymentStand stand(form, sample.Directory());
    MemoryPeak peak;
    Deployment::DeployerController controller(&stand.model, &stand.access, &peak, &stand.types, sample.Directory(),
                                              &stand.cancel, L"");
    controller.SetView(&stand.view);
    controller.LoadFileSetApplication(L"SMPL", L"1");
    controller.DeployFileSetApplication(L"SMPL", L"1", {});
    EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix +
                                 L"dss_parameter WHERE dss_parameter_value = 'padded'"),
              L"2000");
    EXPECT_LT(peak.Kilobytes(), 128 * 1024) << "peak memory in kB";
}

// An options file of the test's own in the sample's folder.
Deployment::DeploymentOptionsSource OptionsFile(const CopiedSample& sample, const std::string& elements)
{
    const std::filesystem::path path = sample.folder / "options.xml";
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<Application_Load_Options>" << elements << "</Application_Load_Options>\n";
    return {Deployment::DeploymentOptionsSource::XmlFile, path.wstring()};
}

// The data warehouse connection of a SQL Server repository on a database of
// its own whose file groups the test gives.
struct DataWarehouseOnTarget {
    DataWarehouseOnTarget(const DeploymentStand& stand, const std::vector<std::wstring>& fileGroups)
    {
        Stand::OdbcConnection database(target.Dsn(), Stand::Stand().user, Stand::Stand().password);
        database.Execute(L"CREATE SCHEMA dbo");
        database.Execute(L"CREATE TABLE dbo.sysfilegroups (groupname varchar(128))");
        for (const std::wstring& group : fileGroups)
            database.Execute(L"INSERT INTO dbo.sysfilegroups VALUES ('" + group + L"')");
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_dbc_connect WHERE dc_obj_key = 9001");
        Stand::TargetConnection warehouse = Stand::StandLoginConnection(9001, L"DataWarehouse", 2, target.Dsn());
        warehouse.dataWarehouse = true;
        Stand::AddTargetConnections(Stand::kSqlServerDsn, stand.prefix, {warehouse});
    }

    Stand::PostgresTarget target;
};

// On a SQL Server repository the storage areas to choose from are the file
// groups beyond PRIMARY of the data warehouse connection's database (the
// repository's own has none here): only with one of them is a table space
// left empty by the application asked about.
TEST(DeploymentRunStand, TheDataWarehouseFileGroupsDecideWhetherAnEmptyTableSpaceIsAsked)
{
    const StandForm form = StandForms().front();
    struct Case {
        std::vector<std::wstring> fileGroups;
        bool asked;
        const wchar_t* traced;
    };
    const Case cases[] = {
        {{L"PRIMARY", L"FG_DATA", L"FG_INDEX"},
         true,
         L"The data warehouse connection 'DataWarehouse' has the file groups FG_DATA, FG_INDEX"},
        {{L"PRIMARY"}, false, L"The data warehouse connection 'DataWarehouse' has no file group other than PRIMARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        CopiedSample sample(form, "run_storage");
        sample.Write(
            L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
            L"('smpl_space', '_VQ&TABLESPACE_');\r\n");
        sample.data.close();
        DeploymentStand stand(form, sample.Directory());
        const DataWarehouseOnTarget warehouse(stand, c.fileGroups);
        stand.controller.LoadFileSetApplication(L"SMPL", L"1");
        stand.controller.DeployFileSetApplication(
            L"SMPL", L"1", OptionsFile(sample, "<Auto_Resolve_Storage>No</Auto_Resolve_Storage>"));
        EXPECT_EQ(stand.model.HasTableSpaceMapping(L""), c.asked);
        EXPECT_THAT(stand.trace.lines, Contains(CString(c.traced)));
        EXPECT_EQ(Parameter(stand, L"smpl_space"), L"");
    }
}

// Before the application's statements run, a procedure of the repository
// that the application replaces is dropped from its target, here a ParAccel
// function on a PostgreSQL database.
TEST(DeploymentRunStand, AReplacedParAccelProcedureIsDroppedFromItsTargetFirst)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, SampleFolder(Testing::ApplicationFormFolder(form)));
    Stand::PostgresTarget target;
    Stand::AddTargetConnections(Stand::kSqlServerDsn, stand.prefix,
                                {Stand::StandLoginConnection(700, L"Analytics", 10, target.Dsn())});
    const std::wstring& p = stand.prefix;
    stand.Execute(L"INSERT INTO " + p +
                  L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (701, 700, "
                  L"'analytics', 'public')");
    const int key = stand.InsertObject(L"update_fact_sales", 1);
    stand.Execute(L"UPDATE " + p + L"vq_obj_object SET oo_target_key = 701 WHERE oo_obj_key = " + std::to_wstring(key));
    stand.Execute(L"INSERT INTO " + p + L"vq_pro_header (ph_obj_key, ph_name, ph_type) VALUES (" +
                  std::to_wstring(key) + L", 'update_fact_sales', 'P')");
    Stand::OdbcConnection database(target.Dsn(), Stand::Stand().user, Stand::Stand().password);
    database.Execute(
        L"CREATE FUNCTION public.update_fact_sales(p_sequence integer, p_job_name varchar(256), p_task_name "
        L"varchar(256), p_job_id integer, p_task_id integer, p_parameters varchar[][], p_return_msg varchar(1024), "
        L"p_status integer) RETURNS integer AS 'SELECT 1' LANGUAGE sql");
    const auto functions = [&database] {
        return database.Scalar(L"SELECT COUNT(*) FROM pg_proc WHERE proname = 'update_fact_sales'");
    };
    ASSERT_EQ(functions(), L"1");

    EXPECT_EQ(Deploy(stand), "");
    EXPECT_EQ(functions(), L"0");
    EXPECT_THAT(stand.view.InformationLists(),
                Contains(std::vector<CString>{L"update_fact_sales", L"Existing procedure has been dropped."}));
    const auto at = [&stand](const wchar_t* prefix) {
        return std::find_if(stand.trace.lines.begin(), stand.trace.lines.end(),
                            [prefix](const CString& line) { return line.rfind(prefix, 0) == 0; }) -
               stand.trace.lines.begin();
    };
    EXPECT_LT(at(L"Drop replaced procedures loop"), at(L"Beginning application data file parsing"));
}

}  // namespace
}  // namespace Orvalin::KelCli
