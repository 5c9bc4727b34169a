// Loading an application: the repository login and checks, the application's
// identification, delete list and object list, and the decisions the
// deployment summary shows.
#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/IDeployerView.h"
#include "Deployment/ObjectNameSnapshot.h"
#include "Deployment/Xml/XapFile.h"

namespace Orvalin::Deployment {
namespace {

constexpr double ShortProductVersion = 4001001001.0;
// From this product version on, ReadObjectFile splits object lines at semicolons; below it, it
// cuts them at fixed columns. The limits are doubles because values of this size do not fit a
// 32-bit int, while a double holds them exactly.
constexpr double SeparatedObjectLinesVersion = 5000000000.0;
// Higher than the limit for object lines: an application at 5500000000 has separated object lines,
// but its delete lines are not taken into the model.
constexpr double SeparatedDeleteLinesVersion = 6000000000.0;
// An XML application gets this fixed version instead of one read from a file. It lies above both
// limits.
constexpr double XmlProductVersion = 6008000000.0;

// The types from here to ParameterType are handled apart when the load is decided: connections are
// passed over in the delete list, the three cube and OLAP types are deleted but not dropped, and
// jobs and parameters are looked up by calls of their own.
constexpr int ConnectionType = 11;
constexpr int CubeType = 15;
constexpr int OlapCubeType = 23;
constexpr int OlapDimensionType = 24;
constexpr int JobType = 50;
constexpr int ParameterType = 53;

// Ends the refusals that stop a load over a conflict with the repository. It starts with its own
// blank line, so it can be added straight after a full sentence.
const wchar_t* const TerminatedText = L"\n\nThis application import will be terminated.";

// The refusal names the file; the reader's own account, when it gave one,
// follows it with what is wrong in the file and where.
[[noreturn]] void RefuseXmlApplication(const CString& path, const CString& reason)
{
    CString text = L"The specified XML file " + InDoubleQuotes(path) + L" is an invalid deployment application";
    if (!reason.empty())
        text += L": " + reason;
    // This throws without telling the view. LoadXmlFile, LoadXmlObjectList and
    // CheckXmlApplicationData pass the reader's text to the view themselves before a refusal gets
    // here.
    throw DeploymentError(DeploymentError::InvalidImportFile, text);
}

// Narrows the view from both ends and copies what is left, so the result stays valid after the
// caller reuses its line buffer. Text of white space alone gives an empty string.
CString LoadTrimmed(std::wstring_view text)
{
    const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    // The empty test must come first: front() and back() on an empty view are undefined.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return CString(text);
}

// A line of white space only (a file written with nothing in it may still
// hold a line end) names no object.
bool IsBlankLine(const CString& line)
{
    return LoadTrimmed(line).empty();
}

// Table and view types are those for which DecideObjects asks whether the existing object's table
// is present in the target. A type outside both groups, such as 10, gets the state -1 instead.
bool IsTableType(int type)
{
    return (type >= 5 && type <= 9) || type == 2 || (type >= 20 && type <= 22) || (type >= 26 && type <= 32);
}

bool IsViewType(int type)
{
    return type == 12 || type == 18;
}

CString OpeningText(const CString& path)
{
    return L"Opening '" + path + L"'";
}

CString ReadLinesText(int count, const CString& path)
{
    return L"Read " + std::to_wstring(count) + L" lines from '" + path + L"'";
}

CString UnableToOpenText(const CString& path)
{
    return L"Unable to open the file " + InDoubleQuotes(path);
}

// "Line <n> of the file "<path>" ": the start of a refusal of a line.
CString LineOfFileText(std::size_t number, const CString& path)
{
    return L"Line " + std::to_wstring(number) + L" of the file " + InDoubleQuotes(path);
}

// The object types an application's object and delete files may name: the
// repository's (1 to 32), scheduler jobs (50) and parameters (53). Any other
// type leaves the run nothing to do with the object, or rows of no table.
bool IsApplicationObjectType(int type)
{
    return (type >= 1 && type <= 32) || type == JobType || type == ParameterType;
}

// The widths of the repository's object and parameter name columns.
constexpr std::size_t ObjectNameWidth = 64;
constexpr std::size_t ParameterNameWidth = 256;
// The widths of the application record's name and description.
constexpr std::size_t ApplicationNameWidth = 256;
constexpr std::size_t ApplicationDescriptionWidth = 4000;

// "type;key;rest": the type before the first ";", the key before the second
// (each 0 when its ";" is missing), the rest after the last of them, trimmed.
struct SeparatedObjectLine {
    int Type = 0;
    int Key = 0;
    CString Rest;
};

// Splits at the first two semicolons only. "6;1203; load_x;lx" gives type 6, key 1203 and the rest
// "load_x;lx", which ReadObjectFile splits again for the short name. "6;load_x" gives type 6, key
// 0 and the rest "load_x".
SeparatedObjectLine ParseSeparatedObjectLine(const CString& line)
{
    SeparatedObjectLine parsed;
    const std::size_t first = line.find(L';');
    if (first == CString::npos) {
        // With no separator the type stays 0, which RequireObjectLine refuses for the lines of an
        // object file.
        parsed.Rest = LoadTrimmed(line);
        return parsed;
    }
    parsed.Type = LeadingDecimal(std::wstring_view(line).substr(0, first));
    const std::size_t second = line.find(L';', first + 1);
    if (second == CString::npos) {
        parsed.Rest = LoadTrimmed(std::wstring_view(line).substr(first + 1));
        return parsed;
    }
    parsed.Key = LeadingDecimal(std::wstring_view(line).substr(first + 1, second - first - 1));
    parsed.Rest = LoadTrimmed(std::wstring_view(line).substr(second + 1));
    return parsed;
}

}  // namespace

CString DeployerController::TypeName(int objectType)
{
    return m_objectTypeInfo->GetObjectTypeName(objectType);
}

// A value exactly as long as the width passes: with a width of 256, 256 characters are accepted
// and 257 are refused. The check runs while the file is read, so the refusal can name the line.
void DeployerController::RequireFits(const CString& value, std::size_t width, const wchar_t* what,
                                     std::size_t lineNumber, const CString& path)
{
    if (value.size() > width)
        Fatal(DeploymentError::InvalidImportFile, LineOfFileText(lineNumber, path) + L" gives an " + what +
                                                      L" longer than the " + std::to_wstring(width) +
                                                      L" characters the repository takes");
}

// Accepts one to nine decimal digits with white space around them; a sign, a point or a letter is
// refused. ReadIdentification calls this before it formats and compares the version, so that step
// works on a plain number.
void DeployerController::RequireMetaVersionNumber(const CString& line, const CString& path)
{
    const CString text = LoadTrimmed(line);
    // Nine digits reach at most 999999999, which a 32-bit int still holds; ten digits might not
    // fit.
    bool number = !text.empty() && text.size() <= 9;
    for (const wchar_t c : text)
        number = number && c >= L'0' && c <= L'9';
    if (!number)
        Fatal(DeploymentError::InvalidImportFile,
              LineOfFileText(3, path) + L" gives the meta version " + InDoubleQuotes(line) + L", which is no number");
}

// Guards what goes into the delete and object lists of a file set, and so runs before the line is
// added to the model. The type is checked first because the permitted name length depends on it.
void DeployerController::RequireObjectLine(int type, const CString& name, std::size_t lineNumber, const CString& path)
{
    if (!IsApplicationObjectType(type))
        Fatal(DeploymentError::InvalidImportData, LineOfFileText(lineNumber, path) + L" gives the object type " +
                                                      std::to_wstring(type) +
                                                      L", which is no type of object an application holds");
    // A name of 200 characters is accepted for a parameter (type 53) and refused for any other
    // type.
    const std::size_t width = type == ParameterType ? ParameterNameWidth : ObjectNameWidth;
    if (name.empty() || name.size() > width)
        Fatal(DeploymentError::InvalidImportData,
              LineOfFileText(lineNumber, path) +
                  (name.empty() ? CString(L" gives no object name")
                                : L" gives the object name " + InDoubleQuotes(name) + L", which is longer than " +
                                      std::to_wstring(width) + L" characters"));
}

// Runs the whole load: login and repository checks, identification, delete and object lists, then
// the decisions, which end up in a summary for the view. A non-empty xmlPath selects the XML route
// and leaves fileSet unused. Otherwise fileSet holds, in order, the identification, delete, object
// and extension files. A failure or a cancelled prompt leaves by an exception, so SummaryFinished
// is reached only by a load that came through.
void DeployerController::InstallApplication(const CString& xmlPath, const std::array<CString, 4>& fileSet)
{
    RequireView();
    const bool xml = !xmlPath.empty();
    m_cancellation = CancellationCheck(*m_cancelFlag);
    // Cleared for this load, since DecideObjects only ever sets it; a value kept from an earlier
    // load would bring up the note about running jobs again.
    m_runningJobSeen = false;
    m_model->Reset(true, xml ? 0 : 1);
    m_view->SummaryStarting();

    LoginAndCheckRepository(xml);

    // Opened here but parsed further down, so a missing identification file ends the load before
    // the repository version is fetched and the Teradata question is asked.
    ApplicationTextFile identification(m_cancelFlag);
    if (!xml) {
        Progress(OpeningText(fileSet[0]));
        if (!identification.Open(fileSet[0]))
            Fatal(DeploymentError::FileIoError, UnableToOpenText(fileSet[0]));
    }

    // The 0.0 for a file set is a placeholder. ReadIdentification replaces it before the delete
    // and object files are read, and those readers choose their line format by it.
    m_model->SetApplicationProductVersion(xml ? XmlProductVersion : 0.0);
    Progress(L"Validating the metadata repository version");
    // The login step has already checked that the version is supported. This fetches its text,
    // which ConfirmMetaVersion later compares with the application's own meta version.
    const std::optional<CString> repositoryVersion = m_dataAccess->GetMetaVersionText();
    if (!repositoryVersion)
        Fatal(DeploymentError::MetadataMissing,
              L"There does not appear to be a valid meta data repository in the database/account provided\nPlease "
              L"first create a meta repository into which the application can be loaded.");
    if (m_dataAccess->IsTeradata()) {
        Progress(L"Retrieving the database ID");
        const CString databaseId = m_dataAccess->GetDataWarehouseDatabaseId();
        Progress(L"Testing teradata TDPID");
        const NameAnswer answer = m_view->TestTeradataTdpid(databaseId);
        // Only a cancelled test ends the load; with any other result the name in the answer is
        // taken into the model.
        if (answer.Result == AnswerCode(TestResult::Cancelled))
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("Testing the Teradata TDPID was cancelled"));
        m_model->SetTdpid(answer.Name);
    }

