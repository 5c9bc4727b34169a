// The finishing phases of a deployment run: the line ends of natively loaded
// procedure lines, routine generation, versions of the new objects,
// compilation with the retries of views and procedures, statistics, the
// post statements and post-SQL file, the end-of-statement check and the
// completion with the application record.
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CommonLib/Version.h"
#include "DaoLib/Load/LoadTabTable.h"
#include "Deployment/DeployDataAccessLayer.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentOptionLookups.h"
#include "Deployment/DeploymentSummary.h"
#include "Deployment/ImportedInsertRekeyer.h"
#include "Deployment/Xml/XapFile.h"

namespace Orvalin::Deployment {

namespace {

std::int64_t FinishingLoopMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

const wchar_t* const LinkedRoutineExistsText =
    L"A linked routine already exists for the operation of the routine owner.";
const wchar_t* const NoTemplateText = L"Could not find a linked template or a default template.";
const wchar_t* const EosNoteTitle = L"**NOTE**";
const wchar_t* const EosChangedText = L"Please note that the default SQL Block terminator has been changed to <EOS>.";
const wchar_t* const EosSettingText =
    L"If you wish you can set the default terminator to ; in  Tools -> Options -> Code Generation.";

bool IsTableLikeRoutineOwner(int typeKey)
{
    return typeKey == 2 || typeKey == 5 || typeKey == 6 || typeKey == 7 || typeKey == 9 ||
           (typeKey >= 26 && typeKey <= 32);
}

CString WideText(const char* text)
{
    const std::string narrow = text;
    return CString(narrow.begin(), narrow.end());
}

}  // namespace

// Routine generation ---------------------------------------------------------

CString DeployerController::RoutineOperationText(int kind)
{
    switch (kind) {
        case 0:
            return L"update routine";
        case 1:
            return L"custom routine";
        case 2:
            return L"load script";
        case 3:
            return L"post-load routine";
        default:
            return L"";
    }
}

std::vector<DeployerController::RoutineRequest> DeployerController::CollectRoutineRequests()
{
    std::vector<RoutineRequest> requests;
    const auto loadTables = m_dataAccess->GetLoadTabTable();
    for (const ApplicationObject& object : m_model->GetApplicationObjects()) {
        if (object.TypeKey == 8) {
            if (loadTables && loadTables->CountByNameAndType(object.Name, L"S") > 0)
                requests.push_back({2, object.Name, 0});
            continue;
        }
        if (!IsTableLikeRoutineOwner(object.TypeKey))
            continue;
        const SourceMapping::ImportedObject* recorded = m_rekeyer ? m_rekeyer->FindObject(object.Name) : nullptr;
        if (!recorded || recorded->SourceMappings.empty()) {
            requests.push_back({0, object.Name, 0});
            continue;
        }
        for (const SourceMapping::ImportedSourceMapping& mapping : recorded->SourceMappings)
            requests.push_back({0, mapping.NewName.empty() ? mapping.Name : mapping.NewName, 1});
    }
    return requests;
}

Routine::GenerateRoutineOptions DeployerController::RoutineGenerationOptions(const RoutineRequest& request) const
{
    Routine::GenerateRoutineOptions options;
    options.routineOwnerType = static_cast<Routine::RoutineOwnerType>(request.OwnerType);
    options.routineOwnerName = request.OwnerName;
    options.routineOperation = static_cast<Routine::RoutineOperation>(request.Kind);
    if (m_model->IsXmlApplication())
        options.existingRoutineMode = Routine::ExistingRoutineMode::VersionAndModify;
    else
        options.noDisplaceExistingLinkedRoutine = true;
    if (!m_versionUserName.empty())
        options.userName = m_versionUserName;
    return options;
}

Routine::GenerateRoutineResult DeployerController::GenerateRoutine(const Routine::GenerateRoutineContext& context,
                                                                   const Routine::GenerateRoutineOptions& options)
{
    return Routine::GenerateRoutine(context, options);
}

void DeployerController::ReportRoutineGenerationOutcome(const RoutineRequest& request, const CString& operation,
                                                        const Routine::GenerateRoutineResult& result)
{
    const CString& owner = request.OwnerName;
    if (const auto* success = std::get_if<Routine::GenerateRoutineSuccessInfo>(&result)) {
        ApplicationObject& added =
            m_model->AddApplicationObject(success->routineKey, success->objectTypeKey, success->routineName);
        added.NewKey = success->routineKey;
        m_view->DeploymentInformation(
            {owner, L"Successfully generated " + operation + L" " + success->routineName + L"."});
        Progress(L"Successfully generated " + operation + L" " + success->routineName + L" for " + owner + L".");
        return;
    }
    const CString& message = std::get<Routine::GenerateRoutineFailureInfo>(result).message;
    const CString verb = message == LinkedRoutineExistsText || message == NoTemplateText ? L"Skipping" : L"Failed to";
    m_view->DeploymentInformation({owner, verb + L" generate " + operation + L". " + message});
    Progress(verb + L" generate " + operation + L" for " + owner + L". " + message);
}

void DeployerController::GenerateRoutines()
{
    if (!m_options.GenerateUpdateRoutines.Value)
        return;
    const std::vector<RoutineRequest> requests = CollectRoutineRequests();
    if (requests.empty())
        return;
    Deploy::DataAccessLayer layer(*m_dataAccess);
    const Routine::GenerateRoutineContext context{layer, m_dataAccess->GetRdbmsType(), 9,
                                                  m_unitsHoldCancel ? nullptr : m_cancelFlag};
    for (const RoutineRequest& request : requests) {
        const Routine::GenerateRoutineResult result = GenerateRoutine(context, RoutineGenerationOptions(request));
        ReportRoutineGenerationOutcome(request, RoutineOperationText(request.Kind), result);
        CheckCancelled();
    }
}

// Line fixes, versions, compilation, statistics ------------------------------

void DeployerController::ApplyProcedureLineFixes()
{
    if (!m_options.NativeProcedureLoad.Value)
        return;
    std::vector<CString> statements;
    if (m_dataAccess->IsDb2()) {
        Trace(L"Applying DB2 procedure line fix.");
        const CString prefix = m_model->GetMetaSchemaPrefix();
        statements = {L"Update " + prefix + L"vq_pro_line set pl_line = pl_line || CHR(10) " +
                          L"where pl_line NOT LIKE '%' || CHR(10)",
                      L"Update " + prefix + L"vq_scr_line set sl_line = sl_line || CHR(10) " +
                          L"where sl_line NOT LIKE '%' || CHR(10)"};
    } else if (m_dataAccess->IsSqlServer()) {
        Trace(L"Applying SQL Server procedure line fix.");
        statements = {CString(L"Update ") + L"vq_pro_line set pl_line = pl_line + char(10) " +
                          L"where right(pl_line,1) <> char(10);",
                      CString(L"Update ") + L"vq_scr_line set sl_line = sl_line + char(10) " +
                          L"where right(sl_line,1) <> char(10);"};
    }
    for (const CString& statement : statements) {
        ExecuteSqlOnRdbms(statement, *m_context);
        CheckCancelled();
    }
}

void DeployerController::VersionNewObjects()
{
    Trace(L"Beginning version new objects loop");
    const auto start = std::chrono::steady_clock::now();
    // The loop may see routines generated in this run: walk a copy.
    const std::vector<ApplicationObject> objects = m_model->GetApplicationObjects();
    for (const ApplicationObject& object : objects) {
        CheckCancelled();
        const CString stageType = object.TypeKey == 7 ? StageTypeIndicator(object.NewKey) : CString();
        const std::optional<bool> version =
            VersionNewOption(m_options, OptionsObjectType(object.TypeKey, stageType, true));
        if (version && *version && m_dataAccess->ObjectExists(object.Name))
            AllVersion(object.NewKey, object.Name, object.TypeKey, VersionDescription());
        Progress(L"Versioning new object '" + object.Name + L"'");
    }
    Trace(LoopEndedText(L"Version new objects", FinishingLoopMilliseconds(start)));
    CheckCancelled();
}

void DeployerController::CompileProceduresAndRetry()
{
    if (m_options.CompileProcedures.Value || m_options.LogDdl.Value) {
        Trace(L"Beginning procedure compilation loop");
        const auto start = std::chrono::steady_clock::now();
        const std::vector<ApplicationObject> objects = m_model->GetApplicationObjects();
        for (const ApplicationObject& object : objects) {
            if (object.TypeKey != 1)
                continue;
            CheckCancelled();
            if (IsCompilableProcedure(object, true)) {
                CompileProcedureStep(m_options, m_counters, object);
                Progress(L"Compiling procedure '" + object.Name + L"'");
            }
        }
        Trace(LoopEndedText(L"Procedure compilation", FinishingLoopMilliseconds(start)));
        CheckCancelled();
    }
    if (!m_model->GetViewRetries().empty()) {
        Trace(L"Retrying CREATE VIEW statements");
        RetryViewCreation(m_options);
    }
    if (!m_model->GetProcedureRetries().empty() && m_options.CompileProcedures.Value) {
        Trace(L"Retrying procedure compilation");
        RetryProcedureCompile(m_options, m_counters);
    }
    CheckCancelled();
}

void DeployerController::InitialiseStatistics()
{
    if (!m_dataAccess->IsTeradata())
        return;
    Trace(L"Initialising statistics");
    for (const int tableKey : std::vector<int>(m_model->GetStatisticsTables())) {
        CheckCancelled();
        CollectTableStatistics(m_options, tableKey);
        Progress(L"Initialising statistics for table " + std::to_wstring(tableKey));
    }
}

void DeployerController::CreateGroupsAndProjects()
{
    if (!m_model->IsXmlApplication() || !m_options.ImportGroupProjectRelationships.Value || !m_reader)
        return;
    Trace(L"Creating groups and projects");
    for (const auto& [group, tables] : m_reader->GetGroups()) {
        CheckCancelled();
        std::int32_t key = FindProjectKey(group);
        if (key == -1)
            key = FindFreeProjectKey(group);
        if (key == -1)
            continue;
        for (const CString& table : tables) {
            AddTableToProject(key, table);
            Progress(L"Adding table '" + table + L"' to project " + std::to_wstring(key));
        }
    }
}

// Post statements and the post-SQL file ----------------------------------------

void DeployerController::ExecutePostStatements()
{
    Trace(L"Beginning post SQL string execution loop");
    const auto start = std::chrono::steady_clock::now();
    for (const CString& statement : std::vector<CString>(m_model->GetPostStatements())) {
        CheckCancelled();
        ExecuteSqlOnRdbms(statement, *m_context);
        Progress(L"Executing post-SQL \"" + StatementExcerpt(statement) + L"...\"");
    }
    Trace(LoopEndedText(L"Post SQL string execution", FinishingLoopMilliseconds(start)));
    CheckCancelled();
}

void DeployerController::ExecutePostSqlFile()
{
    Progress(L"Opening '" + SetFilePath(ApplicationFileKind::PostSql) + L"'");
    const std::optional<CString> text = ReadSqlFile(ApplicationFileKind::PostSql, true);
    if (!text)
        return;
    Trace(L"Application PostSQL file found");
    Trace(L"Beginning Application PostSQL loop");
    const auto start = std::chrono::steady_clock::now();
    const auto run = [this](const CString& statement) {
        m_view->DeploymentInformation({L"Executing PostSQL", statement});
        Progress(L"Executing post-SQL \"" + StatementExcerpt(statement) + L"...\"");
        ExecuteSqlOnRdbms(statement, *m_context);
    };
    if (text->find(L';') == CString::npos) {
        run(*text);
    } else {
        CString rest;
        for (const CString& statement : SplitSqlStatements(*text, rest)) {
            CheckCancelled();
            run(statement);
        }
    }
    Trace(LoopEndedText(L"Application PostSQL", FinishingLoopMilliseconds(start)));
    CheckCancelled();
}

// The end-of-statement check ---------------------------------------------------

void DeployerController::CheckEndOfStatementIndicator()
{
    if (m_dataAccess->GetSqlBlockTerminator() == L";")
        return;
    Trace(L"The EOS indicator is not ; in the destination datawarehouse. Checking for procedures of type SQL block.");
    const CString& productVersion = m_model->GetSummary().KelVersion;
    if (productVersion.empty()) {
        Trace(L"Version of KEL not supplied. Cannot test for EOS indicator changes.");
        return;
    }
    Version version;
    try {
        version = ParseFourPartVersion(productVersion);
    } catch (const std::exception& error) {
        Trace(L"Caught the exception \"" + WideText(error.what()) +
              L"\" during version number parsing. Cannot test for EOS indicator changes.");
        return;
    }
    bool blockFound = false;
    if (version < ParseFourPartVersion(L" 6.8.6.2 ")) {
        int examined = 0;
        for (const ApplicationObject& object : std::vector<ApplicationObject>(m_model->GetApplicationObjects())) {
            if (object.TypeKey != 1)
                continue;
            CheckCancelled();
            if (IsCompilableProcedure(object, false))
                blockFound = true;
            Progress(L"Examined " + std::to_wstring(++examined) +
                     L" procedures for possible 'end of statement' character update");
        }
    }
    if (blockFound) {
        m_view->DeploymentInformation({EosNoteTitle, EosChangedText});
        Trace(CString(EosNoteTitle) + L" " + EosChangedText);
        m_view->DeploymentInformation({EosNoteTitle, EosSettingText});
        Trace(CString(EosNoteTitle) + L" " + EosSettingText);
    }
    CheckCancelled();
}

// The completion -----------------------------------------------------------------

void DeployerController::NoteTargetOutcome(std::int32_t objectKey, bool succeeded)
{
    m_targetFailures[objectKey] = !succeeded;
}

void DeployerController::ReportFailedMetaStamps()
{
    for (const MetaStatementFailure& failure : m_dataAccess->TakeFailedMetaStamps()) {
        if (m_context)
            ReportFailedMetaStatement(failure.Sql, failure.Error, L"", *m_context);
        else
            Information(failure.Sql, failure.Error);
    }
}

void DeployerController::ReportStoppedRun() noexcept
{
    try {
        ReportFailedStatements();
        m_view->DeploymentFinished(m_counters);
    } catch (...) {
    }
}

void DeployerController::ReportFailedStatements()
{
    ReportFailedMetaStamps();
    // A refused object was passed over by the step that read it: here it is
    // told and counted with those that failed on their targets.
    for (const RefusedTargetName& refused : m_dataAccess->TakeRefusedTargetNames()) {
        Information(refused.Name, refused.Refusal);
        Trace(refused.Refusal);
        NoteTargetOutcome(refused.ObjectKey, false);
    }
    m_counters.StatementsFailed = m_context ? m_context->FailedStatementCount : 0;
    m_counters.TargetObjectsFailed = 0;
    for (const auto& [key, failed] : m_targetFailures)
        m_counters.TargetObjectsFailed += failed ? 1 : 0;
    if (m_counters.StatementsFailed > 0) {
        const CString line =
            std::to_wstring(m_counters.StatementsFailed) + L" statements failed on the metadata repository.";
        m_view->DeploymentInformation({line});
        Trace(line);
    }
    if (m_counters.TargetObjectsFailed > 0) {
        const CString line = std::to_wstring(m_counters.TargetObjectsFailed) +
                             L" objects could not be created, altered, dropped or compiled on their targets.";
        m_view->DeploymentInformation({line});
        Trace(line);
    }
    if (m_counters.StatementsFailed > 0 || m_counters.TargetObjectsFailed > 0)
        m_model->SetApplicationStatus(L"Partial Install");
}

void DeployerController::CompleteDeployment()
{
    const CString& closing = m_model->GetMessages();
    if (!closing.empty())
        m_view->DeploymentInformation({closing});
    ReportFailedStatements();
    m_view->DeploymentInformation({L"Application import complete"});
    Trace(L"Application import complete");
    m_ddlFile.Close();
    m_data.reset();
    m_dataFile.reset();
    m_reader.reset();
    m_rekeyer.reset();
    m_sourceMappingTables.reset();
    m_sourceMappingParentJoin.reset();
    m_dataAccess->UpdateAppRecord(m_model->GetApplicationStatus(), m_counters.ItemsAdded, m_counters.ItemsReplaced,
                                  m_counters.ItemsCreated, m_counters.ItemsAltered, m_counters.ItemsCompiled,
                                  m_counters.ItemsDeleted);
    CheckCancelled();
    m_view->DeploymentFinished(m_counters);
}

}  // namespace Orvalin::Deployment
