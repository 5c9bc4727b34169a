/*
 * Carries out the object verbs: test for existence, list, show and generate a routine. Each Work
 * method runs one ObjectOperations call against the run's repository, with the context's cancel
 * flag and a progress sequence, and then turns the result into records or messages. The outcome it
 * returns bundles the messages, a closing text and an audit entry. Option values reach Work
 * through members that the constructors bind.
 */
#include "KelCli/Commands/Object/ObjectCommands.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <boost/program_options/errors.hpp>

#include "KelCli/Commands/Object/ObjectOperations.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "Routine/GenerateRoutine.h"

namespace Orvalin::KelCli {

ObjectExistsCommand::ObjectExistsCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of, potentially, an object");
}

VerbOutcome ObjectExistsCommand::Work(VerbRun& run)
{
    // The lambda limits the progress sequence to the query, so it is destroyed before the first
    // record is written. It also lets the result be const.
    const bool exists = [&] {
        const auto progress = TimedProgressSequence::Create(GetOutput(), L"Exists");
        return ObjectOperations(run.Repository(), Context().CancelFlag(), *progress).Exists(m_name);
    }();
    run.BeginRecordSet(L"Object");
    // A missing object is a normal answer: the record says false and the verb still succeeds.
    run.Record(L"Existence")->WriteBool(L"Exists", exists);
    const std::wstring done = L"Checking the existence of the object succeeded";
    return {{done}, done, ApiAudit(L"Tested whether an object named " + m_name + L" exists", 0, 0, 0)};
}

ObjectListAllCommand::ObjectListAllCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{}

VerbOutcome ObjectListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto objects = [&] {
        const auto progress = TimedProgressSequence::Create(GetOutput(), L"List All");
        return ObjectOperations(run.Repository(), Context().CancelFlag(), *progress).ListAll();
    }();
    run.BeginRecordSet(L"Objects");
    // With no objects the loop writes nothing, and the verb succeeds with an empty record set.
    for (const auto& [name, type] : objects) {
        const RecordScope record = run.NextRecord(L"Object");
        record->WriteString(L"Name", name);
        record->WriteString(L"Type", type);
    }
    const std::wstring done = L"Listing all objects succeeded";
    return {{done}, done, ApiAudit(L"Selecting all objects in the meta", 0, 0, 0)};
}

ObjectShowCommand::ObjectShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing object");
}

VerbOutcome ObjectShowCommand::Work(VerbRun& run)
{
    const ObjectShowInfo info = [&] {
        const auto progress = TimedProgressSequence::Create(GetOutput(), L"Show");
        return ObjectOperations(run.Repository(), Context().CancelFlag(), *progress).Show(m_name);
    }();

    run.BeginRecordSet(L"Object");
    {
        // The block ends this record before the next record set is begun.
        const RecordScope record = run.Record(L"Information");
        record->WriteString(L"Object Name", info.objectName);
        record->WriteString(L"Object Type", info.objectType);
        // An object without a target still gets the field, with empty text.
        record->WriteString(L"Target Name", info.targetName.value_or(L""));
    }
    // Drops the keys and keeps the names. A std::map is walked by ascending key, so the order
    // follows the numbers and not the alphabet: {7: A, 3: B} gives B, A.
    const auto names = [](const std::map<std::int32_t, std::wstring>& projects) {
        std::vector<std::wstring> list;
        for (const auto& [key, name] : projects)
            list.push_back(name);
        return list;
    };
    run.BeginRecordSet(L"Grouped Projects");
    for (const auto& [key, group] : info.groupedProjects) {
        // Empty groups are left out. The group's name becomes the record's name, and the temporary
        // record closes at the end of the statement, before the next group starts.
        if (!group.projects.empty())
            run.Record(group.groupName)->WriteStringList(L"Projects", names(group.projects));
    }
    run.BeginRecordSet(L"Ungrouped Projects");
    // The record set exists even without ungrouped projects; just the record is omitted.
    if (!info.ungroupedProjects.empty())
        run.Record(L"Ungrouped")->WriteStringList(L"Projects", names(info.ungroupedProjects));
    const std::wstring done = L"Showing the object succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific object from the meta", 0, 0, 0)};
}

