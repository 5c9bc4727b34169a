/*
 * Maps the program's small enumerations to and from texts, one-character codes and integers, by
 * lookup in constant tables. The architecture, database, procedure and operation tables are
 * scanned for a value, so their rows may stand in any order; the connection and load tables are
 * indexed by the value itself, so their rows must follow the enumerators without a gap. A value or
 * text with no row ends in an exception, an empty optional or a fallback text, depending on the
 * function, and callers rely on which. The last functions choose display labels by database type
 * and first pass that type through ResolveDatabaseType, so that 0 is replaced before any
 * comparison.
 */
#include "CommonLib/Enumerations.h"
#include "CommonLib/CaseCompare.h"

#include <algorithm>
#include <array>
#include <locale>
#include <stdexcept>

#include <boost/any.hpp>
#include <boost/program_options/errors.hpp>
#include <boost/program_options/value_semantic.hpp>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

// Row for an enumeration with a single text per value. The view points at a string literal, so
// rows and pointers to them stay valid for the whole run.
template <class E>
struct Named {
    E value;
    std::wstring_view text;
};

constexpr Named<Architecture> kArchitectures[] = {
    {Architecture::Bits32, L"32"},
    {Architecture::Bits64, L"64"},
};

// One database type with its separate texts. They can differ for the same type: None is "None" as
// a target but "Unknown" on display, and Custom is displayed as "Custom*".
struct RdbmsRow {
    RdbmsType value;
    std::wstring_view target;
    std::wstring_view repository;  // empty: not a repository type
    std::wstring_view display;
};
constexpr RdbmsRow kRdbmsTypes[] = {
    {RdbmsType::None, L"None", L"", L"Unknown"},
    {RdbmsType::Local, L"(local)", L"(local)", L"(local)"},
    {RdbmsType::Other, L"Other", L"", L"Other"},
    {RdbmsType::SqlServer, L"SQL Server", L"SQL Server", L"SQL Server"},
    {RdbmsType::Db2, L"DB2", L"DB2", L"DB2"},
    {RdbmsType::Teradata, L"Teradata", L"Teradata", L"Teradata"},
    {RdbmsType::Oracle, L"Oracle", L"Oracle", L"Oracle"},
    {RdbmsType::Netezza, L"Netezza", L"", L"Netezza"},
    {RdbmsType::Greenplum, L"Greenplum", L"", L"Greenplum"},
    {RdbmsType::Hive, L"Hive", L"", L"Hive"},
    {RdbmsType::Multidimensional, L"Multidimensional", L"", L"Multidimensional"},
    {RdbmsType::ParAccel, L"ParAccel", L"", L"ParAccel"},
    {RdbmsType::Pdw, L"PDW", L"", L"PDW"},
    {RdbmsType::Tabular, L"Tabular", L"", L"Tabular"},
    {RdbmsType::Custom, L"Custom", L"", L"Custom*"},
};

struct ConnectionRow {
    ConnectionType value;
    std::wstring_view text;
    std::wstring_view display;
    // The null character marks None, which has no printable code.
    wchar_t code;
};
// The code of a value is its position in this table.
constexpr ConnectionRow kConnectionTypes[] = {
    {ConnectionType::None, L"None", L"", L'\0'},
    {ConnectionType::Database, L"Database", L"Database", L'D'},
    {ConnectionType::Odbc, L"ODBC", L"ODBC", L'O'},
    {ConnectionType::UnixLinux, L"UNIX/Linux", L"UNIX/Linux", L'U'},
    {ConnectionType::Windows, L"Windows", L"Windows", L'W'},
    {ConnectionType::AnalysisServer2005, L"Microsoft Analysis Server 2005+", L"Microsoft Analysis Server 2005+", L'M'},
    {ConnectionType::AnalysisServer2000, L"Analysis Server 2000", L"Analysis Server 2000", L'A'},
    {ConnectionType::Hadoop, L"Hadoop\u00AE", L"Hadoop\u00AE", L'H'},
    {ConnectionType::ConfigConnection, L"ConfigConnection", ConfiguredSourceConnectionText, L'Z'},
};

