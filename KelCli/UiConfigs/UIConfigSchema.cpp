/*
 * Holds the rule tables for each level of a UI configuration document and the checker that applies
 * them. A rule gives a JSON type, a member name and the definition it belongs to; the definition
 * appears in messages and is also the key to a second table of optional members. The checker first
 * walks the rules, demanding every named member with its type, and then walks the object's own
 * members to refuse duplicates and names that neither table knows. The tables are constant data
 * exposed as spans, so nothing here keeps state between calls.
 */
#include "KelCli/UiConfigs/UIConfigSchema.h"

#include <cpprest/json.h>

#include <algorithm>
#include <set>

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

namespace {

namespace json = web::json;

// Every rule is a requirement, and the order of rules decides which fault is reported first. The
// validator puts these three ahead of the rules of the document's kind.
constexpr UIConfigSchemaRule ConfigRules[] = {
    {L"string", L"uiConfigName", L"Config"},
    {L"string", L"uiConfigType", L"Config"},
    {L"string", L"uiConfigDescription", L"Config"},
};
// This and the next two tables are appended to ConfigRules, never checked alone. Their definition
// shows in messages, as in "Connection doesn't contain uiConfigFields Field".
constexpr UIConfigSchemaRule ConnectionRules[] = {
    {L"object", L"ConnectionProperties", L"Connection"},
    {L"array", L"uiConfigFields", L"Connection"},
};
constexpr UIConfigSchemaRule LoadTableRules[] = {
    {L"object", L"LoadTableProperties", L"LoadTable"},
    {L"array", L"uiConfigFields", L"LoadTable"},
};
constexpr UIConfigSchemaRule ColumnRules[] = {
    {L"array", L"uiConfigFields", L"Column"},
};
constexpr UIConfigSchemaRule ConnectionPropertiesRules[] = {
    {L"string", L"connectionPropertiesType", L"ConnectionProperties"},
    {L"object", L"orvalinFieldVisibility", L"ConnectionProperties"},
};
// No optional members are registered for this definition, so the object must hold exactly these
// members, each true or false; leaving one out is a fault, not a default.
constexpr UIConfigSchemaRule ConnectionFieldVisibilityRules[] = {
    {L"boolean", L"databaseType", L"orvalinFieldVisibility"},
    {L"boolean", L"databaseID", L"orvalinFieldVisibility"},
    {L"boolean", L"odbcDataSourceName", L"orvalinFieldVisibility"},
    {L"boolean", L"workDirectory", L"orvalinFieldVisibility"},
    {L"boolean", L"extractUserID", L"orvalinFieldVisibility"},
    {L"boolean", L"extractUserPassword", L"orvalinFieldVisibility"},
    {L"boolean", L"administratorUserID", L"orvalinFieldVisibility"},
    {L"boolean", L"administratorUserPassword", L"orvalinFieldVisibility"},
    {L"boolean", L"defaultSchemaForBrowsing", L"orvalinFieldVisibility"},
    {L"boolean", L"windowsHostName", L"orvalinFieldVisibility"},
    {L"boolean", L"dbServerHomeDirectory", L"orvalinFieldVisibility"},
    {L"boolean", L"windowsUser", L"orvalinFieldVisibility"},
    {L"boolean", L"windowsUserPassword", L"orvalinFieldVisibility"},
};
constexpr UIConfigSchemaRule LoadTablePropertiesRules[] = {
    {L"object", L"orvalinFieldVisibility", L"LoadTableProperties"},
};
// The same definition name as the connection's visibility, with other members.
constexpr UIConfigSchemaRule LoadTableFieldVisibilityRules[] = {
    {L"object", L"sourceTab", L"orvalinFieldVisibility"},
};
// As with the connection's visibility, all of these must be given and no others are accepted.
constexpr UIConfigSchemaRule SourceTabRules[] = {
    {L"boolean", L"databaseSourceOptions", L"sourceTab"},
    {L"boolean", L"sourceFileOptions", L"sourceTab"},
    {L"boolean", L"triggerFileOptions", L"sourceTab"},
    {L"boolean", L"loaderOptions", L"sourceTab"},
    {L"boolean", L"sqoopOptions", L"sourceTab"},
    {L"boolean", L"ssisOptions", L"sourceTab"},
    {L"boolean", L"tptOptions", L"sourceTab"},
};
// The only field table that requires setEnvVarForScripts. Adding a rule to a field table makes
// documents without that member fail, so a member that may be absent belongs in the optional lists
// below.
constexpr UIConfigSchemaRule ConnectionFieldRules[] = {
    {L"string", L"name", L"Connection-UiConfigField"},
    {L"string", L"type", L"Connection-UiConfigField"},
    {L"string", L"displayName", L"Connection-UiConfigField"},
    {L"string", L"page", L"Connection-UiConfigField"},
    {L"string", L"group", L"Connection-UiConfigField"},
    {L"boolean", L"required", L"Connection-UiConfigField"},
    {L"boolean", L"masked", L"Connection-UiConfigField"},
    {L"string", L"description", L"Connection-UiConfigField"},
    {L"int", L"order", L"Connection-UiConfigField"},
    {L"boolean", L"setEnvVarForScripts", L"Connection-UiConfigField"},
    {L"boolean", L"documentation", L"Connection-UiConfigField"},
};
// Has neither masked nor setEnvVarForScripts, and its optional list lacks them too, so a load
// table field with either is refused as unrecognized.
constexpr UIConfigSchemaRule LoadTableFieldRules[] = {
    {L"string", L"name", L"Load-UiConfigField"},           {L"string", L"type", L"Load-UiConfigField"},
    {L"string", L"displayName", L"Load-UiConfigField"},    {L"string", L"page", L"Load-UiConfigField"},
    {L"string", L"group", L"Load-UiConfigField"},          {L"boolean", L"required", L"Load-UiConfigField"},
    {L"string", L"description", L"Load-UiConfigField"},    {L"int", L"order", L"Load-UiConfigField"},
    {L"boolean", L"documentation", L"Load-UiConfigField"},
};
constexpr UIConfigSchemaRule ColumnFieldRules[] = {
    {L"string", L"name", L"Column-UiConfigField"},        {L"string", L"type", L"Column-UiConfigField"},
    {L"string", L"displayName", L"Column-UiConfigField"}, {L"string", L"page", L"Column-UiConfigField"},
    {L"string", L"group", L"Column-UiConfigField"},       {L"boolean", L"required", L"Column-UiConfigField"},
    {L"boolean", L"masked", L"Column-UiConfigField"},     {L"string", L"description", L"Column-UiConfigField"},
    {L"int", L"order", L"Column-UiConfigField"},          {L"boolean", L"documentation", L"Column-UiConfigField"},
};
// Covers what every list needs; the length that an editable list must have depends on another
// member's value, so CheckListViewSettings tests it.
constexpr UIConfigSchemaRule ListSettingsRules[] = {
    {L"array", L"list", L"listUIConfigField"},
    {L"boolean", L"editable", L"listUIConfigField"},
};
constexpr UIConfigSchemaRule TextBoxSettingsRules[] = {
    {L"boolean", L"multiLineEdit", L"textBoxUIConfigField"},
    {L"int", L"length", L"textBoxUIConfigField"},
};

// These lists permit a name but say nothing of its type. Whoever adds one must have the value
// tested in the document checks, as is done for encryption.
constexpr std::wstring_view ConnectionFieldOptional[] = {L"encryption", L"checkBoxSettings", L"textBoxSettings",
                                                         L"listViewSettings", L"numericSettings"};
constexpr std::wstring_view LoadTableFieldOptional[] = {L"checkBoxSettings", L"textBoxSettings", L"listViewSettings",
                                                        L"numericSettings"};
// Here setEnvVarForScripts may be absent, unlike in a connection field.
constexpr std::wstring_view ColumnFieldOptional[] = {L"setEnvVarForScripts", L"checkBoxSettings", L"textBoxSettings",
                                                     L"listViewSettings", L"numericSettings"};
constexpr std::wstring_view ListSettingsOptional[] = {L"defaultListItem", L"length"};
constexpr std::wstring_view TextBoxSettingsOptional[] = {L"default"};

// Both members are views of static data; an entry owns nothing.
struct OptionalMembersEntry {
    std::wstring_view definition;
    std::span<const std::wstring_view> members;
};
// The definition must match the third column of the rule tables letter for letter. With a mismatch
// the look-up finds nothing, and permitted members such as textBoxSettings would be refused as
// unrecognized.
constexpr OptionalMembersEntry OptionalMembersTable[] = {
    {L"Connection-UiConfigField", ConnectionFieldOptional}, {L"Load-UiConfigField", LoadTableFieldOptional},
    {L"Column-UiConfigField", ColumnFieldOptional},         {L"listUIConfigField", ListSettingsOptional},
    {L"textBoxUIConfigField", TextBoxSettingsOptional},
};

// Member names arrive from the parser as UTF-8 and may hold anything.
std::wstring MemberName(const utility::string_t& name)
{
    return WideFromExceptionText(utility::conversions::to_utf8string(name).c_str());
}

}  // namespace

