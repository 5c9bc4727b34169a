// The finishing phases of a deployment on the repository test stand in each
// RDBMS form: the sample file set run to its end (post statements, then the
// application's post-SQL file, then the application record), a run with a
// failing statement ending as a partial install, the default configured
// connection made once, the end-of-statement notes (and none once the real
// program's options import set the indicator to ";"), the SQL Server line fix
// on the stand, and the real program deploying the sample to its end and then
// generating an update routine that its next deployment skips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "KelCli/Commands/Object/RoutineTextRendering.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "MetaAccess/VqlMetaCom.h"
#include "Routine/RoutineTextGenerator.h"
#include "tests/services/StandInServices.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using ::testing::Contains;
using Testing::DeploymentStand;
using ::testing::ElementsAre;

// The call runs while the namespace-scope objects of the program are initialised, so its effect is
// in place before a test body here starts.
const testing::Environment* const FinishFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// The sample file set of a form in a folder of the test's own; the data file
// gets the lines given after its own, and a post-SQL file is written when
// one is given.
struct FinishSample {
    // An empty `extraData` leaves the copied data file as it is, and an empty `postSql` writes no
    // post-SQL file. `name` picks the subfolder of the scratch folder, so two samples alive at
    // once need different names.
    FinishSample(const StandForm& form, const std::string& name, const std::wstring& extraData,
                 const std::wstring& postSql)
        : folder(std::filesystem::path(KelTest::ScratchFolder()) / name)
    {
        // Files left by a run that was cut short must go first: `copy_file` without options throws
        // when the target already exists.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The copy is flat: each entry goes under its own file name directly into the folder, with
        // no descent into subfolders.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(
                 Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form)))))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
        if (!extraData.empty()) {
            // Append mode puts the extra lines after the ones copied, and binary mode keeps their
            // "\r\n" unchanged. No byte-order mark is written here, because it would land in the
            // middle of the file.
            std::ofstream data(folder / "app_data_SMPL_1.vqt", std::ios::binary | std::ios::app);
            Write(data, extraData);
        }
        if (!postSql.empty()) {
            // This file is written from nothing, so unlike the data file it needs its own
            // byte-order mark; FF FE announces UTF-16 with the low byte first, the order `Write`
            // uses.
            std::ofstream post(folder / "app_post_SMPL_1.vqt", std::ios::binary | std::ios::trunc);
            post.write("\xFF\xFE", 2);
            Write(post, postSql);
        }
    }
    // The folder lives as long as the sample. The tests declare the sample before the stand that
    // is given its directory, so the stand is destroyed first and the files stay in place for as
    // long as it exists.
    ~FinishSample() { std::filesystem::remove_all(folder); }

    // Turns each `wchar_t` into two bytes, low byte first: L'A' (0x41) becomes 41 00. Only the low
    // 16 bits are kept and no surrogate pairs are made, so the text must stay within characters
    // that fit one UTF-16 unit.
    static void Write(std::ofstream& file, const std::wstring& text)
    {
        std::string bytes;
        for (const wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
        // The length is passed explicitly because the bytes are full of zeros; writing them as a C
        // string would stop after the first ASCII character.
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The slash at the end is part of the value handed to the stand. Tests that load no file set
    // in their own process pass an empty string instead.
    std::wstring Directory() const { return folder.wstring() + L"/"; }

    std::filesystem::path folder;
};

// The command line's view that also keeps the progress texts.
class ProgressKeepingView : public DeployerView {
public:
    using DeployerView::DeployerView;
    // Keeps the text and then hands it on, so the base view still does its own work with each
    // message.
    void ProgressMessage(const CString& text) override
    {
        progress.push_back(text);
        DeployerView::ProgressMessage(text);
    }
    std::vector<std::wstring> progress;
};

// Runs load and deploy in that order on the stand's controller and turns an exception into its
// text, so a caller can assert on "" and see the reason when that fails. A failing SQL statement
// is not such an exception: the partial install test also expects "" here.
std::string DeployFinishSample(DeploymentStand& stand)
{
    try {
        stand.controller.LoadFileSetApplication(L"SMPL", L"1");
        stand.controller.DeployFileSetApplication(L"SMPL", L"1", {});
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Reads the value from the repository rather than from the model. A missing value comes back as
// "(null)", which makes a failed comparison readable. `name` goes into the SQL as it is, so it
// must not contain a quote.
std::wstring ParameterValue(const DeploymentStand& stand, const std::wstring& name)
{
    return stand.check
        .Scalar(L"SELECT dss_parameter_value FROM " + stand.prefix + L"dss_parameter WHERE dss_parameter_name = '" +
                name + L"'")
        .value_or(L"(null)");
}

// Joins the view's lists into one, keeping their order, so `back()` is the last line of the last
// list reported and an index counts lines across lists.
std::vector<CString> InformationTexts(const DeploymentStand& stand)
{
    std::vector<CString> texts;
    for (const auto& entry : stand.view.InformationLists())
        for (const CString& text : entry)
            texts.push_back(text);
    return texts;
}

TEST(DeploymentFinishStand, PostStatementsThenThePostSqlFileThenTheApplicationRecord)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        // Two statements on two parameters: `smpl_region` is also set by the sample's own
        // statements and so shows the order, while `smpl_year` shows that the file was run past
        // its first statement.
        FinishSample sample(form, "finish_post", L"",
                            L"UPDATE _VQ&DATABASE_dss_parameter SET dss_parameter_value = 'East' WHERE "
                            L"dss_parameter_name = 'smpl_region';\r\nUPDATE _VQ&DATABASE_dss_parameter SET "
                            L"dss_parameter_value = '2027' WHERE dss_parameter_name = 'smpl_year';\r\n");
        DeploymentStand stand(form, sample.Directory());
        // With the table emptied, the status query further down needs no WHERE clause and can only
        // find a record written by this deployment.
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_app");
        ASSERT_EQ(DeployFinishSample(stand), "");
        // The collated statement set South; the file ran after it.
        EXPECT_EQ(ParameterValue(stand, L"smpl_region"), L"East");
        EXPECT_EQ(ParameterValue(stand, L"smpl_year"), L"2027");
        const std::vector<CString> texts = InformationTexts(stand);
        EXPECT_THAT(texts, Contains(L"Application import complete"));
        // Beyond being present, the completion text has to be the last one, so nothing may be
        // reported to the view after it.
        EXPECT_EQ(texts.back(), L"Application import complete");
        EXPECT_THAT(stand.trace.lines, Contains(L"Application import complete"));
        EXPECT_EQ(stand.check.Scalar(L"SELECT ap_status FROM " + stand.prefix + L"vq_app"), L"Completed");
        // The status is held twice, in the repository row and in the model, and the two have to
        // agree.
        EXPECT_EQ(stand.model.GetApplicationStatus(), L"Completed");
    }
}

TEST(DeploymentFinishStand, AFailingStatementEndsAsAPartialInstall)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        // The statement goes into the data file, so it runs with the sample's own statements and
        // not from a post-SQL file. Its table does not exist, which makes it fail on each form.
        FinishSample sample(form, "finish_failing",
                            L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_no_such_table (a) VALUES (1);\r\n", L"");
        DeploymentStand stand(form, sample.Directory());
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_app");
        ASSERT_EQ(DeployFinishSample(stand), "");
        const std::vector<CString> texts = InformationTexts(stand);
        // Guards the index below: sizes are unsigned, so with one text `size() - 2` would wrap
        // round to a huge number. An ASSERT leaves the whole test, which means the remaining forms
        // are not run after it fails.
        ASSERT_GE(texts.size(), 2u);
        // The count covers just the added statement, so a failure in one of the sample's own
        // statements would change the number and be noticed here.
        EXPECT_EQ(texts[texts.size() - 2], L"1 statements failed on the metadata repository.");
        EXPECT_EQ(texts.back(), L"Application import complete");
        // The completion text is the same as after a full success; the status in the record is
        // what tells the two endings apart.
        EXPECT_EQ(stand.check.Scalar(L"SELECT ap_status FROM " + stand.prefix + L"vq_app"), L"Partial Install");
        // The statements after the failure still ran.
        EXPECT_EQ(ParameterValue(stand, L"smpl_region"), L"South");
    }
}