struct LoadRow {
    LoadType value;
    // The text that LoadTypeKey gives and TryParseLoadTypeKey accepts; empty for the placeholder
    // row.
    std::string_view key;
    std::wstring_view display;  // empty: no display name
};
// FindLoad indexes this table by value, so a row's position must equal its enumerator. The
// Unused13 row keeps position 13 filled; without it Sqoop (14) would find HostScript's row.
// Display texts repeat ("File load" stands at 7 and 10), so only the key identifies a row.
constexpr LoadRow kLoadTypes[] = {
    {LoadType::External, "External", L"Externally loaded"},
    {LoadType::DbLink, "DbLink", L"Database link load"},
    {LoadType::Odbc, "Odbc", L"ODBC load"},
    {LoadType::NativeOdbc, "NativeOdbc", L"Native ODBC"},
    {LoadType::Ssis, "Ssis", L"Integration Services load"},
    {LoadType::Tpt, "Tpt", L"TPT load"},
    {LoadType::TptScript, "TptScript", L"TPT Script load"},
    {LoadType::WinFile, "WinFile", L"File load"},
    {LoadType::WinFileScript, "WinFileScript", L"Script based load"},
    {LoadType::WinFileXml, "WinFileXml", L"XML file load"},
    {LoadType::UnixFile, "UnixFile", L"File load"},
    {LoadType::UnixFileScript, "UnixFileScript", L"Script based load"},
    {LoadType::NativeSsh, "NativeSsh", L"Native SSH"},
    {LoadType::Unused13, "", L""},
    {LoadType::Sqoop, "Sqoop", L"Apache Sqoop load"},
    {LoadType::HostScript, "HostScript", L"Script based load"},
};

struct ProcedureRow {
    ProcedureType value;
    std::string_view name;
    wchar_t code;
};
// Both the names and the codes are unique here, which lets either be turned back into one type.
constexpr ProcedureRow kProcedureTypes[] = {
    {ProcedureType::Block, "Block", L'B'},         {ProcedureType::TeradataBteq, "Teradata BTEQ", L'T'},
    {ProcedureType::Function, "Function", L'F'},   {ProcedureType::Macro, "Macro", L'M'},
    {ProcedureType::Procedure, "Procedure", L'P'},
};

// Holds a row for each OperationType enumerator; a new one needs a row here, or
// OperationTypeToString throws for it.
constexpr Named<OperationType> kOperationTypes[] = {
    {OperationType::Unknown, L"Unknown"},
    {OperationType::UpdateRoutine, L"UpdateRoutine"},
    {OperationType::CustomRoutine, L"CustomRoutine"},
    {OperationType::CreateDDL, L"CreateDDL"},
    {OperationType::LoadScript, L"LoadScript"},
    {OperationType::ExportScript, L"ExportScript"},
    {OperationType::IndexCreateDDL, L"IndexCreateDDL"},
    {OperationType::IndexDropDDL, L"IndexDropDDL"},
    {OperationType::TableAlterDDL, L"TableAlterDDL"},
    {OperationType::DefaultTableCreateDDLTemplate, L"DefaultTableCreateDDLTemplate"},
    {OperationType::DefaultLoadScriptTemplate, L"DefaultLoadScriptTemplate"},
    {OperationType::DefaultViewCreateDDLTemplate, L"DefaultViewCreateDDLTemplate"},
    {OperationType::DefaultIndexCreateDDLTemplate, L"DefaultIndexCreateDDLTemplate"},
    {OperationType::DefaultIndexDropDDLTemplate, L"DefaultIndexDropDDLTemplate"},
    {OperationType::DefaultTableAlterDDLTemplate, L"DefaultTableAlterDDLTemplate"},
};

// Operation codes valid per category (category 0 only with '0').
constexpr std::wstring_view kOperationCodes[] = {L"0", L"12345789", L"346789"};

