#pragma once
// The "procedure" group's commands: move procedures between the repository
// and text files, list them and show one. Each needs the repository login
// and writes one API audit-log row when it succeeds.
#include <string>

#include "KelCli/Framework/ProcedureTypeValue.h"
#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ProcedureExportCommand : public VerbCommand {
public:
    ProcedureExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class ProcedureImportDirectoryCommand : public VerbCommand {
public:
    ProcedureImportDirectoryCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_directory;
    ProcedureTypeValue m_type;
    std::wstring m_pattern;
};

class ProcedureImportFileCommand : public VerbCommand {
public:
    ProcedureImportFileCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
    ProcedureTypeValue m_type;
    std::wstring m_name;
};

class ProcedureListAllCommand : public VerbCommand {
public:
    ProcedureListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all procedures"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ProcedureShowCommand : public VerbCommand {
public:
    ProcedureShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show procedure [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
