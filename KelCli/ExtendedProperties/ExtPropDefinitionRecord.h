#pragma once
// An extended property definition as a definitions file gives it and as the
// repository holds it, with the checks a definition passes before any of its
// rows is written, and its scopes: the connection types, database types and
// object types it applies to, named by their texts and stored as links to
// the fixed rows of vq_ext_prop_scope.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/Cancellation.h"

namespace Orvalin::Dao {
struct ExtPropDefTableRow;
struct ExtPropScopeTableRow;
}  // namespace Orvalin::Dao

namespace Orvalin::KelCli {

class JsonPlace;

enum class ExtPropScopeKind : std::int32_t {
    ConnectionTypeScope = 0,
    DatabaseTypeScope = 1,
    ObjectTypeScope = 2,
};

// A connection type number, a target database type number or an object type
// key, by its kind. Both empty: the text named nothing.
struct ExtPropScopeId {
    std::optional<ExtPropScopeKind> kind;
    std::optional<std::int32_t> value;

    bool operator==(const ExtPropScopeId&) const = default;
};

// From a file: the text as written; from the repository: the type's name.
struct ExtPropScopeString {
    ExtPropScopeId id;
    std::wstring text;

    bool operator==(const ExtPropScopeString&) const = default;
};

// One row of vq_ext_prop_scope; it carries one of the three.
struct ExtPropScope {
    std::int32_t id = 0;
    // The first character of eps_con_type; 0 when NULL or empty.
    wchar_t connectionTypeCode = 0;
    // -1 when NULL.
    std::int32_t objectType = -1;
    // -1 when NULL.
    std::int32_t databaseType = -1;
};

ExtPropScope ToExtPropScope(const Dao::ExtPropScopeTableRow& row);

struct NameCheckResult {
    bool valid = true;
    // Follows the field's name in the failure: " must not be empty".
    std::string reason;
};

// Empty (unless allowed), longer than 64 UTF-16 units, or holding a
// character other than an ASCII letter or digit and the extra ones.
NameCheckResult CheckDefinitionName(std::wstring_view text, std::wstring_view extraCharacters, bool emptyAllowed);

struct ExtPropDefinitionRecord {
    // From a file: read and never used.
    std::int32_t key = 0;
    std::wstring displayName;
    // The name a definition is found by.
    std::wstring variableName;
    // A new variable name for modify; empty keeps the name.
    std::wstring variableRename;
    std::wstring description;
    bool masked = false;
    std::int32_t order = 0;
    std::vector<ExtPropScopeString> scopes;

    // Checks the names and the description, then parses the scope texts into
    // their ids and refuses those a definition may not name. Fails with the
    // first fault as a runtime error.
    void Validate();
};

// One object of a definitions file's "Extended Property Definitions" array;
// the members are read in their order, so the first one missing fails (naming
// the member and the definition, as a value of another type does). Numbers
// are cut toward zero. The scope ids are not set yet.
ExtPropDefinitionRecord ParseExtPropDefinition(const JsonPlace& definition);

// The definition of a repository row: no rename, no scopes; masked when the
// mask is "Y" in either case.
ExtPropDefinitionRecord ToExtPropDefinitionRecord(const Dao::ExtPropDefTableRow& row);

// Sets each scope's id from its text, in any letter case: an object type's
// display name first, then a target database type, then a connection type.
// "Unrecognised scope string "<text>"" when none names it.
void ParseScopeStrings(std::vector<ExtPropScopeString>& scopes);

// Refuses the types no definition may name: object types other than 1 to 33
// (and 11, the connection), database types other than 1 to 13 (and 10),
// connection types other than the file system ones (3, 4 and 7).
void CheckScopeStrings(const std::vector<ExtPropScopeString>& scopes);

// The id of the first scope row of the scope's kind and value.
std::int32_t FindScopeId(const std::vector<ExtPropScope>& rows, const ExtPropScopeString& scope);

// The scope of a row with its type's name; no kind for a row without a
// connection type, a database type or an object type of 1 to 33.
ExtPropScopeString ToScopeString(const ExtPropScope& row);

// The rows a definition may name, as scope strings, in the order given.
std::vector<ExtPropScopeString> SelectListableScopes(const std::vector<ExtPropScope>& rows,
                                                     CancellationCheck& cancellation);

// A definition's linked scope row as show names it; none for a row with
// neither a connection type, a database type nor an object type.
std::optional<ExtPropScopeString> LinkedScopeString(const ExtPropScope& row);

}  // namespace Orvalin::KelCli
