// A whole deployment of a generated file-set application of 1,000 fact
// tables (ten commented columns and one index each) onto a ParAccel target
// (a PostgreSQL database of the repository test stand), with its DDL
// recorded, against psql applying that recorded DDL file to an empty schema of
// the same server, both in one run. The deployment loads the application
// files and runs every phase, as `deployment deploy` does: the repository
// rows come from the application's data file. After one deployment that is
// not measured, it runs six times on a copy of the repository as the stand
// makes it and six times on a copy whose tables lost the stand's checks of
// text widths in UTF-16 units (tests/stand/StandWidths.sql), in turn with
// psql, each on a copy of its own, so that what those checks cost the stand
// is seen beside the program's own time. Prints the best times, the ratio of
// the best, the checks' share (the median over the rounds, MedianShare) and
// the load average, and fails, saying so, when the deployment needs more
// than 2.4 times psql's time or the checks make it more than a tenth slower.
// It also prints the CPU of the whole run (user and system time of the
// process, psql's included). With KEL_BENCH_STATEMENTS set it also prints the
// repository statements the first deployment sent, counted by kind (the
// stand's driver notes them).
// A run that can afford less (benchmarks/deployment-tripwire.sh) gives the
// application's tables (KEL_BENCH_TABLES), the rounds (KEL_BENCH_ROUNDS) and
// the ratios past which it fails in place of the budget: of the rounds'
// times (KEL_BENCH_TRIPWIRE) and of their CPU, the process's for the
// deployment and psql's own (KEL_BENCH_CPU_TRIPWIRE), each the median over
// the rounds of each round's ratio; the checks' share is then not held.
// Smallest case (KEL_BENCH_SMALLEST=1): 3 tables, no ratio held against its
// limit. Needs the stand running (benchmarks/deployment.sh starts and stops
// one).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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
#include "KelCli/Log/Logging.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "benchmarks/support/SmallestCase.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

namespace {

using namespace Orvalin;

// A count the environment gives, or `otherwise`.
int CountFromEnvironment(const char* name, int otherwise)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return otherwise;
    const int count = std::atoi(value);
    if (count <= 0)
        throw std::runtime_error(std::string(name) + " is no count above zero: " + value);
    return count;
}

// A ratio the environment gives past which the run fails, if any.
std::optional<double> TripwireFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    const double ratio = std::atof(value);
    if (ratio <= 0)
        throw std::runtime_error(std::string(name) + " is no ratio above zero: " + value);
    return ratio;
}

const int TableCount = Benchmarks::SizeFor(CountFromEnvironment("KEL_BENCH_TABLES", 1000), 3);
constexpr int ColumnCount = 10;
constexpr int ConnectionKey = 700;
constexpr double MostRatio = 2.4;
// What the stand's checks of widths may add to the deployment's time.
constexpr double MostChecksShare = 0.10;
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

// A repository copy of one deployment and the engine's objects on it.
struct RepositoryRun {
    std::unique_ptr<Stand::FreshRepository> fresh;
    std::unique_ptr<KelCli::MetadataRepository> repository;
    std::unique_ptr<KelCli::DeployerDataAccess> access;
    std::unique_ptr<KelCli::ObjTypeInfo> types;
    Deployment::DeployerModel model;
    std::unique_ptr<KelCli::DeployerView> view;
    std::unique_ptr<BenchController> controller;
};

struct Bench {
    std::unique_ptr<Stand::PostgresTarget> target;
    std::unique_ptr<Stand::PostgresTarget> peer;
    NoTrace trace;
    std::atomic<bool> cancel{false};
    KelCli::LoginArguments login;
    KelCli::DeploymentOptionsDescription description;
    std::string applicationFolder;
    std::string ddlFile;
    std::string psqlFile;
    // Where the stand's driver notes the kind of each statement, when asked;
    // emptied once the first deployment has noted them.
    std::string statementKinds;
    std::string statementKindsNoted;
    int tablesCreated = 0;
    int deployments = 0;
    // The CPU of each measured deployment with the checks (the process's,
    // every thread of it) and of each run of psql, in seconds.
    std::vector<double> deploymentCpu;
    std::vector<double> psqlCpu;
};
Bench* g_bench = nullptr;

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
}