// Linear search for the first row with this value; null when there is none, as with an integer
// cast to the enumeration. The caller names the row type, while the table is taken by reference,
// so an array keeps its length and can be iterated. The pointer leads into the constant table and
// needs no release.
template <class Row, class V>
const Row* FindByValue(const auto& table, V value)
{
    for (const Row& row : table)
        if (row.value == value)
            return &row;
    return nullptr;
}

}  // namespace

std::wstring MakeEnvironmentReference(std::wstring_view name)
{
    // Without this an empty name would give the bare marks "VQENV~~" instead of nothing.
    if (name.empty())
        return {};
    std::wstring out;
    // The extra 1 is for the closing tilde, so the appends need no further allocation: "HOME"
    // becomes "VQENV~HOME~", 6 + 4 + 1 characters.
    out.reserve(EnvironmentReferencePrefix.size() + name.size() + 1);
    out.append(EnvironmentReferencePrefix).append(name).append(1, L'~');
    return out;
}

// ---------------------------------------------------------------- Architecture

std::wstring ArchitectureToString(Architecture value)
{
    if (const auto* row = FindByValue<Named<Architecture>>(kArchitectures, value))
        return std::wstring(row->text);
    throw std::out_of_range("Invalid architecture enum");
}

std::string ArchitectureToStringUtf8(Architecture value)
{
    return Utf16ToUtf8(ArchitectureToString(value));
}

// Compares the text exactly, without trimming: "64" gives Bits64, while " 64" and "x64" give
// nothing.
std::optional<Architecture> TryParseArchitecture(std::wstring_view text)
{
    for (const auto& row : kArchitectures)
        if (row.text == text)
            return row.value;
    return std::nullopt;
}

std::optional<Architecture> TryParseArchitecture(std::string_view utf8)
{
    return TryParseArchitecture(Utf8ToUtf16(utf8));
}

Architecture ParseArchitecture(std::wstring_view text)
{
    if (auto value = TryParseArchitecture(text))
        return *value;
    throw std::out_of_range("Invalid architecture string");
}

Architecture ParseArchitecture(std::string_view utf8)
{
    return ParseArchitecture(Utf8ToUtf16(utf8));
}

// The pointer parameter only lets overload resolution pick this validator by type; its value is
// not used.
void validate(boost::any& target, const std::vector<std::string>& tokens, ArchitectureValue*, int)
{
    namespace po = boost::program_options;
    // Throws when the option already has a value, so a repeated option is refused rather than
    // overwritten.
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    std::optional<Architecture> value;
    // A std::range_error from the UTF-8 conversion leaves the value empty, so malformed text is
    // reported as an invalid option value, just like a well-formed "48".
    try {
        value = TryParseArchitecture(std::string_view(token));
    } catch (const std::range_error&) {
    }
    if (!value)
        throw po::invalid_option_value(token);
    // The stored type must be ArchitectureValue, not Architecture, since reading a boost::any back
    // requires the exact type.
    target = boost::any(ArchitectureValue{*value});
}

// ------------------------------------------------------------------- RdbmsType

std::optional<RdbmsType> RepositoryTypeFromInt(int value)
{
    // An integer that names a known type is still rejected when that type cannot be a repository:
    // 2 gives SqlServer, while 6 (Netezza) and -1 (None) give nothing.
    for (const auto& row : kRdbmsTypes)
        if (static_cast<int>(row.value) == value && !row.repository.empty())
            return row.value;
    return std::nullopt;
}

std::wstring RepositoryTypeToString(RdbmsType value)
{
    const auto* row = FindByValue<RdbmsRow>(kRdbmsTypes, value);
    // A value outside the table and a type without a repository text raise the same error.
    if (!row || row->repository.empty())
        throw std::out_of_range("Invalid metadata repository enum");
    return std::wstring(row->repository);
}

std::string RepositoryTypeToStringUtf8(RdbmsType value)
{
    return Utf16ToUtf8(RepositoryTypeToString(value));
}

// None is a listed value and gives the text "None"; the optional is empty only for a value outside
// the table.
std::optional<std::wstring> TargetTypeToString(RdbmsType value)
{
    if (const auto* row = FindByValue<RdbmsRow>(kRdbmsTypes, value))
        return std::wstring(row->target);
    return std::nullopt;
}

