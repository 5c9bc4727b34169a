/*
 * Turns a Markdown text into commands with the output they must write, runs them in one bash and
 * reports each difference as a text. Parsing walks the lines once and records mistakes in the
 * example instead of throwing; a run refuses to start while any example carries one. The runner
 * then hands each command to a single shell object, which works with its bash through two files
 * and two pipes: the command file is written, a line end on one pipe starts it, and the exit code
 * on the other says that the output file can be read. Expected and written lines are compared with
 * their blanks evened out in the same way on both sides.
 */
#include "tests/readme/ReadmeExamples.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "KelCli/tests/program/ProgramRunner.h"

namespace KelTest {

namespace {

namespace fs = std::filesystem;

// A final line end starts no further line: "a\n" gives one line, "a\n\n" two and "" none. One
// carriage return at a line's end is dropped, so both kinds of line ends read alike.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& text)
{
    // The casts matter: isspace is undefined for negative values, which the bytes of non-ASCII
    // text can be where char is signed. A text of blanks alone gives "".
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Trimmed, with every run of blanks inside read as one space.
std::string Normalised(const std::string& text)
{
    // A blank is only remembered, and written as one space when the next other character comes:
    // "\tField   x" becomes "Field x".
    std::string result;
    bool blank = false;
    for (char c : Trim(text)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank) {
            result += ' ';
            blank = false;
        }
        result += c;
    }
    return result;
}

// The fence that opens a block ("```" or "~~~", three or more, up to three
// spaces in), and its info string.
bool IsFence(const std::string& line, std::string& fence, std::string& info)
{
    // At most three spaces are skipped, so with four the next character is still a space and the
    // line is no fence. The two out parameters are set only when the result is true.
    std::size_t i = 0;
    while (i < line.size() && i < 3 && line[i] == ' ') {
        ++i;
    }
    if (i >= line.size() || (line[i] != '`' && line[i] != '~')) {
        return false;
    }
    const char mark = line[i];
    std::size_t j = i;
    while (j < line.size() && line[j] == mark) {
        ++j;
    }
    if (j - i < 3) {
        return false;
    }
    // The marks are kept with their number, since the closing fence must be at least as long.
    fence = line.substr(i, j - i);
    info = Trim(line.substr(j));
    return true;
}

// A block opened with "~~~~" is closed by "~~~~" or "~~~~~", but not by "~~~", by backticks or by
// a line with text after the marks.
bool ClosesFence(const std::string& line, const std::string& fence)
{
    const std::string trimmed = Trim(line);
    return trimmed.size() >= fence.size() && trimmed.find_first_not_of(fence[0]) == std::string::npos;
}

// "skip" (or whatever else NAME is) for the comment "<!-- example: NAME -->";
// "" for any other line.
std::string Marker(const std::string& line)
{
    // Blanks are evened out first, so extra spaces inside the comment do not hide the marker.
    std::string text = Normalised(line);
    const std::string open = "<!-- example:", close = "-->";
    if (text.rfind(open, 0) != 0 || text.size() < open.size() + close.size() ||
        text.compare(text.size() - close.size(), close.size(), close) != 0) {
        return {};
    }
    return Trim(text.substr(open.size(), text.size() - open.size() - close.size()));
}

// The N of a trailing comment "# exit N", or 0.
int ExitCodeComment(const std::string& command)
{
    // The last '#' counts, and only at the start or after a blank, much as bash sees a comment:
    // "echo a#b" has none. "false # exit 1" gives 1, while "# exit 1 now" gives 0, because
    // something follows the number.
    const auto hash = command.rfind('#');
    if (hash == std::string::npos || (hash > 0 && command[hash - 1] != ' ' && command[hash - 1] != '\t')) {
        return 0;
    }
    std::istringstream in(command.substr(hash + 1));
    std::string word;
    int code = 0;
    std::string rest;
    if (in >> word && word == "exit" && in >> code && !(in >> rest)) {
        return code;
    }
    return 0;
}

}  // namespace

std::vector<ReadmeExample> ParseReadmeExamples(const std::string& markdown)
{
    const std::vector<std::string> lines = SplitLines(markdown);
    std::vector<ReadmeExample> examples;
    // The candidate for a marker: the last line with text outside a block. Any later text replaces
    // it, so a marker counts only right before its block.
    std::string lastNonEmpty;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string fence, info;
        if (!IsFence(lines[i], fence, info)) {
            if (!Trim(lines[i]).empty()) {
                lastNonEmpty = lines[i];
            }
            continue;
        }
        const std::string marker = Marker(lastNonEmpty);
        ReadmeExample example;
        example.line = static_cast<int>(i + 1);
        if (!marker.empty() && marker != "skip") {
            example.errors.push_back("unknown marker \"" + marker + "\" before the block");
        }
        bool closed = false;
        // Declared outside the loop because the outer loop goes on from where this one stops.
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::string& line = lines[j];
            if (ClosesFence(line, fence)) {
                closed = true;
                break;
            }
            // Blocks of other kinds are still read to their closing fence; otherwise their
            // content, or that fence itself, would be taken for the start of a new block.
            if (info != "console") {
                continue;
            }
            if (line.rfind("$ ", 0) == 0) {
                ReadmeCommand command;
                command.line = static_cast<int>(j + 1);
                command.command = line.substr(2);
                // Each following line is taken into the command for as long as the last one ends
                // with a backslash, and `++j` uses it up so that it is not read as output too. A
                // closing fence is never taken in, so a backslash on the block's last line cannot
                // swallow the block's end.
                while (!command.command.empty() && command.command.back() == '\\' && j + 1 < lines.size() &&
                       !ClosesFence(lines[j + 1], fence)) {
                    command.command += "\n" + lines[++j];
                }
                command.exitCode = ExitCodeComment(command.command);
                example.commands.push_back(command);
            } else if (const std::string expected = Normalised(line); !example.commands.empty()) {
                // Empty lines are stored as well, since more output may follow them; those left at
                // the end are removed below.
                example.commands.back().expected.push_back(expected);
            } else if (!expected.empty()) {
                // Empty lines before the first command are passed over; only text there is a
                // mistake.
                example.errors.push_back("line " + std::to_string(j + 1) + ": output before the first command");
            }
        }
        for (ReadmeCommand& command : example.commands) {
            while (!command.expected.empty() && command.expected.back().empty()) {
                command.expected.pop_back();
            }
        }
        if (!closed) {
            example.errors.push_back("the block is not closed");
        }
        // Skipped blocks and blocks of another kind are dropped here, along with any errors noted
        // for them.
        if (info == "console" && marker != "skip") {
            if (example.commands.empty()) {
                example.errors.push_back("the block has no command");
            }
            examples.push_back(example);
        }
        // `i` now stands on the closing fence and the loop's own step moves past it, so it cannot
        // open another block. In a block left open, `j` is past the last line and the parsing
        // ends.
        i = j;
        // A marker serves one block only.
        lastNonEmpty.clear();
    }
    return examples;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

