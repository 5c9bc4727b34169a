// The repository schema description files and the stand SQL made from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/stand/RepositorySchema.h"

using namespace Orvalin::Stand;

namespace {

// Checks the way from a JSON description of a table to the SQL that builds it for the stand.
// ParseSchemaTable turns one description into a SchemaTable or throws an error that starts with
// the name it was given, SchemaSql writes the statements for a list of tables in a list of
// schemas, and ReadSchemaFolder does the parsing for a folder of files. The expected SQL is
// compared as exact text, so a change in spacing or statement order shows up here. This
// description uses six column types and leaves "nullable" out wherever the default is meant.
const char* kAuditLog = R"({
  "table": "vq_demo_log",
  "columns": [
    {"name": "dl_key", "type": "integer"},
    {"name": "dl_name", "type": "varchar", "width": 64, "nullable": false},
    {"name": "dl_flag", "type": "char", "width": 1},
    {"name": "dl_when", "type": "timestamp"},
    {"name": "dl_amount", "type": "decimal", "precision": 18, "scale": 2},
    {"name": "dl_note", "type": "text"}
  ],
  "primaryKey": ["dl_key"],
  "identity": "dl_key"
})";

// The stand SQL of the demo table in one schema: in SQL Server's an identity
// that takes no value but under IDENTITY_INSERT, elsewhere a key drawn when
// it is left NULL.
std::string DemoLogSql(const std::string& schema)
{
    // The schema name alone picks the form. For dbo the identity clause creates the sequence
    // itself, so no CREATE SEQUENCE is expected; elsewhere the sequence stands on its own and a
    // trigger draws from it. PostgreSQL runs a BEFORE INSERT trigger ahead of the NOT NULL check,
    // so a dl_key left NULL is filled in time.
    const bool sqlServer = schema == "dbo";
    return "CREATE SCHEMA IF NOT EXISTS " + schema + ";\n" +
           (sqlServer ? "" : "CREATE SEQUENCE " + schema + ".vq_demo_log_seq;\n") + "CREATE TABLE " + schema +
           ".vq_demo_log (\n" +
           (sqlServer ? "  dl_key integer GENERATED ALWAYS AS IDENTITY (SEQUENCE NAME dbo.vq_demo_log_seq),\n"
                      : "  dl_key integer NOT NULL,\n") +
           "  dl_name varchar(64) NOT NULL,\n"
           "  dl_flag char(1),\n"
           "  dl_when timestamp(3),\n"
           "  dl_amount numeric(18, 2),\n"
           "  dl_note text,\n"
           "  PRIMARY KEY (dl_key)\n"
           ");\n" +
           (sqlServer ? ""
                      : "CREATE TRIGGER vq_demo_log_identity BEFORE INSERT ON " + schema +
                            ".vq_demo_log FOR EACH ROW WHEN (NEW.dl_key IS NULL) EXECUTE FUNCTION "
                            "public.kel_stand_fill_identity('dl_key', '" +
                            schema + ".vq_demo_log_seq');\n");
}

TEST(RepositorySchema, DescriptionBecomesTablesInEverySchema)
{
    // The description says nothing about NULL for dl_key or dl_flag. The first is refused NULL
    // because it is in the primary key, the second allows it by default.
    const SchemaTable table = ParseSchemaTable(kAuditLog, "demo");
    ASSERT_EQ(table.columns.size(), 6u);
    EXPECT_FALSE(table.columns[0].nullable);  // key columns are never null
    EXPECT_TRUE(table.columns[2].nullable);
    const std::string sql = SchemaSql({table}, {"dbo", "kelrepo"});
    // One schema is written out completely before the next begins, in the order of the list.
    EXPECT_EQ(sql, DemoLogSql("dbo") + DemoLogSql("kelrepo"));
}

// A sequence named in the description fills the identity column in place of
// <table>_seq, so that a statement drawing from it by that name meets the same
// numbers.
TEST(RepositorySchema, NamedSequenceFillsTheIdentity)
{
    // Without a primary key the column k stays free of NOT NULL. The trigger keeps its name from
    // the table, vq_demo_seq_table_identity, though the sequence has a name of its own.
    const SchemaTable table = ParseSchemaTable(
        R"({"table": "vq_demo_seq_table", "columns": [{"name": "k", "type": "integer"}], "identity": "k",
            "sequence": "vq_demo_seq"})",
        "demo");
    EXPECT_EQ(SchemaSql({table}, {"kelrepo", "dbo"}),
              "CREATE SCHEMA IF NOT EXISTS kelrepo;\n"
              "CREATE SEQUENCE kelrepo.vq_demo_seq;\n"
              "CREATE TABLE kelrepo.vq_demo_seq_table (\n  k integer\n);\n"
              "CREATE TRIGGER vq_demo_seq_table_identity BEFORE INSERT ON kelrepo.vq_demo_seq_table FOR EACH ROW "
              "WHEN (NEW.k IS NULL) EXECUTE FUNCTION public.kel_stand_fill_identity('k', 'kelrepo.vq_demo_seq');\n"
              "CREATE SCHEMA IF NOT EXISTS dbo;\n"
              "CREATE TABLE dbo.vq_demo_seq_table (\n  k integer GENERATED ALWAYS AS IDENTITY (SEQUENCE NAME "
              "dbo.vq_demo_seq)\n);\n");
}