std::optional<std::string> TargetTypeToStringUtf8(RdbmsType value)
{
    if (auto text = TargetTypeToString(value))
        return Utf16ToUtf8(*text);
    return std::nullopt;
}

// Matches the target column only, so the display texts "Unknown" and "Custom*" are not recognised,
// while "none" gives RdbmsType::None.
std::optional<RdbmsType> ParseTargetType(std::wstring_view text)
{
    for (const auto& row : kRdbmsTypes)
        if (EqualsIgnoreAsciiCase(row.target, text))
            return row.value;
    return std::nullopt;
}

std::optional<RdbmsType> ParseTargetType(std::string_view utf8)
{
    return ParseTargetType(Utf8ToUtf16(utf8));
}

CString TargetTypeDisplayName(int value)
{
    if (const auto* row = FindByValue<RdbmsRow>(kRdbmsTypes, static_cast<RdbmsType>(value)))
        return CString(row->display);
    // An unlisted number shows the same text as None, so the two cannot be told apart on display.
    return L"Unknown";
}

// -------------------------------------------------------------- ConnectionType

namespace {
const ConnectionRow* FindConnection(int value)
{
    // Checked before indexing, as the integer may come straight from a caller: 0 to 8 are valid,
    // -1 and 9 give null.
    if (value < 0 || value >= static_cast<int>(std::size(kConnectionTypes)))
        return nullptr;
    return &kConnectionTypes[value];
}
}  // namespace

std::optional<std::wstring> ConnectionTypeToString(ConnectionType value)
{
    if (const auto* row = FindConnection(static_cast<int>(value)))
        return std::wstring(row->text);
    return std::nullopt;
}

// The whole text must match apart from ASCII case, so "odbc" is found, but "Hadoop" without its
// registered sign is not.
std::optional<ConnectionType> ParseConnectionType(std::wstring_view text)
{
    for (const auto& row : kConnectionTypes)
        if (EqualsIgnoreAsciiCase(row.text, text))
            return row.value;
    return std::nullopt;
}

std::optional<ConnectionType> ParseConnectionType(std::string_view utf8)
{
    return ParseConnectionType(Utf8ToUtf16(utf8));
}

// Case matters here: L'D' gives Database, L'd' gives nothing. The null character is None's own
// code and so gives None, not an empty optional.
std::optional<ConnectionType> ConnectionTypeFromCode(wchar_t code)
{
    for (const auto& row : kConnectionTypes)
        if (row.code == code)
            return row.value;
    return std::nullopt;
}

// For None the optional is filled and holds the null character; it is empty only for a value
// outside the table.
std::optional<wchar_t> ConnectionTypeCode(ConnectionType value)
{
    if (const auto* row = FindConnection(static_cast<int>(value)))
        return row->code;
    return std::nullopt;
}

CString ConnectionTypeDisplayName(int value)
{
    if (const auto* row = FindConnection(value))
        return CString(row->display);
    return {};
}

CString ConnectionTypeCodeText(int value)
{
    const auto* row = FindConnection(value);
    // None's code is the null character; without this test the result would be a text of length
    // one rather than an empty one.
    if (!row || row->code == L'\0')
        return {};
    return CString(1, row->code);
}

// Looks only at the first character, so "Oxyz" gives 2 just as "O" does. Empty text and unknown
// codes both give 0, the value of None.
int ConnectionTypeFromCodeText(const CString& text)
{
    if (text.empty())
        return 0;
    // Starts at 1 so that None's null code is never matched as a real code.
    for (int value = 1; value < static_cast<int>(std::size(kConnectionTypes)); ++value)
        if (kConnectionTypes[value].code == text[0])
            return value;
    return 0;
}

// Goes through the numeric value: "D" becomes 1 and then "Database". An unknown code becomes 0,
// whose display text is empty.
CString ConnectionTypeDisplayNameFromCode(const CString& text)
{
    return ConnectionTypeDisplayName(ConnectionTypeFromCodeText(text));
}

// -------------------------------------------------------------------- LoadType

