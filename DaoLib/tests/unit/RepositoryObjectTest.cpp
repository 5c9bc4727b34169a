// The connected repository object built over real connections (SQLite):
// RDBMS tests, prefix and terminator, the layer, the child-process
// environment and the log's repository name over the object's life.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "DaoLib/tests/unit/SqliteDataSource.h"

namespace Orvalin::KelCli {
namespace {

class RepositoryObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetRepositoryLogHooks({{},
                               [this](const std::wstring& name) { m_names.push_back(name); },
                               [this] { m_names.push_back(L"(not connected)"); }});
    }
    void TearDown() override { SetRepositoryLogHooks({}); }

    // A repository object of the given RDBMS type over the SQLite data source;
    // not SQL Server, whose construction would ask the server its edition.
    static std::unique_ptr<MetadataRepository> Build(int rdbmsType, const std::wstring& user,
                                                     const std::wstring& prefix, const std::wstring& terminator)
    {
        const auto& dsn = Dao::Testing::SqliteDsn();
        std::shared_ptr<Rdbms::IEnvironment> environment = Rdbms::Environment::Create(10);
        auto connection = environment->Connect(dsn, user, L"pw'1", 1);
        const Rdbms::RepositorySettings settings(rdbmsType, dsn, user, L"pw'1", prefix, prefix, terminator, 1, 10);
        return std::make_unique<MetadataRepository>(environment, connection, L"DW", settings);
    }

    std::vector<std::wstring> m_names;
};

TEST_F(RepositoryObjectTest, AnswersTheRdbmsTestsFromItsSettings)
{
    struct Case {
        int type;
        bool db2, sqlServer, oracle, teradata;
    };
    for (const Case& c :
         {Case{4, false, false, false, true}, Case{5, false, false, true, false}, Case{3, true, false, false, false}}) {
        auto repository = Build(c.type, L"Scott", L"Scott.", L"");
        EXPECT_EQ(repository->GetRdbmsType(), c.type);
        EXPECT_EQ(repository->IsDb2(), c.db2);
        EXPECT_EQ(repository->IsSqlServer(), c.sqlServer);
        EXPECT_EQ(repository->IsOracle(), c.oracle);
        EXPECT_EQ(repository->IsTeradata(), c.teradata);
        EXPECT_FALSE(repository->IsAzureSqlDatabase());
        EXPECT_FALSE(repository->IsAzureSynapse());
        EXPECT_FALSE(repository->GetEngineEdition().has_value());
    }
}

TEST_F(RepositoryObjectTest, HandsOutWhatItHolds)
{
    auto repository = Build(5, L"Scott", L"Scott.", L"");
    EXPECT_EQ(repository->GetPrefixAndTerminator(), std::pair(std::wstring(L"Scott."), std::wstring()));
    EXPECT_EQ(repository->GetRepositorySettings().TablePrefix(), L"Scott.");
    EXPECT_EQ(repository->GetRepositorySettings().SecondPrefix(), L"Scott.");
    EXPECT_NE(repository->GetConnection(), nullptr);
    EXPECT_NE(repository->GetSecondConnection(), nullptr);
    EXPECT_NE(repository->GetConnection(), repository->GetSecondConnection());
    EXPECT_EQ(&repository->GetDataAccessLayer(), &repository->GetDataAccessLayer());
}

// The login reaches child programs only through the environment a launcher
// builds for them; this process's own environment never carries it.
TEST_F(RepositoryObjectTest, PublishesTheLoginForChildProcessesOnly)
{
    ::unsetenv("KEL_META_PWD");
    {
        auto repository = Build(4, L"dbc", L"DW.", L";");
        const std::vector<std::pair<std::string, std::string>> expected{
            {"KEL_META_USER", "dbc"},   {"KEL_META_PWD", "pw'1"}, {"KEL_META_DSN", "DaoLibSqlite"},
            {"KEL_META_SCHEMA", "DW."}, {"KEL_META_DB", "DW"},    {"KEL_META_DSN_ARCH", "64"}};
        EXPECT_EQ(MetaSessionChildEnvironment(), expected);
        EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr);
        // The metadata access layer's session values: the login user is also
        // the VQ user.
        const MetaSessionValues values{4, Dao::Testing::SqliteDsn(), L"dbc", L"pw'1", L"DW", L"DW.", L"dbc", 1};
        EXPECT_EQ(GetMetaSessionValues(), values);
        EXPECT_EQ(MetaStatementTerminator(), L";");
    }
    EXPECT_TRUE(MetaSessionChildEnvironment().empty());
}

// A repository replaced by a newer one leaves the log naming the newer one.
TEST_F(RepositoryObjectTest, OnlyTheLatestRepositoryResetsTheLogName)
{
    auto first = Build(4, L"dbc", L"DW.", L";");
    m_names.clear();
    auto second = Build(4, L"dbc", L"DW.", L";");
    first.reset();
    EXPECT_TRUE(m_names.empty());
    EXPECT_FALSE(MetaSessionChildEnvironment().empty());
    second.reset();
    EXPECT_EQ(m_names, std::vector<std::wstring>{L"(not connected)"});
}

// A repository whose construction fails (here a SQL Server one, whose
// edition query the SQLite source refuses) leaves the one in use as it was:
// it still publishes its login, and destroying it, the only repository,
// resets the log's name.
TEST_F(RepositoryObjectTest, AFailedBuildLeavesTheRepositoryInUseAsItWas)
{
    auto first = Build(4, L"dbc", L"DW.", L";");
    const auto published = MetaSessionChildEnvironment();
    const MetaSessionValues values = GetMetaSessionValues();
    ASSERT_FALSE(published.empty());
    EXPECT_THROW(Build(2, L"sa", L"dbo.", L";"), Rdbms::ExceptionBase);
    EXPECT_EQ(MetaSessionChildEnvironment(), published);
    EXPECT_EQ(GetMetaSessionValues(), values);
    m_names.clear();
    first.reset();
    EXPECT_EQ(m_names, std::vector<std::wstring>{L"(not connected)"});
    EXPECT_TRUE(MetaSessionChildEnvironment().empty());
}

}  // namespace
}  // namespace Orvalin::KelCli
