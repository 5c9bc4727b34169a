// The "script-lang-definition" commands of the real program on the
// repository test stand, in each RDBMS form, as one typed session: the
// example file generated and added, languages shown, listed and modified,
// exported and imported back with and without --force, deleted, and the
// failures of bad files and missing names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Transfer/HostScriptLangTransfer.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

// The call is made for its effect while namespace-scope objects are initialised, ahead of the test
// bodies; nothing reads the pointer afterwards, so the attribute keeps compilers from warning
// about an unused variable.
[[maybe_unused]] testing::Environment* const HostScriptLangStandRepository = Dao::Testing::FreshRepositoryForProgram();

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;

// A path that cannot be opened gives an empty string and no error, so a missing export shows up as
// a failed comparison in the caller.
std::string HostLanguageFileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the line ending as written: the export is later checked for a closing
    // "\r\n", which text mode on Windows would turn into "\n".
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The steps of one form build on each other: names, spellings and row positions left by one
// command are what the next ones expect, and the audit rows at the end mirror the commands in
// order. Inserting, removing or moving a step means adjusting the later expectations too.
TEST(HostScriptLangStandProgram, LanguagesLifeInOneSession)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // The test counts on both tables being empty at this point: the first export must find no
        // language, and the audit comparison at the end lists the whole log.
        StandRepository stand(form, {L"vq_script_language", L"vq_kel_api_audit_log"});
        KelCommandTest::BatchFolder folder;
        const auto file = [&](const std::string& name) { return (folder.path / name).string(); };
        // In name order, whatever the database's collation.
        const auto stored = [&] {
            // The key is left out because the database makes it. The sort compares character
            // codes, so capitals come before small letters ("CLOJURE 2" before "Clojure"); the
            // fixed indexes used on the result below depend on this.
            auto rows = stand.check.Query(L"SELECT sl_name, sl_description, sl_file_extension, sl_command FROM " +
                                          stand.prefix + L"vq_script_language");
            std::sort(rows.begin(), rows.end());
            return rows;
        };

        KelCommandTest::StandSession session(form);
        // The expected text need not be the whole answer: the second list-all below stops at the
        // bracket before a generated key.
        const auto type = [&](const std::string& line, const std::string& answer) { session.Step(line, answer); };
        const std::string done = "Completed successfully.\n";
        const std::string repo = KelCommandTest::StandDescription(form);

        type("script-lang-definition list-all", done + "Listing all host script language definitions succeeded");
        // With no languages the export leaves no file behind, yet the command counts as a success:
        // its audit row below still says that it wrote to none.json.
        type("script-lang-definition export -f " + file("none.json"), "No Host Script Language Definitions exist\n");
        EXPECT_FALSE(std::filesystem::exists(file("none.json")));

        type("script-lang-definition generate-file -f " + file("langs.json"),
             done + "Created the file \"" + file("langs.json") + "\"\n");
        // A folder in place of a file name is refused. Neither generate-file step appears in the
        // audit rows checked at the end.
        type("script-lang-definition generate-file -f " + folder.path.string(),
             "A non-file object already exists in the file system named \"" + folder.path.string() + "\"");
        type("script-lang-definition add -f " + file("langs.json"),
             done + "The file \"" + file("langs.json") + "\" was read and inserted into " + repo + "\n");
        // This snapshot is the reference for the rest of the form's run: later expectations take
        // unchanged rows from it by index and check that an import brings changed ones back.
        const auto examples = stored();
        // The assertion guards the indexing below. When it fails it leaves the test function, so
        // the remaining forms are not tried either.
        ASSERT_EQ(examples.size(), 5u);
        EXPECT_EQ(examples[4], (Stand::Row{L"Fortran",
                                           L"Especially suited to numeric computation and scientific "
                                           L"computing.",
                                           L"f03", L"C:\\Program Files\\Fortran\\fortran $SCRIPT_NAME$"}));
        // The key is generated, so it has to be read from the table before the full answer of show
        // can be spelled out. The first at(0) picks the row and the second the column; a missing
        // row throws instead of reading past the end.
        const std::wstring fortranKey =
            *stand.check.Query(L"SELECT sl_key FROM " + stand.prefix + L"vq_script_language WHERE sl_name = 'Fortran'")
                 .at(0)
                 .at(0);

        // The name is typed in small letters and found all the same; the record is headed by the
        // stored spelling, "Fortran".
        type("script-lang-definition show -n fortran",
             "Record Set: \"Host Script Language Definitions\"\n\tRecord: \"Fortran\"\n\t\tField \"Key\" -> [" +
                 Utf16ToUtf8(fortranKey) +
                 "]\n\t\tField \"Description\" -> [Especially suited to numeric computation and scientific "
                 "computing.]\n\t\tField \"File Extension\" -> [f03]\n\t\tField \"Command\" -> [C:\\Program "
                 "Files\\Fortran\\fortran $SCRIPT_NAME$]\n" +
                 done + "Showing the host script language definition succeeded");
        type("script-lang-definition list-all", "\tRecord: \"ALGOL W\"\n\t\tField \"Key\" -> [");
        type("script-lang-definition show -n cobol", "No Host Script Language Definition exists named \"cobol\"");

        // The round trip: what export writes, import puts back.
        type("script-lang-definition export -f " + file("out.json"),
             done + "Items from " + repo + " were read and written into the file \"" + file("out.json") + "\"\n");
        // The bytes are compared rather than parsed, so the order of the members, the escaping and
        // the line ending are all part of what is checked. A definition is exported without its
        // key, which could not be carried to another repository.
        const std::string exported = HostLanguageFileBytes(file("out.json"));
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means "begins with this text"; otherwise the result is npos, and the whole file is
        // printed.
        EXPECT_EQ(exported.rfind("{\"definitions\":[{\"command\":\"C:\\\\Program Files\\\\Algol W\\\\algolw "
                                 "$SCRIPT_NAME$\",\"description\":\"A relatively conservative modification of ALGOL "
                                 "60.\",\"fileExtension\":\"alw\",\"name\":\"ALGOL W\"},",
                                 0),
                  0u)
            << exported;
        EXPECT_THAT(exported, ::testing::EndsWith("],\"fileFormat\":1}\r\n"));

        // Modify finds a name in any case and writes it as the file gives it,
        // or renames; a missing name stops the file there.
        folder.Write("modify.json",
                     "{\"Host Script Language Definitions\":[{\"Key\":0,\"Name\":\"clojure\",\"Rename\":\"Clojure 2\","
                     "\"Description\":\"Lisp\",\"File Extension\":\"cljs\",\"Command\":\"clj $SCRIPT_NAME$\"},"
                     "{\"Key\":0,\"Name\":\"FORTRAN\",\"Rename\":\"\",\"Description\":\"F\",\"File Extension\":\"f\","
                     "\"Command\":\"gfortran $SCRIPT_NAME$\"}]}");
        // Both entries carry Key 0 and are found by name. "clojure" finds Clojure and renames it
        // to "Clojure 2"; "FORTRAN" has an empty Rename, so Fortran stays the same language but
        // takes the capitals. The import steps below start from these two changed rows.
        type("script-lang-definition modify -f " + file("modify.json"),
             done + "The file \"" + file("modify.json") + "\" was read and used to update " + repo + "\n");
        folder.Write("missing.json",
                     "{\"Host Script Language Definitions\":[{\"Key\":0,\"Name\":\"cobol\","
                     "\"Rename\":\"\",\"Description\":\"\",\"File Extension\":\"\",\"Command\":\"c\"}]}");
        type("script-lang-definition modify -f " + file("missing.json"),
             "No Host Script Language Definition exists named \"cobol\"");
        // A name of 65 characters is refused before anything is added, and the answer names the
        // field at fault rather than the language.
        folder.Write("long.json", "{\"Host Script Language Definitions\":[{\"Key\":0,\"Name\":\"" +
                                      std::string(65, 'n') +
                                      "\",\"Rename\":\"\",\"Description\":\"\",\"File Extension\":\"\",\"Command\":"
                                      "\"c\"}]}");
        type("script-lang-definition add -f " + file("long.json"), "Language Name is too long");
        // Index 2 is still the renamed Clojure, with the contents from modify.json, so neither the
        // failed modify nor the failed add has disturbed it.
        EXPECT_EQ(stored()[2], (Stand::Row{L"Clojure 2", L"Lisp", L"cljs", L"clj $SCRIPT_NAME$"}));

        // Without --force a language whose contents differ keeps them; one
        // that differs in letter case only takes the file's; a new one is
        // added.
        folder.Write("in.json",
                     "{\"fileFormat\":1,\"definitions\":[{\"name\":\"fortran\",\"description\":\"other\","
                     "\"fileExtension\":\"f\",\"command\":\"x\"},{\"name\":\"CLOJURE 2\",\"description\":"
                     "\"LISP\",\"fileExtension\":\"CLJS\",\"command\":\"CLJ $SCRIPT_NAME$\"},{\"name\":"
                     "\"Zig\",\"description\":\"\",\"fileExtension\":\"zig\",\"command\":\"zig run "
                     "$SCRIPT_NAME$\"}]}\r\n");
        // Each entry takes another path. "fortran" has the description "other" against the stored
        // "F", so the stored row stays; "CLOJURE 2" differs from "Clojure 2" in letter case alone,
        // so the row takes the file's capitals; "Zig" matches nothing and is inserted.
        type("script-lang-definition import -f " + file("in.json"),
             done + "The file \"" + file("in.json") + "\" was read and inserted into " + repo + "\n");
        // Examples 0, 1 and 3 have not been touched since they were added. Zig's empty description
        // is compared with the form's own value, because databases differ here: Oracle stores an
        // empty string as NULL.
        EXPECT_EQ(stored(), (std::vector<Stand::Row>{examples[0],
                                                     examples[1],
                                                     {L"CLOJURE 2", L"LISP", L"CLJS", L"CLJ $SCRIPT_NAME$"},
                                                     examples[3],
                                                     {L"FORTRAN", L"F", L"f", L"gfortran $SCRIPT_NAME$"},
                                                     {L"Zig", form.EmptyText(), L"zig", L"zig run $SCRIPT_NAME$"}}));
        // The exported file puts the changed example back only with --force;
        // the renamed one comes back beside its new name.
        type("script-lang-definition import -f " + file("out.json"), done);
        // Seven rows are the six from before plus the original Clojure, which no longer matched a
        // name after the rename. It sorts behind "CLOJURE 2", so examples[2] is now at index 3 and
        // FORTRAN, still with its modified contents, at 5.
        const auto unforced = stored();
        ASSERT_EQ(unforced.size(), 7u);
        EXPECT_EQ(unforced[3], examples[2]);
        EXPECT_EQ(unforced[5], (Stand::Row{L"FORTRAN", L"F", L"f", L"gfortran $SCRIPT_NAME$"}));
        // Forcing replaces the contents of FORTRAN and gives it back the spelling "Fortran". It
        // does not delete languages that the file lacks, so Zig and "CLOJURE 2" stay.
        type("script-lang-definition import --force -f " + file("out.json"), done);
        auto restored = examples;
        // The expected list must be in the order stored() sorts by: Zig goes last, and "CLOJURE 2"
        // goes to index 2, directly before the original Clojure.
        restored.push_back({L"Zig", form.EmptyText(), L"zig", L"zig run $SCRIPT_NAME$"});
        restored.insert(restored.begin() + 2, {L"CLOJURE 2", L"LISP", L"CLJS", L"CLJ $SCRIPT_NAME$"});
        EXPECT_EQ(stored(), restored);
        // An empty file is a valid import of nothing: it succeeds and gets an audit row, unlike
        // the file of format 2 after it, which is refused and leaves none.
        folder.Write("empty.json", "");
        type("script-lang-definition import -f " + file("empty.json"), done);
        folder.Write("format.json", "{\"fileFormat\":2,\"definitions\":[]}\r\n");
        type("script-lang-definition import -f " + file("format.json"), "Unhandled file format: 2");

        // The name is matched in any letter case here too, and the answer repeats it as typed. The
        // second delete proves that the row has gone.
        type("script-lang-definition delete -n zig", done + "The item \"zig\" was deleted from " + repo + "\n");
        type("script-lang-definition delete -n zig", "No Host Script Language Definition exists named \"zig\"");
        // Commands that failed along the way do not change the result of the session, which still
        // ends with 0.
        EXPECT_EQ(session.Exit(), 0);
        EXPECT_EQ(stored().size(), 6u);

        // Ordering by the key puts the rows in the order they were written, which the comparison
        // expects to be the order of the commands.
        const auto audit = stand.check.Query(
            L"SELECT kaal_name, kaal_num_inserted, kaal_num_updated, kaal_num_deleted, kaal_result_message "
            L"FROM " +
            stand.prefix + L"vq_kel_api_audit_log ORDER BY kaal_key");
        const std::wstring wrote = L"Success. Wrote to the file ";
        const std::wstring read = L"Success. Read from the file ";
        // The commands that failed above have no row here. The counts are not numbers of
        // languages: adding the five examples gives 1 inserted, modifying two gives 1 updated, and
        // the imports give 0 even where they inserted rows. Exports and imports put the file's
        // path in the message instead.
        EXPECT_EQ(
            audit,
            (std::vector<Stand::Row>{
                {L"HostScriptLangDefinitionListAllCommand", L"0", L"0", L"0", L"Success"},
                {L"HostScriptLangDefinitionExportCommand", L"0", L"0", L"0", wrote + Utf8ToUtf16(file("none.json"))},
                {L"HostScriptLangDefinitionAddCommand", L"1", L"0", L"0", L"Success"},
                {L"HostScriptLangDefinitionShowCommand", L"0", L"0", L"0", L"Success"},
                {L"HostScriptLangDefinitionListAllCommand", L"0", L"0", L"0", L"Success"},
                {L"HostScriptLangDefinitionExportCommand", L"0", L"0", L"0", wrote + Utf8ToUtf16(file("out.json"))},
                {L"HostScriptLangDefinitionModifyCommand", L"0", L"1", L"0", L"Success"},
                {L"HostScriptLangDefinitionImportCommand", L"0", L"0", L"0", read + Utf8ToUtf16(file("in.json"))},
                {L"HostScriptLangDefinitionImportCommand", L"0", L"0", L"0", read + Utf8ToUtf16(file("out.json"))},
                {L"HostScriptLangDefinitionImportCommand", L"0", L"0", L"0", read + Utf8ToUtf16(file("out.json"))},
                {L"HostScriptLangDefinitionImportCommand", L"0", L"0", L"0", read + Utf8ToUtf16(file("empty.json"))},
                {L"HostScriptLangDefinitionDeleteCommand", L"0", L"0", L"1", L"Success"}}));
    }
}

