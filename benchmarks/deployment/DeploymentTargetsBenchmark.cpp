// A whole deployment of a generated file-set application of 1,000 fact
// tables (ten commented columns and one index each) onto a ParAccel target
// (a PostgreSQL database of the repository test stand), with its DDL
// recorded, against psql applying that recorded DDL file to an empty schema of
// the same server, both in one run. The deployment loads the application
// files and runs every phase, as `deployment deploy` does: the repository
// rows come from the application's data file. Prints both times, their ratio
// and the load average, and fails when the deployment needs more than 3
// times psql's time. With KEL_BENCH_STATEMENTS set it also prints the
// repository statements the deployment sent, counted by kind (the stand's
// driver notes them). Smallest case (KEL_BENCH_SMALLEST=1): 3 tables, no
// ratio held against its limit. Needs the stand running
// (benchmarks/deployment.sh starts and stops one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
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
#include "benchmarks/support/SmallestCase.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

namespace {

using namespace Orvalin;

const int TableCount = Benchmarks::SizeFor(1000, 3);
constexpr int ColumnCount = 10;
constexpr int ConnectionKey = 700;
constexpr double MostRatio = 3.0;
// The repository in its Oracle form: new object keys come from its sequence.
const std::wstring RepositoryDsn = Stand::kOracleDsn;
constexpr const wchar_t* ApplicationNumber = L"BENCH";
constexpr const wchar_t* ApplicationVersion = L"1";

// The engine's trace, on the error stream when KEL_BENCH_TRACE is set.
class NoTrace : public Deployment::ILogger {
public:
    const bool shown = std::getenv("KEL_BENCH_TRACE") != nullptr;
    void Log(const CString& text) override
    {
        if (shown)
            std::fprintf(stderr, "%s\n", Utf16ToUtf8(text).c_str());
    }
    bool KeepsTexts() const override { return shown; }
};

// The run's options as the defaults give them, with the changes applied and
// the DDL recorded into the benchmark's file.
class BenchController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    std::wstring ddlFile;

protected:
    bool RunDeployPhase(DeployPhase phase, const Deployment::DeploymentOptionsSource& source) override
    {
        const bool go_on = DeployerController::RunDeployPhase(phase, source);
        if (phase == DeployPhase::Options) {
            m_options.ApplyChanges.Value = true;
            m_options.LogDdl.Value = true;
            m_options.DdlFileName.Value = ddlFile;
            m_options.DdlEncoding.Value = 2;  // UTF-8, as psql reads it
            m_options.DdlCrlf.Value = false;
            m_options.DdlTerminator.Value = L";";
        }
        return go_on;
    }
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
    std::string applicationFolder;
    std::string ddlFile;
    std::string psqlFile;
    // Where the stand's driver notes the kind of each statement, when asked.
    std::string statementKinds;
    int tablesCreated = 0;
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

// The repository rows a deployment needs before any application: the meta
// version the application names and the target of the tables on the
// benchmark's connection.
void PrepareRepository()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection repository(RepositoryDsn, stand.user, stand.password);
    for (const wchar_t* table : {L"vq_meta_tables", L"vq_meta", L"vq_meta_names"})
        Put(repository, L"DELETE FROM $" + std::wstring(table));
    Put(repository, L"INSERT INTO $vq_meta (meta_name) VALUES ('Meta')");
    Put(repository,
        L"INSERT INTO $vq_meta_tables (mt_name, mt_schema, mt_table, mt_version) VALUES ('vq_meta', 'dbo', "
        L"'vq_meta', 8610)");
    for (const wchar_t* column : {L"dss_create_time", L"dss_update_time", L"dss_start_date", L"dss_end_date",
                                  L"dss_version", L"dss_current_flag", L"dss_count"})
        Put(repository,
            L"INSERT INTO $vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES ('" +
                std::wstring(column) + L"', 'Y', '', '', '" + column + L"')");
    // The data warehouse connection, whose database ID the Oracle form looks up.
    Put(repository,
        L"INSERT INTO $vq_dbc_connect (dc_obj_key, dc_name, dc_attributes, dc_database_id) VALUES (9001, "
        L"'DataWarehouse', 'DataWarehouse;', 'DWID')");
    Put(repository, L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (901, " +
                        std::to_wstring(ConnectionKey) + L", 'Bench', 'bench')");
}

// An application file as the modelling product writes it: UTF-16
// little-endian with the byte-order mark and CR LF line ends.
void WriteApplicationFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string bytes = "\xFF\xFE";
    const auto put = [&bytes](char c) {
        bytes += c;
        bytes += '\0';
    };
    for (const std::string& line : lines) {
        for (const char c : line)
            put(c);
        put('\r');
        put('\n');
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FileName(const wchar_t* kind)
{
    return Utf16ToUtf8(Deployment::ApplicationFileName(kind, ApplicationNumber, ApplicationVersion));
}

// The application: its identification, its objects (each table and its
// index) and the data file's statements that write their repository rows,
// keyed as the Oracle form keys new objects.
void WriteApplication(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    const std::string next = "vq_obj_object_seq.nextval, ";
    const std::string current = "vq_obj_object_seq.currval, ";
    const std::string table = "vq_obj_object_seq.currval - 1";
    std::vector<std::string> objects;
    std::vector<std::string> data;
    for (int t = 1; t <= TableCount; ++t) {
        const std::string key = std::to_string(t);
        const std::string name = "bench_t" + key;
        objects.push_back("5;" + key + ";" + name + ";t" + key);
        objects.push_back("10;" + std::to_string(100000 + t) + ";" + name + "_ix");
        data.push_back("_VQ&SQL_ INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                       next + "'" + name + "', 5, 901)");
        data.push_back(
            "_VQ&SQL_ INSERT INTO vq_fact_tab (ft_obj_key, ft_table_name, ft_short_name, ft_description) VALUES (" +
            current + "'" + name + "', 't" + key + "', 'Table number " + key + "')");
        for (int c = 1; c <= ColumnCount; ++c)
            data.push_back(
                "_VQ&SQL_ INSERT INTO vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, "
                "fc_order, fc_src_strategy) VALUES (" +
                current + std::to_string(t * 100 + c) + ", 'c" + std::to_string(c) + "', '" +
                (c == 1 ? "integer" : "varchar(40)") + "', 'Y', " + std::to_string(c) + ", 'Column " +
                std::to_string(c) + " of " + name + "')");
        data.push_back("_VQ&SQL_ INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                       next + "'" + name + "_ix', 10, 901)");
        data.push_back(
            "_VQ&SQL_ INSERT INTO vq_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_active, "
            "ih_index_type) VALUES (" +
            current + table + ", '" + name + "_ix', 'Y', 'C')");
        data.push_back(
            "_VQ&SQL_ INSERT INTO vq_index_col (ic_index_key, ic_obj_key, ic_column_no, ic_column) VALUES (" + current +
            table + ", 1, 'c1')");
    }
    const std::string at = folder + "/";
    WriteApplicationFile(at + FileName(Deployment::ApplicationFileKind::Identification),
                         {"BENCH", "1", "8610", "Benchmark application",
                          "1,000 fact tables with commented columns and an index each", "O", "8.6.1.0", "8006001000"});
    WriteApplicationFile(at + FileName(Deployment::ApplicationFileKind::Object), objects);
    WriteApplicationFile(at + FileName(Deployment::ApplicationFileKind::Data), data);
    // No connections: the tables' target is the repository's.
    WriteApplicationFile(at + FileName(Deployment::ApplicationFileKind::Connection), {});
}

void Deploy(benchmark::State& state)
{
    Bench& bench = *g_bench;
    for (auto _ : state) {
        state.PauseTiming();
        EmptySchema(*bench.target);
        std::filesystem::remove(bench.ddlFile);
        state.ResumeTiming();
        if (!bench.statementKinds.empty())
            ::setenv("KEL_STAND_STATEMENT_COUNTS", bench.statementKinds.c_str(), 1);
        bench.controller->LoadFileSetApplication(ApplicationNumber, ApplicationVersion);
        bench.controller->DeployFileSetApplication(ApplicationNumber, ApplicationVersion, {});
        state.PauseTiming();
        ::unsetenv("KEL_STAND_STATEMENT_COUNTS");
        const Stand::StandInfo& stand = Stand::Stand();
        Stand::OdbcConnection target(bench.target->Dsn(), stand.user, stand.password);
        bench.tablesCreated =
            std::stoi(target.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'bench'")
                          .value_or(L"0"));
        state.ResumeTiming();
    }
}

void Psql(benchmark::State& state)
{
    Bench& bench = *g_bench;
    const Stand::StandInfo& stand = Stand::Stand();
    // The recorded file as psql takes it: the file's title line and the
    // block separators of the target layer's create statements are no SQL.
    {
        std::ifstream in(bench.ddlFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string ddl = text.str();
        const std::string title = "Deployment Application DDL File";
        if (ddl.rfind(title, 0) == 0)
            ddl.erase(0, title.size());
        for (std::size_t at = ddl.find("<EOS>"); at != std::string::npos; at = ddl.find("<EOS>", at))
            ddl.erase(at, 5);
        std::ofstream(bench.psqlFile) << ddl;
    }
    const std::vector<std::string> arguments = Benchmarks::PsqlFileArguments(
        stand.port, Utf16ToUtf8(stand.user), Utf16ToUtf8(bench.peer->Database()), bench.psqlFile);
    for (auto _ : state) {
        state.PauseTiming();
        EmptySchema(*bench.peer);
        state.ResumeTiming();
        Benchmarks::RunProgram(arguments);
    }
}

// The deployment runs first, once (it writes the application's repository
// rows): psql applies the file it recorded.
BENCHMARK(Deploy)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Psql)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kinds the stand's driver noted, most frequent first, with their counts.
void PrintStatementKinds(const std::string& file)
{
    std::map<std::string, int> counts;
    std::ifstream in(file);
    int total = 0;
    for (std::string line; std::getline(in, line); ++total)
        ++counts[line];
    std::vector<std::pair<int, std::string>> kinds;
    for (const auto& [kind, count] : counts)
        kinds.emplace_back(count, kind);
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("repository statements of the deployment: %d, by kind:\n", total);
    for (const auto& [count, kind] : kinds)
        std::printf("%7d  %s\n", count, kind.c_str());
}

int Statements(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line == ";" || line == ";\r" ? 1 : 0;
    return count;
}

// The benchmarks on the stand, with their report; what is made for them goes
// when they end, whether they succeed or throw (RunBenchmarksMain).
int Run()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Bench bench;
    g_bench = &bench;
    bench.fresh = std::make_unique<Stand::FreshRepository>();
    bench.repository = KelCli::ConnectToMetadataRepository(RepositoryDsn, stand.user, stand.password, L"", 1);
    bench.target = std::make_unique<Stand::PostgresTarget>();
    bench.peer = std::make_unique<Stand::PostgresTarget>();
    Stand::AddTargetConnections(RepositoryDsn, MetaSchemaPrefix(),
                                {Stand::StandLoginConnection(ConnectionKey, L"Bench", 10, bench.target->Dsn())});
    PrepareRepository();
    const std::string folder = Stand::ProcessOdbcIni::Instance().Folder();
    bench.applicationFolder = folder + "/bench-application";
    bench.ddlFile = folder + "/bench-deployment.sql";
    bench.psqlFile = folder + "/bench-deployment-psql.sql";
    if (std::getenv("KEL_BENCH_STATEMENTS") != nullptr) {
        bench.statementKinds = folder + "/bench-statement-kinds";
        std::remove(bench.statementKinds.c_str());
    }
    WriteApplication(bench.applicationFolder);
    bench.access = std::make_unique<KelCli::DeployerDataAccess>(bench.repository.get());
    bench.access->ConnectMetaRepository(L"", L"", L"", 0);
    bench.types = std::make_unique<KelCli::ObjTypeInfo>(*bench.repository);
    bench.login.Dsn = RepositoryDsn;
    bench.login.UserName = stand.user;
    bench.login.Password = stand.password;
    bench.login.Architecture = 1;
    bench.view = std::make_unique<KelCli::DeployerView>(bench.login, bench.description, nullptr);
    bench.controller =
        std::make_unique<BenchController>(&bench.model, bench.access.get(), &bench.trace, bench.types.get(),
                                          Utf8ToUtf16(bench.applicationFolder + "/"), &bench.cancel, L"");
    bench.controller->SetView(bench.view.get());
    bench.controller->ddlFile = Utf8ToUtf16(bench.ddlFile);
    ::setenv("PGPASSWORD", Utf16ToUtf8(stand.password).c_str(), 1);

    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int statements = Statements(bench.ddlFile);
    bench.controller.reset();
    bench.access.reset();
    if (std::getenv("KEL_BENCH_KEEP") == nullptr) {
        std::remove(bench.ddlFile.c_str());
        std::remove(bench.psqlFile.c_str());
    }
    std::filesystem::remove_all(bench.applicationFolder);

    int failed = 0;
    const double deploy = reporter.Time("Deploy");
    const double psql = reporter.Time("Psql");
    if (bench.tablesCreated != TableCount) {
        std::printf("the deployment created %d of the application's %d tables\n", bench.tablesCreated, TableCount);
        failed = 1;
    }
    if (deploy > 0 && psql > 0) {
        const double ratio = deploy / psql;
        std::printf(
            "deployment of an application of %d tables: %.0f ms; psql -f of its %d recorded statements: %.0f ms; "
            "ratio %.2f (at most %.1f; %s)\n",
            TableCount, deploy, statements, psql, ratio, MostRatio, Benchmarks::LoadAverageText().c_str());
        failed |= !Benchmarks::SmallestCase() && ratio > MostRatio;
    } else {
        failed = 1;
    }
    if (!bench.statementKinds.empty()) {
        PrintStatementKinds(bench.statementKinds);
        std::remove(bench.statementKinds.c_str());
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    return Orvalin::Benchmarks::RunBenchmarksMain(argc, argv, Run);
}
