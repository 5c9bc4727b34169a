#pragma once
// Every benchmark runs once in the test suite on its smallest case, so that
// none stops working unseen (smallest-case.sh): with KEL_BENCH_SMALLEST set
// to anything but an empty text, a benchmark runs each of its cases on its
// smallest input, checks that it did its work, and holds no time or memory
// against its limits, which mean nothing for such an input or under the
// suite's sanitizers.
#include <benchmark/benchmark.h>

#include <cstdlib>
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

// The main function of a benchmark program whose report is the library's
// own (no ratio to a peer).
inline int RunBenchmarksMain(int argc, char** argv)
{
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace Orvalin::Benchmarks
