// The bulk-load programs of a native load, for tests: one program installed
// under the names bteq, sqlldr, bcp and db2cmd (the name it runs as decides
// which it is). Each run appends to the file KEL_LOADER_RECORD names (else
// "loader.record" in the current folder):
//
//   program <name>
//   argument <each argument>
//   KEL_META_USER set|unset, KEL_META_PWD set|unset
//   stdin <each line read> (bteq only)
//   file <path> / <each line>   (the control file of sqlldr and db2cmd, the
//                                format file of bcp)
//   exit <code>
//
// with the value of KEL_META_PWD masked as "********" wherever it shows. It
// exits with KEL_LOADER_EXIT (default 0). As bcp, when KEL_LOADER_PSQL holds
// a psql connection string, it loads the data file into the table named by
// its first argument (after ".."), through psql's \copy. When
// KEL_LOADER_HOLD names a file, it records "held <its process id>" and waits
// until that file exists before it loads, as a loader held up by the server
// would.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Masked(std::string text)
{
    const char* password = std::getenv("KEL_META_PWD");
    if (!password || !*password)
        return text;
    const std::string value = password;
    for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 8))
        text.replace(at, value.size(), "********");
    return text;
}

void RecordFile(std::ofstream& record, const std::string& path)
{
    record << "file " << path << '\n';
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        record << "  " << Masked(line) << '\n';
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text as a quoted CSV field, its quotes doubled, appended to `out`.
void AppendCsvField(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t start = 0;;) {
        const std::size_t quote = text.find('"', start);
        out.append(text.substr(start, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - start));
        if (quote == std::string_view::npos)
            break;
        out += '"';
        start = quote + 1;
    }
    out += '"';
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto begin = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(' ');
    return begin == std::string_view::npos ? std::string_view() : text.substr(begin, end - begin + 1);
}

// One row of bcp's character format (two fields ended by "," and the rest)
// as a CSV line appended to `out`; false for a row of fewer fields.
bool AppendCsvRow(std::string& out, std::string_view row)
{
    const std::size_t first = row.find(',');
    const std::size_t second = first == std::string_view::npos ? first : row.find(',', first + 1);
    if (second == std::string_view::npos)
        return false;
    out.append(TrimBlanks(row.substr(0, first)));
    out += ',';
    out.append(TrimBlanks(row.substr(first + 1, second - first - 1)));
    out += ',';
    AppendCsvField(out, row.substr(second + 1));
    out += '\n';
    return true;
}

// bcp's character format of the load, each line ended by CR LF; loaded as
// CSV through psql, which takes the rows while the file is read and
// converted, as bcp sends them while it reads its file.
int LoadThroughPsql(const std::string& connection, const std::string& table, const std::string& dataFile,
                    std::ofstream& record)
{
    const std::string prefix = table.find("scr") != std::string::npos ? "sl_" : "pl_";
    std::unique_ptr<FILE, int (*)(FILE*)> data(std::fopen(dataFile.c_str(), "rb"), &std::fclose);
    if (!data)
        return 1;
    const std::string command = "\\copy " + table + " (" + prefix + "obj_key, " + prefix + "line_no, " + prefix +
                                "line) FROM STDIN WITH (FORMAT csv)";
    const std::string line = "psql -q -X -v ON_ERROR_STOP=1 '" + connection + "' -c \"" + command + "\"";
    // A psql that ends early fails the load, not this program.
    std::signal(SIGPIPE, SIG_IGN);
    FILE* psql = ::popen(line.c_str(), "w");
    if (psql == nullptr)
        return 1;
    constexpr std::size_t Block = 1 << 20;
    std::string converted;
    converted.reserve(Block + Block / 4);
    bool written = true;
    const auto send = [&psql, &converted, &written] {
        written = written && std::fwrite(converted.data(), 1, converted.size(), psql) == converted.size();
        converted.clear();
    };
    std::size_t rows = 0;
    bool malformed = false;
    // What was read and not yet converted: the start of a row whose end has
    // not been read yet.
    std::string text;
    std::vector<char> block(Block);
    for (bool end = false; !end && !malformed;) {
        const std::size_t count = std::fread(block.data(), 1, block.size(), data.get());
        end = count < block.size();
        // A file that cannot be read to its end loads nothing either.
        if (std::ferror(data.get())) {
            malformed = true;
            break;
        }
        text.append(block.data(), count);
        const std::string_view all(text);
        std::size_t start = 0;
        for (;;) {
            std::size_t rowEnd = all.find("\r\n", start);
            if (rowEnd == std::string_view::npos) {
                // The file's last row needs no line end.
                if (!end || start == all.size())
                    break;
                rowEnd = all.size();
            }
            if (!AppendCsvRow(converted, all.substr(start, rowEnd - start))) {
                malformed = true;
                break;
            }
            ++rows;
            start = std::min(rowEnd + 2, all.size());
        }
        text.erase(0, start);
        if (converted.size() >= Block)
            send();
    }
    // A malformed line loads nothing: a row of one field fails the copy,
    // which takes none of the rows sent before it.
    if (malformed)
        converted = "malformed\n";
    send();
    const int status = ::pclose(psql);
    if (malformed)
        return 1;
    record << "rows " << rows << '\n';
    return written && status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = BaseName(argv[0]);
    const char* recordName = std::getenv("KEL_LOADER_RECORD");
    std::ofstream record(recordName && *recordName ? recordName : "loader.record", std::ios::app);
    record << "program " << program << '\n';
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments)
        record << "argument " << Masked(argument) << '\n';
    record << "KEL_META_USER " << (std::getenv("KEL_META_USER") ? "set" : "unset") << ", KEL_META_PWD "
           << (std::getenv("KEL_META_PWD") ? "set" : "unset") << '\n';

    if (program == "bteq") {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            record << "stdin " << Masked(line) << '\n';
        }
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (program == "sqlldr" && argument.rfind("control=", 0) == 0)
            RecordFile(record, argument.substr(8));
        if ((program == "db2cmd" || program == "bcp") && argument == "-f" && i + 1 < arguments.size())
            RecordFile(record, arguments[i + 1]);
    }

    if (const char* hold = std::getenv("KEL_LOADER_HOLD"); hold && *hold) {
        record << "held " << ::getpid() << std::endl;
        while (::access(hold, F_OK) != 0)
            ::usleep(20000);
    }
    int code = 0;
    if (const char* exitCode = std::getenv("KEL_LOADER_EXIT"))
        code = std::atoi(exitCode);
    const char* psql = std::getenv("KEL_LOADER_PSQL");
    if (program == "bcp" && code == 0 && psql && *psql && arguments.size() >= 3 && arguments[1] == "in") {
        const std::size_t dots = arguments[0].find("..");
        const std::string table = dots == std::string::npos ? arguments[0] : arguments[0].substr(dots + 2);
        code = LoadThroughPsql(psql, table, arguments[2], record);
    }
    record << "exit " << code << '\n';
    return code;
}