namespace {
const LoadRow* FindLoad(int value)
{
    // Keeps the index within 0 to 15; anything else gives null.
    if (value < 0 || value >= static_cast<int>(std::size(kLoadTypes)))
        return nullptr;
    return &kLoadTypes[value];
}
}  // namespace

// Unused13 has a row but no display text, so it gives an empty optional like a value outside the
// table.
std::optional<std::wstring> LoadTypeToString(LoadType value)
{
    const auto* row = FindLoad(static_cast<int>(value));
    if (!row || row->display.empty())
        return std::nullopt;
    return std::wstring(row->display);
}

// Throws only outside the table; for Unused13 it returns an empty key.
std::string LoadTypeKey(LoadType value)
{
    const auto* row = FindLoad(static_cast<int>(value));
    if (!row)
        throw std::runtime_error("invalid enum value");
    return std::string(row->key);
}

std::optional<LoadType> TryParseLoadTypeKey(std::string_view utf8)
{
    const std::wstring text = Utf8ToUtf16(utf8);
    // Empty text is no key, even though the placeholder row has an empty one.
    if (text.empty())
        return std::nullopt;
    // The keys are stored narrow but the comparison takes wide text, so each key is converted as
    // the scan reaches it.
    for (const auto& row : kLoadTypes)
        if (!row.key.empty() && EqualsIgnoreAsciiCase(Utf8ToUtf16(row.key), text))
            return row.value;
    return std::nullopt;
}

CString LoadTypeDisplayName(int value)
{
    const auto* row = FindLoad(value);
    if (!row || row->display.empty())
        return L"Unknown Load Type";
    return CString(row->display);
}

// --------------------------------------------------------------- ProcedureType

namespace {
// Gives a reference into the constant table or throws, so the functions built on it need no check
// of their own.
const ProcedureRow& ProcedureRowOf(ProcedureType value)
{
    if (const auto* row = FindByValue<ProcedureRow>(kProcedureTypes, value))
        return *row;
    throw std::runtime_error("invalid procedure type");
}
}  // namespace

std::string ProcedureTypeToStringUtf8(ProcedureType value)
{
    return std::string(ProcedureRowOf(value).name);
}
std::wstring ProcedureTypeToString(ProcedureType value)
{
    return Utf8ToUtf16(ProcedureRowOf(value).name);
}
wchar_t ProcedureTypeCode(ProcedureType value)
{
    return ProcedureRowOf(value).code;
}

std::optional<ProcedureType> ProcedureTypeFromCode(wchar_t code)
{
    for (const auto& row : kProcedureTypes)
        if (row.code == code)
            return row.value;
    return std::nullopt;
}

std::optional<ProcedureType> ParseProcedureType(std::wstring_view text)
{
    for (const auto& row : kProcedureTypes)
        if (EqualsIgnoreAsciiCase(Utf8ToUtf16(row.name), text))
            return row.value;
    return std::nullopt;
}

std::optional<ProcedureType> ParseProcedureType(std::string_view utf8)
{
    return ParseProcedureType(Utf8ToUtf16(utf8));
}

// Only B and T, judged by the first character, count as not compiled. Empty text and unlisted
// codes such as "X" count as compiled.
bool IsCompiledProcedureTypeCode(const CString& code)
{
    if (code.empty())
        return true;
    return code[0] != ProcedureTypeCode(ProcedureType::Block) &&
           code[0] != ProcedureTypeCode(ProcedureType::TeradataBteq);
}

// --------------------------------------------------------------- OperationType

std::wstring OperationTypeToString(OperationType value)
{
    if (const auto* row = FindByValue<Named<OperationType>>(kOperationTypes, value))
        return std::wstring(row->text);
    throw std::out_of_range("Invalid OperationType enum");
}

std::string OperationTypeToStringUtf8(OperationType value)
{
    return Utf16ToUtf8(OperationTypeToString(value));
}

// The text "Unknown" is a valid name and gives OperationType::Unknown; a text not in the table
// throws instead of falling back to it.
OperationType ParseOperationType(std::wstring_view text)
{
    for (const auto& row : kOperationTypes)
        if (EqualsIgnoreAsciiCase(row.text, text))
            return row.value;
    throw std::out_of_range("Invalid OperationType enum");
}

