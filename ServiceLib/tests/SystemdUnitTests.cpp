// Scheduler services as systemd unit files: the files written (golden), read
// back, the unit names, the start types a unit takes, and enabling through
// the real systemctl on a unit folder of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    unit.displayName = L"KEL Scheduler 100% ready $HOME";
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
    EXPECT_EQ(unit->displayName, L"KEL Scheduler 100% ready $HOME");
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

// The output of a command run through the shell, and whether it succeeded.
bool RunCommand(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    while (const size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    return ::pclose(pipe) == 0;
}

// What a unit file says means what the local back end does with the same
// service: hostile first words stay paths (from "/", where the local back end
// runs a program), arguments stay the words given, accounts are mapped or
// refused as the local back end takes them, and no text ends a line in a
// backslash or shows otherwise than given. Where systemd-analyze is
// installed, it checks each file in a root of the test's own, which holds
// the program at the path the file names: a prefix systemd took from the
// path, or a path it refused, would name a program that is not there.
TEST(SystemdUnit, HostileTextsAreWrittenSoThatTheyMeanWhatTheLocalBackEndDoes)
{
    const struct {
        const wchar_t* commandLine;
        const wchar_t* account;
        const wchar_t* display;
        // The ExecStart= and User= lines (empty: none) and Description=.
        const char* execStart;
        const char* user;
        const char* description;
    } written[] = {
        {L"+/usr/bin/id -u", L"", L"plus", R"("/+/usr/bin/id" "-u")", "", "plus"},
        {L"-/bin/true", L"LocalSystem", L"minus", R"("/-/bin/true")", "", "minus"},
        {L"@/bin/true argv0", L"localsystem", L"at", R"("/@/bin/true" "argv0")", "", "at"},
        {L":/bin/true", L"", L"colon", R"("/:/bin/true")", "", "colon"},
        {L"!!/bin/true", L"", L"bang", R"("/!!/bin/true")", "", "bang"},
        {L"true", L"", L"bare", R"("/true")", "", "bare"},
        {L"\"/opt/a b/x%y$z\" \"%h\" $HOME ; \"\" a\\b", L"daemon", L"Price $5, 100% \\",
         R"("/opt/a b/x%%y$z" "%%h" "$$HOME" ";" "" "a\\b")", "daemon", "Price $5, 100%% \\ "},
        {L"/bin/echo \"a\nExecStartPre=/bin/x\" b\x01\x7f", L".\\daemon", L"ends in \\",
         R"("/bin/echo" "a\x0aExecStartPre=/bin/x" "b\x01\x7f")", "daemon", "ends in \\ "},
    };
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path root = std::filesystem::path(tmp ? tmp : "/tmp") / "systemd-verify";
    const std::filesystem::path units = root / "etc/systemd/system";
    std::filesystem::create_directories(units);
    for (const char* target : {"sysinit.target", "basic.target", "shutdown.target", "multi-user.target"})
        std::ofstream(units / target) << "[Unit]\nDescription=" << target << "\n";
    std::string ignored;
    const bool verifies = RunCommand("systemd-analyze --version", ignored);
    int n = 0;
    for (const auto& c : written) {
        SystemdUnit unit;
        unit.commandLine = c.commandLine;
        unit.account = c.account;
        unit.displayName = c.display;
        const std::string text = FormatUnitFile(unit, true);
        EXPECT_EQ(text, std::string("[Unit]\nDescription=") + c.description + "\n\n[Service]\nType=simple\nExecStart=" +
                            c.execStart + "\n" + (*c.user != '\0' ? std::string("User=") + c.user + "\n" : "") +
                            "X-KelStartType=Manual\n\n[Install]\nWantedBy=multi-user.target\n");
        // Read back as written, but for the program's path from "/".
        const auto back = ParseUnitFile(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->displayName, c.display);
        EXPECT_EQ(SystemdCommandLine(back->commandLine), c.execStart);
        if (!verifies)
            continue;
        const std::string name = "case" + std::to_string(++n) + ".service";
        std::ofstream(units / name) << text;
        // The program's word holds no escape; "%%" is "%".
        const std::string quoted(c.execStart + 1, std::strchr(c.execStart + 1, '"'));
        std::string program;
        for (size_t i = 0; i < quoted.size(); ++i) {
            program += quoted[i];
            if (quoted[i] == '%')
                ++i;
        }
        const std::filesystem::path inRoot = root / program.substr(1);
        std::filesystem::create_directories(inRoot.parent_path());
        std::ofstream(inRoot) << "#!/bin/sh\n";
        std::filesystem::permissions(inRoot, std::filesystem::perms::owner_all);
        std::string output;
        EXPECT_TRUE(RunCommand("systemd-analyze verify --man=no --root='" + root.string() + "' " + name, output))
            << c.execStart << "\n"
            << output;
        EXPECT_EQ(output.find("not executable"), std::string::npos) << output;
    }

    const struct {
        const char* what;
        const wchar_t* commandLine;
        const wchar_t* account;
        const wchar_t* display;
        uint32_t error;
    } refused[] = {
        {"a program with a backslash", L"C:\\bin\\x", L"", L"d", ERROR_INVALID_PARAMETER},
        {"a program with a control character", L"\"/bin/a\x01\"", L"", L"d", ERROR_INVALID_PARAMETER},
        {"a program with a quote", L"/bin/it's", L"", L"d", ERROR_INVALID_PARAMETER},
        {"no program", L"  ", L"", L"d", ERROR_INVALID_PARAMETER},
        {"an account that ends in a backslash", L"/bin/true", L"nobody\\", L"d", ERROR_INVALID_SERVICE_ACCOUNT},
        {"a domain account", L"/bin/true", L"CORP\\alice", L"d", ERROR_INVALID_SERVICE_ACCOUNT},
        {"a domain account by its mail name", L"/bin/true", L"alice@corp", L"d", ERROR_INVALID_SERVICE_ACCOUNT},
        {"a user id", L"/bin/true", L"0", L"d", ERROR_INVALID_SERVICE_ACCOUNT},
        {"a specifier", L"/bin/true", L"%u", L"d", ERROR_INVALID_SERVICE_ACCOUNT},
        {"a line end in the account", L"/bin/true", L"a\nExecStartPre=/bin/x", L"d", ERROR_INVALID_SERVICE_ACCOUNT},
        {"a line end in the description", L"/bin/true", L"", L"a\nExecStartPre=/bin/x", ERROR_INVALID_PARAMETER},
        {"a control character in the description", L"/bin/true", L"", L"a\x1b[2Jb", ERROR_INVALID_PARAMETER},
        {"a blank that ends the description", L"/bin/true", L"", L"d ", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : refused) {
        SystemdUnit unit;
        unit.commandLine = c.commandLine;
        unit.account = c.account;
        unit.displayName = c.display;
        EXPECT_EQ(CheckUnitTexts(unit, true), c.error) << c.what;
        EXPECT_THROW(FormatUnitFile(unit, true), std::invalid_argument) << c.what;
    }
    // A user unit runs as the user whatever account is given, as the local
    // back end runs a service when this program is not root.
    SystemdUnit domain;
    domain.commandLine = L"/bin/true";
    domain.account = L"CORP\\alice";
    domain.displayName = L"d";
    EXPECT_EQ(CheckUnitTexts(domain, false), ERROR_SUCCESS);
    EXPECT_EQ(FormatUnitFile(domain, false).find("User="), std::string::npos);
    std::filesystem::remove_all(root);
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
