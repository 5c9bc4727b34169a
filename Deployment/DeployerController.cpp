/*
 * Holds the outer shell of the deployment engine: its entry points, its error texts and file
 * naming, and the small services that the other steps call. A load builds its paths and hands them
 * to InstallApplication; a deployment reads the options and checks the application's content
 * before it writes the application record and calls Deploy. Repository statements sent through
 * ExecuteMetaStatement share one place for tracing, unit markers and dropping stale registry
 * names. The view must be set before a load or a deployment, and a load must come before its
 * deployment, which reads the model's version and summary.
 */
#include "Deployment/DeployerController.h"
#include "Deployment/DeploymentOptionSources.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "CommonLib/NumberText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/ApplicationLines.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/IDeployerView.h"
#include "Deployment/Xml/XapFile.h"

namespace Orvalin::Deployment {
namespace {

// Stands in for a missing cancel flag and serves reads that must not see a cancel. It has static
// lifetime, so pointers and references to it stay valid.
const std::atomic<bool> NeverCancelled{false};

bool IsDirectorySeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Changes only a to z, so comparing SQL keywords does not depend on the locale.
wchar_t AsciiUpperChar(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool IsNameChar(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'$' || c == L'#';
}

// Whether a repository statement may change which objects the registry's
// names meet: a write that names the registry table (its key sequence, and
// the table's name as a text, as IDENT_CURRENT takes it, are not the table),
// or any statement that is neither a read nor a plain write of rows (a
// procedure call or a block may do anything).
bool MayChangeObjectRegistry(const CString& sql)
{
    // Leading blanks and opening brackets are skipped, so "(SELECT ..." is judged by its first
    // word. A text of nothing else changes nothing.
    const std::size_t start = sql.find_first_not_of(L" \t\r\n(");
    if (start == CString::npos)
        return false;
    CString head;
    // Six characters are enough, as all four words compared below have six letters. "merge into"
    // gives "MERGE ", matches none of them and so counts as a possible change.
    for (std::size_t at = start; at < sql.size() && head.size() < 6; ++at)
        head += AsciiUpperChar(sql[at]);
    if (head == L"SELECT")
        return false;
    if (head != L"INSERT" && head != L"UPDATE" && head != L"DELETE")
        return true;
    static constexpr std::wstring_view Table = L"VQ_OBJ_OBJECT";
    // Only the statement's side is raised to upper case, so the table name above must stay in
    // capitals.
    const auto same = [](wchar_t a, wchar_t b) { return AsciiUpperChar(a) == b; };
    for (auto at = sql.begin();;) {
        at = std::search(at, sql.end(), Table.begin(), Table.end(), same);
        if (at == sql.end())
            return false;
        // A match counts unless a name character follows it or a quote stands directly before it.
        // VQ_OBJ_OBJECT_SEQ and 'VQ_OBJ_OBJECT' are passed over, while "UPDATE vq_obj_object SET"
        // answers true.
        const auto after = at + static_cast<std::ptrdiff_t>(Table.size());
        const bool sequence = after != sql.end() && IsNameChar(*after);
        const bool text = at != sql.begin() && *(at - 1) == L'\'';
        if (!sequence && !text)
            return true;
        // The search goes on after a match passed over, because the same statement may name the
        // table itself further along.
        at = after;
    }
}

}  // namespace

// ------------------------------------------------------------ DeploymentError

DeploymentError::DeploymentError(int code, const std::string& detail)
    : m_code(code), m_text(CodeText(code) + ": " + detail)
{}

DeploymentError::DeploymentError(int code, const std::wstring& detail) : DeploymentError(code, Utf16ToUtf8Lossy(detail))
{}

std::string DeploymentError::CodeText(int code)
{
    // Indexed by the code, so the order must follow the constants of DeploymentError; a new code
    // needs its text at the same position.
    static const char* const texts[] = {
        "Deployment error: Import completed normally",
        "Deployment error: Import cancelled",
        "Deployment error: ODBC error",
        "Deployment error: Unsupported data warehouse type",
        "Deployment error: Metadata missing",
        "Deployment error: Access denied",
        "Deployment error: File IO error",
        "Deployment error: Invalid import file",
        "Deployment error: Invalid import data",
        "Deployment error: Invalid metadata",
        "Deployment error: Items checked out",
    };
    if (code < 0 || code >= static_cast<int>(std::size(texts)))
        return "Deployment error";
    return texts[code];
}

// ------------------------------------------------------------ free helpers

std::wstring ApplicationFileName(const std::wstring& kind, const std::wstring& number, const std::wstring& version)
{
    return L"app_" + kind + L"_" + number + L"_" + version + L".vqt";
}

// Only the file name is changed, at the first "app_obj_" in it. With kind "con",
// "/app_obj_1/app_obj_7_2.vqt" becomes "/app_obj_1/app_con_7_2.vqt"; a name without the prefix
// comes back as it was.
std::wstring SiblingApplicationFile(const std::wstring& objectFilePath, const std::wstring& kind)
{
    std::size_t nameStart = 0;
    // Counts down from the size and looks at i - 1, so the unsigned index never passes below zero
    // and an empty path skips the loop.
    for (std::size_t i = objectFilePath.size(); i > 0; --i) {
        if (IsDirectorySeparator(objectFilePath[i - 1])) {
            nameStart = i;
            break;
        }
    }
    static constexpr std::wstring_view objectPrefix = L"app_obj_";
    const std::size_t at = objectFilePath.find(objectPrefix, nameStart);
    if (at == std::wstring::npos)
        return objectFilePath;
    std::wstring path = objectFilePath;
    path.replace(at, objectPrefix.size(), L"app_" + kind + L"_");
    return path;
}

std::wstring NormaliseApplicationDirectory(const std::wstring& directory)
{
    std::wstring text = directory;
    // Trimming comes before the separator test; otherwise "/apps/ " would end in a blank and
    // become "/apps/ /".
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.pop_back();
    if (!text.empty() && !IsDirectorySeparator(text.back()))
        text += L'/';
    return text;
}

CString FormatMetaVersionText(const CString& version)
{
    if (version.empty())
        return L"0.0";
    std::int32_t value = 0;
    try {
        value = ParseLeadingInt32(version);
    } catch (const std::invalid_argument&) {
        return L"0.0";
    } catch (const std::out_of_range&) {
        return L"0.0";
    }
    // Drops the last three digits of a longer number: 6010002 becomes 6010 and then "6.10". The
    // minor part is not padded, so 6001 gives "6.1".
    if (value > 9999)
        value /= 1000;
    return std::to_wstring(value / 1000) + L"." + std::to_wstring(value % 1000);
}

const wchar_t* RepositoryKindName(wchar_t kindLetter)
{
    switch (kindLetter) {
        case L'D':
            return L"a Db2 Data Warehouse";
        case L'O':
            return L"an Oracle Data Warehouse";
        case L'S':
            return L"a SQL Server Data Warehouse";
        case L'T':
            return L"a Teradata Data Warehouse";
        default:
            return L"an unknown type of meta-repository";
    }
}

std::wstring EffectiveUserLoginName()
{
    std::vector<char> buffer(1024);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r answers ERANGE when the buffer is too small for the entry, so the buffer doubles
    // until it fits. Any other result ends the loop, and a user not found leaves the pointer null.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_name == nullptr)
        return {};
    // The name points into the local buffer, so it must be converted to a string of its own before
    // returning.
    return DecodeEightBitText(found->pw_name);
}

// ------------------------------------------------------------ the object

DeployerController::DeployerController(DeployerModel* model, IDeployerDataAccess* dataAccess, ILogger* logger,
                                       IObjTypeInfo* objectTypeInfo, const std::wstring& applicationDirectory,
                                       const std::atomic<bool>* cancelFlag, const std::wstring& versionUserName)
    : m_model(model),
      m_dataAccess(dataAccess),
      m_logger(logger),
      m_objectTypeInfo(objectTypeInfo),
      m_cancelFlag(cancelFlag != nullptr ? cancelFlag : &NeverCancelled),
      m_versionUserName(versionUserName),
      m_reader(std::make_unique<CXapFile>(dataAccess->GetDatabaseTypeAttributesTable())),
      m_cancellation(*m_cancelFlag)
{
    // Normalised once here, so that LoadFileSetApplication can put a file name directly after it.
    m_applicationDirectory = NormaliseApplicationDirectory(applicationDirectory);
}

DeployerController::~DeployerController()
{
    // Released here in a fixed order, ahead of the other members, which the language destroys in
    // reverse order of declaration.
    m_sourceMappingParentJoin.reset();
    m_sourceMappingTables.reset();
    m_rekeyer.reset();
    m_reader.reset();
}

void DeployerController::CheckCancelled()
{
    if (!m_unitsHoldCancel)
        m_cancellation.Check();
    VqOdbc::SendOverdueHeldWrites();
}

void DeployerController::SetView(IDeployerView* view)
{
    m_view = view;
}

// Progress, Information and Fatal use the view without testing it, so the public operations call
// this first.
void DeployerController::RequireView() const
{
    if (m_view == nullptr)
        throw std::runtime_error("A view has not been set yet");
}

void DeployerController::Trace(const CString& text)
{
    if (m_model->IsTraceEnabled())
        m_logger->Log(text);
}

CString DeployerController::StatementExcerpt(const CString& statement)
{
    CString excerpt = statement.substr(0, 50);
    // Pairs are replaced before single characters, so a lone "\r\n" becomes one blank, not two.
    // The cut to 50 characters comes first, and half a pair left at the end still becomes one
    // blank.
    for (const wchar_t* lineBreak : {L"\n\r", L"\r\n", L"\n", L"\r"})
        ReplaceAllInPlace(excerpt, lineBreak, L" ");
    return excerpt;
}

bool DeployerController::ResetsRegistryNames(const CString& sql) const
{
    return m_registryNames && !m_registryChangeForeseen && MayChangeObjectRegistry(sql);
}

bool DeployerController::MetaBatchingAllowed() const
{
    return !(m_model->IsTraceEnabled() && m_logger && m_logger->KeepsTexts()) && m_dataAccess->MetaBatchSupported();
}

MetaSqlResult DeployerController::ExecuteMetaStatement(const CString& sql, std::optional<UnitMarkerWrite> marker)
{
    // Dropped before the statement runs, so names read earlier are not used again even if it
    // fails.
    if (ResetsRegistryNames(sql))
        m_registryNames.reset();
    if (!marker)
        marker = MarkerOfStatementAlone(sql);
    // Read once, so the line before the statement and the line after it are traced together or not
    // at all.
    const bool trace = m_model->IsTraceEnabled();
    if (trace)
        m_logger->Log(L"About to execute SQL on the statement. SQL begins \"" + StatementExcerpt(sql) + L"...\"");
    MetaSqlResult result = marker ? ExecuteWithMarker(sql, *marker) : m_dataAccess->ExecuteMetaSql(sql);
    if (trace)
        m_logger->Log(result.Succeeded ? CString(L"Executing the SQL returned a successful ODBC error code")
                                       : L"Suffered an error executing an SQL statement: " + result.Error);
    return result;
}

void DeployerController::Progress(const CString& text)
{
    m_view->ProgressMessage(text);
}

void DeployerController::Information(const CString& title, const CString& message)
{
    m_view->DeploymentInformation({title, message});
}

void DeployerController::Fatal(int code, const CString& text)
{
    // The view is told first, because the throw leaves the function.
    m_view->FatalDeploymentError(text);
    throw DeploymentError(code, text);
}

void DeployerController::EstablishMetaConnections()
{
    Progress(L"Establishing meta connections");
    // Takes the connect method as a member pointer, so both connections use the same login and the
    // same failure test. Only a result of 1 is a failure.
    const auto connect = [this](auto connectOne) {
        if ((m_dataAccess->*connectOne)(m_model->GetMetaDsn(), m_model->GetMetaUser(), m_model->GetMetaPassword(),
                                        m_model->GetMetaDsnArchitecture()) == 1)
            throw DeploymentError(DeploymentError::OdbcError, std::string("Failed to establish an ODBC connection"));
    };
    connect(&IDeployerDataAccess::ConnectMetaRepository);
    connect(&IDeployerDataAccess::ConnectSecondMetaRepository);
}

bool DeployerController::ConfirmMetaVersion(const CString& repositoryVersion, const CString& applicationVersion)
{
    // Compares the texts exactly, so "6.1" and "6.10" are different versions and lead to the
    // question.
    if (repositoryVersion == applicationVersion)
        return true;
    const CString question = L"This application was created from a version " + applicationVersion +
                             L" meta data repository\n" + L"This meta data repository is version " + repositoryVersion +
                             L"\n\n" + L"This may result in an application import failure leaving the failed object" +
                             L" in an unusable state\n" + L"Proceed?";
    // Any answer other than No lets the import go on.
    return m_view->AskContinueVersionMismatch(question) != YesNoResult::No;
}

void DeployerController::ReportInformation(const CString& title, const CString& message)
{
    m_view->DeploymentInformation({title, message});
    Trace(title + message);
}

SourceMapping::DuplicateNamesAnswer DeployerController::ResolveDuplicateNames(const SourceMapping::NameInUse& name,
                                                                              const SourceMapping::NameInUse& shortName)
{
    const SourceMappingNamesAnswer answer = m_view->RequestSourceMappingNames(name, shortName);
    // A cancelled prompt is told apart by the last value: 1 with no names, against 0 with the
    // names the user gave.
    if (answer.Result == PromptResult::Cancelled)
        return {std::nullopt, std::nullopt, 1};
    return {answer.Name, answer.ShortName, 0};
}

// ------------------------------------------------------------ public operations

void DeployerController::LoadXmlApplication(const CString& xmlPath)
{
    RequireView();
    InstallApplication(xmlPath, {});
}

void DeployerController::LoadFileSetApplication(const CString& number, const CString& version)
{
    RequireView();
    const auto name = [&](const wchar_t* kind) {
        return m_applicationDirectory + ApplicationFileName(kind, number, version);
    };
    // The empty first argument selects the file set. The four paths must keep this order, since
    // InstallApplication receives them by position.
    InstallApplication({}, {name(ApplicationFileKind::Identification), name(ApplicationFileKind::Delete),
                            name(ApplicationFileKind::Object), name(ApplicationFileKind::Extension)});
}

void DeployerController::DeployXmlApplication(const DeploymentOptionsSource& source)
{
    DeploySteps({}, {}, source);
}

void DeployerController::DeployFileSetApplication(const CString& number, const CString& version,
                                                  const DeploymentOptionsSource& source)
{
    DeploySteps(number, version, source);
}

void DeployerController::DeploySteps(const CString& identifier, const CString& version,
                                     const DeploymentOptionsSource& source)
{
    RequireView();
    // Written as a negated comparison, so exactly 4001001001 is refused, and so is a value that is
    // not a number.
    if (!(m_model->GetApplicationProductVersion() > 4001001001.0))
        throw DeploymentError(DeploymentError::InvalidImportFile,
                              std::string("The deployment application is an unsupported version"));
    // The run's options are read before its first write: options it would
    // refuse are refused before anything is written, and the check of the
    // files below knows what the run will read.
    m_runOptionsLoaded = false;
    // What a refused attempt read is read again by the next.
    m_setFiles.clear();
    LoadRunOptions(source);
    // Set only after the options were read; if reading them throws, the flag stays false.
    m_runOptionsLoaded = true;
    // So are the files of a file set that the run reads after the
    // application's record.
    if (m_model->IsFileSetApplication())
        CheckFileSetFiles();
    else
        CheckXmlApplicationData();
    m_view->DeploymentStarted();
    const DeploymentSummary& summary = m_model->GetSummary();
    // The run's first write, placed after the checks above so that an application they refuse
    // leaves no record.
    m_dataAccess->InsertAppRecord(identifier, version, summary.AppName, summary.AppDescription);
    Deploy(source);
}

// ------------------------------------------------------------ XML application lines

void DeployerController::LoadXmlConnectionsAndTargets()
{
    m_model->ClearConnectionLines();
    m_model->ClearTargetLines();
    // An empty line marks the end of the lines. One that does not parse is passed over, and the
    // rest are stored by their key.
    for (CString line = m_reader->GetFirstConnectionLine(); !line.empty(); line = m_reader->GetNextConnectionLine()) {
        CheckCancelled();
        ConnectionLineRecord record;
        if (ParseConnectionLine(line, record))
            m_model->SetConnectionLine(record.ConnectionKey, record);
    }
    // Targets come after connections because ParseTargetLine is given the model, which by now
    // holds the connection lines.
    for (CString line = m_reader->GetFirstTargetLine(); !line.empty(); line = m_reader->GetNextTargetLine()) {
        CheckCancelled();
        TargetLineRecord record;
        if (ParseTargetLine(*m_model, line, record))
            m_model->SetTargetLine(record.TargetKey, record);
    }
}

bool DeployerController::ReadFirstXmlDataBlock(CString& text, bool& hasText, std::size_t& appended)
{
    // While units hold back the cancel, the read uses a check that never fires, so a cancel cannot
    // stop it in the middle of a unit.
    CancellationCheck held(NeverCancelled);
    return AppendDataBlock(*m_reader, true, m_unitsHoldCancel ? held : m_cancellation, text, hasText, appended);
}

// Goes on from the reader's current position, so ReadFirstXmlDataBlock must come first. The lines
// are added to what the text already holds.
bool DeployerController::ReadNextXmlDataBlock(CString& text, bool& hasText, std::size_t& appended)
{
    CancellationCheck held(NeverCancelled);
    return AppendDataBlock(*m_reader, false, m_unitsHoldCancel ? held : m_cancellation, text, hasText, appended);
}

}  // namespace Orvalin::Deployment
