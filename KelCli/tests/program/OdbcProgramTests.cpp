// The "odbc" commands of the real program against test-local ODBC
// configuration files (unixODBC with the SQLite and PostgreSQL drivers).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "KelCli/tests/program/ProgramRunner.h"
#include "OdbcClientLib/tests/TestDataSources.h"

using KelTest::ProgramRun;
using KelTest::RunProgram;
using KelTest::WithoutProgress;
using Orvalin::Testing::TestDataSources;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Gives each test a temporary folder of its own, with ODBC configuration files under "odbc" and
// the program's data under "data", and removes it afterwards. Run starts the program with its
// environment pointing into that folder, and LogText then collects the logs those runs left there.
// Tests that need other data sources overwrite or extend the configuration before their first run.
// Since a refused or failed command also exits with code zero here, tests tell success from
// failure by the output text.
class OdbcProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kel-odbc-program-XXXXXX").string();
        // mkdtemp replaces the six X characters in the buffer itself, so the folder's real name is
        // known only after this call and the path is taken from the buffer below.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        TestDataSources::Write(m_folder / "odbc");
    }
    void TearDown() override
    {
        // The overload with an error code does not throw on a file system error, so a folder that
        // cannot be removed does not fail a test that has passed.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    KelTest::ProgramResult Run(std::vector<std::string> arguments)
    {
        ProgramRun run;
        run.arguments = std::move(arguments);
        // unixODBC looks for its system files, the driver list among them, in the ODBCSYSINI
        // folder, and reads the user's data sources from the ODBCINI file. With both set, the
        // machine's own data sources stay out of the expected lists.
        run.environment["ODBCSYSINI"] = (m_folder / "odbc").string();
        run.environment["ODBCINI"] = (m_folder / "odbc" / "user-odbc.ini").string();
        run.environment["KEL_PROGRAM_DATA"] = (m_folder / "data").string();
        auto result = RunProgram(run);
        // This is an EXPECT, so a bad exit is reported but the result still goes back and the
        // test's own checks run. A program that must end otherwise cannot be started through here.
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        return result;
    }

    // Everything the runs wrote into their log files.
    std::string LogText() const
    {
        std::string text;
        // The iterator throws when the folder is missing, so a test calls this only after a run
        // has created it. The logs of all the test's runs are joined, in no set order, so one call
        // at the end covers several runs.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder / "data")) {
            if (entry.is_regular_file() && entry.path().extension() == ".log") {
                std::ifstream file(entry.path());
                std::stringstream content;
                content << file.rdbuf();
                text += content.str();
            }
        }
        return text;
    }

    std::filesystem::path m_folder;
};

TEST_F(OdbcProgram, ListDsnsOf64BitListsTheDataSourcesWithTheirDrivers)
{
    const auto result = Run({"odbc", "list-dsns", "--dsn-arch", "64"});
    // The whole output is compared, so the order of records, the order of fields and the closing
    // lines are all fixed. A driver name that matches no known type, as with both drivers here,
    // gives -1.
    EXPECT_EQ(WithoutProgress(result.out),
              "Record Set: \"DSNs\"\n"
              "\tRecord: \"DSN\"\n"
              "\t\tField \"DataSourceName\" -> [KelSqlite]\n"
              "\t\tField \"Architecture\" -> [64]\n"
              "\t\tField \"DriverName\" -> [SQLite3 ODBC Driver]\n"
              "\t\tField \"GuessedDbType\" -> [-1]\n"
              "\tRecord: \"DSN\"\n"
              "\t\tField \"DataSourceName\" -> [KelSqliteOther]\n"
              "\t\tField \"Architecture\" -> [64]\n"
              "\t\tField \"DriverName\" -> [SQLite3 ODBC Driver]\n"
              "\t\tField \"GuessedDbType\" -> [-1]\n"
              "\tRecord: \"DSN\"\n"
              "\t\tField \"DataSourceName\" -> [KelPostgresDown]\n"
              "\t\tField \"Architecture\" -> [64]\n"
              "\t\tField \"DriverName\" -> [PostgreSQL Unicode]\n"
              "\t\tField \"GuessedDbType\" -> [-1]\n"
              "Completed successfully.\n"
              "Listing all ODBC DSNs succeeded\n");
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("About to list all ODBC DSNs"));
    EXPECT_THAT(log, HasSubstr("[3] data sources were returned by the ODBC Driver Manager"));
}

