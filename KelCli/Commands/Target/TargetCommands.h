#pragma once
// The verbs of the "target" group: the targets of one connection.
#include <string>

#include "KelCli/Commands/Target/ConnectionTargetOperations.h"
#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

// Add and modify take every setting of a target as an option.
class TargetSettingsCommand : public VerbCommand {
protected:
    TargetSettingsCommand(const CommandRow& row, ExecutionContext& context);

    TargetArguments m_arguments;
};

class TargetAddCommand : public TargetSettingsCommand {
public:
    TargetAddCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

class TargetModifyCommand : public TargetSettingsCommand {
public:
    TargetModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

class TargetDeleteCommand : public VerbCommand {
public:
    TargetDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_connectionName;
    std::wstring m_name;
};

class TargetListAllCommand : public VerbCommand {
public:
    TargetListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all targets"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_connectionName;
};

class TargetRenameCommand : public VerbCommand {
public:
    TargetRenameCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_connectionName;
    std::wstring m_oldName;
    std::wstring m_newName;
};

class TargetShowCommand : public VerbCommand {
public:
    TargetShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_connectionName;
    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
