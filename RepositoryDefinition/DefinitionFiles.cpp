/*
 * Turns one description of the repository's tables into texts for each RDBMS: the statements that
 * create the repository, and the records its dictionary should then report. ReadDefinitionSources
 * loads what the schema does not hold (version, default rows, views, procedures), and
 * WriteAllDefinitionFiles runs WriteDefinitionFiles for each dialect. That one picks the dialect's
 * tables and refuses a table that cannot fit before it builds any text. Statements, size checks
 * and records all take a column's form from Shape, so they cannot drift apart. The results are
 * returned as a map from file name to text, and a bad input ends in a std::runtime_error.
 */
#include "RepositoryDefinition/DefinitionFiles.h"

#include <cpprest/json.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Orvalin::Schema {
namespace {

// Row limits: SQL Server keeps at most 8,060 bytes of a row in its page
// (longer variable-width values move out of the row and leave a 24-byte
// pointer); Teradata rows hold at most 1,048,500 bytes (large-row systems);
// Oracle chains long rows but takes at most 1,000 columns.
constexpr std::int64_t SqlServerRowLimit = 8060;
constexpr std::int64_t TeradataRowLimit = 1048500;
constexpr std::size_t OracleColumnLimit = 1000;
// Widths are in characters. Past these limits a varchar turns into the dialect's large object,
// while a char, which has no such way out, is refused.
constexpr int SqlServerVarcharLimit = 8000;
constexpr int OracleVarcharLimit = 4000;
constexpr int OracleCharLimit = 2000;
constexpr int TeradataUnicodeLimit = 32000;

// The column as one RDBMS declares and reports it.
struct ColumnShape {
    std::string declaration;
    // The type name for the table records, which can differ from the declaration: Oracle's INTEGER
    // is recorded as NUMBER.
    std::string dictionaryType;
    // The unit depends on the dialect and type: an int on SQL Server has 10 (digits), a
    // ten-character CHAR on Teradata 20 (bytes), and varchar(max) has -1.
    std::int64_t length = 0;
    std::int64_t precision = 0;
    std::int64_t scale = 0;
    // The bytes the column takes in the stored row at most.
    std::int64_t rowBytes = 0;
    // Whether the value's size varies. RowBytes uses it to add SQL Server's count of variable
    // columns to the row.
    bool variable = false;
};

std::string Upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for the negative values a
    // plain char may hold.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Number(std::int64_t value)
{
    return std::to_string(value);
}

// Storage grows in steps of precision, and the steps differ: 18 digits take 8 bytes on Teradata
// but 9 on SQL Server. Oracle's shapes do not come here, since they count a fixed 22 bytes for a
// number.
std::int64_t DecimalBytes(int precision, Dialect dialect)
{
    if (dialect == Dialect::Teradata) {
        if (precision <= 2)
            return 1;
        if (precision <= 4)
            return 2;
        if (precision <= 9)
            return 4;
        if (precision <= 18)
            return 8;
        return 16;
    }
    if (precision <= 9)
        return 5;
    if (precision <= 19)
        return 9;
    if (precision <= 28)
        return 13;
    return 17;
}

// Being noreturn, it lets callers go straight on after a failed check, with the table's name
// already in the message.
[[noreturn]] void Refuse(const SchemaTable& table, const std::string& what)
{
    throw std::runtime_error("table " + table.name + ": " + what);
}

// The values of each shape follow ColumnShape's field order: declaration, dictionary type, length,
// precision, scale, row bytes, variable. A new column type needs a branch here and in the two
// functions below, because whatever matches no branch is declared as large text.
ColumnShape SqlServerShape(const SchemaTable& table, const SchemaColumn& c)
{
    const std::string p = Number(c.precision), s = Number(c.scale), w = Number(c.width);
    if (c.type == "integer")
        return {"int", "INT", 10, 10, 0, 4, false};
    if (c.type == "smallint")
        return {"smallint", "SMALLINT", 5, 5, 0, 2, false};
    if (c.type == "bigint")
        return {"bigint", "BIGINT", 19, 19, 0, 8, false};
    if (c.type == "timestamp")
        return {"datetime", "DATETIME", 23, 23, 3, 8, false};
    if (c.type == "float")
        return {"float", "FLOAT", 53, 53, 0, 8, false};
    if (c.type == "decimal")
        return {"numeric(" + p + "," + s + ")",
                "NUMERIC",
                c.precision,
                c.precision,
                c.scale,
                DecimalBytes(c.precision, Dialect::SqlServer),
                false};
    if (c.type == "char") {
        if (c.width > SqlServerVarcharLimit)
            Refuse(table, "char column " + c.name + " is wider than SQL Server's 8000 characters");
        return {"char(" + w + ")", "CHAR", c.width, c.width, 0, c.width, false};
    }
    // Only what must stay in the page is counted: 2 bytes for the value's offset and at most 24
    // for the value or its pointer. So varchar(10) counts 12 bytes and varchar(500) counts 26.
    if (c.type == "varchar" && c.width <= SqlServerVarcharLimit)
        return {"varchar(" + w + ")", "VARCHAR", c.width, c.width, 0, 2 + std::min(c.width, 24), true};
    // text, or a varchar wider than a page: stored out of the row.
    return {"varchar(max)", "VARCHAR", -1, -1, 0, 2 + 24, true};
}

ColumnShape OracleShape(const SchemaTable& table, const SchemaColumn& c)
{
    const std::string p = Number(c.precision), s = Number(c.scale), w = Number(c.width);
    // A plain INTEGER has no declared precision, so its record says 0, while NUMBER(5) and
    // NUMBER(19) below record theirs.
    if (c.type == "integer")
        return {"INTEGER", "NUMBER", 22, 0, 0, 22, false};
    if (c.type == "smallint")
        return {"NUMBER(5)", "NUMBER", 22, 5, 0, 22, false};
    if (c.type == "bigint")
        return {"NUMBER(19)", "NUMBER", 22, 19, 0, 22, false};
    if (c.type == "timestamp")
        return {"DATE", "DATE", 7, 0, 0, 7, false};
    if (c.type == "float")
        return {"FLOAT", "FLOAT", 22, 126, 0, 22, false};
    if (c.type == "decimal")
        return {"NUMBER(" + p + "," + s + ")", "NUMBER", 22, c.precision, c.scale, 22, false};
    if (c.type == "char") {
        if (c.width > OracleCharLimit)
            Refuse(table, "char column " + c.name + " is wider than Oracle's 2000 characters");
        // The width is declared in characters, and one character can take up to 4 bytes, so
        // CHAR(10 CHAR) counts 40 bytes.
        return {"CHAR(" + w + " CHAR)", "CHAR", c.width, 0, 0, 4 * std::int64_t{c.width}, false};
    }
    if (c.type == "varchar" && c.width <= OracleVarcharLimit)
        return {"VARCHAR2(" + w + " CHAR)", "VARCHAR2", c.width, 0, 0, OracleVarcharLimit, true};
    // text, or a varchar wider than VARCHAR2 takes.
    return {"CLOB", "CLOB", 0, 0, 0, 4000, true};
}

ColumnShape TeradataShape(const SchemaTable& table, const SchemaColumn& c)
{
    const std::string p = Number(c.precision), s = Number(c.scale), w = Number(c.width);
    if (c.type == "integer")
        return {"INTEGER", "INTEGER", 4, 0, 0, 4, false};
    if (c.type == "smallint")
        return {"SMALLINT", "SMALLINT", 2, 0, 0, 2, false};
    if (c.type == "bigint")
        return {"BIGINT", "BIGINT", 8, 0, 0, 8, false};
    // The length of 26 is that of the written form, "YYYY-MM-DD HH:MM:SS.ffffff"; the stored value
    // takes 10 bytes.
    if (c.type == "timestamp")
        return {"TIMESTAMP(6)", "TIMESTAMP", 26, 0, 6, 10, false};
    if (c.type == "float")
        return {"FLOAT", "FLOAT", 8, 0, 0, 8, false};
    // The same byte count serves as recorded length and as row size: DECIMAL(18,2) gives 8 for
    // both and keeps 18 and 2 as precision and scale.
    if (c.type == "decimal") {
        const std::int64_t bytes = DecimalBytes(c.precision, Dialect::Teradata);
        return {"DECIMAL(" + p + "," + s + ")", "DECIMAL", bytes, c.precision, c.scale, bytes, false};
    }
    // A char enters whatever its width, so that a too wide one reaches the refusal. A too wide
    // varchar fails this test and falls through to the CLOB below.
    if (c.type == "char" || (c.type == "varchar" && c.width <= TeradataUnicodeLimit)) {
        if (c.width > TeradataUnicodeLimit)
            Refuse(table, "char column " + c.name + " is wider than Teradata's 32000 Unicode characters");
        // The dictionary counts the bytes of the Unicode characters.
        const std::int64_t bytes = 2 * std::int64_t{c.width};
        if (c.type == "char")
            return {"CHAR(" + w + ") CHARACTER SET UNICODE", "CHAR", bytes, 0, 0, bytes, false};
        // The row also holds a 2-byte length, which the dictionary's length leaves out: a varchar
        // of 100 is recorded as 200 and takes 202.
        return {"VARCHAR(" + w + ") CHARACTER SET UNICODE", "VARCHAR", bytes, 0, 0, bytes + 2, true};
    }
    // text, or a varchar wider than VARCHAR takes: the large object lives
    // outside the row, which keeps its reference.
    return {"CLOB CHARACTER SET UNICODE", "CLOB", 2097088000, 0, 0, 40, true};
}

// The one way from a described column to its dialect form. It throws for a char too wide for the
// dialect, so callers can use it as a check as well. The switch has no default, which lets a
// compiler warn when a new dialect is not handled.
ColumnShape Shape(const SchemaTable& table, const SchemaColumn& column, Dialect dialect)
{
    switch (dialect) {
        case Dialect::SqlServer:
            return SqlServerShape(table, column);
        case Dialect::Oracle:
            return OracleShape(table, column);
        case Dialect::Teradata:
            break;
    }
    return TeradataShape(table, column);
}

// Names in the record files: Oracle's dictionary holds them in upper case.
std::string RecordName(const std::string& name, Dialect dialect)
{
    // The CREATE statements keep the name as described, since Oracle itself folds unquoted names
    // to upper case. The records are compared as text and so must be folded here.
    return dialect == Dialect::Oracle ? Upper(name) : name;
}

// A repository object's name as the statements of the dialect write it:
// Teradata names the database through the token the program replaces.
std::string Qualified(const std::string& name, Dialect dialect)
{
    // Token and name are joined without a dot, as in _DATABASE_vq_meta_tables.
    return dialect == Dialect::Teradata ? "_DATABASE_" + name : name;
}

// Both CreateTable and IndexRecords take the constraint's name from here, so that the record
// matches the index the database makes. A table vq_a without a name of its own gets vq_a_pk.
std::string PrimaryKeyName(const SchemaTable& table)
{
    return table.primaryKeyName.empty() ? table.name + "_pk" : table.primaryKeyName;
}

// The columns the table's own index covers: its key, or on Teradata, which
// gives every table a primary index, its first column when it has none.
std::vector<std::string> KeyIndexColumns(const SchemaTable& table, Dialect dialect)
{
    // Needs a table with at least one column, as front() of an empty list is undefined. On the
    // other dialects a table without a key gives an empty list.
    if (table.primaryKey.empty() && dialect == Dialect::Teradata)
        return {table.columns.front().name};
    return table.primaryKey;
}

// The secondary indexes the dialect creates: an index on exactly the
// columns of the key's index would be a second copy of it, which Oracle and
// Teradata refuse.
std::vector<SchemaIndex> SecondaryIndexes(const SchemaTable& table, Dialect dialect)
{
    const std::vector<std::string> key = KeyIndexColumns(table, dialect);
    std::vector<SchemaIndex> indexes;
    for (const auto& index : table.indexes) {
        // The order of the columns counts: with a key on (a, b), an index on (a, b) is dropped,
        // unique or not, while one on (b, a) stays.
        if (index.columns != key)
            indexes.push_back(index);
    }
    return indexes;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string DialectTitle(Dialect dialect)
{
    switch (dialect) {
        case Dialect::SqlServer:
            return "SQL Server";
        case Dialect::Oracle:
            return "Oracle";
        case Dialect::Teradata:
            break;
    }
    return "Teradata";
}

// Heads the files of statements. The record files do not get it: they hold nothing but records.
std::string ItemFileHeader(const std::string& what, Dialect dialect)
{
    return "# " + what + " of a metadata repository on " + DialectTitle(dialect) +
           ".\n# Written by the build from the repository schema description; edit that, not this file.\n";
}

// Gives all that follows the column's name up to NOT NULL, so CreateTable can use it in place of
// the plain declaration. Teradata's MAXVALUE is the largest signed 32-bit integer.
std::string IdentityClause(const ColumnShape& shape, Dialect dialect)
{
    switch (dialect) {
        case Dialect::SqlServer:
            return shape.declaration + " IDENTITY(1,1)";
        case Dialect::Teradata:
            // A copy through a temporary table restarts the identity by
            // rewriting "START WITH 1".
            return shape.declaration +
                   " GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1 MINVALUE 1 MAXVALUE 2147483647 "
                   "NO CYCLE)";
        case Dialect::Oracle:
            break;
    }
    // Oracle fills it from the table's sequence in the INSERT.
    return shape.declaration;
}

std::string CreateTable(const SchemaTable& table, Dialect dialect)
{
    std::ostringstream sql;
    // MULTISET says outright that equal rows may exist. Without it, whether Teradata accepts
    // duplicates would depend on the session's mode.
    sql << (dialect == Dialect::Teradata ? "CREATE MULTISET TABLE " : "CREATE TABLE ") << Qualified(table.name, dialect)
        << "\n(\n";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const SchemaColumn& column = table.columns[i];
        const ColumnShape shape = Shape(table, column, dialect);
        const bool identity = table.identity && *table.identity == column.name;
        sql << "    " << column.name << " " << (identity ? IdentityClause(shape, dialect) : shape.declaration)
            << (column.nullable ? "" : " NOT NULL");
        // The last column needs a comma only if the key's constraint follows inside the
        // parentheses. With two columns and a key, both get one on SQL Server and Oracle, but on
        // Teradata, which states its key after the parenthesis, only the first does.
        if (i + 1 < table.columns.size() || (!table.primaryKey.empty() && dialect != Dialect::Teradata))
            sql << ",";
        sql << "\n";
    }
    if (!table.primaryKey.empty() && dialect == Dialect::SqlServer)
        sql << "    CONSTRAINT " << PrimaryKeyName(table) << " PRIMARY KEY (" << Joined(table.primaryKey)
            << ") _INDEXGROUP_\n";
    // Oracle makes an index for the key, and USING INDEX places it in the index tablespace instead
    // of beside the table.
    if (!table.primaryKey.empty() && dialect == Dialect::Oracle)
        sql << "    CONSTRAINT " << PrimaryKeyName(table) << " PRIMARY KEY (" << Joined(table.primaryKey)
            << ") USING INDEX TABLESPACE _INDEXSPACE_\n";
    sql << ")";
    // The storage words, like those in the key constraints above, go out as they stand, because
    // the real filegroup or tablespace is not known when the files are made.
    switch (dialect) {
        case Dialect::SqlServer:
            sql << " _FILEGROUP_\n";
            break;
        case Dialect::Oracle:
            sql << "\nTABLESPACE _TABLESPACE_\n";
            break;
        case Dialect::Teradata:
            // Every Teradata table has its primary index, stated with the
            // table: the key, else a non-unique one on the first column.
            if (table.primaryKey.empty())
                sql << "\nPRIMARY INDEX (" << table.columns.front().name << ")";
            else
                sql << "\nUNIQUE PRIMARY INDEX (" << Joined(table.primaryKey) << ")";
            // Each index brings its own leading comma, so the list is right with no index at all.
            // IndexesFile writes none for Teradata, so an index left out here would not be
            // created.
            for (const auto& index : SecondaryIndexes(table, dialect))
                sql << ",\n"
                    << (index.unique ? "UNIQUE INDEX " : "INDEX ") << index.name << " (" << Joined(index.columns)
                    << ")";
            sql << "\n";
            break;
    }
    // Each branch has ended the text with a newline, which TablesFile needs for the next item's
    // token to start a line of its own.
    return sql.str();
}

void RequireRowFits(const SchemaTable& table, Dialect dialect)
{
    if (dialect == Dialect::Oracle) {
        if (table.columns.size() > OracleColumnLimit)
            Refuse(table, "more than Oracle's 1000 columns");
        // The shapes are dropped: the calls are made because OracleShape refuses a char wider than
        // 2000 characters. No byte total is checked, as long rows are chained.
        for (const auto& column : table.columns)
            Shape(table, column, dialect);
        return;
    }
    // RowBytes asks for every column's shape, so a char that is too wide is refused here too. On
    // SQL Server nine char(1000) columns pass the limit with over 9000 bytes, while nine
    // varchar(1000) columns count 9 * 26 + 10 = 244.
    const std::int64_t bytes = RowBytes(table, dialect);
    const std::int64_t limit = dialect == Dialect::SqlServer ? SqlServerRowLimit : TeradataRowLimit;
    if (bytes > limit)
        Refuse(table, "a row takes up to " + Number(bytes) + " bytes, more than the " + Number(limit) + " that " +
                          DialectTitle(dialect) + " stores");
}

// Tables come before views, because a view can only be created once the tables it reads exist.
std::string TablesFile(const std::vector<SchemaTable>& tables, const DefinitionSources& sources, Dialect dialect)
{
    std::ostringstream out;
    out << ItemFileHeader("Tables and administration views", dialect);
    for (const auto& table : tables)
        out << "_TABLE_ " << table.name << "\n" << CreateTable(table, dialect);
    // These are the tables chosen for this dialect, so a view that reads a table left out here is
    // refused when the files are built and not when a repository is created.
    std::set<std::string> names;
    for (const auto& table : tables)
        names.insert(table.name);
    for (const auto& view : sources.adminViews) {
        // "{table}" becomes the table's name as the dialect writes it.
        std::string select;
        // Copies the text between the names and replaces each name. For Teradata "from {vq_a} a"
        // becomes "from _DATABASE_vq_a a": the text before the brace and the name are added in one
        // step, and the rest by the branch that ends the loop. There is no escape, so every "{" in
        // a view opens a table name.
        for (std::size_t at = 0; at < view.select.size();) {
            const std::size_t open = view.select.find('{', at);
            if (open == std::string::npos) {
                select += view.select.substr(at);
                break;
            }
            const std::size_t close = view.select.find('}', open);
            if (close == std::string::npos)
                throw std::runtime_error("view " + view.name + ": \"{\" without \"}\"");
            const std::string name = view.select.substr(open + 1, close - open - 1);
            if (!names.count(name))
                throw std::runtime_error("view " + view.name + " reads " + name + ", which is no repository table");
            select += view.select.substr(at, open - at) + Qualified(name, dialect);
            at = close + 1;
        }
        // LOCKING ROW FOR ACCESS lets the view read without waiting for writers, at the price of
        // seeing changes not yet committed.
        if (dialect == Dialect::Teradata)
            out << "_VIEW_ " << view.name << "\nCREATE VIEW " << Qualified(view.name, dialect)
                << " AS\nLOCKING ROW FOR ACCESS\n"
                << select << "\n";
        else
            out << "_SQL_ " << view.name << "\nCREATE VIEW " << view.name << " AS\n" << select << "\n";
    }
    return out.str();
}

std::string IndexesFile(const std::vector<SchemaTable>& tables, Dialect dialect)
{
    std::ostringstream out;
    out << ItemFileHeader("Secondary indexes", dialect);
    // CreateTable has already stated these indexes. The file is still made, with a remark in it,
    // so each dialect has the same set of files.
    if (dialect == Dialect::Teradata) {
        out << "# Teradata tables state their indexes in their CREATE TABLE.\n";
        return out.str();
    }
    for (const auto& table : tables) {
        for (const auto& index : SecondaryIndexes(table, dialect)) {
            // Each item is a token line with the object's name, followed by its statement. The
            // name is not qualified, as Teradata has returned above.
            out << "_INDEX_ " << index.name << "\nCREATE " << (index.unique ? "UNIQUE INDEX " : "INDEX ") << index.name
                << " ON " << table.name << " (" << Joined(index.columns) << ")"
                << (dialect == Dialect::SqlServer ? " _INDEXGROUP_\n" : "\nTABLESPACE _INDEXSPACE_\n");
        }
    }
    return out.str();
}

std::string SequencesFile(const std::vector<SchemaTable>& tables, Dialect dialect)
{
    std::ostringstream out;
    out << ItemFileHeader("Sequences", dialect);
    // The other dialects number their rows through IdentityClause, so a sequence would have no use
    // there.
    if (dialect != Dialect::Oracle) {
        out << "# Identity columns fill the keys here; only Oracle repositories have sequences.\n";
        return out.str();
    }
    // Start, increment and the lack of CYCLE must agree with the "1,1,N" that SequenceRecords
    // writes. A change to one needs the other. NOCACHE keeps numbers from being set aside in
    // memory and lost at a restart.
    for (const auto& table : tables) {
        for (const auto& name : table.SequenceNames())
            out << "_SQL_ " << name << "\nCREATE SEQUENCE " << name << " START WITH 1 INCREMENT BY 1 NOCACHE\n";
    }
    return out.str();
}

// NULL and numbers are written bare. In a text each single quote is doubled, so it's becomes
// 'it''s'; everything else, line breaks included, is kept as it is.
std::string Literal(const RowValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return "NULL";
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return Number(*number);
    std::string text = "'";
    for (char c : std::get<std::string>(value)) {
        text += c;
        if (c == '\'')
            text += '\'';
    }
    return text + "'";
}

// Searches the dialect's own tables: rows for a table that one dialect leaves out must name their
// dialects, or the build stops here. The reference points into the caller's list and lasts no
// longer than it.
const SchemaTable& FindTable(const std::vector<SchemaTable>& tables, const std::string& name)
{
    for (const auto& table : tables) {
        if (table.name == name)
            return table;
    }
    throw std::runtime_error("default rows name the table " + name + ", which the schema lacks");
}

// Checks the default rows against the schema before any INSERT is written, so that a mistake shows
// in the build with the table's name instead of as a failed statement while a repository is made.
void RequireRowsFit(const SchemaTable& table, const DefaultRows& rows)
{
    // Holds the table's columns in the order the rows give their values, so that value i of a row
    // is checked against entry i. The pointers lead into the table and are valid as long as it is.
    std::vector<const SchemaColumn*> columns;
    for (const auto& name : rows.columns) {
        const auto it = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const SchemaColumn& c) { return c.name == name; });
        if (it == table.columns.end())
            Refuse(table, "default rows name the column " + name + ", which the table lacks");
        if (table.identity && *table.identity == name)
            Refuse(table, "default rows give the identity column " + name + ", which the database fills");
        columns.push_back(&*it);
    }
    for (const auto& row : rows.rows) {
        // Must come before the loop below, which uses the row's index on the columns as well.
        if (row.size() != columns.size())
            Refuse(table, "a default row has " + Number(static_cast<std::int64_t>(row.size())) + " values for " +
                              Number(static_cast<std::int64_t>(columns.size())) + " columns");
        for (std::size_t i = 0; i < row.size(); ++i) {
            const SchemaColumn& column = *columns[i];
            const bool text = column.type == "varchar" || column.type == "char" || column.type == "text";
            if (std::holds_alternative<std::monostate>(row[i])) {
                if (!column.nullable)
                    Refuse(table, "a default row leaves " + column.name + " NULL");
                continue;
            }
            // The two sides must agree: a text column takes a string, and any other column a whole
            // number. A timestamp or decimal column can therefore be given an integer or NULL, but
            // no date text.
            if (text != std::holds_alternative<std::string>(row[i]))
                Refuse(table, "a default row gives " + column.name + " a value of the wrong kind");
            // Widths count characters; UTF-8 continuation bytes start no character.
            if (text && column.type != "text") {
                const auto& value = std::get<std::string>(row[i]);
                // Counts the bytes that do not have the form 10xxxxxx. "Grüße" has 7 bytes but 5
                // characters, so it fits a varchar of 5.
                const auto characters = std::count_if(
                    value.begin(), value.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
                if (characters > column.width)
                    Refuse(table, "a default row's text is wider than " + column.name);
            }
        }
    }
}