    DeploymentSummary summary;
    CheckCancelled();

    if (xml) {
        Progress(L"Parsing '" + xmlPath + L"'");
        // The result is 0 for success, 1 when the meta version was not confirmed, 2 when the meta
        // names could not be read and 3 when the reader refused the file.
        switch (LoadXmlFile(*repositoryVersion, xmlPath, summary)) {
            case 1:
                throw DeploymentError(DeploymentError::ImportCancelled,
                                      L"Meta version mismatch (the file " + InDoubleQuotes(xmlPath) + L")");
            case 2:
                throw DeploymentError(DeploymentError::MetadataMissing,
                                      std::string("Failed to retrieve the meta names from the repository"));
            case 3:
                // No break is needed, as RefuseXmlApplication does not return.
                RefuseXmlApplication(xmlPath, m_reader->ErrorText());
            default:
                break;
        }
    } else {
        Progress(L"Parsing '" + fileSet[0] + L"'");
        ReadIdentification(identification, fileSet[0], *repositoryVersion, summary);
    }
    CheckCancelled();

    if (xml) {
        if (!LoadXmlObjectList(summary))
            RefuseXmlApplication(xmlPath, m_reader->ErrorText());
        CheckCancelled();
    } else {
        // The delete list has to be complete before the object and extension files are read:
        // TestShortName looks up the owner of a short name in it, and with an empty list it ends
        // before asking the repository.
        ReadDeleteFile(fileSet[1]);
        // Cleared before any application object is added, so what the flag says after loading
        // concerns the object list alone.
        m_model->SetHasDuplicateObjects(false);
        CheckCancelled();
        m_dataAccess->OnDeleteFileProcessed();
        CheckCancelled();
        ReadObjectFile(fileSet[2]);
        CheckCancelled();
        ReadExtensionFile(fileSet[3]);
    }

