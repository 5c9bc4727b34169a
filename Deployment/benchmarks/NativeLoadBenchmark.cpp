// The native load of an application of 100 procedures holding 1,000,000
// lines on the SQL Server form of the repository test stand: the engine
// diverts each line's INSERT into the data file, writes the batch file and
// runs it through the stand-in interpreter and bcp (which copies the rows
// into vq_pro_line through psql); against psql's \copy of the same rows
// into the empty vq_pro_line, both measured in this run. Prints the ratio
// with the load average and how the native load's time split between the
// program's own work and the loader stand-ins'. Fails when the native load
// takes more than 2 times the copy's time or this process's peak resident
// memory reaches 128 MB. Smallest case (KEL_BENCH_SMALLEST=1): 2 procedures
// of 5 lines, no ratio or memory held against its limit. Needs the stand of
// the build folder running and the stand-ins built:
//   bash scripts/stand.sh start build && build/bin/DeploymentNativeLoadBenchmark
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "benchmarks/support/SmallestCase.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace {

using namespace Orvalin;
using namespace Orvalin::Deployment;

const int ProcedureCount = Benchmarks::SizeFor(100, 2);
const int LinesPerProcedure = Benchmarks::SizeFor(10'000, 5);
constexpr double MostRatio = 2.0;
constexpr long MostResidentKilobytes = 128 * 1024;

class BenchController : public DeployerController {
public:
    using DeployerController::DeployerController;
    DeploymentOptions& Options() { return m_options; }
};

class BenchAccess : public Testing::ScriptedDataAccess {
public:
    CString GetMetaDatabaseName() override { return L"kel_meta"; }
};

// How one native load's time split: the engine's own work on the lines
// (each statement's passes, its values extracted, the data files written),
// then the batch run (its files written, the interpreter started and waited
// for, its result read), of which the loader stand-ins it started used
// `loadersCpu` of processor time.
struct Split {
    double total = 0;
    double lines = 0;
    double batch = 0;
    double loadersCpu = 0;
};

struct Bench {
    std::unique_ptr<Stand::FreshRepository> repository;
    std::string csv;
    std::string connection;
    Split fastest;
};
Bench* g_bench = nullptr;

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double ChildrenCpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The decimal digits of a number of this benchmark (never negative), after
// the text: the statements are made here at the rate the engine takes them,
// where the library's wide formatting, or a new string for each piece, would
// cost as much as the engine's own work.
void AppendDigits(std::wstring& text, int number)
{
    wchar_t digits[12];
    wchar_t* end = digits + 12;
    wchar_t* at = end;
    do {
        *--at = static_cast<wchar_t>(L'0' + number % 10);
        number /= 10;
    } while (number > 0);
    text.append(at, end);
}

std::wstring Digits(int number)
{
    std::wstring text;
    AppendDigits(text, number);
    return text;
}

void AppendLineText(std::wstring& text, int procedure, int line)
{
    text += L"select column_";
    AppendDigits(text, line);
    text += L", 'it''s line ";
    AppendDigits(text, line);
    text += L"' from table_";
    AppendDigits(text, procedure);
    text += L" -- a line of some sixty characters";
}

std::wstring LineText(int procedure, int line)
{
    std::wstring text;
    AppendLineText(text, procedure, line);
    return text;
}

// The insert of a line, written over the last one's.
void LineInsert(std::wstring& statement, int procedure, int line)
{
    statement.assign(
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values "
        L"(IDENT_CURRENT('vq_obj_object'), ");
    AppendDigits(statement, line);
    statement += L", '";
    AppendLineText(statement, procedure, line);
    statement += L"')";
}

void EmptyLines()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection(Stand::kSqlServerDsn, stand.user, stand.password).Execute(L"TRUNCATE dbo.vq_pro_line");
}

void NativeLoad(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EmptyLines();
        DeployerModel model;
        BenchAccess access;
        Testing::KeptLog log;
        Testing::FixedTypeNames types;
        Testing::ScriptedView view;
        std::atomic<bool> cancel{false};
        BenchController controller(&model, &access, &log, &types, L"", &cancel, L"bench");
        controller.SetView(&view);
        model.Reset(false, 1);
        model.SetMetaLogin(Stand::kSqlServerDsn, L"bench", L"", 1);
        InitialiseDeploymentOptions(controller.Options(), 2, false);
        controller.Options().NativeProcedureLoad.Value = true;
        DeploymentCounts counters;
        DeployerController::ExecuteContext context;
        context.Options = &controller.Options();
        context.Counters = &counters;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        controller.SetUpNativeLoad();
        if (!controller.Options().NativeProcedureLoad.Value)
            throw std::runtime_error("the native load reverted to the ODBC load");
        std::wstring statement;
        for (int procedure = 1; procedure <= ProcedureCount; ++procedure) {
            context.NewObjectKeyText = Digits(procedure);
            for (int line = 1; line <= LinesPerProcedure; ++line) {
                LineInsert(statement, procedure, line);
                controller.ExecuteSqlOnRdbms(statement, context);
            }
        }
        const auto linesDone = std::chrono::steady_clock::now();
        const double childrenBefore = ChildrenCpuMilliseconds();
        controller.RunNativeLoad();
        const auto end = std::chrono::steady_clock::now();
        state.PauseTiming();
        const Split split{Milliseconds(end - start), Milliseconds(linesDone - start), Milliseconds(end - linesDone),
                          ChildrenCpuMilliseconds() - childrenBefore};
        if (g_bench->fastest.total == 0 || split.total < g_bench->fastest.total)
            g_bench->fastest = split;
        const Stand::StandInfo& stand = Stand::Stand();
        const auto rows = Stand::OdbcConnection(Stand::kSqlServerDsn, stand.user, stand.password)
                              .Scalar(L"SELECT COUNT(*) FROM dbo.vq_pro_line");
        if (rows != std::to_wstring(ProcedureCount * LinesPerProcedure))
            throw std::runtime_error("the native load loaded " + Utf16ToUtf8(rows.value_or(L"no")) + " lines");
        state.ResumeTiming();
    }
}

