// UI configuration documents: every message of the check with the rule that
// stops it, the schema lists' required, optional and unknown members, the
// split into the stored form and the document rebuilt from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/UiConfigs/UIConfigDocument.h"
#include "KelCli/UiConfigs/UIConfigSchema.h"

namespace Orvalin::KelCli {
namespace {

namespace json = web::json;

// Eleven members stand before the settings, the number that the schema test expects of
// ConnectionField. It is a text of its own because ConnectionText is built from it, and it must
// stay above it: objects at namespace scope are initialised in the order of their definitions.
const std::string ConnectionFieldText =
    R"({"name":"host","type":"textbox","displayName":"Host","page":"Main","group":"Server","required":true,)"
    R"("masked":false,"description":"The host","order":1,"setEnvVarForScripts":false,"documentation":true,)"
    R"("textBoxSettings":{"multiLineEdit":false,"length":64}})";

// A valid connection document with all thirteen visibility flags and one text box field. The cases
// below start from it and break one thing at a time, so a change here can alter the messages of
// many cases.
const std::string ConnectionText =
    R"({"uiConfigName":"Conn","uiConfigType":"ConnectionProperties","uiConfigDescription":"A connection",)"
    R"("ConnectionProperties":{"connectionPropertiesType":"Source","orvalinFieldVisibility":{)"
    R"("databaseType":true,"databaseID":true,"odbcDataSourceName":true,"workDirectory":false,)"
    R"("extractUserID":true,"extractUserPassword":true,"administratorUserID":false,)"
    R"("administratorUserPassword":false,"defaultSchemaForBrowsing":true,"windowsHostName":false,)"
    R"("dbServerHomeDirectory":false,"windowsUser":false,"windowsUserPassword":false}},)"
    R"("uiConfigFields":[)" +
    ConnectionFieldText + "]}";

// A valid load table document: seven source tab flags and one list field with neither masked nor
// setEnvVarForScripts. The list needs no length only because editable is false.
const std::string LoadTableText =
    R"({"uiConfigName":"Load","uiConfigType":"LoadTableProperties","uiConfigDescription":"",)"
    R"("LoadTableProperties":{"orvalinFieldVisibility":{"sourceTab":{"databaseSourceOptions":true,)"
    R"("sourceFileOptions":true,"triggerFileOptions":false,"loaderOptions":true,"sqoopOptions":false,)"
    R"("ssisOptions":false,"tptOptions":true}}},)"
    R"("uiConfigFields":[{"name":"mode","type":"listview","displayName":"Mode","page":"Main","group":"Load",)"
    R"("required":false,"description":"","order":2,"documentation":false,)"
    R"("listViewSettings":{"list":["a","b"],"editable":false}}]})";

// A valid column document, the one kind here without a properties object. The cases address its
// fields by position: 0 is numeric, 1 the check box and 2 the text box, so the order must stay.
const std::string ColumnText =
    R"({"uiConfigName":"Col","uiConfigType":"ColumnProperties","uiConfigDescription":"Columns",)"
    R"("uiConfigFields":[)"
    R"({"name":"width","type":"numeric","displayName":"Width","page":"P","group":"G","required":true,)"
    R"("masked":false,"description":"","order":1,"documentation":false,"numericSettings":{"defaultValue":2}},)"
    R"({"name":"flag","type":"checkbox","displayName":"Flag","page":"P","group":"G","required":true,)"
    R"("masked":false,"description":"","order":2,"documentation":false,"checkBoxSettings":{"defaultValue":true}},)"
    R"({"name":"tail","type":"textbox","displayName":"Tail","page":"P","group":"G","required":true,)"
    R"("masked":false,"description":"","order":3,"documentation":false,)"
    R"("textBoxSettings":{"multiLineEdit":true,"length":5,"default":"x"}}]})";

// The string type of cpprest is wide on Windows and narrow elsewhere; the conversion lets one
// plain literal serve as a key on both.
utility::string_t K(const char* name)
{
    return utility::conversions::to_string_t(name);
}

// Throws on malformed text, so a slip in a test's own JSON shows as an exception and not as a
// message of the check.
json::value Parse(const std::string& text)
{
    return json::value::parse(utility::conversions::to_string_t(text));
}

// The value read from JSON text, for members written in a case below.
json::value J(const std::string& text)
{
    return Parse(text);
}

// Returns a reference into the document, so a case can change a field in place. It is the
// non-const access of cpprest, which creates what is missing; the index therefore has to be that
// of an existing field.
json::value& Field(json::value& document, std::size_t index)
{
    return document[K("uiConfigFields")][index];
}

// Erasing a member that does not exist throws, so a misspelt name fails the case and cannot leave
// the document unchanged unnoticed.
void Remove(json::value& object, const char* name)
{
    object.erase(K(name));
}

// Members come out in name order, because the parser sorts them unless it is told to keep their
// order.
std::string Serialised(const json::value& value)
{
    return utility::conversions::to_utf8string(value.serialize());
}

// An empty result means that the document is valid. The check gets the text, not a parsed value,
// so the spelling of a number and members given twice still count.
std::vector<std::wstring> Validate(const std::string& text)
{
    return ValidateUIConfigJson(text);
}

TEST(UIConfigDocument, TheThreeKindsOfDocumentPass)
{
    for (const std::string* text : {&ConnectionText, &LoadTableText, &ColumnText}) {
        // The other cases depend on this: only if the unchanged texts give no message can a
        // message be put down to the change made.
        EXPECT_EQ(Validate(*text), std::vector<std::wstring>{}) << *text;
    }
}

TEST(UIConfigDocument, TextsThatAreNoDocumentOrLackTheirHeader)
{
    // Each text gives exactly one message, so the rows also fix the order of the checks: first the
    // parse, then presence and kind of uiConfigType, the same for uiConfigName, then the type's
    // value, and only then the members. "5" and the array are valid JSON and get as far as the
    // search for uiConfigType, while "null" counts as no document. The duplicates have to be
    // written as text, since access by name would reach the existing member and not add a second
    // one.
    const struct {
        std::string text;
        std::wstring message;
    } cases[] = {
        {"null", L"Invalid Json Structure"},
        {"", L"Invalid Json Structure"},
        {R"({"uiConfigType":"ColumnProperties")", L"Invalid Json Structure"},
        {"{} trailing", L"Invalid Json Structure"},
        {R"([{"uiConfigType":"ColumnProperties"}])", L"uiConfigType not found"},
        {"5", L"uiConfigType not found"},
        {R"({"uiConfigName":"a"})", L"uiConfigType not found"},
        {R"({"uiConfigType":5,"uiConfigName":"a"})", L"uiConfigType should be string"},
        {R"({"uiConfigType":"ColumnProperties"})", L"uiConfigName not found"},
        {R"({"uiConfigType":"ColumnProperties","uiConfigName":null})", L"uiConfigName should be string"},
        // The type is checked after the name.
        {R"({"uiConfigType":"Table","uiConfigName":5})", L"uiConfigName should be string"},
        {R"({"uiConfigType":"Table","uiConfigName":"a"})", L"Invalid Config Type"},
        // Another letter case is no type either: the stored type must be one
        // that the in-use check recognises.
        {R"({"uiConfigType":"columnproperties","uiConfigName":"a","uiConfigDescription":"","uiConfigFields":[]})",
         L"Invalid Config Type"},
        {R"({"uiConfigType":"CONNECTIONPROPERTIES","uiConfigName":"a"})", L"Invalid Config Type"},
        // Duplicates are kept by the parser and refused by the check.
        {R"({"uiConfigType":"ColumnProperties","uiConfigName":"a","uiConfigDescription":"",)"
         R"("uiConfigDescription":"b","uiConfigFields":[]})",
         L"Duplicate definition of uiConfigDescription Field"},
        {R"({"uiConfigType":"ColumnProperties","uiConfigName":"a","uiConfigDescription":"","uiConfigFields":[)"
         R"({"name":"x","name":"y","type":"numeric","displayName":"","page":"","group":"","required":true,)"
         R"("masked":false,"description":"","order":1,"documentation":false,"numericSettings":{}}]})",
         L"Duplicate definition of name Field"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Validate(c.text), std::vector<std::wstring>{c.message}) << c.text;
    }
}

// One fault, or a few, put into a valid document. The messages are compared as a whole, so their
// number and order count, and an empty list says that the changed document is still valid.
struct ChangeCase {
    const char* what;
    // Points to one of the texts above, which outlive every test, so the rows carry no copies.
    const std::string* base;
    // Some of these capture helper lambdas of the test by reference. That holds because
    // ExpectMessages runs them before the test function ends.
    std::function<void(json::value&)> change;
    std::vector<std::wstring> messages;
};

void ExpectMessages(const std::vector<ChangeCase>& cases)
{
    for (const ChangeCase& c : cases) {
        // Each case parses its base again, so a change never reaches the next case.
        json::value document = Parse(*c.base);
        c.change(document);
        // The changed document goes back to text first, since the check reads text. On the way the
        // members are put in name order and whole numbers lose their fraction.
        EXPECT_EQ(Validate(Serialised(document)), c.messages) << c.what;
    }
}

TEST(UIConfigDocument, TopLevelAndPropertiesObjects)
{
    // The return type has to be written out: a deduced one would drop the reference, and the cases
    // would then change a copy.
    const auto properties = [](json::value& d) -> json::value& { return d[K("ConnectionProperties")]; };
    const auto visibility = [&](json::value& d) -> json::value& { return properties(d)[K("orvalinFieldVisibility")]; };
    const auto loadVisibility = [](json::value& d) -> json::value& {
        return d[K("LoadTableProperties")][K("orvalinFieldVisibility")];
    };
    // The start of a message names the member list that was applied: Config for a column document,
    // Connection and LoadTable for the others, and the name of the inner object for a fault inside
    // it. The value of connectionPropertiesType compares without case, so SOURCE passes, unlike
    // uiConfigType, which must match exactly.
    ExpectMessages({
        {"no description",
         &ColumnText,
         [](json::value& d) { Remove(d, "uiConfigDescription"); },
         {L"Config doesn't contain uiConfigDescription Field"}},
        {"numeric description",
         &ColumnText,
         [](json::value& d) { d[K("uiConfigDescription")] = J("7"); },
         {L"uiConfigDescription should have string Type"}},
        {"no connection properties",
         &ConnectionText,
         [](json::value& d) { Remove(d, "ConnectionProperties"); },
         {L"Connection doesn't contain ConnectionProperties Field"}},
        {"no fields",
         &LoadTableText,
         [](json::value& d) { Remove(d, "uiConfigFields"); },
         {L"LoadTable doesn't contain uiConfigFields Field"}},
        {"fields not an array",
         &ColumnText,
         [](json::value& d) { d[K("uiConfigFields")] = J("{}"); },
         {L"uiConfigFields should have array Type"}},
        {"column with connection properties",
         &ColumnText,
         [](json::value& d) { d[K("ConnectionProperties")] = J("{}"); },
         {L"Unrecognized field ConnectionProperties"}},
        {"two extra members: the first by name",
         &ColumnText,
         [](json::value& d) {
             // Added in reverse order of their names; the message still names
             // ConnectionProperties, because the members are visited in name order and the check
             // stops at the first unknown one.
             d[K("zExtra")] = J("1");
             d[K("LoadTableProperties")] = J("{}");
             d[K("ConnectionProperties")] = J("{}");
         },
         {L"Unrecognized field ConnectionProperties"}},
        {"the field members' optional names are no top-level members",
         &ColumnText,
         [](json::value& d) { d[K("encryption")] = J(R"("none")"); },
         {L"Unrecognized field encryption"}},
        {"properties type in capitals",
         &ConnectionText,
         [&](json::value& d) { properties(d)[K("connectionPropertiesType")] = J(R"("SOURCE")"); },
         {}},
        {"properties type of another word: visibility not examined",
         &ConnectionText,
         [&](json::value& d) {
             properties(d)[K("connectionPropertiesType")] = J(R"("Target")");
             // On its own this removal gives a message, as a case further down shows. That it
             // gives none here proves that the visibility flags are not reached once the type is
             // wrong.
             Remove(visibility(d), "windowsUser");
         },
         {L"conenctionPropertiesType should be \"Source\""}},
        {"properties without their type",
         &ConnectionText,
         [&](json::value& d) { Remove(properties(d), "connectionPropertiesType"); },
         {L"ConnectionProperties doesn't contain connectionPropertiesType Field"}},
        {"visibility without windowsUser",
         &ConnectionText,
         [&](json::value& d) { Remove(visibility(d), "windowsUser"); },
         {L"orvalinFieldVisibility doesn't contain windowsUser Field"}},
        {"visibility flag as text",
         &ConnectionText,
         [&](json::value& d) { visibility(d)[K("databaseID")] = J(R"("true")"); },
         {L"databaseID should have boolean Type"}},
        {"visibility with a member of its own",
         &ConnectionText,
         [&](json::value& d) { visibility(d)[K("colour")] = J("true"); },
         {L"Unrecognized field colour"}},
        {"load properties without visibility",
         &LoadTableText,
         [](json::value& d) { Remove(d[K("LoadTableProperties")], "orvalinFieldVisibility"); },
         {L"LoadTableProperties doesn't contain orvalinFieldVisibility Field"}},
        {"load visibility without source tab",
         &LoadTableText,
         [&](json::value& d) { loadVisibility(d) = J("{}"); },
         {L"orvalinFieldVisibility doesn't contain sourceTab Field"}},
        {"source tab without tptOptions",
         &LoadTableText,
         [&](json::value& d) { Remove(loadVisibility(d)[K("sourceTab")], "tptOptions"); },
         {L"sourceTab doesn't contain tptOptions Field"}},
        {"empty fields", &ConnectionText, [](json::value& d) { d[K("uiConfigFields")] = J("[]"); }, {}},
    });
}

TEST(UIConfigDocument, FieldMembersOfEachKind)
{
    // The kinds differ in a few members. setEnvVarForScripts is required for a connection field,
    // optional for a column field and unknown for a load table field; masked is required for a
    // connection and unknown for a load table; encryption is accepted for a connection but not for
    // a column. A name may hold only ASCII letters and digits, may be empty, and must be unique
    // with case counted, so width and WIDTH can stand side by side.
    ExpectMessages({
        {"connection field without masked",
         &ConnectionText,
         [](json::value& d) { Remove(Field(d, 0), "masked"); },
         {L"Connection-UiConfigField doesn't contain masked Field"}},
        {"connection field without setEnvVarForScripts",
         &ConnectionText,
         [](json::value& d) { Remove(Field(d, 0), "setEnvVarForScripts"); },
         {L"Connection-UiConfigField doesn't contain setEnvVarForScripts Field"}},
        {"connection field with encryption and list settings",
         &ConnectionText,
         [](json::value& d) {
             // The capital letter is part of the case: the value is compared with none, orvalin
             // and external without regard to case.
             Field(d, 0)[K("encryption")] = J(R"("Orvalin")");
             // Not even an object, yet accepted: the member is a known optional one, and the field
             // is a text box, so its list settings are not examined.
             Field(d, 0)[K("listViewSettings")] = J("5");
         },
         {}},
        {"encryption not text",
         &ConnectionText,
         [](json::value& d) { Field(d, 0)[K("encryption")] = J("1"); },
         {L"encryption should be a string"}},
        {"encryption of another kind",
         &ConnectionText,
         [](json::value& d) { Field(d, 0)[K("encryption")] = J(R"("aes")"); },
         {L"encryption should be none|orvalin|external"}},
        {"encryption on a column field",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("encryption")] = J(R"("none")"); },
         {L"Unrecognized field encryption"}},
        {"load field with masked",
         &LoadTableText,
         [](json::value& d) { Field(d, 0)[K("masked")] = J("true"); },
         {L"Unrecognized field masked"}},
        {"load field with setEnvVarForScripts",
         &LoadTableText,
         [](json::value& d) { Field(d, 0)[K("setEnvVarForScripts")] = J("true"); },
         {L"Unrecognized field setEnvVarForScripts"}},
        {"column field with setEnvVarForScripts",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("setEnvVarForScripts")] = J("true"); },
         {}},
        {"column field with setEnvVarForScripts as text",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("setEnvVarForScripts")] = J(R"("yes")"); },
         {L"setEnvVarForScripts should have a boolean value."}},
        {"member names compare with case",
         &ColumnText,
         [](json::value& d) {
             Remove(Field(d, 0), "displayName");
             // The document now lacks a required member and has an unknown one. Only the missing
             // one is reported, so the required members are checked before unknown ones are looked
             // for.
             Field(d, 0)[K("displayname")] = J(R"("W")");
         },
         {L"Column-UiConfigField doesn't contain displayName Field"}},
        {"order 3 passes", &ColumnText, [](json::value& d) { Field(d, 0)[K("order")] = J("3"); }, {}},
        {"order 1.5",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("order")] = J("1.5"); },
         {L"order should have int Type"}},
        {"order as text",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("order")] = J(R"("3")"); },
         {L"order should have int Type"}},
        {"element not an object",
         &ColumnText,
         [](json::value& d) { d[K("uiConfigFields")][1] = J(R"("flag")"); },
         {L"uiConfigFields contains invalid data. All elements should be json objects"}},
        {"name with a space",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("name")] = J(R"("my width")"); },
         {L"name should not contain spaces or special characters"}},
        {"name with an underscore",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("name")] = J(R"("my_w")"); },
         {L"name should not contain spaces or special characters"}},
        {"name with a letter beyond ASCII",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("name")] = J("\"w\xC3\xA4\""); },
         {L"name should not contain spaces or special characters"}},
        {"empty name", &ColumnText, [](json::value& d) { Field(d, 0)[K("name")] = J(R"("")"); }, {}},
        {"names that differ in case",
         &ColumnText,
         [](json::value& d) { Field(d, 1)[K("name")] = J(R"("WIDTH")"); },
         {}},
        {"a name twice",
         &ColumnText,
         [](json::value& d) { Field(d, 1)[K("name")] = J(R"("width")"); },
         {L"UI Config Field 'name' already in use"}},
        {"type in mixed case", &ColumnText, [](json::value& d) { Field(d, 2)[K("type")] = J(R"("TextBox")"); }, {}},
        {"type of another word",
         &ColumnText,
         [](json::value& d) { Field(d, 0)[K("type")] = J(R"("slider")"); },
         {L"Invalid Field type for width. Valid types are listview, textbox, numeric and checkbox"}},
    });
}

