// The deletion of an object's repository rows by the deployment engine, in
// the statements each repository form receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;
using ::testing::ElementsAreArray;

// Runs the controller's DeleteObjectRows against a recorded repository and compares the delete
// statements sent, text and order, with those expected of a repository form. A test builds a fresh
// RowDeletion for each case, sets any answers or errors it needs, calls Start, deletes one object
// and then reads the statement log. RowStatements narrows that log to the row list, while
// Deletions builds the matching expected texts. Tests that must rule out further statements
// compare the whole log instead.
struct RowDeletion {
    // Members are built in the order they are declared, so the repository exists before the data
    // access made on it, and everything the controller is given an address of exists before the
    // controller.
    RowDeletion(const RdbmsForm& form, int applicationKind)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        // The application kind is set here because it can change the row list: a stage table loses
        // its vq_obj_pro_map rows under FileSet but not under XmlApplication.
        model.Reset(false, applicationKind);
        controller.SetView(&view);
    }

    // Every change touches a row; rules set before this one come first.
    void Start()
    {
        repository.r.ChangesTouchARow();
        // Drops whatever the preparation sent, such as the application record and the turn, so
        // that the log holds only what follows. Anything a test wants left out must therefore run
        // before Start.
        repository.r.sql.ClearLog();
    }

    // The statements of the row list: those that begin "DELETE FROM ", less
    // the clean-ups that follow the list.
    std::vector<std::wstring> RowStatements() const
    {
        std::vector<std::wstring> found;
        // Searching backwards from position 0 can only match at the very start, so a request that
        // has a delete further inside is not taken. The order of sending is kept, because the
        // tests compare position by position.
        for (const std::wstring& statement : repository.r.sql.Statements())
            if (statement.rfind(L"DELETE FROM ", 0) == 0 &&
                statement.find(L"vq_ext_prop_value") == std::wstring::npos &&
                statement.find(L"vq_column_relationship") == std::wstring::npos &&
                statement.find(L"vq_source_mapping") == std::wstring::npos)
                found.push_back(statement);
        return found;
    }

    RecordedRepository repository;
    DeployerDataAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    Deployment::Testing::ScriptedView view;
    std::atomic<bool> cancel{false};
    // Declared last, so it is destroyed first, while the objects it was given addresses of still
    // exist.
    Deployment::DeployerController controller;
};

constexpr int FileSet = 1;
constexpr int XmlApplication = 2;

const RdbmsForm* const DeletionForms[] = {&Dao::Testing::SqlServerForm, &Dao::Testing::OracleForm,
                                          &Dao::Testing::TeradataForm, &Dao::Testing::Db2Form};

// A table of the row list and the column that holds the object's key.
struct KeyedRows {
    // Written without the form's prefix, which Deletions puts in front.
    const wchar_t* table;
    const wchar_t* keyColumn;
};

// The form's statements that delete the object's rows of those tables, in
// that order.
std::vector<std::wstring> Deletions(const RdbmsForm& form, int key, std::initializer_list<KeyedRows> rows)
{
    std::vector<std::wstring> statements;
    // With key 42, the pair vq_stage_tab and st_obj_key gives "DELETE FROM ", the form's prefix
    // and "vq_stage_tab", then on a new line "WHERE st_obj_key = 42" and the form's terminator.
    // The key is written as a bare number, without quotes.
    for (const KeyedRows& row : rows)
        statements.push_back(L"DELETE FROM " + std::wstring(form.prefix) + row.table + L"\nWHERE " + row.keyColumn +
                             L" = " + std::to_wstring(key) + std::wstring(form.terminator));
    return statements;
}

TEST(ObjectRowDeletionRecorded, AStageTableLosesItsRowsAndAFileSetItsProjectMapToo)
{
    for (const RdbmsForm* form : DeletionForms) {
        SCOPED_TRACE(form->name);
        // The part common to both application kinds. The XML application must match it exactly, so
        // a project map delete there would fail the test.
        std::vector<std::wstring> expected = Deletions(*form, 42,
                                                       {{L"vq_stage_tab", L"st_obj_key"},
                                                        {L"vq_stage_col", L"sc_obj_key"},
                                                        {L"vq_table_attributes", L"ta_obj_key"},
                                                        {L"vq_hie_link", L"hl_obj_key"},
                                                        {L"vq_hie_header", L"hh_obj_key"},
                                                        {L"vq_obj_checkout", L"oc_obj_key"},
                                                        {L"vq_object_attributes", L"oat_obj_key"},
                                                        {L"vq_column_attributes", L"ca_obj_key"},
                                                        {L"vq_obj_object", L"oo_obj_key"}});
        {
            RowDeletion xml(*form, XmlApplication);
            xml.Start();
            // The arguments are the object's key, its name and its kind. For this kind the row
            // list finds rows by the key alone, so the name appears in none of the expected
            // statements.
            xml.controller.DeleteObjectRows(42, L"stage_sales", 7);
            EXPECT_THAT(xml.RowStatements(), ElementsAreArray(expected));
            // The clean-ups of extended properties, column relationships and
            // source mappings follow the list.
            EXPECT_GT(xml.repository.r.sql.Statements().size(), expected.size());
        }
        RowDeletion fileSet(*form, FileSet);
        fileSet.Start();
        fileSet.controller.DeleteObjectRows(42, L"stage_sales", 7);
        const std::vector<std::wstring> projectMap = Deletions(*form, 42, {{L"vq_obj_pro_map", L"opm_obj_key"}});
        // Extended only after the XML case has been checked against the shorter list. For a stage
        // table the project map comes last, after vq_obj_object.
        expected.insert(expected.end(), projectMap.begin(), projectMap.end());
        EXPECT_THAT(fileSet.RowStatements(), ElementsAreArray(expected));
    }
}

