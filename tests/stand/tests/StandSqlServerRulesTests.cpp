// Rules of SQL Server that the stand's SQL Server data source keeps where
// PostgreSQL alone would accept what SQL Server refuses or reads otherwise:
// identity columns and SET IDENTITY_INSERT, SCOPE_IDENTITY() and the date
// texts of a login whose language reads the day first. Each statement goes
// as the program sends it, through the program's own statement class, and
// the native code of a refusal is SQL Server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Statement.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

using namespace Orvalin::Stand;

namespace {

// One session of the SQL Server data source.
class Session {
public:
    Session()
        : m_environment(Orvalin::Rdbms::Environment::Create(1)),
          m_connection(m_environment->Connect(kSqlServerDsn, Stand().user, Stand().password, 1)),
          m_statement(m_connection->CreateStatement())
    {}

    // SQL Server's native code of the statement's refusal; 0 when it runs.
    int Run(const std::wstring& sql)
    {
        try {
            m_statement->ExecDirect(sql);
        } catch (const Orvalin::Rdbms::ExceptionBase& e) {
            return e.Records().empty() ? -1 : e.Records().front().NativeError;
        }
        return 0;
    }

    Orvalin::Rdbms::IStatement& Statement() { return *m_statement; }

private:
    std::shared_ptr<Orvalin::Rdbms::Environment> m_environment;
    std::shared_ptr<Orvalin::Rdbms::IConnection> m_connection;
    std::shared_ptr<Orvalin::Rdbms::IStatement> m_statement;
};

class SqlServerRules : public ::testing::Test {
protected:
    FreshRepository m_fresh;
    OdbcConnection m_check{kSqlServerDsn, Stand().user, Stand().password};

