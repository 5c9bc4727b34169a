// Scheduler configuration files, byte for byte, in the test's own data
// folder.
#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <boost/program_options/variables_map.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"
#include "KelCli/Commands/Scheduler/SchedulerConfiguration.h"
#include "KelCli/Install/InstallPaths.h"

namespace Orvalin::KelCli {
namespace {

namespace fs = std::filesystem;
namespace po = boost::program_options;

using Orvalin::Testing::ReadBytes;

using Testing::WriteBytes;

using Testing::ErrorOf;

// The password line as the file holds it.
std::string PasswordLine(const std::wstring& password)
{
    std::string line = "Password=";
    for (wchar_t c : ScrambleIniPassword(password))
        line += static_cast<char>(static_cast<unsigned char>(c));
    return line + "\n";
}

std::string Utf8(const std::wstring& text)
{
    return Utf16ToUtf8(text);
}

class SchedulerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(GetInstallPaths().schedulerFolder);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path File(const std::string& name) const { return m_folder / ("VqlSched_" + name + ".ini"); }
    std::string Quoted(const std::string& name) const { return "\"" + File(name).string() + "\""; }

    // A file of the given lines under [Service] and [Odbc].
    void WriteFile(const std::string& name, const std::string& service, const std::string& odbc,
                   const std::string& tail = "")
    {
        fs::create_directories(m_folder);
        WriteBytes(File(name), "[Service]\r\n" + service + "\r\n[Odbc]\r\n" + odbc + tail);
    }

    static SchedulerConfiguration Full()
    {
        SchedulerConfiguration r;
        r.HostName = L"db-host";
        r.IpService = L"svc";
        r.SchedulerName = L"WIN0042";
        r.WorkDirectory = L"/srv/work";
        r.ServiceName = L"Nightly";
        r.LoginMode = 1;
        r.LoginName = L"batch";
        r.DisplayName = L"Nightly Loads \u00e9";
        r.LogFile = L"/srv/log/nightly.log";
        r.TnsService = L"TNS1";
        r.MetaDatabase = L"meta";
        r.Version = L"8006000";
        r.OdbcDsn = L"KelDsn";
        r.DsnArchitecture = Architecture::Bits64;
        r.User = L"kel";
        r.InsSchema = L"ins";
        r.ApiMode = 2;
        r.LogLevel = -3;
        r.LogGenerations = 4;
        r.MaxJobs = 12;
        r.RefreshInterval = 45;
        r.CleanHour = 0;
        return r;
    }

    static std::string FullServiceLines()
    {
        return "Name=Nightly\r\nService Login=batch\r\nDisplay=Nightly Loads \xc3\xa9\r\n"
               "Logfile=/srv/log/nightly.log\r\nWork Directory=/srv/work\r\nScheduler Name=WIN0042\r\n"
               "Local User=\r\nLocal Pass=\r\nLog Level=-3\r\nLog Generations=4\r\nMax Jobs=12\r\n"
               "Refresh Interval=45\r\nClean Hour=0\r\nHostname=db-host\r\nIP Service=svc\r\nTns Service=TNS1\r\n"
               "Meta Database=meta\r\nLoad Type=OracleOCI64\r\nVersion=8006000\r\n";
    }

