// The "object" commands of the real program refuse a command line without
// the object's name before they connect to the repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/ProgramRunner.h"

namespace {

// Judges whether a connection was made by the text in the recorded repository's statements file,
// read afresh after each run. The two verbs run first without a name, while that file must still
// be empty. The run with a name comes last: it puts a connect in the file, which also proves that
// the earlier empty reads meant something.
TEST(ObjectProgram, AMissingNameIsRefusedBeforeAnyConnection)
{
    KelCommandTest::RecordedRepository repository;
    // The empty probe file is written only for its path, whose folder also holds the statements
    // file.
    const std::filesystem::path statements =
        std::filesystem::path(repository.Write("probe", "")).parent_path() / "statements";
    const auto run = [&](std::vector<std::string> arguments) {
        KelTest::ProgramRun program;
        program.arguments = std::move(arguments);
        // A full login goes with each run, so only the missing name can stop the connection.
        for (const char* option : {"--meta-dsn", "KelBatchRepository", "--meta-dsn-arch", "64", "--meta-user-name",
                                   "kel", "--meta-password", "secret"})
            program.arguments.emplace_back(option);
        for (const auto& [name, value] : repository.Environment())
            program.environment[name] = value;
        const auto result = KelTest::RunProgram(program);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
        return result.out;
    };
    const auto logged = [&] {
        // A file that does not exist reads as empty text too.
        std::ifstream file(statements);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };

    for (const char* verb : {"exists", "show"}) {
        SCOPED_TRACE(verb);
        const std::string out = run({"object", verb});
        EXPECT_NE(out.find("the option '--name' is required but missing"), std::string::npos) << out;
        EXPECT_EQ(logged(), "") << "no connection was made";
    }
    // With the name the command does connect.
    run({"object", "exists", "--name", "x"});
    EXPECT_NE(logged().find("connect"), std::string::npos) << logged();
}

}  // namespace
