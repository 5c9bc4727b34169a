// The "powershell" commands of the real program: module files copied from real
// folders into the "Modules" folder of a private data folder, their zone marks
// (extended attributes) removed, and the module path of a private machine
// settings store extended.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/ProgramRunner.h"
#include "tests/support/Patience.h"

using KelTest::ProgramResult;
using KelTest::ProgramRun;
using KelTest::RunProgram;
using KelTest::WithoutProgress;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* EnvironmentKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const char* InternetMark = "[ZoneTransfer]\r\nZoneId=3\r\n";

// The value of a file's extended attribute; nothing when it has none.
std::optional<std::string> Attribute(const fs::path& file, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    if (size < 0) {
        return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(size));
    return value;
}

using Orvalin::Testing::ReadBytes;

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

class PowerShellProgram : public ::testing::Test {
protected:
    // Every run of the test sees the same private data folder and machine
    // settings store; the test process reaches the same store, since the
    // test main puts the variables back after each test.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kel-powershell-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "source");
        ::setenv("KEL_PROGRAM_DATA", (m_folder / "data").c_str(), 1);
        ::setenv("KEL_REGISTRY_MACHINE_ROOT", (m_folder / "machine").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path Source() const { return m_folder / "source"; }
    fs::path Modules() const { return m_folder / "data" / "Orvalin" / "Modules"; }

    ProgramResult Run(std::vector<std::string> arguments, std::string workingFolder = {})
    {
        ProgramRun run;
        run.arguments = std::move(arguments);
        run.arguments.insert(run.arguments.end(), {"--log-level", "5"});
        run.workingFolder = std::move(workingFolder);
        ProgramResult result = RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        return result;
    }

    // A module file in the source folder, its text naming it.
    fs::path AddSourceFile(const std::string& name)
    {
        const fs::path file = Source() / name;
        WriteText(file, "# module " + name + "\n");
        return file;
    }

    // Marks a file as the download zone marks it; false where the file
    // system keeps no user attributes.
    static bool Mark(const fs::path& file, const std::string& name, const std::string& value)
    {
        return ::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
    }

    std::shared_ptr<Orvalin::Registry::Key> EnvironmentKeyOfMachine()
    {
        return Orvalin::Registry::LocalMachineKey::Instance()->CreateKey(EnvironmentKey);
    }

    // The machine's module path as text and type; nothing when it is missing.
    std::optional<std::pair<std::wstring, std::uint32_t>> ModulePath()
    {
        std::shared_ptr<Orvalin::Registry::Value> value;
        if (!EnvironmentKeyOfMachine()->TryGetValue(L"PsModulePath", value)) {
            return std::nullopt;
        }
        std::wstring text = value->GetString();
        return std::make_pair(text, value->Type());
    }

    void SetModulePath(const std::wstring& text)
    {
        EnvironmentKeyOfMachine()->NewValue(L"PsModulePath")->SetExpandString(text);
    }

    // Everything the runs so far wrote into their log files.
    std::string LogText() const
    {
        std::string text;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder / "data")) {
            if (entry.is_regular_file() && entry.path().extension() == ".log") {
                text += ReadBytes(entry.path());
            }
        }
        return text;
    }

    // The human output of a successful installation.
    std::string HumanInstallation(const std::vector<std::string>& modules, const char* success) const
    {
        std::string text =
            "Record Set: \"Installation\"\n"
            "\tRecord: \"Where\"\n"
            "\t\tField \"Install Path\" -> [" +
            Modules().generic_string() +
            "]\n"
            "\tRecord: \"What\"\n";
        for (std::size_t index = 0; index < modules.size(); ++index) {
            text += "\t\tField \"Module" + std::to_string(index) + "\" -> [" + modules[index] + "]\n";
        }
        return text + "Completed successfully.\n" + success + "\n";
    }

    fs::path m_folder;
};