std::string MetaFile(const std::vector<SchemaTable>& tables, const DefinitionSources& sources, Dialect dialect)
{
    std::ostringstream out;
    out << ItemFileHeader("Default rows", dialect);
    for (const auto& rows : sources.defaultRows) {
        // An empty list means that the rows are for every dialect.
        if (!rows.dialects.empty() &&
            std::find(rows.dialects.begin(), rows.dialects.end(), dialect) == rows.dialects.end())
            continue;
        const SchemaTable& table = FindTable(tables, rows.table);
        RequireRowsFit(table, rows);
        // Each row gets an INSERT and an item of its own. The values are joined in the order of
        // the column list, which RequireRowsFit has just shown to be of the same length.
        for (const auto& row : rows.rows) {
            std::string values;
            for (const auto& value : row)
                values += (values.empty() ? "" : ", ") + Literal(value);
            out << "_SQL_ " << rows.table << "\nINSERT INTO " << Qualified(rows.table, dialect) << " ("
                << Joined(rows.columns) << ")\nVALUES (" << values << ")\n";
        }
    }
    // Every table records the version of the files that made it.
    const bool metaTables =
        std::any_of(tables.begin(), tables.end(), [](const SchemaTable& t) { return t.name == "vq_meta_tables"; });
    // A schema without this table gets no such rows, since the INSERTs would have nowhere to go.
    if (metaTables) {
        // Goes over the tables chosen for the dialect, vq_meta_tables among them. The version is a
        // number and so stands without quotes.
        for (const auto& table : tables) {
            out << "_SQL_ vq_meta_tables\nINSERT INTO " << Qualified("vq_meta_tables", dialect)
                << " (mt_name, mt_schema, mt_table, mt_version)\nVALUES (" << Literal(table.name) << ", NULL, "
                << Literal(table.name) << ", " << sources.version << ")\n";
        }
    }
    return out.str();
}

