/*
 * Decides whether a text may stand at a given place of a statement for a target database, and
 * wraps an accepted text as TargetSql. A constant table gives each field its kind, and the kind
 * picks the test, the wording of a refusal and the form in which the text is written.
 * TargetFieldRefusal returns the reason as a text before anything is built; the Take functions run
 * the same test while a statement is put together and throw TargetValueRefused instead. Fields of
 * code pass untested and are wrapped as code, the others as values.
 */
#include "CommonLib/TargetFields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cwctype>
#include <iterator>

#include "CommonLib/TargetSqlMaker.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

using Kind = TargetFieldKind;
using Field = TargetField;

// What a Teradata view locks its tables for ("LOCK ROW FOR ACCESS" is the
// program's own clause).
constexpr std::wstring_view kLockWords = L"ACCESS READ SHARE WRITE EXCLUSIVE CHECKSUM MODE NOWAIT OVERRIDE";

// A row holds the field, the source that a refusal at build time names, the kind, the words or
// units for the kinds that have them, and the kind of name, which is read for Kind::Name only. The
// position matters too, since TargetFieldRowOf uses the field's number as the index.
constexpr std::array kRows{
    TargetFieldRow{Field::ObjectName, L"oo_name", Kind::Name},
    TargetFieldRow{Field::TargetDatabase, L"dt_database", Kind::Name, {}, TargetNameKind::Database},
    TargetFieldRow{Field::ConnectionDatabase, L"dc_database_id", Kind::Name, {}, TargetNameKind::Database},
    TargetFieldRow{Field::Schema, L"dt_schema (target modify --schema)", Kind::Name},
    TargetFieldRow{Field::Owner, L"TGTOWNER of dt_tgt_attributes", Kind::Name},
    TargetFieldRow{
        Field::TemporaryDatabase, L"TGTTEMPDB of dt_tgt_attributes", Kind::Name, {}, TargetNameKind::Database},
    TargetFieldRow{Field::Sequence, L"the sequence of an artificial key", Kind::Name},
    TargetFieldRow{Field::Tablespace, L"ft_tablespace (and the other tables' tablespaces)", Kind::Name},
    TargetFieldRow{Field::ColumnName, L"fc_col_name (and the other columns' names)", Kind::Name},
    TargetFieldRow{Field::SourceTable, L"vc_src_table", Kind::Name},
    TargetFieldRow{Field::SourceColumn, L"vc_src_column", Kind::Name},
    TargetFieldRow{Field::DataType, L"fc_data_type", Kind::DataType},
    TargetFieldRow{Field::DefaultValue, L"fc_default_value", Kind::Code},
    TargetFieldRow{Field::CompressValue, L"fc_compress_value", Kind::Constant},
    TargetFieldRow{Field::CharacterSet, L"CSET= of fc_attributes", Kind::Word,
                   L"LATIN UNICODE GRAPHIC KANJISJIS KANJI1"},
    TargetFieldRow{Field::ColumnFormat, L"fc_format", Kind::Literal},
    TargetFieldRow{Field::ColumnTitle, L"fc_display_name", Kind::Literal},
    TargetFieldRow{Field::IndexSpace, L"ft_indexspace", Kind::Name},
    TargetFieldRow{Field::DataBlockSize, L"ft_data_block_size", Kind::Number,
                   L"BYTES KBYTES KILOBYTES K MAXIMUM MINIMUM"},
    TargetFieldRow{Field::PrimaryIndexName, L"ih_index_name of the primary index", Kind::Name},
    TargetFieldRow{Field::PrimaryIndexColumns, L"ic_column of the primary index", Kind::NameList},
    TargetFieldRow{Field::DistributionColumns, L"the distribution columns", Kind::NameList},
    TargetFieldRow{Field::OrganizeColumns, L"the organizing columns", Kind::NameList},
    TargetFieldRow{Field::SqlServerDataCompression, L"datacompression= of ft_attributes", Kind::Word,
                   L"NONE ROW PAGE COLUMNSTORE COLUMNSTORE_ARCHIVE"},
    TargetFieldRow{Field::GreenplumOrientation, L"orientation= of ft_attributes", Kind::Word, L"ROW COLUMN PARQUET"},
    TargetFieldRow{Field::GreenplumDataCompression, L"datacompression= of ft_attributes", Kind::Word,
                   L"ZLIB ZSTD QUICKLZ RLE_TYPE NONE"},
    TargetFieldRow{Field::IndexBuildLog, L"IndexBuildLog= of ft_attributes", Kind::Word, L"NULL ON OFF"},
    TargetFieldRow{Field::PostFix, L"ft_post_fix", Kind::Code},
    TargetFieldRow{Field::PartitionFunction, L"the partition function", Kind::Code},
    TargetFieldRow{Field::PartitionScheme, L"the partition scheme", Kind::Code},
    TargetFieldRow{Field::IndexName, L"ih_index_name", Kind::Name},
    TargetFieldRow{Field::IndexColumn, L"ic_column", Kind::Name},
    TargetFieldRow{Field::IndexTablespace, L"ih_tablespace", Kind::Name},
    TargetFieldRow{Field::IndexHashColumns, L"ih_index_partition", Kind::NameList},
    TargetFieldRow{Field::IndexHashOrder, L"ih_index_order_by", Kind::Code},
    TargetFieldRow{Field::IndexWhere, L"ih_where", Kind::Code},
    TargetFieldRow{Field::IndexOptions, L"ih_index_options", Kind::Code},
    TargetFieldRow{Field::ProcedureName, L"ph_name", Kind::Name},
    TargetFieldRow{Field::ProcedureDatabase, L"the procedure's database", Kind::Name, {}, TargetNameKind::Database},
    TargetFieldRow{Field::ProcedureSchema, L"the procedure's schema", Kind::Name},
    TargetFieldRow{Field::ProcedureBody, L"the procedure's lines", Kind::Code},
    TargetFieldRow{Field::QualifiedName, L"the name the program qualifies with its database and schema",
                   Kind::QualifiedName},
    TargetFieldRow{Field::RepositoryQualifier, L"the repository's database and schema ([METABASE])",
                   Kind::QualifiedName},
    TargetFieldRow{Field::CatalogName, L"a name its target's catalogue gives", Kind::CatalogName},
    TargetFieldRow{Field::Description, L"its description (the comment on it)", Kind::Text},
    TargetFieldRow{Field::ColumnComment, L"the source strategy of a column (the comment on it)", Kind::Text},
    TargetFieldRow{Field::ViewDefinition,
                   L"the statement of a user's view (vt_gen_spec, vt_where, vt_attributes, "
                   L"vt_post_fix, vt_view_where)",
                   Kind::Code},
    TargetFieldRow{Field::ViewWhere, L"vt_view_where", Kind::Code},
    TargetFieldRow{Field::ViewTransformCode, L"vc_transform_code", Kind::Code},
    TargetFieldRow{Field::ViewLockMode, L"vt_lock_mode", Kind::Words, kLockWords},
    TargetFieldRow{Field::ReplicaName, L"vr_view_name", Kind::Name},
    TargetFieldRow{Field::ReplicaSchema, L"vr_schema", Kind::Name},
    TargetFieldRow{Field::ReplicaDatabase, L"vr_database", Kind::Name, {}, TargetNameKind::Database},
    TargetFieldRow{Field::ReplicaWhere, L"vr_view_where", Kind::Code},
    TargetFieldRow{Field::ReplicaLockMode, L"vr_lock_mode", Kind::Words, kLockWords},
    TargetFieldRow{Field::JoinColumnName, L"jc_col_name", Kind::Name},
    TargetFieldRow{Field::JoinSourceTable, L"jc_src_table", Kind::Name},
    TargetFieldRow{Field::JoinSourceColumn, L"jc_src_column", Kind::Name},
    TargetFieldRow{Field::JoinTransformCode, L"jc_transform_code", Kind::Code},
    TargetFieldRow{Field::JoinWhere, L"jt_where", Kind::Code},
    TargetFieldRow{Field::JoinPostFix, L"jt_post_fix", Kind::Code},
    TargetFieldRow{Field::StoredDdl, L"the table's own DDL (vq_table_attributes)", Kind::Code},
    TargetFieldRow{Field::TemplateDdl, L"the DDL a template gives", Kind::Code},
    TargetFieldRow{Field::SqlBlock, L"a SQL block of an application or a procedure", Kind::Code},
    TargetFieldRow{Field::ConnectionSql, L"DropTableSQL~, DropViewSQL~ and RowCountSQL~ of dc_attributes", Kind::Code},
    TargetFieldRow{Field::ParameterValue, L"dss_parameter_value (the value of a $P...$ token)", Kind::Code},
    TargetFieldRow{Field::ExtendedPropertyValue, L"epv_value (the value of a $VQL_EXP_...$ token)", Kind::Code},
    TargetFieldRow{Field::StatisticsStatements, L"the table's statistics statements (vq_table_attributes)", Kind::Code},
    TargetFieldRow{Field::ProcedureSignature, L"the arguments _v_procedure gives of a Netezza procedure", Kind::Code},
    TargetFieldRow{Field::LoginName, L"the user name of the repository's login", Kind::Literal},
    TargetFieldRow{Field::PartitionText, L"the partition text a list of storage areas is asked with", Kind::Literal},
    TargetFieldRow{Field::AdapterDdl, L"the DDL the adapter of a Hive target gives", Kind::Code},
    TargetFieldRow{Field::BlockTerminator, L"the repository's SQL block terminator", Kind::Code},
};

