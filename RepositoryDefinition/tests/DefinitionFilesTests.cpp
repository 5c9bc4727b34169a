// The definition files written from a three-table schema, against the files
// each RDBMS must get; and the descriptions the generator refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RepositoryDefinition/DefinitionFiles.h"

using namespace Orvalin::Schema;

namespace {

// The build defines the macro. The folder holds "tables" and "sources", which are the generator's
// input, and "golden", the files expected from them.
const std::filesystem::path Fixture = KEL_DEFINITION_FIXTURE_FOLDER;

// Binary mode keeps line ends as they are, so a golden file is compared byte for byte.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The failure text of writing the dialect's files, or "" when they are written.
std::string Refusal(const std::vector<SchemaTable>& tables, const DefinitionSources& sources, Dialect dialect)
{
    // Only std::runtime_error counts as a refusal; an exception of another kind, such as
    // std::out_of_range, leaves the function and fails the test.
    try {
        WriteDefinitionFiles(tables, sources, dialect);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// The origin "test" is what opens the parser's failure texts expected below, as in "test: sequence
// s is named twice".
SchemaTable Table(const std::string& json)
{
    return ParseSchemaTable(json, "test");
}

}  // namespace

TEST(DefinitionFiles, ThreeTablesGiveTheGoldenFilesOfEveryRdbms)
{
    const auto tables = ReadSchemaFolder(Fixture / "tables");
    // Ends the test at once if the fixture was not found, since a folder that is not there gives
    // an empty list and not an error.
    ASSERT_EQ(tables.size(), 3u);
    const auto files = WriteAllDefinitionFiles(tables, ReadDefinitionSources(Fixture / "sources"));
    // Nine files per RDBMS and the version file; no Db2 files.
    EXPECT_EQ(files.size(), 28u);
    std::size_t golden = 0;
    // Goes from the golden files to the written ones. Each golden name must be among the written
    // files, so equal counts after the loop mean that the two sets are the same and no written
    // file lacks a golden one.
    for (const auto& entry : std::filesystem::directory_iterator(Fixture / "golden")) {
        ++golden;
        const std::string name = entry.path().filename().string();
        const auto written = files.find(name);
        // An ASSERT, because the next check dereferences the iterator.
        ASSERT_NE(written, files.end()) << name << " was not written";
        EXPECT_EQ(written->second, ReadFile(entry.path())) << name;
    }
    EXPECT_EQ(golden, files.size());
    EXPECT_EQ(files.count("vql_tables.vqd"), 0u);
}

TEST(DefinitionFiles, RowsThatDoNotFitTheRdbmsAreRefused)
{
    // 17 Unicode texts of 32000 characters pass Teradata's 1,048,500-byte row.
    std::string wide = R"({"table": "vq_wide", "columns": [)";
    // Builds the columns c0 to c16, with a comma before each but the first.
    for (int i = 0; i < 17; ++i)
        wide += std::string(i ? ", " : "") + R"({"name": "c)" + std::to_string(i) +
                R"(", "type": "varchar", "width": 32000})";
    wide += "]}";
    // At two bytes a character the texts alone take 17 * 32000 * 2 = 1,088,000 bytes; the 51
    // further bytes in the expected message are what the generator counts beside them.
    const SchemaTable wideTable = Table(wide);
    // SQL Server keeps fixed-width values in its 8,060-byte page.
    const SchemaTable fixed = Table(R"({"table": "vq_fixed", "columns": [
        {"name": "a", "type": "char", "width": 8000}, {"name": "b", "type": "char", "width": 60}]})");
    // A varchar too wide for the row becomes the RDBMS's large text.
    const SchemaTable fits = Table(R"({"table": "vq_fits", "columns": [
        {"name": "a", "type": "char", "width": 7900}, {"name": "b", "type": "varchar", "width": 40000}]})");

    // No default rows, views or procedures, so a refusal can come from the table alone.
    const DefinitionSources none;
    struct Case {
        SchemaTable table;
        Dialect dialect;
        std::string refusal;
    };
    // An empty refusal means that the files must be written. The columns of vq_fixed add up to
    // exactly 8000 + 60 = 8060, so its refusal at 8067 shows that the row's overhead is counted
    // too. The wide table passes on SQL Server and Oracle because texts of 32000 characters become
    // large texts there. The table vq_fits passes on SQL Server for the same reason, while on
    // Oracle its char column is refused for its own width.
    const Case cases[] = {
        {wideTable, Dialect::Teradata,
         "table vq_wide: a row takes up to 1088051 bytes, more than the 1048500 that Teradata stores"},
        {wideTable, Dialect::SqlServer, ""},
        {wideTable, Dialect::Oracle, ""},
        {fixed, Dialect::SqlServer,
         "table vq_fixed: a row takes up to 8067 bytes, more than the 8060 that SQL Server stores"},
        {fixed, Dialect::Teradata, ""},
        {fits, Dialect::SqlServer, ""},
        {fits, Dialect::Oracle, "table vq_fits: char column a is wider than Oracle's 2000 characters"},
        {fits, Dialect::Teradata, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal({c.table}, none, c.dialect), c.refusal) << c.table.name << " " << DialectExtension(c.dialect);
}

