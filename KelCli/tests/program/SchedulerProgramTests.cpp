// The "scheduler" commands of the real program over the local service
// manager: services recorded in a private machine settings store, their
// programs (/bin/sleep) run detached and probed, configuration files in a
// private data folder. Whatever a test leaves running is killed when it ends.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cpprest/json.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/OtherUser.h"
#include "CommonLib/tests/RefusalTexts.h"
#include "CommonLib/tests/TempDir.h"
#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/ProgramRunner.h"
#include "ServiceLib/DetachedProcess.h"
#include "ServiceLib/Scm.h"
#include "tests/support/RememberedProcess.h"

using KelTest::ProgramResult;
using KelTest::ProgramRun;
using KelTest::RunProgram;
using KelTest::WithoutProgress;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;
namespace Scm = Orvalin::Scm;

namespace {

using Orvalin::Testing::ReadBytes;

// The password line of a configuration file.
std::string PasswordLine(const std::wstring& password)
{
    std::string line = "Password=";
    for (wchar_t c : Orvalin::ScrambleIniPassword(password)) {
        line += static_cast<char>(static_cast<unsigned char>(c));
    }
    return line + "\n";
}

// The body of the framed document that holds the batch.
std::string BatchDocument(const std::string& out, const std::string& marker)
{
    const std::string lengthPrefix = "Content-Length: ";
    std::size_t at = 0;
    while ((at = out.find(lengthPrefix, at)) != std::string::npos) {
        const std::size_t lineEnd = out.find('\n', at);
        const std::size_t length = std::stoul(out.substr(at + lengthPrefix.size(), lineEnd - at));
        const std::string body = out.substr(lineEnd + 2, length);
        if (body.find(marker) != std::string::npos) {
            return body;
        }
        at = lineEnd + 2 + length;
    }
    return {};
}

// A batch written the way the human output writes it: record sets first,
// then "Completed successfully." and the messages.
std::string JsonBatchAsText(const std::string& out)
{
    const web::json::value batch = web::json::value::parse(BatchDocument(out, "\"Batch\""));
    std::string sets;
    std::string result;
    for (const auto& entry : batch.at("Batch").as_array()) {
        if (entry.has_field("Record Set")) {
            sets += "Record Set: \"" + entry.at("Record Set").as_string() + "\"\n";
            for (const auto& record : entry.at("Records").as_array()) {
                sets += "\tRecord: \"" + record.at("Record").as_string() + "\"\n";
                for (const auto& field : record.at("Fields").as_array()) {
                    const auto& value = field.at("Value");
                    sets += "\t\tField \"" + field.at("Name").as_string() + "\" -> [" +
                            (value.is_string() ? value.as_string() : value.serialize()) + "]\n";
                }
            }
        } else if (entry.has_field("Result")) {
            result += entry.at("Result").as_string() == "Success" ? "Completed successfully.\n" : "Failure\n";
            for (const auto& message : entry.at("Information").as_array()) {
                result += message.as_string() + "\n";
            }
        }
    }
    return sets + result;
}

std::string Text(xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::vector<xmlNode*> Children(xmlNode* node, const char* name)
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(child->name)) == name) {
            children.push_back(child);
        }
    }
    return children;
}

std::string XmlBatchAsText(const std::string& out)
{
    const std::string body = BatchDocument(out, "<Result>");
    xmlDoc* document = xmlReadMemory(body.data(), static_cast<int>(body.size()), "batch.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr) {
        return "unreadable: " + body;
    }
    xmlNode* root = xmlDocGetRootElement(document);
    std::string sets;
    std::string result;
    for (xmlNode* set : Children(root, "RecordSet")) {
        sets += "Record Set: \"" + Text(Children(set, "Name").at(0)) + "\"\n";
        for (xmlNode* record : Children(Children(set, "Records").at(0), "Record")) {
            sets += "\tRecord: \"" + Text(Children(record, "Name").at(0)) + "\"\n";
            for (xmlNode* field : Children(Children(record, "Fields").at(0), "Field")) {
                sets += "\t\tField \"" + Text(Children(field, "Name").at(0)) + "\" -> [" +
                        Text(Children(field, "Value").at(0)) + "]\n";
            }
        }
    }
    for (xmlNode* entry : Children(root, "Result")) {
        result += Text(Children(entry, "Result").at(0)) == "Success" ? "Completed successfully.\n" : "Failure\n";
        for (xmlNode* message : Children(entry, "Information")) {
            result += Text(message) + "\n";
        }
    }
    xmlFreeDoc(document);
    return sets + result;
}

// One open of a file as strace shows it (-y: each descriptor with its path).
struct TracedOpen {
    std::string line;
    // The folder descriptor's path; empty for AT_FDCWD.
    std::string folder;
    std::string name;
    std::string flags;
    // The path of the file the open gave, or the one it named.
    std::string file;
};

// The opens of a trace written with "strace -f -y -e trace=open,openat".
std::vector<TracedOpen> TracedOpens(const fs::path& trace)
{
    std::vector<TracedOpen> opens;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        TracedOpen open;
        open.line = line;
        std::size_t at = line.find(" openat(");
        if (at != std::string::npos) {
            at += 8;
            const std::size_t comma = line.find(", \"", at);
            if (comma == std::string::npos)
                continue;
            const std::string folder = line.substr(at, comma - at);
            const std::size_t lt = folder.find('<');
            if (folder.rfind("AT_FDCWD", 0) != 0 && lt != std::string::npos)
                open.folder = folder.substr(lt + 1, folder.size() - lt - 2);
            at = comma + 2;
        } else if ((at = line.find(" open(\"")) != std::string::npos) {
            at += 6;
        } else {
            continue;
        }
        const std::size_t close = line.find("\", ", at + 1);
        if (close == std::string::npos)
            continue;
        open.name = line.substr(at + 1, close - at - 1);
        const std::size_t flagsEnd = line.find_first_of(",)", close + 3);
        open.flags = line.substr(close + 3, flagsEnd - close - 3);
        const std::size_t result = line.rfind(") = ");
        const std::size_t lt = result == std::string::npos ? std::string::npos : line.find('<', result);
        if (lt != std::string::npos && line.back() == '>')
            open.file = line.substr(lt + 1, line.size() - lt - 2);
        else
            open.file = open.name.starts_with("/") || open.folder.empty() ? open.name : open.folder + "/" + open.name;
        opens.push_back(std::move(open));
    }
    return opens;
}

// What is wrong with an open of a file in the program's folders, as the one
// door of files that steer a command would not make it; empty when nothing.
std::string OutsideTheDoor(const TracedOpen& open)
{
    const auto has = [&](const char* flag) {
        return ("|" + open.flags + "|").find(std::string("|") + flag + "|") != std::string::npos;
    };
    // Folders are the walk's, which the folder tests hold to its rule.
    if (has("O_DIRECTORY") || has("O_PATH"))
        return {};
    if (has("O_CREAT") && has("O_EXCL"))
        return has("O_NOFOLLOW") ? std::string() : "a new file made through a link";
    if (!has("O_NOFOLLOW"))
        return "opened through a link";
    if (!has("O_NONBLOCK"))
        return "opened with a wait on a pipe or device";
    if (open.folder.empty() || open.name.find('/') != std::string::npos)
        return "opened by its path, not by its name in a folder the walk opened";
    return {};
}

// Takes an item's access control list away, leaving it `mode`.
void WithoutAccessList(const fs::path& path, mode_t mode)
{
    ::removexattr(path.c_str(), "system.posix_acl_access");
    ::chmod(path.c_str(), mode);
}

// The refusal of an item another user may write by its access control list.
std::string ThroughAccessListText(bool folder, const fs::path& path)
{
    const struct passwd* account = ::getpwuid(Orvalin::Testing::OtherUserId);
    const std::string other = account != nullptr ? account->pw_name : "65534";
    return Orvalin::Testing::Named(folder, path) + " can be written by other users through its access control list " +
           "(user " + other + ")" + (folder ? " and has no sticky bit" : "") +
           ": take away their write (setfacl -x u:" + other + " \"" + path.string() + "\")";
}

class SchedulerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kel-scheduler-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ::setenv("KEL_PROGRAM_DATA", (m_folder / "data").c_str(), 1);
        ::setenv("KEL_REGISTRY_MACHINE_ROOT", (m_folder / "machine").c_str(), 1);
        ::setenv("KEL_SERVICE_MANAGER", "local", 1);
    }

    void TearDown() override
    {
        KillServicePrograms();
        ::unsetenv("KEL_SERVICE_MANAGER");
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path Product() const { return m_folder / "data" / "Orvalin"; }
    fs::path ConfigFile(const std::string& name) const
    {
        return Product() / "Scheduler" / ("VqlSched_" + name + ".ini");
    }
    fs::path RunFolder() const { return Product() / "Services"; }

    // A run in human mode unless the arguments say otherwise, with every log
    // record written; the program always ends with 0.
    ProgramResult Run(std::vector<std::string> arguments, const KelTest::FileBindings& boundFiles = {},
                      int timeoutMs = KelTest::PatienceMs)
    {
        ProgramRun run;
        run.arguments = std::move(arguments);
        run.boundFiles = boundFiles;
        run.timeoutMs = timeoutMs;
        run.arguments.insert(run.arguments.end(), {"--log-level", "5"});
        ProgramResult result = RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        return result;
    }

    std::string Human(std::vector<std::string> arguments) { return WithoutProgress(Run(std::move(arguments)).out); }

    // The log of the next run only.
    std::string LogOfRun(std::vector<std::string> arguments, std::string* out = nullptr)
    {
        std::error_code ignored;
        fs::remove_all(Product() / "Work", ignored);
        const std::string text = Human(std::move(arguments));
        if (out != nullptr) {
            *out = text;
        }
        std::string log;
        for (const auto& entry : fs::recursive_directory_iterator(Product() / "Work")) {
            if (entry.is_regular_file() && entry.path().extension() == ".log") {
                log += ReadBytes(entry.path());
            }
        }
        return log;
    }

    // Adds a scheduler whose program never starts, so that it runs nothing.
    void AddDisabled(const std::string& name, const std::string& schedulerName)
    {
        const std::string out = Human({"scheduler", "add", "--service-name", name, "--sched-name", schedulerName,
                                       "--exe-path-name", "/bin/sleep 600", "--startup-mode", "Disabled"});
        ASSERT_THAT(out, HasSubstr("Completed successfully.")) << out;
    }

    Scm::ScmHandle Manager() const
    {
        return Scm::OpenServiceControlManager(
            L"", L"", Scm::ServiceManagerSettings{Scm::ServiceManagerKind::Local, RunFolder().wstring()});
    }

    uint32_t State(const std::string& name) const
    {
        Scm::Service service = Scm::OpenService(Manager(), Orvalin::Utf8ToUtf16(name), Scm::SERVICE_QUERY_STATUS);
        return service.QueryStatus();
    }

    Scm::ServiceConfig Configuration(const std::string& name) const
    {
        Scm::Service service = Scm::OpenService(Manager(), Orvalin::Utf8ToUtf16(name), Scm::SERVICE_QUERY_CONFIG);
        return *service.GetConfiguration();
    }

    bool Installed(const std::string& name) const
    {
        for (const auto& info : Scm::ListServices(Manager())) {
            if (info.serviceName == Orvalin::Utf8ToUtf16(name)) {
                return true;
            }
        }
        return false;
    }

    // The programs the run records name.
    std::set<pid_t> RecordedPids() const
    {
        std::set<pid_t> pids;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(RunFolder(), error)) {
            std::ifstream in(entry.path());
            long long pid = 0;
            if (in >> pid && pid > 0) {
                pids.insert(static_cast<pid_t>(pid));
            }
        }
        return pids;
    }

    // Each group only while its leader is the program the record names (the
    // record holds its start time): a number whose program has ended may by
    // now lead another test's group.
    void KillServicePrograms() const
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(RunFolder(), error)) {
            std::ifstream in(entry.path());
            long long pid = 0;
            unsigned long long startTime = 0;
            if (in >> pid >> startTime && pid > 0) {
                KelTest::SignalRemembered({static_cast<pid_t>(pid), startTime}, SIGKILL, true);
            }
        }
    }

    // The file of a scheduler added with the given scheduler name, DSN, user
    // and password and nothing else.
    std::string ExpectedFile(const std::string& name, const std::string& schedulerName, const std::string& dsn,
                             const std::string& user, const std::wstring& password,
                             const std::string& maxJobs = "9") const
    {
        const std::string schedulerFolder = (Product() / "Scheduler").string();
        return "[Service]\r\n"
               "Name=" +
               name +
               "\r\n"
               "Service Login=System Account\r\n"
               "Display=Orvalin " +
               name + "\r\nLogfile=" + schedulerFolder + "/VqlSched_" + name +
               ".log\r\n"
               "Work Directory=" +
               (Product() / "Work").string() + "\r\nScheduler Name=" + schedulerName +
               "\r\n"
               "Local User=\r\n"
               "Local Pass=\r\n"
               "Log Level=2\r\n"
               "Log Generations=7\r\n"
               "Max Jobs=" +
               maxJobs +
               "\r\n"
               "Refresh Interval=30\r\n"
               "Clean Hour=19\r\n"
               "Hostname=localhost\r\n"
               "IP Service=no_service\r\n"
               "Tns Service=" +
               dsn +
               "\r\n"
               "Meta Database=\r\n"
               "Load Type=ODBC\r\n"
               "Version=8006000\r\n"
               "\r\n"
               "[Odbc]\r\n"
               "ODBC=" +
               dsn + "\r\nUser=" + user +
               "\r\n"
               "Ins Schema=\r\n"
               "DSN Architecture=\r\n" +
               PasswordLine(password);
    }

    fs::path m_folder;
};

