#pragma once
// The "parameter" group's commands: add, delete, list, modify, rename and
// show the named parameters of the repository. Each needs the repository
// login and writes one API audit-log row when it succeeds.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ParameterAddCommand : public VerbCommand {
public:
    ParameterAddCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override
    {
        return L"About to add parameter [" + m_name + L"], value [" + m_value + L"]";
    }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_value;
    std::wstring m_comments;
};

class ParameterDeleteCommand : public VerbCommand {
public:
    ParameterDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to delete parameter [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class ParameterListAllCommand : public VerbCommand {
public:
    ParameterListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all parameters"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ParameterModifyCommand : public VerbCommand {
public:
    ParameterModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    // A modify that would change nothing fails before the repository is reached.
    void CheckOptions() const override;
    std::wstring AboutTo() const override
    {
        return L"About to modify parameter [" + m_name + L"], value [" + m_value + L"]";
    }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_value;
    std::wstring m_comments;
};

class ParameterRenameCommand : public VerbCommand {
public:
    ParameterRenameCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_oldName;
    std::wstring m_newName;
};

class ParameterShowCommand : public VerbCommand {
public:
    ParameterShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show parameter [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