    Information(L"Application import begins", m_model->GetObjectFileName());
    Trace(L"Application import from " + InDoubleQuotes(m_model->GetObjectFileName()));
    if (m_model->HasDuplicateObjects()) {
        Information(L"**Duplicate Objects**", L"Native procedure/script loads are disabled");
        Trace(L"Duplicate objects found, native procedure/script loads are disabled");
    }

    // ReadDeleteFile sets the delete file flag as soon as the file opens. An empty delete file
    // therefore still passes through both steps, which then have no entries to work on.
    if (m_model->HasDeleteFile() && m_model->IsFileSetApplication())
        DecideDeletes(summary);
    DecideObjects(summary);
    if (m_model->HasDeleteFile())
        CollectAffectedJobs(summary);

    // Waits until DecideObjects has gone through all objects, so the note appears once however
    // many jobs are running.
    if (m_runningJobSeen) {
        static constexpr const wchar_t* note =
            L"Jobs in this application CANNOT be updated because they are in a running/failed state.";
        Information(L"NOTE ***", note);
        Trace(CString(L"NOTE ***") + L" - " + note);
    }

    // One copy for the model and one for the view: the summary of a large
    // application is large.
    m_model->SetSummary(std::move(summary));
    CheckCancelled();
    // The view is given the model's summary, because the local one was moved from and no longer
    // holds the data.
    m_view->SummaryFinished(m_model->GetSummary());
}

// The order matters. The connections must exist before the database kind can be asked for, the
// kind decides which prompts follow, the prompts settle the schema that common initialisation
// receives, and the repository is validated after that. Each cancelled prompt ends the load as
// ImportCancelled.
void DeployerController::LoginAndCheckRepository(bool xml)
{
    Progress(L"Prompting for login credentials");
    const LoginCredentialsAnswer login = m_view->RequestLoginCredentials();
    if (login.Result == PromptResult::Cancelled)
        throw DeploymentError(DeploymentError::ImportCancelled,
                              std::string("Prompting for login credentials was cancelled"));
    m_model->SetMetaLogin(login.Dsn, login.UserName, login.Password, login.Architecture);

    EstablishMetaConnections();
    CheckCancelled();

    // The XML route is open to Oracle, SQL Server and Teradata only. A DB2 repository is turned
    // away here, though a file set may still be loaded into it.
    if (xml && !m_dataAccess->IsOracle() && !m_dataAccess->IsSqlServer() && !m_dataAccess->IsTeradata())
        Fatal(DeploymentError::UnsupportedDataWarehouse,
              L"Unable to install applications to the Data Warehouse as its type is unsupported.");

    if (m_dataAccess->IsOracle()) {
        Progress(L"Retrieving database ID");
        const CString databaseId = m_dataAccess->GetDataWarehouseDatabaseId();
        Progress(L"Testing oracle TNS");
        const NameAnswer answer = m_view->TestOracleTns(databaseId);
        if (answer.Result == AnswerCode(TestResult::Cancelled))
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("Testing the TNS service name was cancelled"));
        m_model->SetTnsServiceName(answer.Name);
    }

    const CString& userName = m_model->GetMetaUser();
    // Settles database and schema together. With a blank answer and the user "loader", the
    // database becomes "loader", and so does the schema if it is still empty. With the answer
    // "metadb" an empty schema becomes "metadb". A schema that is already set is kept in both
    // cases.
    if (m_dataAccess->IsTeradata()) {
        Progress(L"Prompting for database ID");
        const DatabaseAnswer answer = m_view->RequestTeradataDatabase();
        if (answer.Result == PromptResult::Cancelled)
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("Prompting for a Teradata Database name was cancelled"));
        m_model->SetMetaDatabase(answer.Database);
        if (answer.Database.empty()) {
            m_model->SetMetaDatabase(userName);
            if (m_model->GetMetaSchema().empty())
                m_model->SetMetaSchema(userName);
        } else if (m_model->GetMetaSchema().empty()) {
            m_model->SetMetaSchema(answer.Database);
        }
        // Built after the defaults above, so the prefix is made from the final schema.
        m_model->SetMetaSchemaPrefix(m_model->GetMetaSchema() + L".");
    }

    if (m_dataAccess->IsDb2()) {
        Progress(L"Prompting for database ID");
        const DatabaseAnswer answer = m_view->RequestDb2Database();
        if (answer.Result == PromptResult::Cancelled)
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("Prompting for a DB2 database name was cancelled"));
        m_model->SetMetaDatabase(answer.Database);
        // Keeps the answer as it was given, even when empty, while the schema set below may come
        // from a fallback.
        m_model->SetPromptedSchema(answer.IndexSpace);
        // The schema is the first that is not empty of index space, database and user name. With
        // no index space and the database "metadb" it becomes "metadb" and the prefix "metadb.".
        // Unlike on the Teradata route, a schema set earlier is replaced.
        CString schema = answer.IndexSpace;
        if (schema.empty())
            schema = answer.Database.empty() ? userName : answer.Database;
        m_model->SetMetaSchema(schema);
        m_model->SetMetaSchemaPrefix(schema + L".");
    }

    // An empty result means success. A value is the error code itself and is passed on in the
    // exception.
    if (const std::optional<std::int32_t> failed = m_view->CommonInitialisation(m_model->GetMetaSchema()))
        throw DeploymentError(*failed, std::string("Common initialisation failed"));

    m_dataAccess->OnCommonInitialisation();
    Progress(L"Validating that the RDBMS is a metadata repository");
    if (!m_dataAccess->ValidateMetaRepository())
        throw DeploymentError(DeploymentError::InvalidMetadata,
                              std::string("The specified RDBMS is an invalid metadata repository"));

    Progress(L"Validating the metadata repository version");
    const MetaVersionCheck version = m_dataAccess->CheckMetaVersion();
    // Tested before Supported, so that a repository without a version row gets a message about the
    // missing row and not one comparing version numbers.
    if (!version.VersionFound)
        throw DeploymentError(DeploymentError::InvalidMetadata,
                              std::string("The specified RDBMS's metadata repository holds no version: its table "
                                          "vq_meta_tables has no row for vq_meta, so the repository cannot be read. "
                                          "Check it with \"repository validate\", or create it again."));
    if (!version.Supported)
        throw DeploymentError(DeploymentError::InvalidMetadata,
                              "The specified RDBMS has an unsupported metadata repository version. Expected meta >= v" +
                                  std::to_string(version.MinimumVersion) + ". Actual version is v" +
                                  std::to_string(version.ActualVersion));
    m_dataAccess->OnRepositoryVersionChecked();
    CheckCancelled();
}

