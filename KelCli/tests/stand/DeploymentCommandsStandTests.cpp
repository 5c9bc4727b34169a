// The "deployment" commands of the real program on the repository test stand:
// list-all of a folder in a batch (an application ID file, XML applications
// of the program's and of another meta version, a sub-folder, a file that
// only the folder's name would have made an application, and entries that
// cannot be read, listed as such), show and
// deploy of the sample XML application and of the sample file set in each
// output mode with their audit rows, and the failures of missing options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using KelCommandTest::HumanField;
using Testing::DeploymentStand;
using ::testing::HasSubstr;
using ::testing::Not;

// The initialiser runs during static initialisation, ahead of the first test body.
const testing::Environment* const CommandsFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// Returns a path, not the XML itself, converted to UTF-8 because the command lines and file
// streams below are built from narrow strings.
std::string CommandsSampleMart()
{
    return Utf16ToUtf8(Testing::SampleMartXml());
}

// The file set depends on the stand form, so a test that loops over the forms asks again for each
// one. The path serves as the value of --app-dir.
std::string CommandsFileSet(const StandForm& form)
{
    return Utf16ToUtf8(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form)));
}

// A folder of the test's own, emptied first.
std::filesystem::path CommandsFolder(const std::string& name)
{
    // Emptying first keeps files of an earlier run out of the listings and the directory counts.
    // It also means that a second call with the same name deletes what the first caller put there,
    // so two folders in use at once need different names.
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Sorting by key puts the row with the lowest key first, which is the one the tests compare
// through front(). Callers assert that the result is not empty before they do so.
std::vector<Stand::Row> AuditRows(const DeploymentStand& stand)
{
    return stand.check.Query(L"SELECT kaal_name, kaal_description, kaal_result_message FROM " + stand.prefix +
                             L"vq_kel_api_audit_log ORDER BY kaal_key");
}

TEST(DeploymentCommandsStand, ListAllInABatchInEachOutputMode)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, L"");
    // Starts the audit log empty, so that the check after the batch sees only rows the batch
    // itself could have written.
    stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
    // The folder's own name holds "app_id_": only the file names count.
    const auto folder = CommandsFolder("app_id_listing");
    // The upper-case name checks that file names are matched without regard to case. The seven
    // lines come back below as fields: 7 as Number, 2 as Version, 10010 as Meta Version 0.10, then
    // d, c, D and 8.6.
    std::ofstream(folder / "APP_ID_7_2.VQT", std::ios::binary) << "7\r\n2\r\n10010\r\nd\r\nc\r\nD\r\n8.6\r\n";
    // Belongs to the same application by number and version, but is not an ID file. It would turn
    // up in the listing if the folder's "app_id_" were matched as part of the path.
    std::ofstream(folder / "app_obj_7_2.vqt", std::ios::binary) << "5;1;t\r\n";
    std::filesystem::copy_file(CommandsSampleMart(), folder / "SampleMart.xml");
    std::stringstream sample;
    // The temporary stream lives until the end of the full expression, so its buffer is still
    // valid while it is copied.
    sample << std::ifstream(CommandsSampleMart()).rdbuf();
    std::string other = sample.str();
    // 33 is the length of the text replaced: 14 for the opening tag, 4 for the digits and 15 for
    // the closing tag. If the sample stops holding meta version 8610, find gives npos and replace
    // throws, so the test fails here instead of listing an unchanged copy.
    other.replace(other.find("<meta_version>8610</meta_version>"), 33, "<meta_version>8700</meta_version>");
    std::ofstream(folder / "Other.xml", std::ios::binary) << other;
    // A folder whose name ends like an XML application; its name must not come up as a record.
    std::filesystem::create_directories(folder / "x.xml");
    // Two files whose text cannot be converted: each is named, with its
    // line, and the others are listed all the same.
    std::string broken = "\xFF\xFE";
    // Putting a zero byte after each character turns ASCII into little-endian UTF-16 behind the
    // byte order mark. This holds only while the sample is plain ASCII, since a multi-byte UTF-8
    // character would be split into separate units.
    for (const char c : sample.str())
        broken += std::string{c, '\0'};
    broken.replace(broken.find(std::string("C\0u\0s\0t", 7)), 2, "\x00\xD8", 2);
    std::ofstream(folder / "Broken.xml", std::ios::binary) << broken;
    // 20 bytes: 2 for the byte order mark and 6 for each of three lines. The third line holds
    // DC01, a low surrogate with no high one before it. The literal is split on purpose: written
    // together, \xFE and 9 would be read as one hexadecimal escape, and \0 and 1 as one octal
    // escape.
    std::ofstream(folder / "app_id_9_1.vqt", std::ios::binary) << std::string(
        "\xFF\xFE"
        "9\0\r\0\n\0"
        "1\0\r\0\n\0"
        "\x01\xDC\r\0\n\0",
        20);
    // Entries that cannot be read at all: listed as such, each named.
    std::filesystem::create_symlink("app_id_8_1.vqt", folder / "app_id_8_1.vqt");
    // A read from the start of a process's own memory file fails even for root, whereas a file
    // with its permissions removed would still be readable when the tests run as root.
    std::filesystem::create_symlink("/proc/self/mem", folder / "Memory.xml");
    // The byte E9 opens a three-byte UTF-8 sequence, but a full stop follows, so the name is
    // invalid at offset 3, after "Caf". The content is a good application, so only the name can be
    // the cause of the message.
    std::ofstream(folder / "Caf\xE9.xml", std::ios::binary) << sample.str();
    const auto empty = CommandsFolder("no_applications");

    const std::string list = "deployment list-all --path-name \"" + folder.string() + "\"";
    // One batch runs all four commands and their output comes back as one text. The checks below
    // therefore search the three output modes and the empty folder's listing together.
    const std::string out = KelCommandTest::RunBatchOnStand(
        form,
        {list, list + " -o json", list + " -o xml", "deployment list-all --path-name \"" + empty.string() + "\""});

    // Joining the fields into one expected string checks their order as well, and that no other
    // field stands between them.
    EXPECT_THAT(out, HasSubstr("\tRecord: \"APP_ID_7_2.VQT\"\n\t\t" +
                               HumanField("Path Name", (folder / "APP_ID_7_2.VQT").string()) + "\t\t" +
                               HumanField("Number", "7") + "\t\t" + HumanField("Version", "2") + "\t\t" +
                               HumanField("Description", "d") + "\t\t" + HumanField("Meta Version", "0.10") + "\t\t" +
                               HumanField("Comments", "c") + "\t\t" + HumanField("Database", "D") + "\t\t" +
                               HumanField("Kel Version", "8.6")))
        << out;
    EXPECT_THAT(out, HasSubstr("\tRecord: \"SampleMart.xml\"\n\t\t" +
                               HumanField("Path Name", (folder / "SampleMart.xml").string()) + "\t\t" +
                               HumanField("Number", "9001") + "\t\t" + HumanField("Version", "3")));
    // An application of another meta version keeps its number and description in the listing; only
    // its Version is replaced by the "Unsupported" text.
    EXPECT_THAT(
        out,
        HasSubstr("\tRecord: \"Other.xml\"\n\t\t" + HumanField("Path Name", (folder / "Other.xml").string()) + "\t\t" +
                  HumanField("Number", "9001") + "\t\t" + HumanField("Version", "Unsupported (8.700)") + "\t\t" +
                  HumanField("Description", "Customers and their sales, from a file and a source database") + "\t\t" +
                  HumanField("Meta Version", "8700")));
    // The file's name and line are both checked, so an error for one file cannot pass for that of
    // the other.
    EXPECT_THAT(out, HasSubstr("The file \"" + (folder / "Broken.xml").string() +
                               "\" holds text that is not valid UTF-16 at line 8 (a lone surrogate U+D800)\n"));
    EXPECT_THAT(out, HasSubstr("The file \"" + (folder / "app_id_9_1.vqt").string() +
                               "\" holds text that is not valid UTF-16 at line 3 (a lone surrogate U+DC01)\n"));
    EXPECT_THAT(out, HasSubstr("The file system item " + (folder / "app_id_8_1.vqt").string() +
                               " is a link that leads round in a loop\n"));
    EXPECT_THAT(out, HasSubstr("Unable to open the file " + (folder / "Memory.xml").string() + " for reading\n"));
    // The bad byte is expected written out as the four characters \xE9, which keeps the message
    // itself valid UTF-8.
    EXPECT_THAT(out, HasSubstr("The name of the file " + folder.string() +
                               "/Caf\\xE9.xml is not valid UTF-8 (byte offset 3 of the name)\n"));
    EXPECT_THAT(out, Not(HasSubstr("bad conversion")));
    EXPECT_THAT(out, Not(HasSubstr("app_obj_7_2.vqt")));
    EXPECT_THAT(out, Not(HasSubstr("\"x.xml\"")));
    EXPECT_THAT(out,
                HasSubstr("{\"Fields\":[{\"Name\":\"Path Name\",\"Value\":\"" + (folder / "APP_ID_7_2.VQT").string() +
                          "\"},{\"Name\":\"Number\",\"Value\":\"7\"},{\"Name\":\"Version\",\"Value\":\"2\"}"));
    EXPECT_THAT(out, HasSubstr("\"Record\":\"Other.xml\""));
    EXPECT_THAT(out, HasSubstr("<Field><Name>Meta Version</Name><Value>0.10</Value></Field>"));
    EXPECT_THAT(out, HasSubstr("<Name>Other.xml</Name>"));
    // The record set's heading is followed directly by the completion line, which only the empty
    // folder's listing can give. A folder without applications is therefore a success with no
    // records, not an error.
    EXPECT_THAT(out, HasSubstr("Record Set: \"DeploymentApps\"\nCompleted successfully.\nListing all deployment "
                               "applications succeeded\n"));
    EXPECT_TRUE(AuditRows(stand).empty()) << "list-all writes no audit row";

    // Alone, the command has no login to connect with.
    KelTest::ProgramRun run;
    // The same folder as in the batch but without login options. Neither the success line nor a
    // record may appear, so the command must fail before it lists anything, even though a listing
    // needs only the file system.
    run.arguments = {"deployment", "list-all", "--path-name", folder.string()};
    const KelTest::ProgramResult single = KelTest::RunProgram(run);
    EXPECT_THAT(single.out + single.err, Not(HasSubstr("Listing all deployment applications succeeded")));
    EXPECT_THAT(single.out + single.err, Not(HasSubstr("APP_ID_7_2.VQT")));
}