    fs::path m_folder;
};

TEST_F(SchedulerFiles, ARecordWithOnlyItsNameIsWrittenWithEveryDefaultInTheMissingFolder)
{
    ASSERT_FALSE(fs::exists(m_folder));
    SchedulerConfiguration record;
    record.ServiceName = L"Nightly";
    SchedulerConfiguration::Write(record, L"");
    const std::string expected =
        "[Service]\r\nName=Nightly\r\nService Login=\r\nDisplay=Orvalin Nightly\r\nLogfile=" +
        Utf8(GetInstallPaths().schedulerFolder) +
        "/VqlSched_Nightly.log\r\nWork Directory=" + Utf8(GetInstallPaths().workFolder) +
        "\r\nScheduler Name=\r\nLocal User=\r\nLocal Pass=\r\nLog Level=2\r\nLog Generations=7\r\nMax Jobs=9\r\n"
        "Refresh Interval=30\r\nClean Hour=19\r\nHostname=localhost\r\nIP Service=no_service\r\nTns Service=\r\n"
        "Meta Database=\r\nLoad Type=ODBC\r\nVersion=\r\n\r\n[Odbc]\r\nODBC=\r\nUser=\r\nIns Schema=\r\n"
        "DSN Architecture=\r\nPassword=\r\n";
    EXPECT_EQ(ReadBytes(File("Nightly")), expected);
    EXPECT_TRUE(SchedulerConfiguration::Exists(L"Nightly", L""));

    // No version: the password line is not looked at.
    const SchedulerConfiguration back = SchedulerConfiguration::Read(L"Nightly", L"");
    EXPECT_EQ(back.ServiceName, L"Nightly");
    EXPECT_EQ(back.LoginMode, 1);
    EXPECT_EQ(back.LoginName, L"");
    EXPECT_EQ(back.Version, L"");
    EXPECT_EQ(back.MaxJobs, 9);
    EXPECT_EQ(back.ApiMode, 0);
    EXPECT_FALSE(back.DsnArchitecture.has_value());
    EXPECT_FALSE(back.Password.has_value());
}

// Without a password, with an empty one and with a real one; the first is
// the file every scheduler added without a password has, and must read back.
TEST_F(SchedulerFiles, ThePasswordLineIsWrittenAndReadBackByteExact)
{
    const struct {
        const char* what;
        std::optional<std::wstring> password;
    } cases[] = {
        {"no password", std::nullopt},
        {"empty password", L""},
        {"real password", L"S3cret p\u00e4ss"},
    };
    for (const auto& c : cases) {
        SchedulerConfiguration record = Full();
        record.Password = c.password;
        SchedulerConfiguration::Write(record, L"");
        const std::string odbc = "ODBC=KelDsn\r\nUser=kel\r\nIns Schema=ins\r\nDSN Architecture=64\r\n";
        const std::string expected = "[Service]\r\n" + FullServiceLines() + "\r\n[Odbc]\r\n" + odbc +
                                     (c.password ? PasswordLine(*c.password) : "Password=\r\n");
        EXPECT_EQ(ReadBytes(File("Nightly")), expected) << c.what;

        const SchedulerConfiguration back = SchedulerConfiguration::Read(L"Nightly", L"");
        EXPECT_EQ(back.Password, c.password) << c.what;
        EXPECT_EQ(back.HostName, record.HostName);
        EXPECT_EQ(back.IpService, record.IpService);
        EXPECT_EQ(back.SchedulerName, record.SchedulerName);
        EXPECT_EQ(back.WorkDirectory, record.WorkDirectory);
        EXPECT_EQ(back.LoginMode, record.LoginMode);
        EXPECT_EQ(back.LoginName, record.LoginName);
        EXPECT_EQ(back.DisplayName, record.DisplayName);
        EXPECT_EQ(back.LogFile, record.LogFile);
        EXPECT_EQ(back.TnsService, record.TnsService);
        EXPECT_EQ(back.MetaDatabase, record.MetaDatabase);
        EXPECT_EQ(back.OdbcDsn, record.OdbcDsn);
        EXPECT_EQ(back.DsnArchitecture, record.DsnArchitecture);
        EXPECT_EQ(back.User, record.User);
        EXPECT_EQ(back.InsSchema, record.InsSchema);
        EXPECT_EQ(back.ApiMode, record.ApiMode);
        EXPECT_EQ(back.LogLevel, record.LogLevel);
        EXPECT_EQ(back.LogGenerations, record.LogGenerations);
        EXPECT_EQ(back.MaxJobs, record.MaxJobs);
        EXPECT_EQ(back.RefreshInterval, record.RefreshInterval);
        EXPECT_EQ(back.CleanHour, record.CleanHour);
    }
}

// The scrambled bytes can hold a line feed; the rest of the line is then no
// INI line of its own, and the file still reads.
TEST_F(SchedulerFiles, APasswordWhoseScrambledFormHoldsALineFeedReadsBack)
{
    std::wstring password;
    for (int n = 0; n < 5000 && password.empty(); ++n) {
        const std::wstring candidate = L"pw" + std::to_wstring(n) + L"\u00fc";
        const std::wstring scrambled = ScrambleIniPassword(candidate);
        if (scrambled.find(L'\n') != std::wstring::npos)
            password = candidate;
    }
    ASSERT_FALSE(password.empty()) << "no password scrambles to a line feed";
    SchedulerConfiguration record = Full();
    record.Password = password;
    SchedulerConfiguration::Write(record, L"");
    EXPECT_EQ(SchedulerConfiguration::Read(L"Nightly", L"").Password, password);
}

TEST_F(SchedulerFiles, OnlyVersionsAbove4001000ReadThePasswordLine)
{
    const struct {
        const char* version;
        bool read;
    } cases[] = {
        {"Version=4001000\r\n", false},   {"Version=4001001\r\n", true},  {"Version=8006000\r\n", true},
        {"Version= +8006000x\r\n", true}, {"Version=8.6.0.0\r\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        WriteFile("Old", std::string("Name=Old\r\n") + c.version, "ODBC=dsn\r\n", PasswordLine(L"pw"));
        const SchedulerConfiguration back = SchedulerConfiguration::Read(L"Old", L"");
        EXPECT_EQ(back.Password.has_value(), c.read) << c.version;
        if (c.read) {
            EXPECT_EQ(*back.Password, L"pw");
        }
        EXPECT_EQ(back.OdbcDsn, L"dsn");
    }
    // Without an Odbc section the line is not looked for either.
    fs::create_directories(m_folder);
    WriteBytes(File("NoOdbc"), "[Service]\r\nVersion=8006000\r\n");
    EXPECT_FALSE(SchedulerConfiguration::Read(L"NoOdbc", L"").Password.has_value());
}

// A value that holds the text of the key is no password line.
TEST_F(SchedulerFiles, ThePasswordLineIsTheLineThatBeginsWithTheKey)
{
    WriteFile("Tricky", "Name=Tricky\r\nWork Directory=/data/Password=x\r\nVersion=8006000\r\n", "ODBC=dsn\r\n",
              PasswordLine(L"real"));
    EXPECT_EQ(SchedulerConfiguration::Read(L"Tricky", L"").Password, L"real");
}

TEST_F(SchedulerFiles, ValuesAreReadInAnyCaseWithTheirOddForms)
{
    fs::create_directories(m_folder);
    WriteBytes(File("Odd"),
               "[SERVICE]\r\nname=Odd\r\nSERVICE LOGIN=system account\r\nload type=Direct Path load\r\n"
               "hostname=h\r\nMax Jobs=  -12abc\r\n\r\n[odbc]\r\ndsn architecture=32\r\n");
    SchedulerConfiguration back = SchedulerConfiguration::Read(L"Odd", L"");
    EXPECT_EQ(back.ServiceName, L"Odd");
    EXPECT_EQ(back.LoginMode, 0);
    EXPECT_FALSE(back.LoginName.has_value());
    EXPECT_EQ(back.ApiMode, 1);
    EXPECT_EQ(back.HostName, L"h");
    EXPECT_EQ(back.MaxJobs, -12);
    EXPECT_EQ(back.DsnArchitecture, Architecture::Bits32);
    EXPECT_FALSE(back.IpService.has_value());
    SchedulerConfiguration::Write(back, L"");
    const std::string written = ReadBytes(File("Odd"));
    EXPECT_NE(written.find("\r\nService Login=System Account\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nLoad Type=OracleOCI\r\n"), std::string::npos);

    WriteFile("Unknown", "Service Login=\r\nLoad Type=Bulk\r\nDSN Architecture=16\r\n", "DSN Architecture=16\r\n");
    back = SchedulerConfiguration::Read(L"Unknown", L"");
    EXPECT_EQ(back.LoginMode, 1);
    EXPECT_EQ(back.LoginName, L"");
    EXPECT_FALSE(back.ApiMode.has_value());
    EXPECT_FALSE(back.DsnArchitecture.has_value());
    back.ServiceName = L"Unknown";
    SchedulerConfiguration::Write(back, L"");
    EXPECT_NE(ReadBytes(File("Unknown")).find("\r\nLoad Type=ODBC\r\n"), std::string::npos);
}

TEST_F(SchedulerFiles, ReadFailuresNameTheFile)
{
    fs::create_directories(m_folder);
    fs::create_directories(File("Folder"));
    WriteBytes(File("Empty"), "");
    WriteBytes(File("NoSection"), "Name=x\r\n");
    WriteFile("BadNumber", "Max Jobs=many\r\n", "");
    WriteFile("Huge", "Clean Hour=2147483648\r\n", "");
    WriteFile("NoLine", "Version=8006000\r\n", "ODBC=dsn\r\n");
    WriteFile("Cut", "Version=8006000\r\n", "ODBC=dsn\r\n",
              "Password=\x08"
              "abc");
    WriteFile("Large", "Version=8006000\r\nDisplay=" + std::string(8000, 'x') + "\r\n", "", PasswordLine(L"pw"));
    // The scrambled password's bytes before it are no text; the display name
    // after them is.
    WriteFile("Latin1", "Version=8006000\r\n", "ODBC=dsn\r\n", PasswordLine(L"pw") + "Display=Caf\xe9\r\n");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"Absent", "No configuration file exists for scheduler \"Absent\".\nPath is " + Quoted("Absent")},
        {"Folder", "The file system item " + Quoted("Folder") + " is not a regular file"},
        {"Empty", "The config file " + Quoted("Empty") + " is zero length"},
        {"NoSection", "The config file " + Quoted("NoSection") + " contains no valid data"},
        {"BadNumber", "invalid stol argument"},
        {"Huge", "stol argument out of range"},
        {"NoLine", "Unable to read the ODBC password from the file " + Quoted("NoLine")},
        {"Cut", "Unable to read the ODBC password from the file " + Quoted("Cut")},
        {"Large", "Unable to read the ODBC password from the file " + Quoted("Large")},
        {"Latin1", "Line 7 of the file " + Quoted("Latin1") + " is not valid UTF-8 (byte offset " +
                       std::to_string(ReadBytes(File("Latin1")).find('\xe9')) + ")."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Read(Utf8ToUtf16(c.name), L""); }), c.text) << c.name;
}

