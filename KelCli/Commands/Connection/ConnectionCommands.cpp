#include "KelCli/Commands/Connection/ConnectionCommands.h"

#include <vector>

#include "KelCli/Commands/Connection/ConnectionOperations.h"

namespace Orvalin::KelCli {

ConnectionListAllCommand::ConnectionListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{}

VerbOutcome ConnectionListAllCommand::Work(VerbRun& run)
{
    ConnectionOperations operations(run.Repository(), Context().CancelFlag());
    const std::vector<std::wstring> names = operations.ListAll(run.Progress());
    run.BeginRecordSet(L"Connections");
    for (const std::wstring& name : names) {
        run.NextRecord(L"Connection")->WriteString(L"Name", name);
    }
    const std::wstring done = L"Listing all connections succeeded";
    return {{done}, done, ApiAudit(L"Selecting all connections in the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
