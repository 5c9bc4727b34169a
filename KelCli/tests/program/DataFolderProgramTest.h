#pragma once
// A test fixture for runs of the real program that each test gives a program
// data folder of its own: made afresh before the test, removed after it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "KelCli/tests/program/ProgramRunner.h"

namespace KelTest {

class DataFolderProgramTest : public ::testing::Test {
protected:
    // folderPattern: the folder's name below the temporary folder, "%" for
    // each random character.
    explicit DataFolderProgramTest(std::string folderPattern) : m_folderPattern(std::move(folderPattern)) {}

    void SetUp() override
    {
        m_dataFolder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(m_folderPattern);
        boost::filesystem::create_directories(m_dataFolder);
    }
    void TearDown() override { boost::filesystem::remove_all(m_dataFolder); }

    // A run of the arguments with the test's folder as the program data folder.
    ProgramRun RunInDataFolder(std::vector<std::string> arguments) const
    {
        ProgramRun run;
        run.arguments = std::move(arguments);
        run.environment["KEL_PROGRAM_DATA"] = m_dataFolder.string();
        return run;
    }

    boost::filesystem::path m_dataFolder;

private:
    std::string m_folderPattern;
};

}  // namespace KelTest
