// The comparison rules of a repository validation and the validate-state
// file: column type texts, when a database column satisfies its definition,
// the ALTER statements of each RDBMS, index and source comparisons, and the
// file's round trip with every failure text of its reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Common/Rdbms.h"
#include "KelCli/Commands/Repository/ValidateRules.h"
#include "KelCli/Commands/Repository/ValidateState.h"

using namespace Orvalin::KelCli;
using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::NotCancelled;

namespace {

// Fills just the members that the type and column rules look at; the others keep their defaults.
RepositoryColumn ValidateColumn(const std::wstring& name, const std::wstring& type, std::int32_t length,
                                std::int32_t precision, std::int32_t scale)
{
    RepositoryColumn column;
    column.Name = name;
    column.Type = type;
    column.Length = length;
    column.Precision = precision;
    column.Scale = scale;
    return column;
}

// Uses TMPDIR when it is set and /tmp otherwise. The names passed in are fixed, so a later write
// to the same name replaces the earlier file.
std::wstring ValidateTempPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return Orvalin::Utf8ToUtf16(std::string(folder ? folder : "/tmp") + "/" + name);
}

// Binary mode keeps line feeds as they are. The stream is a temporary and closes at the end of the
// statement, so the file is complete before a reader opens it.
void WriteValidateFile(const std::wstring& path, const std::string& text)
{
    std::ofstream(Orvalin::Utf16ToUtf8(path), std::ios::binary) << text;
}

}  // namespace