// The real program exports the options, the Code Generation "End Of
// Statement" indicator is set to `indicator` in the file, and the program
// imports it.
void ImportEndOfStatementIndicator(const StandForm& form, const std::string& indicator)
{
    const std::filesystem::path folder = std::filesystem::path(KelTest::ScratchFolder()) / "finish_eos_options";
    // Also clears what an earlier call left behind when one of the ASSERTs below ended it before
    // its own clean-up.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string exported = (folder / "exported.xml").string();
    const std::string edited = (folder / "edited.xml").string();
    const KelTest::ProgramResult exporting =
        KelCommandTest::RunOnStand(form, {"options", "export", "--file-name", exported});
    // An ASSERT in a helper returns from the helper only, and the calling test carries on. That is
    // why the caller checks the stored indicator again itself.
    ASSERT_THAT(exporting.out, ::testing::HasSubstr("Completed successfully")) << exporting.out << exporting.err;
    std::string file;
    {
        // The inner block closes the exported file as soon as it is read. Binary mode keeps the
        // bytes as they are, so the edited copy differs from the export in the indicator alone.
        std::ifstream in(exported, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The space at the end of the search text matches an opening tag with attributes, and neither
    // the closing tag nor an element whose name merely starts the same way.
    const std::size_t element = file.find("<End_Of_Statement_Indicator ");
    ASSERT_NE(element, std::string::npos) << file.substr(0, 2000);
    const std::size_t value = file.find("<CurrentValue>", element);
    ASSERT_NE(value, std::string::npos);
    // Steps over the tag to the first character of the value. The tag has 14 characters, so a tag
    // found at 100 gives a start of 114.
    const std::size_t start = value + std::string("<CurrentValue>").size();
    const std::size_t end = file.find("</CurrentValue>", start);
    // Without this check, an indicator element lacking a value would let the search run on and
    // edit the value of a later element. A missing closing tag fails as well, since `npos` is the
    // largest `size_t` and is never less than the other position.
    ASSERT_LT(end, file.find("</End_Of_Statement_Indicator>", element));
    // An empty old value works too: start equals end and the call becomes an insertion. The
    // indicator goes in without escaping, so a caller passing "<" or "&" would have to give the
    // XML entity.
    file.replace(start, end - start, indicator);
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // flushed and closed before the program opens it.
    std::ofstream(edited, std::ios::binary) << file;
    const KelTest::ProgramResult importing =
        KelCommandTest::RunOnStand(form, {"options", "import", "--file-name", edited});
    EXPECT_THAT(importing.out, ::testing::HasSubstr("Completed successfully")) << importing.out << importing.err;
    std::filesystem::remove_all(folder);
}

TEST(DeploymentFinishStand, EndOfStatementNotesForOldBlockProcedures)
{
    const StandForm form = StandForms().front();
    const struct {
        const wchar_t* productVersion;
        bool semicolonImported;  // the real program's options import set the indicator to ";"
        std::vector<std::wstring> progress;
        bool notes;
    } cases[] = {
        {L"6.8.6.1",
         false,
         {L"Examined 1 procedures for possible 'end of statement' character update",
          L"Examined 2 procedures for possible 'end of statement' character update",
          L"Examined 3 procedures for possible 'end of statement' character update"},
         true},
        {L"6.8.6.2", false, {}, false},
        {L"6.8.6.1", true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(std::wstring(c.productVersion) + (c.semicolonImported ? L" ;" : L" -")));
        DeploymentStand stand(form, L"");
        // The expected progress counts are exact, so procedures left by other tests have to go.
        // The attribute rows of key 0 go too, since an indicator left from an earlier case would
        // decide the outcome of this one.
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_pro_header");
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_table_attributes WHERE ta_obj_key = 0");
        if (c.semicolonImported) {
            // The row the code generation options keep the indicator in, as
            // repository creation writes it.
            stand.Execute(L"INSERT INTO " + stand.prefix +
                          L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
            ImportEndOfStatementIndicator(form, ";");
            // Stops the case if the import did not reach the repository; otherwise a case without
            // notes could not be put down to the indicator.
            ASSERT_EQ(stand.check.Scalar(L"SELECT ta_text_3 FROM " + stand.prefix +
                                         L"vq_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'"),
                      std::optional<std::wstring>(L";"));
        }
        int key = 500;
        // Makes procedures 500, 501 and 502. The middle one has another type, yet the progress
        // still runs up to 3, so it is counted as examined like the others.
        for (const wchar_t* type : {L"B", L"P", L"B"}) {
            stand.Execute(L"INSERT INTO " + stand.prefix + L"vq_pro_header (ph_obj_key, ph_name, ph_type) VALUES (" +
                          std::to_wstring(key) + L", 'proc" + std::to_wstring(key) + L"', '" + type + L"')");
            // The repository row and the application object share the key through `NewKey`, which
            // ties the object in the model to its header row.
            stand.model.AddApplicationObject(key, 1, L"proc" + std::to_wstring(key)).NewKey = key;
            ++key;
        }
        stand.model.GetSummary().KelVersion = c.productVersion;
        stand.access.ConnectMetaRepository(L"", L"", L"", 1);
        // A view of this test's own replaces the stand's, because the stand's does not keep
        // progress texts. The information lists are then read from this view as well, so
        // `InformationTexts`, which reads the stand's, does not fit here.
        ProgressKeepingView view(stand.login, stand.options, nullptr);
        stand.controller.SetView(&view);

        stand.controller.CheckEndOfStatementIndicator();

        std::vector<std::wstring> examined;
        // `rfind` with position 0 can match only at the start, which makes it a prefix test. Other
        // progress texts are passed over, so the comparison covers the examined counts alone.
        for (const std::wstring& text : view.progress)
            if (text.rfind(L"Examined ", 0) == 0)
                examined.push_back(text);
        EXPECT_EQ(examined, c.progress);
        std::vector<CString> texts;
        for (const auto& entry : view.InformationLists())
            texts.insert(texts.end(), entry.begin(), entry.end());
        if (c.notes)
            EXPECT_THAT(texts, ElementsAre(L"**NOTE**",
                                           L"Please note that the default SQL Block terminator has been changed to "
                                           L"<EOS>.",
                                           L"**NOTE**",
                                           L"If you wish you can set the default terminator to ; in  Tools -> Options "
                                           L"-> Code Generation."));
        else
            EXPECT_TRUE(texts.empty());
    }
}

TEST(DeploymentFinishStand, TheDefaultConfiguredConnectionWithWhatItNeeds)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring& p = stand.prefix;
        // The checks below count the rows of `vq_ui_config` and look up others by name, so rows
        // left from before would distort them. `vq_dbc_connect` is not cleared; the new connection
        // is found there by its name.
        for (const wchar_t* table : {L"vq_ui_config", L"vq_scr_header", L"vq_scr_line", L"vq_table_attributes"})
            stand.Execute(L"DELETE FROM " + p + table);
        stand.model.SetMetaSchemaPrefix(p);
        stand.access.ConnectMetaRepository(L"", L"", L"", 1);

        stand.controller.InsertDefaultConfigConnection();

        const auto scalar = [&](const std::wstring& sql) { return stand.check.Scalar(sql).value_or(L"(null)"); };
        // The key is kept as text because it is pasted into the queries that follow. If the
        // connection is missing, the text "(null)" is compared as NULL and matches no row, so the
        // later checks fail instead of reading another connection's data.
        const std::wstring connection =
            scalar(L"SELECT dc_obj_key FROM " + p + L"vq_dbc_connect WHERE dc_name = 'DefaultConfigConnection'");
        EXPECT_EQ(scalar(L"SELECT dc_type FROM " + p + L"vq_dbc_connect WHERE dc_obj_key = " + connection), L"Z");
        EXPECT_EQ(scalar(L"SELECT oo_type_key FROM " + p + L"vq_obj_object WHERE oo_obj_key = " + connection), L"11");
        const std::wstring connectionConfig =
            scalar(L"SELECT uc_key FROM " + p + L"vq_ui_config WHERE uc_name = 'DefaultConnectionConfig'");
        const std::wstring loadTableConfig =
            scalar(L"SELECT uc_key FROM " + p + L"vq_ui_config WHERE uc_name = 'DefaultLoadTableConfig'");
        // Exactly the two configurations looked up above may exist; a second copy of either would
        // raise the count.
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_ui_config"), L"2");
        const std::wstring script =
            scalar(L"SELECT sh_obj_key FROM " + p + L"vq_scr_header WHERE sh_name = 'DefaultBrowseScript'");
        // The expected number of lines comes from the program's own example script, so a change to
        // the script's length needs no change here.
        std::vector<CString> lines;
        CVqlMetaCom::ExampleBrowseScriptText(lines);
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_scr_line WHERE sl_obj_key = " + script),
                  std::to_wstring(lines.size()));
        // The sort by `ta_type` fixes the row order. Row K must carry the key of the browse
        // script, and row N the keys of the connection and load table configurations in that
        // order, so this also proves the links between the new objects. The text of an empty
        // column differs between the forms, hence `EmptyText()`.
        EXPECT_EQ(stand.check.Query(L"SELECT ta_type, ta_val_1, ta_val_2, ta_text_1 FROM " + p +
                                    L"vq_table_attributes WHERE ta_obj_key = " + connection + L" ORDER BY ta_type"),
                  (std::vector<Stand::Row>{
                      {L"B", L"0", L"0",
                       L"CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]CP_HGX_SqoopBaseTarget"
                       L"Dir[VQH][VQH]CP_Sqoop_ConnMgr[VQH][VQH]CP_Sqoop_ExportColumns[VQH]1[VQH]CP_Sqoop_OmitDriver"
                       L"[VQH]0[VQH]CP_Sqoop_QualifyTable[VQH]1[VQH]"},
                      {L"E", L"0", L"0", form.EmptyText()},
                      {L"K", script, L"0", L"Windows"},
                      {L"N", connectionConfig, loadTableConfig, form.EmptyText()}}));
        // No statement failed (a script language added on the way is noted).
        for (const auto& entry : stand.view.InformationLists())
            if (entry.back().rfind(L"Script language does not exist.", 0) != 0)
                ADD_FAILURE() << Utf16ToUtf8(entry.front()) << " | " << Utf16ToUtf8(entry.back());
    }
}

