// The helpers that run inside nearly every statement build and every loop.
// Smallest case (KEL_BENCH_SMALLEST=1): one iteration of each.
#include <benchmark/benchmark.h>

#include "CommonLib/Cancellation.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "benchmarks/support/SmallestCase.h"

namespace {

void QuoteSqlString(benchmark::State& state)
{
    const std::wstring text = L"O'Brien's dimension table with a fairly ordinary name";
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvalin::QuoteSqlString(text));
}
BENCHMARK(QuoteSqlString);

void JoinWithCommaSpace(benchmark::State& state)
{
    const std::vector<std::wstring> columns(static_cast<std::size_t>(state.range(0)), L"dc_customer_code");
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvalin::JoinWithCommaSpace(columns));
}
BENCHMARK(JoinWithCommaSpace)->Arg(4)->Arg(64);

void CancellationCheckFastPath(benchmark::State& state)
{
    std::atomic<bool> cancel{false};
    Orvalin::CancellationCheck check(cancel);
    for (auto _ : state)
        check.Check();
}
BENCHMARK(CancellationCheckFastPath);

void Utf8RoundTrip(benchmark::State& state)
{
    const std::wstring text = L"caf\u00E9 \U0001F600 plain ASCII text of a typical row value";
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvalin::Utf8ToUtf16(Orvalin::Utf16ToUtf8(text)));
}
BENCHMARK(Utf8RoundTrip);

void SplitCommandLine(benchmark::State& state)
{
    const std::wstring line = L"connection add --name \"Source DB\" --type ODBC --dsn src --description \"a b c\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvalin::SplitCommandLine(line));
}
BENCHMARK(SplitCommandLine);

}  // namespace

int main(int argc, char** argv)
{
    return Orvalin::Benchmarks::RunBenchmarksMain(argc, argv);
}
