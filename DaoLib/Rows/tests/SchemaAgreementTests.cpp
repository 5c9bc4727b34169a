// The row lists (DaoLib/Rows), the table descriptions (DaoLib/Schema/tables)
// from which the stand makes its tables, and the optional-column lists say
// the same about every table: each column a row type reads is a column of one
// of the tables it reads (RowTables.h), of the type of the member that reads
// it; a table's text column is as wide as the widest member that reads it;
// every description is read by some row type; and every optional column is a
// nullable column of its table. A failure names the row type, the table, the
// column and what differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Rows/tests/RowTables.h"

namespace Orvalin::Dao {
namespace {

using RowTesting::AllRowTables;
using RowTesting::DescribedTables;
using RowTesting::FindColumn;
using RowTesting::RowTables;

// Plain ASCII letters, digits and underscores only. A space, quote, bracket, dot or any byte of a
// non-ASCII UTF-8 character fails the test, which is how ColumnOf tells a column name from an
// expression.
bool IsIdentifier(const std::string& text)
{
    // The empty text needs its own test because all_of is true for an empty range. A leading digit
    // is refused so that a literal such as 0 in a select list does not pass for a column.
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The repository column a select-list item reads: a column name, or the name
// after a table alias ("obj.oo_name"); empty for an expression.
std::string ColumnOf(const std::wstring& item)
{
    const std::string text = Utf16ToUtf8(item);
    if (IsIdentifier(text))
        return text;
    // Both sides of the first dot must be identifiers. "obj.oo_name" gives oo_name,
    // "MAX(obj.oo_name)" fails on its left side, and "a.b.c" fails because the rest, "b.c", still
    // holds a dot.
    const auto dot = text.find('.');
    if (dot != std::string::npos && IsIdentifier(text.substr(0, dot)) && IsIdentifier(text.substr(dot + 1)))
        return text.substr(dot + 1);
    return {};
}

// The description type of a member: integer, smallint, timestamp or varchar.
std::string TypeOf(const Rdbms::ColumnBinding& binding)
{
    // The names returned here are compared with the type strings of the descriptions, so the two
    // must be spelled alike. Whatever is not one of the three listed C types counts as text, so a
    // member of a further kind needs its own case or it is checked as a varchar.
    switch (binding.Buffer->ValueType()) {
        case SQL_C_SLONG:
            return "integer";
        case SQL_C_SSHORT:
            return "smallint";
        case SQL_C_TIMESTAMP:
            return "timestamp";
        default:
            return "varchar";
    }
}

// The column as the failure messages show it; the width is given for the two text types only, such
// as varchar(50).
std::string Described(const Stand::SchemaColumn& column)
{
    if (column.type == "varchar" || column.type == "char")
        return column.type + "(" + std::to_string(column.width) + ")";
    return column.type;
}

// The member's side of a mismatch message, worded to stand beside Described. A text member of 50
// characters gives "text of 50 characters", other members their bare type.
std::string Read(const Rdbms::ColumnBinding& binding)
{
    const std::string type = TypeOf(binding);
    return type == "varchar" ? "text of " + std::to_string(binding.ItemCount) + " characters" : type;
}

// An entry bound with prefixes a and b reads "Row with prefix a, b", which tells apart entries
// that bind one row type under different prefixes. Without prefixes it is the bare row name.
std::string Name(const RowTables& c)
{
    std::string name = c.row;
    for (const auto& prefix : c.prefixes)
        name += (prefix == c.prefixes.front() ? " with prefix " : ", ") + Utf16ToUtf8(prefix);
    return name;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The description a row type of one table needs, to start its file from.
std::string DescriptionFor(const RowTables& c)
{
    // The bindings refer to the members of this row, so it is held until the loop over them ends.
    auto row = c.makeRow();
    std::ostringstream json;
    json << "{\n  \"table\": \"" << c.tables.front() << "\",\n  \"columns\": [";
    bool first = true;
    for (const auto& binding : c.bindings(row.get())) {
        const std::string column = ColumnOf(binding.ColumnName);
        if (column.empty())
            continue;
        // The comma goes before an item, and the flag is cleared only after a column is written,
        // so a skipped expression at the front leaves no stray comma.
        json << (first ? "\n" : ",\n") << "    {\"name\": \"" << column << "\", \"type\": \"" << TypeOf(binding)
             << "\"";
        if (TypeOf(binding) == "varchar")
            json << ", \"width\": " << binding.ItemCount;
        json << "}";
        first = false;
    }
    json << "\n  ]\n}\n";
    return json.str();
}

TEST(SchemaAgreement, EveryTableARowTypeReadsIsDescribed)
{
    for (const RowTables& c : AllRowTables()) {
        for (const auto& table : c.tables) {
            if (DescribedTables().count(table))
                continue;
            // A ready description is offered only for an entry of one table: with several, a
            // binding does not tell which table its column belongs to.
            ADD_FAILURE() << Name(c) << " reads table " << table << ", which has no description DaoLib/Schema/tables/"
                          << table << ".json"
                          << (c.tables.size() == 1 ? "; the columns this row type reads:\n" + DescriptionFor(c) : "");
        }
    }
}

TEST(SchemaAgreement, EveryDescribedTableIsReadByARowType)
{
    // The names are gathered over all entries first, since a table may be read by several row
    // types or only as part of a join.
    std::set<std::string> read;
    for (const RowTables& c : AllRowTables())
        read.insert(c.tables.begin(), c.tables.end());
    for (const auto& [name, table] : DescribedTables()) {
        if (!read.count(name) && !RowTesting::kTablesReadWithoutRowType.count(name))
            ADD_FAILURE() << "DaoLib/Schema/tables/" << name << ".json describes a table that no row type of "
                          << "RowTables.h reads";
    }
}

// ColumnOf drops the alias, so the owner of a column is found by looking for its name in all
// tables of the entry. Exactly one must have it before type and width can be compared.
TEST(SchemaAgreement, EveryColumnARowTypeReadsIsAColumnOfItsTablesOfTheMembersType)
{
    for (const RowTables& c : AllRowTables()) {
        auto row = c.makeRow();
        for (const auto& binding : c.bindings(row.get())) {
            const std::string column = ColumnOf(binding.ColumnName);
            if (column.empty())
                continue;
            std::vector<std::string> holders;
            const Stand::SchemaColumn* described = nullptr;
            bool undescribed = false;  // reported by EveryTableARowTypeReadsIsDescribed
            for (const auto& table : c.tables) {
                const auto found = DescribedTables().find(table);
                if (found == DescribedTables().end()) {
                    undescribed = true;
                } else if (const auto* candidate = FindColumn(found->second, column)) {
                    holders.push_back(table);
                    described = candidate;
                }
            }
            // The missing column may well belong to the table without a description, so blaming
            // the row type here would only repeat or obscure that failure.
            if (holders.empty() && undescribed)
                continue;
            if (holders.empty()) {
                ADD_FAILURE() << Name(c) << " reads column " << column << ", which none of its tables ("
                              << Joined(c.tables) << ") has";
                continue;
            }
            if (holders.size() > 1) {
                ADD_FAILURE() << Name(c) << " reads column " << column << ", which several of its tables have ("
                              << Joined(holders) << ")";
                continue;
            }
            // With a single holder, described was set just once and is the column of this table.
            const std::string& table = holders.front();
            const std::string type = TypeOf(binding);
            // A column listed in readAsText may have any type and width when a text member reads
            // it. A numeric or timestamp member on the same column is still checked.
            if (type == "varchar" && c.readAsText.count(column))
                continue;
            // A text member accepts both varchar and char; the other types must match by name, so
            // a smallint member on an integer column fails.
            const bool sameType = type == "varchar" ? (described->type == "varchar" || described->type == "char")
                                                    : described->type == type;
            if (!sameType) {
                ADD_FAILURE() << Name(c) << " reads " << table << "." << column << " as " << Read(binding)
                              << ", but the table's column is " << Described(*described);
            } else if (type == "varchar" && binding.ItemCount > static_cast<std::uint64_t>(described->width)) {
                // A member of 100 characters on a varchar(50) fails here, while one of 30 passes.
                // Whether some reader uses the full width is left to
                // EveryTextColumnIsAsWideAsItsWidestReader.
                ADD_FAILURE() << Name(c) << " reads " << table << "." << column << " as " << Read(binding)
                              << ", but the table's column is " << Described(*described);
            }
        }
    }
}

// A description wider than every member that reads the column would let the
// stand hold texts that no row type can read whole.
TEST(SchemaAgreement, EveryTextColumnIsAsWideAsItsWidestReader)
{
    struct Widest {
        std::uint64_t width = 0;
        std::string row;
    };
    // Keyed by table and column, so the readers of a column are compared across all row types
    // before any width is judged.
    std::map<std::pair<std::string, std::string>, Widest> widest;
    for (const RowTables& c : AllRowTables()) {
        auto row = c.makeRow();
        for (const auto& binding : c.bindings(row.get())) {
            const std::string column = ColumnOf(binding.ColumnName);
            if (column.empty() || TypeOf(binding) != "varchar" || c.readAsText.count(column))
                continue;
            for (const auto& table : c.tables) {
                const auto found = DescribedTables().find(table);
                // Only columns found in a description enter the map, which is why the lookups in
                // the loop below can neither throw nor give null.
                if (found == DescribedTables().end() || !FindColumn(found->second, column))
                    continue;
                Widest& entry = widest[{table, column}];
                // A new entry starts at width 0. Among equally wide readers the first one listed
                // stays and is the one named in the failure.
                if (binding.ItemCount > entry.width)
                    entry = {binding.ItemCount, Name(c)};
            }
        }
    }
    for (const auto& [key, entry] : widest) {
        const auto* described = FindColumn(DescribedTables().at(key.first), key.second);
        // The widths must be equal, not merely sufficient: with readers of 128 and 256 characters
        // the description has to say 256. Text columns that no text member reads are not in the
        // map and are not judged here.
        if (static_cast<std::uint64_t>(described->width) != entry.width) {
            ADD_FAILURE() << key.first << "." << key.second << " is " << Described(*described)
                          << " in its description, but the widest row type that reads it (" << entry.row << ") reads "
                          << entry.width << " characters";
        }
    }
}

TEST(SchemaAgreement, EveryOptionalColumnIsANullableColumnOfItsTable)
{
    // Takes the first part of each pair in a list. It is generic so that the lists need not share
    // one type.
    const auto names = [](const auto& list) {
        std::vector<std::string> columns;
        for (const auto& [column, unused] : list)
            columns.push_back(Utf16ToUtf8(column));
        return columns;
    };
    const struct {
        const char* list;
        const char* table;
        std::vector<std::string> columns;
    } lists[] = {
        {"DbcConnectOptionalColumns", "vq_dbc_connect", names(DbcConnectOptionalColumns())},
        {"TableAttributesOptionalColumns", "vq_table_attributes", names(TableAttributesOptionalColumns())},
        {"ObjTypeOptionalColumns", "vq_obj_type", names(ObjTypeOptionalColumns())},
        {"DbcTargetOptionalColumns", "vq_dbc_target", names(DbcTargetOptionalColumns())},
    };
    for (const auto& list : lists) {
        const auto table = DescribedTables().find(list.table);
        // Stops the whole test, since the iterator is dereferenced below; the lists after this one
        // are then not checked.
        ASSERT_NE(table, DescribedTables().end()) << list.list << ": table " << list.table << " has no description";
        for (const auto& column : list.columns) {
            const auto* described = FindColumn(table->second, column);
            if (!described) {
                ADD_FAILURE() << list.list << " names " << list.table << "." << column << ", which the table lacks";
            } else if (!described->nullable) {
                ADD_FAILURE() << list.list << " leaves " << list.table << "." << column
                              << " out when it has no value, but the table's column is NOT NULL";
            }
        }
    }
}

}  // namespace
}  // namespace Orvalin::Dao
