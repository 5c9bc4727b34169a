// Writes the repository definition files of every RDBMS into the program's
// Administrator folder. Usage:
//   KelDefinitionFiles <schema tables folder> <sources folder> <output folder>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "RepositoryDefinition/DefinitionFiles.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: KelDefinitionFiles <schema tables folder> <sources folder> <output folder>\n";
        return 2;
    }
    try {
        using namespace Orvalin::Schema;
        const auto tables = ReadSchemaFolder(argv[1]);
        if (tables.empty())
            throw std::runtime_error(std::string(argv[1]) + " describes no tables");
        const auto files = WriteAllDefinitionFiles(tables, ReadDefinitionSources(argv[2]));
        const std::filesystem::path output(argv[3]);
        std::filesystem::create_directories(output);
        for (const auto& [name, content] : files) {
            const auto path = output / name;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << content;
            if (!out.flush())
                throw std::runtime_error(path.string() + ": cannot be written");
        }
    } catch (const std::exception& e) {
        std::cerr << "KelDefinitionFiles: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
