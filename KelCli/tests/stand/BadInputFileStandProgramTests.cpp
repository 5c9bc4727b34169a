// Every command that reads a file, given files that are malformed in each way
// a file of their kind can be, on the SQL Server form of a created
// repository: typed into one interactive session of the real program per
// kind of file (a few run as commands of their own), the program answers each
// through the command's failure path (its output and its log) with what is
// wrong with which file, goes on, and ends with exit code 0; every table of
// the repository keeps its rows, the API audit log growing only where the
// failure path writes a row.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
namespace fs = std::filesystem;

StandForm SqlServerForm()
{
    for (const StandForm& form : Dao::Testing::StandForms())
        if (form.dsn == Stand::kSqlServerDsn)
            return form;
    throw std::logic_error("The stand has no SQL Server form");
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A standard set file of the built program, renamed so that importing it is
// no import of a default set.
std::string RenamedStandardSet(const std::string& file, const std::string& from, const std::string& to)
{
    return ReplacedAll(ReadBytes(fs::path(KEL_DEFINITION_FILES_FOLDER) / file), "name=\"" + from + "\"",
                       "name=\"" + to + "\"");
}

// The first half of a text: a file cut short.
std::string Truncated(const std::string& text)
{
    return text.substr(0, text.size() / 2);
}

// What stands at a file's name in place of a regular file.
enum class StandIn {
    // A named pipe that nothing writes: a read waits for ever.
    Pipe,
    // A link to /dev/zero: a read never ends, its memory growing.
    DeviceLink,
    // A link that leads nowhere.
    DanglingLink,
    Folder,
    // A file there that no one can open or read, whoever runs the test (the
    // superuser too): a link to itself, and a link to a regular file whose
    // every read fails (the memory of the process that reads it, from its
    // first byte, which is mapped nowhere).
    SelfLink,
    FailingRead,
    // A link to a file of the kernel's whose size reads 0 while it holds
    // text: a read that stops at the size finds it empty.
    KernelFile,
};

void MakeStandIn(StandIn kind, const fs::path& at)
{
    switch (kind) {
        case StandIn::Pipe:
            if (::mkfifo(at.c_str(), 0600) != 0)
                throw std::runtime_error("mkfifo failed: " + at.string());
            return;
        case StandIn::DeviceLink:
            fs::create_symlink("/dev/zero", at);
            return;
        case StandIn::DanglingLink:
            fs::create_symlink(at.string() + ".nowhere", at);
            return;
        case StandIn::Folder:
            fs::create_directory(at);
            return;
        case StandIn::SelfLink:
            fs::create_symlink(at.filename(), at);
            return;
        case StandIn::FailingRead:
            fs::create_symlink("/proc/self/mem", at);
            return;
        case StandIn::KernelFile:
            fs::create_symlink("/proc/self/status", at);
            return;
    }
}

const char* StandInName(StandIn kind)
{
    switch (kind) {
        case StandIn::Pipe:
            return "a pipe";
        case StandIn::DeviceLink:
            return "a link to /dev/zero";
        case StandIn::DanglingLink:
            return "a link that leads nowhere";
        case StandIn::Folder:
            return "a folder";
        case StandIn::SelfLink:
            return "a link to itself";
        case StandIn::FailingRead:
            return "a file whose reads fail";
        case StandIn::KernelFile:
            return "a link to a file of the kernel's whose size reads 0";
    }
    return "";
}

// A program that reads a pipe or a device at a file's name, as it must not,
// waits there for ever, reads without end or grows without end. The test
// ends it so as to fail rather than hang or take the machine's memory: once
// it has read or grown past these bounds, which no refusal comes near, or
// when it has not answered by this time. The time only ends a program that
// never answers: a whole run of the program, on a busy machine with the
// sanitizer, takes some seconds, so the bounds, not the time, are what show
// a read that goes on.
constexpr auto StuckAfter = std::chrono::seconds(90);
constexpr long StuckAboveKiB = 1L << 20;
constexpr long long ReadAtMostKiB = 64L << 10;

// The resident memory of the process in KiB; 0 once it has gone.
long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// What the process has read so far, from files, pipes and sockets alike, in
// KiB; 0 once it has gone.
long long ReadKiB(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar:", 0) == 0)
            return std::stoll(line.substr(6)) / 1024;
    return 0;
}

// Waits for the text as WaitFor does, but false as soon as the program is
// stuck (see StuckAfter) or has ended; `readBefore` is what it had read
// before the command.
bool AnsweredUnstuck(KelCommandTest::TypedSession& session, const std::string& text, long long readBefore)
{
    const auto deadline = std::chrono::steady_clock::now() + StuckAfter;
    while (std::chrono::steady_clock::now() < deadline) {
        if (session.WaitFor(text, 100))
            return true;
        if (session.HasEnded() || ResidentKiB(session.Pid()) > StuckAboveKiB ||
            ReadKiB(session.Pid()) - readBefore > ReadAtMostKiB)
            return false;
    }
    return false;
}

// Runs `change` once, on a thread of its own, as soon as the file of that name
// in the folder is closed after a read (inotify's IN_CLOSE_NOWRITE: the
// moment a deployment's check of the file is done, before its run), or, with
// IN_ACCESS, as soon as a read of it has begun (the check's reader then
// holds it open, its size taken).
class AfterFirstRead {
public:
    AfterFirstRead(const fs::path& folder, std::string name, std::function<void()> change,
                   std::uint32_t event = IN_CLOSE_NOWRITE)
        : m_name(std::move(name)),
          m_change(std::move(change)),
          m_inotify(::inotify_init1(IN_CLOEXEC)),
          m_stop(::eventfd(0, EFD_CLOEXEC))
    {
        if (m_inotify < 0 || m_stop < 0 || ::inotify_add_watch(m_inotify, folder.c_str(), event) < 0)
            throw std::runtime_error("inotify failed: " + folder.string());
        m_thread = std::thread([this] { Watch(); });
    }
    ~AfterFirstRead()
    {
        const std::uint64_t one = 1;
        static_cast<void>(::write(m_stop, &one, sizeof one));
        m_thread.join();
        ::close(m_inotify);
        ::close(m_stop);
    }
    AfterFirstRead(const AfterFirstRead&) = delete;
    AfterFirstRead& operator=(const AfterFirstRead&) = delete;

    bool Changed() const { return m_changed; }

private:
    void Watch()
    {
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd watched[] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0 && errno == EINTR)
                continue;
            if ((watched[1].revents & POLLIN) != 0)
                return;
            const ssize_t got = ::read(m_inotify, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && m_name == event->name) {
                    m_change();
                    m_changed = true;
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    std::string m_name;
    std::function<void()> m_change;
    int m_inotify;
    int m_stop;
    std::atomic<bool> m_changed{false};
    std::thread m_thread;
};

// One malformed file given to one command.
struct BadInputCase {
    // The command line; {file} stands for the file's path, {folder} for the
    // folder it lies in.
    std::vector<std::string> command;
    // The fault, for the trace.
    const char* fault;
    // The file's name and bytes; a name ending in "/" is a folder.
    std::string name;
    std::string content;
    // The beginning of the failure the program reports; {file} and
    // {folder} as above.
    std::string error;
    // Rows the failure path writes to the API audit log.
    int auditRows = 0;
    // The line the command's failure path writes before the error, where it
    // has one of its own.
    std::string failedLine = {};
    // Run alone, as the program's whole command line with the repository
    // login, in that output mode; else typed into the session.
    bool alone = false;
    std::string outputMode = {};
    // Further files of the case, beside the first: name and bytes.
    std::vector<std::pair<std::string, std::string>> beside = {};
    // What stands at the file's name in place of a regular file, if not the
    // file of `content`.
    std::optional<StandIn> standIn = {};
    // The file's size, when more than its content: zeros follow it, as a
    // hole (a file of gigabytes that takes no room). The program must read no
    // more of it than of what is no regular file (see StuckAfter).
    std::uintmax_t size = 0;
    // Variables of the program's environment when run alone, {folder} as
    // above.
    std::vector<std::pair<std::string, std::string>> environment = {};
    // The file cut to half its size as soon as the command has begun to
    // read it: a file cut short while it is read.
    bool cutWhileRead = false;
};

// The row count of every table of the repository's schema, by table name:
// each counted by the stand's server itself, in one statement.
std::vector<Stand::Row> RowCounts(const Stand::OdbcConnection& check)
{
    return check.Query(
        L"SELECT table_name, (xpath('/row/c/text()', query_to_xml('SELECT COUNT(*) AS c FROM dbo.' || table_name, "
        L"false, true, '')))[1]::text FROM information_schema.tables WHERE table_schema = 'dbo' AND table_type = "
        L"'BASE TABLE' ORDER BY table_name");
}

// The counts with the audit log's grown by `auditRows`.
std::vector<Stand::Row> WithAuditRows(std::vector<Stand::Row> counts, int auditRows)
{
    for (Stand::Row& row : counts)
        if (row.at(0) == L"vq_kel_api_audit_log")
            row.at(1) = std::to_wstring(std::stoi(*row.at(1)) + auditRows);
    return counts;
}

// A command line as typed: a word holding a blank in double quotes.
std::string Typed(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + (word.find(' ') == std::string::npos ? word : "\"" + word + "\"");
    return line;
}

// A command that must succeed before the cases run, given a file of its own.
struct SetUpStep {
    std::vector<std::string> command;
    std::string content;
};

// Runs the cases on one created repository: typed one after another into one
// interactive session of the real program, after the set-up steps, those
// marked alone as programs of their own.
void RunBadInputCases(const std::vector<BadInputCase>& cases, const std::vector<SetUpStep>& setUp = {})
{
    const StandForm form = SqlServerForm();
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::CreatedRepository created(form.dsn);
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    KelCommandTest::BatchFolder folder;
    const std::string loginText = [&] {
        std::string text;
        const std::vector<std::string> login = KelCommandTest::StandLogin(form);
        for (std::size_t i = 0; i + 1 < login.size(); i += 2)
            text += (text.empty() ? "" : ", ") + ("\"" + login[i].substr(2) + "\": \"" + login[i + 1] + "\"");
        return text;
    }();
    const fs::path data = folder.path / "data";
    const std::string prompt = "\nKelCli>";
    KelCommandTest::TypedSession session(KelCommandTest::InteractiveOnStand(form),
                                         {{"KEL_PROGRAM_DATA", data.string()}});
    ASSERT_TRUE(session.WaitFor(prompt)) << session.Seen();
    for (const SetUpStep& step : setUp) {
        const std::string file = folder.Write("set-up", step.content);
        std::vector<std::string> command;
        for (const std::string& argument : step.command)
            command.push_back(ReplacedAll(argument, "{file}", file));
        session.Type(Typed(command));
        ASSERT_TRUE(session.WaitFor("Completed successfully.") && session.WaitFor(prompt)) << session.Seen();
    }

    std::string log;
    // Each case's trace and failure, for the look at the log.
    std::vector<std::pair<std::string, std::string>> failures;
    int number = 0;
    for (const BadInputCase& c : cases) {
        const fs::path caseFolder = folder.path / ("case" + std::to_string(++number));
        fs::create_directories(caseFolder);
        const fs::path file = caseFolder / c.name;
        fs::create_directories(file.parent_path());
        if (c.standIn)
            MakeStandIn(*c.standIn, file);
        else if (c.name.back() == '/')
            fs::create_directories(file);
        else
            std::ofstream(file, std::ios::binary) << ReplacedAll(c.content, "{login}", loginText);
        if (c.size > 0)
            fs::resize_file(file, c.size);
        for (const auto& [name, content] : c.beside)
            std::ofstream(caseFolder / name, std::ios::binary) << content;
        const auto placed = [&](const std::string& text) {
            return ReplacedAll(ReplacedAll(ReplacedAll(text, "{file}", file.string()), "{folder}", caseFolder.string()),
                               "{file}", file.filename().string());
        };
        const std::string trace = c.command.at(0) + " " + c.command.at(1) + ": " + c.fault +
                                  (c.standIn ? std::string(" (") + StandInName(*c.standIn) + ")" : "");
        SCOPED_TRACE(trace);
        std::vector<std::string> command;
        for (const std::string& argument : c.command)
            command.push_back(placed(argument));
        const std::string error = placed(c.error);
        failures.emplace_back(trace, error);
        // A refusal names the file it refuses, or the folder of the set
        // whose file it is.
        EXPECT_TRUE(c.error.find("{file}") != std::string::npos || c.error.find("{folder}") != std::string::npos)
            << "the refusal names no file: " << c.error;

        const std::vector<Stand::Row> before = RowCounts(check);
        std::optional<AfterFirstRead> cut;
        if (c.cutWhileRead)
            cut.emplace(
                caseFolder, c.name, [file] { fs::resize_file(file, fs::file_size(file) / 2 & ~std::uintmax_t{1}); },
                IN_ACCESS);
        std::string answer;
        if (c.alone) {
            KelTest::ProgramRun run;
            run.arguments = command;
            for (std::string& option : KelCommandTest::StandLogin(form))
                run.arguments.push_back(std::move(option));
            if (!c.outputMode.empty())
                run.arguments.insert(run.arguments.end(), {"--output-mode", c.outputMode});
            const fs::path ownData = caseFolder / "data";
            run.environment["KEL_PROGRAM_DATA"] = ownData.string();
            for (const auto& [name, value] : c.environment)
                run.environment[name] = placed(value);
            run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
            if (c.standIn || c.size > 0)
                run.timeoutMs = static_cast<int>(std::chrono::milliseconds(StuckAfter).count());
            const KelTest::ProgramResult result = KelTest::RunProgram(run);
            EXPECT_TRUE(result.exited && result.exitCode == 0) << "exit " << result.exitCode << "\n" << result.err;
            answer = result.out;
            log += KelCommandTest::ProgramLogText(ownData);
            if (c.outputMode == "json") {
                EXPECT_THAT(answer, ::testing::HasSubstr("\"Result\":\"Failure\""));
            }
        } else {
            const std::size_t mark = session.Seen().size();
            const long long readBefore = ReadKiB(session.Pid());
            session.Type(Typed(command));
            if (c.standIn || c.size > 0) {
                // The session ends with the test, killed, when stuck.
                ASSERT_TRUE(AnsweredUnstuck(session, prompt, readBefore))
                    << "stuck in the read, at " << ResidentKiB(session.Pid()) << " KiB, having read "
                    << ReadKiB(session.Pid()) - readBefore << " KiB\n"
                    << session.Seen().substr(mark);
                EXPECT_LE(ReadKiB(session.Pid()) - readBefore, ReadAtMostKiB) << "read no more than a bounded part";
            } else {
                EXPECT_TRUE(session.WaitFor(prompt)) << session.Seen().substr(mark);
            }
            answer = session.Seen().substr(mark);
            // The session's failure path: the line's failure reported.
            EXPECT_THAT(answer,
                        ::testing::HasSubstr("An error occurred. " + (c.failedLine.empty() ? error : c.failedLine)));
        }
        if (cut) {
            EXPECT_TRUE(cut->Changed()) << "the file was read, and cut short meanwhile";
        }
        EXPECT_THAT(answer, ::testing::HasSubstr(error));
        EXPECT_THAT(answer, ::testing::HasSubstr(c.failedLine));
        EXPECT_THAT(answer, ::testing::Not(::testing::HasSubstr("Completed successfully.")));
        EXPECT_EQ(RowCounts(check), WithAuditRows(before, c.auditRows)) << answer;
    }

    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0) << "the session ended normally";
    log += KelCommandTest::ProgramLogText(data);
    for (const auto& [trace, error] : failures)
        EXPECT_THAT(log, ::testing::HasSubstr(error)) << trace << ": the failure is logged";
}

// ---------------------------------------------------------------- JSON files

// The definitions files of "add" and "modify", the transfer files of
// "import", batch files and UI configurations: the file empty, of another
// top-level type, cut short, not UTF-8, a member missing or of another type,
// and the other kind of definitions file. A file whose first definition is
// sound and whose second is not writes neither.

const std::string HostLanguage =
    R"({"Key":1,"Name":"Zig","Rename":"","Description":"d","File Extension":"zig","Command":"zig $SCRIPT_NAME$"})";
const std::string HostLanguages = R"({"Host Script Language Definitions":[)" + HostLanguage + "]}";
const std::string ExtProperty = R"({"Key":1,"Display Name":"Zone","Variable Name":"Zone","Variable Rename":"",)"
                                R"("Description":"d","Is Masked":false,"Order":1,"Scopes":["Windows"]})";
const std::string ExtProperties = R"({"Extended Property Definitions":[)" + ExtProperty + "]}";
const std::string HostTransfer =
    R"({"definitions":[{"command":"zig","description":"","fileExtension":"zig","name":"Zag"}],"fileFormat":1})";
const std::string ExtTransfer =
    R"({"definitions":[{"description":"","displayName":"Area","masked":false,"scopes":[],"variableName":"Area"}],)"
    R"("fileFormat":1})";

// The bad files every JSON reader refuses alike, the file named as `subject`
// names it (with {file} for its path); `member` is the top-level member the
// command looks for first, with what follows its name in the refusal.
std::vector<BadInputCase> StructureJsonCases(const std::vector<std::string>& command, const std::string& sound,
                                             const std::string& subject, const std::string& member)
{
    return {
        {command, "an empty object", "f.json", "{}", subject + " has no member \"" + member},
        {command, "an array", "f.json", "[]", subject + " does not hold a JSON object"},
        {command, "a string", "f.json", "\"x\"", subject + " does not hold a JSON object"},
        {command, "a file cut short", "f.json", Truncated(sound), subject + " is not valid JSON ("},
    };
}

BadInputCase EmptyJsonCase(const std::vector<std::string>& command, const std::string& subject)
{
    return {command, "an empty file", "f.json", "", subject + " is empty"};
}

// `sound` (an object) with a byte that is no UTF-8 in its first member's name.
BadInputCase NotUtf8JsonCase(const std::vector<std::string>& command, const std::string& sound)
{
    return {command, "not UTF-8", "f.json", "{\"\xFF" + sound.substr(2),
            "Line 1 of the file \"{file}\" is not valid UTF-8 (byte offset 2)."};
}

std::vector<BadInputCase> Joined(std::vector<std::vector<BadInputCase>> groups)
{
    std::vector<BadInputCase> all;
    for (auto& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// A fault of a definition: the text of a sound one replaced, and the refusal.
struct DefinitionFault {
    std::string from;
    std::string to;
    std::string refusal;
};

TEST(BadInputFileStandProgram, DefinitionFilesOfAddAndModify)
{
    const std::string hint =
        " (\"add\" and \"modify\" read a file as \"generate-file\" writes it; \"import\" reads "
        "one as \"export\" writes it)";
    const std::string file = "The file \"{file}\"";
    const std::string second = "definition 2 in the file \"{file}\"";
    const auto definitionCases = [&](const std::string& group, const std::string& member, const std::string& definition,
                                     const std::string& transfer, const std::vector<DefinitionFault>& faults) {
        const std::string sound = "{\"" + member + "\":[" + definition + "]}";
        // The second definition at fault, the first sound.
        const std::string two = "{\"" + member + "\":[" + definition + ",";
        std::vector<BadInputCase> cases;
        for (const char* verb : {"add", "modify"}) {
            const std::vector<std::string> command{group, verb, "-f", "{file}"};
            cases = Joined({cases, StructureJsonCases(command, sound, file, member + "\"" + hint)});
            cases.push_back(EmptyJsonCase(command, file));
            cases.push_back(NotUtf8JsonCase(command, sound));
            cases.push_back(
                {command, "the file of import", "f.json", transfer, file + " has no member \"" + member + "\"" + hint});
            cases.push_back({command, "definitions of another type", "f.json", "{\"" + member + "\":{}}",
                             "The member \"" + member + "\" of the file \"{file}\" is not an array"});
            cases.push_back({command, "a definition of another type", "f.json", two + "7]}",
                             "The " + second + " is not an object"});
            for (const DefinitionFault& fault : faults)
                cases.push_back({command, "a fault of the second definition", "f.json",
                                 two + ReplacedAll(definition, fault.from, fault.to) + "]}", fault.refusal});
        }
        return cases;
    };
    // Modify's first definition names one that the set-up added, so that it
    // would be written were the file not refused whole.
    std::vector<BadInputCase> cases = Joined(
        {definitionCases("script-lang-definition", "Host Script Language Definitions", HostLanguage, HostTransfer,
                         {{R"(,"Command":"zig $SCRIPT_NAME$")", "", "The " + second + " has no member \"Command\""},
                          {R"("Key":1)", R"("Key":"1")", "The member \"Key\" of the " + second + " is not a number"},
                          {R"("Name":"Zig")", R"("Name":"\udc00")",
                           "The member \"Name\" of the " + second + " holds a lone surrogate, which is no character"},
                          {R"("Command":"zig $SCRIPT_NAME$")", R"("Command":"")",
                           "Command must not be empty (the " + second + ")"}}),
         definitionCases(
             "ext-prop-definition", "Extended Property Definitions", ExtProperty, ExtTransfer,
             {{R"(,"Scopes":["Windows"])", "", "The " + second + " has no member \"Scopes\""},
              {R"("Is Masked":false)", R"("Is Masked":"no")",
               "The member \"Is Masked\" of the " + second + " is not true or false"},
              {R"("Order":1)", R"("Order":1e10)",
               "The member \"Order\" of the " + second + " is not a number from -2147483648 to 2147483647"},
              {R"(["Windows"])", R"(["Nowhere"])", "Unrecognised scope string \"Nowhere\" (the " + second + ")"}})});
    // The first refusal again as a command of its own.
    cases.push_back(cases.front());
    cases.back().alone = true;
    RunBadInputCases(cases, {{{"script-lang-definition", "add", "-f", "{file}"}, HostLanguages},
                             {{"ext-prop-definition", "add", "-f", "{file}"}, ExtProperties}});
}

// An empty transfer file is an empty transfer, no fault of "import".
TEST(BadInputFileStandProgram, TransferFilesOfImport)
{
    const std::string hint =
        " (\"import\" reads a file as \"export\" writes it; \"add\" and \"modify\" read one as "
        "\"generate-file\" writes it)";
    // The second definition at fault, the first sound.
    const auto transferCases = [&](const std::string& group, const std::string& sound, const std::string& definitions,
                                   const DefinitionFault& missing, const DefinitionFault& other) {
        const std::vector<std::string> command{group, "import", "-f", "{file}"};
        const std::string file = "The file \"{file}\"";
        std::vector<BadInputCase> cases = StructureJsonCases(command, sound, file, "fileFormat\"" + hint);
        cases.push_back(
            {command, "the file of add", "f.json", definitions, file + " has no member \"fileFormat\"" + hint});
        cases.push_back({command, "a format of another type", "f.json",
                         ReplacedAll(sound, "\"fileFormat\":1", "\"fileFormat\":\"1\""),
                         "The member \"fileFormat\" of the file \"{file}\" is not a number"});
        const std::string first = sound.substr(0, sound.find("],\"fileFormat\""));
        const std::string definition = first.substr(first.find('[') + 1);
        for (const DefinitionFault& fault : {missing, other})
            cases.push_back({command, "a fault of the second definition", "f.json",
                             first + "," + ReplacedAll(definition, fault.from, fault.to) + "],\"fileFormat\":1}",
                             fault.refusal});
        return cases;
    };
    const std::string second = "definition 2 in the file \"{file}\"";
    RunBadInputCases(
        Joined({transferCases("script-lang-definition", HostTransfer, HostLanguages,
                              {R"(,"fileExtension":"zig")", "", "The " + second + " has no member \"fileExtension\""},
                              {R"("command":"zig")", R"("command":7)",
                               "The member \"command\" of the " + second + " is not a string"}),
                transferCases("ext-prop-definition", ExtTransfer, ExtProperties,
                              {R"(,"scopes":[])", "", "The " + second + " has no member \"scopes\""},
                              {R"("masked":false)", R"("masked":7)",
                               "The member \"masked\" of the " + second + " is not true or false"})}));
}

TEST(BadInputFileStandProgram, BatchFiles)
{
    // Were it run, its line would add a parameter.
    const std::string sound = R"({"Metadata Repository": {{login}}, "Commands": ["parameter add --name BadInput )"
                              R"(--value 1", "parameter add --name d --value 2"]})";
    const std::vector<std::string> command{"batch", "execute", "-f", "{file}"};
    const std::string file = "The batch file \"{file}\"";
    std::vector<BadInputCase> cases = StructureJsonCases(command, sound, file, "Metadata Repository\"");
    cases.push_back(EmptyJsonCase(command, file));
    cases.push_back(NotUtf8JsonCase(command, sound));
    cases.push_back({command, "no command lines", "f.json", R"({"Metadata Repository": {{login}}})",
                     file + " has no member \"Commands\""});
    cases.push_back({command, "a command line of another type", "f.json", ReplacedAll(sound, "]}", ", 7]}"),
                     "The command line 3 in the batch file \"{file}\" is not a string"});
    cases.push_back({command, "a login of another type", "f.json",
                     R"({"Metadata Repository": {"meta-dsn": 1}, "Commands": []})",
                     "The member \"meta-dsn\" of the member \"Metadata Repository\" of the batch file \"{file}\" is "
                     "not a string"});
    cases.push_back({command, "an option of another type", "f.json",
                     ReplacedAll(sound, "\"Commands\"", "\"Common Options\": {\"exit-on-error\": 1}, \"Commands\""),
                     "The member \"exit-on-error\" of the member \"Common Options\" of the batch file \"{file}\" is "
                     "not true or false"});
    RunBadInputCases(cases);
}

