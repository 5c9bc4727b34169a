// The definition files the build writes beside the program, read back
// through the program's own readers: every item has a kind its step runs,
// every record loads, the files agree with each other, and the version the
// default rows record is the supplied version.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Repository/DefinitionRecords.h"
#include "KelCli/Commands/Repository/VqtFile.h"
#include "KelObjectType/NamingRows.h"

using namespace Orvalin::KelCli;

namespace {

const std::string Folder = KEL_DEFINITION_FILES_FOLDER;
const std::vector<std::string> Extensions = {".vqs", ".vqt", ".vtt"};

std::vector<VqtFile::Item> ReadItems(const std::string& name)
{
    std::ifstream file(Folder + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    std::vector<VqtFile::Item> items;
    for (VqtFile::Iterator it(&file); it != VqtFile::Iterator(); ++it)
        items.push_back(*it);
    return items;
}

template <typename Reader>
void ReadRecords(const std::string& name, Reader&& reader)
{
    std::ifstream file(Folder + "/" + name, std::ios::binary);
    ASSERT_TRUE(file.is_open()) << name;
    std::string line;
    while (std::getline(file, line))
        reader(SplitRecordLine(line), Folder + "/" + name);
}

std::set<std::wstring, Orvalin::LessIgnoreAsciiCase> NamesOf(const std::vector<VqtFile::Item>& items, std::int32_t kind)
{
    std::set<std::wstring, Orvalin::LessIgnoreAsciiCase> names;
    for (const auto& item : items) {
        if (item.kind == kind)
            names.insert(Orvalin::Utf8ToUtf16(item.name));
    }
    return names;
}

std::string FirstLine(const std::string& name)
{
    std::ifstream file(Folder + "/" + name, std::ios::binary);
    std::string line;
    std::getline(file, line);
    return line;
}

}  // namespace

TEST(ShippedDefinitionFiles, ItemFilesHoldTheKindsTheirStepsRun)
{
    for (const auto& ext : Extensions) {
        SCOPED_TRACE(ext);
        const bool teradata = ext == ".vtt";
        const bool oracle = ext == ".vqt";
        // Which kinds each file may hold on this RDBMS.
        const std::map<std::string, std::set<std::int32_t>> allowed = {
            {"vql_tables", {VqtFile::Table, teradata ? VqtFile::View : VqtFile::Sql}},
            {"vql_indexes", {VqtFile::Index}},
            {"vql_sequences", {VqtFile::Sql}},
            {"vql_meta", {VqtFile::Sql}},
            {"vql_procedures", {oracle ? VqtFile::ProcedureVql : VqtFile::Procedure}},
        };
        for (const auto& [base, kinds] : allowed) {
            const auto items = ReadItems(base + ext);
            for (const auto& item : items) {
                EXPECT_TRUE(kinds.count(item.kind)) << base << ext << " " << item.name;
                EXPECT_FALSE(item.name.empty()) << base << ext;
                // Only Teradata statements name the repository database.
                EXPECT_EQ(item.text.find("_DATABASE_") != std::string::npos, teradata)
                    << base << ext << " " << item.name;
            }
        }
        EXPECT_FALSE(NamesOf(ReadItems("vql_tables" + ext), VqtFile::Table).empty());
        // The procedures repository creation calls, each taking the standard
        // argument list with its two output parameters (message, result).
        const auto procedures = ReadItems("vql_procedures" + ext);
        for (const std::string name :
             {"update_dim_date", "update_dss_source_system", "update_dss_fact_table", "daily_date_roll"}) {
            const auto found = std::find_if(procedures.begin(), procedures.end(),
                                            [&](const VqtFile::Item& item) { return item.name == name; });
            ASSERT_NE(found, procedures.end()) << name;
            const std::string output = ext == ".vqs" ? " OUTPUT" : " OUT ";
            std::size_t outputs = 0;
            for (auto at = found->text.find(output); at != std::string::npos; at = found->text.find(output, at + 1))
                ++outputs;
            EXPECT_EQ(outputs, 2u) << name;
        }
        // Procedure items are sent with the quotes, question marks and braces
        // of their comments removed: a comment must not hold one, nor may
        // "--" stand inside code, or the text sent would differ from the file.
        for (const auto& item : procedures) {
            if (item.kind != VqtFile::Procedure)
                continue;
            std::istringstream lines(item.text);
            std::string line;
            while (std::getline(lines, line)) {
                const auto comment = line.find("--");
                if (comment != std::string::npos) {
                    EXPECT_EQ(line.find_first_of("'?{\"", comment), std::string::npos) << item.name << ": " << line;
                }
            }
        }
        // Only Oracle draws keys from sequences; the others use identity columns.
        EXPECT_EQ(ReadItems("vql_sequences" + ext).empty(), !oracle);
        // Teradata states its indexes with its tables.
        EXPECT_EQ(ReadItems("vql_indexes" + ext).empty(), teradata);
    }
}

TEST(ShippedDefinitionFiles, RecordFilesLoadAndAgreeWithTheItemFiles)
{
    for (const auto& ext : Extensions) {
        SCOPED_TRACE(ext);
        const bool oracle = ext == ".vqt";
        RepositoryTables tables;
        ReadRecords("vql_meta_tables" + ext, [&](const RecordFields& fields, const std::string& path) {
            ReadTablesRecord(tables, fields, oracle, path);
            // Oracle's dictionary holds names in upper case.
            if (oracle) {
                EXPECT_EQ(fields[0] + fields[1],
                          Orvalin::Utf16ToUtf8(Orvalin::ToAsciiUpper(Orvalin::Utf8ToUtf16(fields[0] + fields[1]))));
            }
        });
        const auto tableItems = NamesOf(ReadItems("vql_tables" + ext), VqtFile::Table);
        ASSERT_EQ(tables.size(), tableItems.size());
        for (const auto& [table, columns] : tables) {
            EXPECT_TRUE(tableItems.count(table)) << Orvalin::Utf16ToUtf8(table);
            EXPECT_FALSE(columns.empty());
        }

        std::vector<RepositoryIndex> indexes;
        ReadRecords("vql_meta_indexes" + ext, [&](const RecordFields& fields, const std::string& path) {
            ReadIndexesRecord(indexes, fields, path);
        });
        for (const auto& index : indexes) {
            ASSERT_TRUE(tables.count(index.Table)) << Orvalin::Utf16ToUtf8(index.Name);
            const auto& columns = tables.at(index.Table);
            for (const auto& column : index.Columns)
                EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [&](const RepositoryColumn& c) {
                    return Orvalin::EqualsIgnoreAsciiCase(c.Name, column);
                })) << Orvalin::Utf16ToUtf8(index.Name);
        }
        // Every index the indexes file creates is one the validation expects.
        for (const auto& name : NamesOf(ReadItems("vql_indexes" + ext), VqtFile::Index))
            EXPECT_TRUE(std::any_of(indexes.begin(), indexes.end(), [&](const RepositoryIndex& i) {
                return Orvalin::EqualsIgnoreAsciiCase(i.Name, name);
            })) << Orvalin::Utf16ToUtf8(name);

