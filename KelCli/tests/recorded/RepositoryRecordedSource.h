#pragma once
// A recorded data source for the repository operations' own connection: it
// answers what the connection asks of each RDBMS on connecting, and a login
// to it (Teradata with the database "DW").
#include <optional>
#include <string>
#include <vector>

#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "tests/stand/RecordedSql.h"

namespace RepositoryRecordedTest {

inline Orvalin::KelCli::LoginArguments LoginTo(const Orvalin::Stand::RecordedSql& sql)
{
    Orvalin::KelCli::LoginArguments login;
    login.Dsn = sql.Dsn();
    login.UserName = L"kel_user";
    login.Password = L"secret";
    login.Database = L"DW";
    login.Architecture = 1;
    return login;
}

// The engine edition answers SQL Server's question (5 is the cloud
// database), the tablespace Oracle's; the catalogue lists no mark of an
// unfinished repository.
inline Orvalin::Stand::RecordedSql Source(Orvalin::Stand::RecordedRdbms rdbms, const wchar_t* engineEdition = L"3")
{
    Orvalin::Stand::RecordedSql sql(rdbms);
    sql.AnswerEngineEdition(std::wstring(engineEdition), L"Some Edition");
    sql.When(L"user_users").Column(L"default_tablespace", "varchar").Row({L"USERS"});
    sql.When(L"vq_meta_unfinished").Column(L"name", "varchar");
    return sql;
}

// Result columns named <stem>1 to <stem><count>, all of one type.
inline void AddNumberedColumns(Orvalin::Stand::RecordedSql& rule, const std::wstring& stem, int count, const char* type)
{
    for (int i = 1; i <= count; ++i)
        rule.Column(stem + std::to_wstring(i), type);
}

}  // namespace RepositoryRecordedTest
