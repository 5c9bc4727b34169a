// The table and index phases of a deployment on a ParAccel target (a
// PostgreSQL database of the repository test stand), with its DDL recorded,
// against psql applying that recorded DDL file to an empty schema of the same
// server, both in one run: 1,000 fact tables of ten commented columns with
// one index each. Prints both times and their ratio, and fails when the
// deployment needs more than 10 times psql's time. Needs the stand of the
// build folder running (benchmarks/deployment.sh starts and stops it).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentOptions.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Commands/Deployment/DeployerView.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

namespace {

using namespace Orvalin;

constexpr int TableCount = 1000;
constexpr int ColumnCount = 10;
constexpr int ConnectionKey = 700;
constexpr double MostRatio = 10.0;

class NoTrace : public Deployment::ILogger {
public:
    void Log(const CString&) override {}
};

class BenchController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    using DeployerController::m_options;
};

struct Bench {
    std::unique_ptr<Stand::FreshRepository> fresh;
    std::unique_ptr<KelCli::MetadataRepository> repository;
    std::unique_ptr<Stand::PostgresTarget> target;
    std::unique_ptr<Stand::PostgresTarget> peer;
    std::unique_ptr<KelCli::DeployerDataAccess> access;
    std::unique_ptr<KelCli::ObjTypeInfo> types;
    Deployment::DeployerModel model;
    NoTrace trace;
    std::atomic<bool> cancel{false};
    KelCli::LoginArguments login;
    KelCli::DeploymentOptionsDescription description;
    std::unique_ptr<KelCli::DeployerView> view;
    std::unique_ptr<BenchController> controller;
    std::string ddlFile;
    std::string psqlFile;
};
Bench* g_bench = nullptr;

void EmptySchema(const Stand::PostgresTarget& database)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection connection(database.Dsn(), stand.user, stand.password);
    connection.Execute(L"DROP SCHEMA IF EXISTS bench CASCADE");
    connection.Execute(L"CREATE SCHEMA bench");
}

void Put(Stand::OdbcConnection& repository, const std::wstring& sql)
{
    std::wstring text = sql;
    for (std::size_t at = text.find(L'$'); at != std::wstring::npos; at = text.find(L'$', at + 1))
        text.replace(at, 1, MetaSchemaPrefix());
    repository.Execute(text);
}

// The tables, their columns and indexes in the repository, and the
// application's object list.
void DescribeTables(Bench& bench)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection repository(Stand::kSqlServerDsn, stand.user, stand.password);
    Put(repository, L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (901, " +
                        std::to_wstring(ConnectionKey) + L", 'Bench', 'bench')");
    for (int first = 1; first <= TableCount; first += 100) {
        std::wstring objects;
        std::wstring tables;
        std::wstring columns;
        std::wstring headers;
        std::wstring indexColumns;
        for (int t = first; t < first + 100 && t <= TableCount; ++t) {
            const std::wstring key = std::to_wstring(t);
            const std::wstring name = L"bench_t" + key;
            const std::wstring index = std::to_wstring(100000 + t);
            const std::wstring separator = t == first ? L"" : L", ";
            objects +=
                separator + L"(" + key + L", '" + name + L"', 5, 901), (" + index + L", '" + name + L"_ix', 10, 901)";
            tables += separator + L"(" + key + L", '" + name + L"', 't" + key + L"', 'Table number " + key + L"')";
            headers += separator + L"(" + key + L", " + index + L", '" + name + L"_ix', 'Y', 'C')";
            indexColumns += separator + L"(" + key + L", " + index + L", 1, 'c1')";
            for (int c = 1; c <= ColumnCount; ++c)
                columns += std::wstring(t == first && c == 1 ? L"" : L", ") + L"(" + key + L", " +
                           std::to_wstring(t * 100 + c) + L", 'c" + std::to_wstring(c) + L"', '" +
                           (c == 1 ? L"integer" : L"varchar(40)") + L"', 'Y', " + std::to_wstring(c) + L", 'Column " +
                           std::to_wstring(c) + L" of " + name + L"')";
            bench.model.AddApplicationObject(t, 5, name);
            bench.model.SetNewKeyByKey(t, t);
        }
        Put(repository,
            L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES " + objects);
        Put(repository,
            L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_table_name, ft_short_name, ft_description) "
            L"VALUES " +
                tables);
        Put(repository,
            L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, "
            L"fc_nulls_flag, fc_order, fc_src_strategy) VALUES " +
                columns);
        Put(repository,
            L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active, "
            L"ih_index_type) VALUES " +
                headers);
        Put(repository,
            L"INSERT INTO $vq_index_col (ic_obj_key, ic_index_key, ic_column_no, ic_column) VALUES " + indexColumns);
    }
    for (int t = 1; t <= TableCount; ++t) {
        bench.model.AddApplicationObject(100000 + t, 10, L"bench_t" + std::to_wstring(t) + L"_ix");
        bench.model.SetNewKeyByKey(100000 + t, 100000 + t);
    }
}

