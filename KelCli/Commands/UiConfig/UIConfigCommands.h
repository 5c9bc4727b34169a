#pragma once
// The "ui-config" group's commands: list, show, import, export and delete UI
// configurations. Each runs one operation of UIConfigOperations and reports;
// every check on names, documents and files is the operation's. What a
// failing run already wrote is still flushed.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class UIConfigDeleteCommand : public VerbCommand {
public:
    UIConfigDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class UIConfigExportCommand : public VerbCommand {
public:
    UIConfigExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class UIConfigImportFileCommand : public VerbCommand {
public:
    UIConfigImportFileCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class UIConfigListAllCommand : public VerbCommand {
public:
    UIConfigListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all UI Configurations"; }
    VerbOutcome Work(VerbRun& run) override;
};

class UIConfigShowCommand : public VerbCommand {
public:
    UIConfigShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
