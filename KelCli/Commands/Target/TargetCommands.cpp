#include "KelCli/Commands/Target/TargetCommands.h"
#include "CommonLib/TextHelpers.h"

#include <stdexcept>
#include <vector>

#include "KelCli/Commands/ForceCheck.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

constexpr const char* ForceHelp =
    "Force the deletion of a target that's a default target location, or a target that's in use by one or more "
    "objects";
constexpr const char* ExistingTargetHelp = "The name of an existing target";

// Refuses, without --force, to delete or rename a target that an object type
// or objects use; `verb` is "delete" or "rename".
void CheckForce(const Command& command, const TargetUsage& usage, const char* verb)
{
    std::string reasons;
    if (usage.IsDefaultTargetLocation) {
        reasons += "Target is a default target location. ";
    }
    if (usage.IsInUse) {
        reasons += "Target is in use by one or more objects. ";
    }
    RefuseWithoutForce(command, reasons, verb);
}

}  // namespace

TargetSettingsCommand::TargetSettingsCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    TargetArguments& a = m_arguments;
    OptionGroup general("General Arguments");
    general.Add<OptionId::Help>()
        .Require<OptionId::ConnectionName>(a.ConnectionName, "The name of the connection")
        .Require<OptionId::NameOnly>(a.Name, "The name of the target")
        .AddLocal("database", po::wvalue(&a.Database), "The name of a database for the target to use")
        .AddLocal("schema", po::wvalue(&a.Schema), "The name of a schema for the target to use")
        .AddLocal("work-url", po::wvalue(&a.WorkUrl), "A URL for the target to use")
        .Add<OptionId::WorkDir>(a.WorkDir, "The path to a folder to store working files");
    OptionGroup attributes("Attributes Arguments");
    attributes.AddLocal("owner", po::wvalue(&a.Owner), "The owner of the target")
        .AddLocal("db-encap", po::wvalue(&a.DbEncapsulation),
                  "The encapsulation characters to use for DB schema/table/column names e.g. \"\" or []")
        .AddLocal("temp-db", po::wvalue(&a.TempDatabase), "The name of a temp database for the target to use")
        .AddLocal("tree-colour", Utf8Value(&a.Colour),
                  "The colour to draw members of this target when presented in a GUI. Expected format is #RRGGBB. "
                  "For example: --tree-colour #0A1F56");
    SetOwnOptionGroups({&general, &attributes});
}

TargetAddCommand::TargetAddCommand(const CommandRow& row, ExecutionContext& context)
    : TargetSettingsCommand(row, context)
{}

std::wstring TargetAddCommand::AboutTo() const
{
    return L"About to add a target [" + m_arguments.Name + L"] on connection [" + m_arguments.ConnectionName + L"]";
}

VerbOutcome TargetAddCommand::Work(VerbRun& run)
{
    ConnectionTargetOperations(run.Repository(), Context().CancelFlag(), run.Progress())
        .Add(MakeTargetValues(m_arguments, Variables()));
    return {{L"A new target named " + InDoubleQuotes(m_arguments.Name) + L" was added on connection " +
             InDoubleQuotes(m_arguments.ConnectionName) + L" within " + Context().LoginInfo().Describe()},
            L"Adding a target succeeded",
            ApiAudit(L"Inserted a new Target into the meta", 1, 0, 0)};
}

TargetModifyCommand::TargetModifyCommand(const CommandRow& row, ExecutionContext& context)
    : TargetSettingsCommand(row, context)
{}

std::wstring TargetModifyCommand::AboutTo() const
{
    return L"About to modify the target [" + m_arguments.Name + L"] on connection [" + m_arguments.ConnectionName +
           L"]";
}

VerbOutcome TargetModifyCommand::Work(VerbRun& run)
{
    ConnectionTargetOperations(run.Repository(), Context().CancelFlag(), run.Progress())
        .Modify(MakeTargetValues(m_arguments, Variables()));
    return {{L"The existing target " + InDoubleQuotes(m_arguments.Name) + L" was updated on connection " +
             InDoubleQuotes(m_arguments.ConnectionName) + L" within " + Context().LoginInfo().Describe()},
            L"Modifying the target succeeded",
            ApiAudit(L"Updating a target in the meta", 0, 1, 0)};
}

TargetDeleteCommand::TargetDeleteCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::ConnectionName>(m_connectionName, "The connection whose target to delete")
        .Require<OptionId::Name>(m_name, ExistingTargetHelp)
        .Add<OptionId::ForceF>(ForceHelp);
}

