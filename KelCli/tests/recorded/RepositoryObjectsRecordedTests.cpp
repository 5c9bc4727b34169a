// The steps that make repository objects from the definition files, against a
// recorded data source of each RDBMS: the exact statements each runs (space
// tokens replaced), what a failing statement leaves in the log, and the
// summary lines of their loops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "RdbmsLib/IConnection.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;

namespace {

using Orvalin::Testing::NotCancelled;

// The database is given for Teradata and left empty for the others. A meta space, when given, is
// what the space tokens turn into, as with FG1 on SQL Server, and on Teradata it takes the place
// of the database.
LoginArguments ObjectsLoginTo(const RecordedSql& sql, const std::wstring& database, const std::wstring& metaSpace = L"")
{
    LoginArguments login;
    login.Dsn = sql.Dsn();
    login.UserName = L"kel_user";
    login.Password = L"secret";
    login.Database = database;
    login.MetaSpace = metaSpace;
    login.Architecture = 1;
    return login;
}

// A recorded data source that answers what the operations ask on connecting.
RecordedSql Recorded(RecordedRdbms rdbms)
{
    // The answers for all RDBMS are registered at once; those that a source is not asked for go
    // unused. USERS is what _INDEXSPACE_ becomes on Oracle when the login names no meta space,
    // which is why the expected indexes say TABLESPACE USERS.
    RecordedSql sql(rdbms);
    sql.AnswerEngineEdition(L"3", L"Some Edition");
    sql.When(L"user_users").Column(L"default_tablespace", "varchar").Row({L"USERS"});
    return sql;
}

// The log lines of the loops at the info level and above, with the elapsed
// time, which differs from run to run, left out.
std::vector<std::string> LoopLines(const LogCapture& log)
{
    // Removing the phrase together with its trailing blank leaves "Ended table create loop.
    // Created ..." as one even sentence, so the tests can compare whole lines. Being static, the
    // expression is compiled once.
    static const boost::regex elapsed("Elapsed time is [0-9]+\\.[0-9]+ seconds\\. ");
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        // Just these three beginnings pass. A warning with another beginning, such as the one
        // about a failed copy of rows, has to be looked for in the log's own lines.
        if (line.rfind("Starting ", 0) == 0 || line.rfind("Ended ", 0) == 0 || line.rfind("Suffered ", 0) == 0)
            lines.push_back(boost::regex_replace(line, elapsed, ""));
    }
    return lines;
}

// The items of a shipped definition file that a step runs, as the database
// receives them.
std::vector<std::wstring> ShippedItems(MetadataRepositoryOperations& operations, const std::wstring& baseName,
                                       const std::vector<std::int32_t>& kinds)
{
    // The file is opened through the operations, so it is the one the step itself would read for
    // this RDBMS. The iterator keeps a pointer to the stream, which therefore has to live as long
    // as the loop.
    std::ifstream file = operations.OpenVqtFile(baseName);
    std::vector<std::wstring> texts;
    for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item) {
        // Items keep the order of the file, and the tokens are replaced by the same object that
        // the step uses. The result can thus be compared directly with what was sent.
        if (std::find(kinds.begin(), kinds.end(), item->kind) != kinds.end())
            texts.push_back(operations.TokenReplacer().Replace(Orvalin::Utf8ToUtf16(item->text)));
    }
    return texts;
}

}  // namespace

