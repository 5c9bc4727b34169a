// The statements of tables, columns and indexes of small XML applications:
// the object and header rows per repository, names, targets, DDL, load
// tables, source sets, extended properties, key types, load dates, UI
// properties and index kinds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/Xml/XapTableState.h"
#include "Deployment/Xml/XapTree.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::Deployment {
namespace {

using namespace XapTesting;

// The internal codes come back in the expected rows: Dimension's 6 is the type in the dim_customer
// object row and in _VQ&EXTPROPDEFKEY_6_Owner, and Stage's 7 is the number given to
// SetObjectTypeSpaces. Hub and Link have the parent "Vault", so tables of these types must pass
// that parent to Table().
const std::string kTypes =
    "<table_types>"
    "<table_type name=\"Load\" parent=\"Load\"><internal_code>8</internal_code>"
    "<internal_subtype_code>L</internal_subtype_code></table_type>"
    "<table_type name=\"Stage\" parent=\"Stage\"><internal_code>7</internal_code>"
    "<internal_subtype_code>S</internal_subtype_code></table_type>"
    "<table_type name=\"Dimension\" parent=\"Dimension\"><internal_code>6</internal_code>"
    "<internal_subtype_code>D</internal_subtype_code></table_type>"
    "<table_type name=\"Fact\" parent=\"Fact\"><internal_code>5</internal_code>"
    "<internal_subtype_code>D</internal_subtype_code></table_type>"
    "<table_type name=\"View\" parent=\"View\"><internal_code>18</internal_code>"
    "<internal_subtype_code>V</internal_subtype_code></table_type>"
    "<table_type name=\"Hub\" parent=\"Vault\"><internal_code>28</internal_code>"
    "<internal_subtype_code>H</internal_subtype_code></table_type>"
    "<table_type name=\"Link\" parent=\"Vault\"><internal_code>30</internal_code>"
    "<internal_subtype_code>H</internal_subtype_code></table_type>"
    "</table_types>";

// The database name is derived from the target name, so t_teradata has the database t_teradata_db.
// The tablespace expectations rely on that.
std::string Target(const std::string& name, const std::string& rdbms)
{
    return "<storage_target_location name=\"" + name + "\"><target_location_rdbms>" + rdbms +
           "</target_location_rdbms><target_location_database>" + name +
           "_db</target_location_database></storage_target_location>";
}

// Built by calling Target() during static initialisation. Load() puts these targets and kTypes
// into every application it makes, so a new target here reaches all tests that load through it.
const std::string kTargets = "<storage_target_locations>" + Target("t_sqlserver", "SQL Server") +
                             Target("t_oracle", "Oracle") + Target("t_teradata", "Teradata") + Target("t_db2", "DB2") +
                             Target("t_netezza", "Netezza") + Target("t_greenplum", "Greenplum") +
                             Target("t_custom", "Custom") + "</storage_target_locations>";

// An empty parent means that the type is its own parent, which suits Load, Stage, Dimension, Fact
// and View in kTypes. The arguments are pasted in as raw XML without escaping: a name must not
// hold a double quote, & or <, and the content must be well formed.
std::string Table(const std::string& name, const std::string& type, const std::string& inside,
                  const std::string& parent = "")
{
    return "<table name=\"" + name + "\"><assigned_table_types><assigned_table_type parent=\"" +
           (parent.empty() ? type : parent) + "\">" + type + "</assigned_table_type></assigned_table_types>" + inside +
           "</table>";
}

// The name stands in a double-quoted attribute, so a single quote as in o'name needs no escape
// here. That is how the tests get quotes into the SQL values.
std::string Column(const std::string& name, const std::string& inside = "")
{
    return "<column name=\"" + name + "\">" + inside + "</column>";
}

std::string Columns(const std::string& inside)
{
    return "<columns>" + inside + "</columns>";
}

std::string AssignedColumnType(const std::string& type)
{
    return "<assigned_column_types><assigned_column_type>" + type + "</assigned_column_type></assigned_column_types>";
}

// Whatever is in `more` goes ahead of the tables; LoadTables uses it for the connections its
// tables refer to.
std::string Objects(const std::string& tables, const std::string& more = "")
{
    return more + "<tables>" + tables + "</tables>";
}

// Wraps the fragments in a whole application, with the configuration after the shared targets and
// types, and loads it for one repository. The repository decides the form of the statements; the
// RDBMS of a table's target is a separate choice made in the table's XML.
std::unique_ptr<CXapFile> Load(const std::string& tables, Repository repository = Repository::SqlServer,
                               const std::string& configuration = "", const std::string& connections = "")
{
    bool loaded = false;
    auto file =
        Loaded(Application(kTargets + kTypes + configuration, Objects(tables, connections)), loaded, repository);
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void. After a
    // failed load the test therefore goes on with the file, and later failures in it may only
    // follow from this one.
    EXPECT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    return file;
}

// The object number of the named object.
std::int32_t ObjectNumber(CXapFile& file, const CString& name)
{
    // GetFirstObjectLine starts the walk and an empty line ends it. The walk uses a position kept
    // in the file object, so it must not be mixed with another walk over the same file.
    for (CString line = file.GetFirstObjectLine(); !line.empty(); line = file.GetNextObjectLine()) {
        // A line has three fields parted by semicolons, with the number in the middle. In
        // "x;12;dim_a" the semicolons are at 1 and 4, so the number is the 2 characters from
        // position 2 and the name is everything from position 5.
        const std::size_t first = line.find(L';');
        const std::size_t second = line.find(L';', first + 1);
        if (line.substr(second + 1) == name)
            return std::stoi(line.substr(first + 1, second - first - 1));
    }
    // A misspelt name ends the test here instead of passing a made-up number on to the conversion.
    throw std::runtime_error("no object " + Utf16ToUtf8(name));
}

CString TableText(CXapFile& file, const CString& name)
{
    // Gives an empty text when the conversion fails, with the reason in ErrorText(). Several tests
    // call it more than once for the same table and expect the same rows again, so a build must
    // not use up or spoil the loaded tree.
    return file.BuildTableStatements(ObjectNumber(file, name));
}

// The statements of the text, each without its line end.
std::vector<CString> Statements(const CString& text)
{
    std::vector<CString> statements;
    // The text is cut at the statement marker and not at line ends, because a literal can itself
    // hold CR LF, such as the from clause in SourceSets. Searching from at + 1 steps past the
    // current marker, and npos from that search ends the loop.
    for (std::size_t at = text.find(L"_VQ&SQL_"); at != CString::npos;) {
        const std::size_t next = text.find(L"_VQ&SQL_", at + 1);
        // The last statement has no marker after it, so it takes the rest of the text.
        CString statement = text.substr(at, next == CString::npos ? CString::npos : next - at);
        while (!statement.empty() && (statement.back() == L'\n' || statement.back() == L'\r'))
            statement.pop_back();
        // Only trailing line ends have been removed; line ends inside the statement stay and are
        // part of what the tests compare.
        statements.push_back(statement);
        at = next;
    }
    return statements;
}

// The first statement that inserts into the table.
CString RowOf(const CString& text, const CString& table)
{
    for (const CString& statement : Statements(text)) {
        // The blank after the table name makes it a whole-name match: a search for vq_dim_col
        // cannot stop at a longer table name that begins the same way.
        if (statement.find(L"_VQ&DATABASE_" + table + L" ") != CString::npos)
            return statement;
    }
    // No row gives an empty string. An EXPECT_TRUE on its content then fails as it should, but an
    // EXPECT_FALSE would pass, so a check for absence needs another check that the row exists.
    return {};
}

// The VALUES part of the first row of the table.
CString ValuesOf(const CString& text, const CString& table)
{
    const CString row = RowOf(text, table);
    // The marker ") values (" is 10 characters long, hence the 10 added below: the result starts
    // at the first value and still ends in ");". Netezza rows with a blank before the bracket, " )
    // values (", match as well.
    const std::size_t values = row.find(L") values (");
    return values == CString::npos ? CString() : row.substr(values + 10);
}

bool Has(const CString& text, const CString& fragment)
{
    return text.find(fragment) != CString::npos;
}

// Returns the element inside the loaded tree, not a copy. A test can read what the program added
// to it, or change it and build again.
CXMLTag* TableElement(CXapFile& file, const CString& name)
{
    CXMLTag* deploy = XapTree::LastChild(&file.Root(), L"deploy");
    CXMLTag* tables = XapTree::LastChild(XapTree::LastChild(deploy, L"objects"), L"tables");
    for (std::size_t i = 0; i < tables->ChildCount(); ++i) {
        const CXMLAtt* attribute = XapTree::LastAttribute(tables->ChildAt(i), L"name");
        if (attribute && attribute->Value() == name)
            return tables->ChildAt(i);
    }
    throw std::runtime_error("no table " + Utf16ToUtf8(name));
}

// The same table is converted for the four repositories to compare how a new object key is made
// and how later rows refer to it: a sequence in Oracle, the identity value in SQL Server, and the
// _VQ&OBJKEY_ tokens in Teradata and Db2.
TEST(XapTables, ObjectRowAndKeysPerRepository)
{
    const std::string dimension = Table("dim_customer", "Dimension", Columns(Column("code")));
    auto oracle = Load(dimension, Repository::Oracle);
    const CString text = TableText(*oracle, L"dim_customer");
    EXPECT_TRUE(text.starts_with(
        L"_VQ&SQL_ insert into _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key,oo_group_key, "
        L"oo_project_key, oo_schema, oo_active, oo_target_key) values (vq_obj_object_seq.nextval, 'dim_customer', 6, "
        L"0, 0, cast(null as char), 'Y', 0);\r\n"))
        << Utf16ToUtf8(text);
    // The object row draws the key with nextval, and the rows after it must use currval. A second
    // nextval would point a row at a key that no object has.
    for (const CString& statement : Statements(text)) {
        // The blank and bracket pick out the insert into the object table itself. A bare table
        // name would also match the sequence vq_obj_object_seq, and so skip the very rows to be
        // checked.
        if (!Has(statement, L"vq_obj_object (")) {
            EXPECT_TRUE(Has(statement, L"vq_obj_object_seq.currval")) << Utf16ToUtf8(statement);
        }
    }
    EXPECT_TRUE(Has(RowOf(text, L"vq_dim_col"), L"values (vq_obj_object_seq.currval, vq_dim_col_seq.nextval, 'code'"));
    EXPECT_TRUE(Has(RowOf(text, L"vq_dim_col"), L"(dc_obj_key, dc_col_key, dc_col_name"));

    auto sqlServer = Load(dimension);
    const std::vector<CString> statements = Statements(TableText(*sqlServer, L"dim_customer"));
    ASSERT_GE(statements.size(), 4u);
    // The object row supplies its own value for an identity column, which SQL Server accepts only
    // while IDENTITY_INSERT is ON. The setting holds for one table per session at a time, so it
    // must be switched OFF straight after the row.
    EXPECT_EQ(statements[0], L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;");
    EXPECT_TRUE(Has(statements[1], L"values (IDENT_CURRENT('vq_obj_object')+1, 'dim_customer', 6"));
    EXPECT_EQ(statements[2], L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;");
    // Once the object row is in, IDENT_CURRENT is the new key itself, so the +1 of the object row
    // is gone here. The column list also has no dc_col_key, which Oracle fills from a sequence.
    EXPECT_TRUE(Has(statements[4], L"(dc_obj_key, dc_col_name") &&
                Has(statements[4], L"(IDENT_CURRENT('vq_obj_object'), 'code'"));

    auto teradata = Load(dimension, Repository::Teradata);
    const CString teradataText = TableText(*teradata, L"dim_customer");
    EXPECT_TRUE(Has(teradataText, L"values (_VQ&OBJKEY_NEXT_, 'dim_customer'"));
    // Teradata names dc_col_key and gives it NULL, while the Db2 row below leaves the column out.
    // The value list must follow the column list in both, or the column name would land in the
    // wrong place.
    EXPECT_TRUE(Has(RowOf(teradataText, L"vq_dim_col"), L"(dc_obj_key, dc_col_key, dc_col_name"));
    EXPECT_TRUE(Has(RowOf(teradataText, L"vq_dim_col"), L"values (_VQ&OBJKEY_CURRENT_, NULL, 'code'"));
    auto db2 = Load(dimension, Repository::Db2);
    EXPECT_TRUE(Has(RowOf(TableText(*db2, L"dim_customer"), L"vq_dim_col"), L"values (_VQ&OBJKEY_CURRENT_, 'code'"));
}

// First the short name that is derived from a long one, then the names that are refused. The order
// of the steps matters, since the second half changes the loaded tree in place.
TEST(XapTables, ShortNamesAndNames)
{
    const std::string longName = "stage_abcdefghijklmnopqrstuvw";  // 29 characters
    auto file = Load(Table(longName, "Stage", "") + Table("a#b$c_d", "Stage", ""));
    const CString text = TableText(*file, Utf8ToUtf16(longName));
    // The short name is the first 22 characters: "stage_" is 6 and "abcdefghijklmnop" is 16, so
    // the last 7 of the 29 are cut off.
    EXPECT_TRUE(Has(ValuesOf(text, L"vq_stage_tab"), L"'" + Utf8ToUtf16(longName) + L"', 'stage_abcdefghijklmnop'"));
    // Table() writes no short_name, so the element read here was added by the program. The derived
    // name is kept in the tree as well as written to the row.
    EXPECT_EQ(XapTree::ChildText(TableElement(*file, Utf8ToUtf16(longName)), L"short_name"), L"stage_abcdefghijklmnop");
    // The characters #, $ and _ are accepted, which shows that the refusals below are due to the
    // blank, the hyphen and the quote.
    EXPECT_FALSE(TableText(*file, L"a#b$c_d").empty()) << Utf16ToUtf8(file->ErrorText());

    // Names that cannot have loaded, put in afterwards.
    CXMLTag* element = TableElement(*file, L"a#b$c_d");
    // Looked up while the table still has its own name, because the loop below overwrites the name
    // that the lookup would need.
    const std::int32_t number = ObjectNumber(*file, L"a#b$c_d");
    for (const CString bad : {L"my table", L"my-table", L"o'table"}) {
        // Both names are checked, so the short name is made valid first and the refusal can only
        // come from the table name.
        XapTree::FirstChild(element, L"short_name")->SetValue(L"fine");
        // LastAttribute returns a pointer to const; the cast is what lets the test write to the
        // attribute in the tree.
        const_cast<CXMLAtt*>(XapTree::LastAttribute(element, L"name"))->SetValue(bad);
        EXPECT_EQ(file->BuildTableStatements(number), L"");
        // The whole error text is compared, so each failed build must replace the message of the
        // one before it and not add to it.
        EXPECT_EQ(file->ErrorText(), L"The table name \"" + bad + L"\" contains one or more invalid characters");
    }
    // Now the other way round: a valid table name with a bad short name. The message still speaks
    // of the table name but quotes the short one.
    const_cast<CXMLAtt*>(XapTree::LastAttribute(element, L"name"))->SetValue(L"fine_name");
    XapTree::FirstChild(element, L"short_name")->SetValue(L"bad short");
    EXPECT_EQ(file->BuildTableStatements(number), L"");
    EXPECT_EQ(file->ErrorText(), L"The table name \"bad short\" contains one or more invalid characters");
    // An empty name is reported differently from a bad one. The short name is still "bad short" at
    // this point, so the expected message also shows that the empty table name is noticed first.
    const_cast<CXMLAtt*>(XapTree::LastAttribute(element, L"name"))->SetValue(L"");
    EXPECT_EQ(file->BuildTableStatements(number), L"");
    EXPECT_EQ(file->ErrorText(),
              L"Failed to Acquire the Table Name attribute for table , attribute name was name ()\r\n");
    // An object number that does not exist is a mistake of the caller, not of the XML, so it
    // throws instead of returning an empty text with an ErrorText().
    EXPECT_THROW(file->BuildTableStatements(99), std::invalid_argument);
}

// Three outcomes for the target key in the object row: a plain 0 without a target, a token with 0
// for a target that is not found, and a token with another number for one that is.
TEST(XapTables, TargetTokens)
{
    auto file =
        Load(Table("s_none", "Stage", "") + Table("s_lost", "Stage", "<target_location>nowhere</target_location>") +
             Table("s_oracle", "Stage", "<target_location>T_ORACLE</target_location>"));
    EXPECT_TRUE(Has(RowOf(TableText(*file, L"s_none"), L"vq_obj_object"), L"'Y', 0);"));
    // An unknown target does not stop the conversion. The token ends in the table's own object
    // number, so the test looks that number up instead of writing it down.
    EXPECT_TRUE(Has(RowOf(TableText(*file, L"s_lost"), L"vq_obj_object"),
                    L"'Y', _VQ&TGT_0_" + std::to_wstring(ObjectNumber(*file, L"s_lost")) + L");"));
    // The XML says T_ORACLE while the target is called t_oracle: the names are matched without
    // regard to case.
    const CString oracle = TableText(*file, L"s_oracle");
    EXPECT_TRUE(Has(RowOf(oracle, L"vq_obj_object"),
                    L"'Y', _VQ&TGT_2_" + std::to_wstring(ObjectNumber(*file, L"s_oracle")) + L");"));
    // The same 2 that stands in the target token selects the template token, so a target found
    // wrongly would show up in both places.
    EXPECT_TRUE(Has(oracle, L"_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_2, '3'"));
}

TEST(XapTables, DdlPieces)
{
    // A quote on each side of the first cut: the reader doubles it, and the
    // rows cut the text as written, so no piece ends in half a pair.
    const std::string view = std::string(3999, 'v') + "'" + std::string(5000, 'w');    // 9,000 characters
    // 3,999 characters and the quote fill the first piece of 4,000 exactly. In the row that quote
    // is written as two, so the literal holds 4,001 characters while still standing for 4,000.
    const std::string table = std::string(3999, 't') + "'" + std::string(21000, 'u');  // 25,000 characters
    auto file = Load(Table("v_one", "View", "<type>view</type><ddl>" + view + "</ddl>") +
                     Table("s_ddl", "Stage", "<ddl>" + table + "</ddl>"));
    // 9,000 characters go into pieces of 4,000, 4,000 and 1,000, and the piece after them is
    // empty.
    const CString viewValues = ValuesOf(TableText(*file, L"v_one"), L"vq_view_tab");
    EXPECT_TRUE(Has(viewValues, L"'U', '" + CString(3999, L'v') + L"''', '" + CString(4000, L'w') + L"', '" +
                                    CString(1000, L'w') + L"', '', NULL, -1, -1, -1);"));

    // Keeps the last row that has ta_text_1, from its first value on. If there is none the string
    // stays empty and the comparison below fails.
    CString ddlRow;
    for (const CString& statement : Statements(TableText(*file, L"s_ddl"))) {
        if (Has(statement, L"ta_text_1"))
            ddlRow = statement.substr(statement.find(L") values (") + 10);
    }
    // The row holds five pieces and then closes: 5 times 4,000 is 20,000 of the 25,000 characters.
    // The first ends in the doubled quote and the other four are full pieces of 'u'.
    EXPECT_EQ(ddlRow, L"IDENT_CURRENT('vq_obj_object'), 'D', '" + CString(3999, L't') + L"''', '" +
                          CString(4000, L'u') + L"', '" + CString(4000, L'u') + L"', '" + CString(4000, L'u') +
                          L"', '" + CString(4000, L'u') + L"');");
}

// Two load tables: one names a connection that does not exist and reads a file with parser
// settings, the other names an existing ODBC connection and has no parser settings.
TEST(XapTables, LoadTables)
{
    const std::string connections =
        "<connections><odbc_connection name=\"Src\"><dsn>d</dsn></odbc_connection></connections>";
    // The delimiter is a single quote on purpose. It has to arrive in the row as '''', which is
    // one quote, doubled, between the two that enclose the literal.
    const std::string parser =
        "<parser_settings><file_parser_settings id=\"p1\"><file_parser_column_delimiter_type delimiter=\"'\"/>"
        "<file_parser_contains_header>false</file_parser_contains_header></file_parser_settings></parser_settings>";
    auto file = Load(
        Table("load_lost", "Load",
              "<source_sets><source_set name=\"s\"><referenced_connections><referenced_connection>Gone"
              "</referenced_connection></referenced_connections><table_mappings><source_mapping><source_location>"
              "file:///D:/in/data/orders.csv</source_location><file_parser_settings_id>p1</file_parser_settings_id>"
              "</source_mapping></table_mappings></source_set></source_sets>") +
            Table("load_odbc", "Load",
                  "<source_sets><source_set name=\"s\"><referenced_connections><referenced_connection>Src"
                  "</referenced_connection></referenced_connections><table_mappings><source_mapping><source_location>"
                  "ftp://host/in/x.txt</source_location></source_mapping></table_mappings></source_set></source_sets>"),
        Repository::SqlServer, parser, connections);
    // The connection "Gone" is not found, so the row has 0 and the _VQ&LOAD_TYPE_ELSE_ token and
    // the conversion goes on. The file URL is split at its last slash into orders.csv and the
    // folder, whose slashes become backslashes: D:\in\data\.
    EXPECT_TRUE(Has(ValuesOf(TableText(*file, L"load_lost"), L"vq_load_tab"),
                    L", 0, '', 'orders.csv', '', '', _VQ&DEFAULT_PRE_LOAD_ACTION_0, '', 0, 'W', 'orders.csv', "
                    L"'D:\\in\\data\\', '_VQ&LOAD_TYPE_ELSE_', 0, 'Y', '''', 'N', 'Y', 'N', 'N', 'N', NULL, "
                    L"'_VQ&LOAD_OPTIONS_', -1);"));
    const CString odbc = TableText(*file, L"load_odbc");
    // With a connection that exists, its name Src becomes part of the tokens. The FTP location
    // gives the path /in/ with its slashes kept and without the host. As there are no parser
    // settings, the delimiter and the two values after it are empty.
    EXPECT_TRUE(Has(ValuesOf(odbc, L"vq_load_tab"),
                    L", _VQ&SUB_C_1, '', 'x.txt', '', '', _VQ&DEFAULT_PRE_LOAD_ACTION_0, '', 0, 'W', 'x.txt', '/in/', "
                    L"'_VQ&LOAD_TYPE_ODBC_Src', _VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_Src, 'Y', '', '', '', 'N'"));
    EXPECT_TRUE(Has(odbc, L"'L', _VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_Src, '4', _VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_0"));
}

// A table with several source sets gets separate mapping rows, while a table with one has its
// sources written into its own table and column rows. Both forms are built from the same column
// mapping, so the difference comes from the number of sets.
TEST(XapTables, SourceSets)
{
    const std::string mapping =
        "<column_mappings column_name=\"code\"><source_mapping><source_table>src</source_table><source_column>"
        "c1</source_column></source_mapping></column_mappings>";
    const std::string two =
        "<source_sets><source_set name=\"O'Set\"><table_mappings><source_mapping><source_schema>sch</source_schema>"
        "</source_mapping></table_mappings><query><from_clause>a join b on a.x = b.x</from_clause></query>" +
        mapping +
        "</source_set><source_set name=\"second\"><column_mappings column_name=\"code\"><source_mapping>"
        "<source_table>src2</source_table><source_column>c2</source_column></source_mapping></column_mappings>"
        "</source_set></source_sets>";
    auto file = Load(Table("st_two", "Stage", two + Columns(Column("code"))) +
                     Table("st_one", "Stage",
                           "<source_sets><source_set name=\"only\"><query><from_clause>src</from_clause>"
                           "<where_clause>src.k = 1</where_clause></query>" +
                               mapping + "</source_set></source_sets>" + Columns(Column("code"))));
    const std::vector<CString> statements = Statements(TableText(*file, L"st_two"));
    // The filter below uses the common beginning of the two mapping tables' names, so this list
    // holds the set rows and the column rows in the order they are written.
    std::vector<CString> mappingRows;
    for (const CString& statement : statements) {
        if (Has(statement, L"insert into _VQ&DATABASE_vq_source_mapping_"))
            mappingRows.push_back(statement.substr(statement.find(L"values (")));
    }
    // The order is part of the result. A column row refers to its set by IDENT_CURRENT, which
    // means the set inserted last, so each set's columns must follow it before the next set
    // begins. The quote in O'Set is doubled, and the blank before "on" in the from clause becomes
    // CR LF.
    EXPECT_EQ(mappingRows,
              (std::vector<CString>{
                  L"values (IDENT_CURRENT('vq_source_mapping_tab')+1, _VQ&SUB_M_5000_#st_two#, 'O''Set', 'O''Set', '', "
                  L"0, 0, '', 'a join b\r\non a.x = b.x', '', '', '', '', '', '');",
                  L"values (IDENT_CURRENT('vq_source_mapping_tab'), _VQ&SUB_MC_5000_#code#_#st_two#, 'src', 'c1', '', "
                  L"'', '', 'N', '', '', '', '', '', '', '');",
                  L"values (IDENT_CURRENT('vq_source_mapping_tab')+1, _VQ&SUB_M_5000_#st_two#, 'second', 'second', "
                  L"'', 0, 0, '', '', '', '', '', '', '', '');",
                  L"values (IDENT_CURRENT('vq_source_mapping_tab'), _VQ&SUB_MC_5000_#code#_#st_two#, 'src2', 'c2', '', "
                  L"'', '', 'N', '', '', '', '', '', '', '');",
              }));
    // With two sets the stage row has NULL where the source text would be, and the column row has
    // empty source values; the mapping rows carry them instead.
    EXPECT_TRUE(Has(ValuesOf(TableText(*file, L"st_two"), L"vq_stage_tab"), L"'N', 'S', NULL, -1, -1);"));
    EXPECT_TRUE(Has(ValuesOf(TableText(*file, L"st_two"), L"vq_stage_col"),
                    L"'code', 'code', '', 'N', 'N', 'N', '', '', '', ''"));

    const CString one = TableText(*file, L"st_one");
    EXPECT_FALSE(Has(one, L"vq_source_mapping_tab"));
    // With one set the from and where clauses are joined by CR LF and kept in the stage row, and
    // the column row names src and c1 itself. The mapping table must then not appear.
    EXPECT_TRUE(Has(ValuesOf(one, L"vq_stage_tab"), L"'N', 'S', 'src\r\nsrc.k = 1', -1, -1);"));
    EXPECT_TRUE(Has(ValuesOf(one, L"vq_stage_col"), L"'code', 'code', '', 'N', 'N', 'N', '', 'src', 'c1', '', 10"));
}

TEST(XapTables, ExtendedPropertiesAndTeradataSpaces)
{
    // One property has a quote in its value and one a comma in its name. The first must be written
    // with the quote doubled; the second gets no row.
    const std::string properties =
        "<extended_properties><extended_property><property_name>Owner</property_name><property_value>O'Brien"
        "</property_value></extended_property><extended_property><property_name>a,b</property_name><property_value>"
        "x</property_value></extended_property></extended_properties>";
    auto file = Load(Table("dim_p", "Dimension", properties), Repository::Teradata);
    file->SetMetaSchema(L"dw_meta");
    const CString text = TableText(*file, L"dim_p");
    // The fragment begins with the line end before the statement, so it is searched in the whole
    // text: Statements() would have removed that line end. The 6 in the token is the internal code
    // of Dimension.
    EXPECT_TRUE(Has(text,
                    L"\r\n_VQ&SQL_ insert into _VQ&DATABASE_vq_ext_prop_value (epv_obj_key, epv_def_key, epv_value) "
                    L"values (_VQ&OBJKEY_CURRENT_, _VQ&EXTPROPDEFKEY_6_Owner, 'O''Brien');"));
    EXPECT_FALSE(Has(text, L"a,b"));
    // This table has no target, no database and no spaces set for its type, so the meta schema
    // serves as its tablespace. The next check shows the same value for the second one, and the
    // underscore of dim_p turned into a blank.
    EXPECT_TRUE(Has(ValuesOf(text, L"vq_dim_tab"), L"'dim_p', 'dim_p', '_VQ&TABLESPACE_dw_meta', ''"));
    EXPECT_TRUE(Has(ValuesOf(text, L"vq_dim_tab"), L"'Y', 'dim p', 'D', NULL, -1, -1, -1, '_VQ&TABLESPACE_dw_meta');"));

    // The target's database, then the table's own, then the type's.
    auto spaces = Load(Table("st_t", "Stage", "<target_location>t_teradata</target_location>") +
                           Table("st_d", "Stage", "<database>own_db</database>") + Table("st_y", "Stage", ""),
                       Repository::Teradata);
    // The spaces are keyed by the type's internal code, here 7 for Stage. They are set for the
    // three tables alike, so st_t and st_d also prove that a target or a database comes before
    // them.
    spaces->SetObjectTypeSpaces({{7, L"stage_space", L"stage_index"}});
    EXPECT_TRUE(Has(ValuesOf(TableText(*spaces, L"st_t"), L"vq_stage_tab"),
                    L"-1, -1, '_VQ&TABLESPACE_t_teradata_db', '_VQ&TABLESPACE_t_teradata_db');"));
    EXPECT_TRUE(Has(ValuesOf(TableText(*spaces, L"st_d"), L"vq_stage_tab"),
                    L"'Y', 'S', NULL, -1, -1, "
                    L"'_VQ&TABLESPACE_own_db', '_VQ&TABLESPACE_own_db');"));
    // The column list ends in st_tablespace2 and the row ends in stage_space, so that is the value
    // expected in the last column, not stage_index.
    EXPECT_TRUE(Has(RowOf(TableText(*spaces, L"st_y"), L"vq_stage_tab"), L"st_tablespace, st_tablespace2) values"));
    EXPECT_TRUE(Has(ValuesOf(TableText(*spaces, L"st_y"), L"vq_stage_tab"), L"'_VQ&TABLESPACE_stage_space');"));
}

// The list of source columns in the load row is written only if it fits, and the limit depends on
// the repository. Two list lengths are tried: SQL Server keeps both, Oracle only the shorter, and
// Teradata does not keep the shorter one.
TEST(XapTables, SourceColumnListLimits)
{
    std::string mappings;
    std::string columns;
    // Counting from 100 keeps the numbers at three digits, so all names have the same length: 95
    // times 'x' and 4 for "c100" make 99.
    for (int i = 0; i < 30; ++i) {
        const std::string name = "c" + std::to_string(100 + i);
        mappings += "<column_mappings column_name=\"" + name +
                    "\"><source_mapping><source_table>src</source_table>"
                    "<source_column>" +
                    std::string(95, 'x') + name + "</source_column></source_mapping></column_mappings>";
        columns += Column(name);
    }
    // 30 names of 99 characters: 3,028 characters with the separators; 5,048 with 20 more.
    const std::string table =
        Table("load_wide", "Load",
              "<source_sets><source_set name=\"s\">" + mappings + "</source_set></source_sets>" + Columns(columns));
    // 30 names of 99 characters are 2,970, and 29 separators of 2 add 58, which gives 3,028.
    // Teradata's limit therefore lies below that, and Oracle's at or above it.
    for (const auto& [repository, kept] : {std::pair{Repository::SqlServer, true}, std::pair{Repository::Oracle, true},
                                           std::pair{Repository::Teradata, false}}) {
        auto file = Load(table, repository);
        // Searching for the first name with the separator after it finds the list and not a lone
        // name, which would be followed by its closing quote.
        EXPECT_EQ(Has(ValuesOf(TableText(*file, L"load_wide"), L"vq_load_tab"), L"xxc100, "), kept);
    }
    std::string more = mappings;
    std::string moreColumns = columns;
    // Goes on at 30 so that the new names c130 to c149 do not repeat earlier ones. 50 names make
    // 4,950 characters and 49 separators 98, together 5,048.
    for (int i = 30; i < 50; ++i) {
        const std::string name = "c" + std::to_string(100 + i);
        more += "<column_mappings column_name=\"" + name +
                "\"><source_mapping><source_table>src</source_table>"
                "<source_column>" +
                std::string(95, 'x') + name + "</source_column></source_mapping></column_mappings>";
        moreColumns += Column(name);
    }
    const std::string wider =
        Table("load_wide", "Load",
              "<source_sets><source_set name=\"s\">" + more + "</source_set></source_sets>" + Columns(moreColumns));
    // With the length at 5,048 the Oracle row no longer has the list, so its limit lies between
    // the two lengths; SQL Server still keeps it.
    for (const auto& [repository, kept] :
         {std::pair{Repository::SqlServer, true}, std::pair{Repository::Oracle, false}}) {
        auto file = Load(wider, repository);
        EXPECT_EQ(Has(ValuesOf(TableText(*file, L"load_wide"), L"vq_load_tab"), L"xxc100, "), kept);
    }
}

// The repository is SQL Server throughout: the extra distribution columns depend on the table's
// target being Netezza. st_other has a method and keys but no such target, and nothing of them may
// be written.
TEST(XapTables, NetezzaDistribution)
{
    const std::string target = "<target_location>t_netezza</target_location>";
    // The case is mixed on purpose: B must find column b. The order is also unlike that of the
    // table's columns, so position in the key and position in the table cannot be confused.
    const std::string keys =
        "<distribution_columns><distribution_column>B</distribution_column><distribution_column>a"
        "</distribution_column></distribution_columns><organize_columns><organize_column>b</organize_column>"
        "</organize_columns>";
    auto file = Load(Table("st_hash", "Stage",
                           target + "<distribution_method type=\"distribute ON hash\">" + keys +
                               "</distribution_method>" + Columns(Column("a") + Column("b") + Column("c"))) +
                     Table("st_random", "Stage", target + "<distribution_method type=\"Random Distribution\"/>") +
                     Table("st_plain", "Stage", target) +
                     Table("st_other", "Stage",
                           "<distribution_method type=\"Random Distribution\">" + keys + "</distribution_method>" +
                               Columns(Column("a"))));
    const CString hash = TableText(*file, L"st_hash");
    // The method becomes one letter in st_primary_index_unique: H for hash, R for random, and N
    // for a Netezza table without a method. "distribute ON hash" shows that its case does not
    // matter.
    EXPECT_TRUE(Has(RowOf(hash, L"vq_stage_tab"), L"st_build_key, st_primary_index_unique ) values"));
    EXPECT_TRUE(Has(ValuesOf(hash, L"vq_stage_tab"), L"-1, -1, 'H' );"));
    // The lambda is called on the spot so that the collected rows can be const. They come in the
    // order of the table's columns: a, b, c.
    const std::vector<CString> rows = [&] {
        std::vector<CString> found;
        for (const CString& statement : Statements(hash)) {
            if (Has(statement, L"vq_stage_col"))
                found.push_back(statement);
        }
        return found;
    }();
    ASSERT_EQ(rows.size(), 3u);
    // Column a is second in the distribution list and gets '2'. It is not an organize column, so
    // sc_ind_1 is not named in its row at all.
    EXPECT_TRUE(Has(rows[0], L"sc_business_key_ind, sc_primary_index_ind, sc_transform_type"));
    EXPECT_TRUE(Has(rows[0], L"'', '' ,'2', '', '', ''"));
    // Column b is first in both lists, so both indicators are named and both are '1'. The column
    // list changes from row to row, and the values must change with it.
    EXPECT_TRUE(Has(rows[1], L"sc_business_key_ind, sc_primary_index_ind, sc_ind_1, sc_transform_type"));
    EXPECT_TRUE(Has(rows[1], L"'', '' ,'1' ,'1', '', '', ''"));
    EXPECT_FALSE(Has(rows[2], L"primary_index_ind"));
    EXPECT_TRUE(Has(ValuesOf(TableText(*file, L"st_random"), L"vq_stage_tab"), L"-1, -1, 'R' );"));
    EXPECT_TRUE(Has(ValuesOf(TableText(*file, L"st_plain"), L"vq_stage_tab"), L"-1, -1, 'N' );"));
    const CString other = TableText(*file, L"st_other");
    EXPECT_FALSE(Has(other, L"primary_index"));
}

// Checks the letter each column type gives, and when a hub hash key is also marked as the
// artificial key. That mark depends on more than the type: the same type gets 'Y' in a hub but not
// in a link or a stage table.
TEST(XapTables, KeyTypesOfHashKeys)
{
    const std::string hubColumns = Columns(Column("hk", "<pk>true</pk>" + AssignedColumnType("Hub Hash Key")) +
                                           Column("bk", "<pk>false</pk>" + AssignedColumnType("Business key")) +
                                           Column("hk2", AssignedColumnType("HUB HASH KEY")));
    const std::string linkColumns = Columns(Column("lk", "<pk>true</pk>" + AssignedColumnType("Link Hash Key")) +
                                            Column("k2", "<pk>true</pk>" + AssignedColumnType("Hub Hash Key")) +
                                            Column("ch", AssignedColumnType("change hash key")) +
                                            Column("m", AssignedColumnType("Multi-Active Satellite Natural Key")) +
                                            Column("s", AssignedColumnType("Multi-Active Satellite Sequence Key")) +
                                            Column("x", AssignedColumnType("Something else")));
    auto file =
        Load(Table("hub_a", "Hub", hubColumns, "Vault") + Table("link_a", "Link", linkColumns, "Vault") +
             Table("st_h", "Stage", Columns(Column("hk", "<pk>true</pk>" + AssignedColumnType("Hub Hash Key")))));

    struct Expected {
        const wchar_t* column;
        const wchar_t* keys;  // key type, business-key and artificial-key indicators
    };
    // Builds one table, compares the rows of the expected columns, and returns the key columns as
    // they stand right after that build.
    const auto check = [&](const CString& table, const std::vector<Expected>& expected) {
        const CString text = TableText(*file, table);
        for (const Expected& e : expected) {
            SCOPED_TRACE(Utf16ToUtf8(table + L"." + e.column));
            // Without this flag a column that has no row would pass unnoticed, since the
            // comparison inside the loop would never run.
            bool found = false;
            for (const CString& statement : Statements(text)) {
                // The first part limits the search to column tables. The second includes the
                // quotes and commas around the name, so that hk does not also match hk2.
                if (Has(statement, L"_col (") && Has(statement, CString(L", '") + e.column + L"', ")) {
                    found = true;
                    EXPECT_TRUE(Has(statement, e.keys)) << Utf16ToUtf8(statement);
                }
            }
            EXPECT_TRUE(found);
        }
        return file->KeyColumns();
    };
    // One primary-key column: the hub's hash key is its artificial key.
    const XapKeyColumns hub = check(L"hub_a", {{L"hk", L"'', 'h', '', 'Y', '', '', ''"},
                                               {L"bk", L"'', 'A', '0', '', '', '', ''"},
                                               // One other column has a type that is no hub hash key.
                                               {L"hk2", L"'', 'h', '', 'Y', '', '', ''"}});
    // The pair holds the key type and a flag. It is true for hk, whose row has the 'Y' for the
    // artificial key, and false for bk, whose row does not.
    EXPECT_EQ(hub.at(L"hk"), (std::pair<CString, bool>{L"h", true}));
    EXPECT_EQ(hub.at(L"bk"), (std::pair<CString, bool>{L"A", false}));
    // Two columns are primary keys here, and k2 gets 'h' without the 'Y'. The last column shows
    // that an unknown type gives an empty key type and no error.
    check(L"link_a", {{L"lk", L"'', 'l', '', '', '', '', ''"},
                      {L"k2", L"'', 'h', '', '', '', '', ''"},
                      {L"ch", L"'', 'c', '', '', '', '', ''"},
                      {L"m", L"'', 'm', '', '', '', '', ''"},
                      {L"s", L"'', 's', '', '', '', '', ''"},
                      {L"x", L"'', '', '', '', '', '', ''"}});
    // A single primary key with the hub type is not enough: in a stage table the 'Y' stays away.
    check(L"st_h", {{L"hk", L"'', 'h', '', '', '', '', ''"}});
}

// The default expression follows the RDBMS of the table's target, not the repository, which is SQL
// Server in every case here.
TEST(XapTables, LoadDateExpressionPerTarget)
{
    const std::string column = Columns(Column("dss_load_date", AssignedColumnType("DSS_LOAD_DATE")));
    struct Case {
        const char* target;
        const wchar_t* expression;
    };
    const Case cases[] = {
        {"t_sqlserver", L"getdate()"},         {"t_oracle", L"sysdate"},
        {"t_teradata", L"current_timestamp"},  {"t_db2", L"current timestamp"},
        {"t_greenplum", L"current_timestamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto file =
            Load(Table("load_d", "Load", std::string("<target_location>") + c.target + "</target_location>" + column));
        // The expression stands in the last two values, after the letter 'A' that marks the
        // default. An expression from the XML has 'D' instead, as the load_t check below shows.
        EXPECT_TRUE(Has(ValuesOf(TableText(*file, L"load_d"), L"vq_load_col"),
                        CString(L"'', '', 'A', '") + c.expression + L"', '" + c.expression + L"');"));
    }
    // A transformation of its own wins; other tables have no load date.
    auto own = Load(Table("load_t", "Load",
                          "<target_location>t_custom</target_location><source_sets><source_set name=\"s\">"
                          "<column_mappings column_name=\"dss_load_date\"><source_mapping><transformations>"
                          "<transformation><change_expression>now()</change_expression></transformation>"
                          "</transformations></source_mapping></column_mappings></source_set></source_sets>" +
                              column) +
                    Table("st_d", "Stage", "<target_location>t_sqlserver</target_location>" + column));
    EXPECT_TRUE(Has(ValuesOf(TableText(*own, L"load_t"), L"vq_load_col"), L"'D', 'now()', 'now()');"));
    // The stage table has the same column type and a SQL Server target, yet its last values stay
    // empty: the default is for load tables.
    EXPECT_TRUE(Has(ValuesOf(TableText(*own, L"st_d"), L"vq_stage_col"), L"'', '', '', '', '');"));

    // The custom type's expression is read from the repository: without the
    // object that reads it, the conversion stops.
    auto custom = Load(Table("load_c", "Load", "<target_location>t_custom</target_location>" + column));
    // Caught by hand and not with EXPECT_THROW, because the message is checked too. It is compared
    // only up to the colon after the source path, so whatever follows there can change without
    // breaking the test.
    try {
        TableText(*custom, L"load_c");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Precondition failed at Deployment/Xml/XapColumns.cpp:"))
            << error.what();
    }
}

// Five columns cover quoting, type text, flags and order. They are built for a SQL Server and an
// Oracle target, since the type text of an identity column depends on the target.
TEST(XapTables, ColumnValues)
{
    const std::string columns =
        Columns(Column("o'name",
                       "<nullable>true</nullable><data_type name=\"VarChar\"><size>20</size>"
                       "<charset>UTF_8</charset></data_type><default_value>it's</default_value>"
                       "<documentation><subject name=\"Purpose\">p</subject><subject name=\"Observations\">o"
                       "</subject></documentation>") +
                Column("amount", "<data_type name=\"decimal\"><size>18</size><scale>2</scale></data_type>") +
                Column("ratio", "<data_type name=\"float\"><scale>3</scale></data_type><comments>a ratio</comments>") +
                Column("id", "<auto_inc>true</auto_inc><data_type name=\"int\"><size>4</size></data_type>") +
                Column("XX_kept", "<display_name>Kept</display_name>"));
    auto file = Load(Table("dim_v", "Dimension", "<target_location>t_sqlserver</target_location>" + columns) +
                     Table("dim_o", "Dimension", "<target_location>t_oracle</target_location>" + columns));
    const CString text = TableText(*file, L"dim_v");
    // Rows are kept from the first value on: "values (" is 8 characters long.
    std::vector<CString> rows;
    for (const CString& statement : Statements(text)) {
        if (Has(statement, L"vq_dim_col"))
            rows.push_back(statement.substr(statement.find(L"values (") + 8));
    }
    ASSERT_EQ(rows.size(), 5u);
    // The type name is lowered and takes its size, VarChar with 20 becoming varchar(20). The
    // character set is written with the length of its name in four digits: UTF_8 has 5 characters,
    // hence CSET=0005;UTF_8;. The two subjects go to different places, and the quotes in the name
    // and the default are doubled.
    EXPECT_EQ(
        rows[0],
        L"IDENT_CURRENT('vq_obj_object'), 'o''name', 'o''name', 'varchar(20)', 'Y', 'N', 'N', '', '', '', '', 10, "
        L"'Y', 'p', '', '', '', '', 'o', 'it''s', 'CSET=0005;UTF_8;', '', '', '', 'Y', '', '', '', '', '');");
    // The order number rises by 10 per column. The two flags after the nullable one are 'Y' for
    // decimal, float and int, and 'N' for varchar and for a column without a type.
    EXPECT_TRUE(
        rows[1].starts_with(L"IDENT_CURRENT('vq_obj_object'), 'amount', 'amount', 'decimal(18,2)', 'N', 'Y', "
                            L"'Y', '', '', '', '', 20, 'N',"));
    // A scale without a size is written alone in the brackets, as float(3).
    EXPECT_TRUE(
        rows[2].starts_with(L"IDENT_CURRENT('vq_obj_object'), 'ratio', 'ratio', 'float(3)', 'N', 'Y', 'Y', "
                            L"'', '', '', 'a ratio', 30, 'N',"));
    // The size 4 is left out for int. The auto increment becomes identity(0,1) for the SQL Server
    // target, while the Oracle table checked below gets a plain int.
    EXPECT_TRUE(Has(rows[3], L"'id', 'id', 'int identity(0,1)', 'N', 'Y', 'Y', '', '', '', '', 40"));
    EXPECT_TRUE(Has(rows[4], L"'XX_kept', 'Kept', '', 'N', 'N', 'N', '', '', '', '', 50"));
    EXPECT_TRUE(Has(RowOf(text, L"vq_dim_col"), L"(dc_obj_key, dc_col_name, dc_display_name"));
    EXPECT_TRUE(Has(TableText(*file, L"dim_o"), L"'id', 'id', 'int', 'N', 'Y', 'Y'"));

    // The first attribute names the column.
    auto broken = Load(Table("st_b", "Stage", Columns(Column("fine") + "<column id=\"7\" name=\"late\"/>")));
    // One bad column fails the whole table: the text is empty although "fine" is valid. The second
    // column does have a name, but its first attribute is the id, and that is what the message
    // quotes.
    EXPECT_EQ(TableText(*broken, L"st_b"), L"");
    EXPECT_EQ(broken->ErrorText(),
              L"Failed to Acquire the Column Name attribute for table st_b, attribute name was id (7)\r\n");
    auto blank = Load(Table("st_e", "Stage", Columns("<column name=\" \"/>")));
    EXPECT_EQ(TableText(*blank, L"st_e"), L"");
    // The name was a single blank and the message shows it as empty, so it is trimmed before it is
    // checked.
    EXPECT_EQ(blank->ErrorText(), L"The column name \"\" contains one or more invalid characters");
}

// First the conversion of single values to JSON, then the whole statement that stores a column's
// properties.
TEST(XapTables, UiProperties)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* json;
    };
    // A value that reads as a number stays bare and other text is quoted. Empty text becomes 0,
    // text already in quotes is left alone, and a blank at either end is trimmed but still makes
    // it a string. A number that is too large stops at 2147483647, and 0.1 is written with 17
    // significant digits.
    const Case cases[] = {
        {L"12", L"12"},
        {L"1.5", L"1.5"},
        {L"a.b.c", L"\"a.b.c\""},
        {L"", L"0"},
        {L"\"x\"", L"\"x\""},
        {L" 7 ", L"\"7\""},
        {L"99999999999", L"2147483647"},
        {L"0.1", L"0.10000000000000001"},
        {L"1.", L"1"},
        {L"it''s", L"\"it''s\""},
        {L"a\"b", L"\"a\\\"b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiFieldValueJson(c.text), c.json) << Utf16ToUtf8(c.text);

    auto file = Load(Table("dim_u", "Dimension",
                           Columns(Column("k",
                                          "<uiConfigColumnProperties><f name=\"it's\">v</f><f/>"
                                          "</uiConfigColumnProperties>") +
                                   Column("e", "<uiConfigColumnProperties/>"))),
                     Repository::Oracle);
    // The quote in the name it's is doubled for SQL, and the empty element <f/> still gives an
    // entry, with an empty name and the value 0. The column key is a token that carries the column
    // name k, not a sequence value.
    const CString text = TableText(*file, L"dim_u");
    EXPECT_TRUE(
        Has(text,
            L"_VQ&SQL_ _VQ_COL_TABLE_NAME_vq_dim_col_COL_TABLE_NAME_END_ "
            L"_VQ_COL_COLUMN_NAME_dc_col_name_COL_COLUMN_NAME_END_  "
            L"_VQ_COL_KEY_NAME_dc_col_key_COL_KEY_NAME_END_ _VQ_COL_OBJKEY_NAME_dc_obj_key_COL_OBJKEY_NAME_END_ "
            L"_VQ_OBJECT_NAME_dim_u_OBJECT_NAME_END_ insert into _VQ&DATABASE_vq_column_attributes "
            L"(ca_obj_key, ca_col_key, ca_att_type, ca_att_values_json) values (vq_obj_object_seq.currval, "
            L"_VQ_COLUMN_KEY_k_VQ_COLUMN_KEY_END_, 'ColumnProperties', "
            L"'{\"uiConfigFields\":[{\"name\":\"it''s\",\"value\":\"v\"},{\"name\":\"\",\"value\":0}]}')\r\n"));
    // An empty property element must give no statement, so the token for column e may not appear
    // anywhere.
    EXPECT_FALSE(Has(text, L"_VQ_COLUMN_KEY_e_"));
}

// A property document longer than one literal of the repository's RDBMS
// holds goes in pieces a literal holds, each quote doubled once; SQL Server
// takes it whole.
TEST(XapTables, LongUiPropertiesGoInPiecesALiteralHolds)
{
    const std::string properties = "<f name=\"big\">it's " + std::string(39000, 'v') + "</f>";
    // The document is 39,051 characters long: 42 before the value, 5 for "it's ", 39,000 times 'v'
    // and 4 to close it. That makes 2 pieces for Teradata and 10 for Oracle.
    const CString json = L"{\"uiConfigFields\":[{\"name\":\"big\",\"value\":\"it's " + CString(39000, L'v') + L"\"}]}";
    // The document cut every `size` characters, the first piece made a large
    // object by `begin` and `end`.
    const auto pieces = [&](std::size_t size, const CString& begin, const CString& end) {
        CString literal;
        for (std::size_t at = 0; at < json.size(); at += size) {
            // Cut first, then double the quotes. In the other order a cut could fall between the
            // two halves of a doubled quote and end the literal too early.
            const CString piece = L"'" + ReplaceAll(json.substr(at, size), L"'", L"''") + L"'";
            // Only the first piece is wrapped. The concatenation starts with a large object, so
            // the result is one too and is not bound by the length of a character string.
            literal += at == 0 ? begin + piece + end : L" || " + piece;
        }
        return literal;
    };
    struct Case {
        Repository repository;
        CString literal;
    };
    const Case cases[] = {
        {Repository::SqlServer, L"'" + ReplaceAll(json, L"'", L"''") + L"'"},
        {Repository::Teradata, pieces(31000, L"CAST(", L" AS CLOB CHARACTER SET UNICODE)")},
        {Repository::Oracle, pieces(4000, L"TO_CLOB(", L")")},
    };
    // The same properties are given to the table and to its column, so both attribute tables must
    // cut them the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.repository));
        auto file =
            Load(Table("load_l", "Load",
                       Columns(Column("k", "<uiConfigColumnProperties>" + properties + "</uiConfigColumnProperties>")) +
                           "<uiConfigLoadTableProperties>" + properties + "</uiConfigLoadTableProperties>"),
                 c.repository);
        const CString text = TableText(*file, L"load_l");
        for (const CString& table : {CString(L"vq_object_attributes"), CString(L"vq_column_attributes")}) {
            SCOPED_TRACE(Utf16ToUtf8(table));
            // Keeps the last matching row, unlike RowOf, which returns the first.
            CString row;
            for (const CString& statement : Statements(text)) {
                if (Has(statement, L"_VQ&DATABASE_" + table + L" "))
                    row = statement;
            }
            // The bracket after the literal shows that no further piece follows. The message is
            // cut to 400 characters because the row itself has more than 39,000.
            EXPECT_TRUE(Has(row, L"Properties', " + c.literal + L")")) << Utf16ToUtf8(row.substr(0, 400));
        }
    }
}

// The same seven indexes are converted for different repositories. The header row shows how the
// index types become flags, and which indexes are left out or written as inactive.
TEST(XapIndexes, KindsPerRepository)
{
    const auto index = [](const std::string& name, const std::string& inside) {
        return "<index name=\"" + name + "\">" + inside + "</index>";
    };
    const std::string columns = "<indexed_columns><indexed_column>code</indexed_column></indexed_columns>";
    // The names of the child elements vary on purpose: <kind> and <column> must count like
    // <index_type> and <indexed_column>. i_none has no columns at all.
    const std::string indexes =
        "<indexes>" + index("i_plain", columns) +
        index("i_kinds", columns +
                             "<index_types><index_type>Unique</index_type><index_type>Bitmap</index_type>"
                             "<index_type>Clustered</index_type></index_types>") +
        index("i_lower", columns + "<index_types><index_type>unique</index_type></index_types>") +
        index("i_upi", columns + "<index_types><kind>Unique Primary Index</kind></index_types>") +
        index("i_nopi", columns + "<index_types><index_type>No Primary Index</index_type></index_types>") +
        index("i_none", "") +
        index("i_two",
              "<indexed_columns><indexed_column>code</indexed_column><column>other</column>"
              "</indexed_columns>") +
        "</indexes>";
    const std::string tables =
        Table("dim_i", "Dimension", Columns(Column("code", AssignedColumnType("Business key"))) + indexes);

    struct Case {
        Repository repository;
        const wchar_t* index;
        // index type, key type, unique, clustered, active, column count; empty: no statements
        const wchar_t* header;
    };
    // "unique" in lower case does not set the unique flag, so index types are matched with their
    // case, unlike target names and column types. An index without columns gives no statements
    // except in Teradata, where it is written as inactive with the count 0.
    const Case cases[] = {
        {Repository::SqlServer, L"i_plain", L"'', 'B', 'N', 'N', 'N', 'N', 'Never', 'Y', 1);"},
        {Repository::SqlServer, L"i_kinds", L"'C', 'B', 'N', 'N', 'Y', 'Y', 'Never', 'Y', 1);"},
        {Repository::Oracle, L"i_kinds", L"'C', 'B', 'N', 'N', 'Y', 'Y', 'Never', 'Y', 1);"},
        {Repository::SqlServer, L"i_lower", L"'C', 'B', 'N', 'N', 'N', 'N', 'Never', 'Y', 1);"},
        {Repository::SqlServer, L"i_none", L""},
        {Repository::Oracle, L"i_none", L""},
        {Repository::Db2, L"i_none", L""},
        {Repository::Teradata, L"i_none", L"'C', '', 'N', 'N', 'N', 'N', 'Never', 'N', 0);"},
        {Repository::Teradata, L"i_plain", L"'C', '', 'N', 'N', 'N', 'N', 'Never', 'Y', 1);"},
        {Repository::Teradata, L"i_upi", L"'P', 'P', 'N', 'N', 'Y', 'N', 'Never', 'Y', 1);"},
        {Repository::Teradata, L"i_nopi", L"'P', '', 'N', 'N', 'N', 'N', 'Never', 'N', 1);"},
        {Repository::Db2, L"i_two", L"'', '', 'N', 'N', 'N', 'N', 'Never', 'Y', 2);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.index) + " " + std::to_string(static_cast<int>(c.repository)));
        auto file = Load(tables, c.repository);
        // The table has to be converted first, because that is where the key type of "code" is
        // found; the 'B' in the headers comes from it. The result itself is not needed.
        TableText(*file, L"dim_i");
        const CString text = file->MakeIndexStatements(ObjectNumber(*file, c.index));
        // An empty header in the case stands for no statements at all, so there is no row left to
        // check.
        if (*c.header == L'\0') {
            EXPECT_EQ(text, L"");
            continue;
        }
        EXPECT_TRUE(Has(RowOf(text, L"vq_index_header"), c.header)) << Utf16ToUtf8(text);
    }

    auto teradata = Load(tables, Repository::Teradata);
    // The object row and the header each have an active flag, and they can differ: i_nopi is 'Y'
    // in its object row but 'N' in the header case above, while i_none is 'N' in both.
    const CString noPrimary = teradata->MakeIndexStatements(ObjectNumber(*teradata, L"i_nopi"));
    EXPECT_TRUE(Has(RowOf(noPrimary, L"vq_obj_object"), L"'i_nopi', 10, 0, 0, cast(null as char), 'Y');"));
    const CString none = teradata->MakeIndexStatements(ObjectNumber(*teradata, L"i_none"));
    EXPECT_TRUE(Has(RowOf(none, L"vq_obj_object"), L"'i_none', 10, 0, 0, cast(null as char), 'N');"));
    // Here an empty row is the expected result: an index without columns has no column rows.
    EXPECT_EQ(RowOf(none, L"vq_index_col"), L"");

    auto db2 = Load(tables, Repository::Db2);
    const std::int32_t table = ObjectNumber(*db2, L"dim_i");
    const std::vector<CString> statements = Statements(db2->MakeIndexStatements(ObjectNumber(*db2, L"i_two")));
    // One object row, one header row and one row for each of the two columns. It is an ASSERT
    // because the lines below index up to 3.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0],
              L"_VQ&SQL_ insert into _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key,oo_group_key, "
              L"oo_project_key, oo_schema, oo_active) values (_VQ&OBJKEY_NEXT_,'i_two', 10, 0, 0, cast(null as char), "
              L"'Y');");
    EXPECT_TRUE(statements[1].starts_with(L"_VQ&SQL_ insert into _VQ&DATABASE_vq_index_header (ih_index_key, "));
    for (int n = 1; n <= 2; ++n) {
        // The column rows follow the object and header rows, so column n is at n + 1. The table is
        // named by a token with its object number, while the index itself uses the current key.
        EXPECT_EQ(statements[static_cast<std::size_t>(n + 1)],
                  L"_VQ&SQL_ insert into _VQ&DATABASE_vq_index_col (ic_index_key, ic_obj_key, ic_column_no, "
                  L"ic_column, ic_table) values (_VQ&OBJKEY_CURRENT_, _VQ&SUB_T_" +
                      std::to_wstring(table) + L", " + std::to_wstring(n) + L", 'code', 'dim_i');");
    }
}

TEST(XapIndexes, KeyTypeFromTheIndexTable)
{
    // Indexes come after every table: each takes the key type its own
    // table gave the column, not the key type of the table converted last.
    const std::string index =
        "<indexes><index name=\"%_idx\"><indexed_columns><indexed_column>code</indexed_column></indexed_columns>"
        "</index></indexes>";
    // The % stands for the table name, which gives each index a name of its own, such as
    // dim_b_idx, so that ObjectNumber can tell them apart. The text goes through UTF-16 and back
    // because ReplaceAll works on wide strings here.
    const auto indexOf = [&](const std::string& table) {
        return ReplaceAll(Utf8ToUtf16(index), L"%", Utf8ToUtf16(table));
    };
    auto file =
        Load(Table("dim_b", "Dimension",
                   Columns(Column("code", AssignedColumnType("Business key"))) + Utf16ToUtf8(indexOf("dim_b"))) +
             Table("dim_s", "Dimension",
                   Columns(Column("code", AssignedColumnType("Surrogate key"))) + Utf16ToUtf8(indexOf("dim_s"))) +
             Table("dim_n", "Dimension", Columns(Column("code")) + Utf16ToUtf8(indexOf("dim_n"))));
    // Converts every table before an index is asked for. dim_n comes last and gives "code" no key
    // type, so if the last table's key types were used, all three headers would have an empty one
    // instead of 'B', 'A' and ''.
    AllStatements(*file);
    EXPECT_TRUE(Has(RowOf(file->MakeIndexStatements(ObjectNumber(*file, L"dim_b_idx")), L"vq_index_header"),
                    L"'', 'B', 'N', 'N', 'N', 'N', 'Never'"));
    EXPECT_TRUE(Has(RowOf(file->MakeIndexStatements(ObjectNumber(*file, L"dim_s_idx")), L"vq_index_header"),
                    L"'', 'A', 'N', 'N', 'N', 'N', 'Never'"));
    EXPECT_TRUE(Has(RowOf(file->MakeIndexStatements(ObjectNumber(*file, L"dim_n_idx")), L"vq_index_header"),
                    L"'', '', 'N', 'N', 'N', 'N', 'Never'"));
}

}  // namespace
}  // namespace Orvalin::Deployment
