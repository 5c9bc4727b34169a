// Source mappings, table types, hash keys, joins, groups and the statement
// text helpers of an XML application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Deployment/Xml/XapDictionary.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::Deployment {
namespace {

using namespace XapTesting;

// The children of the application's tables element.
const CXMLTag& Tables(const CXapFile& file)
{
    // Takes the last top-level element, in step with the loader, for which the last deploy counts.
    const CXMLTag* deploy = file.Root().ChildAt(file.Root().ChildCount() - 1);
    // Searches by exact element name and returns the first tables section it meets, so the tests
    // that use this helper give their application one such section.
    for (std::size_t i = 0; i < deploy->ChildCount(); ++i) {
        const CXMLTag* objects = deploy->ChildAt(i);
        if (objects->Name() != L"objects")
            continue;
        for (std::size_t j = 0; j < objects->ChildCount(); ++j) {
            if (objects->ChildAt(j)->Name() == L"tables")
                return *objects->ChildAt(j);
        }
    }
    // A reference cannot say "not found", so an exception does; GoogleTest reports it as a failure
    // of the running test.
    throw std::runtime_error("no tables");
}

// Two details matter to the tests below. The code of Stage is "7xyz", which as a number is read as
// 7 but as text is not "7". Stage and Vault Stage share that number and the parent "S", and only
// the subtype codes S and D tell them apart.
const std::string kViewTypes =
    "<table_types>"
    "<table_type name=\"View\" parent=\"V\"><internal_code>18</internal_code></table_type>"
    "<table_type name=\"Dimension\" parent=\"D\"><internal_code>6</internal_code></table_type>"
    "<table_type name=\"Fact\" parent=\"F\"><internal_code>5</internal_code></table_type>"
    "<table_type name=\"Stage\" parent=\"S\"><internal_code>7xyz</internal_code>"
    "<internal_subtype_code>S</internal_subtype_code></table_type>"
    "<table_type name=\"Vault Stage\" parent=\"S\"><internal_code>7</internal_code>"
    "<internal_subtype_code>D</internal_subtype_code></table_type>"
    "</table_types>";

// Each pair is a type name and its parent. An empty parent leaves the attribute out altogether,
// which is not the same as an empty attribute.
std::string Assigned(const std::vector<std::pair<std::string, std::string>>& types)
{
    std::string text = "<assigned_table_types>";
    for (const auto& [name, parent] : types) {
        text += parent.empty() ? "<assigned_table_type>" : "<assigned_table_type parent=\"" + parent + "\">";
        text += name + "</assigned_table_type>";
    }
    return text + "</assigned_table_types>";
}

TEST(XapTableTypes, TypeOfATable)
{
    // The first number is expected for SQL Server, Oracle and Db2, the second for Teradata.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> types;
        std::int32_t sqlServer;
        std::int32_t teradata;
    };
    // A view that is also a dimension gets 12, in either order and any letter case, but on
    // Teradata it stays an ordinary view, 18. A fact that is also a view is 18 everywhere. In the
    // fifth case "Nothing" has no definition and is passed over, then Fact wins over Dimension
    // because it comes first in the table, giving 5.
    const Case cases[] = {
        {"view and dimension", {{"View", "V"}, {"Dimension", "D"}}, 12, 18},
        {"dimension and view", {{"dimension", "d"}, {"VIEW", "v"}}, 12, 18},
        {"fact and view", {{"Fact", "F"}, {"View", "V"}}, 18, 18},
        {"stage alone, its code read up to the digits' end", {{"Stage", "S"}}, 7, 7},
        {"the first definition found", {{"Nothing", "N"}, {"Fact", "F"}, {"Dimension", "D"}}, 5, 5},
        {"a type without parent is ignored", {{"View", ""}, {"Dimension", "D"}}, 6, 6},
    };
    for (const Case& c : cases) {
        // Each of the six cases is loaded anew for each of the four repositories, since the
        // repository is fixed when the file object is made.
        for (const auto& [repository, expected] :
             {std::pair{Repository::SqlServer, c.sqlServer}, std::pair{Repository::Oracle, c.sqlServer},
              std::pair{Repository::Db2, c.sqlServer}, std::pair{Repository::Teradata, c.teradata}}) {
            bool loaded = false;
            auto file = Loaded(Application(kViewTypes, "<tables><table name=\"t\">" + Assigned(c.types) +
                                                           "<short_name>t</short_name></table></tables>"),
                               loaded, repository);
            ASSERT_TRUE(loaded) << c.what << " " << Utf16ToUtf8(file->ErrorText());
            std::int32_t type = -1;
            // The table is named "t"; asking for "T" also checks that the name is found in any
            // case.
            EXPECT_TRUE(file->GetTableTypeByName(L"T", type)) << c.what;
            EXPECT_EQ(type, expected) << c.what << " on " << static_cast<int>(repository);
        }
    }

