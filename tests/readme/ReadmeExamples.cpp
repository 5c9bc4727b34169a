#include "tests/readme/ReadmeExamples.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "KelCli/tests/program/ProgramRunner.h"

namespace KelTest {

namespace {

namespace fs = std::filesystem;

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
    fence = line.substr(i, j - i);
    info = Trim(line.substr(j));
    return true;
}

bool ClosesFence(const std::string& line, const std::string& fence)
{
    const std::string trimmed = Trim(line);
    return trimmed.size() >= fence.size() && trimmed.find_first_not_of(fence[0]) == std::string::npos;
}

// "stand", "stand empty", "skip" or "" for the comment "<!-- example: NAME -->".
std::string Marker(const std::string& line)
{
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
        example.stand = marker == "stand" || marker == "stand empty";
        example.emptyDatabase = marker == "stand empty";
        if (!marker.empty() && !example.stand && marker != "skip") {
            example.errors.push_back("unknown marker \"" + marker + "\" before the block");
        }
        bool closed = false;
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::string& line = lines[j];
            if (ClosesFence(line, fence)) {
                closed = true;
                break;
            }
            if (info != "console") {
                continue;
            }
            if (line.rfind("$ ", 0) == 0) {
                ReadmeCommand command;
                command.line = static_cast<int>(j + 1);
                command.command = line.substr(2);
                while (!command.command.empty() && command.command.back() == '\\' && j + 1 < lines.size() &&
                       !ClosesFence(lines[j + 1], fence)) {
                    command.command += "\n" + lines[++j];
                }
                command.exitCode = ExitCodeComment(command.command);
                example.commands.push_back(command);
            } else if (const std::string expected = Normalised(line); !example.commands.empty()) {
                example.commands.back().expected.push_back(expected);
            } else if (!expected.empty()) {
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
        if (info == "console" && marker != "skip") {
            if (example.commands.empty()) {
                example.errors.push_back("the block has no command");
            }
            examples.push_back(example);
        }
        i = j;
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
    if (line.size() < parts.front().size() + parts.back().size() || line.rfind(parts.front(), 0) != 0 ||
        line.compare(line.size() - parts.back().size(), parts.back().size(), parts.back()) != 0) {
        return false;
    }
    std::size_t at = parts.front().size();
    const std::size_t end = line.size() - parts.back().size();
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
    const bool progressShown = std::any_of(expected.begin(), expected.end(),
                                           [&](const std::string& line) { return line.rfind(TimedProgress, 0) == 0; });
    std::vector<std::string> lines;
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
    reach[0] = true;
    for (const std::string& want : expected) {
        std::vector<bool> next(lines.size() + 1, false);
        for (std::size_t k = 0; k <= lines.size(); ++k) {
            if (want == AnyText) {
                next[k] = reach[k] || (k > 0 && next[k - 1]);
            } else if (k > 0 && reach[k - 1] && LineMatches(want, lines[k - 1])) {
                next[k] = true;
            }
        }
        reach = std::move(next);
    }
    return reach[lines.size()];
}

std::vector<std::string> RunReadmeExample(const ReadmeExample& example, const ExampleRun& run)
{
    std::vector<std::string> problems = example.errors;
    if (!problems.empty()) {
        return problems;
    }
    // `KelCli` on the PATH: a folder that holds only a link to the program.
    const fs::path work = run.workingFolder;
    const fs::path path = work / ".path";
    fs::create_directories(path);
    fs::remove(path / "KelCli");
    fs::create_symlink(run.program, path / "KelCli");

    for (const ReadmeCommand& command : example.commands) {
        ProgramRun program;
        program.program = "/bin/bash";
        // The folder is one of ours (no quote in it); the command is the
        // README's text, run as a user would type it.
        program.arguments = {"-c", "cd '" + work.string() + "' || exit 125\n" + command.command};
        for (const auto& [name, value] : run.environment) {
            program.environment[name] = value;
        }
        const char* inherited = std::getenv("PATH");
        program.environment["PATH"] = path.string() + ":" + (inherited ? inherited : "/usr/bin:/bin");
        program.timeoutMs = run.timeoutMs;
        const ProgramResult result = RunProgram(program);

        const std::string where = "line " + std::to_string(command.line) + " `" + command.command + "`";
        const std::string output = result.out + result.err;
        if (result.timedOut) {
            problems.push_back(where + ": did not end within " + std::to_string(run.timeoutMs / 1000) + " s");
            break;
        }
        if (!result.exited || result.exitCode != command.exitCode) {
            problems.push_back(where + ": exit code " +
                               (result.exited ? std::to_string(result.exitCode) : std::string("(killed)")) +
                               ", expected " + std::to_string(command.exitCode) + "; it wrote:\n" + output);
            continue;
        }
        if (!OutputMatches(command.expected, output)) {
            std::string text = where + ": it did not write what the example shows:\n";
            for (const auto& line : command.expected) {
                text += "  " + line + "\n";
            }
            problems.push_back(text + "it wrote:\n" + output);
        }
    }
    return problems;
}

}  // namespace KelTest
