#pragma once
// Every benchmark runs once in the test suite on its smallest case, so that
// none stops working unseen (smallest-case.sh): with KEL_BENCH_SMALLEST set
// to anything but an empty text, a benchmark runs each of its cases on its
// smallest input, checks that it did its work, and holds no time or memory
// against its limits, which mean nothing for such an input or under the
// suite's sanitizers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Orvalin::Benchmarks {

inline bool SmallestCase()
{
    const char* value = std::getenv("KEL_BENCH_SMALLEST");
    return value != nullptr && *value != '\0';
}

// The size of an input: `full` for a measurement, `smallest` in the
// smallest case.
template <typename Size>
Size SizeFor(Size full, Size smallest)
{
    return SmallestCase() ? smallest : full;
}

// benchmark::Initialize, where in the smallest case a benchmark that does
// not give its own iterations runs one (a minimum time of none); false when
// an argument is none of the library's (reported).
inline bool InitializeBenchmarks(int argc, char** argv)
{
    static std::vector<char*> arguments;
    static std::string oneIteration = "--benchmark_min_time=0";
    arguments.assign(argv, argv + argc);
    if (SmallestCase())
        arguments.push_back(oneIteration.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

// What a benchmark program runs by default: the benchmarks, with the
// library's own report.
inline int RunSpecifiedBenchmarks()
{
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Holds a measure against its budget: at full size, one over it is said
// plainly ("OVER BUDGET: <what>: <value> (at most <most>)"), and the answer
// is whether it is; in the smallest case no measure is held.
inline bool OverBudget(const char* what, double value, double most)
{
    if (SmallestCase() || value <= most)
        return false;
    std::printf("OVER BUDGET: %s: %.2f (at most %.2f)\n", what, value, most);
    std::fflush(stdout);
    return true;
}

// The main function of a benchmark program: Google Benchmark set up, then
// `run` (the benchmarks with their report; its result is the program's),
// and the library shut down. A run that fails (a measure over its budget,
// work not done) ends with a line that says so. An exception that `run`
// lets out is reported and ends the program with 2, what `run` made
// (databases, folders, stand-in services) having gone on the way.
inline int RunBenchmarksMain(int argc, char** argv, const std::function<int()>& run = RunSpecifiedBenchmarks)
{
    try {
        if (!InitializeBenchmarks(argc, argv))
            return 1;
        const int result = run();
        benchmark::Shutdown();
        if (result != 0) {
            const std::string program = argc > 0 ? argv[0] : "benchmark";
            std::printf("FAILED: %s is over its budget or did not do its work (the lines above say which)\n",
                        program.substr(program.find_last_of('/') + 1).c_str());
            std::fflush(stdout);
        }
        return result;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}

}  // namespace Orvalin::Benchmarks
