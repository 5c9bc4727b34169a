// Row types against the repository test stand: every row type of one table
// (RowTables.h) round-trips through the table the stand made from its
// description, and the catalogue rows read the catalogue they name
// (PostgreSQL's information schema answers the SQL Server form; the other
// forms are scripted).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Rows/tests/RoundTripSupport.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IStatement.h"
#include "tests/stand/RecordedSql.h"
#include "tests/stand/Stand.h"
#include "tests/stand/driver/SqlServerRules.h"

namespace Orvalin::Dao {
namespace {

using namespace RowTesting;

class RowStandTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_repository = std::make_unique<Stand::FreshRepository>();
        m_environment = Rdbms::Environment::Create(10);
        m_connection = Connect(Stand::kSqlServerDsn);
    }
    void TearDown() override
    {
        m_connection.reset();
        m_environment.reset();
        m_repository.reset();
    }
    // The rows go in whole, keys included: on SQL Server as a test's own
    // session writes them (tests/stand/driver/SqlServerRules.h).
    std::shared_ptr<Rdbms::IConnection> Connect(const wchar_t* dsn)
    {
        const Stand::StandInfo& stand = Stand::Stand();
        auto connection = m_environment->Connect(dsn, stand.user, stand.password, 1);
        if (std::wstring(dsn) == Stand::kSqlServerDsn)
            connection->CreateStatement()->ExecDirect(Utf8ToUtf16(std::string(Stand::TestsSessionMark)));
        return connection;
    }

    std::unique_ptr<Stand::FreshRepository> m_repository;
    std::shared_ptr<Rdbms::IEnvironment> m_environment;
    std::shared_ptr<Rdbms::IConnection> m_connection;
};

// The repository tables stand under the schema prefix of each RDBMS form:
// "dbo." on SQL Server, the user's on Oracle, the database's on Teradata.
TEST_F(RowStandTest, FullWidthNullAndTooWideValuesComeBackThroughTheBindings)
{
    const Stand::StandInfo& stand = Stand::Stand();
    const struct {
        const wchar_t* dsn;
        std::wstring schemaPrefix;
        DaoClassVariant variant;
    } forms[] = {
        {Stand::kSqlServerDsn, L"dbo.", DaoClassVariant::SqlServer},
        {Stand::kOracleDsn, stand.user + L".", DaoClassVariant::Oracle},
        {Stand::kTeradataDsn, stand.teradataDatabase + L".", DaoClassVariant::Teradata},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(Narrow(form.dsn));
        auto connection = Connect(form.dsn);
        for (const RowTables& c : AllRowTables()) {
            if (c.tables.size() != 1)
                continue;
            SCOPED_TRACE(c.row + " on " + c.tables[0]);
            RunRoundTrip(*connection, c, form.schemaPrefix, false, form.variant);
        }
    }
}

TEST_F(RowStandTest, SqlServerCatalogueRowReadsTheInformationSchema)
{
    MetaTabColsRowSqlServer scratch;
    std::wstring selectList;
    for (const auto& binding : MetaTabColsRowSqlServer::GetColumnBindings(scratch)) {
        selectList += (selectList.empty() ? L"" : L", ") + binding.ColumnName;
    }
    auto rows = MakeRdbmsRowSet<MetaTabColsRowSqlServer>(
        m_connection->CreateStatement(), L"SELECT " + selectList +
                                             L" FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = 'dbo' AND "
                                             L"TABLE_NAME = 'vq_meta_names' ORDER BY COLUMN_NAME");
    std::vector<std::wstring> columns;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        EXPECT_EQ(Rdbms::ToWString(rows->Current().TABLE_NAME), L"vq_meta_names");
        columns.push_back(Rdbms::ToWString(rows->Current().COLUMN_NAME));
    }
    EXPECT_EQ(columns,
              (std::vector<std::wstring>{L"mn_default", L"mn_name", L"mn_object", L"mn_postfix", L"mn_prefix"}));
}

// The catalogues of the other forms are answered by a script: a name of the
// catalogue's width reads whole, one character more is refused.
template <typename Row>
void ExpectCatalogueWidth(Stand::RecordedRdbms rdbms, const std::wstring& catalogue, std::size_t width)
{
    Stand::RecordedSql sql(rdbms);
    const std::wstring fits(width, L'n');
    const std::wstring tooLong(width + 1, L'n');
    Row scratch;
    const auto bindings = Row::GetColumnBindings(scratch);
    sql.When(catalogue)
        .Column(bindings[0].ColumnName, "varchar")
        .Column(bindings[1].ColumnName, "varchar")
        .Row({fits, fits})
        .Row({L"vq_meta", tooLong});
    auto environment = Rdbms::Environment::Create(10);
    auto connection = environment->Connect(sql.Dsn(), L"user", L"password", 1);
    auto rows = MakeRdbmsRowSet<Row>(connection->CreateStatement(), L"SELECT " + bindings[0].ColumnName + L", " +
                                                                        bindings[1].ColumnName + L" " + catalogue);
    ASSERT_FALSE(rows->AtEnd());
    auto first = Row::GetColumnBindings(rows->Current());
    EXPECT_EQ(Rdbms::ToWString(*static_cast<TextColumn*>(first[0].Buffer)), fits);
    EXPECT_EQ(Rdbms::ToWString(*static_cast<TextColumn*>(first[1].Buffer)), fits);
    rows->MoveNext();
    ASSERT_FALSE(rows->AtEnd());
    auto second = Row::GetColumnBindings(rows->Current());
    EXPECT_EQ(Rdbms::ToWString(*static_cast<TextColumn*>(second[0].Buffer)), L"vq_meta");
    try {
        Rdbms::ToWString(*static_cast<TextColumn*>(second[1].Buffer));
        ADD_FAILURE() << "a name wider than the catalogue's width was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Data is not valid");
    }
    EXPECT_EQ(sql.Statements(), (std::vector<std::wstring>{L"SELECT " + bindings[0].ColumnName + L", " +
                                                           bindings[1].ColumnName + L" " + catalogue}));
}

TEST(RowRecordedTest, CatalogueRowsReadNamesUpToTheirCataloguesWidth)
{
    {
        SCOPED_TRACE("Oracle");
        ExpectCatalogueWidth<MetaTabColsRowOracle>(Stand::RecordedRdbms::Oracle, L"FROM USER_TAB_COLUMNS", 30);
    }
    {
        SCOPED_TRACE("Teradata");
        ExpectCatalogueWidth<MetaTabColsRowTeradata>(Stand::RecordedRdbms::Teradata, L"FROM DBC.Columns", 30);
    }
    {
        SCOPED_TRACE("Db2");
        ExpectCatalogueWidth<MetaTabColsRowDb2>(Stand::RecordedRdbms::Db2, L"FROM SYSCAT.COLUMNS", 128);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