// The loop is run on a small definition file held in memory, to pin what it does with its filter,
// with a statement that fails halfway, and with the counts in its last line.
TEST(RepositoryObjectsRecorded, ItemLoopRunsWhatTheFilterTakesAndCountsPerKind)
{
    SetLogLevel(DefaultLogLevel);
    RecordedSql sql = Recorded(RecordedRdbms::SqlServer);
    // One of the six statements is refused. The three that follow it in the file must still be
    // sent.
    sql.When(L"vq_bad").Error("42S01", L"There is already an object named vq_bad", 2714);
    MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L"", L"FG1"), NotCancelled, nullptr);
    sql.ClearLog();
    LogCapture log;
    // Each item is a marker line with its kind and name, followed by the statement up to the next
    // marker; the comment line at the top belongs to no item. The space token appears in capitals
    // and in small letters, and both have to be replaced.
    std::istringstream file(
        "# a comment\n"
        "_SQL_ first\nINSERT INTO vq_a VALUES (1)\n"
        "_TABLE_ vq_a\nCREATE TABLE vq_a (a int) _FILEGROUP_\n"
        "_VIEW_ v\nCREATE VIEW v AS SELECT 1\n"
        "_TABLE_ vq_bad\nCREATE TABLE vq_bad (b int)\n"
        "_TABLE_ vq_c\nCREATE TABLE vq_c (c int) _filegroup_\n"
        "_SQL_ second\nUPDATE vq_a SET a = 2\n"
        "_TABLE_ vq_d\nCREATE TABLE vq_d (d int)\n");
    // The filter is asked about each item and turns down the view, so six of the seven items run.
    operations.RunVqtFileItems("table create", file, [](VqtFile::Item& item) { return item.kind != VqtFile::View; });
    // The statements come in the order of the file, without their marker lines and with the line
    // end kept. The refused one is listed too, since it was sent.
    EXPECT_EQ(sql.Statements(), (std::vector<std::wstring>{
                                    L"INSERT INTO vq_a VALUES (1)\n",
                                    L"CREATE TABLE vq_a (a int) ON FG1\n",
                                    L"CREATE TABLE vq_bad (b int)\n",
                                    L"CREATE TABLE vq_c (c int) ON FG1\n",
                                    L"UPDATE vq_a SET a = 2\n",
                                    L"CREATE TABLE vq_d (d int)\n",
                                }));
    const auto lines = LoopLines(log);
    // Four tables and two Sql items ran and one table was refused, which gives 3 + 2 created and 1
    // failure. The refused item adds to the failures and not to its kind's count.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Starting table create loop");
    EXPECT_EQ(lines[1].rfind("Suffered an error executing an SQL statement: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("There is already an object named vq_bad"), std::string::npos) << lines[1];
    // Kind order, whatever the order of the file.
    EXPECT_EQ(
        lines[2],
        "Ended table create loop. Created 3 Table objects. Created 2 Sql objects. 1 statements returned failure.");

    // A stream is read from its start again; a filter that takes nothing runs nothing.
    sql.ClearLog();
    LogCapture again;
    operations.RunVqtFileItems("nothing", file, [](VqtFile::Item&) { return false; });
    EXPECT_TRUE(sql.Statements().empty());
    // A kind with nothing created is left out of the summary, whereas the count of failures is
    // written even when it is zero.
    EXPECT_EQ(LoopLines(again), (std::vector<std::string>{"Starting nothing loop",
                                                          "Ended nothing loop. 0 statements returned failure."}));
}

// Unlike the item loop, this one takes finished texts from the caller, and its second argument
// names the loop in both log lines.
TEST(RepositoryObjectsRecorded, ExecuteStatementsRunsEveryTextWhateverFails)
{
    SetLogLevel(DefaultLogLevel);
    RecordedSql sql = Recorded(RecordedRdbms::Oracle);
    sql.When(L"ALTER TABLE vq_b").Error("42000", L"ORA-00942: table or view does not exist", 942);
    MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L""), NotCancelled, nullptr);
    sql.ClearLog();
    LogCapture log;
    // The refused statement stands in the middle, so the third shows that the loop went on. It
    // also carries a space token, which shows that texts handed over directly get the same
    // replacement as items from a file.
    operations.ExecuteStatements({L"ALTER TABLE vq_a ADD x INTEGER", L"ALTER TABLE vq_b ADD y INTEGER",
                                  L"CREATE INDEX i ON vq_a (x) TABLESPACE _INDEXSPACE_"},
                                 L"alter column");
    EXPECT_EQ(sql.Statements(),
              (std::vector<std::wstring>{L"ALTER TABLE vq_a ADD x INTEGER", L"ALTER TABLE vq_b ADD y INTEGER",
                                         L"CREATE INDEX i ON vq_a (x) TABLESPACE USERS"}));
    const auto lines = LoopLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Starting alter column loop");
    EXPECT_NE(lines[1].find("ORA-00942"), std::string::npos) << lines[1];
    // The number counts the statements that were sent, the refused one included: 3, although one
    // of them failed. The failure shows in the line between.
    EXPECT_EQ(lines[2], "Ended alter column loop. 3 alter column statements executed.");

    sql.ClearLog();
    LogCapture none;
    // An empty list still writes the first and last line of its loop, so the log shows that the
    // step was reached.
    operations.ExecuteStatements({}, L"alter cube column");
    EXPECT_TRUE(sql.Statements().empty());
    EXPECT_EQ(LoopLines(none), (std::vector<std::string>{"Starting alter cube column loop",
                                                         "Ended alter cube column loop. 0 alter cube column "
                                                         "statements executed."}));
}

// When Teradata answers that the view exists, the statement is sent once more as REPLACE VIEW. Any
// other failure is final, and so is a failed replace; the result says whether the view stands as
// asked.
TEST(RepositoryObjectsRecorded, CreateViewRetriesAsReplaceOnlyForAViewTeradataHas)
{
    struct Case {
        const char* what;
        // The SQLSTATE is 42000 in every case, so the native code is the one thing that tells an
        // existing view, -3804, from other failures such as -3807.
        int native;
        bool retryFails;
        std::vector<std::wstring> statements;
        bool result;
    };
    // The words to replace are in small letters and the same words come again in capitals in the
    // trailing comment. The pair shows that the beginning is found in any letter case and that the
    // later occurrence stays as it was.
    const std::wstring create = L"create view DW.vq_x AS SELECT 1 AS a /* CREATE VIEW */";
    const std::wstring replace = L"REPLACE VIEW DW.vq_x AS SELECT 1 AS a /* CREATE VIEW */";
    const Case cases[] = {
        {"the view exists", -3804, false, {create, replace}, true},
        {"the view exists and the replace fails", -3804, true, {create, replace}, false},
        {"another failure", -3807, false, {create}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = Recorded(RecordedRdbms::Teradata);
        // The rule is spelled as the first statement is. The retry contains these words in
        // capitals alone, so it does not run into this refusal and fails just when the next rule
        // is added.
        sql.When(L"create view").Error("42000", L"failed", c.native);
        if (c.retryFails)
            sql.When(L"REPLACE VIEW").Error("42000", L"no access", 3523);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L"DW"), NotCancelled, nullptr);
        sql.ClearLog();
        // The function is static and gets its statement from outside, so one is made on the
        // operations' connection; this is how both attempts reach the recorder.
        auto statement = operations.Connection().Connection()->CreateStatement();
        EXPECT_EQ(MetadataRepositoryOperations::ExecuteCreateView(statement, create), c.result);
        EXPECT_EQ(sql.Statements(), c.statements);
    }
}

