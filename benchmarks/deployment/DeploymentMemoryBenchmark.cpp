// Peak memory and time of the real program on large deployment applications,
// each at full size and at a smaller size, on a fresh repository of the test
// stand (SQL Server form):
//
//   xml-attribute   `deployment show` of an XML application (UTF-16, as the
//                   modelling product exports it) one of whose attributes
//                   holds 20 MB;
//   data-file       `deployment show` and `deployment deploy` of a file set
//                   whose data file is 72 MB of 200,000 statement lines
//                   (show never reads the data file; deploy runs it);
//   parameters      `deployment show` of a file set of 100,000 parameters
//                   with their 100,000 parameter statements;
//   procedure       `deployment deploy` of a file set of one procedure of
//                   200,000 lines, 72 MB of line inserts, its lines kept
//                   until the next object and stored as rows (native load
//                   off), or written to the native load's data file and
//                   loaded by the stand-in bcp (native load on); and, with
//                   native load off, the same 72 MB of line inserts each
//                   naming the procedure's key by a number instead of the
//                   repository's expression, so that more of each insert is
//                   its line: about half as much procedure text again. Each against
//                   the same procedure of 20,000 lines;
//   routine files   `procedure import-file` of a procedure file of 200 MB,
//                   200,000 lines of 1,000 bytes each stored as a row of
//                   its own, and `script-lang-definition add` of a
//                   definitions file whose one definition follows 200 MB of
//                   white space; each against a tenth of it.
//
// Each run is a program of its own; its peak is the maximum resident set
// that wait4 reports. Fails when a full-size run's peak passes twice the
// largest single statement, attribute or procedure (its line inserts as the
// file holds them, or the routine file) plus 128 MiB, or when a full-size run takes more than 1.3
// times its smaller run's time per item (time linear in the input: 2.6
// times a half-size run, 13 times a tenth-size one). Each case writes its
// input when it comes to run, at the size asked for (a Case: its name, its
// writer, its success line and the size of its smaller run), and removes it
// afterwards. KEL_BENCH_CASES=<text> runs only the cases whose names hold
// the text. Smallest case (KEL_BENCH_SMALLEST=1): each case once at a
// thousandth of its full size, no peak or time held against its limit.
// Needs the stand running (benchmarks/deployment.sh starts and stops one),
// KelCli beside this program and the native load's stand-ins.
//
//   DeploymentMemoryBenchmark [folder for the applications]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "benchmarks/support/BenchmarkFolder.h"
#include "benchmarks/support/SmallestCase.h"
#include "benchmarks/support/XmlApplicationText.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Orvalin;

constexpr double MiB = 1024.0 * 1024.0;
constexpr double BaseAllowance = 128 * MiB;
// How much longer than linear a full-size run may take.
constexpr double MostLinearExcess = 1.3;
const std::string ShowSucceeded = "Showing the contents of the deployment application succeeded";
const std::string DeploySucceeded = "Deploying the application succeeded";
const std::string ReadAndInserted = "was read and inserted into";

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// An XML application of one table whose element carries an attribute of
// `attributeBytes` bytes in the file; returns the attribute's size.
std::size_t WriteXmlApplication(const fs::path& path, std::size_t attributeBytes)
{
    const std::string attribute(attributeBytes / 2, 'a');
    const std::string text =
        Benchmarks::XmlApplicationHead("9200", "Memory", "One large attribute") +
        "\t\t<tables>\r\n\t\t\t<table name=\"stage_memory\" remark=\"" + attribute +
        "\">\r\n\t\t\t\t<short_name>stage_memory</short_name>\r\n\t\t\t\t<description>Large</description>\r\n"
        "\t\t\t\t<target_location>dw_target</target_location>\r\n\t\t\t\t<assigned_table_types>"
        "<assigned_table_type parent=\"Stage\">Stage</assigned_table_type></assigned_table_types>\r\n"
        "\t\t\t\t<columns>\r\n\t\t\t\t\t<column name=\"code\"><pk>true</pk><nullable>false</nullable>"
        "<data_type name=\"varchar\"><size>20</size></data_type></column>\r\n\t\t\t\t</columns>\r\n"
        "\t\t\t</table>\r\n\t\t</tables>\r\n\t</objects>\r\n</deploy>\r\n";
    WriteFile(path, "\xFF\xFE" + Benchmarks::AsciiToUtf16(text));
    return attributeBytes;
}