// One row for each field, in the order of the enumeration: a field added
// without its row does not compile.
constexpr bool RowsInOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].field) != i)
            return false;
    return true;
}
static_assert(RowsInOrder(), "each TargetField has its row, in order");
// Rows dropped from the end would leave the others in order and pass RowsInOrder, so the table's
// length is tied to its last field as well.
static_assert(static_cast<std::size_t>(Field::BlockTerminator) + 1 == kRows.size(), "the last TargetField has a row");

// Strips spaces and tabs only, so a line break at either end stays and reaches the caller's test.
// The result is a view into the given text and lives no longer than that.
std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    return text;
}

// Takes the ten ASCII digits alone, whatever the locale, unlike the letter tests further down.
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // The sizes are compared first because this form of std::equal reads b as far as a reaches.
    // Letters are matched one by one through towupper, so those outside ASCII follow the locale in
    // force.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towupper(x) == std::towupper(y);
           });
}

// True when the text is one of the space-separated words.
bool IsOneOfWords(std::wstring_view words, std::wstring_view text)
{
    // An empty list has no word to match, so the answer is false. With the words "ROW COLUMN" and
    // the text "column", the first turn compares "ROW", then from is 4, no further space is found
    // and the end of the list closes the last word.
    for (std::size_t from = 0; from < words.size();) {
        std::size_t space = words.find(L' ', from);
        if (space == std::wstring_view::npos)
            space = words.size();
        if (EqualsIgnoringCase(words.substr(from, space - from), text))
            return true;
        from = space + 1;
    }
    return false;
}

