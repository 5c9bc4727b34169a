// The deployment run: the phases that follow the insertion of the
// application record, in their fixed order.
#include <stdexcept>
#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/SourceMapping/SourceMappingParentJoin.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentOptionSources.h"
#include "Deployment/DeploymentSummary.h"
#include "Deployment/Xml/XapFile.h"
#include "RdbmsLib/ExceptionBase.h"

namespace Orvalin::Deployment {

namespace {

// Drives a deployment as numbered phases: Deploy walks the numbers from 1 up, RunDeployPhase maps
// a number to the method that does the work, and this table holds the matching display names by
// position. The phases hand results on through members of the controller, so their order is part
// of the logic: the execution context is built before the pre-SQL and data phases dereference it,
// and the second data pass goes on with the reader that the first one opened. A phase that answers
// false ends the run early without an error; an exception ends it and is passed on to the caller.
constexpr std::array<const wchar_t*, DeployerController::DeployPhaseCount> DeployPhaseNames{
    L"Re-keyer",
    L"Options",
    L"Application status",
    L"Checked-out objects",
    L"Storage option and user",
    L"Version old objects",
    L"DDL recording file",
    L"No-changes note",
    L"Execution context",
    L"Native-load set-up",
    L"Pre-SQL file",
    L"Template file",
    L"Delete file",
    L"Drop replaced procedures",
    L"Connection file",
    L"Data file, first pass",
    L"Data file, second pass",
    L"Data vault relationships",
    L"Native load",
    L"Restore procedure keys",
    L"Restore cube keys",
    L"Restore job keys",
    L"Restore monitor keys",
    L"Load tables",
    L"Virtual cube dimensions",
    L"Group and project file",
    L"OLAP attribute keys",
    L"Tables and views",
    L"Indexes",
    L"Procedure line fixes",
    L"Routine generation",
    L"Version new objects",
    L"Procedure compilation",
    L"Groups and projects",
    L"Statistics",
    L"Post-SQL statements",
    L"Application post-SQL file",
    L"Joins and zero keys",
    L"End-of-statement check",
    L"Completion",
};

// A holding of the data access for a phase, ended however the phase ends:
// - the block terminator: the table and index loops change no repository
//   setting, so it is read once for all their statements;
// - the target table catalog: the table loop asks whether each table
//   exists, and the target operations read each target schema's tables
//   once for all of them;
// - the stamps of the objects made and altered, which go to the repository
//   several in a request, sent before anything may read them;
// - the column lists of the repository's tables: the versioning phases copy
//   rows between tables whose columns nothing changes meanwhile.
class HeldForPhase {
public:
    using Hold = void (IDeployerDataAccess::*)(bool);
    // With held false, m_hold stays null and both the constructor and the destructor do nothing,
    // so a caller can make a hold conditional without a second code path. The table and index
    // phases do this for the stamps when MetaBatchingAllowed() answers false.
    HeldForPhase(IDeployerDataAccess& access, Hold hold, bool held = true)
        : m_access(access), m_hold(held ? hold : nullptr)
    {
        if (m_hold != nullptr)
            (m_access.*m_hold)(true);
    }
    // Runs on a normal return and also while an exception unwinds the phase, so no hold is left on
    // for the next phase or for the reporting in Deploy's catch block.
    ~HeldForPhase()
    {
        if (m_hold != nullptr)
            (m_access.*m_hold)(false);
    }
    // A copy would switch the same hold off a second time, perhaps while the first holder still
    // relies on it.
    HeldForPhase(const HeldForPhase&) = delete;
    HeldForPhase& operator=(const HeldForPhase&) = delete;

private:
    IDeployerDataAccess& m_access;
    Hold m_hold;
};

}  // namespace

const wchar_t* DeployerController::DeployPhaseName(DeployPhase phase)
{
    // Phases count from 1 and the table from 0: phase 13 reads index 12, "Delete file". Phase 0
    // gives index -1 and a number above DeployPhaseCount gives an index past the end; both answer
    // an empty string.
    const int index = static_cast<int>(phase) - 1;
    return index >= 0 && index < DeployPhaseCount ? DeployPhaseNames[static_cast<std::size_t>(index)] : L"";
}

// The phases are made by casting the loop counter, so their values must run from 1 to
// DeployPhaseCount without a gap; a number without a case ends in the logic_error at the bottom of
// RunDeployPhase. Cancellation is checked before each phase begins.
void DeployerController::Deploy(const DeploymentOptionsSource& source)
{
    try {
        for (int phase = 1; phase <= DeployPhaseCount; ++phase) {
            CheckCancelled();
            const bool goesOn = RunDeployPhase(static_cast<DeployPhase>(phase), source);
            // A phase's stamps have all gone when it ends (held ones too).
            ReportFailedMetaStamps();
            // The failed stamps have been reported by now, so a run that stops early after its
            // delete file does not lose that report.
            if (!goesOn)
                return;
        }
    } catch (const std::exception& error) {
        // A cancel ends as a cancel; any other error after the counts so far.
        const bool cancelled = IsCancellation(error) || (m_cancelFlag != nullptr && m_cancelFlag->load());
        // A set cancel flag makes an error of any type count as a cancel, for which no counts are
        // reported. m_context is still null before the execution context phase, so a database
        // error that early is not added to the failed statements.
        if (!cancelled) {
            // An ODBC failure that ends the run is a repository statement
            // that failed (the target operations answer theirs).
            if (m_context && dynamic_cast<const Rdbms::ExceptionBase*>(&error) != nullptr)
                ++m_context->FailedStatementCount;
            ReportStoppedRun();
        }
        // The bare throw passes on the original exception with its own type. Throwing error by
        // name would slice it to std::exception, and a caller could no longer tell a cancel from a
        // DeploymentError.
        throw;
    }
}

// Gives both kinds of application one reader interface, so the data passes need not know where the
// text comes from. The reader leans on controller members, m_reader for XML and m_dataFile for a
// file set, so it has to be dropped before them.
std::unique_ptr<ApplicationDataReader> DeployerController::OpenApplicationData()
{
    if (m_model->IsXmlApplication()) {
        if (!m_reader)
            throw std::logic_error("The controller has deployed its application already; load with a new one");
        // The start argument chooses between the first block and the next one. A failed read
        // throws, while a good read that appended nothing answers false; merging the two would
        // make a damaged document look like one that had simply ended.
        return std::make_unique<LineApplicationData>(m_reader->FileName(), [this](bool start, CString& buffer) {
            bool hasText = false;
            std::size_t appended = 0;
            const bool read = start ? ReadFirstXmlDataBlock(buffer, hasText, appended)
                                    : ReadNextXmlDataBlock(buffer, hasText, appended);
            if (!read) {
                const CString error = m_reader->ErrorText();
                if (!error.empty())
                    Information(L"XML Error", error);
                throw DeploymentError(DeploymentError::InvalidImportData, error);
            }
            return appended > 0;
        });
    }
    Progress(L"Opening '" + SetFilePath(ApplicationFileKind::Data) + L"'");
    m_dataFile = std::make_unique<ApplicationTextFile>(m_cancelFlag);
    // Opened as required, so the result needs no test here: a missing data file goes to Fatal
    // inside OpenSetFile.
    OpenSetFile(ApplicationFileKind::Data, true, *m_dataFile);
    return std::make_unique<FileApplicationData>(*m_dataFile);
}

// The cases are grouped by the source file of their methods, so their order here says nothing
// about the order of the run, which follows the phase numbers. The result tells Deploy whether to
// go on; DeleteFile is the one case that can answer false.
bool DeployerController::RunDeployPhase(DeployPhase phase, const DeploymentOptionsSource& source)
{
    switch (phase) {
        case DeployPhase::Rekeyer:
            m_sourceMappingTables = m_dataAccess->GetSourceMappingTabTable();
            m_sourceMappingParentJoin = m_dataAccess->GetSourceMappingParentJoin();
            m_rekeyer = std::make_unique<SourceMapping::ImportedInsertRekeyer>(
                m_dataAccess->GetRdbmsType(), m_sourceMappingTables, m_sourceMappingParentJoin, *this);
            return true;
        case DeployPhase::Options:
            // Read before the first write when the run began there.
            if (!m_runOptionsLoaded)
                LoadRunOptions(source);
            return true;
        case DeployPhase::ApplicationStatus:
            // Sets the status in the model at the start of the run; it is written later, for
            // example by the UpdateAppRecord call that ends a delete-only run.
            m_model->SetApplicationStatus(L"Completed");
            return true;
        case DeployPhase::CheckedOutObjects:
            CheckCheckedOutObjects();
            return true;
        case DeployPhase::StorageOptionAndUser:
            // Overrides a loaded option, so it has to come after the Options phase.
            if (m_dataAccess->IsTeradata())
                m_options.AutoResolveStorage.Value = false;
            m_systemUserName = EffectiveUserLoginName();
            return true;
        case DeployPhase::VersionOldObjects: {
            {
                // The inner block ends the hold on the column lists before KeepReplacedStamps
                // runs.
                const HeldForPhase columns(*m_dataAccess, &IDeployerDataAccess::HoldCatalogColumns);
                VersionOldObjects();
            }
            // Before the delete and data files replace the objects' rows.
            KeepReplacedStamps();
            return true;
        }
        case DeployPhase::DdlRecordingFile:
            OpenDdlRecordingFile();
            return true;
        case DeployPhase::NoChangesNote:
            ShowNoChangesNote();
            return true;
        case DeployPhase::ExecutionContext: {
            const DeploymentSummary& summary = m_model->GetSummary();
            // The counts start from the summary's figures: with 5 new, 2 replaced and 1 deleted
            // object they begin at added 5, replaced 2 and deleted 1, the others at their
            // defaults.
            m_counters = DeploymentCounts();
            m_counters.ItemsAdded = summary.NewObjectCount;
            m_counters.ItemsReplaced = summary.ReplaceObjectCount;
            m_counters.ItemsDeleted = summary.DeleteObjectCount;
            m_targetFailures.clear();
            // The context points at m_options and m_counters instead of copying them, so counts
            // made through it land in the controller's own totals that are reported at the end.
            m_context = std::make_unique<ExecuteContext>();
            m_context->Options = &m_options;
            m_context->Counters = &m_counters;
            return true;
        }
        case DeployPhase::NativeLoadSetUp:
            SetUpNativeLoad();
            return true;
        case DeployPhase::PreSqlFile:
            if (m_model->IsFileSetApplication())
                ExecutePreSqlFile();
            return true;
        case DeployPhase::TemplateFile:
            if (m_model->IsFileSetApplication())
                CollectTemplateFile();
            return true;
        case DeployPhase::DeleteFile:
            // The tests run left to right: an XML application or a set without a delete file
            // answers true and ProcessDeleteFile is not called. Otherwise its answer stands, which
            // is false for a set that has nothing but deletes.
            return !m_model->IsFileSetApplication() || !m_model->HasDeleteFile() || ProcessDeleteFile();
        case DeployPhase::DropReplacedProcedures:
            DropReplacedProcedures();
            return true;
        case DeployPhase::ConnectionFile:
            if (m_model->IsXmlApplication())
                LoadXmlConnectionsAndTargets();
            else
                ReadConnectionFile();
            return true;
        case DeployPhase::DataFirstPass: {
            m_data = OpenApplicationData();
            if (m_model->IsFileSetApplication())
                Trace(L"Parsing application data file");
            // Null for an XML application, which skips the Unicode checks. For a file, the first
            // check comes before parsing, so text in another encoding is refused before it is
            // interpreted.
            auto* file = dynamic_cast<FileApplicationData*>(m_data.get());
            if (file) {
                CString first;
                file->Start(first);
                if (!file->StartsAsUnicode()) {
                    Trace(NotUnicodeDataText(file->Name()));
                    Fatal(DeploymentError::ImportCancelled, NotUnicodeDataText(file->Name()));
                }
            }
            ParseApplicationData(*m_data);
            if (file) {
                CString first;
                file->Start(first);
                if (!file->StartsAsUnicode())
                    Fatal(DeploymentError::ImportCancelled, NotUnicodeDataText(file->Name()));
            }
            return true;
        }
        case DeployPhase::DataSecondPass:
            // The first pass leaves its reader in m_data for this one; opening here covers the
            // case that there is none.
            if (!m_data)
                m_data = OpenApplicationData();
            try {
                ExecuteApplicationData(*m_data, *m_context);
            } catch (...) {
                // The kept stamps are put back even when the pass fails. The inner try stops a
                // second failure from replacing the first: once it is swallowed, the bare throw
                // below means the pass's own exception again.
                try {
                    RestoreKeptStamps();
                } catch (...) {
                    // The error or cancel that ended the pass is the one that counts.
                }
                throw;
            }
            RestoreKeptStamps();
            // The reader goes before m_dataFile, because it was built on that file.
            m_data.reset();
            m_dataFile.reset();
            // Nothing reads the data again: its bytes go.
            m_setFiles.erase(ApplicationFileKind::Data);
            return true;
        case DeployPhase::NativeLoad:
            RunNativeLoad();
            return true;
        case DeployPhase::TablesAndViews: {
            const HeldForPhase terminator(*m_dataAccess, &IDeployerDataAccess::HoldSqlBlockTerminator);
            const HeldForPhase catalog(*m_dataAccess, &IDeployerDataAccess::HoldTargetTableCatalog);
            // Declared last and so ended first, while the terminator and catalog are still held.
            // It also ends before Deploy calls ReportFailedMetaStamps, which counts on the stamps
            // having been sent.
            const HeldForPhase stamps(*m_dataAccess, &IDeployerDataAccess::HoldMetaStamps, MetaBatchingAllowed());
            DeployTablesAndViews();
            return true;
        }
        case DeployPhase::Indexes: {
            const HeldForPhase terminator(*m_dataAccess, &IDeployerDataAccess::HoldSqlBlockTerminator);
            const HeldForPhase stamps(*m_dataAccess, &IDeployerDataAccess::HoldMetaStamps, MetaBatchingAllowed());
            DeployIndexes();
            return true;
        }
        // The finishing phases (DeployerControllerFinish.cpp).
        case DeployPhase::ProcedureLineFixes:
            ApplyProcedureLineFixes();
            return true;
        case DeployPhase::RoutineGeneration:
            GenerateRoutines();
            return true;
        case DeployPhase::VersionNewObjects: {
            const HeldForPhase columns(*m_dataAccess, &IDeployerDataAccess::HoldCatalogColumns);
            VersionNewObjects();
            return true;
        }
        case DeployPhase::ProcedureCompilation:
            CompileProceduresAndRetry();
            return true;
        case DeployPhase::GroupsAndProjects:
            CreateGroupsAndProjects();
            return true;
        case DeployPhase::Statistics:
            InitialiseStatistics();
            return true;
        case DeployPhase::PostSqlStatements:
            ExecutePostStatements();
            return true;
        case DeployPhase::PostSqlFile:
            // A delete-only set does not get this far; ProcessDeleteFile runs its post-SQL file
            // itself.
            if (m_model->IsFileSetApplication())
                ExecutePostSqlFile();
            return true;
        case DeployPhase::EndOfStatementCheck:
            CheckEndOfStatementIndicator();
            return true;
        case DeployPhase::Completion:
            CompleteDeployment();
            return true;
        // Keys and repairs (DeployerControllerKeys.cpp, DeployerControllerRepairs.cpp).
        case DeployPhase::DataVaultRelationships:
            CreateDataVaultRelationships();
            return true;
        case DeployPhase::RestoreProcedureKeys:
            RestoreRoutineKeysPhase();
            return true;
        case DeployPhase::RestoreCubeKeys:
            RestoreCubeKeysPhase();
            return true;
        case DeployPhase::RestoreJobKeys:
            RestoreJobKeysPhase();
            return true;
        case DeployPhase::RestoreMonitorKeys:
            RestoreMonitorKeysPhase();
            return true;
        case DeployPhase::JoinsAndZeroKeys:
            FixTableJoins();
            FixZeroKeyValues();
            return true;
        // Groups and projects (DeployerControllerProjects.cpp).
        case DeployPhase::GroupProjectFile:
            // CheckFileSetFiles tests the same option before checking this file. The two tests
            // must agree, or the file would get its first check here, after the run has already
            // written.
            if (m_model->IsFileSetApplication() && m_options.ImportGroupProjectRelationships.Value)
                ApplyGroupProjectFile(*m_context);
            return true;
        // Load tables, cubes and OLAP (DeployerControllerLoadTables.cpp, DeployerControllerCubes.cpp).
        case DeployPhase::LoadTables:
            ReconnectLoadTables();
            return true;
        case DeployPhase::VirtualCubeDimensions:
            ResolveVirtualCubeDimensions();
            return true;
        case DeployPhase::OlapAttributeKeys:
            ApplyOlapAttributeKeys();
            return true;
    }
    // Every phase has its case above (the compiler names one that lacks it);
    // only a number outside the phases arrives here.
    throw std::logic_error("No deployment phase has the number " + std::to_string(static_cast<int>(phase)));
}

}  // namespace Orvalin::Deployment