// The serialiser writes a whole double without its fraction, so these are
// written into the text itself.
TEST(UIConfigDocument, NumbersWrittenWithFractionOrExponentAreNoInt)
{
    // With its quotes and comma this matches the whole member and nothing else; the first match is
    // the order of the width field.
    const std::string order = R"("order":1,)";
    // Without a match the replace below would get npos as its position and throw, so the test
    // stops here with a clear failure.
    ASSERT_NE(ColumnText.find(order), std::string::npos);
    // 3.0, 3e0 and 1E2 are whole numbers in value; they are refused because a fraction or an
    // exponent makes the parser store a double.
    for (const char* written : {"3.0", "3e0", "1E2", "-0.0"}) {
        std::string text = ColumnText;
        text.replace(text.find(order), order.size(), R"("order":)" + std::string(written) + ",");
        EXPECT_EQ(Validate(text), std::vector<std::wstring>{L"order should have int Type"}) << written;
    }
    std::string text = ColumnText;
    // The counterpart of -0.0 above: without a fraction the text is read as an integer, so the
    // minus sign does no harm.
    text.replace(text.find(order), order.size(), R"("order":-0,)");
    EXPECT_EQ(Validate(text), std::vector<std::wstring>{});
}

TEST(UIConfigDocument, SettingsOfEachFieldType)
{
    // The reference is passed on so that the cases can write through it; the index picks the field
    // whose type fits the settings named.
    const auto settings = [](json::value& d, std::size_t index, const char* name) -> json::value& {
        return Field(d, index)[K(name)];
    };
    const auto list = [&](json::value& d) -> json::value& { return settings(d, 0, "listViewSettings"); };
    // For each field type the settings object must be there and must be an object; its members are
    // examined after that. List and text box settings have a member list, so an unknown member
    // such as sorted is refused, while numeric settings are only asked for their defaultValue and
    // step passes. The default item is checked to be an integer but not held against the list: 9
    // passes with two items.
    ExpectMessages({
        {"list settings missing",
         &LoadTableText,
         [](json::value& d) { Remove(Field(d, 0), "listViewSettings"); },
         {L"listViewSettings missing from list uiConfig Item"}},
        {"list settings not an object",
         &LoadTableText,
         [&](json::value& d) { list(d) = J("[]"); },
         {L"listViewSettings should be a json object"}},
        {"list settings without editable",
         &LoadTableText,
         [&](json::value& d) { Remove(list(d), "editable"); },
         {L"listUIConfigField doesn't contain editable Field"}},
        {"list settings with a member of their own",
         &LoadTableText,
         [&](json::value& d) { list(d)[K("sorted")] = J("true"); },
         {L"Unrecognized field sorted"}},
        {"list with a number",
         &LoadTableText,
         [&](json::value& d) { list(d)[K("list")] = J(R"(["a",1])"); },
         {L"listViewSettings list doesn't contain valid items. It can contain only strings."}},
        {"default item as text",
         &LoadTableText,
         [&](json::value& d) { list(d)[K("defaultListItem")] = J(R"("1")"); },
         {L"listViewSettings default item should be an integer (position)"}},
        {"default item beyond the list",
         &LoadTableText,
         [&](json::value& d) { list(d)[K("defaultListItem")] = J("9"); },
         {}},
        {"editable list without length",
         &LoadTableText,
         [&](json::value& d) { list(d)[K("editable")] = J("true"); },
         {L"length should be provided for editable list item"}},
        {"editable list with a text length",
         &LoadTableText,
         [&](json::value& d) {
             // Changing editable is what makes length count: the base has no length and is valid
             // as long as editable is false.
             list(d)[K("editable")] = J("true");
             list(d)[K("length")] = J(R"("5")");
         },
         {L"length should be integer for editable list item"}},
        {"editable list with length",
         &LoadTableText,
         [&](json::value& d) {
             list(d)[K("editable")] = J("true");
             // The same list as in the two cases before, now with an integer length, so only the
             // missing or wrong length was at fault there.
             list(d)[K("length")] = J("5");
         },
         {}},
        {"numeric settings missing",
         &ColumnText,
         [](json::value& d) { Remove(Field(d, 0), "numericSettings"); },
         {L"numericSettings missing from numeric uiConfig Item"}},
        {"numeric settings not an object",
         &ColumnText,
         [&](json::value& d) { settings(d, 0, "numericSettings") = J("2"); },
         {L"numericSettings should be a json object"}},
        {"numeric default 2.5",
         &ColumnText,
         [&](json::value& d) { settings(d, 0, "numericSettings")[K("defaultValue")] = J("2.5"); },
         {L"numericSettings defaultValue should be a number"}},
        {"numeric settings' other members not examined",
         &ColumnText,
         [&](json::value& d) { settings(d, 0, "numericSettings")[K("step")] = J(R"("x")"); },
         {}},
        {"check box settings missing",
         &ColumnText,
         [](json::value& d) { Remove(Field(d, 1), "checkBoxSettings"); },
         {L"checkBoxSettings missing from checkbox uiConfig Item"}},
        {"check box settings not an object",
         &ColumnText,
         [&](json::value& d) { settings(d, 1, "checkBoxSettings") = J("true"); },
         {L"checkBoxSettings should be a json object"}},
        {"check box default as text",
         &ColumnText,
         [&](json::value& d) { settings(d, 1, "checkBoxSettings")[K("defaultValue")] = J(R"("true")"); },
         {L"checkBoxSettings defaultValue should be a boolean"}},
        {"text box settings missing",
         &ColumnText,
         [](json::value& d) { Remove(Field(d, 2), "textBoxSettings"); },
         {L"textBoxSettings missing from list uiConfig Item"}},
        {"text box settings not an object",
         &ColumnText,
         [&](json::value& d) { settings(d, 2, "textBoxSettings") = J(R"("wide")"); },
         {L"textBoxSettings should be a json object"}},
        {"text box settings without length",
         &ColumnText,
         [&](json::value& d) { Remove(settings(d, 2, "textBoxSettings"), "length"); },
         {L"textBoxUIConfigField doesn't contain length Field"}},
        {"text box default as a number",
         &ColumnText,
         [&](json::value& d) { settings(d, 2, "textBoxSettings")[K("default")] = J("5"); },
         {L"Default Value for textbox should be string"}},
        {"only the settings of the field's type are looked at",
         &ColumnText,
         [&](json::value& d) { Field(d, 2)[K("numericSettings")] = J(R"("bad")"); },
         {}},
    });
}