// Each step is compared with the shipped definition file itself rather than with copied SQL. A
// changed file needs no change here, as long as the step still runs the kinds listed for it.
TEST(RepositoryObjectsRecorded, StepsRunTheShippedItemsOfTheirKind)
{
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::wstring database;
        // The function runs the step, while the file and the kinds describe independently what it
        // should have taken.
        std::function<void(MetadataRepositoryOperations&)> step;
        std::wstring file;
        std::vector<std::int32_t> kinds;
    };
    // An empty list selects every item of the kinds. On SQL Server and Oracle the tables step runs
    // the Sql items too; on Teradata it runs the tables alone, and the admin views have a step of
    // their own.
    const Case cases[] = {
        {"SQL Server tables and their admin views",
         RecordedRdbms::SqlServer,
         L"",
         [](auto& o) { o.CreateTables({}); },
         L"vql_tables",
         {VqtFile::Table, VqtFile::Sql}},
        {"Oracle tables",
         RecordedRdbms::Oracle,
         L"",
         [](auto& o) { o.CreateTables({}); },
         L"vql_tables",
         {VqtFile::Table, VqtFile::Sql}},
        {"Teradata tables",
         RecordedRdbms::Teradata,
         L"DW",
         [](auto& o) { o.CreateTables({}); },
         L"vql_tables",
         {VqtFile::Table}},
        {"Teradata admin views",
         RecordedRdbms::Teradata,
         L"DW",
         [](auto& o) { o.CreateAdminViews({}); },
         L"vql_tables",
         {VqtFile::View}},
        {"SQL Server indexes",
         RecordedRdbms::SqlServer,
         L"",
         [](auto& o) { o.CreateIndexes({}); },
         L"vql_indexes",
         {VqtFile::Index}},
        {"Oracle indexes",
         RecordedRdbms::Oracle,
         L"",
         [](auto& o) { o.CreateIndexes({}); },
         L"vql_indexes",
         {VqtFile::Index}},
        {"Oracle sequences",
         RecordedRdbms::Oracle,
         L"",
         [](auto& o) { o.CreateSequences({}); },
         L"vql_sequences",
         {VqtFile::Sql}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = Recorded(c.rdbms);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, c.database), NotCancelled, nullptr);
        // Reading the expected items through the same operations gives both sides the same token
        // values. The assertion that there are some keeps the comparison from passing on two empty
        // lists.
        const auto expected = ShippedItems(operations, c.file, c.kinds);
        ASSERT_FALSE(expected.empty());
        // Cleared after the operations are built, so that the questions asked on connecting are
        // not counted among the step's statements.
        sql.ClearLog();
        c.step(operations);
        EXPECT_EQ(sql.Statements(), expected);
    }
}

// With names given, a step takes the items of those names in place of the whole file. The
// statements and the counts in the summary together show that nothing else ran.
TEST(RepositoryObjectsRecorded, StepsTakeOnlyTheListedItems)
{
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::wstring database;
        std::function<void(MetadataRepositoryOperations&)> step;
        std::vector<std::wstring> statements;
        std::string summary;
    };
    // Names are found in any letter case, as VQ_APP_SEQ finds vq_app_seq, and the statement keeps
    // the spelling of the file. In the SQL Server case the list names one table, yet the admin
    // view runs as well: it is a Sql item there, and the list does not hold it back, so the
    // summary counts one of each.
    const Case cases[] = {
        {"an Oracle sequence",
         RecordedRdbms::Oracle,
         L"",
         [](auto& o) { o.CreateSequences({L"VQ_APP_SEQ"}); },
         {L"CREATE SEQUENCE vq_app_seq START WITH 1 INCREMENT BY 1 NOCACHE\n"},
         "Ended sequence create loop. Created 1 Sql objects. 0 statements returned failure."},
        {"a Teradata table in its database",
         RecordedRdbms::Teradata,
         L"DW",
         [](auto& o) { o.CreateTables({L"VQ_META_TABLES"}); },
         {L"CREATE MULTISET TABLE DW.vq_meta_tables\n(\n"
          L"    mt_name VARCHAR(64) CHARACTER SET UNICODE,\n"
          L"    mt_schema VARCHAR(64) CHARACTER SET UNICODE,\n"
          L"    mt_table VARCHAR(64) CHARACTER SET UNICODE,\n"
          L"    mt_version INTEGER\n)\nPRIMARY INDEX (mt_name)\n"},
         "Ended table create loop. Created 1 Table objects. 0 statements returned failure."},
        {"a SQL Server table with the admin views that stand on the tables",
         RecordedRdbms::SqlServer,
         L"",
         [](auto& o) { o.CreateTables({L"vq_meta_tables"}); },
         {L"CREATE TABLE vq_meta_tables\n(\n    mt_name varchar(64),\n    mt_schema varchar(64),\n"
          L"    mt_table varchar(64),\n    mt_version int\n) \n",
          L"CREATE VIEW vq_admin_objects AS\nSELECT o.oo_obj_key, o.oo_name, o.oo_type_key, t.ot_description, "
          L"o.oo_active\nFROM vq_obj_object o\nLEFT OUTER JOIN vq_obj_type t ON t.ot_type_key = o.oo_type_key\n"},
         "Ended table create loop. Created 1 Table objects. Created 1 Sql objects. 0 statements returned failure."},
        {"a Teradata admin view",
         RecordedRdbms::Teradata,
         L"DW",
         [](auto& o) { o.CreateAdminViews({L"vq_admin_objects"}); },
         {L"CREATE VIEW DW.vq_admin_objects AS\nLOCKING ROW FOR ACCESS\nSELECT o.oo_obj_key, o.oo_name, "
          L"o.oo_type_key, t.ot_description, o.oo_active\nFROM DW.vq_obj_object o\nLEFT OUTER JOIN DW.vq_obj_type t "
          L"ON t.ot_type_key = o.oo_type_key\n"},
         "Ended view create loop. Created 1 View objects. 0 statements returned failure."},
    };
    SetLogLevel(DefaultLogLevel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = Recorded(c.rdbms);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, c.database), NotCancelled, nullptr);
        sql.ClearLog();
        LogCapture log;
        c.step(operations);
        EXPECT_EQ(sql.Statements(), c.statements);
        // back() needs at least one line, so the check for an empty list has to stop the test
        // before it.
        ASSERT_FALSE(LoopLines(log).empty());
        EXPECT_EQ(LoopLines(log).back(), c.summary);
    }
}