TEST_F(SchedulerFiles, WriteFailuresAndTheNamesThatCannotNameAFile)
{
    SchedulerConfiguration record;
    EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Write(record, L""); }), "No service name has been set");
    fs::create_directories(File("Folder"));
    record.ServiceName = L"Folder";
    EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Write(record, L""); }),
              "The file system item " + Quoted("Folder") + " already exists and is not a regular file");
    EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Remove(L"Folder", L""); }),
              "The file system item " + Quoted("Folder") + " is not a regular file");

    record.ServiceName = L"Arch";
    record.DsnArchitecture = static_cast<Architecture>(7);
    EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Write(record, L""); }), "Invalid architecture enum");
    EXPECT_FALSE(fs::exists(File("Arch")));

    // A password too long for the scrambled form would be written in clear.
    record.DsnArchitecture.reset();
    record.ServiceName = L"Long";
    record.Password = std::wstring(260, L'k');
    EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Write(record, L""); }),
              "Unable to write the ODBC password to the file " + File("Long").string());
    EXPECT_EQ(ReadBytes(File("Long")).find("kkkk"), std::string::npos);

    for (const std::wstring name : {L"../escape", L"a/b", L"tab\there"}) {
        record.ServiceName = name;
        const std::string text = "The service name \"" + Utf8(name) + "\" cannot name a configuration file";
        EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Write(record, L""); }), text);
        EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Read(name, L""); }), text);
        EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Exists(name, L""); }), text);
        EXPECT_EQ(ErrorOf([&] { SchedulerConfiguration::Remove(name, L""); }), text);
    }
    EXPECT_FALSE(fs::exists(m_folder / "VqlSched_..") || fs::exists(m_folder.parent_path() / "escape.ini"));
}

