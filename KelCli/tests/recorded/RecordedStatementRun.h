#pragma once
// The deployment engine executing application statements on a repository
// served by a recorded data source of one RDBMS form, with a scripted view
// that also answers the tablespace question as a test sets it.
#include <atomic>
#include <string>
#include <vector>

#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli::StatementRecording {

class StorageAnsweringView : public Deployment::Testing::ScriptedView {
public:
    // The names asked about, in order, and the answer to each.
    std::vector<CString> tableSpaceQuestions;
    Deployment::NameAnswer tableSpaceAnswer{Deployment::AnswerCode(Deployment::PromptResult::Accepted), L"TS_NEW"};
    bool autoResolveSeen = false;

    Deployment::NameAnswer RequestTableSpace(const CString& oldTableSpace, bool autoResolve) override
    {
        tableSpaceQuestions.push_back(oldTableSpace);
        autoResolveSeen = autoResolve;
        return tableSpaceAnswer;
    }
};

// The engine with the phases of its run open to the tests.
class RecordedEngine : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    using DeployerController::RunDeployPhase;
};

struct RecordedStatementRun {
    explicit RecordedStatementRun(const Dao::Testing::RdbmsForm& form)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        Deployment::InitialiseDeploymentOptions(options, form.rdbmsType, false);
        context.Options = &options;
        context.Counters = &counters;
        context.ObjectName = L"fact_sales";
    }

    // Executes the statements, then answers what reached the repository;
    // changes no earlier rule answers touch one row.
    std::vector<std::wstring> Execute(const std::vector<std::wstring>& statements)
    {
        repository.r.ChangesTouchARow();
        repository.r.sql.ClearLog();
        for (const std::wstring& statement : statements)
            controller.ExecuteSqlOnRdbms(statement, context);
        return repository.r.sql.Statements();
    }

    bool Logged(const std::wstring& line) const
    {
        for (const CString& logged : log.lines)
            if (logged == line)
                return true;
        return false;
    }

    RecordedTesting::RecordedRepository repository;
    DeployerDataAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    StorageAnsweringView view;
    std::atomic<bool> cancel{false};
    RecordedEngine controller;
    Deployment::DeploymentOptions options;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
};

}  // namespace Orvalin::KelCli::StatementRecording