namespace {

// The repository's data dictionary lists the key's index of vq_obj_object
// and its first secondary index, not its second.
void AnswerPresentIndexes(RecordedSql& sql, RecordedRdbms rdbms)
{
    // SQL Server and Oracle ask different dictionary views, so the rule is keyed on the FROM
    // clause of the RDBMS at hand. Teradata has no branch of its own, because the index step sends
    // nothing there.
    const bool oracle = rdbms == RecordedRdbms::Oracle;
    // Oracle's dictionary holds unquoted names in capitals. The answer follows that, so the step
    // has to match names whatever their letter case.
    const auto name = [&](const wchar_t* lower) { return oracle ? Orvalin::ToAsciiUpper(lower) : std::wstring(lower); };
    // One row for each column of an index, with the values in the order of the columns declared
    // here. The key's index has a unique_bit of 1 and the secondary index 0. As vq_obj_object_idx2
    // has no row, the tests expect a create for it without a drop.
    sql.When(oracle ? L"FROM all_ind_columns a, all_indexes b" : L"FROM sysobjects d, sysindexes a, sysindexkeys b")
        .Column(L"index_name", "varchar")
        .Column(L"table_name", "varchar")
        .Column(L"column_name", "varchar")
        .Column(L"index_type", "varchar")
        .Column(L"uniqueness", "varchar")
        .Column(L"position", "integer")
        .Column(L"unique_bit", "integer")
        .Row({name(L"vq_obj_object_pk"), name(L"vq_obj_object"), name(L"oo_obj_key"), L"", L"", L"1", L"1"})
        .Row({name(L"vq_obj_object_idx1"), name(L"vq_obj_object"), name(L"oo_name"), L"", L"", L"1", L"0"});
}

// What the step sent after its read of the data dictionary.
std::vector<std::wstring> SentAfterDictionaryRead(const RecordedSql& sql)
{
    // The list is copied, so removing the first statement leaves the recorder's own as it was.
    std::vector<std::wstring> sent = sql.Statements();
    // A fatal assertion returns without a value and so cannot be used in a function that returns
    // one. The failure is recorded here and the empty list handed back, since front() on it would
    // be undefined.
    EXPECT_FALSE(sent.empty());
    if (sent.empty())
        return sent;
    // Checks that the statement about to be removed really is the read. Otherwise a step that
    // skipped its read would lose its first change here without a trace.
    EXPECT_EQ(sent.front().rfind(L"SELECT ", 0), 0u) << Orvalin::Utf16ToUtf8(sent.front());
    sent.erase(sent.begin());
    return sent;
}

}  // namespace

