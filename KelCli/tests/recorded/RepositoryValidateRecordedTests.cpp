// The data-dictionary reads of a repository validation on a recorded data
// source in each RDBMS form: the exact statements (names written inside
// their literals with quotes doubled), how the scripted rows become columns,
// indexes and verdicts, and the checks that depend on the repository's
// version or on what the dictionary answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/tests/recorded/RepositoryRecordedSource.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;
using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::NotCancelled;

namespace {

using ValidateTexts = std::vector<std::wstring>;

// Answers the version read with one row of mt_version. The version is passed as text, as the fake
// source takes every scripted value that way. The rule has to be in place before
// ReadRepositoryVersion runs.
void ScriptVersion(RecordedSql& sql, const std::wstring& version)
{
    sql.When(L"vq_meta_tables")
        .Column(L"mt_name", "varchar")
        .Column(L"mt_schema", "varchar")
        .Column(L"mt_table", "varchar")
        .Column(L"mt_version", "integer")
        .Row({L"vq_meta", L"dbo", L"vq_meta", version});
}

// Rows of NULLs in as many columns as the row type binds.
void AnswerNullRows(RecordedSql& rule, std::size_t columns, std::size_t rows)
{
    // The columns are named c0, c1 and so on because only their number has to fit the row type.
    for (std::size_t i = 0; i < columns; ++i)
        rule.Column(L"c" + std::to_wstring(i), "varchar");
    // A vector built from a size alone holds that many empty optionals, so each value of the row
    // is NULL rather than an empty string.
    for (std::size_t i = 0; i < rows; ++i)
        rule.Row(std::vector<std::optional<std::wstring>>(columns));
}

}  // namespace

// Each form gets its own source that answers only the expected statement. One read then proves
// both the text sent and the way rows turn into RepositoryColumn values, and a second source at
// the end covers a NULL number.
TEST(RepositoryValidateRecorded, ColumnReadOfEachRdbms)
{
    // The first scripted row is kept next to the column it must become, so a case shows the
    // conversion from dictionary text to result in one place.
    struct Case {
        const char* name;
        RecordedRdbms rdbms;
        std::wstring database;
        std::wstring query;
        std::vector<std::optional<std::wstring>> row;
        RepositoryColumn column;
    };
    // The rows are untidy on purpose. " varchar " must come out trimmed and in upper case as
    // VARCHAR, while the column name keeps its letter case. A length of -1 must survive as a
    // negative number, and Teradata's code cv must be translated to VARCHAR.
    const Case cases[] = {
        {"SQL Server",
         RecordedRdbms::SqlServer,
         L"",
         L"SELECT a.name, c.name, ISNULL(a.prec, 0), ISNULL(a.prec, 0), ISNULL(a.scale, 0)\n"
         L"FROM sysobjects b, syscolumns a, systypes c\nWHERE b.id = OBJECT_ID(N'dbo.vq_it''s') AND b.id = a.id\n"
         L"AND a.xusertype = c.xusertype\nORDER BY colid;",
         {L"c1", L" varchar ", L"-1", L"-1", L"0"},
         {L"c1", L"VARCHAR", -1, -1, 0, false, 0}},
        {"Oracle",
         RecordedRdbms::Oracle,
         L"",
         L"SELECT column_name, data_type, DECODE(character_set_name, null, data_length, char_length), "
         L"NVL(data_precision, 0), NVL(data_scale, 0)\nFROM all_tab_columns\nWHERE table_name = 'vq_it''s'\n"
         L"AND owner = UPPER('kel_user')\nORDER BY column_id",
         {L"C1", L"varchar2 ", L"64", L"0", L"0"},
         {L"C1", L"VARCHAR2", 64, 0, 0, false, 0}},
        {"Teradata",
         RecordedRdbms::Teradata,
         L"DW",
         L"Select ColumnName, ColumnType, COALESCE(ColumnLength, 0), COALESCE(DecimalTotalDigits, 0), "
         L"COALESCE(DecimalFractionalDigits, 0)\nFROM DBC.ColumnsV\nWHERE TableName = 'vq_it''s'\n"
         L"AND DatabaseName = 'DW'\nORDER BY ColumnId;",
         {L"c1", L"cv", L"128", L"0", L"0"},
         {L"c1", L"VARCHAR", 128, 0, 0, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        // Equals demands the whole statement, line breaks included, so a small change in the SQL
        // text of the read shows up here.
        sql.When(c.query, RecordedSql::Match::Equals)
            .Column(L"name", "varchar")
            .Column(L"type", "varchar")
            .Column(L"length", "integer")
            .Column(L"precision", "integer")
            .Column(L"scale", "integer")
            .Row(c.row)
            .Row({L"c2", L"I", L"4", L"10", L"0"});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        // Clearing comes after the operations object is built, so whatever the login sent is
        // dropped and the log holds only the statements of the read under test.
        sql.ClearLog();
        // The table name carries a single quote, which must appear doubled inside the literal:
        // vq_it's is sent as 'vq_it''s'.
        const auto columns = operations.SelectTableColumnsFromDataDictionary(L"vq_it's");
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0], c.column);
        EXPECT_EQ(columns[1].Type, c.rdbms == RecordedRdbms::Teradata ? L"INTEGER" : L"I");
        EXPECT_EQ(sql.Statements(), ValidateTexts{c.query});
    }

    // A NULL number of the dictionary is a failure, not a zero.
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    // The statements replace NULL numbers with 0 on the server, by ISNULL, NVL or COALESCE. The
    // script goes past that with a NULL length, to show that the client does not quietly make a
    // zero of it as well.
    sql.When(L"syscolumns")
        .Column(L"name", "varchar")
        .Column(L"type", "varchar")
        .Column(L"length", "integer")
        .Column(L"precision", "integer")
        .Column(L"scale", "integer")
        .Row({L"c1", L"int", std::nullopt, L"10", L"0"});
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    EXPECT_EQ(ErrorOf([&] { operations.SelectTableColumnsFromDataDictionary(L"vq_t"); }), "Can't access null object");
}

