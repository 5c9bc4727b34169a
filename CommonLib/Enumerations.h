#pragma once
// Small enumerations used across the whole program, with every text that
// belongs to them. Each conversion has a wide form and, where callers need it,
// a narrow UTF-8 form that converts and defers to the wide one. The older
// display code gets its own texts through the *DisplayName functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/CString.h"

namespace boost {
class any;
}

namespace Orvalin {

// ---------------------------------------------------------------- Architecture

enum class Architecture : int32_t { Bits32 = 0, Bits64 = 1 };

std::wstring ArchitectureToString(Architecture value);  // std::out_of_range "Invalid architecture enum"
std::string ArchitectureToStringUtf8(Architecture value);
std::optional<Architecture> TryParseArchitecture(std::wstring_view text);
std::optional<Architecture> TryParseArchitecture(std::string_view utf8);
Architecture ParseArchitecture(std::wstring_view text);  // std::out_of_range "Invalid architecture string"
Architecture ParseArchitecture(std::string_view utf8);

// Option value holding one architecture (the DSN architecture options).
struct ArchitectureValue {
    Architecture value = Architecture::Bits64;
};
// Validator found by the option library through argument-dependent lookup.
void validate(boost::any& target, const std::vector<std::string>& tokens, ArchitectureValue*, int);

// ------------------------------------------------------------------- RdbmsType

enum class RdbmsType : int32_t {
    None = -1,
    Local = 0,
    Other = 1,
    SqlServer = 2,
    Db2 = 3,
    Teradata = 4,
    Oracle = 5,
    Netezza = 6,
    Greenplum = 7,
    Hive = 8,
    Multidimensional = 9,
    ParAccel = 10,
    Pdw = 11,
    Tabular = 12,
    Custom = 13,
};

std::optional<RdbmsType> RepositoryTypeFromInt(int value);
std::wstring RepositoryTypeToString(RdbmsType value);  // std::out_of_range "Invalid metadata repository enum"
std::string RepositoryTypeToStringUtf8(RdbmsType value);
std::optional<std::wstring> TargetTypeToString(RdbmsType value);
std::optional<std::string> TargetTypeToStringUtf8(RdbmsType value);
std::optional<RdbmsType> ParseTargetType(std::wstring_view text);  // case-insensitive
std::optional<RdbmsType> ParseTargetType(std::string_view utf8);
CString TargetTypeDisplayName(int value);

// -------------------------------------------------------------- ConnectionType

enum class ConnectionType : int32_t {
    None = 0,
    Database = 1,
    Odbc = 2,
    UnixLinux = 3,
    Windows = 4,
    AnalysisServer2005 = 5,
    AnalysisServer2000 = 6,
    Hadoop = 7,
    ConfigConnection = 8,
};

std::optional<std::wstring> ConnectionTypeToString(ConnectionType value);
std::optional<ConnectionType> ParseConnectionType(std::wstring_view text);  // case-insensitive
std::optional<ConnectionType> ParseConnectionType(std::string_view utf8);
std::optional<ConnectionType> ConnectionTypeFromCode(wchar_t code);
std::optional<wchar_t> ConnectionTypeCode(ConnectionType value);
CString ConnectionTypeDisplayName(int value);
// Empty text for 0 and for every value outside 0..8.
CString ConnectionTypeCodeText(int value);
int ConnectionTypeFromCodeText(const CString& text);
CString ConnectionTypeDisplayNameFromCode(const CString& text);

// -------------------------------------------------------------------- LoadType

enum class LoadType : int32_t {
    External = 0,
    DbLink = 1,
    Odbc = 2,
    NativeOdbc = 3,
    Ssis = 4,
    Tpt = 5,
    TptScript = 6,
    WinFile = 7,
    WinFileScript = 8,
    WinFileXml = 9,
    UnixFile = 10,
    UnixFileScript = 11,
    NativeSsh = 12,
    Unused13 = 13,
    Sqoop = 14,
    HostScript = 15,
};

std::optional<std::wstring> LoadTypeToString(LoadType value);
std::string LoadTypeKey(LoadType value);                             // std::runtime_error "invalid enum value"
std::optional<LoadType> TryParseLoadTypeKey(std::string_view utf8);  // case-insensitive
CString LoadTypeDisplayName(int value);

// --------------------------------------------------------------- ProcedureType

enum class ProcedureType : int32_t {
    Block = 0,
    TeradataBteq = 1,
    Function = 2,
    Macro = 3,
    Procedure = 4,
};

std::wstring ProcedureTypeToString(ProcedureType value);  // std::runtime_error "invalid procedure type"
std::string ProcedureTypeToStringUtf8(ProcedureType value);
wchar_t ProcedureTypeCode(ProcedureType value);  // std::runtime_error "invalid procedure type"
std::optional<ProcedureType> ProcedureTypeFromCode(wchar_t code);
std::optional<ProcedureType> ParseProcedureType(std::wstring_view text);  // case-insensitive
std::optional<ProcedureType> ParseProcedureType(std::string_view utf8);
bool IsCompiledProcedureTypeCode(const CString& code);

// --------------------------------------------------------------- OperationType

// Upper 16 bits: category (1 routine/DDL, 2 default template); lower 16 bits:
// the template type code character.
enum class OperationType : int32_t {
    Unknown = 48,
    UpdateRoutine = 65585,
    CustomRoutine = 65586,
    CreateDDL = 65587,
    LoadScript = 65588,
    ExportScript = 65589,
    IndexCreateDDL = 65591,
    IndexDropDDL = 65592,
    TableAlterDDL = 65593,
    DefaultTableCreateDDLTemplate = 131123,
    DefaultLoadScriptTemplate = 131124,
    DefaultViewCreateDDLTemplate = 131126,
    DefaultIndexCreateDDLTemplate = 131127,
    DefaultIndexDropDDLTemplate = 131128,
    DefaultTableAlterDDLTemplate = 131129,
};

std::wstring OperationTypeToString(OperationType value);  // std::out_of_range "Invalid OperationType enum"
std::string OperationTypeToStringUtf8(OperationType value);
OperationType ParseOperationType(std::wstring_view text);  // std::out_of_range "Invalid OperationType enum"
OperationType ParseOperationType(std::string_view utf8);
OperationType MakeOperationType(wchar_t code, int category);

// ------------------------------------------- Display texts by database type
// A database type of 0 stands for the connected repository's RDBMS type.

CString IndexTypeDisplayName(int databaseType, int kind);
CString StorageAreaLabel(int databaseType);
CString DistributionDisplayName(int databaseType, int objectTypeKey, const CString& code);

// ----------------------------------------------------------- Named constants

inline constexpr std::wstring_view SchedulerFilePrefix = L"VqlSched_";
inline constexpr std::wstring_view SchedulerIniExtension = L".ini";
inline constexpr std::wstring_view SchedulerLogExtension = L".log";
inline constexpr std::wstring_view SystemAccountText = L"System Account";
inline constexpr std::string_view EncryptionTypeTexts[] = {"Unencrypted", "Encrypted"};
inline constexpr std::wstring_view LoginModeTexts[] = {L"Any", L"OS/DSN Authentication", L"DB User/Password",
                                                       L"Teradata Wallet", L"Oracle Individual User"};
inline constexpr std::wstring_view DefaultNamePrefix = L"Default ";
inline constexpr std::wstring_view DatabaseFunctionSetSchemaFile = L"Database Function Set.xsd";
inline constexpr std::wstring_view DatabaseFunctionSetVersionText = L"1";
inline constexpr std::wstring_view ProductXmlNamespace = L"urn:orvalin:kel:2026";
inline constexpr std::wstring_view EnvironmentReferencePrefix = L"VQENV~";
inline constexpr std::wstring_view EndOfStatementMarker = L"<EOS>";
inline constexpr std::wstring_view CreateProcsInTableTgtKey = L"CreateProcsInTableTgt";
inline constexpr std::wstring_view DoNotCreateIndexesKey = L"DoNotCreateIndexes";
inline constexpr std::wstring_view ConfiguredSourceConnectionText = L"Configured Source Connection";
inline constexpr std::wstring_view CustomTargetText = L"Custom";

// Empty for an empty name, else prefix + name + "~".
std::wstring MakeEnvironmentReference(std::wstring_view name);

}  // namespace Orvalin
