// Rules of the products the stand keeps where PostgreSQL alone would not:
// definitions each product refuses, Teradata's FORMAT layouts and time
// literals, what a definition does to an open transaction on each product,
// and how long a table lock waits for another session's. Through the real driver manager and the stand driver, as the
// program's own RDBMS layer sends them.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

using namespace Orvalin::Stand;
using Orvalin::Utf16ToUtf8;

namespace {

class StandProductRules : public ::testing::Test {
protected:
    std::shared_ptr<Orvalin::Rdbms::IConnection> Connect(const wchar_t* dsn)
    {
        return m_environment->Connect(dsn, m_stand.user, m_stand.password, 1);
    }

    // The native error of a statement on the connection, 0 when it succeeds.
    static int NativeErrorOf(Orvalin::Rdbms::IConnection& connection, const std::wstring& sql)
    {
        try {
            connection.CreateStatement()->ExecDirect(sql);
        } catch (const Orvalin::Rdbms::ExceptionBase& e) {
            return e.Records().empty() ? -1 : e.Records().front().NativeError;
        }
        return 0;
    }

    // What a plain connection of the form sees.
    std::optional<std::wstring> Seen(const wchar_t* dsn, const std::wstring& sql) const
    {
        return OdbcConnection(dsn, m_stand.user, m_stand.password).Scalar(sql);
    }

    // The schema of each form, with its dot.
    std::wstring Schema(const wchar_t* dsn) const
    {
        if (std::wstring(dsn) == kOracleDsn)
            return m_stand.user + L".";
        return std::wstring(dsn) == kTeradataDsn ? m_stand.teradataDatabase + L"." : L"dbo.";
    }

