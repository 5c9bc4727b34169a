// Loading an XML application file (reading, parsing and collecting its
// objects), and converting it into the statements of all its objects
// (loading, then every GetNextLine), against libxml2's "xmllint --noout"
// reading the same file, all as programs of their own so that time and peak
// memory are measured the same way (wall time; maximum resident set from
// wait4).
//
// Two generated applications in UTF-16 little-endian with the byte-order
// mark, as the modelling product exports them: 3,600 tables of 20 columns
// (50 MB) and half of that (25 MB). The programs run in turns, three rounds,
// and the best time of each counts. Fails when loading takes more than 2
// times xmllint's time or 2.5 times its peak memory, when converting takes
// more than 6 times xmllint's time, or when the 25 MB file takes more than
// 60% of the 50 MB time to load or to convert. Smallest case
// (KEL_BENCH_SMALLEST=1): 10 tables (about 140 KB) and 5, one round, no ratio
// held against its limit.
//
//   DeploymentXmlBenchmark [folder for the files]
//   DeploymentXmlBenchmark --load <file>     (what one measured load does)
//   DeploymentXmlBenchmark --convert <file>  (what one measured conversion does)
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
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "Deployment/Xml/XapFile.h"
#include "benchmarks/support/BenchmarkFolder.h"
#include "benchmarks/support/RatioBenchmark.h"
#include "benchmarks/support/SmallestCase.h"
#include "benchmarks/support/XmlApplicationText.h"

extern char** environ;

