// The connections, schedulers and targets an application names, mapped to
// rows of the destination repository, and the existing jobs and parameters
// moved aside for the application's own.
#include <set>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "DaoLib/Admin/DssParameterTable.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Scheduler/WrkJobCtrlTable.h"
#include "DaoLib/Scheduler/WrkJobDependencyTable.h"
#include "Deployment/ApplicationConnectionRecord.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

// Finds the destination key or name that stands for a connection, scheduler or target of the
// application, and files it in m_model under the key or name the application uses. The options for
// mapping and creating are tried first; m_view is asked when they settle nothing. A cancelled
// dialog throws ImportCancelled, except the choice of a configured source connection, which falls
// back to a default one. ResolveTarget needs the object that uses the target to be in the model
// already. The two rename methods stand apart: they free a name by moving its present holder to a
// suffixed one.
constexpr int ResolvedConnectionTypeKey = 11;
const wchar_t* const FallbackConfiguredConnectionName = L"DefaultConfigConnection";
// The blank behind the connection token is skipped with it.
constexpr std::size_t ConnectionRecordOffset = 16;

// One-character text, so that it can be passed to the type look-ups on the connection table. A
// type without a code gives a single blank, not an empty string.
std::wstring ConnectionLetter(ConnectionType type)
{
    return std::wstring(1, ConnectionTypeCode(type).value_or(L' '));
}

// Reads the row set forward from its current row to the end and leaves it there, so a row set
// passed in can't be listed a second time. An empty one gives an empty list.
std::vector<KeyAndName> ConnectionChoices(const std::shared_ptr<Dao::IRowSet<Dao::DbcConnectTableRow>>& rows)
{
    std::vector<KeyAndName> choices;
    for (; !rows->AtEnd(); rows->MoveNext())
        choices.push_back({rows->Current().dc_obj_key.Value(), Rdbms::ToWString(rows->Current().dc_name)});
    return choices;
}

// "<name>_<n>" for the first n from 1 on that `taken` refuses.
template <class Taken>
CString FirstFreeSuffixedName(const CString& name, Taken taken)
{
    // If "load" is taken and "load_1" is too, the result is "load_2". The suffix is always put on
    // the original name, so a second clash never yields "load_1_1". The loop has no upper limit:
    // it ends when `taken` returns false or throws.
    for (long long n = 1;; ++n) {
        CString candidate = name + L"_" + std::to_wstring(n);
        if (!taken(candidate))
            return candidate;
    }
}

// True for 5, 6 and 27 to 32, both ends included; 26 and 33 are outside. ResolveTarget passes the
// answer on to the target look-ups and to the list offered to the user.
bool IsTableObjectType(int typeKey)
{
    return typeKey == 5 || typeKey == 6 || (typeKey >= 27 && typeKey <= 32);
}

}  // namespace

// ------------------------------------------------------------ name clashes

CString DeployerController::RenameExistingJob(const CString& name)
{
    // Each look-up on a table object of its own: a row set left open keeps
    // its statement's cursor.
    const auto taken = [this](const CString& candidate) {
        // Runs for the first look-up and again for each suffixed candidate, so a long search for a
        // free name still reaches the cancellation check.
        CheckCancelled();
        return !m_dataAccess->GetWrkJobCtrlTable()->GetByName(candidate)->WasEmpty();
    };
    // Nothing holds the name, so nothing is written and the caller gets the same name back. A
    // result equal to the argument therefore means that no job was moved.
    if (!taken(name))
        return name;
    const CString moved = FirstFreeSuffixedName(name, taken);
    // The job and the dependency rows that name it as a child move together.
    const auto jobs = m_dataAccess->GetWrkJobCtrlTable();
    const auto dependencies = m_dataAccess->GetWrkJobDependencyTable();
    // Both updates share one transaction. If the job were renamed alone, the dependency rows would
    // go on naming a child under the old name, which the application's own job is about to take.
    m_dataAccess->RunInTransaction([&] {
        jobs->Rename(name, moved);
        dependencies->RenameChildJob(name, moved);
    });
    return moved;
}