TEST_F(OdbcProgram, ListDsnsWithoutArchitectureListsThe32BitSourcesFirst)
{
    // The 32-bit sources come through the shared-memory server program; on
    // this machine both architectures read the same configuration.
    const auto result = Run({"odbc", "list-dsns"});
    // Each entry pairs an architecture with a name. Within a record the name's line comes before
    // the architecture's, so the name is held until the next architecture line completes the pair.
    std::vector<std::string> seen;
    std::istringstream lines(result.out);
    std::string line, name;
    while (std::getline(lines, line)) {
        if (line.rfind("\t\tField \"DataSourceName\" -> [", 0) == 0) {
            // Takes the text between the brackets. For KelSqlite the line has 39 characters with
            // the opening bracket at index 28, so 39 - 28 - 2 = 9 characters are taken and the
            // closing bracket is left out.
            name = line.substr(line.find('[') + 1, line.size() - line.find('[') - 2);
        } else if (line.rfind("\t\tField \"Architecture\" -> [", 0) == 0) {
            seen.push_back(line.substr(line.find('[') + 1, 2) + " " + name);
        }
    }
    // Comparing the full list checks the grouping by architecture and also that each of the three
    // sources appears once per architecture.
    EXPECT_EQ(seen, (std::vector<std::string>{"32 KelSqlite", "32 KelSqliteOther", "32 KelPostgresDown", "64 KelSqlite",
                                              "64 KelSqliteOther", "64 KelPostgresDown"}))
        << result.out;
    EXPECT_THAT(LogText(), HasSubstr("[6] data sources were returned by the ODBC Driver Manager"));
}

TEST_F(OdbcProgram, DriverNamesGiveAGuessedType)
{
    // The driver manager describes a data source by its driver's name; the
    // drivers need not exist to be listed.
    std::ofstream(m_folder / "odbc" / "user-odbc.ini") << "[A]\nDriver=IBM DB2 ODBC DRIVER\n"
                                                       << "[B]\nDriver=IBM Oracle bridge\n"
                                                       << "[C]\nDriver=sql server native client 11.0\n"
                                                       << "[D]\nDriver=Teradata Database ODBC Driver 17.10\n"
                                                       << "[E]\nDriver=MySQLSRV\n"
                                                       << "[F]\nDriver=tdata\n"
                                                       << "[G]\nDriver=SQLite3\n";
    const auto result = Run({"odbc", "list-dsns", "--dsn-arch", "64", "-o", "json"});
    // The cases pin how names are matched. IBM alone does not decide, as the DB2 name gives 3 but
    // the Oracle bridge 5; lower case matches; and a short form such as tdata gives the same 4 as
    // the full Teradata name.
    const std::vector<std::pair<std::string, int>> cases = {{"IBM DB2 ODBC DRIVER", 3},
                                                            {"IBM Oracle bridge", 5},
                                                            {"sql server native client 11.0", 2},
                                                            {"Teradata Database ODBC Driver 17.10", 4},
                                                            {"MySQLSRV", 2},
                                                            {"tdata", 4},
                                                            {"SQLite3", -1}};
    for (const auto& [driver, type] : cases) {
        // Name and type are searched for as one piece of JSON, so the type must stand in the same
        // record as its driver. For tdata the piece ends in "Value":4}.
        const std::string expected = R"({"Name":"DriverName","Value":")" + driver +
                                     R"("},{"Name":"GuessedDbType","Value":)" + std::to_string(type) + "}";
        EXPECT_THAT(result.out, HasSubstr(expected));
    }
}

TEST_F(OdbcProgram, NoDataSourcesGiveAnEmptyRecordSet)
{
    // Opening the file for writing without writing to it cuts it to zero length, which drops the
    // data sources SetUp put there.
    std::ofstream(m_folder / "odbc" / "user-odbc.ini");
    const auto result = Run({"odbc", "list-dsns", "--dsn-arch", "64"});
    EXPECT_THAT(result.out, HasSubstr("Record Set: \"DSNs\"\n"));
    EXPECT_THAT(result.out, Not(HasSubstr("Record: \"DSN\"")));
    EXPECT_THAT(result.out, HasSubstr("Listing all ODBC DSNs succeeded\n"));
}

