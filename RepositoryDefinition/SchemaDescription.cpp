/*
 * Turns the JSON descriptions of repository tables into SchemaTable values and stops at the first
 * fault with a std::runtime_error. ReadSchemaFolder collects a folder's .json files in sorted
 * order and hands each text to ParseSchemaTable with the file's path as the origin, which then
 * opens the failure text. The parser reads in a fixed order, because later parts are checked
 * against earlier ones: keys and indexes against the column names, a sequence against the
 * identity, further sequences against the identity's sequence. The small helpers check one field
 * each and report through Fail, so a table that is returned has passed all these checks.
 */
#include "RepositoryDefinition/SchemaDescription.h"

#include <cpprest/json.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Orvalin::Schema {
namespace {

// A plain SQL name of at most 63 characters (PostgreSQL's limit): a letter or
// underscore, then letters, digits and underscores.
bool IsPlainName(const std::string& text)
{
    // ASCII ranges written out, so the answer does not hang on the locale and the bytes of a
    // non-ASCII letter are refused.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (text.empty() || text.size() > 63 || !letter(text[0]))
        return false;
    // The first character passes here a second time; digits are allowed from the second on, so
    // "a1" is a name and "1a" is not.
    return std::all_of(text.begin(), text.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Being noreturn, it lets the callers go on after a check without an else: past the call the
// checked condition holds.
[[noreturn]] void Fail(const std::string& origin, const std::string& what)
{
    throw std::runtime_error(origin + ": " + what);
}

// For a field that must be there. Callers with an optional field ask has_field first, since a
// field left out is a fault here.
std::string Identifier(const web::json::value& object, const char* key, const std::string& origin)
{
    if (!object.has_field(key) || !object.at(key).is_string())
        Fail(origin, std::string("\"") + key + "\" must be a text");
    const std::string value = object.at(key).as_string();
    if (!IsPlainName(value))
        Fail(origin, "\"" + value + "\" is not a plain SQL name");
    return value;
}

// A field left out gives the fallback, but one of the wrong kind is refused: "18" in quotes and
// 2.5 both fail.
int Number(const web::json::value& object, const char* key, const std::string& origin, int fallback)
{
    if (!object.has_field(key))
        return fallback;
    const auto& v = object.at(key);
    if (!v.is_integer())
        Fail(origin, std::string("\"") + key + "\" must be an integer");
    return v.as_integer();
}

}  // namespace

SchemaTable ParseSchemaTable(const std::string& json, const std::string& origin)
{
    // With an error code the parser reports bad syntax through it rather than by its own
    // exception, so that the failure can name the origin.
    std::error_code error;
    const web::json::value root = web::json::value::parse(json, error);
    if (error)
        Fail(origin, "not valid JSON: " + error.message());
    if (!root.is_object())
        Fail(origin, "the description must be a JSON object");
    SchemaTable table;
    table.name = Identifier(root, "table", origin);
    if (!root.has_field("columns") || !root.at("columns").is_array() || root.at("columns").as_array().size() == 0)
        Fail(origin, "\"columns\" must be a non-empty array");
    static const std::set<std::string> kTypes{"integer",   "smallint", "bigint", "varchar", "char",
                                              "timestamp", "decimal",  "float",  "text"};
    // Filled by the column loop and used afterwards to check the names in the key and in the
    // indexes, which is why the columns are read first.
    std::set<std::string> names;
    for (const auto& item : root.at("columns").as_array()) {
        if (!item.is_object())
            Fail(origin, "every column must be a JSON object");
        SchemaColumn column;
        column.name = Identifier(item, "name", origin);
        // From here on a fault names the column too; before this line there is no valid name to
        // give.
        const std::string where = origin + " column " + column.name;
        if (!names.insert(column.name).second)
            Fail(origin, "column " + column.name + " is described twice");
        if (!item.has_field("type") || !item.at("type").is_string())
            Fail(where, "\"type\" must be a text");
        column.type = item.at("type").as_string();
        if (!kTypes.count(column.type))
            Fail(where, "unknown type \"" + column.type + "\"");
        // 0 stands for "not given", so a varchar without a width and one with width 0 are refused
        // by the same check below.
        column.width = Number(item, "width", where, 0);
        column.precision = Number(item, "precision", where, 0);
        column.scale = Number(item, "scale", where, 0);
        if ((column.type == "varchar" || column.type == "char") && column.width <= 0)
            Fail(where, "a " + column.type + " column needs a positive \"width\"");
        // Precision 18 with scale 2 passes, as does precision 18 with no scale; precision 5 with
        // scale 6 is refused.
        if (column.type == "decimal" && (column.precision <= 0 || column.scale < 0 || column.scale > column.precision))
            Fail(where, "a decimal column needs a positive \"precision\" and a \"scale\" between 0 and it");
        if (item.has_field("nullable")) {
            if (!item.at("nullable").is_boolean())
                Fail(where, "\"nullable\" must be true or false");
            column.nullable = item.at("nullable").as_bool();
        }
        table.columns.push_back(column);
    }
    if (root.has_field("primaryKey")) {
        if (!root.at("primaryKey").is_array())
            Fail(origin, "\"primaryKey\" must be an array of column names");
        for (const auto& key : root.at("primaryKey").as_array()) {
            // The kind is tested first because as_string throws the JSON library's own exception
            // on a value that is no text.
            if (!key.is_string() || !names.count(key.as_string()))
                Fail(origin, "\"primaryKey\" names a column the table lacks");
            table.primaryKey.push_back(key.as_string());
        }
    }
    if (root.has_field("primaryKeyName")) {
        // Tests the key read above, so an empty "primaryKey" array counts as no key and cannot be
        // named either.
        if (table.primaryKey.empty())
            Fail(origin, "\"primaryKeyName\" needs a \"primaryKey\" to name");
        table.primaryKeyName = Identifier(root, "primaryKeyName", origin);
    }
    if (root.has_field("identity")) {
        const std::string identity = Identifier(root, "identity", origin);
        // Looks up the column itself, not just its name in the set, because its type decides
        // whether the database can number it.
        const auto it = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const SchemaColumn& c) { return c.name == identity; });
        if (it == table.columns.end())
            Fail(origin, "\"identity\" names a column the table lacks");
        if (it->type != "integer" && it->type != "bigint" && it->type != "smallint")
            Fail(origin, "the identity column must be an integer column");
        table.identity = identity;
    }
    if (root.has_field("sequence")) {
        // SequenceNames lists the identity's sequence only when there is an identity, so a name
        // given without one would have no effect.
        if (!table.identity)
            Fail(origin, "\"sequence\" needs an \"identity\" column to fill");
        table.sequence = Identifier(root, "sequence", origin);
    }
    if (root.has_field("ownSequences")) {
        if (!root.at("ownSequences").is_array())
            Fail(origin, "\"ownSequences\" must be an array of sequence names");
        for (const auto& item : root.at("ownSequences").as_array()) {
            if (!item.is_string())
                Fail(origin, "every name of \"ownSequences\" must be a text");
            const std::string name = item.as_string();
            if (!IsPlainName(name))
                Fail(origin, "\"" + name + "\" is not a plain SQL name");
            // SequenceName depends on "identity" and "sequence", so both must be read before this.
            // With identity "a" in table vq_kind and no "sequence", the name vq_kind_seq is
            // already taken and cannot be listed again.
            if ((table.identity && name == table.SequenceName()) ||
                std::find(table.ownSequences.begin(), table.ownSequences.end(), name) != table.ownSequences.end())
                Fail(origin, "sequence " + name + " is named twice");
            table.ownSequences.push_back(name);
        }
    }
    if (root.has_field("indexes")) {
        if (!root.at("indexes").is_array())
            Fail(origin, "\"indexes\" must be an array of index descriptions");
        std::set<std::string> indexNames;
        for (const auto& item : root.at("indexes").as_array()) {
            if (!item.is_object())
                Fail(origin, "every index must be a JSON object");
            SchemaIndex index;
            index.name = Identifier(item, "name", origin);
            if (!indexNames.insert(index.name).second)
                Fail(origin, "index " + index.name + " is described twice");
            const std::string where = origin + " index " + index.name;
            if (!item.has_field("columns") || !item.at("columns").is_array() ||
                item.at("columns").as_array().size() == 0)
                Fail(where, "\"columns\" must be a non-empty array of column names");
            // The order of the columns is kept as written, since an index on (b, a) is not the
            // same as one on (a, b).
            for (const auto& column : item.at("columns").as_array()) {
                if (!column.is_string() || !names.count(column.as_string()))
                    Fail(where, "\"columns\" names a column the table lacks");
                index.columns.push_back(column.as_string());
            }
            if (item.has_field("unique")) {
                if (!item.at("unique").is_boolean())
                    Fail(where, "\"unique\" must be true or false");
                index.unique = item.at("unique").as_bool();
            }
            table.indexes.push_back(std::move(index));
        }
    }
    // Key columns become not null whatever their "nullable" said. This waits until the key is
    // known, as the columns are read before it.
    for (auto& column : table.columns) {
        if (std::find(table.primaryKey.begin(), table.primaryKey.end(), column.name) != table.primaryKey.end())
            column.nullable = false;
    }
    return table;
}

std::vector<SchemaTable> ReadSchemaFolder(const std::filesystem::path& folder)
{
    std::vector<SchemaTable> tables;
    // Gives an empty list instead of the exception that directory_iterator would throw; the caller
    // decides whether no tables is a fault.
    if (!std::filesystem::is_directory(folder))
        return tables;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    // A directory is listed in no set order. Sorting keeps the result the same on each run, and it
    // is the order of table names because each file must be named after its table: vq_job.json
    // comes before vq_job_log.json, as "." sorts before "_".
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        SchemaTable table = ParseSchemaTable(text.str(), file.string());
        // The comparison is exact, upper and lower case included.
        if (table.name != file.stem().string())
            throw std::runtime_error(file.string() + ": describes table " + table.name +
                                     "; the file must be named after it");
        if (!seen.insert(table.name).second)
            throw std::runtime_error(file.string() + ": table described twice");
        tables.push_back(std::move(table));
    }
    return tables;
}

}  // namespace Orvalin::Schema