// Same search as for jobs, but the write can take two routes. With a statement, the text of the
// rename and the action itself both go through WriteWithStatement; with a null pointer the action
// runs directly.
CString DeployerController::RenameExistingParameter(const CString& name, ExecuteContext* statement)
{
    const auto taken = [this](const CString& candidate) {
        CheckCancelled();
        return !m_dataAccess->GetDssParameterTable()->SelectByName(candidate)->WasEmpty();
    };
    if (!taken(name))
        return name;
    const CString moved = FirstFreeSuffixedName(name, taken);
    const std::shared_ptr<Dao::IDssParameterTable> parameters = m_dataAccess->GetDssParameterTable();
    // Captures the table and both names by value, so the action holds all it needs and doesn't
    // depend on this method's locals.
    const auto rename = [parameters, name, moved] { parameters->Rename(name, moved); };
    if (statement)
        WriteWithStatement(parameters->RenameText(name, moved), rename, *statement);
    else
        rename();
    return moved;
}

// ------------------------------------------------------------ the connection record

void DeployerController::ResolveApplicationConnection(const CString& statement, std::size_t tokenPosition)
{
    // The cap keeps substr within its range, as a start beyond the end would throw
    // std::out_of_range. With the token at 40 the record starts at 56; if the statement has only
    // 50 characters, start becomes 50 and the parser gets an empty text.
    const std::size_t start = std::min(tokenPosition + ConnectionRecordOffset, statement.size());
    const ApplicationConnectionRecord record = ParseConnectionToken(statement.substr(start));
    const CString& name = record.dc_name;

    std::vector<ConnectionTargetEntry> entries;
    m_dataAccess->ListConnectionsAndTargets(entries);
    // Stays empty when no entry matches, which is kept apart from any key value. The comparison
    // ignores case, and the first matching entry decides.
    std::optional<int> existingKey;
    for (const ConnectionTargetEntry& entry : entries)
        if (EqualsIgnoreUpperCase(entry.connectionName, name)) {
            existingKey = entry.connectionKey;
            break;
        }

    // Three ways follow, in this order: reuse the connection of the same name, create one, or ask.
    // With mapping off, a connection of that name is not reused even if it exists; creation then
    // meets the clash in the renaming loop further down. After this choice either `key` is set or
    // `newName` holds a value.
    const bool mapExisting = m_options.UseExistingConnections.Value;
    int key = 0;
    std::optional<CString> newName;
    if (mapExisting && existingKey) {
        key = *existingKey;
        Trace(L"App_Map_Connections is enabled and the connection [" + name +
              L"] was found in the repo. The existing key of [" + std::to_wstring(key) + L"] will be used.");
    } else if (m_options.CreateNewConnections.Value) {
        // With mapping on, this branch is reached only when no connection matched, so the first
        // sentence of the message holds. With mapping off it is left out.
        Trace((mapExisting
                   ? L"App_Map_Connections is enabled but the repo doesn't contain a connection with the name [" +
                         name + L"]. "
                   : CString()) +
              L"App_Create_Connections is enabled; a new connection named [" + name + L"] will be created.");
        newName = name;
    } else {
        Trace((mapExisting
                   ? L"App_Map_Connections is enabled, but the repo doesn't contain a connection with the name [" +
                         name + L"]. "
                   : CString()) +
              L"App_Create_Connections is disabled. Prompting the user to decide what to do.");
        const ConnectionDetailsAnswer answer =
            m_view->RequestNewConnectionDetails(entries, name, ConnectionTypeDisplayNameFromCode(record.dc_type),
                                                TargetTypeDisplayName(record.dc_db_type_ind));
        // Thrown before this method has written anything to the repository or the model.
        if (answer.Result == DetailsResult::Cancelled)
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("User cancelled prompt for create new connection dialog"));
        // The name comes from the answer and may differ from the one in the record. Any result
        // other than Cancelled and AddNew is taken as the choice of an existing connection, whose
        // key is used as given.
        if (answer.Result == DetailsResult::AddNew) {
            Trace(L"User said to add a new connection using the name [" + answer.ConnectionName + L"].");
            newName = answer.ConnectionName;
        } else {
            key = answer.ConnectionKey;
            Trace(L"User said to use the existing connection with the key [" + std::to_wstring(key) + L"]");
        }
    }

    if (newName) {
        // The test covers objects of every kind that ObjectExists knows, not just connections.
        // Each answer is tested again, so the loop is left only with a free name or by cancelling.
        // If "DWH" and "DWH2" exist and the user types "DWH2" and then "DWH3", the connection is
        // inserted as "DWH3".
        while (m_dataAccess->ObjectExists(*newName)) {
            CheckCancelled();
            const NameAnswer answer = m_view->RequestNewObjectName(*newName);
            if (answer.Result == AnswerCode(PromptResult::Cancelled))
                throw DeploymentError(DeploymentError::ImportCancelled,
                                      std::string("User cancelled prompt for new object name dialog"));
            *newName = answer.Name;
        }
        Trace(L"Using CVqlMetaCom to insert a new connection. sNewConnectionName=[" + *newName + L"].");
        // A registry object the names read before do not know of.
        m_registryNames.reset();
        // The key exists only once the row is inserted, so the model is told afterwards. Type and
        // other columns come from the application's record, while the name is the one settled
        // above.
        key = m_dataAccess->InsertConnection(*newName, NewConnectionColumns(record));
        m_model->AddNewConnection(key, *newName);
        Trace(L"The RDBMS assigned the key [" + std::to_wstring(key) + L"] for the new connection [" + *newName +
              L"].");
    }
    // Filed under the application's name, not the new one, because the application's references
    // still use the former. If "DWH" was inserted as "DWH3" with key 41, the entry reads "DWH" to
    // 41.
    m_model->SetConnectionNewKey(name, key);
}