constexpr std::string_view AnyText = "...";

// One line against an expected line whose markers stand for any text.
bool LineMatches(const std::string& expected, const std::string& line)
{
    // Cuts the expected line at its markers: `Field "..." -> [...]` gives the parts `Field "`, `"
    // -> [` and `]`. There is one part more than there are markers, so a single part means an
    // exact comparison.
    std::vector<std::string> parts;
    for (std::size_t begin = 0;;) {
        const std::size_t marker = expected.find(AnyText, begin);
        parts.push_back(expected.substr(begin, marker == std::string::npos ? std::string::npos : marker - begin));
        if (marker == std::string::npos) {
            break;
        }
        begin = marker + AnyText.size();
    }
    if (parts.size() == 1) {
        return line == expected;
    }
    // The first part must start the line and the last must end it. The length check keeps the two
    // from sharing characters: "ab...ba" does not match "aba".
    if (line.size() < parts.front().size() + parts.back().size() || line.rfind(parts.front(), 0) != 0 ||
        line.compare(line.size() - parts.back().size(), parts.back().size(), parts.back()) != 0) {
        return false;
    }
    std::size_t at = parts.front().size();
    const std::size_t end = line.size() - parts.back().size();
    // The middle parts must follow in order between those two. Taking the earliest place for each
    // leaves the most room for the rest, so no other place needs trying.
    for (std::size_t k = 1; k + 1 < parts.size(); ++k) {
        at = line.find(parts[k], at);
        if (at == std::string::npos || at + parts[k].size() > end) {
            return false;
        }
        at += parts[k].size();
    }
    return true;
}

}  // namespace

