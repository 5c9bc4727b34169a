#pragma once
// Interactive mode: the "interactive" command that runs the prompt loop, and
// the session commands that exist only for lines typed at the prompt or read
// from a batch file.
#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

class InteractiveCommand : public Command {
public:
    InteractiveCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

class InteractiveConnectCommand : public Command {
public:
    using Command::Command;
    RunResult Run(bool exitOnError) override;
    // Takes the login options even while the session is connected.
    bool LoginArgumentsAlways() const override { return true; }
};

class InteractiveDisconnectCommand : public Command {
public:
    using Command::Command;
    RunResult Run(bool exitOnError) override;
};

class InteractiveExitCommand : public Command {
public:
    using Command::Command;
    RunResult Run(bool exitOnError) override;
};

class InteractiveExitOnErrorCommand : public Command {
public:
    InteractiveExitOnErrorCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    bool m_modify = false;
};

class InteractiveLogLevelCommand : public Command {
public:
    InteractiveLogLevelCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

class InteractiveOutputModeCommand : public Command {
public:
    InteractiveOutputModeCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

class InteractiveReconnectCommand : public Command {
public:
    using Command::Command;
    RunResult Run(bool exitOnError) override;
};

class InteractiveShowConnectionInfoCommand : public Command {
public:
    using Command::Command;
    RunResult Run(bool exitOnError) override;
};

}  // namespace Orvalin::KelCli