// One or more of the words, separated by blanks.
bool AreWords(std::wstring_view words, std::wstring_view text)
{
    // Order and repetition are free: "ACCESS READ" and "READ READ" both pass. Several blanks in a
    // row give empty pieces, which are skipped, and a text of blanks alone fails because no word
    // was seen.
    bool any = false;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t blank = text.find_first_of(L" \t", from);
        const std::size_t end = blank == std::wstring_view::npos ? text.size() : blank;
        if (end > from) {
            if (!IsOneOfWords(words, text.substr(from, end - from)))
                return false;
            any = true;
        }
        from = end + 1;
    }
    return any;
}

// Digits and at most one of the words after them, or one of the words alone.
bool IsWholeNumber(std::wstring_view text, std::wstring_view units)
{
    // With KBYTES among the units, "64 KBYTES" and "64KBYTES" both pass: the digits end at 2 and
    // the trimmed rest is a unit. "64.5" leaves ".5" and fails. The digits are never converted to
    // a number, so a long run cannot overflow and no range is checked.
    if (IsOneOfWords(units, text))
        return true;
    std::size_t at = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    if (at == 0)
        return false;
    const std::wstring_view unit = Trimmed(text.substr(at));
    return unit.empty() || IsOneOfWords(units, unit);
}

// A number, a quoted text (its quotes doubled inside), NULL, or DATE, TIME
// or TIMESTAMP before a quoted text.
class ConstantReader {
public:
    explicit ConstantReader(std::wstring_view text) : m_text(text) {}

