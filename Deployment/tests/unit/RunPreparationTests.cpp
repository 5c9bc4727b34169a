// The first phases of a deployment run and the application's smaller files:
// the options' source, the checked-out refusal, the DDL recording file, the
// pre-SQL file and the template file of a file set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Deployment/DeployerController.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment::PreparationTesting {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A controller whose run stops after a chosen phase, with a hook before each
// phase that may change the options in force.
class PhaseController : public DeployerController {
public:
    using DeployerController::Deploy;
    using DeployerController::DeployerController;

    DeployPhase lastPhase = DeployPhase::ConnectionFile;
    std::function<void(DeployPhase, DeploymentOptions&)> beforePhase;

protected:
    bool RunDeployPhase(DeployPhase phase, const DeploymentOptionsSource& source) override
    {
        if (beforePhase)
            beforePhase(phase, m_options);
        return DeployerController::RunDeployPhase(phase, source) && phase != lastPhase;
    }
};

std::filesystem::path PreparationFolder()
{
    static std::atomic<int> counter{0};
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / ("prep" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

struct PreparationRun {
    PreparationRun() : controller(&model, &access, &log, &types, L"", &cancel, L"version_user")
    {
        model.Reset(true, 1);
        controller.SetView(&view);
        model.SetObjectFileName((folder / "app_obj_X_1.vqt").wstring());
        Write("app_con_X_1.vqt", "");
    }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    bool Traced(const std::wstring& text) const
    {
        return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
    }

    std::filesystem::path folder = PreparationFolder();
    DeployerModel model;
    Testing::ScriptedDataAccess access;
    Testing::KeptLog log;
    Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    Testing::ScriptedView view;
    PhaseController controller;
};

TEST(RunPreparation, DefaultOptionsAreReportedAndTheStatusIsCompleted)
{
    PreparationRun run;
    run.controller.lastPhase = DeployerController::DeployPhase::NoChangesNote;
    run.controller.beforePhase = [](DeployerController::DeployPhase phase, DeploymentOptions& options) {
        if (phase == DeployerController::DeployPhase::NoChangesNote)
            options.ApplyChanges.Value = false;
    };
    run.controller.Deploy({});
    EXPECT_THAT(run.view.Progress(), Contains(L"Using default deployment options"));
    EXPECT_EQ(run.model.GetApplicationStatus(), L"Completed");
    EXPECT_TRUE(run.Traced(L"No items are checked out."));
    EXPECT_THAT(run.view.information,
                Contains(ElementsAre(L"**NOTE**", L"No changes will be made to the Data Warehouse Tables")));
    EXPECT_TRUE(run.Traced(L"*** No changes will be made to the Data Warehouse Tables"));
}

TEST(RunPreparation, CheckedOutObjectsEndTheRunWhenTheViewRefuses)
{
    PreparationRun run;
    run.model.SetHasCheckedOutObjects(true);
    try {
        run.controller.Deploy({});
        FAIL();
    } catch (const DeploymentError& error) {
        EXPECT_EQ(error.Code(), 1);
        EXPECT_THAT(error.what(), HasSubstr("Will not deploy the application because one or more items are checked "
                                            "out by a user. Use the --continue-checked-out argument"));
    }
    EXPECT_THAT(run.view.information, Contains(ElementsAre(L"Application import ends",
                                                           L"Option to ignore checked out objects was not taken "
                                                           L"- end of application import.")));
}

TEST(RunPreparation, TheDdlRecordingFileNeedsANameAndStartsWithItsHeader)
{
    {
        PreparationRun run;
        run.controller.beforePhase = [](DeployerController::DeployPhase, DeploymentOptions& options) {
            options.LogDdl.Value = true;
            options.DdlFileName.Value.clear();
        };
        try {
            run.controller.Deploy({});
            FAIL();
        } catch (const DeploymentError& error) {
            EXPECT_EQ(error.Code(), 1);
            EXPECT_THAT(error.what(), HasSubstr("The option to save the generated DDL was specified, but no DDL file "
                                                "name was supplied."));
        }
    }
    PreparationRun run;
    const std::wstring ddl = (run.folder / "run.ddl").wstring();
    run.model.SetDdlFileName(ddl);
    run.controller.lastPhase = DeployerController::DeployPhase::DdlRecordingFile;
    run.controller.beforePhase = [](DeployerController::DeployPhase, DeploymentOptions& options) {
        options.LogDdl.Value = true;
        options.DdlFileName.Value = L"ignored.ddl";
        options.DdlCrlf.Value = false;
    };
    run.controller.Deploy({});
    run.controller.DdlFile().Close();
    EXPECT_THAT(run.view.information, Contains(ElementsAre(L"**NOTE**", L"All DDL recorded in File " + ddl)));
    std::ifstream file(run.folder / "run.ddl", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("Deployment Application DDL File\n", 0), 0u) << bytes;
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
}

TEST(RunPreparation, PreSqlStatementsEndAtSemicolonsOutsideLiterals)
{
    const struct {
        const char* text;
        std::vector<CString> executed;
    } cases[] = {
        {"update a set x = 1;\nupdate b set t = 'x;y';\nupdate c set y = 3",
         {L"update a set x = 1;", L"\nupdate b set t = 'x;y';"}},
        {"update a\nset x = 1", {L"update a\nset x = 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PreparationRun run;
        run.Write("app_pre_X_1.vqt", c.text);
        run.controller.lastPhase = DeployerController::DeployPhase::PreSqlFile;
        run.controller.Deploy({});
        std::vector<CString> shown;
        for (const auto& texts : run.view.information)
            if (texts.size() == 2 && texts[0] == L"Executing PreSQL")
                shown.push_back(texts[1]);
        EXPECT_EQ(shown, c.executed);
        EXPECT_EQ(run.access.statements.size(), c.executed.size());
        EXPECT_TRUE(run.Traced(L"Application PreSQL file found, opened and executed."));
    }
    PreparationRun none;
    none.controller.lastPhase = DeployerController::DeployPhase::PreSqlFile;
    none.controller.Deploy({});
    EXPECT_TRUE(none.Traced(L"No application PreSQL file found."));
    EXPECT_TRUE(none.access.statements.empty());
}

TEST(RunPreparation, TemplateLinesWithoutSemicolonsAreCountedAndNotAdded)
{
    PreparationRun run;
    run.Write("app_tem_X_1.vqt", "12;select 1; select 2\nno key here\n13;Load template\n");
    run.controller.lastPhase = DeployerController::DeployPhase::TemplateFile;
    run.controller.Deploy({});
    EXPECT_EQ(run.model.GetTemplateName(12), L"select 1; select 2");
    EXPECT_EQ(run.model.GetTemplateName(13), L"Load template");
    const std::wstring path = SiblingApplicationFile(run.model.GetObjectFileName(), L"tem");
    EXPECT_THAT(run.view.Progress(), Contains(L"Read 3 lines from '" + path + L"'"));
}

TEST(RunPreparation, TheConnectionFileOfAFileSetIsRequired)
{
    PreparationRun run;
    std::filesystem::remove(run.folder / "app_con_X_1.vqt");
    try {
        run.controller.Deploy({});
        FAIL();
    } catch (const DeploymentError& error) {
        EXPECT_EQ(error.Code(), 6);
    }
    const std::wstring path = SiblingApplicationFile(run.model.GetObjectFileName(), L"con");
    EXPECT_THAT(run.view.Fatal(), ElementsAre(L"Unable to open the file \"" + path + L"\""));
}

}  // namespace Orvalin::Deployment::PreparationTesting