TEST_F(PowerShellProgram, InstallModuleCopiesTheFileIntoAFolderNamedAfterItsStem)
{
    SetModulePath(L"A;B");
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");

    const ProgramResult result = Run({"powershell", "install-module", "--file-name", file.string()});

    EXPECT_EQ(WithoutProgress(result.out),
              HumanInstallation({"VqlPowershellCore"}, "Installing PowerShell module succeeded"));
    const fs::path copy = Modules() / "VqlPowershellCore" / "VqlPowershellCore.psm1";
    EXPECT_EQ(ReadBytes(copy), ReadBytes(file));
    EXPECT_TRUE(fs::exists(file)) << "the source stays";
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("About to install PowerShell module"));
    EXPECT_THAT(log, HasSubstr("Validating the source path of [" + Source().generic_string() + "]"));
    EXPECT_THAT(log,
                HasSubstr("The installation path [" + Modules().generic_string() + "] does not exist. Creating it."));
    EXPECT_THAT(log, HasSubstr("Successfully installed the module VqlPowershellCore"));
    EXPECT_THAT(log, HasSubstr("1 modules were installed to " + Modules().generic_string() + "."));
    EXPECT_THAT(log, HasSubstr("Installing PowerShell module succeeded"));
}

TEST_F(PowerShellProgram, InstallModuleTakesAnyNameAndLooksForABareNameInTheCurrentFolder)
{
    // Whatever its name, the one file given is a module; a name without a
    // folder is a file of the current folder.
    AddSourceFile("Helpers.psm1");
    const ProgramResult result =
        Run({"powershell", "install-module", "--file-name", "Helpers.psm1"}, Source().string());

    EXPECT_EQ(WithoutProgress(result.out), HumanInstallation({"Helpers"}, "Installing PowerShell module succeeded"));
    EXPECT_TRUE(fs::is_regular_file(Modules() / "Helpers" / "Helpers.psm1"));
    EXPECT_THAT(LogText(), HasSubstr("Validating the source path of [" + Source().generic_string() + "]"));
}

TEST_F(PowerShellProgram, InstallModulesTakesOnlyTheQualifyingFilesOfTheFolderInListingOrder)
{
    AddSourceFile("VqlPowershellA.psm1");
    AddSourceFile("vqlpowershellb.PSM1");
    AddSourceFile("VqlPowershellCore.psm1.bak");
    AddSourceFile("Other.psm1");
    AddSourceFile("Readme.txt");
    fs::create_directory(Source() / "VqlPowershellC.psm1");
    WriteText(Source() / "VqlPowershellC.psm1" / "VqlPowershellD.psm1", "# below the folder\n");
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(Source())) {
        const std::string name = entry.path().filename().string();
        if (name == "VqlPowershellA.psm1" || name == "vqlpowershellb.PSM1") {
            expected.push_back(entry.path().stem().string());
        }
    }

    const ProgramResult result = Run({"powershell", "install-modules", "--modules-directory", Source().string()});

    EXPECT_EQ(WithoutProgress(result.out), HumanInstallation(expected, "Installing PowerShell modules succeeded"));
    std::vector<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(Modules())) {
        if (entry.is_regular_file()) {
            installed.push_back(fs::relative(entry.path(), Modules()).generic_string());
        }
    }
    EXPECT_THAT(installed, ::testing::UnorderedElementsAre("VqlPowershellA/VqlPowershellA.psm1",
                                                           "vqlpowershellb/vqlpowershellb.PSM1"));
    EXPECT_THAT(LogText(), HasSubstr("2 modules were installed to "));
}

TEST_F(PowerShellProgram, InstallModulesOnAFolderWithoutModulesStillPreparesTheModulesFolderAndPath)
{
    SetModulePath(L"A");
    AddSourceFile("Readme.txt");
    for (const char* option : {"--modules-directory", "--modules-dir", "-d"}) {
        const ProgramResult result = Run({"powershell", "install-modules", option, Source().string()});
        EXPECT_EQ(WithoutProgress(result.out), HumanInstallation({}, "Installing PowerShell modules succeeded"))
            << option;
    }
    EXPECT_TRUE(fs::is_directory(Modules()));
    EXPECT_TRUE(fs::is_empty(Modules()));
    EXPECT_EQ(ModulePath()->first, L"A;" + Orvalin::Utf8ToUtf16(Modules().generic_string()));
    EXPECT_THAT(LogText(), HasSubstr("0 modules were installed to "));
}

