// The real program deploys a file set of 600 objects (150 copies of the
// application WHSE 1: a fact table with its index and two views over it)
// onto a ParAccel target (a PostgreSQL database of the stand) in the SQL
// Server form of the repository, made by the program's `repository create`
// (or a copy of the one the stand keeps so made, where the test suite's
// fixture KelStandRepositories made it), and then deploys it once more: the
// second deployment replaces every object (versioning each first) where the
// first made them. Both are run in each of three rounds, each round on a
// repository and a target of its own. Prints the best time of each, their
// ratio and the load average, and fails when the second takes more than
// MostRatio times the first, both measured in the same run. Smallest case
// (KEL_BENCH_SMALLEST=1): 1 copy, one round, no ratio held against its
// limit. Needs the stand running
// (benchmarks/deployment.sh starts and stops one) and KelCli beside this
// program.
//
//   DeploymentRedeployBenchmark [copies]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/regex.hpp>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "benchmarks/support/BenchmarkFolder.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "benchmarks/support/SmallestCase.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Orvalin;

const int Copies = Benchmarks::SizeFor(150, 1);
// Replacing an object versions it and deletes its rows first: the second
// deployment does more than the first (1.4 to 1.7 times as long on a loaded
// machine), but not twice as much. Read again for each table it copies, the
// catalogue's column lists made it 5 to 7 times.
constexpr double MostRatio = 2.0;
// A single pair of runs spreads from 1.4 to 2.4 on a machine whose pace
// changes from one minute to the next; the best of a few rounds does not.
const int Rounds = Benchmarks::SizeFor(3, 1);
const std::string DeploySucceeded = "Deploying the application succeeded";

struct Run {
    double seconds = 0;
    std::string output;
};