namespace {

using namespace Orvalin;

constexpr int ColumnsPerTable = 20;
const int LargeTables = Benchmarks::SizeFor(3'600, 10);
const std::size_t LargeBytes = Benchmarks::SizeFor<std::size_t>(50'000'000, 140'000);
const int Rounds = Benchmarks::SizeFor(3, 1);
constexpr double MostTimeRatio = 2.0;
constexpr double MostConvertRatio = 6.0;
constexpr double MostMemoryRatio = 2.5;
constexpr double MostHalfShare = 0.6;

std::string Number(int value, int width)
{
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), '0') + text;
}

// One table as the export writes it; every table has the same length.
std::string Table(int table, std::size_t commentLength)
{
    const std::string name = "stage_" + Number(table, 5);
    std::string text = "\t\t\t<table name=\"" + name + "\">\r\n\t\t\t\t<short_name>" + name +
                       "</short_name>\r\n\t\t\t\t<description>Rows of the source table " + Number(table, 5) +
                       "</description>\r\n\t\t\t\t<target_location>dw_target</target_location>\r\n"
                       "\t\t\t\t<assigned_table_types><assigned_table_type parent=\"Stage\">Stage"
                       "</assigned_table_type></assigned_table_types>\r\n\t\t\t\t<columns>\r\n";
    for (int column = 1; column <= ColumnsPerTable; ++column) {
        const std::string columnName = "column_" + Number(column, 2);
        std::string comment = "Value of " + columnName + " as the source gives it";
        comment.resize(commentLength, '.');
        text += "\t\t\t\t\t<column name=\"" + columnName + "\">\r\n\t\t\t\t\t\t<pk>" +
                (column == 1 ? "true" : "false") +
                "</pk>\r\n\t\t\t\t\t\t<nullable>true</nullable>\r\n"
                "\t\t\t\t\t\t<data_type name=\"varchar\"><size>50</size></data_type>\r\n"
                "\t\t\t\t\t\t<comments>" +
                comment +
                "</comments>\r\n\t\t\t\t\t\t<assigned_column_types><assigned_column_type>Attribute"
                "</assigned_column_type></assigned_column_types>\r\n\t\t\t\t\t</column>\r\n";
    }
    text += "\t\t\t\t</columns>\r\n\t\t\t\t<indexes>\r\n\t\t\t\t\t<index name=\"" + name +
            "_idx_0\"><indexed_columns><indexed_column>column_01</indexed_column></indexed_columns>"
            "<index_types><index_type>Unique</index_type></index_types></index>\r\n\t\t\t\t</indexes>\r\n"
            "\t\t\t</table>\r\n";
    return text;
}

const std::string Head =
    Benchmarks::XmlApplicationHead("9100", "Benchmark", "Generated stage tables") +
    "\t\t<connections>\r\n\t\t\t<odbc_connection name=\"Source\"><dsn>SourceDsn</dsn><rdbms>SQL Server</rdbms>"
    "</odbc_connection>\r\n\t\t</connections>\r\n\t\t<tables>\r\n";
const std::string Tail = "\t\t</tables>\r\n\t</objects>\r\n</deploy>\r\n";

// Every character of the generated text is ASCII: UTF-16 is each byte and a 0.
void WriteUtf16(std::ofstream& out, const std::string& ascii)
{
    const std::string bytes = Benchmarks::AsciiToUtf16(ascii);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes an application of the tables, its comments long enough for the
// whole to make about the given size; returns the file's size.
std::uintmax_t Generate(const std::filesystem::path& path, int tables, std::size_t targetBytes)
{
    const std::size_t fixedUnits = Head.size() + Tail.size() + 1;
    const std::size_t emptyTable = Table(0, 0).size();
    const std::size_t perTable = targetBytes / 2 / static_cast<std::size_t>(tables);
    const std::size_t commentLength =
        perTable > emptyTable + fixedUnits / static_cast<std::size_t>(tables)
            ? (perTable - emptyTable - fixedUnits / static_cast<std::size_t>(tables)) / ColumnsPerTable
            : 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("\xFF\xFE", 2);
    WriteUtf16(out, Head);
    for (int table = 1; table <= tables; ++table)
        WriteUtf16(out, Table(table, commentLength));
    WriteUtf16(out, Tail);
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return std::filesystem::file_size(path);
}

struct Measure {
    double seconds = 0;
    long peakKilobytes = 0;
};

Measure Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(arguments[0] + " could not be started");
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("lost " + arguments[0]);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " " + arguments.back() + " failed");
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

int LoadOnly(const char* path, bool convert)
{
    InitialiseMetaSessionGlobals(2);
    Deployment::CXapFile file(nullptr);
    file.SetFileName(Utf8ToUtf16(path));
    if (!file.LoadApplication()) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8Lossy(file.ErrorText()).c_str());
        return 1;
    }
    std::size_t characters = 0;
    if (convert) {
        characters += file.GetFirstLine().size();
        for (std::int32_t i = 1; i < file.ObjectCount(); ++i)
            characters += file.GetNextLine().size();
        if (!file.ErrorText().empty()) {
            std::fprintf(stderr, "%s\n", Utf16ToUtf8Lossy(file.ErrorText()).c_str());
            return 1;
        }
    }
    std::printf("%d objects, %zu characters of statements\n", file.ObjectCount(), characters);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--load")
        return LoadOnly(argv[2], false);
    if (argc == 3 && std::string(argv[1]) == "--convert")
        return LoadOnly(argv[2], true);
    try {
        const Benchmarks::BenchmarkFolder benchmarkFolder(argc == 2 ? argv[1] : "", "kel-xap-bench");
        const std::filesystem::path& folder = benchmarkFolder.Path();
        const std::filesystem::path large = folder / "large.xml";
        const std::filesystem::path half = folder / "half.xml";
        const std::uintmax_t largeSize = Generate(large, LargeTables, LargeBytes);
        const std::uintmax_t halfSize = Generate(half, LargeTables / 2, LargeBytes / 2);
        std::printf("applications: %d tables, %ju bytes; %d tables, %ju bytes\n", LargeTables, largeSize,
                    LargeTables / 2, halfSize);

        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        Measure xmllint{1e9, 0};
        Measure load{1e9, 0};
        Measure loadHalf{1e9, 0};
        Measure convert{1e9, 0};
        Measure convertHalf{1e9, 0};
        auto keep = [](Measure& best, const Measure& run) {
            best.seconds = std::min(best.seconds, run.seconds);
            best.peakKilobytes = std::max(best.peakKilobytes, run.peakKilobytes);
        };
        for (int round = 0; round < Rounds; ++round) {
            keep(xmllint, Run({"xmllint", "--noout", large.string()}));
            keep(load, Run({self, "--load", large.string()}));
            keep(loadHalf, Run({self, "--load", half.string()}));
            keep(convert, Run({self, "--convert", large.string()}));
            keep(convertHalf, Run({self, "--convert", half.string()}));
        }
        const double timeRatio = load.seconds / xmllint.seconds;
        const double memoryRatio = static_cast<double>(load.peakKilobytes) / static_cast<double>(xmllint.peakKilobytes);
        const double halfShare = loadHalf.seconds / load.seconds;
        const double convertRatio = convert.seconds / xmllint.seconds;
        const double convertHalfShare = convertHalf.seconds / convert.seconds;
        std::printf("xmllint --noout, 50 MB:   %7.3f s  %8ld kB peak\n", xmllint.seconds, xmllint.peakKilobytes);
        std::printf("LoadApplication, 50 MB:   %7.3f s  %8ld kB peak\n", load.seconds, load.peakKilobytes);
        std::printf("LoadApplication, 25 MB:   %7.3f s  %8ld kB peak\n", loadHalf.seconds, loadHalf.peakKilobytes);
        std::printf("Conversion, 50 MB:        %7.3f s  %8ld kB peak\n", convert.seconds, convert.peakKilobytes);
        std::printf("Conversion, 25 MB:        %7.3f s  %8ld kB peak\n", convertHalf.seconds,
                    convertHalf.peakKilobytes);
        std::printf("time / xmllint:   %.2f (at most %.1f; %s)\n", timeRatio, MostTimeRatio,
                    Benchmarks::LoadAverageText().c_str());
        std::printf("memory / xmllint: %.2f (at most %.1f)\n", memoryRatio, MostMemoryRatio);
        std::printf("25 MB / 50 MB:    %.2f (at most %.1f)\n", halfShare, MostHalfShare);
        std::printf("conversion / xmllint:        %.2f (at most %.1f)\n", convertRatio, MostConvertRatio);
        std::printf("conversion 25 MB / 50 MB:    %.2f (at most %.1f)\n", convertHalfShare, MostHalfShare);
        if (Benchmarks::SmallestCase())
            return 0;
        return timeRatio <= MostTimeRatio && memoryRatio <= MostMemoryRatio && halfShare <= MostHalfShare &&
                       convertRatio <= MostConvertRatio && convertHalfShare <= MostHalfShare
                   ? 0
                   : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
