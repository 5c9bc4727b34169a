// The "options" commands of the real program on the repository test stand, in
// each RDBMS form, as one interactive session walks them: export, an export
// over the file without --force, an import of the edited file, list-all, find
// by name and a find without a search switch, and a file with a document type
// refused unread. Then the repository's rows and its audit log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/PrivacySettings.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using testing::HasSubstr;
using testing::Not;

using KelCommandTest::ReadFileText;
using KelCommandTest::WriteFileText;

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    KelCommandTest::ReplaceOnce(text, from, to);
}

TEST(OptionsCommandsStand, ExportImportListAndFindInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(
            form, {L"vq_meta", L"vq_table_attributes", L"vq_kel_api_audit_log", L"vq_obj_type", L"vq_meta_names"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_meta (meta_name, meta_type_code, meta_dss_schema) VALUES ('Stand', 'T', NULL)");
        repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");

        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("options " + form.name);
        std::filesystem::create_directories(folder);
        const std::string exported = (folder / "exported.xml").string();
        const std::string edited = (folder / "edited.xml").string();
        const std::string hostile = (folder / "hostile.xml").string();

        KelCommandTest::OptionsStandSession session(form);
        const auto step = [&](const std::string& line, const std::string& answer) { session.Step(line, answer); };
        const auto then = [&](const std::string& answer) { session.Then(answer); };

        step("options export --file-name \"" + exported + "\"", KelCommandTest::ExportedAnswer(form, exported));
        const std::string schemaWord = form.teradata ? "Database" : "Schema";
        // The schema column is NULL: the option holds the default schema, the
        // user name on Oracle and Teradata.
        const std::string defaultSchema =
            form.teradata || form.name == "Oracle" ? Utf16ToUtf8(Stand::Stand().user) : std::string("dbo");
        std::string file = ReadFileText(exported);
        EXPECT_THAT(file, HasSubstr("<KelOptionsVersion>1.0.0.0</KelOptionsVersion>"));
        EXPECT_THAT(file, HasSubstr("<Repository_Name Type=\"WideString\" Name=\"Repository Name\">"));
        EXPECT_THAT(file, HasSubstr("<CurrentValue>Stand</CurrentValue>"));
        EXPECT_THAT(file, HasSubstr("<CurrentValue>Test</CurrentValue>"));
        EXPECT_THAT(file, HasSubstr("<Data_Warehouse_" + schemaWord + " Type=\"WideString\""));
        EXPECT_THAT(file, HasSubstr("<CurrentValue>" + defaultSchema + "</CurrentValue>"));

        step("options export --file-name \"" + exported + "\"",
             "The file " + exported + " already exists. Use --force to overwrite it.");

        Replace(file, "<CurrentValue>Stand</CurrentValue>", "<CurrentValue>O'Brien's</CurrentValue>");
        Replace(file, "<CurrentValue>Test</CurrentValue>", "<CurrentValue>production</CurrentValue>");
        Replace(file, "<CurrentValue>" + defaultSchema + "</CurrentValue>", "<CurrentValue>dw</CurrentValue>");
        WriteFileText(edited, file);
        step("options import --file-name \"" + edited + "\"", KelCommandTest::ImportedAnswer(form, edited));

        step("options list-all",
             "Record Set: \"Options\"\n"
             "\tRecord: \"Option\"\n"
             "\t\tField \"Path\" -> [Repository Identification/Repository/Data Warehouse " +
                 schemaWord +
                 "]\n"
                 "\t\tField \"Name\" -> [Data Warehouse " +
                 schemaWord +
                 "]\n"
                 "\t\tField \"Value\" -> [dw]\n");
        then("Completed successfully.\nListing all options succeeded\n");

        step("options find --find-text \"repository \" --search-names",
             "\t\tField \"Name\" -> [Repository Name]\n"
             "\t\tField \"Value\" -> [O'Brien's]\n");
        then("\t\tField \"Name\" -> [Repository Type]\n\t\tField \"Value\" -> [Production]\n");
        then(
            "\tRecord: \"Total\"\n\t\tField \"Count\" -> [2]\nCompleted successfully.\nFinding the option "
            "succeeded\n");
        step("options find --find-text name",
             "Either --search-names, --search-descriptions or --search-values must be specified");

        // An entity of the file's own would put this file's text into an option.
        WriteFileText(folder / "secret.txt", "secret text");
        std::string withEntity = file;
        Replace(withEntity, "<CurrentValue>O'Brien's</CurrentValue>", "<CurrentValue>&secret;</CurrentValue>");
        Replace(withEntity, "<KelOptions ",
                "<!DOCTYPE KelOptions [<!ENTITY secret SYSTEM \"" + (folder / "secret.txt").string() +
                    "\">]>\n<KelOptions ");
        WriteFileText(hostile, withEntity);
        step("options import --file-name \"" + hostile + "\"", "Unable to load the XML file " + hostile);
        EXPECT_EQ(session.Exit(), 0);

        const auto meta =
            repository.check.Query(L"SELECT meta_name, meta_type_code, meta_dss_schema FROM " + p + L"vq_meta");
        ASSERT_EQ(meta.size(), 1u);
        EXPECT_EQ(meta[0][0], L"O'Brien's");
        EXPECT_EQ(meta[0][1], L"P");
        EXPECT_EQ(meta[0][2], L"dw");
        // One row for each run that succeeded: export, import, list-all, find.
        const auto audit = repository.check.Query(L"SELECT kaal_name, kaal_num_inserted FROM " + p +
                                                  L"vq_kel_api_audit_log ORDER BY kaal_key");
        ASSERT_EQ(audit.size(), 4u) << session.Seen();
        EXPECT_EQ(audit[0][0], L"OptionsExportCommand");
        EXPECT_EQ(audit[1][0], L"OptionsImportCommand");
        EXPECT_EQ(audit[1][1], L"1");
        EXPECT_EQ(audit[2][0], L"OptionsListAllCommand");
        EXPECT_EQ(audit[3][0], L"OptionsFindCommand");
        EXPECT_THAT(session.Seen(), Not(HasSubstr("secret text")));
    }
}

// An import writes each type's build options over its stored specification:
// a build type and a version no option shows survive it, while the options
// the file changes are stored; a load type switched off in the file is
// stored as one disabled mapping.
TEST(CodeGenerationOptionsStand, AStoredBuildTypeSurvivesAnImportInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_kel_api_audit_log"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p + L"vq_meta (meta_name, meta_type_code) VALUES ('Stand', 'D')");
        repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (-6, 'M', "
                                 L"'Version:07000~;sbtype:Merge~;Update~;')");

        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("codegen " + form.name);
        std::filesystem::create_directories(folder);
        const std::string exported = (folder / "exported.xml").string();
        KelCommandTest::StandSession session(form);
        session.Step("options export --file-name \"" + exported + "\"", "Completed successfully.");

        std::string file = ReadFileText(exported);
        // The dimension's Truncate switched on, and file loads from Windows
        // connections into SQL Server targets switched off.
        const std::size_t dimensionSection =
            file.find("<Dimension>", file.find("<Default_Update_Procedure_Options Name="));
        ASSERT_NE(dimensionSection, std::string::npos) << file;
        const std::string truncate = "<Truncate Type=\"Boolean\" Name=\"Truncate\">\n";
        const std::size_t at = file.find(truncate, dimensionSection);
        ASSERT_NE(at, std::string::npos);
        const std::size_t current = file.find("<CurrentValue>false</CurrentValue>", at);
        file.replace(current, 34, "<CurrentValue>true</CurrentValue>");
        const std::size_t target = file.find("<SQL_Server_Target ");
        const std::size_t windows = file.find("<Windows_Connection ", target);
        const std::size_t fileLoad = file.find("<File_load ", windows);
        const std::size_t on = file.find("<CurrentValue>true</CurrentValue>", fileLoad);
        ASSERT_NE(on, std::string::npos);
        file.replace(on, 33, "<CurrentValue>false</CurrentValue>");
        const std::string edited = (folder / "edited.xml").string();
        WriteFileText(edited, file);
        session.Step("options import --file-name \"" + edited + "\"", "Completed successfully.");
        EXPECT_EQ(session.Exit(), 0);

        const auto dimensionRow =
            repository.check.Query(L"SELECT ta_text_1 FROM " + p + L"vq_table_attributes WHERE ta_obj_key = -6");
        ASSERT_EQ(dimensionRow.size(), 1u);
        const std::wstring spec = dimensionRow[0][0].value_or(L"");
        EXPECT_EQ(spec.find(L"Version:07000~;sbtype:Merge~;"), 0u) << Utf16ToUtf8(spec);
        EXPECT_NE(spec.find(L"DeleteTruncate~;"), std::wstring::npos) << Utf16ToUtf8(spec);
        EXPECT_NE(spec.find(L"Update~;"), std::wstring::npos) << Utf16ToUtf8(spec);
        const auto disabled =
            repository.check.Query(L"SELECT ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4 FROM " + p +
                                   L"vq_table_attributes WHERE ta_type = 'Y'");
        EXPECT_EQ(disabled, (std::vector<std::vector<std::optional<std::wstring>>>{{L"-1", L"2", L"4", L"-1", L"7"}}));
        // Rows the repository does not have are not made.
        const auto count = repository.check.Query(L"SELECT COUNT(*) FROM " + p + L"vq_table_attributes");
        EXPECT_EQ(count[0][0], L"3");
    }
}