// A controller whose run generates update routines.
class GeneratingController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    // The options are protected members, which is why a derived class sets them. The order
    // matters: the single option is switched on after the initialisation, so the defaults cannot
    // overwrite it.
    void GenerateUpdateRoutinesOn(int rdbmsType)
    {
        Deployment::InitialiseDeploymentOptions(m_options, rdbmsType, false);
        m_options.GenerateUpdateRoutines.Value = true;
    }
    // A run whose procedure lines were loaded natively.
    void NativeLoadRun(int rdbmsType)
    {
        Deployment::InitialiseDeploymentOptions(m_options, rdbmsType, false);
        m_options.NativeProcedureLoad.Value = true;
        // `ApplyProcedureLineFixes` is called here without a deployment around it, so the context
        // is built by hand. It holds plain pointers to this controller's own options and counters
        // and must not be used after the controller is gone.
        m_context = std::make_unique<ExecuteContext>();
        m_context->Options = &m_options;
        m_context->Counters = &m_counters;
    }
};

TEST(DeploymentFinishStand, TheSqlServerLineFixEndsEveryLine)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, L"");
    const std::wstring& p = stand.prefix;
    stand.Execute(L"DELETE FROM " + p + L"vq_pro_line");
    stand.Execute(L"DELETE FROM " + p + L"vq_scr_line");
    // One line without a line end and one that already has it: "select 1" must gain a line feed,
    // while "go" must keep its single one and not get a second.
    stand.Execute(L"INSERT INTO " + p +
                  L"vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (7, 1, 'select 1'), "
                  L"(7, 2, 'go' || chr(10))");
    stand.Execute(L"INSERT INTO " + p + L"vq_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (9, 1, 'echo')");
    GeneratingController controller(&stand.model, &stand.access, &stand.trace, &stand.types, L"", &stand.cancel, L"");
    controller.SetView(&stand.view);
    // Has to come before the fix is applied, since it supplies the options and the context of the
    // run.
    controller.NativeLoadRun(stand.access.GetRdbmsType());

    controller.ApplyProcedureLineFixes();

    EXPECT_EQ(stand.check.Query(L"SELECT pl_line FROM " + p + L"vq_pro_line ORDER BY pl_line_no"),
              (std::vector<Stand::Row>{{L"select 1\n"}, {L"go\n"}}));
    // Script lines are covered by the same call, not just procedure lines.
    EXPECT_EQ(stand.check.Scalar(L"SELECT sl_line FROM " + p + L"vq_scr_line"), L"echo\n");
    EXPECT_TRUE(stand.view.InformationLists().empty());
}

