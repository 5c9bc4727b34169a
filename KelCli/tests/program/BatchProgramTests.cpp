// Batch files through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ProgramRunner.h"

using KelTest::ProgramRun;
using KelTest::RunProgram;
namespace fs = std::filesystem;

namespace {

struct BatchFolder {
    BatchFolder()
    {
        std::random_device random;
        path = fs::temp_directory_path() / ("kel-cmd-batch-" + std::to_string(random()));
        fs::create_directories(path);
    }
    ~BatchFolder() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream((path / name), std::ios::binary) << content;
        return (path / name).string();
    }
    fs::path path;
};

KelTest::ProgramResult RunBatch(std::vector<std::string> arguments)
{
    ProgramRun run;
    run.arguments = std::move(arguments);
    auto result = RunProgram(run);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
    return result;
}

}  // namespace

TEST(BatchProgram, GeneratedExampleFileIsValidJsonOnOneLine)
{
    BatchFolder folder;
    const std::string file = (folder.path / "example batch.json").string();
    const auto result = RunBatch({"batch", "generate-file", "-f", file});
    EXPECT_EQ(result.out, "Completed successfully.\nCreated the file \"" + file + "\"\n");
    std::ifstream stream(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("{\"Commands\":[\"ext-prop-definition list-all\""), 0u);
    EXPECT_EQ(content.find('\n'), content.size() - 1);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");

    const auto folderResult = RunBatch({"batch", "generate-file", "-f", folder.path.string()});
    EXPECT_EQ(folderResult.out,
              "A non-file object already exists in the file system named \"" + folder.path.string() + "\"");
}

TEST(BatchProgram, UnusableFilesRunNoLine)
{
    BatchFolder folder;
    const std::string missing = (folder.path / "none.json").string();
    struct Case {
        std::string file;
        std::string text;
    };
    const std::vector<Case> cases{
        {missing, "No file exists named \"" + missing + "\""},
        {folder.Write("text.json", "connection list-all\n"), ""},
        {folder.Write("types.json", "{\"Metadata Repository\": {\"meta-dsn\": 1}, \"Commands\": [\"--version\"]}"),
         "not a string"},
        {folder.Write("nodsn.json",
                      "{\"Metadata Repository\": {\"meta-dsn\": \"KelNoSuchDsn\", \"meta-dsn-arch\": \"64\"}, "
                      "\"Commands\": [\"version\"]}"),
         "KelNoSuchDsn"},
    };
    for (const auto& c : cases) {
        const auto result = RunBatch({"batch", "execute", "-f", c.file});
        EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Versions"), std::string::npos) << "a line ran: " << result.out;
        EXPECT_EQ(result.out.find("Finished executing the file"), std::string::npos);
    }
}
