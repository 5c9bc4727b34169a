// Database function sets written to and read from a recorded repository in
// each RDBMS form: the exact statements of a write (the delete, the inserts
// with their key read-backs, inside one transaction that is committed, or
// rolled back when a statement fails), of a read, a rename and the listing
// of database names.
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/FunctionSets/DatabaseFunctionSet.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::ErrorOf;
using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;

using Orvalin::Testing::NotCancelled;

// A set of an empty group A and a group B of two functions.
DatabaseFunctionSet TwoGroups()
{
    DatabaseFunctionSet set(NotCancelled);
    // The apostrophe makes the quoting of the name visible in the delete, the inserts and the key
    // lookup.
    set.name = L"Set O'One";
    set.database = L"SQL Server";
    // Group A is there to take up a group number without writing a row. NOW has empty texts and
    // zeros, which must be stored as '' and 0, not as NULL.
    set.groups = {
        {L"A", {}},
        {L"B", {{L"LEFT", L"Left\r\npart", L"LEFT(s, n)", L"LEFT(x, 1)", 5, 6}, {L"NOW", L"", L"", L"", 0, 0}}}};
    return set;
}

// The log as lines "<kind> <first field>", timestamps of the form written as
// "<time>"; connects left out.
std::vector<std::wstring> StampedTranscript(const RecordedFactory& r)
{
    // The time of a write changes from run to run, so it has to be masked before texts can be
    // compared. The first alternative takes a quoted date and time with a space or a T and an
    // optional fraction; the second takes Oracle's TO_DATE call.
    static const boost::wregex stamp(
        L"'\\d{4}-\\d\\d-\\d\\d[ T]\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?'|TO_DATE\\('[^']*', 'yyyy-mm-dd hh24:mi:ss'\\)");
    std::vector<std::wstring> lines;
    for (const auto& entry : r.sql.Log()) {
        if (entry.kind == "connect")
            continue;
        std::wstring line = Utf8ToUtf16(entry.kind);
        // Only the matched times are replaced; the rest of the statement stays exact.
        if (!entry.fields.empty())
            line += L" " + boost::regex_replace(entry.fields[0].value_or(L"NULL"), stamp, std::wstring(L"<time>"));
        lines.push_back(line);
    }
    return lines;
}

// How each form assigns and reads back a function's key. As the column and value texts include
// their trailing comma, empty ones leave the INSERT without a key column.
struct WriteCase {
    const RdbmsForm& form;
    const wchar_t* keyQuery;   // after each insert ("$" the prefix, %NAME% the function's name)
    const wchar_t* keyColumn;  // the insert's own key column and value, when it names them
    const wchar_t* keyValue;
};