TEST(DeploymentFinishStand, UpdateRoutinesGeneratedThenSkipped)
{
    const Orvalin::Testing::StandInOperatorSettings engine{Orvalin::Testing::ServiceScript{}};
    // The rendering the program registers at its start.
    RegisterTemplateEngineRoutineText();
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring& p = stand.prefix;
        for (const wchar_t* table : {L"vq_fact_tab", L"vq_dbc_target", L"vq_tem_header", L"vq_pro_header",
                                     L"vq_pro_line", L"vq_obj_pro_map", L"vq_table_attributes"})
            stand.Execute(L"DELETE FROM " + p + table);
        // Source rows shared with the update routine tests of the command line. They are inserted
        // after the tables are cleared, so their fixed keys do not meet old rows.
        std::vector<std::wstring> rows = KelCommandTest::UpdateRoutineSourceRows(p);
        // fact_sales links its update template.
        rows.push_back(L"INSERT INTO " + p +
                       L"vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (8, 'L', '1', 50)");
        for (const std::wstring& sql : rows)
            stand.Execute(sql);
        stand.model.Reset(false, 1);
        // `NewKey` 8 is the key the attribute row above uses, which is how the object in the model
        // leads to its linked template, 50.
        stand.model.AddApplicationObject(1002, 5, L"fact_sales").NewKey = 8;
        stand.access.ConnectMetaRepository(L"", L"", L"", 1);
        GeneratingController controller(&stand.model, &stand.access, &stand.trace, &stand.types, L"", &stand.cancel,
                                        L"");
        controller.SetView(&stand.view);
        controller.GenerateUpdateRoutinesOn(stand.access.GetRdbmsType());

        // The same call is made twice on purpose, with nothing reset in between: the first
        // generates and links the routine, and the second finds that link and skips.
        controller.GenerateRoutines();
        controller.GenerateRoutines();

        const std::vector<CString> texts = InformationTexts(stand);
        // Each call reports two texts, so indexes 0 and 1 belong to the first and 2 and 3 to the
        // second. The size is asserted first because the lines below index into the list.
        ASSERT_EQ(texts.size(), 4u) << Utf16ToUtf8(texts.empty() ? L"" : texts.back());
        EXPECT_EQ(texts[0], L"fact_sales");
        EXPECT_EQ(texts[1], L"Successfully generated update routine update_fact_sales.");
        EXPECT_EQ(texts[3],
                  L"Skipping generate update routine. A linked routine already exists for the operation of "
                  L"the routine owner.");
        // The generated routine joined the application's objects.
        ASSERT_GE(stand.model.GetApplicationObjects().size(), 2u);
        // `fact_sales` was added first and sits at index 0, so the generated routine, appended by
        // the run, is at index 1.
        EXPECT_EQ(stand.model.GetApplicationObjects()[1].Name, L"update_fact_sales");
        // A count of 1 after two calls shows that the skipped one wrote no second header.
        EXPECT_EQ(
            stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_pro_header WHERE ph_name = 'update_fact_sales'"),
            L"1");
    }
    // The factory is registered for the whole process; an empty one is put back so that tests
    // running later do not get this rendering.
    Routine::RegisterRoutineTextGeneratorFactory({});
}

