#pragma once
// Whether the repository tables, columns and sequences that statement texts
// name are those the schema description (DaoLib/Schema/tables) describes:
// the stand and "repository create" make their repositories from it, so a
// name missing there fails as soon as a statement that names it runs.
//
// A statement's words are read outside its quoted texts. A word that begins
// "vq_" or is "dss_parameter" is a table when the description has it, a
// sequence when it ends "_seq", and otherwise a column (the scheduler's
// columns begin "vq_" too). Any other word in lower case with a "_" that
// does not begin with a digit is a column, unless the statement gives it as
// a name of its own (after AS, or after the parenthesis that closes a
// subquery) or the caller lists it as no column. Each
// column must belong to one of the tables the statement names.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Orvalin::Stand {

struct DescribedSchema {
    // The columns of each table.
    std::map<std::wstring, std::set<std::wstring>> columns;
    // Every Oracle sequence of the tables.
    std::set<std::wstring> sequences;
};

// The description in the folder (DaoLib/Schema/tables).
DescribedSchema ReadDescribedSchema(const std::filesystem::path& folder);

// What the statements name that the description lacks: for each missing
// table, column or sequence (a text such as "column dc_x"), one statement
// that names it. Statements that call procedures name no columns, and those
// that name no repository table read the database's dictionary: both are
// passed over.
std::map<std::wstring, std::wstring> UndescribedNames(const DescribedSchema& schema,
                                                      const std::vector<std::wstring>& statements,
                                                      const std::set<std::wstring>& notColumns = {});

}  // namespace Orvalin::Stand