TEST_F(SchedulerProgram, ASchedulerGoesThroughEveryCommandInHumanOutput)
{
    std::string out;
    std::string log =
        LogOfRun({"scheduler", "add", "--service-name", "Nightly", "--sched-name", "WIN0001", "--exe-path-name",
                  "/bin/sleep 600", "--sched-meta-dsn", "Repo", "--sched-meta-user-name", "kel",
                  "--sched-meta-password", "s3cret", "--startup-mode", "MANUAL", "--sched-meta-td-wallet"},
                 &out);
    EXPECT_EQ(out,
              "Completed successfully.\n"
              "Successfully added a new scheduler named \"Nightly\"\n"
              "Service executable is \"/bin/sleep 600\"\n");
    for (const char* line :
         {"About to add a scheduler configuration", "Opening the SCM", "Writing out a configuration file for [Nightly]",
          "Installing a new service named [Nightly]", "Starting service [Nightly]",
          "Added a new scheduler configuration named [Nightly]", "Adding a scheduler configuration succeeded"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
    EXPECT_THAT(log, Not(HasSubstr("s3cret")));
    EXPECT_EQ(ReadBytes(ConfigFile("Nightly")), ExpectedFile("Nightly", "WIN0001", "Repo", "kel", L"s3cret"));
    EXPECT_EQ(State("Nightly"), Scm::SERVICE_RUNNING);
    const Scm::ServiceConfig installed = Configuration("Nightly");
    EXPECT_EQ(installed.displayName, L"Orvalin Nightly");
    EXPECT_EQ(installed.binaryPathName, L"/bin/sleep 600");
    EXPECT_EQ(installed.startType, Scm::SERVICE_DEMAND_START);
    EXPECT_EQ(installed.serviceStartName, Scm::LocalSystemAccount);

    const std::string work = (Product() / "Work").string();
    const std::string logFile = (Product() / "Scheduler" / "VqlSched_Nightly.log").string();
    EXPECT_EQ(Human({"scheduler", "show", "--name", "Nightly"}),
              "Record Set: \"Scheduler Configuration\"\n"
              "\tRecord: \"Nightly\"\n"
              "\t\tField \"Host Name\" -> [localhost]\n"
              "\t\tField \"IP Service\" -> [no_service]\n"
              "\t\tField \"Scheduler Name\" -> [WIN0001]\n"
              "\t\tField \"Work Directory\" -> [" +
                  work +
                  "]\n"
                  "\t\tField \"Service Name\" -> [Nightly]\n"
                  "\t\tField \"Display Name\" -> [Orvalin Nightly]\n"
                  "\t\tField \"Log File Name\" -> [" +
                  logFile +
                  "]\n"
                  "\t\tField \"Tns Name\" -> [Repo]\n"
                  "\t\tField \"Database Name\" -> []\n"
                  "\t\tField \"Load Type\" -> [ODBC]\n"
                  "\t\tField \"Ini Version\" -> [8006000]\n"
                  "\t\tField \"Odbc Dsn\" -> [Repo]\n"
                  "\t\tField \"Odbc UserName\" -> [kel]\n"
                  "\t\tField \"Ins Schema\" -> []\n"
                  "\t\tField \"Log Level\" -> [2]\n"
                  "\t\tField \"Log Generations\" -> [7]\n"
                  "\t\tField \"Max Jobs\" -> [9]\n"
                  "\t\tField \"Refresh Interval\" -> [30]\n"
                  "\t\tField \"Clean Hour\" -> [19]\n"
                  "Completed successfully.\n"
                  "Showing the scheduler configuration succeeded\n");

    const auto listing = [](const std::string& status, const std::string& startup) {
        return "Record Set: \"Schedulers\"\n"
               "\tRecord: \"Nightly\"\n"
               "\t\tField \"Display Name\" -> [Orvalin Nightly]\n"
               "\t\tField \"Status\" -> [" +
               status +
               "]\n"
               "\t\tField \"Startup Mode\" -> [" +
               startup +
               "]\n"
               "\t\tField \"Error Message\" -> []\n"
               "\t\tField \"ODBC DSN\" -> [Repo]\n"
               "\t\tField \"Database Name\" -> []\n"
               "\t\tField \"Scheduler Name\" -> [WIN0001]\n"
               "\t\tField \"Log Level\" -> [2]\n"
               "Completed successfully.\n"
               "Listing all scheduler configurations succeeded\n";
    };
    EXPECT_EQ(Human({"scheduler", "list-all"}), listing("Running", "Manual"));

    // Each state command, then the same again, which has nothing to do.
    struct Step {
        const char* verb;
        uint32_t state;
        const char* message;
        const char* logLine;
    };
    const Step steps[] = {
        {"pause", Scm::SERVICE_PAUSED, "Successfully paused an existing scheduler named \"Nightly\"\n",
         "Attempting to pause the service [Nightly]"},
        {"pause", Scm::SERVICE_PAUSED, "Successfully paused an existing scheduler named \"Nightly\"\n",
         "The service [Nightly] is already paused; ignoring request to pause it."},
        {"resume", Scm::SERVICE_RUNNING, "Successfully resumed an existing scheduler named \"Nightly\"\n",
         "Attempting to resume the service [Nightly]"},
        {"resume", Scm::SERVICE_RUNNING, "Successfully resumed an existing scheduler named \"Nightly\"\n",
         "The service [Nightly] is already running; ignoring request to resume it."},
        {"start", Scm::SERVICE_RUNNING, "Successfully started an existing scheduler named \"Nightly\"\n",
         "The service [Nightly] is already running; ignoring request to start it."},
        {"stop", Scm::SERVICE_STOPPED, "Successfully stopped an existing scheduler named \"Nightly\"\n",
         "Attempting to stop the service [Nightly]"},
        {"stop", Scm::SERVICE_STOPPED, "Successfully stopped an existing scheduler named \"Nightly\"\n",
         "The service [Nightly] is already stopped; ignoring request to stop it."},
        {"restart", Scm::SERVICE_RUNNING, "Successfully restarted an existing scheduler named \"Nightly\"\n",
         "The service [Nightly] is stopped; Attempting to start it."},
        {"restart", Scm::SERVICE_RUNNING, "Successfully restarted an existing scheduler named \"Nightly\"\n",
         "Attempting to restart the service [Nightly]"},
        {"stop", Scm::SERVICE_STOPPED, "Successfully stopped an existing scheduler named \"Nightly\"\n",
         "Attempting to stop the service [Nightly]"},
        {"start", Scm::SERVICE_RUNNING, "Successfully started an existing scheduler named \"Nightly\"\n",
         "Attempting to start the service [Nightly]"},
    };
    for (const Step& step : steps) {
        const std::set<pid_t> before = RecordedPids();
        log = LogOfRun({"scheduler", step.verb, "-n", "Nightly"}, &out);
        EXPECT_EQ(out, std::string("Completed successfully.\n") + step.message) << step.verb;
        EXPECT_THAT(log, HasSubstr(step.logLine)) << step.verb;
        EXPECT_THAT(log, HasSubstr("Attempting to open a service named [Nightly]")) << step.verb;
        EXPECT_EQ(State("Nightly"), step.state) << step.verb;
        if (std::string(step.logLine) == "Attempting to restart the service [Nightly]") {
            EXPECT_NE(RecordedPids(), before) << "a restart of a running service runs a new program";
        }
    }
    EXPECT_EQ(Human({"scheduler", "list-all"}), listing("Running", "Manual"));

    // A modify rewrites the file from the options and the stored values, and
    // changes only the settings of the service whose options were given.
    out = Human({"scheduler", "modify", "--service-name", "Nightly", "--max-jobs", "4", "--startup-mode", "auto",
                 "--exe-path-name", "/bin/sleep 300"});
    EXPECT_EQ(out,
              "Completed successfully.\n"
              "Successfully modified an existing scheduler named \"Nightly\"\n");
    // The TNS name follows the options given, whatever the file held.
    std::string expected = ExpectedFile("Nightly", "WIN0001", "Repo", "kel", L"s3cret", "4");
    expected.replace(expected.find("Tns Service=Repo"), 16, "Tns Service=");
    EXPECT_EQ(ReadBytes(ConfigFile("Nightly")), expected);
    const Scm::ServiceConfig modified = Configuration("Nightly");
    EXPECT_EQ(modified.startType, Scm::SERVICE_AUTO_START);
    EXPECT_EQ(modified.binaryPathName, L"/bin/sleep 300");
    EXPECT_EQ(modified.serviceStartName, Scm::LocalSystemAccount);

    EXPECT_EQ(Human({"scheduler", "generate-id"}),
              "Record Set: \"Scheduler ID\"\n"
              "\tRecord: \"Scheduler ID\"\n"
              "\t\tField \"Unique ID\" -> [WIN0002]\n"
              "Completed successfully.\n"
              "Successfully generated a new unique ID using the prefix \"WIN\"\n");

    const std::set<pid_t> running = RecordedPids();
    ASSERT_EQ(running.size(), 1u);
    log = LogOfRun({"scheduler", "delete", "--name", "Nightly"}, &out);
    EXPECT_EQ(out,
              "Completed successfully.\n"
              "Successfully deleted an existing scheduler named \"Nightly\"\n");
    EXPECT_THAT(log, HasSubstr("Attempting to delete a scheduler configuration named [Nightly]"));
    EXPECT_THAT(log, HasSubstr("Deleted the scheduler configuration for [Nightly]"));
    EXPECT_FALSE(Installed("Nightly"));
    EXPECT_FALSE(fs::exists(ConfigFile("Nightly")));
    EXPECT_EQ(Scm::ProbeProcess(*running.begin()).state, Scm::ProcessState::Gone)
        << "the program ended with its service";
    EXPECT_EQ(Human({"scheduler", "list-all"}),
              "Record Set: \"Schedulers\"\n"
              "Completed successfully.\n"
              "Listing all scheduler configurations succeeded\n");
}

TEST_F(SchedulerProgram, EveryFailureComesOutThroughTheProgramAndChangesNothingElse)
{
    AddDisabled("Idle", "WIN0007");
    const std::string idleFile = ReadBytes(ConfigFile("Idle"));
    // A configuration file whose service is gone.
    fs::copy_file(ConfigFile("Idle"), ConfigFile("Orphan"));

    const std::string longName(64, 'h');
    struct Case {
        std::vector<std::string> arguments;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {{"add", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true"},
         "the option '--service-name' is required but missing"},
        {{"add", "--service-name", "New", "--exe-path-name", "/bin/true"},
         "A scheduler name is required. Use the --sched-name program option to specify it."},
        {{"add", "--service-name", "New", "--sched-name", "WIN0001"},
         "A path to an executable file is required. Use the --exe-path-name program option to specify it."},
        {{"add", "--service-name", "New", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true", "--login-mode",
          "specificuser"},
         "A log in name must be specified when log in mode is SpecificUser. Use the --login-name program option to "
         "specify it."},
        {{"add", "--service-name", "New", "--sched-name", "WIN000001", "--exe-path-name", "/bin/true"},
         "The --sched-name program option has a length limit of 8 characters"},
        {{"add", "--service-name", "New", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true", "--host-name",
          longName},
         "The --host-name program option has a length limit of 63 characters"},
        {{"add", "--service-name", longName, "--sched-name", "WIN0001", "--exe-path-name", "/bin/true"},
         "The --service-name program option has a length limit of 63 characters"},
        {{"add", "--service-name", "New", "--startup-mode", "Automatic"},
         "the argument ('Automatic') for option '--startup-mode' is invalid"},
        {{"add", "--service-name", "New", "--login-mode", "Someone"},
         "the argument ('Someone') for option '--login-mode' is invalid"},
        {{"add", "--service-name", "New", "--api-mode", "OCI"},
         "the argument ('OCI') for option '--api-mode' is invalid"},
        {{"add", "--service-name", "New", "--max-jobs", "1", "--max-jobs", "2"},
         "option '--max-jobs' cannot be specified more than once"},
        {{"add", "--service-name", "a/b", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true"},
         "The service name \"a/b\" cannot name a configuration file"},
        // A line break in a value would add lines to the configuration file.
        {{"add", "--service-name", "New", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true",
          "--sched-meta-user-name", "u\r\nODBC=EVIL"},
         "The value of \"User\" holds a control character"},
        {{"add", "--service-name", "New", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true", "--work-dir",
          "/w\n[Odbc]"},
         "The value of \"Work Directory\" holds a control character"},
        {{"modify", "--service-name", "Idle", "--host-name", std::string("h\x1bx")},
         "The value of \"Hostname\" holds a control character"},
        {{"add", "--service-name", "Idle", "--sched-name", "WIN0009", "--exe-path-name", "/bin/true"},
         "Unable to install the service \"Idle\" (Error=The specified service already exists.)"},
        {{"modify", "--service-name", "Missing"}, "No configuration file exists for scheduler \"Missing\"."},
        {{"modify", "--service-name", "Idle", "--login-mode", "SpecificUser"},
         "A log in name must be specified when log in mode is SpecificUser."},
        {{"modify", "--service-name", "Orphan", "--max-jobs", "3"},
         "Unable to open the service \"Orphan\" (Error=The specified service does not exist as an installed "
         "service.)"},
        {{"delete", "--name", ""}, "A service name is required"},
        {{"delete", "--name", "Missing"},
         "Unable to open the service \"Missing\" (Error=The specified service does not exist as an installed "
         "service.)"},
        {{"delete"}, "the option '--name' is required but missing"},
        {{"show", "--name", "Missing"}, "Configuration file missing for Missing"},
        {{"show", "--name", "Idle", "--bogus"}, "unrecognised option '--bogus'"},
        {{"generate-id", "--prefix", "ab1"}, "Prefix must be characters A-Z only"},
        {{"generate-id", "--prefix", "abcd"}, "Prefix must be exactly three characters"},
        {{"generate-id", "-p", ""}, "Prefix must be exactly three characters"},
        {{"start", "-n", "Idle"},
         "Unable to start the service (Error=The service cannot be started, either because it is disabled or "
         "because it has no enabled devices associated with it.)"},
        {{"resume", "-n", "Idle"}, "Unable to resume the service (Error=The service has not been started.)"},
        {{"pause", "-n", "Idle"}, "Unable to pause the service (Error=The service has not been started.)"},
        {{"stop", "-n", "Missing"},
         "Unable to open the service \"Missing\" (Error=The specified service does not exist as an installed "
         "service.)"},
        {{"restart", "-n", "Missing"},
         "Unable to open the service \"Missing\" (Error=The specified service does not exist as an installed "
         "service.)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"scheduler"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::string out = Human(arguments);
        EXPECT_THAT(out, HasSubstr(c.failure)) << c.arguments[0] << " " << c.failure;
        EXPECT_THAT(out, Not(HasSubstr("Completed successfully"))) << c.arguments[0] << " " << c.failure;
    }

    // Only the failed add on an existing service and the modify of a file
    // without its service went as far as the files; the add put the file it
    // replaced back.
    EXPECT_EQ(ReadBytes(ConfigFile("Idle")), idleFile);
    EXPECT_THAT(ReadBytes(ConfigFile("Orphan")), HasSubstr("Name=Orphan\r\n"));
    EXPECT_THAT(ReadBytes(ConfigFile("Orphan")), HasSubstr("Max Jobs=3\r\n"));
    for (const char* name : {"New", "Missing", "a"}) {
        EXPECT_FALSE(fs::exists(ConfigFile(name))) << name;
        EXPECT_FALSE(Installed(name)) << name;
    }
    EXPECT_EQ(State("Idle"), Scm::SERVICE_STOPPED);
    EXPECT_TRUE(RecordedPids().empty());
}

TEST_F(SchedulerProgram, AFailedAddOfANewSchedulerLeavesNoConfigurationFile)
{
    // The service manager refuses a name with a backslash, which a file name
    // can hold.
    const std::string out = Human(
        {"scheduler", "add", "--service-name", "a\\b", "--sched-name", "WIN0001", "--exe-path-name", "/bin/true"});
    EXPECT_THAT(out, HasSubstr("Unable to install the service \"a\\b\" (Error=The filename, directory name, or volume "
                               "label syntax is incorrect.)"));
    EXPECT_FALSE(fs::exists(ConfigFile("a\\b")));
}

TEST_F(SchedulerProgram, AServiceThatCannotStartIsStillAdded)
{
    std::string out;
    const std::string log = LogOfRun({"scheduler", "add", "--service-name", "Idle", "--sched-name", "WIN0001",
                                      "--exe-path-name", "/bin/sleep 600", "--startup-mode", "disabled"},
                                     &out);
    EXPECT_EQ(out,
              "Completed successfully.\n"
              "Successfully added a new scheduler named \"Idle\"\n"
              "Service executable is \"/bin/sleep 600\"\n");
    EXPECT_THAT(log, HasSubstr("The service [Idle] failed to start, but was installed. Unable to start the service "
                               "(Error=The service cannot be started, either because it is disabled"));
    EXPECT_EQ(Configuration("Idle").startType, Scm::SERVICE_DISABLED);
    EXPECT_EQ(State("Idle"), Scm::SERVICE_STOPPED);

    // A service that was meant to run and does not start stays installed,
    // but its add fails.
    out = Human({"scheduler", "add", "--service-name", "Broken", "--sched-name", "WIN0002", "--exe-path-name",
                 "/nonexistent/program"});
    EXPECT_THAT(out, HasSubstr("The service \"Broken\" was installed, but did not start: Unable to start the service "
                               "(Error=The system cannot find the file specified.)"));
    EXPECT_THAT(out, Not(HasSubstr("Completed successfully")));
    EXPECT_TRUE(Installed("Broken"));
    EXPECT_TRUE(fs::exists(ConfigFile("Broken")));
    EXPECT_EQ(State("Broken"), Scm::SERVICE_STOPPED);
}

// A program that ends as it starts is reported at once as ended: the add
// that installed it fails (the service stays, as with any start that
// fails), and so does a start.
TEST_F(SchedulerProgram, AProgramThatEndsAsItStartsFailsTheAddAndTheStartAtOnce)
{
    const std::string ended = "The service's program has ended (Error=The process terminated unexpectedly.)";
    auto begun = std::chrono::steady_clock::now();
    std::string out = Human(
        {"scheduler", "add", "--service-name", "Ends", "--sched-name", "WIN0001", "--exe-path-name", "/bin/false"});
    EXPECT_THAT(out, HasSubstr("The service \"Ends\" was installed, but did not start: " + ended));
    EXPECT_THAT(out, Not(HasSubstr("Completed successfully")));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
    EXPECT_TRUE(Installed("Ends"));
    EXPECT_TRUE(fs::exists(ConfigFile("Ends")));

    begun = std::chrono::steady_clock::now();
    out = Human({"scheduler", "start", "-n", "Ends"});
    EXPECT_THAT(out, HasSubstr(ended));
    EXPECT_THAT(out, Not(HasSubstr("Completed successfully")));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
    EXPECT_EQ(State("Ends"), Scm::SERVICE_STOPPED);
}

// A SIGINT while a command waits for its service's state ends the command at
// once as cancelled, for every command that waits: the add and the start of
// a program that never comes to run (it stops itself), the stop, restart and
// delete of one that ignores the request to end. Each service stays as the
// wait left it.
TEST_F(SchedulerProgram, AnInterruptEndsEveryWaitForAServiceAtOnce)
{
    const std::string fixtures = std::string(KEL_SOURCE_DIR) + "/ServiceLib/tests/fixtures";
    const std::string neverRuns = "/bin/sh \"" + fixtures + "/stops-itself.sh\"";
    // A scheduler whose program runs and ignores the request to end.
    const auto addStubborn = [&](const std::string& name) {
        const fs::path pidFile = m_folder / ("pid-" + name);
        ASSERT_THAT(Human({"scheduler", "add", "--service-name", name, "--sched-name", "WIN0001", "--exe-path-name",
                           "/bin/sh \"" + fixtures + "/ignores-term.sh\" \"" + pidFile.string() + "\""}),
                    HasSubstr("Completed successfully."));
        ASSERT_TRUE(KelTest::WaitUntil([&] {
            const std::string pid = ReadBytes(pidFile);
            return pid.find('\n') != std::string::npos &&
                   ReadBytes("/proc/" + std::to_string(std::stoi(pid)) + "/cmdline").rfind("/bin/sleep", 0) == 0;
        }));
    };
    addStubborn("Stubborn");
    addStubborn("Restarted");
    addStubborn("Removed");

    const struct {
        std::vector<std::string> arguments;
        std::string name;
        // The state while the command waits, and after it.
        uint32_t state;
    } cases[] = {
        {{"add", "--service-name", "NeverRuns", "--sched-name", "WIN0002", "--exe-path-name", neverRuns},
         "NeverRuns",
         Scm::SERVICE_PAUSED},
        {{"start", "-n", "NeverRuns"}, "NeverRuns", Scm::SERVICE_PAUSED},
        {{"stop", "-n", "Stubborn"}, "Stubborn", Scm::SERVICE_STOP_PENDING},
        {{"restart", "-n", "Restarted"}, "Restarted", Scm::SERVICE_STOP_PENDING},
        {{"delete", "--name", "Removed"}, "Removed", Scm::SERVICE_STOP_PENDING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        if (c.arguments[0] == "start") {
            // Stopped after the add, so that the start has something to do.
            ASSERT_THAT(Human({"scheduler", "stop", "-n", c.name}), HasSubstr("Completed successfully."));
        }
        std::vector<std::string> arguments{"scheduler"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        KelCommandTest::TypedSession session(arguments);
        ASSERT_TRUE(
            KelTest::WaitUntil([&] { return session.HasEnded() || (Installed(c.name) && State(c.name) == c.state); }));
        const auto interrupted = std::chrono::steady_clock::now();
        session.Signal(SIGINT);
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1)) << session.Seen();
        EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
        EXPECT_THAT(session.Seen(), Not(HasSubstr("Completed successfully")));
        EXPECT_TRUE(Installed(c.name));
        EXPECT_EQ(State(c.name), c.state);
    }
}

// An add makes its record's folders one at a time, each only below one
// found sound: through a store root another user owns, or one others can
// write into, nothing is made, not even inside the folder a link planted
// there leads to, and the add says which folder and what to change, as a
// start of the same record does. The row of another user's root needs root.
TEST_F(SchedulerProgram, AnAddMakesNothingThroughAStoreRootAnotherUserControls)
{
    const fs::path machine = m_folder / "machine";
    const fs::path victim = m_folder / "victim";
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
        std::string fault;
    } cases[] = {
        {"a root others can write into", false,
         [&] {
             fs::create_directories(machine);
             ::chmod(machine.c_str(), 0777);
             fs::create_directory_symlink(victim, machine / "system");
         },
         Orvalin::Testing::OthersCanWriteText(true, machine)},
        {"a root another user owns", true,
         [&] {
             fs::create_directories(machine);
             fs::create_directory_symlink(victim, machine / "system");
             ASSERT_EQ(::lchown((machine / "system").c_str(), 65534, 65534), 0);
             ASSERT_EQ(::chown(machine.c_str(), 65534, 65534), 0);
         },
         Orvalin::Testing::AnotherUsersTextForRoot(true, machine)},
    };
    const auto tried = Orvalin::Testing::CasesThisUserCanSetUp(cases);
    for (const auto& c : tried) {
        SCOPED_TRACE(c.what);
        fs::remove_all(machine);
        fs::remove_all(victim);
        fs::create_directory(victim);
        ::chmod(victim.c_str(), 0700);
        c.plant();
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"scheduler", "add", "--service-name", "Z", "--sched-name", "WIN0001",
                                       "--exe-path-name", "/bin/sleep 600", "--startup-mode", "Disabled"},
              std::vector<std::string>{"scheduler", "start", "--name", "Z"}}) {
            const ProgramResult result = Run(command);
            EXPECT_THAT(result.out, HasSubstr(c.fault)) << command[1];
            EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully"))) << command[1];
        }
        EXPECT_TRUE(fs::is_empty(victim)) << "made through the link";
    }
    fs::remove_all(machine);
    if (tried.size() < 2)
        GTEST_SKIP() << "the row of another user's root needs root (to give the folder to uid 65534)";
}

// Under a umask of 002 with a group for each user, the folders "mkdir -p"
// makes are 0775 of the user's own group, which has nobody else in it: the
// scheduler works and logs there as usual. The same folder of a group of
// others is refused by name, with what to change. Needs root, whose group is
// root's alone here, and who can give the folder the group of others.
TEST_F(SchedulerProgram, AFolderOfTheUsersOwnGroupServesAndOneOfAGroupOfOthersIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the test gives the data folder the group of others (gid 65534)";
    if (!Orvalin::Testing::RootsGroupIsRootsAlone())
        GTEST_SKIP() << "root's group is no group of root's alone here";
    const fs::path data = m_folder / "data";
    const mode_t before = ::umask(002);
    fs::create_directories(data);
    ::umask(before);
    struct stat status {};
    ASSERT_EQ(::stat(data.c_str(), &status), 0);
    ASSERT_EQ(status.st_mode & 07777, 0775u);
    std::string out;
    const std::string log = LogOfRun({"scheduler", "add", "--service-name", "Grouped", "--sched-name", "WIN0001",
                                      "--exe-path-name", "/bin/sleep 600", "--startup-mode", "Disabled"},
                                     &out);
    EXPECT_THAT(out, HasSubstr("Completed successfully.")) << out;
    EXPECT_THAT(log, HasSubstr("Grouped"));

    ASSERT_EQ(::chown(data.c_str(), 0, 65534), 0);
    const ProgramResult refused = Run({"scheduler", "list-all"});
    EXPECT_THAT(refused.out, HasSubstr(Orvalin::Testing::OthersCanWriteText(true, data)));
    EXPECT_THAT(refused.out, Not(HasSubstr("Completed successfully")));
}

// While another writer holds the lock of a service's record, or the turn of
// the scheduler configurations, a modify waits for it; an interrupt ends the
// wait within a second, as cancelled, and the record is as it was. No other
// user can take either lock: each file is the owner's alone.
TEST_F(SchedulerProgram, AnInterruptEndsAWaitForARecordsLockWithTheRecordAsItWas)
{
    AddDisabled("LockT", "WIN0001");
    const struct {
        const char* what;
        fs::path lock;
    } locks[] = {
        {"the record's lock", m_folder / "machine" / "system" / "currentcontrolset" / "services" / "lockt" / ".lock"},
        {"the scheduler configurations' turn", Product() / "Scheduler" / ".lock"},
    };
    for (const auto& row : locks) {
        SCOPED_TRACE(row.what);
        const fs::path& lock = row.lock;
        struct stat status {};
        ASSERT_EQ(::stat(lock.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        if (::geteuid() == 0) {
            EXPECT_FALSE(Orvalin::Testing::AsOtherUser([&] { return ::open(lock.c_str(), O_RDONLY | O_CLOEXEC) >= 0; }))
                << "another user opened " << lock;
        }
        const int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0) << lock;
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        KelCommandTest::TypedSession session(
            {"scheduler", "modify", "--service-name", "LockT", "--exe-path-name", "/bin/false"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto interrupted = std::chrono::steady_clock::now();
        session.Signal(SIGINT);
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1)) << session.Seen();
        EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
        EXPECT_THAT(session.Seen(), Not(HasSubstr("Successfully modified")));
        ::close(held);
        EXPECT_EQ(Orvalin::Registry::LocalMachineKey::Instance()
                      ->OpenKey(L"SYSTEM\\CurrentControlSet\\Services\\LockT")
                      ->GetValue(L"ImagePath")
                      ->GetString(),
                  L"/bin/sleep 600");
    }
}

// The service records of the machine store get fixed bits whatever the
// umask the program runs under; a record another user could have replaced
// (a folder or file on its way that others can write, by its bits or its
// access control list, or that another user owns, or whose group another
// account has as its own) is refused by name, and its program never runs.
// The rows of another user's file or folder, and of the account of root's
// group (a passwd of the test's own, in a mount namespace of the program's),
// need root.
TEST_F(SchedulerProgram, AServiceRecordAnotherUserCouldReplaceIsRefusedByNameAndRunsNothing)
{
    const mode_t umaskBefore = ::umask(0);
    AddDisabled("M0", "WIN0001");
    const std::string withPassword =
        Human({"scheduler", "add", "--service-name", "M1", "--sched-name", "WIN0002", "--exe-path-name",
               "/bin/sleep 600", "--startup-mode", "Disabled", "--login-mode", "SpecificUser", "--login-name", "nobody",
               "--login-password", "Secret#1"});
    ::umask(umaskBefore);
    ASSERT_THAT(withPassword, HasSubstr("Completed successfully.")) << withPassword;
    const auto mode = [](const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    const fs::path machine = m_folder / "machine";
    const fs::path services = machine / "system" / "currentcontrolset" / "services";
    for (const fs::path& folder : {machine, machine / "system", services.parent_path(), services, services / "m0"})
        EXPECT_EQ(mode(folder), 0755u) << folder;
    EXPECT_EQ(mode(services / "m0" / "values.reg"), 0644u);
    EXPECT_EQ(mode(services / "m1"), 0700u);
    EXPECT_EQ(mode(services / "m1" / "values.reg"), 0600u);

    // M0's record made to name a program of the other user's that starts.
    const fs::path marker = m_folder / "theirs-ran";
    const fs::path theirs = m_folder / "theirs.sh";
    std::ofstream(theirs) << "#!/bin/sh\ntouch '" << marker.string() << "'\nexec sleep 600\n";
    fs::permissions(theirs, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    {
        const auto key =
            Orvalin::Registry::LocalMachineKey::Instance()->OpenKey(L"SYSTEM\\CurrentControlSet\\Services\\M0");
        key->NewValue(L"ImagePath")->SetString(theirs.wstring());
        key->NewValue(L"Start")->SetDword(Scm::SERVICE_DEMAND_START);
    }
    const fs::path record = services / "m0" / "values.reg";
    const fs::path aside = services / "aside";
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> change, undo;
        std::string fault;
        // Run where another account has root's group as its primary one.
        bool accountOfRootsGroup = false;
    } cases[] = {
        {"the services folder open to all", false, [&] { ::chmod(services.c_str(), 0777); },
         [&] { ::chmod(services.c_str(), 0755); }, Orvalin::Testing::OthersCanWriteText(true, services)},
        {"the record open to all", false, [&] { ::chmod(record.c_str(), 0666); },
         [&] { ::chmod(record.c_str(), 0644); }, Orvalin::Testing::OthersCanWriteText(false, record)},
        {"the record another user's", true, [&] { ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0); },
         [&] { ASSERT_EQ(::chown(record.c_str(), 0, 0), 0); },
         Orvalin::Testing::AnotherUsersTextForRoot(false, record)},
        {"the key's folder another user's, put in place of root's", true,
         [&] {
             fs::rename(services / "m0", aside);
             fs::create_directory(services / "m0");
             fs::copy_file(aside / "values.reg", record);
             ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0);
             ASSERT_EQ(::chown((services / "m0").c_str(), 65534, 65534), 0);
         },
         [&] {
             fs::remove_all(services / "m0");
             fs::rename(aside, services / "m0");
         },
         Orvalin::Testing::AnotherUsersTextForRoot(true, services / "m0")},
        {"an access list that lets another user write the record", false,
         [&] {
             ASSERT_TRUE(Orvalin::Testing::SetAccessList(record, {{false, Orvalin::Testing::OtherUserId, 6}}));
         },
         [&] { WithoutAccessList(record, 0644); }, ThroughAccessListText(false, record)},
        {"an access list that lets another user write the key's folder", false,
         [&] {
             ASSERT_TRUE(Orvalin::Testing::SetAccessList(services / "m0", {{false, Orvalin::Testing::OtherUserId, 7}}));
         },
         [&] { WithoutAccessList(services / "m0", 0755); }, ThroughAccessListText(true, services / "m0")},
        {"the record of root's group, which another account has as its own", true,
         [&] { ::chmod(record.c_str(), 0664); }, [&] { ::chmod(record.c_str(), 0644); },
         Orvalin::Testing::OthersCanWriteText(false, record), true},
    };
    const KelTest::FileBindings accountOfRootsGroup =
        root ? Orvalin::Testing::AccountsWith(m_folder, Orvalin::Testing::AccountOfRootsGroup, "")
             : KelTest::FileBindings{};
    // Every verb that reads the records says what is wrong, and where, and
    // what to change: an add too, which looks at every record for a name
    // taken.
    const std::vector<std::vector<std::string>> verbs = {
        {"scheduler", "start", "--name", "M0"},
        {"scheduler", "stop", "--name", "M0"},
        {"scheduler", "delete", "--name", "M0"},
        {"scheduler", "add", "--service-name", "New", "--sched-name", "WIN0009", "--exe-path-name", "/bin/sleep 600",
         "--startup-mode", "Disabled"},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        for (const auto& verb : verbs) {
            SCOPED_TRACE(std::string(c.what) + ", " + verb[1]);
            c.change();
            const ProgramResult result =
                Run(verb, c.accountOfRootsGroup ? accountOfRootsGroup : KelTest::FileBindings{});
            c.undo();
            EXPECT_THAT(result.out + result.err, HasSubstr(c.fault));
            EXPECT_THAT(result.out, Not(HasSubstr("Successfully")));
            EXPECT_TRUE(RecordedPids().empty()) << "a run recorded";
            EXPECT_FALSE(fs::exists(marker)) << "their program ran";
            EXPECT_TRUE(Installed("M0"));
            EXPECT_FALSE(Installed("New"));
        }
    }

    // With the record sound again the same start runs it: the look above
    // would have seen it.
    EXPECT_THAT(Human({"scheduler", "start", "--name", "M0"}), HasSubstr("Successfully started"));
    const auto until = std::chrono::steady_clock::now() + KelTest::Patience;
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(marker));
    if (!root)
        GTEST_SKIP() << "the rows of another user's record and folder need root (to give them to uid 65534); the "
                        "others were tried";
}

