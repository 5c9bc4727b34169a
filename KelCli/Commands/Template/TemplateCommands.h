#pragma once
// The "template" group's commands: move templates between the repository
// and text files, list them and the template types and show one. Each needs
// the repository login and writes one API audit-log row when it succeeds.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class TemplateExportCommand : public VerbCommand {
public:
    TemplateExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to export the template [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

// The options both imports share: the type, the target database type and
// the two overwrite switches.
class TemplateImportCommand : public VerbCommand {
protected:
    using VerbCommand::VerbCommand;
    // "tem-type", and "db-type" with its default "Common".
    void AddTypeOptions(const char* databaseTypeHelp);
    void AddOverwriteOptions();

    std::wstring m_type;
    std::wstring m_databaseType;
    bool m_overwriteExisting = false;
    bool m_overwriteReadOnly = false;
};

class TemplateImportDirectoryCommand : public TemplateImportCommand {
public:
    TemplateImportDirectoryCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override
    {
        return L"About to import templates from directory [" + m_directory + L"].";
    }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_directory;
    std::wstring m_pattern;
};

class TemplateImportFileCommand : public TemplateImportCommand {
public:
    TemplateImportFileCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to import a template from file [" + m_fileName + L"]."; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
    std::wstring m_name;
};

class TemplateListAllCommand : public VerbCommand {
public:
    TemplateListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all templates"; }
    VerbOutcome Work(VerbRun& run) override;
};

class TemplateListTypesCommand : public VerbCommand {
public:
    TemplateListTypesCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all template types"; }
    VerbOutcome Work(VerbRun& run) override;
};

class TemplateShowCommand : public VerbCommand {
public:
    TemplateShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show template [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
