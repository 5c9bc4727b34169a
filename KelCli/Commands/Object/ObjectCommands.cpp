#include "KelCli/Commands/Object/ObjectCommands.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "KelCli/Commands/Object/ObjectOperations.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

ObjectExistsCommand::ObjectExistsCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of, potentially, an object");
}

VerbOutcome ObjectExistsCommand::Work(VerbRun& run)
{
    const bool exists = [&] {
        const auto progress = TimedProgressSequence::Create(GetOutput(), L"Exists");
        return ObjectOperations(run.Repository(), Context().CancelFlag(), *progress).Exists(m_name);
    }();
    run.BeginRecordSet(L"Object");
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
        const RecordScope record = run.Record(L"Information");
        record->WriteString(L"Object Name", info.objectName);
        record->WriteString(L"Object Type", info.objectType);
        record->WriteString(L"Target Name", info.targetName.value_or(L""));
    }
    const auto names = [](const std::map<std::int32_t, std::wstring>& projects) {
        std::vector<std::wstring> list;
        for (const auto& [key, name] : projects)
            list.push_back(name);
        return list;
    };
    run.BeginRecordSet(L"Grouped Projects");
    for (const auto& [key, group] : info.groupedProjects) {
        if (!group.projects.empty())
            run.Record(group.groupName)->WriteStringList(L"Projects", names(group.projects));
    }
    run.BeginRecordSet(L"Ungrouped Projects");
    if (!info.ungroupedProjects.empty())
        run.Record(L"Ungrouped")->WriteStringList(L"Projects", names(info.ungroupedProjects));
    const std::wstring done = L"Showing the object succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific object from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