void DeployerController::ReadIdentification(ApplicationTextFile& file, const CString& path,
                                            const CString& repositoryVersion, DeploymentSummary& summary)
{
    wchar_t expectedLetter = 0;
    if (m_dataAccess->IsSqlServer())
        expectedLetter = L'S';
    else if (m_dataAccess->IsTeradata())
        expectedLetter = L'T';
    else if (m_dataAccess->IsDb2())
        expectedLetter = L'D';
    else if (m_dataAccess->IsOracle())
        expectedLetter = L'O';

    bool productVersionRead = false;
    CString line;
    int linesRead = 0;
    // Eight short lines; nothing after them is read.
    for (int number = 1; number <= IdentificationLines && file.ReadString(line, IdentificationLineLength); ++number) {
        linesRead = number;
        switch (number) {
            case 1:
                summary.AppNumber = line;
                break;
            case 2:
                summary.AppVersion = line;
                break;
            case 3:
                // Must come before FormatMetaVersionText, which is given the line as it stands.
                RequireMetaVersionNumber(line, path);
                if (!ConfirmMetaVersion(repositoryVersion, FormatMetaVersionText(line)))
                    throw DeploymentError(DeploymentError::ImportCancelled,
                                          L"Will not deploy the application because its meta version, " +
                                              InDoubleQuotes(line) + L" on line 3 of the file " + InDoubleQuotes(path) +
                                              L", does not match the specified RDBMS. Use the "
                                              L"--continue-ver-mismatch argument to override this behaviour.");
                break;
            case 4:
                RequireFits(line, ApplicationNameWidth, L"application name", number, path);
                summary.AppName = line;
                break;
            case 5:
                RequireFits(line, ApplicationDescriptionWidth, L"application description", number, path);
                summary.AppDescription = line;
                break;
            case 6: {
                // An empty line gives the letter 0, which matches no kind. The separate test for
                // an expected letter of 0 below keeps two zeros from counting as a match. Only the
                // first character is compared, and its case counts.
                const wchar_t letter = line.empty() ? 0 : line.front();
                if (expectedLetter == 0 || letter != expectedLetter)
                    Fatal(DeploymentError::InvalidMetadata, CString(L"This application was produced from ") +
                                                                RepositoryKindName(letter) + L".\n" +
                                                                L"It is not possible to load this application into " +
                                                                RepositoryKindName(expectedLetter) +
                                                                L" (line 6 of the file " + InDoubleQuotes(path) + L")");
                break;
            }
            case 7:
                summary.KelVersion = line;
                break;
            case 8:
                // The digits are read in two parts and joined as a double, since a ten-digit
                // number can exceed an int. "6008001002" gives 6008 and 1002, and 6008 * 1000000 +
                // 1002 is 6008001002. Fewer than ten characters select the short version instead.
                if (line.size() >= 10) {
                    const std::wstring_view digits(line);
                    const double high = LeadingDecimal(digits.substr(0, digits.size() - 6));
                    const double low = LeadingDecimal(digits.substr(digits.size() - 6));
                    m_model->SetApplicationProductVersion(high * 1000000.0 + low);
                    productVersionRead = true;
                } else {
                    m_model->SetApplicationProductVersion(ShortProductVersion);
                }
                break;
            default:
                break;
        }
        Progress(ReadLinesText(number, path));
    }
    file.Close();
    // Without its third and sixth lines the application's meta version and
    // repository kind went unchecked: such a file is cut short or no
    // identification file at all.
    if (linesRead < 6)
        Fatal(DeploymentError::InvalidImportFile,
              L"The identification file \"" + path + L"\" " +
                  (linesRead == 0 ? CString(L"is empty")
                                  : L"ends after line " + std::to_wstring(linesRead) + L", before the " +
                                        (linesRead < 3 ? L"meta version of line 3" : L"repository kind of line 6")));
    if (!productVersionRead)
        m_model->SetApplicationProductVersion(ShortProductVersion);
}

