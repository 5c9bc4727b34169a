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
// A line that starts with "$ " is a command, run by bash in a working folder
// of the block's own (so a command may use the files an earlier command of
// the block made), with `KelCli` on the PATH. A command line that ends with
// "\" goes on on the next line. The lines after a command, up to the next
// command or the end of the block, are its output: what the command wrote
// (standard output and standard error together), line by line, all of it and
// nothing else, each line compared with its leading and trailing blanks
// removed and every run of blanks inside read as one space, and the empty
// lines at the end of either left out. Only markers stand for what varies: a
// line "..." for any number of lines, "..." within a line for any text (a
// build stamp, a time, a user name). Every command must end with exit code 0,
// unless its line ends with a comment "# exit N".
//
// An HTML comment on the last non-empty line before the block changes how it
// runs:
//   <!-- example: stand -->  with the test stand's data sources (see
//                            tests/stand/README.md): their names work as
//                            DSNs, the login is in $KEL_STAND_USER and
//                            $KEL_STAND_PASSWORD, and the block has a fresh
//                            repository database of its own;
//   <!-- example: stand empty -->  the same with an empty database of its
//                            own, in which the block makes its repository
//                            (`KelCli repository create`);
//   <!-- example: skip -->   not run (an example that needs a real
//                            repository server, say).
#include <map>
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
    bool stand = false;
    bool emptyDatabase = false;  // a stand example on a database without a repository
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
    std::map<std::string, std::string> environment;  // added for every command
    int timeoutMs = PatienceMs;
};

// Runs the commands of an example in order; the problems found, empty when
// every command ended as expected and wrote what it should.
std::vector<std::string> RunReadmeExample(const ReadmeExample& example, const ExampleRun& run);

}  // namespace KelTest