// The described secondary indexes are made beside each table's copy.
TEST(RepositorySchema, SecondaryIndexesInEverySchema)
{
    const SchemaTable table = ParseSchemaTable(
        R"({"table": "vq_demo_col", "columns": [{"name": "k", "type": "integer"}, {"name": "o", "type": "integer"}],
            "primaryKey": ["k"], "indexes": [{"name": "vq_demo_col_idx1", "columns": ["o", "k"], "unique": true}]})",
        "demo");
    // The index columns must keep the description's order, o before k, although the table has them
    // the other way round. The same index name can serve both schemas, since PostgreSQL keeps an
    // index in the schema of its table.
    const std::string sql = SchemaSql({table}, {"dbo", "kelrepo"});
    EXPECT_NE(sql.find("CREATE UNIQUE INDEX vq_demo_col_idx1 ON dbo.vq_demo_col (o, k);\n"), std::string::npos) << sql;
    EXPECT_NE(sql.find("CREATE UNIQUE INDEX vq_demo_col_idx1 ON kelrepo.vq_demo_col (o, k);\n"), std::string::npos)
        << sql;
}

// A description with a fault in it, and a piece of the message that must name this fault.
struct BadCase {
    const char* json;
    const char* fault;
};

// GoogleTest finds this by the type of its argument and uses it to show the parameter. It must
// stay in the namespace of BadCase, or failures would print the raw bytes of the two pointers.
void PrintTo(const BadCase& c, std::ostream* out)
{
    *out << c.fault;
}

// Empty because the fixture does no more than carry the parameter to the test.
class RepositorySchemaRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(RepositorySchemaRefuses, NamesTheFault)
{
    // FAIL() returns without throwing, so an accepted description is not mistaken for a refusal.
    // An exception of a type outside std::runtime_error fails the test as well.
    try {
        ParseSchemaTable(GetParam().json, "t.json");
        FAIL() << "accepted " << GetParam().json;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().fault), std::string::npos) << e.what();
        // Searching backwards from position 0 can match at the very start alone, so the message
        // has to begin with the file name.
        EXPECT_EQ(std::string(e.what()).rfind("t.json", 0), 0u) << e.what();
    }
}

// Names go into the SQL without quotes, which is why "t; DROP" and "s; DROP" must be refused.
// Limits are tried just past their edge: a width of 0, and a scale of 6 with a precision of 5.
INSTANTIATE_TEST_SUITE_P(
    Table, RepositorySchemaRefuses,
    ::testing::Values(
        BadCase{"{", "not valid JSON"}, BadCase{"[]", "must be a JSON object"},
        BadCase{R"({"columns": [{"name": "a", "type": "integer"}]})", "\"table\" must be a text"},
        BadCase{R"({"table": "t; DROP", "columns": [{"name": "a", "type": "integer"}]})", "not a plain SQL name"},
        BadCase{R"({"table": "t", "columns": []})", "non-empty array"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "varchar"}]})", "needs a positive \"width\""},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "char", "width": 0}]})", "positive \"width\""},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "decimal"}]})", "precision"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "decimal", "precision": 5, "scale": 6}]})",
                "precision"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "datetime"}]})", "unknown type \"datetime\""},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "integer"}, {"name": "a", "type": "integer"}]})",
                "described twice"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "integer", "nullable": "no"}]})",
                "\"nullable\" must be true or false"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "integer"}], "primaryKey": ["b"]})",
                "\"primaryKey\" names a column"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "varchar", "width": 5}], "identity": "a"})",
                "must be an integer column"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "integer"}], "identity": "b"})",
                "\"identity\" names a column"},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "integer"}], "sequence": "s"})",
                "\"sequence\" needs an \"identity\""},
        BadCase{R"({"table": "t", "columns": [{"name": "a", "type": "integer"}], "identity": "a",
                    "sequence": "s; DROP"})",
                "not a plain SQL name"}));

TEST(RepositorySchema, FolderFileMustBeNamedAfterItsTable)
{
    const auto folder = std::filesystem::path(KEL_BINARY_DIR) / "stand-schema-test";
    // Clears what a run that broke off may have left, which would change the count of tables
    // below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // folder is read.
    std::ofstream(folder / "vq_other.json") << kAuditLog;
    EXPECT_THROW(ReadSchemaFolder(folder), std::runtime_error);
    // The content stays the same and the new name agrees with its "table", which is enough to make
    // the folder valid.
    std::filesystem::rename(folder / "vq_other.json", folder / "vq_demo_log.json");
    std::ofstream(folder / "notes.txt") << "not a table";
    // The text file is passed over, not refused, so one table remains.
    EXPECT_EQ(ReadSchemaFolder(folder).size(), 1u);
    std::filesystem::remove_all(folder);
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(ReadSchemaFolder(folder).empty());
}

// Every description the repository code keeps must be one the stand can build.
TEST(RepositorySchema, ProjectTableDescriptionsAreValid)
{
    const auto folder = std::filesystem::path(KEL_SOURCE_DIR) / "DaoLib" / "Schema" / "tables";
    EXPECT_NO_THROW(ReadSchemaFolder(folder));
}

}  // namespace