// An upgrade's indexes to update: an index of the indexes file is dropped
// when the repository has it and created again, the index of a table's key,
// which no RDBMS lets a DROP INDEX remove, is rebuilt where it stands. The
// entries are found in any letter case; the statements name the definition
// files' indexes.
TEST(RepositoryObjectsRecorded, IndexesToUpdateAreMadeAgainAsEachRdbmsAllows)
{
    // The entries are spelled as an upgrade gives them, with the table in front on SQL Server and
    // the index name alone on Oracle.
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::vector<std::wstring> entries;
        std::vector<std::wstring> statements;
    };
    // The three entries take three ways: idx1 is in the dictionary and gets a drop and a create,
    // idx2 is not and gets a create alone, and the key's index gets ALTER INDEX ... REBUILD. The
    // drops and rebuilds all come before the creates, whatever the order of the entries.
    const Case cases[] = {
        {"SQL Server",
         RecordedRdbms::SqlServer,
         {L"VQ_OBJ_OBJECT.vq_obj_object_IDX1", L"vq_obj_object.vq_obj_object_idx2", L"vq_obj_object.VQ_OBJ_OBJECT_PK"},
         {L"DROP INDEX vq_obj_object.vq_obj_object_idx1", L"ALTER INDEX vq_obj_object_pk ON dbo.vq_obj_object REBUILD",
          L"CREATE INDEX vq_obj_object_idx1 ON vq_obj_object (oo_name) \n",
          L"CREATE INDEX vq_obj_object_idx2 ON vq_obj_object (oo_type_key) \n"}},
        {"Oracle",
         RecordedRdbms::Oracle,
         {L"vq_obj_object_idx1", L"VQ_OBJ_OBJECT_IDX2", L"VQ_OBJ_OBJECT_PK"},
         {L"DROP INDEX VQ_OBJ_OBJECT_IDX1", L"ALTER INDEX kel_user.VQ_OBJ_OBJECT_PK REBUILD",
          L"CREATE INDEX vq_obj_object_idx1 ON vq_obj_object (oo_name)\nTABLESPACE USERS\n",
          L"CREATE INDEX vq_obj_object_idx2 ON vq_obj_object (oo_type_key)\nTABLESPACE USERS\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = Recorded(c.rdbms);
        // The dictionary answer has to be in place before the step runs, since what is dropped or
        // rebuilt follows from it.
        AnswerPresentIndexes(sql, c.rdbms);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L""), NotCancelled, nullptr);
        sql.ClearLog();
        operations.CreateIndexes(c.entries);
        EXPECT_EQ(SentAfterDictionaryRead(sql), c.statements);
    }
    {
        SCOPED_TRACE("Teradata rebuilds its indexes only with their tables");
        RecordedSql sql = Recorded(RecordedRdbms::Teradata);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L"DW"), NotCancelled, nullptr);
        sql.ClearLog();
        operations.CreateIndexes({L"vq_obj_object"});
        // Not even the dictionary is read on Teradata, so the full list is compared;
        // SentAfterDictionaryRead would demand a first SELECT.
        EXPECT_EQ(sql.Statements(), std::vector<std::wstring>{});
    }
    // A Db2 repository is refused at connecting: its statement is pinned as
    // the step composes it, on the table in its index space.
    const struct {
        // For type 3 the statement reorganises all indexes of the table at once, so the name of
        // the index does not appear in it. For type 4 the composed text is empty, which fits the
        // step sending nothing to Teradata.
        std::int32_t rdbmsType;
        std::wstring statement;
    } rebuilds[] = {
        {3, L"CALL SYSPROC.ADMIN_CMD('REORG INDEXES ALL FOR TABLE DW.vq_obj_object')"},
        {4, L""},
    };
    for (const auto& rebuild : rebuilds) {
        EXPECT_EQ(MetadataRepositoryOperations::RebuildIndexStatement(rebuild.rdbmsType, L"DW.", L"vq_obj_object",
                                                                      L"vq_obj_object_pk"),
                  rebuild.statement);
    }
}

// Every statement of the step runs whatever the repository refuses; the
// step then fails naming each refusal with the repository's answer, and an
// entry that names no index of the definition files. An index whose drop was
// refused still stands and is not created again.
TEST(RepositoryObjectsRecorded, RefusedIndexStatementsFailTheStepOnceAllHaveRun)
{
    RecordedSql sql = Recorded(RecordedRdbms::SqlServer);
    AnswerPresentIndexes(sql, RecordedRdbms::SqlServer);
    // The two refusals strike different entries: the drop belongs to idx1 and the rebuild to the
    // key's index. Nothing refuses a CREATE INDEX, so the create of idx2 shows that the step went
    // on after both.
    sql.When(L"DROP INDEX").Error("42000", L"Cannot drop the index, a session holds it", 1222);
    sql.When(L"ALTER INDEX").Error("42000", L"Lock request time out period exceeded.", 1222);
    MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L""), NotCancelled, nullptr);
    sql.ClearLog();
    // The step throws at its end and not at the first refusal. The message is kept so that the
    // statements sent before it can be checked first.
    const std::string error = Orvalin::Testing::ErrorOf([&] {
        // Of the four entries, three end up in the message: the refused drop, the refused rebuild
        // and the unknown idx9. The last one carries further SQL behind its name; it may come back
        // in the message but must not be part of any statement.
        operations.CreateIndexes({L"vq_obj_object.vq_obj_object_idx1", L"vq_obj_object.vq_obj_object_idx2",
                                  L"vq_obj_object.vq_obj_object_pk",
                                  L"vq_obj_object.vq_obj_object_idx9; DROP TABLE x"});
    });
    // No create for idx1 follows its refused drop, as it would collide with the index that still
    // stands. The create for idx2 is sent as usual.
    EXPECT_EQ(SentAfterDictionaryRead(sql),
              (std::vector<std::wstring>{L"DROP INDEX vq_obj_object.vq_obj_object_idx1",
                                         L"ALTER INDEX vq_obj_object_pk ON dbo.vq_obj_object REBUILD",
                                         L"CREATE INDEX vq_obj_object_idx2 ON vq_obj_object (oo_type_key) \n"}));
    // MatchesRegex has to fit the whole message, so the order of the parts, the count "3 of its 4"
    // and the closing sentence are all pinned. The ".*" leaves room for what the data access layer
    // puts in front of the database's own text.
    EXPECT_THAT(error, testing::MatchesRegex(
                           "Rebuilding the indexes of the metadata repository failed for 3 of its 4 indexes to update: "
                           "dropping the index vq_obj_object\\.vq_obj_object_idx1 failed: .*Cannot drop the index, a "
                           "session holds it; rebuilding the index vq_obj_object\\.vq_obj_object_pk failed: .*Lock "
                           "request time out period exceeded\\.; the definition files describe no index "
                           "vq_obj_object\\.vq_obj_object_idx9; DROP TABLE x\\. The repository keeps its metadata "
                           "version until an upgrade rebuilds them all\\."));
}

