#include "tests/stand/driver/DefinitionRewrite.h"

#include <optional>
#include <vector>

#include "tests/stand/driver/SqlScan.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

struct Statement {
    std::string_view sql;
    std::vector<Token> tokens = TopLevelTokens(sql);

    size_t Size() const { return tokens.size(); }
    std::string_view Text(size_t k) const { return sql.substr(tokens[k].begin, tokens[k].end - tokens[k].begin); }
    bool Is(size_t k, std::string_view word) const
    {
        return k < tokens.size() && tokens[k].kind == Token::Word && EqualsNoCase(Text(k), word);
    }
    bool IsKind(size_t k, Token::Kind kind) const { return k < tokens.size() && tokens[k].kind == kind; }
    bool IsMark(size_t k, char mark) const { return IsKind(k, Token::Mark) && sql[tokens[k].begin] == mark; }
    // The text from token k to the end ("" past the last token).
    std::string_view From(size_t k) const
    {
        return k < tokens.size() ? sql.substr(tokens[k].begin) : std::string_view();
    }
    // The text of tokens [a, b), b past the last token meaning the end.
    std::string_view Span(size_t a, size_t b) const
    {
        if (a >= b || a >= tokens.size())
            return {};
        const size_t end = tokens[std::min(b, tokens.size()) - 1].end;
        return sql.substr(tokens[a].begin, end - tokens[a].begin);
    }
};

std::string_view LastPart(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// The statement terminators at its end: kept after the rewritten text.
size_t WithoutTerminators(const Statement& s, size_t end)
{
    while (end > 0 && s.IsMark(end - 1, ';'))
        --end;
    return end;
}

// "ALTER COLUMN c TYPE t" and its nullability: SQL Server's ALTER COLUMN
// without NOT NULL makes the column nullable; Oracle's MODIFY without a
// nullability keeps it (`keepNullability`).
std::optional<std::string> ColumnChange(std::string_view change, bool keepNullability)
{
    const Statement piece{Trim(change)};
    if (piece.Size() < 1 || !piece.IsKind(0, Token::Word))
        return std::nullopt;
    size_t typeEnd = piece.Size();
    std::string nullability = keepNullability ? "" : "DROP NOT NULL";
    if (typeEnd >= 2 && piece.Is(typeEnd - 2, "NOT") && piece.Is(typeEnd - 1, "NULL")) {
        nullability = "SET NOT NULL";
        typeEnd -= 2;
    } else if (piece.Is(typeEnd - 1, "NULL")) {
        nullability = "DROP NOT NULL";
        typeEnd -= 1;
    }
    const std::string column(piece.Text(0));
    std::string out;
    if (typeEnd > 1)
        out = "ALTER COLUMN " + column + " TYPE " + std::string(piece.Span(1, typeEnd));
    if (!nullability.empty())
        out += (out.empty() ? "" : ", ") + std::string("ALTER COLUMN ") + column + " " + nullability;
    if (out.empty())
        return std::nullopt;
    return out;
}

// Writes `keyword` before each item of the comma-separated list that starts
// at token `from` ("ADD a t, b t" gives "ADD a t, ADD b t").
std::string RepeatAfterCommas(const Statement& s, size_t from, std::string_view keyword)
{
    std::string out;
    size_t copied = 0;
    for (size_t k = from; k + 1 < s.Size(); ++k) {
        if (!s.IsMark(k, ','))
            continue;
        const size_t at = s.tokens[k + 1].begin;
        out += s.sql.substr(copied, at - copied);
        out += keyword;
        out += ' ';
        copied = at;
    }
    out += s.sql.substr(copied);
    return out;
}

// SQL Server: "ALTER TABLE t ALTER COLUMN c type [NOT NULL]", one or more of
// them in one text.
std::optional<std::string> SqlServerAlterColumns(const Statement& s)
{
    std::vector<size_t> starts;
    for (size_t k = 0; k + 1 < s.Size(); ++k) {
        if (s.Is(k, "ALTER") && s.Is(k + 1, "TABLE"))
            starts.push_back(k);
    }
    std::string out;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t a = starts[n];
        const size_t b = WithoutTerminators(s, n + 1 < starts.size() ? starts[n + 1] : s.Size());
        if (!s.IsKind(a + 2, Token::Word) || !s.Is(a + 3, "ALTER") || !s.Is(a + 4, "COLUMN") || a + 5 >= b)
            return std::nullopt;
        const auto change = ColumnChange(s.Span(a + 5, b), false);
        if (!change)
            return std::nullopt;
        if (!out.empty())
            out += ";\n";
        out += "ALTER TABLE " + std::string(s.Text(a + 2)) + " " + *change;
    }
    return out + std::string(s.Span(WithoutTerminators(s, s.Size()), s.Size()));
}

