// Extended property definitions before anything is written: the name,
// rename, display name and description limits with the order in which they
// are checked, the scope texts and the types a definition may name, the
// scope rows they are stored as, and a definition read from a file.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/ExtendedProperties/ExtPropDefinitionRecord.h"
#include "KelCli/Files/JsonFile.h"

namespace Orvalin::KelCli {
namespace {

using Orvalin::Testing::ErrorOf;

constexpr auto Connection = ExtPropScopeKind::ConnectionTypeScope;
constexpr auto Database = ExtPropScopeKind::DatabaseTypeScope;
constexpr auto Object = ExtPropScopeKind::ObjectTypeScope;

ExtPropDefinitionRecord Sound()
{
    ExtPropDefinitionRecord record;
    record.variableName = L"Sales_Version";
    record.displayName = L"Sales version";
    record.description = L"d";
    record.scopes = {{{}, L"Windows"}, {{}, L"Fact Table"}, {{}, L"Oracle"}};
    return record;
}

TEST(ExtPropDefinitionRecord, NameChecks)
{
    const struct {
        std::wstring text;
        std::wstring extra;
        bool emptyAllowed;
        std::string reason;
    } cases[] = {
        {L"", L"_", false, " must not be empty"},
        {L"", L"_", true, ""},
        {std::wstring(64, L'a'), L"_", false, ""},
        {std::wstring(65, L'a'), L"_", false, " is too long"},
        // The length is looked at before the characters.
        {std::wstring(65, L'-'), L"_", false, " is too long"},
        {L"a_B9", L"_", false, ""},
        {L"a b", L"_", false, " contains invalid characters"},
        {L"a b_c", L"_ ", false, ""},
        {L"a-b", L"_ ", false, " contains invalid characters"},
        {L"gr\u00FC\u00DF", L"_", false, " contains invalid characters"},
        {L"a\tb", L"_ ", false, " contains invalid characters"},
    };
    for (const auto& c : cases) {
        const NameCheckResult result = CheckDefinitionName(c.text, c.extra, c.emptyAllowed);
        EXPECT_EQ(result.valid, c.reason.empty()) << c.text.size();
        EXPECT_EQ(result.reason, c.reason) << c.text.size();
    }
}

TEST(ExtPropDefinitionRecord, ValidateChecksInOrderAndSetsTheScopes)
{
    ExtPropDefinitionRecord sound = Sound();
    sound.Validate();
    EXPECT_EQ(sound.scopes,
              (std::vector<ExtPropScopeString>{
                  {{Connection, 4}, L"Windows"}, {{Object, 5}, L"Fact Table"}, {{Database, 5}, L"Oracle"}}));

    const struct {
        const char* what;
        void (*change)(ExtPropDefinitionRecord&);
        std::string failure;
    } cases[] = {
        {"an empty rename keeps the name", [](ExtPropDefinitionRecord& r) { r.variableRename = L""; }, "no error"},
        {"a rename of 64", [](ExtPropDefinitionRecord& r) { r.variableRename = std::wstring(64, L'r'); }, "no error"},
        {"rename first",
         [](ExtPropDefinitionRecord& r) {
             r.variableRename = L"new name";
             r.variableName = L"";
         },
         "Variable Rename contains invalid characters"},
        {"a rename of 65", [](ExtPropDefinitionRecord& r) { r.variableRename = std::wstring(65, L'r'); },
         "Variable Rename is too long"},
        {"then the name",
         [](ExtPropDefinitionRecord& r) {
             r.variableName = L"";
             r.displayName = L"";
         },
         "Variable Name must not be empty"},
        {"a name of 65", [](ExtPropDefinitionRecord& r) { r.variableName = std::wstring(65, L'v'); },
         "Variable Name is too long"},
        {"a name with a space", [](ExtPropDefinitionRecord& r) { r.variableName = L"Sales Version"; },
         "Variable Name contains invalid characters"},
        {"then the display name",
         [](ExtPropDefinitionRecord& r) {
             r.displayName = L"";
             r.description = std::wstring(4001, L'd');
         },
         "Display Name must not be empty"},
        {"a display name of 65", [](ExtPropDefinitionRecord& r) { r.displayName = std::wstring(65, L'D'); },
         "Display Name is too long"},
        {"a display name with a dot", [](ExtPropDefinitionRecord& r) { r.displayName = L"v1.2"; },
         "Display Name contains invalid characters"},
        {"a description of 4000", [](ExtPropDefinitionRecord& r) { r.description = std::wstring(4000, L'd'); },
         "no error"},
        {"then the description",
         [](ExtPropDefinitionRecord& r) {
             r.description = std::wstring(4001, L'd');
             r.scopes = {{{}, L"None"}};
         },
         "Description is too long"},
        {"no scopes", [](ExtPropDefinitionRecord& r) { r.scopes.clear(); }, "no error"},
        {"a scope that names nothing",
         [](ExtPropDefinitionRecord& r) {
             r.scopes.push_back({{}, L"None"});
         },
         "Unrecognised scope string \"None\""},
        {"every scope is parsed before any is checked",
         [](ExtPropDefinitionRecord& r) {
             r.scopes = {{{}, L"Connection"}, {{}, L"Nothing"}};
         },
         "Unrecognised scope string \"Nothing\""},
        {"the object type Connection",
         [](ExtPropDefinitionRecord& r) {
             r.scopes = {{{}, L"connection"}};
         },
         "The object type \"connection\" is invalid"},
        {"a connection type that is no file system",
         [](ExtPropDefinitionRecord& r) {
             r.scopes = {{{}, L"Database"}};
         },
         "The file system type \"Database\" is invalid"},
        {"ODBC",
         [](ExtPropDefinitionRecord& r) {
             r.scopes = {{{}, L"odbc"}};
         },
         "The file system type \"odbc\" is invalid"},
        {"the local database type",
         [](ExtPropDefinitionRecord& r) {
             r.scopes = {{{}, L"(local)"}};
         },
         "The database type \"(local)\" is invalid"},
        {"ParAccel",
         [](ExtPropDefinitionRecord& r) {
             r.scopes = {{{}, L"ParAccel"}};
         },
         "The database type \"ParAccel\" is invalid"},
    };
    for (const auto& c : cases) {
        ExtPropDefinitionRecord record = Sound();
        c.change(record);
        EXPECT_EQ(ErrorOf([&] { record.Validate(); }), c.failure) << c.what;
    }
}

TEST(ExtPropDefinitionRecord, ScopeTextsInAnyCase)
{
    const struct {
        std::wstring text;
        ExtPropScopeId id;
    } cases[] = {
        {L"windows", {Connection, 4}},      {L"UNIX/LINUX", {Connection, 3}},
        {L"hadoop\u00AE", {Connection, 7}}, {L"sql server", {Database, 2}},
        {L"Custom", {Database, 13}},        {L"PDW", {Database, 11}},
        {L"load table", {Object, 8}},       {L"Fact Table", {Object, 5}},
        {L"Connection", {Object, 11}},      {L"Microsoft Analysis Server 2005+", {Connection, 5}},
    };
    for (const auto& c : cases) {
        std::vector<ExtPropScopeString> scopes{{{}, c.text}};
        ParseScopeStrings(scopes);
        EXPECT_EQ(scopes.front().id, c.id) << scopes.front().text.size();
        EXPECT_EQ(scopes.front().text, c.text) << "kept as written";
    }
}

const std::vector<ExtPropScope> ScopeRows = {
    {1, L'D', -1, -1},  {2, L'U', -1, -1}, {3, L'W', -1, -1}, {4, 0, -1, 5},   {5, 0, 5, -1},
    {6, L'H', -1, -1},  {7, 0, 11, -1},    {8, 0, -1, 10},    {9, 0, 5, -1},   {10, 0, -1, 0},
    {11, L'Z', -1, -1}, {12, 0, -1, -1},   {13, 0, 33, -1},   {14, 0, -1, 13},
};

TEST(ExtPropDefinitionRecord, ScopeIdsOfTheScopeRows)
{
    const struct {
        ExtPropScopeString scope;
        std::string result;
    } cases[] = {
        {{{Connection, 4}, L"Windows"}, "3"},
        {{{Connection, 7}, L"Hadoop"}, "6"},
        {{{Database, 5}, L"Oracle"}, "4"},
        {{{Object, 5}, L"Fact Table"}, "5"},
        {{{Connection, 9}, L"beyond"}, "Unable to retrieve a scope ID for the string \"beyond\""},
        {{{Database, 2}, L"SQL Server"}, "Unable to retrieve a scope ID for the string \"SQL Server\""},
        {{{}, L"x"}, "Unrecognised scope string \"x\""},
        {{{Object, std::nullopt}, L"y"}, "Unable to retrieve a key for the scope string \"y\""},
    };
    for (const auto& c : cases) {
        std::string result;
        const std::string failure = ErrorOf([&] { result = std::to_string(FindScopeId(ScopeRows, c.scope)); });
        EXPECT_EQ(failure == "no error" ? result : failure, c.result);
    }
}

// The common utilities' own display names, which answer where neither the
// naming defaults' look-up (another test of this one may have registered it
// for the rest of the process) nor a source of them is registered: the
// program registers one at start, so that its names are always theirs.
class NamingDefaultsUnread {
public:
    NamingDefaultsUnread() : m_registered(RegisterNamingDefaultsLookup(nullptr)) {}
    ~NamingDefaultsUnread() { RegisterNamingDefaultsLookup(m_registered); }
    NamingDefaultsUnread(const NamingDefaultsUnread&) = delete;
    NamingDefaultsUnread& operator=(const NamingDefaultsUnread&) = delete;

private:
    const INamingDefaultsLookup* m_registered;
};

TEST(ExtPropDefinitionRecord, ListableAndLinkedScopes)
{
    const NamingDefaultsUnread unread;
    const std::atomic<bool> notCancelled = false;
    CancellationCheck cancellation(notCancelled);
    EXPECT_EQ(SelectListableScopes(ScopeRows, cancellation),
              (std::vector<ExtPropScopeString>{{{Connection, 3}, L"UNIX/Linux"},
                                               {{Connection, 4}, L"Windows"},
                                               {{Database, 5}, L"Oracle"},
                                               {{Object, 5}, L"Fact Table"},
                                               {{Connection, 7}, L"Hadoop\u00AE"},
                                               {{Object, 5}, L"Fact Table"},
                                               {{Object, 33}, L""},
                                               {{Database, 13}, L"Custom"}}));

    EXPECT_EQ(ToScopeString({1, L'D', -1, -1}), (ExtPropScopeString{{Connection, 1}, L"Database"}));
    EXPECT_EQ(ToScopeString({1, 0, 40, -1}), ExtPropScopeString{});
    EXPECT_EQ(ToScopeString({1, 0, -1, -1}), ExtPropScopeString{});
    EXPECT_EQ(ToScopeString({1, 0, -1, 0}), (ExtPropScopeString{{Database, 0}, L"(local)"}));
    EXPECT_EQ(ErrorOf([] { ToScopeString({1, 0, -1, 14}); }), "Invalid rdbms type");
    EXPECT_EQ(ErrorOf([] { ToScopeString({1, L'Q', -1, -1}); }), "Invalid connection type");

    EXPECT_EQ(LinkedScopeString({1, 0, -1, -1}), std::nullopt);
    EXPECT_EQ(LinkedScopeString({1, 0, 8, -1}), (ExtPropScopeString{{Object, 8}, L"Load Table"}));
    EXPECT_EQ(LinkedScopeString({1, 0, 0, -1}), (ExtPropScopeString{{Object, 0}, L""}));
    EXPECT_EQ(ErrorOf([] { LinkedScopeString({1, 0, 34, -1}); }), "Invalid object type");
    EXPECT_EQ(ErrorOf([] { LinkedScopeString({1, 0, -1, -2}); }), "Invalid rdbms type");
    EXPECT_EQ(ErrorOf([] { LinkedScopeString({1, L'q', -1, -1}); }), "Invalid connection type");
}

TEST(ExtPropDefinitionRecord, DefinitionsReadFromAFileAndFromRows)
{
    const auto parse = [](const std::string& text) {
        const web::json::value document = web::json::value::parse(utility::conversions::to_string_t(text));
        return ParseExtPropDefinition(JsonPlace::Document(document, "the definition 1 in the file \"x.json\""));
    };
    const std::string whole = R"({"Key":12.9,"Display Name":"NAS","Variable Name":"NAS_Name","Variable Rename":"",)"
                              R"("Description":"d","Is Masked":true,"Order":-1.5,"Scopes":["Windows","hive"],)"
                              R"("Ignored":1})";
    const ExtPropDefinitionRecord record = parse(whole);
    EXPECT_EQ(record.key, 12);
    EXPECT_EQ(record.order, -1) << "cut toward zero";
    EXPECT_EQ(record.displayName, L"NAS");
    EXPECT_EQ(record.variableName, L"NAS_Name");
    EXPECT_TRUE(record.masked);
    EXPECT_EQ(record.scopes, (std::vector<ExtPropScopeString>{{{}, L"Windows"}, {{}, L"hive"}}));

    const auto failureOf = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return ErrorOf([&] { parse(text); });
    };
    const std::string in = " the definition 1 in the file \"x.json\"";
    EXPECT_EQ(failureOf(R"("Description":"d",)", ""),
              "The definition 1 in the file \"x.json\" has no member \"Description\"");
    EXPECT_EQ(failureOf(R"("Is Masked":true)", R"("Is Masked":"yes")"),
              "The member \"Is Masked\" of" + in + " is not true or false");
    EXPECT_EQ(failureOf(R"("Order":-1.5)", R"("Order":"1")"), "The member \"Order\" of" + in + " is not a number");
    EXPECT_EQ(failureOf(R"("Order":-1.5)", R"("Order":2147483648)"),
              "The member \"Order\" of" + in + " is not a number from -2147483648 to 2147483647");
    EXPECT_EQ(failureOf(R"("Order":-1.5)", R"("Order":-1e300)"),
              "The member \"Order\" of" + in + " is not a number from -2147483648 to 2147483647");
    EXPECT_EQ(failureOf(R"(["Windows","hive"])", R"(["Windows",3])"), "The scope 2 in" + in + " is not a string");
    EXPECT_EQ(failureOf(R"("Variable Name":"NAS_Name")", R"("Variable Name":"\udc00")"),
              "The member \"Variable Name\" of" + in + " holds a lone surrogate, which is no character");
    EXPECT_EQ(failureOf(R"(["Windows","hive"])", R"("Windows")"), "The member \"Scopes\" of" + in + " is not an array");

    Dao::ExtPropDefTableRow row;
    row.epd_key = Dao::IntegerColumn(7);
    row.epd_variable_name = Dao::TextColumn(L"v");
    row.epd_display_name = Dao::TextColumn(L"V");
    row.epd_desc = Dao::TextColumn(L"about v");
    row.epd_order = Dao::IntegerColumn(3);
    for (const auto& [mask, masked] : {std::pair{L"y", true}, {L"Y", true}, {L"N", false}, {L"", false}}) {
        row.epd_mask = Dao::TextColumn(mask);
        const ExtPropDefinitionRecord stored = ToExtPropDefinitionRecord(row);
        EXPECT_EQ(stored.masked, masked);
        EXPECT_EQ(stored.key, 7);
        EXPECT_EQ(stored.variableName, L"v");
        EXPECT_EQ(stored.description, L"about v");
        EXPECT_EQ(stored.order, 3);
        EXPECT_TRUE(stored.variableRename.empty());
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