TEST(UIConfigDocument, WhereTheFieldWalkStops)
{
    // A message does not end the walk at once. The next field still has its members and name
    // checked, which can add one more message; after that any message so far ends the walk before
    // the field's type and settings are looked at. A fault in the properties object counts in the
    // same way, so then only the first field is visited.
    ExpectMessages({
        {"a settings fault, then a bad name: both; the third field is not examined",
         &ColumnText,
         [](json::value& d) {
             Remove(Field(d, 0), "numericSettings");
             Field(d, 1)[K("name")] = J(R"("a b")");
             // Alone this gives the message for an invalid field type; here the walk has ended at
             // the second field.
             Field(d, 2)[K("type")] = J(R"("slider")");
         },
         {L"numericSettings missing from numeric uiConfig Item",
          L"name should not contain spaces or special characters"}},
        {"a settings fault, then a sound field: the walk ends there",
         &ColumnText,
         [](json::value& d) {
             Remove(Field(d, 0), "numericSettings");
             // The second field is sound and adds nothing, but the message of the first one still
             // ends the walk there, so this type goes unnoticed.
             Field(d, 2)[K("type")] = J(R"("slider")");
         },
         {L"numericSettings missing from numeric uiConfig Item"}},
        {"a settings fault, then a field that is no object",
         &ColumnText,
         [](json::value& d) {
             Remove(Field(d, 0), "numericSettings");
             // That an element is an object is checked before anything else about it, so this
             // message is added even though one is already present.
             d[K("uiConfigFields")][1] = J("3");
         },
         {L"numericSettings missing from numeric uiConfig Item",
          L"uiConfigFields contains invalid data. All elements should be json objects"}},
        {"a properties fault: only the first field is examined",
         &ConnectionText,
         [](json::value& d) {
             d[K("ConnectionProperties")][K("connectionPropertiesType")] = J(R"("Target")");
             // The hyphen breaks the name rule, and the name is checked before the earlier message
             // ends the walk, so both messages appear.
             Field(d, 0)[K("name")] = J(R"("a-b")");
         },
         {L"conenctionPropertiesType should be \"Source\"", L"name should not contain spaces or special characters"}},
        {"a properties fault and a sound first field",
         &ConnectionText,
         [](json::value& d) {
             d[K("ConnectionProperties")][K("connectionPropertiesType")] = J(R"("Target")");
             // The type is examined only after the point where the earlier message ends the walk,
             // so this word gives no message, unlike in the case with a fault in the name.
             Field(d, 0)[K("type")] = J(R"("slider")");
         },
         {L"conenctionPropertiesType should be \"Source\""}},
    });
}

