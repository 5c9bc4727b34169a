#pragma once
// Whether a target RDBMS takes a text as one name. Database, schema, owner
// and object names come from repository rows that anyone who may write the
// repository can set, and the program writes them into the DDL it sends to
// a target as they stand; a text that is not one name there could end the
// statement and start another. Each RDBMS's rule is a row of data.
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"

namespace Orvalin {

// How a text reaches the SQL: as it stands, or between the two double
// quotes the program puts around it for a target whose encapsulation says
// so.
enum class TargetNameQuoting { AsItStands, QuotedByProgram };

// What the name names: an Oracle database may be a dotted global name (its
// service name), which stands alone, never inside a qualified name.
enum class TargetNameKind { Identifier, Database };

// True when the RDBMS of that target type takes the text (trailing spaces
// aside, as fixed-width columns give them) as one name: one regular
// identifier of the RDBMS, or one delimited identifier in its delimiters
// with its closing delimiter doubled inside; quoted by the program, any
// text without a double quote. Never a text with a statement separator, a
// comment, a control character or an unbalanced delimiter. An empty text
// is no name, and true: the callers leave an absent part out.
bool IsOneTargetName(RdbmsType rdbms, std::wstring_view text, TargetNameKind kind = TargetNameKind::Identifier,
                     TargetNameQuoting quoting = TargetNameQuoting::AsItStands);

// True when the text (trailing spaces aside) is names of the RDBMS joined by
// dots, as the program qualifies a name with its database and schema: each
// one name as IsOneTargetName takes it, a dot inside a delimited one being
// its own; a part between two dots may be empty ("db..t"), the first and
// the last may not. An empty text is none, and true.
bool IsOneTargetQualifiedName(RdbmsType rdbms, std::wstring_view text);

// The text a target's catalogue holds for a name as a statement gives it
// (trailing spaces aside): a delimited name without its delimiters, its
// doubled closing delimiters halved; a regular name as the RDBMS folds it,
// the ASCII letters lower-cased on the PostgreSQL family (Greenplum,
// ParAccel) and Hive, and every letter upper-cased on Oracle, Db2 and Netezza; as it
// stands where the catalogue compares names without regard to case (SQL
// Server, PDW, Teradata) and on any other target.
std::wstring TargetCatalogName(RdbmsType rdbms, std::wstring_view name);

// A name as a target's catalogue gives it (trailing spaces aside), written as
// one name of the RDBMS: as it stands where it is a regular identifier the
// RDBMS would not fold to another, else between the RDBMS's delimiters with
// the closing one doubled. None for a text that no name can hold as the
// program sends it (a control character, a statement separator or comment
// marker).
std::optional<std::wstring> TargetNameOfCatalog(RdbmsType rdbms, std::wstring_view name);

// True when the text holds what could end a statement or open a comment
// wherever it stands: a line break or another control character but a tab,
// a ";", "--", "/*" or "*/".
bool HoldsTargetStatementBreak(std::wstring_view text);

// True when the text (trailing spaces aside) is one data type of a column
// definition on the target: a type name of one or more words (a word may be
// one name of the RDBMS, or a dotted name of a user-defined type), then
// parenthesised lists of numbers (negative ones, and ones with a unit of
// length K, M or G), MAX, "*" or words ("10 CHAR",
// "PERIOD(DATE)") and the words the products' types carry ("CHARACTER SET
// UNICODE", "WITH TIME ZONE", "FOR BIT DATA", "UNSIGNED"); Hive's "<...>"
// element types and an array's "[]" where the RDBMS has them. Never a comma
// or a closing parenthesis outside the type's own lists, an unbalanced one, a
// quote, an operator, a statement separator, a comment or a control
// character but a tab: nothing that could close the column list, add a
// column or a statement. Spaces and tabs separate the parts. An empty text
// is no type, and true.
bool IsOneTargetDataType(RdbmsType rdbms, std::wstring_view text);

}  // namespace Orvalin
