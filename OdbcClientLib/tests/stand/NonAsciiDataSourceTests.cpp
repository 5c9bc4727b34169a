// Data sources named outside ASCII on the stand's PostgreSQL, through drivers
// that take UTF-16 texts: psqlODBC (which has the narrow entry points too) and
// the stand's forwarding driver (only the wide ones, like the vendors' Unicode
// drivers). Such a driver reads its settings from odbc.ini under the name it is
// handed: a name garbled on the way makes it fall back to its defaults, or to
// the settings of another data source, and connect elsewhere.
#include "CommonLib/TextConversion.h"
#include "KelCli/tests/program/ProgramRunner.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "OdbcClientLib/tests/WideCallChecks.h"
#include "tests/stand/Stand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace Orvalin {
namespace {

using namespace VqOdbc;
using Stand::FreshRepository;
using Stand::ProcessOdbcIni;
using Stand::ReadIniFile;
using Stand::StandInfo;
using ::testing::HasSubstr;
using ::testing::Not;
using Testing::QueryText;
using Testing::Units;

constexpr const char* PostgresName = "pg_\u03a9";               // psqlODBC
constexpr const char* PostgresBeyondName = "pg_\U0001d11e";     // psqlODBC, beyond the Basic Multilingual Plane
constexpr const char* WideOnlyName = "stand_\u03a9";            // the forwarding driver
constexpr const char* WideOnlyBeyondName = "stand_\U0001d11e";  // cannot be handed to it
constexpr const char* AllReachable[] = {PostgresName, PostgresBeyondName, WideOnlyName};

// The name as a driver is handed it when the driver manager's conversion
// fails: each byte as the character of that number, here in UTF-8.
std::string EachByteAsCharacter(const std::string& name)
{
    std::string text;
    for (const unsigned char byte : name) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// A database of the test's own with the data sources named outside ASCII on
// it, and a decoy: the section a driver handed the garbled name of
// WideOnlyBeyondName would read, which names another database. Made before
// anything connects: the shared-memory server, started by the first 32-bit
// connect, reads the files the process names at that moment.
class NonAsciiDataSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fresh = std::make_unique<FreshRepository>();
        const StandInfo& stand = Stand::Stand();
        ProcessOdbcIni::Section postgres = {{"Driver", "PostgreSQL Unicode"},
                                            {"Servername", "127.0.0.1"},
                                            {"Port", std::to_string(stand.port)},
                                            {"Database", Database()},
                                            {"SSLmode", "disable"}};
        ProcessOdbcIni::Section wideOnly = ReadIniFile(stand.folder + "/odbc.ini").at("KelStandUnknown");
        wideOnly["Database"] = Database();
        ProcessOdbcIni& ini = ProcessOdbcIni::Instance();
        ini.SetDataSource(PostgresName, postgres);
        ini.SetDataSource(PostgresBeyondName, postgres);
        ini.SetDataSource(WideOnlyName, wideOnly);
        ini.SetDataSource(WideOnlyBeyondName, wideOnly);
        wideOnly["Database"] = "postgres";
        ini.SetDataSource(EachByteAsCharacter(WideOnlyBeyondName), wideOnly);
        static std::once_flag registered;
        std::call_once(registered, [] { RegisterShmBackEnd(); });
    }

    void TearDown() override
    {
        Release();
        m_fresh.reset();
    }

    void Release()
    {
        if (m_connection != nullptr) {
            SQLDisconnect(m_connection);
            SQLFreeConnect(m_connection);
            m_connection = nullptr;
        }
        if (m_environment != nullptr) {
            SQLFreeEnv(m_environment);
            m_environment = nullptr;
        }
    }

    std::string Database() const { return Utf16ToUtf8(m_fresh->Database()); }

    SQLRETURN Connect(const std::string& dsn, int architecture)
    {
        Release();
        EXPECT_EQ(SQLAllocEnv(&m_environment), SQL_SUCCESS);
        EXPECT_EQ(SQLAllocConnect(m_environment, &m_connection), SQL_SUCCESS);
        const StandInfo& stand = Stand::Stand();
        std::u16string name = Units(dsn), user = ToUtf16Units(stand.user), password = ToUtf16Units(stand.password);
        return SQLConnectArchW(m_connection, reinterpret_cast<SQLWCHAR*>(name.data()),
                               reinterpret_cast<SQLWCHAR*>(user.data()), reinterpret_cast<SQLWCHAR*>(password.data()),
                               architecture);
    }

    std::unique_ptr<FreshRepository> m_fresh;
    SQLHENV m_environment = nullptr;
    SQLHDBC m_connection = nullptr;
};