// SQL Server, DB2 and Oracle ask for the key just generated, by identity or by the sequence's
// currval. Teradata has to find the row again by function, set and database name, so its query
// alone contains %NAME%.
const WriteCase WriteCases[] = {
    {Dao::Testing::SqlServerForm, L"SELECT @@IDENTITY", L"", L""},
    {Dao::Testing::Db2Form, L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1", L"", L""},
    {Dao::Testing::TeradataForm,
     L"SELECT mdf_func_key FROM $vq_meta_db_functions WHERE UPPER(mdf_name) = UPPER('%NAME%') AND "
     L"UPPER(mdf_set_name) = UPPER('Set O''One') AND UPPER(mdf_db_name) = UPPER('SQL Server')",
     L"mdf_func_key, ", L"NULL, "},
    {Dao::Testing::OracleForm, L"SELECT vq_meta_db_functions_seq.currval FROM dual", L"mdf_func_key, ",
     L"vq_meta_db_functions_seq.nextval, "},
};

// The write replaces the stored set inside one transaction: commit mode off,
// the delete by name, one insert per function with its key read back (group
// order 2 for B, since A counts though it writes nothing), the commit, and
// the commit mode back on.
TEST(DatabaseFunctionSetRecorded, WriteStatementsOfEachRdbms)
{
    for (const auto& c : WriteCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // One answer for each way of reading a key. All four are registered for every form, though
        // a form uses just one of them.
        r.AnswerInteger(L"mdf_func_key FROM", {L"7"});
        r.AnswerInteger(L"@@IDENTITY", {L"7"});
        r.AnswerInteger(L"IDENTITY_VAL_LOCAL", {L"7"});
        r.AnswerInteger(L"currval", {L"7"});
        r.ChangesTouchARow();
        auto table = r.factory.CreateMetaDbFunctionsTable({});
        // Taken before the write, this is the lower bound for the stored time checked at the end.
        const std::time_t before = std::time(nullptr);
        TwoGroups().InsertIntoRepository(*table);

        // The expected text already has <time> as its last value, matching what StampedTranscript
        // puts there.
        const auto insert = [&](const std::wstring& values) {
            return L"exec " + r.Sql(L"INSERT INTO $vq_meta_db_functions (" + std::wstring(c.keyColumn) +
                                    L"mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, "
                                    L"mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, "
                                    L"mdf_def_col_end, mdf_updated) VALUES (" +
                                    c.keyValue + values + L", <time>)");
        };
        const auto key = [&](const std::wstring& name) {
            return L"exec " + r.Sql(ReplaceAll(c.keyQuery, L"%NAME%", name));
        };
        // The delete lies inside the transaction, so a failing insert cannot cost the repository
        // its old set. Function numbers start at 1 within the group: LEFT is written with 'B', 2,
        // 1 and NOW with 'B', 2, 2.
        EXPECT_EQ(StampedTranscript(r),
                  (std::vector<std::wstring>{
                      L"autocommit off",
                      L"exec " + r.Sql(L"DELETE FROM $vq_meta_db_functions WHERE UPPER(mdf_set_name) = "
                                       L"UPPER('Set O''One')"),
                      insert(L"'LEFT', 'Set O''One', 'SQL Server', 'B', 2, 1, 'Left\r\npart', 'LEFT(s, n)', "
                             L"'LEFT(x, 1)', 5, 6"),
                      key(L"LEFT"),
                      insert(L"'NOW', 'Set O''One', 'SQL Server', 'B', 2, 2, '', '', '', 0, 0"),
                      key(L"NOW"),
                      L"commit",
                      L"autocommit on",
                  }));

        // One local time for every row, that of the write.
        std::vector<std::wstring> stamps;
        // Date and time are captured apart and joined with a space, so the T form and the space
        // form compare alike. A fraction is left out, as the earliest time has none.
        static const boost::wregex literal(L"'(\\d{4}-\\d\\d-\\d\\d)[ T](\\d\\d:\\d\\d:\\d\\d)");
        for (const auto& statement : r.sql.Statements()) {
            boost::wsmatch match;
            if (statement.rfind(L"INSERT", 0) == 0 && boost::regex_search(statement, match, literal))
                stamps.push_back(match[1].str() + L" " + match[2].str());
        }
        // One time for each of the two inserts; the assertion also guards the indexing that
        // follows.
        ASSERT_EQ(stamps.size(), 2u);
        EXPECT_EQ(stamps[0], stamps[1]);
        std::tm local{};
        localtime_r(&before, &local);
        // The formatted time takes 19 characters and a terminator, which fits well within 32.
        wchar_t earliest[32];
        std::wcsftime(earliest, 32, L"%Y-%m-%d %H:%M:%S", &local);
        // The fields have fixed width and run from year to second, so text order is time order:
        // 09:59:59 sorts before 10:00:00. The test is for not earlier, because the clock may move
        // on during the write.
        EXPECT_GE(stamps[0], std::wstring(earliest));
    }
}

// A statement that fails part-way rolls back what the write did, and the
// failure reaches the caller.
TEST(DatabaseFunctionSetRecorded, AFailedWriteRollsBack)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // NOW is the second function, so the delete and the insert of LEFT have already run when
        // this error comes.
        r.sql.When(L"'NOW'").Error("22001", L"string data, right truncated");
        // The key queries of all forms are selects, so this one fragment answers them all.
        r.AnswerInteger(L"SELECT", {L"7"});
        r.ChangesTouchARow();
        auto table = r.factory.CreateMetaDbFunctionsTable({});
        EXPECT_NE(ErrorOf([&] { TwoGroups().InsertIntoRepository(*table); }).find("string data, right truncated"),
                  std::string::npos);
        const auto transcript = StampedTranscript(r);
        // Stops the test before the index size() - 2 below could run off the front of a short
        // transcript.
        ASSERT_GE(transcript.size(), 3u);
        EXPECT_EQ(transcript[transcript.size() - 2], L"rollback");
        // Autocommit must come back after a failure too; otherwise later work on this connection
        // would sit in a transaction nobody commits. The connection's own state is checked as
        // well, not just the log.
        EXPECT_EQ(transcript.back(), L"autocommit on");
        EXPECT_EQ(std::count(transcript.begin(), transcript.end(), L"commit"), 0);
        EXPECT_TRUE(table->GetConnection()->AutoCommit());
    }
}