// A configuration file another user planted in the Scheduler folder (a link
// to a root-only file, a file of their own, a pipe, a link whose target
// flips between a file and a pipe) is refused by name, within a second, by
// "show", by "modify" and by an "add" that the service manager then
// refuses, in a folder with the sticky bit, where the folder is sound and
// each file is judged; a folder others may write into, by its bits or its
// access control list, or one above it, is refused by every verb alike. Nothing of theirs
// is shown or used, no root-only byte lands in a file others can read, no
// open waits. Needs root, to make the plants uid 65534's.
TEST_F(SchedulerProgram, AConfigurationFileAnotherUserPlantedIsRefusedByNameByEveryVerb)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the planted files are another user's (uid 65534)";
    // Vic is installed and has lost its file, which leaves its name to a
    // plant; the service manager refuses "a\b" at install, after the add has
    // looked at its file.
    AddDisabled("Vic", "WIN0001");
    fs::remove(ConfigFile("Vic"));
    const fs::path scheduler = Product() / "Scheduler";
    const fs::path data = m_folder / "data";
    const fs::path secret = m_folder / "secret.ini";
    constexpr const char* Secret = "ROOT-ONLY-SECRET";
    Orvalin::Testing::WriteBytes(secret, std::string("[Service]\r\nName=Vic\r\nScheduler Name=") + Secret +
                                             "\r\n\r\n[Odbc]\r\nODBC=" + Secret + "\r\nUser=root:$6$x\r\n");
    ::chmod(secret.c_str(), 0600);
    const std::string secretBytes = ReadBytes(secret);
    const fs::path flip = m_folder / "flip";
    const auto theirs = [](const fs::path& path) {
        ASSERT_EQ(::lchown(path.c_str(), Orvalin::Testing::OtherUserId, Orvalin::Testing::OtherUserId), 0) << path;
    };
    const auto linkText = [](const fs::path& file) {
        return Orvalin::Testing::Named(false, file) + " is a link: take it away, or put the file itself in its place";
    };
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        std::function<std::string(const fs::path&)> fault;
        bool flips;
    } plants[] = {
        {"a link to a root-only file",
         [&](const fs::path& file) {
             fs::create_symlink(secret, file);
             theirs(file);
         },
         linkText, false},
        {"a file of another user's",
         [&](const fs::path& file) {
             Orvalin::Testing::WriteBytes(
                 file, "[Service]\r\nName=Vic\r\nScheduler Name=SET-BY-65534\r\n\r\n[Odbc]\r\nODBC=SET-BY-65534\r\n");
             ::chmod(file.c_str(), 0644);
             theirs(file);
         },
         [](const fs::path& file) { return Orvalin::Testing::AnotherUsersTextForRoot(false, file); }, false},
        {"a pipe",
         [&](const fs::path& file) {
             ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
             theirs(file);
         },
         [](const fs::path& file) { return "The file system item \"" + file.string() + "\" is not a regular file"; },
         false},
        {"a link flipped between a file and a pipe",
         [&](const fs::path& file) {
             fs::create_symlink(flip, file);
             theirs(file);
         },
         linkText, true},
    };
    const struct {
        const char* what;
        std::function<void()> set;
        // The refusal of the folder; none: the file is judged.
        std::string fault;
    } folders[] = {
        {"a sticky folder open to all", [&] { ::chmod(scheduler.c_str(), 01777); }, ""},
        {"a folder open to all", [&] { ::chmod(scheduler.c_str(), 0777); },
         Orvalin::Testing::OthersCanWriteText(true, scheduler)},
        {"a folder another user may write by its list",
         [&] {
             ::chmod(scheduler.c_str(), 0755);
             ASSERT_TRUE(Orvalin::Testing::SetAccessList(scheduler, {{false, Orvalin::Testing::OtherUserId, 7}}));
         },
         ThroughAccessListText(true, scheduler)},
        {"a data folder open to all above it", [&] { ::chmod(data.c_str(), 0777); },
         Orvalin::Testing::OthersCanWriteText(true, data)},
    };
    const struct {
        std::vector<std::string> arguments;
        std::string file;
    } verbs[] = {
        {{"scheduler", "show", "--name", "Vic"}, "Vic"},
        {{"scheduler", "modify", "--service-name", "Vic", "--max-jobs", "3"}, "Vic"},
        {{"scheduler", "add", "--service-name", "a\\b", "--sched-name", "WIN0002", "--exe-path-name", "/bin/true"},
         "a\\b"},
    };
    // Whether a file others may read holds a root-only byte.
    const auto leaked = [&] {
        for (const auto& entry : fs::recursive_directory_iterator(m_folder)) {
            struct stat status {};
            if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) || entry.path() == secret)
                continue;
            const bool othersRead = (status.st_mode & S_IROTH) != 0 || status.st_uid == Orvalin::Testing::OtherUserId;
            if (othersRead && ReadBytes(entry.path()).find(Secret) != std::string::npos)
                return entry.path().string();
        }
        return std::string();
    };
    for (const auto& folder : folders) {
        for (const auto& plant : plants) {
            for (const auto& verb : verbs) {
                SCOPED_TRACE(std::string(folder.what) + ", " + plant.what + ", " + verb.arguments[1]);
                const fs::path file = ConfigFile(verb.file);
                fs::remove(file);
                WithoutAccessList(scheduler, 0700);
                ::chmod(data.c_str(), 0700);
                folder.set();
                plant.plant(file);
                // The target of the flipped link, a file and a pipe by turns.
                std::atomic<bool> flipping{plant.flips};
                std::thread flipper([&] {
                    for (int turn = 0; flipping; ++turn) {
                        const fs::path next = m_folder / "flip.next";
                        if (turn % 2 == 0)
                            Orvalin::Testing::WriteBytes(next, "[Service]\r\nName=Vic\r\n");
                        else
                            ::mkfifo(next.c_str(), 0666);
                        ::rename(next.c_str(), flip.c_str());
                    }
                });
                // A verb whose open blocked on a pipe is ended at 30 s.
                const auto started = std::chrono::steady_clock::now();
                const ProgramResult result = Run(verb.arguments, {}, 30'000);
                const auto took = std::chrono::steady_clock::now() - started;
                flipping = false;
                flipper.join();
                const std::string fault = folder.fault.empty() ? plant.fault(file) : folder.fault;
                EXPECT_THAT(result.out, HasSubstr(fault));
                EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
                EXPECT_THAT(result.out, Not(HasSubstr(Secret)));
                EXPECT_THAT(result.out, Not(HasSubstr("SET-BY-65534")));
                // The refusal itself comes within a second; a sanitized start
                // beside a spinning flipper on a loaded machine of two cores
                // takes a few more.
                EXPECT_LT(took, std::chrono::seconds(10));
                EXPECT_EQ(leaked(), "");
                EXPECT_EQ(ReadBytes(secret), secretBytes);
                struct stat planted {};
                EXPECT_EQ(::lstat(file.c_str(), &planted), 0);
                EXPECT_EQ(planted.st_uid, Orvalin::Testing::OtherUserId) << "the plant was replaced";
                EXPECT_FALSE(Installed("a\\b"));
                fs::remove(file);
                fs::remove(flip);
            }
        }
    }
    WithoutAccessList(scheduler, 0700);
    ::chmod(data.c_str(), 0700);
    // The folder and its files sound again, the same verbs work.
    Orvalin::Testing::WriteBytes(ConfigFile("Vic"), "[Service]\r\nName=Vic\r\nVersion=1\r\n\r\n[Odbc]\r\nODBC=dsn\r\n");
    EXPECT_THAT(Human({"scheduler", "modify", "--service-name", "Vic", "--max-jobs", "3"}),
                HasSubstr("Completed successfully"));
    EXPECT_THAT(Human({"scheduler", "show", "--name", "Vic"}), HasSubstr("Completed successfully"));
}