// The program with the arguments, its input empty, its output kept.
Run RunProgram(const std::string& program, const std::vector<std::string>& arguments, const fs::path& outputFile)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(program + " could not be started");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(words[1] + " " + words[2] + " ended abnormally");
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(outputFile, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

std::wstring ReadUtf16File(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
        throw std::runtime_error(path.string() + " is no UTF-16 application file");
    return DecodeUtf16LeText(bytes.substr(2));
}

void WriteUtf16File(const fs::path& path, const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : ToUtf16Units(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Copy `copy` of WHSE 1's text: its objects' names, keys in the object file
// and column keys made its own.
std::wstring CopyOf(const std::wstring& text, int copy)
{
    wchar_t suffix[8];
    std::swprintf(suffix, 8, L"_%03d", copy);
    std::wstring out = text;
    // The index fact_orders_ix becomes fact_orders_001_ix.
    for (const wchar_t* name : {L"fact_orders", L"v_orders", L"v_top_regions"})
        out = ReplaceAll(out, name, name + std::wstring(suffix));
    out = ReplaceAll(out, L"'ford'", L"'f" + std::wstring(suffix + 1) + L"'");
    const auto renumber = [&out](const wchar_t* pattern, int step) {
        boost::wsmatch match;
        std::wstring result;
        auto from = out.cbegin();
        const boost::wregex expression(pattern);
        while (boost::regex_search(from, out.cend(), match, expression)) {
            result.append(from, match[2].first);
            result += std::to_wstring(std::stoi(match[2].str()) + step);
            from = match[2].second;
        }
        result.append(from, out.cend());
        out = result;
    };
    // Column keys, and the application keys of the objects where the data
    // file's targets and the object file name them.
    renumber(L"(\\b)(6[2-5]\\d{3})\\b", 100000 * copy);
    renumber(L"(_VQ&TGT_1_|(?:^|\\n)\\d+;)(200[2-5])\\b", 10 * copy);
    return out;
}

// The file set "WHSE 1" of `copies` copies of WHSE 1 in the SQL Server form.
void WriteApplication(const fs::path& folder, int copies)
{
    const fs::path source = KEL_WHSE_1_SQL_SERVER_FOLDER;
    fs::create_directories(folder);
    for (const char* kind : {"id", "con"})
        fs::copy_file(source / ("app_" + std::string(kind) + "_WHSE_1.vqt"),
                      folder / ("app_" + std::string(kind) + "_WHSE_1.vqt"), fs::copy_options::overwrite_existing);
    for (const char* kind : {"obj", "data"}) {
        const std::string name = "app_" + std::string(kind) + "_WHSE_1.vqt";
        const std::wstring text = ReadUtf16File(source / name);
        std::wstring all;
        for (int copy = 1; copy <= copies; ++copy)
            all += CopyOf(text, copy);
        WriteUtf16File(folder / name, all);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const int copies = argc >= 2 ? std::stoi(argv[1]) : Copies;
        const Stand::StandInfo& stand = Stand::Stand();
        const bool keptCopy = !Stand::OdbcConnection(Stand::kPostgresDsn, stand.user, stand.password)
                                   .Query(L"SELECT datname FROM pg_database WHERE datname = '" +
                                          Stand::CreatedRepositoryTemplate(Stand::kSqlServerDsn) + L"'")
                                   .empty();
        const Benchmarks::BenchmarkFolder benchmarkFolder("", "kel-redeploy-bench");
        const fs::path& folder = benchmarkFolder.Path();
        // The program's log and settings go to the benchmark's folder.
        ::setenv("KEL_PROGRAM_DATA", (folder / "program-data").c_str(), 1);
        const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "KelCli").string();
        const std::vector<std::string> login{
            "--meta-dsn",       Utf16ToUtf8(Stand::kSqlServerDsn), "--meta-dsn-arch", "64",
            "--meta-user-name", Utf16ToUtf8(stand.user),           "--meta-password", Utf16ToUtf8(stand.password)};
        const auto withLogin = [&login](std::vector<std::string> words) {
            words.insert(words.end(), login.begin(), login.end());
            return words;
        };
        const fs::path output = folder / "output.txt";
        const fs::path application = folder / "application";
        WriteApplication(application, copies);
        const fs::path options = folder / "options.xml";
        std::ofstream(options, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application_Load_Options>"
               "<Create_new_Connections>No</Create_new_Connections>"
               "<Use_Existing_Connections>No</Use_Existing_Connections><Map_Targets>No</Map_Targets>"
               "</Application_Load_Options>";
        const std::vector<std::string> deploy =
            withLogin({"deployment", "deploy", "--app-dir", application.string(), "--app-number", "WHSE",
                       "--app-version", "1", "--def-load-type", "hostscript", "--options-location", "xml",
                       "--options-file-name", options.string(), "--dest-con-name", "Warehouse"});

        // Each round deploys twice onto a repository and a target of its own:
        // the repository made by the program (the stand's copy when it keeps
        // one, which is made at once, where the program's create takes long)
        // with the target's connection, and an empty target database.
        std::vector<Run> firsts;
        std::vector<Run> agains;
        for (int round = 0; round < Rounds; ++round) {
            std::optional<Stand::CreatedRepository> created;
            std::optional<Stand::EmptyDatabase> empty;
            if (keptCopy)
                created.emplace(Stand::kSqlServerDsn);
            else
                empty.emplace();
            const Stand::PostgresTarget target;
            if (empty) {
                const Run made = RunProgram(program, withLogin({"repository", "create"}), output);
                if (made.output.find("Successfully created a new metadata repository") == std::string::npos)
                    throw std::runtime_error("repository create failed:\n" + made.output);
            }
            const Run added = RunProgram(
                program,
                withLogin({"connection", "add", "--name", "Warehouse", "--con-type", "Database", "--odbc-source",
                           Utf16ToUtf8(target.Dsn()), "--db-type", "ParAccel", "--method", "ODBC", "--extract-user-id",
                           Utf16ToUtf8(stand.user), "--extract-pwd", Utf16ToUtf8(stand.password)}),
                output);
            if (added.output.find("Completed successfully") == std::string::npos)
                throw std::runtime_error("connection add failed:\n" + added.output);
            Stand::OdbcConnection(Stand::kSqlServerDsn, stand.user, stand.password)
                .Execute(
                    L"INSERT INTO dbo.vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) SELECT 1, "
                    L"dc_obj_key, 'whse_target', 'sales' FROM dbo.vq_dbc_connect WHERE dc_name = 'Warehouse'");
            Stand::OdbcConnection(target.Dsn(), stand.user, stand.password).Execute(L"CREATE SCHEMA sales");
            firsts.push_back(RunProgram(program, deploy, output));
            agains.push_back(RunProgram(program, deploy, output));
        }

        int failed = 0;
        for (const std::vector<Run>* runs : {&firsts, &agains})
            for (const Run& run : *runs)
                if (run.output.find(DeploySucceeded) == std::string::npos) {
                    std::printf("a deployment did not succeed:\n%s\n", run.output.c_str());
                    failed = 1;
                }
        const auto best = [](const std::vector<Run>& runs) {
            return std::min_element(runs.begin(), runs.end(),
                                    [](const Run& a, const Run& b) { return a.seconds < b.seconds; })
                ->seconds;
        };
        const double first = best(firsts);
        const double again = best(agains);
        const double ratio = first > 0 ? again / first : 0;
        std::printf(
            "deployment of %d objects (SQL Server form), the best of %d round%s: %.1f s; the same again, replacing "
            "them: %.1f s; ratio %.2f (at most %.1f; %s)\n",
            4 * copies, Rounds, Rounds == 1 ? "" : "s", first, again, ratio, MostRatio,
            Benchmarks::LoadAverageText().c_str());
        failed |= Benchmarks::OverBudget("replacing deployment / first deployment", ratio, MostRatio);
        if (failed)
            std::printf("FAILED: DeploymentRedeployBenchmark is over its budget or did not do its work\n");
        return failed;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