// Without the added newline, a procedure file that ends in mid-line would have the next item's
// token on its last line. An empty text stays empty.
std::string EndedLine(const std::string& text)
{
    return text.empty() || text.back() == '\n' ? text : text + "\n";
}

std::string ProceduresFile(const DefinitionSources& sources, Dialect dialect)
{
    std::ostringstream out;
    out << ItemFileHeader("Repository procedures", dialect);
    const auto found = sources.procedures.find(dialect);
    // ReadDefinitionSources makes an entry for each dialect, even an empty one, so this is for
    // sources put together in another way. Either way the file holds its header alone.
    if (found == sources.procedures.end())
        return out.str();
    // The kind whose items the program registers in the repository as well.
    const char* token = dialect == Dialect::Oracle ? "_PROCEDVQL_ " : "_PROCEDURE_ ";
    for (const auto& procedure : found->second)
        out << token << procedure.name << "\n" << EndedLine(procedure.text);
    return out.str();
}

// Besides blanks this takes off the "\r" that getline leaves on lines ending in CR LF, as ReadText
// does not translate line ends.
std::string TrimmedRight(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// name, type, line number, then the line (which may hold commas).
std::string ProcedureRecords(const DefinitionSources& sources, Dialect dialect)
{
    std::ostringstream out;
    const auto found = sources.procedures.find(dialect);
    if (found == sources.procedures.end())
        return out.str();
    for (const auto& procedure : found->second) {
        std::istringstream lines(procedure.text);
        std::string line;
        // Blank lines get a record too. Skipping them would shift the numbers of all lines after
        // them.
        for (int number = 1; std::getline(lines, line); ++number) {
            // Oracle keeps a procedure's source from its PROCEDURE keyword on.
            const std::string replace = "CREATE OR REPLACE ";
            // Only the first line can lose the words, in any mix of case but with single spaces:
            // "create or replace procedure p" becomes "procedure p". A shorter line is no trouble,
            // because substr stops at its end.
            if (dialect == Dialect::Oracle && number == 1 && Upper(line.substr(0, replace.size())) == replace)
                line.erase(0, replace.size());
            out << RecordName(procedure.name, dialect) << ",PROCEDURE," << number << "," << TrimmedRight(line) << "\n";
        }
    }
    return out.str();
}

// Writes one line for each column, in the table's order. A nullable varchar of 50 named c in table
// t gives "T,C,VARCHAR2,50,0,0,Y" on Oracle, and an integer column gives "t,c,INT,10,10,0,0" on
// SQL Server.
std::string TableRecords(const std::vector<SchemaTable>& tables, Dialect dialect)
{
    std::ostringstream out;
    for (const auto& table : tables) {
        for (const auto& column : table.columns) {
            const ColumnShape shape = Shape(table, column, dialect);
            out << RecordName(table.name, dialect) << "," << RecordName(column.name, dialect) << ","
                << shape.dictionaryType << "," << shape.length << "," << shape.precision << "," << shape.scale << ",";
            // Oracle: whether the column takes NULL, as all_tab_columns says.
            if (dialect == Dialect::Oracle)
                out << (column.nullable ? "Y" : "N");
            else
                out << "0";
            out << "\n";
        }
    }
    return out.str();
}

// One record per index column, as the dictionary reader reports them: SQL
// Server gives no type, Oracle "NORMAL" without the single-letter unique
// flag, Teradata only the primary index, named after its table.
std::string IndexRecords(const std::vector<SchemaTable>& tables, Dialect dialect)
{
    std::ostringstream out;
    // Writes a line for each column with its position counted from 1. A key (a, b) of vq_t on SQL
    // Server gives "vq_t_pk,vq_t,a,1,,Y" and "vq_t_pk,vq_t,b,2,,Y", the empty field being the
    // type.
    const auto write = [&](const std::string& name, const std::string& table, const std::vector<std::string>& columns,
                           const std::string& type, bool unique) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            out << RecordName(name, dialect) << "," << RecordName(table, dialect) << ","
                << RecordName(columns[i], dialect) << "," << (i + 1) << "," << type << "," << (unique ? "Y" : "N")
                << "\n";
    };
    for (const auto& table : tables) {
        // Validation reads the indexes of the vq_ and vx_ tables only:
        // another table's could never be found.
        if (table.name.rfind("vq_", 0) != 0 && table.name.rfind("vx_", 0) != 0)
            continue;
        switch (dialect) {
            case Dialect::SqlServer:
                if (!table.primaryKey.empty())
                    write(PrimaryKeyName(table), table.name, table.primaryKey, "", true);
                // Uses the same filter as the files that create the indexes. Otherwise a record
                // would name an index that was dropped as a copy of the key's.
                for (const auto& index : SecondaryIndexes(table, dialect))
                    write(index.name, table.name, index.columns, "", index.unique);
                break;
            case Dialect::Oracle:
                if (!table.primaryKey.empty())
                    write(PrimaryKeyName(table), table.name, table.primaryKey, "NORMAL", false);
                for (const auto& index : SecondaryIndexes(table, dialect))
                    write(index.name, table.name, index.columns, "NORMAL", false);
                break;
            // Must follow the primary index that CreateTable states: the key as a unique one, else
            // the first column as a non-unique one. A table vq_t without a key, whose first column
            // is a, gives ",vq_t,a,1,P,N".
            case Dialect::Teradata:
                if (table.primaryKey.empty())
                    write("", table.name, {table.columns.front().name}, "P", false);
                else
                    write("", table.name, table.primaryKey, "P", true);
                break;
        }
    }
    return out.str();
}