// Every verb of the scheduler, as the catalogue lists them, run as a user
// runs it under strace: each open of a file in the program's data folder
// and the machine settings store (the records, the configurations, the run
// records, the locks, the files a write puts in place) goes through the
// one door of files that steer a command (no link followed, no wait on a
// pipe, by its name in a folder the walk opened) or makes a new file
// without following a link. The opens are found from what the program
// does, not from a list: a new reader of such a file that opens it another
// way fails this test.
TEST_F(SchedulerProgram, EveryFileAVerbOpensInItsFoldersGoesThroughTheOneDoor)
{
    const char* strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0)
        GTEST_SKIP() << "strace is not installed here (scripts/setup.sh installs it)";
    const std::vector<std::pair<std::string, std::vector<std::string>>> verbs = {
        {"add", {"--service-name", "Door", "--sched-name", "WIN0001", "--exe-path-name", "/bin/sleep 600"}},
        {"modify", {"--service-name", "Door", "--max-jobs", "4"}},
        {"show", {"--name", "Door"}},
        {"list-all", {}},
        {"generate-id", {"--prefix", "ABC"}},
        {"stop", {"--name", "Door"}},
        {"start", {"--name", "Door"}},
        {"pause", {"--name", "Door"}},
        {"resume", {"--name", "Door"}},
        {"restart", {"--name", "Door"}},
        {"delete", {"--name", "Door"}},
    };
    std::set<std::string> catalogued;
    for (const Orvalin::KelCli::CommandRow& row : Orvalin::KelCli::CommandVerbs())
        if (std::wstring(row.Group) == L"scheduler")
            catalogued.insert(Orvalin::Utf16ToUtf8(row.Word));
    for (const auto& [verb, arguments] : verbs)
        EXPECT_EQ(catalogued.erase(verb), 1u) << verb << " is no verb of the scheduler";
    for (const std::string& verb : catalogued)
        ADD_FAILURE() << "the scheduler's verb " << verb << " has no row here: give it one";

    const std::string folders[] = {fs::canonical(m_folder).string() + "/data/",
                                   fs::canonical(m_folder).string() + "/machine/"};
    const fs::path trace = m_folder / "trace";
    int seen = 0;
    for (const auto& [verb, arguments] : verbs) {
        SCOPED_TRACE(verb);
        ProgramRun run;
        run.program = strace;
        // Its children followed until they run another program, as the
        // service's program is: the trace ends with the verb.
        run.arguments = {"-f",
                         "-b",
                         "execve",
                         "-y",
                         "-qq",
                         "-e",
                         "trace=open,openat,creat",
                         "-o",
                         trace.string(),
                         KelTest::KelCliPath(),
                         "scheduler",
                         verb};
        run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
        run.arguments.insert(run.arguments.end(), {"--log-level", "5"});
        // The leak check cannot run under a tracer.
        run.environment["ASAN_OPTIONS"] = "detect_leaks=0";
        const ProgramResult result = RunProgram(run);
        ASSERT_TRUE(result.exited && result.exitCode == 0) << result.err;
        EXPECT_THAT(WithoutProgress(result.out), HasSubstr("Completed successfully")) << result.out;
        for (const TracedOpen& open : TracedOpens(trace)) {
            const bool ours = std::any_of(std::begin(folders), std::end(folders),
                                          [&](const std::string& folder) { return open.file.starts_with(folder); });
            if (!ours)
                continue;
            ++seen;
            const std::string wrong = OutsideTheDoor(open);
            EXPECT_EQ(wrong, "") << open.line;
        }
    }
    // The trace saw the records and configurations being read.
    EXPECT_GT(seen, 50);
}