TEST_F(OdbcProgram, ValidateDsnConnectsToARealDataSource)
{
    const auto result = Run({"odbc", "validate-dsn", "--dsn", TestDataSources::SqliteDsn, "--dsn-arch", "64"});
    EXPECT_EQ(WithoutProgress(result.out),
              "Record Set: \"Connection Result\"\n"
              "\tRecord: \"DSN\"\n"
              "\t\tField \"Connected\" -> [true]\n"
              "Completed successfully.\n"
              "Validating an ODBC DSN succeeded\n");
    EXPECT_THAT(LogText(), HasSubstr("Attempting to login to the DSN named [KelSqlite], architecture 64-bit. No user "
                                     "name was supplied. No password was supplied."));
}

TEST_F(OdbcProgram, ValidateDsnOf32BitGoesThroughTheServerProgram)
{
    auto result = Run({"odbc", "validate-dsn", "--dsn", TestDataSources::SqliteDsn, "--dsn-arch", "32"});
    EXPECT_THAT(result.out, HasSubstr("\t\tField \"Connected\" -> [true]\n"));
    // No user name is passed, so the message shows empty brackets after "as". The driver's own
    // state, 08001, must come back through the server into the program's output.
    result = Run({"odbc", "validate-dsn", "--dsn", TestDataSources::UnreachablePostgresDsn, "--dsn-arch", "32"});
    EXPECT_THAT(result.out, HasSubstr("ReturnCode = -1, Message = Failed to connect to the Data Source "
                                      "[KelPostgresDown] as []\nConnection Error Message: [State=08001"));
    EXPECT_THAT(LogText(), HasSubstr("Attempting to login to the DSN named [KelSqlite], architecture 32-bit."));
}

// Copied without the files it needs beside itself, the program names the
// server it could not start and what the system said, then ends.
TEST_F(OdbcProgram, AProgramCopiedAloneNamesTheServerItLacks)
{
    const std::filesystem::path alone = m_folder / "alone";
    std::filesystem::create_directories(alone);
    std::error_code linked;
    // A hard link saves copying the program, and unlike a symbolic link it has no target path that
    // could lead back to the original folder, where the server may be found. Linking fails across
    // file systems, for example, and then a copy is made.
    std::filesystem::create_hard_link(KelTest::KelCliPath(), alone / "KelCli", linked);
    if (linked) {
        std::filesystem::copy_file(KelTest::KelCliPath(), alone / "KelCli");
    }
    // The run is built by hand because Run sets no program path and expects exit code zero, while
    // this one has to fail.
    ProgramRun run;
    run.program = (alone / "KelCli").string();
    run.arguments = {"odbc", "validate-dsn", "--dsn", TestDataSources::SqliteDsn, "--dsn-arch", "32"};
    run.environment["ODBCSYSINI"] = (m_folder / "odbc").string();
    run.environment["ODBCINI"] = (m_folder / "odbc" / "user-odbc.ini").string();
    run.environment["KEL_PROGRAM_DATA"] = (m_folder / "data").string();
    const auto result = RunProgram(run);
    // Passes for a non-zero exit code as well as for an end that was not a normal exit.
    EXPECT_FALSE(result.exited && result.exitCode == 0);
    EXPECT_THAT(result.err, HasSubstr("An internal error has occurred and this application will exit.\n\n"
                                      "The shared-memory ODBC server " +
                                      (alone / "VqOdbcShmServer32").string() +
                                      " could not be started: No such file or directory\n"))
        << result.out;
    EXPECT_THAT(result.out, Not(HasSubstr("Connected")));
}

TEST_F(OdbcProgram, ValidateDsnFailsWithTheConnectionError)
{
    struct Case {
        std::string dsn;
        std::string diagnostic;
    };
    // The two cases fail at different depths. With IM002 the driver manager itself does not know
    // the name; with 08001 the source is known and its driver could not reach the database.
    for (const Case& c : {Case{"NoSuchDsn",
                               "[State=IM002, NativeError=0, Message=[unixODBC][Driver Manager]Data "
                               "source name not found"},
                          Case{TestDataSources::UnreachablePostgresDsn, "[State=08001"}}) {
        const auto result = Run({"odbc", "validate-dsn", "--dsn", c.dsn, "--dsn-arch", "64", "--user-name", "bob",
                                 "--password", "pa55word"});
        EXPECT_THAT(result.out, HasSubstr("ReturnCode = -1, Message = Failed to connect to the Data Source [" + c.dsn +
                                          "] as [bob]\nConnection Error Message: " + c.diagnostic));
        EXPECT_THAT(result.out, Not(HasSubstr("Connected")));
        // The password differs from every other word in the run, so finding it in the output, or
        // in the log below, can only mean that it was written out.
        EXPECT_THAT(result.out, Not(HasSubstr("pa55word")));
    }
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("Attempting to login to the DSN named [NoSuchDsn], architecture 64-bit with the user "
                               "name [bob]. A password was supplied."));
    EXPECT_THAT(log, Not(HasSubstr("pa55word")));
}