    FreshRepository m_fresh;
    const StandInfo& m_stand = Stand();
    std::shared_ptr<Orvalin::Rdbms::Environment> m_environment = Orvalin::Rdbms::Environment::Create(1);
};

// No product takes a table without a column; Teradata takes no SET table
// without a primary index, and only the table options and character sets
// it knows.
TEST_F(StandProductRules, DefinitionsTheProductRefusesAreRefusedWithItsCode)
{
    struct Case {
        const wchar_t* dsn;
        std::wstring sql;
        int native;  // 0: taken
    };
    const Case cases[] = {
        {kSqlServerDsn, L"CREATE TABLE dbo.t_empty (\n) \n", 102},
        {kOracleDsn, L"CREATE TABLE t_empty (\n)  PCTFREE 10 \nSTORAGE ( PCTINCREASE 0 ) ", 904},
        {kTeradataDsn, L"CREATE MULTISET TABLE kelrepo.t_empty  \n, NO FALLBACK  (\n) \nNO PRIMARY INDEX \n", 3707},
        {kTeradataDsn, L"CREATE SET TABLE kelrepo.t_set  \n, NO FALLBACK  (\n  a integer) \nNO PRIMARY INDEX \n", 3706},
        {kTeradataDsn, L"CREATE MULTISET TABLE kelrepo.t_multi  \n, NO FALLBACK  (\n  a integer) \nNO PRIMARY INDEX \n",
         0},
        {kTeradataDsn, L"CREATE TABLE kelrepo.t_plain (a integer) NO PRIMARY INDEX", 0},
        {kTeradataDsn, L"CREATE SET TABLE kelrepo.t_pi (a integer) PRIMARY INDEX (a)", 0},
        {kTeradataDsn, L"CREATE SET TABLE kelrepo.t_block  \n, FALLBACK \n, DATABLOCKSIZE = 64K (\n  a integer) \n",
         3706},
        {kTeradataDsn, L"CREATE SET TABLE kelrepo.t_free  \n, FREESPACE = 80 PERCENT (\n  a integer) \n", 3706},
        {kTeradataDsn,
         L"CREATE SET TABLE kelrepo.t_options  \n, FALLBACK \n, FREESPACE = 75 PERCENT \n, DATABLOCKSIZE = 65536 "
         L"BYTES (\n  a integer) \n",
         0},
        {kTeradataDsn, L"CREATE MULTISET TABLE kelrepo.t_charset (a VARCHAR(5) CHARACTER SET EBCDIC) PRIMARY INDEX (a)",
         3706},
        {kTeradataDsn, L"ALTER TABLE kelrepo.t_options ADD b VARCHAR(5) CHARACTER SET LATIN", 0},
        {kTeradataDsn, L"ALTER TABLE kelrepo.t_options ADD c VARCHAR(5) CHARACTER SET ASCII", 3706},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql));
        const auto connection = Connect(c.dsn);
        EXPECT_EQ(NativeErrorOf(*connection, c.sql), c.native);
    }
    EXPECT_EQ(Seen(kSqlServerDsn,
                   L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename IN ('t_empty', "
                   L"'t_set', 't_block', 't_free', 't_charset')"),
              L"0");
    EXPECT_EQ(Seen(kTeradataDsn,
                   L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename IN ('t_multi', "
                   L"'t_plain', 't_pi', 't_options')"),
              L"4");
}

// The compatibility objects of SQL Server and Oracle are none of
// Teradata's.
TEST_F(StandProductRules, TeradataKnowsNoneOfTheOtherFormsFunctions)
{
    const auto connection = Connect(kTeradataDsn);
    for (const wchar_t* sql :
         {L"SELECT getdate()", L"SELECT len('a'), charindex('a', 'ab')", L"SELECT 'a' + 'b'", L"SELECT dummy FROM dual",
          L"SELECT CAST(NULL AS datetime)", L"SELECT scope_identity()"}) {
        SCOPED_TRACE(Utf16ToUtf8(sql));
        EXPECT_NE(NativeErrorOf(*connection, sql), 0);
    }
    EXPECT_EQ(NativeErrorOf(*connection, L"SELECT CURRENT_TIMESTAMP, TRIM(BOTH FROM ' a '), SESSION"), 0);
}

// Teradata reads a CAST's text by its FORMAT layout and refuses a text that
// does not match it, or a time literal finer than a TIMESTAMP holds.
TEST_F(StandProductRules, TeradataReadsTimesByTheirLayout)
{
    const auto connection = Connect(kTeradataDsn);
    const std::wstring insert =
        L"INSERT INTO kelrepo.vq_obj_versions (ov_version_no, ov_obj_key, ov_obj_name, "
        L"ov_creation_date, ov_retain_till_date) VALUES (";
    struct Case {
        std::wstring values;
        int native;
    };
    const Case cases[] = {
        {L"1, 7, 'a', CURRENT_TIMESTAMP, CAST('2035-03-07' AS TIMESTAMP FORMAT 'Y4-MM-DD'))", 0},
        {L"2, 7, 'b', '2024-03-05 07:08:09.123456', CAST('07/03/2035' AS TIMESTAMP(0) FORMAT 'DD/MM/YYYY'))", 0},
        {L"3, 7, 'c', CURRENT_TIMESTAMP, CAST('2035-3-7' AS TIMESTAMP FORMAT 'Y4-MM-DD'))", 6760},
        {L"4, 7, 'd', CURRENT_TIMESTAMP, CAST('2035-02-30' AS TIMESTAMP FORMAT 'Y4-MM-DD'))", 6760},
        {L"5, 7, 'e', CURRENT_TIMESTAMP, CAST('2035-03-07' AS TIMESTAMP FORMAT 'Q4'))", 3530},
        {L"6, 7, 'f', '2024-03-05 07:08:09.1234567', CURRENT_TIMESTAMP)", 6760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.values));
        EXPECT_EQ(NativeErrorOf(*connection, insert + c.values), c.native);
    }
    EXPECT_EQ(Seen(kTeradataDsn,
                   L"SELECT string_agg(ov_obj_name || ov_retain_till_date, ',' ORDER BY ov_obj_name) "
                   L"FROM kelrepo.vq_obj_versions"),
              L"a2035-03-07 00:00:00,b2035-03-07 00:00:00");
}