// A run of the real program deploying the sample file set of `form`; the
// text of its logs.
struct ProgramDeployment {
    KelTest::ProgramResult result;
    std::string log;
};

ProgramDeployment DeploySampleWithProgram(const StandForm& form, std::vector<std::string> more = {})
{
    const std::filesystem::path data = std::filesystem::path(KelTest::ScratchFolder()) / "finish_program_data";
    // Logs of an earlier run would otherwise be read as part of this one. The second deployment of
    // the update routine test relies on this when it checks that no success text is in its log.
    std::filesystem::remove_all(data);
    KelTest::ProgramRun run;
    run.arguments = {"deployment",
                     "deploy",
                     "--app-dir",
                     Utf16ToUtf8(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form))),
                     "--app-number",
                     "SMPL",
                     "--app-version",
                     "1",
                     "--log-level",
                     "5"};
    // The extra arguments follow the fixed ones, and the login options come last. `more` is a copy
    // owned by this function, so its strings can be moved out.
    for (auto& argument : more)
        run.arguments.push_back(std::move(argument));
    for (auto& option : KelCommandTest::StandLogin(form))
        run.arguments.push_back(std::move(option));
    // Points the program's data at the folder cleared above, and the logs are collected from
    // there.
    run.environment["KEL_PROGRAM_DATA"] = data.string();
    run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
    ProgramDeployment deployment{KelTest::RunProgram(run), {}};
    // A recursive iterator throws on a folder that does not exist. If the program ended before
    // creating it, the log stays empty and the caller's own checks report the failure.
    if (std::filesystem::exists(data))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
            if (entry.is_regular_file() && entry.path().extension() == ".log") {
                std::ifstream file(entry.path());
                // All log files are joined into one text. The iterator's order is unspecified, so
                // callers should search for texts and not rely on the order of two files.
                deployment.log.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
    std::filesystem::remove_all(data);
    return deployment;
}

