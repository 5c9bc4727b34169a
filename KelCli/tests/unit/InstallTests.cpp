/*
 * Checks the install paths built from a program path and an optional data folder, how that data
 * folder is chosen from the environment, and the brand and version details. BuildInstallPaths is
 * given made-up paths, while GetInstallPaths is compared with the running test executable. The
 * data folder checks change the environment of the whole process, so they go through ScopedEnv,
 * whose destructor puts the earlier state back before the next check or test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "CommonLib/TextConversion.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Version/VersionInformation.h"

using namespace Orvalin::KelCli;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Copies the old value before the variable is changed, as the pointer from getenv may not
    // outlive setenv or unsetenv. A null value removes the variable; an empty string leaves it set
    // but empty, which is a different state.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv()
    {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name, m_old;
    // Tells an earlier value that was empty from no earlier value; m_old is empty in both cases.
    bool m_had = false;
};

}  // namespace

TEST(InstallPaths, FieldsFollowTheProgramAndDataFolders)
{
    const auto p = BuildInstallPaths(L"/opt/orvalin/kel/bin/KelCli", std::wstring(L"/var/lib/kel"));
    EXPECT_EQ(p.programPath, L"/opt/orvalin/kel/bin/KelCli");
    EXPECT_EQ(p.programFolder, L"/opt/orvalin/kel/bin");
    EXPECT_EQ(p.installFolder, L"/opt/orvalin/kel/bin");
    EXPECT_EQ(p.administratorFolder, L"/opt/orvalin/kel/bin/Administrator");
    EXPECT_EQ(p.dataTypeMappingsFolder, L"/opt/orvalin/kel/bin/Administrator/Data Type Mappings");
    EXPECT_EQ(p.dataTypeMappingSchema, L"/opt/orvalin/kel/bin/Administrator/Data Type Mappings/Data Type Mapping.xsd");
    EXPECT_EQ(p.functionSetsFolder, L"/opt/orvalin/kel/bin/Administrator/Function Sets");
    EXPECT_EQ(p.functionSetSchema, L"/opt/orvalin/kel/bin/Administrator/Function Sets/Database Function Set.xsd");
    EXPECT_EQ(p.repositoryVersionFile, L"/opt/orvalin/kel/bin/Administrator/vql_version.vqt");
    EXPECT_EQ(p.installApplicationFolder, L"/opt/orvalin/kel/bin/Application");
    EXPECT_EQ(p.documentImagesFolder, L"/opt/orvalin/kel/bin/DocImages");
    EXPECT_EQ(p.desktopProgramPath, L"/opt/orvalin/kel/bin/KelStudio");
    EXPECT_EQ(p.commandLineProgramPath, L"/opt/orvalin/kel/bin/KelCli");
    EXPECT_EQ(p.applicationDataFolder, L"/var/lib/kel");
    // The product's data folders sit one level down, under "Orvalin"; applicationDataFolder above
    // is the given folder itself.
    EXPECT_EQ(p.productDataFolder, L"/var/lib/kel/Orvalin");
    EXPECT_EQ(p.dataApplicationFolder, L"/var/lib/kel/Orvalin/Application");
    EXPECT_EQ(p.languageFolder, L"/var/lib/kel/Orvalin/Language");
    EXPECT_EQ(p.schedulerFolder, L"/var/lib/kel/Orvalin/Scheduler");
    EXPECT_EQ(p.workFolder, L"/var/lib/kel/Orvalin/Work");
    EXPECT_EQ(p.modulesFolder, L"/var/lib/kel/Orvalin/Modules");
}

TEST(InstallPaths, WithoutDataFolderTheProgramFolderStandsIn)
{
    // All slashes directly before the program's name are dropped, but the double slash inside the
    // path stays: "/usr//bin//KelCli" gives "/usr//bin".
    const auto p = BuildInstallPaths(L"/usr//bin//KelCli", std::nullopt);
    EXPECT_EQ(p.programFolder, L"/usr//bin");
    EXPECT_EQ(p.schedulerFolder, L"/usr//bin/Orvalin/Scheduler");
    // A left part that already ends in a slash gets no second one.
    EXPECT_EQ(JoinPath(L"/data/", L"Orvalin"), L"/data/Orvalin");
    // For a program directly under the root the slash must stay, or the folder would be empty.
    EXPECT_EQ(BuildInstallPaths(L"/KelCli", std::nullopt).programFolder, L"/");
}

TEST(InstallPaths, DataFolderChoice)
{
    {
        // This check comes before the possible skip, as KEL_PROGRAM_DATA is expected to win
        // whether or not a system-wide folder exists.
        ScopedEnv programData("KEL_PROGRAM_DATA", "/srv/kel-data");
        EXPECT_EQ(GetCommonAppDataFolder().value_or(L""), L"/srv/kel-data");
    }
    if (access(SystemProgramDataFolder, W_OK) == 0) {
        GTEST_SKIP() << "a system-wide data folder is installed here";
    }
    // Held until the test ends, so a value from the caller's environment cannot answer in place of
    // the fallbacks below.
    ScopedEnv programData("KEL_PROGRAM_DATA", nullptr);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/home/u/.data");
        EXPECT_EQ(GetCommonAppDataFolder().value_or(L""), L"/home/u/.data");
    }
    {
        // An empty XDG_DATA_HOME counts as unset, so the folder is built from HOME instead.
        ScopedEnv xdg("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(GetCommonAppDataFolder().value_or(L""), L"/home/u/.local/share");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        // With nothing to choose from, the result is no value at all, not an empty path.
        EXPECT_FALSE(GetCommonAppDataFolder().has_value());
    }
}

TEST(InstallPaths, ProgramPathIsTheRunningExecutableAndFilledOnce)
{
    char buffer[4096] = {};
    // readlink writes no terminating NUL; the zeroed buffer with its last byte held back supplies
    // it.
    ASSERT_GT(readlink("/proc/self/exe", buffer, sizeof buffer - 1), 0);
    const InstallPaths& first = GetInstallPaths();
    EXPECT_EQ(first.programPath, Orvalin::Utf8ToUtf16(buffer));
    // Equal addresses show that both calls return the same object.
    EXPECT_EQ(&GetInstallPaths(), &first);
    EXPECT_EQ(GetRepositoryVersionFilePath(), first.repositoryVersionFile);
}

TEST(BrandInfo, MakersOwnBrand)
{
    const BrandInfo& brand = GetBrandInfo();
    EXPECT_EQ(brand.forumLabel, L"Orvalin KEL Forum");
    EXPECT_EQ(brand.companyName, L"Orvalin");
    EXPECT_EQ(brand.productName, L"KEL");
    EXPECT_EQ(brand.registryCompany, L"Orvalin");
    EXPECT_EQ(brand.companyRegistryKey, L"Software\\Orvalin");
    EXPECT_EQ(brand.productRegistryKey, L"Software\\Orvalin\\KEL");
    EXPECT_EQ(brand.documentationRegistryKey, L"Software\\Orvalin\\KEL\\Documentation");
    EXPECT_EQ(GetBrandSupportText(), brand.supportText);
    EXPECT_FALSE(brand.supportText.empty());

    BrandInfo other;
    // The brand is found whatever the case of its name.
    EXPECT_TRUE(LookUpBrand(L"ORVALIN", other));
    EXPECT_EQ(other.productRegistryKey, brand.productRegistryKey);
    EXPECT_FALSE(LookUpBrand(L"unknown", other));
}

TEST(VersionInformation, ComesFromTheBuild)
{
    const auto versions = ReadVersionInformation();
    // Must stop the test on failure, as the lines below index the first entry.
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].productName, L"KEL");
    const std::string fileVersion = Orvalin::Utf16ToUtf8(versions[0].fileVersion);
    const std::string stamp = Orvalin::Utf16ToUtf8(versions[0].buildStamp);
    EXPECT_TRUE(std::regex_match(fileVersion, std::regex("\\d+\\.\\d+\\.\\d+\\.\\d+"))) << fileVersion;
    EXPECT_TRUE(std::regex_match(stamp, std::regex("\\d{6}-\\d{6}"))) << stamp;
}
