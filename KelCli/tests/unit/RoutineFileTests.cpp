// Routine text files: the header tags of the three kinds, the lines with
// their ends as the file has them, the minimum version a tag demands, and
// the file steps the imports and exports share.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/FileAccess.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "CommonLib/tests/TempDir.h"
#include "KelCli/Commands/Routines/RoutineFile.h"
#include "KelCli/Commands/Routines/RoutineFileSteps.h"

namespace Orvalin::KelCli {
namespace {

using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::Wide;
using Orvalin::Testing::WriteBytes;

using Orvalin::Testing::NotCancelled;

// The lines a file gives, as the import writes them.
std::vector<std::wstring> LinesOf(const RoutineFile& file)
{
    std::vector<std::wstring> lines;
    // The source hands out one line per call and an empty result at the end. The loop tests that
    // result, not the text, so a blank line, which still holds its line feed, does not end it.
    const RoutineLineSource source = file.Lines();
    while (auto line = source())
        lines.push_back(std::move(*line));
    // The count kept in the file must agree with what the source really yields. As an EXPECT it
    // lets the lines through on a mismatch, so the caller's own comparison still reports.
    EXPECT_EQ(lines.size(), file.LineCount);
    return lines;
}

// One line given to the header parser, with what it must leave in the file. A type without a
// version is a valid outcome: the tag is recognised but its MinVersion value is not usable.
struct HeaderCase {
    const char* what;
    RoutineFileKind kind;
    std::wstring line;
    // The type value; none: the line is no header line.
    std::optional<std::wstring> type;
    // Empty both for a line that is no header and for a header whose version is not taken; the
    // type field tells the two apart.
    std::optional<Version> minVersion;
};

// Each case runs one line through ParseHeaderLine on its own and then looks at the two results it
// leaves, the Header map and MinVersion.
TEST(RoutineFile, HeaderLinesOfEachKind)
{
    // Ends right after the type label, so a case completes the tag by appending its type. Each of
    // the four version characters becomes one part: 8610 reads as 8.6.1.0.
    const std::wstring procedure =
        L"-- ProcedureVersion:1 MinVersion:8610 MaxVersion:9999 TargetType:Any "
        L"ModelType:Any ProcedureType:";
    const std::vector<HeaderCase> cases = {
        {"single blanks", RoutineFileKind::Procedure, procedure + L"Procedure", L"Procedure", Version(8, 6, 1, 0)},
        {"two blanks before MaxVersion keep the value but lose the version", RoutineFileKind::Procedure,
         L"-- ProcedureVersion:1 MinVersion:8610  MaxVersion:9999 TargetType:Any ModelType:Any ProcedureType:P", L"P",
         std::nullopt},
        {"two characters give no version", RoutineFileKind::Procedure,
         L"-- ProcedureVersion:1 MinVersion:86 MaxVersion:9 TargetType:A ModelType:B ProcedureType:Macro", L"Macro",
         std::nullopt},
        {"a letter counts as 0", RoutineFileKind::Procedure,
         L"-- ProcedureVersion:1 MinVersion:8a10 MaxVersion:9 TargetType:A ModelType:B ProcedureType:F", L"F",
         Version(8, 0, 1, 0)},
        {"labels in any case, the type with its inner blank", RoutineFileKind::Procedure,
         L"--\tPROCEDUREVERSION:1 minversion:8610 MaxVersion:9 TargetType:A ModelType:B proceduretype:Teradata BTEQ",
         L"Teradata BTEQ", Version(8, 6, 1, 0)},
        {"a procedure tag must begin the line", RoutineFileKind::Procedure, L"x " + procedure + L"P", std::nullopt,
         std::nullopt},
        {"a script tag after a comment marker", RoutineFileKind::Script,
         L"# ScriptVersion:1 MinVersion:8600 MaxVersion:9 TargetType:A ModelType:B ScriptType:PowerShell (32-bit)",
         L"PowerShell (32-bit)", Version(8, 6, 0, 0)},
        {"a script tag needs a blank before it", RoutineFileKind::Script,
         L"#ScriptVersion:1 MinVersion:8600 MaxVersion:9 TargetType:A ModelType:B ScriptType:Unix", std::nullopt,
         std::nullopt},
        {"a template tag between its marks", RoutineFileKind::Template,
         L"{# -- TemplateVersion:1 MinVersion:8610 MaxVersion:9 TargetType:A ModelType:B TemplateType:DDL -- #}",
         L"DDL", Version(8, 6, 1, 0)},
        {"nothing may follow a template tag", RoutineFileKind::Template,
         L"{# -- TemplateVersion:1 MinVersion:8610 MaxVersion:9 TargetType:A ModelType:B TemplateType:DDL -- #} x",
         std::nullopt, std::nullopt},
        {"a procedure tag is no template tag", RoutineFileKind::Template, procedure + L"P", std::nullopt, std::nullopt},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file for each case, because a version found earlier stays when a later tag brings
        // none; a shared file would carry one case's result into the next.
        RoutineFile file;
        file.ParseHeaderLine(c.kind, c.line);
        // A refused line must leave no trace at all. The continue is needed because the lookup by
        // label further down would throw on an empty map.
        if (!c.type) {
            EXPECT_TRUE(file.Header.empty());
            EXPECT_FALSE(file.MinVersion);
            continue;
        }
        // Six labels make up a tag: its own version, MinVersion, MaxVersion, TargetType, ModelType
        // and the type. They are all stored even when the version is unusable. A wrong size ends
        // the whole test here, so later cases do not run.
        ASSERT_EQ(file.Header.size(), 6u);
        // The keys keep their colon, as in "ProcedureType:", and the spelling of the label, even
        // where the line wrote it in another case.
        EXPECT_EQ(file.Header.at(RoutineTypeLabel(c.kind)), *c.type);
        EXPECT_EQ(file.MinVersion, c.minVersion);
    }
}

// Covers the way from bytes on disk to lines and header, then the files that must be refused
// instead of being read as something else.
TEST(RoutineFile, ReadsLinesWithTheirEndsAndTheLastHeader)
{
    TempDir folder;
    const struct {
        const char* what;
        // In the byte-order mark case the literal is split in two, since a hex escape takes every
        // hex digit that follows and would swallow the c, a and f of the next word.
        std::string bytes;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"empty", "", {}},
        {"a line feed alone", "\n", {L"\n"}},
        {"carriage returns kept, a last line given its line feed", "a\r\n\r\nb", {L"a\r\n", L"\r\n", L"b\n"}},
        {"a byte-order mark stays",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\n",
         {L"\uFEFFcaf\u00e9\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is written anew for each case, so a read must reflect the current bytes.
        // For "a\r\n\r\nb" three lines come back, the last one as "b\n" although the file ends
        // without a line feed.
        WriteBytes(folder / "p.sql", c.bytes);
        EXPECT_EQ(LinesOf(ReadRoutineFile(RoutineFileKind::Procedure, Wide(folder / "p.sql"), NotCancelled, nullptr)),
                  c.lines);
    }

    // Two tags: the values of the second, the version of the last one that
    // had four characters.
    WriteBytes(folder / "two.sql",
               "  -- ProcedureVersion:1 MinVersion:8600 MaxVersion:9 TargetType:A ModelType:B ProcedureType:Block\r\n"
               "select 1;\n"
               "-- ProcedureVersion:2 MinVersion:86 MaxVersion:9 TargetType:A ModelType:B ProcedureType: Macro \n");
    // The first tag is indented and ends in a carriage return and line feed, and it still counts:
    // it is the only source of the version expected below.
    const RoutineFile two =
        ReadRoutineFile(RoutineFileKind::Procedure, Wide(folder / "two.sql"), NotCancelled, nullptr);
    EXPECT_EQ(LinesOf(two).size(), 3u);
    // The blanks around the type in the second tag are trimmed away; blanks inside a type, as the
    // header cases show, are kept.
    EXPECT_EQ(two.Header.at(L"ProcedureType:"), L"Macro");
    EXPECT_EQ(two.Header.at(L"ProcedureVersion:"), L"2");
    // From 8600 in the first tag. The 86 of the second neither replaces nor clears it, so type and
    // version here come from different tags.
    EXPECT_EQ(two.MinVersion, Version(8, 6, 0, 0));

    // Read as empty, a file that cannot be read would let a forced import
    // store an empty routine in place of the stored one.
    EXPECT_EQ(
        ErrorOf([&] { ReadRoutineFile(RoutineFileKind::Procedure, Wide(folder / "none.sql"), NotCancelled, nullptr); }),
        "The file " + (folder / "none.sql").string() + " does not exist");
    // The device can be opened and reads as zero bytes, so without a check of the file's kind it
    // would pass for an empty routine. The message names the link, not its target.
    std::filesystem::create_symlink("/dev/null", folder / "null.sql");
    EXPECT_EQ(
        ErrorOf([&] { ReadRoutineFile(RoutineFileKind::Procedure, Wide(folder / "null.sql"), NotCancelled, nullptr); }),
        "The file system item " + (folder / "null.sql").string() + " is not a file");

    // The place named is counted in the file's bytes.
    WriteBytes(folder / "utf16.sql", std::string("\xFF\xFE-\0-\0\n\0", 8));
    // The offset expected for this file is 18: "select 1" and its two end bytes make 10, and
    // "select '" adds 8 before the bad byte. The carriage return is counted too.
    WriteBytes(folder / "latin1.sql", "select 1\r\nselect '\xE4'\n");
    // The length 8 is passed for the first file because its bytes contain zeros, at which a plain
    // literal would be cut short. Its very first byte can never occur in UTF-8, hence offset 0.
    const std::pair<const char*, std::string> notUtf8[] = {
        {"utf16.sql", "Line 1 of the file \"{}\" is not valid UTF-8 (byte offset 0)."},
        {"latin1.sql", "Line 2 of the file \"{}\" is not valid UTF-8 (byte offset 18)."}};
    for (const auto& [name, text] : notUtf8) {
        const std::filesystem::path file = folder / name;
        std::string expected = text;
        expected.replace(expected.find("{}"), 2, file.string());
        EXPECT_EQ(ErrorOf([&] { ReadRoutineFile(RoutineFileKind::Procedure, Wide(file), NotCancelled, nullptr); }),
                  expected);
    }
}

TEST(RoutineFileSteps, NamesChecksAndRetention)
{
    // The name is the last path part up to its last dot. So a.b.sql keeps a.b, a dot in a folder
    // name does not count, and a name that only begins with a dot is kept whole.
    EXPECT_EQ(RoutineNameFromPath(L"/x/y/get_dim.sql"), L"get_dim");
    EXPECT_EQ(RoutineNameFromPath(L"a.b.sql"), L"a.b");
    EXPECT_EQ(RoutineNameFromPath(L"/x.d/plain"), L"plain");
    EXPECT_EQ(RoutineNameFromPath(L"/x/.sql"), L".sql");

    TempDir folder;
    WriteBytes(folder / "f.sql", "x");
    const std::wstring file = Wide(folder / "f.sql");
    const std::wstring dir = Wide(folder.Path());
    EXPECT_EQ(ErrorOf([&] { RequireExistingFile(dir + L"/none.sql"); }),
              "The file " + (folder / "none.sql").string() + " does not exist");
    EXPECT_EQ(ErrorOf([&] { RequireExistingFile(dir); }),
              "The file system item " + folder.Path().string() + " is not a file");
    EXPECT_EQ(ErrorOf([&] { RequireExistingFile(file); }), "no error");
    // Force lifts only the refusal to overwrite a regular file; a directory at the target is
    // refused even with it.
    EXPECT_EQ(ErrorOf([&] { CheckExportTarget(file, false); }),
              "The file " + (folder / "f.sql").string() + " already exists. Use --force to overwrite it.");
    EXPECT_EQ(ErrorOf([&] { CheckExportTarget(file, true); }), "no error");
    EXPECT_EQ(ErrorOf([&] { CheckExportTarget(dir, true); }),
              "The file system item " + folder.Path().string() + " already exists and is not a file");

    RoutineFile newer;
    newer.MinVersion = Version(8, 6, 1, 1);
    EXPECT_EQ(ErrorOf([&] { CheckRoutineVersion(newer, L"procedure", L"p.sql"); }),
              "Incompatible versions. This build of Orvalin KEL CLI expects version 8.6.1.0 or older. The procedure "
              "file \"p.sql\" is version 8.6.1.1");
    newer.MinVersion = Version(8, 6, 1, 0);
    EXPECT_EQ(ErrorOf([&] { CheckRoutineVersion(newer, L"procedure", L"p.sql"); }), "no error");

    // Builds a local time from a calendar day: tm counts years from 1900 and months from 0. Noon
    // keeps the day away from midnight, and -1 lets mktime work out daylight saving itself.
    const auto at = [](int year, int month, int day) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = 12;
        local.tm_isdst = -1;
        const RetentionDate date = AutoVersionRetention(std::mktime(&local));
        return std::vector<int>{date.Year, date.Month, date.Day};
    };
    // Ten years are added to the year. As 2038 has no 29 February, the day rolls over to 1 March
    // instead of falling back to the 28th.
    EXPECT_EQ(at(2028, 2, 29), (std::vector<int>{2038, 3, 1}));
    EXPECT_EQ(at(2026, 12, 31), (std::vector<int>{2036, 12, 31}));
}

// What a procedure file must fit, as the folder walks check it.
const RoutineLimits ProcedureFileLimits{RoutineFileKind::Procedure, L"procedure", 128, 4000};

TEST(RoutineFileSteps, FolderWalkTakesWholeNameMatchesOfRegularFiles)
{
    TempDir folder;
    for (const char* name : {"get_dim.sql", "get_dim.sql.bak", "GET_DIM.SQL", "b.sql"})
        WriteBytes(folder / name, "x");
    // Its name matches the pattern, yet a directory is passed over silently, unlike a pipe or a
    // broken link, which stops the import.
    std::filesystem::create_directory(folder / "x.sql");
    const std::wstring dir = Wide(folder.Path());
    std::vector<std::wstring> seen;
    // Stands in for the import. The text arrives with the path, so the import works on the content
    // that was checked.
    const auto collect = [&](const std::wstring& path, const RoutineFile& file) {
        EXPECT_EQ(file.Text, "x") << "what the check read";
        seen.push_back(path);
    };
    // The pattern must cover the whole name and respects case: get_dim.sql.bak and GET_DIM.SQL
    // both fall out, which leaves 2.
    EXPECT_EQ(ImportMatchingFiles(dir, L"", L".+\\.sql", L"", ProcedureFileLimits, NotCancelled, nullptr, collect), 2);
    // The order in which a directory lists its entries is not fixed, so the paths are sorted
    // before they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::wstring>{dir + L"/b.sql", dir + L"/get_dim.sql"}));
    seen.clear();
    // A name pattern takes the place of the file pattern after it rather than narrowing it: get.*
    // matches get_dim.sql and get_dim.sql.bak, which makes 2. Were both applied, only one would be
    // left.
    EXPECT_EQ(ImportMatchingFiles(dir, L"get.*", L".+\\.sql", L"", ProcedureFileLimits, NotCancelled, nullptr, collect),
              2);

    EXPECT_EQ(ErrorOf([&] {
                  ImportMatchingFiles(dir + L"/none", L"", L".", L"", ProcedureFileLimits, NotCancelled, nullptr,
                                      collect);
              }),
              "The directory " + (folder / "none").string() + " does not exist");
    EXPECT_EQ(ErrorOf([&] {
                  ImportMatchingFiles(dir + L"/b.sql", L"", L".", L"", ProcedureFileLimits, NotCancelled, nullptr,
                                      collect);
              }),
              "The file system item " + (folder / "b.sql").string() + " is not a directory");
    // An unclosed group is no valid regular expression. Only the fact of an error is checked, not
    // its wording.
    EXPECT_NE(ErrorOf([&] {
                  ImportMatchingFiles(dir, L"(", L".", L"", ProcedureFileLimits, NotCancelled, nullptr, collect);
              }),
              "no error");
    // The first failing import ends the walk with its error.
    int calls = 0;
    EXPECT_EQ(ErrorOf([&] {
                  ImportMatchingFiles(dir, L"", L".+\\.sql", L"", ProcedureFileLimits, NotCancelled, nullptr,
                                      [&](const std::wstring&, const RoutineFile&) {
                                          ++calls;
                                          throw std::runtime_error("refused");
                                      });
              }),
              "refused");
    // Two files match, so a single call shows that the walk did not go on after the error.
    EXPECT_EQ(calls, 1);
}

// An entry the walk would take that cannot be taken, or a file its check
// refuses, stops the import before the first file is imported, named in the
// system's own words; one whose name does not match is no concern of it.
TEST(RoutineFileSteps, FolderWalkRefusesWhatItCannotTakeBeforeTheFirstImport)
{
    const std::string pipe = "The file system item {path} is not a file";
    const struct {
        const char* what;
        std::string name;
        // Creates the entry at the path given. The looping link points to its own bare file name,
        // which resolves within the same folder.
        std::function<void(const std::filesystem::path&)> make;
        // The marks are filled in per case once the folder is known. The name that is not UTF-8
        // uses {folder}, because the message writes its bad byte as an escape and the raw path
        // would not match.
        std::string refusal;
    } cases[] = {
        {"a link to itself", "loop.sql", [](const auto& at) { std::filesystem::create_symlink(at.filename(), at); },
         "The file system item {path} is a link that leads round in a loop"},
        // Unreadable even by root: its size reads 0 and its first byte
        // cannot be read.
        {"a file that cannot be read", "mem.sql",
         [](const auto& at) { std::filesystem::create_symlink("/proc/self/mem", at); },
         "Unable to open the file {path} for reading"},
        {"a name that is not UTF-8", "caf\xE9.sql", [](const auto& at) { WriteBytes(at, "select 1\n"); },
         "The name of the file {folder}/caf\\xE9.sql is not valid UTF-8 (byte offset 3 of the name)"},
        {"a link that leads nowhere", "gone.sql",
         [](const auto& at) { std::filesystem::create_symlink("nowhere", at); }, "The file {path} does not exist"},
        {"a pipe", "pipe.sql", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, pipe},
        {"a file that is not UTF-8", "latin.sql", [](const auto& at) { WriteBytes(at, "select '\xE9'\n"); },
         "Line 1 of the file \"{path}\" is not valid UTF-8 (byte offset 8)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so the entry refused in one cannot stop the walk of
        // the next.
        TempDir folder;
        // Sound files around it, which the walk would import first.
        for (const char* name : {"a.sql", "m.sql", "z.sql"})
            WriteBytes(folder / name, "select 1\n");
        // Not matched: no concern of the walk.
        std::filesystem::create_symlink("other.txt", folder / "other.txt");
        const std::filesystem::path at = folder / c.name;
        // An ASSERT inside one of these functions leaves only that function; the walk below still
        // runs and reports a failure of its own.
        c.make(at);
        std::string refusal = c.refusal;
        // A text holds one of the two marks; the other is not found and is skipped.
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{path}", at.string()},
                                         std::pair<std::string, std::string>{"{folder}", folder.Path().string()}})
            if (const std::size_t place = refusal.find(mark); place != std::string::npos)
                refusal.replace(place, mark.size(), text);
        int imported = 0;
        EXPECT_EQ(ErrorOf([&] {
                      ImportMatchingFiles(Wide(folder.Path()), L"", L".+\\.sql", L"", ProcedureFileLimits, NotCancelled,
                                          nullptr, [&](const std::wstring&, const RoutineFile&) { ++imported; });
                  }),
                  refusal);
        // Names sorting both before and after the bad entry are present, so a count of 0 means
        // every match was checked ahead of the first import, whatever the order of the walk.
        EXPECT_EQ(imported, 0);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