OperationType ParseOperationType(std::string_view utf8)
{
    return ParseOperationType(Utf8ToUtf16(utf8));
}

// Packs the category into the upper 16 bits and the character into the lower: L'7' (55) with
// category 1 gives 65536 + 55 = 65591, IndexCreateDDL. The pair is checked against kOperationCodes
// before the cast, so only declared enumerators come out; L'6' is valid in category 2 but gives
// Unknown in category 1.
OperationType MakeOperationType(wchar_t code, int category)
{
    if (category < 0 || category >= static_cast<int>(std::size(kOperationCodes)) ||
        kOperationCodes[category].find(code) == std::wstring_view::npos)
        return OperationType::Unknown;
    return static_cast<OperationType>((category << 16) + static_cast<int>(code));
}

// ------------------------------------------- Display texts by database type

namespace {
struct IndexTypeRow {
    int databaseType;
    // Index kinds 1 to 3 at positions 0 to 2; an empty text means the database type has no name
    // for that kind.
    std::wstring_view kinds[3];
};
constexpr IndexTypeRow kIndexTypes[] = {
    {2, {L"Nonclustered Index", L"COVERING", L"COVERING ColumnStore Index"}},
    {3, {L"Regular Index", L"COVERING", L""}},
    {4, {L"Index", L"", L""}},
    {5, {L"B-Tree Index", L"BITMAP", L""}},
    {7, {L"B-Tree Index", L"BITMAP", L""}},
    {10, {L"B-Tree Index", L"BITMAP", L""}},
    {8, {L"Compact", L"", L""}},
    {11, {L"Nonclustered Index", L"", L""}},
};
}  // namespace

// An unlisted database type, a kind outside 1 to 3 and a kind without a name all give empty text.
// Type 3 with kind 2 gives "COVERING"; type 4 with kind 2 gives nothing.
CString IndexTypeDisplayName(int databaseType, int kind)
{
    databaseType = ResolveDatabaseType(databaseType);
    if (kind < 1 || kind > 3)
        return {};
    for (const auto& row : kIndexTypes)
        if (row.databaseType == databaseType)
            return CString(row.kinds[kind - 1]);
    return {};
}

// The case numbers are RdbmsType values; 5, 7 and 10 (Oracle, Greenplum, ParAccel) share one
// label, and types without a case get the general "Storage".
CString StorageAreaLabel(int databaseType)
{
    switch (ResolveDatabaseType(databaseType)) {
        case 2:
            return L"Filegroup";
        case 3:
            return L"Table space";
        case 4:
            return L"Database";
        case 5:
        case 7:
        case 10:
            return L"Tablespace";
        default:
            return L"Storage";
    }
}

// The tests run from the specific to the general. N and E count only for their own database type;
// elsewhere they fall through to the defaults, so "N" on type 11 is decided by the object type and
// "E" on type 6 ends as "Random (Round-Robin)".
CString DistributionDisplayName(int databaseType, int objectTypeKey, const CString& code)
{
    databaseType = ResolveDatabaseType(databaseType);
    constexpr int kNetezza = 6, kPdw = 11;
    if (code == L"N" && databaseType == kNetezza)
        return L"Netezza Designated";
    if (code == L"E" && databaseType == kPdw)
        return L"Round_Robin";
    if (code == L"R")
        return databaseType == kPdw ? L"Replicate" : L"Random (Round-Robin)";
    if (code == L"H")
        return L"Hash";
    if (databaseType == kPdw) {
        // Reached when the code did not settle the answer, an empty code included: object types 5,
        // 9 and 26 to 32 are shown as hashed, others as replicated.
        const bool hashed = objectTypeKey == 5 || objectTypeKey == 9 || (objectTypeKey >= 26 && objectTypeKey <= 32);
        return hashed ? L"Hash" : L"Replicate";
    }
    return L"Random (Round-Robin)";
}

}  // namespace Orvalin