namespace UIConfigSchema {

// Views of the tables above, not copies. The tables live as long as the program, so a span may be
// passed and kept by value.
const UIConfigSchemaRules Config = ConfigRules;
const UIConfigSchemaRules Connection = ConnectionRules;
const UIConfigSchemaRules LoadTable = LoadTableRules;
const UIConfigSchemaRules Column = ColumnRules;
const UIConfigSchemaRules ConnectionProperties = ConnectionPropertiesRules;
const UIConfigSchemaRules ConnectionFieldVisibility = ConnectionFieldVisibilityRules;
const UIConfigSchemaRules LoadTableProperties = LoadTablePropertiesRules;
const UIConfigSchemaRules LoadTableFieldVisibility = LoadTableFieldVisibilityRules;
const UIConfigSchemaRules SourceTab = SourceTabRules;
const UIConfigSchemaRules ConnectionField = ConnectionFieldRules;
const UIConfigSchemaRules LoadTableField = LoadTableFieldRules;
const UIConfigSchemaRules ColumnField = ColumnFieldRules;
const UIConfigSchemaRules ListSettings = ListSettingsRules;
const UIConfigSchemaRules TextBoxSettings = TextBoxSettingsRules;

std::span<const std::wstring_view> OptionalMembers(std::wstring_view definition)
{
    for (const OptionalMembersEntry& entry : OptionalMembersTable) {
        if (entry.definition == definition) {
            return entry.members;
        }
    }
    // An unlisted definition, "Config" for one, simply has no optional members, and its object may
    // hold only what the rules name.
    return {};
}

}  // namespace UIConfigSchema

