// Every row type of one table (RowTables.h) against a real table: the table
// is made from its description, a row at full width, a row of NULLs and a row
// one character too wide go in, and come back through the row type's bindings
// and the row set. Runs on the SQLite ODBC driver behind the real unixODBC
// driver manager, so it needs no outside service.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "DaoLib/Rows/tests/RoundTripSupport.h"
#include "RdbmsLib/Environment.h"

namespace Orvalin::Dao {
namespace {

using namespace RowTesting;
namespace fs = std::filesystem;

const std::wstring& SqliteDsn()
{
    static const fs::path folder = fs::temp_directory_path() / ("kel-rows-" + std::to_string(::getpid()));
    static const std::wstring dsn = [] {
        fs::create_directories(folder);
        std::ofstream(folder / "odbcinst.ini") << "[SQLite3]\nDriver=" KEL_SQLITE_ODBC_DRIVER "\n";
        std::ofstream(folder / "odbc.ini")
            << "[KelRowsSqlite]\nDriver=SQLite3\nDatabase=" << (folder / "rows.db").string() << "\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        });
        return std::wstring(L"KelRowsSqlite");
    }();
    return dsn;
}

class RowRoundTripTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        m_environment = Rdbms::Environment::Create(10);
        m_connection = m_environment->Connect(SqliteDsn(), L"", L"", 1);
        // Tables shared by several row types are made once.
        std::set<std::string> made;
        for (const RowTables& c : AllRowTables()) {
            if (c.tables.size() != 1 || !made.insert(c.tables[0]).second)
                continue;
            const Stand::SchemaTable& schema = DescribedTable(c.tables[0]);
            std::string sql = "CREATE TABLE " + schema.name + " (";
            for (std::size_t i = 0; i < schema.columns.size(); ++i)
                sql += (i ? ", " : "") + schema.columns[i].name + " " + SqlType(schema.columns[i]);
            sql += ")";
            m_connection->CreateStatement()->ExecDirect(Utf8ToWide(sql));
        }
    }
    static void TearDownTestSuite()
    {
        m_connection.reset();
        m_environment.reset();
    }
    static std::wstring Utf8ToWide(const std::string& text) { return Utf8ToUtf16(text); }

    static std::shared_ptr<Rdbms::IEnvironment> m_environment;
    static std::shared_ptr<Rdbms::IConnection> m_connection;
};

std::shared_ptr<Rdbms::IEnvironment> RowRoundTripTest::m_environment;
std::shared_ptr<Rdbms::IConnection> RowRoundTripTest::m_connection;

TEST_F(RowRoundTripTest, FullWidthNullAndTooWideValuesComeBackThroughTheBindings)
{
    for (const RowTables& c : AllRowTables()) {
        if (c.tables.size() != 1)
            continue;
        SCOPED_TRACE(c.row + " on " + c.tables[0]);
        RunRoundTrip(*m_connection, c, L"", true);
    }
}

// Rows whose members are declared in another order than their lists still
// receive each column in the member of its own column.
TEST_F(RowRoundTripTest, RowsDeclaredInAnotherOrderFillTheMemberOfEachColumn)
{
    auto parents = MakeRdbmsRowSet<SourceMappingParentJoinRow>(m_connection->CreateStatement(),
                                                               L"SELECT 11, 12, 'mapping', 69, 'parent'");
    ASSERT_FALSE(parents->AtEnd());
    const SourceMappingParentJoinRow& parent = parents->Current();
    EXPECT_LT(static_cast<const void*>(&parent.oo_name), static_cast<const void*>(&parent.smt_table_name));
    EXPECT_EQ(parent.smt_source_mapping_key.Value(), 11);
    EXPECT_EQ(parent.smt_parent_obj_key.Value(), 12);
    EXPECT_EQ(Rdbms::ToWString(parent.smt_table_name), L"mapping");
    EXPECT_EQ(parent.oo_type_key.Value(), 69);
    EXPECT_EQ(Rdbms::ToWString(parent.oo_name), L"parent");

    auto relationships = MakeRdbmsRowSet<ColumnRelationshipStageColJoinRow>(m_connection->CreateStatement(),
                                                                            L"SELECT 1, 2, 'code', 'B', 'R', 7, 3");
    ASSERT_FALSE(relationships->AtEnd());
    const ColumnRelationshipStageColJoinRow& relationship = relationships->Current();
    EXPECT_LT(static_cast<const void*>(&relationship.cr_order), static_cast<const void*>(&relationship.cr_rel_type));
    EXPECT_EQ(Rdbms::ToWString(relationship.cr_rel_type), L"R");
    EXPECT_EQ(relationship.cr_order.Value(), 7);
    EXPECT_EQ(relationship.cr_rel_col_key.Value(), 3);
}

}  // namespace
}  // namespace Orvalin::Dao