// The table has one column that the database fills and one short column that must not be NULL, so
// that each rule for default rows can be broken on its own.
TEST(DefinitionFiles, DefaultRowsMustFitTheirTable)
{
    const SchemaTable table = Table(R"({"table": "vq_kind", "columns": [
        {"name": "k_key", "type": "integer"}, {"name": "k_code", "type": "varchar", "width": 2, "nullable": false}],
        "identity": "k_key"})");
    struct Case {
        DefaultRows rows;
        std::string refusal;
    };
    // The first case holds the limit itself: two accented letters take four bytes in UTF-8 yet fit
    // a width of 2, so the width counts characters, not bytes. RowValue{} is NULL, the first
    // alternative of the variant. The cases for k_other and vq_other have no rows, which shows
    // that the names are checked even when there is nothing to insert.
    const Case cases[] = {
        {{"vq_kind", {"k_code"}, {{std::string("ab")}, {std::string("\xc3\xa9\xc3\xa9")}}}, ""},
        {{"vq_kind", {"k_code"}, {{std::string("abc")}}}, "table vq_kind: a default row's text is wider than k_code"},
        {{"vq_kind", {"k_code"}, {{RowValue{}}}}, "table vq_kind: a default row leaves k_code NULL"},
        {{"vq_kind", {"k_code"}, {{std::int64_t{1}}}},
         "table vq_kind: a default row gives k_code a value of the wrong kind"},
        {{"vq_kind", {"k_key"}, {{std::int64_t{1}}}},
         "table vq_kind: default rows give the identity column k_key, which the database fills"},
        {{"vq_kind", {"k_other"}, {}}, "table vq_kind: default rows name the column k_other, which the table lacks"},
        {{"vq_kind", {"k_code"}, {{std::string("a"), std::string("b")}}},
         "table vq_kind: a default row has 2 values for 1 columns"},
        {{"vq_other", {"k_code"}, {}}, "default rows name the table vq_other, which the schema lacks"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that one case's rows cannot cause the next one's refusal.
        DefinitionSources sources;
        sources.defaultRows = {c.rows};
        EXPECT_EQ(Refusal({table}, sources, Dialect::SqlServer), c.refusal);
    }
}

TEST(DefinitionFiles, AdminViewsReadOnlyRepositoryTables)
{
    const SchemaTable table = Table(R"({"table": "vq_kind", "columns": [{"name": "k_key", "type": "integer"}]})");
    DefinitionSources sources;
    // The braces mark a repository table, and the schema here has vq_kind alone, so this name
    // cannot be resolved.
    sources.adminViews = {{"vq_admin_x", "SELECT k_key FROM {vq_nothing}"}};
    EXPECT_EQ(Refusal({table}, sources, Dialect::Oracle),
              "view vq_admin_x reads vq_nothing, which is no repository table");
    // Replaces the first view. The table exists this time, so the unclosed brace is the one fault
    // left to report.
    sources.adminViews = {{"vq_admin_x", "SELECT k_key FROM {vq_kind"}};
    EXPECT_EQ(Refusal({table}, sources, Dialect::Oracle), "view vq_admin_x: \"{\" without \"}\"");
}