// User and system time so far of the process (every thread of it), or of
// the programs it waited for.
double CpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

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

// The stand's checks of widths in UTF-16 units taken off the tables of the
// repository copy that the stand data sources reach.
void DropWidthChecks()
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection database(Stand::kPostgresDsn, stand.user, stand.password);
    database.Execute(
        L"DO $$ DECLARE t regclass; BEGIN FOR t IN SELECT tgrelid::regclass FROM pg_trigger WHERE tgname = "
        L"'widths_in_utf16_units' LOOP EXECUTE format('DROP TRIGGER widths_in_utf16_units ON %s', t); END LOOP; "
        L"END $$");
    if (database.Scalar(L"SELECT COUNT(*) FROM pg_trigger WHERE tgname = 'widths_in_utf16_units'") != L"0")
        throw std::runtime_error("the stand's checks of widths stayed on the repository copy");
}

// A copy of the repository ready for the application's deployment, with or
// without the stand's checks of widths.
std::unique_ptr<RepositoryRun> PrepareRun(bool widthsChecked)
{
    Bench& bench = *g_bench;
    const Stand::StandInfo& stand = Stand::Stand();
    auto run = std::make_unique<RepositoryRun>();
    run->fresh = std::make_unique<Stand::FreshRepository>();
    if (!widthsChecked)
        DropWidthChecks();
    Stand::AddTargetConnections(RepositoryDsn, MetaSchemaPrefix(),
                                {Stand::StandLoginConnection(ConnectionKey, L"Bench", 10, bench.target->Dsn())});
    PrepareRepository();
    run->repository = KelCli::ConnectToMetadataRepository(RepositoryDsn, stand.user, stand.password, L"", 1);
    run->access = std::make_unique<KelCli::DeployerDataAccess>(run->repository.get());
    run->access->ConnectMetaRepository(L"", L"", L"", 0);
    run->types = std::make_unique<KelCli::ObjTypeInfo>(*run->repository);
    run->view = std::make_unique<KelCli::DeployerView>(bench.login, bench.description, nullptr);
    run->controller = std::make_unique<BenchController>(&run->model, run->access.get(), &bench.trace, run->types.get(),
                                                        Utf8ToUtf16(bench.applicationFolder + "/"), &bench.cancel, L"");
    run->controller->SetView(run->view.get());
    run->controller->ddlFile = Utf8ToUtf16(bench.ddlFile);
    return run;
}

// `cpu`, when given, takes the CPU of each deployment.
void DeployOnto(benchmark::State& state, bool widthsChecked, std::vector<double>* cpu = nullptr)
{
    Bench& bench = *g_bench;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<RepositoryRun> run = PrepareRun(widthsChecked);
        EmptySchema(*bench.target);
        std::filesystem::remove(bench.ddlFile);
        const bool noted = !bench.statementKinds.empty() && bench.statementKindsNoted.empty();
        state.ResumeTiming();
        if (noted)
            ::setenv("KEL_STAND_STATEMENT_COUNTS", bench.statementKinds.c_str(), 1);
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        run->controller->LoadFileSetApplication(ApplicationNumber, ApplicationVersion);
        run->controller->DeployFileSetApplication(ApplicationNumber, ApplicationVersion, {});
        if (cpu != nullptr)
            cpu->push_back(CpuSeconds(RUSAGE_SELF) - cpuBefore);
        state.PauseTiming();
        if (noted) {
            ::unsetenv("KEL_STAND_STATEMENT_COUNTS");
            bench.statementKindsNoted = bench.statementKinds;
        }
        const Stand::StandInfo& stand = Stand::Stand();
        Stand::OdbcConnection target(bench.target->Dsn(), stand.user, stand.password);
        const int created =
            std::stoi(target.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'bench'")
                          .value_or(L"0"));
        bench.tablesCreated = bench.deployments++ == 0 ? created : std::min(bench.tablesCreated, created);
        run.reset();
        state.ResumeTiming();
    }
}

