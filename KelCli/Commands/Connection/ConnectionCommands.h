#pragma once
// The verbs of the "connection" group.
#include <string>

#include "KelCli/Commands/Connection/ConnectionArguments.h"
#include "KelCli/Commands/Connection/ConnectionValueTypes.h"
#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ConnectionListAllCommand : public VerbCommand {
public:
    ConnectionListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all connections"; }
    VerbOutcome Work(VerbRun& run) override;
};

// Add and modify take every setting of a connection as an option.
class ConnectionSettingsCommand : public VerbCommand {
protected:
    ConnectionSettingsCommand(const CommandRow& row, ExecutionContext& context);

    ConnectionArguments m_arguments;
};

class ConnectionAddCommand : public ConnectionSettingsCommand {
public:
    ConnectionAddCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

class ConnectionModifyCommand : public ConnectionSettingsCommand {
public:
    ConnectionModifyCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

class ConnectionDeleteCommand : public VerbCommand {
public:
    ConnectionDeleteCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
    bool m_disableVersioning = false;
};

class ConnectionRenameCommand : public VerbCommand {
public:
    ConnectionRenameCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_oldName;
    std::wstring m_newName;
};

class ConnectionShowCommand : public VerbCommand {
public:
    ConnectionShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_name;
};

// Set and clear name one combination of object type, sub type and operation.
class ConnectionDefaultTemplateCommand : public VerbCommand {
protected:
    ConnectionDefaultTemplateCommand(const CommandRow& row, ExecutionContext& context, bool withTemplate);

    // "ObjType=[...], ObjSubType=[...], OpType=[...]", and for set
    // ", TemplateName=[...]".
    std::wstring Detail() const;
    std::wstring TypeText() const;
    std::wstring SubTypeText() const;
    std::wstring OperationText() const;

    std::wstring m_connectionName;
    ObjectTypeValue m_objectType{-1};
    ObjectSubTypeValue m_subType{ObjectSubType::Detail};
    OperationTypeValue m_operation{OperationType::UpdateRoutine};
    std::wstring m_templateName;
    bool m_withTemplate;
};

class ConnectionSetDefaultTemplateCommand : public ConnectionDefaultTemplateCommand {
public:
    // The name its audit rows have in the repository.
    static constexpr const wchar_t* StoredName = L"connection:set-default-template";

    ConnectionSetDefaultTemplateCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

class ConnectionClearDefaultTemplateCommand : public ConnectionDefaultTemplateCommand {
public:
    // The name its audit rows have in the repository.
    static constexpr const wchar_t* StoredName = L"connection:clear-default-template";

    ConnectionClearDefaultTemplateCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;
};

}  // namespace Orvalin::KelCli