std::optional<std::string> SqlServer(const Statement& s)
{
    if (s.Is(0, "ALTER") && s.Is(1, "TABLE") && s.IsKind(2, Token::Word)) {
        if (s.Is(3, "ALTER") && s.Is(4, "COLUMN"))
            return SqlServerAlterColumns(s);
        if (s.Is(3, "ADD"))
            return RepeatAfterCommas(s, 4, "ADD");
        if (s.Is(3, "DROP") && s.Is(4, "COLUMN"))
            return RepeatAfterCommas(s, 5, "DROP COLUMN");
    }
    // ALTER INDEX i ON t REBUILD: SQL Server rebuilds the index of that
    // table, and refuses an index the table does not have.
    if (s.Is(0, "ALTER") && s.Is(1, "INDEX") && s.IsKind(2, Token::Word) && s.Is(3, "ON") && s.IsKind(4, Token::Word) &&
        s.Is(5, "REBUILD") && WithoutTerminators(s, s.Size()) == 6)
        return "CALL public.kel_stand_rebuild_index('" + std::string(s.Text(4)) + "', '" + std::string(s.Text(2)) +
               "')" + std::string(s.Span(6, s.Size()));
    // DROP INDEX table.index (SQL Server names an index within its table;
    // the stand's index names are unique in their schema). PostgreSQL, as
    // SQL Server, refuses to drop the index of a key constraint.
    if (s.Is(0, "DROP") && s.Is(1, "INDEX") && s.IsKind(2, Token::Word)) {
        const std::string_view name = s.Text(2);
        const size_t first = name.find('.');
        if (first == std::string_view::npos)
            return std::nullopt;
        const size_t last = name.rfind('.');
        std::string index(first == last
                              ? name.substr(last + 1)
                              : std::string(name.substr(0, first)) + "." + std::string(name.substr(last + 1)));
        return std::string(s.sql.substr(0, s.tokens[2].begin)) + index + std::string(s.sql.substr(s.tokens[2].end));
    }
    return std::nullopt;
}

// Oracle: CREATE TABLE t (columns) followed by the physical attributes a
// target table's definition gives: PCTFREE n, TABLESPACE x, STORAGE (...).
// PostgreSQL keeps the free space of a block as the fill factor and leaves
// extents to the tablespace; a clause of any other kind leaves the
// statement alone.
std::optional<std::string> OracleTableAttributes(const Statement& s)
{
    if (!s.Is(0, "CREATE") || !s.Is(1, "TABLE") || !s.IsKind(2, Token::Word) || !s.IsKind(3, Token::Group))
        return std::nullopt;
    const size_t end = WithoutTerminators(s, s.Size());
    std::optional<int> pctFree;
    std::string_view tablespace;
    bool storage = false;
    for (size_t k = 4; k < end;) {
        if (s.Is(k, "PCTFREE") && s.IsKind(k + 1, Token::Word)) {
            const std::string_view value = s.Text(k + 1);
            if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            pctFree = std::stoi(std::string(value));
            k += 2;
        } else if (s.Is(k, "TABLESPACE") && s.IsKind(k + 1, Token::Word)) {
            tablespace = s.Text(k + 1);
            k += 2;
        } else if (s.Is(k, "STORAGE") && s.IsKind(k + 1, Token::Group)) {
            storage = true;
            k += 2;
        } else {
            return std::nullopt;
        }
    }
    // PostgreSQL's smallest fill factor is 10.
    if ((!pctFree && !storage) || (pctFree && *pctFree > 90))
        return std::nullopt;
    std::string out(s.sql.substr(0, s.tokens[3].end));
    if (pctFree)
        out += " WITH (fillfactor = " + std::to_string(100 - *pctFree) + ")";
    if (!tablespace.empty())
        out += " TABLESPACE " + std::string(tablespace);
    return out + std::string(s.Span(end, s.Size()));
}

