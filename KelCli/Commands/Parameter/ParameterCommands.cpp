#include "KelCli/Commands/Parameter/ParameterCommands.h"
#include "CommonLib/TextHelpers.h"

#include <optional>
#include <stdexcept>

#include "KelCli/Commands/Parameter/ParameterOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ExistingParameterHelp = "The name of an existing parameter";

ParameterOperations ParameterOperationsOf(VerbRun& run, ExecutionContext& context)
{
    return ParameterOperations(run.Repository(), context.CancelFlag(), &run.Progress());
}

void WriteParameter(const RecordScope& record, const ParameterInfo& parameter)
{
    record->WriteString(L"Name", parameter.Name);
    record->WriteString(L"Value", parameter.Value);
    record->WriteString(L"Comments", parameter.Comments);
}

}  // namespace

ParameterAddCommand::ParameterAddCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::Name>(m_name, "The name of the parameter")
        .Add<OptionId::Value>(m_value)
        .Add<OptionId::Comments>(m_comments);
}

VerbOutcome ParameterAddCommand::Work(VerbRun& run)
{
    ParameterOperationsOf(run, Context()).Add(m_name, GivenText(m_value), GivenText(m_comments));
    return {{L"The parameter " + InDoubleQuotes(m_name) + L"=" + InDoubleQuotes(m_value) + L" was added to " +
             Context().LoginInfo().Describe()},
            L"Adding the parameter succeeded",
            ApiAudit(L"Added a parameter from the meta", 1, 0, 0)};
}

ParameterDeleteCommand::ParameterDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingParameterHelp);
}

VerbOutcome ParameterDeleteCommand::Work(VerbRun& run)
{
    ParameterOperationsOf(run, Context()).Delete(m_name);
    return {{L"The parameter " + InDoubleQuotes(m_name) + L" was deleted from " + Context().LoginInfo().Describe()},
            L"Deleting the parameter succeeded",
            ApiAudit(L"Deleting a parameter from the meta", 0, 0, 1)};
}

VerbOutcome ParameterListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto parameters = ParameterOperationsOf(run, Context()).ListAll();
    run.BeginRecordSet(L"Parameters");
    for (const ParameterInfo& parameter : parameters) {
        WriteParameter(run.NextRecord(L"Parameter"), parameter);
    }
    const std::wstring done = L"Listing all parameters succeeded";
    return {{done}, done, ApiAudit(L"Selecting all parameters in the meta", 0, 0, 0)};
}

ParameterModifyCommand::ParameterModifyCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::Name>(m_name, "The name of the parameter")
        .Add<OptionId::Value>(m_value)
        .Add<OptionId::Comments>(m_comments);
}

// An option given with an empty text is given: it empties the value or the
// comments, which no other command can do.
void ParameterModifyCommand::CheckOptions() const
{
    if (!Has(OptionId::Value) && !Has(OptionId::Comments)) {
        throw std::runtime_error("Either the --value program option or the --comments program option is required");
    }
}

VerbOutcome ParameterModifyCommand::Work(VerbRun& run)
{
    const auto given = [this](OptionId id, const std::wstring& text) {
        return Has(id) ? std::optional<std::wstring>(text) : std::nullopt;
    };
    ParameterOperationsOf(run, Context())
        .Modify(m_name, given(OptionId::Value, m_value), given(OptionId::Comments, m_comments));
    return {{L"The existing parameter " + InDoubleQuotes(m_name) + L"=" + InDoubleQuotes(m_value) +
             L" was updated within " + Context().LoginInfo().Describe()},
            L"Modifying the parameter succeeded",
            ApiAudit(L"Updating a parameter in the meta", 0, 1, 0)};
}

ParameterRenameCommand::ParameterRenameCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::OldName>(m_oldName, ExistingParameterHelp)
        .Require<OptionId::NewName>(m_newName, "The name to rename the parameter to");
}

std::wstring ParameterRenameCommand::AboutTo() const
{
    return L"About to rename a parameter from [" + m_oldName + L"] to [" + m_newName + L"] within the repo " +
           Context().LoginInfo().Describe();
}

VerbOutcome ParameterRenameCommand::Work(VerbRun& run)
{
    run.Batch();
    ParameterOperationsOf(run, Context()).Rename(m_oldName, m_newName);
    return {{L"The parameter " + InDoubleQuotes(m_oldName) + L" was renamed to " + InDoubleQuotes(m_newName) +
             L" within the meta " + Context().LoginInfo().Describe()},
            L"Renaming the parameter succeeded",
            ApiAudit(L"Renamed a parameter into the meta", 0, 1, 0,
                     L"Success. Renamed the parameter " + m_oldName + L" to " + m_newName)};
}

ParameterShowCommand::ParameterShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingParameterHelp);
}

VerbOutcome ParameterShowCommand::Work(VerbRun& run)
{
    const ParameterInfo parameter = ParameterOperationsOf(run, Context()).Show(m_name);
    run.BeginRecordSet(L"Parameter");
    WriteParameter(run.Record(L"Parameter"), parameter);
    const std::wstring done = L"Showing the parameter succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific parameter from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