// A file set "<number> 1" in the folder: `parameters` parameters in its
// object file and, in its data file, `statements` parameter statements of
// `statementBytes` bytes each (UTF-16, line end included); returns the size
// of one statement.
std::size_t WriteFileSet(const fs::path& folder, const std::string& number, int parameters, int statements,
                         std::size_t statementBytes)
{
    fs::create_directories(folder);
    const auto name = [&](const char* kind) { return folder / ("app_" + std::string(kind) + "_" + number + "_1.vqt"); };
    WriteFile(name("id"), Lines({number, "1", "8610", "Memory", "Large files", "S", "8.6.1.0", "8006001000"}));
    std::vector<std::string> objects;
    for (int p = 1; p <= parameters; ++p)
        objects.push_back("53;" + std::to_string(p) + ";mem_" + std::to_string(p));
    WriteFile(name("obj"), Lines(objects));
    for (const char* kind : {"del", "ext", "con"})
        WriteFile(name(kind), "");
    std::string data = "\xFF\xFE";
    for (int s = 1; s <= statements; ++s) {
        std::string statement =
            "_VQ&SQL_ INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
            "('mem_" +
            std::to_string(s) + "', '";
        const std::size_t fixed = (statement.size() + 4) * 2;
        statement += std::string(statementBytes > fixed ? (statementBytes - fixed) / 2 : 0, 'v') + "');\r\n";
        data += Benchmarks::AsciiToUtf16(statement);
    }
    WriteFile(name("data"), data);
    return statementBytes;
}

// The key of the ParAccel connection the procedure compiles on.
constexpr int TargetConnectionKey = 700;

// A file set "<number> 1" in the folder of one procedure ("mem_procedure",
// type 1, with its header naming the target connection) of `lines` lines,
// each line's insert `statementBytes` bytes (UTF-16, line end included), as
// the modelling product writes them for the SQL Server form: a procedure of
// one select a line that the target compiles; returns the bytes of the
// procedure's line inserts. With `numberedKey` each insert gives the key as
// the number 0, which the lines kept for their object (native load off) do
// not read, and has that much more room for its line.
std::size_t WriteProcedureFileSet(const fs::path& folder, const std::string& number, int lines,
                                  std::size_t statementBytes, bool numberedKey = false)
{
    fs::create_directories(folder);
    const auto name = [&](const char* kind) { return folder / ("app_" + std::string(kind) + "_" + number + "_1.vqt"); };
    WriteFile(name("id"), Lines({number, "1", "8610", "Memory", "A large procedure", "S", "8.6.1.0", "8006001000"}));
    WriteFile(name("obj"), Lines({"1;1;mem_procedure"}));
    for (const char* kind : {"del", "ext", "con"})
        WriteFile(name(kind), "");
    std::string data = "\xFF\xFE";
    data.reserve(2 + static_cast<std::size_t>(lines) * statementBytes + 1024);
    // The object's key is given under the setting that lets an insert give
    // it, as the product writes it for the SQL Server form.
    data += Benchmarks::AsciiToUtf16(
        "_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;\r\n"
        "_VQ&SQL_ INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) VALUES "
        "(IDENT_CURRENT('vq_obj_object')+1, 'mem_procedure', 1, 'Y');\r\n"
        "_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;\r\n"
        "_VQ&SQL_ INSERT INTO vq_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key) VALUES "
        "(IDENT_CURRENT('vq_obj_object'), 'mem_procedure', 'P', " +
        std::to_string(TargetConnectionKey) + ");\r\n");
    for (int l = 1; l <= lines; ++l) {
        std::string statement = "_VQ&SQL_ insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (" +
                                std::string(numberedKey ? "0" : "IDENT_CURRENT('vq_obj_object')") + ", " +
                                std::to_string(l) + ", '";
        if (l == 1)
            statement += "CREATE OR REPLACE PROCEDURE mem_procedure() LANGUAGE SQL AS $$ -- ";
        else if (l == lines)
            statement += "$$ -- ";
        else
            statement += "  select ''line " + std::to_string(l) + "''; -- ";
        const std::size_t fixed = (statement.size() + 5) * 2;
        statement += std::string(statementBytes > fixed ? (statementBytes - fixed) / 2 : 0, 'p') + "');\r\n";
        data += Benchmarks::AsciiToUtf16(statement);
    }
    WriteFile(name("data"), data);
    return static_cast<std::size_t>(lines) * statementBytes;
}

