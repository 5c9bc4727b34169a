#pragma once
// Object type keys as the repository numbers them (1 to 33, plus 69 for
// source mappings), their names, the repository metadata table-name rules and
// the predicates the program asks about keys and database types.
// A database type of 0 stands for the connected repository's RDBMS type.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CommonLib/CString.h"

namespace Orvalin {

inline constexpr int SourceMappingObjectTypeKey = 69;

// Names ---------------------------------------------------------------------

int ParseObjectTypeShortName(std::wstring_view text);  // std::out_of_range "Invalid ObjectType"
int ParseObjectTypeShortName(std::string_view utf8);
// Keys 1..33: the custom name list's entry when it is neither empty nor
// "Unused", else the filled name list's entry (std::invalid_argument before
// the list is filled); other keys: the key in decimal.
CString ObjectTypeName(int key);
// Empty for -1 and 0; std::out_of_range "Invalid object type" outside 1..33.
std::wstring ObjectTypeDisplayName(int key);
std::optional<int> ObjectTypeFromDisplayName(std::wstring_view name);

// The naming defaults (display names, possibly overridden by the user) are
// kept by the object naming code; it registers its look-ups here when it
// reads them. A program names once, at start, where they come from: a name
// asked for before anything has read them reads them then, so that every
// name is theirs whatever ran before in the process. Without either (a
// library's own tests), the default display names answer.
class INamingDefaultsLookup {
public:
    virtual ~INamingDefaultsLookup() = default;
    // std::out_of_range "Invalid object type" outside 1..33.
    virtual std::wstring DisplayName(int key) const = 0;
    virtual std::optional<int> KeyFromDisplayName(std::wstring_view name) const = 0;
};
// Pass nullptr to go back to the default display names. Not owned. Gives
// the look-up registered before.
const INamingDefaultsLookup* RegisterNamingDefaultsLookup(const INamingDefaultsLookup* lookup);
// Reads the naming defaults (registering their look-up) and gives their
// look-up. Pass nullptr to have none. Gives the source registered before.
using NamingDefaultsSource = const INamingDefaultsLookup& (*)();
NamingDefaultsSource RegisterNamingDefaultsSource(NamingDefaultsSource source);
// The default display name of keys 1..33 (empty for 33), else nothing.
std::optional<std::wstring_view> DefaultObjectTypeDisplayName(int key);

// Repository metadata tables -------------------------------------------------
// Keys without a metadata table: std::logic_error
// "Object type does not correspond to a table in the MetaData repository".

std::wstring ObjectTypeTableStem(int key);
std::wstring ObjectTypeInitials(int key);
std::wstring MetaTableName(int key);
std::wstring MetaTableColumnPrefix(int key);
std::wstring MetaColumnTableName(int key);
std::wstring MetaColumnPrefix(int key);

// Whether the object type's column table is filtered on its join-flag column
// (5, 6, 7, 9, 18, 20, 21, 26 and 27): the rule of HasJoinFlagColumn.
bool ObjectTypeHasJoinFlag(int key);
// Whether objects of the type take source mappings (5, 6, 7, 9 and 26 to 32),
// never on database types 9 and 12: the rule of IsKeyedTableObjectType.
bool ObjectTypeTakesSourceMappings(int rdbmsType, int key);

// Predicates -----------------------------------------------------------------

bool IsExportObjectType(int key);
bool IsExportOnSqlServerOrOracle(int key);
bool IsLoadObjectType(int key);
bool IsStageOrIndexObjectType(int key);
bool IsViewObjectType(int key);
bool IsTableObjectType(int key);
bool HasObjectTableMetadata(int key);
bool IsCreatedInTargetObjectType(int key);
bool HasJoinFlagColumn(int key);
bool IsFactDimensionOrModelObjectType(int key);
bool IsKeyedTableObjectType(int databaseType, int key);
std::span<const int> GetKeyedTableObjectTypes();
bool SupportsUpdateRoutine(int databaseType, int key);
bool SupportsCustomRoutine(int databaseType, int key);
// Scripts for an object's operations: only on a custom database target (13)
// of a repository on SQL Server or Oracle (the connected repository's type).
bool SupportsTargetScripts(int databaseType);
bool SupportsObjectComments(int databaseType, int key);
// Whether objects of the type take comments on a target of the database
// type (the target operations' name for SupportsObjectComments): not on PDW
// (11) or Tabular (12); object types 2, 5 to 9, 12, 18, 21, 22 and 26 to 32.
bool SupportsComments(int databaseType, int key);
bool IsOracleFactOrLoadObjectType(int databaseType, int key);
int ObjectTypeStorageClass(int key);

// How an object uses a template it links: the link's indicator character and
// the storage class of the object's type. Class 1 knows the indicators 1 to 5
// and 7 to 9, class 2 knows 3, 4 and 6 to 9; anything else is no use at all
// and comes back as ('0', 0).
struct TemplateUsage {
    wchar_t Code = L'0';
    short Class = 0;
    bool operator==(const TemplateUsage&) const = default;
};
TemplateUsage MakeTemplateUsage(wchar_t code, short storageClass);
std::wstring ObjectSubTypeCodes(int databaseType, int key);

bool IsSqlServerDb2OrOracle(int databaseType);
bool IsSequenceKeyDatabase(int databaseType);

}  // namespace Orvalin
