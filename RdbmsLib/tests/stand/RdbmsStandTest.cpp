// The Rdbms classes against the repository test stand (PostgreSQL behind
// data sources that report the DBMS names of the repository RDBMS).
#include "tests/stand/Stand.h"

#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Connection.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Orvalin::Rdbms {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr int Arch64 = VqOdbcArchitecture64;

TEST(RdbmsStandTest, EachStandDataSourceIsIdentifiedAsItsRdbms)
{
    const Stand::StandInfo& stand = Stand::Stand();
    auto environment = Environment::Create(10);
    // The last two sources report a DBMS name that maps to no repository RDBMS. For them an empty
    // list is expected, not an exception.
    const std::vector<std::pair<const wchar_t*, std::vector<int>>> cases = {
        {Stand::kSqlServerDsn, {RdbmsTypeSqlServer}},
        {Stand::kOracleDsn, {RdbmsTypeOracle}},
        {Stand::kTeradataDsn, {RdbmsTypeTeradata}},
        {Stand::kDb2Dsn, {RdbmsTypeDb2}},
        {Stand::kUnknownDsn, {}},
        {Stand::kPostgresDsn, {}}};
    for (const auto& [dsn, expected] : cases) {
        auto connection = environment->Connect(dsn, stand.user, stand.password, Arch64);
        EXPECT_EQ(connection->IdentifyRdbmsTypes(), expected) << Utf16ToUtf8(dsn);
    }
}

TEST(RdbmsStandTest, AWrongPasswordFailsWithTheDriversMessage)
{
    const Stand::StandInfo& stand = Stand::Stand();
    auto environment = Environment::Create(10);
    // Stays empty if the connect does not throw, and the StartsWith check below then fails, so no
    // separate failure call is needed.
    std::string text;
    try {
        environment->Connect(Stand::kPostgresDsn, stand.user, L"not-the-pa55word", Arch64);
    } catch (const ExceptionBase& e) {
        text = e.what();
    }
    EXPECT_THAT(text,
                StartsWith("ReturnCode = -1, Message = Failed to connect to the Data Source [KelStandPostgres] as [" +
                           Utf16ToUtf8(stand.user) + "]\nConnection Error Message: [State="));
    EXPECT_THAT(text, HasSubstr("password authentication failed"));
    // The message names the data source and the user but must not carry the password, since error
    // texts end up on screens and in logs.
    EXPECT_THAT(text, Not(HasSubstr("not-the-pa55word")));
}

TEST(RdbmsStandTest, OutputParametersComeBackFromAProcedureCall)
{
    const Stand::StandInfo& stand = Stand::Stand();
    auto environment = Environment::Create(10);
    auto connection = environment->Connect(Stand::kPostgresDsn, stand.user, stand.password, Arch64);
    auto statement = connection->CreateStatement();
    // A function in pg_temp belongs to this session and goes when the connection closes, so runs
    // do not collide. The call below must therefore use the same connection.
    statement->ExecDirect(
        L"create or replace function pg_temp.kel_greeting(who varchar) returns varchar as "
        L"$$ select 'Grüße, ' || who || ' 😀' $$ language sql");
    WCharDataType greeting;
    WCharDataType who(L"北京");
    // Parameters are bound in marker order: the first "?" is the function's return value, an
    // output with room for 40 characters, and the second is the two-character name.
    statement->BindParameters(
        {{SQL_PARAM_OUTPUT, std::nullopt, &greeting, 40, 0}, {SQL_PARAM_INPUT, std::nullopt, &who, 2, 0}});
    statement->ExecDirect(L"{? = call pg_temp.kel_greeting(?)}");
    // The emoji lies outside the basic plane and takes two UTF-16 units, so the comparison also
    // covers surrogate pairs on the way back.
    EXPECT_EQ(ToWString(greeting), Utf8ToUtf16("Grüße, 北京 😀"));
}

TEST(RdbmsStandTest, DiagnosticsOfTheUnicodePostgresDriver)
{
    const Stand::StandInfo& stand = Stand::Stand();
    auto environment = Environment::Create(10);
    auto connection = environment->Connect(Stand::kPostgresDsn, stand.user, stand.password, Arch64);
    auto statement = connection->CreateStatement();
    std::string text;
    try {
        // The ä checks that the driver's message keeps characters outside ASCII. 42P01 is
        // PostgreSQL's state for an undefined table.
        statement->ExecDirect(L"select * from kel_no_such_täble");
    } catch (const ExceptionBase& e) {
        text = e.what();
        EXPECT_EQ(e.Records().size(), 1u);
    }
    EXPECT_THAT(text, StartsWith("ReturnCode = -1, Message = Execution of a SQL statement returned an error\n\n"
                                 "[State=42P01, NativeError="));
    EXPECT_THAT(text, HasSubstr("kel_no_such_täble"));
}

}  // namespace
}  // namespace Orvalin::Rdbms
