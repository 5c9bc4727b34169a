// Rows fetched through the Rdbms statement, the dispatcher and the direct
// back end into bound buffers (SQLite ODBC driver, a file database).
#include "OdbcClientLib/tests/TestDataSources.h"

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Orvalin;
using namespace Orvalin::Rdbms;

struct Row {
    SLongDataType Id;
    WCharDataType Name;
    static std::vector<ColumnBinding> GetColumnBindings(Row& row)
    {
        return {{L"id", &row.Id, 1, 0}, {L"name", &row.Name, 64, 0}};
    }
};

void FetchBoundRows(benchmark::State& state)
{
    Testing::TestDataSources::Get();
    auto environment = Environment::Create(10);
    auto connection = environment->Connect(Utf8ToUtf16(Testing::TestDataSources::SqliteDsn), L"", L"", 1);
    auto statement = connection->CreateStatement();
    statement->ExecDirect(L"drop table if exists bench");
    statement->ExecDirect(L"create table bench (id integer, name varchar(64))");
    statement->ExecDirect(L"begin");
    for (int i = 0; i < state.range(0); ++i)
        statement->ExecDirect(L"insert into bench values (" + std::to_wstring(i) + L", 'name number " +
                              std::to_wstring(i) + L"')");
    statement->ExecDirect(L"commit");

    Row row;
    std::int64_t rows = 0;
    for (auto _ : state) {
        statement->ExecDirect(L"select id, name from bench");
        statement->BindColumns(Row::GetColumnBindings(row));
        while (statement->Fetch() != SqlResult::NoData) {
            benchmark::DoNotOptimize(row.Id.Value());
            ++rows;
        }
    }
    statement->BindColumns({});
    state.SetItemsProcessed(rows);
}
BENCHMARK(FetchBoundRows)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