std::wstring TargetDeleteCommand::AboutTo() const
{
    return L"About to delete target [" + m_name + L"]";
}

VerbOutcome TargetDeleteCommand::Work(VerbRun& run)
{
    ConnectionTargetOperations operations(run.Repository(), Context().CancelFlag(), run.Progress());
    CheckForce(*this, operations.GetUsage(m_connectionName, m_name), "delete");
    operations.Delete(m_connectionName, m_name);
    return {{L"The target " + InDoubleQuotes(m_name) + L" was deleted from " + Context().LoginInfo().Describe()},
            L"Deleting the target succeeded",
            ApiAudit(L"Deleting a target from the meta", 0, 0, 1)};
}

TargetListAllCommand::TargetListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::ConnectionName>(m_connectionName, "The connection whose targets to list");
}

VerbOutcome TargetListAllCommand::Work(VerbRun& run)
{
    const std::vector<std::wstring> names =
        ConnectionTargetOperations(run.Repository(), Context().CancelFlag(), run.Progress()).ListAll(m_connectionName);
    run.BeginRecordSet(L"Targets");
    for (const std::wstring& name : names) {
        run.NextRecord(L"Target")->WriteString(L"Name", name);
    }
    const std::wstring done = L"Listing all targets succeeded";
    return {{done}, done, ApiAudit(L"Selecting all targets in the meta", 0, 0, 0)};
}

TargetRenameCommand::TargetRenameCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::ConnectionName>(m_connectionName, "The connection whose target to rename")
        .Require<OptionId::OldName>(m_oldName, ExistingTargetHelp)
        .Require<OptionId::NewName>(m_newName, "The name to rename the target to")
        .Add<OptionId::ForceF>(ForceHelp);
}

std::wstring TargetRenameCommand::AboutTo() const
{
    return L"About to rename a target from [" + m_oldName + L"] to [" + m_newName + L"] within the repo " +
           Context().LoginInfo().Describe();
}

VerbOutcome TargetRenameCommand::Work(VerbRun& run)
{
    ConnectionTargetOperations operations(run.Repository(), Context().CancelFlag(), run.Progress());
    CheckForce(*this, operations.GetUsage(m_connectionName, m_oldName), "rename");
    operations.Rename(m_connectionName, m_oldName, m_newName);
    return {{L"The target " + InDoubleQuotes(m_oldName) + L" was renamed to " + InDoubleQuotes(m_newName) +
             L" within the meta " + Context().LoginInfo().Describe()},
            L"Renaming the target succeeded",
            ApiAudit(L"Renamed a target into the meta", 0, 1, 0,
                     L"Success. Renamed the target " + m_oldName + L" to " + m_newName)};
}

TargetShowCommand::TargetShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::ConnectionName>(m_connectionName, "The name of an existing connection")
        .Require<OptionId::Name>(m_name, ExistingTargetHelp);
}

std::wstring TargetShowCommand::AboutTo() const
{
    return L"About to show target [" + m_name + L"]";
}

VerbOutcome TargetShowCommand::Work(VerbRun& run)
{
    const TargetValues target = ConnectionTargetOperations(run.Repository(), Context().CancelFlag(), run.Progress())
                                    .Show(m_connectionName, m_name);
    const auto text = [](const RecordScope& record, const wchar_t* label, const TargetValues::Text& value) {
        if (value) {
            record->WriteString(label, *value);
        }
    };
    run.BeginRecordSet(L"Target");
    {
        const RecordScope general = run.Record(L"General");
        general->WriteString(L"Connection Name", target.ConnectionName);
        general->WriteString(L"Target Name", target.TargetName);
        text(general, L"Database", target.Database);
        text(general, L"Schema", target.Schema);
        text(general, L"Work URL", target.WorkUrl);
        text(general, L"Work Directory", target.WorkDir);
    }
    {
        const RecordScope attributes = run.Record(L"Attributes");
        text(attributes, L"Owner", target.Owner);
        text(attributes, L"DB Encapsulation", target.DbEncapsulation);
        text(attributes, L"Temp Database", target.TempDatabase);
        if (target.Colour) {
            attributes->WriteString(L"Tree Colour", FormatColour(*target.Colour));
        }
    }
    const std::wstring done = L"Showing the target succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific target from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