// A procedure file of `lines` lines of `lineBytes` bytes each, line feed
// included, as `procedure import-file` reads it; returns its size.
std::size_t WriteProcedureFile(const fs::path& path, int lines, std::size_t lineBytes)
{
    fs::create_directories(path.parent_path());
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * lineBytes);
    for (int l = 1; l <= lines; ++l) {
        std::string line = "  select 'line " + std::to_string(l) + "'; -- ";
        line += std::string(lineBytes > line.size() + 1 ? lineBytes - line.size() - 1 : 0, 'p') + "\n";
        text += line;
    }
    WriteFile(path, text);
    return text.size();
}

// A host script language definitions file whose one definition,
// "mem_spaced", follows `blanks` bytes of white space; returns its size.
std::size_t WriteSpacedDefinitionFile(const fs::path& path, std::size_t blanks)
{
    std::string text(blanks, ' ');
    for (std::size_t at = 79; at < blanks; at += 80)
        text[at] = '\n';
    text += R"({"Host Script Language Definitions":[{"Key":1,"Name":"mem_spaced","Rename":"","Description":"d",)"
            R"("File Extension":"zig","Command":"zig $SCRIPT_NAME$"}]})";
    WriteFile(path, text);
    return text.size();
}

// The options file of a deployment with native load on or off.
std::string WriteOptions(const fs::path& path, bool nativeLoad)
{
    WriteFile(path, std::string("<?xml version=\"1.0\"?>\n<Application_Load_Options><Native_Procedure_Load>") +
                        (nativeLoad ? "Yes" : "No") + "</Native_Procedure_Load></Application_Load_Options>\n");
    return path.string();
}

struct Measure {
    double seconds = 0;
    double peakBytes = 0;
    std::string output;
};

// What one measured run does: the program in a process of its own, its
// output to the file; prints the seconds, the peak in kB and the wait status.
// A process made fresh for this, so that the peak is the program's alone:
// the resident set of the process it is forked from counts towards it.
int MeasureOnly(const char* outputFile, char** programArguments)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execv(programArguments[0], programArguments);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 2;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, status);
    return 0;
}

Measure Run(const std::vector<std::string>& arguments, const fs::path& folder, const std::string& success)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path outputFile = folder / "output.txt";
    const fs::path measureFile = folder / "measure.txt";
    std::vector<std::string> words{self, "--measure", outputFile.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, measureFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("the measuring process could not be started");
    int launcherStatus = 0;
    if (waitpid(pid, &launcherStatus, 0) != pid || !WIFEXITED(launcherStatus) || WEXITSTATUS(launcherStatus) != 0)
        throw std::runtime_error("the measuring process failed");
    Measure measure;
    long peakKilobytes = 0;
    int status = 0;
    std::ifstream(measureFile) >> measure.seconds >> peakKilobytes >> status;
    measure.peakBytes = static_cast<double>(peakKilobytes) * 1024.0;
    std::ifstream in(outputFile, std::ios::binary);
    measure.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The program ends with 0 whatever the command's outcome: its own line says.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || measure.output.find(success) == std::string::npos)
        throw std::runtime_error(arguments[1] + " " + arguments[2] + " did not succeed:\n" + measure.output);
    return measure;
}