TEST_F(PowerShellProgram, ARepeatedInstallationOverwritesTheCopyAndExtendsTheModulePathOnce)
{
    SetModulePath(L"A;B");
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");
    Run({"powershell", "install-module", "--file-name", file.string()});
    WriteText(file, "# second edition\n");
    const ProgramResult again = Run({"powershell", "install-module", "--file-name", file.string()});

    EXPECT_EQ(WithoutProgress(again.out),
              HumanInstallation({"VqlPowershellCore"}, "Installing PowerShell module succeeded"));
    const fs::path copy = Modules() / "VqlPowershellCore" / "VqlPowershellCore.psm1";
    EXPECT_EQ(ReadBytes(copy), "# second edition\n");
    const auto path = ModulePath();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->first, L"A;B;" + Orvalin::Utf8ToUtf16(Modules().generic_string()));
    EXPECT_EQ(path->second, Orvalin::Registry::REG_EXPAND_SZ) << "the value keeps its type";
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("The destination file [" + copy.generic_string() + "] already exits. Overwriting it."));
    EXPECT_THAT(log, HasSubstr("The Orvalin PowerShell module directory is already part of the PowerShell module "
                               "path."));
}

TEST_F(PowerShellProgram, TheModulesFolderIsAddedUnlessAnElementNamesItIgnoringCase)
{
    const std::wstring modules = Orvalin::Utf8ToUtf16(Modules().generic_string());
    std::wstring upper = modules;
    for (wchar_t& c : upper) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    std::wstring backslashes = modules;
    for (wchar_t& c : backslashes) {
        c = c == L'/' ? L'\\' : c;
    }
    struct Case {
        std::wstring before;
        std::wstring after;
    };
    const std::vector<Case> cases = {
        {L"", L";" + modules},
        {L"A;", L"A;;" + modules},
        {L"A;" + upper + L";B", L"A;" + upper + L";B"},
        {backslashes, backslashes + L";" + modules},
        {modules + L"/", modules + L"/;" + modules},
    };
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");
    for (const Case& c : cases) {
        SetModulePath(c.before);
        Run({"powershell", "install-module", "--file-name", file.string()});
        const auto path = ModulePath();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->first, c.after) << Orvalin::Utf16ToUtf8(c.before);
    }
}

TEST_F(PowerShellProgram, AMissingModulePathIsLoggedAndNotCreated)
{
    EnvironmentKeyOfMachine();
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");

    const ProgramResult result = Run({"powershell", "install-module", "--file-name", file.string()});

    EXPECT_EQ(WithoutProgress(result.out),
              HumanInstallation({"VqlPowershellCore"}, "Installing PowerShell module succeeded"));
    EXPECT_FALSE(ModulePath());
    EXPECT_THAT(LogText(), HasSubstr("Unable to update the PowerShell module path.\nThe environment variable "
                                     "PsModulePath does not exist."));
}

TEST_F(PowerShellProgram, ASettingsStoreThatCannotBeOpenedIsLoggedAndTheInstallationStillSucceeds)
{
    // No environment key at all: opening it fails as it fails for a user
    // without the right to write it.
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");

    const ProgramResult result = Run({"powershell", "install-module", "--file-name", file.string()});

    EXPECT_EQ(WithoutProgress(result.out),
              HumanInstallation({"VqlPowershellCore"}, "Installing PowerShell module succeeded"));
    EXPECT_TRUE(fs::is_regular_file(Modules() / "VqlPowershellCore" / "VqlPowershellCore.psm1"));
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("Unable to update the PowerShell module path.\nMessage : "));
    EXPECT_THAT(log, HasSubstr("\r\nReturn Value: 2\r\nLast Error: "));
    EXPECT_THAT(log, HasSubstr("Key Path: "));
}

