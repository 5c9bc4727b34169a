// The first phases of a deployment run: the options from their source with
// the name maps, the checked-out question, the versions of the objects about
// to be replaced, the DDL recording file and the no-changes note.
#include <chrono>
#include <string>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Stage/StageTabTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentOptionLookups.h"
#include "Deployment/DeploymentOptionSources.h"
#include "Deployment/ObjectNameSnapshot.h"

namespace Orvalin::Deployment {
namespace {

std::int64_t PreparationLoopMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

const wchar_t* const CheckedOutRefusalText =
    L"Option to ignore checked out objects was not taken - end of application import.";

}  // namespace

CString DeployerController::VersionDescription() const
{
    const CString& user = m_versionUserName.empty() ? m_systemUserName : m_versionUserName;
    return L"Auto Version on Application Deploy by " + user;
}

CString DeployerController::StageTypeIndicator(std::int32_t objectKey)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetStageTabTable()->GetByKey(objectKey));
    return row ? Rdbms::ToWString(row->st_type_ind) : CString();
}

void DeployerController::LoadRunOptions(const DeploymentOptionsSource& source)
{
    const int rdbmsType = m_dataAccess->GetRdbmsType();
    m_options = DeploymentOptions();
    InitialiseDeploymentOptions(m_options, rdbmsType, m_model->IsXmlApplication());
    if (source.Kind == DeploymentOptionsSource::Registry) {
        Progress(L"Loading deployment options from the registry");
        m_options = LoadDeploymentOptionsFromRegistry(source.Location, rdbmsType, m_cancelFlag);
    } else if (source.Kind == DeploymentOptionsSource::XmlFile) {
        Progress(L"Loading deployment options from XML");
        DeploymentOptionsLogin login;
        m_options = LoadDeploymentOptionsFromXml(source.Location, login, rdbmsType);
    } else {
        Progress(L"Using default deployment options");
    }
    const StorageOptionList& inbound = m_options.StorageIn;
    const StorageOptionList& outbound = m_options.StorageOut;
    for (std::size_t i = 0; i < inbound.size(); ++i) {
        CheckCancelled();
        if (!inbound[i] || i >= outbound.size() || !outbound[i])
            continue;
        m_model->AddDatabaseMapping(inbound[i]->Value, outbound[i]->Value);
        m_model->AddSchemaMapping(inbound[i]->Value, outbound[i]->Value);
    }
}

void DeployerController::CheckCheckedOutObjects()
{
    if (!m_model->HasCheckedOutObjects()) {
        Trace(L"No items are checked out.");
        return;
    }
    const CString question =
        L"This application import is about to replace/delete objects that are checked out.\n\nDo you wish to continue?";
    if (m_view->AskContinueCheckedOut(question) != YesNoResult::No)
        return;
    Information(L"Application import ends", CheckedOutRefusalText);
    Trace(CheckedOutRefusalText);
    throw DeploymentError(DeploymentError::ImportCancelled,
                          std::wstring(L"Will not deploy the application because one or more items are checked out "
                                       L"by a user. Use the --continue-checked-out argument to override this "
                                       L"behaviour."));
}

void DeployerController::VersionOldObjects()
{
    CheckCancelled();
    Trace(L"Beginning version old objects loop");
    const auto start = std::chrono::steady_clock::now();
    // Versioning copies an object's rows and leaves the objects as they are:
    // one read of the names answers the loop.
    ObjectNames objects(*m_dataAccess, NamesOf(m_model->GetApplicationObjects()));
    for (const ApplicationObject& object : m_model->GetApplicationObjects()) {
        CheckCancelled();
        if (objects.Exists(object.Name)) {
            const CString description = VersionDescription();
            const std::int32_t key = objects.Key(object.Name);
            const CString stageType = object.TypeKey == 7 ? StageTypeIndicator(key) : CString();
            const int optionsType = OptionsObjectType(object.TypeKey, stageType, true);
            const std::optional<bool> version = VersionExistingOption(m_options, optionsType);
            if (!version || *version)
                AllVersion(key, object.Name, object.TypeKey, description);
        }
        Progress(L"Versioning old object '" + object.Name + L"'");
    }
    Trace(LoopEndedText(L"Version old objects", PreparationLoopMilliseconds(start)));
}

void DeployerController::OpenDdlRecordingFile()
{
    CheckCancelled();
    if (!m_options.LogDdl.Value)
        return;
    CString name = m_options.DdlFileName.Value;
    if (!m_model->GetDdlFileName().empty())
        name = m_model->GetDdlFileName();
    if (name.empty())
        throw DeploymentError(
            DeploymentError::ImportCancelled,
            std::wstring(L"The option to save the generated DDL was specified, but no DDL file name was supplied."));
    Progress(L"Opening '" + name + L"'");
    try {
        m_ddlFile.Open(name, m_options.DdlEncoding.Value == 1);
    } catch (const CFileException& error) {
        Fatal(DeploymentError::FileIoError, FileOpenFailureText(error, L"Unable to open the file \"" + name + L"\""));
    }
    m_view->DeploymentInformation({L"**NOTE**", L"All DDL recorded in File " + name});
    Trace(L"*** All DDL recorded in " + name);
    WriteDdl(m_options,
             CString(L"Deployment Application DDL File") + (m_options.DdlCrlf.Value ? L"\r\n\r\n" : L"\n\n"));
}

void DeployerController::ShowNoChangesNote()
{
    CheckCancelled();
    if (m_options.ApplyChanges.Value)
        return;
    m_view->DeploymentInformation({L"**NOTE**", L"No changes will be made to the Data Warehouse Tables"});
    Trace(L"*** No changes will be made to the Data Warehouse Tables");
}

}  // namespace Orvalin::Deployment