// Goes through UTF-8 because the library's string type differs in width between platforms; member
// names must pass through here before any look-up.
utility::string_t JsonName(std::wstring_view name)
{
    return utility::conversions::to_string_t(Utf16ToUtf8(name));
}

// Tests the kind of value only, never its range or content.
bool HasUIConfigType(const json::value& value, std::wstring_view type)
{
    if (type == L"string") {
        return value.is_string();
    }
    if (type == L"boolean") {
        return value.is_boolean();
    }
    // The parser keeps a number written with a fraction or an exponent as a
    // double, whatever its value.
    if (type == L"int") {
        return value.is_integer();
    }
    if (type == L"object") {
        return value.is_object();
    }
    if (type == L"array") {
        return value.is_array();
    }
    // "any" accepts every value, while a type name not known here accepts none, so a misspelt type
    // in a rule refuses every document that reaches it.
    return type == L"any";
}

// Stops at the first fault, so it returns false with exactly one message added, or true with none.
// After true, callers may read every ruled member without testing for it.
bool UIConfigSchemaChecker::Check(UIConfigSchemaRules rules, const json::value& object,
                                  std::vector<std::wstring>& messages)
{
    for (const UIConfigSchemaRule& rule : rules) {
        const utility::string_t name = JsonName(rule.member);
        // A value that is no object is reported as lacking the first rule's member. The presence
        // test must precede at() below, which throws for a missing member.
        if (!object.is_object() || !object.has_field(name)) {
            messages.push_back(std::wstring(rule.definition) + L" doesn't contain " + std::wstring(rule.member) +
                               L" Field");
            return false;
        }
        if (!HasUIConfigType(object.at(name), rule.type)) {
            messages.push_back(std::wstring(rule.member) + L" should have " + std::wstring(rule.type) + L" Type");
            return false;
        }
    }
    // Reached by a value that is no object only when there are no rules, since any rule would have
    // refused it above; as_object below would throw for it.
    if (!object.is_object()) {
        return true;
    }
    // The first rule's definition speaks for the whole list, so in a merged list the leading rules
    // decide which optional members apply. The empty case is split off because front() needs at
    // least one rule.
    const std::span<const std::wstring_view> optional = rules.empty()
                                                            ? std::span<const std::wstring_view>()
                                                            : UIConfigSchema::OptionalMembers(rules.front().definition);
    std::set<utility::string_t> seen;
    for (const auto& [key, value] : object.as_object()) {
        const std::wstring member = MemberName(key);
        // Compares the key as the parser gave it; the converted name serves the message and the
        // comparison with the tables.
        if (!seen.insert(key).second) {
            messages.push_back(L"Duplicate definition of " + member + L" Field");
            return false;
        }
        const auto named = [&](std::wstring_view name) { return name == member; };
        // Names must match exactly, letter case included: in a connection field "encryption" is
        // accepted, while "Encryption" gives "Unrecognized field Encryption".
        if (std::none_of(rules.begin(), rules.end(),
                         [&](const UIConfigSchemaRule& rule) { return named(rule.member); }) &&
            std::none_of(optional.begin(), optional.end(), named)) {
            messages.push_back(L"Unrecognized field " + member);
            return false;
        }
    }
    return true;
}

}  // namespace Orvalin::KelCli
