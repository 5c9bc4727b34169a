#pragma once
// The examples of a Markdown file, as the README writes them, and running
// them with the real program.
//
// An example is a fenced code block whose info string is `console`:
//
//   ```console
//   $ KelCli --version
//   Field "Product Name" -> [KEL]
//   ...
//   Completed successfully.
//   $ KEL_API_OUTPUT_MODE=json KelCli --version
//   Content-Type: application/json
//   ```
//
// A line that starts with "$ " is a command. The commands of a file run in
// the order the file gives them, every block's after the block before, in
// one bash of their own, as a reader who types them into one shell would run
// them: what a command leaves (a file in the working folder, a variable set
// or exported, a folder changed into) stays for the commands after it, in
// the later blocks too, and nothing is set up between them. The shell starts
// in the working folder with `KelCli` on the PATH; each command reads
// nothing (its standard input is /dev/null). A command line that ends with
// "\" goes on on the next line. The lines after a command, up to the next
// command or the end of the block, are its output: what the command wrote
// (standard output and standard error together), line by line, all of it and
// nothing else, each line compared with its leading and trailing blanks
// removed and every run of blanks inside read as one space, and the empty
// lines at the end of either left out. Only markers stand for what varies: a
// line "..." for any number of lines, "..." within a line for any text (a
// build stamp, a time, a user name). Every command must end with exit code 0,
// unless its line ends with a comment "# exit N"; a command must not end the
// shell (`exit`), which would end a reader's too.
//
// The HTML comment "<!-- example: skip -->" on the last non-empty line before
// a block leaves the block out (an example that needs a real repository
// server, say); any other such comment is an error, since it would set up
// what a reader cannot see.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Patience.h"

namespace KelTest {

struct ReadmeCommand {
    int line = 0;  // 1-based line of the "$ " in the file
    std::string command;
    std::vector<std::string> expected;
    int exitCode = 0;
};

struct ReadmeExample {
    int line = 0;  // 1-based line of the opening fence
    std::vector<ReadmeCommand> commands;
    // What is wrong with the block as written (output before its first
    // command, a block left open); the example fails with these.
    std::vector<std::string> errors;
};

// The examples of a Markdown text, skipped ones left out.
std::vector<ReadmeExample> ParseReadmeExamples(const std::string& markdown);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string ReadTextFile(const std::string& path);

// Whether the output is what the expected lines (with their markers) show.
bool OutputMatches(std::vector<std::string> expected, const std::string& output);

struct ExampleRun {
    std::string program;  // what `KelCli` runs
    std::string workingFolder;
    // Changes to the inherited environment of the shell: a value of
    // std::nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> environment;
    int timeoutMs = PatienceMs;  // for each command
};

// Runs the commands of the examples in order in one shell; the problems
// found, empty when every command ended as expected and wrote what it
// should. An example written wrongly fails with its errors before anything
// runs; a command that does not end within the time, or ends the shell, ends
// the run.
std::vector<std::string> RunReadmeExamples(const std::vector<ReadmeExample>& examples, const ExampleRun& run);

}  // namespace KelTest
