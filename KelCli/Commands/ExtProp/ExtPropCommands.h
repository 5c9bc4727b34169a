#pragma once
// The "ext-prop-definition" group's commands (add and modify definitions from
// a definitions file, delete, show and list them, list the scopes they may
// name, export them to a transfer file and import them from one, write an
// example definitions file) and the "ext-prop-value" group's (list, show,
// modify and clear the values an object holds). Each needs the repository
// login.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

// A verb of either group that names one file.
class ExtPropFileVerb : public VerbCommand {
protected:
    ExtPropFileVerb(const CommandRow& row, ExecutionContext& context, const char* fileHelp);

    std::wstring m_fileName;
};

class ExtPropDefinitionAddCommand : public ExtPropFileVerb {
public:
    ExtPropDefinitionAddCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to add an extended property definition"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropDefinitionDeleteCommand : public VerbCommand {
public:
    ExtPropDefinitionDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to delete extended property definition [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class ExtPropDefinitionExportCommand : public ExtPropFileVerb {
public:
    ExtPropDefinitionExportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to export all extended property definitions"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropDefinitionGenerateFileCommand : public ExtPropFileVerb {
public:
    ExtPropDefinitionGenerateFileCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to generate an empty extended property definition file"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropDefinitionImportCommand : public ExtPropFileVerb {
public:
    ExtPropDefinitionImportCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to import extended property definitions"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropDefinitionListAllCommand : public VerbCommand {
public:
    ExtPropDefinitionListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list all extended property definitions"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropDefinitionModifyCommand : public ExtPropFileVerb {
public:
    ExtPropDefinitionModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to modify an extended property definition"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropDefinitionShowCommand : public VerbCommand {
public:
    ExtPropDefinitionShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to show extended property definition [" + m_name + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

class ExtPropDefinitionListScopesCommand : public VerbCommand {
public:
    ExtPropDefinitionListScopesCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to list the available scopes"; }
    VerbOutcome Work(VerbRun& run) override;
};

// A verb of the value group that names an object and one of its values.
class ExtPropValueVerb : public VerbCommand {
protected:
    ExtPropValueVerb(const CommandRow& row, ExecutionContext& context);

    std::wstring m_objectName;
    std::wstring m_valueName;
};

class ExtPropValueClearCommand : public ExtPropValueVerb {
public:
    ExtPropValueClearCommand(const CommandRow& row, ExecutionContext& context) : ExtPropValueVerb(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to clear extended property value [" + m_valueName + L"]"; }
    VerbOutcome Work(VerbRun& run) override;
};

class ExtPropValueListAllCommand : public VerbCommand {
public:
    ExtPropValueListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all extended property values"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_objectName;
};

class ExtPropValueModifyCommand : public ExtPropValueVerb {
public:
    ExtPropValueModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to modify extended property value [" + m_valueName + L"]"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_valueData;
};

class ExtPropValueShowCommand : public ExtPropValueVerb {
public:
    ExtPropValueShowCommand(const CommandRow& row, ExecutionContext& context) : ExtPropValueVerb(row, context) {}

private:
    std::wstring AboutTo() const override { return L"About to show extended property value [" + m_valueName + L"]"; }
    VerbOutcome Work(VerbRun& run) override;
};

}  // namespace Orvalin::KelCli