    // Accepts one item or a list in parentheses, and only when nothing but blanks follows. The
    // opening parenthesis and each comma must lead to an item, so "()" and "(1,)" fail, and lists
    // do not nest because Item knows no parenthesis. A reader is good for one call, since the
    // position is not set back.
    bool Read()
    {
        Blanks();
        if (!AtEnd() && m_text[m_at] == L'(') {
            ++m_at;
            for (;;) {
                if (!Item())
                    return false;
                Blanks();
                if (AtEnd())
                    return false;
                if (m_text[m_at] == L')') {
                    ++m_at;
                    break;
                }
                if (m_text[m_at] != L',')
                    return false;
                ++m_at;
            }
        } else if (!Item()) {
            return false;
        }
        Blanks();
        return AtEnd();
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }

    void Blanks()
    {
        while (!AtEnd() && (m_text[m_at] == L' ' || m_text[m_at] == L'\t'))
            ++m_at;
    }

    // On success the position is just behind the item, where Read looks for a comma, a closing
    // parenthesis or the end. After a failure it may be anywhere, so callers give up at once and
    // try nothing else from there.
    bool Item()
    {
        Blanks();
        if (AtEnd())
            return false;
        const wchar_t c = m_text[m_at];
        if (c == L'\'')
            return Quoted();
        if (c == L'+' || c == L'-' || c == L'.' || IsDigit(c))
            return Number();
        // Takes the whole run of letters before comparing, so "NULLS" is not read as NULL with a
        // letter left over. A character that starts no item gives an empty word, which matches
        // nothing and ends in a refusal.
        std::size_t end = m_at;
        while (end < m_text.size() && std::iswalpha(m_text[end]))
            ++end;
        const std::wstring_view word = m_text.substr(m_at, end - m_at);
        m_at = end;
        if (EqualsIgnoringCase(word, L"NULL"))
            return true;
        if (!IsOneOfWords(L"DATE TIME TIMESTAMP", word))
            return false;
        // The type word alone is no constant: DATE '2020-01-31' passes and DATE without its quoted
        // text fails. What the quotes hold is not checked to be a date or a time.
        Blanks();
        return !AtEnd() && m_text[m_at] == L'\'' && Quoted();
    }

    // Starts on the opening quote. Two quotes together stand for one inside the text and are
    // passed over as a pair; a quote by itself closes. In 'it''s' the quote at 3 has its twin at
    // 4, reading goes on at 5, and the quote at 6 ends the item with the position at 7. Text that
    // runs out first is refused.
    bool Quoted()
    {
        for (++m_at; !AtEnd(); ++m_at) {
            if (m_text[m_at] != L'\'')
                continue;
            if (m_at + 1 < m_text.size() && m_text[m_at + 1] == L'\'') {
                ++m_at;
                continue;
            }
            ++m_at;
            return true;
        }
        return false;
    }

