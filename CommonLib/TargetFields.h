#pragma once
// Every value of a repository row, or of a command's option kept in one,
// that the program writes into the SQL text it sends to a target, each with
// its kind: what the target must take it as. The reads that give such a
// value check it here with the row's own words (CVqlMetaCom::TakeTargetField),
// and a statement for a target (TargetSql) takes a value only as
// TargetFieldSql makes it, so a value reaches the target as one name, one
// word of a fixed list, one data type, one number, one constant, one literal
// quoted by the target's own rule or, by its nature, as code that goes out as
// written.
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetNames.h"
#include "CommonLib/TargetSql.h"

namespace Orvalin {

enum class TargetFieldKind {
    Name,           // one name of the RDBMS
    CatalogName,    // a name as the target's catalogue gives it: written as one name (TargetNameOfCatalog)
    QualifiedName,  // names the program joined with dots (a middle one may be empty: "db..t")
    NameList,       // names separated by commas
    Word,           // one word of the row's list, in any case
    Words,          // words of the row's list separated by blanks, in any case
    DataType,       // one data type of a column definition
    Number,         // a whole number, then at most one word of the row's list, or one alone
    Constant,       // one constant, or a parenthesised list of constants
    Literal,        // the text of a literal the program quotes: no control character, no line break
    Text,           // the text of a literal the program quotes: any text without a zero
    Code,           // SQL by nature: goes out as written, its tokens replaced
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
    QualifiedName,
    RepositoryQualifier,
    CatalogName,
    Description,
    ColumnComment,
    ViewDefinition,
    ViewWhere,
    ViewTransformCode,
    ViewLockMode,
    ReplicaName,
    ReplicaSchema,
    ReplicaDatabase,
    ReplicaWhere,
    ReplicaLockMode,
    JoinColumnName,
    JoinSourceTable,
    JoinSourceColumn,
    JoinTransformCode,
    JoinWhere,
    JoinPostFix,
    StoredDdl,
    TemplateDdl,
    SqlBlock,
    ConnectionSql,
    ParameterValue,
    ExtendedPropertyValue,
    StatisticsStatements,
    ProcedureSignature,
    LoginName,
    PartitionText,
    AdapterDdl,
    BlockTerminator,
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

// The value as a statement for the target takes it: a name, list, word,
// number, data type or constant as it stands (trailing blanks aside), kept
// from the token passes; a literal quoted by the target's own rule (see
// TargetLiteralText); code as written, its tokens to be replaced. None when
// the field's rule refuses it, or when it holds a token a later pass would
// replace.
std::optional<TargetSql> TargetFieldSql(RdbmsType rdbms, TargetField field, std::wstring_view text,
                                        TargetNameQuoting quoting = TargetNameQuoting::AsItStands);

// The text of a field the table lists as code, taken whole without a copy
// (a procedure's lines may be the largest text a run holds). Throws
// std::logic_error for a field of any other kind.
TargetSql TargetFieldCode(TargetField field, std::wstring&& text);

// A name the field takes, as the literal of the text its target's catalogue
// holds for it (TargetCatalogName): what a catalogue query compares its
// columns with, exactly. None when the field refuses the name.
std::optional<TargetSql> TargetCatalogNameSql(RdbmsType rdbms, TargetField field, std::wstring_view name,
                                              TargetNameQuoting quoting = TargetNameQuoting::AsItStands);

// A literal of the text by the target's own rule: on the PostgreSQL family
// (Greenplum, ParAccel) a text with a backslash is written E'...' with its
// backslashes and quotes doubled, so that no setting of
// standard_conforming_strings lets a backslash end it; on Hive a backslash
// and a quote are escaped with a backslash; elsewhere the quotes are
// doubled.
std::wstring TargetLiteralText(RdbmsType rdbms, std::wstring_view text);

// The literal of a part of a statement (made of checked parts only) by the
// target's own rule: a name a catalogue function or a command text takes as
// a literal ("object_id(N'dbo.t')", "ADMIN_CMD('REORG TABLE s.t')").
TargetSql TargetLiteralOf(RdbmsType rdbms, const TargetSql& part);

// A value refused where a statement is built: the refusal in the words of
// TargetFieldRefusal.
class TargetValueRefused : public std::runtime_error {
public:
    explicit TargetValueRefused(std::wstring refusal);
    const std::wstring& Refusal() const { return m_refusal; }

private:
    std::wstring m_refusal;
};

// TargetFieldSql, or TargetValueRefused naming the subject and the field.
TargetSql TakeTargetFieldSql(RdbmsType rdbms, TargetField field, std::wstring_view subject, std::wstring_view text,
                             TargetNameQuoting quoting = TargetNameQuoting::AsItStands);
TargetSql TakeTargetCatalogNameSql(RdbmsType rdbms, TargetField field, std::wstring_view subject,
                                   std::wstring_view name, TargetNameQuoting quoting = TargetNameQuoting::AsItStands);

}  // namespace Orvalin