// ------------------------------------------------------------ connection keys

void DeployerController::AppResolveConnection(int connectionKey)
{
    // Key 0 and an empty name mean no connection. They are what gets recorded if the user agrees
    // to clear a connection that the application lacks.
    int destinationKey = 0;
    CString destinationName;
    // Creates the fallback connection only if the look-up by name gives a negative key, so
    // repeated use shares one row. The key is read again afterwards because
    // CreateDefaultConfigConnection returns none.
    const auto defaultConfigured = [&] {
        if (m_dataAccess->GetObjectKey(FallbackConfiguredConnectionName) < 0)
            CreateDefaultConfigConnection();
        destinationKey = m_dataAccess->GetObjectKey(FallbackConfiguredConnectionName);
        destinationName = FallbackConfiguredConnectionName;
    };
    const CString missingConfigured =
        L"an object in the application referring to a configured connection which is not present in Data "
        L"warehouse so creating a default config connecion and associating it to the object";

    const ConnectionLineRecord* connection = m_model->FindConnectionLine(connectionKey);
    // The application refers to a key it has no connection line for. Only an answer of No stops
    // the import; otherwise the method goes on to record key 0.
    if (connection == nullptr) {
        if (m_view->AskContinueClearConnection(L"The application has been created without a connection that an "
                                               L"object is using. Clear the connection and proceed?") ==
            YesNoResult::No)
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("An object is using a connection that is absent from the application"));
    } else {
        const bool configured = connection->TypeLetter == L"Z";
        // A table object per look-up: a row set left open keeps its cursor.
        const auto table = [this] { return m_dataAccess->GetDbcConnectTable(); };
        // Set only when mapping finds a usable row; while it is false, the user is asked or the
        // default is used.
        bool settled = false;
        if (m_options.UseExistingConnections.Value) {
            std::optional<Dao::DbcConnectTableRow> row;
            // A type of -1 means the look-up goes by name alone. A type of 0 is replaced by the
            // repository's own database type before the search, and any other value is used as it
            // stands.
            if (connection->DatabaseType == -1) {
                row = Dao::ZeroOrOneRow(table()->SelectByName(connection->ConnectionName));
            } else {
                const int databaseType =
                    connection->DatabaseType == 0 ? m_dataAccess->GetRdbmsType() : connection->DatabaseType;
                row = Dao::ZeroOrOneRow(table()->SelectByNameAndDbType(connection->ConnectionName, databaseType));
            }
            if (row) {
                // A connection that isn't configured accepts a row of whatever type. A configured
                // one accepts only a row of type "Z"; a row of the same name but another type
                // leads to the default connection instead.
                if (!configured || Rdbms::ToWString(row->dc_type) == L"Z") {
                    destinationKey = row->dc_obj_key.Value();
                    destinationName = Rdbms::ToWString(row->dc_name);
                } else {
                    Progress(
                        L"an object in the application is referring to a connection in Data warehouse but it "
                        L"not of type configured connection so creating a default configured connection and "
                        L"associating it to object");
                    defaultConfigured();
                }
                // A key of 0 doesn't count as found, so the search goes on with the dialogs below.
                settled = destinationKey != 0;
            }
        }
        // Offers only the database, ODBC and Analysis Server 2005 types, so a configured
        // connection can't be picked for an object that needs an ordinary one.
        if (!settled && !configured) {
            const auto choices = ConnectionChoices(table()->SelectByTypes(
                {ConnectionLetter(ConnectionType::Database), ConnectionLetter(ConnectionType::Odbc),
                 ConnectionLetter(ConnectionType::AnalysisServer2005)}));
            const ChosenItemAnswer answer = m_view->ChooseExistingConnection(choices);
            if (answer.Result == PromptResult::Cancelled)
                throw DeploymentError(DeploymentError::ImportCancelled,
                                      std::string("User cancelled prompt to choose an existing connection dialog"));
            // The dialog may be confirmed with nothing chosen. That isn't a cancellation: key 0
            // and an empty name are recorded.
            destinationKey = answer.Chosen ? answer.Chosen->Key : 0;
            destinationName = answer.Chosen ? answer.Chosen->Name : CString();
        } else if (!settled) {
            const std::wstring letter = ConnectionLetter(ConnectionType::ConfigConnection);
            // Probes first, so that no empty dialog is shown when the repository has no configured
            // connection. The list for the dialog comes from a query of its own.
            if (table()->SelectByTypesOrderByName({letter})->WasEmpty()) {
                Progress(missingConfigured);
                defaultConfigured();
            } else {
                const ChosenItemAnswer answer =
                    m_view->ChooseConfigSourceConnection(ConnectionChoices(table()->SelectByTypes({letter})));
                // Cancelling doesn't end the import here. Like confirming without a choice, it
                // leads to the default connection, so the object still gets a configured source.
                if (answer.Result == PromptResult::Cancelled || !answer.Chosen) {
                    Progress(missingConfigured);
                    defaultConfigured();
                } else {
                    destinationKey = answer.Chosen->Key;
                    destinationName = answer.Chosen->Name;
                }
            }
        }
    }
    // Reached by all paths that don't throw, including those that end with key 0. The entry is
    // filed under the application's key, so later look-ups by that key get the destination's.
    m_model->AddApplicationObject(connectionKey, ResolvedConnectionTypeKey, destinationName);
    m_model->SetNewKeyByKey(connectionKey, destinationKey);
}