// The repository rows a load and a deployment need: the meta version of the
// applications and the DSS column names.
void PrepareRepository(const Stand::StandInfo& stand)
{
    Stand::OdbcConnection repository(Stand::kSqlServerDsn, stand.user, stand.password);
    repository.Execute(L"INSERT INTO dbo.vq_meta (meta_name) VALUES ('Meta')");
    repository.Execute(
        L"INSERT INTO dbo.vq_meta_tables (mt_name, mt_schema, mt_table, mt_version) VALUES ('vq_meta', 'dbo', "
        L"'vq_meta', 8610)");
    for (const wchar_t* column : {L"dss_create_time", L"dss_update_time", L"dss_start_date", L"dss_end_date",
                                  L"dss_version", L"dss_current_flag", L"dss_count"})
        repository.Execute(
            L"INSERT INTO dbo.vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES ('" +
            std::wstring(column) + L"', 'Y', '', '', '" + column + L"')");
}

// What one run of a case needs: the program's arguments, and the size of
// the largest single statement, attribute or procedure (its line inserts as
// the file holds them) of its input, which its peak is held against.
struct Input {
    std::vector<std::string> command;
    double largestBytes = 0;
};

// A case writes its input at a size into a folder of its own: 1 is the full
// size, a fraction of it a smaller input (counts of lines, parameters or
// bytes scaled alike, Scaled). A full-size run is held against the run of
// `smaller`; the smallest case runs SmallestSize alone.
struct Case {
    std::string name;
    std::function<Input(const fs::path& folder, double size)> write;
    // The line of the program's output that says it succeeded.
    std::string success;
    double smaller = 0.5;
};

// A thousandth: the inputs of some 72 MB become some 72 KB, the procedure of
// 200,000 lines one of 200.
constexpr double SmallestSize = 0.001;

// The count of a full-size input at the size; at least 2 (a procedure's
// first and last lines).
int Scaled(int full, double size)
{
    return std::max(2, static_cast<int>(full * size + 0.5));
}

std::size_t Scaled(std::size_t full, double size)
{
    return std::max<std::size_t>(2, static_cast<std::size_t>(static_cast<double>(full) * size + 0.5));
}