std::string SequenceRecords(const std::vector<SchemaTable>& tables, Dialect dialect)
{
    std::ostringstream out;
    // The file is still written for the other dialects, but with nothing in it.
    if (dialect != Dialect::Oracle)
        return out.str();
    // Name, first value, increment, whether it cycles.
    for (const auto& table : tables) {
        for (const auto& name : table.SequenceNames())
            out << RecordName(name, dialect) << ",1,1,N\n";
    }
    return out.str();
}

// The folder and default-row names of each dialect's sources.
const std::pair<Dialect, const char*> DialectFolders[] = {
    {Dialect::SqlServer, "sqlserver"}, {Dialect::Oracle, "oracle"}, {Dialect::Teradata, "teradata"}};

std::string ReadText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on every platform, so procedure texts go into the
    // files unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

web::json::value ReadJson(const std::filesystem::path& path)
{
    // With an error code the parser reports bad input without throwing, so the path of the file
    // can be put in the message.
    std::error_code error;
    web::json::value document = web::json::value::parse(ReadText(path), error);
    if (error)
        throw std::runtime_error(path.string() + ": not valid JSON: " + error.message());
    return document;
}

// Returns a reference into the object, so the caller must keep the document in a variable while it
// loops. The kind is checked first so that the error names the file and the key.
const web::json::array& ArrayField(const web::json::value& object, const char* key, const std::string& origin)
{
    if (!object.is_object() || !object.has_field(key) || !object.at(key).is_array())
        throw std::runtime_error(origin + ": \"" + key + "\" must be an array");
    return object.at(key).as_array();
}