// Checks how one row per index column is folded into one RepositoryIndex per index, and which of
// the two uniqueness columns of the read sets which member.
TEST(RepositoryValidateRecorded, IndexReadOfEachRdbms)
{
    // The text in uniqueness and the number in uniqueBit feed separate members of the result, and
    // unique is the verdict expected from the text alone.
    struct Case {
        const char* name;
        RecordedRdbms rdbms;
        std::wstring database;
        std::wstring query;
        std::wstring uniqueness;
        std::wstring uniqueBit;
        bool unique;
    };
    // In the LIKE patterns the underscore is escaped because it would otherwise match any
    // character: VQ\_% takes VQ_A but not VQXA. The doubled backslash in the C++ literal is a
    // single one in the SQL. Of the texts "", UNIQUE and y, only y makes the index unique; the SQL
    // Server bit of 1 arrives as a number and leaves the verdict false.
    const Case cases[] = {
        {"SQL Server", RecordedRdbms::SqlServer, L"",
         L"SELECT a.name index_name, d.name table_name, c.name colname, '', '', b.keyno colorder, "
         L"convert(bit,(a.status& 2)/2)\n"
         L"FROM sysobjects d, sysindexes a, sysindexkeys b, syscolumns c\nWHERE d.id = a.id\nAND a.id = b.id\n"
         L"AND a.indid = b.indid\nAND b.id = c.id\nAND b.colid = c.colid\n"
         L"AND (UPPER(d.name) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(d.name) LIKE 'VX\\_%' ESCAPE '\\')\n"
         L"ORDER BY b.keyno;",
         L"", L"1", false},
        {"Oracle", RecordedRdbms::Oracle, L"",
         L"SELECT UPPER(a.index_name), UPPER(a.table_name), UPPER(a.column_name), UPPER(b.index_type), "
         L"UPPER(b.uniqueness), a.column_position, 0\nFROM all_ind_columns a, all_indexes b\n"
         L"WHERE UPPER(a.index_owner) = UPPER('kel_user')\nAND a.index_owner = b.owner\n"
         L"AND a.index_name = b.index_name\n"
         L"AND (UPPER(a.table_name) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(a.table_name) LIKE 'VX\\_%' ESCAPE '\\')\n"
         L"ORDER BY a.column_position",
         L"UNIQUE", L"0", false},
        {"Teradata", RecordedRdbms::Teradata, L"DW",
         L"SELECT TableName, TableName, ColumnName, IndexType, UniqueFlag, ColumnPosition, 0\nFROM DBC.IndicesV\n"
         L"WHERE DatabaseName = 'DW'\nAND IndexNumber = 1\n"
         L"AND (TableName LIKE 'vq\\_%' ESCAPE '\\' OR TableName LIKE 'vx\\_%' ESCAPE '\\')\n"
         L"ORDER BY ColumnPosition;",
         L"y", L"0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        // Rows arrive by column position, the indexes interleaved; the
        // second index's name comes in another letter case.
        sql.When(c.query, RecordedSql::Match::Equals)
            .Column(L"index_name", "varchar")
            .Column(L"table_name", "varchar")
            .Column(L"column_name", "varchar")
            .Column(L"index_type", "varchar")
            .Column(L"uniqueness", "varchar")
            .Column(L"position", "integer")
            .Column(L"unique_bit", "integer")
            .Row({L"vq_a_idx", L"vq_a", L"a1", L"P", c.uniqueness, L"1", c.uniqueBit})
            .Row({L"vq_b_idx", L"vq_b", L"b1", L"N", L"", L"1", L"0"})
            .Row({L"VQ_A_IDX", L"vq_a", L"a2", L"other", L"N", L"2", L"0"});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        const auto indexes = operations.LoadMetaIndexesFromRdbms();
        EXPECT_EQ(sql.Statements(), ValidateTexts{c.query});
        // Three rows make two indexes, since VQ_A_IDX is joined to vq_a_idx without regard to
        // letter case even though a row of another index stands between them.
        ASSERT_EQ(indexes.size(), 2u);
        // The first row of an index fixes its name, type and uniqueness. The later row, with type
        // other, flag N and bit 0, adds only its column a2. Columns keep the order of the rows,
        // which is why the statement sorts by position.
        EXPECT_EQ(indexes[0],
                  (RepositoryIndex{L"vq_a_idx", L"P", L"vq_a", c.uniqueBit == L"1" ? 1 : 0, c.unique, {L"a1", L"a2"}}));
        EXPECT_EQ(indexes[1].Columns, ValidateTexts{L"b1"});
        EXPECT_FALSE(indexes[1].Unique);
    }
}

// Three Oracle reads share the pattern of one exact statement and a scripted answer: the existence
// of a sequence, the stored source of a procedure and its status.
TEST(RepositoryValidateRecorded, OracleSequenceAndProcedureReads)
{
    // Both sides of each comparison go through UPPER, so the sequence is found in whatever letter
    // case the repository holds its name, and the quote in vq_o'seq is doubled.
    const std::wstring sequenceSql =
        L"SELECT increment_by\nFROM all_sequences\nWHERE UPPER(sequence_name) = UPPER('vq_o''seq')\n"
        L"AND UPPER(sequence_owner) = UPPER('kel_user')";
    // The outcome is text so that one member can hold either a verdict, "true" or "false", or the
    // message of the expected error.
    struct SequenceCase {
        const char* what;
        std::vector<std::optional<std::wstring>> increments;
        bool noData;
        std::string outcome;
    };
    // A sequence counts as existing when a row with a usable increment comes back: 1 gives true,
    // while 0 or no row gives false. A NULL increment is an error and not a "no".
    const SequenceCase sequences[] = {
        {"an increment", {L"1"}, false, "true"},
        {"an increment of 0", {L"0"}, false, "false"},
        {"no row", {}, false, "false"},
        {"no data", {}, true, "false"},
        {"a NULL increment", {std::nullopt}, false, "Can't access null object"},
    };
    for (const SequenceCase& c : sequences) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::Oracle);
        auto& rule = sql.When(sequenceSql, RecordedSql::Match::Equals);
        if (c.noData) {
            // This differs from the case of no row: there the result has its column but is empty,
            // here the statement yields no data at all. Both must read as a missing sequence.
            rule.NoData();
        } else {
            rule.Column(L"increment_by", "integer");
            for (const auto& increment : c.increments)
                rule.Row({increment});
        }
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        std::string outcome;
        // If the call throws, outcome stays empty and the message is compared instead; ErrorOf
        // returns "no error" when nothing was thrown.
        const std::string error = ErrorOf([&] {
            outcome = operations.OracleSequenceExists({L"vq_o'seq", 1, 1, false}) ? "true" : "false";
        });
        EXPECT_EQ(error == "no error" ? outcome : error, c.outcome);
        EXPECT_EQ(sql.Statements(), ValidateTexts{sequenceSql});
    }

    // The source is stored one line to a row, so ORDER BY line is what puts the text back together
    // in the right order.
    const std::wstring sourceSql =
        L"SELECT text\nFROM all_source\nWHERE UPPER(name) = UPPER('p''1')\nAND UPPER(owner) = UPPER('kel_user')\n"
        L"ORDER BY line";
    const std::wstring statusSql =
        L"SELECT status\nFROM all_objects\nWHERE UPPER(object_name) = UPPER('p''1')\n"
        L"AND UPPER(owner) = UPPER('kel_user')\nAND object_type IN ('PROCEDURE', 'FUNCTION')";
    // The code held here differs in case and layout from the scripted rows, so the result can be
    // seen to come from the dictionary and not from this object.
    const RepositoryProcedure procedure{L"p'1", L"PROCEDURE", L"PROCEDURE p AS BEGIN NULL; END;\n/\n"};
    for (const bool stored : {true, false}) {
        RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::Oracle);
        auto& rule = sql.When(sourceSql, RecordedSql::Match::Equals).Column(L"text", "varchar");
        // The three rows are joined with a line break after each, and the NULL one counts as an
        // empty line: "PROCEDURE p AS", then "", then "begin null; end;" gives "PROCEDURE p
        // AS\n\nbegin null; end;\n". Without rows the result is nullopt, which keeps a missing
        // procedure apart from one with empty text.
        if (stored)
            rule.Row({L"PROCEDURE p AS"}).Row({std::nullopt}).Row({L"begin null; end;"});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        EXPECT_EQ(operations.LoadProcedureCodeFromOracle(procedure),
                  stored ? std::optional<std::wstring>(L"PROCEDURE p AS\n\nbegin null; end;\n") : std::nullopt);
        EXPECT_EQ(sql.Statements(), ValidateTexts{sourceSql});
    }

    struct StatusCase {
        const char* what;
        std::vector<std::optional<std::wstring>> statuses;
        std::string outcome;
    };
    // The status is compared without regard to letter case, so valid passes. No row and a NULL
    // status both mean not valid, unlike the NULL increment above, which fails. Two rows are an
    // error even when both say VALID, because the name must lead to a single object.
    const StatusCase statuses[] = {
        {"valid", {L"valid"}, "true"},
        {"invalid", {L"INVALID"}, "false"},
        {"no object", {}, "false"},
        {"no status", {std::nullopt}, "false"},
        {"two objects",
         {L"VALID", L"VALID"},
         "The metadata contains more rows than we expected to find. Try validating the metadata.\n(RowSet had more "
         "than one row)"},
    };
    for (const StatusCase& c : statuses) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::Oracle);
        auto& rule = sql.When(statusSql, RecordedSql::Match::Equals).Column(L"status", "varchar");
        for (const auto& status : c.statuses)
            rule.Row({status});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        std::string outcome;
        const std::string error =
            ErrorOf([&] { outcome = operations.IsOracleProcedureValid(procedure) ? "true" : "false"; });
        EXPECT_EQ(error == "no error" ? outcome : error, c.outcome);
        // The statement is sent once in every case, the failing one included, so an error leads to
        // no second attempt.
        EXPECT_EQ(sql.Statements(), ValidateTexts{statusSql});
    }
}