TEST_F(PowerShellProgram, AZoneMarkIsRemovedFromTheCopyAndOtherUserAttributesAreKept)
{
    const fs::path marked = AddSourceFile("VqlPowershellA.psm1");
    const fs::path plain = AddSourceFile("VqlPowershellB.psm1");
    if (!Mark(marked, "user.Zone.Identifier", InternetMark) || !Mark(marked, "user.origin", "download")) {
        GTEST_SKIP() << "the temporary folder keeps no user attributes";
    }

    Run({"powershell", "install-modules", "-d", Source().string()});

    const fs::path markedCopy = Modules() / "VqlPowershellA" / "VqlPowershellA.psm1";
    const fs::path plainCopy = Modules() / "VqlPowershellB" / "VqlPowershellB.psm1";
    EXPECT_FALSE(Attribute(markedCopy, "user.Zone.Identifier"));
    EXPECT_EQ(Attribute(markedCopy, "user.origin"), "download");
    EXPECT_EQ(Attribute(marked, "user.Zone.Identifier"), InternetMark) << "the source keeps its mark";
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("Checking if the file [" + markedCopy.generic_string() + "] needs to be unblocked"));
    EXPECT_THAT(log, HasSubstr("The zone id for the file [" + markedCopy.generic_string() +
                               "] is URLZONE_INTERNET. Removing it."));
    EXPECT_THAT(log, HasSubstr("Removing the zone id from [" + markedCopy.generic_string() + "] returned 0x00000000"));
    EXPECT_THAT(log, HasSubstr("The file [" + plainCopy.generic_string() + "] doesn't need to be unblocked"));
    EXPECT_THAT(log, Not(HasSubstr("The file [" + markedCopy.generic_string() + "] doesn't need")));
}

TEST_F(PowerShellProgram, ACopyOverAMarkedCopyTakesTheMarksOfTheNewSource)
{
    // The earlier copy still carries a mark (it was copied by other means);
    // the new copy is the source's, marks included, and then unblocked.
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");
    const fs::path copy = Modules() / "VqlPowershellCore" / "VqlPowershellCore.psm1";
    fs::create_directories(copy.parent_path());
    WriteText(copy, "# old\n");
    if (!Mark(copy, "user.Zone.Identifier", "[ZoneTransfer]\nZoneId=4\n") || !Mark(copy, "user.stale", "x")) {
        GTEST_SKIP() << "the temporary folder keeps no user attributes";
    }

    Run({"powershell", "install-module", "--file-name", file.string()});

    EXPECT_EQ(ReadBytes(copy), ReadBytes(file));
    EXPECT_FALSE(Attribute(copy, "user.Zone.Identifier"));
    EXPECT_FALSE(Attribute(copy, "user.stale"));
    EXPECT_THAT(LogText(), HasSubstr("The file [" + copy.generic_string() + "] doesn't need to be unblocked"));
}

TEST_F(PowerShellProgram, TheInstallationRecordSetInTheDocumentModes)
{
    AddSourceFile("VqlPowershellA.psm1");
    const std::string modules = Modules().generic_string();

    const std::string json = Run({"powershell", "install-modules", "-d", Source().string(), "-o", "json"}).out;
    const std::string jsonBatch =
        "{\"Batch\":[{\"Information\":[\"Installing PowerShell modules succeeded\"],\"Result\":\"Success\"},"
        "{\"Record Set\":\"Installation\",\"Records\":["
        "{\"Fields\":[{\"Name\":\"Install Path\",\"Value\":\"" +
        modules +
        "\"}],\"Record\":\"Where\"},"
        "{\"Fields\":[{\"Name\":\"Module0\",\"Value\":\"VqlPowershellA\"}],\"Record\":\"What\"}]}]}";
    EXPECT_THAT(json, HasSubstr("Content-Length: " + std::to_string(jsonBatch.size()) + "\n\n" + jsonBatch)) << json;

    const std::string xml = Run({"powershell", "install-modules", "-d", Source().string(), "-o", "xml"}).out;
    const std::string xmlBatch =
        "<Result><Result>Success</Result><Information>Installing PowerShell modules succeeded</Information></Result>"
        "<RecordSet><Name>Installation</Name><Records>"
        "<Record><Name>Where</Name><Fields><Field><Name>Install Path</Name><Value>" +
        modules +
        "</Value></Field></Fields></Record>"
        "<Record><Name>What</Name><Fields><Field><Name>Module0</Name><Value>VqlPowershellA</Value></Field>"
        "</Fields></Record></Records></RecordSet>";
    EXPECT_THAT(xml, HasSubstr(xmlBatch)) << xml;
}