TEST(SchemaDescription, IndexesNameColumnsOfTheirTable)
{
    // Stops right before the value of "indexes"; whatever is appended must supply that value and
    // the closing brace of the table.
    const std::string head = R"({"table": "vq_kind", "columns": [{"name": "a", "type": "integer"},
        {"name": "b", "type": "integer"}], "indexes": )";
    const SchemaTable table = Table(head + R"([{"name": "vq_kind_idx1", "columns": ["b", "a"], "unique": true},
        {"name": "vq_kind_idx2", "columns": ["a"]}]})");
    ASSERT_EQ(table.indexes.size(), 2u);
    // "b" before "a", against the order of the table's columns: the index keeps its own order.
    EXPECT_EQ(table.indexes[0].columns, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(table.indexes[0].unique);
    // The second index leaves "unique" out and so gets the default.
    EXPECT_FALSE(table.indexes[1].unique);

    // Pairs of an "indexes" value and the failure it must give. A fault inside an index names that
    // index, while a name used twice is reported for the table.
    const std::pair<std::string, std::string> refusals[] = {
        {R"({})", "test: \"indexes\" must be an array of index descriptions"},
        {R"([{"name": "i", "columns": ["c"]}])", "test index i: \"columns\" names a column the table lacks"},
        {R"([{"name": "i", "columns": []}])", "test index i: \"columns\" must be a non-empty array of column names"},
        {R"([{"name": "i", "columns": ["a"]}, {"name": "i", "columns": ["b"]}])", "test: index i is described twice"},
        {R"([{"name": "i", "columns": ["a"], "unique": "Y"}])", "test index i: \"unique\" must be true or false"},
    };
    for (const auto& [indexes, refusal] : refusals) {
        try {
            Table(head + indexes + "}");
            // Reached only if the parser let the description pass. It records a failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << indexes << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
    }
}

// Three tables: one with a key and an index on the same column, a plain log table, and its "zt_"
// twin, which has no key but has an index on its first column.
TEST(DefinitionFiles, WorkTablesAreTeradatasAndKeysKeepOneIndex)
{
    const std::vector<SchemaTable> tables = {
        Table(R"({"table": "vq_job", "columns": [{"name": "j_key", "type": "integer"},
            {"name": "j_name", "type": "varchar", "width": 10}], "primaryKey": ["j_key"],
            "primaryKeyName": "vq_job_key", "indexes": [{"name": "vq_job_idx1", "columns": ["j_key"]},
            {"name": "vq_job_idx2", "columns": ["j_name"]}]})"),
        Table(R"({"table": "vq_job_log", "columns": [{"name": "l_job", "type": "integer"}]})"),
        Table(R"({"table": "vq_zt_job_log", "columns": [{"name": "l_job", "type": "integer"},
            {"name": "l_text", "type": "varchar", "width": 10}],
            "indexes": [{"name": "vq_zt_job_log_idx1", "columns": ["l_job"]},
            {"name": "vq_zt_job_log_idx2", "columns": ["l_text"]}]})"),
    };
    // Teradata writes the work table and reads it through the view that
    // takes the plain table's name; the others have the plain table only.
    const auto names = [&](Dialect dialect) {
        std::vector<std::string> out;
        for (const auto& table : DialectTables(tables, dialect))
            out.push_back(table.name);
        return out;
    };
    // The comparisons hold the order as well: the tables come out in the order in which they went
    // in.
    EXPECT_EQ(names(Dialect::SqlServer), (std::vector<std::string>{"vq_job", "vq_job_log"}));
    EXPECT_EQ(names(Dialect::Oracle), (std::vector<std::string>{"vq_job", "vq_job_log"}));
    EXPECT_EQ(names(Dialect::Teradata), (std::vector<std::string>{"vq_job", "vq_zt_job_log"}));

    DefinitionSources sources;
    const auto sqlServer = WriteDefinitionFiles(tables, sources, Dialect::SqlServer);
    // The key's constraint takes the name from "primaryKeyName"; without one it would be
    // vq_job_pk.
    EXPECT_NE(sqlServer.at("vql_tables.vqs").find("CONSTRAINT vq_job_key PRIMARY KEY (j_key)"), std::string::npos);
    EXPECT_EQ(sqlServer.at("vql_tables.vqs").find("vq_zt_job_log"), std::string::npos);
    // An index on exactly the key's columns would copy the key's own index,
    // which Oracle and Teradata refuse: it is left out, records included.
    for (const Dialect dialect : {Dialect::SqlServer, Dialect::Oracle}) {
        const auto files = WriteDefinitionFiles(tables, sources, dialect);
        const std::string ext = DialectExtension(dialect);
        EXPECT_EQ(files.at("vql_indexes" + ext).find("_INDEX_ vq_job_idx1"), std::string::npos) << ext;
        EXPECT_NE(files.at("vql_indexes" + ext).find("_INDEX_ vq_job_idx2"), std::string::npos) << ext;
        // The record files spell names as the data dictionary reports them, so the name is looked
        // for in upper case and, on the next line, in lower case.
        EXPECT_EQ(files.at("vql_meta_indexes" + ext).find("VQ_JOB_IDX1"), std::string::npos) << ext;
        EXPECT_EQ(files.at("vql_meta_indexes" + ext).find("vq_job_idx1"), std::string::npos) << ext;
    }
    // Teradata's primary index is the key, or the first column of a table
    // without one.
    const std::string teradata = WriteDefinitionFiles(tables, sources, Dialect::Teradata).at("vql_tables.vtt");
    // Teradata's indexes stand in the table's own definition, so the tables file is the one to
    // search. The key's index and the remaining one must follow each other directly, with nothing
    // left between them where vq_job_idx1 was dropped.
    EXPECT_NE(teradata.find("UNIQUE PRIMARY INDEX (j_key),\nINDEX vq_job_idx2 (j_name)\n"), std::string::npos);
    // The table has no key, so its first column l_job becomes a primary index that is not unique,
    // and vq_zt_job_log_idx1 on that same column is left out as a copy.
    EXPECT_NE(teradata.find("PRIMARY INDEX (l_job),\nINDEX vq_zt_job_log_idx2 (l_text)\n"), std::string::npos);
    // The short text covers the dropped index of both tables at once.
    EXPECT_EQ(teradata.find("idx1"), std::string::npos);
}