// A sound UI configuration.
const std::string UiConfiguration =
    R"({"uiConfigType":"ColumnProperties","uiConfigName":"Probe","uiConfigDescription":"d","uiConfigFields":[]})";

// A sound validate state file, which "repository upgrade --input-file" reads.
const std::string ValidateState =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ValidateState xmlns=\"urn:orvalin:kel:files\">"
    "<ValidateStateVersion>1.0.0.0</ValidateStateVersion><Validate_Results><Summary><Result>RequiresUpgrade"
    "</Result><Reset_Procedure_Targets>false</Reset_Procedure_Targets><Drop_Table_Joins>false</Drop_Table_Joins>"
    "<Apply_Cube_Fix>false</Apply_Cube_Fix></Summary></Validate_Results></ValidateState>";

// The UI configuration has its own words for what is wrong with it, and
// names the file.
TEST(BadInputFileStandProgram, UiConfigurationFiles)
{
    const std::vector<std::string> command{"ui-config", "import-file", "-f", "{file}"};
    const std::string invalid = "The UIConfig has an invalid json.";
    const std::string file = " (the file \"{file}\")";
    RunBadInputCases({
        {command, "an empty file", "f.json", "", invalid + "Invalid Json Structure" + file},
        {command, "an empty object", "f.json", "{}", invalid + "uiConfigType not found" + file},
        {command, "an array", "f.json", "[]", invalid + "uiConfigType not found" + file},
        {command, "a string", "f.json", "\"x\"", invalid + "uiConfigType not found" + file},
        {command, "a file cut short", "f.json", Truncated(UiConfiguration), invalid + "Invalid Json Structure" + file},
        NotUtf8JsonCase(command, UiConfiguration),
        {command, "a member missing", "f.json", ReplacedAll(UiConfiguration, R"("uiConfigName":"Probe",)", ""),
         invalid + "uiConfigName not found" + file},
        {command, "a member of another type", "f.json", ReplacedAll(UiConfiguration, R"("Probe")", "7"),
         invalid + "uiConfigName should be string" + file},
    });
}

