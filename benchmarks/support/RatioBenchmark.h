#pragma once
// What the benchmarks that hold the program against a named peer share: a
// console report that keeps each benchmark's best time per iteration (the
// least over its repetitions, or their statistic "min": other work on the
// machine can only make a repetition longer), and a peer program run to its
// end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvalin::Benchmarks {

// The statistic "min" of a benchmark of many short repetitions, reported
// alone (ReportAggregatesOnly) in place of one line per repetition.
inline double Least(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool least = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if ((run.run_type != Run::RT_Iteration && !least) || run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            const auto [kept, added] = m_times.emplace(run.run_name.function_name, time);
            if (!added && time < kept->second)
                kept->second = time;
            if (!least)
                m_runs[run.run_name.function_name].push_back(time);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The best time of the benchmark of that function, or 0 when it did not
    // run.
    double Time(const std::string& function) const
    {
        const auto found = m_times.find(function);
        return found == m_times.end() ? 0.0 : found->second;
    }

    // The time of each run of the benchmark of that function, in the order
    // they ran.
    std::vector<double> Times(const std::string& function) const
    {
        const auto found = m_runs.find(function);
        return found == m_runs.end() ? std::vector<double>() : found->second;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, std::vector<double>> m_runs;
};

// Runs the program (looked up on PATH) with the arguments, the first being
// its name, and waits for it; throws when it cannot be started or does not
// end with exit code 0.
inline void RunProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error(arguments[0] + " could not be started");
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
}

// The machine's load average over the last minute, for the line of a ratio:
// other work on the machine slows the program and its peer alike only while
// both have the processors they need.
inline std::string LoadAverageText()
{
    double load[1] = {0};
    if (::getloadavg(load, 1) != 1)
        return "load average unknown";
    char text[48];
    std::snprintf(text, sizeof text, "load average %.2f", load[0]);
    return text;
}

// psql applying a file of statements to a database of the server on the
// local host, stopping at the first error, its output discarded.
inline std::vector<std::string> PsqlFileArguments(int port, const std::string& user, const std::string& database,
                                                  const std::string& file)
{
    return {"psql", "-X", "-q",     "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", std::to_string(port), "-U",
            user,   "-d", database, "-o", "/dev/null",       "-f", file};
}

}  // namespace Orvalin::Benchmarks
