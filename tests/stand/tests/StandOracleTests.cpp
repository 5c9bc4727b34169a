// The Oracle form of the stand reads empty texts, procedure calls and long
// literals as Oracle does, through the real driver manager.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/driver/DataSourceConfig.h"

using namespace Orvalin::Stand;

namespace {

class OracleForm : public ::testing::Test {
protected:
    FreshRepository m_fresh;
    const StandInfo& m_stand = Stand();
    OdbcConnection m_db{kOracleDsn, m_stand.user, m_stand.password};
};

// One statement handle with its bound parameters; each run reports the
// native code of its failure (0 for none).
class BoundStatement {
public:
    explicit BoundStatement(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt); }
    ~BoundStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;

    // A wide text parameter: its length as the indicator, or SQL_NTS.
    void BindText(SQLUSMALLINT number, const std::wstring& value, bool terminated)
    {
        std::u16string& text = m_texts.emplace_back(Orvalin::ToUtf16Units(value));
        m_indicators.push_back(terminated ? SQL_NTS : static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)));
        SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 64, 0, text.data(),
                         static_cast<SQLLEN>((text.size() + 1) * sizeof(SQLWCHAR)), &m_indicators.back());
    }
    void BindReturnValue()
    {
        SQLBindParameter(m_stmt, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &m_returned, 0,
                         &m_returnedLength);
    }

    int Run(const std::wstring& sql, bool prepared = false)
    {
        std::u16string text = Orvalin::ToUtf16Units(sql);
        auto* units = reinterpret_cast<SQLWCHAR*>(text.data());
        SQLRETURN rc = SQL_SUCCESS;
        if (prepared) {
            rc = SQLPrepareW(m_stmt, units, SQL_NTS);
            if (Orvalin::Succeeded(rc))
                rc = SQLExecute(m_stmt);
        } else {
            rc = SQLExecDirectW(m_stmt, units, SQL_NTS);
        }
        SQLINTEGER native = 0;
        if (!Orvalin::Succeeded(rc) && rc != SQL_NO_DATA) {
            SQLWCHAR state[6] = {};
            SQLWCHAR message[1024] = {};
            SQLSMALLINT length = 0;
            SQLGetDiagRecW(SQL_HANDLE_STMT, m_stmt, 1, state, &native, message, 1024, &length);
            m_message = FromSqlWide(message, SQL_NTS);
            if (native == 0)
                native = -1;
        }
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        return native;
    }
    const std::string& Message() const { return m_message; }

private:
    SQLHSTMT m_stmt = nullptr;
    // Bound by address: never moved.
    std::list<std::u16string> m_texts;
    std::list<SQLLEN> m_indicators;
    SQLINTEGER m_returned = 0;
    SQLLEN m_returnedLength = 0;
    std::string m_message;
};

TEST_F(OracleForm, AnEmptyTextLiteralIsNullWhereverItStands)
{
    const std::optional<std::wstring> null;
    struct Case {
        const wchar_t* sql;
        std::optional<std::wstring> value;
    };
    const Case cases[] = {
        {L"SELECT COUNT(*) FROM dual WHERE '' = ''", L"0"},
        {L"SELECT COUNT(*) FROM dual WHERE UPPER('') = UPPER(N'')", L"0"},
        {L"SELECT CASE WHEN '' IS NULL THEN 'null' ELSE 'text' END FROM dual", L"null"},
        {L"SELECT NVL('', 'fallback') FROM dual", L"fallback"},
        {L"SELECT UPPER('') FROM dual", null},
        // Concatenation passes over NULL; an empty result is NULL.
        {L"SELECT 'a' || '' || 'b' FROM dual", L"ab"},
        {L"SELECT 'a' || NULL FROM dual", L"a"},
        {L"SELECT NULL || 'b' || CAST(NULL AS integer) FROM dual", L"b"},
        {L"SELECT 'k' || 5 || '' FROM dual", L"k5"},
        {L"SELECT '' || '' FROM dual", null},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_db.Scalar(c.sql), c.value) << Orvalin::Utf16ToUtf8(c.sql);

    // Written into a column, an empty text is NULL: a NOT NULL column refuses
    // it, a comparison with it finds nothing, IS NULL finds it.
    m_db.Execute(L"INSERT INTO vq_user_adm (ua_user_key, ua_name, ua_initials) VALUES (1, '', 'x')");
    m_db.Execute(L"UPDATE vq_user_adm SET ua_initials = '' WHERE ua_user_key = 1");
    EXPECT_EQ(m_db.Scalar(L"SELECT COUNT(*) FROM vq_user_adm WHERE UPPER(ua_name) = UPPER('')"), L"0");
    EXPECT_EQ(m_db.Scalar(L"SELECT COUNT(*) FROM vq_user_adm WHERE ua_name IS NULL AND ua_initials IS NULL"), L"1");
    EXPECT_THROW(m_db.Execute(L"INSERT INTO vq_object_attributes (oat_obj_key, oat_att_type) VALUES (1, '')"),
                 OdbcError);
    EXPECT_EQ(m_db.Execute(L"INSERT INTO vq_object_attributes (oat_obj_key, oat_att_type) VALUES (1, ' ')"), 1);
}