    bool loaded = false;
    auto file = Loaded(Application(kViewTypes, "<tables>" + StageTable("loaded") + "</tables>"), loaded);
    // This load is expected to fail, as the type that StageTable assigns is not found in
    // kViewTypes. The parsed tree remains in the file object and can still be searched and
    // extended.
    ASSERT_FALSE(loaded);
    // The elements for the next checks are added to the parsed tree by hand. Tables gives only a
    // const view of it, while the file object that owns the tree is not const.
    CXMLTag& tables = const_cast<CXMLTag&>(Tables(*file));
    std::int32_t type = -1;
    EXPECT_FALSE(file->GetTableType(tables.AddChild(L"empty"), type)) << "no children";
    CXMLTag* unparented = tables.AddChild(L"table");
    unparented->AddChild(L"assigned_table_types")->AddChild(L"assigned_table_type", L"View");
    // The only assigned type has no parent attribute and is ignored, so no type is left. The call
    // returns false and keeps the -1 set above.
    EXPECT_FALSE(file->GetTableType(unparented, type));
    EXPECT_EQ(type, -1);

    // The subtype code of the first type found; and the definition by code.
    CXMLTag* vault = tables.AddChild(L"table");
    CXMLTag* assigned = vault->AddChild(L"assigned_table_types");
    assigned->AddChild(L"assigned_table_type", L"Fact");
    // This is the type that counts: Fact, before it, has no parent and is passed over. The
    // mixed-case element name shows that assigned types are found in any case.
    assigned->AddChild(L"Assigned_Table_Type", L"Vault Stage")->AddAttribute(L"parent", L"S");
    CString code = L"kept";
    ASSERT_TRUE(file->GetTableSubtypeCode(vault, code));
    EXPECT_EQ(code, L"D");
    CString name;
    CString parent;
    // Codes are compared as text here. Stage is defined first, but its "7xyz" is not equal to "7",
    // so Vault Stage is the answer. GetTableType, by contrast, reads the same "7xyz" as the number
    // 7.
    ASSERT_TRUE(file->FindTableTypeByCode(L"7", name, parent));
    EXPECT_EQ(name + L"/" + parent, L"Vault Stage/S");
    EXPECT_FALSE(file->FindTableTypeByCode(L"99", name, parent));
}

TEST(XapTableTypes, SubtypeLetters)
{
    // The letter depends on the full type name and is not simply its first character: Rollup gives
    // R but Rollup Partition gives Q. Letters are shared as well, D by Dimension, Detail and Data
    // Store, so a letter cannot be turned back into a type. A name without a letter, such as Load
    // Table, gives an empty text.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Dimension", L"D"},
        {L"Changing Dimension", L"C"},
        {L"Previous Dimension", L"P"},
        {L"Ranged Dimension", L"R"},
        {L"Time Dimension", L"T"},
        {L"Rollup", L"R"},
        {L"Exchange Partition", L"E"},
        {L"Detail", L"D"},
        {L"Detail Partition Fact", L"P"},
        {L"Rollup Partition", L"Q"},
        {L"View", L"V"},
        {L"User Defined View", L"V"},
        {L"User", L"U"},
        {L"Stage", L"S"},
        {L"Work Stage", L"W"},
        {L"History Fact", L"H"},
        {L"Normalized", L"N"},
        {L"Data Store", L"D"},
        {L"Aggregate", L"A"},
        {L"Permanent Stage", L"P"},
        {L"Load Table", L""},
    };
    for (const auto& [name, letter] : cases)
        EXPECT_EQ(CXapDictionary::GetTableSubtypeLetter(name), letter) << Utf16ToUtf8(name);
}