// A Teradata literal of more than 31,000 characters is refused before
// anything of the statement runs (3738); one of 31,000 is taken, and so is
// a longer text in pieces joined by ||, whole.
TEST_F(StandProductRules, ATeradataLiteralOverThirtyOneThousandCharactersIsRefused)
{
    const auto connection = Connect(kTeradataDsn);
    const std::wstring insert =
        L"INSERT INTO " + Schema(kTeradataDsn) + L"vq_ui_config (uc_name, uc_config_json) VALUES (";
    const std::wstring accented(31000, L'\u00e9');
    EXPECT_EQ(NativeErrorOf(*connection, insert + L"'a', '" + accented + L"\u00e9')"), 3738);
    EXPECT_EQ(NativeErrorOf(*connection, insert + L"'b', '" + accented + L"')"), 0);
    EXPECT_EQ(
        NativeErrorOf(*connection, insert + L"'c', CAST('" + std::wstring(31000, L'x') +
                                       L"' AS CLOB CHARACTER SET UNICODE) || '" + std::wstring(9000, L'y') + L"')"),
        0);
    EXPECT_EQ(Seen(kTeradataDsn, L"SELECT string_agg(uc_name || length(uc_config_json), ',' ORDER BY uc_name) FROM " +
                                     Schema(kTeradataDsn) + L"vq_ui_config"),
              L"b31000,c40000");
    EXPECT_EQ(Seen(kTeradataDsn,
                   L"SELECT CASE WHEN uc_config_json = repeat('x', 31000) || repeat('y', 9000) THEN 'whole' END FROM " +
                       Schema(kTeradataDsn) + L"vq_ui_config WHERE uc_name = 'c'"),
              L"whole");
}

