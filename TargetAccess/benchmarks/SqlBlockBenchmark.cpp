// 5,000 one-row INSERTs run as one SQL block on a PostgreSQL target (psqlODBC
// through the dispatcher and the target connection pool), against the same
// statements run by "psql -f", both on one database of the repository test
// stand; and the split of a block against the split of one twice as long.
// Reports both ratios of the best repetitions and fails when the block needs
// more than 4 times psql's time or the longer split more than 2.2 times the
// shorter one's. Smallest case (KEL_BENCH_SMALLEST=1): 10 INSERTs, no ratio
// held against its limit. Needs the stand of the build folder running:
//   bash scripts/stand.sh start build && build/bin/TargetAccessBenchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/EmptyViewBase.h"
#include "TargetAccess/TargetOperations.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "benchmarks/support/SmallestCase.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestSql.h"

namespace {

using namespace Orvalin;

const int StatementCount = Benchmarks::SizeFor(5000, 10);
constexpr int TargetKey = 10;
constexpr double MostBlockRatio = 4.0;
constexpr double MostSplitRatio = 2.2;

struct Bench {
    std::unique_ptr<Stand::FreshRepository> repository;
    std::unique_ptr<KelCli::MetadataRepository> connection;
    std::unique_ptr<Stand::PostgresTarget> target;
    std::unique_ptr<CVqlMetaCom> meta;
    std::unique_ptr<TargetAccess::EmptyViewBase> view;
    std::unique_ptr<TargetAccess::TargetOperations> operations;
    structVqlObject object;
    TargetSql block;        // StatementCount INSERTs
    TargetSql doubleBlock;  // twice as many
    std::string psqlFile;
};
Bench* g_bench = nullptr;

CString InsertBlock(int count)
{
    CString block;
    for (int i = 0; i < count; ++i)
        block += L"INSERT INTO bench (id, name) VALUES (" + std::to_wstring(i) + L", 'name number " +
                 std::to_wstring(i) + L"')<EOS>\n";
    return block;
}

void EmptyTable()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection(g_bench->target->Dsn(), stand.user, stand.password).Execute(L"TRUNCATE bench");
}

void BlockInserts(benchmark::State& state)
{
    TargetAccess::TaskRunContext context;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTable();
        state.ResumeTiming();
        if (!g_bench->operations->ExecuteSqlBlock(TargetKey, g_bench->object, g_bench->block, context, false))
            throw std::runtime_error(Utf16ToUtf8(g_bench->operations->GetLastError()));
    }
}

void PsqlInserts(benchmark::State& state)
{
    const Stand::StandInfo& stand = Stand::Stand();
    const std::vector<std::string> arguments = Benchmarks::PsqlFileArguments(
        stand.port, Utf16ToUtf8(stand.user), Utf16ToUtf8(g_bench->target->Database()), g_bench->psqlFile);
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTable();
        state.ResumeTiming();
        Benchmarks::RunProgram(arguments);
    }
}

void SplitBlock(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bench->operations->SplitStatements(g_bench->object, g_bench->block, true));
}

void SplitDoubleBlock(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bench->operations->SplitStatements(g_bench->object, g_bench->doubleBlock, true));
}

// Each is repeated and its best repetition counts: the machine's other work
// only ever adds time. The splits, a few milliseconds each, are timed one
// by one.
BENCHMARK(BlockInserts)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PsqlInserts)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SplitBlock)
    ->Iterations(1)
    ->Repetitions(100)
    ->ComputeStatistics("min", Benchmarks::Least)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SplitDoubleBlock)
    ->Iterations(1)
    ->Repetitions(100)
    ->ComputeStatistics("min", Benchmarks::Least)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The benchmarks on the stand, with their report; what is made for them goes
// when they end, whether they succeed or throw (RunBenchmarksMain).
int Run()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Bench bench;
    g_bench = &bench;
    bench.repository = std::make_unique<Stand::FreshRepository>();
    bench.connection = KelCli::ConnectToMetadataRepository(Stand::kSqlServerDsn, stand.user, stand.password, L"", 1);
    bench.target = std::make_unique<Stand::PostgresTarget>();
    Stand::TargetConnection connection;
    connection.key = TargetKey;
    connection.name = L"Bench";
    connection.databaseType = 10;
    connection.dsn = bench.target->Dsn();
    connection.user = stand.user;
    connection.password = stand.password;
    Stand::AddTargetConnections(Stand::kSqlServerDsn, MetaSchemaPrefix(), {connection});
    Stand::OdbcConnection(bench.target->Dsn(), stand.user, stand.password)
        .Execute(L"CREATE TABLE bench (id integer, name varchar(40))");

    bench.meta = std::make_unique<CVqlMetaCom>();
    bench.view = std::make_unique<TargetAccess::EmptyViewBase>(bench.meta.get());
    bench.operations = std::make_unique<TargetAccess::TargetOperations>(bench.view.get());
    bench.operations->metaCom = bench.meta.get();
    bench.meta->targetOperations = bench.operations.get();
    bench.object.objKey = 1;
    bench.object.objType = 6;
    bench.object.name = L"bench";
    bench.object.connectionKey = TargetKey;
    bench.object.dbType = 10;
    bench.block = KelTest::TestSql(InsertBlock(StatementCount));
    bench.doubleBlock = KelTest::TestSql(InsertBlock(2 * StatementCount));

    // The same statements for psql, each ended as psql ends them.
    bench.psqlFile = Stand::ProcessOdbcIni::Instance().Folder() + "/bench-inserts.sql";
    {
        std::ofstream file(bench.psqlFile);
        for (int i = 0; i < StatementCount; ++i)
            file << "INSERT INTO bench (id, name) VALUES (" << i << ", 'name number " << i << "');\n";
    }
    ::setenv("PGPASSWORD", Utf16ToUtf8(stand.password).c_str(), 1);

    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench.operations.reset();
    std::remove(bench.psqlFile.c_str());

    const auto time = [&reporter](const char* name) { return reporter.Time(name); };
    int failed = 0;
    // A benchmark left out (--benchmark_filter) has no time; the smallest case
    // runs them all.
    const bool measured = !Benchmarks::SmallestCase();
    if (time("BlockInserts") > 0 && time("PsqlInserts") > 0) {
        const double ratio = time("BlockInserts") / time("PsqlInserts");
        std::printf("SQL block / psql -f, %d INSERTs each: %.2f (at most %.1f; %s)\n", StatementCount, ratio,
                    MostBlockRatio, Benchmarks::LoadAverageText().c_str());
        failed |= measured && ratio > MostBlockRatio;
    } else {
        failed |= !measured;
    }
    if (time("SplitBlock") > 0 && time("SplitDoubleBlock") > 0) {
        const double ratio = time("SplitDoubleBlock") / time("SplitBlock");
        std::printf("split of %d statements / split of %d: %.2f (at most %.1f)\n", 2 * StatementCount, StatementCount,
                    ratio, MostSplitRatio);
        failed |= measured && ratio > MostSplitRatio;
    } else {
        failed |= !measured;
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    return Orvalin::Benchmarks::RunBenchmarksMain(argc, argv, Run);
}