std::optional<std::string> Oracle(const Statement& s)
{
    if (auto table = OracleTableAttributes(s))
        return table;
    // ALTER INDEX i REBUILD: the index made anew where it stands.
    if (s.Is(0, "ALTER") && s.Is(1, "INDEX") && s.IsKind(2, Token::Word) && s.Is(3, "REBUILD") &&
        WithoutTerminators(s, s.Size()) == 4)
        return "REINDEX INDEX " + std::string(s.Text(2)) + std::string(s.Span(4, s.Size()));
    // DROP TABLE t PURGE: PostgreSQL keeps no recycle bin to skip.
    if (s.Is(0, "DROP") && s.Is(1, "TABLE") && s.IsKind(2, Token::Word) && s.Is(3, "PURGE") &&
        WithoutTerminators(s, s.Size()) == 4)
        return std::string(s.sql.substr(0, s.tokens[2].end)) + std::string(s.Span(4, s.Size()));
    // CREATE SEQUENCE ... NOCACHE: PostgreSQL caches no values unless told.
    if (s.Is(0, "CREATE") && s.Is(1, "SEQUENCE")) {
        std::string out;
        size_t kept = 0;
        for (size_t k = 2; k < s.Size(); ++k) {
            if (!s.Is(k, "NOCACHE"))
                continue;
            out += s.sql.substr(kept, s.tokens[k].begin - kept);
            kept = s.tokens[k].end;
        }
        if (kept == 0)
            return std::nullopt;
        return out + std::string(s.sql.substr(kept));
    }
    if (!s.Is(0, "ALTER") || !s.Is(1, "TABLE") || !s.IsKind(2, Token::Word) || !s.IsKind(4, Token::Group))
        return std::nullopt;
    std::vector<std::string_view> items;
    size_t close = 0;
    if (!SplitArguments(s.sql, s.tokens[4].begin, items, close))
        return std::nullopt;
    std::string changes;
    for (const std::string_view item : items) {
        if (!changes.empty())
            changes += ",\n";
        if (s.Is(3, "ADD")) {
            changes += "ADD " + std::string(Trim(item));
        } else if (s.Is(3, "DROP")) {
            changes += "DROP " + std::string(Trim(item));
        } else if (s.Is(3, "MODIFY")) {
            const auto change = ColumnChange(item, true);
            if (!change)
                return std::nullopt;
            changes += *change;
        } else {
            return std::nullopt;
        }
    }
    return std::string(s.sql.substr(0, s.tokens[3].begin)) + changes + std::string(s.From(5));
}