TEST(DatabaseFunctionSetRecorded, ReadRenameAndDatabaseNames)
{
    RecordedFactory r(Dao::Testing::OracleForm);
    // The groups run G, g, G. Only the first row names a database, and that is the one expected
    // for the whole set.
    r.AnswerNamed<Dao::MetaDbFunctionsTableRow>(
        L"UPPER('SALES')",
        {{{L"mdf_name", L"f"},
          {L"mdf_db_name", L"Oracle"},
          {L"mdf_group", L"G"},
          {L"mdf_def_col_start", L"1"},
          {L"mdf_def_col_end", L"2"}},
         {{L"mdf_name", L"g"}, {L"mdf_group", L"g"}, {L"mdf_def_col_start", L"0"}, {L"mdf_def_col_end", L"0"}},
         {{L"mdf_name", L"h"},
          {L"mdf_group", L"G"},
          {L"mdf_description", L"it's"},
          {L"mdf_def_col_start", L"-1"},
          {L"mdf_def_col_end", L"3"}}});
    // All columns but the name are null here. Loading such a row must fail, while the renames
    // below accept the same kind of row because they only need to know that the set exists.
    r.AnswerNamed<Dao::MetaDbFunctionsTableRow>(L"UPPER('NULLS')", {{{L"mdf_name", L"f"}}});
    r.AnswerNamed<Dao::MetaDbFunctionsTableRow>(L"UPPER('Sales')", {{{L"mdf_name", L"f"}}});
    r.AnswerNamed<Dao::MetaDbFunctionsTableRow>(L"UPPER('sales')", {{{L"mdf_name", L"f"}}});
    r.Answer<Dao::MetaDbFunctionsTableRow>(L"UPPER('Gone')", {});
    // The names mix a different spelling of a built-in name, a new name in two spellings and a
    // null, to show how the listing merges them.
    r.sql.When(L"SELECT DISTINCT mdf_db_name")
        .Column(L"mdf_db_name", "varchar")
        .Row({L"sql server"})
        .Row({L"Snowflake"})
        .Row({std::nullopt})
        .Row({L"snowflake"});
    r.ChangesTouchARow();
    auto table = r.factory.CreateMetaDbFunctionsTable({});

    const auto set = DatabaseFunctionSet::LoadFromRepository(L"SALES", *table, NotCancelled);
    EXPECT_EQ(set.name, L"SALES");
    EXPECT_EQ(set.database, L"Oracle");
    EXPECT_EQ(set.metaVersion, L"1");
    // Consecutive groups whose names differ in letter case stay apart.
    ASSERT_EQ(set.groups.size(), 3u);
    EXPECT_EQ(set.groups[0], (DatabaseFunctionGroup{L"G", {{L"f", L"", L"", L"", 1, 2}}}));
    EXPECT_EQ(set.groups[1].name, L"g");
    // The second G is not joined to the first: a group ends where the name changes, even if the
    // same name comes back later. The start of -1 is kept as stored.
    EXPECT_EQ(set.groups[2], (DatabaseFunctionGroup{L"G", {{L"h", L"it's", L"", L"", -1, 3}}}));
    EXPECT_EQ(ErrorOf([&] { DatabaseFunctionSet::LoadFromRepository(L"NULLS", *table, NotCancelled); }),
              "Can't access null object");
    EXPECT_EQ(ErrorOf([&] { DatabaseFunctionSet::LoadFromRepository(L"Gone", *table, NotCancelled); }),
              "No database function set exists named Gone");

    // Clears the statements of the loads, so that the list below holds the rename alone.
    r.sql.ClearLog();
    RenameDatabaseFunctionSet(L"Sales", L"Gone", *table);
    EXPECT_EQ(r.sql.Statements(),
              (std::vector<std::wstring>{
                  r.Sql(L"SELECT mdf_func_key, mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, "
                        L"mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, "
                        L"mdf_def_col_end, mdf_updated\nFROM $vq_meta_db_functions\nWHERE UPPER(mdf_set_name) = "
                        L"UPPER('Sales') ORDER BY mdf_group_order, mdf_func_order"),
                  r.Sql(L"SELECT mdf_func_key, mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, "
                        L"mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, "
                        L"mdf_def_col_end, mdf_updated\nFROM $vq_meta_db_functions\nWHERE UPPER(mdf_set_name) = "
                        L"UPPER('Gone') ORDER BY mdf_group_order, mdf_func_order"),
                  r.Sql(L"UPDATE $vq_meta_db_functions SET mdf_set_name = 'Gone' WHERE UPPER(mdf_set_name) = "
                        L"UPPER('Sales')"),
              }));
    // The message is about Gone, the old name, whose absence is enough to refuse the rename.
    EXPECT_EQ(ErrorOf([&] { RenameDatabaseFunctionSet(L"Gone", L"x", *table); }),
              "No database function set exists named Gone");
    // A change of letter case alone is refused as well, since looking up SALES finds rows.
    EXPECT_EQ(ErrorOf([&] { RenameDatabaseFunctionSet(L"sales", L"SALES", *table); }),
              "A database function set already exists named SALES");

    // The fifteen built-in names come first. "sql server" adds nothing because SQL Server is among
    // them, Snowflake is added in its first spelling only, and the null becomes an empty name at
    // the end.
    EXPECT_EQ(ListDatabaseFunctionSetDbNames(*table, NotCancelled),
              (std::vector<std::wstring>{L"Other", L"SQL Server", L"DB2", L"Teradata", L"Oracle", L"Netezza",
                                         L"Greenplum", L"Hive", L"Multidimensional", L"ParAccel", L"PDW", L"Tabular",
                                         L"Custom*", L"Windows File", L"Unix File", L"Snowflake", L""}));
}

}  // namespace
}  // namespace Orvalin::KelCli