TEST_F(SchedulerFiles, WriteReplacesTheWholeFileAndRemoveDeletesIt)
{
    WriteFile("Nightly", "Name=Nightly\r\nExtra=kept?\r\n", "ODBC=old\r\n", "[More]\r\nX=1\r\n");
    SchedulerConfiguration record;
    record.ServiceName = L"Nightly";
    SchedulerConfiguration::Write(record, L"");
    const std::string written = ReadBytes(File("Nightly"));
    EXPECT_EQ(written.find("Extra"), std::string::npos);
    EXPECT_EQ(written.find("[More]"), std::string::npos);
    EXPECT_EQ(written.find("old"), std::string::npos);

    EXPECT_TRUE(SchedulerConfiguration::Remove(L"Nightly", L""));
    EXPECT_FALSE(fs::exists(File("Nightly")));
    EXPECT_FALSE(SchedulerConfiguration::Remove(L"Nightly", L""));
    EXPECT_FALSE(SchedulerConfiguration::Exists(L"Nightly", L""));

    // Another folder, named by the caller.
    const fs::path other = m_folder.parent_path() / "OtherSchedulers";
    SchedulerConfiguration::Write(record, other.wstring());
    EXPECT_TRUE(fs::is_regular_file(other / "VqlSched_Nightly.ini"));
    EXPECT_TRUE(SchedulerConfiguration::Exists(L"Nightly", other.wstring()));
    EXPECT_FALSE(SchedulerConfiguration::Exists(L"Nightly", L""));
    // The log file stays in the Scheduler folder whatever folder the file is in.
    EXPECT_NE(ReadBytes(other / "VqlSched_Nightly.ini")
                  .find("Logfile=" + Utf8(GetInstallPaths().schedulerFolder) + "/VqlSched_Nightly.log\r\n"),
              std::string::npos);
    fs::remove_all(other);
}