TEST(ObjectRowDeletionRecorded, ParametersAndJobsAreDeletedByTheirNamesWithQuotesDoubledAndNothingElse)
{
    for (const RdbmsForm* form : DeletionForms) {
        SCOPED_TRACE(form->name);
        const std::wstring p = form->prefix;
        const std::wstring t = form->terminator;
        RowDeletion parameter(*form, FileSet);
        parameter.Start();
        // The key of -1 appears nowhere in the expected statement: a parameter is found by its
        // name, in upper case on both sides.
        parameter.controller.DeleteObjectRows(-1, L"abc", 53);
        // The whole log is compared, so this also fails if the clean-ups that follow other kinds'
        // row lists are sent.
        EXPECT_EQ(parameter.repository.r.sql.Statements(),
                  std::vector<std::wstring>{L"DELETE FROM " + p +
                                            L"dss_parameter\nWHERE UPPER(dss_parameter_name) = UPPER('abc')" + t});

        RowDeletion job(*form, FileSet);
        job.Start();
        // Three of the tables are matched by the key 7, but vq_wrk_job_dependency is matched by
        // the child job's name, which is where the quote in O'Brien has to be doubled.
        job.controller.DeleteObjectRows(7, L"Load O'Brien", 50);
        EXPECT_EQ(job.repository.r.sql.Statements(),
                  (std::vector<std::wstring>{
                      L"DELETE FROM " + p + L"vq_wrk_job_ctrl\nWHERE wjc_job_key = 7" + t,
                      L"DELETE FROM " + p + L"vq_wrk_task_ctrl\nWHERE wtc_job_key = 7" + t,
                      L"DELETE FROM " + p +
                          L"vq_wrk_job_dependency\nWHERE UPPER(wjd_child_job_name) = UPPER('Load O''Brien')" + t,
                      L"DELETE FROM " + p + L"vq_wrk_dependency\nWHERE wdp_job_key = 7" + t}));
    }
}

TEST(ObjectRowDeletionRecorded, KindsWithoutRowsSendNothing)
{
    for (const int kind : {0, 11, 14, 17, 19, 25, 33, 99}) {
        SCOPED_TRACE(kind);
        RowDeletion run(Dao::Testing::SqlServerForm, FileSet);
        run.Start();
        run.controller.DeleteObjectRows(42, L"anything", kind);
        // Checks the unfiltered log, so a clean-up or a query would fail this as well as a delete.
        EXPECT_TRUE(run.repository.r.sql.Statements().empty());
    }
}

// A virtual cube loses the cube rows it has, dimensions and hierarchies
// before its cube row, and always its project map, whatever the application.
TEST(ObjectRowDeletionRecorded, AVirtualCubeLosesItsCubeRowsAsACubeDoes)
{
    for (const RdbmsForm* form : DeletionForms) {
        SCOPED_TRACE(form->name);
        // Here the project map is deleted before the checkout and attribute rows, not at the end
        // as for a stage table.
        const std::vector<std::wstring> expected = Deletions(*form, 42,
                                                             {{L"vq_cube_dim", L"cd_obj_key"},
                                                              {L"vq_cube_hie", L"ch_obj_key"},
                                                              {L"vq_cube_tab", L"ct_obj_key"},
                                                              {L"vq_obj_pro_map", L"opm_obj_key"},
                                                              {L"vq_obj_checkout", L"oc_obj_key"},
                                                              {L"vq_object_attributes", L"oat_obj_key"},
                                                              {L"vq_column_attributes", L"ca_obj_key"},
                                                              {L"vq_obj_object", L"oo_obj_key"}});
        for (const int application : {FileSet, XmlApplication}) {
            SCOPED_TRACE(application);
            RowDeletion run(*form, application);
            run.Start();
            run.controller.DeleteObjectRows(42, L"Virtual Cube", 16);
            EXPECT_THAT(run.RowStatements(), ElementsAreArray(expected));
            // More statements than the row list must have been sent, which shows that the filter
            // left some out.
            EXPECT_GT(run.repository.r.sql.Statements().size(), expected.size());
        }
    }
}

