// 1,000 signed "get drop DDL" round trips through the adapter client, against
// the same 1,000 requests made by curl with a new connection each, both on one
// stand-in adapter that checks every signature. Reports the ratio of the two
// and fails when the client needs more than 3 times curl's time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/HgxClient.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "tests/services/StandInServices.h"

namespace {

using namespace Orvalin;

constexpr int RequestCount = 1000;
constexpr double MostRatio = 3.0;
const char* const DropPath = "/hgx/rest/v1/object/42/ddl/DROP";
const HttpClient::SharedSecret Secret{5, "benchmark secret"};

Testing::StandInAdapter* g_adapter = nullptr;

void ClientRoundTrips(benchmark::State& state)
{
    HGX::Client client({"127.0.0.1", g_adapter->Port(), "hgx"});
    client.SetSharedSecret(Secret);
    // The library's threads start with its first request.
    client.GetDropDdl(42).get();
    for (auto _ : state) {
        for (int i = 0; i < RequestCount; ++i)
            benchmark::DoNotOptimize(client.GetDropDdl(42).get());
    }
}

void CurlRoundTrips(benchmark::State& state)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(g_adapter->Port()) + DropPath;
    const std::string authorization = "Authorization: " + Utf16ToUtf8(HttpClient::BuildSharedSecretHeader(
                                                              Secret, Utf8ToUtf16(url), web::json::value::null()));
    std::vector<std::string> arguments = {"curl",
                                          "--silent",
                                          "--fail",
                                          "--output",
                                          "/dev/null",
                                          "-H",
                                          "Connection: close",
                                          "-H",
                                          "Accept: application/json",
                                          "-H",
                                          authorization};
    for (int i = 0; i < RequestCount; ++i) {
        // Each URL writes to an output of its own.
        if (i > 0) {
            arguments.push_back("--output");
            arguments.push_back("/dev/null");
        }
        arguments.push_back(url);
    }
    for (auto _ : state)
        Benchmarks::RunProgram(arguments);
}

BENCHMARK(ClientRoundTrips)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlRoundTrips)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    Testing::ServiceScript script;
    script.On("GET", DropPath, 200, "OK", "application/json", R"(["DROP TABLE \"dbo\".\"Sales\""])");
    Testing::StandInAdapter adapter(script, Testing::StandInAdapter::Secret{Secret.id, Secret.bytes});
    g_adapter = &adapter;

    benchmark::Initialize(&argc, argv);
    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double client = reporter.Time("ClientRoundTrips");
    const double curl = reporter.Time("CurlRoundTrips");
    if (client <= 0 || curl <= 0)
        return 0;
    const double ratio = client / curl;
    std::printf("adapter client / curl, %d signed requests each: %.2f (at most %.1f)\n", RequestCount, ratio,
                MostRatio);
    return ratio <= MostRatio ? 0 : 1;
}
