#pragma once
// The "scheduler" group's eleven commands. None takes the repository login
// or writes an audit row: schedulers are this machine's services and their
// configuration files.
#include <string>

#include "KelCli/Commands/Scheduler/SchedulerArguments.h"
#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ProgressSequence;

// "add" and "modify": the scheduler options in their five groups.
class SchedulerSettingsCommand : public VerbCommand {
protected:
    SchedulerSettingsCommand(const CommandRow& row, ExecutionContext& context);
    // The parsed values, with those of the named-value options.
    SchedulerArguments Arguments() const;

private:
    SchedulerArguments m_arguments;
    StartupModeValue m_startupMode;
    LoginModeValue m_loginMode;
    ApiModeValue m_apiMode;
    ArchitectureValue m_dsnArchitecture{Architecture::Bits32};
};

class SchedulerAddCommand : public SchedulerSettingsCommand {
public:
    SchedulerAddCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to add a scheduler configuration"; }
    VerbOutcome Work(VerbRun& run) override;
};

class SchedulerModifyCommand : public SchedulerSettingsCommand {
public:
    SchedulerModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to modify a scheduler configuration"; }
    VerbOutcome Work(VerbRun& run) override;
};

// What a command that takes one scheduler's name says and does.
struct SchedulerNameVerb {
    const char* nameHelp;
    // Followed by the name and "]".
    const wchar_t* aboutTo;
    // Followed by the name in double quotes.
    const wchar_t* success;
    const wchar_t* logLine;
    void (*operation)(const std::wstring& serviceName, ProgressSequence& progress);
};

// Delete, pause, restart, resume, start and stop.
class SchedulerNameCommand : public VerbCommand {
protected:
    SchedulerNameCommand(const CommandRow& row, ExecutionContext& context, const SchedulerNameVerb& verb);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    const SchedulerNameVerb& m_verb;
    std::wstring m_name;
};

class SchedulerDeleteCommand : public SchedulerNameCommand {
public:
    SchedulerDeleteCommand(const CommandRow& row, ExecutionContext& context);
};

class SchedulerPauseCommand : public SchedulerNameCommand {
public:
    SchedulerPauseCommand(const CommandRow& row, ExecutionContext& context);
};

class SchedulerRestartCommand : public SchedulerNameCommand {
public:
    SchedulerRestartCommand(const CommandRow& row, ExecutionContext& context);
};

class SchedulerResumeCommand : public SchedulerNameCommand {
public:
    SchedulerResumeCommand(const CommandRow& row, ExecutionContext& context);
};

class SchedulerStartCommand : public SchedulerNameCommand {
public:
    SchedulerStartCommand(const CommandRow& row, ExecutionContext& context);
};

class SchedulerStopCommand : public SchedulerNameCommand {
public:
    SchedulerStopCommand(const CommandRow& row, ExecutionContext& context);
};

class SchedulerShowCommand : public VerbCommand {
public:
    SchedulerShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show scheduler configuration [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class SchedulerListAllCommand : public VerbCommand {
public:
    SchedulerListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all scheduler configurations"; }
    VerbOutcome Work(VerbRun& run) override;
};

class SchedulerGenerateIdCommand : public VerbCommand {
public:
    SchedulerGenerateIdCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override
    {
        return L"About to generate a unique ID using the prefix [" + m_prefix + L"]";
    }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_prefix = L"WIN";
};

}  // namespace Orvalin::KelCli