// On the repository as the stand makes it, its widths checked as the
// products count them.
void Deploy(benchmark::State& state)
{
    DeployOnto(state, true, &g_bench->deploymentCpu);
}

// On a repository whose tables lost the stand's checks of widths.
void DeployUnchecked(benchmark::State& state)
{
    DeployOnto(state, false);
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
        const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
        Benchmarks::RunProgram(arguments);
        bench.psqlCpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    }
}

// The process's first deployment, not measured: it loads the drivers and
// opens the process's first sessions, which the deployments measured after
// it find done, so that no round pays for them.
void WarmUp(benchmark::State& state)
{
    DeployOnto(state, true);
}

// After the warm-up, six rounds of a deployment with the checks, one without
// them, each on a repository copy of its own (it writes the application's
// repository rows), and psql applying the file they recorded, so that a
// machine growing busier or quieter meets all three alike. The report keeps
// the best of each. The deployment that follows psql's run may meet the
// server still busy with what psql left, so the two deployments take turns
// at that place.
const int Rounds = CountFromEnvironment("KEL_BENCH_ROUNDS", 6);

void RegisterRounds()
{
    const auto add = [](const char* name, void (*function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, function)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("WarmUp", WarmUp);
    for (int round = 0; round < Rounds; ++round) {
        const bool checkedFirst = round % 2 == 0;
        add(checkedFirst ? "Deploy" : "DeployUnchecked", checkedFirst ? Deploy : DeployUnchecked);
        add(checkedFirst ? "DeployUnchecked" : "Deploy", checkedFirst ? DeployUnchecked : Deploy);
        add("Psql", Psql);
    }
}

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

// What the checks add to a deployment: the median over the rounds of each
// round's deployment with them against the one without them. A round's two
// run within seconds of each other, so that the machine's changing pace,
// which moves a best time of either by more than the checks cost, leaves the
// share alone.
double MedianShare(const std::vector<double>& checked, const std::vector<double>& unchecked)
{
    std::vector<double> shares;
    for (std::size_t i = 0; i < std::min(checked.size(), unchecked.size()); ++i)
        shares.push_back(checked[i] / unchecked[i] - 1);
    if (shares.empty())
        return 0;
    std::sort(shares.begin(), shares.end());
    const std::size_t middle = shares.size() / 2;
    return shares.size() % 2 == 1 ? shares[middle] : (shares[middle - 1] + shares[middle]) / 2;
}

// The ratio of the tripwire: the median over the rounds of each round's
// deployment with the checks against that round's psql, which the best
// times' ratio is not when one of a few runs of psql happens to go fast.
double MedianRatio(const std::vector<double>& deployments, const std::vector<double>& psql)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(deployments.size(), psql.size()); ++i)
        ratios.push_back(deployments[i] / psql[i]);
    if (ratios.empty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    return ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
}