// An empty text bound as a parameter is NULL too, given by its length or
// terminated, run at once or prepared; the application's binding stays as
// it was, so a value bound afterwards goes as it is.
TEST_F(OracleForm, AnEmptyBoundTextIsNull)
{
    for (const bool prepared : {false, true}) {
        for (const bool terminated : {false, true}) {
            SCOPED_TRACE(std::string(prepared ? "prepared" : "direct") + (terminated ? ", terminated" : ", counted"));
            m_db.Execute(L"DELETE FROM vq_user_adm");
            BoundStatement insert(m_db.Handle());
            insert.BindText(1, L"", terminated);
            insert.BindText(2, L"jd", terminated);
            ASSERT_EQ(
                insert.Run(L"INSERT INTO vq_user_adm (ua_user_key, ua_name, ua_initials) VALUES (1, ?, ?)", prepared),
                0)
                << insert.Message();
            EXPECT_EQ(m_db.Query(L"SELECT ua_name, ua_initials FROM vq_user_adm"),
                      (std::vector<Row>{Row{std::nullopt, L"jd"}}));

            BoundStatement count(m_db.Handle());
            count.BindText(1, L"", terminated);
            EXPECT_EQ(count.Run(L"UPDATE vq_user_adm SET ua_initials = 'zz' WHERE ua_name = ?", prepared), 0);
            EXPECT_EQ(m_db.Scalar(L"SELECT ua_initials FROM vq_user_adm"), L"jd");
        }
    }
}

// Oracle runs {?=call ...} and {call ...} as a block, which does not compile
// when a procedure is asked for a return value or a function for none; any
// other call is recorded.
TEST_F(OracleForm, ACallMustMatchWhatTheRoutineIs)
{
    m_db.Execute(L"CREATE PROCEDURE " + m_stand.user + L".kel_p (a IN NUMBER) AS BEGIN NULL; END;");
    m_db.Execute(L"CREATE FUNCTION " + m_stand.user + L".kel_f (a IN NUMBER) RETURN NUMBER AS BEGIN RETURN a; END;");
    struct Case {
        std::wstring call;
        bool returnValue;
        int refusedWith;  // native code; 0 for none
    };
    const Case cases[] = {
        {L"{?=CALL DBMS_SESSION.set_identifier('kel')}", true, 6550},
        {L"{CALL DBMS_SESSION.set_identifier('kel')}", false, 0},
        {L"{? = call " + m_stand.user + L".kel_p(1)}", true, 6550},
        {L"{call KEL_P(1)}", false, 0},
        {L"{call " + m_stand.user + L".kel_f(1)}", false, 6550},
        {L"{?=call kel_f(1)}", true, 0},
        // Neither recorded: the repository's work-log functions.
        {L"{?=call " + m_stand.user + L".VqWrkTask(\t 1 ,2 )}", true, 0},
    };
    for (const Case& c : cases) {
        BoundStatement call(m_db.Handle());
        if (c.returnValue)
            call.BindReturnValue();
        EXPECT_EQ(call.Run(c.call), c.refusedWith) << Orvalin::Utf16ToUtf8(c.call) << ": " << call.Message();
    }
    EXPECT_EQ(m_db.Query(L"SELECT name, arguments FROM public.kel_stand_call WHERE name ILIKE '%set_identifier' "
                         L"ORDER BY id"),
              (std::vector<Row>{{L"DBMS_SESSION.set_identifier", L"'kel'"}}));
}

// A literal over 4,000 bytes is refused before anything of the statement
// runs (ORA-01704); a shorter one of as many characters is not.
TEST_F(OracleForm, AStringLiteralOverFourThousandBytesIsRefused)
{
    const std::wstring accented(2001, L'\u00e9');
    BoundStatement statement(m_db.Handle());
    EXPECT_EQ(statement.Run(L"INSERT INTO vq_ui_config (uc_key, uc_name, uc_config_json) VALUES (1, 'a', '" + accented +
                            L"')"),
              1704)
        << statement.Message();
    EXPECT_NE(statement.Message().find("ORA-01704"), std::string::npos) << statement.Message();
    EXPECT_EQ(statement.Run(L"INSERT INTO vq_ui_config (uc_key, uc_name, uc_config_json) VALUES (2, 'b', '" +
                            accented.substr(1) + L"')"),
              0)
        << statement.Message();
    EXPECT_EQ(m_db.Scalar(L"SELECT string_agg(uc_name, ',') FROM vq_ui_config"), L"b");
}

// What SQL Server has and Oracle lacks is refused as Oracle refuses it, and a
// sequence value where Oracle takes none; the Oracle forms of the same pass.
TEST_F(OracleForm, WhatOracleRefusesFailsWithItsCode)
{
    struct Case {
        const wchar_t* sql;
        int refusedWith;  // native code; 0 for none
    };
    const Case cases[] = {
        {L"SELECT GETDATE() FROM dual", 904},
        {L"SELECT len('a'), charindex('a', 'b') FROM dual", 904},
        {L"SELECT COUNT(*) FROM sysobjects", 942},
        {L"SELECT 'a' + 'b' FROM dual", 1722},
        {L"SELECT '1' + '2', LENGTH('ab'), INSTR('ab', 'b') FROM dual", 0},
        {L"SELECT vq_user_adm_seq.nextval FROM dual ORDER BY 1", 2287},
        {L"SELECT vq_user_adm_seq.nextval FROM dual", 0},
    };
    BoundStatement statement(m_db.Handle());
    for (const Case& c : cases)
        EXPECT_EQ(statement.Run(c.sql), c.refusedWith) << Orvalin::Utf16ToUtf8(c.sql) << ": " << statement.Message();
    EXPECT_EQ(m_db.Scalar(L"SELECT '1' + '2' FROM dual"), L"3");
}

}  // namespace