ObjectGenerateRoutineCommand::ObjectGenerateRoutineCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    // Only the owner's name must be given. The options added without a member are plain switches
    // that are read with Has.
    Options()
        .Add<OptionId::RoutineOwnerType>(m_ownerType)
        .Require<OptionId::RoutineOwnerName>(m_ownerName)
        .Add<OptionId::RoutineOperation>(m_operation)
        .Add<OptionId::RoutineType>(m_routineType)
        .Add<OptionId::RoutineName>(m_routineName)
        .Add<OptionId::RoutinePurpose>(m_purpose)
        .Add<OptionId::RoutineAuthor>(m_author)
        .Add<OptionId::RoutineStatus>(m_status)
        .Add<OptionId::TemplateName>(m_templateName)
        .Add<OptionId::NoDisplaceExistingLinkedRoutine>()
        .Add<OptionId::VersionAndDeleteExistingRoutine>()
        .Add<OptionId::VersionAndModifyExistingRoutine>()
        .Add<OptionId::KelUserName>(m_userName);
}

void ObjectGenerateRoutineCommand::CheckOptions() const
{
    // The two switches ask for different treatment of the same existing routine. Without this
    // check, Work would quietly pick the modify mode when both are present.
    if (Has(OptionId::VersionAndDeleteExistingRoutine) && Has(OptionId::VersionAndModifyExistingRoutine))
        throw boost::program_options::invalid_command_line_style(
            "The options --version-and-delete-existing-routine and --version-and-modify-existing-routine cannot both "
            "be specified");
}

VerbOutcome ObjectGenerateRoutineCommand::Work(VerbRun& run)
{
    // Turns empty text into "no value", so an option left out and one given as an empty string are
    // treated alike. The owner's name is required and does not go through this.
    const auto given = [](const std::wstring& text) {
        return text.empty() ? std::nullopt : std::optional<std::wstring>(text);
    };
    Routine::GenerateRoutineOptions options;
    options.routineOwnerType = m_ownerType.value;
    options.routineOwnerName = m_ownerName;
    options.routineOperation = m_operation.value;
    options.routineType = m_routineType.value;
    options.routineName = given(m_routineName);
    options.routinePurpose = given(m_purpose);
    options.routineAuthor = given(m_author);
    options.routineStatus = given(m_status);
    options.templateName = given(m_templateName);
    options.userName = given(m_userName);
    options.noDisplaceExistingLinkedRoutine = Has(OptionId::NoDisplaceExistingLinkedRoutine);
    // At most one switch is expected here after CheckOptions. With neither, the mode is Refuse, so
    // replacing an existing routine has to be asked for.
    options.existingRoutineMode =
        Has(OptionId::VersionAndModifyExistingRoutine)   ? Routine::ExistingRoutineMode::VersionAndModify
        : Has(OptionId::VersionAndDeleteExistingRoutine) ? Routine::ExistingRoutineMode::VersionAndDelete
                                                         : Routine::ExistingRoutineMode::Refuse;

    // The result is a variant holding either failure or success details, so an expected failure
    // arrives as a value and not as an exception.
    const Routine::GenerateRoutineResult result = [&] {
        const auto progress = TimedProgressSequence::Create(GetOutput(), L"Generate Routine");
        return ObjectOperations(run.Repository(), Context().CancelFlag(), *progress).GenerateRoutine(options);
    }();
    run.Batch();
    if (const auto* failure = std::get_if<Routine::GenerateRoutineFailureInfo>(&result)) {
        // The message list stays empty on failure and the reason goes into the Failure member. The
        // audit entry keeps the same text as on success, with "Failure" added as its last
        // argument.
        VerbOutcome outcome{
            {}, L"Generating the routine failed", ApiAudit(L"Generated a routine", 1, 0, 0, L"Failure")};
        outcome.Failure = failure->message;
        return outcome;
    }
    // Relies on the failure case having returned above; std::get would throw if the variant held
    // something else.
    const auto& success = std::get<Routine::GenerateRoutineSuccessInfo>(result);
    return {
        {L"The routine \"" + success.routineName + L"\" was generated for the routine owner \"" + m_ownerName + L"\""},
        L"Generating the routine succeeded",
        ApiAudit(L"Generated a routine", 1, 0, 0)};
}

}  // namespace Orvalin::KelCli
