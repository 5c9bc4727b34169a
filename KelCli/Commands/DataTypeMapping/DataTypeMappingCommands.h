#pragma once
// The "dtm" group's commands: list, show, import, export, modify and delete
// data type mapping sets. Each runs one operation of DataTypeMappingOperations
// and reports; every check on names, files and standard sets is the
// operation's. What a failing run already wrote is still flushed.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class DataTypeMappingDeleteCommand : public VerbCommand {
public:
    DataTypeMappingDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class DataTypeMappingExportCommand : public VerbCommand {
public:
    DataTypeMappingExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class DataTypeMappingImportCommand : public VerbCommand {
public:
    DataTypeMappingImportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
    std::wstring m_defaultPath;
};

class DataTypeMappingListAllCommand : public VerbCommand {
public:
    DataTypeMappingListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all data type mapping sets"; }
    VerbOutcome Work(VerbRun& run) override;
};

class DataTypeMappingModifyCommand : public VerbCommand {
public:
    DataTypeMappingModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class DataTypeMappingShowCommand : public VerbCommand {
public:
    DataTypeMappingShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_defaultPath;
};

}  // namespace Orvalin::KelCli
