#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <cwchar>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/RefusalTexts.h"
#include "KelCli/Log/Logging.h"

using namespace Orvalin::KelCli;
namespace fs = boost::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> LogFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / fs::unique_path("kel-log-%%%%-%%%%");
        m_folder = m_root / "Orvalin" / "Work";
    }
    void TearDown() override
    {
        RemoveLogSinks();
        SetLogLevel(DefaultLogLevel);
        ResetMetaRepoName();
        fs::remove_all(m_root);
    }
    fs::path m_root;
    fs::path m_folder;
};

}  // namespace

TEST_F(LogFileTest, RecordFormatFileNameAndOwnerOnlyPermissions)
{
    SetupLogging({m_folder.string(), DefaultLogRotationSize});
    EXPECT_EQ(GetLogLevel(), 3u);
    KEL_LOG(info) << "About to test the record format";
    SetMetaRepoName(L"Sales [Warehouse] (64bit)");
    KEL_LOG(warning) << "Connected " << ToLogText(L"\u00e9");
    FlushLog();

    const auto files = LogFiles(m_folder);
    ASSERT_EQ(files.size(), 1u);
    char pid[16];
    std::snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(getpid()));
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex("VqlKelCli_\\d{8}_\\d{6}_" + std::string(pid) + "_000\\.log")))
        << files[0];
    EXPECT_EQ(GetCurrentLogFileName(), files[0].string());

    const std::string text = ReadFile(files[0]);
    const std::regex line(
        "\\[PID:0x[0-9a-f]{8}\\]\\[TID:0x[0-9a-f]+\\]\\[[^\\]]+\\]"
        "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{6}\\]\\[(.*)\\]: (.*)");
    std::istringstream lines(text);
    std::vector<std::pair<std::string, std::string>> records;
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        records.emplace_back(m[1], m[2]);
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0],
              std::make_pair(std::string("(not connected)"), std::string("About to test the record format")));
    EXPECT_EQ(records[1], std::make_pair(std::string("Sales [Warehouse] (64bit)"), std::string("Connected \xc3\xa9")));

    struct stat info {};
    ASSERT_EQ(stat(m_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((m_root / "Orvalin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(files[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, LevelFiltersBySeverity)
{
    SetupLogging({m_folder.string(), DefaultLogRotationSize});
    struct Case {
        std::uint64_t level;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {0, {"fatal"}},
        {1, {"error", "fatal"}},
        {3, {"info", "warning", "error", "fatal"}},
        {5, {"trace", "debug", "info", "warning", "error", "fatal"}},
        {9, {"trace", "debug", "info", "warning", "error", "fatal"}},
    };
    std::string expected;
    for (const auto& c : cases) {
        SetLogLevel(c.level);
        EXPECT_EQ(GetLogLevel(), std::min<std::uint64_t>(c.level, 5));
        const std::string tag = "L" + std::to_string(c.level) + " ";
        KEL_LOG(trace) << tag << "trace";
        KEL_LOG(debug) << tag << "debug";
        KEL_LOG(info) << tag << "info";
        KEL_LOG(warning) << tag << "warning";
        KEL_LOG(error) << tag << "error";
        KEL_LOG(fatal) << tag << "fatal";
        for (const auto& w : c.written) {
            expected += tag + w + "\n";
        }
    }
    FlushLog();
    std::string messages;
    std::istringstream lines(ReadFile(LogFiles(m_folder).at(0)));
    for (std::string l; std::getline(lines, l);) {
        messages += l.substr(l.find("]: ") + 3) + "\n";
    }
    EXPECT_EQ(messages, expected);
}

// The product rotates at 10 MiB; a small size shows the same rotation.
TEST_F(LogFileTest, RotatesToTheNextCounterAtTheSizeLimit)
{
    SetupLogging({m_folder.string(), 4096});
    const std::string filler(200, 'x');
    for (int i = 0; i < 40; ++i) {
        KEL_LOG(info) << "record " << i << " " << filler;
    }
    FlushLog();
    const auto files = LogFiles(m_folder);
    ASSERT_GE(files.size(), 2u);
    EXPECT_NE(files[0].filename().string().find("_000.log"), std::string::npos);
    EXPECT_NE(files[1].filename().string().find("_001.log"), std::string::npos);
    for (const auto& file : files) {
        EXPECT_LE(fs::file_size(file), 4096u + 400u) << file;
    }
    EXPECT_NE(ReadFile(files[0]).find("record 0 "), std::string::npos);
    EXPECT_NE(ReadFile(files.back()).find("record 39 "), std::string::npos);
}

TEST_F(LogFileTest, FolderThatCannotBeCreatedFailsWithTheFileSystemError)
{
    fs::create_directories(m_root);
    std::ofstream(m_root.string() + "/plain-file") << "x";
    try {
        SetupLogging({(m_root / "plain-file" / "Work").string(), DefaultLogRotationSize});
        FAIL() << "expected a file-system error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("create_directories"), std::string::npos) << error.what();
    }
}

// Once the log is running, a file that cannot be opened any more must not
// make log statements throw into the commands that make them.
TEST_F(LogFileTest, LogFileThatCannotBeReopenedDoesNotFailTheCaller)
{
    SetupLogging({m_folder.string(), 512});
    KEL_LOG(info) << "first record";
    FlushLog();
    fs::remove_all(m_root);
    std::ofstream(m_root.string()) << "a file where the folder was";
    const std::string filler(200, 'x');
    EXPECT_NO_THROW({
        for (int i = 0; i < 20; ++i) {
            KEL_LOG(info) << "record " << i << " " << filler;
        }
        FlushLog();
    });
}

// Someone who can write into a shared Work folder plants links under the
// names the next files will take: the log must go to a file of its own and
// leave the links' target as it was.
TEST_F(LogFileTest, PlantedLinksUnderTheNextNamesAreNeverFollowed)
{
    fs::create_directories(m_folder);
    const fs::path target = m_root / "victim";
    std::ofstream(target.string()) << "precious\n";
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    char pid[16];
    std::snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(getpid()));
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second < now + 5; ++second) {
        std::tm local{};
        localtime_r(&second, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
        fs::create_symlink(target, m_folder / ("VqlKelCli_" + std::string(stamp) + "_" + pid + "_000.log"));
    }

    SetupLogging({m_folder.string(), DefaultLogRotationSize});
    KEL_LOG(info) << "a record for the log alone";
    FlushLog();

    EXPECT_EQ(ReadFile(target), "precious\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    const std::string written = GetCurrentLogFileName();
    ASSERT_EQ(lstat(written.c_str(), &info), 0) << written;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << written;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(written.find("_001.log"), std::string::npos) << written;
    EXPECT_NE(ReadFile(written).find("a record for the log alone"), std::string::npos);
}

TEST_F(LogFileTest, WorkFolderOthersCanWriteWithoutTheStickyBitGetsNoLogFile)
{
    struct Case {
        mode_t mode;
        bool logged;
    };
    // A group's write bit is refused for a group of others, which root can
    // give the folder; another user's own group may be one of the user alone.
    const bool groupOfOthers = ::geteuid() == 0 || !Orvalin::IsPrivateGroupOf(::geteuid(), ::getegid());
    for (const Case& c : {Case{0777, false}, Case{0730, !groupOfOthers}, Case{01777, true}, Case{0700, true}}) {
        fs::create_directories(m_folder);
        ASSERT_EQ(::chmod(m_folder.c_str(), c.mode), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(m_folder.c_str(), 0, c.mode == 0730 ? 65534 : 0), 0);
        }
        testing::internal::CaptureStderr();
        SetupLogging({m_folder.string(), DefaultLogRotationSize});
        KEL_LOG(info) << "a record";
        FlushLog();
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!LogFiles(m_folder).empty(), c.logged) << std::oct << c.mode;
        EXPECT_EQ(GetCurrentLogFileName().empty(), !c.logged) << std::oct << c.mode;
        if (c.logged) {
            EXPECT_EQ(error, "") << std::oct << c.mode;
        } else {
            EXPECT_EQ(error, Orvalin::Testing::OthersCanWriteText(true, std::filesystem::path(m_folder.string())) +
                                 "; no log file is written.\n");
        }
        RemoveLogSinks();
        fs::remove_all(m_folder);
    }
}

// A log file read on a terminal shows the control characters of a record as
// escapes: an ESC, BEL or C1 control of a row's text or of a command-line
// value never reaches the file as its byte, and a command-line value's line
// break, tab or carriage return does not start a record of its own.
TEST_F(LogFileTest, ControlCharactersOfRecordsAndOfCommandLineValuesAreEscapes)
{
    SetupLogging({m_folder.string(), DefaultLogRotationSize});
    KEL_LOG(info) << "Command line "
                  << JoinArgumentsForLog({L"object", L"show", L"--name",
                                          L"x\x1b]0;owned\x07 \x9b"
                                          L"2J",
                                          L"y\r\n[forged]\tz"});
    KEL_LOG(info) << "A row's text: " << ToLogText(L"a\x1b[2Jb\x7f");
    FlushLog();

    const auto files = LogFiles(m_folder);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadFile(files[0]);
    std::istringstream lines(text);
    std::vector<std::string> records;
    for (std::string line; std::getline(lines, line);)
        records.push_back(line);
    ASSERT_EQ(records.size(), 2u) << text;
    for (const unsigned char byte : text)
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << static_cast<int>(byte);
    EXPECT_NE(text.find("Command line [object, show, --name, x\\u001B]0;owned\\u0007 \\u009B2J, "
                        "y\\u000D\\u000A[forged]\\u0009z]\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("A row's text: a\\u001B[2Jb\\u007F\n"), std::string::npos) << text;
}

TEST(LogText, DescribeLogLevel)
{
    EXPECT_EQ(DescribeLogLevel(9, false), L"log level is currently 9, which is 'trace' logging");
    EXPECT_EQ(DescribeLogLevel(0, true), L"log level was changed to 0, which is 'fatal' logging");
    EXPECT_EQ(DescribeLogLevel(2, false), L"log level is currently 2, which is 'warning' logging");
    EXPECT_EQ(DescribeLogLevel(4, false), L"log level is currently 4, which is 'debug' logging");
}

TEST(LogText, JoinArgumentsForLogRedactsPasswords)
{
    struct Case {
        std::vector<std::wstring> arguments;
        std::string joined;
    };
    const std::vector<Case> cases = {
        {{}, "[]"},
        {{L"a", L"b"}, "[a, b]"},
        {{L"connection", L"list-all", L"--meta-dsn", L"Sales", L"--meta-password", L"s3cret"},
         "[connection, list-all, --meta-dsn, Sales, --meta-password, ********]"},
        {{L"--meta-password=s3cret", L"--target-PASSWORD", L"-x"},
         "[--meta-password=********, --target-PASSWORD, ********]"},
        {{L"--meta-pass", L"s3cret", L"--meta-path", L"/tmp"}, "[--meta-pass, ********, --meta-path, /tmp]"},
        {{L"--meta-password"}, "[--meta-password]"},
        // The option library takes any unambiguous beginning of a long name,
        // so a beginning of a password option's name hides its value too.
        {{L"odbc", L"validate-dsn", L"--pa", L"s3cret", L"--dsn", L"Sales"},
         "[odbc, validate-dsn, --pa, ********, --dsn, Sales]"},
        {{L"--p=s3cret", L"--meta-pa", L"s3cret", L"--META-P=s3cret"},
         "[--p=********, --meta-pa, ********, --META-P=********]"},
        {{L"--login-pass", L"s3cret", L"--sched-meta-pa=s3cret"}, "[--login-pass, ********, --sched-meta-pa=********]"},
        {{L"--meta-d", L"Sales", L"--meta-user", L"bob", L"-p", L"WIN"},
         "[--meta-d, Sales, --meta-user, bob, -p, WIN]"},
        {{L"password", L"plain-word"}, "[password, plain-word]"},
        // The secrets of a connection, whole and abbreviated.
        {{L"--extract-pwd", L"a", L"--JDBC-PWD=b", L"--admin-pw", L"c", L"--td-wallet-string", L"d"},
         "[--extract-pwd, ********, --JDBC-PWD=********, --admin-pw, ********, --td-wallet-string, ********]"},
        {{L"--td-wallet-user-id", L"u", L"--prefix", L"WIN", L"--ssis-sql-pdw", L"x"},
         "[--td-wallet-user-id, u, --prefix, WIN, --ssis-sql-pdw, x]"},
        // An option no command has whose name holds a password's word
        // mistyped or run on: its value is the secret it was meant to be,
        // as the option error on the output takes it.
        {{L"--extract-pwdX=SECRET1", L"--meta-passwrd", L"v", L"--admin-pwdd", L"v", L"--jdbc-pwd2=v"},
         "[--extract-pwdX=********, --meta-passwrd, ********, --admin-pwdd, ********, --jdbc-pwd2=********]"},
        {{L"--Pasword", L"v", L"-meta-passowrd", L"v", L"--meta-passwordX=v"},
         "[--Pasword, ********, -meta-passowrd, ********, --meta-passwordX=********]"},
        {{L"--passport", L"p", L"--pass-key", L"k", L"--pw", L"w"}, "[--passport, p, --pass-key, k, --pw, w]"},
        // The word after the option is an option: the library refuses the
        // line for the missing value, and the secret meant for it may be any
        // word after it. So may one after an "=" with nothing behind it.
        {{L"--meta-password", L"-l", L"5", L"SECRET"}, "[--meta-password, ********, ********, ********]"},
        {{L"--meta-d", L"D", L"--extract-pw", L"--name", L"C", L"SECRET"},
         "[--meta-d, D, --extract-pw, ********, ********, ********]"},
        {{L"--jdbc-pwd=", L"SECRET", L"-l", L"5"}, "[--jdbc-pwd=********, ********, ********, ********]"},
        {{L"--meta-password", L"s3cret", L"-l", L"5", L"--meta-password", L"-"},
         "[--meta-password, ********, -l, 5, --meta-password, ********]"},
        {{L"\u00e9"}, "[\xc3\xa9]"},
        {{L"--meta-password", L"p\u00e4ss w\u00f6rd", L"--meta-password=\u00e9t\u00e9"},
         "[--meta-password, ********, --meta-password=********]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinArgumentsForLog(c.arguments), c.joined);
        // The same values overwritten in argument memory laid out as the
        // system lays out a program's: each word ended by a NUL, one after
        // the other. Each is replaced whole by as many "x" as it has bytes,
        // and nothing else changes.
        std::string memory;
        std::vector<std::size_t> starts;
        for (const std::wstring& argument : c.arguments) {
            starts.push_back(memory.size());
            memory += Orvalin::Utf16ToUtf8(argument) + '\0';
        }
        std::vector<char*> words;
        for (const std::size_t start : starts)
            words.push_back(memory.data() + start);
        const std::size_t size = memory.size();
        HidePasswordArguments(words.data(), c.arguments);
        ASSERT_EQ(memory.size(), size);
        const std::vector<std::wstring> redacted = RedactPasswordArguments(c.arguments);
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            const std::string original = Orvalin::Utf16ToUtf8(c.arguments[i]);
            std::string kept = original;
            if (redacted[i] != c.arguments[i]) {
                kept = Orvalin::Utf16ToUtf8(redacted[i].substr(0, redacted[i].size() - std::wcslen(RedactedValue)));
                kept += std::string(original.size() - kept.size(), 'x');
            }
            EXPECT_EQ(std::string(words[i]), kept) << c.joined;
        }
    }
}

// An ambiguous word keeps its value out of the error's text when one of its
// candidates holds a secret, whether or not the log knows that option.
TEST(LogText, AmbiguousWordsWithASecretCandidateHideTheirValues)
{
    const std::vector<std::wstring> arguments{L"--fo=s3cret", L"--ba=plain"};
    const std::string text = "option '--fo=s3cret' is ambiguous; option '--ba=plain' is ambiguous";
    EXPECT_EQ(RedactPasswordsInOptionError(text, arguments, {"foo-password", "foo-user"}),
              "option '--fo=********' is ambiguous; option '--ba=plain' is ambiguous");
    EXPECT_EQ(RedactPasswordsInOptionError(text, arguments, {"--foo-pwd", "--foo-pwd-sec-mode"}),
              "option '--fo=********' is ambiguous; option '--ba=plain' is ambiguous");
    EXPECT_EQ(RedactPasswordsInOptionError(text, arguments, {"foo-user", "foo-mode"}), text);
    // The connection secrets, which no table of shared options holds.
    EXPECT_EQ(JoinArgumentsForLog({L"--ext=a", L"--adm", L"b", L"--jdbc=c", L"--td", L"d", L"--con-type", L"odbc"}),
              "[--ext=********, --adm, ********, --jdbc=********, --td, ********, --con-type, odbc]");
}

TEST(LogText, RedactPasswordsInLine)
{
    struct Case {
        std::wstring line;
        std::wstring redacted;
    };
    const std::vector<Case> cases = {
        {L"connect --meta-dsn Sales --meta-password s3cret --meta-user-name bob",
         L"connect --meta-dsn Sales --meta-password ******** --meta-user-name bob"},
        {L"connect --meta-password \"two words\" -e true", L"connect --meta-password ******** -e true"},
        {L"  connect   --meta-password=\"a b\"  ", L"  connect   --meta-password=********  "},
        {L"connection list-all", L"connection list-all"},
        {L"connect --meta-password", L"connect --meta-password"},
        {L"connect --meta-pa \"a b\" --meta-dsn Sales", L"connect --meta-pa ******** --meta-dsn Sales"},
        {L"connect --meta-passwrd \"a b\" --admin-pwdd=c --meta-dsn Sales",
         L"connect --meta-passwrd ******** --admin-pwdd=******** --meta-dsn Sales"},
        {L"connect --meta-password -l 5 \"a b\"", L"connect --meta-password ******** ******** ********"},
        {L"connect --meta-pwd= \"a b\" -e", L"connect --meta-pwd=******** ******** ********"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedactPasswordsInLine(c.line), c.redacted);
    }
}