        std::vector<RepositorySequence> sequences;
        ReadRecords("vql_meta_sequences" + ext, [&](const RecordFields& fields, const std::string& path) {
            ReadSequencesRecord(sequences, fields, path);
        });
        const auto sequenceItems = NamesOf(ReadItems("vql_sequences" + ext), VqtFile::Sql);
        EXPECT_EQ(sequences.size(), sequenceItems.size());
        for (const auto& sequence : sequences)
            EXPECT_TRUE(sequenceItems.count(sequence.Name)) << Orvalin::Utf16ToUtf8(sequence.Name);

        std::vector<RepositoryProcedure> procedures;
        ReadRecords("vql_meta_procedures" + ext, [&](const RecordFields& fields, const std::string& path) {
            ReadProceduresRecord(procedures, fields, path);
        });
        const auto procedureItems = ReadItems("vql_procedures" + ext);
        ASSERT_EQ(procedures.size(), procedureItems.size());
        for (std::size_t i = 0; i < procedures.size(); ++i) {
            EXPECT_TRUE(
                Orvalin::EqualsIgnoreAsciiCase(procedures[i].Name, Orvalin::Utf8ToUtf16(procedureItems[i].name)));
            // The source as the dictionary keeps it: Oracle from PROCEDURE on.
            std::string text = procedureItems[i].text;
            if (oracle)
                text.erase(0, std::string("CREATE OR REPLACE ").size());
            EXPECT_EQ(Orvalin::Utf16ToUtf8(procedures[i].Code), text) << procedureItems[i].name;
        }
    }
}