// A definition in an open transaction: SQL Server takes it and rolls it back
// with the transaction; Oracle commits the transaction before it and itself
// after it; Teradata takes nothing after it but the transaction's end, and a
// refused statement rolls the whole transaction back.
TEST_F(StandProductRules, ADefinitionInATransactionActsAsOnTheProduct)
{
    struct Case {
        const wchar_t* dsn;
        bool endWithCommit;            // else a further statement, then a rollback
        const wchar_t* rowsAfterward;  // the rows before and after the definition that stay
        const wchar_t* tablesAfterward;
        int further;  // native error of the statement after the definition
    };
    const Case cases[] = {
        {kSqlServerDsn, false, L"0", L"0", 0},   {kSqlServerDsn, true, L"2", L"1", 0},
        {kOracleDsn, false, L"1", L"1", 0},      {kOracleDsn, true, L"2", L"1", 0},
        {kTeradataDsn, false, L"0", L"0", 3932}, {kTeradataDsn, true, L"1", L"1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.dsn) + (c.endWithCommit ? " commit" : " further statement"));
        const std::wstring s = Schema(c.dsn);
        const auto connection = Connect(c.dsn);
        const auto run = [&](const std::wstring& sql) { return NativeErrorOf(*connection, sql); };
        const std::wstring insert = L"INSERT INTO " + s + L"vq_user_login (ul_db_user) VALUES ";
        connection->SetAutoCommit(false);
        ASSERT_EQ(run(insert + L"('before')"), 0);
        ASSERT_EQ(run(L"CREATE TABLE " + s + L"t_defined (a integer)"), 0);
        if (c.endWithCommit) {
            connection->EndTransaction(true);
            EXPECT_EQ(run(insert + L"('after')"), 0) << "a new transaction begins";
            connection->EndTransaction(c.dsn != std::wstring(kTeradataDsn));
        } else {
            EXPECT_EQ(run(insert + L"('after')"), c.further);
            connection->EndTransaction(false);
        }
        connection->SetAutoCommit(true);
        EXPECT_EQ(Seen(c.dsn, L"SELECT COUNT(*) FROM " + s + L"vq_user_login"), c.rowsAfterward);
        EXPECT_EQ(Seen(c.dsn, L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename = 't_defined'"),
                  c.tablesAfterward);
        EXPECT_EQ(run(L"DELETE FROM " + s + L"vq_user_login"), 0);
        EXPECT_EQ(run(L"DROP TABLE IF EXISTS " + s + L"t_defined"), 0);
    }
}

// While a connection of the process holds the deployment lock in a form that
// locks tables, a row write of the process to that data source must hold its
// share of vq_deploy_writers (driver/WritersShare.h): in its request, or in
// its connection's open transaction. Without it, it is refused before it
// runs; once the lock has gone, it is taken. SQL Server's sessions hold
// theirs by application locks, which the stand does not judge here.
TEST_F(StandProductRules, ARowWriteBesideADeploymentLockHoldsTheWritersShareOrIsRefused)
{
    struct Case {
        const wchar_t* dsn;
        std::wstring lock;
        std::wstring shareFirst;
        std::wstring shared;  // the insert, holding the share in its request
    };
    const std::wstring o = Schema(kOracleDsn);
    const std::wstring t = Schema(kTeradataDsn);
    const Case cases[] = {
        {kOracleDsn, L"LOCK TABLE " + o + L"vq_deploy_lock IN EXCLUSIVE MODE NOWAIT",
         L"LOCK TABLE " + o + L"vq_deploy_writers IN ROW SHARE MODE",
         L"BEGIN\nLOCK TABLE " + o + L"vq_deploy_writers IN ROW SHARE MODE;\nINSERT INTO " + o +
             L"dss_parameter (dss_parameter_name) VALUES ('p2');\nEND;"},
        {kTeradataDsn,
         L"LOCKING TABLE " + t + L"vq_deploy_lock FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM " + t + L"vq_deploy_lock;",
         L"LOCKING TABLE " + t + L"vq_deploy_writers FOR ACCESS\nSELECT COUNT(*) FROM " + t + L"vq_deploy_writers;",
         L"LOCKING TABLE " + t + L"vq_deploy_writers FOR ACCESS\nINSERT INTO " + t +
             L"dss_parameter (dss_parameter_name) VALUES ('p2')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.dsn));
        const std::wstring s = Schema(c.dsn);
        const auto insert = [&](const wchar_t* name) {
            return L"INSERT INTO " + s + L"dss_parameter (dss_parameter_name) VALUES ('" + name + L"')";
        };
        const auto lockSession = Connect(c.dsn);
        const auto writer = Connect(c.dsn);
        // The SQLSTATE of the writer's statement's refusal, empty when it runs.
        const auto refusal = [&](const std::wstring& sql) {
            try {
                writer->CreateStatement()->ExecDirect(sql);
            } catch (const Orvalin::Rdbms::ExceptionBase& e) {
                return e.Records().empty() ? std::wstring(L"?") : e.Records().front().SqlState;
            }
            return std::wstring();
        };
        lockSession->SetAutoCommit(false);
        ASSERT_EQ(NativeErrorOf(*lockSession, c.lock), 0);
        EXPECT_EQ(refusal(insert(L"p1")), L"KS001");
        EXPECT_EQ(refusal(L"SELECT COUNT(*) FROM " + s + L"dss_parameter"), L"") << "a read needs none";
        EXPECT_EQ(refusal(c.shared), L"");
        writer->SetAutoCommit(false);
        EXPECT_EQ(refusal(c.shareFirst), L"");
        EXPECT_EQ(refusal(insert(L"p3")), L"") << "its transaction holds the share";
        writer->EndTransaction(true);
        EXPECT_EQ(refusal(insert(L"p4")), L"KS001") << "the next transaction holds none";
        writer->EndTransaction(false);
        writer->SetAutoCommit(true);
        lockSession->EndTransaction(false);
        lockSession->SetAutoCommit(true);
        EXPECT_EQ(refusal(insert(L"p5")), L"") << "the lock has gone";
        EXPECT_EQ(Seen(c.dsn, L"SELECT COUNT(*) FROM " + s + L"dss_parameter"), L"3");
    }
}

// A table lock that another session's exclusive lock stands in the way of
// waits as on its product: Oracle's without a wait clause and Teradata's
// until the other lets go, Oracle's WAIT n up to n seconds and then refused
// with ORA-30006, NOWAIT refused at once (Oracle's ORA-00054, Teradata's
// 7423, which also rolls back the transaction it was sent in). Nothing of a
// refused request runs.
TEST_F(StandProductRules, ATableLockWaitsForAnotherSessionsAsOnItsProduct)
{
    using std::chrono::milliseconds;
    const std::wstring o = Schema(kOracleDsn);
    const std::wstring t = Schema(kTeradataDsn);
    const std::wstring oracleLock = L"LOCK TABLE " + o + L"vq_deploy_writers IN ROW SHARE MODE";
    const std::wstring teradataLock = L"LOCKING TABLE " + t + L"vq_deploy_writers FOR ACCESS";
    const auto insert = [](const std::wstring& schema) {
        return L"INSERT INTO " + schema + L"dss_parameter (dss_parameter_name) VALUES ('written')";
    };
    struct Case {
        const wchar_t* dsn;
        std::wstring sql;
        int native;  // 0: runs once the other lets go
        // When the other lets go, and how long the statement takes at least
        // and at most.
        milliseconds letGo;
        milliseconds least;
        milliseconds most;
        // Sent in a transaction (where a lock alone holds on), after a row of
        // its own.
        bool inTransaction = false;
        bool afterARow = false;
        const wchar_t* rowsAfterward = L"0";
    };
    const milliseconds never{60000};
    const Case cases[] = {
        {kOracleDsn, oracleLock, 0, milliseconds(1500), milliseconds(1400), milliseconds(10000), true},
        {kOracleDsn, oracleLock + L" NOWAIT", 54, never, milliseconds(0), milliseconds(1000), true},
        {kOracleDsn, oracleLock + L" WAIT 2", 30006, never, milliseconds(1900), milliseconds(4000), true},
        {kOracleDsn, oracleLock + L" WAIT 30", 0, milliseconds(1500), milliseconds(1400), milliseconds(10000), true},
        {kOracleDsn, L"BEGIN\n" + oracleLock + L" WAIT 1;\n" + insert(o) + L";\nEND;", 30006, never, milliseconds(900),
         milliseconds(3000)},
        {kOracleDsn, L"BEGIN\n" + oracleLock + L" WAIT 30;\n" + insert(o) + L";\nEND;", 0, milliseconds(1500),
         milliseconds(1400), milliseconds(10000), false, false, L"1"},
        {kTeradataDsn, teradataLock + L"\n" + insert(t), 0, milliseconds(1500), milliseconds(1400), milliseconds(10000),
         false, false, L"1"},
        {kTeradataDsn, teradataLock + L" NOWAIT\n" + insert(t), 7423, never, milliseconds(0), milliseconds(1000)},
        {kTeradataDsn, teradataLock + L" NOWAIT\n" + insert(t), 7423, never, milliseconds(0), milliseconds(1000), true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql) + (c.afterARow ? " after a row" : c.inTransaction ? " in a transaction" : ""));
        const std::wstring s = Schema(c.dsn);
        const OdbcConnection other(kPostgresDsn, m_stand.user, m_stand.password);
        SQLSetConnectAttrW(other.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        other.Execute(L"LOCK TABLE " + (std::wstring(c.dsn) == kOracleDsn ? m_stand.user : m_stand.teradataDatabase) +
                      L".vq_deploy_writers IN EXCLUSIVE MODE");
        const auto connection = Connect(c.dsn);
        if (c.inTransaction)
            connection->SetAutoCommit(false);
        if (c.afterARow) {
            ASSERT_EQ(NativeErrorOf(*connection, insert(s)), 0);
        }
        const auto began = std::chrono::steady_clock::now();
        int native = -1;
        std::thread sender([&] { native = NativeErrorOf(*connection, c.sql); });
        if (c.letGo != never) {
            std::this_thread::sleep_for(c.letGo);
            SQLEndTran(SQL_HANDLE_DBC, other.Handle(), SQL_ROLLBACK);
        }
        sender.join();
        const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began);
        SQLEndTran(SQL_HANDLE_DBC, other.Handle(), SQL_ROLLBACK);
        EXPECT_EQ(native, c.native);
        EXPECT_GE(took, c.least);
        EXPECT_LE(took, c.most);
        if (c.inTransaction) {
            connection->EndTransaction(true);
            connection->SetAutoCommit(true);
        }
        EXPECT_EQ(Seen(c.dsn, L"SELECT COUNT(*) FROM " + s + L"dss_parameter WHERE dss_parameter_name = 'written'"),
                  c.rowsAfterward)
            << "a refused request runs nothing, and 7423 rolls back its transaction";
        EXPECT_EQ(NativeErrorOf(*connection, L"DELETE FROM " + s + L"dss_parameter"), 0);
    }
}

}  // namespace