// Fills the delete list from lines of the form "type;name". The file is optional: when it cannot
// be opened the load goes on without deletes, and the delete file flag is not set here.
void DeployerController::ReadDeleteFile(const CString& path)
{
    Progress(OpeningText(path));
    ApplicationTextFile file(m_cancelFlag);
    if (!file.Open(path)) {
        Trace(L"No delete file found.");
        return;
    }
    Trace(L"An application delete file is available.");
    m_model->SetHasDeleteFile(true);
    // In an application below the limit the lines are still read and reported as progress, but
    // none of them is checked or added.
    const bool separated = m_model->GetApplicationProductVersion() >= SeparatedDeleteLinesVersion;
    CString line;
    for (int number = 1; file.ReadString(line, ApplicationLineLength); ++number) {
        if (separated && !IsBlankLine(line)) {
            // Only the first semicolon separates: "6;load_x" gives type 6 and the name "load_x",
            // and a later semicolon would stay in the name. A line without one gets type 0 and is
            // refused by RequireObjectLine.
            const std::size_t separator = line.find(L';');
            const int type =
                separator == CString::npos ? 0 : LeadingDecimal(std::wstring_view(line).substr(0, separator));
            const CString name = LoadTrimmed(
                separator == CString::npos ? std::wstring_view(line) : std::wstring_view(line).substr(separator + 1));
            RequireObjectLine(type, name, static_cast<std::size_t>(number), path);
            m_model->AddDeleteObject(type, name);
        }
        Progress(ReadLinesText(number, path));
    }
}

// Fills the application's object list. Unlike the delete and extension files this one must open. A
// line is added once its type and name, and its short name if it gives one, have been accepted;
// the first refusal ends the load.
void DeployerController::ReadObjectFile(const CString& path)
{
    m_model->SetObjectFileName(path);
    Progress(OpeningText(path));
    ApplicationTextFile file(m_cancelFlag);
    if (!file.Open(path))
        Fatal(DeploymentError::FileIoError, UnableToOpenText(path));
    const bool separated = m_model->GetApplicationProductVersion() >= SeparatedObjectLinesVersion;
    CString line;
    for (int number = 1; file.ReadString(line, ApplicationLineLength); ++number) {
        CheckCancelled();
        // Blank lines are skipped but still counted, so the numbers in refusals match the lines of
        // the file.
        if (IsBlankLine(line)) {
            Progress(ReadLinesText(number, path));
            continue;
        }
        int type = 0;
        int key = 0;
        CString name;
        if (separated) {
            SeparatedObjectLine parsed = ParseSeparatedObjectLine(line);
            type = parsed.Type;
            key = parsed.Key;
            // The rest may hold the name and, after a further semicolon, a short name: "load_x;lx"
            // gives the name "load_x" and the short name "lx". Without that semicolon the whole
            // rest is the name and no short name is tested.
            const std::size_t separator = parsed.Rest.find(L';');
            name = separator == CString::npos ? parsed.Rest
                                              : LoadTrimmed(std::wstring_view(parsed.Rest).substr(0, separator));
            // Runs before the short name test so that a wrong type or name is reported as such.
            RequireObjectLine(type, name, static_cast<std::size_t>(number), path);
            if (separator != CString::npos)
                TestShortName(name, LoadTrimmed(std::wstring_view(parsed.Rest).substr(separator + 1)), type,
                              static_cast<std::size_t>(number), path);
        } else {
            const std::wstring_view text(line);
            // Fixed columns: three characters of type, five of key, then the name.
            // "00601203load_x" gives type 6, key 1203 and the name "load_x".
            type = LeadingDecimal(text.substr(0, 3));
            // substr throws when its start lies past the end of the text. Limiting the start to
            // the length makes a short line yield an empty part, and the name check then refuses
            // the line.
            key = LeadingDecimal(text.substr(std::min<std::size_t>(3, text.size()), 5));
            name = LoadTrimmed(text.substr(std::min<std::size_t>(8, text.size())));
            RequireObjectLine(type, name, static_cast<std::size_t>(number), path);
        }
        m_model->AddApplicationObject(key, type, name);
        Progress(ReadLinesText(number, path));
    }
}

