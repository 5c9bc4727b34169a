#pragma once
// A repository of the test's own on the stand (SQL Server form) with the
// metadata access object and a target operations object linked to it, a
// recording view and a tick count the test moves; target connections are
// written into the repository as the test needs them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "MetaAccess/VqlMetaCom.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/tests/support/RecordingView.h"
#include "tests/stand/RecordedSql.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

namespace Orvalin::TargetAccess::Testing {

using Taken = TargetOperations::PooledConnection;

class TargetStand : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fresh = std::make_unique<Stand::FreshRepository>();
        const Stand::StandInfo& stand = Stand::Stand();
        m_repository = KelCli::ConnectToMetadataRepository(Stand::kSqlServerDsn, stand.user, stand.password, L"", 1);
        meta = std::make_unique<CVqlMetaCom>();
        view = std::make_unique<RecordingView>(meta.get());
        operations = std::make_unique<TargetOperations>(view.get());
        operations->metaCom = meta.get();
        meta->targetOperations = operations.get();
        operations->tickCount = [this] { return tick; };
    }

    void TearDown() override
    {
        operations.reset();
        meta.reset();
        m_repository.reset();
        m_fresh.reset();
    }

    // The repository's own connection to the stand, for looking at its rows.
    static Stand::OdbcConnection Repository()
    {
        return Stand::OdbcConnection(Stand::kSqlServerDsn, Stand::Stand().user, Stand::Stand().password);
    }

    static void AddConnections(const std::vector<Stand::TargetConnection>& connections)
    {
        Stand::AddTargetConnections(Stand::kSqlServerDsn, MetaSchemaPrefix(), connections);
    }

    // A connection to a data source that takes the stand's login.
    static Stand::TargetConnection Connection(int key, int databaseType, const std::wstring& dsn)
    {
        return Stand::StandLoginConnection(key, L"Target " + std::to_wstring(key), databaseType, dsn);
    }

    bool Acquire(int key, Taken& taken) { return operations->Acquire(key, taken); }

    static int Connects(const Stand::RecordedSql& sql)
    {
        int connects = 0;
        for (const auto& entry : sql.Log())
            connects += entry.kind == "connect" ? 1 : 0;
        return connects;
    }

    // The statements a recorded data source received, without those of the
    // pool itself (the Oracle session identifier, PDW's current database).
    static std::vector<std::wstring> TargetStatements(const Stand::RecordedSql& sql)
    {
        std::vector<std::wstring> statements = sql.Statements();
        std::erase_if(statements, [](const std::wstring& statement) {
            return statement.rfind(L"{CALL DBMS_SESSION.set_identifier(", 0) == 0 || statement == L"SELECT DB_NAME()";
        });
        return statements;
    }

    // The catalog calls a recorded data source received.
    static std::vector<std::wstring> CatalogCalls(const Stand::RecordedSql& sql)
    {
        std::vector<std::wstring> calls;
        for (const auto& entry : sql.Log())
            if (entry.kind == "catalog" && !entry.fields.empty() && entry.fields[0])
                calls.push_back(*entry.fields[0]);
        return calls;
    }

    // The targets of the tests that send hostile values: a recorded data
    // source of each RDBMS given (answering a table's count with 0) on the
    // connection 600 + its type, and a PostgreSQL database of its own, with
    // the schema sales, the table sales.orders (id, name) and the table
    // public.v, on the connections 710 (ParAccel) and 707 (Greenplum).
    struct HostileTargets {
        explicit HostileTargets(std::initializer_list<std::pair<int, Stand::RecordedRdbms>> recordedTargets)
        {
            for (const auto& [type, rdbms] : recordedTargets) {
                recorded.push_back(std::make_unique<Stand::RecordedSql>(rdbms));
                recorded.back()->When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
                AddConnections({Connection(600 + type, type, recorded.back()->Dsn())});
                targets.emplace_back(600 + type, type);
            }
            direct.Execute(L"CREATE SCHEMA sales");
            direct.Execute(L"CREATE TABLE sales.orders (id integer, name varchar(10))");
            direct.Execute(L"CREATE TABLE public.v (i integer)");
            for (const int type : {10, 7}) {
                AddConnections({Connection(700 + type, type, postgres.Dsn())});
                targets.emplace_back(700 + type, type);
            }
        }

        std::vector<std::unique_ptr<Stand::RecordedSql>> recorded;
        std::vector<std::pair<int, int>> targets;  // connection key, database type
        Stand::PostgresTarget postgres;
        Stand::OdbcConnection direct{postgres.Dsn(), Stand::Stand().user, Stand::Stand().password};
    };

    std::uint32_t tick = 1000;
    std::unique_ptr<CVqlMetaCom> meta;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<TargetOperations> operations;

private:
    std::unique_ptr<Stand::FreshRepository> m_fresh;
    std::unique_ptr<KelCli::MetadataRepository> m_repository;
};

}  // namespace Orvalin::TargetAccess::Testing