// Service names are matched without regard to case; so is the one file of a
// service: it holds the scrambled password, and a delete by another case
// must not leave it behind.
TEST_F(SchedulerFiles, AServiceHasOneFileWhateverTheCaseItIsNamedIn)
{
    SchedulerConfiguration record;
    record.ServiceName = L"Beta";
    record.OdbcDsn = L"first";
    SchedulerConfiguration::Write(record, L"");
    EXPECT_TRUE(SchedulerConfiguration::Exists(L"BETA", L""));
    EXPECT_EQ(SchedulerConfiguration::Read(L"beta", L"").OdbcDsn, std::optional<std::wstring>(L"first"));

    record.ServiceName = L"beta";
    record.OdbcDsn = L"second";
    SchedulerConfiguration::Write(record, L"");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
    EXPECT_EQ(SchedulerConfiguration::Read(L"Beta", L"").OdbcDsn, std::optional<std::wstring>(L"second"));

    // Two files of one service, left by a program that matched names by
    // case: a delete takes both.
    WriteFile("BETA", "Name=BETA\r\n", "ODBC=third\r\n");
    EXPECT_TRUE(SchedulerConfiguration::Remove(L"bEtA", L""));
    EXPECT_TRUE(fs::is_empty(m_folder));
    EXPECT_FALSE(SchedulerConfiguration::Exists(L"Beta", L""));
}

TEST(SchedulerNames, DisplayNamesBeginWithTheCompanyNameOnce)
{
    EXPECT_EQ(SchedulerConfiguration::DefaultDisplayName(L"Nightly"), L"Orvalin Nightly");
    EXPECT_EQ(SchedulerConfiguration::DefaultDisplayName(L"Orvalin Nightly"), L"Orvalin Nightly");
    EXPECT_EQ(SchedulerConfiguration::DefaultDisplayName(L"OrvalinX"), L"OrvalinX");
    EXPECT_EQ(SchedulerConfiguration::DefaultDisplayName(L"orvalin x"), L"Orvalin orvalin x");
    EXPECT_TRUE(StartsWithCompanyName(L"Orvalin"));
    EXPECT_FALSE(StartsWithCompanyName(L"ORVALIN Nightly"));
    EXPECT_EQ(SchedulerConfiguration::DefaultLogFileName(L"N"), GetInstallPaths().schedulerFolder + L"/VqlSched_N.log");
}

