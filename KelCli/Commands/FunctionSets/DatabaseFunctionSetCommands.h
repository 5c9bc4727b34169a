#pragma once
// The "dfs" group's commands: list the database names a set may be for, and
// list, show, import, export, modify, rename, duplicate and delete database
// function sets. Each runs one operation of DatabaseFunctionSetOperations and
// reports; what a failing run already wrote is still flushed.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class DatabaseFunctionSetDeleteCommand : public VerbCommand {
public:
    DatabaseFunctionSetDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class DatabaseFunctionSetDuplicateCommand : public VerbCommand {
public:
    DatabaseFunctionSetDuplicateCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_existingName;
    std::wstring m_newName;
};

class DatabaseFunctionSetExportCommand : public VerbCommand {
public:
    DatabaseFunctionSetExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class DatabaseFunctionSetImportCommand : public VerbCommand {
public:
    DatabaseFunctionSetImportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
    std::wstring m_defaultPath;
};

class DatabaseFunctionSetListAllCommand : public VerbCommand {
public:
    DatabaseFunctionSetListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all database function sets"; }
    VerbOutcome Work(VerbRun& run) override;
};

class DatabaseFunctionSetListDbNamesCommand : public VerbCommand {
public:
    DatabaseFunctionSetListDbNamesCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

class DatabaseFunctionSetModifyCommand : public VerbCommand {
public:
    DatabaseFunctionSetModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    std::wstring m_fileName;
};

class DatabaseFunctionSetRenameCommand : public VerbCommand {
public:
    DatabaseFunctionSetRenameCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_oldName;
    std::wstring m_newName;
};

class DatabaseFunctionSetShowCommand : public VerbCommand {
public:
    DatabaseFunctionSetShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

}  // namespace Orvalin::KelCli