// ----------------------------------------------------------------- XML files

// The file empty, not well-formed, of another root, an element or an
// attribute missing, not UTF-8; each refused before anything is written.
TEST(BadInputFileStandProgram, XmlFiles)
{
    const std::string admin = KEL_DEFINITION_FILES_FOLDER;
    const std::string dtm = RenamedStandardSet("Data Type Mappings/Standard SQL Server to Oracle.xml",
                                               "Standard SQL Server to Oracle", "Bad Input Set");
    const std::string dfs =
        RenamedStandardSet("Function Sets/DAX Standard Functions.xml", "Default DAX Functions", "Bad Input Set");
    const std::string options =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KelOptions xmlns=\"urn:orvalin:kel:files\">"
        "<KelOptionsVersion>1.0.0.0</KelOptionsVersion><Tools/></KelOptions>";
    const std::string application = ReadBytes(Utf16ToUtf8(Testing::SampleMartXml()));
    const std::string wrongRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wrong/>";
    const std::string notUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xFF</a>";
    const auto parserError = [](const std::string& text) { return "Caught an XML parser error \"" + text + "\""; };
    const auto rootError = [&](const std::string& root) {
        return parserError("The file '{file}' has the root element 'Wrong' where '" + root + "' belongs");
    };
    // UTF-16 with its byte-order mark, the text up to a lone surrogate.
    std::string loneSurrogate = "\xFF\xFE";
    for (const char c : std::string("<?xml version=\"1.0\"?>\r\n<deploy><xml_version>"))
        loneSurrogate += std::string{c, '\0'};
    loneSurrogate += std::string("\x00\xD8", 2);

    std::vector<BadInputCase> cases;
    for (const char* verb : {"import", "modify"}) {
        std::vector<std::string> command{"dtm", verb, "-f", "{file}"};
        if (std::string(verb) == "import")
            command.insert(command.end(), {"-d", admin + "/Data Type Mappings"});
        const std::string unloadable = "Unable to load the XML file \"{file}\"";
        cases =
            Joined({cases,
                    {{command, "an empty file", "f.xml", "", unloadable},
                     {command, "not well-formed", "f.xml", Truncated(dtm), unloadable},
                     {command, "not UTF-8", "f.xml", notUtf8, unloadable},
                     {command, "another root", "f.xml", wrongRoot, rootError("data_type_mapping_set")},
                     {command, "an element missing", "f.xml",
                      ReplacedAll(dtm, "<mapping_set_null_policy>AllowNulls</mapping_set_null_policy>", ""),
                      parserError("The file '{file}' has no element '/data_type_mapping_set/mapping_set_null_policy'")},
                     {command, "an attribute missing", "f.xml", ReplacedAll(dtm, " name=\"Bad Input Set\"", ""),
                      "The data type mapping set has an absent or empty name (the file \"{file}\")."}}});
    }
    for (const char* verb : {"import", "modify"}) {
        std::vector<std::string> command{"dfs", verb, "-f", "{file}"};
        if (std::string(verb) == "import")
            command.insert(command.end(), {"-d", admin + "/Function Sets"});
        const std::string unloadable = "Unable to load the XML file {file}";
        cases =
            Joined({cases,
                    {{command, "an empty file", "f.xml", "", unloadable},
                     {command, "not well-formed", "f.xml", Truncated(dfs), unloadable},
                     {command, "not UTF-8", "f.xml", notUtf8, unloadable},
                     {command, "another root", "f.xml", wrongRoot, rootError("database_function_set")},
                     {command, "an element missing", "f.xml", ReplacedAll(dfs, "<meta_version>1</meta_version>", ""),
                      parserError("The file '{file}' has no element '/database_function_set/meta_version'")},
                     {command, "an attribute missing", "f.xml", ReplacedAll(dfs, " name=\"Aggregation\"", ""),
                      parserError("The file '{file}' has no attribute 'name' in 'functional_group'")}}});
    }
    const std::vector<std::string> optionsImport{"options", "import", "-f", "{file}"};
    const std::vector<std::string> upgrade{"repository", "upgrade", "--input-file", "{file}"};
    const std::string unloadable = "Unable to load the XML file {file}";
    cases = Joined(
        {cases,
         {{optionsImport, "an empty file", "f.xml", "", unloadable},
          {optionsImport, "not well-formed", "f.xml", Truncated(options), unloadable},
          {optionsImport, "not UTF-8", "f.xml", notUtf8, unloadable},
          {optionsImport, "another root", "f.xml", wrongRoot, rootError("KelOptions")},
          {optionsImport, "an element missing", "f.xml",
           ReplacedAll(options, "<KelOptionsVersion>1.0.0.0</KelOptionsVersion>", ""),
           parserError("The file '{file}' has no element '/KelOptions/KelOptionsVersion'")},
          {optionsImport, "the element of the groups missing", "f.xml", ReplacedAll(options, "<Tools/>", ""),
           "The XML data does not contain an element named 'Tools' (the file \"{file}\")"},
          {upgrade, "an empty file", "f.xml", "", unloadable},
          {upgrade, "not well-formed", "f.xml", Truncated(ValidateState), unloadable},
          {upgrade, "not UTF-8", "f.xml", notUtf8, unloadable},
          {upgrade, "another root", "f.xml", wrongRoot, rootError("ValidateState")},
          {upgrade, "an element missing", "f.xml", ReplacedAll(ValidateState, "<Result>RequiresUpgrade</Result>", ""),
           "XML is malformed. The element \"/abc:ValidateState/abc:Validate_Results/abc:Summary/abc:Result\" was not "
           "found (the file \"{file}\")."}}});

    // An application refused: the deployment's failure, with its audit row.
    const std::string invalid =
        "Deployment error: Invalid import file: The specified XML file \"{file}\" is an invalid deployment "
        "application: ";
    for (const char* verb : {"deploy", "show"}) {
        const std::vector<std::string> command{"deployment", verb, "--xml-file-name", "{file}"};
        const bool deploy = std::string(verb) == "deploy";
        const int audit = deploy ? 1 : 0;
        const std::string failed = deploy ? "Deploying the application failed: " : "";
        cases = Joined(
            {cases,
             {{command, "an empty file", "f.xml", "", invalid + "Unable to read from the file [{file}]", audit, failed},
              {command, "another root", "f.xml", wrongRoot,
               invalid + "Required tag [content_identifier] is missing from the file [{file}]", audit, failed},
              {command, "a header element missing", "f.xml",
               ReplacedAll(application, "<meta_version>8610</meta_version>", ""),
               invalid + "Required tag [meta_version] is missing from the file [{file}]", audit, failed},
              {command, "not well-formed", "f.xml", Truncated(application), invalid, audit, failed},
              {command, "not UTF-16", "f.xml", loneSurrogate,
               "The file \"{file}\" holds text that is not valid UTF-16 at line 2 (a lone surrogate U+D800)", audit,
               failed},
              {command, "a short name longer than its column", "f.xml",
               ReplacedAll(application, "<short_name>load_customer</short_name>",
                           "<short_name>" + std::string(23, 's') + "</short_name>"),
               invalid + "The short name \"" + std::string(23, 's') +
                   "\" of the table \"load_customer\" is longer than 22 characters",
               audit, failed}}});
    }
    // A required attribute misspelt: the statements the run would make
    // fail, which "show" never makes; "deploy" makes them before its first
    // write.
    cases.push_back({{"deployment", "deploy", "--xml-file-name", "{file}"},
                     "a column's name attribute misspelt",
                     "f.xml",
                     ReplacedAll(application, "<column name=\"customer_name\">", "<column nme=\"customer_name\">"),
                     invalid + "Failed to Acquire the Column Name attribute for table load_customer, attribute name "
                               "was nme (customer_name)",
                     1,
                     "Deploying the application failed: "});
    // As a single command with the output in JSON: the result a failure.
    cases.push_back({{"deployment", "deploy", "--xml-file-name", "{file}"},
                     "an empty file",
                     "f.xml",
                     "",
                     "is an invalid deployment application: Unable to read from the file [{file}]",
                     1,
                     "Deploying the application failed: ",
                     true,
                     "json"});
    const std::vector<std::string> deployWithOptions{
        "deployment",         "deploy", "--xml-file-name",     Utf16ToUtf8(Testing::SampleMartXml()),
        "--options-location", "xml",    "--options-file-name", "{file}"};
    const std::string noOptions = "Unable to load the file \"{file}\"";
    const std::string failed = "Deploying the application failed: ";
    cases =
        Joined({cases,
                {{deployWithOptions, "an empty file", "o.xml", "", noOptions, 1, failed},
                 {deployWithOptions, "not well-formed", "o.xml", "<Application_Load_Options>", noOptions, 1, failed},
                 {deployWithOptions, "not UTF-8", "o.xml", notUtf8, noOptions, 1, failed},
                 {deployWithOptions, "another root", "o.xml",
                  "<?xml version=\"1.0\"?>\n<Options><Apply_Changes>No</Apply_Changes></Options>",
                  parserError("The file '{file}' has the root element 'Options' where 'Application_Load_Options' "
                              "belongs"),
                  1, failed},
                 {deployWithOptions, "a value of another kind", "o.xml",
                  "<?xml version=\"1.0\"?>\n<Application_Load_Options><DDL_Encoding>x</DDL_Encoding>"
                  "</Application_Load_Options>",
                  "Unexpected value for table/view option: the element <DDL_Encoding> of the file \"{file}\" holds "
                  "\"x\"",
                  1, failed}}});
    RunBadInputCases(cases);
}