void PsqlCopy(benchmark::State& state)
{
    const std::vector<std::string> arguments = {
        "psql",
        "-X",
        "-q",
        "-v",
        "ON_ERROR_STOP=1",
        "-d",
        g_bench->connection,
        "-c",
        "\\copy dbo.vq_pro_line (pl_obj_key, pl_line_no, pl_line) FROM '" + g_bench->csv + "' WITH (FORMAT csv)"};
    for (auto _ : state) {
        state.PauseTiming();
        EmptyLines();
        state.ResumeTiming();
        Benchmarks::RunProgram(arguments);
    }
}

BENCHMARK(NativeLoad)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PsqlCopy)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmarks on the stand, with their report; what is made for them goes
// when they end, whether they succeed or throw (RunBenchmarksMain).
int Run()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Bench bench;
    g_bench = &bench;
    bench.repository = std::make_unique<Stand::FreshRepository>();
    bench.connection = "host=127.0.0.1 port=" + std::to_string(stand.port) +
                       " dbname=" + Utf16ToUtf8(bench.repository->Database()) + " user=" + Utf16ToUtf8(stand.user);

    // The rows for psql, as the loader gives them to it.
    bench.csv = Stand::ProcessOdbcIni::Instance().Folder() + "/bench-lines.csv";
    {
        std::ofstream file(bench.csv);
        for (int procedure = 1; procedure <= ProcedureCount; ++procedure)
            for (int line = 1; line <= LinesPerProcedure; ++line) {
                // The line as stored: its literal's doubled quotes single
                // (and no double quote to escape for the CSV).
                const std::string text = Utf16ToUtf8(ReplaceAll(LineText(procedure, line), L"''", L"'"));
                file << procedure << ',' << line << ",\"" << text << "\"\n";
            }
    }
    ::setenv("PGPASSWORD", Utf16ToUtf8(stand.password).c_str(), 1);
    ::setenv("ComSpec", KEL_BATCH_STANDIN, 1);
    ::setenv("PATH", (std::string(KEL_LOADER_STANDIN_FOLDER) + ":" + std::getenv("PATH")).c_str(), 1);
    ::setenv("KEL_LOADER_PSQL", bench.connection.c_str(), 1);
    ::setenv("KEL_LOADER_RECORD", "/dev/null", 1);
    ::setenv("PGOPTIONS", "-c search_path=dbo", 1);

    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::remove(bench.csv.c_str());

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto time = [&reporter](const char* name) { return reporter.Time(name); };
    int failed = 0;
    // A benchmark left out (--benchmark_filter) has no time; the smallest case
    // runs both, and holds neither the ratio nor the memory against its limit.
    const bool measured = !Benchmarks::SmallestCase();
    if (time("NativeLoad") > 0 && time("PsqlCopy") > 0) {
        const double ratio = time("NativeLoad") / time("PsqlCopy");
        std::printf("native load / psql \\copy, %d lines: %.2f (at most %.1f; %s)\n",
                    ProcedureCount * LinesPerProcedure, ratio, MostRatio, Benchmarks::LoadAverageText().c_str());
        const Split& split = bench.fastest;
        std::printf(
            "the fastest native load, %.0f ms: the program's own work on the lines (passes, values, data files) %.0f "
            "ms; the batch run (its files, starting and waiting for it, its result) %.0f ms, the loader stand-ins "
            "using %.0f ms of processor time\n",
            split.total, split.lines, split.batch, split.loadersCpu);
        failed |= Benchmarks::OverBudget("native load / psql \\copy", ratio, MostRatio);
    } else {
        failed |= !measured;
    }
    std::printf("peak resident memory: %ld MB (below %ld MB)\n", usage.ru_maxrss / 1024, MostResidentKilobytes / 1024);
    if (measured && usage.ru_maxrss >= MostResidentKilobytes) {
        std::printf("OVER BUDGET: peak resident memory: %ld MB (below %ld MB)\n", usage.ru_maxrss / 1024,
                    MostResidentKilobytes / 1024);
        failed = 1;
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    return Orvalin::Benchmarks::RunBenchmarksMain(argc, argv, Run);
}