TEST_F(OdbcProgram, DataSourcesNamedOutsideAsciiAreListedAndValidatedOnBothArchitectures)
{
    // Names as an editor writes them into the files: UTF-8, one beyond the
    // Basic Multilingual Plane, a driver named outside ASCII too.
    const std::filesystem::path odbc = m_folder / "odbc";
    // Appending keeps the drivers already registered in this file, whereas the data source file
    // below is replaced whole. The first source refers to the driver added here by its non-ASCII
    // name, so that name must survive the lookup too.
    std::ofstream(odbc / "odbcinst.ini", std::ios::app)
        << "[SQLite3 \u00e9t\u00e9 \u03a9]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(odbc / "user-odbc.ini")
        << "[lake_\u03a9]\nDriver=SQLite3 \u00e9t\u00e9 \u03a9\nDatabase=" << (odbc / "lake.db").string() << "\n"
        << "[clef_\U0001d11e]\nDriver=" << TestDataSources::SqliteDriver << "\nDatabase=" << (odbc / "clef.db").string()
        << "\n";
    // The clef character takes four bytes in UTF-8 and two units in UTF-16, so a conversion that
    // counts one unit per character would damage this name. Both architectures are tried because
    // the 32-bit one also passes names through the server program.
    for (const std::string architecture : {"32", "64"}) {
        const auto listed = Run({"odbc", "list-dsns", "--dsn-arch", architecture});
        EXPECT_THAT(listed.out, HasSubstr("\t\tField \"DataSourceName\" -> [lake_\u03a9]\n"
                                          "\t\tField \"Architecture\" -> [" +
                                          architecture +
                                          "]\n"
                                          "\t\tField \"DriverName\" -> [SQLite3 \u00e9t\u00e9 \u03a9]\n"));
        EXPECT_THAT(listed.out, HasSubstr("\t\tField \"DataSourceName\" -> [clef_\U0001d11e]\n"));
        for (const std::string dsn : {"lake_\u03a9", "clef_\U0001d11e"}) {
            const auto validated = Run({"odbc", "validate-dsn", "--dsn", dsn, "--dsn-arch", architecture});
            EXPECT_THAT(validated.out, HasSubstr("\t\tField \"Connected\" -> [true]\n")) << dsn << validated.out;
        }
    }
    // Each connect opened (and so created) the database its source names.
    EXPECT_TRUE(std::filesystem::exists(odbc / "lake.db"));
    EXPECT_TRUE(std::filesystem::exists(odbc / "clef.db"));
    EXPECT_THAT(LogText(), HasSubstr("Attempting to login to the DSN named [lake_\u03a9], architecture 32-bit."));
}

TEST_F(OdbcProgram, ValidateDsnNeedsItsDataSourceAndArchitecture)
{
    // In turn: no data source, no architecture, and two architectures other than 32 and 64. The
    // list command may go without an architecture, but it must not accept an unknown one.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"odbc", "validate-dsn", "--dsn-arch", "64"},
          std::vector<std::string>{"odbc", "validate-dsn", "--dsn", "KelSqlite"},
          std::vector<std::string>{"odbc", "validate-dsn", "--dsn", "KelSqlite", "--dsn-arch", "16"},
          std::vector<std::string>{"odbc", "list-dsns", "--dsn-arch", "128"}}) {
        const auto result = Run(arguments);
        // A refusal exits with code zero, so it shows in what is absent: neither a success line
        // nor the start of a record set may appear.
        EXPECT_THAT(result.out, Not(HasSubstr("succeeded"))) << arguments.back();
        EXPECT_THAT(result.out, Not(HasSubstr("Record Set"))) << arguments.back();
    }
}

}  // namespace