TEST(DeploymentCommandsStand, ShowWritesTheSummaryAndOneAuditRow)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        // Clears the log for this form's stand, so that the row count at the end of the loop body
        // is exact.
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
        // Gives the application an object to collide with, so that the summary has a replacement
        // to report for dim_customer.
        stand.InsertObject(L"dim_customer", 6);
        const std::vector<std::string> show{"deployment", "show", "--xml-file-name", CommandsSampleMart()};
        const std::string human = KelCommandTest::RunOnStand(form, show).out;
        EXPECT_THAT(human, HasSubstr("Record Set: \"DeploymentApp\"\n\tRecord: \"Messages\"\n"));
        EXPECT_THAT(human, HasSubstr(HumanField("6", "dim_customer - Will replace existing object")));
        EXPECT_THAT(human, HasSubstr("\tRecord: \"General\"\n\t\t" + HumanField("App Number", "9001") + "\t\t" +
                                     HumanField("App Version", "2") + "\t\t" + HumanField("App Name", "Sample Mart")));
        EXPECT_THAT(human, HasSubstr(HumanField("Replace Object", "1") + "\t\t" + HumanField("Delete Object", "0") +
                                     "\tRecord: \"Affected Jobs\"\nCompleted successfully.\nShowing the contents of "
                                     "the deployment application succeeded\n"));
        // The other two output modes are tried on one form only. Each successful show adds an
        // audit row, which the count at the end allows for.
        if (form.name == "SQL Server") {
            EXPECT_THAT(KelCommandTest::RunOnStand(form, show, "json").out,
                        HasSubstr("\"Record\":\"General\"},{\"Fields\":[],\"Record\":\"Affected Jobs\"}"));
            EXPECT_THAT(KelCommandTest::RunOnStand(form, show, "xml").out,
                        HasSubstr("<Field><Name>App Name</Name><Value>Sample Mart</Value></Field>"));
        }
        // With no XML file named, the command takes the options as those of a file-set application
        // and asks for the first one missing, --app-dir.
        const auto missing = KelCommandTest::RunOnStand(form, {"deployment", "show"});
        EXPECT_THAT(missing.out + missing.err,
                    HasSubstr("The option --app-dir is required when deploying a VQT application"));

        const auto audit = AuditRows(stand);
        ASSERT_FALSE(audit.empty());
        EXPECT_EQ(audit.front(), (Stand::Row{L"DeploymentAppShowCommand",
                                             L"Showing the contents of a deployment application", L"Success"}));
        // Three rows on SQL Server, for the human, JSON and XML shows, and one elsewhere. The show
        // refused for its missing option is not among them.
        EXPECT_EQ(audit.size(), form.name == "SQL Server" ? 3u : 1u) << "one row per show that succeeded";
    }
}

