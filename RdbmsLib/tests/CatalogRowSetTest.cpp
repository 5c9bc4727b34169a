// Catalogue row sets over the SQLite ODBC driver.
#include "OdbcClientLib/tests/TestDataSources.h"

#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/CatalogRowSets.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"

#include <gtest/gtest.h>

namespace Orvalin {
namespace {

using Testing::TestDataSources;

// Gives each test two fresh tables, kel_one and kel_two. They are dropped first because the
// database can still hold them from the test before.
class CatalogRowSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDataSources::Get();
        m_environment = Rdbms::Environment::Create(10);
        m_connection = m_environment->Connect(Utf8ToUtf16(TestDataSources::SqliteOtherDsn), L"", L"", 1);
        // The concrete type is needed for Handle(), which the raw catalogue calls take.
        m_statement = std::dynamic_pointer_cast<Rdbms::Statement>(m_connection->CreateStatement());
        m_statement->ExecDirect(L"drop table if exists kel_one");
        m_statement->ExecDirect(L"drop table if exists kel_two");
        m_statement->ExecDirect(L"create table kel_one (a integer, b varchar(5))");
        m_statement->ExecDirect(L"create table kel_two (c integer)");
    }

    // Opens a catalogue result directly on the handle, past ExecDirect; the row set made
    // afterwards binds its buffers and reads it.
    void Tables(std::u16string pattern)
    {
        ASSERT_EQ(VqOdbc::SQLTablesW(m_statement->Handle(), nullptr, 0, nullptr, 0,
                                     reinterpret_cast<SQLWCHAR*>(pattern.data()), ToSqlSmallIntLength(pattern.size()),
                                     nullptr, 0),
                  SQL_SUCCESS);
    }

    // Members are destroyed in reverse order, so the statement goes before its connection and the
    // connection before its environment.
    std::shared_ptr<Rdbms::Environment> m_environment;
    std::shared_ptr<Rdbms::IConnection> m_connection;
    std::shared_ptr<Rdbms::Statement> m_statement;
};

// FetchFirst and MoveNext return true at the end of the data, not when a row was read. Two tables
// thus give false, false, true, and one more step throws.
TEST_F(CatalogRowSetTest, TablesAreReadRowByRowAndTheLastRowStays)
{
    Tables(u"kel_%");
    auto rows = MakeSQLTablesRowSet(m_statement);
    EXPECT_FALSE(rows->FetchFirst());
    EXPECT_FALSE(rows->WasEmpty());
    EXPECT_EQ(Rdbms::ToWString(rows->Current().TableName), L"kel_one");
    EXPECT_FALSE(rows->MoveNext());
    EXPECT_EQ(Rdbms::ToWString(rows->Current().TableName), L"kel_two");
    EXPECT_TRUE(rows->MoveNext());
    EXPECT_EQ(Rdbms::ToWString(rows->Current().TableName), L"kel_two") << "NoData leaves the buffers alone";
    EXPECT_THROW(rows->MoveNext(), std::runtime_error);
}

// With no rows the first fetch already reaches the end, so the set is both empty and at its end,
// and moving on is refused.
TEST_F(CatalogRowSetTest, NoMatchingTableIsAnEmptyRowSet)
{
    Tables(u"kel_none");
    auto rows = MakeSQLTablesRowSet(m_statement);
    EXPECT_TRUE(rows->FetchFirst());
    EXPECT_TRUE(rows->WasEmpty());
    EXPECT_TRUE(rows->AtEnd());
    try {
        rows->MoveNext();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Reached the end of data -- can't move next");
    }
}

TEST_F(CatalogRowSetTest, ColumnsRowSetAndAnEmptyStatement)
{
    std::u16string table = u"kel_one";
    ASSERT_EQ(VqOdbc::SQLColumnsW(m_statement->Handle(), nullptr, 0, nullptr, 0,
                                  reinterpret_cast<SQLWCHAR*>(table.data()), SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    {
        // The inner scope destroys the row set before the statement is used again.
        auto rows = MakeSQLColumnsRowSet(m_statement);
        ASSERT_FALSE(rows->FetchFirst());
        EXPECT_EQ(Rdbms::ToWString(rows->Current().ColumnName), L"a");
        ASSERT_FALSE(rows->MoveNext());
        EXPECT_EQ(Rdbms::ToWString(rows->Current().ColumnName), L"b");
        // Ordinals count from 1, so the second column b has 2.
        EXPECT_EQ(rows->Current().OrdinalPosition.Value(), 2);
    }
    // The destroyed row set left the statement closed and unbound.
    EXPECT_EQ(m_statement->ExecDirect(L"select 1"), Rdbms::SqlResult::Success);
    // A null statement is refused when the row set is made, before any fetch.
    try {
        MakeSQLTablesRowSet(nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Empty statement object used in iterator");
    }
}

}  // namespace
}  // namespace Orvalin
