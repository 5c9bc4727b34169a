#pragma once
// The "options" group's commands: export the repository options to a file,
// import a file into the repository, list every accessible option and find
// options by a pattern. Each runs one operation of OptionsOperations and
// writes one API audit row.
#include <string>

#include "KelCli/Framework/VerbCommand.h"
#include "KelOptions/OptionFinder.h"

namespace Orvalin::KelCli {

class OptionsExportCommand : public VerbCommand {
public:
    OptionsExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to export all options"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class OptionsFindCommand : public VerbCommand {
public:
    OptionsFindCommand(const CommandRow& row, ExecutionContext& context);

private:
    // Refuses a search that names nothing to search, once connected and
    // before anything is logged or written.
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
    KelOptions::FindOptions Request() const;

    std::wstring m_findText;
};

class OptionsImportCommand : public VerbCommand {
public:
    OptionsImportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to import all options from file [" + m_fileName + L"]."; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class OptionsListAllCommand : public VerbCommand {
public:
    OptionsListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all options"; }
    VerbOutcome Work(VerbRun& run) override;
};

}  // namespace Orvalin::KelCli