    // What the sessions sent that depends on the session (StandCompat.sql).
    std::vector<Row> Dependence() const
    {
        return m_check.Query(L"SELECT rule, detail FROM public.kel_stand_session_dependence ORDER BY 1, 2");
    }
};

// Both kinds of SQL Server identity the stand has: a repository table of the
// stand's schema, and a table made from a definition with IDENTITY(1,1).
TEST_F(SqlServerRules, AnIdentityTakesAKeyOnlyUnderItsSessionsIdentityInsert)
{
    m_check.Execute(L"CREATE TABLE dbo.kel_rules_demo (k integer IDENTITY(1,1) NOT NULL, n varchar(20) NULL)");
    struct Table {
        const wchar_t* name;
        const wchar_t* key;
        const wchar_t* text;
    };
    for (const Table& t :
         {Table{L"vq_kel_api_audit_log", L"kaal_key", L"kaal_name"}, Table{L"dbo.kel_rules_demo", L"k", L"n"}}) {
        SCOPED_TRACE(t.name);
        const std::wstring name = t.name, key = t.key, text = t.text;
        const std::wstring insertKey = L"INSERT INTO " + name + L" (" + key + L", " + text + L") VALUES (";
        Session session, other;
        struct Step {
            Session& session;
            std::wstring sql;
            int native;
        };
        const Step steps[] = {
            {session, L"INSERT INTO " + name + L" (" + text + L") VALUES ('generated')", 0},
            {session, insertKey + L"10, 'refused')", 544},
            {session, L"UPDATE " + name + L" SET " + key + L" = 11", 8102},
            {session, L"SET IDENTITY_INSERT " + name + L" ON", 0},
            {session, insertKey + L"10, 'given')", 0},
            {session, L"INSERT INTO " + name + L" (" + text + L") VALUES ('keyless')", 545},
            {session, L"INSERT INTO " + name + L" VALUES (12, 'no list')", 8101},
            {other, insertKey + L"12, 'other session')", 544},
            {session, L"SET IDENTITY_INSERT vq_fact_col ON", 8107},
            {session, L"SET IDENTITY_INSERT dss_parameter ON", 8106},
            {session, L"SET IDENTITY_INSERT " + name + L" OFF", 0},
            {session, insertKey + L"13, 'refused again')", 544},
            {session, L"INSERT INTO " + name + L" (" + text + L") VALUES ('after')", 0},
            {session, L"SET IDENTITY_INSERT vq_fact_col ON", 0},
        };
        for (const Step& step : steps)
            EXPECT_EQ(step.session.Run(step.sql), step.native) << Orvalin::Utf16ToUtf8(step.sql);
        // The key given moved the identity past it.
        EXPECT_EQ(m_check.Query(L"SELECT " + key + L", " + text + L" FROM " + name + L" ORDER BY 1"),
                  (std::vector<Row>{{L"1", L"generated"}, {L"10", L"given"}, {L"11", L"after"}}));
    }
}

// SCOPE_IDENTITY() answers in the request of its INSERT only; in a request
// of its own it is NULL, and the stand notes it.
TEST_F(SqlServerRules, ScopeIdentityAnswersOnlyInTheRequestOfItsInsert)
{
    Session session;
    auto& statement = session.Statement();
    statement.ExecDirect(L"INSERT INTO dbo.vq_kel_api_audit_log (kaal_name) VALUES ('a');\nSELECT SCOPE_IDENTITY();");
    EXPECT_EQ(statement.NumResultCols(), 0);
    ASSERT_NE(statement.MoreResults(), Orvalin::Rdbms::SqlResult::NoData);
    Orvalin::Rdbms::SLongDataType key;
    statement.BindColumns({{L"key", &key, 1, 0}});
    ASSERT_NE(statement.Fetch(), Orvalin::Rdbms::SqlResult::NoData);
    EXPECT_EQ(key.Value(), 1);
    EXPECT_TRUE(Dependence().empty());

    EXPECT_EQ(m_check.Scalar(L"SELECT SCOPE_IDENTITY()"), std::nullopt);
    EXPECT_EQ(m_check.Scalar(L"SELECT @@IDENTITY"), std::nullopt);  // nothing inserted on that connection
    EXPECT_EQ(Dependence(), (std::vector<Row>{{L"SCOPE_IDENTITY() without an INSERT in its request", L""}}));
}

// The stand's SQL Server login reads the day first: a date text with the
// year first is read year, day, month where a datetime is wanted, and stays
// the text where a text is; the ISO forms read alike under every language,
// a CONVERT with a style reads by the style, and a datetime takes at most 3
// fraction digits.
TEST_F(SqlServerRules, DateTextsAreReadAsADayFirstLoginReadsThem)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;  // nullptr: refused
        int native;
        bool dependsOnLanguage;
    };
    const Case cases[] = {
        {L"2024-03-05 07:08:09.000", L"2024-05-03 07:08:09", 0, true},
        {L"2024-03-13 07:08:09.000", nullptr, 242, true},
        {L"2024-30-02", nullptr, 242, true},
        {L"05/03/2024 07:08", L"2024-03-05 07:08:00", 0, true},
        {L"2024-03-13T07:08:09.123", L"2024-03-13 07:08:09.123", 0, false},
        {L"20240313 07:08:09", L"2024-03-13 07:08:09", 0, false},
        {L"2024-03-13T07:08:09.1234567", nullptr, 241, false},
        {L"20240313 07:08:09.1234", nullptr, 241, false},
    };
    Session session;
    std::vector<Row> dependence;
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.text));
        const std::wstring text = c.text;
        EXPECT_EQ(session.Run(L"INSERT INTO dbo.vq_kel_api_audit_log (kaal_name, kaal_time_started) VALUES ('" + text +
                              L"', '" + text + L"')"),
                  c.native);
        if (c.stored != nullptr) {
            EXPECT_EQ(m_check.Query(L"SELECT kaal_name, kaal_time_started FROM dbo.vq_kel_api_audit_log WHERE "
                                    L"kaal_name = '" +
                                    text + L"'"),
                      (std::vector<Row>{{text, std::wstring(c.stored)}}));
        }
        if (c.dependsOnLanguage && c.native == 0)
            dependence.push_back({L"date text read by the login's language", text});
    }
    std::sort(dependence.begin(), dependence.end());
    EXPECT_EQ(Dependence(), dependence);
    EXPECT_EQ(m_check.Scalar(L"SELECT CONVERT(datetime, '2024/03/13', 111)"), L"2024-03-13 00:00:00");
    EXPECT_EQ(m_check.Scalar(L"SELECT COUNT(*) FROM dbo.vq_kel_api_audit_log WHERE kaal_time_started > "
                             L"'2024-03-13T00:00:00' AND kaal_name <> '2024-03-05 07:08:09.000'"),
              L"2");
}

}  // namespace

namespace {

// An application lock of the session is asked for once (timeout 0), or
// waited for up to a timeout in milliseconds, as sp_getapplock does: -1 when
// another session holds it throughout, 0 once it is granted.
TEST_F(SqlServerRules, AnApplicationLockIsWaitedForUpToItsTimeout)
{
    const OdbcConnection holder{kSqlServerDsn, Stand().user, Stand().password};
    const OdbcConnection asker{kSqlServerDsn, Stand().user, Stand().password};
    const auto ask = [](const OdbcConnection& session, const std::wstring& arguments) {
        return session.Scalar(L"SELECT public.sp_getapplock('kel_stand_wait', " + arguments + L")");
    };
    EXPECT_EQ(ask(holder, L"'Exclusive', 'Session', 0"), L"0");
    EXPECT_EQ(ask(asker, L"'Shared', 'Session', 0"), L"-1");
    EXPECT_EQ(ask(asker, L"'Shared', 'Session', 200"), L"-1");
    EXPECT_EQ(holder.Scalar(L"SELECT public.sp_releaseapplock('kel_stand_wait', 'Session')"), L"0");
    EXPECT_EQ(ask(asker, L"'Shared', 'Session', 200"), L"0");
    EXPECT_EQ(asker.Scalar(L"SHOW lock_timeout"), L"0") << "the session's own setting is left as it was";
}

}  // namespace
