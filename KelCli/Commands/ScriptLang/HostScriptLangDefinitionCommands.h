#pragma once
// The "script-lang-definition" group's commands: add and modify host script
// languages from a definitions file, delete, show and list them, export them
// to a transfer file and import them from one, and write an example
// definitions file. Each needs the repository login.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class HostScriptLangDefinitionAddCommand : public VerbCommand {
public:
    HostScriptLangDefinitionAddCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to add a host script language definition"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class HostScriptLangDefinitionDeleteCommand : public VerbCommand {
public:
    HostScriptLangDefinitionDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override
    {
        return L"About to delete host script language definition [" + m_name + L"]";
    }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class HostScriptLangDefinitionExportCommand : public VerbCommand {
public:
    HostScriptLangDefinitionExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to export all host script language definitions"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class HostScriptLangDefinitionGenerateFileCommand : public VerbCommand {
public:
    HostScriptLangDefinitionGenerateFileCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to generate an empty host script language definition file"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class HostScriptLangDefinitionImportCommand : public VerbCommand {
public:
    HostScriptLangDefinitionImportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to import host script language definitions"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class HostScriptLangDefinitionListAllCommand : public VerbCommand {
public:
    HostScriptLangDefinitionListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
    {}

private:
    std::wstring AboutTo() const override { return L"About to list all host script language definitions"; }
    VerbOutcome Work(VerbRun& run) override;
};

class HostScriptLangDefinitionModifyCommand : public VerbCommand {
public:
    HostScriptLangDefinitionModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to modify a host script language definition"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class HostScriptLangDefinitionShowCommand : public VerbCommand {
public:
    HostScriptLangDefinitionShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show host script language definition [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