std::string LogEnd(const std::string& log)
{
    // Keeps failure messages short: a log of 5000 characters is cut to start at 2000, and one of
    // 200 is given whole. The size is compared before subtracting because the unsigned difference
    // would wrap round.
    return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

// The real program deploys the sample file set: the completion's information
// line, the application record with the six counts, the finished line of its
// log. Then, with the template-engine stand-in as the program's service and
// options that generate update routines, a deployment generates fact_sales's
// update routine and the next one skips it.
TEST(DeploymentFinishStand, TheProgramDeploysTheSampleToItsEnd)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring& p = stand.prefix;
        stand.Execute(L"DELETE FROM " + p + L"vq_app");
        const ProgramDeployment first = DeploySampleWithProgram(form);
        const KelTest::ProgramResult& result = first.result;
        EXPECT_THAT(result.out, ::testing::HasSubstr("-> [Application import complete]\n")) << result.out;
        EXPECT_THAT(result.out, ::testing::HasSubstr("Deploying the application succeeded")) << result.out;
        // The column order is part of the check: the six counts are compared as one string with
        // the numbers of the finished line, so they must be selected in the order the log prints
        // them.
        const auto record = stand.check.Query(
            L"SELECT ap_status, ap_add_count, ap_replace_count, ap_create_count, ap_alter_count, ap_compile_count, "
            L"ap_delete_count FROM " +
            p + L"vq_app");
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].at(0), L"Completed");
        // Builds a text such as "12 0 3 ", one space after each number. A missing count becomes
        // "-", which no logged number can equal.
        std::string counts;
        for (std::size_t i = 1; i < record[0].size(); ++i)
            counts += Utf16ToUtf8(record[0].at(i).value_or(L"-")) + " ";
        const std::string& log = first.log;
        if (form.name == "SQL Server") {
            // The storage look-up of the first pass says why it found nothing.
            EXPECT_THAT(log, ::testing::HasSubstr("The data warehouse connection 'DataWarehouse' gave no list of its "
                                                  "database's file groups: No ODBC connection defined for the target "
                                                  "database"))
                << LogEnd(log);
        }
        const std::size_t finished = log.find("Deployment finished. Items added [");
        ASSERT_NE(finished, std::string::npos) << LogEnd(log);
        // Cuts the line at its end. If the log stops without a line feed, the length becomes very
        // large and `substr` limits it to what is there.
        const std::string line = log.substr(finished, log.find('\n', finished) - finished);
        // The record holds the counts the log reports, less the tables joined.
        std::string logged;
        // Collects the text between each pair of brackets: with "[" at 30 and "]" at 33,
        // `substr(31, 2)` gives "12". The space added after each number keeps a 1 from matching
        // the beginning of a 12.
        for (std::size_t at = line.find('['); at != std::string::npos; at = line.find('[', at + 1))
            logged += line.substr(at + 1, line.find(']', at) - at - 1) + " ";
        // The line has more numbers than the record, so only a stretch as long as `counts` is
        // compared, and the rest is left out.
        EXPECT_EQ(logged.substr(0, counts.size()), counts) << line;

        // What generating fact_sales's update routine needs: its update
        // template linked, the routine's name, the generation specification.
        if (stand.check.Query(L"SELECT oo_obj_key FROM " + p + L"vq_obj_object WHERE oo_name = 'fact_sales'").empty())
            for (const std::wstring& sql : {
                     // Runs only when the first deployment left no `fact_sales`. The target is
                     // deleted before it is inserted so that its fixed key is not there twice.
                     L"DELETE FROM " + p + L"vq_dbc_target WHERE dt_target_key = 9004",
                     L"INSERT INTO " + p +
                         L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (9004, 9001, 'dw')",
                     L"INSERT INTO " + p +
                         L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (9008, "
                         L"'fact_sales', 5, 9004)",
                     L"INSERT INTO " + p + L"vq_fact_tab (ft_obj_key, ft_table_name) VALUES (9008, 'fact_sales')",
                 })
                stand.Execute(sql);
        // The key is read back because it depends on the path taken: the deployment's own key, or
        // 9008 from the rows above.
        const std::wstring factKey =
            stand.check.Scalar(L"SELECT oo_obj_key FROM " + p + L"vq_obj_object WHERE oo_name = 'fact_sales'")
                .value_or(L"0");
        // The order matters: the deletes clear the fixed keys and names that the inserts then use.
        // They also remove a generated routine and its links left from before, which would turn
        // the first generating deployment into a skip. The last insert links the fact table to
        // template 50, the header inserted just before.
        for (const std::wstring& sql : {
                 L"DELETE FROM " + p + L"vq_pro_header WHERE ph_name = 'update_fact_sales'",
                 L"DELETE FROM " + p + L"vq_obj_object WHERE oo_name = 'update_fact_sales'",
                 L"DELETE FROM " + p + L"vq_obj_pro_map",
                 L"DELETE FROM " + p + L"vq_tem_header WHERE th_obj_key = 50",
                 L"DELETE FROM " + p + L"vq_meta_names WHERE mn_object = 'fact_update'",
                 L"DELETE FROM " + p + L"vq_table_attributes WHERE ta_obj_key IN (-5, " + factKey +
                     L") AND ta_type IN ('M', 'L')",
                 L"INSERT INTO " + p +
                     L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_name) VALUES ('fact_update', 'N', "
                     L"'update_', 'Full table name')",
                 L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (50, 'upd_tpl', '9')",
                 L"INSERT INTO " + p +
                     L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (-5, 'M', "
                     L"'Version:08010~;sbtype:Set~;')",
                 L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (" +
                     factKey + L", 'L', '1', 50)",
             })
            stand.Execute(sql);
        const std::filesystem::path options = std::filesystem::path(KelTest::ScratchFolder()) / "finish_generate.xml";
        // As a temporary, the stream is closed at the end of the statement, so the options file is
        // complete before the program starts.
        std::ofstream(options, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application_Load_Options>"
               "<Generate_Update_Routines>Yes</Generate_Update_Routines></Application_Load_Options>";
        // Created after the first deployment, which runs without it, and kept in scope for both of
        // the generating ones.
        const Orvalin::Testing::StandInOperatorSettings engine{Orvalin::Testing::ServiceScript{}};
        const std::vector<std::string> generating{"--options-location", "xml", "--options-file-name", options.string()};
        const ProgramDeployment generated = DeploySampleWithProgram(form, generating);
        EXPECT_THAT(generated.result.out, ::testing::HasSubstr("-> [Application import complete]\n"))
            << generated.result.out;
        EXPECT_THAT(generated.log, ::testing::HasSubstr("Successfully generated update routine update_fact_sales."))
            << LogEnd(generated.log);
        EXPECT_EQ(
            stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_pro_header WHERE ph_name = 'update_fact_sales'"),
            L"1");
        // Same arguments and no clean-up in between: the routine and link left by the previous
        // deployment are what this one has to find.
        const ProgramDeployment again = DeploySampleWithProgram(form, generating);
        EXPECT_THAT(again.log, ::testing::HasSubstr("Skipping generate update routine. A linked routine already "
                                                    "exists for the operation of the routine owner."))
            << LogEnd(again.log);
        // The skip text alone would not rule out that a routine was generated as well, so the
        // success text has to be absent too.
        EXPECT_THAT(again.log, ::testing::Not(::testing::HasSubstr("Successfully generated update routine")));
        std::filesystem::remove(options);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