// The text built here is what an ALTER statement or a report shows for a column, and it depends on
// the type name, length, precision and scale together.
TEST(ValidateRules, DataTypeTexts)
{
    struct Case {
        RepositoryColumn column;
        std::wstring text;
    };
    // A NUMBER without precision and scale becomes integer at length 22 or 15 but stays NUMBER at
    // length 8. With a precision the length no longer counts: precision 10 gives number(10), and
    // scale 2 gives number(10,2). A decimal with scale 0 turns into numeric(10), whereas
    // decimal(10,2) keeps its name. Where the type name is kept, it keeps the case it came in.
    const Case cases[] = {
        {ValidateColumn(L"c", L"VARCHAR", 20, 0, 0), L"VARCHAR(20)"},
        {ValidateColumn(L"c", L"nvarchar2", 100, 0, 0), L"nvarchar2(100)"},
        {ValidateColumn(L"c", L"CHAR", 1, 0, 0), L"CHAR(1)"},
        {ValidateColumn(L"c", L"nchar", 3, 0, 0), L"nchar(3)"},
        // A char-like name that is not char itself keeps its bare type.
        {ValidateColumn(L"c", L"charx", 3, 0, 0), L"charx"},
        {ValidateColumn(L"c", L"NUMBER", 22, 0, 0), L"integer"},
        {ValidateColumn(L"c", L"NUMBER", 15, 0, 0), L"integer"},
        {ValidateColumn(L"c", L"NUMBER", 22, 10, 0), L"number(10)"},
        {ValidateColumn(L"c", L"NUMBER", 22, 10, 2), L"number(10,2)"},
        {ValidateColumn(L"c", L"NUMBER", 8, 0, 0), L"NUMBER"},
        {ValidateColumn(L"c", L"numeric", 0, 12, 0), L"numeric(12)"},
        {ValidateColumn(L"c", L"NUMERIC", 0, 12, 4), L"numeric(12,4)"},
        {ValidateColumn(L"c", L"decimal", 0, 10, 0), L"numeric(10)"},
        {ValidateColumn(L"c", L"DECIMAL", 0, 10, 2), L"decimal(10,2)"},
        {ValidateColumn(L"c", L"decimal", 0, 0, 0), L"decimal"},
        {ValidateColumn(L"c", L"datetime", 8, 0, 0), L"datetime"},
        // A SQL Server length of -1 is written as the unsigned number.
        {ValidateColumn(L"c", L"varchar", -1, 0, 0), L"varchar(4294967295)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.column.Type));
        EXPECT_EQ(GetDataTypeText(c.column), c.text);
    }
}

// The two arguments are not interchangeable: the first is the column found in the database, the
// second the one the definition asks for.
TEST(ValidateRules, WhenADatabaseColumnSatisfiesItsDefinition)
{
    struct Case {
        const char* what;
        RepositoryColumn dictionary;
        RepositoryColumn definition;
        bool match;
    };
    // Names and types match in any case of letters, but a wider column is still a mismatch. For
    // Oracle's number, precision 0 and 38 mean the same and 10 does not. An nvarchar2 length from
    // the database may be twice the defined one: 200 satisfies 100, while 300 against 200 would
    // have to be 400.
    const Case cases[] = {
        {"same column, name in another case", ValidateColumn(L"A_COL", L"VARCHAR", 20, 0, 0),
         ValidateColumn(L"a_col", L"varchar", 20, 0, 0), true},
        {"wider in the database", ValidateColumn(L"c", L"VARCHAR", 30, 0, 0),
         ValidateColumn(L"c", L"VARCHAR", 20, 0, 0), false},
        {"a timestamp satisfies anything", ValidateColumn(L"c", L"TIMESTAMP", 0, 0, 0),
         ValidateColumn(L"c", L"datetime", 8, 3, 0), true},
        {"Oracle number precision 0 against 38", ValidateColumn(L"c", L"NUMBER", 22, 0, 0),
         ValidateColumn(L"c", L"number", 22, 38, 0), true},
        {"Oracle number precision 38 against 0", ValidateColumn(L"c", L"NUMBER", 22, 38, 0),
         ValidateColumn(L"c", L"number", 22, 0, 0), true},
        {"Oracle number precision 10 against 0", ValidateColumn(L"c", L"NUMBER", 22, 10, 0),
         ValidateColumn(L"c", L"number", 22, 0, 0), false},
        {"nvarchar2 stored in bytes", ValidateColumn(L"c", L"NVARCHAR2", 200, 0, 0),
         ValidateColumn(L"c", L"nvarchar2", 100, 0, 0), true},
        {"nvarchar2 of another length", ValidateColumn(L"c", L"NVARCHAR2", 300, 0, 0),
         ValidateColumn(L"c", L"nvarchar2", 200, 0, 0), false},
        {"another type", ValidateColumn(L"c", L"INTEGER", 4, 10, 0), ValidateColumn(L"c", L"SMALLINT", 4, 10, 0),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ColumnsMatch(c.dictionary, c.definition), c.match);
    }
}

// Groups the small rules the validation is built from: collecting column results, normalising
// dictionary types, recognising admin views and comparing procedure sources.
TEST(ValidateRules, SmallComparisons)
{
    // Column names within a table ignore case, table names do not. Adding "A" therefore replaces
    // the type under "a", so varchar(5) wins over int, while "VQ_T" gets an entry of its own
    // beside "vq_t".
    ColumnResults results;
    AddColumnResult(results, L"vq_t", L"a", L"int");
    AddColumnResult(results, L"vq_t", L"b", L"int");
    AddColumnResult(results, L"vq_t", L"A", L"varchar(5)");
    AddColumnResult(results, L"VQ_T", L"a", L"int");
    EXPECT_EQ(results,
              (ColumnResults{{L"VQ_T", {{L"a", L"int"}}}, {L"vq_t", {{L"a", L"varchar(5)"}, {L"b", L"int"}}}}));

    // With true the trimmed text is looked up as a short code, and an unlisted code gives
    // "Unknown". With false the text is only trimmed and put in upper case.
    EXPECT_EQ(NormaliseDataDictionaryType(L" cv", true), L"VARCHAR");
    EXPECT_EQ(NormaliseDataDictionaryType(L"I ", true), L"INTEGER");
    EXPECT_EQ(NormaliseDataDictionaryType(L"XX", true), L"Unknown");
    EXPECT_EQ(NormaliseDataDictionaryType(L"varchar2 ", false), L"VARCHAR2");

    // The prefix must be complete with its last underscore: "Vq_Admin_V_" is enough by itself,
    // whereas "vq_admin_v" is taken for a table.
    for (const wchar_t* view : {L"vq_admin_v_obj", L"VQ_REP_V_x", L"Vq_Admin_V_"})
        EXPECT_TRUE(IsAdminViewName(view)) << Orvalin::Utf16ToUtf8(view);
    for (const wchar_t* table : {L"vq_admin_v", L"vq_rep_", L"vq_obj_object", L""})
        EXPECT_FALSE(IsAdminViewName(table)) << Orvalin::Utf16ToUtf8(table);

    // Case and white space do not count, so line breaks may fall anywhere, and the slash that ends
    // the second text is ignored.
    EXPECT_TRUE(SameProcedureSource(L"create or replace procedure p as\nbegin\n  null;\nend;\n",
                                    L"CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;\r\n/\n"));
    // White space is dropped altogether and not reduced to one blank, so "a b" equals "ab". Both
    // closing slashes of the second text go too.
    EXPECT_TRUE(SameProcedureSource(L"a b", L"ab//"));
    // Closing slashes are ignored in the second text alone, so swapping the two arguments can
    // change the answer.
    EXPECT_FALSE(SameProcedureSource(L"ab/", L"ab"));
    EXPECT_FALSE(SameProcedureSource(L"begin x; end;", L"begin y; end;"));
}

TEST(ValidateRules, IndexComparison)
{
    // The index as the file defines it; each case below differs from it in the one respect its
    // label names, except where SQL Server relaxes several at once.
    RepositoryIndex file{L"vq_i", L"N", L"vq_t", 0, true, {L"a", L"b"}};
    struct Case {
        const char* what;
        RepositoryIndex repository;
        bool sqlServer;
        bool current;
    };
    // Index, table and column names ignore case, but the order and number of columns count, and
    // the type letter is compared exactly. On SQL Server an empty type, another number in the
    // fourth member and a lost uniqueness together still leave the index current.
    const Case cases[] = {
        {"same", {L"VQ_I", L"N", L"VQ_T", 0, true, {L"A", L"B"}}, false, true},
        {"columns in another order", {L"vq_i", L"N", L"vq_t", 0, true, {L"b", L"a"}}, false, false},
        {"a column fewer", {L"vq_i", L"N", L"vq_t", 0, true, {L"a"}}, false, false},
        {"type in another case", {L"vq_i", L"n", L"vq_t", 0, true, {L"a", L"b"}}, false, false},
        {"not unique", {L"vq_i", L"N", L"vq_t", 0, false, {L"a", L"b"}}, false, false},
        {"not unique on SQL Server", {L"vq_i", L"", L"vq_t", 1, false, {L"a", L"b"}}, true, true},
        {"another name", {L"vq_j", L"N", L"vq_t", 0, true, {L"a", L"b"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The repository side is a list, and the index has to be found in it by name, so "vq_j"
        // counts as no match.
        EXPECT_EQ(IndexIsCurrent(file, {c.repository}, c.sqlServer), c.current);
    }
}

// One set of differences is run through four RDBMS types, because the shape of the statements, the
// schema prefix and the handling of changed columns depend on the type.
TEST(ValidateRules, AlterStatementsOfEachRdbms)
{
    // The column lists stay empty because the tables' names are what matters here: two have an
    // admin view prefix, one is a cube table and two are ordinary tables.
    RepositoryTables definitions;
    definitions[L"vq_admin_v_obj"] = {};
    definitions[L"vq_cube_tab"] = {};
    definitions[L"vq_obj_object"] = {};
    definitions[L"vq_rep_v_x"] = {};
    definitions[L"vq_zz"] = {};
    ValidateState differences;
    differences.ColumnsAdded[L"vq_obj_object"] = {{L"oo_a", L"varchar(10)"}, {L"oo_b", L"integer"}};
    differences.ColumnsUpdated[L"vq_obj_object"] = {{L"oo_c", L"char(1)"}, {L"oo_d", L"numeric(5)"}};
    differences.ColumnsDropped[L"vq_obj_object"] = {{L"oo_e", L"int"}, {L"oo_f", L"int"}};
    // Adding ch_order to the cube table is what makes the loop expect ApplyCubeFix to be true;
    // further down the same differences without it give false.
    differences.ColumnsAdded[L"vq_cube_tab"] = {{L"ch_order", L"integer"}};

    struct Case {
        const char* name;
        std::int32_t rdbms;
        std::vector<std::wstring> nonCube;
        std::vector<std::wstring> cube;
        std::vector<std::wstring> copies;
    };
    // Each entry is one text to run, and a text may hold several statements: on SQL Server and
    // Db2, two changed columns give two ALTER TABLE statements in one entry. Teradata gives no
    // statement for changed columns and lists the table for copying instead. The schema DW is put
    // before the table name on Teradata and Db2 only, though the context carries it in each case.
    const Case cases[] = {
        {"SQL Server",
         Orvalin::Rdbms::RdbmsTypeSqlServer,
         {L"ALTER TABLE vq_obj_object\nADD oo_a varchar(10),\noo_b integer",
          L"ALTER TABLE vq_obj_object ALTER COLUMN oo_c char(1)\nALTER TABLE vq_obj_object ALTER COLUMN oo_d "
          L"numeric(5)",
          L"ALTER TABLE vq_obj_object\nDROP COLUMN oo_e,\noo_f"},
         {L"ALTER TABLE vq_cube_tab\nADD ch_order integer"},
         {}},
        {"Oracle",
         Orvalin::Rdbms::RdbmsTypeOracle,
         {L"ALTER TABLE vq_obj_object\nADD (\noo_a varchar(10),\noo_b integer\n)",
          L"ALTER TABLE vq_obj_object\nMODIFY (\noo_c char(1),\noo_d numeric(5)\n)",
          L"ALTER TABLE vq_obj_object\nDROP (\noo_e,\noo_f\n)"},
         {L"ALTER TABLE vq_cube_tab\nADD (\nch_order integer\n)"},
         {}},
        {"Teradata",
         Orvalin::Rdbms::RdbmsTypeTeradata,
         {L"ALTER TABLE DW.vq_obj_object\nADD oo_a varchar(10),\n\nADD oo_b integer",
          L"ALTER TABLE DW.vq_obj_object\nDROP oo_e,\n\nDROP oo_f"},
         {L"ALTER TABLE DW.vq_cube_tab\nADD ch_order integer"},
         {L"vq_obj_object"}},
        {"Db2",
         Orvalin::Rdbms::RdbmsTypeDb2,
         {L"ALTER TABLE DW.vq_obj_object\nADD oo_a varchar(10)\nADD oo_b integer",
          L"ALTER TABLE DW.vq_obj_object\nALTER oo_c char(1)\nALTER TABLE DW.vq_obj_object ALTER oo_d numeric(5)",
          L"ALTER TABLE DW.vq_obj_object\nDROP oo_e\nDROP oo_f"},
         {L"ALTER TABLE DW.vq_cube_tab\nADD ch_order integer"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call writes its results into the state it reads from, so each RDBMS starts from a
        // fresh copy.
        ValidateState state = differences;
        // An entry from an earlier run must not survive: three of the four cases expect an empty
        // list, and Teradata expects only its own table.
        state.TablesToCopy = {L"left over"};
        std::vector<std::wstring> reports;
        // The version 6000 lies above the 4000 limit, so cube tables get their own list and the
        // cube fix is decided.
        AlterContext context{c.rdbms, L"DW", 6000, [&](const std::wstring& text) { reports.push_back(text); }};
        GenerateAlterStatements(definitions, state, context);
        EXPECT_EQ(state.NonCubeAlterStatements, c.nonCube);
        EXPECT_EQ(state.CubeAlterStatements, c.cube);
        EXPECT_EQ(state.TablesToCopy, c.copies);
        // These come from the definitions by their name prefix, not from the differences, and
        // stand in the order of the map.
        EXPECT_EQ(state.ViewsToDrop, (std::vector<std::wstring>{L"vq_admin_v_obj", L"vq_rep_v_x"}));
        EXPECT_TRUE(state.ApplyCubeFix);
        // Unchanged tables are passed over in silence once anything changes.
        for (const auto& report : reports)
            EXPECT_EQ(report.find(L"vq_zz"), std::wstring::npos) << Orvalin::Utf16ToUtf8(report);
    }

    // Up to version 4000 cube tables are ordinary tables and the cube fix is
    // not decided.
    ValidateState old = differences;
    // Set beforehand so that an untouched flag can be told from one that was set to false.
    old.ApplyCubeFix = true;
    // The limit itself still counts as old. The empty report function shows that a caller may
    // leave reporting out.
    GenerateAlterStatements(definitions, old, {Orvalin::Rdbms::RdbmsTypeSqlServer, L"", 4000, {}});
    EXPECT_EQ(old.CubeAlterStatements, std::vector<std::wstring>{});
    // Three entries for vq_obj_object, one each for added, changed and dropped columns, and one
    // for the cube table, which now counts as ordinary.
    EXPECT_EQ(old.NonCubeAlterStatements.size(), 4u);
    EXPECT_TRUE(old.ApplyCubeFix);

    // Changes elsewhere without ch_order turn the cube fix off.
    ValidateState noOrder = differences;
    // The other table's changes remain, so there is still work to do and the flag has to be
    // decided.
    noOrder.ColumnsAdded.erase(L"vq_cube_tab");
    noOrder.ApplyCubeFix = true;
    GenerateAlterStatements(definitions, noOrder, {Orvalin::Rdbms::RdbmsTypeOracle, L"", 6000, {}});
    EXPECT_FALSE(noOrder.ApplyCubeFix);

    // Nothing to change: every table is up to date, the flag untouched.
    ValidateState none;
    none.ApplyCubeFix = true;
    // The stale view must go although nothing changes, and the two admin views in the definitions
    // are not listed for dropping in that case.
    none.ViewsToDrop = {L"stale"};
    std::vector<std::wstring> reports;
    GenerateAlterStatements(
        definitions, none,
        {Orvalin::Rdbms::RdbmsTypeOracle, L"", 6000, [&](const std::wstring& text) { reports.push_back(text); }});
    EXPECT_EQ(none.ViewsToDrop, std::vector<std::wstring>{});
    EXPECT_TRUE(none.ApplyCubeFix);
    // With no change at all, each definition gets its own report, admin views included, unlike the
    // silence checked in the loop above.
    EXPECT_EQ(reports.size(), definitions.size());
    // Reports follow the order of the definitions map, in which vq_admin_v_obj sorts first.
    EXPECT_EQ(reports.front(), L"Table vq_admin_v_obj is up to date");
}

// Fills the lists, column results and flags with distinct values, so that a member written under
// the wrong element or read into the wrong list breaks the comparison.
TEST(ValidateStateFile, RoundTripKeepsEveryMember)
{
    ValidateState state;
    // The markup characters and quotes must be escaped on writing and restored on reading; the
    // warning below does the same for a letter outside ASCII.
    state.InformationalMessages = {L"Metadata version from file is 8610", L"<quoted> & \"escaped\""};
    state.WarningMessages = {L"Käse"};
    state.TablesToAdd = {L"vq_a", L"vq_b"};
    state.TablesToCopy = {L"vq_c"};
    state.ViewsToDrop = {L"vq_admin_v_x"};
    state.NonCubeAlterStatements = {L"ALTER TABLE vq_a\nADD x int"};
    state.CubeAlterStatements = {L"ALTER TABLE vq_cube_tab\nADD ch_order int"};
    state.SequencesToAdd = {L"vq_seq"};
    state.ProceduresToAdd = {L"p1"};
    state.ProceduresToUpdate = {L"p2", L"p3"};
    state.IndexesToUpdate = {L"vq_a.vq_a_idx"};
    state.ColumnsAdded = {{L"vq_a", {{L"x", L"int"}, {L"y", L"varchar(5)"}}}};
    state.ColumnsUpdated = {{L"vq_b", {{L"z", L"char(1)"}}}};
    // The two table names differ only in case and must come back as two tables, in line with the
    // exact table keys that AddColumnResult uses.
    state.ColumnsDropped = {{L"Vq_B", {{L"w", L"int"}}}, {L"vq_b", {{L"v", L"int"}}}};
    state.Result = ValidateResult::RequiresUpgrade;
    state.ResetProcedureTargets = true;
    state.ApplyCubeFix = true;
    const std::wstring path = ValidateTempPath("state.xml");
    state.Save(path);
    // Compares the whole state, so a member that is saved but not loaded is noticed as soon as it
    // holds something other than its default.
    EXPECT_EQ(ValidateState::Load(path, NotCancelled), state);

    std::ifstream file(Orvalin::Utf16ToUtf8(path));
    // The parentheses round the first iterator keep this line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("standalone=\"yes\""), std::string::npos) << text;
    EXPECT_NE(text.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos) << text;
    EXPECT_NE(text.find("<ValidateStateVersion>1.0.0.0</ValidateStateVersion>"), std::string::npos) << text;
    // The tables to add are written as View elements under Views, and the reader takes them from
    // there. The match includes line feeds and indentation, so a change of layout fails here as
    // well.
    EXPECT_NE(text.find("<Views>\n      <Add>\n        <View>vq_a</View>"), std::string::npos) << text;

    // An empty state writes an empty Result, which the reader refuses.
    ValidateState().Save(path);
    EXPECT_EQ(ErrorOf([&] { ValidateState::Load(path, NotCancelled); }),
              "XML is malformed. The Result element contains an unrecognised value (the file \"" +
                  Orvalin::Utf16ToUtf8(path) + "\").");
}

TEST(ValidateStateFile, ReaderFailuresAndLeniencies)
{
    // Stops inside the version element, so each case supplies its own version and closes the
    // element itself.
    const std::string head =
        "<?xml version=\"1.0\"?>\n<ValidateState xmlns=\"urn:orvalin:kel:files\">"
        "<ValidateStateVersion>";
    // Leaves Validate_Results open so that a case can add lists before closing it. The flag texts
    // "True" and "1" are read without an error, and what they mean is checked at the end.
    const std::string summary =
        "<Validate_Results><Summary><Result>UpToDate</Result><Reset_Procedure_Targets>true</Reset_Procedure_Targets>"
        "<Drop_Table_Joins>True</Drop_Table_Joins><Apply_Cube_Fix>1</Apply_Cube_Fix></Summary>";
    // Kept as UTF-8 because it is pasted into the expected error texts; it is converted back for
    // each call that takes a wide path.
    const std::string path = Orvalin::Utf16ToUtf8(ValidateTempPath("input.xml"));
    // The reader names elements with the prefix abc in its messages, although the documents
    // themselves use a default namespace.
    const std::string flagPath = "/abc:ValidateState/abc:Validate_Results/abc:Summary/abc:Apply_Cube_Fix";
    // What is wrong with the contents names the file.
    const std::string file = " (the file \"" + path + "\")";
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"not XML", "<ValidateState", "Unable to load the XML file " + path},
        {"a document type",
         "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ValidateState>&e;</ValidateState>",
         "Unable to load the XML file " + path},
        {"a newer version", head + "1.0.0.1</ValidateStateVersion>" + summary + "</Validate_Results></ValidateState>",
         "Unsupported Validate State version [1.0.0.1]. This executable supports up to version [1.0.0.0]" + file},
        {"no version", "<ValidateState xmlns=\"urn:orvalin:kel:files\"/>",
         "XML is malformed. The element \"/abc:ValidateState/abc:ValidateStateVersion\" was not found" + file + "."},
        {"another root", "<Validate xmlns=\"urn:orvalin:kel:files\"/>",
         "Caught an XML parser error \"The file '" + path +
             "' has the root element 'Validate' where 'ValidateState' "
             "belongs\""},
        {"a bad version", head + "one</ValidateStateVersion></ValidateState>", "Invalid 4 part version number" + file},
        {"a result in another case",
         head + "1.0.0.0</ValidateStateVersion><Validate_Results><Summary><Result>uptodate</Result></Summary>"
                "</Validate_Results></ValidateState>",
         "XML is malformed. The Result element contains an unrecognised value" + file + "."},
        {"a missing flag",
         head + "1.0.0.0</ValidateStateVersion><Validate_Results><Summary><Result>UpToDate</Result>"
                "<Reset_Procedure_Targets>true</Reset_Procedure_Targets><Drop_Table_Joins>x</Drop_Table_Joins>"
                "</Summary></Validate_Results></ValidateState>",
         "XML is malformed. The element \"" + flagPath + "\" was not found" + file + "."},
        {"a table without a name",
         head + "1.0.0.0</ValidateStateVersion>" + summary +
             "</Validate_Results><Column_Results><Columns_Added><Table/></Columns_Added></Column_Results>"
             "</ValidateState>",
         "XML is malformed. A table is missing a Name child element" + file},
        {"a column without a name",
         head + "1.0.0.0</ValidateStateVersion>" + summary +
             "</Validate_Results><Column_Results><Columns_Updated><Table><Name>t</Name><Column/></Table>"
             "</Columns_Updated></Column_Results></ValidateState>",
         "XML is malformed. A column is missing a Name child element (table \"t\")" + file},
        {"a column without a type",
         head + "1.0.0.0</ValidateStateVersion>" + summary +
             "</Validate_Results><Column_Results><Columns_Dropped><Table><Name>t</Name><Column><Name>c</Name>"
             "</Column></Table></Columns_Dropped></Column_Results></ValidateState>",
         "XML is malformed. A column is missing a DataType child element (table \"t\", column \"c\")" + file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, which is why one expected path serves them all.
        WriteValidateFile(Orvalin::Utf8ToUtf16(path), c.text);
        EXPECT_EQ(ErrorOf([&] { ValidateState::Load(Orvalin::Utf8ToUtf16(path), NotCancelled); }), c.error);
    }
    // A file that does not exist gives the same text as one that is not XML.
    EXPECT_EQ(ErrorOf([&] { ValidateState::Load(ValidateTempPath("none.xml"), NotCancelled); }),
              "Unable to load the XML file " + Orvalin::Utf16ToUtf8(ValidateTempPath("none.xml")));

    // An older version is read; missing lists are empty; the views list
    // stands for the tables to add; flags are "true" exactly; two Table
    // elements of one name merge.
    WriteValidateFile(Orvalin::Utf8ToUtf16(path),
                      head + "0.9.0.0</ValidateStateVersion>" + summary +
                          "<Tables><Add><Table>vq_a</Table></Add></Tables>"
                          "<Views><Add><View>vq_b</View> <Other>x</Other><View>vq_c</View></Add></Views>"
                          "</Validate_Results><Column_Results><Columns_Added>"
                          "<Table><Name>t</Name><Column><Name>a</Name><DataType>int</DataType></Column></Table>"
                          "<Table><Name>t</Name><Column><Name>b</Name><DataType>int</DataType></Column></Table>"
                          "</Columns_Added></Column_Results></ValidateState>");
    const ValidateState read = ValidateState::Load(Orvalin::Utf8ToUtf16(path), NotCancelled);
    EXPECT_EQ(read.Result, ValidateResult::UpToDate);
    EXPECT_TRUE(read.ResetProcedureTargets);
    // The file says "True" here and "1" for the next flag. Neither is the exact text "true", so
    // both read as false without an error.
    EXPECT_FALSE(read.DropTableJoins);
    EXPECT_FALSE(read.ApplyCubeFix);
    // vq_a stands under Tables and is not taken. Within the Views list, the blank text and the
    // element of another name between the two views are skipped.
    EXPECT_EQ(read.TablesToAdd, (std::vector<std::wstring>{L"vq_b", L"vq_c"}));
    // Columns a and b come from two separate Table elements named t and end up under one key, so
    // the second element must add to the first and not replace it.
    EXPECT_EQ(read.ColumnsAdded, (ColumnResults{{L"t", {{L"a", L"int"}, {L"b", L"int"}}}}));
    EXPECT_TRUE(read.IndexesToUpdate.empty());
}
