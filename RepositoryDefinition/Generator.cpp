// Writes the repository definition files of every RDBMS into the program's
// Administrator folder, or the widths of the repository's text columns that
// the data-access library checks every text it writes against. Usage:
//   KelDefinitionFiles <schema tables folder> <sources folder> <output folder>
//   KelDefinitionFiles --column-widths <schema tables folder> <output file>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "RepositoryDefinition/DefinitionFiles.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush())
        throw std::runtime_error(path.string() + ": cannot be written");
}

// One line per text column that the definition files give a width:
// KEL_COLUMN_WIDTH(L"table", L"column", width); a column that some RDBMS's
// files declare without one (varchar(max), CLOB) has none to check. Written
// only when it changed, so that an unchanged description rebuilds nothing.
void WriteColumnWidths(const std::vector<Orvalin::Schema::SchemaTable>& tables, const std::filesystem::path& path)
{
    std::ostringstream lines;
    lines << "// Written at build time from DaoLib/Schema/tables; not to be edited.\n";
    for (const auto& table : tables)
        for (const auto& column : table.columns)
            if (const std::optional<int> width = Orvalin::Schema::CheckedTextWidth(table, column))
                lines << "KEL_COLUMN_WIDTH(L\"" << table.name << "\", L\"" << column.name << "\", " << *width << ")\n";
    std::ifstream in(path, std::ios::binary);
    const std::string old = in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
    if (old != lines.str())
        WriteFile(path, lines.str());
}

}  // namespace

int main(int argc, char** argv)
{
    const bool widths = argc == 4 && std::string(argv[1]) == "--column-widths";
    if (argc != 4) {
        std::cerr << "usage: KelDefinitionFiles <schema tables folder> <sources folder> <output folder>\n"
                     "       KelDefinitionFiles --column-widths <schema tables folder> <output file>\n";
        return 2;
    }
    try {
        using namespace Orvalin::Schema;
        const auto tables = ReadSchemaFolder(argv[widths ? 2 : 1]);
        if (tables.empty())
            throw std::runtime_error(std::string(argv[widths ? 2 : 1]) + " describes no tables");
        if (widths) {
            WriteColumnWidths(tables, argv[3]);
            return 0;
        }
        const auto files = WriteAllDefinitionFiles(tables, ReadDefinitionSources(argv[2]));
        const std::filesystem::path output(argv[3]);
        std::filesystem::create_directories(output);
        for (const auto& [name, content] : files)
            WriteFile(output / name, content);
    } catch (const std::exception& e) {
        std::cerr << "KelDefinitionFiles: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