std::string TextField(const web::json::value& object, const char* key, const std::string& origin)
{
    if (!object.is_object() || !object.has_field(key) || !object.at(key).is_string())
        throw std::runtime_error(origin + ": \"" + key + "\" must be a text");
    return object.at(key).as_string();
}

// Only whole numbers pass: 1.5 and true are refused like arrays and objects, because Literal has
// no way to write them.
RowValue ReadValue(const web::json::value& value, const std::string& origin)
{
    if (value.is_null())
        return std::monostate{};
    if (value.is_integer())
        return std::int64_t{value.as_number().to_int64()};
    if (value.is_string())
        return value.as_string();
    throw std::runtime_error(origin + ": a value must be null, an integer or a text");
}

}  // namespace

// The file names differ between dialects in this ending alone, so the three must stay distinct for
// the dialects' files to live side by side.
std::string DialectExtension(Dialect dialect)
{
    switch (dialect) {
        case Dialect::SqlServer:
            return ".vqs";
        case Dialect::Oracle:
            return ".vqt";
        case Dialect::Teradata:
            break;
    }
    return ".vtt";
}

// Adds up the most each column can take and the dialect's overhead per row. For an integer and a
// varchar of 50, SQL Server gives 4 + 26 + 4 + 2 + 1 + 2 = 39 and Teradata 4 + 102 + 14 + 1 = 121.
// The (columns + 7) / 8 is one bit per column, rounded up to whole bytes.
std::int64_t RowBytes(const SchemaTable& table, Dialect dialect)
{
    std::int64_t bytes = 0;
    std::int64_t variable = 0;
    for (const auto& column : table.columns) {
        const ColumnShape shape = Shape(table, column, dialect);
        bytes += shape.rowBytes;
        // Only whether this is zero matters, since the variable column count is there once or not
        // at all.
        variable += shape.variable ? 1 : 0;
    }
    const auto columns = static_cast<std::int64_t>(table.columns.size());
    switch (dialect) {
        case Dialect::SqlServer:
            // Row header, column count, NULL bitmap, variable column count.
            return bytes + 4 + 2 + (columns + 7) / 8 + (variable ? 2 : 0);
        case Dialect::Teradata:
            // Row length, row id, flags and presence bits.
            return bytes + 14 + (columns + 7) / 8;
        case Dialect::Oracle:
            break;
    }
    // Oracle's row header of 3 bytes and a length byte for each column. RequireRowFits does not
    // compare this with a limit.
    return bytes + 3 + columns;
}

