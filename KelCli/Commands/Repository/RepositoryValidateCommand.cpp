/*
 * Runs a repository validation and writes its outcome as record sets. Run lets the base command
 * act first, then hands the options to the repository operations and gets one ValidateState back.
 * WriteValidateState turns that state into a results record set followed by one set for each
 * column map, and the success message goes out after them in the same batch. The batch is created
 * only once the validation has returned, so a validation that throws leaves no partial results.
 */
#include "KelCli/Commands/Repository/RepositoryValidateCommand.h"

#include <utility>

#include "KelCli/Commands/Repository/RepositoryCommandRun.h"
#include "KelCli/Commands/Repository/ValidateState.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {
namespace {

// A table gets one record, and its columns follow inside it as repeated Name and DataType pairs.
// An empty map still opens its record set, which then holds no records.
void WriteColumnResults(IOutputBatch& batch, const std::wstring& name, const ColumnResults& results)
{
    const EndRecordSetGuard recordSet = batch.BeginRecordSet(name);
    for (const auto& [table, columns] : results) {
        recordSet->BeginRecord(table);
        for (const auto& [column, dataType] : columns) {
            recordSet->WriteString(L"Name", column);
            recordSet->WriteString(L"DataType", dataType);
        }
        recordSet->EndRecord();
    }
}

}  // namespace

void WriteValidateState(IOutputBatch& batch, const ValidateState& state)
{
    {
        // The surrounding block ends this guard's life before the column maps open record sets of
        // their own on the same batch.
        const EndRecordSetGuard recordSet = batch.BeginRecordSet(L"Validate Results");
        // The lists are passed by address because an initializer list of vectors would copy them.
        // The pointers refer to members of state and are used only during the call.
        const auto record =
            [&](const wchar_t* name,
                std::initializer_list<std::pair<const wchar_t*, const std::vector<std::wstring>*>> lists) {
                recordSet->BeginRecord(name);
                for (const auto& [field, list] : lists)
                    recordSet->WriteStringList(field, *list);
                recordSet->EndRecord();
            };
        recordSet->BeginRecord(L"Summary");
        // Result may be unset; the field is then written as empty text rather than left out.
        recordSet->WriteString(L"Result", state.Result ? ValidateResultText(*state.Result) : L"");
        recordSet->WriteBool(L"Reset Procedure Targets", state.ResetProcedureTargets);
        recordSet->WriteBool(L"Drop Table Joins", state.DropTableJoins);
        recordSet->WriteBool(L"Apply Cube Fix", state.ApplyCubeFix);
        recordSet->EndRecord();
        record(L"Messages", {{L"Informational", &state.InformationalMessages}, {L"Warning", &state.WarningMessages}});
        record(L"Tables", {{L"Add", &state.TablesToAdd}, {L"Copy", &state.TablesToCopy}});
        record(L"Views", {{L"Drop", &state.ViewsToDrop}});
        record(L"Alter Statements",
               {{L"Alter", &state.NonCubeAlterStatements}, {L"Cube Alter", &state.CubeAlterStatements}});
        record(L"Sequences", {{L"Add", &state.SequencesToAdd}});
        record(L"Procedures", {{L"Add", &state.ProceduresToAdd}, {L"Update", &state.ProceduresToUpdate}});
        record(L"Indexes", {{L"Update", &state.IndexesToUpdate}});
    }
    WriteColumnResults(batch, L"Columns Added", state.ColumnsAdded);
    WriteColumnResults(batch, L"Columns Updated", state.ColumnsUpdated);
    WriteColumnResults(batch, L"Columns Dropped", state.ColumnsDropped);
}

MetadataRepositoryValidateCommand::MetadataRepositoryValidateCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    Options()
        .Add<OptionId::RebuildIndexes>(m_rebuildIndexes, "Rebuild the indexes of all metadata repository tables")
        .Add<OptionId::OutputFile>(m_outputFile);
}

RunResult MetadataRepositoryValidateCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled)
        return RunResult::Handled;
    RepositoryRun run;
    run.progress = CreateProgress();
    KEL_LOG(info) << "About to validate an existing metadata repository";
    // The operations take a plain pointer to the progress object, so it has to be stored in the
    // run first.
    run.operations.emplace(RepositoryRunLogin(*this), Context().CancelFlag(), run.progress.get());

    const ValidateState state = run.operations->Validate(ValidateState{}, m_rebuildIndexes, m_outputFile);

    run.batch = GetOutput().CreateBatch();
    WriteValidateState(*run.batch, state);
    const std::wstring done = L"Validating an existing metadata repository succeeded";
    run.batch->Success({done});
    KEL_LOG(info) << ToLogText(done);
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