TEST(XapDictionary, TagsTypesAndTables)
{
    const CXapDictionary dictionary;
    EXPECT_EQ(dictionary.GetTagName(XapTag::Deploy), L"deploy");
    EXPECT_EQ(dictionary.GetTagName(XapTag::KelVersion), L"KEL_version");
    // The tag can be asked for by number as well as by XapTag value.
    EXPECT_EQ(dictionary.GetTagName(22), L"meta_full_version");
    // Numbers without a tag, whether between used ones, above them or negative, give an empty name
    // and no failure.
    for (std::int32_t id : {2, 8, 23, -1})
        EXPECT_EQ(dictionary.GetTagName(id), L"") << id;
    // The order list has 33 entries and begins with -1, which is not one of the table type codes,
    // so code that walks it must accept that value.
    EXPECT_EQ(dictionary.TypeOrder().size(), 33u);
    EXPECT_EQ(dictionary.TypeOrder().front(), -1);
    // The lookups by type code are static and need no dictionary object, unlike the tag names and
    // the type order. Tables and columns have separate names and prefixes for a code.
    EXPECT_EQ(CXapDictionary::GetTableTableName(6), L"vq_dim_tab");
    EXPECT_EQ(CXapDictionary::GetTablePrefix(6), L"dt_");
    EXPECT_EQ(CXapDictionary::GetColumnTableName(29), L"vq_normal_col");
    EXPECT_EQ(CXapDictionary::GetColumnPrefix(26), L"oc_");
}

// --------------------------------------------------------- Source mappings

const std::string kSourceSets =
    "<source_sets>"
    "<source_set name=\"first\">"
    "<table_mappings><source_mapping>"
    "<source_database>db</source_database><source_schema>dbo</source_schema><source_table>src</source_table>"
    "<source_schema>other</source_schema><source_table>plain</source_table>"
    "<source_database>late</source_database><source_table>src</source_table>"
    "</source_mapping></table_mappings>"
    "<column_mappings column_name=\"c1\"><source_mapping><source_table>src</source_table>"
    "<source_column>s1</source_column><transformations><transformation>"
    "<change_expression>UPPER(s1)</change_expression><apply_on>AFTER</apply_on>"
    "</transformation></transformations></source_mapping></column_mappings>"
    "<column_mappings other=\"x\"><source_mapping><source_table>plain</source_table>"
    "<source_column>s2</source_column><transformations><transformation><apply_on>before</apply_on>"
    "</transformation></transformations></source_mapping></column_mappings>"
    "</source_set>"
    "<source_set label=\"unnamed\"><column_mappings column_name=\"c3\"><source_mapping>"
    "<source_table>third</source_table></source_mapping></column_mappings></source_set>"
    "</source_sets>";