TEST(ShippedDefinitionFiles, DefaultRowsRecordTheSuppliedVersionForEveryTable)
{
    const std::string version = FirstLine("vql_version.vqt");
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(version.find_first_not_of("0123456789"), std::string::npos) << version;
    for (const auto& ext : Extensions) {
        SCOPED_TRACE(ext);
        std::set<std::string> recorded;
        for (const auto& item : ReadItems("vql_meta" + ext)) {
            if (item.text.find("vq_meta_tables (mt_name, mt_schema, mt_table, mt_version)") == std::string::npos)
                continue;
            // VALUES ('<table>', NULL, '<table>', <version>)
            const auto open = item.text.find("VALUES ('");
            const auto close = item.text.rfind(")");
            ASSERT_NE(open, std::string::npos) << item.text;
            const std::string values = item.text.substr(open, close - open);
            EXPECT_EQ(values.substr(values.rfind(", ") + 2), version) << item.text;
            recorded.insert(values.substr(9, values.find('\'', 9) - 9));
        }
        // The row the program reads its repository version from is there.
        EXPECT_TRUE(recorded.count("vq_meta"));
        EXPECT_EQ(recorded.size(), NamesOf(ReadItems("vql_tables" + ext), VqtFile::Table).size());
    }
}

// The option saves that only update their rows find them in a new
// repository: a naming row for every object type and naming group the
// naming options show (named by the program's own rule), a default update
// procedure row for every object type that has those options, the code
// statistics row, the two data vault types, and a documentation row for
// every documentable object type.
TEST(ShippedDefinitionFiles, DefaultRowsHoldEveryRowAnOptionSaveUpdates)
{
    using Orvalin::KelObjectType::GetMetaNamesObject;
    struct Sections {
        std::vector<std::int32_t> keys;
        std::vector<std::int32_t> groups;
    };
    // Source mapping and index naming; key column naming; procedure and
    // script naming, whose save writes the name type of all five kinds.
    const Sections naming[] = {
        {{5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32}, {0, 1}},
        {{5, 6, 26, 27, 28, 29, 30, 31, 32}, {2}},
        {{2, 5, 6, 7, 8, 9, 12, 13, 18, 21, 22, 26, 27, 28, 29, 30, 31, 32}, {3, 4, 5, 6, 7}},
    };
    const std::vector<std::string> documented = {"14", "2",  "4",  "5",  "6",  "7",  "8",  "9",  "12",
                                                 "13", "15", "17", "18", "19", "20", "21", "22", "23",
                                                 "24", "25", "26", "27", "28", "29", "30", "31", "32"};
    for (const auto& ext : Extensions) {
        SCOPED_TRACE(ext);
        // The first value of each default row, by table.
        std::map<std::string, std::set<std::string>> firstValues;
        for (const auto& item : ReadItems("vql_meta" + ext)) {
            const auto open = item.text.find("VALUES (");
            ASSERT_NE(open, std::string::npos) << item.text;
            std::string first = item.text.substr(open + 8, item.text.find_first_of(",)", open) - open - 8);
            if (first.size() >= 2 && first.front() == '\'')
                first = first.substr(1, first.size() - 2);
            std::string values = item.text.substr(open + 8);
            firstValues[item.name].insert(first);
            if (item.name == "vq_table_attributes")
                firstValues["vq_table_attributes keys"].insert(values.substr(0, values.find(')')));
        }
        for (const auto& sections : naming) {
            for (const auto key : sections.keys) {
                for (const auto group : sections.groups) {
                    const std::string object = Orvalin::Utf16ToUtf8(GetMetaNamesObject(key, group));
                    EXPECT_TRUE(firstValues["vq_meta_names"].count(object)) << object;
                }
            }
        }
        for (const char* keys : {"-5, 'M'", "-6, 'M'", "-7, 'M'", "-26, 'M'", "-27, 'M'", "-28, 'M'", "-29, 'M'",
                                 "-30, 'M'", "-31, 'M'", "-32, 'M'", "-1, 'G'"})
            EXPECT_TRUE(firstValues["vq_table_attributes keys"].count(keys)) << keys;
        for (const char* type : {"dss_change_hash Data Type", "dss_multi_active_sequence Data Type"})
            EXPECT_TRUE(firstValues["vq_database_type_attributes"].count(type)) << type;
        EXPECT_EQ(firstValues["vq_meta_doc"], std::set<std::string>(documented.begin(), documented.end()));
    }
}