TEST(UIConfigSchema, TablesAndOptionalMembers)
{
    // These sizes match the sample documents above: thirteen flags, seven source options, and
    // eleven, nine and ten members per field before its settings. A member added to a list needs
    // its count changed here and has to be added to the samples too.
    EXPECT_EQ(UIConfigSchema::ConnectionFieldVisibility.size(), 13u);
    EXPECT_EQ(UIConfigSchema::SourceTab.size(), 7u);
    EXPECT_EQ(UIConfigSchema::ConnectionField.size(), 11u);
    EXPECT_EQ(UIConfigSchema::LoadTableField.size(), 9u);
    EXPECT_EQ(UIConfigSchema::ColumnField.size(), 10u);
    // The two are length and defaultListItem, which the settings cases add to a list without being
    // refused.
    EXPECT_EQ(UIConfigSchema::OptionalMembers(L"listUIConfigField").size(), 2u);
    // The top level of a column document has no optional members, which is why any extra name
    // there is refused.
    EXPECT_TRUE(UIConfigSchema::OptionalMembers(L"Config").empty());
    EXPECT_TRUE(UIConfigSchema::OptionalMembers(L"column-uiconfigfield").empty()) << "names compare exactly";

    // A type name that is not known matches nothing: "integer" fails for 1 and "Any" fails for a
    // text, although int and any would accept them. "any" takes even null, and object and array
    // exclude each other.
    const struct {
        const char* value;
        std::wstring_view type;
        bool passes;
    } types[] = {
        {R"("a")", L"string", true}, {"1", L"string", false}, {"false", L"boolean", true}, {"0", L"boolean", false},
        {"-3", L"int", true},        {"3.0", L"int", false},  {"{}", L"object", true},     {"[]", L"object", false},
        {"[]", L"array", true},      {"null", L"any", true},  {"1", L"integer", false},    {R"("a")", L"Any", false},
    };
    for (const auto& t : types) {
        EXPECT_EQ(HasUIConfigType(J(t.value), t.type), t.passes) << t.value << " " << Utf16ToUtf8(t.type);
    }

    // One message per call, and the first rule decides the optional members.
    std::vector<std::wstring> messages;
    // The object lacks multiLineEdit, a required member, and so gives the first of the two
    // messages expected below.
    EXPECT_FALSE(UIConfigSchemaChecker::Check(UIConfigSchema::TextBoxSettings, J(R"({"length":1})"), messages));
    // All required members are present, so the unknown one is reported. editable belongs to the
    // list settings and not to these.
    EXPECT_FALSE(UIConfigSchemaChecker::Check(UIConfigSchema::TextBoxSettings,
                                              J(R"({"multiLineEdit":true,"length":1,"editable":true})"), messages));
    // default is an optional member of these settings; the call succeeds and adds nothing to the
    // messages.
    EXPECT_TRUE(UIConfigSchemaChecker::Check(UIConfigSchema::TextBoxSettings,
                                             J(R"({"multiLineEdit":true,"length":1,"default":"d"})"), messages));
    // The vector was not emptied between the calls, so this also shows that Check appends to what
    // it is given, in call order.
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"textBoxUIConfigField doesn't contain multiLineEdit Field",
                                                   L"Unrecognized field editable"}));
}