TEST(DeploymentCommandsStand, DeployWritesTheSixRecordsAndOneAuditRow)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
        const auto fileSet = KelCommandTest::RunOnStand(
            form, {"deployment", "deploy", "--app-dir", CommandsFileSet(form), "--app-number", "SMPL", "--app-version",
                   "1", "--def-load-type", "hostscript", "--kel-user-name", "jane"});
        const std::string& out = fileSet.out;
        // Each search starts where the last record was found, so the records must come in this
        // order. A record that is missing leaves the position alone, and those after it are still
        // checked and reported.
        std::size_t at = 0;
        for (const char* record :
             {"\tRecord: \"Deployment General\"\n\t\tField \"Add Count\" -> [",
              "\tRecord: \"Deployment Messages\"\n\t\tField \"Key0_Value0\" -> [", "\t\tField \"Key0_Value1\" -> [",
              "\t\tField \"Key1_Value0\" -> [", "\tRecord: \"Deployment Fatal Error\"\n\t\tField \"Fatal Error\" -> []",
              "\tRecord: \"Summary Messages\"\n", "\tRecord: \"Summary General\"\n",
              "\tRecord: \"Summary Affected Jobs\"\n",
              "Completed successfully.\nDeploying the application succeeded\n"}) {
            const std::size_t found = out.find(record, at);
            EXPECT_NE(found, std::string::npos) << record << " in order in\n" << out << fileSet.err;
            at = found == std::string::npos ? at : found;
        }
        // Reads the value back from the repository, because the report alone would not show that
        // the deployment's writes had arrived.
        EXPECT_EQ(stand.check.Scalar(L"SELECT dss_parameter_value FROM " + stand.prefix +
                                     L"dss_parameter WHERE dss_parameter_name = 'smpl_region'"),
                  L"South");

        if (form.name == "SQL Server") {
            // The application's targets go into a connection the command
            // names, one without a data source: its tables cannot be made,
            // and the deployment, written out in full, says it failed.
            const int connection = stand.InsertObject(L"StandDW", 11);
            // The connection row takes the key of the object inserted just before, which ties the
            // two together. No data source is given, and that is what makes the deployment fail.
            stand.Execute(L"INSERT INTO " + stand.prefix +
                          L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES (" +
                          std::to_wstring(connection) + L", 'StandDW', 'D', 2)");
            const auto json = KelCommandTest::RunOnStand(
                form, {"deployment", "deploy", "--xml-file-name", CommandsSampleMart(), "--dest-con-name", "StandDW"},
                "json");
            // A failed deployment still writes its summary records; the failure shows in the error
            // message and the result, not in output that is cut short.
            EXPECT_THAT(json.out, HasSubstr("\"Record\":\"Summary General\""));
            EXPECT_THAT(json.out, HasSubstr("{\"Error Message\":\"Deploying the application failed: 0 repository "
                                            "statements and "));
            EXPECT_THAT(json.out, HasSubstr("\"Result\":\"Failure\"")) << json.out;
            EXPECT_THAT(json.out, Not(HasSubstr("Deploying the application succeeded")));
            const auto xml = KelCommandTest::RunOnStand(
                form, {"deployment", "deploy", "--xml-file-name", CommandsSampleMart(), "--dest-con-name", "StandDW"},
                "xml");
            EXPECT_THAT(xml.out, HasSubstr("<Name>Deployment Fatal Error</Name>"));
            // Removes the target rows held under the added connection's key once both runs are
            // over.
            stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_dbc_target WHERE dt_connect_key = " +
                          std::to_wstring(connection));
        }
        const auto audit = AuditRows(stand);
        ASSERT_FALSE(audit.empty());
        EXPECT_EQ(audit.front(),
                  (Stand::Row{L"DeploymentAppDeployCommand", L"Selecting all deploymentApps in the meta", L"Success"}));
        // On SQL Server the two failed deployments are counted with the successful one, making
        // three. A deployment that starts and fails is audited, while one refused for its options
        // is not.
        EXPECT_EQ(audit.size(), form.name == "SQL Server" ? 3u : 1u);
    }
}

