#include "KelCli/ExtendedProperties/ExtPropDefinitionRecord.h"
#include "CommonLib/TextHelpers.h"

#include <cpprest/json.h>

#include <stdexcept>

#include "CommonLib/Enumerations.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/Files/JsonFile.h"

namespace Orvalin::KelCli {

namespace {

// The variable name's column; display names and renames are held to it too.
constexpr std::size_t NameLimit = Dao::ExtPropDefTableRow::Width::epd_variable_name;
constexpr std::size_t DescriptionLimit = Dao::ExtPropDefTableRow::Width::epd_desc;
constexpr std::int32_t ConnectionObjectTypeKey = 11;

[[noreturn]] void FailDefinition(const std::wstring& text)
{
    throw std::runtime_error(Utf16ToUtf8(text));
}

bool IsAsciiLetterOrDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsDefinableObjectType(std::int32_t key)
{
    return key >= 1 && key <= 33 && key != ConnectionObjectTypeKey;
}

bool IsDefinableDatabaseType(std::int32_t type)
{
    return type >= 1 && type <= 13 && type != static_cast<std::int32_t>(RdbmsType::ParAccel);
}

bool IsFileSystemConnectionType(std::int32_t type)
{
    return type == static_cast<std::int32_t>(ConnectionType::UnixLinux) ||
           type == static_cast<std::int32_t>(ConnectionType::Windows) ||
           type == static_cast<std::int32_t>(ConnectionType::Hadoop);
}

void RequireName(const std::wstring& label, std::wstring_view text, std::wstring_view extra, bool emptyAllowed)
{
    const NameCheckResult result = CheckDefinitionName(text, extra, emptyAllowed);
    if (!result.valid) {
        throw std::runtime_error(Utf16ToUtf8(label) + result.reason);
    }
}

ExtPropScopeString ConnectionScope(wchar_t code)
{
    const std::optional<ConnectionType> type = ConnectionTypeFromCode(code);
    if (!type) {
        throw std::runtime_error("Invalid connection type");
    }
    return {{ExtPropScopeKind::ConnectionTypeScope, static_cast<std::int32_t>(*type)},
            ConnectionTypeToString(*type).value_or(L"")};
}

ExtPropScopeString DatabaseScope(std::int32_t type)
{
    if (type < 0 || type > 13) {
        throw std::runtime_error("Invalid rdbms type");
    }
    return {{ExtPropScopeKind::DatabaseTypeScope, type},
            TargetTypeToString(static_cast<RdbmsType>(type)).value_or(L"")};
}

ExtPropScopeString ObjectScope(std::int32_t key)
{
    return {{ExtPropScopeKind::ObjectTypeScope, key}, ObjectTypeDisplayName(key)};
}

}  // namespace

ExtPropScope ToExtPropScope(const Dao::ExtPropScopeTableRow& row)
{
    ExtPropScope scope;
    scope.id = row.eps_id.Value();
    const std::wstring code = Rdbms::ToWString(row.eps_con_type);
    scope.connectionTypeCode = code.empty() ? 0 : code.front();
    scope.objectType = row.eps_obj_type.IsNull() ? -1 : row.eps_obj_type.Value();
    scope.databaseType = row.eps_db_type.IsNull() ? -1 : row.eps_db_type.Value();
    return scope;
}

NameCheckResult CheckDefinitionName(std::wstring_view text, std::wstring_view extraCharacters, bool emptyAllowed)
{
    if (text.empty() && !emptyAllowed) {
        return {false, " must not be empty"};
    }
    if (Utf16Length(text) > NameLimit) {
        return {false, " is too long"};
    }
    for (const wchar_t c : text) {
        if (!IsAsciiLetterOrDigit(c) && extraCharacters.find(c) == std::wstring_view::npos) {
            return {false, " contains invalid characters"};
        }
    }
    return {};
}

void ExtPropDefinitionRecord::Validate()
{
    if (!variableRename.empty()) {
        RequireName(L"Variable Rename", variableRename, L"_", true);
    }
    RequireName(L"Variable Name", variableName, L"_", false);
    RequireName(L"Display Name", displayName, L"_ ", false);
    if (Utf16Length(description) > DescriptionLimit) {
        FailDefinition(L"Description is too long");
    }
    // As the repository's RDBMS takes them (an Oracle repository's bytes),
    // before anything of the file is written.
    Dao::RequireFitsColumn(L"vq_ext_prop_def", L"epd_variable_name",
                           variableRename.empty() ? variableName : variableRename);
    Dao::RequireFitsColumn(L"vq_ext_prop_def", L"epd_display_name", displayName);
    Dao::RequireFitsColumn(L"vq_ext_prop_def", L"epd_desc", description);
    ParseScopeStrings(scopes);
    CheckScopeStrings(scopes);
}

ExtPropDefinitionRecord ParseExtPropDefinition(const JsonPlace& definition)
{
    ExtPropDefinitionRecord record;
    record.key = definition.Member("Key").Int32();
    record.displayName = definition.Member("Display Name").Text();
    record.variableName = definition.Member("Variable Name").Text();
    record.variableRename = definition.Member("Variable Rename").Text();
    record.description = definition.Member("Description").Text();
    record.masked = definition.Member("Is Masked").Boolean();
    record.order = definition.Member("Order").Int32();
    for (const JsonPlace& scope : definition.Member("Scopes").Elements("scope")) {
        record.scopes.push_back({{}, scope.Text()});
    }
    return record;
}

ExtPropDefinitionRecord ToExtPropDefinitionRecord(const Dao::ExtPropDefTableRow& row)
{
    ExtPropDefinitionRecord record;
    record.key = row.epd_key.Value();
    record.displayName = Rdbms::ToWString(row.epd_display_name);
    record.variableName = Rdbms::ToWString(row.epd_variable_name);
    record.description = Rdbms::ToWString(row.epd_desc);
    const std::wstring mask = Rdbms::ToWString(row.epd_mask);
    record.masked = mask == L"Y" || mask == L"y";
    record.order = row.epd_order.Value();
    return record;
}

void ParseScopeStrings(std::vector<ExtPropScopeString>& scopes)
{
    for (ExtPropScopeString& scope : scopes) {
        if (const std::optional<int> key = ObjectTypeFromDisplayName(scope.text)) {
            scope.id = {ExtPropScopeKind::ObjectTypeScope, *key};
        } else if (const std::optional<RdbmsType> type = ParseTargetType(std::wstring_view(scope.text));
                   type && *type != RdbmsType::None) {
            scope.id = {ExtPropScopeKind::DatabaseTypeScope, static_cast<std::int32_t>(*type)};
        } else if (const std::optional<ConnectionType> connection = ParseConnectionType(std::wstring_view(scope.text));
                   connection && *connection != ConnectionType::None) {
            scope.id = {ExtPropScopeKind::ConnectionTypeScope, static_cast<std::int32_t>(*connection)};
        } else {
            FailDefinition(L"Unrecognised scope string " + InDoubleQuotes(scope.text));
        }
    }
}

void CheckScopeStrings(const std::vector<ExtPropScopeString>& scopes)
{
    for (const ExtPropScopeString& scope : scopes) {
        if (!scope.id.kind || !scope.id.value) {
            FailDefinition(L"Unrecognised scope string " + InDoubleQuotes(scope.text));
        }
        const std::int32_t value = *scope.id.value;
        switch (*scope.id.kind) {
            case ExtPropScopeKind::ObjectTypeScope:
                if (!IsDefinableObjectType(value)) {
                    FailDefinition(L"The object type " + InDoubleQuotes(scope.text) + L" is invalid");
                }
                break;
            case ExtPropScopeKind::DatabaseTypeScope:
                if (!IsDefinableDatabaseType(value)) {
                    FailDefinition(L"The database type " + InDoubleQuotes(scope.text) + L" is invalid");
                }
                break;
            case ExtPropScopeKind::ConnectionTypeScope:
                if (!IsFileSystemConnectionType(value)) {
                    FailDefinition(L"The file system type " + InDoubleQuotes(scope.text) + L" is invalid");
                }
                break;
        }
    }
}

std::int32_t FindScopeId(const std::vector<ExtPropScope>& rows, const ExtPropScopeString& scope)
{
    if (!scope.id.kind) {
        FailDefinition(L"Unrecognised scope string " + InDoubleQuotes(scope.text));
    }
    if (!scope.id.value) {
        FailDefinition(L"Unable to retrieve a key for the scope string " + InDoubleQuotes(scope.text));
    }
    const std::int32_t value = *scope.id.value;
    for (const ExtPropScope& row : rows) {
        bool matches = false;
        switch (*scope.id.kind) {
            case ExtPropScopeKind::ConnectionTypeScope: {
                const std::int32_t wanted = value >= 0 && value <= 8 ? value : 0;
                const std::optional<ConnectionType> type =
                    row.connectionTypeCode != 0 ? ConnectionTypeFromCode(row.connectionTypeCode) : std::nullopt;
                matches = type && static_cast<std::int32_t>(*type) == wanted;
                break;
            }
            case ExtPropScopeKind::DatabaseTypeScope:
                matches = row.databaseType != -1 && row.databaseType == value;
                break;
            case ExtPropScopeKind::ObjectTypeScope:
                matches = row.objectType != -1 && row.objectType == value;
                break;
        }
        if (matches) {
            return row.id;
        }
    }
    FailDefinition(L"Unable to retrieve a scope ID for the string " + InDoubleQuotes(scope.text));
}

ExtPropScopeString ToScopeString(const ExtPropScope& row)
{
    if (row.connectionTypeCode != 0) {
        return ConnectionScope(row.connectionTypeCode);
    }
    if (row.databaseType == -1) {
        if (row.objectType >= 1 && row.objectType <= 33) {
            return ObjectScope(row.objectType);
        }
        return {};
    }
    return DatabaseScope(row.databaseType);
}

std::vector<ExtPropScopeString> SelectListableScopes(const std::vector<ExtPropScope>& rows,
                                                     CancellationCheck& cancellation)
{
    std::vector<ExtPropScopeString> scopes;
    for (const ExtPropScope& row : rows) {
        cancellation.Check();
        const std::optional<ConnectionType> connection =
            row.connectionTypeCode != 0 ? ConnectionTypeFromCode(row.connectionTypeCode) : std::nullopt;
        if (IsDefinableObjectType(row.objectType) || IsDefinableDatabaseType(row.databaseType) ||
            (connection && IsFileSystemConnectionType(static_cast<std::int32_t>(*connection)))) {
            scopes.push_back(ToScopeString(row));
        }
    }
    return scopes;
}

std::optional<ExtPropScopeString> LinkedScopeString(const ExtPropScope& row)
{
    if (row.connectionTypeCode != 0) {
        return ConnectionScope(row.connectionTypeCode);
    }
    if (row.databaseType == -1) {
        if (row.objectType == -1) {
            return std::nullopt;
        }
        if (row.objectType < 0 || row.objectType > 33) {
            throw std::runtime_error("Invalid object type");
        }
        return ObjectScope(row.objectType);
    }
    return DatabaseScope(row.databaseType);
}

}  // namespace Orvalin::KelCli
