// Writes the SQL that builds the stand's repository schema: the
// compatibility objects, then every table of the schema folder in each
// stand schema, then the part of the compatibility file after its line
// "-- @after-tables" (objects that stand on the tables). Usage: StandSetup
// [--part=empty|tables] <tables folder> <compat.sql> <schema>...
// --part=empty writes the compatibility objects and the empty schemas only
// (the stand's empty database); --part=tables the rest, for a copy of it.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/stand/RepositorySchema.h"

int main(int argc, char** argv)
{
    std::string part;
    if (argc > 1 && std::string(argv[1]).rfind("--part=", 0) == 0) {
        part = std::string(argv[1]).substr(7);
        ++argv;
        --argc;
    }
    if (argc < 4 || (!part.empty() && part != "empty" && part != "tables")) {
        std::cerr << "usage: StandSetup [--part=empty|tables] <tables folder> <compatibility sql> <schema>...\n";
        return 2;
    }
    try {
        std::ifstream compat(argv[2], std::ios::binary);
        if (!compat)
            throw std::runtime_error(std::string("cannot read ") + argv[2]);
        std::stringstream text;
        text << compat.rdbuf();
        const auto tables =
            part == "empty" ? std::vector<Orvalin::Stand::SchemaTable>() : Orvalin::Stand::ReadSchemaFolder(argv[1]);
        const std::string all = text.str();
        const std::string marker = "\n-- @after-tables\n";
        const auto split = all.find(marker);
        const std::string before = split == std::string::npos ? all : all.substr(0, split + 1);
        const std::string after = split == std::string::npos ? std::string() : all.substr(split + 1);
        std::cout << "\\set ON_ERROR_STOP on\nBEGIN;\n"
                  << (part == "tables" ? std::string() : before) << "\n"
                  << Orvalin::Stand::SchemaSql(tables, std::vector<std::string>(argv + 3, argv + argc))
                  << (part == "empty" ? std::string() : after) << "\nCOMMIT;\n";
        std::cerr << "StandSetup: " << tables.size() << " repository tables\n";
    } catch (const std::exception& e) {
        std::cerr << "StandSetup: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
