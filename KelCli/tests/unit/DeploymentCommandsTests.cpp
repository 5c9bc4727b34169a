// The "deployment" commands without a repository: their options (names,
// value types, refusals, the usage of deploy's four groups) and the reading
// of application ID files and of the product's meta version file.
#include <gtest/gtest.h>

#include <boost/program_options/errors.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Commands/Deployment/DeploymentCommands.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

namespace {

namespace po = boost::program_options;
using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
using KelFrameworkTest::TempFolder;

TEST_F(ContextTest, DeployHelpShowsItsFourGroupsAndTheLoadTypes)
{
    auto deploy = Make<DeploymentAppDeployCommand>({L"deploy", L"--help"});
    EXPECT_EQ(deploy->Run(false), RunResult::Handled);
    const std::string usage = Output();
    std::size_t at = 0;
    for (const char* caption :
         {"Deployment: Deploy Arguments:", "Deployment: Application:", "Deployment: File System:",
          "Deployment: Destination Meta Repo:", "Deployment: Options:", "Metadata Repository Login Arguments:"}) {
        const std::size_t found = usage.find(caption, at);
        EXPECT_NE(found, std::string::npos) << caption << " in order in\n" << usage;
        at = found == std::string::npos ? at : found;
    }
    for (const char* option :
         {"-h [ --help ]", "--app-directory", "--options-location", "--abort-if-connection-name-not-found",
          "--default-load-script-template", "--kel-user-name"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(usage.find("-u ["), std::string::npos) << "deploy gives the user name no short name";
    EXPECT_EQ(DefaultLoadTypeHelp(),
              "The default load type to use for load tables. One of External, DbLink, Odbc, NativeOdbc, Ssis, Tpt, "
              "TptScript, WinFile, WinFileScript, WinFileXml, UnixFile, UnixFileScript, NativeSsh, Sqoop or "
              "HostScript.");
    EXPECT_NE(usage.find("HostScript."), std::string::npos);

    auto show = Make<DeploymentAppShowCommand>({L"show", L"-h"});
    EXPECT_EQ(show->Run(false), RunResult::Handled);
    const std::string showUsage = Output();
    EXPECT_NE(showUsage.find("Deployment: Show Arguments:"), std::string::npos) << showUsage;
    EXPECT_NE(showUsage.find("--continue-ver-mismatch"), std::string::npos);
    EXPECT_EQ(showUsage.find("--options-location"), std::string::npos);
}

TEST_F(ContextTest, DeployOptionsReachTheirFieldsUnderEveryName)
{
    const DeploymentOptionsDescription none =
        Make<DeploymentAppDeployCommand>({L"deploy", L"--meta-dsn", L"D"})->Description();
    EXPECT_EQ(none.OptionsLocation, OptionsLocationValue::Defaults);
    EXPECT_EQ(none.DefaultLoadType.Value, LoadTypeValue::None);
    EXPECT_FALSE(none.AbortIfTargetNameNotFound || none.ContinueVerMismatch || none.UseOracleProcs);

    const DeploymentOptionsDescription given = Make<DeploymentAppDeployCommand>({L"deploy",
                                                                                 L"--meta-dsn",
                                                                                 L"D",
                                                                                 L"--app-number",
                                                                                 L"7",
                                                                                 L"--app-version",
                                                                                 L"2",
                                                                                 L"--app-dir",
                                                                                 L"/apps",
                                                                                 L"--options-location",
                                                                                 L"REGISTRY",
                                                                                 L"--def-load-type",
                                                                                 L"hostscript",
                                                                                 L"--abort-if-tgt-name-not-found",
                                                                                 L"--abort-if-con-name-not-found",
                                                                                 L"--abort-if-sched-name-not-found",
                                                                                 L"--continue-clear-con",
                                                                                 L"--continue-ver-mismatch",
                                                                                 L"--use-oracle-procs",
                                                                                 L"--dest-con-name",
                                                                                 L"C",
                                                                                 L"--dest-tgt-name",
                                                                                 L"T",
                                                                                 L"--dest-sched-name",
                                                                                 L"S",
                                                                                 L"--def-load-script-con",
                                                                                 L"LC",
                                                                                 L"--def-load-script-tem",
                                                                                 L"LT",
                                                                                 L"--kel-user-name",
                                                                                 L"jane",
                                                                                 L"--ddl-file-name",
                                                                                 L"out.sql"})
                                                   ->Description();
    EXPECT_EQ(given.AppNumber, L"7");
    EXPECT_EQ(given.AppVersion, L"2");
    EXPECT_EQ(given.AppDirectory, L"/apps");
    EXPECT_EQ(given.OptionsLocation, OptionsLocationValue::Registry);
    EXPECT_EQ(given.DefaultLoadType.Type(), Orvalin::LoadType::HostScript);
    EXPECT_TRUE(given.AbortIfTargetNameNotFound);
    EXPECT_TRUE(given.AbortIfConnectionNameNotFound);
    EXPECT_TRUE(given.AbortIfSchedulerNameNotFound);
    EXPECT_FALSE(given.AbortIfTableSpaceNotFound);
    EXPECT_TRUE(given.ContinueClearConnection);
    EXPECT_TRUE(given.ContinueVerMismatch);
    EXPECT_FALSE(given.ContinueCheckedOut);
    EXPECT_TRUE(given.UseOracleProcs);
    EXPECT_EQ(given.DestConnectionName, L"C");
    EXPECT_EQ(given.DestTargetName, L"T");
    EXPECT_EQ(given.DestSchedulerName, L"S");
    EXPECT_EQ(given.DefaultLoadScriptConnection, L"LC");
    EXPECT_EQ(given.DefaultLoadScriptTemplate, L"LT");
    EXPECT_EQ(given.KelUserName, L"jane");
    EXPECT_EQ(given.DdlFileName, L"out.sql");
}

// An INI file names an option by any of its names, as the command line does.
TEST_F(ContextTest, AnIniFileTakesEveryNameOfADeployOption)
{
    TempFolder folder;
    const std::string ini = folder.Write("deploy.ini",
                                         "abort-if-tgt-name-not-found=1\napp-dir=/apps\ndest-con-name=C\n"
                                         "def-load-type=hostscript\ncontinue-clear-con=1\nkel-user-name=jane\n");
    const DeploymentOptionsDescription read =
        Make<DeploymentAppDeployCommand>({L"deploy", L"--meta-dsn", L"D", L"-c", Orvalin::Utf8ToUtf16(ini)})
            ->Description();
    EXPECT_TRUE(read.AbortIfTargetNameNotFound);
    EXPECT_EQ(read.AppDirectory, L"/apps");
    EXPECT_EQ(read.DestConnectionName, L"C");
    EXPECT_EQ(read.DefaultLoadType.Type(), Orvalin::LoadType::HostScript);
    EXPECT_TRUE(read.ContinueClearConnection);
    EXPECT_EQ(read.KelUserName, L"jane");
    EXPECT_FALSE(read.AbortIfConnectionNameNotFound);

    // Both names of one option are one option there too.
    const std::string twice = folder.Write("twice.ini", "app-dir=/a\napp-directory=/b\n");
    EXPECT_EQ(
        Orvalin::Testing::ErrorOf([&] {
            Make<DeploymentAppDeployCommand>({L"deploy", L"--meta-dsn", L"D", L"-c", Orvalin::Utf8ToUtf16(twice)});
        }),
        "option 'app-directory' cannot be specified more than once (the file \"" + twice + "\")");
    const std::string unknown = folder.Write("unknown.ini", "app-folder=/a\n");
    EXPECT_EQ(
        Orvalin::Testing::ErrorOf([&] {
            Make<DeploymentAppDeployCommand>({L"deploy", L"--meta-dsn", L"D", L"-c", Orvalin::Utf8ToUtf16(unknown)});
        }),
        "unrecognised option 'app-folder' (the file \"" + unknown + "\")");
}

TEST_F(ContextTest, DeploymentOptionsRefuseWhatTheyDoNotName)
{
    struct Case {
        std::vector<std::wstring> line;
        std::function<void(const std::vector<std::wstring>&)> make;
        const char* error;
    };
    const auto deploy = [this](const std::vector<std::wstring>& line) { Make<DeploymentAppDeployCommand>(line); };
    const auto show = [this](const std::vector<std::wstring>& line) { Make<DeploymentAppShowCommand>(line); };
    const auto listAll = [this](const std::vector<std::wstring>& line) { Make<DeploymentAppListAllCommand>(line); };
    const Case cases[] = {
        {{L"deploy", L"--meta-dsn", L"D", L"--options-location", L"registry-file"}, deploy, "invalid_option_value"},
        {{L"deploy", L"--meta-dsn", L"D", L"--default-load-type", L"Script based load"},
         deploy,
         "invalid_option_value"},
        {{L"deploy", L"--meta-dsn", L"D", L"--default-load-type", L"13"}, deploy, "invalid_option_value"},
        {{L"deploy", L"--meta-dsn", L"D", L"--app-number", L"1", L"--app-number", L"2"},
         deploy,
         "multiple_occurrences"},
        {{L"deploy", L"--meta-dsn", L"D", L"--options-location", L"xml", L"--options-location", L"xml"},
         deploy,
         "multiple_occurrences"},
        {{L"deploy", L"--app-number", L"1"}, deploy, "required_option"},
        {{L"deploy", L"--meta-dsn", L"D", L"-u", L"x"}, deploy, "unknown_option"},
        {{L"show", L"--meta-dsn", L"D", L"--options-location", L"xml"}, show, "unknown_option"},
        {{L"list-all"}, listAll, "required_option"},
        {{L"list-all", L"--path-name", L"p", L"--meta-dsn", L"D"}, listAll, "unknown_option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.line.back()));
        std::string thrown = "(nothing)";
        try {
            c.make(c.line);
        } catch (const po::invalid_option_value&) {
            thrown = "invalid_option_value";
        } catch (const po::multiple_occurrences&) {
            thrown = "multiple_occurrences";
        } catch (const po::required_option&) {
            thrown = "required_option";
        } catch (const po::unknown_option&) {
            thrown = "unknown_option";
        }
        EXPECT_EQ(thrown, c.error);
    }
}

// What a deployment that ran to its end says failed: nothing when all went
// well, else the counts (in the singular for one) and the engine's fatal
// error.
TEST(DeploymentResults, AFailureNamesWhatFailed)
{
    const auto failure = [](std::int32_t statements, std::int32_t objects, const wchar_t* fatal) {
        DeploymentAppOperations::Results results;
        results.Counts.ItemsCreated = 4;
        results.Counts.StatementsFailed = statements;
        results.Counts.TargetObjectsFailed = objects;
        results.FatalErrorText = fatal;
        return results.Failure();
    };
    EXPECT_EQ(failure(0, 0, L""), std::nullopt);
    EXPECT_EQ(failure(1, 0, L""),
              L"Deploying the application failed: 1 repository statement and 0 target objects failed");
    EXPECT_EQ(failure(20, 1, L""),
              L"Deploying the application failed: 20 repository statements and 1 target object failed");
    EXPECT_EQ(failure(0, 0, L"Attempt to retrieve source mappings has failed!"),
              L"Deploying the application failed: Attempt to retrieve source mappings has failed!");
    EXPECT_EQ(failure(0, 2, L"Fatal"),
              L"Deploying the application failed: 0 repository statements and 2 target objects failed; Fatal");
}

TEST(DeploymentListing, ApplicationIdFilesInEitherEncoding)
{
    TempFolder folder;
    const auto utf16 = [](const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        for (const char c : ascii)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        DeploymentAppListItem item;
    };
    const Case cases[] = {
        {"8-bit, CR LF",
         "7\r\n2\r\n10010\r\nd\r\nc\r\nD\r\n8.6\r\n",
         {L"", L"", L"7", L"2", L"d", L"0.10", L"c", L"D", L"8.6"}},
        {"UTF-16 with its mark",
         utf16("SMPL\r\n1\r\n8610\r\nSample\r\n\r\nS\r\n8.6.1.0\r\n8006001000\r\n"),
         {L"", L"", L"SMPL", L"1", L"Sample", L"8.610", L"", L"S", L"8.6.1.0"}},
        {"three lines", "7\n2\n8005", {L"", L"", L"7", L"2", L"", L"8.5", L"", L"", L""}},
        {"no meta version", "7\n2\n\nd\n", {L"", L"", L"7", L"2", L"d", L"0.0", L"", L"", L""}},
        {"UTF-8 text", "7\n2\n8610\nVerkäufe\n", {L"", L"", L"7", L"2", L"Verkäufe", L"8.610", L"", L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write("APP_ID_7_2.VQT", c.bytes);
        DeploymentAppListItem expected = c.item;
        expected.Name = L"APP_ID_7_2.VQT";
        expected.PathName = Orvalin::Utf8ToUtf16(path);
        const auto item = ReadApplicationIdFile(path);
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(*item, expected) << Orvalin::Utf16ToUtf8(item->Description) << " "
                                   << Orvalin::Utf16ToUtf8(item->MetaVersion);
    }
    std::filesystem::create_directory(folder.Path() / "app_id_1_1.vqt");
    EXPECT_FALSE(ReadApplicationIdFile(folder.Path() / "app_id_1_1.vqt")) << "a folder";
    EXPECT_FALSE(ReadApplicationIdFile(folder.Path() / "app_id_2_2.vqt")) << "nothing there";
}

TEST(DeploymentListing, ProductMetaVersionFile)
{
    TempFolder folder;
    const auto failure = [](const std::filesystem::path& path) -> std::string {
        try {
            return "read " + Orvalin::Utf16ToUtf8(ReadProductMetaVersion(path));
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    EXPECT_EQ(failure(folder.Write("a", "8610\r\n")), "read 8.610");
    EXPECT_EQ(failure(folder.Write("b", "10010")), "read 10.10");
    EXPECT_EQ(failure(folder.Write("c", " 8005 and more\n")), "read 8.5");
    EXPECT_EQ(failure(folder.File("absent")), "The file " + folder.File("absent") + " does not exist");
    EXPECT_EQ(failure(folder.Path()), "The file system item " + folder.Path().string() + " is not a file");
    EXPECT_EQ(failure(folder.Write("empty", "")), "Unable to read from the file " + folder.File("empty"));
    EXPECT_EQ(failure(folder.Write("words", "version\n")), "invalid stol argument");
    EXPECT_EQ(failure(folder.Write("big", "99999999999\n")), "stol argument out of range");

    // The program's own file, beside it in the install folders.
    EXPECT_EQ(ReadProductMetaVersion(), ReadProductMetaVersion(KEL_DEFINITION_FILES_FOLDER "/vql_version.vqt"));
}

}  // namespace
