#pragma once
// Every value of a repository row, or of a command's option kept in one,
// that the program writes into the SQL text it sends to a target, each with
// its kind: what the target must take it as. The statement builders and the
// reads that feed them take such a value only through this table (see
// CVqlMetaCom::TakeTargetField), so a value reaches the target as one name,
// one word of a fixed list, one data type, one number or one constant, or,
// by its nature, as code that goes out as written.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetNames.h"

namespace Orvalin {

enum class TargetFieldKind {
    Name,      // one name of the RDBMS
    NameList,  // names separated by commas
    Word,      // one word of the row's list, in any case
    DataType,  // one data type of a column definition
    Number,    // a whole number, then at most one word of the row's list, or one alone
    Constant,  // one constant, or a parenthesised list of constants
    Literal,   // the text of a literal the program quotes: no control character, no line break
    Code,      // SQL by nature: goes out as written, its tokens replaced
};

enum class TargetField {
    ObjectName,
    TargetDatabase,
    ConnectionDatabase,
    Schema,
    Owner,
    TemporaryDatabase,
    Sequence,
    Tablespace,
    ColumnName,
    SourceTable,
    SourceColumn,
    DataType,
    DefaultValue,
    CompressValue,
    CharacterSet,
    ColumnFormat,
    ColumnTitle,
    IndexSpace,
    DataBlockSize,
    PrimaryIndexName,
    PrimaryIndexColumns,
    DistributionColumns,
    OrganizeColumns,
    SqlServerDataCompression,
    GreenplumOrientation,
    GreenplumDataCompression,
    IndexBuildLog,
    PostFix,
    PartitionFunction,
    PartitionScheme,
    IndexName,
    IndexColumn,
    IndexTablespace,
    IndexHashColumns,
    IndexHashOrder,
    IndexWhere,
    IndexOptions,
    ProcedureName,
    ProcedureDatabase,
    ProcedureSchema,
    ProcedureBody,
};

struct TargetFieldRow {
    TargetField field;
    std::wstring_view source;  // the row and column the value comes from
    TargetFieldKind kind;
    std::wstring_view words = {};  // Word: the list; Number: its units and the words alone (space-separated)
    TargetNameKind nameKind = TargetNameKind::Identifier;
};

// The table, one row for each TargetField in its order.
std::span<const TargetFieldRow> TargetFieldRows();
const TargetFieldRow& TargetFieldRowOf(TargetField field);

// True when the RDBMS takes the text (trailing spaces aside) as the field's
// kind; an empty text is none, and true. Code is always taken.
bool IsTargetFieldText(RdbmsType rdbms, TargetField field, std::wstring_view text,
                       TargetNameQuoting quoting = TargetNameQuoting::AsItStands);

// The first token the text still holds of those replaced in the whole
// statement after its values are taken ("$P<name>$", "$VQL_EXP_<name>$"),
// up to its closing "$" or the end; empty for none.
std::wstring_view HeldSubstitutionToken(std::wstring_view text);

// The refusal of the field's value as the target would receive it
// (`value`, the row's text `raw` with its tokens replaced), in the words
// every refusal uses: `<subject> is not sent to its target: <label>,
// "<raw>", [is "<value>" with its tokens replaced, and] is not one <RDBMS>
// name.` (or "data type", "of <words>", ...); a value still holding a token
// is refused as such. None when taken.
std::optional<std::wstring> TargetFieldRefusal(RdbmsType rdbms, TargetField field, std::wstring_view subject,
                                               std::wstring_view label, std::wstring_view raw, std::wstring_view value,
                                               TargetNameQuoting quoting = TargetNameQuoting::AsItStands);

}  // namespace Orvalin
