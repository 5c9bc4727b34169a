// The standard data type mapping sets: the table and its lookups, the files
// installed beside the program (every one loads, by name and by key, and
// agrees with the schema file), and the routines that move a set through a
// file.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <atomic>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetNames.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"
#include "DataTypeMappingLib/StandardDtmSets.h"

namespace Orvalin::DataTypeMapping {
namespace {

using Testing::ErrorOf;

using Testing::TempDir;
using Testing::WriteBytes;

// Where the build puts the program's standard set files.
const std::wstring InstalledFolder = Utf8ToUtf16(KEL_DTM_INSTALLED_FOLDER);

TEST(StandardDtmSets, TableOfKeysAndNames)
{
    const auto& sets = GetStandardDtmSets();
    ASSERT_EQ(sets.size(), 49u);
    EXPECT_EQ(sets.front(), (DtmSetId{-1, L"Standard SQL Server to SQL Server"}));
    EXPECT_EQ(sets[4], (DtmSetId{-32, L"Standard SQL Server to Netezza"}));
    EXPECT_EQ(sets[24], (DtmSetId{-38, L"Standard Other to ANSI"}));
    EXPECT_EQ(sets.back(), (DtmSetId{-51, L"Standard Oracle to Teradata TPT"}));
    std::set<std::wstring> names;
    std::set<std::int32_t> keys;
    for (const auto& set : sets) {
        names.insert(set.name);
        keys.insert(set.key);
        EXPECT_LT(set.key, 0);
        EXPECT_TRUE(DtmSetReadOnly(set).IsStandardSet());
    }
    EXPECT_EQ(names.size(), 49u);
    // -38 and -36 name two sets each; -21, -22, -34 and -37 none.
    EXPECT_EQ(keys.size(), 47u);
    for (std::int32_t unused : {-21, -22, -34, -37})
        EXPECT_EQ(keys.count(unused), 0u);
}

// Every type a shipped set gives, its length, precision and scale filled in,
// is one data type of the set's target: the check of the types a column
// definition holds refuses none of them.
TEST(StandardDtmSets, EveryOutputTypeIsOneDataTypeOfTheSetsTarget)
{
    const struct {
        const wchar_t* ending;
        RdbmsType rdbms;
    } targets[] = {
        {L" to SQL Server", RdbmsType::SqlServer},
        {L" to DB2", RdbmsType::Db2},
        {L" to Teradata", RdbmsType::Teradata},
        {L" to Teradata TPT", RdbmsType::Teradata},
        {L" to Oracle", RdbmsType::Oracle},
        {L" to Netezza", RdbmsType::Netezza},
        {L" to Greenplum", RdbmsType::Greenplum},
        {L" to Hive", RdbmsType::Hive},
        {L" to PDW", RdbmsType::Pdw},
        {L" to Tabular", RdbmsType::Tabular},
        {L" to ANSI", RdbmsType::Other},
        {L" to Other", RdbmsType::Other},
    };
    const std::atomic<bool> cancel{false};
    std::size_t checked = 0;
    for (const DtmSetId& id : GetStandardDtmSets()) {
        SCOPED_TRACE(Utf16ToUtf8(id.name));
        std::optional<RdbmsType> rdbms;
        for (const auto& target : targets)
            if (id.name.ends_with(target.ending))
                rdbms = target.rdbms;
        ASSERT_TRUE(rdbms) << "a set of no known target";
        DtmSetXmlFileReader reader;
        const auto set = LoadStaticDtmSet(id, reader, InstalledFolder, cancel);
        ASSERT_TRUE(set);
        for (const DtmEntry& entry : set->Entries()) {
            std::wstring type = entry.outputDataType;
            for (const auto& [placeholder, value] :
                 {std::pair{L"%length", L"20"}, std::pair{L"%precision", L"10"}, std::pair{L"%scale", L"2"}})
                for (std::size_t at = type.find(placeholder); at != std::wstring::npos; at = type.find(placeholder))
                    type.replace(at, std::wcslen(placeholder), value);
            EXPECT_TRUE(IsOneTargetDataType(*rdbms, type)) << Utf16ToUtf8(entry.outputDataType);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000u);
}

TEST(StandardDtmSets, LookUps)
{
    EXPECT_EQ(FindStaticDtmSetByName(L"standard sql server to sql server"),
              (DtmSetId{-1, L"Standard SQL Server to SQL Server"}));
    EXPECT_EQ(FindStaticDtmSetByName(L"STANDARD OTHER TO ANSI"), (DtmSetId{-38, L"Standard Other to ANSI"}));
    EXPECT_FALSE(FindStaticDtmSetByName(L"Standard SQL Server to SQL Server "));
    EXPECT_FALSE(FindStaticDtmSetByName(L""));
    // A shared key finds the first set that has it.
    EXPECT_EQ(FindStaticDtmSetByKey(-38), (DtmSetId{-38, L"Standard Other to Netezza"}));
    EXPECT_EQ(FindStaticDtmSetByKey(-36), (DtmSetId{-36, L"Standard File to Netezza"}));
    EXPECT_EQ(FindStaticDtmSetByKey(-51), (DtmSetId{-51, L"Standard Oracle to Teradata TPT"}));
    for (std::int32_t key : {-37, 0, 7, -52})
        EXPECT_FALSE(FindStaticDtmSetByKey(key)) << key;

    EXPECT_EQ(StandardDtmSetFilePath(L"/dtm", L"Standard Other to Other"), L"/dtm/Standard Other to Other.xml");
    EXPECT_EQ(StandardDtmSetFilePath(L"/dtm/", L"Standard Other to Other"), L"/dtm/Standard Other to Other.xml");
    EXPECT_EQ(StandardDtmSetFilePath(L"", L"Standard Other to Other"), L"Standard Other to Other.xml");
}

// Every standard set loads from the installed files, found by its name and
// by its key, and carries conversions that match what the file says.
TEST(StandardDtmSets, EverySetLoadsByNameAndKey)
{
    const std::atomic<bool> cancel = false;
    for (const auto& id : GetStandardDtmSets()) {
        SCOPED_TRACE(Utf16ToUtf8(id.name));
        const auto byName = FindStaticDtmSetByName(id.name);
        ASSERT_TRUE(byName);
        DtmSetXmlFileReader reader;
        const auto set = LoadStaticDtmSet(*byName, reader, InstalledFolder, cancel);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Key(), id.key);
        EXPECT_EQ(set->Name(), id.name);
        EXPECT_TRUE(set->IsStandardSet());
        EXPECT_FALSE(set->Description().empty());
        EXPECT_GE(set->Entries().size(), 10u);
        for (const auto& entry : set->Entries()) {
            EXPECT_FALSE(entry.matchDataType.empty());
            EXPECT_FALSE(entry.outputDataType.empty());
            EXPECT_TRUE(entry.active);
            EXPECT_TRUE(set->Validate(entry).success);
        }
        EXPECT_TRUE(StaticDtmSetFileExists(InstalledFolder, id.key));

        // By key: the first set of that key, which for a shared key is the
        // other file; the set read names itself.
        const auto byKey = FindStaticDtmSetByKey(id.key);
        ASSERT_TRUE(byKey);
        DtmSetXmlFileReader keyReader;
        const auto keyed = LoadStaticDtmSet(*byKey, keyReader, InstalledFolder, cancel);
        ASSERT_TRUE(keyed);
        EXPECT_EQ(keyed->Name(), byKey->name);
        EXPECT_EQ(keyed->Key(), id.key);
    }
}

// Each ANSI set is read from its own file only when asked for by its name.
TEST(StandardDtmSets, SetsSharingAKeyKeepTheirOwnFiles)
{
    const std::atomic<bool> cancel = false;
    DtmSetXmlFileReader reader;
    const auto ansi = LoadStaticDtmSet({-38, L"Standard Other to ANSI"}, reader, InstalledFolder, cancel);
    ASSERT_TRUE(ansi);
    EXPECT_EQ(ansi->Name(), L"Standard Other to ANSI");
    DtmSetXmlFileReader other;
    EXPECT_FALSE(LoadStaticDtmSet({-1, L"standard sql server to sql server"}, other, InstalledFolder, cancel));
    EXPECT_FALSE(LoadStaticDtmSet({-39, L"Standard Other to ANSI"}, other, InstalledFolder, cancel));
}

// The files installed with the product agree with the schema file beside
// them, which every set file names.
TEST(StandardDtmSets, InstalledFilesAgreeWithTheSchema)
{
    const std::string folder = Utf16ToUtf8(InstalledFolder);
    const std::string schemaPath = folder + "/" + Utf16ToUtf8(std::wstring(DtmSchemaFileName));
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.c_str());
    ASSERT_NE(parser, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    ASSERT_NE(schema, nullptr) << schemaPath;
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(schema);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        xmlDocPtr document = xmlReadFile(entry.path().c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(document, nullptr) << entry.path();
        EXPECT_EQ(xmlSchemaValidateDoc(validation, document), 0) << entry.path();
        xmlFreeDoc(document);
        EXPECT_TRUE(FindStaticDtmSetByName(Utf8ToUtf16(entry.path().stem().string()))) << entry.path();
    }
    EXPECT_EQ(files, 49u);
    xmlSchemaFreeValidCtxt(validation);
    xmlSchemaFree(schema);

    // The source folder's files are the ones installed.
    for (const auto& entry : std::filesystem::directory_iterator(KEL_DTM_STANDARD_FOLDER))
        EXPECT_EQ(Testing::ReadBytes(entry.path()), Testing::ReadBytes(folder + "/" + entry.path().filename().string()))
            << entry.path();
}

TEST(StandardDtmSets, FileExistence)
{
    TempDir folder;
    // No standard set of that key: nothing to look for.
    EXPECT_TRUE(StaticDtmSetFileExists(L"/no/such/folder", 7));
    EXPECT_TRUE(StaticDtmSetFileExists(L"/no/such/folder", -21));
    EXPECT_FALSE(StaticDtmSetFileExists(Testing::Wide(folder.Path()), -39));
    WriteBytes(folder / "Standard Other to Other.xml", "");
    EXPECT_TRUE(StaticDtmSetFileExists(Testing::Wide(folder.Path()), -39));
    EXPECT_TRUE(StaticDtmSetFileExists(Testing::Wide(folder.Path()) + L"/", -39));
    // -38 looks for the first set of that key.
    WriteBytes(folder / "Standard Other to ANSI.xml", "");
    EXPECT_FALSE(StaticDtmSetFileExists(Testing::Wide(folder.Path()), -38));
}

const char* const SetWithBadRange =
    "<data_type_mapping_set xmlns=\"urn:orvalin:kel:files\" name=\"Bad\">"
    "<mapping_set_null_policy>AllowNulls</mapping_set_null_policy>"
    "<data_type_mapping match_data_type=\"a\" output_data_type=\"b\">"
    "<match_parameters><match_length>10-5</match_length></match_parameters></data_type_mapping>"
    "</data_type_mapping_set>";

TEST(StandardDtmSets, LoadingFailures)
{
    TempDir folder;
    WriteBytes(folder / "bad.xml", SetWithBadRange);
    const std::atomic<bool> cancel = false;
    DtmSetXmlFileReader reader;
    EXPECT_EQ(ErrorOf([&] { LoadDtmSetFromFile(reader, Testing::Wide(folder / "bad.xml"), 0, cancel); }),
              "Range minimum is greather than range maximum");

    // A standard set whose file is missing fails as the reader does.
    DtmSetXmlFileReader missing;
    EXPECT_EQ(ErrorOf([&] {
                  LoadStaticDtmSet({-39, L"Standard Other to Other"}, missing, Testing::Wide(folder.Path()), cancel);
              }),
              "Unable to load the XML file \"" + (folder / "Standard Other to Other.xml").string() + "\"");

    const std::atomic<bool> cancelled = true;
    DtmSetXmlFileReader late;
    EXPECT_EQ(ErrorOf([&] {
                  LoadStaticDtmSet({-1, L"Standard SQL Server to SQL Server"}, late, InstalledFolder, cancelled);
              }),
              "Operation has been cancelled");
}

// A cancel seen after the save fails the write; the file is saved by then.
// A cancel seen before the file takes the name keeps the old file; a write
// not cancelled replaces it.
TEST(StandardDtmSets, CancelledWriteKeepsTheOldFile)
{
    TempDir folder;
    const std::atomic<bool> cancelled = true;
    const DtmSetReadOnly set(DtmSetId{0, L"Mine"}, L"", DtmNullPolicy::CopyNulls, {});
    DtmSetXmlFileWriter writer;
    const auto path = folder / "mine.xml";
    std::ofstream(path) << "old";
    EXPECT_EQ(ErrorOf([&] { WriteDtmSetToFile(writer, Testing::Wide(path), set, cancelled); }),
              "Operation has been cancelled");
    std::ifstream kept(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";
    const std::atomic<bool> cancel = false;
    DtmSetXmlFileWriter again;
    WriteDtmSetToFile(again, Testing::Wide(path), set, cancel);
    DtmSetXmlFileReader reader;
    const auto read = LoadDtmSetFromFile(reader, Testing::Wide(path), 0, cancel);
    EXPECT_EQ(read.Name(), L"Mine");
    EXPECT_EQ(read.NullPolicy(), DtmNullPolicy::CopyNulls);
}

}  // namespace
}  // namespace Orvalin::DataTypeMapping