// The dictionary is read once for all tables and columns. Each table with "zt_" in its name then
// gets a view named without it: vq_zt_obj is shown as vq_obj.
TEST(RepositoryObjectsRecorded, TeradataViewsOverEveryWorkTable)
{
    // The ordering by table and then by ColumnId matters, because the rows of one table have to
    // arrive together and in column order to become the column list of one view.
    const std::wstring query =
        L"SELECT T.TableName, C.ColumnName\nFROM DBC.Tables T, DBC.ColumnsV C\nWHERE UPPER(T.DatabaseName) = "
        L"UPPER('D''W')AND T.TableKind = 'T'\nAND (LOWER(T.TableName) LIKE 'vq_%' OR LOWER(T.TableName) LIKE "
        L"'vx_%')\nAND T.DatabaseName = C.DatabaseName\nAND T.TableName = C.TableName\nORDER BY T.TableName, "
        L"ColumnId";
    SetLogLevel(DefaultLogLevel);
    RecordedSql sql = Recorded(RecordedRdbms::Teradata);
    // The three rows of vq_zt_wrk_x differ in trailing blanks and letter case and still have to
    // form a single view with the columns a, b and c. Its name comes out trimmed and in small
    // letters.
    sql.When(L"SELECT T.TableName")
        .Column(L"TableName", "varchar")
        .Column(L"ColumnName", "varchar")
        .Row({L"vq_app", L"ap_app_key"})
        .Row({L"vq_zt_obj", L"k"})
        .Row({L"vq_zt_wrk_x  ", L"a"})
        .Row({L"VQ_ZT_WRK_X", L"b"})
        .Row({L"vq_zt_wrk_x", L"c"})
        .Row({L"vx_plain", L"p"});
    // The create of this view is refused as already existing, which leads to the REPLACE VIEW
    // expected below. The other view's create does not fit the rule and succeeds at once.
    sql.When(L"CREATE VIEW D'W.vq_obj").Error("42000", L"exists", -3804);
    // The meta space names the database; a quote in it stays inside the literal.
    MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L"DB", L"D'W"), NotCancelled, nullptr);
    sql.ClearLog();
    LogCapture log;
    operations.CreateViews();
    // The quote in D'W is doubled inside the dictionary query's literal and left single where the
    // name qualifies a table or view. The login's database, DB, appears in no statement.
    EXPECT_EQ(
        sql.Statements(),
        (std::vector<std::wstring>{
            query,
            // Tables without "zt_" are read as they are: no view.
            L"CREATE VIEW D'W.vq_obj\n(k)\nAS LOCK ROW FOR ACCESS\nSELECT k\nFROM D'W.vq_zt_obj",
            L"REPLACE VIEW D'W.vq_obj\n(k)\nAS LOCK ROW FOR ACCESS\nSELECT k\nFROM D'W.vq_zt_obj",
            L"CREATE VIEW D'W.vq_wrk_x\n(a,\nb,\nc)\nAS LOCK ROW FOR ACCESS\nSELECT a,\nb,\nc\nFROM D'W.vq_zt_wrk_x",
        }));
    // The view that was first refused and then replaced counts as created, so there are 2 views
    // and no failures.
    EXPECT_EQ(LoopLines(log), (std::vector<std::string>{"Starting view create loop",
                                                        "Ended view create loop. Created 2 views. 0 statements "
                                                        "returned failure."}));

    RecordedSql empty = Recorded(RecordedRdbms::Teradata);
    // With no table in the dictionary the step throws instead of finishing with zero views.
    // ADD_FAILURE covers the case in which it returns.
    empty.When(L"SELECT T.TableName").NoData();
    MetadataRepositoryOperations none(ObjectsLoginTo(empty, L"DW"), NotCancelled, nullptr);
    try {
        none.CreateViews();
        ADD_FAILURE() << "no tables, yet views were made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "There are no Orvalin metadata tables present");
    }
}