// A row stored with its type in lower case is found, and updated rather than
// joined by a second one; writing empties the columns the settings do not use.
TEST(PrivacySettingsStand, RoundTripUpdatesALowerCaseRowInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta_admin"});
        const std::wstring table = repository.prefix + L"vq_meta_admin";
        repository.check.Execute(L"INSERT INTO " + table +
                                 L" (ma_type, ma_text_1, ma_ind_1, ma_ind_2, ma_val_3, ma_val_9) "
                                 L"VALUES ('c', 'old text', 'y', 'N', 7, 5)");
        KelOptions::ForwardingDataAccessLayer layer(repository.Layer());

        KelOptions::RepositoryPrivacySettings settings =
            KelOptions::ReadRepositoryPrivacySettings(*layer.GetMetaAdminTable());
        ASSERT_TRUE(settings.maskingAndEditing.has_value());
        EXPECT_FALSE(settings.encryptionAndLogin.has_value());
        EXPECT_TRUE(settings.maskingAndEditing->maskInput[0]);
        EXPECT_FALSE(settings.maskingAndEditing->maskInput[1]);
        EXPECT_EQ(settings.maskingAndEditing->editingDisabled[2], 1);

        settings.maskingAndEditing->maskInput[1] = true;
        settings.encryptionAndLogin.emplace().loginMethod = 3;
        settings.encryptionAndLogin->encrypt[5] = 1;
        KelOptions::WriteRepositoryPrivacySettings(settings, *layer.GetMetaAdminTable());

        const auto rows = repository.check.Query(
            L"SELECT ma_type, ma_text_1, ma_ind_1, ma_ind_2, ma_ind_3, ma_val_3, ma_val_6, ma_val_9, ma_val_11 FROM " +
            table + L" ORDER BY ma_type");
        ASSERT_EQ(rows.size(), 2u);
        const std::optional<std::wstring> empty = form.EmptyText();
        EXPECT_EQ(rows[0],
                  (std::vector<std::optional<std::wstring>>{L"E", empty, empty, empty, empty, L"0", L"1", L"0", L"3"}));
        EXPECT_EQ(rows[1],
                  (std::vector<std::optional<std::wstring>>{L"c", empty, L"Y", L"Y", L"N", L"1", L"0", L"0", L"0"}));

        const KelOptions::RepositoryPrivacySettings back =
            KelOptions::ReadRepositoryPrivacySettings(*layer.GetMetaAdminTable());
        ASSERT_TRUE(back.encryptionAndLogin.has_value());
        EXPECT_EQ(back.encryptionAndLogin->loginMethod, 3);
        EXPECT_EQ(back.maskingAndEditing->maskInput, settings.maskingAndEditing->maskInput);
    }
}