// ----------------------------------------------------- INI and text files

// The configuration file of any command; the command here would add a
// parameter.
TEST(BadInputFileStandProgram, ConfigurationFiles)
{
    const std::vector<std::string> command{"parameter", "add", "--name", "BadInput", "--value", "1", "-c", "{file}"};
    RunBadInputCases({
        {command, "not UTF-8", "c.ini", "log-level = 3\noutput-mode = h\xFFman\n",
         "Line 2 of the file \"{file}\" is not valid UTF-8 (byte offset 29)."},
        {command, "a line without a value", "c.ini", "log-level = 3\nno value here\n",
         "the options configuration file contains an invalid line 'no value here' (the file \"{file}\")"},
        {command, "an option of no command", "c.ini", "no-such-option = 1\n",
         "unrecognised option 'no-such-option' (the file \"{file}\")"},
        {command, "a value of another type", "c.ini", "log-level = loud\n",
         "the argument ('loud') for option 'log-level' is invalid (the file \"{file}\")"},
        {command, "a folder", "c.ini/", "", "The object {file} is not a file"},
        {command, "a line longer than any option's", "c.ini", "log-level = " + std::string(1 << 20, '3') + "\n",
         "Line 1 of the file \"{file}\" is longer than the 1048576 bytes a line of it may hold"},
    });
}

// Procedure, script and template files, alone and in a folder, and the files
// of an application's file set.
TEST(BadInputFileStandProgram, TextFiles)
{
    std::vector<BadInputCase> cases;
    for (const char* group : {"procedure", "script", "template"}) {
        const std::vector<std::string> file{group, "import-file", "-f", "{file}"};
        const std::vector<std::string> folder{group,      "import-directory",    "-d",
                                              "{folder}", "--file-name-pattern", ".*\\.txt"};
        cases = Joined({cases,
                        {{file, "not UTF-8", "r.txt", "select 1\nselect \xFF\n",
                          "Line 2 of the file \"{file}\" is not valid UTF-8 (byte offset 16)."},
                         {file, "a NUL character", "r.txt", std::string("select 1\nselect \0\n", 19),
                          "The value of line 2 of the file {file} holds a NUL character"},
                         {file, "a folder", "r.txt/", "", "The file system item {file} is not a file"},
                         {folder, "a file not UTF-8", "r.txt", "select 1\nselect \xFF\n",
                          "Line 2 of the file \"{file}\" is not valid UTF-8 (byte offset 16)."}}});
        // An entry of the folder that cannot be taken, among sound files the
        // import would otherwise take before it: refused, naming it, before
        // the first is imported.
        const std::vector<std::pair<std::string, std::string>> sound{{"a.txt", "select 1\n"}, {"z.txt", "select 2\n"}};
        for (const auto& [kind, error] :
             {std::pair<StandIn, std::string>{StandIn::SelfLink,
                                              "The file system item {file} is a link that leads round in a loop"},
              std::pair<StandIn, std::string>{StandIn::FailingRead, "Unable to open the file {file} for reading"}}) {
            BadInputCase c{folder, "an entry that cannot be taken", "r.txt", "", error};
            c.beside = sound;
            c.standIn = kind;
            cases.push_back(std::move(c));
        }
        BadInputCase notUtf8{folder, "a name that is not UTF-8", "r\xE9.txt", "select 1\n",
                             "The name of the file {folder}/r\\xE9.txt is not valid UTF-8 (byte offset 1 of the name)"};
        notUtf8.beside = sound;
        cases.push_back(std::move(notUtf8));
    }
    // A file set whose identification file says nothing of the application's
    // meta version or repository kind, or whose object file holds text that
    // no encoding can carry.
    const std::vector<std::string> deploy{"deployment",   "deploy", "--app-directory", "{folder}",
                                          "--app-number", "BAD",    "--app-version",   "1"};
    const auto utf16 = [](const std::string& text, const std::string& tail = "") {
        std::string bytes = "\xFF\xFE";
        for (const char c : text)
            bytes += std::string{c, '\0'};
        return bytes + tail;
    };
    const std::string identification = utf16("BAD\r\n1\r\n8610\r\nBad\r\nBad input\r\nS\r\n8.6.1.0\r\n8006001000\r\n");
    const std::string refused = "Deployment error: Invalid import file: ";
    const std::string failed = "Deploying the application failed: ";
    cases =
        Joined({cases,
                {{deploy, "an empty identification file", "app_id_BAD_1.vqt", "",
                  refused + "The identification file \"{file}\" is empty", 1, failed},
                 {deploy, "an identification file cut short", "app_id_BAD_1.vqt", utf16("BAD\r\n1\r\n"),
                  refused + "The identification file \"{file}\" ends after line 2, before the meta version of line 3",
                  1, failed},
                 {deploy,
                  "an object file not UTF-16",
                  "app_obj_BAD_1.vqt",
                  utf16("8;1;bad_load\r\n", std::string("\x00\xD8", 2)),
                  "The file \"{file}\" holds text that is not valid UTF-16 at line 2 (a lone surrogate U+D800)",
                  1,
                  failed,
                  false,
                  "",
                  {{"app_id_BAD_1.vqt", identification}}}}});
    RunBadInputCases(cases);
}

// ------------------------------------------------ the files of a file set

// The text as UTF-16 little-endian bytes with the byte-order mark, as the
// modelling product writes an application's files, and bytes after it.
std::string FileSetUtf16(const std::string& ascii, const std::string& tail = "")
{
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes + tail;
}

