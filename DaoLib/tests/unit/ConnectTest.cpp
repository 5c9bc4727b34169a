// Connecting to a repository: the log lines, the repository name and the
// refusals that need no repository stand (a real SQLite data source is an
// RDBMS the repository does not accept).
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "DaoLib/tests/unit/SqliteDataSource.h"

namespace Orvalin::KelCli {
namespace {

// Captures what ConnectToMetadataRepository reports through the repository log hooks and compares
// it with the expected lines. The fixture's hooks append to its CapturedLog, one list for the log
// records and one for the repository names; each fixture test then makes one connect attempt and
// reads both lists back. One test connects and is refused afterwards, the other fails in the
// connect itself. The test outside the fixture checks the text FormatMetaRepoName builds.
struct CapturedLog {
    std::mutex mutex;
    std::vector<std::pair<RepositoryLogLevel, std::string>> records;
    std::vector<std::wstring> names;  // every name set; "(not connected)" for a reset
};

class ConnectTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetRepositoryLogHooks({
            [this](RepositoryLogLevel level, const std::string& text) {
                std::lock_guard lock(m_log.mutex);
                m_log.records.emplace_back(level, text);
            },
            [this](const std::wstring& name) {
                std::lock_guard lock(m_log.mutex);
                m_log.names.push_back(name);
            },
            [this] {
                std::lock_guard lock(m_log.mutex);
                // A reset goes into the same list as the names, so the order of sets and resets
                // can be checked with one comparison.
                m_log.names.push_back(L"(not connected)");
            },
        });
    }
    // The hooks hold a pointer to this fixture, so they must be replaced before m_log is
    // destroyed.
    void TearDown() override { SetRepositoryLogHooks({}); }

    CapturedLog m_log;
};

TEST(FormatMetaRepoName, NamesDataSourceDatabaseAndArchitecture)
{
    EXPECT_EQ(FormatMetaRepoName(L"Meta", L"Dw", 1), L"Meta [Dw] (64bit)");
    // An empty database name drops the brackets and the space before them, not just the text
    // between them.
    EXPECT_EQ(FormatMetaRepoName(L"Meta", L"", 1), L"Meta (64bit)");
    EXPECT_EQ(FormatMetaRepoName(L"Meta", L"", 0), L"Meta (32bit)");
    EXPECT_THROW(FormatMetaRepoName(L"Meta", L"", 2), std::out_of_range);
}

TEST_F(ConnectTest, LogsTheConnectStepsAndRefusesAnUnknownRdbms)
{
    const auto& dsn = Dao::Testing::SqliteDsn();
    try {
        ConnectToMetadataRepository(dsn, L"someone", L"Secret-Pa55", L"Dw", 1);
        FAIL() << "connected";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to identify the metadata repository's RDBMS type");
    }
    // Fatal on a mismatch, because the checks below index up to records[3].
    ASSERT_EQ(m_log.records.size(), 4u);
    EXPECT_EQ(m_log.records[0],
              std::pair(RepositoryLogLevel::Info, std::string("Connecting to DaoLibSqlite [Dw] (64bit)")));
    EXPECT_EQ(m_log.records[1], std::pair(RepositoryLogLevel::Trace, std::string("Allocating an ODBC environment")));
    EXPECT_EQ(m_log.records[2],
              std::pair(RepositoryLogLevel::Debug, std::string("Issuing the ODBC connect message...")));
    EXPECT_EQ(m_log.records[3].first, RepositoryLogLevel::Info);
    // rfind from position 0 can only match at the start, so this is a prefix test. The elapsed
    // time varies from run to run, so only the text on either side of it is compared.
    EXPECT_EQ(m_log.records[3].second.rfind("Connected to DaoLibSqlite [Dw] (64bit) as [someone]. Elapsed time is ", 0),
              0u)
        << m_log.records[3].second;
    EXPECT_EQ(m_log.records[3].second.substr(m_log.records[3].second.size() - 9), " seconds.");
    // The failure came after the connect: the log names the new repository.
    EXPECT_EQ(m_log.names, std::vector<std::wstring>{L"DaoLibSqlite [Dw] (64bit)"});
    for (const auto& record : m_log.records)
        EXPECT_EQ(record.second.find("Secret-Pa55"), std::string::npos);
    EXPECT_TRUE(MetaSessionChildEnvironment().empty());
}

TEST_F(ConnectTest, AFailedOdbcConnectLeavesTheRepositoryNameAlone)
{
    EXPECT_THROW(ConnectToMetadataRepository(L"NoSuchDataSource", L"u", L"p", L"", 1), Rdbms::ExceptionBase);
    EXPECT_TRUE(m_log.names.empty());
    // One record fewer than in the test above, whose fourth record is the "Connected to" line.
    ASSERT_EQ(m_log.records.size(), 3u);
}

}  // namespace
}  // namespace Orvalin::KelCli
