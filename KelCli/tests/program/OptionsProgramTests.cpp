// Option sources and bad input, through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "KelCli/tests/program/ProgramRunner.h"

using KelTest::ProgramRun;
using KelTest::RunProgram;
namespace fs = std::filesystem;

namespace {

class ProgramFolder {
public:
    ProgramFolder()
    {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("kel-cmd-program-" + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~ProgramFolder() { fs::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(m_path / name, std::ios::binary) << content;
        return File(name);
    }

private:
    fs::path m_path;
};

}  // namespace

TEST(OptionsProgram, CommandLineWinsOverEnvironmentWhichWinsOverTheIniFile)
{
    ProgramFolder folder;
    const std::string line = folder.File("line.json");
    const std::string environment = folder.File("environment.json");
    const std::string ini = folder.File("ini.json");
    const std::string config = folder.Write("options.ini", "file-name=" + ini + "\n");
    struct Case {
        bool onLine;
        bool inEnvironment;
        bool inIni;
        std::string written;
    };
    const std::vector<Case> cases{
        {true, true, true, line},         {true, false, true, line},         {true, true, false, line},
        {false, true, true, environment}, {false, true, false, environment}, {false, false, true, ini},
    };
    // The second spelling is the one a shell can export.
    for (const char* variable : {"KEL_API_FILE-NAME", "KEL_API_FILE_NAME"}) {
        for (const auto& c : cases) {
            for (const auto& file : {line, environment, ini}) {
                fs::remove(file);
            }
            ProgramRun run;
            run.arguments = {"batch", "generate-file"};
            if (c.onLine) {
                run.arguments.insert(run.arguments.end(), {"--file-name", line});
            }
            if (c.inIni) {
                run.arguments.insert(run.arguments.end(), {"--config-file", config});
            }
            if (c.inEnvironment) {
                run.environment[variable] = environment;
            }
            const auto result = RunProgram(run);
            ASSERT_TRUE(result.exited && result.exitCode == 0);
            EXPECT_EQ(result.out, "Completed successfully.\nCreated the file \"" + c.written + "\"\n");
            for (const auto& file : {line, environment, ini}) {
                EXPECT_EQ(fs::exists(file), file == c.written) << file << " with " << variable;
            }
        }
    }
}

TEST(OptionsProgram, OutputModeComesFromTheSameThreeSources)
{
    ProgramFolder folder;
    const std::string xmlIni = folder.Write("xml.ini", "output-mode=xml\n");
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> environment;
        std::string begins;
    };
    const std::vector<Case> cases{
        {{"--version", "-o", "json", "-c", xmlIni}, "human", "Content-Type: application/json"},
        {{"--version", "-c", xmlIni}, "json", "Content-Type: application/json"},
        {{"--version", "-c", xmlIni}, std::nullopt, "Content-Type: application/xml"},
        {{"--version"}, std::nullopt, "Record Set: \"Versions\""},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.arguments = c.arguments;
        run.environment["KEL_API_OUTPUT-MODE"] = c.environment;
        const auto result = RunProgram(run);
        // The progress begin of the run is written in the run's mode; the
        // command's own batch follows in the command's mode.
        EXPECT_NE(result.out.find(c.begins), std::string::npos) << result.out;
    }
}

TEST(OptionsProgram, BadInputIsReportedWithTheSystemsTextAndExitCodeZero)
{
    ProgramFolder folder;
    const std::string missingIni = folder.File("missing.ini");
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::optional<std::string>> environment;
        std::string text;
    };
    const std::vector<Case> cases{
        {{"--version", "--bogus"}, {}, "unrecognised option '--bogus'"},
        {{"--version", "extra"}, {}, "too many positional options have been specified on the command line"},
        {{"batch", "generate-file"}, {}, "the option '--file-name' is required but missing"},
        {{"batch", "bogus-verb"}, {}, "too many positional options have been specified on the command line"},
        {{"--version", "-c", missingIni}, {}, "The file " + missingIni + " does not exist"},
        {{"--version", "-c", folder.File("")}, {}, "is not a file"},
        {{"--version", "-o", "text"}, {}, "the argument ('text') for option '--output-mode' is invalid"},
        {{"--version", "--log-level", "loud"}, {}, "the argument ('loud') for option '--log-level' is invalid"},
        {{"--version"}, {{"KEL_API_NO-SUCH-OPTION", "1"}}, "unrecognised option 'no-such-option'"},
        {{"--version"}, {{"KEL_API_NO_SUCH_OPTION", "1"}}, "unrecognised option 'no-such-option'"},
        {{"--version", "-e", "true"}, {}, "unrecognised option '-e'"},
        {{"deployment", "show", "--name", "x"}, {}, "unrecognised option '--name'"},
        // An INI file has the limits of the variables: a login is refused
        // where the command takes none.
        {{"--version", "-c", folder.Write("login.ini", "meta-dsn = Sales\n")}, {}, "unrecognised option 'meta-dsn'"},
        // The architecture of a data source to test has no default.
        {{"odbc", "validate-dsn", "--dsn", "Sales"}, {}, "the option '--dsn-arch' is required but missing"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.arguments = c.arguments;
        run.environment = c.environment;
        const auto result = RunProgram(run);
        EXPECT_TRUE(result.exited) << c.text;
        EXPECT_EQ(result.exitCode, 0) << c.text;
        EXPECT_NE(result.out.find(c.text), std::string::npos) << "expected [" << c.text << "] in:\n" << result.out;
    }
}

// A configuration file whose single line is longer than any option's line
// is refused as soon as the read gets past that line's limit, naming the
// file, within about twice the file's size in memory (here far less), never
// read whole and copied as the options are parsed. Shown with 256 MiB, not
// the 2 GiB a user's file might have: the bound is proportional (twice the
// file), and the suite does not spend its time writing gigabytes.
TEST(OptionsProgram, AConfigurationFileOfOneHugeLineIsRefusedAtOnce)
{
    ProgramFolder folder;
    constexpr std::size_t size = std::size_t{256} << 20;
    const std::string file = folder.File("one-line.ini");
    {
        std::ofstream out(file, std::ios::binary);
        out << "output-mode = ";
        const std::string piece(1 << 20, 'h');
        for (std::size_t written = 0; written < size; written += piece.size())
            out << piece;
    }
    ProgramRun run;
    run.arguments = {"--version", "-c", file};
    const auto result = RunProgram(run);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
    EXPECT_NE(
        result.out.find("Line 1 of the file \"" + file + "\" is longer than the 1048576 bytes a line of it may hold"),
        std::string::npos)
        << result.out;
    EXPECT_LT(result.peakResidentKiB, static_cast<long>(2 * size / 1024));
}

// A line of the configuration file may hold 1,048,576 bytes, measured as an
// editor shows it: without its line end, a line feed or a carriage return
// and a line feed, and, for the first line, without the byte-order mark an
// editor may write. A line that is one byte longer is refused, however it
// ends. The file's second line sets the output mode, so that a file taken
// shows in the output.
TEST(OptionsProgram, AConfigurationLineIsMeasuredWithoutItsLineEndOrByteOrderMark)
{
    ProgramFolder folder;
    constexpr std::size_t limit = std::size_t{1} << 20;
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        bool marked;
        std::size_t length;
        std::string end;
        bool taken;
    } cases[] = {
        {false, limit, "\n", true},       {false, limit, "\r\n", true},    {true, limit, "\n", true},
        {true, limit, "\r\n", true},      {false, limit + 1, "\n", false}, {false, limit + 1, "\r\n", false},
        {true, limit + 1, "\r\n", false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.marked ? "marked, " : "") + std::to_string(c.length) + " bytes, " +
                                 (c.end == "\n" ? "LF" : "CR LF");
        SCOPED_TRACE(name);
        // A comment of that length.
        const std::string file = folder.Write("c.ini", (c.marked ? mark : "") + "#" + std::string(c.length - 1, 'c') +
                                                           c.end + "output-mode = json" + c.end);
        ProgramRun run;
        run.arguments = {"--version", "-c", file};
        const auto result = RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        const std::string refused =
            "Line 1 of the file \"" + file + "\" is longer than the 1048576 bytes a line of it may hold";
        EXPECT_EQ(result.out.find(refused) == std::string::npos, c.taken) << result.out;
        EXPECT_EQ(result.out.find("Content-Type: application/json") != std::string::npos, c.taken) << result.out;
    }
}
