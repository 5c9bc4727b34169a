#pragma once
// A metadata repository for program tests: a data source served by the test
// stand's recording driver, which reports itself as SQL Server and answers
// the connect-time query from a script, with no database behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "KelCli/tests/program/ProgramRunner.h"

namespace KelCommandTest {

struct BatchFolder {
    BatchFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("kel-cmd-batch-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~BatchFolder() { std::filesystem::remove_all(path); }
    BatchFolder(const BatchFolder&) = delete;
    BatchFolder& operator=(const BatchFolder&) = delete;
    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream((path / name), std::ios::binary) << content;
        return (path / name).string();
    }
    std::filesystem::path path;
};

// The data source is named KelBatchRepository; any user name and password.
class RecordedRepository {
public:
    RecordedRepository()
    {
        const std::string driver = KelTest::BuildUnderTest() + "/lib/libKelStandRecorderOdbc.so";
        EXPECT_TRUE(std::filesystem::exists(driver)) << "the stand's recording driver is part of the build: " << driver;
        m_folder.Write("odbcinst.ini", "[KelStandRecorder]\nDriver = " + driver + "\n\n");
        m_folder.Write("odbc.ini",
                       "[KelBatchRepository]\nDriver = KelStandRecorder\nKelDialect = SqlServer\n"
                       "KelDbmsName = Microsoft SQL Server\nKelDbmsVersion = 15.00.2000\n"
                       "KelScript = " +
                           (m_folder.path / "answers").string() +
                           "\n"
                           "KelLog = " +
                           (m_folder.path / "statements").string() + "\n\n");
        m_folder.Write("answers",
                       "when\tcontains\tSERVERPROPERTY\n"
                       "column\tv\tvarchar\ncolumn\te\tinteger\ncolumn\ted\tvarchar\n"
                       "row\t15.0.2000.5\t3\tEnterprise Edition\n"
                       "when\tany\nnodata\n");
    }

    // A batch file on this repository with the given lines and common options.
    std::string BatchFile(const std::vector<std::string>& lines, const std::string& commonOptions = "{}",
                          const std::string& name = "batch.json") const
    {
        std::string commands;
        for (const auto& line : lines) {
            commands += (commands.empty() ? "\"" : ",\"") + line + "\"";
        }
        return m_folder.Write(name,
                              "{\"Metadata Repository\": {\"meta-dsn\": \"KelBatchRepository\", \"meta-dsn-arch\": "
                              "\"64\", \"meta-user-name\": \"kel\", \"meta-password\": \"secret\"},\r\n"
                              "\"Common Options\": " +
                                  commonOptions + ",\r\n\"Commands\": [" + commands + "]}\r\n");
    }

    std::string Write(const std::string& name, const std::string& content) const
    {
        return m_folder.Write(name, content);
    }

    const std::filesystem::path& Folder() const { return m_folder.path; }

    std::map<std::string, std::string> Environment() const
    {
        return {{"ODBCSYSINI", m_folder.path.string()}, {"ODBCINI", (m_folder.path / "odbc.ini").string()}};
    }

    // Runs the file with standard input left open: input that ends asks a
    // running command to stop, which a batch must not see here.
    KelTest::ProgramResult Execute(const std::string& file, const std::vector<std::string>& options = {}) const
    {
        KelTest::ProgramRun run;
        run.arguments = {"batch", "execute", "-f", file};
        run.arguments.insert(run.arguments.end(), options.begin(), options.end());
        for (const auto& [name, value] : Environment()) {
            run.environment[name] = value;
        }
        run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        auto result = KelTest::RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
        return result;
    }

private:
    BatchFolder m_folder;
};

}  // namespace KelCommandTest