// An export over a file (--force) cancelled at moments across its run, by
// Ctrl-C, by the terminal closed and by its output closed (a pager quit): it
// ends by itself each time, and either it says "cancelled" and the old file
// is as it was, or the whole export took the file's place and it says that
// it was written; never "cancelled" with the old file gone. No temporary file
// is left beside it.
TEST(OptionsCommandsStand, AnExportCancelledAcrossItsSaveNeverSaysCancelledOverAReplacedFile)
{
    const StandForm form = Dao::Testing::StandForms()[0];
    StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_kel_api_audit_log", L"vq_obj_type"});
    const std::wstring& p = repository.prefix;
    repository.check.Execute(L"INSERT INTO " + p +
                             L"vq_meta (meta_name, meta_type_code, meta_dss_schema) VALUES ('Stand', 'T', NULL)");
    repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
    Orvalin::Testing::TempDir folder;
    const std::filesystem::path file = folder.Path() / "options.xml";
    const std::string old = "the old file, which only a whole export may replace\n";
    std::vector<std::string> arguments{"options", "export", "--force", "--file-name", file.string()};
    for (auto& option : KelCommandTest::StandLogin(form))
        arguments.push_back(std::move(option));

    // One export as it goes when nothing cancels it: what it writes, and how
    // long it takes.
    WriteFileText(file, old);
    const auto begun = std::chrono::steady_clock::now();
    std::string exported;
    {
        KelCommandTest::TypedSession session(arguments);
        ASSERT_EQ(session.WaitForEnd(), 0) << session.Seen();
        ASSERT_THAT(session.Seen(), HasSubstr(KelCommandTest::ExportedAnswer(form, file.string())));
        exported = ReadFileText(file.string());
    }
    const auto took = std::chrono::steady_clock::now() - begun;
    ASSERT_NE(exported, old);

    const struct {
        const char* way;
        std::function<void(KelCommandTest::TypedSession&)> cancel;
    } ways[] = {
        {"SIGINT", [](KelCommandTest::TypedSession& session) { session.Signal(SIGINT); }},
        {"SIGHUP", [](KelCommandTest::TypedSession& session) { session.Signal(SIGHUP); }},
        {"closed output",
         [](KelCommandTest::TypedSession& session) {
             session.CloseOutput();
             // Answered on the output, whose write then fails.
             session.TryType("status");
         }},
    };
    constexpr int Moments = 12;
    int cancelled = 0;
    int written = 0;
    int early = 0;
    for (const auto& way : ways) {
        for (int k = 0; k < Moments; ++k) {
            const auto moment = std::chrono::duration_cast<std::chrono::microseconds>(took * k / Moments);
            SCOPED_TRACE(std::string(way.way) + " " + std::to_string(moment.count() / 1000) + " ms into an export of " +
                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms");
            WriteFileText(file, old);
            KelCommandTest::TypedSession session(arguments);
            std::this_thread::sleep_for(moment);
            if (!session.HasEnded())
                way.cancel(session);
            const int exitCode = session.WaitForEnd();
            const std::string now = ReadFileText(file.string());
            if (session.TermSignal() != 0) {
                // A signal that came before the program ran its command ends
                // it as the signal does, before anything was written.
                EXPECT_EQ(now, old);
                EXPECT_EQ(session.Seen(), "");
                ++early;
            } else {
                EXPECT_EQ(exitCode, 0) << session.Seen();
            }
            EXPECT_TRUE(now == old || now == exported) << "neither the old file nor the whole export";
            if (session.Seen().find("Operation has been cancelled") != std::string::npos) {
                ++cancelled;
                EXPECT_EQ(now, old) << "told \"cancelled\" with the old file replaced";
            }
            if (session.Seen().find("were read and written into the file") != std::string::npos) {
                ++written;
                EXPECT_EQ(now, exported);
            }
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                ++entries;
            EXPECT_EQ(entries, 1u) << "a temporary file was left beside the export";
        }
    }
    std::cout << "Of " << Moments * 2 << " exports signalled, " << cancelled << " said cancelled, " << written
              << " said written, " << early << " ended by the signal before their command ran\n";
    EXPECT_GT(cancelled, 0);
    EXPECT_LT(early, Moments) << "the signals came too early to cancel anything";
}

// Whether the process has ended (a zombie, or reaped).
bool HasGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

// A signal at moments across the program's end: from the export's file in
// place (the command still writing its last words) and from its last words
// on the output to the process's end. The program is stopped at the first
// sight of either, and let go on in small steps, a few more each run,
// before the signal; so the signals land across a window that a run
// otherwise seldom meets. Once its work is done the program ends as the work
// did, its words written, never by the signal.
TEST(OptionsCommandsStand, ASignalAsTheProgramEndsAfterItsWorkNeverEndsItByTheSignal)
{
    const StandForm form = Dao::Testing::StandForms()[0];
    StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_kel_api_audit_log", L"vq_obj_type"});
    const std::wstring& p = repository.prefix;
    repository.check.Execute(L"INSERT INTO " + p +
                             L"vq_meta (meta_name, meta_type_code, meta_dss_schema) VALUES ('Stand', 'T', NULL)");
    repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
    Orvalin::Testing::TempDir folder;
    const std::filesystem::path file = folder.Path() / "options.xml";
    const std::string old = "the old file, which only a whole export may replace\n";
    std::vector<std::string> arguments{"options", "export", "--force", "--file-name", file.string()};
    for (auto& option : KelCommandTest::StandLogin(form))
        arguments.push_back(std::move(option));
    const std::string done = "were read and written into the file";
    constexpr int Moments = 8;
    int caught = 0;
    int runs = 0;
    for (const bool fromWords : {false, true})
        for (int k = 0; k < Moments; ++k) {
            const int signal = k % 2 == 0 ? SIGINT : SIGHUP;
            const int steps = fromWords ? k : 3 * k;
            SCOPED_TRACE(std::string(signal == SIGINT ? "SIGINT " : "SIGHUP ") + std::to_string(steps) +
                         (fromWords ? " steps after its last words were seen" : " steps after its file was replaced"));
            ++runs;
            WriteFileText(file, old);
            KelCommandTest::TypedSession session(arguments);
            const pid_t pid = session.Pid();
            bool seen = false;
            if (fromWords) {
                seen = session.WaitFor(done, 60'000);
            } else {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!session.HasEnded() && ReadFileText(file.string()) == old &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                seen = !session.HasEnded() && ReadFileText(file.string()) != old;
            }
            if (seen && ::kill(pid, SIGSTOP) == 0) {
                for (int step = 0; step < steps && !HasGone(pid); ++step) {
                    ::kill(pid, SIGCONT);
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    ::kill(pid, SIGSTOP);
                }
                if (!HasGone(pid)) {
                    ::kill(pid, signal);
                    ++caught;
                }
                ::kill(pid, SIGCONT);
            }
            const int exitCode = session.WaitForEnd();
            EXPECT_EQ(session.TermSignal(), 0) << "ended by the signal after its work:\n" << session.Seen();
            EXPECT_EQ(exitCode, 0) << session.Seen();
            EXPECT_THAT(session.Seen(), HasSubstr(done));
            EXPECT_NE(ReadFileText(file.string()), old);
        }
    std::cout << "Of " << runs << " exports, " << caught << " were signalled before they had ended\n";
    EXPECT_GT(caught, runs / 2) << "the signals seldom came before the program's end";
}

}  // namespace
}  // namespace Orvalin::KelCli