    bool Number()
    {
        if (m_text[m_at] == L'+' || m_text[m_at] == L'-')
            ++m_at;
        // Digits are counted on both sides of the point, so "5." and ".5" are numbers while "."
        // and "+" are not.
        std::size_t digits = 0;
        for (; !AtEnd() && IsDigit(m_text[m_at]); ++m_at)
            ++digits;
        if (!AtEnd() && m_text[m_at] == L'.')
            for (++m_at; !AtEnd() && IsDigit(m_text[m_at]); ++m_at)
                ++digits;
        if (digits == 0)
            return false;
        if (!AtEnd() && (m_text[m_at] == L'E' || m_text[m_at] == L'e')) {
            ++m_at;
            if (!AtEnd() && (m_text[m_at] == L'+' || m_text[m_at] == L'-'))
                ++m_at;
            // An exponent mark needs at least one digit after its optional sign: "1E5" and "1e-5"
            // pass, "1E" and "1E+" do not.
            const std::size_t from = m_at;
            while (!AtEnd() && IsDigit(m_text[m_at]))
                ++m_at;
            if (m_at == from)
                return false;
        }
        // A letter or digit touching the number spoils it, as in "12AB", where reading stops at
        // the A. Other characters are left for Read to judge: "1.2.3" gets past here and fails
        // there at its second point.
        return AtEnd() || !std::iswalnum(m_text[m_at]);
    }

    std::wstring_view m_text;
    std::size_t m_at = 0;
};

// Names separated by commas, the whole between parentheses or not.
bool IsNameList(RdbmsType rdbms, std::wstring_view text, TargetNameQuoting quoting)
{
    // The parentheses come off only as a pair, and only one pair. A lone one stays part of the
    // first or last name and is judged with it.
    if (text.size() >= 2 && text.front() == L'(' && text.back() == L')')
        text = text.substr(1, text.size() - 2);
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(L',', from);
        const std::wstring_view name =
            Trimmed(text.substr(from, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - from));
        // An empty piece is refused here and not left to the name test, so "a,,b", "a," and "()"
        // are no lists. One name that fails refuses the whole list.
        if (name.empty() || !IsOneTargetName(rdbms, name, TargetNameKind::Identifier, quoting))
            return false;
        if (comma == std::wstring_view::npos)
            return true;
        from = comma + 1;
    }
}

std::wstring WordsListed(std::wstring_view words)
{
    std::wstring listed(words);
    // The search resumes two characters on, behind the comma and space just written. From one
    // character on it would find that same space again and never end.
    for (std::size_t at = listed.find(L' '); at != std::wstring::npos; at = listed.find(L' ', at + 2))
        listed.replace(at, 1, L", ");
    return listed;
}

// Gives the phrase that ends the sentence "... is not ...", so it has no full stop of its own.
// Words and units are taken from the row that the test uses, which keeps the message and the test
// in step. A type without a name is called "target". Code has no phrase in the switch because a
// field of code is never refused.
std::wstring KindText(RdbmsType rdbms, const TargetFieldRow& row)
{
    const std::wstring product = TargetTypeToString(rdbms).value_or(L"target");
    switch (row.kind) {
        case Kind::Name:
            return L"one " + product + L" name";
        case Kind::CatalogName:
            return L"a name " + product + L" statements can write";
        case Kind::QualifiedName:
            return L"one " + product + L" name qualified by its database and schema";
        case Kind::NameList:
            return L"one list of " + product + L" names";
        case Kind::Word:
            return L"one of " + WordsListed(row.words);
        case Kind::Words:
            return L"words of " + WordsListed(row.words);
        case Kind::DataType:
            return L"one " + product + L" data type";
        case Kind::Number:
            return L"one whole number" +
                   (row.words.empty() ? std::wstring() : L", one followed by or one of " + WordsListed(row.words));
        case Kind::Constant:
            return L"one " + product + L" constant or list of constants";
        case Kind::Literal:
            return L"one line of text without a control character";
        case Kind::Text:
            return L"a text without a zero character";
        case Kind::Code:
            break;
    }
    return L"code";
}

}  // namespace

