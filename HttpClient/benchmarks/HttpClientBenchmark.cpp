// 1,000 signed "get drop DDL" round trips through the adapter client against
// the same 1,000 requests made by one curl run, all on one stand-in adapter
// that checks every signature; in two ways: with one client for all requests
// (as the target operations keep one library client for their adapter calls)
// and with a new client for each request (as a first call to a service makes
// one). A reply to a DDL request carries nothing that tells it from a stray
// reply, so the client gives every request a connection of its own (the one
// client makes the next one's while the service works) and asks the service
// to close it; curl is run the same way, asking the service to close each
// connection, so that both do the same work. How curl fares when it keeps its
// connection is printed beside them, and not held against a limit.
// Reports both ratios with the load average, and fails when the client needs
// more than 1.15 times curl's time with one client, or 1.5 times with a new
// one each. Each request is handed to the thread of its exchange
// (Exchange.h) and its reply back, where curl runs in one thread. Run on the
// users' build (scripts/build.sh, configured again with
// -DKEL_BUILD_BENCHMARKS=ON), on two processors of their own:
//   taskset -c 0,1 build/bin/HttpClientBenchmark
// Smallest case (KEL_BENCH_SMALLEST=1): 5 requests of each, no ratio held
// against its limit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/HgxClient.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "benchmarks/support/SmallestCase.h"
#include "tests/services/StandInServices.h"

namespace {

using namespace Orvalin;

const int RequestCount = Benchmarks::SizeFor(1000, 5);
constexpr double MostRatio = 1.15;
constexpr double MostNewConnectionRatio = 1.5;
const char* const DropPath = "/hgx/rest/v1/object/42/ddl/DROP";
const HttpClient::SharedSecret Secret{5, "benchmark secret"};

Testing::StandInAdapter* g_adapter = nullptr;

HGX::Client SignedClient()
{
    HGX::Client client({"127.0.0.1", g_adapter->Port(), "hgx"});
    client.SetSharedSecret(Secret);
    return client;
}

void ClientReused(benchmark::State& state)
{
    const HGX::Client client = SignedClient();
    // The library is set up with its first request.
    client.GetDropDdl(42).get();
    for (auto _ : state) {
        for (int i = 0; i < RequestCount; ++i)
            benchmark::DoNotOptimize(client.GetDropDdl(42).get());
    }
}

void ClientNewConnection(benchmark::State& state)
{
    SignedClient().GetDropDdl(42).get();
    for (auto _ : state) {
        for (int i = 0; i < RequestCount; ++i)
            benchmark::DoNotOptimize(SignedClient().GetDropDdl(42).get());
    }
}

// One curl run of all requests; `close` asks the service to close each
// connection after its reply, so that curl opens one for the next.
void RunCurl(benchmark::State& state, bool close)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(g_adapter->Port()) + DropPath;
    const std::string authorization = "Authorization: " + Utf16ToUtf8(HttpClient::BuildSharedSecretHeader(
                                                              Secret, Utf8ToUtf16(url), web::json::value::null()));
    std::vector<std::string> arguments = {"curl", "--silent",   "--fail", "-H", "Accept: application/json",
                                          "-H",   authorization};
    if (close) {
        arguments.push_back("-H");
        arguments.push_back("Connection: close");
    }
    for (int i = 0; i < RequestCount; ++i) {
        // Each URL writes to an output of its own.
        arguments.push_back("--output");
        arguments.push_back("/dev/null");
        arguments.push_back(url);
    }
    for (auto _ : state)
        Benchmarks::RunProgram(arguments);
}

void CurlReused(benchmark::State& state)
{
    RunCurl(state, false);
}

void CurlNewConnection(benchmark::State& state)
{
    RunCurl(state, true);
}

BENCHMARK(ClientReused)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlReused)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClientNewConnection)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlNewConnection)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmarks on the stand-in adapter, with their report; the adapter is
// stopped when they end, whether they succeed or throw (RunBenchmarksMain).
int Run()
{
    Testing::ServiceScript script;
    script.On("GET", DropPath, 200, "OK", "application/json", R"(["DROP TABLE \"dbo\".\"Sales\""])");
    Testing::StandInAdapter adapter(script, Testing::StandInAdapter::Secret{Secret.id, Secret.bytes});
    g_adapter = &adapter;

    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failed = 0;
    const auto report = [&](const char* client, const char* curl, const char* way, double most) {
        // A benchmark left out (--benchmark_filter) or ended by an error has
        // no time; the smallest case runs them all.
        if (reporter.Time(client) <= 0 || reporter.Time(curl) <= 0) {
            failed |= Benchmarks::SmallestCase();
            return;
        }
        const double ratio = reporter.Time(client) / reporter.Time(curl);
        std::printf("adapter client / curl, %d signed requests each, %s: %.2f (at most %.2f; %s)\n", RequestCount, way,
                    ratio, most, Benchmarks::LoadAverageText().c_str());
        failed |= !Benchmarks::SmallestCase() && ratio > most;
    };
    report("ClientReused", "CurlNewConnection", "one client", MostRatio);
    report("ClientNewConnection", "CurlNewConnection", "a new client each", MostNewConnectionRatio);
    if (reporter.Time("ClientReused") > 0 && reporter.Time("CurlReused") > 0)
        std::printf("adapter client, one client / curl keeping its connection: %.2f (not held)\n",
                    reporter.Time("ClientReused") / reporter.Time("CurlReused"));
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    return Orvalin::Benchmarks::RunBenchmarksMain(argc, argv, Run);
}
