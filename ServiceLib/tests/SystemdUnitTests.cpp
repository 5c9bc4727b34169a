// Scheduler services as systemd unit files: the files written (golden), read
// back, the unit names, the start types a unit takes, and enabling through
// the real systemctl on a unit folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/SystemdUnit.h"

#ifndef KEL_SERVICE_GOLDEN_FOLDER
#error "KEL_SERVICE_GOLDEN_FOLDER names the folder of the golden unit files"
#endif

namespace Orvalin::Scm {
namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SystemdUnit SystemScheduler()
{
    SystemdUnit unit;
    unit.displayName = L"KEL Scheduler 100% ready $HOME\n";
    unit.commandLine = L"\"/opt/kel app/bin/KelCli\" scheduler run --name \"Night 100%\" $HOME C:\\data";
    unit.account = L"kelsched";
    unit.startType = 2;
    return unit;
}

TEST(SystemdUnit, UnitFilesAreWrittenAsTheGoldenFiles)
{
    const std::filesystem::path golden = KEL_SERVICE_GOLDEN_FOLDER;
    EXPECT_EQ(FormatUnitFile(SystemScheduler(), true), ReadFile(golden / "system-unit.service"));
    SystemdUnit user;
    user.displayName = L"KEL Scheduler";
    user.commandLine = L"/opt/kel/bin/KelCli scheduler run";
    user.account = L"localsystem";  // a user unit never names an account
    user.startType = 4;
    EXPECT_EQ(FormatUnitFile(user, false), ReadFile(golden / "user-unit.service"));
}

TEST(SystemdUnit, AUnitFileReadsBackAsTheService)
{
    const auto unit = ParseUnitFile(FormatUnitFile(SystemScheduler(), true));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->displayName, L"KEL Scheduler 100% ready $HOME ");  // line ends become blanks
    EXPECT_EQ(unit->commandLine, L"\"/opt/kel app/bin/KelCli\" scheduler run --name \"Night 100%\" $HOME C:\\data");
    EXPECT_EQ(unit->account, L"kelsched");
    EXPECT_EQ(unit->startType, 2u);
    for (const uint32_t startType : {2u, 3u, 4u}) {
        SystemdUnit other = SystemScheduler();
        other.startType = startType;
        EXPECT_EQ(ParseUnitFile(FormatUnitFile(other, false))->startType, startType);
    }
    // A unit without the start-type key is none of ours.
    EXPECT_FALSE(ParseUnitFile("[Unit]\nDescription=sshd\n[Service]\nExecStart=/usr/sbin/sshd -D\n"));
    // Someone else's unit whose texts are not UTF-8 is passed over, not a failure.
    EXPECT_FALSE(ParseUnitFile("[Unit]\nDescription=caf\xE9\n[Service]\nUser=\xFF\n"));
}

TEST(SystemdUnit, UnitNamesAreEscapedSoThatNoNameIsAPath)
{
    const struct {
        const wchar_t* service;
        const char* unit;
    } cases[] = {
        {L"KelScheduler_1.a", "KelScheduler_1.a.service"},
        {L"KEL Scheduler-1", "KEL\\x20Scheduler\\x2d1.service"},
        {L"../etc/passwd", "\\x2e.\\x2fetc\\x2fpasswd.service"},
        {L"Zeitplan \u00fc", "Zeitplan\\x20\\xc3\\xbc.service"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemdUnitName(c.service), c.unit);
        // The unit name gives the service name back.
        EXPECT_EQ(ServiceNameOfUnit(c.unit), std::wstring(c.service)) << c.unit;
    }
    EXPECT_EQ(ServiceNameOfUnit("plain.service"), std::wstring(L"plain"));
    for (const char* notAService : {"KelScheduler.timer", ".service", "bad\\xff.service"})
        EXPECT_FALSE(ServiceNameOfUnit(notAService)) << notAService;
}

TEST(SystemdUnit, OnlyAutoManualAndDisabledAreStartTypesOfAUnit)
{
    for (const uint32_t startType : {0u, 1u, 5u})
        EXPECT_EQ(CheckUnitStartType(startType), ERROR_INVALID_PARAMETER) << startType;
    for (const uint32_t startType : {2u, 3u, 4u})
        EXPECT_EQ(CheckUnitStartType(startType), ERROR_SUCCESS) << startType;
}

// systemctl --root works on the unit folders below a folder, without a
// running systemd: Auto enables the unit (the link in the wants folder of its
// target), Manual and Disabled disable it.
TEST(SystemdUnit, AutoEnablesTheUnitAndTheOtherStartTypesDisableIt)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path root = std::filesystem::path(tmp ? tmp : "/tmp") / "systemd-root";
    const std::filesystem::path units = root / "etc/systemd/system";
    std::filesystem::create_directories(units);
    const std::string name = SystemdUnitName(L"KEL Scheduler");
    std::ofstream(units / name) << FormatUnitFile(SystemScheduler(), true);
    const std::filesystem::path wanted = units / "multi-user.target.wants" / name;

    EXPECT_EQ(ApplyUnitStartType(name, 2, true, root.string()), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_symlink(wanted));
    EXPECT_EQ(ApplyUnitStartType(name, 3, true, root.string()), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(wanted)));
    EXPECT_EQ(ApplyUnitStartType(name, 2, true, root.string()), ERROR_SUCCESS);
    EXPECT_EQ(ApplyUnitStartType(name, 4, true, root.string()), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(wanted)));
    // A unit that has no file cannot be enabled.
    EXPECT_EQ(ApplyUnitStartType(SystemdUnitName(L"no such service"), 2, true, root.string()), ERROR_GEN_FAILURE);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace Orvalin::Scm