// The answers the commands never give: Yes replaces one language and asks
// again, No keeps one, and an answer out of range stops the import there.
TEST(HostScriptLangTransferWriter, EachAnswerToAConflict)
{
    // Only the first form is used, so the expectations below hold for that database alone.
    const StandForm form = Dao::Testing::StandForms().front();
    StandRepository stand(form, {L"vq_script_language"});
    auto table = stand.Layer().GetScriptLanguageTable();
    // The names are in small letters and the incoming ones in capitals, so matching must ignore
    // case. The differing description is what makes each match a conflict; a difference in case
    // alone would not be one.
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) {
        table->Insert(name, L"old", L"x", L"run");
    }
    using HostScriptLang::TransferredDefinition;
    using ReplaceOrSkip = HostScriptLang::TransferMetadataWriter::ReplaceOrSkip;
    // The answers are used up in the order of the questions. The cast makes a value that the
    // writer does not recognise as any of its replies.
    std::vector<ReplaceOrSkip> answers{ReplaceOrSkip::Yes, ReplaceOrSkip::No, static_cast<ReplaceOrSkip>(7)};
    std::vector<std::wstring> asked;
    // The writer needs a cancel flag; this one stays false, so the import can only end by
    // finishing or by throwing. An atomic cannot be copied, so the flag has to outlive the writer.
    const std::atomic<bool> cancel{false};
    // The name is recorded first, which makes size() - 1 the index of the current question: 0 for
    // "A", 1 for "B", 2 for "C". A fourth question would make at() throw std::out_of_range, itself
    // a logic_error, and its different text would fail the check below.
    HostScriptLang::TransferMetadataWriter writer(*table, cancel, [&](const std::wstring& name) {
        asked.push_back(name);
        const ReplaceOrSkip answer = answers.at(asked.size() - 1);
        return answer;
    });
    // "e" matches no stored name and sits between the conflicts to show that a new language is
    // inserted without a question and without using up an answer. "D" comes after the bad answer
    // and must not be reached.
    const std::vector<TransferredDefinition> incoming{{L"A", L"new", L"x", L"run"},
                                                      {L"B", L"new", L"x", L"run"},
                                                      {L"e", L"new", L"x", L"run"},
                                                      {L"C", L"new", L"x", L"run"},
                                                      {L"D", L"new", L"x", L"run"}};
    try {
        writer.Write(MakeContainerRowSet(incoming));
        ADD_FAILURE() << "no failure";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Reply not recognized.  Expected Yes, No, Yes All or No All.");
    }
    // "B" answered with No did not end the questions, and "D" was not asked about, so the writer
    // stopped at "C".
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    auto rows = stand.check.Query(L"SELECT sl_name, sl_description FROM " + stand.prefix + L"vq_script_language");
    std::sort(rows.begin(), rows.end());
    // What was written before the failure stays: "A" has the new text and spelling, and "e" was
    // inserted. The kept "b" also keeps its small letter, and "c" and "d" are as they were.
    EXPECT_EQ(rows, (std::vector<Stand::Row>{
                        {L"A", L"new"}, {L"b", L"old"}, {L"c", L"old"}, {L"d", L"old"}, {L"e", L"new"}}));
}

}  // namespace
}  // namespace Orvalin::KelCli
