#pragma once
// The "script" group's commands: move scripts between the repository and
// text files, list them and their types and show one. Each needs the
// repository login and writes one API audit-log row when it succeeds.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ScriptExportCommand : public VerbCommand {
public:
    ScriptExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to export the script [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class ScriptImportDirectoryCommand : public VerbCommand {
public:
    ScriptImportDirectoryCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to import scripts from directory [" + m_directory + L"]."; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_directory;
    std::wstring m_type;
    std::wstring m_pattern;
};

class ScriptImportFileCommand : public VerbCommand {
public:
    ScriptImportFileCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to import a script from file [" + m_fileName + L"]."; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
    std::wstring m_type;
    std::wstring m_name;
};

class ScriptListAllCommand : public VerbCommand {
public:
    ScriptListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all scripts"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ScriptListTypesCommand : public VerbCommand {
public:
    ScriptListTypesCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all script types"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ScriptShowCommand : public VerbCommand {
public:
    ScriptShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show script [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
