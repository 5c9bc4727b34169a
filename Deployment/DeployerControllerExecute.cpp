// The execution of one application statement: its token passes in their
// fixed order, the re-keying of imported inserts, the statement on the
// repository and what the repository's keys tell the statements after it.
#include <stdexcept>
#include <string>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/Xml/XapText.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

const wchar_t* const TargetPlaceholder = L"VQ_SUB_TGT_Target";
const wchar_t* const TableJoinsTable = L"vq_table_joins";
const wchar_t* const JobDependencyTable = L"vq_wrk_job_dependency";

void ReplaceEvery(CString& text, const CString& from, const CString& to)
{
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Whether the text holds "_VQ&", what every token begins with: looked for by
// its rare "&", as statements are full of underscores.
bool HasTokenMarker(const CString& text)
{
    for (std::size_t at = text.find(L'&', 3); at != CString::npos; at = text.find(L'&', at + 1))
        if (text.compare(at - 3, 3, L"_VQ") == 0)
            return true;
    return false;
}

// The passes that act on "_VQ&" tokens alone: on a statement without the
// marker each would search for its tokens in vain and leave it as it was,
// having said and asked nothing. The others look for other texts too
// (sequence and table names, column-key markers) or always act (the trim).
bool ActsOnMarkedTokensOnly(DeployerController::StatementPass pass)
{
    using Pass = DeployerController::StatementPass;
    switch (pass) {
        case Pass::TargetPlaceholderAndJoins:
        case Pass::JobKeys:
        case Pass::ColumnKeyMarkers:
        case Pass::Trim:
        case Pass::ObjectKey:
        case Pass::JobDependency:
            return false;
        default:
            return true;
    }
}

}  // namespace

DeployerController::PassOutcome DeployerController::RepeatTokenPass(
    CString& sql, const CString& token,
    const std::function<std::optional<PassOutcome>(CString& sql, std::size_t position)>& resolve)
{
    std::size_t previous = CString::npos;
    for (std::size_t position = sql.find(token); position != CString::npos; position = sql.find(token)) {
        if (position == previous)
            break;
        previous = position;
        CheckCancelled();
        Trace(L"Processing a " + token + L" token");
        Progress(L"Parsing " + token + L" tokens");
        const std::optional<PassOutcome> outcome = resolve(sql, position);
        if (!outcome)
            break;
        if (*outcome == PassOutcome::DropStatement)
            return PassOutcome::DropStatement;
    }
    return PassOutcome::Continue;
}

DeployerController::PassOutcome DeployerController::RunStatementPass(StatementPass pass, CString& sql,
                                                                     ExecuteContext& context, StatementFacts& facts)
{
    switch (pass) {
        // Names, storage and parameters (DeployerControllerNames.cpp).
        case StatementPass::ScriptLanguage:
            return ResolveScriptLanguage(sql, context);
        case StatementPass::ExtendedPropertyDefinitionKey:
            return ResolveExtPropDefKey(sql, context);
        case StatementPass::DatabaseAndSchema:
            ResolveRepositoryQualifiers(sql);
            return PassOutcome::Continue;
        case StatementPass::Connection:
            return EraseConnectionRecord(sql);
        case StatementPass::TableSpace:
            return ResolveStorageNames(sql, context, false);
        case StatementPass::TablePartition:
            return ResolveStorageNames(sql, context, true);
        case StatementPass::Parameter:
            return ResolveParameters(sql, context);
        // Object keys (DeployerControllerKeys.cpp).
        case StatementPass::HierarchyKey:
            return ResolveHierarchyKeyToken(sql);
        case StatementPass::ObjectKey:
            return ResolveObjectKey(sql, context, facts);
        case StatementPass::LeftOverKeys:
            return RemoveLeftOverKeyTokens(sql);
        // Jobs, tasks and scheduling (DeployerControllerJobs.cpp).
        case StatementPass::JobName:
            return ResolveJobName(sql, context);
        case StatementPass::SchedulerName:
            return ResolveSchedulerName(sql);
        case StatementPass::JobKeys:
            return ResolveJobKeys(sql, context);
        case StatementPass::Tasks:
            return ResolveTasks(sql, context);
        case StatementPass::TargetPlaceholderAndJoins:
            ReplaceEvery(sql, TargetPlaceholder, L"0");
            if (sql.find(TableJoinsTable) != CString::npos && context.Counters)
                ++context.Counters->ItemsTablesJoined;
            return PassOutcome::Continue;
        // References to application objects (DeployerControllerReferences.cpp).
        case StatementPass::ConnectionObjectKey:
            return ResolveConnectionObjectKey(sql);
        case StatementPass::SubTableKey:
            return ResolveTemplateKeys(sql, context);
        case StatementPass::SubKeys:
            return ResolveSubKeys(sql, context);
        case StatementPass::Hierarchy:
            return ResolveHierarchyColumns(sql);
        case StatementPass::Targets:
            return ResolveTargetKeys(sql);
        case StatementPass::Trim:
            sql = TrimWhiteSpace(sql);
            if (!sql.empty() && sql.back() == L';')
                sql.pop_back();
            return PassOutcome::Continue;
        case StatementPass::Cube:
            return ResolveCubeTokens(sql);
        case StatementPass::Olap:
            return ResolveOlapTokens(sql, context);
        case StatementPass::JobDependency:
            if (context.DropJobStatements && sql.find(JobDependencyTable) != CString::npos)
                return PassOutcome::DropStatement;
            return PassOutcome::Continue;
        // Destination defaults (DeployerControllerDefaults.cpp).
        case StatementPass::UiConfiguration:
            return ResolveUiConfigurationTokens(sql);
        case StatementPass::ColumnKeyMarkers:
            return ResolveColumnKeyMarkers(sql);
        case StatementPass::LoadType:
            return ResolveLoadTypeTokens(sql);
        case StatementPass::DefaultLoadScript:
            return ResolveDefaultLoadScriptTokens(sql);
        case StatementPass::DefaultDdlTemplates:
            return ResolveDefaultDdlTemplates(sql);
        case StatementPass::DefaultPreLoadAction:
            return ResolveDefaultPreLoadAction(sql);
    }
    // Every pass has its case above (the compiler names one that lacks it);
    // only a number outside the passes arrives here.
    throw std::logic_error("No statement pass has the number " + std::to_string(static_cast<int>(pass)));
}

