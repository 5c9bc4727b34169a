/*
 * Turns UI configuration texts into checked, split or rebuilt JSON documents. Validation first
 * reads the type, then picks the rule table for that kind, and from there works down through the
 * properties object to the fields and each field's settings. UIConfigSchemaChecker proves the
 * required members and their types at each level, and the functions here add what the tables
 * cannot express, such as permitted words and unique names. Faults gather in one shared message
 * list, which also tells the field walk when to stop. Splitting relies on a document that has
 * passed validation; building reverses it from a stored row.
 */
#include "KelCli/UiConfigs/UIConfigDocument.h"

#include <cpprest/json.h>

#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/UiConfigs/UIConfigSchema.h"

namespace Orvalin::KelCli {

namespace {

namespace json = web::json;

using Messages = std::vector<std::wstring>;

enum class ConfigKind { Connection, LoadTable, Column };

// The JSON library's string type is wide on Windows and narrow UTF-8 elsewhere, so both
// conversions go by way of UTF-8 to work with either.
std::wstring FromJson(const utility::string_t& text)
{
    return Utf8ToUtf16(utility::conversions::to_utf8string(text));
}

utility::string_t ToJson(const std::wstring& text)
{
    return utility::conversions::to_string_t(Utf16ToUtf8(text));
}

json::value Parse(const std::wstring& text)
{
    // This overload reports a syntax error through its second argument instead of throwing, so
    // callers judge the outcome by the value they get back.
    std::error_code error;
    return json::value::parse(ToJson(text), error);
}

json::value Parse(const std::string& utf8Text)
{
    std::error_code error;
    return json::value::parse(utf8Text, error);
}

// Throws when the object lacks the member, so callers first prove its presence with Has or a
// passed schema check. The reference points into the object and lasts no longer than it does.
const json::value& Member(const json::value& object, std::wstring_view name)
{
    return object.at(JsonName(name));
}

// A member whose value is JSON null counts as present: "encryption": null is therefore refused for
// its type and not treated as left out.
bool Has(const json::value& object, std::wstring_view name)
{
    return object.has_field(JsonName(name));
}

// Ignores ASCII case in both texts, so "Source" and "SOURCE" both match "source". The value must
// already be known to be a string, because as_string throws for any other kind.
bool LowerCaseIs(const json::value& text, std::string_view word)
{
    return EqualsIgnoreAsciiCase(utility::conversions::to_utf8string(text.as_string()), word);
}

// Needs the top-level check to have passed, which proved that the properties object is there.
// Every step depends on the one before it, hence the return at the first fault.
void CheckConnectionProperties(const json::value& document, Messages& messages)
{
    const json::value& properties = Member(document, L"ConnectionProperties");
    if (!UIConfigSchemaChecker::Check(UIConfigSchema::ConnectionProperties, properties, messages)) {
        return;
    }
    if (!LowerCaseIs(Member(properties, L"connectionPropertiesType"), "source")) {
        messages.push_back(L"conenctionPropertiesType should be \"Source\"");
        return;
    }
    UIConfigSchemaChecker::Check(UIConfigSchema::ConnectionFieldVisibility,
                                 Member(properties, L"orvalinFieldVisibility"), messages);
}

void CheckLoadTableProperties(const json::value& document, Messages& messages)
{
    const json::value& properties = Member(document, L"LoadTableProperties");
    if (!UIConfigSchemaChecker::Check(UIConfigSchema::LoadTableProperties, properties, messages)) {
        return;
    }
    // Read without a Has test because the check just passed proves that the member exists and is
    // an object. The same holds for sourceTab below.
    const json::value& visibility = Member(properties, L"orvalinFieldVisibility");
    if (!UIConfigSchemaChecker::Check(UIConfigSchema::LoadTableFieldVisibility, visibility, messages)) {
        return;
    }
    UIConfigSchemaChecker::Check(UIConfigSchema::SourceTab, Member(visibility, L"sourceTab"), messages);
}

// Explicit ranges keep the answer independent of the locale. The bytes of a multi-byte UTF-8
// character fall outside all three, whether char is signed or not, so a name with an accented
// letter is refused.
bool IsAsciiLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Adds at most one message, and examines only what fields of every type share. The settings object
// that belongs to the field's type is left to CheckUIConfigFields.
void CheckUIConfigField(const json::value& field, ConfigKind kind, Messages& messages)
{
    const UIConfigSchemaRules rules = kind == ConfigKind::Connection  ? UIConfigSchema::ConnectionField
                                      : kind == ConfigKind::LoadTable ? UIConfigSchema::LoadTableField
                                                                      : UIConfigSchema::ColumnField;
    if (!UIConfigSchemaChecker::Check(rules, field, messages)) {
        return;
    }
    // Matters for column fields, where the member is optional and the schema check looks only at
    // the names of optional members. For a connection field the rule table has already required a
    // boolean, and a load table field with this member was refused as unrecognized.
    if (Has(field, L"setEnvVarForScripts") && !Member(field, L"setEnvVarForScripts").is_boolean()) {
        messages.push_back(L"setEnvVarForScripts should have a boolean value.");
        return;
    }
    // Only the connection's table lists this member as optional, so with the other two kinds it
    // never gets this far.
    if (Has(field, L"encryption")) {
        const json::value& encryption = Member(field, L"encryption");
        if (!encryption.is_string()) {
            messages.push_back(L"encryption should be a string");
            return;
        }
        if (!LowerCaseIs(encryption, "none") && !LowerCaseIs(encryption, "orvalin") &&
            !LowerCaseIs(encryption, "external")) {
            messages.push_back(L"encryption should be none|orvalin|external");
            return;
        }
    }
    // Walks the UTF-8 bytes and stops at the first bad one: "Load Date" fails at the space and
    // "load_date" at the underscore, each with a single message.
    for (const char c : utility::conversions::to_utf8string(Member(field, L"name").as_string())) {
        if (!IsAsciiLetterOrDigit(c)) {
            messages.push_back(L"name should not contain spaces or special characters");
            return;
        }
    }
}

// The field's settings object of its type; none, with the one message, when
// it is missing or no object.
const json::value* SettingsOf(const json::value& field, const std::wstring& member, const std::wstring& kind,
                              Messages& messages)
{
    if (!Has(field, member)) {
        messages.push_back(member + L" missing from " + kind + L" uiConfig Item");
        return nullptr;
    }
    const json::value& settings = Member(field, member);
    if (!settings.is_object()) {
        messages.push_back(member + L" should be a json object");
        return nullptr;
    }
    // Points into the field, so it must not be kept beyond the document's life.
    return &settings;
}

// Each settings check adds at most one message.
void CheckListViewSettings(const json::value& field, Messages& messages)
{
    const json::value* settings = SettingsOf(field, L"listViewSettings", L"list", messages);
    // Besides refusing unknown members, this proves that list is an array and editable a boolean,
    // so as_array and as_bool below cannot throw.
    if (!settings || !UIConfigSchemaChecker::Check(UIConfigSchema::ListSettings, *settings, messages)) {
        return;
    }
    for (const json::value& item : Member(*settings, L"list").as_array()) {
        if (!item.is_string()) {
            messages.push_back(L"listViewSettings list doesn't contain valid items. It can contain only strings.");
            return;
        }
    }
    // Optional members carry no type in the schema, so the type has to be tested here.
    if (Has(*settings, L"defaultListItem") && !HasUIConfigType(Member(*settings, L"defaultListItem"), L"int")) {
        messages.push_back(L"listViewSettings default item should be an integer (position)");
        return;
    }
    // A length is demanded only of a list the user may edit; a fixed list may leave it out.
    if (Member(*settings, L"editable").as_bool()) {
        if (!Has(*settings, L"length")) {
            messages.push_back(L"length should be provided for editable list item");
        } else if (!HasUIConfigType(Member(*settings, L"length"), L"int")) {
            messages.push_back(L"length should be integer for editable list item");
        }
    }
}

// The text box's settings are missing "from list", as the list's are.
void CheckTextBoxSettings(const json::value& field, Messages& messages)
{
    const json::value* settings = SettingsOf(field, L"textBoxSettings", L"list", messages);
    if (!settings || !UIConfigSchemaChecker::Check(UIConfigSchema::TextBoxSettings, *settings, messages)) {
        return;
    }
    if (Has(*settings, L"default") && !Member(*settings, L"default").is_string()) {
        messages.push_back(L"Default Value for textbox should be string");
    }
}

// Numeric and check box settings: only their default value is examined.
void CheckDefaultValueSettings(const json::value& field, const std::wstring& member, const std::wstring& kind,
                               const wchar_t* type, const std::wstring& expected, Messages& messages)
{
    const json::value* settings = SettingsOf(field, member, kind, messages);
    // The integer test goes by how the number is written: a numeric defaultValue of 5 passes,
    // while 5.0 is held as a double and draws the message.
    if (settings && Has(*settings, L"defaultValue") && !HasUIConfigType(Member(*settings, L"defaultValue"), type)) {
        messages.push_back(member + L" defaultValue should be " + expected);
    }
}

// Can add one message to a list that already holds one, but never more, so a validated document
// yields at most two. For example, a fault in the connection's properties is followed by the first
// field's own fault, and then the walk ends.
void CheckUIConfigFields(const json::value& document, ConfigKind kind, Messages& messages)
{
    // Names are compared exactly, so "Host" and "host" count as two different fields.
    std::set<utility::string_t> seenNames;
    for (const json::value& field : Member(document, L"uiConfigFields").as_array()) {
        if (!field.is_object()) {
            messages.push_back(L"uiConfigFields contains invalid data. All elements should be json objects");
            return;
        }
        CheckUIConfigField(field, kind, messages);
        // A fault anywhere before, the properties' and an earlier field's
        // settings included, ends the walk once this field has been looked at.
        if (!messages.empty()) {
            return;
        }
        const utility::string_t& name = Member(field, L"name").as_string();
        if (!seenNames.insert(name).second) {
            messages.push_back(L"UI Config Field 'name' already in use");
            return;
        }
        const json::value& type = Member(field, L"type");
        // The type, in any letter case, decides which settings object must be present. Settings
        // for another type are permitted by the optional lists and are not examined: a textbox
        // field may also carry numericSettings.
        if (LowerCaseIs(type, "listview")) {
            CheckListViewSettings(field, messages);
        } else if (LowerCaseIs(type, "textbox")) {
            CheckTextBoxSettings(field, messages);
        } else if (LowerCaseIs(type, "numeric")) {
            CheckDefaultValueSettings(field, L"numericSettings", L"numeric", L"int", L"a number", messages);
        } else if (LowerCaseIs(type, "checkbox")) {
            CheckDefaultValueSettings(field, L"checkBoxSettings", L"checkbox", L"boolean", L"a boolean", messages);
        } else {
            messages.push_back(L"Invalid Field type for " + FromJson(name) +
                               L". Valid types are listview, textbox, numeric and checkbox");
            return;
        }
    }
}

}  // namespace

std::vector<std::wstring> ValidateUIConfigJson(const std::string& utf8Text)
{
    const json::value document = Parse(utf8Text);
    // A document consisting of the bare literal null is refused here as well.
    if (document.is_null()) {
        return {L"Invalid Json Structure"};
    }
    // These two are checked ahead of the rule tables because the type decides which table applies.
    // A document that is an array or a number is reported as "uiConfigType not found".
    for (const wchar_t* header : {L"uiConfigType", L"uiConfigName"}) {
        if (!document.is_object() || !Has(document, header)) {
            return {std::wstring(header) + L" not found"};
        }
        if (!Member(document, header).is_string()) {
            return {std::wstring(header) + L" should be string"};
        }
    }
    const std::wstring type = FromJson(Member(document, L"uiConfigType").as_string());
    ConfigKind kind;
    UIConfigSchemaRules kindRules;
    if (type == ConnectionPropertiesType) {
        kind = ConfigKind::Connection;
        kindRules = UIConfigSchema::Connection;
    } else if (type == LoadTablePropertiesType) {
        kind = ConfigKind::LoadTable;
        kindRules = UIConfigSchema::LoadTable;
    } else if (type == ColumnPropertiesType) {
        kind = ConfigKind::Column;
        kindRules = UIConfigSchema::Column;
    } else {
        return {L"Invalid Config Type"};
    }

    Messages messages;
    // Both rule lists must go into one check, since the checker refuses every member that no rule
    // names; run separately, each list would refuse the other's members.
    std::vector<UIConfigSchemaRule> topLevel(UIConfigSchema::Config.begin(), UIConfigSchema::Config.end());
    topLevel.insert(topLevel.end(), kindRules.begin(), kindRules.end());
    if (!UIConfigSchemaChecker::Check(topLevel, document, messages)) {
        return messages;
    }
    if (kind == ConfigKind::Connection) {
        CheckConnectionProperties(document, messages);
    } else if (kind == ConfigKind::LoadTable) {
        CheckLoadTableProperties(document, messages);
    }
    // Runs even when the properties check has found a fault. Column configurations have no
    // properties object and come straight here.
    CheckUIConfigFields(document, kind, messages);
    return messages;
}

UIConfigImportRecord SplitUIConfigDocument(const std::string& utf8Text)
{
    json::value document = Parse(utf8Text);
    // Done while the document is still whole, before any member is read out or erased.
    RefuseNulInJson(document, "the UIConfig document");
    UIConfigImportRecord record;
    record.name = FromJson(Member(document, L"uiConfigName").as_string());
    record.description = FromJson(Member(document, L"uiConfigDescription").as_string());
    record.type = FromJson(Member(document, L"uiConfigType").as_string());
    // The three values have been copied out by now; erasing earlier would make the reads above
    // throw. A document of type "ColumnProperties" with an empty uiConfigFields array is stored as
    // {"uiConfigFields":[]}.
    for (const wchar_t* header : {L"uiConfigName", L"uiConfigDescription", L"uiConfigType"}) {
        document.erase(JsonName(header));
    }
    record.storedForm = FromJson(document.serialize());
    return record;
}

std::wstring BuildUIConfigDocument(const Dao::UIConfigurationsJsonTableRow& row)
{
    json::value document = Parse(Rdbms::ToWString(row.uc_config_json));
    // Covers stored text that does not parse as well as JSON of another kind, to which no members
    // could be added.
    if (!document.is_object()) {
        return {};
    }
    // Indexing adds the member or replaces one already there, so the columns win over anything the
    // stored text says.
    document[JsonName(L"uiConfigName")] = json::value::string(ToJson(Rdbms::ToWString(row.uc_name)));
    document[JsonName(L"uiConfigDescription")] = json::value::string(ToJson(Rdbms::ToWString(row.uc_description)));
    document[JsonName(L"uiConfigType")] = json::value::string(ToJson(Rdbms::ToWString(row.uc_type)));
    return FromJson(document.serialize());
}

}  // namespace Orvalin::KelCli