// A procedure that cannot be run or leaves no result code does not throw: the function answers
// false, and the reason goes to the log in one line that names the procedure.
TEST(RepositoryObjectsRecorded, ProcedureCallsReadTheirResultCode)
{
    SetLogLevel(DefaultLogLevel);
    const std::wstring call = L"{call dbo.update_dim_date(1, 'update_dim_date', 'update_dim_date', 0, 0, ?, ?)}";
    struct Case {
        const char* what;
        bool callFails;
        // Compared as the beginning of the log line. For the refused call the database's message
        // follows, so the text here ends at the colon.
        std::string error;
    };
    // The recorder sets no output parameter: the result code stays NULL.
    const Case cases[] = {
        {"a result code left NULL", false,
         "Suffered an error executing procedure \"update_dim_date\": Can't access null object"},
        {"a call the database refuses", true, "Suffered an error executing procedure \"update_dim_date\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = Recorded(RecordedRdbms::SqlServer);
        if (c.callFails)
            sql.When(L"{call").Error("42000", L"Could not find stored procedure", 2812);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L""), NotCancelled, nullptr);
        sql.ClearLog();
        LogCapture log;
        // The call is sent once in both cases and not tried again, as the list with one statement
        // shows.
        EXPECT_FALSE(operations.ExecuteProcedure(L"update_dim_date"));
        EXPECT_EQ(sql.Statements(), std::vector<std::wstring>{call});
        const auto lines = LoopLines(log);
        // One line and no more: a single procedure call writes no "Starting" or "Ended" line
        // around itself.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.error, 0), 0u) << lines[0];
    }
}

TEST(RepositoryObjectsRecorded, TheProceduresFileHashGoesToTheGeneralRow)
{
    SetLogLevel(DefaultLogLevel);
    RecordedSql sql = Recorded(RecordedRdbms::SqlServer);
    // Any SELECT not answered by an earlier rule gets these columns and no row. The general row
    // thus counts as missing, and the hash is expected in an INSERT instead of an UPDATE.
    sql.When(L"SELECT").Column(L"ta_obj_key", "integer").Column(L"ta_type", "varchar");
    MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L""), NotCancelled, nullptr);
    // The CRC-32 of the shipped file, reckoned here on its own.
    std::ifstream file(Orvalin::Utf16ToUtf8(operations.GetVqtFilePath(L"vql_procedures")), std::ios::binary);
    // The stream is opened in binary mode, so the bytes are those on disk. Converted line ends
    // would change the checksum on a platform that translates them.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    // Room for eight hexadecimal digits and the terminating zero.
    char digits[9];
    // The format pads with leading zeros to eight digits, so a small checksum such as 0x1a2b is
    // expected as 00001a2b. The cast gives the argument the unsigned type that %x requires.
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(crc.checksum()));
    const std::wstring text = L"8.6.1.0 - " + Orvalin::Utf8ToUtf16(digits);
    sql.ClearLog();
    LogCapture log;
    operations.RecordProceduresFileHash();
    const auto statements = sql.Statements();
    ASSERT_FALSE(statements.empty());
    // Just the last statement is compared, because the general row is read before it is written.
    // The check above makes sure that back() has something to return.
    EXPECT_EQ(
        statements.back(),
        L"INSERT INTO dbo.vq_table_attributes(ta_obj_key, ta_type, ta_text_10) VALUES (0, 'M', '" + text + L"');");
    const auto lines = log.Lines();
    // The same text, version and checksum, must stand in the log with the full path of the file,
    // so the log and the row can be compared later.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "Hash value for the file \"" + Orvalin::Utf16ToUtf8(operations.GetVqtFilePath(L"vql_procedures")) +
                      "\" is [" + Orvalin::Utf16ToUtf8(text) + "]"),
        lines.end());
}

