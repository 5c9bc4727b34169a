/*
 * Answers which template types may serve an operation on a database type, and converts template
 * types to procedure types and script languages. The rules are rows of constant tables:
 * GetValidTemplateTypes joins the rows that match and puts the caller's user-defined types in the
 * place of 'x'. ParseStoredTemplateType is the way in for a stored header and separates legacy
 * letters from current codes. The tables and static sets are built at first use and only read
 * after that, so they can be shared between threads.
 */
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "CommonLib/ObjectTypes.h"

namespace Orvalin {
namespace {

using namespace TemplateTypeCode;

// One row per operation and database type: the template types that serve
// it. -1 stands for every database type; 'x' for every user-defined script
// type given by the caller.
struct ValidRow {
    // OperationType::Unknown has a row of its own, yet as an argument of GetValidTemplateTypes it
    // also matches the rows of the other operations.
    OperationType operation;
    int databaseType;
    std::wstring_view codes;
};

// The vector is built by the first call and then shared; C++ makes that initialisation of a local
// static happen once even when threads race for it.
const std::vector<ValidRow>& ValidTemplateTypeTable()
{
    static const std::vector<ValidRow> table = [] {
        // Rows add up and do not replace each other. An update on type 13 meets both the -1 row
        // "1" and the row "81", and the result set keeps one '1', which leaves '1' and '8'.
        std::vector<ValidRow> rows = {
            {OperationType::Unknown, -1, L"7"},        {OperationType::CreateDDL, -1, L"6"},
            {OperationType::IndexCreateDDL, -1, L"6"}, {OperationType::IndexDropDDL, -1, L"6"},
            {OperationType::LoadScript, -1, L"3125x"}, {OperationType::ExportScript, -1, L"3125x"},
            {OperationType::UpdateRoutine, -1, L"1"},  {OperationType::UpdateRoutine, 13, L"81"},
            {OperationType::UpdateRoutine, 8, L"8"},   {OperationType::CustomRoutine, -1, L"1"},
            {OperationType::CustomRoutine, 13, L"81"}, {OperationType::CustomRoutine, 8, L"8"},
            {OperationType::TableAlterDDL, 13, L"a"},
        };
        for (int databaseType : {11, 5, 4, 2})
            rows.push_back({OperationType::UpdateRoutine, databaseType, L"89"});
        // This list also has 3, 7 and 6, which the update list above lacks. On type 3 a custom
        // operation therefore gets '1', '8' and '9', while an update gets '1' alone.
        for (int databaseType : {11, 3, 7, 6, 5, 4, 2})
            rows.push_back({OperationType::CustomRoutine, databaseType, L"89"});
        return rows;
    }();
    return table;
}

struct TypeProcedure {
    wchar_t code;
    ProcedureType procedureType;
};
constexpr TypeProcedure kProcedureTypeOfTemplateType[] = {
    {Procedure, ProcedureType::Procedure},
    {Function, ProcedureType::Function},
    {Block, ProcedureType::Block},
};

struct TypeLanguage {
    wchar_t code;
    const wchar_t* language;
};
constexpr TypeLanguage kScriptLanguageOfTemplateType[] = {
    {WindowsScript, L"W"},
    {UnixScript, L"U"},
    {OlapScript, L"O"},
    {PowerShellScript, L"P"},
};

struct NamedOperation {
    OperationType operation;
    std::wstring_view name;
};
constexpr NamedOperation kOperationTypeNames[] = {
    {OperationType::Unknown, L"Unknown"},
    {OperationType::UpdateRoutine, L"Update Procedure"},
    {OperationType::CustomRoutine, L"Custom Procedure"},
    {OperationType::CreateDDL, L"Create DDL"},
    {OperationType::LoadScript, L"Load Script"},
    {OperationType::ExportScript, L"Export Script"},
    {OperationType::IndexCreateDDL, L"Index Create DDL"},
    {OperationType::IndexDropDDL, L"Index Drop DDL"},
    {OperationType::TableAlterDDL, L"Table Alter DDL"},
    {OperationType::DefaultTableCreateDDLTemplate, L"Default Table Create DDL Template"},
    {OperationType::DefaultLoadScriptTemplate, L"Default Load Script Template"},
    {OperationType::DefaultViewCreateDDLTemplate, L"Default View Create DDL Template"},
    {OperationType::DefaultIndexCreateDDLTemplate, L"Default Index Create DDL Template"},
    {OperationType::DefaultIndexDropDDLTemplate, L"Default Index Drop DDL Template"},
    {OperationType::DefaultTableAlterDDLTemplate, L"Default Table Alter DDL Template"},
};

bool IsRoutineOperation(OperationType operation)
{
    // These are the two operations for which routineKind 1 changes the answer.
    return operation == OperationType::UpdateRoutine || operation == OperationType::CustomRoutine;
}

}  // namespace

const std::map<std::wstring, int>& CVqlTemplateCom_Helpers::TabularVersionNumbers()
{
    static const std::map<std::wstring, int> numbers = {
        {L"2012", 11}, {L"2014", 12}, {L"2016", 13}, {L"2017", 14}, {L"2019", 15},
    };
    return numbers;
}

std::optional<std::wstring_view> CVqlTemplateCom_Helpers::GetOperationTypeName(OperationType operation)
{
    for (const NamedOperation& row : kOperationTypeNames)
        if (row.operation == operation)
            return row.name;
    return std::nullopt;
}

const std::set<TemplateType>& CVqlTemplateCom_Helpers::StandardTemplateTypes()
{
    static const std::set<TemplateType> types = [] {
        std::set<TemplateType> standard;
        // The order of the characters is of no account, since the set sorts by code. 'x' is left
        // out because a user-defined type needs a key.
        for (wchar_t code : std::wstring_view(L"0694831257a"))
            standard.insert(TemplateType(code));
        return standard;
    }();
    return types;
}

std::set<TemplateType> CVqlTemplateCom_Helpers::GetAllTemplateTypes(
    const std::shared_ptr<Dao::IRowSet<Dao::ScriptLanguageTableRow>>& scriptLanguages)
{
    // A copy, so that the rows added below never reach the shared static set.
    std::set<TemplateType> types = StandardTemplateTypes();
    try {
        for (; !scriptLanguages->AtEnd(); scriptLanguages->MoveNext()) {
            const auto& row = scriptLanguages->Current();
            // Types compare by code and key without the name, so when two rows have the same key
            // the set keeps the name that came first.
            types.insert(TemplateType::UserDefined(row.sl_key.Value(), Rdbms::ToWString(row.sl_name)));
        }
    } catch (const std::runtime_error&) {
        // A language list that cannot be read to its end still offers what
        // was read; the standard types never depend on it.
    }
    return types;
}

OperationType CVqlTemplateCom_Helpers::MakeOperationType(wchar_t indicator, int category)
{
    return Orvalin::MakeOperationType(indicator, category);
}

int CVqlTemplateCom_Helpers::GetOperationCategory(int objectTypeKey)
{
    return ObjectTypeStorageClass(objectTypeKey);
}

std::optional<ProcedureType> CVqlTemplateCom_Helpers::GetProcedureTypeOfTemplateType(const TemplateType& type)
{
    // Only a type without a key can stand for a procedure type; the codes in the table are all
    // standard ones.
    if (type.GetScriptLanguageKey())
        return std::nullopt;
    for (const auto& row : kProcedureTypeOfTemplateType)
        if (row.code == type.Code())
            return row.procedureType;
    return std::nullopt;
}

ScriptLanguage CVqlTemplateCom_Helpers::GetScriptLanguageOfTemplateType(const TemplateType& type)
{
    if (type.IsUserDefined()) {
        const auto key = type.GetScriptLanguageKey();
        // TemplateType(L'x') builds such a value, because that constructor sets no key. Without
        // the key the language could not be told from another user-defined one.
        if (!key)
            throw std::logic_error("A user-defined script template type has no script language key");
        return ScriptLanguage::UserDefined(*key, type.Name());
    }
    if (!type.GetScriptLanguageKey())
        for (const auto& row : kScriptLanguageOfTemplateType)
            if (row.code == type.Code())
                return ScriptLanguage(row.language);
    // Reached by "None", the DDL, utility and alter types and the procedure types, none of which
    // is a script.
    return ScriptLanguage();
}

std::pair<TemplateType, std::optional<wchar_t>> CVqlTemplateCom_Helpers::ParseStoredTemplateType(
    wchar_t stored, std::int32_t scriptLanguageKey, bool keyIsNull, std::wstring name)
{
    // Legacy letters are tested first and cannot hide a current code: they are capitals, while
    // current codes are digits, 'a' and 'x'. The caller gets the letter back beside "None".
    if (LegacyTemplateTypeName(stored))
        return {TemplateType(), stored};
    TemplateType type = TemplateType::FromStoredColumns(stored, scriptLanguageKey, keyIsNull, std::move(name));
    // An unknown character such as 'q' turns into "None" here. An 'x' passes, since
    // FromStoredColumns has given it a key even for NULL.
    if (!type.IsValid())
        type = TemplateType();
    return {type, std::nullopt};
}

std::set<TemplateType> CVqlTemplateCom_Helpers::GetUserDefinedTemplateTypes(const std::set<TemplateType>& types)
{
    std::set<TemplateType> userDefined;
    for (const auto& type : types)
        if (type.IsUserDefined())
            userDefined.insert(type);
    return userDefined;
}

bool CVqlTemplateCom_Helpers::IsVqDbType(int databaseType)
{
    return databaseType >= -1 && databaseType <= 13;
}

std::set<TemplateType> CVqlTemplateCom_Helpers::GetValidTemplateTypes(int databaseType, OperationType operation,
                                                                      const std::set<TemplateType>& userTypes,
                                                                      int routineKind, int platformFilter)
{
    // Standard types in the caller's set are dropped here, so they cannot slip into the result
    // where a row says 'x'.
    const std::set<TemplateType> userDefined = GetUserDefinedTemplateTypes(userTypes);
    std::set<TemplateType> valid;
    // For a script of a routine the database type plays no part and the table is not read. Other
    // operations go to the table even with routineKind 1.
    if (IsRoutineOperation(operation) && routineKind == 1) {
        if (platformFilter != 1)
            valid.insert(TemplateType(PowerShellScript));
        if (platformFilter != 2)
            valid.insert(TemplateType(UnixScript));
        // Filter 1 knows a PowerShell language by its name, with case respected: "PowerShell 7" is
        // left out and "Perl" stays.
        for (const auto& type : userDefined)
            if (platformFilter != 1 || type.Name().find(L"PowerShell") == std::wstring::npos)
                valid.insert(type);
        return valid;
    }
    for (const auto& row : ValidTemplateTypeTable()) {
        // Unknown acts as a wildcard for the operation, but the database type below must still
        // match. On type 2 it collects the codes 1 to 3 and 5 to 9 and the user-defined types,
        // without the 'a' that belongs to type 13.
        if (row.operation != operation && operation != OperationType::Unknown)
            continue;
        // A type with no row of its own, 12 for example, is served by the -1 rows alone.
        if (row.databaseType != databaseType && row.databaseType != -1)
            continue;
        for (wchar_t code : row.codes) {
            if (code == UserDefinedScript)
                valid.insert(userDefined.begin(), userDefined.end());
            else
                valid.insert(TemplateType(code));
        }
    }
    return valid;
}

}  // namespace Orvalin