// The span looks at the constant table itself, so it stays valid for as long as the program runs.
std::span<const TargetFieldRow> TargetFieldRows()
{
    return kRows;
}

// Indexes without a range check: the field must be one of the enumeration's own, and the
// assertions on the table make its number the place of its row.
const TargetFieldRow& TargetFieldRowOf(TargetField field)
{
    return kRows[static_cast<std::size_t>(field)];
}

// Kinds answered before the trim are judged on the text exactly as it stands, outer blanks
// included. The five below them, lists, words and numbers among them, are judged without those
// blanks. Code is always accepted, so a true answer for such a field says nothing about the text.
bool IsTargetFieldText(RdbmsType rdbms, TargetField field, std::wstring_view text, TargetNameQuoting quoting)
{
    const TargetFieldRow& row = TargetFieldRowOf(field);
    if (row.kind == Kind::Code)
        return true;
    if (row.kind == Kind::DataType)
        return IsOneTargetDataType(rdbms, text);
    if (row.kind == Kind::Name)
        return IsOneTargetName(rdbms, text, row.nameKind, quoting);
    if (row.kind == Kind::QualifiedName)
        return IsOneTargetQualifiedName(rdbms, text);
    if (row.kind == Kind::CatalogName)
        return TargetNameOfCatalog(rdbms, text).has_value();
    // A literal stays one while the splitter of statements keeps to its
    // quotes, which it does up to the end of a line.
    if (row.kind == Kind::Literal)
        return std::none_of(text.begin(), text.end(), [](wchar_t c) { return c < L' ' || c == 0x7F; });
    // A statement the driver takes as one zero-ended text would end at a
    // zero inside the literal.
    if (row.kind == Kind::Text)
        return text.find(L'\0') == std::wstring_view::npos;
    const std::wstring_view trimmed = Trimmed(text);
    // Blank text counts as a field left empty, not as a wrong value, so an optional word, number,
    // list or constant may be missing.
    if (trimmed.empty())
        return true;
    // Stands before the tests of the single kinds and so applies to all five. ConstantReader by
    // itself takes whatever is between quotes, line breaks included.
    if (HoldsTargetStatementBreak(trimmed))
        return false;
    switch (row.kind) {
        case Kind::NameList:
            return IsNameList(rdbms, trimmed, quoting);
        case Kind::Word:
            return IsOneOfWords(row.words, trimmed);
        case Kind::Words:
            return AreWords(row.words, trimmed);
        case Kind::Number:
            return IsWholeNumber(trimmed, row.words);
        case Kind::Constant:
            return ConstantReader(trimmed).Read();
        default:
            // A kind that gets no test in this function is refused, not let through.
            return false;
    }
}

// Returns the first substitution token as a view into the text, or an empty view when there is
// none. In "a$PX$b" the opener is at 1, the closing dollar at 4, and the result is "$PX$". A token
// that is never closed is returned up to the end of the text, so it still counts as held.
std::wstring_view HeldSubstitutionToken(std::wstring_view text)
{
    std::size_t at = std::wstring_view::npos;
    for (const std::wstring_view opener : {std::wstring_view(L"$VQL_EXP_"), std::wstring_view(L"$P")})
        at = std::min(at, text.find(opener));
    if (at == std::wstring_view::npos)
        return {};
    // Starting two characters on skips the opener's own dollar, which would otherwise be taken as
    // the closing one.
    const std::size_t close = text.find(L'$', at + 2);
    return text.substr(at, close == std::wstring_view::npos ? close : close + 1 - at);
}