// The check looks at whether the key of the joins table is an identity column and, if not, whether
// the table can be dropped without losing rows.
TEST(RepositoryValidateRecorded, SqlServerTableJoinsKey)
{
    // COLUMNPROPERTY with IsIdentity yields 1 for an identity column and 0 for a plain one. No row
    // means that the table or the column was not found.
    const std::wstring query =
        L"SELECT COLUMNPROPERTY (a.id, b.name, 'IsIdentity')\nFROM sysobjects a, syscolumns b\n"
        L"WHERE a.id = OBJECT_ID(N'dbo.VQ_TABLE_JOINS')\nAND UPPER(b.name) = 'TJ_JOIN_KEY'\nAND a.id = b.id;";
    struct Case {
        const char* what;
        std::vector<std::optional<std::wstring>> identity;
        bool joinsEmpty;
        bool flag;
        std::size_t warnings;
    };
    // Only the answer 0 calls for action. On an empty table the drop flag is set without a
    // warning; on a table with rows the flag stays off and three warnings are given, since a drop
    // would lose the rows.
    const Case cases[] = {
        {"an identity column", {L"1"}, true, false, 0},
        {"no such column", {}, true, false, 0},
        {"a plain key on an empty table", {L"0"}, true, true, 0},
        {"a plain key on a table with rows", {L"0"}, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
        auto& rule = sql.When(query, RecordedSql::Match::Equals).Column(L"identity", "integer");
        for (const auto& value : c.identity)
            rule.Row({value});
        // The count is scripted for every case, 0 for an empty table and 7 for one with rows. The
        // log is not compared in this test, so it does not settle when the count is asked for.
        sql.When(L"SELECT COUNT(1)\nFROM dbo.vq_table_joins;", RecordedSql::Match::Equals)
            .Column(L"count", "integer")
            .Row({c.joinsEmpty ? L"0" : L"7"});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        ValidateState state;
        // The flag starts as the opposite of the expected value, so the check has to write it in
        // both directions; a state left untouched would fail.
        state.DropTableJoins = !c.flag;
        operations.SqlServerTableJoinsTest(state);
        EXPECT_EQ(state.DropTableJoins, c.flag);
        EXPECT_EQ(state.WarningMessages.size(), c.warnings);
        if (c.warnings != 0) {
            // The message naming the column is the middle one of the three, and the condition
            // around it keeps the index from reaching into an empty list.
            EXPECT_EQ(state.WarningMessages[1], L"The tj_join_key column needs to be changed to an identity datatype.");
        }
    }
}

// Runs the version-dependent checks on either side of their limits and counts warnings and
// statements, which shows whether a check was skipped before it asked the repository anything.
TEST(RepositoryValidateRecorded, ChecksThatDependOnTheVersion)
{
    struct Case {
        RecordedRdbms rdbms;
        std::wstring version;
        bool oldTestsRun;
        bool reset;
    };
    // The pairs sit on the limits. The cube and Block checks run at 6008 and no longer at 6009;
    // the reset applies at 8002 and no longer at 8003. Oracle at 100 is below both limits, yet
    // gets no reset.
    const Case cases[] = {
        {RecordedRdbms::SqlServer, L"6008", true, true},  {RecordedRdbms::SqlServer, L"6009", false, true},
        {RecordedRdbms::SqlServer, L"8002", false, true}, {RecordedRdbms::SqlServer, L"8003", false, false},
        {RecordedRdbms::Oracle, L"100", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.version));
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        ScriptVersion(sql, c.version);
        // Two old cubes and a Block procedure are there.
        AnswerNullRows(sql.When(L"oo_type_key IN"), Orvalin::Dao::ObjObjectTableRow::ColumnCount, 2);
        AnswerNullRows(sql.When(L"ph_type"), Orvalin::Dao::ProHeaderTableRow::ColumnCount, 1);
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        // The checks go by the version that this call reads, so it must come before them. The log
        // is cleared afterwards to leave the version read out of the counts.
        operations.ReadRepositoryVersion();
        sql.ClearLog();
        ValidateState state;
        operations.CubeDeprecationTest(state);
        operations.BlockProcedureTypeTest(state);
        EXPECT_EQ(state.WarningMessages.size(), c.oldTestsRun ? 4u : 0u);
        EXPECT_EQ(sql.Statements().size(), c.oldTestsRun ? 2u : 0u);
        operations.ResetProcedureTargetsTest(state);
        EXPECT_EQ(state.ResetProcedureTargets, c.reset);
        // The same state goes through all three checks, so warnings add up: SQL Server 6008 ends
        // with 4 + 2 = 6, 6009 with 2, 8003 with none and Oracle 100 with 4.
        EXPECT_EQ(state.WarningMessages.size(), (c.oldTestsRun ? 4u : 0u) + (c.reset ? 2u : 0u));
        // The reset test reads nothing from the repository.
        EXPECT_EQ(sql.Statements().size(), c.oldTestsRun ? 2u : 0u);
    }

    // No repository (nor the mark of an unfinished one): nothing else is asked.
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    // A rule with a column but no row answers the lookup of vq_meta as not found.
    sql.When(L"OBJECT_ID(N'dbo.vq_meta')").Column(L"name", "varchar");
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    sql.ClearLog();
    EXPECT_EQ(ErrorOf([&] { operations.Validate({}, false, L""); }),
              "No metadata repository exists at the DSN " + Orvalin::Utf16ToUtf8(sql.Dsn()) + " [DW] (64bit)");
    // Validation ends after these two lookups, before any of its checks sends a statement.
    EXPECT_EQ(sql.Statements().size(), 2u);
}