// An object an application deletes for good, in a run that keeps markers
// (it holds its turn and has its record): the markers a run that ended
// part-way left of it, whatever letter case they give its name, go in one
// request with the delete of its last rows, and in no other.
TEST(ObjectRowDeletionRecorded, AnObjectDeletedForGoodTakesItsMarkersInTheRequestOfItsLastRows)
{
    // Each case pairs a kind with the action text its markers carry and with the final delete of
    // its row list, written from after the prefix up to the terminator. For kind 7 that is the
    // project map, because the run is a FileSet one.
    const struct {
        int kind;
        std::wstring name;
        std::wstring action;
        std::wstring lastRows;
    } cases[] = {
        {7, L"stage_sales", L"Incomplete object", L"vq_obj_pro_map\nWHERE opm_obj_key = 42"},
        {50, L"Load O'Brien", L"Incomplete job", L"vq_wrk_dependency\nWHERE wdp_job_key = 42"},
        {53, L"abc", L"Incomplete parameter", L"dss_parameter\nWHERE UPPER(dss_parameter_name) = UPPER('abc')"},
    };
    for (const RdbmsForm* form : DeletionForms)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form->name) + " kind " + std::to_string(c.kind));
            RowDeletion run(*form, FileSet);
            // These three rules give the new application record the key 41 whichever of the
            // queries a form uses to read it back, so one preparation serves all forms. They must
            // be set before InsertAppRecord.
            run.repository.r.AnswerInteger(L"ap_app_key", {L"41"});
            run.repository.r.AnswerInteger(L"@@IDENTITY", {L"41"});
            run.repository.r.AnswerInteger(L"IDENTITY_VAL_LOCAL", {L"41"});
            // Needed here as well as in Start, because the record and the turn are written before
            // Start is called.
            run.repository.r.ChangesTouchARow();
            run.access.InsertAppRecord(L"SMPL", L"2", L"Sample", L"");
            run.access.BeginTurn();
            run.Start();
            // The last argument asks for deletion for good; the other tests leave it out.
            run.controller.DeleteObjectRows(42, c.name, c.kind, true);
            std::wstring quoted = c.name;
            // Moves on by two to pass both the inserted quote and the original, otherwise the loop
            // would find the same quote forever. In "Load O'Brien" the quote is at 6, the
            // insertion pushes it to 7 and the search resumes at 8.
            for (std::size_t at = quoted.find(L'\''); at != std::wstring::npos; at = quoted.find(L'\'', at + 2))
                quoted.insert(at, 1, L'\'');
            const std::wstring markers = L"DELETE FROM " + std::wstring(form->prefix) +
                                         L"vq_app_obj WHERE ao_action = '" + c.action +
                                         L"' AND UPPER(ao_object) = UPPER('" + quoted + L"')";
            const std::wstring lastRows = L"DELETE FROM " + std::wstring(form->prefix) + c.lastRows;
            std::vector<std::wstring> withMarkers;
            // One log entry is a whole request and may hold several statements, so counting
            // entries that name vq_app_obj shows how many requests touch the markers.
            for (const std::wstring& request : run.repository.r.sql.Statements())
                if (request.find(L"vq_app_obj") != std::wstring::npos)
                    withMarkers.push_back(request);
            // Stops the test here when the count is wrong, so the index below never reads an empty
            // list.
            ASSERT_EQ(withMarkers.size(), 1u) << ::testing::PrintToString(run.repository.r.sql.Statements());
            // The last rows' delete must come directly before the markers' delete, joined by a
            // semicolon and a line break. A substring match allows for other text around the pair.
            EXPECT_THAT(withMarkers[0], ::testing::HasSubstr(lastRows + L";\n" + markers));
        }
}

TEST(ObjectRowDeletionRecorded, AFailingDeleteIsShownAndTheRestStillRun)
{
    RowDeletion run(Dao::Testing::OracleForm, XmlApplication);
    // Fails the second of the eight deletes, so the six after it show whether the run goes on.
    run.repository.r.sql.When(L"vq_pro_line").Error("42000", L"ORA-00942: table or view does not exist");
    run.Start();
    run.controller.DeleteObjectRows(5, L"update_sales", 1);
    // The failing delete is expected in its place too, since the log keeps a statement that was
    // answered with an error.
    EXPECT_THAT(run.RowStatements(), ElementsAreArray(Deletions(Dao::Testing::OracleForm, 5,
                                                                {{L"vq_pro_header", L"ph_obj_key"},
                                                                 {L"vq_pro_line", L"pl_obj_key"},
                                                                 {L"vq_obj_pro_map", L"opm_obj_key"},
                                                                 {L"vq_table_attributes", L"ta_obj_key"},
                                                                 {L"vq_obj_checkout", L"oc_obj_key"},
                                                                 {L"vq_object_attributes", L"oat_obj_key"},
                                                                 {L"vq_column_attributes", L"ca_obj_key"},
                                                                 {L"vq_obj_object", L"oo_obj_key"}})));
    // One failed delete gives exactly one message, and the later successful ones add none.
    ASSERT_EQ(run.view.information.size(), 1u);
    EXPECT_EQ(run.view.information[0][0], L"Attempt to delete object rows has failed!");
    EXPECT_THAT(run.view.information[0][1], ::testing::HasSubstr(L"ORA-00942"));
}

}  // namespace
}  // namespace Orvalin::KelCli