// The column of a column list ("(" at `open`) defined GENERATED ... AS
// IDENTITY.
std::optional<std::string> IdentityColumn(std::string_view sql, size_t open)
{
    std::vector<std::string_view> definitions;
    size_t close = 0;
    if (!SplitArguments(sql, open, definitions, close))
        return std::nullopt;
    for (const std::string_view definition : definitions) {
        const Statement column{Trim(definition)};
        for (size_t k = 1; k + 1 < column.Size(); ++k) {
            if (column.Is(k, "GENERATED") && column.IsKind(0, Token::Word)) {
                for (size_t m = k + 1; m < column.Size(); ++m) {
                    if (column.Is(m, "IDENTITY"))
                        return Lower(column.Text(0));  // as PostgreSQL names its sequence
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> Teradata(const Statement& s)
{
    if (s.Is(0, "REPLACE") && s.Is(1, "VIEW"))
        return "CREATE OR REPLACE VIEW" + std::string(s.sql.substr(s.tokens[1].end));
    if (s.Is(0, "RENAME") && s.Is(1, "TABLE") && s.IsKind(2, Token::Word) && s.Is(3, "TO") &&
        s.IsKind(4, Token::Word)) {
        // The primary index goes with its table (see below).
        const std::string_view from = s.Text(2);
        const std::string to(LastPart(s.Text(4)));
        const size_t end = WithoutTerminators(s, s.Size());
        return "ALTER TABLE " + std::string(from) + " RENAME TO " + to + ";\nALTER INDEX IF EXISTS " +
               std::string(from) + "_pi RENAME TO " + to + "_pi" + std::string(s.Span(5, end)) +
               std::string(s.Span(end, s.Size()));
    }
    if (!s.Is(0, "CREATE"))
        return std::nullopt;
    // CREATE [SET | MULTISET] TABLE name [, option ...] (columns)
    //   [[UNIQUE] PRIMARY INDEX [name] (columns) [, [UNIQUE] INDEX name (columns) ...]]
    const size_t table = s.Is(1, "SET") || s.Is(1, "MULTISET") ? 2 : 1;
    if (!s.Is(table, "TABLE") || !s.IsKind(table + 1, Token::Word))
        return std::nullopt;
    size_t columns = table + 2;
    while (columns < s.Size() && !s.IsKind(columns, Token::Group))
        ++columns;
    if (columns == s.Size())
        return std::nullopt;
    const std::string_view name = s.Text(table + 1);
    size_t next = columns + 1;
    // A table without a primary index (a load table, say) is a plain table.
    const bool noPrimaryIndex = s.Is(next, "NO") && s.Is(next + 1, "PRIMARY") && s.Is(next + 2, "INDEX");
    if (noPrimaryIndex)
        next += 3;
    const bool unique = !noPrimaryIndex && s.Is(next, "UNIQUE");
    size_t index = unique ? next + 1 : next;
    std::string_view indexColumns;
    if (!noPrimaryIndex && s.Is(index, "PRIMARY") && s.Is(index + 1, "INDEX")) {
        index += 2;
        if (s.IsKind(index, Token::Word))
            ++index;  // the index's own name
        if (s.IsKind(index, Token::Group)) {
            indexColumns = s.Text(index);
            next = index + 1;
        }
    }
    // Secondary indexes follow the primary index: , [UNIQUE] INDEX [name] (columns)
    struct SecondaryIndex {
        bool unique;
        std::string_view columns;
    };
    std::vector<SecondaryIndex> secondary;
    while ((!indexColumns.empty() || noPrimaryIndex) && s.IsMark(next, ',')) {
        size_t k = next + 1;
        const bool uniqueIndex = s.Is(k, "UNIQUE");
        k += uniqueIndex ? 1 : 0;
        if (!s.Is(k, "INDEX") || !s.IsKind(k + 1, Token::Word) || !s.IsKind(k + 2, Token::Group))
            break;
        secondary.push_back({uniqueIndex, s.Text(k + 2)});
        next = k + 3;
    }
    if (table == 1 && columns == table + 2 && indexColumns.empty() && !noPrimaryIndex &&
        !IdentityColumn(s.sql, s.tokens[columns].begin))
        return std::nullopt;
    const size_t end = WithoutTerminators(s, s.Size());
    std::string out = "CREATE TABLE " + std::string(name) + " " + std::string(s.Text(columns));
    if (next < end)
        out += " " + std::string(s.Span(next, end));
    // The primary index decides where Teradata keeps a row; the stand keeps
    // it as an index named <table>_pi, which its DBC.IndicesV reports.
    if (!indexColumns.empty()) {
        out += ";\nCREATE ";
        out += unique ? "UNIQUE " : "";
        out += "INDEX " + std::string(LastPart(name)) + "_pi ON " + std::string(name) + " " + std::string(indexColumns);
    }
    // Teradata names a secondary index within its table, PostgreSQL within
    // the schema: the copy of a table that an upgrade makes beside the old
    // one would meet the old one's index name. The stand leaves the name to
    // PostgreSQL; nothing reads a secondary index back by its name there.
    for (const SecondaryIndex& index : secondary) {
        out += ";\nCREATE ";
        out += index.unique ? "UNIQUE " : "";
        out += "INDEX ON " + std::string(name) + " " + std::string(index.columns);
    }
    // Teradata fills an identity column also when a NULL is inserted for it;
    // PostgreSQL only when the column is left out: the stand's identity
    // trigger fills it from the column's own sequence.
    if (const auto identity = IdentityColumn(s.sql, s.tokens[columns].begin)) {
        const std::string schema =
            name.find('.') == std::string_view::npos ? std::string() : std::string(name.substr(0, name.rfind('.') + 1));
        const std::string table(LastPart(name));
        out += ";\nCREATE TRIGGER " + table + "_identity BEFORE INSERT ON " + std::string(name) +
               " FOR EACH ROW WHEN (NEW." + *identity + " IS NULL) EXECUTE FUNCTION public.kel_stand_fill_identity('" +
               *identity + "', '" + schema + table + "_" + *identity + "_seq')";
    }
    return out + std::string(s.Span(end, s.Size()));
}

}  // namespace

bool DefinesTable(std::string_view sql)
{
    if (!IsOneOf(FirstPlainWord(sql), {"CREATE", "ALTER"}))
        return false;
    const Statement s{sql};
    return (s.Is(0, "CREATE") || s.Is(0, "ALTER")) && s.Is(1, "TABLE");
}

std::string RewriteDefinition(Dialect dialect, std::string_view sql)
{
    // Every rewrite here is of a statement that starts with one of these.
    if (!IsOneOf(FirstPlainWord(sql), {"CREATE", "ALTER", "DROP", "RENAME", "REPLACE"}))
        return std::string(sql);
    const Statement s{sql};
    std::optional<std::string> out;
    if (dialect == Dialect::SqlServer)
        out = SqlServer(s);
    else if (dialect == Dialect::Oracle)
        out = Oracle(s);
    else if (dialect == Dialect::Teradata)
        out = Teradata(s);
    return out ? *out : std::string(sql);
}

}  // namespace Orvalin::Stand