TEST_F(PowerShellProgram, FailuresEndTheRunBeforeAnythingIsReported)
{
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");
    const std::string missing = (m_folder / "absent").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {{"install-module", "--file-name", missing + "/VqlPowershellCore.psm1"},
         "The directory " + missing + " does not exist"},
        {{"install-module", "--file-name", file.string() + "/VqlPowershellCore.psm1"},
         "The object " + file.string() + " is not a directory"},
        {{"install-modules", "-d", missing}, "The directory " + missing + " does not exist"},
        {{"install-modules", "-d", file.string()}, "The object " + file.string() + " is not a directory"},
        // Names whose module name would be the "Modules" folder or the one
        // above it, a folder given as the file, a file that is not there.
        {{"install-module", "--file-name", (Source() / "odd" / "...psm1").string()},
         "The file name ...psm1 gives no module name"},
        {{"install-module", "--file-name", "..psm1"}, "The file name ..psm1 gives no module name"},
        {{"install-module", "--file-name", (Source() / "odd").string()},
         "The file system item " + (Source() / "odd").string() + " is not a file"},
        {{"install-module", "--file-name", (Source() / "absent.psm1").string()},
         "The file " + (Source() / "absent.psm1").string() + " does not exist"},
    };
    fs::create_directories(Source() / "odd");
    WriteText(Source() / "odd" / "...psm1", "# module\n");
    WriteText(Source() / "..psm1", "# module\n");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"powershell"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = Run(arguments, Source().string());
        EXPECT_THAT(result.out, HasSubstr(c.failure)) << c.arguments[0];
        EXPECT_THAT(result.out, Not(HasSubstr("Installation"))) << c.arguments[0];
        EXPECT_THAT(result.out, Not(HasSubstr("succeeded"))) << c.arguments[0];
    }
    EXPECT_FALSE(fs::exists(Modules())) << "nothing is created before the source is checked";
    for (const auto& entry : fs::directory_iterator(Modules().parent_path())) {
        EXPECT_EQ(entry.path().filename(), "Work") << "nothing lands in the product folder itself";
    }

    // Files where the folders should be.
    fs::create_directories(Modules());
    WriteText(Modules() / "VqlPowershellCore", "in the way\n");
    const ProgramResult inTheWay = Run({"powershell", "install-module", "--file-name", file.string()});
    EXPECT_THAT(inTheWay.out, HasSubstr("The file system item " + (Modules() / "VqlPowershellCore").string() +
                                        " already exists and is not a directory"));
    EXPECT_THAT(inTheWay.out, Not(HasSubstr("Installation")));

    fs::remove_all(Modules());
    WriteText(Modules(), "in the way\n");
    const ProgramResult noFolder = Run({"powershell", "install-module", "--file-name", file.string()});
    EXPECT_THAT(noFolder.out,
                HasSubstr("A file system item that is not a directory already exists at the PowerShell modules path"));
    EXPECT_THAT(noFolder.out, Not(HasSubstr("Installation")));
}