TEST(SchedulerApiModes, TextsBothWays)
{
    EXPECT_EQ(ApiModeToText(0), L"ODBC");
    EXPECT_EQ(ApiModeToText(1), L"OracleOCI");
    EXPECT_EQ(ApiModeToText(2), L"OracleOCI64");
    EXPECT_FALSE(ApiModeToText(3).has_value());
    const struct {
        const char* text;
        std::optional<int32_t> mode;
    } cases[] = {
        {"odbc", 0},
        {"OracleOCI", 1},
        {"Direct Path Load - 32 bit (to be deprecated)", 1},
        {"Direct Path LOAD", 1},
        {"oracleoci64", 2},
        {"Direct Path Load - 64 bit", 2},
        {"OCI", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseApiModeText(c.text), c.mode) << c.text;
}

TEST(SchedulerOptions, GivenOptionsAndDefaultsMakeTheRecordAndOnlyEightFieldsKeepStoredValues)
{
    SchedulerArguments arguments;
    po::variables_map none;
    SchedulerConfiguration fromNothing = SchedulerConfiguration::FromOptions(arguments, none);
    EXPECT_EQ(fromNothing.HostName, L"localhost");
    EXPECT_EQ(fromNothing.IpService, L"no_service");
    EXPECT_EQ(fromNothing.SchedulerName, L"WIN0001");
    EXPECT_EQ(fromNothing.WorkDirectory, GetInstallPaths().workFolder);
    EXPECT_FALSE(fromNothing.ServiceName.has_value());
    EXPECT_EQ(fromNothing.LoginMode, 0);
    EXPECT_EQ(fromNothing.DisplayName, L"Orvalin ");
    EXPECT_EQ(fromNothing.LogFile, SchedulerConfiguration::DefaultLogFileName(L""));
    EXPECT_EQ(fromNothing.TnsService, L"");
    EXPECT_EQ(fromNothing.Version, L"8006000");
    EXPECT_EQ(fromNothing.ApiMode, 0);
    EXPECT_EQ(fromNothing.LogLevel, 2);
    EXPECT_EQ(fromNothing.LogGenerations, 7);
    EXPECT_EQ(fromNothing.MaxJobs, 9);
    EXPECT_EQ(fromNothing.RefreshInterval, 30);
    EXPECT_EQ(fromNothing.CleanHour, 19);
    EXPECT_FALSE(fromNothing.LoginName || fromNothing.MetaDatabase || fromNothing.OdbcDsn ||
                 fromNothing.DsnArchitecture || fromNothing.User || fromNothing.Password || fromNothing.InsSchema);

    arguments.serviceName = L"Nightly";
    arguments.metaDsn = L"KelDsn";
    arguments.maxJobs = 3;
    arguments.metaDsnArchitecture = Architecture::Bits64;
    po::variables_map given;
    for (const char* name : {"service-name", "sched-meta-dsn", "max-jobs", "sched-meta-dsn-arch"})
        given.insert({name, po::variable_value(boost::any(0), false)});
    SchedulerConfiguration fromSome = SchedulerConfiguration::FromOptions(arguments, given);
    EXPECT_EQ(fromSome.ServiceName, L"Nightly");
    EXPECT_EQ(fromSome.DisplayName, L"Orvalin Nightly");
    EXPECT_EQ(fromSome.LogFile, SchedulerConfiguration::DefaultLogFileName(L"Nightly"));
    EXPECT_EQ(fromSome.TnsService, L"KelDsn");
    EXPECT_EQ(fromSome.OdbcDsn, L"KelDsn");
    EXPECT_EQ(fromSome.DsnArchitecture, Architecture::Bits64);
    EXPECT_EQ(fromSome.MaxJobs, 3);

    SchedulerConfiguration stored;
    stored.MaxJobs = 50;
    stored.LoginName = L"batch";
    stored.MetaDatabase = L"meta";
    stored.OdbcDsn = L"StoredDsn";
    stored.User = L"kel";
    stored.Password = L"pw";
    stored.InsSchema = L"ins";
    stored.LoginMode = 1;
    fromSome.FillMissingFrom(stored);
    EXPECT_EQ(fromSome.MaxJobs, 3);
    EXPECT_EQ(fromSome.LoginMode, 0);
    EXPECT_EQ(fromSome.OdbcDsn, L"KelDsn");
    EXPECT_EQ(fromSome.LoginName, L"batch");
    EXPECT_EQ(fromSome.MetaDatabase, L"meta");
    EXPECT_EQ(fromSome.User, L"kel");
    EXPECT_EQ(fromSome.Password, L"pw");
    EXPECT_EQ(fromSome.InsSchema, L"ins");
}

}  // namespace
}  // namespace Orvalin::KelCli
