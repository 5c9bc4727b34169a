// An object's repository rows on the test stand in each RDBMS form: a table
// and its indexes put into a project once, and a parameter whose name holds
// a quote deleted by its name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;

// Counts the rows of project 7 whatever object they name, so a caller sees duplicates and strays
// alike. A query that yields no value gives an empty string, which fails a comparison with a
// number instead of passing for zero.
std::wstring ProjectRows(const DeploymentStand& stand)
{
    return stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_obj_pro_map WHERE opm_project_key = 7")
        .value_or(L"");
}

// The seed leaves the table and one index outside project 7 and the other index already in it, so
// a call has to add just the missing rows. The total stays at 3 through all three calls.
TEST(ObjectRowsStand, ATableAndItsIndexesJoinAProjectOnce)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring& p = stand.prefix;
        // Rows left from an earlier form or test would change the count: old map rows directly,
        // old index rows by joining the project along with the table.
        stand.Execute(L"DELETE FROM " + p + L"vq_obj_pro_map");
        stand.Execute(L"DELETE FROM " + p + L"vq_index_header");
        stand.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (501, "
                      L"'fact_sales', 5)");
        for (const wchar_t* index : {L"502", L"503"})
            stand.Execute(L"INSERT INTO " + p + L"vq_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES (" +
                          index + L", 501, 'idx_" + index + L"')");
        // Index 503 is a member beforehand. The first call then adds 501 and 502, giving 1 + 2 =
        // 3; adding 503 again would give 4.
        stand.Execute(L"INSERT INTO " + p + L"vq_obj_pro_map (opm_project_key, opm_obj_key) VALUES (7, 503)");

        // The name is stored in lower case, so this call also needs a match that ignores case.
        stand.controller.AddTableToProject(7, L"FACT_SALES");
        EXPECT_EQ(ProjectRows(stand), L"3");
        stand.controller.AddTableToProject(7, L"fact_sales");
        EXPECT_EQ(ProjectRows(stand), L"3");
        // An unknown name must leave the project as it is and must not throw, as nothing here
        // catches an exception.
        stand.controller.AddTableToProject(7, L"no_such_table");
        EXPECT_EQ(ProjectRows(stand), L"3");
    }
}

TEST(ObjectRowsStand, AParameterNamedWithAQuoteIsDeleted)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring& p = stand.prefix;
        // The doubled quote is SQL's escape, so the stored name is o'brien with a single quote.
        stand.Execute(L"INSERT INTO " + p +
                      L"dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('o''brien', 'x')");
        stand.Execute(L"INSERT INTO " + p +
                      L"dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('kept', 'y')");
        // The name is passed with a plain quote and in another case, so the statement built from
        // it must escape the quote and still find the row.
        stand.controller.DeleteObjectRows(-1, L"O'Brien", 53);
        // The whole table is counted: two rows inserted less one deleted leaves 1. A result of 2
        // would mean that the name matched nothing.
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"dss_parameter").value_or(L""), L"1");
        EXPECT_TRUE(stand.view.InformationLists().empty());
    }
}

TEST(ObjectRowsStand, TheDeleteFileVersionsAndDeletesItsObjects)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form,
                              Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form)));
        const std::wstring& p = stand.prefix;
        // Emptied so that the count of 1 below can come only from this deployment.
        stand.Execute(L"DELETE FROM " + p + L"vq_obj_versions");
        stand.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (601, "
                      L"'stage_old', 7)");
        // The object needs its stage row too, since the check on vq_stage_tab_v expects a
        // versioned copy of it.
        stand.Execute(L"INSERT INTO " + p + L"vq_stage_tab (st_obj_key, st_table_name) VALUES (601, 'stage_old')");
        stand.Execute(L"INSERT INTO " + p +
                      L"dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('smpl_retired_param', 'x')");
        // Loading comes before deploying. An exception is recorded as a failure with its message,
        // and the checks below still run, as do the remaining forms.
        try {
            stand.controller.LoadFileSetApplication(L"SMPL", L"1");
            stand.controller.DeployFileSetApplication(L"SMPL", L"1", {});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_EQ(
            stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_obj_object WHERE oo_obj_key = 601").value_or(L""),
            L"0");
        EXPECT_EQ(
            stand.check
                .Scalar(L"SELECT COUNT(*) FROM " + p + L"dss_parameter WHERE dss_parameter_name = 'smpl_retired_param'")
                .value_or(L""),
            L"0");
        // stage_old was versioned before its rows went (a parameter has no
        // versioned tables); the job the repository does not hold was passed
        // over.
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_obj_versions").value_or(L""), L"1");
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_stage_tab_v").value_or(L""), L"1");
        // Each entry is searched for by its exact name and message, so its position and other
        // entries of the deployment don't matter.
        const auto& lists = stand.view.InformationLists();
        EXPECT_NE(std::find(lists.begin(), lists.end(),
                            std::vector<CString>{L"stage_old", L"Has been versioned, deleted and dropped."}),
                  lists.end());
        EXPECT_NE(
            std::find(lists.begin(), lists.end(), std::vector<CString>{L"smpl_retired_param", L"Has been deleted."}),
            lists.end());
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
