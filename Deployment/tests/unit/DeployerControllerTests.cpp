// The deployment engine's controller with scripted surroundings: its errors
// and small members, the public operations, the application files and the
// loading of a file-set application.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Testing::ScriptedDeployment;

// ------------------------------------------------------------ files

enum class Encoding { Utf16WithMark, Utf16WithoutMark, Ansi };

// Ansi returns the UTF-8 bytes as they are. The other two write UTF-16 with the low byte first.
// Text is split into 16-bit units beforehand, so a character beyond the basic plane becomes two:
// U+1F600 gives D83D DE00, stored as 3D D8 00 DE.
std::string Encode(const std::string& utf8, Encoding encoding)
{
    if (encoding == Encoding::Ansi)
        return utf8;
    std::string bytes = encoding == Encoding::Utf16WithMark ? "\xFF\xFE" : "";
    for (char16_t unit : ToUtf16Units(Utf8ToUtf16(utf8))) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Lines joined with CR LF, as the product writes its application files.
std::string Lines(const std::vector<std::string>& lines)
{
    // The last line gets its line end too. An empty list gives no text, so a file written from it
    // in UTF-16 with the mark holds the two bytes of the mark and no lines.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A folder of its own in the scratch folder.
std::filesystem::path NewFolder()
{
    // The trailing slash is part of the path that is returned, and joining a file name to it adds
    // no second one. The atomic counter gives successive calls different folders.
    static std::atomic<int> counter{0};
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / ("appset" + std::to_string(++counter) + "/");
    std::filesystem::create_directories(folder);
    return folder;
}

// Replaces what was there and writes the bytes unchanged. The stream closes at the end of the
// statement, so a reader started next sees the whole file. A link at the path would be followed,
// which is why tests that need a pipe or a link remove the plain file first.
void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files of application SMPL version 1 in a folder.
struct FileSet {
    // Made when the FileSet is made, so two of them do not share files, though a copy of one
    // points to the same folder.
    std::filesystem::path folder = NewFolder();
    // Read at the time of each Write, so a test must change it before it writes the files it is
    // meant for.
    Encoding encoding = Encoding::Utf16WithMark;

    // "obj" becomes "app_obj_SMPL_1.vqt". The number and version are fixed, so the load tests pass
    // SMPL and 1 to find these files.
    std::filesystem::path Path(const std::string& kind) const { return folder / ("app_" + kind + "_SMPL_1.vqt"); }
    void Write(const std::string& kind, const std::vector<std::string>& lines) const
    {
        WriteFile(Path(kind), Encode(Lines(lines), encoding));
    }
    std::wstring Folder() const { return Utf8ToUtf16(folder.string()); }
    std::wstring WidePath(const std::string& kind) const { return Utf8ToUtf16(Path(kind).string()); }
};

std::vector<std::string> Identification(const std::string& letter = "S",
                                        const std::string& productVersion = "8006001000")
{
    return {"SMPL", "1", "8610", "Sample", "A small application", letter, "8.6.1.0", productVersion};
}

std::string ReplaceAllNarrow(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as it would then be found
    // at each position without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Turns the outcome of an action into text that a test can compare. A DeploymentError has a
// handler of its own, placed first, because it carries a code; another exception sets the code to
// -1. When nothing is thrown the code is left alone, so callers set it to 0 before the call.
std::string ErrorText(const std::function<void()>& action, int* code = nullptr)
{
    try {
        action();
    } catch (const DeploymentError& error) {
        if (code != nullptr)
            *code = error.Code();
        return error.what();
    } catch (const std::exception& error) {
        if (code != nullptr)
            *code = -1;
        return error.what();
    }
    return "(no error)";
}

// ------------------------------------------------------------ small members

TEST(DeploymentErrorTest, TheTextIsTheCodesTextAndTheDetail)
{
    // The text is built from the common heading, the text of the code and the detail, joined by
    // colons.
    const DeploymentError odbc(2, std::string("Failed to establish an ODBC connection"));
    EXPECT_STREQ(odbc.what(), "Deployment error: ODBC error: Failed to establish an ODBC connection");
    EXPECT_EQ(odbc.Code(), 2);
    // Codes without a text, here 42 and -1, leave out the middle part entirely: no empty pair of
    // colons appears between the heading and the detail.
    EXPECT_STREQ(DeploymentError(42, std::string("x")).what(), "Deployment error: x");
    EXPECT_STREQ(DeploymentError(-1, std::string("x")).what(), "Deployment error: x");
    EXPECT_STREQ(DeploymentError(10, std::wstring(L"caf\u00e9")).what(),
                 "Deployment error: Items checked out: caf\xC3\xA9");
    // Without a detail the text ends after that of the code. Other tests here build their expected
    // errors as this text, a colon and the detail.
    EXPECT_EQ(DeploymentError::CodeText(0), "Deployment error: Import completed normally");
    EXPECT_EQ(DeploymentError::CodeText(9), "Deployment error: Invalid metadata");
}

TEST(DeployerControllerTest, TheApplicationFolderEndsInASeparator)
{
    // White space at the end goes first, and then a slash is added unless the folder already ends
    // in one of the two separators: "/apps \t" becomes "/apps" and then "/apps/". A folder that is
    // blank stays empty. A slash added there would make it the root folder.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"/apps", L"/apps/"},
        {L"/apps \t", L"/apps/"},
        {L"/apps/", L"/apps/"},
        {L"C:\\apps\\", L"C:\\apps\\"},
        {L"", L""},
        {L"  ", L""},
    };
    for (const auto& [given, kept] : cases) {
        EXPECT_EQ(NormaliseApplicationDirectory(given), kept) << Utf16ToUtf8(given);
        // The controller applies the same rule to the folder it is built with, so later code can
        // append a file name directly.
        ScriptedDeployment deployment(given);
        EXPECT_EQ(deployment.controller.ApplicationDirectory(), kept);
    }
    EXPECT_EQ(ApplicationFileName(L"obj", L"7", L"2"), L"app_obj_7_2.vqt");
    // The folders in these two cases contain "app_obj_" themselves. The exchange of the kind must
    // touch the file name alone, whether the path is divided by slashes or by backslashes.
    EXPECT_EQ(SiblingApplicationFile(L"/x/app_obj_dir/app_obj_7_2.vqt", L"data"), L"/x/app_obj_dir/app_data_7_2.vqt");
    EXPECT_EQ(SiblingApplicationFile(L"C:\\app_obj_\\app_obj_7_2.vqt", L"con"), L"C:\\app_obj_\\app_con_7_2.vqt");
}

TEST(DeployerControllerTest, StatementsAreTracedByTheirFirstFiftyCharacters)
{
    ScriptedDeployment deployment;
    // A CR LF or LF CR pair counts as one line break and becomes one blank, and so does a single
    // CR or LF.
    EXPECT_EQ(DeployerController::StatementExcerpt(L"a\r\nb\n\rc\nd\re"), L"a b c d e");
    EXPECT_EQ(DeployerController::StatementExcerpt(std::wstring(60, L'x')), std::wstring(50, L'x'));

    auto result = deployment.controller.ExecuteMetaStatement(L"SELECT 1;\n");
    EXPECT_TRUE(result.Succeeded);
    // From here on the scripted access reports a failure. The controller passes it back in the
    // result and does not throw.
    deployment.access.statementResult = {false, L"no such table"};
    // Shows that the cut to 50 characters comes before the line breaks are replaced. The 48
    // letters and the CR LF fill the 50, the pair then shrinks to one blank, and zzz is gone. In
    // the other order a z would appear in the trace.
    result = deployment.controller.ExecuteMetaStatement(std::wstring(48, L'y') + L"\r\nzzz");
    EXPECT_FALSE(result.Succeeded);
    EXPECT_EQ(result.Error, L"no such table");
    EXPECT_THAT(
        deployment.log.lines,
        ElementsAre(L"About to execute SQL on the statement. SQL begins \"SELECT 1; ...\"",
                    L"Executing the SQL returned a successful ODBC error code",
                    L"About to execute SQL on the statement. SQL begins \"" + std::wstring(48, L'y') + L" ...\"",
                    L"Suffered an error executing an SQL statement: no such table"));

    deployment.model.Reset(false, 1);
    deployment.controller.ExecuteMetaStatement(L"SELECT 2");
    deployment.controller.Trace(L"not kept");
    // The two statements before left two lines each. The third was run as well, as the count of
    // statements below shows, but added no line, and neither did the direct call of Trace.
    EXPECT_EQ(deployment.log.lines.size(), 4u) << "no trace with the flag off";
    EXPECT_EQ(deployment.access.statements.size(), 3u);
}

TEST(DeployerControllerTest, MetaVersionsFormatAsMajorAndMinor)
{
    // A number below 10000 is split at the thousands: 8610 gives 8 and 610, and 8006 gives 8 and
    // 6. From 10000 on, the last three digits are dropped and the rest is split the same way:
    // 8006000 gives 8.6 and 12345 gives 0.12. Leading blanks and text after the digits are
    // ignored. Text without digits, or a number as large as 99999999999, gives 0.0.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"0.0"},       {L"abc", L"0.0"},         {L"9999", L"9.999"}, {L"10000", L"0.10"},
        {L"8006", L"8.6"},   {L"8006000", L"8.6"},     {L"12345", L"0.12"}, {L" 8610x", L"8.610"},
        {L"8610", L"8.610"}, {L"99999999999", L"0.0"}, {L"-", L"0.0"},
    };
    for (const auto& [text, formatted] : cases)
        EXPECT_EQ(FormatMetaVersionText(text), formatted) << Utf16ToUtf8(text);
}

TEST(DeployerControllerTest, OnlyDifferingVersionsAreQuestioned)
{
    ScriptedDeployment deployment;
    // Equal texts are accepted without a question to the user.
    EXPECT_TRUE(deployment.controller.ConfirmMetaVersion(L"8.6", L"8.6"));
    EXPECT_TRUE(deployment.view.versionQuestions.empty());
    // The versions are compared as text, so 8.6 and 8.60 differ although they are equal as
    // numbers. The scripted view refuses until versionAnswer is changed.
    EXPECT_FALSE(deployment.controller.ConfirmMetaVersion(L"8.6", L"8.60"));
    deployment.view.versionAnswer = YesNoResult::Yes;
    EXPECT_TRUE(deployment.controller.ConfirmMetaVersion(L"8.6", L"8.60"));
    ASSERT_EQ(deployment.view.versionQuestions.size(), 2u);
    // The repository's version is the first argument and the application's the second, while the
    // question names them the other way round.
    EXPECT_EQ(deployment.view.versionQuestions[0],
              L"This application was created from a version 8.60 meta data repository\nThis meta data repository is "
              L"version 8.6\n\nThis may result in an application import failure leaving the failed object in an "
              L"unusable state\nProceed?");
}

TEST(DeployerControllerTest, RepositoryKindsHaveTheirNames)
{
    EXPECT_STREQ(RepositoryKindName(L'D'), L"a Db2 Data Warehouse");
    EXPECT_STREQ(RepositoryKindName(L'O'), L"an Oracle Data Warehouse");
    EXPECT_STREQ(RepositoryKindName(L'S'), L"a SQL Server Data Warehouse");
    EXPECT_STREQ(RepositoryKindName(L'T'), L"a Teradata Data Warehouse");
    // The letters are matched by case, so a small s is as unknown as the zero character.
    EXPECT_STREQ(RepositoryKindName(L's'), L"an unknown type of meta-repository");
    EXPECT_STREQ(RepositoryKindName(0), L"an unknown type of meta-repository");
    EXPECT_FALSE(EffectiveUserLoginName().empty());
}

TEST(DeployerControllerTest, OnlyAConnectResultOfOneFails)
{
    ScriptedDeployment deployment;
    deployment.model.SetMetaLogin(L"dsn", L"user", L"pw", 1);
    // A result of 2 is not the one value that stands for failure, so the first call goes through.
    deployment.access.connectResult = 2;
    deployment.controller.EstablishMetaConnections();
    EXPECT_THAT(deployment.access.connections, ElementsAre(L"dsn|user|pw|1"));
    EXPECT_THAT(deployment.view.Progress(), ElementsAre(L"Establishing meta connections"));

    // The first result is still 2, so this one is enough by itself to make the next call fail.
    deployment.access.secondConnectResult = 1;
    int code = 0;
    EXPECT_EQ(ErrorText([&] { deployment.controller.EstablishMetaConnections(); }, &code),
              "Deployment error: ODBC error: Failed to establish an ODBC connection");
    EXPECT_EQ(code, 2);
}

TEST(DeployerControllerTest, InformationIsShownAndTraced)
{
    ScriptedDeployment deployment;
    deployment.controller.ReportInformation(L"dim_date", L" was altered");
    // The view gets the two texts as separate columns, whereas the trace joins them with nothing
    // between. The blank at the start of " was altered" is what separates the words there.
    EXPECT_THAT(deployment.view.information, ElementsAre(ElementsAre(L"dim_date", L" was altered")));
    EXPECT_THAT(deployment.log.lines, ElementsAre(L"dim_date was altered"));
}

TEST(DeployerControllerTest, EveryOperationNeedsTheView)
{
    ScriptedDeployment deployment;
    // Shares the model, the access and the log of the scripted deployment but is given no view. A
    // call that got past the check would therefore leave its traces where the last two checks
    // look.
    Testing::RecordingController controller(&deployment.model, &deployment.access, &deployment.log, &deployment.types,
                                            L"", nullptr, L"");
    const std::function<void()> operations[] = {
        [&] { controller.LoadXmlApplication(L"x.xml"); },
        [&] { controller.LoadFileSetApplication(L"1", L"1"); },
        [&] { controller.DeployXmlApplication({}); },
        [&] { controller.DeployFileSetApplication(L"1", L"1", {}); },
    };
    // The error has no code heading, so it is not one of the coded deployment errors. The missing
    // view is noticed before a connection is opened or an application recorded.
    for (const auto& operation : operations)
        EXPECT_EQ(ErrorText(operation), "A view has not been set yet");
    EXPECT_TRUE(deployment.access.connections.empty());
    EXPECT_TRUE(deployment.access.appRecords.empty());
}

TEST(DeployerControllerTest, DeployingChecksTheProductVersionThenRecordsTheApplication)
{
    ScriptedDeployment deployment;
    deployment.model.GetSummary().AppName = L"Sample";
    deployment.model.GetSummary().AppDescription = L"desc";
    int code = 0;
    // The highest product version that is refused; one more, set further down, is accepted.
    deployment.model.SetApplicationProductVersion(4001001001.0);
    EXPECT_EQ(ErrorText([&] { deployment.controller.DeployFileSetApplication(L"7", L"2", {}); }, &code),
              "Deployment error: Invalid import file: The deployment application is an unsupported version");
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(deployment.access.appRecords.empty());
    // No progress line was sent either, so the version is checked before the options are read.
    EXPECT_TRUE(deployment.view.events.empty());

    deployment.model.SetApplicationProductVersion(4001001002.0);
    // The files of the set that the run reads after the record.
    FileSet files;
    // These files are named for SMPL 1 while the call asks for 7 and 2. They are found because the
    // model's object file name, set below, leads to the files beside it.
    files.Write("con", {"_VQ&CONNECTION_ Source;1;2;SourceDsn;"});
    files.Write("data", {"_VQ&SQL_ select 1;"});
    deployment.model.SetObjectFileName(files.WidePath("obj"));
    // An options file the run would refuse is refused before the record.
    const auto folder = NewFolder();
    const std::wstring refusedPath = (folder / "refused.xml").wstring();
    // The root element is not closed, so the file is no well-formed XML and cannot be loaded.
    std::ofstream(folder / "refused.xml") << "<?xml version=\"1.0\"?>\n<Application_Load_Options>";
    EXPECT_EQ(
        ErrorText([&] {
            deployment.controller.DeployFileSetApplication(L"7", L"2", {DeploymentOptionsSource::XmlFile, refusedPath});
        }),
        "Unable to load the file \"" + (folder / "refused.xml").string() + "\"");
    EXPECT_TRUE(deployment.access.appRecords.empty());
    // The line about checking the application's files is missing, so the options are read before
    // the files are looked at.
    EXPECT_THAT(deployment.view.events, ElementsAre(L"progress: Loading deployment options from XML"));
    // So is a file of the set: here a data file of 8-bit text.
    WriteFile(files.Path("data"), "_VQ&SQL_ select 1;\r\n");
    EXPECT_THAT(ErrorText([&] { deployment.controller.DeployFileSetApplication(L"7", L"2", {}); }),
                HasSubstr("The application data file \"" + files.Path("data").string() +
                          "\" does not appear to be encoded as unicode."));
    EXPECT_TRUE(deployment.access.appRecords.empty());
    EXPECT_THAT(deployment.view.events, ::testing::Not(::testing::Contains(L"deployment started")));
    // Puts the data file back into UTF-16 with a mark. The events are then cleared, so that the
    // list compared at the end starts with the first successful deployment.
    files.Write("data", {"_VQ&SQL_ select 1;"});
    deployment.view.events.clear();

    std::ofstream(folder / "opts.xml") << "<?xml version=\"1.0\"?>\n<Application_Load_Options/>";
    const DeploymentOptionsSource source{DeploymentOptionsSource::XmlFile, (folder / "opts.xml").wstring()};
    deployment.controller.DeployFileSetApplication(L"7", L"2", source);
    // The limit on the version applies to an XML application too, so it gets one well above it.
    deployment.model.SetApplicationProductVersion(6008000000.0);
    deployment.controller.DeployXmlApplication({});
    // The record of an XML application has an empty number and version; its name and description
    // still come from the summary.
    EXPECT_THAT(deployment.access.appRecords, ElementsAre(L"7|2|Sample|desc", L"||Sample|desc"));
    // For both kinds the options come first, then the check of the files, and then the start. That
    // order is what let the refusals above leave no record behind.
    EXPECT_THAT(
        deployment.view.events,
        ElementsAre(L"progress: Loading deployment options from XML", L"progress: Checking the application's files",
                    L"deployment started", L"progress: Using default deployment options",
                    L"progress: Checking the application's files", L"deployment started"));
    // The sources reach the run as they were passed in, the second one being the empty source that
    // stands for the default options.
    EXPECT_THAT(deployment.controller.runs, ElementsAre(source, DeploymentOptionsSource{}));
}

TEST(DeployerControllerTest, DuplicateSourceMappingNamesGoToTheView)
{
    ScriptedDeployment deployment;
    // The controller decides nothing itself here: the result is the view's answer, a cancel
    // without a name.
    const auto answer = deployment.controller.ResolveDuplicateNames({true, L"sm"}, {false, L"s"});
    EXPECT_EQ(answer.Result, 1) << "the view's default answer cancels";
    EXPECT_FALSE(answer.Name);
}

// ------------------------------------------------------------ application files

TEST(ApplicationFileTest, LinesOfEachEncoding)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::wstring> lines;
        FileOpenMode mode;
    };
    // Has neither a mark nor CR before its line feeds, and its last line has no line end, so it
    // covers three departures from the usual form at once.
    const std::string unicodeNoMark = Encode("line one\r\nline two\nlast", Encoding::Utf16WithoutMark);
    // A line ends at a line feed, and a CR directly before that is dropped; a CR elsewhere stays
    // in the text, as in "b\rc" and in "a\r" at the end of a file. The byte E9 before a CR is not
    // valid UTF-8, so that file is read as Windows-1252. The UTF-8 mark is a literal of its own
    // because the 5 behind it would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"UTF-16 with mark",
         Encode("caf\xC3\xA9\r\n\r\n8006001000\r\n", Encoding::Utf16WithMark),
         {L"caf\u00e9", L"", L"8006001000"},
         FileOpenMode::Unicode},
        {"UTF-16 without mark", unicodeNoMark, {L"line one", L"line two", L"last"}, FileOpenMode::Unicode},
        {"UTF-16 beyond the basic plane",
         Encode("a\xF0\x9F\x98\x80z\r\n", Encoding::Utf16WithMark),
         {L"a\U0001F600z"},
         FileOpenMode::Unicode},
        {"UTF-8", "caf\xC3\xA9\r\nb\rc\n", {L"caf\u00e9", L"b\rc"}, FileOpenMode::Text},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "5;1;a\r\n",
         {L"5;1;a"},
         FileOpenMode::Text},
        {"Windows-1252", "caf\xE9\r\n", {L"caf\u00e9"}, FileOpenMode::Text},
        {"a last carriage return without a line feed stays", "a\r", {L"a\r"}, FileOpenMode::Text},
        {"empty", "", {}, FileOpenMode::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = NewFolder() / "f.vqt";
        WriteFile(path, c.bytes);
        ApplicationTextFile file;
        ASSERT_TRUE(file.Open(Utf8ToUtf16(path.string())));
        // The mode is settled by opening the file, before a line has been read.
        EXPECT_EQ(file.Mode(), c.mode);
        std::vector<std::wstring> lines;
        CString line;
        while (file.ReadString(line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        RewindFile(file);
        // An empty file has no first line to read again, so the check after the rewind is left out
        // for it.
        if (!c.lines.empty()) {
            ASSERT_TRUE(file.ReadString(line));
            EXPECT_EQ(line, c.lines.front()) << "the first line again, without the mark";
        }
    }
    ApplicationTextFile missing;
    // A file that is not there makes Open return false and does not throw. Reading from the object
    // after that gives no line and no error.
    EXPECT_FALSE(missing.Open(Utf8ToUtf16((NewFolder() / "none.vqt").string())));
    CString line;
    EXPECT_FALSE(missing.ReadString(line));
}

// Only a regular file is read: a pipe would hold the read for ever and a
// device (a link to /dev/zero) never end it. Every text that cannot be
// converted is named with its file and line; an endless file gives way to
// the cancel flag.
TEST(ApplicationFileTest, OnlyRegularFilesAndConvertibleLinesAreRead)
{
    const auto folder = NewFolder();
    // A pipe nobody writes to: opening it in the ordinary way would wait for a writer, so the
    // check of the file's kind must come before the open can block.
    ASSERT_EQ(::mkfifo((folder / "pipe.vqt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "zero.vqt");
    std::filesystem::create_directory(folder / "folder.vqt");
    for (const char* name : {"pipe.vqt", "zero.vqt", "folder.vqt"}) {
        const std::wstring path = Utf8ToUtf16((folder / name).string());
        ApplicationTextFile file;
        // The item exists, so this is an error and not the false that Open returns for a missing
        // file. ReadTextFile, called next, must refuse it in the same words.
        EXPECT_EQ(ErrorText([&] { file.Open(path); }),
                  "The file system item " + (folder / name).string() + " is not a file");
        EXPECT_EQ(ErrorText([&] { ReadTextFile(path, GetFileOpenMode(path)); }),
                  "The file system item " + (folder / name).string() + " is not a file");
    }

    // The eight bytes added are four units: c, the lone U+D800, CR and LF. They contain zero
    // bytes, so the length has to be given to the string.
    WriteFile(folder / "lone.vqt",
              Encode("a\r\nb\r\n", Encoding::Utf16WithMark) + std::string("c\x00\x00\xD8\r\x00\n\x00", 8));
    ApplicationTextFile lone;
    ASSERT_TRUE(lone.Open(Utf8ToUtf16((folder / "lone.vqt").string())));
    CString line;
    ASSERT_TRUE(lone.ReadString(line));
    ASSERT_TRUE(lone.ReadString(line));
    EXPECT_EQ(ErrorText([&] { lone.ReadString(line); }),
              "The file \"" + (folder / "lone.vqt").string() +
                  "\" holds text that is not valid UTF-16 at line 3 (a lone surrogate U+D800)");

    WriteFile(folder / "long.vqt", "SMPL\r\n" + std::string(5000, 'x') + "\r\n");
    ApplicationTextFile longLine;
    ASSERT_TRUE(longLine.Open(Utf8ToUtf16((folder / "long.vqt").string())));
    // The limit applies to the single call. The short first line passes, and the 5000 characters
    // of the second exceed the 4096 allowed.
    ASSERT_TRUE(longLine.ReadString(line, IdentificationLineLength));
    EXPECT_EQ(ErrorText([&] { longLine.ReadString(line, IdentificationLineLength); }),
              "Line 2 of the file \"" + (folder / "long.vqt").string() + "\" is longer than 4096 characters");

    // A line without end: a sparse file of zeros behind a byte-order mark.
    {
        std::ofstream endless(folder / "endless.vqt", std::ios::binary);
        endless << "\xFF\xFE";
    }
    // 64 << 20 is 67,108,864 bytes, extended without being written, so the test costs little disk
    // space. Read as UTF-16 it is one line of NUL characters with no line feed to end it.
    std::filesystem::resize_file(folder / "endless.vqt", 64 << 20);
    // Already set before the file is opened: Open still succeeds, and it is the read that notices
    // the flag. The reader keeps the address of the flag, so the flag must live at least as long.
    std::atomic<bool> cancel{true};
    ApplicationTextFile cancelled(&cancel);
    ASSERT_TRUE(cancelled.Open(Utf8ToUtf16((folder / "endless.vqt").string())));
    EXPECT_EQ(ErrorText([&] { cancelled.ReadString(line); }), "Operation has been cancelled");
}

// A read of a file may keep the bytes it reads, in memory or in a private
// temporary file: a read of those is the read of the file as it was, and no
// more of the file is read than it held when it was opened, whatever is
// written to it meanwhile (the file then refused once the read gets there).
TEST(ApplicationFileTest, TheBytesReadAreKeptAndNothingBeyondTheOpenedFile)
{
    const auto folder = NewFolder();
    const auto path = folder / "f.vqt";
    const std::wstring wide = Utf8ToUtf16(path.string());
    // The two lines make 33 characters with their line ends, which is 66 bytes, or 68 with the
    // mark. That is the size the kept bytes must have later.
    const std::string checked = Encode(Lines({"5;1;fact_sales", "6;2;dim_product"}), Encoding::Utf16WithMark);
    for (const bool inTemporaryFile : {false, true}) {
        SCOPED_TRACE(inTemporaryFile ? "in a temporary file" : "in memory");
        WriteFile(path, checked);
        ApplicationTextFile file;
        ASSERT_TRUE(file.Open(wide));
        auto kept = std::make_shared<KeptFileBytes>(wide, inTemporaryFile);
        // Set before the first line is read, so that what is kept begins at the start of the file,
        // the mark included.
        file.KeepBytesIn(kept);
        // Grown after it was opened: the read ends where the file then did,
        // and refuses it there.
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string("7\0;\0\r\0\n\0", 8);
        std::vector<std::wstring> lines;
        CString line;
        // The lines are collected outside the action, so those read before the error are still
        // there to compare.
        EXPECT_EQ(ErrorText([&] {
                      while (file.ReadString(line))
                          lines.push_back(line);
                  }),
                  "The file \"" + path.string() +
                      "\" changed while it was read: it is no longer what it was when it was opened");
        // Both lines of the file as it was opened were handed out before the refusal, and the line
        // added later was not.
        EXPECT_THAT(lines, ElementsAre(L"5;1;fact_sales", L"6;2;dim_product"));
        file.Close();
        // The eight bytes appended after the open are not among those kept.
        EXPECT_EQ(kept->Size(), checked.size());

        // The file replaced: the bytes kept are read as the file was.
        WriteFile(path, "other\r\n");
        ApplicationTextFile again;
        // The path is given for its name alone. The file there now holds 8-bit text, yet the mode
        // is Unicode and the old lines come back, so the bytes are taken from kept.
        again.Open(wide, kept);
        EXPECT_EQ(again.Mode(), FileOpenMode::Unicode);
        EXPECT_EQ(again.Path(), wide);
        lines.clear();
        while (again.ReadString(line))
            lines.push_back(line);
        EXPECT_THAT(lines, ElementsAre(L"5;1;fact_sales", L"6;2;dim_product"));
        RewindFile(again);
        std::string bytes(checked.size() + 10, '\0');
        // Read gives raw bytes, so after the rewind the mark is included, though reading by lines
        // leaves it out. The buffer is ten bytes longer than the content, so a byte too many would
        // show in the comparison.
        bytes.resize(again.Read(bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, checked);
    }
    // The temporary file has no name left in the private folder.
    for (const auto& entry : std::filesystem::directory_iterator(PrivateTemporaryFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind("kept", 0), std::string::npos) << entry.path();
}

// A read that reaches the size the file had when it was opened must find
// the file's end there, the file as it was opened: one cut short, grown or
// written over meanwhile, or a file of the kernel's whose size reads 0 while
// it holds text, is refused, never taken for the whole of itself, whether
// read by lines or as bytes. A file left alone reads to its end.
TEST(ApplicationFileTest, AFileWhoseEndIsNotWhereItsSizeSaidIsRefused)
{
    const auto folder = NewFolder();
    const std::string lines = Encode(Lines({"5;1;fact_sales", "6;2;dim_product"}), Encoding::Utf16WithMark);
    struct Case {
        const char* what;
        // Makes the file at the path, then changes it once it is open.
        std::function<void(const std::filesystem::path&)> make;
        // Runs between the open and the first read. Earlier, the reader would take the changed
        // file as the opened one; later, the read would already be over.
        std::function<void(const std::filesystem::path&)> change;
        bool refused = true;
    };
    const auto write = [&](const std::filesystem::path& path) { WriteFile(path, lines); };
    // The cut leaves 34 of the 68 bytes: the mark and the 16 units of the first line with its CR
    // LF. What remains looks like a complete file, so nothing but the size known from the open can
    // give the change away. The link into /proc is not changed after the open; its size of 0
    // already disagrees with the text it holds.
    const Case cases[] = {
        {"left alone", write, [](const std::filesystem::path&) {}, false},
        {"cut short", write,
         [&](const std::filesystem::path& path) { std::filesystem::resize_file(path, lines.size() / 2); }},
        {"grown", write,
         [&](const std::filesystem::path& path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << std::string("7\0;\0\r\0\n\0", 8);
         }},
        {"written over in place, its size the same", write,
         [&](const std::filesystem::path& path) {
             // The time of the last write is moved on by a second by hand. The overwriting may
             // come so soon after the first write that the clock of the file system shows no
             // difference, and the size is the same.
             const auto written = std::filesystem::last_write_time(path);
             // Opening for input and output keeps the content. Position 2 is just behind the mark,
             // so the first 5 becomes a 6 and the rest stays as it was.
             std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).seekp(2) << std::string("6\0", 2);
             std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
         }},
        {"a link to a file of the kernel's whose size reads 0",
         [](const std::filesystem::path& path) { std::filesystem::create_symlink("/proc/self/status", path); },
         [](const std::filesystem::path&) {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        for (const bool asBytes : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asBytes ? ", read as bytes" : ", read by lines"));
            // A new name for each round, so a file or link that an earlier round changed is not
            // met again.
            const auto path = folder / ("f" + std::to_string(++number) + ".vqt");
            c.make(path);
            ApplicationTextFile file;
            ASSERT_TRUE(file.Open(Utf8ToUtf16(path.string())));
            c.change(path);
            std::size_t read = 0;
            const std::string error = ErrorText([&] {
                CString line;
                std::string bytes(4096, '\0');
                // Both ways of reading stop at the end of the file, the bytes with a count of 0
                // and the lines with false. A refused file leaves the loop by an exception
                // instead.
                while (asBytes ? file.Read(bytes.data(), bytes.size()) > 0 : file.ReadString(line))
                    ++read;
            });
            EXPECT_EQ(error, c.refused ? "The file \"" + path.string() +
                                             "\" changed while it was read: it is no longer what it was when it "
                                             "was opened"
                                       : "(no error)");
            if (!c.refused) {
                // The 68 bytes fit into one buffer of 4096, so there is one read with bytes in it,
                // against two lines.
                EXPECT_EQ(read, asBytes ? 1u : 2u);
            }
        }
    }
}

// A source of data lines as the XML application reader gives them.
struct LineSource {
    std::vector<CString> lines;
    std::size_t next = 0;
    CString error;
    // Chooses how the source ends: with an empty line, or with the exception below, which a caller
    // has to survive.
    bool throwAtEnd = false;

    // Starts again from the front, so one source can be read more than once.
    CString GetFirstLine()
    {
        next = 0;
        return GetNextLine();
    }
    CString GetNextLine()
    {
        if (next < lines.size())
            return lines[next++];
        if (throwAtEnd)
            throw std::invalid_argument("object out of range");
        return {};
    }
    // Text in here marks the source as failed, even though its lines can still be read.
    CString& ErrorText() { return error; }
};

// LineSource shares no base class with another reader; AppendDataBlock accepts it because it has
// the methods the call needs.
TEST(DeployerControllerTest, XmlDataComesInBlocksOfAtLeast118001Characters)
{
    std::atomic<bool> cancel{false};
    CancellationCheck check(cancel);
    LineSource source;
    // Chosen around the limit of 118,001. The first line is one short of it, so "bc" is added
    // whole and gives 118,002. Then "d" and the long line give 118,002 again, and "f" is left for
    // a block of its own.
    source.lines = {std::wstring(118'000, L'a'), L"bc", L"d", std::wstring(118'001, L'e'), L"f"};
    CString text;
    bool hasText = false;
    std::size_t appended = 0;
    ASSERT_TRUE(DeployerController::AppendDataBlock(source, true, check, text, hasText, appended));
    EXPECT_EQ(appended, 118'002u) << "the block ends after the line that reaches the length";
    EXPECT_TRUE(hasText);
    // The block is appended to what text already holds, so the test empties it between calls.
    text.clear();
    ASSERT_TRUE(DeployerController::AppendDataBlock(source, false, check, text, hasText, appended));
    EXPECT_EQ(appended, 118'002u);
    // The second block goes on with the line after "bc", and its lines follow one another without
    // a separator.
    EXPECT_EQ(text.substr(0, 2), L"de");
    text.clear();
    ASSERT_TRUE(DeployerController::AppendDataBlock(source, false, check, text, hasText, appended));
    EXPECT_EQ(text, L"f");
    text.clear();
    // With the source used up the call still succeeds. The caller learns of the end from the count
    // of 0 and from hasText.
    ASSERT_TRUE(DeployerController::AppendDataBlock(source, false, check, text, hasText, appended));
    EXPECT_EQ(appended, 0u);
    EXPECT_FALSE(hasText);

    // An error text in the source turns the result into false. The same happens below when the
    // source throws: the exception does not reach the caller.
    source.error = L"Table t has no columns";
    EXPECT_FALSE(DeployerController::AppendDataBlock(source, false, check, text, hasText, appended));
    LineSource throwing;
    throwing.lines = {L"x"};
    throwing.throwAtEnd = true;
    EXPECT_FALSE(DeployerController::AppendDataBlock(throwing, true, check, text, hasText, appended));

    LineSource wide;
    // 59,001 characters beyond the basic plane take two UTF-16 units each, 118,002 in all. Counted
    // as characters they would be far below the limit.
    wide.lines = {std::wstring(59'001, L'\U0001F600')};
    text.clear();
    ASSERT_TRUE(DeployerController::AppendDataBlock(wide, true, check, text, hasText, appended));
    EXPECT_EQ(appended, 118'002u) << "UTF-16 units are counted";
}

// ------------------------------------------------------------ loading a file set

// The file set most load tests start from: every decision once.
FileSet SampleFiles()
{
    FileSet files;
    files.Write("id", Identification());
    // The entries are picked for their different outcomes: old_stage comes back in the object
    // file, old_job is unknown to the repository, old_param is known there, old_conn is a
    // connection that is not there, and gone_fact exists and is deleted.
    files.Write("del", {"7;old_stage", "50;old_job", "53;old_param", "11;old_conn", "5;gone_fact"});
    // A line gives type, key, name and, for some types, a short name. The blanks around fact_sales
    // must be trimmed. The last two names differ in case alone, which makes them duplicates.
    files.Write("obj", {"8;101;load_customer", "5;102; fact_sales ;fsa", "6;103;dim_product", "50;104;daily_job",
                        "50;105;new_job", "53;106;param_a", "53;107;param_b", "11;108;dw_conn", "7;109;old_stage",
                        "1;110;proc_a", "1;111;PROC_A"});
    files.Write("ext", {"5;x;fact_sales;fsa;1", "6;x;dim_product;;1", "7;x;short;dp"});
    return files;
}

void SampleRepository(Testing::ScriptedDataAccess& access)
{
    // An object is given by its name, then its key, its type and the user who has it checked out;
    // an empty user means that it is free.
    access.objects = {
        {L"old_stage", {10, 7, L""}}, {L"fact_sales", {11, 5, L""}}, {L"dim_product", {12, 6, L"jane"}},
        {L"dw_conn", {13, 11, L""}},  {L"gone_fact", {14, 5, L""}},
    };
    access.jobs = {{L"daily_job", 500}, {L"other", 501}};
    // 500 is the key of daily_job, so that job is reported as running.
    access.runningJobs = {500};
    access.parameters = {L"param_a", L"old_param"};
    // gone_fact lists job_b before job_a, so the expected summary shows that the order is kept and
    // not sorted.
    access.jobsUsing = {{L"gone_fact", {L"job_b", L"job_a"}}, {L"old_stage", {L"job_c"}}};
}

TEST(DeployerControllerLoadTest, AFileSetGivesTheSummaryOfEveryDecision)
{
    FileSet files = SampleFiles();
    ScriptedDeployment deployment(files.Folder());
    SampleRepository(deployment.access);
    deployment.controller.LoadFileSetApplication(L"SMPL", L"1");

    ASSERT_TRUE(deployment.view.summary);
    const DeploymentSummary& summary = *deployment.view.summary;
    // The view receives the same summary that the model keeps, so the checks below hold for both.
    EXPECT_EQ(summary, deployment.model.GetSummary());
    EXPECT_EQ(summary.AppNumber, L"SMPL");
    EXPECT_EQ(summary.AppVersion, L"1");
    EXPECT_EQ(summary.AppName, L"Sample");
    EXPECT_EQ(summary.AppDescription, L"A small application");
    EXPECT_EQ(summary.KelVersion, L"8.6.1.0");
    // The messages follow the order of the object file. Its eleven lines give ten messages,
    // because dw_conn replaces a connection of its own kind and is passed over.
    EXPECT_THAT(
        summary.Messages,
        ElementsAre(L"load_customer - New", L"fact_sales - Will replace existing object",
                    L"dim_product - *** Will replace existing object which is checked out to jane",
                    L"daily_job - *** Existing Job which is running will be retained. NOTE *** Jobs that are "
                    L"running/failed cannot be updated or renamed *** ",
                    L"new_job - New Job", L"param_a - Parameter will be updated/retained/renamed",
                    L"param_b - New Parameter", L"old_stage - Will replace deleted object of the same object type",
                    L"proc_a - New", L"PROC_A - New"));
    EXPECT_EQ(summary.NewJobCount, 1);
    EXPECT_EQ(summary.ReplaceJobCount, 1);
    EXPECT_EQ(summary.NewParameterCount, 1);
    EXPECT_EQ(summary.ReplaceParameterCount, 1);
    // load_customer, proc_a and PROC_A. Jobs and parameters have counts of their own.
    EXPECT_EQ(summary.NewObjectCount, 3);
    // fact_sales, dim_product and old_stage. The connection dw_conn is not counted.
    EXPECT_EQ(summary.ReplaceObjectCount, 3);
    // old_stage and gone_fact. The parameter that is deleted does not count as an object.
    EXPECT_EQ(summary.DeleteObjectCount, 2);
    // job_c uses old_stage, which this application deletes and brings back, so that job is left
    // out.
    EXPECT_THAT(summary.AffectedJobs, ElementsAre(L"job_b", L"job_a")) << "old_stage is brought back";

    // The model.
    EXPECT_TRUE(deployment.model.IsFileSetApplication());
    EXPECT_TRUE(deployment.model.IsTraceEnabled());
    EXPECT_EQ(deployment.model.GetApplicationProductVersion(), 8006001000.0);
    EXPECT_EQ(deployment.model.GetMetaDsn(), L"MetaDsn");
    EXPECT_EQ(deployment.model.GetMetaDsnArchitecture(), 1);
    EXPECT_TRUE(deployment.model.HasDeleteFile());
    EXPECT_TRUE(deployment.model.HasCheckedOutObjects());
    EXPECT_TRUE(deployment.model.HasDuplicateObjects()) << "proc_a twice";
    EXPECT_EQ(deployment.model.GetObjectFileName(), files.WidePath("obj"));
    ASSERT_EQ(deployment.model.GetApplicationObjects().size(), 11u);
    const ApplicationObject& fact = deployment.model.GetApplicationObjects()[1];
    // Stored without the blanks it has in the file, so later lookups by name find it.
    EXPECT_EQ(fact.Name, L"fact_sales");
    EXPECT_EQ(fact.Key, 102);
    // Comes from the repository's table, whose key is 11 here, and not from the application's key
    // 102.
    EXPECT_EQ(fact.TargetDatabaseType, 51) << "the existing table's target key";
    EXPECT_EQ(fact.TableExists, 0);
    // The model keeps the five delete lines, including those whose object was not found.
    ASSERT_EQ(deployment.model.GetDeleteObjects().size(), 5u);
    EXPECT_EQ(deployment.model.GetDeleteObjects()[4].TypeKey, 5);
    std::vector<std::wstring> actions;
    for (const ConflictAction& action : deployment.model.ConflictActions)
        actions.push_back(action.Name + L"=" + std::wstring(action.Action));
    // The deletes come first, then the objects in the order of their file. The job and the
    // parameter of the delete file get no action, and a connection that is not found is ignored.
    // old_stage stands in both parts: it is deleted and then updated.
    EXPECT_THAT(actions, ElementsAre(L"old_stage=delete", L"old_conn=ignore", L"gone_fact=delete",
                                     L"load_customer=create", L"fact_sales=update", L"dim_product=update",
                                     L"daily_job=update", L"new_job=create", L"param_a=update", L"param_b=create",
                                     L"dw_conn=update", L"old_stage=update", L"proc_a=create", L"PROC_A=create"));

    // What the view was told, in order.
    const std::wstring obj = files.WidePath("obj");
    // The two columns are joined with a bar, so that one list shows the texts and their order
    // together.
    std::vector<std::wstring> information;
    for (const auto& entry : deployment.view.information)
        information.push_back(entry.at(0) + L" | " + entry.at(1));
    // The line about duplicates comes before the decisions, and the deletions come before the
    // objects. The two connections have no line of their own.
    EXPECT_THAT(
        information,
        ElementsAre(
            L"Application import begins | " + obj,
            L"**Duplicate Objects** | Native procedure/script loads are disabled",
            L"old_stage | Object will be deleted and possibly dropped.", L"old_job | Job cannot be found.",
            L"old_param | Parameter will be deleted.", L"gone_fact | Object will be deleted and possibly dropped.",
            L"load_customer | New", L"fact_sales | Will replace existing object",
            L"dim_product | *** Will replace existing object which is checked out to jane",
            L"daily_job | *** Existing Job which is running will be retained. NOTE *** Jobs that are "
            L"running/failed cannot be updated or renamed *** ",
            L"new_job | New Job", L"param_a | Parameter will be updated/retained/renamed", L"param_b | New Parameter",
            L"old_stage | Will replace deleted object of the same object type", L"proc_a | New", L"PROC_A | New",
            L"NOTE *** | Jobs in this application CANNOT be updated because they are in a "
            L"running/failed state."));
    const std::vector<std::wstring> progress = deployment.view.Progress();
    const std::wstring id = files.WidePath("id");
    // Must stop the test if it fails, because the iterator begin() + 12 below would otherwise lie
    // beyond the end of a shorter list.
    ASSERT_GE(progress.size(), 12u);
    EXPECT_THAT(std::vector<std::wstring>(progress.begin(), progress.begin() + 12),
                ElementsAre(L"Prompting for login credentials", L"Establishing meta connections",
                            L"Validating that the RDBMS is a metadata repository",
                            L"Validating the metadata repository version", L"Opening '" + id + L"'",
                            L"Validating the metadata repository version", L"Parsing '" + id + L"'",
                            L"Read 1 lines from '" + id + L"'", L"Read 2 lines from '" + id + L"'",
                            L"Read 3 lines from '" + id + L"'", L"Read 4 lines from '" + id + L"'",
                            L"Read 5 lines from '" + id + L"'"));
    EXPECT_THAT(progress, ::testing::Contains(L"Read 11 lines from '" + obj + L"'"));
    EXPECT_THAT(progress, ::testing::Contains(L"Checking if object 'PROC_A' already exists"));
    EXPECT_THAT(progress, ::testing::Contains(L"Examining object 'old_conn' for possible deletion"));
    // The summary is announced before the first other event and finished after the last, so a view
    // can wrap the whole load in one display.
    EXPECT_EQ(deployment.view.events.front(), L"summary starting");
    EXPECT_EQ(deployment.view.events.back(), L"summary finished");
    EXPECT_THAT(deployment.log.lines, ::testing::Contains(L"An application delete file is available."));
    EXPECT_THAT(deployment.log.lines, ::testing::Contains(L"Application import from \"" + obj + L"\""));
    // In the trace the heading and the text are joined by " - ", while the view received them as
    // two columns.
    EXPECT_THAT(deployment.log.lines, ::testing::Contains(L"NOTE *** - Jobs in this application CANNOT be updated "
                                                          L"because they are in a running/failed state."));
    EXPECT_TRUE(deployment.view.Fatal().empty());
}

TEST(DeployerControllerLoadTest, AffectedJobsOfEveryDeletedObjectAreKeptOnce)
{
    FileSet files;
    files.Write("id", Identification());
    files.Write("del", {"5;a", "6;b", "50;job_x", "5;c"});
    files.Write("obj", {"8;1;x"});
    ScriptedDeployment deployment(files.Folder());
    deployment.access.objects = {{L"a", {1, 5, L""}}, {L"b", {2, 6, L""}}};
    deployment.access.jobsUsing = {{L"a", {L"j1", L"j2"}}, {L"b", {L"j2", L"j3"}}, {L"c", {L"j4"}}};
    deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
    // j2 is used by both a and b and appears once, at the place where it was first met. The object
    // c is not among the repository's objects, yet the job that uses it is listed too. The
    // deletion of job_x adds nothing.
    EXPECT_THAT(deployment.view.summary->AffectedJobs, ElementsAre(L"j1", L"j2", L"j3", L"j4"));
}

// A short name stops the load only when an object to be deleted owns it:
// without deletes its owner is not looked for, though a short name given to
// an object of a type without a table family is refused, naming the file and
// the line.
TEST(DeployerControllerLoadTest, ShortNamesAreLookedUpOnlyWithObjectsToDelete)
{
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "with deletes" : "without deletes");
        FileSet files;
        files.Write("id", Identification());
        if (deletes)
            files.Write("del", {"5;old_fact"});
        else
            std::filesystem::remove(files.Path("del"));
        files.Write("obj", {"5;1;fact_sales;fsa", "5;2;fact_costs;fco"});
        files.Write("ext", {"6;;dim_product;dp;"});
        ScriptedDeployment deployment(files.Folder());
        // The owner of "fsa" is other_fact, which the delete file does not name, so the load
        // succeeds in both rounds and the lookups can be counted.
        deployment.access.shortNames = {{L"fsa", L"other_fact"}};
        deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
        // The three lookups are for fsa and fco from the object file and dp from the extension
        // file.
        EXPECT_EQ(deployment.access.shortNameLookups, deletes ? 3 : 0);
    }
    FileSet files;
    files.Write("id", Identification());
    std::filesystem::remove(files.Path("del"));
    // Type 1 has no short names, so the fourth field is refused. No delete file is present here,
    // which shows that this check does not depend on one.
    files.Write("obj", {"1;1;proc_load;pl"});
    ScriptedDeployment refused(files.Folder());
    EXPECT_EQ(ErrorText([&] { refused.controller.LoadFileSetApplication(L"SMPL", L"1"); }),
              "Deployment error: Invalid import data: Line 1 of the file \"" + files.Path("obj").string() +
                  "\" gives the short name \"pl\" to an object of the type 1, which has no short names");
}

TEST(DeployerControllerLoadTest, ASevenLineIdentificationLoadsButIsNotDeployed)
{
    for (const auto& [lineEight, version] :
         std::vector<std::pair<std::string, double>>{{"", 4001001001.0},
                                                     {"600800000", 4001001001.0},
                                                     {"6008000000", 6008000000.0},
                                                     {"1234567890123", 1234567890123.0}}) {
        SCOPED_TRACE(lineEight);
        FileSet files;
        std::vector<std::string> id = Identification("S", lineEight);
        // Takes the last line out altogether. An empty string in its place would still be written
        // as an eighth, blank line.
        if (lineEight.empty())
            id.pop_back();
        files.Write("id", id);
        // One object in both forms of line: "8;1;" and the key's columns
        // before the name, or type, key and name.
        files.Write("obj", {"8;1;    x"});
        // Written without lines, so that both files exist when the deployment checks the set.
        files.Write("con", {});
        files.Write("data", {});
        ScriptedDeployment deployment(files.Folder());
        deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
        EXPECT_EQ(deployment.model.GetApplicationProductVersion(), version);
        // The sample has no delete file here. That is no error: the load goes on and leaves a line
        // in the trace.
        EXPECT_FALSE(deployment.model.HasDeleteFile());
        EXPECT_THAT(deployment.log.lines, ::testing::Contains(L"No delete file found."));
        int code = 0;
        const std::string refused =
            ErrorText([&] { deployment.controller.DeployFileSetApplication(L"SMPL", L"1", {}); }, &code);
        // The exact comparison of doubles is sound, as whole numbers of this size are stored
        // without rounding.
        if (version == 4001001001.0) {
            EXPECT_EQ(code, 7);
            EXPECT_THAT(refused, HasSubstr("The deployment application is an unsupported version"));
        } else {
            EXPECT_EQ(refused, "(no error)");
        }
    }
}

TEST(DeployerControllerLoadTest, ObjectAndDeleteLinesOfOlderApplications)
{
    struct Case {
        std::string productVersion;
        std::vector<std::string> objects;
        std::vector<std::string> deletes;
        std::vector<std::wstring> objectsRead;  // "type key name"
        std::vector<std::wstring> deletesRead;
    };
    // The product version selects how lines are read. From 6000000000 on, the delete file is read
    // and a name there runs to the end of the line, so "6;b ;x" gives "b ;x". One below that,
    // deletes are passed over. At 4999999999 object lines have fixed columns: three for the type,
    // five for the key, then the name. "5;120;dim_customer" read that way is type 5 from "5;1",
    // key 20 from "20;di" and the name "m_customer".
    const Case cases[] = {
        // Blank lines name nothing.
        {"6000000000", {"5;120;dim_customer", "", " \t"}, {"  ", "6;b ;x"}, {L"5 120 dim_customer"}, {L"6 b ;x"}},
        {"5999999999", {"5;120;dim_customer;dcu"}, {"6;b"}, {L"5 120 dim_customer"}, {}},
        {"4999999999",
         {"005  120dim_customer ", " ", "5;120;dim_customer"},
         {"6;b"},
         {L"5 120 dim_customer", L"5 20 m_customer"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productVersion);
        FileSet files;
        // These sets are written as 8-bit text, so the load accepts that form for the
        // identification, object and delete files.
        files.encoding = Encoding::Ansi;
        files.Write("id", Identification("S", c.productVersion));
        files.Write("obj", c.objects);
        files.Write("del", c.deletes);
        ScriptedDeployment deployment(files.Folder());
        deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
        std::vector<std::wstring> objects;
        for (const ApplicationObject& object : deployment.model.GetApplicationObjects())
            objects.push_back(std::to_wstring(object.TypeKey) + L" " + std::to_wstring(object.Key) + L" " +
                              object.Name);
        std::vector<std::wstring> deletes;
        for (const ApplicationObject& object : deployment.model.GetDeleteObjects())
            deletes.push_back(std::to_wstring(object.TypeKey) + L" " + object.Name);
        EXPECT_EQ(objects, c.objectsRead);
        EXPECT_EQ(deletes, c.deletesRead);
        // The trace reports the delete file as available even for the versions whose deletes are
        // not read: it speaks of the file and not of its use.
        EXPECT_THAT(deployment.log.lines, ::testing::Contains(L"An application delete file is available."));
    }
}

TEST(DeployerControllerLoadTest, EachRepositoryKindIsAskedItsOwnQuestions)
{
    struct Case {
        char kind;
        std::string letter;
        DatabaseAnswer answer;
        std::wstring database, schema, prefix, promptedSchema, tns, tdpid;
    };
    // For T an empty database falls back to the login's user, and a schema in the answer is
    // ignored. For D an empty schema falls back to the database, and if that is empty too, to the
    // user. The prefix is the schema with a dot. The prompted schema keeps what was typed, so it
    // is empty where a fallback was used.
    const Case cases[] = {
        {'S', "S", {}, L"", L"", L"", L"", L"", L""},
        {'O', "O", {}, L"", L"", L"", L"", L"orcl", L""},
        {'T',
         "T",
         {PromptResult::Accepted, L"", L"ignored"},
         L"meta_user",
         L"meta_user",
         L"meta_user.",
         L"",
         L"",
         L"tdp1"},
        {'T', "T", {PromptResult::Accepted, L"meta_db", L""}, L"meta_db", L"meta_db", L"meta_db.", L"", L"", L"tdp1"},
        {'D', "D", {PromptResult::Accepted, L"db2db", L"space"}, L"db2db", L"space", L"space.", L"space", L"", L""},
        {'D', "D", {PromptResult::Accepted, L"db2db", L""}, L"db2db", L"db2db", L"db2db.", L"", L"", L""},
        {'D', "D", {PromptResult::Accepted, L"", L""}, L"", L"meta_user", L"meta_user.", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + Utf16ToUtf8(c.answer.Database));
        FileSet files;
        files.Write("id", Identification(c.letter));
        files.Write("obj", {"8;1;x"});
        ScriptedDeployment deployment(files.Folder());
        deployment.access.kind = c.kind;
        // Both database questions get the same answer, and so both service names are filled in
        // below. What ends up in the model then shows which question the controller asked.
        deployment.view.teradataDatabase = c.answer;
        deployment.view.db2Database = c.answer;
        deployment.view.tns = {0, L"orcl"};
        deployment.view.tdpid = {0, L"tdp1"};
        deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
        EXPECT_EQ(deployment.model.GetMetaDatabase(), c.database);
        EXPECT_EQ(deployment.model.GetMetaSchema(), c.schema);
        EXPECT_EQ(deployment.model.GetMetaSchemaPrefix(), c.prefix);
        EXPECT_EQ(deployment.model.GetPromptedSchema(), c.promptedSchema);
        EXPECT_EQ(deployment.model.GetTnsServiceName(), c.tns);
        EXPECT_EQ(deployment.model.GetTdpid(), c.tdpid);
        const auto progress = deployment.view.Progress();
        const bool asksDatabase = c.kind == 'T' || c.kind == 'D';
        // Kinds S and O must not ask for a database at all, so the count is 0 there and not just
        // smaller.
        EXPECT_EQ(std::count(progress.begin(), progress.end(), L"Prompting for database ID"), asksDatabase ? 1 : 0);
        EXPECT_EQ(deployment.view.tnsQuestions,
                  c.kind == 'O' ? std::vector<CString>{L"dw_id"} : std::vector<CString>{});
        EXPECT_EQ(deployment.view.tdpidQuestions,
                  c.kind == 'T' ? std::vector<CString>{L"dw_id"} : std::vector<CString>{});
    }
}

TEST(DeployerControllerLoadTest, EveryFailureEndsWithItsCodesText)
{
    struct Case {
        const char* what;
        // Called after the plain files are written and the deployment is built, so a case changes
        // one thing in a set that would otherwise load.
        std::function<void(ScriptedDeployment&, FileSet&)> arrange;
        int code;
        // The beginning of the detail is enough, since several of these texts go on with a path
        // that differs from run to run.
        std::string text;
        // Tells whether the view also gets the failure as a fatal message; where a prompt was
        // cancelled, for example, it does not.
        bool fatal;
    };
    const Case cases[] = {
        {"login cancelled", [](auto& d, auto&) { d.view.login.Result = PromptResult::Cancelled; }, 1,
         "Prompting for login credentials was cancelled", false},
        {"no connection", [](auto& d, auto&) { d.access.connectResult = 1; }, 2,
         "Failed to establish an ODBC connection", false},
        {"TNS test cancelled",
         [](auto& d, auto&) {
             d.access.kind = 'O';
             d.view.tns.Result = 2;
         },
         1, "Testing the TNS service name was cancelled", false},
        {"Teradata database cancelled",
         [](auto& d, auto&) {
             d.access.kind = 'T';
             d.view.teradataDatabase.Result = PromptResult::Cancelled;
         },
         1, "Prompting for a Teradata Database name was cancelled", false},
        {"Db2 database cancelled",
         [](auto& d, auto&) {
             d.access.kind = 'D';
             d.view.db2Database.Result = PromptResult::Cancelled;
         },
         1, "Prompting for a DB2 database name was cancelled", false},
        {"view initialisation", [](auto& d, auto&) { d.view.initialisationFailure = 5; }, 5,
         "Common initialisation failed", false},
        {"no repository", [](auto& d, auto&) { d.access.repository = false; }, 9,
         "The specified RDBMS is an invalid metadata repository", false},
        {"old repository",
         [](auto& d, auto&) {
             // The middle number is the version that is expected and the last the one that was
             // found, as the text below repeats them.
             d.access.version = {false, 8006, 8005};
         },
         9,
         "The specified RDBMS has an unsupported metadata repository version. Expected meta >= v8006. Actual "
         "version is v8005",
         false},
        {"no identification file", [](auto&, auto& f) { std::filesystem::remove(f.Path("id")); }, 6,
         "Unable to open the file \"", true},
        {"no version text", [](auto& d, auto&) { d.access.versionText.reset(); }, 4,
         "There does not appear to be a valid meta data repository in the database/account provided\nPlease first "
         "create a meta repository into which the application can be loaded.",
         true},
        {"TDPID cancelled",
         [](auto& d, auto& f) {
             d.access.kind = 'T';
             d.view.tdpid.Result = 2;
             // The letter in the file must go with the kind set above. With the default letter,
             // the load could end on the difference of kinds and not on the cancelled question.
             f.Write("id", Identification("T"));
         },
         1, "Testing the Teradata TDPID was cancelled", false},
        {"meta version refused", [](auto& d, auto&) { d.access.versionText = L"8.6"; }, 1,
         "Will not deploy the application because its meta version, \"8610\" on line 3 of the file \"", false},
        {"kind letter differs", [](auto& d, auto&) { d.access.kind = 'O'; }, 9,
         "This application was produced from a SQL Server Data Warehouse.\nIt is not possible to load this "
         "application into an Oracle Data Warehouse",
         true},
        {"empty kind letter", [](auto&, auto& f) { f.Write("id", Identification("")); }, 9,
         "This application was produced from an unknown type of meta-repository.\nIt is not possible to load this "
         "application into a SQL Server Data Warehouse",
         true},
        {"no object file", [](auto&, auto& f) { std::filesystem::remove(f.Path("obj")); }, 6,
         "Unable to open the file \"", true},
        {"short name of an object being deleted",
         [](auto& d, auto& f) {
             // The short name belongs to old_fact, which is on the delete list but still in the
             // repository, so fact_sales cannot have it. This is the counterpart of the test where
             // the owner is not to be deleted.
             d.access.shortNames = {{L"fsa", L"old_fact"}};
             f.Write("del", {"5;old_fact"});
             f.Write("obj", {"5;1;fact_sales;fsa"});
         },
         8,
         "These application files contain the object fact_sales which has a short name of fsa,\nthis short name has "
         "already been used by object old_fact in the destination repository.\nDue to metadata constraints we "
         "cannot continue.\n\nThis application import will be terminated.",
         true},
        {"short name in the extension file",
         [](auto& d, auto& f) {
             d.access.shortNames = {{L"dp", L"old_dim"}};
             f.Write("del", {"6;old_dim"});
             f.Write("ext", {"6;;dim_product;dp;"});
         },
         8, "These application files contain the object dim_product which has a short name of dp,", true},
        {"deleted object of another type",
         [](auto& d, auto& f) {
             // The repository has the name as type 6 and the delete line says 5, so following the
             // line would remove a different kind of object.
             d.access.objects = {{L"old", {3, 6, L""}}};
             f.Write("del", {"5;old"});
         },
         8,
         "These application files contain the object old,\nwhich is to be dropped and deleted,\nan object of this "
         "name exists in the repository of type Dimension\nbut the object to be deleted is of type Fact "
         "Table,\nproceeding will leave the metadata in an invalid state so we cannot continue.\n\nThis application "
         "import will be terminated.",
         true},
        {"replaced object of another type",
         [](auto& d, auto&) {
             // Type 6 in the repository against type 8 in the object line: a replacement must keep
             // the type.
             d.access.objects = {{L"x", {3, 6, L""}}};
         },
         8,
         "These application files contain the object x,\nan object of this name exists in the repository of type "
         "Dimension\nbut the object in the application is of type Load Table,\nproceeding will leave the metadata in "
         "an invalid state so we cannot continue.\n\nThis application import will be terminated.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSet files;
        files.Write("id", Identification());
        files.Write("obj", {"8;1;x"});
        ScriptedDeployment deployment(files.Folder());
        c.arrange(deployment, files);
        int code = 0;
        const std::string text = ErrorText([&] { deployment.controller.LoadFileSetApplication(L"SMPL", L"1"); }, &code);
        EXPECT_EQ(code, c.code);
        EXPECT_THAT(text, ::testing::StartsWith(DeploymentError::CodeText(c.code) + ": " + c.text));
        const auto fatal = deployment.view.Fatal();
        EXPECT_EQ(fatal.size(), c.fatal ? 1u : 0u);
        if (c.fatal && !fatal.empty()) {
            // The view is shown the detail alone. With the text of the code in front it must equal
            // the text of the exception, so the two cannot drift apart.
            EXPECT_EQ(DeploymentError::CodeText(c.code) + ": " + Utf16ToUtf8(fatal.front()), text);
        }
        EXPECT_FALSE(deployment.view.summary) << "no summary after a failure";
    }
}

// An application file that is no regular file, holds a line that cannot be
// converted or an identification line far too long ends the load with a
// text that names the file (and the line); nothing waits or reads without
// end.
TEST(DeployerControllerLoadTest, UnreadableApplicationFilesAreNamed)
{
    struct Case {
        const char* what;
        std::function<void(FileSet&)> arrange;
        std::function<std::string(const FileSet&)> text;
    };
    // The helpers from here to badType return functions, so that a case can be put together in one
    // line. The captured name is a string literal, which lives as long as the program.
    const auto notAFile = [](const char* kind) {
        return [kind](const FileSet& f) { return "The file system item " + f.Path(kind).string() + " is not a file"; };
    };
    const auto pipe = [](const char* kind) {
        return [kind](FileSet& f) {
            // mkfifo fails if something already has the name, and the set is written before a case
            // is arranged.
            std::filesystem::remove(f.Path(kind));
            ASSERT_EQ(::mkfifo(f.Path(kind).c_str(), 0600), 0);
        };
    };
    const auto selfLink = [](const char* kind) {
        return [kind](FileSet& f) {
            std::filesystem::remove(f.Path(kind));
            // A link to its own name cannot be resolved. It is there as an entry but cannot be
            // opened, which tells a refusal from the tolerance shown to an absent file.
            std::filesystem::create_symlink(f.Path(kind).filename(), f.Path(kind));
        };
    };
    const auto unreadable = [](const char* kind) {
        return [kind](const FileSet& f) { return "Unable to read the file \"" + f.Path(kind).string() + "\""; };
    };
    const auto badType = [](const char* kind, int line, int type) {
        // Captures by value, because line and type are parameters of the helper and are gone by
        // the time the text is asked for.
        return [=](const FileSet& f) {
            return "Deployment error: Invalid import data: Line " + std::to_string(line) + " of the file \"" +
                   f.Path(kind).string() + "\" gives the object type " + std::to_string(type) +
                   ", which is no type of object an application holds";
        };
    };
    const Case cases[] = {
        {"a pipe as the identification file", pipe("id"), notAFile("id")},
        {"a pipe as the delete file", pipe("del"), notAFile("del")},
        {"the object file a link to /dev/zero",
         [](FileSet& f) {
             // The link has to take the place of the plain file. The check must look at what the
             // link leads to, since reading /dev/zero has no end.
             std::filesystem::remove(f.Path("obj"));
             std::filesystem::create_symlink("/dev/zero", f.Path("obj"));
         },
         notAFile("obj")},
        {"a lone surrogate in the identification file",
         [](FileSet& f) {
             std::string bytes = Encode(Lines(Identification()), Encoding::Utf16WithMark);
             // The first unit of line 4 ("Sample") becomes a low surrogate.
             const std::size_t at = bytes.find(std::string("S\0a\0m", 5));
             bytes[at] = '\x01';
             bytes[at + 1] = '\xDC';
             WriteFile(f.Path("id"), bytes);
         },
         [](const FileSet& f) {
             return "The file \"" + f.Path("id").string() +
                    "\" holds text that is not valid UTF-16 at line 4 (a lone surrogate U+DC01)";
         }},
        {"a lone surrogate in the object file",
         [](FileSet& f) {
             // The added bytes form a second line with U+D800 where the name would be. Its length
             // is given because the text has zero bytes in it.
             WriteFile(f.Path("obj"),
                       Encode(Lines({"8;1;x"}), Encoding::Utf16WithMark) + std::string("8\0;\0\x00\xD8\r\0\n\0", 10));
         },
         [](const FileSet& f) {
             return "The file \"" + f.Path("obj").string() +
                    "\" holds text that is not valid UTF-16 at line 2 (a lone surrogate U+D800)";
         }},
        {"an identification line far too long",
         [](FileSet& f) {
             std::vector<std::string> id = Identification();
             id[4] = std::string(100'000, 'x');
             f.Write("id", id);
         },
         [](const FileSet& f) {
             return "Line 5 of the file \"" + f.Path("id").string() + "\" is longer than 4096 characters";
         }},
        // Only a file that is not there is absent: one that is there but
        // cannot be opened or read is refused.
        {"the delete file a link to itself", selfLink("del"), unreadable("del")},
        {"the extension file a link to itself", selfLink("ext"), unreadable("ext")},
        {"the delete file failing its read",
         [](FileSet& f) {
             // /proc/self/mem can be opened, but reading it from address 0 fails. This reaches the
             // failure of a read, where the link to itself above fails at the open.
             std::filesystem::remove(f.Path("del"));
             std::filesystem::create_symlink("/proc/self/mem", f.Path("del"));
         },
         unreadable("del")},
        {"an object line far too long", [](FileSet& f) { f.Write("obj", {"8;1;" + std::string(100'000, 'x')}); },
         [](const FileSet& f) {
             return "Line 1 of the file \"" + f.Path("obj").string() + "\" is longer than 4096 characters";
         }},
        // What the repository could not take is refused where it is read.
        {"a NUL in an object line",
         [](FileSet& f) {
             WriteFile(f.Path("obj"), Lines({"8;1;x", "8;2;y"}) + std::string("8;3;\0z\r\n", 9));
         },
         [](const FileSet& f) {
             return "The value of line 3 of the file \"" + f.Path("obj").string() + "\" holds a NUL character";
         }},
        {"an identification file in UTF-16 big-endian",
         [](FileSet& f) {
             std::string bytes = "\xFE\xFF";
             // The zero byte comes before each letter here. The reader does not take the file for
             // big-endian text, and the zeros reach the check as NUL characters in the first line.
             for (const char c : Lines(Identification()))
                 bytes += std::string{'\0', c};
             WriteFile(f.Path("id"), bytes);
         },
         [](const FileSet& f) {
             return "The value of line 1 of the file \"" + f.Path("id").string() + "\" holds a NUL character";
         }},
        {"an object file in UTF-32",
         [](FileSet& f) {
             std::string bytes = "\xFF\xFE\0\0";
             for (const char c : Lines({"8;1;x"}))
                 bytes += std::string{c, '\0', '\0', '\0'};
             WriteFile(f.Path("obj"), bytes);
         },
         [](const FileSet& f) {
             return "The value of line 1 of the file \"" + f.Path("obj").string() + "\" holds a NUL character";
         }},
        {"another repository's letter", [](FileSet& f) { f.Write("id", Identification("O")); },
         [](const FileSet& f) {
             // The text here is checked to its end, including the line and the file, where the
             // table of failures above compares the beginning.
             return "Deployment error: Invalid metadata: This application was produced from an Oracle Data "
                    "Warehouse.\nIt is not possible to load this application into a SQL Server Data Warehouse "
                    "(line 6 of the file \"" +
                    f.Path("id").string() + "\")";
         }},
        {"a meta version that is no number",
         [](FileSet& f) {
             std::vector<std::string> id = Identification();
             // Unlike the version text in the formatting test, which ignores what follows the
             // digits, this line has to be a number throughout.
             id[2] = "86x0";
             f.Write("id", id);
         },
         [](const FileSet& f) {
             return "Deployment error: Invalid import file: Line 3 of the file \"" + f.Path("id").string() +
                    "\" gives the meta version \"86x0\", which is no number";
         }},
        {"an application name longer than its column",
         [](FileSet& f) {
             std::vector<std::string> id = Identification();
             // One character more than the 256 that are allowed.
             id[3] = std::string(257, 'n');
             f.Write("id", id);
         },
         [](const FileSet& f) {
             return "Deployment error: Invalid import file: Line 4 of the file \"" + f.Path("id").string() +
                    "\" gives an application name longer than the 256 characters the repository takes";
         }},
        {"an object line without its type",
         [](FileSet& f) {
             f.Write("obj", {"8;1;x", "7"});
         },
         badType("obj", 2, 0)},
        {"an object type no application holds", [](FileSet& f) { f.Write("obj", {"99;1;x"}); }, badType("obj", 1, 99)},
        {"a delete line without its type", [](FileSet& f) { f.Write("del", {" gone_object "}); }, badType("del", 1, 0)},
        {"an object name longer than its column", [](FileSet& f) { f.Write("obj", {"8;1;" + std::string(65, 'o')}); },
         [](const FileSet& f) {
             // The name is 65 characters, one over the limit, and is repeated in full in the error
             // so that it can be found in the file.
             return "Deployment error: Invalid import data: Line 1 of the file \"" + f.Path("obj").string() +
                    "\" gives the object name \"" + std::string(65, 'o') + "\", which is longer than 64 characters";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSet files;
        files.Write("id", Identification());
        files.Write("del", {"5;old"});
        files.Write("ext", {});
        files.Write("obj", {"8;1;x"});
        // The four files exist by now, so a case can remove or replace whichever it needs. The
        // deployment is built afterwards from the folder alone.
        c.arrange(files);
        ScriptedDeployment deployment(files.Folder());
        EXPECT_EQ(ErrorText([&] { deployment.controller.LoadFileSetApplication(L"SMPL", L"1"); }), c.text(files));
        // A refusal in a file that is read late must still leave the view without a summary.
        EXPECT_FALSE(deployment.view.summary);
    }
}

TEST(DeployerControllerLoadTest, AConnectionReplacedByItsLikeIsPassedOver)
{
    FileSet files;
    // Set before the first Write, so both files lack the mark and must be recognised as UTF-16
    // from their content.
    files.encoding = Encoding::Utf16WithoutMark;
    files.Write("id", Identification());
    files.Write("obj", {"11;1;dw", "18;2;v_sales"});
    ScriptedDeployment deployment(files.Folder());
    deployment.access.objects = {{L"dw", {5, 11, L""}}, {L"v_sales", {6, 18, L""}}};
    deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
    // dw exists as type 11, the same as in the application, and gives neither a message nor a
    // count. The view v_sales exists too and is reported as replaced.
    EXPECT_THAT(deployment.view.summary->Messages, ElementsAre(L"v_sales - Will replace existing object"));
    EXPECT_EQ(deployment.view.summary->ReplaceObjectCount, 1);
    // The connection is still in the list at index 0, so the view is at index 1. Its existing key
    // 6 gives 46, as key 11 gave 51 in the larger test.
    EXPECT_EQ(deployment.model.GetApplicationObjects()[1].TargetDatabaseType, 46);
}

TEST(DeployerControllerLoadTest, TheSampleApplicationLoadsInEveryForm)
{
    const std::pair<const char*, char> forms[] = {
        {"SqlServer", 'S'}, {"Oracle", 'O'}, {"Teradata", 'T'}, {"Db2", 'D'}, {"SqlServerAnsi", 'S'}};
    for (const auto& [folder, kind] : forms) {
        SCOPED_TRACE(folder);
        // The sample applications are read from the build folder, one folder for each form, so
        // they have to be in place before the test runs.
        ScriptedDeployment deployment(Utf8ToUtf16(std::string(KEL_BINARY_DIR) + "/applications/SMPL_1/" + folder));
        deployment.access.kind = kind;
        deployment.access.objects = {{L"stage_old", {3, 7, L""}}, {L"fact_sales", {4, 5, L""}}};
        deployment.access.jobsUsing = {{L"stage_old", {L"smpl_daily", L"smpl_weekly"}}};
        // Set in each round although one kind alone asks this question. Its schema is empty, so
        // the database name becomes the schema in the last check.
        deployment.view.db2Database = {PromptResult::Accepted, L"SAMPLEDB", L""};
        deployment.controller.LoadFileSetApplication(L"SMPL", L"1");
        const DeploymentSummary& summary = *deployment.view.summary;
        EXPECT_EQ(summary.AppNumber, L"SMPL");
        EXPECT_EQ(summary.AppName, L"Sample application");
        EXPECT_EQ(summary.KelVersion, L"8.6.1.0");
        EXPECT_EQ(deployment.model.GetApplicationProductVersion(), 8006001000.0);
        // The five forms describe the same application, so the counts and jobs below must not
        // depend on the encoding or the kind of repository.
        EXPECT_EQ(summary.Messages.size(), 9u);
        EXPECT_EQ(summary.DeleteObjectCount, 1);
        EXPECT_EQ(summary.ReplaceObjectCount, 1);
        EXPECT_THAT(summary.AffectedJobs, ElementsAre(L"smpl_daily", L"smpl_weekly"));
        EXPECT_EQ(deployment.model.GetMetaSchema(), kind == 'D' ? L"SAMPLEDB" : kind == 'T' ? L"meta_user" : L"");
    }
}

// ------------------------------------------------------------ loading an XML application

std::wstring SampleMartXml()
{
    // Points into the source tree, so the file is shared and must not be changed. A test that
    // needs a damaged version writes a copy into its own folder.
    return Utf8ToUtf16((std::filesystem::path(KEL_SOURCE_DIR) / "tests" / "applications" / "SampleMart.xml").string());
}

TEST(DeployerControllerXmlTest, AnXmlApplicationLoadsWithItsConnectionsTargetsAndStatements)
{
    InitialiseMetaSessionGlobals(2);
    // The folder plays no part for an XML application, which is loaded from the full path given to
    // the call.
    ScriptedDeployment deployment(L"/ignored");
    deployment.access.objects = {{L"dim_customer", {7, 6, L""}}};
    deployment.controller.LoadXmlApplication(SampleMartXml());

    const DeploymentSummary& summary = *deployment.view.summary;
    EXPECT_EQ(summary.AppNumber, L"9001");
    EXPECT_EQ(summary.AppVersion, L"2");
    EXPECT_EQ(summary.AppName, L"Sample Mart");
    EXPECT_EQ(summary.AppDescription, L"Customers and their sales, from a file and a source database");
    EXPECT_EQ(summary.KelVersion, L"8.610.0.0");
    EXPECT_TRUE(deployment.model.IsXmlApplication());
    EXPECT_EQ(deployment.model.GetApplicationProductVersion(), 6008000000.0);
    // There is no object file, so the name stays empty. The first information line below has an
    // empty second column for the same reason.
    EXPECT_EQ(deployment.model.GetObjectFileName(), L"");
    EXPECT_THAT(summary.Messages, ::testing::Contains(L"dim_customer - Will replace existing object"));
    EXPECT_THAT(summary.Messages, ::testing::Contains(L"fact_sales - New"));
    EXPECT_EQ(summary.ReplaceObjectCount, 1);
    // The one replaced object and the new ones account for the whole list, so no message comes
    // from a job, a parameter or a connection.
    EXPECT_EQ(static_cast<std::size_t>(summary.NewObjectCount + 1), summary.Messages.size());
    EXPECT_THAT(deployment.view.information.front(), ElementsAre(L"Application import begins", L""));

    // Called after the load, since it works on the application the controller has already read,
    // and puts its results into the model's two collections of lines.
    deployment.controller.LoadXmlConnectionsAndTargets();
    std::vector<std::wstring> connections;
    for (const auto& [key, line] : deployment.model.ConnectionLines)
        connections.push_back(line.TypeLetter + line.ConnectionName);
    EXPECT_FALSE(connections.empty());
    std::vector<std::wstring> targets;
    for (const auto& [key, line] : deployment.model.TargetLines)
        targets.push_back(line.TargetName);
    EXPECT_THAT(targets, ::testing::Contains(L"dw_target"));

    CString text;
    bool hasText = false;
    std::size_t appended = 0;
    ASSERT_TRUE(deployment.controller.ReadFirstXmlDataBlock(text, hasText, appended));
    EXPECT_TRUE(hasText);
    // The text was empty before the call, so its size must be what the call says it added.
    EXPECT_EQ(appended, text.size());
    EXPECT_THAT(Utf16ToUtf8(text), HasSubstr("_VQ&SQL_"));

    deployment.model.SetApplicationProductVersion(6008000000.0);
    deployment.controller.DeployXmlApplication({});
    // The summary has the number 9001 and the version 2, but the record of an XML application
    // leaves both empty.
    EXPECT_THAT(deployment.access.appRecords,
                ElementsAre(L"||Sample Mart|Customers and their sales, from a file and a source database"));
}

// Meta names that cannot be read.
class NoMetaNames : public Testing::ScriptedDataAccess {
public:
    // Throws in place of an answer, so the last part of the next test can follow a failure of the
    // repository through the controller.
    std::shared_ptr<MetaNameContainer> GetMetaNames(int) override
    {
        throw std::runtime_error("The meta names cannot be read");
    }
};

TEST(DeployerControllerXmlTest, XmlFailuresEndWithTheirCodes)
{
    InitialiseMetaSessionGlobals(2);
    const auto invalid = NewFolder() / "invalid.xml";
    // Well-formed, but without the tag the reader looks for first, so the refusal comes from the
    // header and not from the XML itself.
    WriteFile(invalid, "<deploy><xml_version>3</xml_version></deploy>");
    const auto badName = NewFolder() / "bad.xml";
    std::string sample;
    {
        // Read in binary mode, so the bytes, line ends included, stay those of the file. The line
        // numbers worked out further down rely on that.
        std::ifstream in(std::filesystem::path(Utf16ToUtf8(SampleMartXml())), std::ios::binary);
        sample.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Puts a bar into the name in the table's opening tag; the rest of the sample is unchanged, so
    // the name is the one thing to refuse.
    WriteFile(badName, ReplaceAllNarrow(sample, "<table name=\"fact_sales\"", "<table name=\"fact|sales\""));
    struct Case {
        const char* what;
        char kind;
        std::wstring path;
        std::string text;
        int code;
        bool fatal;
    };
    // The refusal of an application names the file and carries the reader's reason.
    const auto refused = [](const std::string& path) {
        // The reason given by the reader follows the colon, so a case adds just its own ending.
        return "The specified XML file \"" + path + "\" is an invalid deployment application: ";
    };
    const Case cases[] = {
        {"a Db2 repository", 'D', SampleMartXml(),
         "Unable to install applications to the Data Warehouse as its type is unsupported.", 3, true},
        {"an invalid header", 'S', Utf8ToUtf16(invalid.string()),
         refused(invalid.string()) + "Required tag [content_identifier] is missing from the file [" + invalid.string() +
             "]",
         7, true},
        {"a missing file", 'S', L"/nonexistent/app.xml",
         refused("/nonexistent/app.xml") + "Unable to open the file [/nonexistent/app.xml] for reading", 7, true},
        {"an invalid object name", 'O', Utf8ToUtf16(badName.string()),
         refused(badName.string()) +
             "This application file contains an invalid table name.\r\n\r\nThe name \"fact|sales\" is invalid.",
         7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDeployment deployment;
        deployment.access.kind = c.kind;
        int code = 0;
        // The texts are compared in full, with the path and the reader's reason, and not by their
        // beginning.
        EXPECT_EQ(ErrorText([&] { deployment.controller.LoadXmlApplication(c.path); }, &code),
                  DeploymentError::CodeText(c.code) + ": " + c.text);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(deployment.view.Fatal().size(), c.fatal ? 1u : 0u);
    }

    // A pipe as the application file, and a lone surrogate in its header or
    // after it: each named with the file (and the line).
    const auto folder = NewFolder();
    ASSERT_EQ(::mkfifo((folder / "pipe.xml").c_str(), 0600), 0);
    std::string unicode = Encode(sample, Encoding::Utf16WithMark);
    // Damages one place in the UTF-16 text and works out the line it is in. The searched text must
    // occur at or after the given byte position, as its place is used without a further check.
    const auto surrogateAt = [&](const std::string& ascii, std::size_t from) {
        const std::string units = Encode(ascii, Encoding::Utf16WithoutMark);
        std::string text = unicode;
        const std::size_t at = text.find(units, from);
        // The first unit of the text found becomes 00 D8, which is U+D800 with the low byte first.
        // The length of the file does not change.
        text[at] = '\x00';
        text[at + 1] = '\xD8';
        // Half the byte position leads back to the character in the 8-bit sample. The mark makes
        // it one too many, which does no harm, since the extra character is a letter and no line
        // feed. The text before must be ASCII for this to hold. Adding 1 to the line feeds counted
        // gives the line, starting from 1.
        return std::pair{text, static_cast<std::size_t>(std::count(
                                   sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(at / 2), '\n')) +
                                   1};
    };
    const auto [inHeader, headerLine] = surrogateAt("Customers and their", 0);
    // The search starts at byte 8192, so the damage lies further into the file than the one placed
    // in the description.
    const auto [afterHeader, laterLine] = surrogateAt("fact_sales", 8192);
    WriteFile(folder / "header.xml", inHeader);
    WriteFile(folder / "later.xml", afterHeader);
    const auto lone = [&](const char* name, std::size_t line) {
        return "The file \"" + (folder / name).string() + "\" holds text that is not valid UTF-16 at line " +
               std::to_string(line) + " (a lone surrogate U+D800)";
    };
    const std::pair<std::string, std::string> unreadable[] = {
        {"pipe.xml", "The file system item " + (folder / "pipe.xml").string() + " is not a file"},
        {"header.xml", lone("header.xml", headerLine)},
        {"later.xml", lone("later.xml", laterLine)},
    };
    for (const auto& [name, text] : unreadable) {
        SCOPED_TRACE(name);
        ScriptedDeployment deployment;
        const auto path = Utf8ToUtf16((folder / name).string());
        // These errors come without the heading of a code and without the words about an invalid
        // application: what cannot be read is kept apart from what was read and refused.
        EXPECT_EQ(ErrorText([&] { deployment.controller.LoadXmlApplication(path); }), text);
    }
    // Makes sure that the two files were damaged at different depths; otherwise both would test
    // the same read.
    EXPECT_GT(laterLine, headerLine);

    ScriptedDeployment mismatch;
    // Differs from the version in the sample, and the scripted view refuses by default, so the
    // load is cancelled. The text names the file but no line.
    mismatch.access.versionText = L"8.6";
    EXPECT_EQ(ErrorText([&] { mismatch.controller.LoadXmlApplication(SampleMartXml()); }),
              "Deployment error: Import cancelled: Meta version mismatch (the file \"" + Utf16ToUtf8(SampleMartXml()) +
                  "\")");

    // Put together by hand because the access has to be the one that throws, and the scripted
    // deployment brings its own.
    DeployerModel model;
    NoMetaNames access;
    Testing::KeptLog log;
    Testing::FixedTypeNames types;
    Testing::ScriptedView view;
    DeployerController controller(&model, &access, &log, &types, L"", nullptr, L"");
    // The view has to be set before the load, or the call would end with the error about the
    // missing view.
    controller.SetView(&view);
    EXPECT_EQ(ErrorText([&] { controller.LoadXmlApplication(SampleMartXml()); }),
              "Deployment error: Metadata missing: Failed to retrieve the meta names from the repository");
    // The two receivers get different texts: the view is shown the cause as it was thrown, and the
    // caller gets the coded error with a general sentence.
    EXPECT_THAT(view.Fatal(), ElementsAre(L"The meta names cannot be read"));
}

}  // namespace
}  // namespace Orvalin::Deployment
