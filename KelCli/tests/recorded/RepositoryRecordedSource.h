#pragma once
// A recorded data source for the repository operations in one RDBMS form,
// answering what connecting asks, and the login that reaches it.
#include <string>

#include "KelCli/Framework/ExecutionContext.h"
#include "tests/stand/RecordedSql.h"

namespace KelRepositoryTest {

inline Orvalin::KelCli::LoginArguments RecordedLogin(const Orvalin::Stand::RecordedSql& sql,
                                                    const std::wstring& database = L"")
{
    Orvalin::KelCli::LoginArguments login;
    login.Dsn = sql.Dsn();
    login.UserName = L"kel_user";
    login.Password = L"secret";
    login.Database = database;
    login.Architecture = 1;
    return login;
}

// The SQL Server engine edition and the Oracle default tablespace answered.
inline Orvalin::Stand::RecordedSql RecordedSource(Orvalin::Stand::RecordedRdbms rdbms)
{
    Orvalin::Stand::RecordedSql sql(rdbms);
    sql.AnswerEngineEdition(L"3", L"Some Edition");
    sql.When(L"user_users").Column(L"default_tablespace", "varchar").Row({L"USERS"});
    return sql;
}

}  // namespace KelRepositoryTest
