// A command interpreter for the batch files of a native load, for tests: set
// "ComSpec" to this program and it runs `-c <line>`, where the line names a
// batch file (as a path, or as ". '<path>'"). It knows the part of the batch
// language those files use:
//
//   @echo off                      (nothing)
//   echo <text>                    <text> and CR LF to standard output,
//   echo <text> > file | >> file | > NUL
//   cd <folder>
//   exit                           ends with the last exit code
//   %NAME%, %errorlevel%           expanded from the environment / last code
//   ( echo a && echo b ) | program ...   the echoes piped into the program
//   program args [> file | >> file] [2>&1]   run from PATH
//
// Each command is logged as written, before expansion, one line each, to
// the file KEL_BATCH_LOG names (else "batch-commands.log" beside the batch).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

int g_errorLevel = 0;

std::string Trim(const std::string& text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::string Expand(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, close - i - 1);
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "errorlevel")
            out += std::to_string(g_errorLevel);
        else if (const char* value = std::getenv(name.c_str()))
            out += value;
        i = close;
    }
    return out;
}

// A command with its redirections taken out.
struct Redirected {
    std::string command;  // as written between the redirections, spacing kept
    std::string target;   // empty: standard output
    bool append = false;
    bool errorsToOutput = false;
};

Redirected SplitRedirections(const std::string& text)
{
    Redirected result;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        if (quoted || c != '>') {
            result.command += c;
            continue;
        }
        if (!result.command.empty() && result.command.back() == '2' && text.compare(i + 1, 2, "&1") == 0) {
            result.command.pop_back();
            result.errorsToOutput = true;
            i += 2;
            continue;
        }
        result.append = i + 1 < text.size() && text[i + 1] == '>';
        if (result.append)
            ++i;
        std::size_t start = i + 1;
        while (start < text.size() && text[start] == ' ')
            ++start;
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ')
            ++end;
        result.target = text.substr(start, end - start);
        i = end - 1;
    }
    return result;
}

// The output of a command: standard output, a file, or nowhere.
int OpenTarget(const Redirected& redirected)
{
    if (redirected.target.empty())
        return dup(STDOUT_FILENO);
    if (redirected.target == "NUL" || redirected.target == "nul")
        return open("/dev/null", O_WRONLY);
    return open(redirected.target.c_str(), O_WRONLY | O_CREAT | (redirected.append ? O_APPEND : O_TRUNC), 0600);
}

void Write(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Runs the program of the words with its standard input from the text
// (when given) and its output to the redirection's target.
int RunProgram(const std::vector<std::string>& words, const Redirected& redirected, const std::string* input)
{
    if (words.empty())
        return 0;
    int inputPipe[2] = {-1, -1};
    if (input && pipe(inputPipe) != 0)
        return 9009;
    const int output = OpenTarget(redirected);
    if (output < 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, inputPipe[1]);
    }
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (redirected.errorsToOutput)
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output);
    if (input) {
        close(inputPipe[0]);
        if (spawned == 0)
            Write(inputPipe[1], *input);
        close(inputPipe[1]);
    }
    if (spawned != 0) {
        std::cerr << "'" << words[0] << "' is not recognized as an internal or external command\n";
        return 9009;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The text of "echo ..." without the word and its one blank.
std::string EchoText(const std::string& command)
{
    const std::string text = command.substr(4);
    return text.empty() ? text : text.substr(1);
}

bool IsEcho(const std::string& command)
{
    return command.size() >= 4 && (command.compare(0, 4, "echo") == 0 || command.compare(0, 4, "ECHO") == 0) &&
           (command.size() == 4 || command[4] == ' ');
}

// Runs one line; false when it ends the batch.
bool RunLine(const std::string& written)
{
    const std::string line = Expand(written);
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '@')
        return true;
    if (trimmed == "exit" || trimmed.rfind("exit ", 0) == 0)
        return false;
    if (trimmed.rfind("cd ", 0) == 0) {
        g_errorLevel = chdir(Trim(trimmed.substr(3)).c_str()) == 0 ? 0 : 1;
        return true;
    }
    // ( echo a && echo b ) | program ...
    if (trimmed[0] == '(') {
        const std::size_t close = trimmed.find(')');
        const std::size_t bar = trimmed.find('|', close == std::string::npos ? 0 : close);
        if (close != std::string::npos && bar != std::string::npos) {
            std::string input;
            std::string inner = trimmed.substr(1, close - 1);
            std::size_t start = 0;
            while (start <= inner.size()) {
                const std::size_t and_ = inner.find("&&", start);
                std::string part = inner.substr(start, and_ == std::string::npos ? std::string::npos : and_ - start);
                while (!part.empty() && part.front() == ' ')
                    part.erase(0, 1);
                if (IsEcho(part))
                    input += EchoText(part) + "\r\n";
                if (and_ == std::string::npos)
                    break;
                start = and_ + 2;
            }
            const Redirected redirected = SplitRedirections(trimmed.substr(bar + 1));
            g_errorLevel = RunProgram(Words(redirected.command), redirected, &input);
            return true;
        }
    }
    const Redirected redirected = SplitRedirections(trimmed);
    if (IsEcho(redirected.command)) {
        const int output = OpenTarget(redirected);
        if (output < 0) {
            g_errorLevel = 1;
            return true;
        }
        Write(output, EchoText(redirected.command) + "\r\n");
        close(output);
        g_errorLevel = 0;
        return true;
    }
    g_errorLevel = RunProgram(Words(redirected.command), redirected, nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "-c") {
        std::cerr << "usage: " << argv[0] << " -c <batch file>\n";
        return 2;
    }
    std::string path = Trim(argv[2]);
    if (path.rfind(". '", 0) == 0 && path.size() > 3 && path.back() == '\'') {
        path = path.substr(3, path.size() - 4);
        for (std::size_t at = path.find("'\\''"); at != std::string::npos; at = path.find("'\\''", at + 1))
            path.replace(at, 4, "'");
    }
    std::ifstream batch(path, std::ios::binary);
    if (!batch) {
        std::cerr << "The batch file '" << path << "' cannot be found.\n";
        return 1;
    }
    const char* logName = std::getenv("KEL_BATCH_LOG");
    const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    std::ofstream log(logName && *logName ? std::string(logName) : folder + "/batch-commands.log", std::ios::app);
    std::string line;
    while (std::getline(batch, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        log << line << '\n';
        log.flush();
        if (!RunLine(line))
            break;
    }
    return g_errorLevel;
}