// Returns nothing when the field may be sent, else the full sentence for the user. Here raw is the
// text as stored and value the same text after its tokens were replaced; only value is tested. A
// token still in value refuses it even if it would pass the test of its kind, because the text
// tested would not be the text sent. Fields of code return before that and may hold tokens.
std::optional<std::wstring> TargetFieldRefusal(RdbmsType rdbms, TargetField field, std::wstring_view subject,
                                               std::wstring_view label, std::wstring_view raw, std::wstring_view value,
                                               TargetNameQuoting quoting)
{
    const TargetFieldRow& row = TargetFieldRowOf(field);
    if (row.kind == Kind::Code)
        return std::nullopt;
    const std::wstring_view token = HeldSubstitutionToken(value);
    if (token.empty() && IsTargetFieldText(rdbms, field, value, quoting))
        return std::nullopt;
    std::wstring refusal = std::wstring(subject) + L" is not sent to its target: " + std::wstring(label) + L", \"" +
                           std::wstring(raw) + L"\", ";
    // Both texts are shown only when they differ. For GreenplumOrientation with raw "$PO$" and
    // value "DIAGONAL", the sentence goes on: is "DIAGONAL" with its tokens replaced, and is not
    // one of ROW, COLUMN, PARQUET.
    if (raw != value)
        refusal += L"is \"" + std::wstring(value) + L"\" with its tokens replaced, and ";
    if (!token.empty())
        return refusal + L"holds the token " + std::wstring(token) + L", which would be replaced after the check.";
    return refusal + L"is not " + KindText(rdbms, row) + L".";
}

// Quotes a text as the target reads it. The text it's becomes 'it\'s' for Hive and 'it''s' for the
// others. Backslashes are doubled for Hive, and for Greenplum and ParAccel, where the literal then
// opens with E: a\b becomes E'a\\b'. Other targets get a backslash unchanged.
std::wstring TargetLiteralText(RdbmsType rdbms, std::wstring_view text)
{
    const bool postgres = rdbms == RdbmsType::Greenplum || rdbms == RdbmsType::ParAccel;
    const bool backslashes = postgres && text.find(L'\\') != std::wstring_view::npos;
    std::wstring literal = backslashes ? L"E'" : L"'";
    literal.reserve(text.size() + 3);
    for (const wchar_t c : text) {
        // Hive's case comes first so that its quote gets a backslash and is not doubled. Both
        // branches add only the extra character; the character itself follows for every c.
        if (rdbms == RdbmsType::Hive && (c == L'\\' || c == L'\''))
            literal.push_back(L'\\');
        else if (c == L'\'' || (backslashes && c == L'\\'))
            literal.push_back(c);
        literal.push_back(c);
    }
    literal.push_back(L'\'');
    return literal;
}

// Nothing means refused, and callers must not take it for an empty text. Literal and Text fields
// come back already quoted and escaped, so they go into a statement without further quotes.
std::optional<TargetSql> TargetFieldSql(RdbmsType rdbms, TargetField field, std::wstring_view text,
                                        TargetNameQuoting quoting)
{
    const TargetFieldRow& row = TargetFieldRowOf(field);
    if (row.kind == Kind::Code)
        return TargetSqlMaker::Code(text);
    if (!IsTargetFieldText(rdbms, field, text, quoting))
        return std::nullopt;
    if (row.kind == Kind::Literal || row.kind == Kind::Text)
        return TargetSqlMaker::Value(TargetLiteralText(rdbms, text));
    // The dereference relies on the test above, which for this kind asked the same function with
    // the same arguments and found a name.
    if (row.kind == Kind::CatalogName)
        return TargetSqlMaker::Value(*TargetNameOfCatalog(rdbms, text));
    // Under this quoting the name arrives bare and gets its double quotes here. An empty name
    // stays empty, since a pair of quotes around nothing would add text to the statement.
    if (row.kind == Kind::Name && quoting == TargetNameQuoting::QuotedByProgram && !text.empty())
        return TargetSqlMaker::Value(L"\"" + std::wstring(text) + L"\"");
    // The remaining kinds go out as they were given. Outer blanks that the test ignored are still
    // there.
    return TargetSqlMaker::Value(text);
}