TEST(SchemaDescription, OwnSequencesAreOraclesAndFollowTheIdentitysOne)
{
    // Ends after the comma that follows the columns, so each tail adds further fields and the
    // closing brace.
    const std::string head = R"({"table": "vq_kind", "columns": [{"name": "a", "type": "integer"}], )";
    const SchemaTable table = Table(head + R"("identity": "a", "ownSequences": ["vq_kind_build_seq"]})");
    EXPECT_EQ(table.SequenceNames(), (std::vector<std::string>{"vq_kind_seq", "vq_kind_build_seq"}));
    // Without an identity there is no vq_kind_seq: the list holds the table's own sequence alone.
    EXPECT_EQ(Table(head + R"("ownSequences": ["vq_only_seq"]})").SequenceNames(),
              (std::vector<std::string>{"vq_only_seq"}));

    // The new table is added to the fixture's tables rather than used alone, because the fixture's
    // sources are written for those tables and a default row for an unknown table is refused.
    auto tables = ReadSchemaFolder(Fixture / "tables");
    tables.push_back(table);
    const auto files = WriteDefinitionFiles(tables, ReadDefinitionSources(Fixture / "sources"), Dialect::Oracle);
    const std::string& sequences = files.at("vql_sequences.vqt");
    // The space after the name makes the match end there, so a longer name that begins the same
    // way does not count.
    EXPECT_NE(sequences.find("CREATE SEQUENCE vq_kind_seq "), std::string::npos);
    EXPECT_NE(sequences.find("CREATE SEQUENCE vq_kind_build_seq "), std::string::npos);
    const auto sqlServer = WriteDefinitionFiles(tables, ReadDefinitionSources(Fixture / "sources"), Dialect::SqlServer);
    // SQL Server still gets a sequences file, as at() would throw without one, but no sequence is
    // created in it.
    EXPECT_EQ(sqlServer.at("vql_sequences.vqs").find("CREATE SEQUENCE"), std::string::npos);

    // The fourth case clashes with a name that the description does not spell out: identity "a" in
    // vq_kind implies vq_kind_seq.
    const std::pair<std::string, std::string> refusals[] = {
        {R"("ownSequences": "s"})", "test: \"ownSequences\" must be an array of sequence names"},
        {R"("ownSequences": [1]})", "test: every name of \"ownSequences\" must be a text"},
        {R"("ownSequences": ["a b"]})", "test: \"a b\" is not a plain SQL name"},
        {R"("identity": "a", "ownSequences": ["vq_kind_seq"]})", "test: sequence vq_kind_seq is named twice"},
        {R"("ownSequences": ["s", "s"]})", "test: sequence s is named twice"},
    };
    for (const auto& [tail, refusal] : refusals) {
        try {
            Table(head + tail);
            ADD_FAILURE() << tail << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
    }
}

// A text column has a width to check only where every RDBMS's files declare
// it with one: varchar(max) and CLOB take a value of any width.
TEST(DefinitionFiles, ATextColumnDeclaredWithoutAWidthSomewhereHasNoneToCheck)
{
    // The widths sit on both sides of the points where an RDBMS gives up the width: Oracle between
    // 4000 and 4001 characters, SQL Server by 12000 and Teradata by 40000.
    const SchemaTable table = Table(R"({"table": "vq_texts", "columns": [
        {"name": "k", "type": "integer"}, {"name": "code", "type": "char", "width": 10},
        {"name": "at_4000", "type": "varchar", "width": 4000}, {"name": "at_4001", "type": "varchar", "width": 4001},
        {"name": "at_12000", "type": "varchar", "width": 12000},
        {"name": "at_40000", "type": "varchar", "width": 40000}]})");
    struct Case {
        const char* column;
        std::optional<int> width;
        // As the tables file of SQL Server, Oracle and Teradata declares it.
        std::vector<std::string> declared;
    };
    // One RDBMS without a width is enough to leave nothing to check: at_4001 keeps its width on
    // SQL Server and Teradata, but is a CLOB on Oracle and so has none. The three declarations
    // must stand in the order of AllDialects, since the loop below picks them by the same index.
    const Case cases[] = {
        {"k", std::nullopt, {"k int", "k INTEGER", "k INTEGER"}},
        {"code", 10, {"code char(10)", "code CHAR(10 CHAR)", "code CHAR(10) CHARACTER SET UNICODE"}},
        {"at_4000",
         4000,
         {"at_4000 varchar(4000)", "at_4000 VARCHAR2(4000 CHAR)", "at_4000 VARCHAR(4000) CHARACTER SET UNICODE"}},
        {"at_4001",
         std::nullopt,
         {"at_4001 varchar(4001)", "at_4001 CLOB", "at_4001 VARCHAR(4001) CHARACTER SET UNICODE"}},
        {"at_12000",
         std::nullopt,
         {"at_12000 varchar(max)", "at_12000 CLOB", "at_12000 VARCHAR(12000) CHARACTER SET UNICODE"}},
        {"at_40000", std::nullopt, {"at_40000 varchar(max)", "at_40000 CLOB", "at_40000 CLOB CHARACTER SET UNICODE"}},
    };
    const DefinitionSources none;
    for (const Case& c : cases) {
        const auto column = std::find_if(table.columns.begin(), table.columns.end(),
                                         [&](const SchemaColumn& described) { return described.name == c.column; });
        // Must hold before the iterator is dereferenced; a misspelt column in the cases ends the
        // test here.
        ASSERT_NE(column, table.columns.end()) << c.column;
        EXPECT_EQ(CheckedTextWidth(table, *column), c.width) << c.column;
        for (std::size_t d = 0; d < std::size(AllDialects); ++d) {
            const auto files = WriteDefinitionFiles({table}, none, AllDialects[d]);
            const std::string& tables = files.at("vql_tables" + DialectExtension(AllDialects[d]));
            // The line break and the four spaces tie the match to the start of a column's line, so
            // "k int" cannot be found inside another declaration.
            const std::size_t at = tables.find("\n    " + c.declared[d]);
            // The 5 is the line break plus the four spaces, so this is the position just after the
            // declaration: for "k int" it is at + 10.
            const std::size_t end = at + 5 + c.declared[d].size();
            // The next character must be a comma or a line break, or else the column is declared
            // with something more than expected. If nothing was found, the first test fails and
            // the position worked out from it is not used.
            EXPECT_TRUE(at != std::string::npos && end < tables.size() && (tables[end] == ',' || tables[end] == '\n'))
                << c.column << " in " << DialectExtension(AllDialects[d]) << ":\n"
                << tables;
        }
    }
}