void DeployerController::ExecuteSqlOnRdbms(const CString& statement, ExecuteContext& context)
{
    CString sql = statement;
    // Built only for the trace: a native load passes a million lines here.
    if (m_model->IsTraceEnabled())
        Trace(L"About to execute SQL on the destination RDBMS. SQL begins \"" + StatementExcerpt(sql) + L"...\"");

    StatementFacts facts;
    // Most statements (a native load's million lines) hold no token: the
    // passes that look for nothing else are passed over while the statement
    // has no marker, which any other pass may bring in.
    bool marked = HasTokenMarker(sql);
    for (int number = 1; number <= StatementPassCount; ++number) {
        const auto pass = static_cast<StatementPass>(number);
        const bool onlyMarked = ActsOnMarkedTokensOnly(pass);
        if (!marked && onlyMarked)
            continue;
        if (RunStatementPass(pass, sql, context, facts) == PassOutcome::DropStatement)
            return;
        if (!marked && !onlyMarked)
            marked = HasTokenMarker(sql);
    }
    if (sql.empty())
        return;
    if (DivertRoutineLine(sql, context))
        return;

    if (m_rekeyer) {
        sql = m_rekeyer->RewriteInsert(
            sql, [this](const std::wstring& name) { return m_model->FindSourceMappingKey(name); });
        sql = m_rekeyer->ResolveSourceMappingParentTokens(sql);
        sql = m_rekeyer->ResolveSourceMappingColumnTokens(sql, context.ObjectName);
    }

    Progress(L"Executing SQL \"" + StatementExcerpt(sql) + L"...\" on metadata repository");
    MetaSqlResult result;
    {
        // A new object's insert changes only the objects of its name, which
        // the key pass has left to the repository.
        const ForeseenRegistryChange foreseen(*this, facts.NewObjectInserted);
        result = ExecuteMetaStatement(sql);
    }
    if (!result.Succeeded) {
        CString message = result.Error;
        if ((m_dataAccess->IsSqlServer() || m_dataAccess->IsOracle()) &&
            result.Error.find(L"t_key_short") != CString::npos)
            message = L"Short name constraint error for object " + context.ObjectName +
                      L" - table record missing from metadata.";
        else if (m_dataAccess->IsDb2() && result.Error.find(L"SQL0803N") != CString::npos)
            message = L"Possible short name constraint error for object " + context.ObjectName +
                      L" - table record missing from metadata.";
        Information(sql, message);
        ++context.FailedStatementCount;
    }

    if (facts.NewObjectInserted) {
        const bool nativeLoad = context.Options && context.Options->NativeProcedureLoad.Value;
        PendingLoadItem routine = m_model->GetPendingLoad();
        if (!nativeLoad && (routine.Kind == 1 || routine.Kind == 3) && !routine.Text.empty()) {
            if (routine.Kind == 1)
                m_dataAccess->SaveProcedureLines(routine.Key, routine.Text);
            else
                m_dataAccess->SaveScriptLines(routine.Key, routine.Text);
            routine.Kind = -1;
            routine.Text.clear();
        }
        const int key = m_dataAccess->GetObjectKey(context.ObjectName);
        context.NewObjectKeyText = std::to_wstring(key);
        routine.Key = key;
        if (!nativeLoad && (facts.ObjectType == 1 || facts.ObjectType == 3))
            routine.Kind = facts.ObjectType;
        m_model->SetPendingLoad(routine);
        m_model->SetNewKeyByName(context.ObjectName, key);
        if (m_rekeyer)
            m_rekeyer->SetObjectKey(context.ObjectName, key);
        Trace(L"A new first class citizen was created. nObjKey=[" + std::to_wstring(key) + L"], sObjName=[" +
              context.ObjectName + L"]");
    }

    if (m_rekeyer) {
        const SourceMapping::InsertedObjectColumn column =
            m_rekeyer->FindInsertedObjectColumn(sql, context.ObjectName, context.ObjectKeyReused);
        if (column.Found) {
            const auto rows = m_dataAccess->GetObjColumnsTable(false)->GetByObjKeyAndColumnName(
                column.ObjectKey, column.ColumnName, MetaColumnTableName(column.ObjectType),
                MetaColumnPrefix(column.ObjectType));
            if (const auto row = Dao::ZeroOrOneRow(rows))
                m_rekeyer->SetColumnKey(context.ObjectName, column.ColumnName, row->col_key.Value());
        }
        if (const auto name = m_rekeyer->FindInsertedSourceMappingName(sql)) {
            std::int32_t mappingKey = 0;
            if (m_sourceMappingTables)
                if (const auto row = Dao::ZeroOrOneRow(m_sourceMappingTables->ListByName(*name))) {
                    mappingKey = row->smt_source_mapping_key.Value();
                    m_rekeyer->SetSourceMappingKey(context.ObjectName, *name, mappingKey);
                }
            m_rekeyer->SetLastInsertedMappingKey(mappingKey);
        }
    }

    if (facts.ObjectInsert && facts.ObjectType == 4)
        RestoreDefaultTemplates();
    CheckCancelled();
}

}  // namespace Orvalin::Deployment
