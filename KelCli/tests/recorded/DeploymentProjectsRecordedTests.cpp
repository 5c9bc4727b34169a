// The group and project file's statements in each RDBMS form: a missing
// group and its project made under their first free keys and paired.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/Rows/ObjectRows.h"
#include "KelCli/tests/recorded/RecordedStatementRun.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using StatementRecording::RecordedStatementRun;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(DeploymentProjectsRecorded, AGroupAndItsProjectUnderTheirFirstFreeKeys)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedStatementRun run(form);
        auto& r = run.repository.r;
        // No group is found under the description, so one has to be made. Its key is the first gap
        // in 1, 2, 4, which is 3. The project keys 2 and 3 leave 1 free, so the search starts at 1
        // and does not go on from the highest key.
        r.Answer<Dao::ObjGroupTableRow>(L"WHERE og_description = 'Sales'", {});
        r.Answer<Dao::ObjGroupTableRow>(L"ORDER BY og_group_key", {{L"1"}, {L"2"}, {L"4"}});
        r.Answer<Dao::ObjProjectTableRow>(L"ORDER BY op_project_key", {{L"2"}, {L"3"}});
        r.ChangesTouchARow();
        // Clearing the log here leaves just the statements of the one line applied next.
        r.sql.ClearLog();
        run.controller.ApplyGroupProjectLine(L"_VQ&GROUP#Sales#Orders#", run.context);
        // Look-ups are left out, so the three inserts can be checked by position: the group, the
        // project, and then the pair that needs both keys.
        std::vector<std::wstring> changes;
        for (const std::wstring& statement : r.sql.Statements())
            if (statement.rfind(L"INSERT", 0) == 0)
                changes.push_back(statement);
        ASSERT_EQ(changes.size(), 3u);
        const std::wstring p = form.prefix;
        EXPECT_THAT(changes[0], HasSubstr(L"INSERT INTO " + p +
                                          L"vq_obj_group (og_group_key, og_description, og_active, "
                                          L"og_create_user_key, og_create_date, og_user_doc_ind, og_tech_doc_ind) "
                                          L"VALUES (3, 'Sales', 'Y', 0, "));
        EXPECT_THAT(changes[1], HasSubstr(L"INSERT INTO " + p + L"vq_obj_project"));
        EXPECT_THAT(changes[1], HasSubstr(L"(1, 'Orders', 'Y', "));
        EXPECT_THAT(changes[2], HasSubstr(L"INSERT INTO " + p + L"vq_pro_gro_map"));
        // The pair names the group first and the project second, with the keys just given to them.
        EXPECT_THAT(changes[2], HasSubstr(L"3, 1"));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