// Gives a width only if every dialect keeps the column as bounded text. A varchar of 200 gives
// 200, but one of 5000 gives nothing, because Oracle makes it a CLOB even though SQL Server would
// hold it. A char too wide for one of the dialects throws from Shape.
std::optional<int> CheckedTextWidth(const SchemaTable& table, const SchemaColumn& column)
{
    if (column.type != "varchar" && column.type != "char")
        return std::nullopt;
    for (const Dialect dialect : AllDialects) {
        const ColumnShape shape = Shape(table, column, dialect);
        // varchar(max) has to be told by its declaration, as its dictionary type is the same
        // VARCHAR that bounded columns have.
        if (shape.declaration == "varchar(max)" || shape.dictionaryType == "CLOB")
            return std::nullopt;
    }
    return column.width;
}

// Needs version.txt, default_rows.json and admin_views.json in the folder and throws when one
// cannot be read. The form of the files is checked here; whether the rows and views fit the schema
// is checked later, when the files are written.
DefinitionSources ReadDefinitionSources(const std::filesystem::path& folder)
{
    DefinitionSources sources;
    const auto versionPath = folder / "version.txt";
    std::istringstream versionText(ReadText(versionPath));
    std::string line;
    std::getline(versionText, line);
    // stol throws invalid_argument for no number and out_of_range for a huge one. Both are
    // logic_errors, as is the one thrown here, so all bad versions end in the same message.
    try {
        std::size_t used = 0;
        const long version = std::stol(line, &used);
        // After the number only blanks or a "\r" may follow: "12 " is taken and "12a" refused. The
        // upper bound keeps the cast to 32 bits from changing the value.
        if (version <= 0 || version > 2147483647L || line.find_first_not_of(" \t\r", used) != std::string::npos)
            throw std::invalid_argument(line);
        sources.version = static_cast<std::int32_t>(version);
    } catch (const std::logic_error&) {
        throw std::runtime_error(versionPath.string() + ": the first line must be a positive number");
    }

    const auto rowsPath = folder / "default_rows.json";
    const std::string rowsOrigin = rowsPath.string();
    const web::json::value rowsJson = ReadJson(rowsPath);
    for (const auto& item : ArrayField(rowsJson, "tables", rowsOrigin)) {
        DefaultRows rows;
        rows.table = TextField(item, "table", rowsOrigin);
        const std::string where = rowsOrigin + " " + rows.table;
        for (const auto& column : ArrayField(item, "columns", where)) {
            if (!column.is_string())
                throw std::runtime_error(where + ": \"columns\" must name columns");
            rows.columns.push_back(column.as_string());
        }
        // The field may be left out, and the list then stays empty. TextField has already shown
        // that the item is an object.
        if (item.has_field("dialects")) {
            for (const auto& dialect : ArrayField(item, "dialects", where)) {
                // An entry that is not a text becomes an empty name, which matches no folder, so
                // it gets the same message as an unknown dialect.
                const std::string name = dialect.is_string() ? dialect.as_string() : std::string();
                const auto known = std::find_if(std::begin(DialectFolders), std::end(DialectFolders),
                                                [&](const auto& entry) { return name == entry.second; });
                if (known == std::end(DialectFolders))
                    throw std::runtime_error(where + ": \"dialects\" names sqlserver, oracle or teradata");
                rows.dialects.push_back(known->first);
            }
        }
        // The number of values is not compared with the columns here; RequireRowsFit does that
        // once the table is known.
        for (const auto& row : ArrayField(item, "rows", where)) {
            if (!row.is_array())
                throw std::runtime_error(where + ": every row must be an array of values");
            std::vector<RowValue> values;
            for (const auto& value : row.as_array())
                values.push_back(ReadValue(value, where));
            rows.rows.push_back(std::move(values));
        }
        sources.defaultRows.push_back(std::move(rows));
    }

    const auto viewsPath = folder / "admin_views.json";
    const web::json::value viewsJson = ReadJson(viewsPath);
    // The select keeps its "{table}" marks, since what they become depends on the dialect.
    for (const auto& item : ArrayField(viewsJson, "views", viewsPath.string()))
        sources.adminViews.push_back(
            {TextField(item, "name", viewsPath.string()), TextField(item, "select", viewsPath.string())});

    for (const auto& [dialect, name] : DialectFolders) {
        const auto procedures = folder / "procedures" / name;
        std::vector<std::filesystem::path> files;
        // A dialect without a folder simply has no procedures. Subfolders and files with another
        // extension are passed over.
        if (std::filesystem::is_directory(procedures)) {
            for (const auto& entry : std::filesystem::directory_iterator(procedures)) {
                if (entry.is_regular_file() && entry.path().extension() == ".sql")
                    files.push_back(entry.path());
            }
        }
        // The directory gives its entries in no fixed order. Sorting makes the same sources give
        // the same files each time.
        std::sort(files.begin(), files.end());
        auto& list = sources.procedures[dialect];
        // The file's name without ".sql" becomes the procedure's name, in the item token and in
        // the records, so it must match the name the text creates.
        for (const auto& file : files)
            list.push_back({file.stem().string(), ReadText(file)});
    }
    return sources;
}