// These drivers take UTF-16 texts: any character crosses, in both directions.
// A driver that has the narrow entry points too (psqlODBC) is connected through
// the narrow SQLConnect, after which unixODBC fetches its diagnostics through
// them and converts with its UCS-2 converter: a diagnostic quotes characters
// of the Basic Multilingual Plane only.
TEST_F(NonAsciiDataSources, ReachTheirOwnServerAndServeWideCallsOnBothArchitectures)
{
    const std::string server = Database() + ":" + std::to_string(Stand::Stand().port);
    const std::string any = "\u03a9\u20ac\U0001d11e \u00e9", plane = "\u03a9\u20ac \u00e9";
    struct Case {
        const char* dsn;
        std::string diagnosticText;
    };
    for (const int architecture : {VqOdbcArchitecture32, VqOdbcArchitecture64}) {
        for (const Case& c : {Case{PostgresName, plane}, Case{PostgresBeyondName, plane}, Case{WideOnlyName, any}}) {
            SCOPED_TRACE(std::string(c.dsn) + " architecture " + std::to_string(architecture));
            ASSERT_EQ(Connect(c.dsn, architecture), SQL_SUCCESS);
            EXPECT_EQ(QueryText(m_connection, "SELECT current_database() || ':' || CAST(inet_server_port() AS TEXT)"),
                      server);
            Testing::CheckWideCalls(m_connection, any, c.diagnosticText, std::to_string(architecture));
        }
    }
}

TEST_F(NonAsciiDataSources, ANameTheDriverCannotBeHandedIsRefusedNotConnectedElsewhere)
{
    for (const int architecture : {VqOdbcArchitecture32, VqOdbcArchitecture64}) {
        SCOPED_TRACE("architecture " + std::to_string(architecture));
        ASSERT_EQ(Connect(WideOnlyBeyondName, architecture), SQL_ERROR);
        std::array<SQLWCHAR, 6> state{};
        std::array<SQLWCHAR, 512> message{};
        SQLINTEGER native = -1;
        SQLSMALLINT length = 0;
        ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, 1, state.data(), &native, message.data(),
                                 static_cast<SQLSMALLINT>(message.size()), &length),
                  SQL_SUCCESS);
        EXPECT_EQ(Testing::Text(state.data()), "08001");
        EXPECT_EQ(native, 0);
        EXPECT_THAT(Testing::Text(message.data()),
                    HasSubstr("The data source name \"" + std::string(WideOnlyBeyondName) +
                              "\" has a character beyond the Basic Multilingual Plane"));
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(Units(Testing::Text(message.data())).size()));
        EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, 2, state.data(), &native, message.data(),
                                 static_cast<SQLSMALLINT>(message.size()), &length),
                  SQL_NO_DATA);
        SQLINTEGER count = 0;
        EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_DBC, m_connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(count, 1);
        // SQLError hands the record out once.
        EXPECT_EQ(SQLErrorW(nullptr, m_connection, nullptr, state.data(), &native, message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length),
                  SQL_SUCCESS);
        EXPECT_EQ(Testing::Text(state.data()), "08001");
        EXPECT_EQ(SQLErrorW(nullptr, m_connection, nullptr, state.data(), &native, message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length),
                  SQL_NO_DATA);

        // What the driver would have been handed leads to another database.
        ASSERT_EQ(Connect(EachByteAsCharacter(WideOnlyBeyondName), architecture), SQL_SUCCESS);
        EXPECT_EQ(QueryText(m_connection, "SELECT current_database()"), "postgres");
    }
}

// The real program: "odbc validate-dsn" on both architectures.
TEST_F(NonAsciiDataSources, ValidateDsnConnectsToTheServerTheSourceNames)
{
    const StandInfo& stand = Stand::Stand();
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("kel-nonascii-" + std::to_string(::getpid()));
    const auto validate = [&](const std::string& dsn, const std::string& architecture) {
        KelTest::ProgramRun run;
        run.arguments = {"odbc",        "validate-dsn",
                         "--dsn",       dsn,
                         "--dsn-arch",  architecture,
                         "--user-name", Utf16ToUtf8(stand.user),
                         "--password",  Utf16ToUtf8(stand.password)};
        run.environment["KEL_PROGRAM_DATA"] = data.string();
        const auto result = KelTest::RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        return result.out;
    };
    for (const std::string architecture : {"32", "64"}) {
        for (const std::string dsn : AllReachable) {
            EXPECT_THAT(validate(dsn, architecture), HasSubstr("\t\tField \"Connected\" -> [true]\n"))
                << dsn << " " << architecture;
        }
        const std::string refused = validate(WideOnlyBeyondName, architecture);
        EXPECT_THAT(refused, HasSubstr("Failed to connect to the Data Source [" + std::string(WideOnlyBeyondName) +
                                       "] as [" + Utf16ToUtf8(stand.user) +
                                       "]\nConnection Error Message: [State=08001, NativeError=0, Message=[VqOdbc] "
                                       "The data source name"));
        EXPECT_THAT(refused, Not(HasSubstr("Connected")));
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace Orvalin