// May leave the caller's string emptied. A field of another kind is a mistake in the program and
// not in the user's data, hence a logic_error: its text would otherwise be wrapped as code without
// the test its kind asks for.
TargetSql TargetFieldCode(TargetField field, std::wstring&& text)
{
    if (TargetFieldRowOf(field).kind != Kind::Code)
        throw std::logic_error("TargetFieldCode takes a field of code only");
    return TargetSqlMaker::Code(std::move(text));
}

// Writes the name as a string literal instead of an identifier. The name is tested first in the
// form given, under the same rules as in TargetFieldSql, and nothing again means refused.
std::optional<TargetSql> TargetCatalogNameSql(RdbmsType rdbms, TargetField field, std::wstring_view name,
                                              TargetNameQuoting quoting)
{
    if (!IsTargetFieldText(rdbms, field, name, quoting))
        return std::nullopt;
    // A name the program quotes itself is taken letter for letter, without its outer blanks. Any
    // other goes through TargetCatalogName, and it is that result which is put between quotes.
    std::wstring catalogued =
        quoting == TargetNameQuoting::QuotedByProgram ? std::wstring(Trimmed(name)) : TargetCatalogName(rdbms, name);
    return TargetSqlMaker::Value(TargetLiteralText(rdbms, catalogued));
}

// Makes one string literal of a finished piece of SQL. The whole piece is escaped, literals inside
// it included, so for a target other than Hive the piece 'a' becomes '''a'''. The result is a
// value even when the piece was code.
TargetSql TargetLiteralOf(RdbmsType rdbms, const TargetSql& part)
{
    return TargetSqlMaker::Value(TargetLiteralText(rdbms, part.Text()));
}

// The base class is built before the member, so the text is converted for what() while it is still
// whole and only then moved. The wide form is kept beside it for callers that show the message
// themselves.
TargetValueRefused::TargetValueRefused(std::wstring refusal)
    : std::runtime_error(Utf16ToUtf8(refusal)), m_refusal(std::move(refusal))
{}

namespace {

// Words the refusal as TargetFieldRefusal does, but names the row's source, since no label or raw
// text is at hand while a statement is built. It returns the exception, and the callers throw it,
// which lets the compiler see that they have no path without a result.
TargetValueRefused RefusedAtBuild(RdbmsType rdbms, TargetField field, std::wstring_view subject, std::wstring_view text)
{
    const TargetFieldRow& row = TargetFieldRowOf(field);
    return TargetValueRefused(std::wstring(subject) + L" is not sent to its target: " + std::wstring(row.source) +
                              L", \"" + std::wstring(text) + L"\", is not " + KindText(rdbms, row) + L".");
}

}  // namespace

// For callers that cannot go on without the text: it returns accepted SQL or throws
// TargetValueRefused. The subject appears only in the message. A field of code is never refused
// here.
TargetSql TakeTargetFieldSql(RdbmsType rdbms, TargetField field, std::wstring_view subject, std::wstring_view text,
                             TargetNameQuoting quoting)
{
    if (std::optional<TargetSql> sql = TargetFieldSql(rdbms, field, text, quoting))
        return std::move(*sql);
    throw RefusedAtBuild(rdbms, field, subject, text);
}

TargetSql TakeTargetCatalogNameSql(RdbmsType rdbms, TargetField field, std::wstring_view subject,
                                   std::wstring_view name, TargetNameQuoting quoting)
{
    if (std::optional<TargetSql> sql = TargetCatalogNameSql(rdbms, field, name, quoting))
        return std::move(*sql);
    // The message quotes the name as it was passed in, not the form TargetCatalogName makes of it.
    throw RefusedAtBuild(rdbms, field, subject, name);
}

}  // namespace Orvalin
