#pragma once
// The "object" group's commands: whether an object exists, every object, and
// one object with its target and projects. Each writes an API audit row.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ObjectExistsCommand : public VerbCommand {
public:
    ObjectExistsCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to test if an object named [" + m_name + L"] exists"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class ObjectListAllCommand : public VerbCommand {
public:
    ObjectListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all objects"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ObjectShowCommand : public VerbCommand {
public:
    ObjectShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show object [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