TEST_F(SchedulerProgram, StartupModeAndLoginModeTakeTheirNamesInAnyCase)
{
    struct Case {
        const char* startupMode;
        uint32_t startType;
    };
    int n = 0;
    for (const Case& c : {Case{"aUtO", Scm::SERVICE_AUTO_START}, Case{"disabled", Scm::SERVICE_DISABLED},
                          Case{"Manual", Scm::SERVICE_DEMAND_START}, Case{nullptr, Scm::SERVICE_AUTO_START}}) {
        const std::string name = "Mode" + std::to_string(++n);
        std::vector<std::string> arguments{
            "scheduler",       "add",           "--service-name", name, "--sched-name", "WIN000" + std::to_string(n),
            "--exe-path-name", "/bin/sleep 600"};
        if (c.startupMode != nullptr) {
            arguments.insert(arguments.end(), {"--startup-mode", c.startupMode});
        }
        EXPECT_THAT(Human(arguments), HasSubstr("Completed successfully.")) << name;
        EXPECT_EQ(Configuration(name).startType, c.startType) << name;
    }

    // A specific user is the service's account; the local system account
    // gives none, whatever name and password come with it.
    EXPECT_THAT(Human({"scheduler", "add", "--service-name", "User", "--sched-name", "WIN0010", "--exe-path-name",
                       "/bin/sleep 600", "--startup-mode", "Disabled", "--login-mode", "specificuser", "--login-name",
                       "svc", "--login-password", "pw", "--api-mode", "Direct Path Load - 64 bit"}),
                HasSubstr("Completed successfully."));
    EXPECT_EQ(Configuration("User").serviceStartName, L"svc");
    EXPECT_THAT(ReadBytes(ConfigFile("User")), HasSubstr("Service Login=svc\r\n"));
    EXPECT_THAT(ReadBytes(ConfigFile("User")), HasSubstr("Load Type=OracleOCI64\r\n"));
    EXPECT_THAT(Human({"scheduler", "add", "--service-name", "System", "--sched-name", "WIN0011", "--exe-path-name",
                       "/bin/sleep 600", "--startup-mode", "Disabled", "--login-mode", "LocalSystemAccount",
                       "--login-name", "svc", "--login-password", "pw"}),
                HasSubstr("Completed successfully."));
    EXPECT_EQ(Configuration("System").serviceStartName, Scm::LocalSystemAccount);

    // A modify without "login-mode" writes the local system account to the
    // file; the service keeps its account.
    EXPECT_THAT(Human({"scheduler", "modify", "--service-name", "User", "--login-name", "svc"}),
                HasSubstr("Completed successfully."));
    EXPECT_THAT(ReadBytes(ConfigFile("User")), HasSubstr("Service Login=System Account\r\n"));
    EXPECT_EQ(Configuration("User").serviceStartName, L"svc");
}