void DeployerController::CreateDefaultConfigConnection()
{
    InsertDefaultConfigConnection();
}

// ------------------------------------------------------------ schedulers

void DeployerController::ChooseScheduler(const CString& jobName, const CString& schedulerName)
{
    // Read afresh for each call, so the dialog shows the state at the time of asking. The chosen
    // name is then mapped from the application's scheduler name, and cancelling leaves no mapping.
    std::vector<SchedulerStatus> schedulers;
    m_dataAccess->GetSchedulerStatus(schedulers);
    const NameAnswer answer = m_view->ChooseExistingScheduler(jobName, schedulerName, schedulers);
    if (answer.Result == AnswerCode(PromptResult::Cancelled))
        throw DeploymentError(DeploymentError::ImportCancelled,
                              std::string("User cancelled prompt to choose an existing scheduler dialog"));
    m_model->AddSchedulerMapping(schedulerName, answer.Name);
}

// ------------------------------------------------------------ targets

void DeployerController::ResolveTarget(int targetKey, int objectKey)
{
    // The object's type decides which kind of target fits, so the object must have been entered in
    // the model before its target is resolved. If it is absent, the application data is
    // inconsistent and the import stops.
    const std::optional<ApplicationObject> object = m_model->FindApplicationObject(objectKey);
    if (!object)
        throw DeploymentError(
            DeploymentError::InvalidImportData,
            "A target is referencing an object that was not deployed (object key " + std::to_string(objectKey) + ")");
    const TargetLineRecord* target = m_model->FindTargetLine(targetKey);
    // Three cases result: target with connection, target without connection, and neither. The last
    // two both have a null connection, so code below must test `target` before using it.
    const ConnectionLineRecord* connection = target ? target->Connection : nullptr;
    const CString file = m_model->IsXmlApplication() ? L"XML" : L"app_con_*.vqt";
    const CString keyText = std::to_wstring(targetKey);

    Trace(L"The target key [" + keyText + L"] " + (target ? L"is" : L"is not") + L" listed in the " + file + L" file.");
    if (target && connection)
        Trace(L"The target key [" + keyText + L"] is within the connection [" +
              std::to_wstring(connection->ConnectionKey) + L"][" + connection->ConnectionName + L"].");
    else if (target)
        Trace(L"Even though the target key [" + keyText + L"] is in the " + file + L" file, its connection is not.");
    else
        Trace(L"Due to the target key [" + keyText +
              L"] being absent, there is no connection information for this "
              L"target");

    // The connection's type wins over the target's, and -1 stands when neither is present. For a
    // connection type of 0 the repository's own type is used, whatever the target line says.
    int databaseType = connection ? connection->DatabaseType : target ? target->DatabaseType : -1;
    if ((connection || target) && databaseType == 0)
        databaseType = m_dataAccess->GetRdbmsType();
    Trace(L"The database type for target [" + keyText + L"] is [" + TargetTypeDisplayName(databaseType) + L"]");

    const bool tableObject = IsTableObjectType(object->TypeKey);
    const bool mapConnections = m_options.UseExistingConnections.Value;
    const bool mapTargets = m_options.MapTargets.Value;
    // The one place where this method records a mapping. Each path that ends normally calls it
    // once, so the old target key then has a new one; paths that throw record nothing.
    const auto saved = [&](const CString& head, int newKey) {
        Trace(head + L" Saving the PK [" + std::to_wstring(newKey) + L"] with the old PK [" + keyText + L"].");
        m_model->AddTargetKeyMapping(targetKey, newKey);
    };

    // Both options must be on, and a target line must exist to supply the name. Otherwise the user
    // is asked, even if a suitable target is already there.
    if (mapConnections && mapTargets && target) {
        Trace(L"App_Map_Connections is enabled and App_Map_Targets is enabled. Using CVqlMetaCom to find a " +
              (connection ? L"connection with the name [" + connection->ConnectionName +
                                L"] and a target with the name [" + target->TargetName + L"]"
                          : L"target with the name [" + target->TargetName + L"] (no connection info is present)"));
        // With a connection, both names have to match, which keeps targets of the same name in
        // different connections apart. Without one, the target's name has to do.
        const std::optional<int> found =
            connection ? m_dataAccess->FindConnectionTargetKey(connection->ConnectionName, target->TargetName,
                                                               target->DatabaseType, tableObject)
                       : m_dataAccess->FindTargetKey(target->TargetName, target->DatabaseType, tableObject);
        if (found) {
            saved(L"A target was found with the name [" + target->TargetName + L"] and the PK [" +
                      std::to_wstring(*found) + L"].",
                  *found);
            return;
        }
        Trace(L"No target was found with the name [" + target->TargetName + L"]");
    }

    CString text = CString(L"App_Map_Connections is ") + (mapConnections ? L"enabled" : L"disabled") +
                   L". App_Map_Targets is " + (mapTargets ? L"enabled" : L"disabled") + L". ";
    std::vector<ConnectionTargetEntry> entries;
    // Limited by the same table-object test as the automatic search, so the dialogs offer targets
    // by the same rule.
    m_dataAccess->ListConnectionsAndTargetsOfType(entries, tableObject, true);

    if (target) {
        Trace(text + L"Target info was supplied in the " + file +
              L" file, therefore asking the user what to do with it.");
        const TargetDetailsAnswer answer = m_view->RequestNewTargetDetails(*target, entries);
        if (answer.Result == DetailsResult::Cancelled)
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("User cancelled prompt to create a new target dialog"));
        if (answer.Result == DetailsResult::AddNew) {
            CString chose = L"The user chose to create a new target in an existing connection. ";
            // A new target needs an existing connection as its parent. Key 0 means the name given
            // belongs to none, so the import stops before a row is inserted.
            if (answer.ConnectionKey == 0) {
                Trace(chose + L"However the existing connection key was received as [0] with a name of [" +
                      answer.ConnectionName + L"]. Cannot continue.");
                throw DeploymentError(DeploymentError::ImportCancelled,
                                      L"Cannot add a target named \"" + answer.NewTargetName +
                                          L"\" to a connection named \"" + answer.ConnectionName +
                                          L"\" because no such connection exists.");
            }
            Trace(chose + L"The existing connection's name is [" + answer.ConnectionName + L"] and has the PK [" +
                  std::to_wstring(answer.ConnectionKey) + L"].");
            Trace(L"Inserting a new target. sNewTargetName=[" + answer.NewTargetName + L"].");
            // These columns come from the application's target line, while the name and parent
            // connection come from the user's answer.
            Dao::IDbcTargetTable::OptionalColumns columns;
            columns.dt_database = target->Database;
            columns.dt_schema = target->Schema;
            columns.dt_work_url = target->WorkUrl;
            columns.dt_work_dir = target->WorkDir;
            columns.dt_tgt_attributes = target->TargetAttributes;
            const int newKey =
                m_dataAccess->GetDbcTargetTable()->Insert(answer.ConnectionKey, answer.NewTargetName, columns);
            saved(L"The RDBMS assigned the key [" + std::to_wstring(newKey) + L"] for the new target [" +
                      answer.NewTargetName + L"].",
                  newKey);
        } else {
            saved(L"The user chose to use an the existing target instead. The target's name is [" +
                      answer.ExistingTargetName + L"] and has the PK [" + std::to_wstring(answer.TargetKey) + L"].",
                  answer.TargetKey);
        }
        return;
    }

    Trace(text + L"Target info was NOT supplied in the " + file +
          L" file, therefore asking the user to choose an existing target from the meta repo.");
    // Without a target line there are no columns to create a target from, so only an existing one
    // can be chosen. Confirming without a choice therefore ends the import just as cancelling
    // does.
    const ChosenItemAnswer answer = m_view->ChooseExistingTarget(entries);
    if (answer.Result == PromptResult::Cancelled || !answer.Chosen)
        throw DeploymentError(DeploymentError::ImportCancelled,
                              std::string("User cancelled prompt to choose an existing target dialog"));
    saved(L"The user chose the existing target with the name [" + answer.Chosen->Name + L"] and the PK [" +
              std::to_wstring(answer.Chosen->Key) + L"].",
          answer.Chosen->Key);
}

}  // namespace Orvalin::Deployment