// CollectColumnMappings walks all source sets of a table and puts their column mappings into one
// list, each row carrying the name of its set. The flag tells whether there was more than one set.
TEST(XapSourceMappings, ColumnMappingsOfEverySet)
{
    bool loaded = false;
    auto file = Loaded(Application(kTableTypes, "<tables>" + StageTable("t", kSourceSets) + "</tables>"), loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    bool moreThanOne = false;
    std::vector<XapColumnMapping> mappings;
    // The rows expected below come out like this: apply_on "AFTER" becomes "A", "before" becomes
    // "D", and a mapping without a transformation gets an empty text. The second mapping has an
    // attribute that is not column_name, so its column stays empty, but the row is kept. Missing
    // source columns and expressions are empty too.
    file->CollectColumnMappings(Tables(*file).ChildAt(0), moreThanOne, mappings);
    EXPECT_TRUE(moreThanOne);
    // A set whose first attribute is not "name" takes the previous set's name.
    EXPECT_EQ(mappings, (std::vector<XapColumnMapping>{{L"first", L"c1", L"src", L"s1", L"UPPER(s1)", L"A"},
                                                       {L"first", L"", L"plain", L"s2", L"", L"D"},
                                                       {L"first", L"c3", L"third", L"", L"", L""}}));

    // A single set without any mappings: the flag must be false and the list empty, which is a
    // valid result and not an error.
    auto single = Loaded(Application(kTableTypes, "<tables>" +
                                                      StageTable("t",
                                                                 "<source_sets><source_set name=\"only\"/>"
                                                                 "</source_sets>") +
                                                      "</tables>"),
                         loaded);
    // Flag and list still hold the results of the first file. Both are put back so that the checks
    // below see only what the second call did.
    moreThanOne = false;
    mappings.clear();
    single->CollectColumnMappings(Tables(*single).ChildAt(0), moreThanOne, mappings);
    EXPECT_FALSE(moreThanOne);
    EXPECT_TRUE(mappings.empty());
}

TEST(XapSourceMappings, SourceTableListsPerRepository)
{
    // "src" and "Plain" differ from the mapped names only in the case of one: "src" matches,
    // "Plain" does not match "plain". Names that are not found are left out of the list without an
    // error.
    const XapNameSet names{L"src", L"Plain", L"absent"};
    // The first connection takes part because its rdbms text can change how the database is
    // written, whatever the repository is.
    struct Case {
        Repository repository;
        std::string firstConnection;
        std::wstring list;
    };
    // SQL Server puts the database in brackets and Db2 in double quotes; Oracle and Teradata leave
    // it out. If the first connection's rdbms is "Teradata" in any letter case, the database is
    // left out for SQL Server and Db2 too. The whole text has to match, so "Teradata 17" changes
    // nothing. Each entry repeats the table name as its alias: "dbo.src src".
    const Case cases[] = {
        // Ordered in any case: "Plain" before "src"; "Plain" is not found
        // (exact name), "absent" neither.
        {Repository::SqlServer, "", L"[db].dbo.src src"},
        {Repository::Oracle, "", L"dbo.src src"},
        {Repository::Teradata, "", L"dbo.src src"},
        {Repository::Db2, "", L"\"db\".dbo.src src"},
        {Repository::SqlServer, "<odbc_connection name=\"c\"><rdbms>TeraData</rdbms></odbc_connection>",
         L"dbo.src src"},
        {Repository::Db2, "<odbc_connection name=\"c\"><rdbms>teradata</rdbms></odbc_connection>", L"dbo.src src"},
        {Repository::SqlServer, "<odbc_connection name=\"c\"><rdbms>Teradata 17</rdbms></odbc_connection>",
         L"[db].dbo.src src"},
    };
    for (const Case& c : cases) {
        bool loaded = false;
        auto file = Loaded(Application(kTableTypes, "<connections>" + c.firstConnection + "</connections><tables>" +
                                                        StageTable("t", kSourceSets) + "</tables>"),
                           loaded, c.repository);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(file->GetSourceTableList(Tables(*file).ChildAt(0), names), c.list)
            << static_cast<int>(c.repository) << " " << c.firstConnection;
    }

    bool loaded = false;
    auto file = Loaded(Application(kTableTypes, "<tables>" + StageTable("t", kSourceSets) + "</tables>"), loaded);
    const CXMLTag* table = Tables(*file).ChildAt(0);
    // The flag asks for the database and the last two arguments are put around it. "plain" has a
    // schema of its own but no database, so it takes "db" from the element before it. "src" is
    // mapped twice, the second time after the database "late"; the first place wins and gives
    // <db>.dbo.
    EXPECT_EQ(file->MakeSourceTableList(table, {L"plain", L"src"}, true, L"<", L">"),
              L"<db>.other.plain plain, <db>.dbo.src src");
    EXPECT_EQ(file->MakeSourceTableList(table, {}, true, L"<", L">"), L"");
    // Both outputs are filled beforehand to show that a failed search does not clear them.
    CString database = L"kept";
    CString schema = L"kept";
    // Unlike the lookup of a table by name, this search is exact: "SRC" does not find "src".
    EXPECT_FALSE(file->FindSourceDatabaseAndSchema(table, L"SRC", database, schema)) << "names match exactly";
    EXPECT_EQ(database + schema, L"keptkept");
    EXPECT_EQ(CXapFile::JoinWithCommas({L"b", L"A", L"c"}), L"A, b, c");
    // An empty set gives an empty text, so a caller can append the result without a stray comma.
    EXPECT_EQ(CXapFile::JoinWithCommas({}), L"");
}

TEST(XapSourceMappings, SourceColumnsAndTables)
{
    // The set element is called "any" and the names below it are written in mixed case, and still
    // the mappings must be found. In the second mapping a source_column stands on both sides of
    // the source_table, with "early" expected.
    const std::string table =
        StageTable("stage_t",
                   "<columns><column name=\"k\"/></columns><source_sets>"
                   "<any><COLUMN_MAPPINGS>"
                   "<source_mapping><source_table>other</source_table><source_column>o1</source_column>"
                   "</source_mapping>"
                   "<Source_Mapping><source_column>early</source_column><SOURCE_TABLE>Dim_T</SOURCE_TABLE>"
                   "<source_column>late</source_column></Source_Mapping>"
                   "</COLUMN_MAPPINGS></any></source_sets>");
    const std::string second = StageTable("Lookup",
                                          "<source_sets><source_set>"
                                          "<column_mappings column_name=\"Code\"><source_mapping>"
                                          "<source_table>codes</source_table></source_mapping>"
                                          "</column_mappings></source_set></source_sets>");
    bool loaded = false;
    auto file = Loaded(Application(kTableTypes, "<tables>" + table + second + "</tables>"), loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    // StageTable writes the assigned types first, so the columns element given to it is the second
    // child. The assertion that follows guards this position.
    CXMLTag* columns = Tables(*file).ChildAt(0)->ChildAt(1);
    ASSERT_EQ(columns->Name(), L"columns");
    // Sets the element's own child position to its only column. The searches below must put it
    // back, for GetNextChild is called at the end and must find nothing more; a position reset to
    // the start would return the column again.
    columns->GetFirstChild();
    // The first source mapping that names the table and a column.
    EXPECT_EQ(file->FindSourceColumnForTable(columns, L"dim_t"), L"early");
    // The element passed in is columns, while the mappings are in the source_sets element next to
    // it, so the search has to leave the element it was given. The source table's name is compared
    // in any case.
    EXPECT_EQ(file->FindSourceColumnForTable(columns, L"OTHER"), L"o1");
    EXPECT_EQ(file->FindSourceColumnForTable(columns, L"none"), L"");
    EXPECT_EQ(columns->GetNextChild(), nullptr) << "the position is where the caller left it";

    // Goes the other way: from a table and one of its columns to the source table. Both names
    // match in any case, "LOOKUP" for "Lookup" and "code" for "Code".
    EXPECT_EQ(file->FindSourceTableOfColumn(L"LOOKUP", L"code"), L"codes");
    // An unknown column and, below, an unknown table both give an empty text, so the caller cannot
    // tell the two apart.
    EXPECT_EQ(file->FindSourceTableOfColumn(L"lookup", L"other"), L"");
    EXPECT_EQ(file->FindSourceTableOfColumn(L"missing", L"code"), L"");
}

// ----------------------------------------------------------- Hash keys

TEST(XapHashKeys, StageTablesOfTheVaultKind)
{
    // Builds a column element. An empty name leaves out the name attribute and an empty pk leaves
    // out the pk element, which are the two gaps tested below; the last text goes behind the
    // column's type.
    auto column = [](const std::string& name, const std::string& pk, const std::string& kind,
                     const std::string& more = "") {
        return "<column" + (name.empty() ? std::string() : " name=\"" + name + "\"") + ">" +
               (pk.empty() ? std::string() : "<pk>" + pk + "</pk>") + "<assigned_column_types><assigned_column_type>" +
               kind + "</assigned_column_type></assigned_column_types>" + more + "</column>";
    };
    // Eight columns, used for both the vault and the plain table: three hub hash keys (one without
    // a name, one without pk), one link hash key, three change hash keys and one business key.
    // Their positions matter to the counts at the end of the test.
    const std::string columns =
        "<columns>" +
        column("", "true", "Hub Hash Key", "<hash_columns><hash_column>lost</hash_column></hash_columns>") +
        column(
            "hk", "TRUE", "hub hash key",
            "<hash_columns><hash_column>a</hash_column><other>x</other><hash_column>b</hash_column></hash_columns>") +
        column("lk", "false", "Link Hash Key",
               "<multi_active_sat_key><key_type>m</key_type><key_column>seq</key_column></multi_active_sat_key>") +
        column("ck", "no", "Change Hash Key",
               "<multi_active_sat_key><key_type>s</key_type><key_column>k</key_column><sort_columns/>"
               "</multi_active_sat_key>") +
        column("sk", "no", "Change Hash Key",
               "<multi_active_sat_key><key_type>s</key_type><key_column>k</key_column><sort_columns>"
               "<sort_column>s1</sort_column><note/><sort_column>s2</sort_column></sort_columns>"
               "</multi_active_sat_key>") +
        column("mk", "no", "Change Hash Key",
               "<multi_active_sat_key><key_type>M</key_type><key_column>k</key_column></multi_active_sat_key>") +
        column("nopk", "", "Hub Hash Key") + column("other", "true", "Business key") + "</columns>";
    // The vault and plain tables differ only in their type, so only the subtype can explain why
    // one is listed and the other is not. The last two tables separate an empty columns element
    // from a missing one.
    const std::string tables =
        "<tables>"
        "<table name=\"vault\">" +
        Assigned({{"Vault Stage", "S"}}) + columns +
        "</table>"
        "<table name=\"plain\">" +
        Assigned({{"Stage", "S"}}) + columns +
        "</table>"
        "<table name=\"empty\">" +
        Assigned({{"Vault Stage", "S"}}) +
        "<columns/></table>"
        "<table name=\"nocolumns\">" +
        Assigned({{"Vault Stage", "S"}}) +
        "</table>"
        "</tables>";
    bool loaded = false;
    auto file = Loaded(Application(kViewTypes, tables), loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    // The nameless column is dropped together with its hash column. For hk the element "other" is
    // skipped, leaving a and b. Key type "m" gives the key column, seq for lk. Key type "s" gives
    // one row for each sort column, s1 and s2 for sk, or a single row with an empty column when
    // there are none, as for ck. The upper-case "M" of mk gives no row. A table with an empty
    // columns element is listed without rows; one with no columns element is not listed.
    EXPECT_EQ(file->GetHashKeyColumns(), (std::vector<XapHashKeyTable>{
                                             {L"vault",
                                              {
                                                  {L"hk", true, L"a", L"#"},
                                                  {L"hk", true, L"b", L"#"},
                                                  {L"lk", false, L"seq", L"m"},
                                                  {L"ck", false, L"", L"s"},
                                                  {L"sk", false, L"s1", L"s"},
                                                  {L"sk", false, L"s2", L"s"},
                                              }},
                                             {L"empty", {}},
                                         }));

    // Primary keys and columns of another key type, positions kept.
    CXMLTag* columnsElement = Tables(*file).ChildAt(0)->ChildAt(1);
    ASSERT_EQ(columnsElement->Name(), L"columns");
    // Moves the position to the second column, hk. The counting calls below walk the same element
    // and must restore it, which the last expectation checks by asking for the next child and
    // getting lk.
    columnsElement->GetFirstChild();
    columnsElement->GetNextChild();
    // Three columns have pk set to true: the nameless one, hk with "TRUE" in capitals, and other.
    // A missing name does not matter for this count, and a missing pk counts as no.
    EXPECT_EQ(file->CountPrimaryKeyColumns(columnsElement), 3);
    EXPECT_TRUE(file->IsPrimaryKeyColumn(columnsElement->ChildAt(1)));
    EXPECT_FALSE(file->IsPrimaryKeyColumn(columnsElement->ChildAt(2)));
    // Counts the columns for which the given test is false. Three of the eight are hub hash keys,
    // in either letter case, which leaves 5; one is a link hash key, which leaves 7.
    EXPECT_EQ(file->CountColumnsWithOtherType(columnsElement, &CXapFile::IsHubHashKey), 5);
    EXPECT_EQ(file->CountColumnsWithOtherType(columnsElement, &CXapFile::IsLinkHashKey), 7);
    EXPECT_EQ(columnsElement->GetNextChild()->FindAttribute(L"name")->GetValue(), L"lk");
}

// ------------------------------------------------------- Joins and groups

TEST(XapJoins, ColumnsAndConstraints)
{
    // Writes one join. Some element names are in mixed case on purpose of the lookup, which has to
    // find them in any case; the last text can add the join types.
    auto join = [](const std::string& constraint, const std::string& fkTable, const std::string& fkColumn,
                   const std::string& table, const std::string& column, const std::string& types = "") {
        return "<join><FK_Constraint_Name>" + constraint + "</FK_Constraint_Name><fk_table>" + fkTable +
               "</fk_table><fk_column>" + fkColumn + "</fk_column><referenced_table>" + table +
               "</referenced_table><Referenced_Column>" + column + "</Referenced_Column>" + types + "</join>";
    };
    // A join is marked as artificial by its assigned join type, again written in mixed and upper
    // case.
    const std::string artificial =
        "<assigned_join_types><Assigned_Join_Type>ARTIFICIAL KEY</Assigned_Join_Type></assigned_join_types>";
    // The joins collide in several ways. The first two share the column fact.k but lead to
    // different tables. The two named c2 lead from different columns to the same dim.dk. One has
    // no constraint name and one, c3, has an empty foreign-key table and appears in neither
    // result. The last one repeats fk_table, where the second text, "b", counts.
    const std::string joins = "<joins>" + join("c1", "fact", "k", "dim", "dk", artificial) +
                              join("c1", "fact", "k", "dim2", "dk2") + join("c2", "fact", "k2", "dim", "dk") +
                              join("c2", "fact", "k3", "dim", "dk") + join("", "fact", "k4", "dim", "dk4") +
                              join("c3", "", "k", "dim", "dk") +
                              "<join><fk_table>a</fk_table><fk_table>b</fk_table>"
                              "<fk_column>x</fk_column><referenced_table>r</referenced_table>"
                              "<referenced_column>y</referenced_column></join></joins>";
    bool loaded = false;
    auto file = Loaded(Application(kTableTypes, "<tables>" + StageTable("t") + "</tables>" + joins), loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    // The later of two joins of one column; the last text of a name in a join.
    EXPECT_EQ(file->JoinColumns(), (XapJoinColumns{
                                       {L"b", {{L"x", {false, L"r", L"y"}}}},
                                       {L"fact",
                                        {{L"k", {false, L"dim2", L"dk2"}},
                                         {L"k2", {false, L"dim", L"dk"}},
                                         {L"k3", {false, L"dim", L"dk"}},
                                         {L"k4", {false, L"dim", L"dk4"}}}},
                                   }));
    // The earlier foreign-key column of one referenced column.
    EXPECT_EQ(file->JoinConstraints(), (XapJoinConstraints{
                                           {{L"dim", L"fact", L""}, {{L"dk4", L"k4"}}},
                                           {{L"dim", L"fact", L"c1"}, {{L"dk", L"k"}}},
                                           {{L"dim", L"fact", L"c2"}, {{L"dk", L"k2"}}},
                                           {{L"dim2", L"fact", L"c1"}, {{L"dk2", L"k"}}},
                                           {{L"r", L"b", L""}, {{L"y", L"x"}}},
                                       }));

    // The artificial join alone. In the first file its flag was lost, because the later join on
    // fact.k replaced the whole entry and not only the table and column.
    auto flagged = Loaded(Application(kTableTypes, "<tables>" + StageTable("t") + "</tables><joins>" +
                                                       join("c1", "fact", "k", "dim", "dk", artificial) + "</joins>"),
                          loaded);
    // The calls to at throw if the table or column is absent, so a missing join fails the test and
    // is not mistaken for a clear flag.
    EXPECT_TRUE(flagged->JoinColumns().at(L"fact").at(L"k").ArtificialKey);
}

TEST(XapGroups, FirstGroupOfANameWins)
{
    // Members may have any element name, as m and any show, since only their text is taken. The
    // empty member is there to see whether it is kept.
    const std::string groups =
        "<groups><group name=\"B\"><m>x</m><any>y</any><m/></group>"
        "<group><m>unnamed</m></group><group name=\"A\"/>"
        "<group name=\"B\"><m>later</m></group><group name=\"b\"><m>z</m></group></groups>";
    bool loaded = false;
    auto file = Loaded(Application(groups + kTableTypes, "<tables>" + StageTable("t") + "</tables>"), loaded);
    ASSERT_TRUE(loaded);
    // The first B keeps its members, including the empty one, and the later B is ignored, not
    // merged into it. The group without a name is dropped, while A stays although it has no
    // members. "B" and "b" are two groups, so group names are compared exactly.
    EXPECT_EQ(file->GetGroups(), (XapGroups{{L"A", {}}, {L"B", {L"x", L"y", L""}}, {L"b", {L"z"}}}));

    // An application without a groups element gives an empty result.
    auto none = Loaded(Application(kTableTypes, "<tables>" + StageTable("t") + "</tables>"), loaded);
    EXPECT_TRUE(none->GetGroups().empty());
}

// ------------------------------------------------------------ Statement text

TEST(XapStatementText, BreakLinesBeforeKeyword)
{
    // The keyword is found in any letter case and written back as it was. It needs white space on
    // both sides: the one before becomes CR LF, the one after stays, as the tab shows. So "brand"
    // is no match, nor is a keyword at the very start or end. Line breaks already in the text are
    // made uniform: a lone LF becomes CR LF and a CR at the end is dropped. In "a and and b" both
    // keywords are found although they share a space.
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {L"a=1 and b=2", L"AND", L"a=1\r\nand b=2"},
        {L"a=1 AND b=2 And c=3", L"and", L"a=1\r\nAND b=2\r\nAnd c=3"},
        {L"a=1\tand\tb=2", L"AND", L"a=1\r\nand\tb=2"},
        {L"and a=1 and", L"AND", L"and a=1 and"},
        {L"brand new", L"AND", L"brand new"},
        {L"x\r\ny\nz\r", L"AND", L"x\r\ny\r\nz"},
        {L"t1 join t2 on a = b on c", L"on", L"t1 join t2\r\non a = b\r\non c"},
        {L"a and and b", L"AND", L"a\r\nand\r\nand b"},
    };
    // A static function, so no application file is needed.
    for (const auto& [text, keyword, result] : cases)
        EXPECT_EQ(CXapFile::BreakLinesBeforeKeyword(text, keyword), result) << Utf16ToUtf8(text);
}

TEST(XapStatementText, IdentityInsertOnSqlServerOnly)
{
    // The repository type alone decides the result, so no file is read and the name is unused.
    for (Repository repository : {Repository::SqlServer, Repository::Oracle, Repository::Teradata, Repository::Db2}) {
        auto file = ApplicationFile(L"unused.xml", repository);
        const bool sqlServer = repository == Repository::SqlServer;
        // SQL Server refuses explicit values for an identity column unless IDENTITY_INSERT is ON
        // for that table. The other repositories get an empty text, so the result can be put among
        // the statements without asking which repository it is.
        EXPECT_EQ(file->IdentityInsertObjObject(true),
                  sqlServer ? L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;\r\n" : L"");
        EXPECT_EQ(file->IdentityInsertObjObject(false),
                  sqlServer ? L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;\r\n" : L"");
        // SQL Server allows the setting for one table at a time in a session, so the OFF text for
        // one of these two tables has to run before the ON text for the other.
        EXPECT_EQ(file->IdentityInsertSourceMappingTab(true),
                  sqlServer ? L"_VQ&SQL_ SET IDENTITY_INSERT vq_source_mapping_tab ON;\r\n" : L"");
        EXPECT_EQ(file->IdentityInsertSourceMappingTab(false),
                  sqlServer ? L"_VQ&SQL_ SET IDENTITY_INSERT vq_source_mapping_tab OFF;\r\n" : L"");
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