TEST_F(SchedulerProgram, GeneratedIdsSkipTheSchedulerNamesOfListedSchedulers)
{
    EXPECT_THAT(Human({"scheduler", "generate-id", "--prefix", "abc"}),
                HasSubstr("\t\tField \"Unique ID\" -> [ABC0001]\n"
                          "Completed successfully.\n"
                          "Successfully generated a new unique ID using the prefix \"abc\"\n"));
    AddDisabled("Second", "ABC0002");
    EXPECT_THAT(Human({"scheduler", "generate-id", "-p", "abc"}), HasSubstr("[ABC0001]"));
    AddDisabled("First", "ABC0001");
    std::string out;
    const std::string log = LogOfRun({"scheduler", "generate-id", "-p", "ABC"}, &out);
    EXPECT_THAT(out, HasSubstr("[ABC0003]"));
    EXPECT_THAT(log, HasSubstr("The scheduler ID [ABC0001] is already in use"));
    EXPECT_THAT(log, HasSubstr("The scheduler ID [ABC0002] is already in use"));
    EXPECT_THAT(log, HasSubstr("Generated the scheduler ID [ABC0003]"));
    EXPECT_THAT(log, HasSubstr("Generating a unique ID succeeded. ID is \"ABC0003\""));
    // A configuration file without its service takes no part.
    fs::copy_file(ConfigFile("First"), ConfigFile("Stray"));
    fs::remove(ConfigFile("First"));
    EXPECT_THAT(Human({"scheduler", "generate-id", "-p", "abc"}), HasSubstr("[ABC0001]"));
}