namespace {

// The access view Teradata reads a work table through: the table's name
// without the "zt_" after its "vq_" or "vx_"; other tables' own names.
std::string AccessViewName(const std::string& table)
{
    // vq_zt_jobs gives vq_jobs, and vq_jobs gives itself. DialectTables relies on this: a table is
    // a work table exactly when its name changes here.
    for (const char* prefix : {"vq_", "vx_"}) {
        const std::string work = std::string(prefix) + "zt_";
        if (table.compare(0, work.size(), work) == 0)
            return prefix + table.substr(work.size());
    }
    return table;
}

}  // namespace

// Where the schema has both vq_jobs and vq_zt_jobs, Teradata keeps vq_zt_jobs, since vq_jobs is
// the name of its access view there, and the other dialects keep vq_jobs. Tables that are neither
// stay in all of them, in the schema's order.
std::vector<SchemaTable> DialectTables(const std::vector<SchemaTable>& tables, Dialect dialect)
{
    // All view names are gathered before a table is chosen, because a work table may stand after
    // the table whose name its view takes.
    std::set<std::string> views;
    for (const auto& table : tables) {
        if (AccessViewName(table.name) != table.name)
            views.insert(AccessViewName(table.name));
    }
    std::vector<SchemaTable> chosen;
    for (const auto& table : tables) {
        const bool work = AccessViewName(table.name) != table.name;
        if (dialect == Dialect::Teradata ? views.count(table.name) == 0 : !work)
            chosen.push_back(table);
    }
    return chosen;
}