TEST(UIConfigDocument, SplitIntoTheStoredFormAndBuiltBack)
{
    // White space and member order as written; the type as written.
    const std::string text = R"({ "uiConfigType" : "ColumnProperties", "zeta": 1,
        "uiConfigFields": [ {"b": 1, "a": "it's \"x\""} ], "uiConfigName": "Col",
        "uiConfigDescription": "Grid \u00e4" })";
    // The split does not validate: the text has an unknown member zeta and a field without its
    // required members, and both are kept.
    const UIConfigImportRecord record = SplitUIConfigDocument(text);
    EXPECT_EQ(record.name, L"Col");
    EXPECT_EQ(record.type, L"ColumnProperties");
    // In the raw string above the backslash sequence is left for the JSON parser to decode; in
    // this ordinary literal the compiler turns it into the same letter.
    EXPECT_EQ(record.description, L"Grid \u00e4");
    // Name, type and description have moved to values of their own and are missing here. The rest
    // is written again without white space and with sorted members, inside the field as well, so b
    // and a change places.
    EXPECT_EQ(record.storedForm, LR"({"uiConfigFields":[{"a":"it's \"x\"","b":1}],"zeta":1})");

    Dao::UIConfigurationsJsonTableRow row;
    // Differs from the name in the split text, so the rebuilt document shows that the name comes
    // from this column.
    row.uc_name = Dao::TextColumn(L"Renamed");
    row.uc_type = Dao::TextColumn(L"ColumnProperties");
    row.uc_description = Dao::TextColumn(L"d");
    row.uc_config_json = Dao::TextColumn(record.storedForm);
    // The three column values are put back among the stored members, and the whole is again in
    // name order, so uiConfigFields falls between the description and the name.
    EXPECT_EQ(BuildUIConfigDocument(row),
              LR"({"uiConfigDescription":"d","uiConfigFields":[{"a":"it's \"x\"","b":1}],)"
              LR"("uiConfigName":"Renamed","uiConfigType":"ColumnProperties","zeta":1})");

    // The columns win over members of the same names in the stored text.
    row.uc_config_json = Dao::TextColumn(LR"({"uiConfigName":"Old","a":[]})");
    // The stored name Old is replaced and does not appear a second time; the member a, which no
    // column holds, is kept.
    EXPECT_EQ(BuildUIConfigDocument(row),
              LR"({"a":[],"uiConfigDescription":"d","uiConfigName":"Renamed","uiConfigType":"ColumnProperties"})");

    // An empty text and broken JSON do not parse; [1] and null do, but are no objects that could
    // take the column values. All four give an empty document and no exception.
    for (const wchar_t* stored : {L"", L"not json", L"[1]", L"null"}) {
        row.uc_config_json = Dao::TextColumn(stored);
        EXPECT_EQ(BuildUIConfigDocument(row), L"") << Utf16ToUtf8(stored);
    }
    // A column built without a value is NULL, which is a different state from the empty text in
    // the loop above but gives the same result.
    row.uc_config_json = Dao::TextColumn();
    EXPECT_EQ(BuildUIConfigDocument(row), L"") << "a NULL column";

    // Every valid document survives the round trip, members in name order.
    for (const std::string* valid : {&ConnectionText, &LoadTableText, &ColumnText}) {
        const UIConfigImportRecord split = SplitUIConfigDocument(*valid);
        Dao::UIConfigurationsJsonTableRow stored;
        stored.uc_name = Dao::TextColumn(split.name);
        stored.uc_type = Dao::TextColumn(split.type);
        stored.uc_description = Dao::TextColumn(split.description);
        stored.uc_config_json = Dao::TextColumn(split.storedForm);
        // The original text has its members in another order, so it is parsed and serialised too;
        // after that both sides are sorted and free of white space, and any difference is one of
        // content.
        EXPECT_EQ(BuildUIConfigDocument(stored), Utf8ToUtf16(Serialised(Parse(*valid))));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