// The bytes of the files below the folder.
std::uintmax_t FolderBytes(const fs::path& folder)
{
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--measure")
        return MeasureOnly(argv[2], argv + 3);
    try {
        const Stand::StandInfo& stand = Stand::Stand();
        const Stand::FreshRepository fresh;
        PrepareRepository(stand);
        const Stand::PostgresTarget target;
        Stand::AddTargetConnections(Stand::kSqlServerDsn, L"",
                                    {Stand::StandLoginConnection(TargetConnectionKey, L"Memory", 10, target.Dsn())});

        const Benchmarks::BenchmarkFolder benchmarkFolder(argc == 2 ? argv[1] : "", "kel-memory-bench");
        const fs::path& folder = benchmarkFolder.Path();
        // The program's log and settings go to the benchmark's folder.
        ::setenv("KEL_PROGRAM_DATA", (folder / "program-data").c_str(), 1);
        const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "KelCli").string();
        const std::vector<std::string> login{
            "--meta-dsn",       Utf16ToUtf8(Stand::kSqlServerDsn), "--meta-dsn-arch", "64",
            "--meta-user-name", Utf16ToUtf8(stand.user),           "--meta-password", Utf16ToUtf8(stand.password)};
        // The native load's login: a data source of its own holds the
        // stand's login, as bcp is never given the password.
        const std::string loginDsn = "KelStandSqlServerLogin";
        {
            auto section = Stand::ReadIniFile(stand.folder + "/odbc.ini").at(Utf16ToUtf8(Stand::kSqlServerDsn));
            section["Database"] = Utf16ToUtf8(fresh.Database());
            section["Username"] = Utf16ToUtf8(stand.user);
            section["Password"] = Utf16ToUtf8(stand.password);
            Stand::ProcessOdbcIni::Instance().SetDataSource(loginDsn, section);
        }
        const std::vector<std::string> nativeLoadLogin{"--meta-dsn", loginDsn,           "--meta-dsn-arch",
                                                       "64",         "--meta-user-name", Utf16ToUtf8(stand.user)};
        // The stand-in interpreter runs the native load's batch file, and the
        // stand-in bcp copies the rows through psql. The schema goes in the
        // connection string: the target's connections read PGOPTIONS too.
        ::setenv("ComSpec", KEL_BATCH_STANDIN, 1);
        ::setenv("PATH", (std::string(KEL_LOADER_STANDIN_FOLDER) + ":" + std::getenv("PATH")).c_str(), 1);
        ::setenv("KEL_LOADER_RECORD", (folder / "loader.record").c_str(), 1);
        ::setenv("KEL_LOADER_PSQL",
                 ("host=127.0.0.1 port=" + std::to_string(stand.port) + " dbname=" + Utf16ToUtf8(fresh.Database()) +
                  " user=" + Utf16ToUtf8(stand.user) + " options=-csearch_path=dbo")
                     .c_str(),
                 1);
        ::setenv("PGPASSWORD", Utf16ToUtf8(stand.password).c_str(), 1);

        const auto command = [&](std::vector<std::string> words, const std::vector<std::string>& as) {
            words.insert(words.begin(), program);
            words.insert(words.end(), as.begin(), as.end());
            return words;
        };
        const auto fileSet = [&](const char* verb, const fs::path& set, const std::string& number) {
            return command(
                {"deployment", verb, "--app-dir", set.string(), "--app-number", number, "--app-version", "1"}, login);
        };
        const auto procedureDeploy = [&](const fs::path& set, bool nativeLoad) {
            const std::string options =
                WriteOptions(set / (nativeLoad ? "native-load.xml" : "odbc-load.xml"), nativeLoad);
            return command({"deployment", "deploy", "--app-dir", set.string(), "--app-number", "PROC", "--app-version",
                            "1", "--options-location", "xml", "--options-file-name", options},
                           nativeLoad ? nativeLoadLogin : login);
        };

        const auto xmlAttribute = [&](const fs::path& at, double size) {
            fs::create_directories(at);
            const fs::path file = at / "attribute.xml";
            const double largest =
                static_cast<double>(WriteXmlApplication(file, Scaled(std::size_t{20'000'000}, size)));
            return Input{command({"deployment", "show", "--xml-file-name", file.string()}, login), largest};
        };
        const auto dataFile = [&](const char* verb) {
            return [&, verb](const fs::path& at, double size) {
                const double largest = static_cast<double>(WriteFileSet(at, "DATA", 1, Scaled(200'000, size), 360));
                return Input{fileSet(verb, at, "DATA"), largest};
            };
        };
        const auto parameters = [&](const fs::path& at, double size) {
            const double largest =
                static_cast<double>(WriteFileSet(at, "PARM", Scaled(100'000, size), Scaled(100'000, size), 200));
            return Input{fileSet("show", at, "PARM"), largest};
        };
        const auto procedure = [&](bool nativeLoad, bool numberedKey) {
            return [&, nativeLoad, numberedKey](const fs::path& at, double size) {
                const double largest =
                    static_cast<double>(WriteProcedureFileSet(at, "PROC", Scaled(200'000, size), 360, numberedKey));
                return Input{procedureDeploy(at, nativeLoad), largest};
            };
        };
        const auto procedureImport = [&](const fs::path& at, double size) {
            const fs::path file = at / "mem_procedure.sql";
            const double largest = static_cast<double>(WriteProcedureFile(file, Scaled(200'000, size), 1000));
            return Input{command({"procedure", "import-file", "-f", file.string()}, login), largest};
        };
        const auto spacedDefinitions = [&](const fs::path& at, double size) {
            fs::create_directories(at);
            const fs::path file = at / "spaced.json";
            const double largest =
                static_cast<double>(WriteSpacedDefinitionFile(file, Scaled(std::size_t{200'000'000}, size)));
            return Input{command({"script-lang-definition", "add", "-f", file.string()}, login), largest};
        };
        std::vector<Case> cases{
            {"xml-attribute show", xmlAttribute, ShowSucceeded},
            {"data-file show", dataFile("show"), ShowSucceeded},
            {"data-file deploy", dataFile("deploy"), DeploySucceeded},
            {"parameters show", parameters, ShowSucceeded},
            {"procedure deploy", procedure(false, false), DeploySucceeded, 0.1},
            {"procedure native", procedure(true, false), DeploySucceeded, 0.1},
            {"procedure long lines", procedure(false, true), DeploySucceeded, 0.1},
            {"procedure import", procedureImport, ReadAndInserted, 0.1},
            {"definitions spaced", spacedDefinitions, ReadAndInserted, 0.1},
        };
        // KEL_BENCH_CASES=<text> runs only the cases whose names hold it.
        if (const char* only = std::getenv("KEL_BENCH_CASES"); only && *only)
            std::erase_if(cases, [only](const Case& c) { return c.name.find(only) == std::string::npos; });

        Stand::OdbcConnection repository(Stand::kSqlServerDsn, stand.user, stand.password);
        // Each run starts from the same repository: no parameter, no
        // procedure and no script language of a case. The stand's server
        // keeps the rows an earlier run deleted in the tables and their keys
        // until a vacuum, and a run inserting the same keys after them would
        // pay for passing them: the tables a run fills are vacuumed.
        const auto reset = [&repository] {
            for (const wchar_t* statement :
                 {L"DELETE FROM dbo.dss_parameter", L"DELETE FROM dbo.vq_pro_line", L"DELETE FROM dbo.vq_pro_header",
                  L"VACUUM dbo.dss_parameter, dbo.vq_pro_line, dbo.vq_pro_header",
                  L"DELETE FROM dbo.vq_obj_object WHERE oo_name = 'mem_procedure'",
                  L"DELETE FROM dbo.vq_script_language WHERE sl_name = 'mem_spaced'"})
                repository.Execute(statement);
        };
        const bool smallest = Benchmarks::SmallestCase();
        bool within = true;
        if (smallest)
            std::printf("\n%-20s %10s %12s %12s\n", "case", "input", "s", "peak");
        else
            std::printf("\n%-20s %10s %10s %12s %10s %12s %14s %8s %8s\n", "case", "full input", "small s",
                        "small peak", "full s", "full peak", "peak limit", "ratio", "limit");
        for (const Case& c : cases) {
            std::string name = c.name;
            std::replace(name.begin(), name.end(), ' ', '-');
            const fs::path at = folder / name;
            if (smallest) {
                const Input input = c.write(at / "smallest", SmallestSize);
                reset();
                const Measure run = Run(input.command, folder, c.success);
                std::printf("%-20s %6.1f KiB %12.2f %8.1f MiB\n", c.name.c_str(),
                            static_cast<double>(FolderBytes(at)) / 1024, run.seconds, run.peakBytes / MiB);
            } else {
                const Input full = c.write(at / "full", 1);
                const Input smaller = c.write(at / "smaller", c.smaller);
                reset();
                const Measure smallerRun = Run(smaller.command, folder, c.success);
                reset();
                const Measure fullRun = Run(full.command, folder, c.success);
                const double limit = 2 * full.largestBytes + BaseAllowance;
                const double ratio = fullRun.seconds / smallerRun.seconds;
                const double mostRatio = MostLinearExcess / c.smaller;
                const bool ok = fullRun.peakBytes <= limit && ratio <= mostRatio;
                within = within && ok;
                std::printf("%-20s %6.1f MiB %10.2f %8.1f MiB %10.2f %8.1f MiB %10.1f MiB %8.2f %8.1f%s\n",
                            c.name.c_str(), static_cast<double>(FolderBytes(at / "full")) / MiB, smallerRun.seconds,
                            smallerRun.peakBytes / MiB, fullRun.seconds, fullRun.peakBytes / MiB, limit / MiB, ratio,
                            mostRatio, ok ? "" : "  <-- over");
            }
            std::fflush(stdout);
            // The next case's input has the disk to itself.
            fs::remove_all(at);
        }
        if (!smallest)
            std::printf(
                "\npeak limit: twice the largest statement, attribute or procedure plus 128 MiB; full / smaller time "
                "at most %.1f times full / smaller size\n",
                MostLinearExcess);
        if (!within)
            std::printf(
                "OVER BUDGET: the cases marked \"<-- over\" above\nFAILED: DeploymentMemoryBenchmark is over its "
                "budget\n");
        return within ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