// A module file of the folder that cannot be taken stops the installation
// before the first module is copied, named in the program's own words: a
// link in a loop, a file that cannot be read (by root either: its size
// reads 0 and its first byte cannot be read), a name that is not UTF-8.
TEST_F(PowerShellProgram, AModuleThatCannotBeTakenStopsTheFolderBeforeTheFirstCopy)
{
    const struct {
        const char* what;
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string refusal;
    } cases[] = {
        {"a link to itself", "VqlPowershellLoop.psm1",
         [](const fs::path& at) { fs::create_symlink(at.filename(), at); },
         "The file system item {path} is a link that leads round in a loop"},
        {"a file that cannot be read", "VqlPowershellMem.psm1",
         [](const fs::path& at) { fs::create_symlink("/proc/self/mem", at); },
         "Unable to open the file {path} for reading"},
        {"a name that is not UTF-8", "VqlPowershell\xE9.psm1", [](const fs::path& at) { WriteText(at, "# m\n"); },
         "The name of the file {folder}/VqlPowershell\\xE9.psm1 is not valid UTF-8 (byte offset 13 of the name)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Source());
        fs::create_directories(Source());
        // Sound modules around it, which a walk would copy first.
        for (const char* name : {"VqlPowershellA.psm1", "VqlPowershellZ.psm1"})
            AddSourceFile(name);
        const fs::path at = Source() / c.name;
        c.make(at);
        std::string refusal = c.refusal;
        if (const std::size_t place = refusal.find("{path}"); place != std::string::npos)
            refusal.replace(place, 6, at.string());
        if (const std::size_t place = refusal.find("{folder}"); place != std::string::npos)
            refusal.replace(place, 8, Source().string());
        const ProgramResult result = Run({"powershell", "install-modules", "-d", Source().string()});
        EXPECT_THAT(result.out, HasSubstr(refusal));
        EXPECT_THAT(result.out, Not(HasSubstr("filesystem error")));
        EXPECT_THAT(result.out, Not(HasSubstr("bad conversion")));
        EXPECT_THAT(result.out, Not(HasSubstr("succeeded")));
        EXPECT_FALSE(fs::exists(Modules() / "VqlPowershellA")) << "nothing is copied";
        EXPECT_FALSE(fs::exists(Modules() / "VqlPowershellZ")) << "nothing is copied";
    }
}

// While another writer holds the lock of the module path's key, the
// installation waits for it; an interrupt ends the wait within a second, as
// cancelled, and the module path is as it was (the copy, made before the
// wait, stays).
TEST_F(PowerShellProgram, AnInterruptEndsAWaitForTheModulePathsLockWithTheModulePathAsItWas)
{
    SetModulePath(L"A;B");
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");
    const fs::path lock =
        m_folder / "machine" / "system" / "currentcontrolset" / "control" / "session manager" / "environment" / ".lock";
    const int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0) << lock;
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    KelCommandTest::TypedSession session({"powershell", "install-module", "--file-name", file.string()});
    ASSERT_TRUE(KelTest::WaitUntil(
        [&] { return session.HasEnded() || fs::exists(Modules() / "VqlPowershellCore" / "VqlPowershellCore.psm1"); }));
    // Past the copy, at the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto interrupted = std::chrono::steady_clock::now();
    session.Signal(SIGINT);
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1)) << session.Seen();
    EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
    EXPECT_THAT(session.Seen(), Not(HasSubstr("succeeded")));
    ::close(held);
    EXPECT_EQ(ModulePath(), std::make_pair(std::wstring(L"A;B"), std::uint32_t{Orvalin::Registry::REG_EXPAND_SZ}));
}

TEST_F(PowerShellProgram, HelpShowsTheOptionsAndInstallsNothing)
{
    const fs::path file = AddSourceFile("VqlPowershellCore.psm1");
    const ProgramResult one = Run({"powershell", "install-module", "--file-name", file.string(), "--help"});
    EXPECT_THAT(one.out, HasSubstr("--file-name arg"));
    EXPECT_THAT(one.out, HasSubstr("The name of an existing file that is a PowerShell"));
    const ProgramResult many = Run({"powershell", "install-modules", "--help"});
    EXPECT_THAT(many.out, HasSubstr("-d [ --modules-directory ]"));
    EXPECT_THAT(many.out, HasSubstr("The source directory to copy PowerShell"));
    EXPECT_FALSE(fs::exists(Modules()));
}

}  // namespace
