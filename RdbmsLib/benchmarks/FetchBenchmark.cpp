// Rows fetched through the Rdbms statement, the dispatcher and the direct
// back end into bound buffers (SQLite ODBC driver, a file database).
// Smallest case (KEL_BENCH_SMALLEST=1): 10 rows, one iteration.
#include "OdbcClientLib/tests/TestDataSources.h"

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"
#include "benchmarks/support/SmallestCase.h"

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
BENCHMARK(FetchBoundRows)->Arg(Benchmarks::SizeFor(1000, 10));

}  // namespace

int main(int argc, char** argv)
{
    const int result = Orvalin::Benchmarks::RunBenchmarksMain(argc, argv);
    // The data sources' folder, with the database, goes with the run.
    std::filesystem::remove_all(Orvalin::Testing::TestDataSources::Get().folder);
    return result;
}
