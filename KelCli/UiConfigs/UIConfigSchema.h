#pragma once
// The fixed schema of UI configuration documents: for each kind of JSON
// object (a definition) the ordered members it must have with the JSON type
// of each, and for five definitions the further members it may have. The
// checker applies one list to one object and reports the first fault only,
// so the order of a list decides which message a document with several
// faults receives.
#include <cpprest/details/basic_types.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace web::json {
class value;
}

namespace Orvalin::KelCli {

// One required member of an object. Type names: "string", "boolean", "int"
// (a number written without fraction or exponent), "object", "array" and
// "any"; any other name accepts no value. Every name compares exactly.
struct UIConfigSchemaRule {
    std::wstring_view type;
    std::wstring_view member;
    // The object's kind: names it in messages and finds its optional members.
    std::wstring_view definition;
};

using UIConfigSchemaRules = std::span<const UIConfigSchemaRule>;

namespace UIConfigSchema {

extern const UIConfigSchemaRules Config;
extern const UIConfigSchemaRules Connection;
extern const UIConfigSchemaRules LoadTable;
extern const UIConfigSchemaRules Column;
extern const UIConfigSchemaRules ConnectionProperties;
extern const UIConfigSchemaRules ConnectionFieldVisibility;
extern const UIConfigSchemaRules LoadTableProperties;
extern const UIConfigSchemaRules LoadTableFieldVisibility;
extern const UIConfigSchemaRules SourceTab;
extern const UIConfigSchemaRules ConnectionField;
extern const UIConfigSchemaRules LoadTableField;
extern const UIConfigSchemaRules ColumnField;
extern const UIConfigSchemaRules ListSettings;
extern const UIConfigSchemaRules TextBoxSettings;

// The members an object of the definition may have besides its rules'
// members; empty for a definition without any.
std::span<const std::wstring_view> OptionalMembers(std::wstring_view definition);

}  // namespace UIConfigSchema

// Whether the value passes the JSON type test of the type name.
// A member name as the JSON library takes it.
utility::string_t JsonName(std::wstring_view name);

bool HasUIConfigType(const web::json::value& value, std::wstring_view type);

class UIConfigSchemaChecker {
public:
    // Checks the object against the rules in order, then its members in the
    // order the JSON library keeps them (ascending by name): a member named
    // twice, or named by no rule and not optional for the first rule's
    // definition, is a fault. On the first fault appends its one message and
    // returns false.
    static bool Check(UIConfigSchemaRules rules, const web::json::value& object, std::vector<std::wstring>& messages);
};

}  // namespace Orvalin::KelCli