void Deploy(benchmark::State& state)
{
    Bench& bench = *g_bench;
    for (auto _ : state) {
        state.PauseTiming();
        EmptySchema(*bench.target);
        std::filesystem::remove(bench.ddlFile);
        bench.controller->DdlFile().Open(Utf8ToUtf16(bench.ddlFile), true);
        state.ResumeTiming();
        bench.controller->DeployTablesAndViews();
        bench.controller->DeployIndexes();
        state.PauseTiming();
        bench.controller->DdlFile().Close();
        state.ResumeTiming();
    }
}

void Psql(benchmark::State& state)
{
    Bench& bench = *g_bench;
    const Stand::StandInfo& stand = Stand::Stand();
    // The recorded file as psql takes it: the block separators of the
    // target layer's create statements are no SQL.
    {
        std::ifstream in(bench.ddlFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string ddl = text.str();
        for (std::size_t at = ddl.find("<EOS>"); at != std::string::npos; at = ddl.find("<EOS>", at))
            ddl.erase(at, 5);
        std::ofstream(bench.psqlFile) << ddl;
    }
    const std::vector<std::string> arguments = {"psql",
                                                "-X",
                                                "-q",
                                                "-v",
                                                "ON_ERROR_STOP=1",
                                                "-h",
                                                "127.0.0.1",
                                                "-p",
                                                std::to_string(stand.port),
                                                "-U",
                                                Utf16ToUtf8(stand.user),
                                                "-d",
                                                Utf16ToUtf8(bench.peer->Database()),
                                                "-o",
                                                "/dev/null",
                                                "-f",
                                                bench.psqlFile};
    for (auto _ : state) {
        state.PauseTiming();
        EmptySchema(*bench.peer);
        state.ResumeTiming();
        Benchmarks::RunProgram(arguments);
    }
}

// The deployment runs first: psql applies the file it recorded.
BENCHMARK(Deploy)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Psql)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int Statements(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line == ";" || line == ";\r" ? 1 : 0;
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const Stand::StandInfo& stand = Stand::Stand();
    Bench bench;
    g_bench = &bench;
    bench.fresh = std::make_unique<Stand::FreshRepository>();
    bench.repository = KelCli::ConnectToMetadataRepository(Stand::kSqlServerDsn, stand.user, stand.password, L"", 1);
    bench.target = std::make_unique<Stand::PostgresTarget>();
    bench.peer = std::make_unique<Stand::PostgresTarget>();
    Stand::AddTargetConnections(Stand::kSqlServerDsn, MetaSchemaPrefix(),
                                {Stand::StandLoginConnection(ConnectionKey, L"Bench", 10, bench.target->Dsn())});
    bench.model.Reset(false, 1);
    DescribeTables(bench);
    bench.access = std::make_unique<KelCli::DeployerDataAccess>(bench.repository.get());
    bench.access->ConnectMetaRepository(L"", L"", L"", 0);
    bench.types = std::make_unique<KelCli::ObjTypeInfo>(*bench.repository);
    bench.view = std::make_unique<KelCli::DeployerView>(bench.login, bench.description, nullptr);
    bench.controller = std::make_unique<BenchController>(&bench.model, bench.access.get(), &bench.trace,
                                                         bench.types.get(), L"", &bench.cancel, L"");
    bench.controller->SetView(bench.view.get());
    Deployment::DeploymentOptions& options = bench.controller->m_options;
    Deployment::InitialiseDeploymentOptions(options, 2, false);
    options.ApplyChanges.Value = true;
    options.LogDdl.Value = true;
    const std::string folder = Stand::ProcessOdbcIni::Instance().Folder();
    bench.ddlFile = folder + "/bench-deployment.sql";
    bench.psqlFile = folder + "/bench-deployment-psql.sql";
    ::setenv("PGPASSWORD", Utf16ToUtf8(stand.password).c_str(), 1);

    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int statements = Statements(bench.ddlFile);
    bench.controller.reset();
    bench.access.reset();
    std::remove(bench.ddlFile.c_str());
    std::remove(bench.psqlFile.c_str());

    int failed = 0;
    const double deploy = reporter.Time("Deploy");
    const double psql = reporter.Time("Psql");
    if (deploy > 0 && psql > 0) {
        const double ratio = deploy / psql;
        std::printf(
            "deployment of %d tables: %.0f ms; psql -f of its %d recorded statements: %.0f ms; ratio %.2f "
            "(at most %.1f)\n",
            TableCount, deploy, statements, psql, ratio, MostRatio);
        failed |= ratio > MostRatio;
    }
    benchmark::Shutdown();
    return failed;
}
