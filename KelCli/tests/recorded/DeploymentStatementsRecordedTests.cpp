// Application statements executed by the deployment engine on a repository
// served by a recorded data source in each RDBMS form: what reaches the
// repository, the joined-table count and the report of a failing insert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;
using ::testing::ElementsAre;

struct StatementRun {
    explicit StatementRun(const RdbmsForm& form)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        Deployment::InitialiseDeploymentOptions(options, form.rdbmsType, false);
        context.Options = &options;
        context.Counters = &counters;
        context.ObjectName = L"fact_sales";
    }

    RecordedRepository repository;
    DeployerDataAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    Deployment::Testing::ScriptedView view;
    std::atomic<bool> cancel{false};
    Deployment::DeployerController controller;
    Deployment::DeploymentOptions options;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
};

TEST(DeploymentStatementsRecorded, StatementsReachTheRepositoryTrimmedAndFailuresAreReported)
{
    const struct {
        const RdbmsForm* form;
        const wchar_t* error;
        const wchar_t* message;
    } cases[] = {
        {&Dao::Testing::SqlServerForm, L"Violation of UNIQUE KEY constraint 't_key_short'",
         L"Short name constraint error for object fact_sales - table record missing from metadata."},
        {&Dao::Testing::OracleForm, L"ORA-00001: unique constraint (DSS.T_KEY_SHORT) violated t_key_short",
         L"Short name constraint error for object fact_sales - table record missing from metadata."},
        {&Dao::Testing::Db2Form, L"SQL0803N One or more values in the INSERT statement are not valid",
         L"Possible short name constraint error for object fact_sales - table record missing from metadata."},
        {&Dao::Testing::TeradataForm, L"Duplicate unique prime key error in DW.vq_obj_table", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->name);
        StatementRun run(*c.form);
        run.repository.r.sql.When(L"'dup'").Error("23000", c.error);
        run.repository.r.ChangesTouchARow();
        run.repository.r.sql.ClearLog();

        run.controller.ExecuteSqlOnRdbms(L"   insert into vq_obj_object (oo_name) values ('a');;  ", run.context);
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_table_joins (tj_parent_obj_key) values (1)", run.context);
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_obj_table (ot_short_name) values ('dup');", run.context);
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_obj_table (ot_short_name) values ('next')", run.context);

        EXPECT_THAT(run.repository.r.sql.Statements(),
                    ElementsAre(L"insert into vq_obj_object (oo_name) values ('a');",
                                L"insert into vq_table_joins (tj_parent_obj_key) values (1)",
                                L"insert into vq_obj_table (ot_short_name) values ('dup')",
                                L"insert into vq_obj_table (ot_short_name) values ('next')"));
        EXPECT_EQ(run.counters.ItemsTablesJoined, 1);
        ASSERT_EQ(run.view.information.size(), 1u);
        ASSERT_EQ(run.view.information[0].size(), 2u);
        EXPECT_EQ(run.view.information[0][0], L"insert into vq_obj_table (ot_short_name) values ('dup')");
        if (*c.message != L'\0')
            EXPECT_EQ(run.view.information[0][1], c.message);
        else
            EXPECT_THAT(run.view.information[0][1], ::testing::HasSubstr(L"Duplicate unique prime key error"));
        EXPECT_EQ(run.context.FailedStatementCount, 1);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
