#pragma once
// The "object" group's commands: whether an object exists, every object, one
// object with its target and projects, and the generation of a routine for
// an object or source mapping. Each writes an API audit row.
#include <string>

#include "KelCli/Framework/Options.h"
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

// A generation that fails is a handled outcome: the batch reports its text
// and the audit row says "Failure".
class ObjectGenerateRoutineCommand : public VerbCommand {
public:
    ObjectGenerateRoutineCommand(const CommandRow& row, ExecutionContext& context);

private:
    void CheckOptions() const override;
    std::wstring AboutTo() const override
    {
        return L"About to generate a routine for the routine owner named [" + m_ownerName + L"]";
    }
    VerbOutcome Work(VerbRun& run) override;

    RoutineOwnerTypeValue m_ownerType;
    std::wstring m_ownerName;
    RoutineOperationValue m_operation;
    RoutineTypeValue m_routineType;
    std::wstring m_routineName;
    std::wstring m_purpose;
    std::wstring m_author;
    std::wstring m_status;
    std::wstring m_templateName;
    std::wstring m_userName;
};

}  // namespace Orvalin::KelCli