TEST_F(SchedulerProgram, ListingMarksASchedulerWithoutItsFileAndSkipsOtherServices)
{
    AddDisabled("Idle", "WIN0001");
    fs::remove(ConfigFile("Idle"));
    // A service that is no scheduler: its display name does not begin with
    // the company name.
    Scm::InstallService(Manager(), L"Other", L"Something else", L"/bin/true", L"", L"", Scm::SERVICE_DISABLED, L"", {});
    EXPECT_EQ(Human({"scheduler", "list-all"}),
              "Record Set: \"Schedulers\"\n"
              "\tRecord: \"Idle\"\n"
              "\t\tField \"Display Name\" -> [Orvalin Idle]\n"
              "\t\tField \"Status\" -> [Stopped]\n"
              "\t\tField \"Startup Mode\" -> [Disabled]\n"
              "\t\tField \"Error Message\" -> [Configuration file missing]\n"
              "\t\tField \"ODBC DSN\" -> []\n"
              "\t\tField \"Database Name\" -> []\n"
              "\t\tField \"Scheduler Name\" -> []\n"
              "\t\tField \"Log Level\" -> [0]\n"
              "Completed successfully.\n"
              "Listing all scheduler configurations succeeded\n");

    // The help of list-all and show reaches neither the services nor a file.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"scheduler", "list-all", "--help"},
          std::vector<std::string>{"scheduler", "show", "--name", "Idle", "-h"}}) {
        std::string out;
        const std::string log = LogOfRun(arguments, &out);
        EXPECT_THAT(out, HasSubstr("--help")) << arguments[1];
        EXPECT_THAT(out, Not(HasSubstr("Completed successfully"))) << arguments[1];
        EXPECT_THAT(log, Not(HasSubstr("Opening the SCM"))) << arguments[1];
        EXPECT_THAT(log, Not(HasSubstr("Checking if"))) << arguments[1];
    }
}

TEST_F(SchedulerProgram, RestartingAPausedSchedulerAsksItToStartAgainAndIsRefused)
{
    EXPECT_THAT(Human({"scheduler", "add", "--service-name", "Busy", "--sched-name", "WIN0001", "--exe-path-name",
                       "/bin/sleep 600"}),
                HasSubstr("Completed successfully."));
    EXPECT_THAT(Human({"scheduler", "pause", "-n", "Busy"}), HasSubstr("Completed successfully."));
    const std::string out = Human({"scheduler", "restart", "-n", "Busy"});
    EXPECT_THAT(out, HasSubstr("Unable to start the service (Error=An instance of the service is already running.)"));
    EXPECT_EQ(State("Busy"), Scm::SERVICE_PAUSED);
}

TEST_F(SchedulerProgram, TheDocumentModesCarryTheSameResultsAsTheHumanOne)
{
    for (const char* mode : {"json", "xml"}) {
        const auto batch = [&](std::vector<std::string> arguments) {
            arguments.insert(arguments.end(), {"--output-mode", mode});
            const std::string out = Run(arguments).out;
            return std::string(mode) == "json" ? JsonBatchAsText(out) : XmlBatchAsText(out);
        };
        EXPECT_EQ(batch({"scheduler", "add", "--service-name", "Doc", "--sched-name", "WIN0003", "--exe-path-name",
                         "/bin/sleep 600", "--sched-meta-dsn", "Repo", "--log-generations", "3"}),
                  "Completed successfully.\n"
                  "Successfully added a new scheduler named \"Doc\"\n"
                  "Service executable is \"/bin/sleep 600\"\n")
            << mode;
        const std::string show = batch({"scheduler", "show", "--name", "Doc"});
        EXPECT_THAT(show, HasSubstr("Record Set: \"Scheduler Configuration\"\n\tRecord: \"Doc\"\n"
                                    "\t\tField \"Host Name\" -> [localhost]\n"))
            << mode;
        EXPECT_THAT(show, HasSubstr("\t\tField \"Odbc Dsn\" -> [Repo]\n")) << mode;
        EXPECT_THAT(show, HasSubstr("\t\tField \"Log Generations\" -> [3]\n")) << mode;
        EXPECT_THAT(show, HasSubstr("\t\tField \"Clean Hour\" -> [19]\n"
                                    "Completed successfully.\n"
                                    "Showing the scheduler configuration succeeded\n"))
            << mode;
        EXPECT_EQ(batch({"scheduler", "list-all"}),
                  "Record Set: \"Schedulers\"\n"
                  "\tRecord: \"Doc\"\n"
                  "\t\tField \"Display Name\" -> [Orvalin Doc]\n"
                  "\t\tField \"Status\" -> [Running]\n"
                  "\t\tField \"Startup Mode\" -> [Auto]\n"
                  "\t\tField \"Error Message\" -> []\n"
                  "\t\tField \"ODBC DSN\" -> [Repo]\n"
                  "\t\tField \"Database Name\" -> []\n"
                  "\t\tField \"Scheduler Name\" -> [WIN0003]\n"
                  "\t\tField \"Log Level\" -> [2]\n"
                  "Completed successfully.\n"
                  "Listing all scheduler configurations succeeded\n")
            << mode;
        for (const auto& [verb, done] : std::vector<std::pair<std::string, std::string>>{{"pause", "paused"},
                                                                                         {"resume", "resumed"},
                                                                                         {"restart", "restarted"},
                                                                                         {"stop", "stopped"},
                                                                                         {"start", "started"}}) {
            EXPECT_EQ(batch({"scheduler", verb, "--name", "Doc"}),
                      "Completed successfully.\nSuccessfully " + done + " an existing scheduler named \"Doc\"\n")
                << mode << " " << verb;
        }
        EXPECT_EQ(batch({"scheduler", "modify", "--service-name", "Doc", "--clean-hour", "4"}),
                  "Completed successfully.\nSuccessfully modified an existing scheduler named \"Doc\"\n")
            << mode;
        EXPECT_THAT(ReadBytes(ConfigFile("Doc")), HasSubstr("Clean Hour=4\r\n"));
        EXPECT_EQ(batch({"scheduler", "generate-id", "--prefix", "Doc"}),
                  "Record Set: \"Scheduler ID\"\n"
                  "\tRecord: \"Scheduler ID\"\n"
                  "\t\tField \"Unique ID\" -> [DOC0001]\n"
                  "Completed successfully.\n"
                  "Successfully generated a new unique ID using the prefix \"Doc\"\n")
            << mode;
        EXPECT_EQ(batch({"scheduler", "delete", "--name", "Doc"}),
                  "Completed successfully.\nSuccessfully deleted an existing scheduler named \"Doc\"\n")
            << mode;
        EXPECT_FALSE(Installed("Doc"));
        EXPECT_TRUE(RecordedPids().empty());
    }
}

// The service manager matches names without regard to case, and so does the
// configuration file of a service: a delete by another case leaves no file
// with the scrambled password behind, and an add by another case does not
// make a second one.
TEST_F(SchedulerProgram, ADeleteInAnotherCaseLeavesNoConfigurationFile)
{
    const std::vector<std::string> add = {
        "scheduler",      "add",      "--sched-name",  "WIN0001", "--exe-path-name", "/bin/sleep 600",
        "--startup-mode", "disabled", "--service-name"};
    auto withName = [&](const char* name) {
        std::vector<std::string> line = add;
        line.push_back(name);
        return line;
    };
    EXPECT_THAT(Human(withName("Beta")), HasSubstr("Successfully added a new scheduler named \"Beta\""));
    ASSERT_TRUE(fs::exists(ConfigFile("Beta")));
    EXPECT_THAT(Human({"scheduler", "delete", "--name", "beta"}),
                HasSubstr("Successfully deleted an existing scheduler named \"beta\""));
    EXPECT_FALSE(Installed("Beta"));
    EXPECT_FALSE(fs::exists(ConfigFile("Beta")));
    EXPECT_FALSE(fs::exists(ConfigFile("beta")));
    EXPECT_TRUE(RecordedPids().empty());
}

}  // namespace