// Whatever holds the name of the user's private temporary folder first,
// another user's folder (as root), a link, a pipe or a file, the deployment
// of a file set, which keeps its data file's bytes there, succeeds in a
// private folder of the user's own beside it and leaves what holds the name
// as it was.
TEST(DeploymentCommandsStand, ADeploymentGoesOnWhereAnotherHoldsThePrivateTemporaryFolderName)
{
    const StandForm form = StandForms().front();
    // The name the program is expected to try first, for example kel-1000 for user 1000. It uses
    // the effective user, as the ownership check at the end does.
    const std::string name = "kel-" + std::to_string(::geteuid());
    // The target of the planted link. It stays empty unless something is written through the link.
    const std::filesystem::path elsewhere = CommandsFolder("planted-target");
    // Each kind takes the name in another way. A fatal assertion inside one of these functions
    // leaves only that function, so the lstat after the call is what stops the test if nothing was
    // planted. Giving a folder to user 65534 needs root, so that kind is skipped for others.
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void(const std::filesystem::path&)> plant;
    } kinds[] = {
        {"another user's folder", true,
         [](const std::filesystem::path& planted) {
             std::filesystem::create_directory(planted);
             ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
             ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
         }},
        {"a link", false,
         [&](const std::filesystem::path& planted) { std::filesystem::create_directory_symlink(elsewhere, planted); }},
        {"a pipe", false, [](const std::filesystem::path& planted) { ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0); }},
        {"a file", false, [](const std::filesystem::path& planted) { std::ofstream(planted) << "planted"; }},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& kind : kinds) {
        if (kind.needsRoot && !root)
            continue;
        SCOPED_TRACE(kind.what);
        // A new folder for each kind, so the entries counted later come from this run alone. It
        // gets the mode of a usual shared temporary folder, writable by everyone with the sticky
        // bit, and TMPDIR must point to it before the program starts.
        const std::filesystem::path tmp = CommandsFolder(std::string("shared-tmp-") + kind.what);
        ::chmod(tmp.c_str(), 01777);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        const std::filesystem::path planted = tmp / name;
        kind.plant(planted);
        struct stat before {};
        // lstat describes a link itself; stat would follow it and report on the target.
        ASSERT_EQ(::lstat(planted.c_str(), &before), 0);

        DeploymentStand stand(form, L"");
        const auto run = KelCommandTest::RunOnStand(
            form, {"deployment", "deploy", "--app-dir", CommandsFileSet(form), "--app-number", "SMPL", "--app-version",
                   "1", "--def-load-type", "hostscript"});
        EXPECT_THAT(run.out, HasSubstr("Completed successfully.\nDeploying the application succeeded\n"))
            << run.out << run.err;
        EXPECT_EQ(stand.check.Scalar(L"SELECT dss_parameter_value FROM " + stand.prefix +
                                     L"dss_parameter WHERE dss_parameter_name = 'smpl_region'"),
                  L"South");

        struct stat after {};
        ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
        // The same mode, owner and inode together show that the entry was not changed, handed
        // over, or deleted and made again.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        // The folder the run took in its place: the user's own, closed to
        // others, and empty now.
        std::vector<std::filesystem::path> own;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            if (entry.path() != planted)
                own.push_back(entry.path());
        // Exactly one other entry: none would mean that the run had put its folder elsewhere, and
        // more would mean something left behind. The assertion also protects the use of own[0]
        // below.
        ASSERT_EQ(own.size(), 1u);
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix such as "kel-1000-".
        EXPECT_EQ(own[0].filename().string().rfind(name + "-", 0), 0u) << own[0];
        struct stat status {};
        ASSERT_EQ(::lstat(own[0].c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask keeps the set-user, set-group and sticky bits too, so 0700 means that none of
        // them is set either.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_EQ(status.st_uid, ::geteuid());
        EXPECT_TRUE(std::filesystem::is_empty(own[0]));
    }
}

TEST(DeploymentCommandsStand, DeployRefusesMissingOptionsAndDeploysNothing)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, L"");
    stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
    struct Case {
        std::vector<std::string> arguments;
        const char* text;
    };
    // A missing option is checked by its full message, a value that is not accepted or an option
    // given twice only by the text that names it. The last case asks for help, which must not
    // deploy either.
    const Case cases[] = {
        {{"--xml-file-name", CommandsSampleMart(), "--options-location", "xml"},
         "The option --options-file-name is required when --options-location is xml"},
        {{"--app-dir", CommandsFileSet(form)}, "The option --app-number is required when deploying a VQT application"},
        {{"--app-dir", CommandsFileSet(form), "--app-number", "SMPL"},
         "The option --app-version is required when deploying a VQT application"},
        {{"--app-number", "SMPL", "--app-version", "1"},
         "The option --app-dir is required when deploying a VQT application"},
        {{"--options-location", "registry-file"}, "registry-file"},
        {{"--default-load-type", "Script based load"}, "Script based load"},
        {{"--app-number", "1", "--app-number", "2"}, "app-number"},
        {{"--help"}, "or HostScript."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> arguments{"deployment", "deploy"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = KelCommandTest::RunOnStand(form, arguments);
        // The text may come on either output stream, so both are searched.
        EXPECT_THAT(result.out + result.err, HasSubstr(c.text));
        EXPECT_THAT(result.out, Not(HasSubstr("Deploying the application succeeded")));
    }
    // Checked once after all the cases, so a single one that got as far as recording an
    // application fails the test.
    EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_app"), L"0") << "nothing deployed";
    EXPECT_TRUE(AuditRows(stand).empty());
}

// A file-set application whose first data statement writes a table the test
// holds locked, so that the deployment waits there, its DDL file open, until
// the test lets it go.
struct InterruptedDeployment {
    // The members are set up in the order of their declaration, so the folder exists and both
    // connections are open before the body runs. The body writes the application, then takes the
    // lock, which must be held before the program starts.
    InterruptedDeployment(const StandForm& form, DeploymentStand& stand)
        : form(form), stand(stand), folder(CommandsFolder("interrupted"))
    {
        // The same application is deployed once for each way of cancelling, and the test reads
        // ap_status without a filter, so a row left from the time before must go.
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_app");
        // The data file reaches this table as _VQ&DATABASE_intr_gate. It has to exist before the
        // lock is taken on it.
        stand.Execute(L"CREATE TABLE " + stand.prefix + L"intr_gate (x integer)");
        const auto unicode = [](const std::string& ascii) {
            std::string bytes = "\xFF\xFE";
            for (const char c : ascii)
                bytes += std::string{c, '\0'};
            return bytes;
        };
        // The first two lines agree with the file name's INTR_1 and with the --app-number and
        // --app-version that Arguments() passes.
        std::ofstream(folder / "app_id_INTR_1.vqt", std::ios::binary)
            << "INTR\r\n1\r\n8610\r\nIntr\r\nStopped\r\nS\r\n8.6.1.0\r\n8006001000\r\n";
        std::ofstream(folder / "app_obj_INTR_1.vqt", std::ios::binary) << "53;1;intr_region\r\n";
        for (const char* kind : {"del", "ext", "con"})
            std::ofstream(folder / ("app_" + std::string(kind) + "_INTR_1.vqt"), std::ios::binary) << "";
        // The statement the lock holds goes alone (its comment keeps it out
        // of a batch): the one behind it would otherwise be in the same
        // request when the signal comes.
        std::ofstream(folder / "app_data_INTR_1.vqt", std::ios::binary) << unicode(
            "_VQ&SQL_ INSERT INTO _VQ&DATABASE_intr_gate (x) VALUES (1) /* held */;\r\n_VQ&SQL_ INSERT INTO "
            "_VQ&DATABASE_dss_parameter "
            "(dss_parameter_name, dss_parameter_value) VALUES ('intr_region', 'North');\r\n");
        // Turns on the DDL log, so that the run has a file open while it waits and the test can
        // see what becomes of it.
        std::ofstream(folder / "options.xml", std::ios::binary)
            << "<?xml version=\"1.0\"?>\n<Application_Load_Options><Log_DDL>Yes</Log_DDL></Application_Load_Options>";
        // PostgreSQL holds a table lock until the transaction ends. With autocommit on, the lock
        // would be gone as soon as its statement was done.
        SQLSetConnectAttrW(gate.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        // SHARE mode conflicts with the lock an INSERT needs, so the deployment's first data
        // statement waits, while plain reads of the table go on.
        gate.Execute(L"LOCK TABLE " + stand.prefix + L"intr_gate IN SHARE MODE");
    }
    ~InterruptedDeployment()
    {
        // The lock must go first: DROP TABLE needs the table to itself and would wait for the gate
        // connection without end. Dropping the table lets the next instance create it again.
        Release();
        stand.Execute(L"DROP TABLE " + stand.prefix + L"intr_gate");
    }

    std::vector<std::string> Arguments() const
    {
        // The folder, number and version name the file set written by the constructor, and the DDL
        // file goes into the same folder, where TemporaryFiles() looks for it.
        std::vector<std::string> arguments{"deployment",          "deploy",
                                           "--app-dir",           folder.string(),
                                           "--app-number",        "INTR",
                                           "--app-version",       "1",
                                           "--options-location",  "xml",
                                           "--options-file-name", (folder / "options.xml").string(),
                                           "--ddl-file-name",     (folder / "deploy.ddl").string()};
        // The session is started from these arguments alone, so the login options have to be among
        // them.
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        return arguments;
    }
    // Whether the deployment waits for the locked table.
    bool Waiting() const
    {
        // (pg_locks lists the locks of every database of the cluster.)
        return watch.Scalar(
                   L"SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND database = (SELECT oid FROM "
                   L"pg_database WHERE datname = current_database()) AND relation = '" +
                   stand.prefix + L"intr_gate'::regclass") == L"1";
    }
    // Ending the transaction drops the lock. A further call finds no transaction open and changes
    // nothing, so a test may release early and leave the destructor to do it again.
    void Release() { SQLEndTran(SQL_HANDLE_DBC, gate.Handle(), SQL_ROLLBACK); }
    // The hidden temporary files of the DDL file.
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        // A name such as ".deploy.ddl.tmp" has the extension ".tmp", but a file named just ".tmp"
        // has none and would not be counted.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".tmp")
                names.push_back(entry.path().filename().string());
        return names;
    }

    StandForm form;
    // Held by reference, so the stand must outlive this object, whose destructor still runs a
    // statement on it.
    DeploymentStand& stand;
    std::filesystem::path folder;
    // Opens the PostgreSQL data source whatever form was passed in, so the form must be the
    // PostgreSQL one. This connection stays inside its transaction to hold the lock.
    Stand::OdbcConnection gate{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    // A connection apart from the gate's, so that watching for the wait neither touches nor ends
    // the transaction that holds the lock.
    Stand::OdbcConnection watch{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
};

// SIGTERM, SIGHUP (the terminal closed) or a write to an output nobody reads
// any more (a pager quit) is the command's cancel: the deployment stops as
// "cancel" typed stops it, ending its wait on the locked table by itself, its
// DDL file put in place with what it holds and no temporary file left, the
// application recorded as a partial install, and the program ends by itself.
// A second signal ends the program at once.
TEST(DeploymentCommandsStand, InterruptSignalsCancelTheDeploymentASecondEndsIt)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, L"");
    const auto waitUntil = KelTest::WaitUntil;
    const struct {
        const char* way;
        std::function<void(KelCommandTest::TypedSession&)> cancel;
        // Whether the program's output can still be read.
        bool read;
    } ways[] = {
        {"SIGTERM", [](KelCommandTest::TypedSession& session) { session.Signal(SIGTERM); }, true},
        {"SIGHUP", [](KelCommandTest::TypedSession& session) { session.Signal(SIGHUP); }, true},
        // A typed line is answered on the output, whose write then fails.
        {"closed output",
         [](KelCommandTest::TypedSession& session) {
             session.CloseOutput();
             session.Type("status");
         },
         false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Declared before the session, so it is destroyed after it: the session is gone before the
        // lock is released and the table dropped.
        InterruptedDeployment deployment(form, stand);
        KelCommandTest::TypedSession session(deployment.Arguments());
        // Waiting also ends when the program does, so an early failure is reported at once instead
        // of after the full time. The second check then tells the two outcomes apart.
        ASSERT_TRUE(waitUntil([&] { return session.HasEnded() || deployment.Waiting(); }) && !session.HasEnded())
            << session.StopForReport();
        // The DDL goes to a temporary name first and appears as deploy.ddl only when the run ends.
        EXPECT_EQ(deployment.TemporaryFiles().size(), 1u) << "the DDL file is being written";
        way.cancel(session);
        // The lock is still held here, so an end now proves that the cancel broke off the wait.
        // Releasing it first would let the INSERT finish and hide a cancel that does nothing.
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
        // No signal ended the process: it caught the request, cleaned up and left with status 0.
        EXPECT_EQ(session.TermSignal(), 0);
        deployment.Release();
        // With the output closed there is nothing to read the messages from, so that case rests on
        // the files and the repository alone.
        if (way.read) {
            EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
            EXPECT_THAT(session.Seen(), Not(HasSubstr("Deploying the application succeeded")));
        }
        EXPECT_TRUE(deployment.TemporaryFiles().empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(deployment.folder / "deploy.ddl"));
        EXPECT_EQ(stand.check.Scalar(L"SELECT ap_status FROM " + stand.prefix + L"vq_app"), L"Partial Install");
        // The second data statement would have written this row. Its absence shows that the
        // deployment did not go on after the statement it was waiting in.
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix +
                                     L"dss_parameter WHERE dss_parameter_name = 'intr_region'"),
                  L"0")
            << "nothing after the cancel ran";
    }
    {
        InterruptedDeployment deployment(form, stand);
        KelCommandTest::TypedSession session(deployment.Arguments());
        ASSERT_TRUE(waitUntil([&] { return session.HasEnded() || deployment.Waiting(); }) && !session.HasEnded())
            << session.StopForReport();
        // The first signal asks for the cancel, and the second must end the program without
        // waiting for the cancel to finish.
        session.Signal(SIGINT);
        session.Signal(SIGINT);
        // Still held: only the second signal can have ended it.
        EXPECT_TRUE(waitUntil([&] { return session.HasEnded(); }));
        deployment.Release();
        // The counterpart of the cancelled runs above: -1 instead of an exit status of 0, with
        // SIGINT as the signal that ended the process.
        EXPECT_EQ(session.WaitForEnd(), -1);
        EXPECT_EQ(session.TermSignal(), SIGINT) << session.Seen();
    }
}

TEST(DeploymentCommandsStand, ObjectTypeNamesComeFromTheRepository)
{
    const StandForm form = StandForms().front();
    Dao::Testing::StandRepository stand(form, {L"vq_obj_type"});
    // One row for each outcome: a user type with a description, one whose description is NULL, and
    // one of another class that does have a description.
    for (const wchar_t* values : {L"5, 'Fact', 'U'", L"6, NULL, 'U'", L"7, 'Internal', 'S'"})
        stand.check.Execute(L"INSERT INTO " + stand.prefix +
                            L"vq_obj_type (ot_type_key, ot_description, ot_class) VALUES (" + values + L")");
    ObjTypeInfo types(*stand.repository);
    EXPECT_EQ(types.GetObjectTypeName(5), L"Fact");
    // A NULL description, a type of another class and a key with no row, 99, all give the same
    // empty name, so a caller cannot tell them apart by the result.
    EXPECT_EQ(types.GetObjectTypeName(6), L"");
    EXPECT_EQ(types.GetObjectTypeName(7), L"") << "not a user type";
    EXPECT_EQ(types.GetObjectTypeName(99), L"");
}

}  // namespace
}  // namespace Orvalin::KelCli
