// Deploying file-set applications on the repository test stand in each RDBMS
// form: the statements of the sample application's data file, a data file
// saved as 8-bit text, a statement of a million characters and a data file
// of 200 MB.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "KelCli/tests/stand/DeploymentStand.h"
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
                    ElementsAre(L"UPDATE dss_parameter SET dss_parameter_value = 'South' WHERE dss_parameter_name = "
                                L"'smpl_region'"));
        EXPECT_EQ(stand.model.GetApplicationStatus(), L"Completed");
    }
}

TEST(DeploymentRunStand, AnAnsiDataFileEndsTheRunBeforeAnyStatement)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, SampleFolder("SqlServerAnsi"));
    EXPECT_EQ(Deploy(stand),
              "Deployment error: Import cancelled: The application data file does not appear to be encoded as "
              "unicode.\nThis dataFile has been edited and saved with the wrong encoding.\n");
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

    void Write(const std::wstring& text)
    {
        std::string bytes;
        bytes.reserve(text.size() * 2);
        for (const wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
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
    text += L" */ INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('" + name +
            L"', 'padded');\r\n";
    return text;
}

long PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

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

}  // namespace
}  // namespace Orvalin::KelCli