// Every file of a file set is read and checked before the application's
// first repository write: the sample application SMPL as the build writes it
// for SQL Server, one of its files damaged (or one it may have added) in each
// way the run would refuse part-way, or would pass on to the repository what
// it cannot take. A file that is there but cannot be read is no absent file;
// a line longer than any record of its file is refused as soon as so much of
// it is read, though the file be of gigabytes. Each refusal names the file;
// the repository keeps every row but the deployment's audit row.
TEST(BadInputFileStandProgram, EveryFileOfAFileSetBeforeAnyRow)
{
    const fs::path sample = fs::path(KEL_BINARY_DIR) / "applications" / "SMPL_1" / "SqlServer";
    std::vector<std::pair<std::string, std::string>> set;
    for (const fs::directory_entry& entry : fs::directory_iterator(sample))
        if (entry.path().extension() == ".vqt")
            set.emplace_back(entry.path().filename().string(), ReadBytes(entry.path()));
    ASSERT_GE(set.size(), 6u) << sample;
    // The set without its file of that kind.
    const auto without = [&set](const std::string& kind) {
        std::vector<std::pair<std::string, std::string>> rest;
        for (const auto& file : set)
            if (!file.first.starts_with("app_" + kind + "_"))
                rest.push_back(file);
        return rest;
    };
    const std::vector<std::string> deploy{"deployment",   "deploy", "--app-directory", "{folder}",
                                          "--app-number", "SMPL",   "--app-version",   "1"};
    const std::string failed = "Deploying the application failed: ";
    const std::string loneSurrogate = std::string("\x00\xD8", 2);
    const auto notUtf16 = [](int line) {
        return "The file \"{file}\" holds text that is not valid UTF-16 at line " + std::to_string(line) +
               " (a lone surrogate U+D800)";
    };
    const auto cutShort = [](int line) {
        return "The file \"{file}\" holds text that is not valid UTF-16 at line " + std::to_string(line) +
               " (it ends with half a character: the file may have been cut short)";
    };
    const std::string notUnicode =
        "Deployment error: Import cancelled: The application data file \"{file}\" does not appear to be encoded "
        "as unicode.";
    const auto bigEndian = [](const std::string& ascii) {
        std::string bytes = "\xFE\xFF";
        for (const char c : ascii)
            bytes += std::string{'\0', c};
        return bytes;
    };
    const std::string connectionLine = "_VQ&CONNECTION_ SmplSource;1;2;SmplDsn;";
    const std::string groupLine = "_VQ&GROUP#Sales#Marts#";
    const auto damaged = [&](const std::string& kind, const char* fault, const std::string& content,
                             const std::string& error) {
        return BadInputCase{deploy, fault,        "app_" + kind + "_SMPL_1.vqt", content, error, 1, failed, false,
                            "",     without(kind)};
    };
    // A folder at the file's name.
    const auto folder = [&](const std::string& kind) {
        return BadInputCase{deploy,
                            "a folder",
                            "app_" + kind + "_SMPL_1.vqt/",
                            "",
                            "The file system item {folder}/app_" + kind + "_SMPL_1.vqt is not a file",
                            1,
                            failed,
                            false,
                            "",
                            without(kind)};
    };
    // Something other than the file's readable bytes at its name.
    const auto standIn = [&](const std::string& kind, StandIn what, const std::string& error) {
        BadInputCase c = damaged(kind, "no readable file", "", error);
        c.standIn = what;
        return c;
    };
    const auto unreadable = [&](const std::string& kind) {
        return "Unable to read the file \"{folder}/app_" + kind + "_SMPL_1.vqt\"";
    };
    const auto changed = [&](const std::string& kind) {
        return "The file \"{folder}/app_" + kind +
               "_SMPL_1.vqt\" changed while it was read: it is no longer what it was when it was opened";
    };
    // One line of 2 GiB: what the content begins, then zeros.
    const auto oneLine = [&](const std::string& kind, const std::string& content, int most) {
        BadInputCase c =
            damaged(kind, "one line of 2 GiB", content,
                    "Line 1 of the file \"{file}\" is longer than " + std::to_string(most) + " characters");
        c.size = std::uintmax_t{2} << 30;
        return c;
    };
    const auto holdsNul = [](int line) {
        return "The value of line " + std::to_string(line) + " of the file \"{file}\" holds a NUL character";
    };
    const std::string invalidData = "Deployment error: Invalid import data: ";
    const auto ofLine = [](int line) { return " (line " + std::to_string(line) + " of the file \"{file}\")"; };
    const std::string identification =
        FileSetUtf16("SMPL\r\n1\r\n8610\r\nSample\r\nd\r\nS\r\n8.6.1.0\r\n8006001000\r\n");
    const auto nulsBehind = [](const std::string& ascii) {
        std::string bytes;
        for (const char c : ascii)
            bytes += std::string{'\0', c};
        return bytes;
    };
    // A file that is not there: the case's own file is a stray one.
    const auto missing = [&](const std::string& kind) {
        return BadInputCase{
            deploy,
            "missing",
            "notes.txt",
            "",
            "Deployment error: File IO error: Unable to open the file \"{folder}/app_" + kind + "_SMPL_1.vqt\"",
            1,
            failed,
            false,
            "",
            without(kind)};
    };
    // A sound file, its end padded with blank text, that is cut to half its
    // size (its own statements whole) right after the check has begun to
    // read it.
    const auto cutWhileRead = [&](const std::string& kind, const std::string& content) {
        BadInputCase c = damaged(kind, "cut short while it is read", content, changed(kind));
        c.cutWhileRead = true;
        return c;
    };
    const std::string dataFile = [&] {
        for (const auto& [name, bytes] : set)
            if (name.starts_with("app_data_"))
                return bytes;
        throw std::logic_error("The sample has no data file");
    }();
    std::vector<BadInputCase> cases{
        // The group and project file: its lines are checked before the run
        // puts anything into a group.
        folder("map"),
        damaged("map", "not UTF-16", FileSetUtf16(groupLine + "\r\n", loneSurrogate), notUtf16(2)),
        damaged("map", "cut short in a character", FileSetUtf16(groupLine + "\r\n_VQ&JOBGROUP") + "P", cutShort(2)),
        damaged("map", "a group line cut short", FileSetUtf16(groupLine + "\r\n_VQ&JOBGROUPPROJECT#Sales#Marts\r\n"),
                "Deployment error: Invalid import data: An error occurred while tokenizing a job, group, project "
                "string. (line 2 of the file \"{file}\")"),
        damaged("map", "a project no line creates",
                FileSetUtf16(groupLine + "\r\n_VQ&OBJGROUPPROJECT#Sales#Other#fact_sales#\r\n"),
                invalidData +
                    "No line before it creates the project \"Other\" in the group \"Sales\", which the repository "
                    "does not hold either" +
                    ofLine(2)),
        damaged("map", "a NUL character",
                FileSetUtf16(groupLine + "\r\n_VQ&GROUP#Sa") + std::string(2, '\0') +
                    FileSetUtf16("les#Marts#\r\n").substr(2),
                holdsNul(2)),
        damaged(
            "map", "a group name longer than its column",
            FileSetUtf16("_VQ&GROUP#" + std::string(65, 'g') + "#Marts#\r\n"),
            invalidData + "The group name \"" + std::string(65, 'g') + "\" is longer than 64 characters" + ofLine(1)),
        standIn("map", StandIn::SelfLink, unreadable("map")),
        standIn("map", StandIn::FailingRead, unreadable("map")),
        standIn("map", StandIn::KernelFile, changed("map")),
        oneLine("map", "_VQ&GROUP#", 4096),
        // The delete and extension files, read by the load, may be absent
        // but not unreadable.
        standIn("del", StandIn::SelfLink, unreadable("del")),
        standIn("del", StandIn::FailingRead, unreadable("del")),
        standIn("ext", StandIn::SelfLink, unreadable("ext")),
        standIn("ext", StandIn::FailingRead, unreadable("ext")),
        // The object file: a line of each kind of value the repository
        // could not take.
        damaged("obj", "an object type no application holds", FileSetUtf16("99;1;fact_sales\r\n"),
                invalidData + "Line 1 of the file \"{file}\" gives the object type 99, which is no type of object "
                              "an application holds"),
        damaged(
            "obj", "in UTF-32",
            "\xFF\xFE" + std::string(2, '\0') +
                [] {
                    std::string bytes;
                    for (const char c : std::string("5;1;fact_sales\r\n"))
                        bytes += std::string{c, '\0', '\0', '\0'};
                    return bytes;
                }(),
            holdsNul(1)),
        oneLine("obj", "5;1;", 4096),
        // Read by the load, after the delete file: refused before the delete
        // runs, never taken for an empty set of objects.
        standIn("obj", StandIn::KernelFile, changed("obj")),
        // The identification file in UTF-16 big-endian, read as 8-bit text,
        // and one of another repository.
        damaged("id", "UTF-16 big-endian", "\xFE\xFF" + nulsBehind("SMPL\r\n1\r\n8610\r\n"), holdsNul(1)),
        damaged("id", "of another repository",
                ReplacedAll(identification, FileSetUtf16("\r\nS\r\n").substr(2), FileSetUtf16("\r\nO\r\n").substr(2)),
                "Deployment error: Invalid metadata: This application was produced from an Oracle Data "
                "Warehouse.\nIt is not possible to load this application into a SQL Server Data Warehouse" +
                    ofLine(6)),
        // The identification file, read by the load: its meta version named
        // where it stands.
        damaged("id", "another meta version",
                FileSetUtf16("SMPL\r\n1\r\n8700\r\nSample\r\nd\r\nS\r\n8.6.1.0\r\n8006001000\r\n"),
                "Deployment error: Import cancelled: Will not deploy the application because its meta version, "
                "\"8700\" on line 3 of the file \"{file}\", does not match the specified RDBMS. Use the "
                "--continue-ver-mismatch argument to override this behaviour."),
        // The data file: read through once, block by block.
        damaged("data", "8-bit", "_VQ&SQL_ select 1;\r\n", notUnicode),
        damaged("data", "UTF-16 big-endian", bigEndian("_VQ&SQL_ select 1;\r\n"), notUnicode),
        damaged("data", "empty", "", notUnicode),
        damaged("data", "UTF-16 without its byte-order mark, of an odd length",
                FileSetUtf16("_VQ&SQL_ select 1;\r\n").substr(2) + "\n", notUnicode),
        damaged("data", "not UTF-16 after its first block",
                FileSetUtf16(std::string(200'000, ' ') + "\r\n_VQ&SQL_ select 1;\r\n", loneSurrogate), notUtf16(3)),
        damaged("data", "cut short in a character", FileSetUtf16("_VQ&SQL_ select 1;\r\n_VQ&SQL_ sel") + "e",
                cutShort(2)),
        damaged("data", "a byte-order mark and NULs", FileSetUtf16("") + std::string(64, '\0'), holdsNul(1)),
        folder("data"),
        missing("data"),
        cutWhileRead("data", dataFile + FileSetUtf16(std::string(16 << 20, ' ') + "\r\n").substr(2)),
        // The connection file.
        damaged("con", "not UTF-16", FileSetUtf16(connectionLine + "\r\n", loneSurrogate), notUtf16(2)),
        damaged("con", "a connection name longer than its column",
                FileSetUtf16("1008;O" + std::string(65, 'c') + "\r\n"),
                invalidData + "The connection name \"" + std::string(65, 'c') + "\" is longer than 64 characters" +
                    ofLine(1)),
        oneLine("con", "_VQ&TARGET_smpl_target;", 16384),
        folder("con"),
        missing("con"),
        // The files a set may add: pre-SQL, template and post-SQL.
        damaged("pre", "not UTF-16", FileSetUtf16("select 1;\r\n", loneSurrogate), notUtf16(2)),
        folder("pre"),
        damaged("tem", "not UTF-16", FileSetUtf16("1;template\r\n", loneSurrogate), notUtf16(2)),
        folder("tem"),
        damaged("post", "not UTF-16", FileSetUtf16("select 1;\r\n", loneSurrogate), notUtf16(2)),
        folder("post"),
    };
    RunBadInputCases(cases);
}

// A file of a file set changed right after the deployment's check has read
// it (appended to, or replaced by another file under its name, as a copy
// still running or an editor saving would): the run goes on with what was
// checked, as a deployment of the set unchanged does, and nothing of the
// change reaches the repository. Each case deploys a set of one parameter,
// its group and project, and a pre-SQL file: first the set unchanged, then
// its twin whose file changes; every table of the repository gains as many
// rows from the second as from the first.
TEST(BadInputFileStandProgram, AFileChangedAfterItsCheckIsNeverReadUnchecked)
{
    const StandForm form = SqlServerForm();
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::CreatedRepository created(form.dsn);
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    KelCommandTest::BatchFolder folder;
    // The set `number` in a folder of its own, its names made from the
    // number.
    const auto writeSet = [&](const std::string& number) {
        const fs::path at = folder.path / number;
        fs::create_directories(at);
        const auto file = [&](const std::string& kind, const std::string& lines) {
            std::ofstream(at / ("app_" + kind + "_" + number + "_1.vqt"), std::ios::binary) << FileSetUtf16(lines);
        };
        const std::string parameter = number + "_region";
        file("id", number + "\r\n1\r\n8610\r\nChanged\r\nd\r\nS\r\n8.6.1.0\r\n8006001000\r\n");
        file("obj", "53;1;" + parameter + "\r\n");
        for (const char* kind : {"del", "ext", "con"})
            file(kind, "");
        file("data", "_VQ&SQL_ " + parameter +
                         "_VQ&PARAMETER_INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, "
                         "dss_parameter_value) VALUES ('" +
                         parameter + "', 'North');\r\n");
        file("map", "_VQ&GROUP#G_" + number + "#P_" + number + "#\r\n_VQ&PARAMETERGROUPPROJECT#G_" + number + "#P_" +
                        number + "#" + parameter + "#\r\n");
        file("pre", "UPDATE dss_parameter SET dss_parameter_value = 'x' WHERE 1 = 0;\r\n");
        return at;
    };
    const auto deploy = [&](const std::string& number) {
        KelTest::ProgramRun run;
        run.arguments = {"deployment",   "deploy", "--app-dir",     (folder.path / number).string(),
                         "--app-number", number,   "--app-version", "1"};
        for (std::string& option : KelCommandTest::StandLogin(form))
            run.arguments.push_back(std::move(option));
        run.environment["KEL_PROGRAM_DATA"] = (folder.path / number / "data").string();
        run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        return KelTest::RunProgram(run);
    };
    // The row counts gained, table by table.
    const auto gained = [](const std::vector<Stand::Row>& before, const std::vector<Stand::Row>& after) {
        std::vector<std::pair<std::wstring, long>> gains;
        for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
            gains.emplace_back(*after[i].at(0), std::stol(*after[i].at(1)) - std::stol(*before[i].at(1)));
        return gains;
    };
    const auto appended = [](const fs::path& file, const std::string& lines) {
        std::ofstream(file, std::ios::binary | std::ios::app) << FileSetUtf16(lines).substr(2);
    };
    struct Case {
        const char* change;
        const char* kind;
        std::function<void(const fs::path& file, const std::string& number)> make;
    };
    const Case cases[] = {
        {"a line cut short appended to the group and project file", "map",
         [&](const fs::path& file, const std::string& number) {
             appended(file, "_VQ&PARAMETERGROUPPROJECT#G_" + number + "#P_" + number);
         }},
        {"the data file replaced by one with a statement more", "data",
         [&](const fs::path& file, const std::string& number) {
             const fs::path other = file.string() + ".new";
             std::ofstream(other, std::ios::binary)
                 << ReadBytes(file)
                 << FileSetUtf16(
                        "_VQ&SQL_ INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, "
                        "dss_parameter_value) VALUES ('" +
                        number + "_added', 'x');\r\n")
                        .substr(2);
             fs::rename(other, file);
         }},
        {"a statement appended to the pre-SQL file", "pre",
         [&](const fs::path& file, const std::string& number) {
             appended(file, "INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('" + number +
                                "_added', 'x');\r\n");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string unchanged = "U" + std::to_string(++n);
        const std::string changed = "C" + std::to_string(n);
        writeSet(unchanged);
        const fs::path set = writeSet(changed);

        std::vector<Stand::Row> before = RowCounts(check);
        const KelTest::ProgramResult first = deploy(unchanged);
        ASSERT_THAT(first.out, ::testing::HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        const auto expected = gained(before, RowCounts(check));

        before = RowCounts(check);
        const std::string name = "app_" + std::string(c.kind) + "_" + changed + "_1.vqt";
        KelTest::ProgramResult second;
        {
            AfterFirstRead change(set, name, [&] { c.make(set / name, changed); });
            second = deploy(changed);
            EXPECT_TRUE(change.Changed()) << "the file was read, and changed after";
        }
        EXPECT_THAT(second.out, ::testing::HasSubstr("Deploying the application succeeded"))
            << second.out << second.err;
        EXPECT_EQ(gained(before, RowCounts(check)), expected);
        EXPECT_EQ(check.Scalar(L"SELECT COUNT(*) FROM dbo.dss_parameter WHERE dss_parameter_name = '" +
                               Utf8ToUtf16(changed) + L"_added'"),
                  L"0");
    }
}

// An XML application whose elements are not all closed is not well-formed:
// cut short after a closing tag, or with a million elements opened after
// its document element. Refused by name before anything is written, by
// "deploy" and by "show".
TEST(BadInputFileStandProgram, XmlApplicationsWithElementsLeftOpen)
{
    const std::string application = ReadBytes(Utf16ToUtf8(Testing::SampleMartXml()));
    std::string opened;
    opened.reserve(3'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        opened += "<a>";
    const std::string lines = std::to_string(std::count(application.begin(), application.end(), '\n') + 1);
    const std::string refused =
        "Deployment error: Invalid import file: The specified XML file \"{file}\" is an "
        "invalid deployment application: ";
    const std::string cut =
        refused + "The element <deploy> opened at line 3 is never closed: the document ends with 7 elements left open";
    const std::string failed = "Deploying the application failed: ";
    const std::vector<std::string> deploy{"deployment", "deploy", "--xml-file-name", "{file}"};
    // "show" loads as "deploy" does: the million, which costs seconds, once.
    RunBadInputCases({
        {deploy, "cut after a closing tag", "cut.xml", application.substr(0, 13'687), cut, 1, failed},
        {{"deployment", "show", "--xml-file-name", "{file}"},
         "cut after a closing tag",
         "cut.xml",
         application.substr(0, 13'687),
         cut},
        {deploy, "a million elements left open", "open.xml", application + opened,
         refused + "The element <a> opened at line " + lines +
             " is never closed: the document ends with 1000000 elements left open",
         1, failed},
    });
}

// ------------------------------------------------ what is no regular file

// Every command that reads a file, given a pipe, a link to /dev/zero, a link
// that leads nowhere or a folder at the file's name: each refuses it at once,
// naming the file, before it waits on it, reads it without end or copies it,
// and writes nothing but the audit row of its failure path.
TEST(BadInputFileStandProgram, WhatIsNoRegularFileIsRefusedAtOnce)
{
    const std::string admin = KEL_DEFINITION_FILES_FOLDER;
    const std::string notAFile = "The file system item {file} is not a file";
    const std::string missing = "The file {file} does not exist";
    const std::string jsonNotAFile = "The item named \"{file}\" is not a file";
    const std::string jsonMissing = "No file exists named \"{file}\"";
    const std::string unloadable = "Unable to load the XML file {file}";
    const std::string invalid = "Deployment error: Invalid import file: ";
    const std::string failed = "Deploying the application failed: ";
    const std::string application = Utf16ToUtf8(Testing::SampleMartXml());
    struct Verb {
        std::vector<std::string> command;
        std::string name;
        std::string notAFile;
        std::string missing;
        int auditRows = 0;
        std::string failedLine = {};
    };
    const std::vector<std::string> fileSet{"--app-directory", "{folder}", "--app-number", "BAD", "--app-version", "1"};
    const auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    std::vector<Verb> verbs;
    for (const char* group : {"script-lang-definition", "ext-prop-definition"})
        for (const char* verb : {"add", "modify", "import"})
            verbs.push_back({{group, verb, "-f", "{file}"}, "f.json", jsonNotAFile, jsonMissing});
    verbs.push_back({{"batch", "execute", "-f", "{file}"}, "f.json", jsonNotAFile, jsonMissing});
    verbs.push_back({{"ui-config", "import-file", "-f", "{file}"}, "f.json", notAFile, missing});
    verbs.push_back(
        {{"dtm", "import", "-f", "{file}", "-d", admin + "/Data Type Mappings"}, "f.xml", notAFile, missing});
    verbs.push_back({{"dtm", "modify", "-f", "{file}"}, "f.xml", notAFile, "Unable to load the XML file \"{file}\""});
    verbs.push_back({{"dfs", "import", "-f", "{file}", "-d", admin + "/Function Sets"}, "f.xml", notAFile, missing});
    verbs.push_back({{"dfs", "modify", "-f", "{file}"}, "f.xml", notAFile, unloadable});
    verbs.push_back({{"options", "import", "-f", "{file}"}, "f.xml", notAFile, missing});
    verbs.push_back({{"repository", "upgrade", "--input-file", "{file}"}, "f.xml", notAFile, missing});
    for (const char* verb : {"deploy", "show"}) {
        const int auditRows = std::string(verb) == "deploy" ? 1 : 0;
        const std::string failedLine = auditRows ? failed : "";
        verbs.push_back({{"deployment", verb, "--xml-file-name", "{file}"},
                         "f.xml",
                         notAFile,
                         invalid + "The specified XML file \"{file}\" is an invalid deployment application: Unable to "
                                   "open the file [{file}] for reading",
                         auditRows,
                         failedLine});
        verbs.push_back({with({"deployment", verb}, fileSet), "app_id_BAD_1.vqt", notAFile,
                         "Deployment error: File IO error: Unable to open the file \"{file}\"", auditRows, failedLine});
    }
    verbs.push_back({{"deployment", "deploy", "--xml-file-name", application, "--options-location", "xml",
                      "--options-file-name", "{file}"},
                     "o.xml",
                     notAFile,
                     "Unable to load the file \"{file}\"",
                     1,
                     failed});
    for (const char* group : {"procedure", "script", "template"})
        verbs.push_back({{group, "import-file", "-f", "{file}"}, "r.txt", notAFile, missing});
    verbs.push_back({{"parameter", "add", "--name", "BadInput", "--value", "1", "-c", "{file}"},
                     "c.ini",
                     "The object {file} is not a file",
                     missing});
    verbs.push_back({{"powershell", "install-module", "--file-name", "{file}"}, "m.psm1", notAFile, missing});

    std::vector<BadInputCase> cases;
    for (const Verb& verb : verbs)
        for (const StandIn kind : {StandIn::Pipe, StandIn::DeviceLink, StandIn::DanglingLink, StandIn::Folder}) {
            BadInputCase c{verb.command,
                           "no regular file",
                           verb.name,
                           "",
                           kind == StandIn::DanglingLink ? verb.missing : verb.notAFile,
                           verb.auditRows,
                           verb.failedLine};
            c.standIn = kind;
            cases.push_back(std::move(c));
        }
    // The settings store's values file, which a deployment reads its options
    // from: refused before the application's record is written; a link there
    // is never followed, and refuses the key itself. Each run alone, on a
    // settings store of its own.
    for (const StandIn kind : {StandIn::Pipe, StandIn::DeviceLink, StandIn::Folder}) {
        const std::string key = "the key HKEY_CURRENT_USER\\Software\\Orvalin\\Setup Administration: ";
        BadInputCase c{{"deployment", "deploy", "--xml-file-name", application, "--options-location", "registry"},
                       "the settings store's values file",
                       "registry/software/orvalin/setup administration/values.reg",
                       "",
                       kind == StandIn::DeviceLink
                           ? "Unable to open " + key +
                                 "The file \"{file}\" is a link: take it away, or put the file itself in its place"
                           : "Unable to read the values of " + key + notAFile,
                       1,
                       failed,
                       true};
        c.standIn = kind;
        c.environment = {{"KEL_REGISTRY_USER_ROOT", "{folder}/registry"}};
        cases.push_back(std::move(c));
    }
    RunBadInputCases(cases);
}

// How far the program has read the file: the position of its descriptor of
// it; nothing while it has the file not open.
std::optional<long long> ReadPosition(pid_t pid, const fs::path& file)
{
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        std::error_code unread;
        if (fs::read_symlink(entry.path(), unread) != file)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        for (std::string line; std::getline(info, line);)
            if (line.rfind("pos:", 0) == 0)
                return std::stoll(line.substr(4));
    }
    return std::nullopt;
}

// A read in progress ends at the first Ctrl-C as a cancel, at the read's next
// block: here that of a batch file of 256 MiB of zeros, which read whole
// would be refused as no JSON. The program is stopped in the middle of the
// read, sent SIGINT and let go on.
TEST(BadInputFileStandProgram, AReadInProgressEndsAtTheFirstInterrupt)
{
    KelCommandTest::BatchFolder folder;
    const fs::path file = folder.path / "large.json";
    std::ofstream(file).close();
    const long long size = 256LL << 20;
    fs::resize_file(file, static_cast<std::uintmax_t>(size));
    // As the program's descriptor names it.
    const fs::path opened = fs::canonical(file);
    // The read takes a small part of a second: a run that is not caught in
    // it, however rare, is run again.
    for (int attempt = 1;; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        KelCommandTest::TypedSession session({"batch", "execute", "-f", file.string()},
                                             {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
        const pid_t pid = session.Pid();
        std::optional<long long> position;
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        while (!(position = ReadPosition(pid, opened)) && !session.HasEnded() &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(200);
        // A program that has read the file through and ended is no longer
        // there to stop.
        if (session.HasEnded()) {
            ASSERT_LT(attempt, 5) << "the program was never caught in the read";
            continue;
        }
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        position = ReadPosition(pid, opened);
        if (!position || *position >= size) {
            ::kill(pid, SIGCONT);
            ASSERT_LT(attempt, 5) << "the program was never caught in the read";
            continue;
        }
        // Taken when the program goes on.
        ASSERT_EQ(::kill(pid, SIGINT), 0);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
        EXPECT_THAT(session.Seen(), ::testing::HasSubstr("Operation has been cancelled"));
        EXPECT_THAT(session.Seen(), ::testing::Not(::testing::HasSubstr("is not valid JSON")));
        return;
    }
}

// A file that changes while the program reads it is read no further than
// what it held when it was opened, and refused, naming it: one a writer
// keeps appending to, and a file of the kernel's whose size reads 0 while
// it holds gigabytes. Each is refused well within twice what the file held
// when it was opened in memory (the program's own little besides), where a
// read to the end would follow the writer or fill memory.
TEST(BadInputFileStandProgram, AFileThatChangesWhileItIsReadIsRefusedReadNoFurtherThanItsSize)
{
    KelCommandTest::BatchFolder folder;
    constexpr std::size_t size = std::size_t{128} << 20;
    const std::string growing = folder.Write("growing.json", "{" + std::string(size - 1, ' '));
    // The program's own memory, whatever file it reads.
    constexpr long ownKiB = 128L << 10;
    for (const std::string& file : {growing, std::string("/proc/self/pagemap")}) {
        SCOPED_TRACE(file);
        pid_t writer = -1;
        if (file == growing) {
            writer = ::fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) {
                const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                const std::string more(64 << 10, ' ');
                while (fd >= 0 && ::write(fd, more.data(), more.size()) > 0)
                    ::usleep(1000);
                ::_exit(0);
            }
        }
        KelTest::ProgramRun run;
        run.arguments = {"batch", "execute", "-f", file};
        run.environment["KEL_PROGRAM_DATA"] = (folder.path / "data").string();
        const KelTest::ProgramResult result = KelTest::RunProgram(run);
        if (writer > 0) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
        }
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        EXPECT_THAT(result.out, ::testing::HasSubstr("The file \"" + file +
                                                     "\" changed while it was read: it is no longer what it was "
                                                     "when it was opened"));
        EXPECT_LT(result.peakResidentKiB, static_cast<long>(2 * size / 1024) + ownKiB);
    }
}

// The parse of a large JSON file ends within a second of the first Ctrl-C, as
// a cancel: a batch file and a transfer file of 128 MiB, each an array of
// objects whose document the parser builds for seconds. The signal is sent
// once the program's memory shows the document growing beyond the file's
// text, so that it lands in the parse itself.
TEST(BadInputFileStandProgram, AJsonParseEndsWithinASecondOfTheInterrupt)
{
    const StandForm form = SqlServerForm();
    KelCommandTest::BatchFolder folder;
    constexpr std::size_t size = std::size_t{128} << 20;
    // An array of objects, each holding a long text, of about `size` bytes.
    const auto objects = [](const std::string& start, const std::string& member, const std::string& end) {
        const std::string object = "{\"" + member + "\":\"" + std::string(1000, 'x') + "\"},";
        std::string text = start;
        text.reserve(size + object.size());
        while (text.size() < size)
            text += object;
        text.pop_back();
        return text + end;
    };
    std::vector<std::string> login = KelCommandTest::StandLogin(form);
    struct Case {
        std::vector<std::string> command;
        std::string content;
    };
    std::vector<std::string> import{"script-lang-definition", "import", "-f", "{file}"};
    import.insert(import.end(), login.begin(), login.end());
    const Case cases[] = {
        {{"batch", "execute", "-f", "{file}"}, objects("{\"Commands\":[", "a", "]}")},
        {import, objects("{\"definitions\":[", "command", "],\"fileFormat\":1}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.at(0));
        const std::string file = folder.Write("large.json", c.content);
        std::vector<std::string> command;
        for (const std::string& word : c.command)
            command.push_back(word == "{file}" ? file : word);
        KelCommandTest::TypedSession session(command, {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
        const pid_t pid = session.Pid();
        // The memory looked at is the program's, never the test's own in a
        // child that has not run the program yet.
        ASSERT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
                  std::filesystem::canonical(KelTest::KelCliPath()));
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        while (ResidentKiB(pid) < static_cast<long>((size + (std::size_t{32} << 20)) / 1024) && !session.HasEnded() &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(2000);
        ASSERT_FALSE(session.HasEnded()) << session.Seen();
        const auto interrupted = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(pid, SIGINT), 0);
        EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 5000)) << session.Seen();
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
        EXPECT_THAT(session.Seen(), ::testing::Not(::testing::HasSubstr("is not valid JSON")));
    }
}

// ------------------------------------------- transfer files, long values

// A fresh SQL Server repository and an interactive session of the program
// on it, whose lines are typed one at a time.
struct InteractiveStand {
    const StandForm form = SqlServerForm();
    Stand::CreatedRepository created{form.dsn};
    Stand::OdbcConnection check{form.dsn, Stand::Stand().user, Stand::Stand().password};
    KelCommandTest::BatchFolder folder;
    KelCommandTest::TypedSession session{KelCommandTest::InteractiveOnStand(form),
                                         {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}}};
    static constexpr const char* Prompt = "\nKelCli>";

    InteractiveStand() { EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen(); }

    // What the program wrote for the line, up to its next prompt.
    std::string Run(const std::string& line)
    {
        const std::size_t mark = session.Seen().size();
        session.Type(line);
        EXPECT_TRUE(session.WaitFor(Prompt)) << session.Seen().substr(mark);
        return session.Seen().substr(mark);
    }

    void End()
    {
        session.Type("exit");
        EXPECT_EQ(session.WaitForEnd(), 0);
    }
};

// A transfer file is UTF-8, as export writes it: text beyond ASCII is stored
// as it stands, listed as it stands and exported again byte for byte.
TEST(BadInputFileStandProgram, TransferFilesCarryTextBeyondAsciiWhole)
{
    InteractiveStand program;
    const KelCommandTest::BatchFolder& folder = program.folder;
    // "café 漢 😀": two, three and four bytes a character.
    const std::string text = "caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x98\x80";
    const std::wstring wide = L"caf\u00e9 \u6f22 \U0001F600";
    const std::string host = R"({"command":"run $SCRIPT_NAME$","description":")" + text +
                             R"(","fileExtension":"kf","name":"Kaf)" + "\xC3\xA9" + R"("})";
    const std::string ext = R"({"description":")" + text + R"(","displayName":"Zon)" + "\xC3\xA9" +
                            R"(","masked":false,"scopes":[],"variableName":"Zone_Wide"})";
    const std::string hostFile = folder.Write("host.json", R"({"definitions":[)" + host + R"(],"fileFormat":1})");
    const std::string extFile = folder.Write("ext.json", R"({"definitions":[)" + ext + R"(],"fileFormat":1})");

    const auto run = [&](const std::string& line) {
        const std::string answer = program.Run(line);
        EXPECT_THAT(answer, ::testing::HasSubstr("Completed successfully.")) << line;
        return answer;
    };
    run("script-lang-definition import -f \"" + hostFile + "\"");
    run("ext-prop-definition import -f \"" + extFile + "\"");
    EXPECT_THAT(run("script-lang-definition list-all"),
                ::testing::HasSubstr("Field \"Description\" -> [" + text + "]"));
    EXPECT_THAT(run("ext-prop-definition list-all"), ::testing::HasSubstr("Field \"Description\" -> [" + text + "]"));
    const std::string hostOut = (folder.path / "host-out.json").string();
    const std::string extOut = (folder.path / "ext-out.json").string();
    run("script-lang-definition export -f \"" + hostOut + "\"");
    run("ext-prop-definition export -f \"" + extOut + "\"");
    program.End();

    // The rows hold the characters, not the file's bytes taken one by one.
    EXPECT_EQ(program.check.Query(
                  L"SELECT sl_name, sl_description FROM dbo.vq_script_language WHERE sl_file_extension = 'kf'"),
              (std::vector<Stand::Row>{{L"Kaf\u00e9", wide}}));
    EXPECT_EQ(
        program.check.Query(L"SELECT epd_display_name, epd_desc FROM dbo.vq_ext_prop_def WHERE epd_variable_name = "
                            L"'Zone_Wide'"),
        (std::vector<Stand::Row>{{L"Zon\u00e9", wide}}));
    EXPECT_THAT(ReadBytes(hostOut), ::testing::HasSubstr(host));
    EXPECT_THAT(ReadBytes(extOut), ::testing::HasSubstr(ext));
}

// A transfer file that is not UTF-8 or not JSON, or whose values the
// repository cannot take, is refused whole, naming the file and the place.
TEST(BadInputFileStandProgram, TransferFilesRefusedWithTheirPlace)
{
    const auto transfer = [](const std::string& definitions) {
        return R"({"definitions":[)" + definitions + R"(],"fileFormat":1})";
    };
    const std::string host = R"({"command":"zig","description":"d","fileExtension":"zig","name":"Zag"})";
    const std::string ext =
        R"({"description":"d","displayName":"Area","masked":false,"scopes":[],"variableName":"Area"})";
    const std::string second = "(the definition 2 in the file \"{file}\")";
    std::vector<BadInputCase> cases;
    struct Kind {
        const char* group;
        std::string sound;
        // A text member of the sound definition and its value.
        std::string member;
        std::string value;
    };
    for (const Kind& kind : {Kind{"script-lang-definition", host, "name", "Zag"},
                             Kind{"ext-prop-definition", ext, "variableName", "Area"}}) {
        const std::vector<std::string> command{kind.group, "import", "-f", "{file}"};
        // The file with the member's value in JSON as given.
        const auto with = [&](const std::string& json) {
            return transfer(ReplacedAll(kind.sound, "\"" + kind.member + "\":\"" + kind.value + "\"",
                                        "\"" + kind.member + "\":\"" + json + "\""));
        };
        cases = Joined(
            {cases,
             {{command, "ISO-8859-1", "f.json", with("Caf\xE9"),
               "Line 1 of the file \"{file}\" is not valid UTF-8 (byte offset "},
              {command, "a line break inside a string", "f.json", with("Hf\r\nJoined"),
               "Line 1 of the file \"{file}\" holds a line break inside a string, which JSON writes only as an escape "
               "(byte offset "},
              {command, "a tab inside a string", "f.json", with("a\tb"),
               "Line 1 of the file \"{file}\" holds the control character U+0009 inside a string, which JSON writes "
               "only as an escape (byte offset "},
              {command, "a NUL character", "f.json", with("a\\u0000b"),
               "The value of \"" + kind.member + "\" in the file \"{file}\" holds a NUL character"},
              {command, "another format", "f.json",
               ReplacedAll(with(kind.value), "\"fileFormat\":1", "\"fileFormat\":2"),
               "Unhandled file format: 2 (the member \"fileFormat\" of the file \"{file}\")"},
              {command, "a format with a fraction", "f.json",
               ReplacedAll(with(kind.value), "\"fileFormat\":1", "\"fileFormat\":1.5"),
               "The member \"fileFormat\" of the file \"{file}\" is not a number from -2147483648 to 2147483647 "
               "written without a fraction or an exponent"}}});
    }
    // The first definition sound, the second too long for its column: the
    // first is not written either.
    const std::vector<std::string> hostImport{"script-lang-definition", "import", "-f", "{file}"};
    const std::vector<std::string> extImport{"ext-prop-definition", "import", "-f", "{file}"};
    const std::string longName(65, 'n');
    cases = Joined(
        {cases,
         {{hostImport, "a name too long", "f.json",
           transfer(host + "," + ReplacedAll(host, "\"name\":\"Zag\"", "\"name\":\"" + longName + "\"")),
           "Language Name is too long " + second},
          {hostImport, "a command too long", "f.json",
           transfer(host + "," +
                    ReplacedAll(host, "\"command\":\"zig\"", "\"command\":\"" + std::string(257, 'c') + "\"")),
           "Command is too long " + second},
          {extImport, "a description too long", "f.json",
           transfer(ext + "," +
                    ReplacedAll(ReplacedAll(ext, "\"Area\"", "\"Zone\""), "\"description\":\"d\"",
                                "\"description\":\"" + std::string(4001, 'd') + "\"")),
           "Description is too long " + second},
          {extImport, "a scope twice", "f.json",
           transfer(ext + "," +
                    ReplacedAll(ReplacedAll(ext, "\"Area\"", "\"Zone\""), "\"scopes\":[]", "\"scopes\":[3,3]")),
           "The scope 2 in the definition 2 in the file \"{file}\" repeats the scope id 3"},
          {extImport, "a scope with a fraction", "f.json",
           transfer(ext + "," +
                    ReplacedAll(ReplacedAll(ext, "\"Area\"", "\"Zone\""), "\"scopes\":[]", "\"scopes\":[1.5]")),
           "The scope 1 in the definition 2 in the file \"{file}\" is not a number from -2147483648 to 2147483647 "
           "written without a fraction or an exponent"}}});
    RunBadInputCases(cases);
}

// The text between the first `before` and the next quotation mark.
std::string AttributeAfter(const std::string& text, const std::string& before)
{
    const std::size_t at = text.find(before);
    if (at == std::string::npos)
        throw std::logic_error("No " + before);
    const std::size_t start = at + before.size();
    return text.substr(start, text.find('"', start) - start);
}

// What every other file gives: a value longer than its column is refused
// before the first write, naming the file and where in it, as is every
// refusal of a UI configuration or a validation state file.
TEST(BadInputFileStandProgram, ValuesTooLongAndContentsRefusedNamingTheirFile)
{
    const std::string admin = KEL_DEFINITION_FILES_FOLDER;
    const std::string dtm = RenamedStandardSet("Data Type Mappings/Standard SQL Server to Oracle.xml",
                                               "Standard SQL Server to Oracle", "Long Values Set");
    const std::string dfs =
        RenamedStandardSet("Function Sets/DAX Standard Functions.xml", "Default DAX Functions", "Long Values Set");
    const std::string firstGroup = AttributeAfter(dfs, "<functional_group name=\"");
    const std::string firstFunction = AttributeAfter(dfs, "<function name=\"");
    const auto first = [](const std::string& text, const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string longOutput = first(dtm, "output_data_type=\"", "output_data_type=\"" + std::string(257, 't'));
    const std::string longSyntax = first(dfs, "<syntax>", "<syntax>" + std::string(257, 's'));
    const std::string inFunction = "(the function \"" + firstFunction + "\" of the functional_group \"" + firstGroup +
                                   "\" in the file \"{file}\")";

    const std::vector<std::string> addHost{"script-lang-definition", "add", "-f", "{file}"};
    const std::vector<std::string> uiImport{"ui-config", "import-file", "-f", "{file}"};
    const std::vector<std::string> dtmImport{"dtm", "import", "-f", "{file}", "-d", admin + "/Data Type Mappings"};
    const std::vector<std::string> dtmModify{"dtm", "modify", "-f", "{file}"};
    const std::vector<std::string> dfsImport{"dfs", "import", "-f", "{file}", "-d", admin + "/Function Sets"};
    const std::vector<std::string> dfsModify{"dfs", "modify", "-f", "{file}"};
    const std::vector<std::string> upgrade{"repository", "upgrade", "--input-file", "{file}"};
    const std::string invalid = "The UIConfig has an invalid json.";
    const std::string file = "(the file \"{file}\")";
    const std::vector<BadInputCase> cases{
        {addHost, "a name too long in the second definition", "f.json",
         "{\"Host Script Language Definitions\":[" + HostLanguage + "," +
             ReplacedAll(HostLanguage, "\"Name\":\"Zig\"", "\"Name\":\"" + std::string(65, 'n') + "\"") + "]}",
         "Language Name is too long (the definition 2 in the file \"{file}\")"},
        {uiImport, "a field of another type", "f.json", ReplacedAll(UiConfiguration, "[]", "[7]"),
         invalid + "uiConfigFields contains invalid data. All elements should be json objects " + file},
        {uiImport, "a name too long", "f.json", ReplacedAll(UiConfiguration, "Probe", std::string(65, 'p')),
         "uiConfigName is too long " + file},
        {uiImport, "a description too long", "f.json",
         ReplacedAll(UiConfiguration, R"("uiConfigDescription":"d")",
                     "\"uiConfigDescription\":\"" + std::string(257, 'd') + "\""),
         "uiConfigDescription is too long " + file},
        {dtmImport, "an output data type too long", "f.xml", longOutput,
         "The output_data_type is too long (the data_type_mapping 1 in the file \"{file}\")"},
        {dtmImport, "a description too long", "f.xml",
         first(dtm, "<mapping_set_description>", "<mapping_set_description>" + std::string(4001, 'd')),
         "The mapping_set_description is too long " + file},
        {dtmModify, "an output data type too long", "f.xml", longOutput,
         "The output_data_type is too long (the data_type_mapping 1 in the file \"{file}\")"},
        {dfsImport, "a syntax too long", "f.xml", longSyntax, "The syntax is too long " + inFunction},
        {dfsImport, "a set name too long", "f.xml", ReplacedAll(dfs, "Long Values Set", std::string(129, 'n')),
         "The name of the database function set is too long " + file},
        {dfsModify, "a syntax too long", "f.xml", longSyntax, "The syntax is too long " + inFunction},
        {{"procedure", "import-file", "-f", "{file}"},
         "a name too long",
         std::string(65, 'p') + ".sql",
         "select 1\n",
         "The procedure name is too long (taken from the name of the file \"{file}\")"},
        {{"script", "import-file", "-f", "{file}"},
         "a line too long",
         "s.txt",
         "echo 1\necho " + std::string(4000, 's') + "\n",
         "Line 2 of the file \"{file}\" is longer than the 4000 characters the repository takes in a line"},
        {{"template", "import-file", "-f", "{file}"},
         "a name too long",
         std::string(65, 't') + ".txt",
         "x\n",
         "The template name is too long (taken from the name of the file \"{file}\")"},
        {upgrade, "a result not known", "f.xml", ReplacedAll(ValidateState, "RequiresUpgrade", "Maybe"),
         "XML is malformed. The Result element contains an unrecognised value " + file + "."},
    };
    // Modify's sets are in the repository, so that a modify would write.
    RunBadInputCases(cases, {{dtmImport, dtm}, {dfsImport, dfs}});
}

// Every table's contents as one digest each, the API audit log's left out:
// an update in place shows where a row count would not.
std::vector<Stand::Row> TableDigests(const Stand::OdbcConnection& check)
{
    return check.Query(
        L"SELECT table_name, (xpath('/row/c/text()', query_to_xml('SELECT md5(coalesce(string_agg(t::text, chr(10) "
        L"ORDER BY t::text), '''')) AS c FROM dbo.' || table_name || ' t', false, true, '')))[1]::text FROM "
        L"information_schema.tables WHERE table_schema = 'dbo' AND table_type = 'BASE TABLE' AND table_name <> "
        L"'vq_kel_api_audit_log' ORDER BY table_name");
}

// A number option of an options file holding what its kind cannot take is
// refused naming the file, the option and the value; nothing is stored, not
// even the file's other options.
TEST(BadInputFileStandProgram, OptionsNumbersRefusedWithFileOptionAndValue)
{
    InteractiveStand program;
    const KelCommandTest::BatchFolder& folder = program.folder;
    const Stand::OdbcConnection& check = program.check;
    const auto run = [&](const std::string& line) { return program.Run(line); };
    const std::string exported = (folder.path / "exported.xml").string();
    ASSERT_THAT(run("options export -f \"" + exported + "\""), ::testing::HasSubstr("Completed successfully."));
    const std::string options = ReadBytes(exported);
    const std::vector<Stand::Row> before = TableDigests(check);

    // The file as exported with the current value of the first option
    // whose element holds `attributes` replaced; a second option changed as
    // well, which a partial import would store.
    const auto withText = [&](const std::string& attributes, const std::string& value) {
        std::string text = options;
        const std::size_t at = text.find(attributes);
        const std::size_t start = text.find("<CurrentValue>", at) + std::string("<CurrentValue>").size();
        text.replace(start, text.find("</CurrentValue>", start) - start, value);
        return ReplacedAll(text, "<CurrentValue>Test</CurrentValue>", "<CurrentValue>Production</CurrentValue>");
    };
    const auto withValue = [&](const std::string& type, const std::string& value) {
        return withText("Type=\"" + type + "\" Name=\"", value);
    };
    const std::string unsignedName = AttributeAfter(options, "Type=\"UnsignedInt32\" Name=\"");
    const std::string signedName = AttributeAfter(options, "Type=\"SignedInt32\" Name=\"");
    struct Case {
        std::string type;
        std::string name;
        std::string value;
        std::string range;
    };
    const std::string unsignedRange = "0 to 4294967295";
    const std::string signedRange = "-2147483648 to 2147483647";
    int number = 0;
    for (const Case& c : {Case{"UnsignedInt32", unsignedName, "-1", unsignedRange},
                          Case{"UnsignedInt32", unsignedName, "many", unsignedRange},
                          Case{"UnsignedInt32", unsignedName, "12abc", unsignedRange},
                          Case{"SignedInt32", signedName, "-7 days", signedRange},
                          Case{"UnsignedInt32", unsignedName, "4294967296", unsignedRange},
                          Case{"SignedInt32", signedName, "2147483648", signedRange},
                          Case{"SignedInt32", signedName, "-", signedRange}}) {
        SCOPED_TRACE(c.type + " " + c.value);
        const std::string file =
            folder.Write("options" + std::to_string(++number) + ".xml", withValue(c.type, c.value));
        const std::string answer = run("options import -f \"" + file + "\"");
        EXPECT_THAT(answer,
                    ::testing::HasSubstr("An error occurred. The value \"" + c.value + "\" of the option \"" + c.name +
                                         "\" in the file \"" + file + "\" is not a number from " + c.range));
        EXPECT_THAT(answer, ::testing::Not(::testing::HasSubstr("Completed successfully.")));
    }
    // Texts longer than the repository takes: one its option's own limit
    // refuses as the file is read, one that only overflows the settings it
    // joins, refused as they are saved, the save then undone.
    const std::string endOfStatement = folder.Write(
        "end-of-statement.xml", withText("Name=\"&quot;End Of Statement&quot; Indicator\"", std::string(4001, 'e')));
    EXPECT_THAT(run("options import -f \"" + endOfStatement + "\""),
                ::testing::HasSubstr("An error occurred. The option \"\"End Of Statement\" Indicator\" in the file \"" +
                                     endOfStatement +
                                     "\": String length is outside of the acceptable range. Maximum is 4000."));
    const std::string iconName = AttributeAfter(options, "_Icon Type=\"WideString\" Name=\"");
    const std::string icon = folder.Write("icon.xml", withText("Name=\"" + iconName + "\"", std::string(4000, 'i')));
    EXPECT_THAT(run("options import -f \"" + icon + "\""),
                ::testing::HasSubstr("An error occurred. The settings of the object type \"" +
                                     iconName.substr(0, iconName.size() - std::string(" Icon").size()) +
                                     "\" come to more than the 4000 characters the repository takes (the file \"" +
                                     icon + "\")"));
    program.End();
    EXPECT_EQ(TableDigests(check), before);
}

}  // namespace
}  // namespace Orvalin::KelCli