std::map<std::string, std::string> WriteDefinitionFiles(const std::vector<SchemaTable>& allTables,
                                                        const DefinitionSources& sources, Dialect dialect)
{
    const std::vector<SchemaTable> tables = DialectTables(allTables, dialect);
    // Runs over all tables before the first text is built, so a table that does not fit stops the
    // dialect as a whole.
    for (const auto& table : tables)
        RequireRowFits(table, dialect);
    const std::string extension = DialectExtension(dialect);
    return {
        {"vql_tables" + extension, TablesFile(tables, sources, dialect)},
        {"vql_indexes" + extension, IndexesFile(tables, dialect)},
        {"vql_sequences" + extension, SequencesFile(tables, dialect)},
        {"vql_meta" + extension, MetaFile(tables, sources, dialect)},
        {"vql_procedures" + extension, ProceduresFile(sources, dialect)},
        {"vql_meta_tables" + extension, TableRecords(tables, dialect)},
        {"vql_meta_indexes" + extension, IndexRecords(tables, dialect)},
        {"vql_meta_sequences" + extension, SequenceRecords(tables, dialect)},
        {"vql_meta_procedures" + extension, ProcedureRecords(sources, dialect)},
    };
}

std::string WriteVersionFile(const DefinitionSources& sources)
{
    // A line that ReadDefinitionSources would read back as the same version.
    return std::to_string(sources.version) + "\n";
}

std::map<std::string, std::string> WriteAllDefinitionFiles(const std::vector<SchemaTable>& tables,
                                                           const DefinitionSources& sources)
{
    std::map<std::string, std::string> files{{VersionFileName, WriteVersionFile(sources)}};
    for (const Dialect dialect : AllDialects)
        files.merge(WriteDefinitionFiles(tables, sources, dialect));
    return files;
}

}  // namespace Orvalin::Schema