// Each table is made again under a temporary name, filled from the old one and renamed into its
// place. The old table may be dropped only after its rows have been copied, which the failing
// cases check.
TEST(RepositoryObjectsRecorded, TeradataCopiesKeepTheirRowsAndRestartTheIdentity)
{
    // This asks for a table's identity column. A row in the answer leads to the question for the
    // largest key, while an empty answer leads straight to the create.
    const auto identityQuery = [](const std::wstring& table) {
        return L"SELECT ColumnName\nFROM DBC.ColumnsV\nWHERE UPPER(TableName) = UPPER('" + table +
               L"')\nAND UPPER(DatabaseName) = UPPER('DW')\nAND IdColType IN ('GD','GA');";
    };
    const std::wstring metaTables =
        L"CREATE MULTISET TABLE DW.vq_meta_tables_tmp\n(\n    mt_name VARCHAR(64) CHARACTER SET UNICODE,\n"
        L"    mt_schema VARCHAR(64) CHARACTER SET UNICODE,\n    mt_table VARCHAR(64) CHARACTER SET UNICODE,\n"
        L"    mt_version INTEGER\n)\nPRIMARY INDEX (mt_name)\n";
    struct Case {
        const char* what;
        // The beginning of a statement is enough to choose it. The statements that follow the
        // failure are given in metaTablesTail and so differ from case to case.
        std::wstring failing;  // the statement of vq_meta_tables that fails, if any
        std::vector<std::wstring> metaTablesTail;
        std::string warning;
        // The largest key of vq_app, and where its copy's identity starts.
        std::wstring largest = L"41";
        // The defaults belong together, 41 + 1 = 42, and serve the three cases that leave both
        // out. They have to stay the last members, since the cases are filled in by position.
        std::wstring start = L"42";
    };
    // A failed copy drops the temporary table and leaves the old one; a failed create sends
    // nothing more for that table. With a largest key of -5 the next value would be -4, but the
    // identity is expected to start at 1.
    const Case cases[] = {
        {"every statement succeeds",
         L"",
         {L"INSERT INTO DW.vq_meta_tables_tmp SELECT * FROM DW.vq_meta_tables", L"DROP TABLE DW.vq_meta_tables",
          L"RENAME TABLE DW.vq_meta_tables_tmp TO DW.vq_meta_tables"},
         ""},
        {"a failed copy keeps the old table",
         L"INSERT INTO DW.vq_meta_tables_tmp",
         {L"INSERT INTO DW.vq_meta_tables_tmp SELECT * FROM DW.vq_meta_tables", L"DROP TABLE DW.vq_meta_tables_tmp"},
         "Copying the rows of DW.vq_meta_tables to DW.vq_meta_tables_tmp failed; "
         "DW.vq_meta_tables keeps its rows and its definition"},
        {"a failed create copies nothing and keeps the old table",
         L"CREATE MULTISET TABLE DW.vq_meta_tables_tmp",
         {},
         "The table DW.vq_meta_tables_tmp was not created; DW.vq_meta_tables keeps its rows and its "
         "definition"},
        {"a negative largest key leaves the start where it was",
         L"",
         {L"INSERT INTO DW.vq_meta_tables_tmp SELECT * FROM DW.vq_meta_tables", L"DROP TABLE DW.vq_meta_tables",
          L"RENAME TABLE DW.vq_meta_tables_tmp TO DW.vq_meta_tables"},
         "",
         L"-5",
         L"1"},
    };
    SetLogLevel(DefaultLogLevel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = Recorded(RecordedRdbms::Teradata);
        // Matching the whole statement keeps the two identity queries apart, which differ in the
        // table's name alone.
        sql.When(identityQuery(L"vq_app"), RecordedSql::Match::Equals)
            .Column(L"ColumnName", "varchar")
            .Row({L"ap_app_key"});
        sql.When(L"SELECT MAX(ap_app_key)\nFROM DW.vq_app;", RecordedSql::Match::Equals)
            .Column(L"MaxColumnValue", "integer")
            .Row({c.largest});
        // Columns without a row: vq_meta_tables has no identity column, so no question for a
        // largest key is expected for it.
        sql.When(identityQuery(L"vq_meta_tables"), RecordedSql::Match::Equals).Column(L"ColumnName", "varchar");
        // An empty text would single out no statement, so the rule is added only when the case
        // names one.
        if (!c.failing.empty())
            sql.When(c.failing).Error("42000", L"refused", 3807);
        MetadataRepositoryOperations operations(ObjectsLoginTo(sql, L"DW"), NotCancelled, nullptr);
        sql.ClearLog();
        LogCapture log;
        // The first name is given in capitals and still has to find the definition of vq_app. The
        // statements use the spelling of the file.
        operations.CreateTablesViaTempTable({L"VQ_APP", L"vq_meta_tables"});
        const auto statements = sql.Statements();
        // The lines below read the first three statements and take the rest from the fourth on, so
        // a shorter list has to end the test here.
        ASSERT_GE(statements.size(), 5u);
        EXPECT_EQ(statements[0], identityQuery(L"vq_app"));
        EXPECT_EQ(statements[1], L"SELECT MAX(ap_app_key)\nFROM DW.vq_app;");
        // The copy's identity starts after the largest key the table holds.
        EXPECT_EQ(statements[2].rfind(L"CREATE MULTISET TABLE DW.vq_app_tmp\n(\n    ap_app_key INTEGER GENERATED BY "
                                      L"DEFAULT AS IDENTITY (START WITH " +
                                          c.start + L" INCREMENT BY 1",
                                      0),
                  0u)
            << Orvalin::Utf16ToUtf8(statements[2]);
        // Both temporary tables are created before any rows move. So the identity query and the
        // create of vq_meta_tables come ahead of the copy, drop and rename of vq_app, and the tail
        // of the case follows last. vq_app is finished in every case, whatever happens to the
        // other table.
        std::vector<std::wstring> rest(statements.begin() + 3, statements.end());
        std::vector<std::wstring> expected = {identityQuery(L"vq_meta_tables"), metaTables,
                                              L"INSERT INTO DW.vq_app_tmp SELECT * FROM DW.vq_app",
                                              L"DROP TABLE DW.vq_app", L"RENAME TABLE DW.vq_app_tmp TO DW.vq_app"};
        expected.insert(expected.end(), c.metaTablesTail.begin(), c.metaTablesTail.end());
        EXPECT_EQ(rest, expected);
        const auto lines = log.Lines();
        // An empty warning would equal just a blank log line, and none is expected. A case with a
        // warning wants it exactly once and as a complete line.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.warning), c.warning.empty() ? 0 : 1);
        const auto loops = LoopLines(log);
        ASSERT_FALSE(loops.empty());
        // Only tables whose rows were copied count as copied, so a case with a warning reports 1
        // of 2, for vq_app, and the others 2 of 2.
        EXPECT_EQ(loops.back(), std::string("Ended copy existing data across loop. Copied the existing data for ") +
                                    (c.warning.empty() ? "2" : "1") + " of 2 tables.");
    }
}