// The CPU the whole run took: the process's and that of the programs it
// waited for (psql), user and system time.
void PrintRunCpu()
{
    rusage self{};
    rusage children{};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    const double user = Seconds(self.ru_utime) + Seconds(children.ru_utime);
    const double system = Seconds(self.ru_stime) + Seconds(children.ru_stime);
    std::printf("CPU of the run (psql's included): %.1f s, user %.1f s, system %.1f s\n", user + system, user, system);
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
    bench.target = std::make_unique<Stand::PostgresTarget>();
    bench.peer = std::make_unique<Stand::PostgresTarget>();
    const std::string folder = Stand::ProcessOdbcIni::Instance().Folder();
    bench.applicationFolder = folder + "/bench-application";
    bench.ddlFile = folder + "/bench-deployment.sql";
    bench.psqlFile = folder + "/bench-deployment-psql.sql";
    if (std::getenv("KEL_BENCH_STATEMENTS") != nullptr) {
        bench.statementKinds = folder + "/bench-statement-kinds";
        std::remove(bench.statementKinds.c_str());
    }
    WriteApplication(bench.applicationFolder);
    bench.login.Dsn = RepositoryDsn;
    bench.login.UserName = stand.user;
    bench.login.Password = stand.password;
    bench.login.Architecture = 1;
    ::setenv("PGPASSWORD", Utf16ToUtf8(stand.password).c_str(), 1);

    // The engine logs as the program does when no log level is given.
    KelCli::SetLogLevel(KelCli::DefaultLogLevel);
    RegisterRounds();
    Benchmarks::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int statements = Statements(bench.ddlFile);
    if (std::getenv("KEL_BENCH_KEEP") == nullptr) {
        std::remove(bench.ddlFile.c_str());
        std::remove(bench.psqlFile.c_str());
    }
    std::filesystem::remove_all(bench.applicationFolder);

    int failed = 0;
    const std::optional<double> tripwire = TripwireFromEnvironment("KEL_BENCH_TRIPWIRE");
    const std::optional<double> cpuTripwire = TripwireFromEnvironment("KEL_BENCH_CPU_TRIPWIRE");
    const double deploy = reporter.Time("Deploy");
    const double unchecked = reporter.Time("DeployUnchecked");
    const double psql = reporter.Time("Psql");
    if (bench.tablesCreated != TableCount) {
        std::printf("the deployment created %d of the application's %d tables\n", bench.tablesCreated, TableCount);
        failed = 1;
    }
    if (deploy > 0 && unchecked > 0 && psql > 0) {
        const double best = deploy / psql;
        const double median = MedianRatio(reporter.Times("Deploy"), reporter.Times("Psql"));
        const double cpu = MedianRatio(bench.deploymentCpu, bench.psqlCpu);
        const double checks = MedianShare(reporter.Times("Deploy"), reporter.Times("DeployUnchecked"));
        std::printf(
            "deployment of an application of %d tables: %.0f ms (%.0f ms without the stand's checks of widths; "
            "the checks' share, the median of the rounds: %+.1f%%, at most %+.0f%%); psql -f of its %d recorded "
            "statements: %.0f ms; ratio %.2f (at most %.1f%s); the median of the rounds' ratios %.2f, of their CPU "
            "%.2f (%s)\n",
            TableCount, deploy, unchecked, 100 * checks, 100 * MostChecksShare, statements, psql, best, MostRatio,
            tripwire ? " at full size" : "", median, cpu, Benchmarks::LoadAverageText().c_str());
        if (!Benchmarks::SmallestCase() && !tripwire && best > MostRatio) {
            std::printf("OVER BUDGET: the deployment took %.2f times psql's time, more than %.1f\n", best, MostRatio);
            failed = 1;
        }
        if (tripwire)
            std::printf("the tripwire: the median of the rounds' ratios at most %.2f\n", *tripwire);
        if (!Benchmarks::SmallestCase() && tripwire && median > *tripwire) {
            std::printf(
                "OVER BUDGET: the deployment took %.2f times psql's time in the median round, more than %.2f (the "
                "tripwire)\n",
                median, *tripwire);
            failed = 1;
        }
        if (cpuTripwire)
            std::printf("the tripwire of the CPU: the median of the rounds' ratios of their CPU at most %.2f\n",
                        *cpuTripwire);
        if (!Benchmarks::SmallestCase() && cpuTripwire && cpu > *cpuTripwire) {
            std::printf(
                "OVER BUDGET: the deployment took %.2f times psql's CPU in the median round, more than %.2f (the "
                "tripwire of the CPU)\n",
                cpu, *cpuTripwire);
            failed = 1;
        }
        if (!Benchmarks::SmallestCase() && !tripwire && checks > MostChecksShare) {
            std::printf(
                "OVER BUDGET: the stand's checks of widths made the deployment %.0f%% slower, more than %.0f%%\n",
                100 * checks, 100 * MostChecksShare);
            failed = 1;
        }
    } else {
        failed = 1;
    }
    if (!bench.statementKinds.empty()) {
        PrintStatementKinds(bench.statementKinds);
        std::remove(bench.statementKinds.c_str());
    }
    PrintRunCpu();
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    return Orvalin::Benchmarks::RunBenchmarksMain(argc, argv, Run);
}