bool OutputMatches(std::vector<std::string> expected, const std::string& output)
{
    while (!expected.empty() && expected.back().empty()) {
        expected.pop_back();
    }
    // A step that runs long writes a timed "Progress:" line: one the example
    // does not show depends on the machine's speed, not on the program.
    constexpr std::string_view TimedProgress = "Progress: ";
    // One shown progress line makes all of the output's progress lines count; with none shown,
    // they are dropped before the comparison.
    const bool progressShown = std::any_of(expected.begin(), expected.end(),
                                           [&](const std::string& line) { return line.rfind(TimedProgress, 0) == 0; });
    std::vector<std::string> lines;
    // Only the output is evened out here. The expected lines must come that way already, as
    // ParseReadmeExamples stores them.
    for (const auto& line : SplitLines(output)) {
        std::string normalised = Normalised(line);
        if (!progressShown && normalised.rfind(TimedProgress, 0) == 0) {
            continue;
        }
        lines.push_back(std::move(normalised));
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    // reach[k]: the expected lines so far stand for the first k output lines.
    std::vector<bool> reach(lines.size() + 1, false);
    // With the expected lines "..." and "B" against the output A, B, reach goes from {1,0,0} to
    // {1,1,1} after the marker and to {0,0,1} after "B", so the output matches.
    reach[0] = true;
    for (const std::string& want : expected) {
        std::vector<bool> next(lines.size() + 1, false);
        for (std::size_t k = 0; k <= lines.size(); ++k) {
            if (want == AnyText) {
                // Either the marker stands for no line, or it takes one line more than it did at k
                // - 1.
                next[k] = reach[k] || (k > 0 && next[k - 1]);
            } else if (k > 0 && reach[k - 1] && LineMatches(want, lines[k - 1])) {
                next[k] = true;
            }
        }
        reach = std::move(next);
    }
    // The whole output must be used up; lines left over are a mismatch.
    return reach[lines.size()];
}

namespace {

// One bash that runs command texts one after the other, as typed into one
// shell. Each text is sourced from a file of the harness's own folder with
// its input from /dev/null and its output into another file; the shell tells
// the exit code of each on a pipe. The shell leads a process group of its
// own, which is ended with it.
class ExampleShell {
public:
    ExampleShell(const ExampleRun& run, const fs::path& harness) : m_harness(harness)
    {
        fs::create_directories(m_harness / "bin");
        // This folder is not emptied between runs, and create_symlink fails where the name already
        // exists.
        fs::remove(m_harness / "bin" / "KelCli");
        fs::create_symlink(run.program, m_harness / "bin" / "KelCli");

        std::map<std::string, std::string> environment = InheritedEnvironment();
        for (const auto& [name, value] : run.environment) {
            if (value) {
                environment[name] = *value;
            } else {
                environment.erase(name);
            }
        }
        const auto inherited = environment.find("PATH");
        // The harness's own folder comes first, so `KelCli` means the program under test even
        // where another is installed. This follows the environment changes above, so a PATH set by
        // them is kept behind it.
        environment["PATH"] = (m_harness / "bin").string() + ":" +
                              (inherited != environment.end() ? inherited->second : std::string("/usr/bin:/bin"));
        std::vector<std::string> environmentTexts = EnvironmentStrings(environment);
        const std::vector<char*> envp = ExecPointers(environmentTexts);

        // The folders are ours, without a quote in them.
        const std::string script = "cd '" + run.workingFolder + "' || exit 125\n" + "while read -r <&3; do . '" +
                                   (m_harness / "command").string() + "' </dev/null >'" +
                                   (m_harness / "output").string() + "' 2>&1 3<&- 4>&-; echo \"$?\" >&4; done\n";
        // For each line read from descriptor 3 the shell sources the command file into itself,
        // which is why variables and folder changes last, and then writes the exit code to
        // descriptor 4. Both are closed for the command, so that it does not take the harness's
        // lines or write a code of its own. The loop ends when descriptor 3 does. The two options
        // keep the user's startup files out.
        std::vector<std::string> arguments = {"/bin/bash", "--noprofile", "--norc", "-c", script};
        const std::vector<char*> argv = ExecPointers(arguments);
        const std::string log = (m_harness / "shell.log").string();

        int commands[2], statuses[2];
        // Close-on-exec matters here: if bash kept the writing end of the command pipe, it would
        // never see that pipe end. The copies dup2 makes on 3 and 4 do not have the flag and so
        // stay open.
        if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(statuses, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // Everything the child needs is built before this, so that between fork and execve it
        // makes only system calls and allocates nothing.
        m_pid = fork();
        if (m_pid < 0) {
            throw std::runtime_error("fork failed");
        }
        if (m_pid == 0) {
            setpgid(0, 0);
            // Copies above the descriptors being set, so that none is
            // overwritten before it is moved into place.
            const int commandCopy = fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
            const int statusCopy = fcntl(statuses[1], F_DUPFD_CLOEXEC, 10);
            const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
            // Takes what the shell itself says, such as a failed change of folder; the commands'
            // output goes to the output file.
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (commandCopy < 0 || statusCopy < 0 || null < 0 || out < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 ||
                dup2(out, 2) < 0 || dup2(commandCopy, 3) < 0 || dup2(statusCopy, 4) < 0) {
                // _exit, unlike exit, skips the handlers and the unwritten stream buffers copied
                // from the test process.
                _exit(126);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // Done in both processes, so that the group exists whichever of them runs first. If the
        // child has already set it, a failure here does no harm.
        setpgid(m_pid, m_pid);
        // The child's ends must be closed here: while this process held the writing end of the
        // status pipe, the end of the shell would never show as end of file.
        close(commands[0]);
        close(statuses[1]);
        m_commands = commands[1];
        m_statuses = statuses[0];
        // Writing to a shell that has ended then fails with an error, which Run reports, instead
        // of killing the test process. The setting holds for the whole process and is not undone.
        signal(SIGPIPE, SIG_IGN);
    }

    ~ExampleShell()
    {
        if (m_commands >= 0) {
            close(m_commands);  // the shell's loop ends
        }
        // The shell's end is seen but its exit status left to take: until it
        // is taken the shell's number, and so its group's, cannot be
        // another's, and the group's kill reaches only what is the shell's.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Zeroed each round, as si_pid stays 0 while the shell still runs. The wait stops on
            // an error, at the shell's end or after ten seconds.
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(m_pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                ended.si_pid == m_pid || std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Whatever the commands left running in the shell's group goes with it.
        kill(-m_pid, SIGKILL);
        int status = 0;
        // Takes the exit status only now, after the kill, which gives the process number free.
        waitpid(m_pid, &status, 0);
        close(m_statuses);
    }

    ExampleShell(const ExampleShell&) = delete;
    ExampleShell& operator=(const ExampleShell&) = delete;

    // The exit code and the output mean something only with Ended; the other two outcomes leave
    // them at 0 and empty.
    struct Outcome {
        enum { Ended, TimedOut, ShellEnded } how = Ended;
        int exitCode = 0;
        std::string output;
    };

    Outcome Run(const std::string& command, int timeoutMs)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the line end below lets the shell read it.
        std::ofstream(m_harness / "command", std::ios::binary | std::ios::trunc) << command << "\n";
        Outcome outcome;
        if (write(m_commands, "\n", 1) != 1) {
            outcome.how = Outcome::ShellEnded;
            return outcome;
        }
        std::string status;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The code comes as text, "12\n" for 12, and is read byte by byte up to its line end. The
        // deadline covers the whole command, not each read.
        while (status.empty() || status.back() != '\n') {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) {
                outcome.how = Outcome::TimedOut;
                // Ends the command together with the shell, so no further command can run in this
                // object.
                kill(-m_pid, SIGKILL);
                return outcome;
            }
            pollfd fd{m_statuses, POLLIN, 0};
            // Waits at most 100 ms at a time; on a timeout or an interrupted call the loop looks
            // at the deadline again.
            if (poll(&fd, 1, static_cast<int>(std::min<long long>(left, 100))) <= 0) {
                continue;
            }
            char c = 0;
            const ssize_t n = read(m_statuses, &c, 1);
            // End of file means that the shell is gone, as after `exit`.
            if (n == 0 || (n < 0 && errno != EINTR)) {
                outcome.how = Outcome::ShellEnded;
                return outcome;
            }
            if (n == 1) {
                status += c;
            }
        }
        outcome.exitCode = std::atoi(status.c_str());
        // Read only once the code has arrived: the shell writes it after the command has ended.
        outcome.output = ReadTextFile((m_harness / "output").string());
        return outcome;
    }

private:
    fs::path m_harness;
    pid_t m_pid = -1;
    int m_commands = -1;
    int m_statuses = -1;
};

}  // namespace

std::vector<std::string> RunReadmeExamples(const std::vector<ReadmeExample>& examples, const ExampleRun& run)
{
    std::vector<std::string> problems;
    // The errors of all the examples are gathered first, so one mistake late in the file keeps
    // even the first command from running.
    for (const ReadmeExample& example : examples) {
        for (const std::string& error : example.errors) {
            problems.push_back("the block at line " + std::to_string(example.line) + ": " + error);
        }
    }
    if (!problems.empty()) {
        return problems;
    }
    const fs::path work = run.workingFolder;
    // The harness's files lie beside the working folder, "sample-shell" next to "sample", where a
    // command that lists its folder does not see them. The working folder must be given without a
    // slash at its end, or its file name would be empty.
    ExampleShell shell(run, work.parent_path() / (work.filename().string() + "-shell"));
    for (const ReadmeExample& example : examples) {
        for (const ReadmeCommand& command : example.commands) {
            const ExampleShell::Outcome outcome = shell.Run(command.command, run.timeoutMs);
            const std::string where = "line " + std::to_string(command.line) + " `" + command.command + "`";
            if (outcome.how == ExampleShell::Outcome::TimedOut) {
                // Whole seconds, rounded down: 1500 ms reads as 1 s.
                problems.push_back(where + ": did not end within " + std::to_string(run.timeoutMs / 1000) + " s");
                return problems;
            }
            if (outcome.how == ExampleShell::Outcome::ShellEnded) {
                problems.push_back(where + ": ended the shell; the commands after it did not run");
                return problems;
            }
            if (outcome.exitCode != command.exitCode) {
                problems.push_back(where + ": exit code " + std::to_string(outcome.exitCode) + ", expected " +
                                   std::to_string(command.exitCode) + "; it wrote:\n" + outcome.output);
                // A wrong exit code is the one problem reported for this command, with its output
                // shown but not compared. The next command still runs in the same shell.
                continue;
            }
            if (!OutputMatches(command.expected, outcome.output)) {
                std::string text = where + ": it did not write what the example shows:\n";
                for (const auto& line : command.expected) {
                    text += "  " + line + "\n";
                }
                // The expected lines are shown with their blanks evened out, the output just as it
                // was written.
                problems.push_back(text + "it wrote:\n" + outcome.output);
            }
        }
    }
    return problems;
}

}  // namespace KelTest