// Reads the optional extension file for one purpose, to test the short names it gives; nothing
// from it is added to the model. When the file cannot be opened the method simply returns.
void DeployerController::ReadExtensionFile(const CString& path)
{
    Progress(OpeningText(path));
    ApplicationTextFile file(m_cancelFlag);
    if (!file.Open(path))
        return;
    CString line;
    for (int number = 1; file.ReadString(line, ApplicationLineLength); ++number) {
        CheckCancelled();
        // Starts with one empty field so that back() is valid from the first character. Two
        // semicolons in a row give an empty field, which keeps the later fields in their places.
        std::vector<std::wstring> fields(1);
        for (const wchar_t c : line) {
            if (c == L';')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        // Field 0 is the type, 2 the name and 3 the short name. A line with fewer than five
        // fields, that is fewer than four semicolons, is passed over without a refusal, and so is
        // one with a blank short name.
        if (fields.size() >= 5) {
            const CString shortName = LoadTrimmed(fields[3]);
            if (!shortName.empty())
                TestShortName(LoadTrimmed(fields[2]), shortName, LeadingDecimal(fields[0]),
                              static_cast<std::size_t>(number), path);
        }
        Progress(ReadLinesText(number, path));
    }
}

// Returning means the load may go on. A type without short names is refused whatever the delete
// list holds; the repository is asked for an owner only if that list has entries.
void DeployerController::TestShortName(const CString& name, const CString& shortName, int objectType,
                                       std::size_t lineNumber, const CString& path)
{
    // Only an object of a type with a table family has a short name.
    try {
        // Called for its exception alone: a logic_error means the type has no table family. The
        // name it returns is not needed.
        static_cast<void>(MetaTableName(objectType));
    } catch (const std::logic_error&) {
        Fatal(DeploymentError::InvalidImportData, LineOfFileText(lineNumber, path) + L" gives the short name " +
                                                      InDoubleQuotes(shortName) + L" to an object of the type " +
                                                      std::to_wstring(objectType) + L", which has no short names");
    }
    // Only an owner that the application deletes stops the load: with
    // nothing to delete there is no owner to look for.
    if (m_model->GetDeleteObjects().empty())
        return;
    // Handed over holding the object's own name; after a successful search it is read as the name
    // of the short name's owner.
    CString other = name;
    if (!m_dataAccess->FindShortNameOwner(shortName, objectType, &other, nullptr))
        return;
    if (!m_model->IsInDeleteObjects(other))
        return;
    Fatal(DeploymentError::InvalidImportData,
          L"These application files contain the object " + name + L" which has a short name of " + shortName +
              L",\nthis short name has already been used by object " + other +
              L" in the destination repository.\nDue to metadata constraints we cannot continue." + TerminatedText);
}

// Works out what will happen to each entry of the delete list and reports it. Delete actions and
// the delete count come only from existing repository objects that are not checked out; jobs and
// parameters get a message and nothing more.
void DeployerController::DecideDeletes(DeploymentSummary& summary)
{
    CheckCancelled();
    // A copy: nothing below changes the delete list, but the model may move it.
    const std::vector<ApplicationObject> entries = m_model->GetDeleteObjects();
    // Nothing below changes the repository's objects: one read of the names
    // answers the loop.
    ObjectNames objects(*m_dataAccess, NamesOf(entries));
    for (const ApplicationObject& entry : entries) {
        const CString& name = entry.Name;
        const int existingKey = objects.Key(name);
        // A positive key means the name is in the repository, and its type must then match the
        // entry's. An entry of type 6 for a name held there as type 12 ends the whole load, not
        // just this deletion.
        if (existingKey > 0) {
            const int existingType = objects.TypeKey(existingKey);
            if (existingType != entry.TypeKey)
                Fatal(DeploymentError::InvalidImportData,
                      L"These application files contain the object " + name +
                          L",\nwhich is to be dropped and deleted,\n" +
                          L"an object of this name exists in the repository of type " + TypeName(existingType) +
                          L"\nbut the object to be deleted is of type " + TypeName(entry.TypeKey) +
                          L",\nproceeding will leave the metadata in an invalid state so we cannot continue." +
                          TerminatedText);
        }
        CString text;
        if (entry.TypeKey == ConnectionType) {
            // Recorded as ignored, with no text, which is why the message step below leaves
            // connections out.
            m_model->AddIgnoreAction(name);
        } else if (entry.TypeKey == JobType) {
            text = m_dataAccess->JobExists(name) ? L"Job will be deleted." : L"Job cannot be found.";
        } else if (entry.TypeKey == ParameterType) {
            text = m_dataAccess->ParameterExists(name) ? L"Parameter will be deleted." : L"Parameter cannot be found.";
        } else if (objects.Exists(name)) {
            CString user;
            // A checked-out object gets no delete action and does not count as a deletion. The
            // model is told, so the fact is known beyond this message.
            if (m_dataAccess->GetCheckedOutBy(entry.TypeKey, name, &user)) {
                text = L"*** Object to be deleted is checked out to " + user;
                m_model->SetHasCheckedOutObjects(true);
            } else {
                const bool dropped =
                    entry.TypeKey != CubeType && entry.TypeKey != OlapCubeType && entry.TypeKey != OlapDimensionType;
                text = dropped ? L"Object will be deleted and possibly dropped." : L"Object will be deleted.";
                ++summary.DeleteObjectCount;
                m_model->AddDeleteAction(name);
            }
        } else {
            text = L"Object cannot be found and will not be deleted.";
        }
        if (entry.TypeKey != ConnectionType) {
            Information(name, text);
            Trace(name + L" - " + text);
        }
        Progress(L"Examining object '" + name + L"' for possible deletion");
    }
}

// Decides for each application object whether it is created or updated, counts it and words the
// message for the summary. Jobs and parameters are looked up through the data access and other
// types through the names read below. A type conflict with an existing object ends the load.
void DeployerController::DecideObjects(DeploymentSummary& summary)
{
    const std::size_t count = m_model->GetApplicationObjects().size();
    // Nothing below changes the repository's objects: one read of the names
    // answers the loop.
    ObjectNames objects(*m_dataAccess, NamesOf(m_model->GetApplicationObjects()));
    for (std::size_t i = 0; i < count; ++i) {
        CheckCancelled();
        // Taken by value, so the name stays valid while the calls below change the model.
        const ApplicationObject object = m_model->GetApplicationObjects()[i];
        const CString& name = object.Name;
        CString text;
        if (object.TypeKey == JobType) {
            if (m_dataAccess->JobExists(name)) {
                // A running job still gets an update action and counts as replaced; the difference
                // lies in the text and in the flag that brings up the closing note.
                if (m_dataAccess->IsJobRunning(m_dataAccess->GetJobKey(name))) {
                    text =
                        L"*** Existing Job which is running will be retained. NOTE *** Jobs that are "
                        L"running/failed cannot be updated or renamed *** ";
                    m_runningJobSeen = true;
                } else {
                    text = L"Will update/retain/replace existing Job.";
                }
                ++summary.ReplaceJobCount;
                m_model->AddUpdateAction(name);
            } else {
                text = L"New Job";
                ++summary.NewJobCount;
                m_model->AddCreateAction(name);
            }
        } else if (object.TypeKey == ParameterType) {
            if (m_dataAccess->ParameterExists(name)) {
                text = L"Parameter will be updated/retained/renamed";
                ++summary.ReplaceParameterCount;
                m_model->AddUpdateAction(name);
            } else {
                text = L"New Parameter";
                ++summary.NewParameterCount;
                m_model->AddCreateAction(name);
            }
        } else if (!objects.Exists(name)) {
            text = L"New";
            ++summary.NewObjectCount;
            m_model->AddCreateAction(name);
        } else {
            m_model->AddUpdateAction(name);
            CString user;
            const std::vector<ApplicationObject>& deletes = m_model->GetDeleteObjects();
            // The comparison ignores case, so a delete entry "LOAD_X" is found for the object
            // "load_x".
            const auto deleted = std::find_if(deletes.begin(), deletes.end(), [&](const ApplicationObject& entry) {
                return EqualsIgnoreUpperCase(entry.Name, name);
            });
            // The order of these tests decides the text: checked out comes before deleted, and
            // deleted before plainly existing. An object that is deleted first may come back as
            // another type, so that case does not go through the type comparison of the last
            // branch.
            if (m_dataAccess->GetCheckedOutBy(object.TypeKey, name, &user)) {
                text = L"*** Will replace existing object which is checked out to " + user;
                m_model->SetHasCheckedOutObjects(true);
            } else if (deleted != deletes.end()) {
                text = deleted->TypeKey == object.TypeKey ? L"Will replace deleted object of the same object type"
                                                          : L"Will replace deleted object with a different object type";
            } else if (const int existingKey = objects.Key(name); existingKey > 0) {
                int existingType = objects.TypeKey(existingKey);
                // For an XML application the type the reader gives for this name, if it has one,
                // takes the place of the repository's, both in the comparison and in the choice of
                // table handling below.
                if (m_model->IsXmlApplication()) {
                    std::int32_t tableType = 0;
                    if (m_reader && m_reader->GetTableTypeByName(name, tableType))
                        existingType = tableType;
                }
                if (object.TypeKey != existingType)
                    Fatal(DeploymentError::InvalidImportData,
                          L"These application files contain the object " + name +
                              L",\nan object of this name exists in the repository of type " + TypeName(existingType) +
                              L"\nbut the object in the application is of type " + TypeName(object.TypeKey) +
                              L",\nproceeding will leave the metadata in an invalid state so we cannot continue." +
                              TerminatedText);
                // Leaves before the message and the replace count, so an existing connection that
                // gets this far is not shown in the summary. Its update action was already
                // recorded above, and its type has been compared.
                if (object.TypeKey == ConnectionType)
                    continue;
                text = L"Will replace existing object";
                if (IsTableType(existingType) || IsViewType(existingType)) {
                    structVqlObject record;
                    record.objKey = existingKey;
                    m_dataAccess->GetObject(record, false, false);
                    // The check keeps its answer in the record; its result only
                    // says whether it could tell.
                    m_dataAccess->TableExists(record);
                    // Whatever is not a clear 1, including a check that could not tell, is stored
                    // as 0, so the state kept for a table or view is either 0 or 1.
                    if (record.existsInTarget != 1)
                        record.existsInTarget = 0;
                    m_model->SetExistingTableState(name, record.targetKey, record.existsInTarget);
                    // The full record is kept only for a table or view that is present in the
                    // target.
                    if (record.existsInTarget == 1)
                        m_model->SetExistingObject(name, record);
                } else {
                    // The state -1 sets objects that are neither table nor view apart from a table
                    // that was looked for and found absent (0).
                    m_model->SetExistingTableState(name, 0, -1);
                }
            }
            ++summary.ReplaceObjectCount;
        }
        Information(name, text);
        Progress(L"Checking if object '" + name + L"' already exists");
        // The summary keeps these lines as well; the messages of DecideDeletes go to the view and
        // the trace only.
        summary.Messages.push_back(name + L" - " + text);
        Trace(name + L" - " + text);
    }
}

// Lists the jobs that contain an object the application deletes and does not bring back. It needs
// both lists complete, so it runs after loading.
void DeployerController::CollectAffectedJobs(DeploymentSummary& summary)
{
    const std::vector<ApplicationObject> entries = m_model->GetDeleteObjects();
    for (const ApplicationObject& entry : entries) {
        CheckCancelled();
        const bool kept = entry.TypeKey == ConnectionType || entry.TypeKey == JobType || entry.TypeKey == ParameterType;
        // Name and type must both match for an object to count as brought back. If "load_x" is
        // deleted as type 6 and the application holds it as type 6, its jobs are left out; if it
        // holds it as type 7 only, they are listed.
        if (!kept && !m_model->HasApplicationObject(entry.Name, entry.TypeKey)) {
            // Every qualifying entry's jobs, each once, in the order first met.
            for (CString& job : m_dataAccess->ListJobsContainingObjectName(entry.Name))
                if (std::find(summary.AffectedJobs.begin(), summary.AffectedJobs.end(), job) ==
                    summary.AffectedJobs.end())
                    summary.AffectedJobs.push_back(std::move(job));
        }
        Progress(L"Examining object '" + entry.Name + L"' for possible deletion");
    }
}

// ------------------------------------------------------------ XML applications

int DeployerController::LoadXmlFile(const CString& repositoryVersion, const CString& xmlPath,
                                    DeploymentSummary& summary)
{
    if (!m_reader)
        throw std::logic_error("The controller has deployed its application already; load with a new one");
    std::shared_ptr<MetaNameContainer> metaNames;
    try {
        // Only a runtime_error becomes the result 2; other exceptions pass through to the caller.
        metaNames = m_dataAccess->GetMetaNames(1);
    } catch (const std::runtime_error& error) {
        m_view->FatalDeploymentError(DecodeEightBitText(error.what()));
        return 2;
    }
    // The reader is given the file, the repository kind, the schema, the spaces and the columns
    // before LoadFile is called, so that it has the target's details when it starts on the file.
    m_reader->SetFileName(xmlPath);
    m_reader->SetCancelFlag(m_cancelFlag);
    m_reader->SetRepositoryKind(m_dataAccess->IsOracle(), m_dataAccess->IsSqlServer(), m_dataAccess->IsDb2(),
                                m_dataAccess->IsTeradata());
    m_reader->SetMetaSchema(m_model->GetMetaSchema());
    std::vector<XapObjectTypeSpace> spaces;
    for (const ObjectTypeSpaces& space : m_dataAccess->GetObjectTypeSpaces())
        spaces.push_back({space.objectType, space.tableSpace, space.indexSpace});
    m_reader->SetObjectTypeSpaces(std::move(spaces));
    m_reader->SetDssColumns(std::move(metaNames));

    XapHeader header;
    if (!m_reader->LoadFile(header)) {
        if (!m_reader->ErrorText().empty())
            m_view->FatalDeploymentError(m_reader->ErrorText());
        return 3;
    }
    const CString version = FormatMetaVersionText(header.MetaVersion);
    if (!ConfirmMetaVersion(repositoryVersion, version))
        return 1;
    // Set only after the version was confirmed, so a refused file leaves the summary as it was.
    summary.KelVersion = version + L".0.0";
    return 0;
}

// Has the reader produce the application's statements from first to last and throws their text
// away, to find out whether they can all be made. Returning normally means the reader reported
// nothing; otherwise the reason goes to the view and the application is refused.
void DeployerController::CheckXmlApplicationData()
{
    if (!m_reader)
        throw std::logic_error("The controller has deployed its application already; load with a new one");
    Progress(L"Checking the application's statements");
    CString block;
    bool hasText = false;
    std::size_t appended = 0;
    bool read = ReadFirstXmlDataBlock(block, hasText, appended);
    // Ends either when a read fails or when one succeeds and appends nothing, which marks the end
    // of the data. The two are told apart afterwards by the value of read.
    while (read && appended > 0) {
        // Emptied before the next read, so the text does not pile up over a large application.
        block.clear();
        read = ReadNextXmlDataBlock(block, hasText, appended);
    }
    // The reader may leave its account of a statement it could not make and
    // go on: that too is an application the run cannot deploy whole.
    if (!read || !m_reader->ErrorText().empty()) {
        const CString reason = LoadTrimmed(m_reader->ErrorText());
        m_view->FatalDeploymentError(reason);
        RefuseXmlApplication(m_reader->FileName(), reason);
    }
}

// Relies on LoadXmlFile having run first, which has checked that the reader exists and set it up.
// On false the caller builds its refusal from the reader's ErrorText, so the name checks below
// write their reason there.
bool DeployerController::LoadXmlObjectList(DeploymentSummary& summary)
{
    if (!m_reader->LoadApplication()) {
        if (!m_reader->ErrorText().empty())
            m_view->FatalDeploymentError(m_reader->ErrorText());
        return false;
    }
    m_model->SetHasDuplicateObjects(false);
    XapHeader header;
    // Reads the header again, because LoadXmlFile keeps its copy local, and takes the
    // application's number, version, name and description from it.
    if (m_reader->LoadFile(header)) {
        summary.AppNumber = header.Identifier;
        summary.AppVersion = header.Version;
        summary.AppName = header.Name;
        summary.AppDescription = header.Description;
    }
    // An empty line is the reader's sign that the list has ended.
    for (CString line = m_reader->GetFirstObjectLine(); !line.empty(); line = m_reader->GetNextObjectLine()) {
        CheckCancelled();
        const SeparatedObjectLine parsed = ParseSeparatedObjectLine(line);
        // A connection name only has to be present, while the names of other types must pass
        // IsValidObjectName. Anything after a third semicolon is still part of the rest, so it is
        // tested as part of the name.
        if (parsed.Type == ConnectionType && parsed.Rest.empty()) {
            m_reader->ErrorText() = L"Connection names must not be empty";
            m_view->FatalDeploymentError(m_reader->ErrorText());
            return false;
        }
        if (parsed.Type != ConnectionType && !IsValidObjectName(parsed.Rest)) {
            m_reader->ErrorText() = L"The object name \"" + parsed.Rest + L"\" contains one or more invalid characters";
            m_view->FatalDeploymentError(m_reader->ErrorText());
            return false;
        }
        m_model->AddApplicationObject(parsed.Key, parsed.Type, parsed.Rest);
    }
    return true;
}

}  // namespace Orvalin::Deployment
