// What the scheduler status, block terminator, object-type space and UI
// configuration operations of CVqlMetaCom send through the recording driver
// in the four forms of the repository, and what they make of the answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;
using Row = std::vector<std::optional<std::wstring>>;

// The expectations that differ between repositories sit here, so a test can run one body over the
// whole table. The prefix carries its own trailing dot and the terminator may be empty, since both
// are pasted unchanged into the expected statements.
struct RepositoryForm {
    RecordedRdbms rdbms;
    // Handed to the session as its first value, and compared with 4 and 5 in the tests where
    // Teradata or Oracle expects something different.
    int rdbmsType;
    CString prefix;
    CString terminator;
    CString elapsedColumns;  // the hours and minutes since the last activity
};

// The order matters: tests for a single repository take SQL Server as entry 0 and Oracle as entry
// 3. The elapsed columns are compared character by character, tabs and doubled blanks included,
// and each text ends in its own comma because vq_poll_flag follows directly.
const RepositoryForm kRepositoryForms[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L";",
     L"CONVERT(integer,DATEDIFF(mi,vq_active_date,GETDATE())/60), DATEDIFF(mi,vq_active_date,GETDATE()) - "
     L"CONVERT(integer,DATEDIFF(mi,vq_active_date,GETDATE())/60)*60, "},
    {RecordedRdbms::Db2, 3, L"DB2INST.", L";",
     L"TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vq_active_date )) , TIMESTAMPDIFF(4,CHAR(CURRENT TIMESTAMP - "
     L"vq_active_date )) - (TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vq_active_date )) *60 ), "},
    {RecordedRdbms::Teradata, 4, L"kelrepo.", L";",
     L"CASE WHEN vq_active_date < CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '400' DAY\tTHEN 9999\tELSE CAST "
     L"((CURRENT_TIMESTAMP - vq_active_date HOUR(4)) AS INTEGER) END,CASE WHEN vq_active_date < CAST(CURRENT_DATE "
     L"AS TIMESTAMP) - INTERVAL '6' DAY\tTHEN 9999\tELSE CAST ((CURRENT_TIMESTAMP - vq_active_date MINUTE(4)) AS "
     L"INTEGER) END,"},
    {RecordedRdbms::Oracle, 5, L"kel_user.", L"",
     L"trunc(to_number(sysdate-vq_active_date)*24,0), round(to_number(sysdate-vq_active_date)*24*60,0) - "
     L"(trunc(to_number(sysdate-vq_active_date)*24,0)*60), "},
};

class SchedulerUiConfigSql : public ::testing::Test {
protected:
    // The session values are global, so they are reset here to keep one test's repository from
    // leaking into the next. Within a test that loops over the forms nothing is reset between
    // passes; there each StartSession has to replace the values of the pass before.
    void TearDown() override { ResetMetaSessionGlobals(); }

    // Needs the recording driver to exist already, as the session connects through its DSN. The
    // tests call it after scripting the answers and before constructing their CVqlMetaCom.
    static void StartSession(const RecordedSql& sql, const RepositoryForm& form)
    {
        InitialiseMetaSessionValues(
            {form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
    }

    // The statements without Oracle's session identifier calls.
    static Statements Sent(const RecordedSql& sql)
    {
        Statements sent;
        for (const auto& statement : sql.Statements())
            if (statement.find(L"DBMS_SESSION.set_identifier") == std::wstring::npos)
                sent.push_back(statement);
        return sent;
    }

    // The scheduler table answering `rows`.
    static void Schedulers(RecordedSql& sql, const std::vector<Row>& rows)
    {
        sql.When(L"vq_wrk_scheduler");
        // Fifteen columns in the order of the select list: eight texts from the type to the stop
        // date, then seven integers from the interval to the shut flag. The names c1 to c15 are
        // not those of the select, so the answer has to be read by position.
        for (int i = 1; i <= 15; ++i)
            sql.Column(L"c" + std::to_wstring(i), i <= 8 ? "varchar" : "integer");
        for (const Row& row : rows)
            sql.Row(row);
    }
};

// One scheduler row: type, name, last activity in hours and minutes, the
// interval, the poll flag and the stop date.
Row SchedulerRow(const std::wstring& type, const std::wstring& name, int hours, int minutes, int interval, int poll,
                 const std::optional<std::wstring>& stopDate = std::nullopt)
{
    // The cells must keep the order of the fifteen columns declared in Schedulers; integers are
    // given as text too, and an absent stop date becomes NULL. Hours and minutes are set
    // independently of the fixed activity date, so they alone say how long the scheduler has been
    // silent.
    return {type,
            name,
            L"host-" + name,
            L"user",
            L"stopped by " + name,
            L"2024-01-30 08:00:00",
            L"2024-01-31 09:30:00",
            stopDate,
            std::to_wstring(interval),
            L"7",
            L"3",
            std::to_wstring(hours),
            std::to_wstring(minutes),
            std::to_wstring(poll),
            L"0"};
}

TEST_F(SchedulerUiConfigSql, SchedulerStatusInEachForm)
{
    for (const RepositoryForm& form : kRepositoryForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // One minute of silence is far from any limit, so only the zero stop date can change the
        // status here.
        Schedulers(sql, {SchedulerRow(L"U", L"zero", 0, 1, 60, 0, L"0000-00-00 00:00:00")});
        StartSession(sql, form);
        CVqlMetaCom meta;
        std::vector<SchedulerStatus> schedulers;
        ASSERT_TRUE(meta.GetSchedulerStatus(schedulers)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(Sent(sql),
                  Statements{L"SELECT vq_type_ind, vq_name, vq_host, vq_username, vq_stop_msg, vq_start_date, "
                             L"vq_active_date, vq_stop_date, vq_interval, vq_version, vq_job_count, " +
                             form.elapsedColumns + L"vq_poll_flag, vq_shut_flag FROM " + form.prefix +
                             L"vq_wrk_scheduler" + form.terminator});
        ASSERT_EQ(schedulers.size(), 1u);
        // Teradata's zero date is no date.
        EXPECT_EQ(schedulers[0].status, form.rdbmsType == 4 ? L"Running" : L"STOPPED");
        EXPECT_EQ(schedulers[0].stopDate, form.rdbmsType == 4 ? L"" : L"0000-00-00 00:00:00");
    }
}

TEST_F(SchedulerUiConfigSql, TheStatusOfEachScheduler)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The rows sit on both sides of the limits. 240 hours of silence is still listed and 241 is
    // not. With an interval of 60 and the poll flag set, 11 minutes is running and 12 is not;
    // without the flag 12 minutes still runs and 16 does not. With an interval of 600 even 15
    // minutes is running.
    Schedulers(sql, {
                        SchedulerRow(L"U", L"gone", 241, 0, 60, 0),
                        SchedulerRow(L"W", L"long", 240, 0, 60, 0),
                        SchedulerRow(L"U", L"polling", 0, 12, 60, 1),
                        SchedulerRow(L"U", L"quiet", 0, 12, 60, 0),
                        SchedulerRow(L"W", L"due", 0, 11, 60, 1),
                        SchedulerRow(L"U", L"late", 0, 16, 60, 0),
                        SchedulerRow(L"U", L"slow", 0, 15, 600, 1),
                        SchedulerRow(L"W", L"stopped", 0, 1, 60, 0, L"2024-01-31 10:00:00"),
                        SchedulerRow(L"X", L"other", 0, 1, 60, 0),
                        SchedulerRow(L"u", L"lower", 0, 1, 60, 0),
                    });
    StartSession(sql, kRepositoryForms[0]);
    CVqlMetaCom meta;
    // Starts with one default entry, to show that the call appends to the caller's list instead of
    // clearing it: 1 entry plus 9 of the 10 rows gives 10.
    std::vector<SchedulerStatus> schedulers{SchedulerStatus{}};
    ASSERT_TRUE(meta.GetSchedulerStatus(schedulers)) << Utf16ToUtf8(meta.lastError);
    ASSERT_EQ(schedulers.size(), 10u) << "appended, the one silent for more than 240 hours left out";
    // In the order of the rows, without "gone". NOT ACTIVE and STOPPED share status code 6, so
    // only the text tells them apart. A type other than a capital U or W gives 0, yet the
    // scheduler is still listed.
    const struct Expected {
        const wchar_t* name;
        const wchar_t* status;
        int statusCode;
        wchar_t type;
    } expected[] = {
        {L"long", L"NOT ACTIVE", 6, L'W'}, {L"polling", L"NOT ACTIVE", 6, L'U'}, {L"quiet", L"Running", 5, L'U'},
        {L"due", L"Running", 5, L'W'},     {L"late", L"NOT ACTIVE", 6, L'U'},    {L"slow", L"Running", 5, L'U'},
        {L"stopped", L"STOPPED", 6, L'W'}, {L"other", L"Running", 5, 0},         {L"lower", L"Running", 5, 0},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Skips the default entry at index 0.
        const SchedulerStatus& scheduler = schedulers[i + 1];
        SCOPED_TRACE(Utf16ToUtf8(scheduler.name));
        EXPECT_EQ(scheduler.name, expected[i].name);
        EXPECT_EQ(scheduler.status, expected[i].status);
        EXPECT_EQ(scheduler.statusCode, expected[i].statusCode);
        EXPECT_EQ(scheduler.schedulerType, expected[i].type);
    }
    // Index 7 counts the default entry and leaves out "gone". This row has a stop date, which wins
    // over its one minute of silence, and it is used to check that the remaining columns land in
    // the right fields.
    const SchedulerStatus& stopped = schedulers[7];
    EXPECT_EQ(stopped.host, L"host-stopped");
    EXPECT_EQ(stopped.startDate, L"2024-01-30 08:00:00");
    EXPECT_EQ(stopped.activeDate, L"2024-01-31 09:30:00");
    EXPECT_EQ(stopped.stopDate, L"2024-01-31 10:00:00");
    EXPECT_EQ(stopped.stopMessage, L"stopped by stopped");
    EXPECT_EQ(stopped.interval, 60);
    EXPECT_EQ(stopped.version, 7);
}

TEST_F(SchedulerUiConfigSql, AFailedSchedulerReadKeepsWhatItRead)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    Row broken = SchedulerRow(L"U", L"broken", 0, 1, 60, 0);
    // Cell 8 is the interval, the first of the integer columns. Text that is no number makes the
    // read fail on the second row, after the first was taken.
    broken[8] = L"sixty";
    Schedulers(sql, {SchedulerRow(L"U", L"first", 0, 1, 60, 0), broken});
    StartSession(sql, kRepositoryForms[0]);
    CVqlMetaCom meta;
    std::vector<SchedulerStatus> schedulers;
    EXPECT_FALSE(meta.GetSchedulerStatus(schedulers));
    // The caller keeps the rows read before the failure even though the call returns false, unlike
    // GetObjectTypeSpaces, which gives back nothing.
    ASSERT_EQ(schedulers.size(), 1u);
    EXPECT_EQ(schedulers[0].name, L"first");
    // rfind with position 0 yields 0 only when the message starts with this text, so the
    // diagnostic after it can vary.
    EXPECT_EQ(meta.lastError.rfind(L"Unable to determine the statuses of the schedulers ", 0), 0u)
        << "with the driver's diagnostic: " << Utf16ToUtf8(meta.lastError);
}

TEST_F(SchedulerUiConfigSql, TheBlockTerminator)
{
    // The row flag separates a row holding NULL from an answer with no rows; when it is false, the
    // stored value is not used. Empty, NULL and missing all fall back to <EOS>.
    const struct Case {
        std::optional<std::wstring> stored;  // no row when absent
        bool row;
        const wchar_t* terminator;
    } cases[] = {{L"GO", true, L"GO"}, {L"", true, L"<EOS>"}, {std::nullopt, true, L"<EOS>"}, {L"", false, L"<EOS>"}};
    for (const Case& c : cases) {
        RecordedSql sql(RecordedRdbms::Oracle);
        // The column is declared even when no row follows, so the select succeeds with an empty
        // result instead of failing.
        sql.When(L"ta_type = 'M'").Column(L"ta_text_3", "varchar");
        if (c.row)
            sql.Row({c.stored});
        StartSession(sql, kRepositoryForms[3]);
        CVqlMetaCom meta;
        EXPECT_EQ(meta.GetSqlBlockTerminator(), c.terminator);
        EXPECT_EQ(Sent(sql), Statements{L"SELECT ta_text_3 FROM kel_user.vq_table_attributes WHERE ta_obj_key = 0 "
                                        L"AND ta_type = 'M'"});
    }
}

TEST_F(SchedulerUiConfigSql, ObjectTypeSpaces)
{
    for (const RepositoryForm& form : kRepositoryForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        sql.When(L"vq_obj_type").Column(L"k", "integer").Column(L"t", "varchar").Column(L"i", "varchar");
        // Blanks and a tab around the names are to be trimmed, and a NULL name becomes an empty
        // string. Key 6 before key 5 shows that the order of the answer is kept, not sorted.
        sql.Row({L"6", L" dim_ts ", L"\tdim_ix"}).Row({L"5", std::nullopt, L"fact_ix "});
        StartSession(sql, form);
        CVqlMetaCom meta;
        EXPECT_EQ(meta.GetObjectTypeSpaces(),
                  (std::vector<ObjectTypeSpaces>{{6, L"dim_ts", L"dim_ix"}, {5, L"", L"fact_ix"}}));
        EXPECT_EQ(Sent(sql), Statements{L"SELECT ot_type_key, ot_tablespace, ot_index_tablespace FROM " + form.prefix +
                                        L"vq_obj_type WHERE ot_type_key IN (9, 6, 5, 2, 7, 8, 18, 20, 13, 21, 22, "
                                        L"26, 27, 28, 29, 30, 31, 32)" +
                                        form.terminator});
    }

    // A failure in the middle of the rows drops those read, and is reported
    // without the driver's diagnostic; a failed select with it.
    const CString message = L"Unable to select the tablespaces and indexspaces from the metadata\n";
    RecordedSql sql(RecordedRdbms::SqlServer);
    // Answers only the first call; the second select falls through to the error rule below. The
    // key column is declared as text so that "six" reaches the caller as a value that can't be
    // read as a key.
    sql.When(L"SELECT ot_type_key").Times(1).Column(L"k", "varchar").Column(L"t", "varchar").Column(L"i", "varchar");
    sql.Row({L"6", L"a", L"b"}).Row({L"six", L"a", L"b"});
    sql.When(L"SELECT ot_type_key").Error("42S02", L"Invalid object name 'vq_obj_type'.", 208);
    StartSession(sql, kRepositoryForms[0]);
    CVqlMetaCom meta;
    // The good row with key 6 came first, but the list is still empty: a partial answer is not
    // handed out.
    EXPECT_TRUE(meta.GetObjectTypeSpaces().empty());
    EXPECT_EQ(meta.lastError, message);
    EXPECT_TRUE(meta.GetObjectTypeSpaces().empty());
    EXPECT_EQ(meta.lastError, message + L" Invalid object name 'vq_obj_type'.");
    const Statements sent = Sent(sql);
    // Two calls, each a select followed by its error row, so the error rows are at positions 1 and
    // 3.
    ASSERT_EQ(sent.size(), 4u) << "each failure writes its error row";
    EXPECT_NE(sent[1].find(L"VqWrkError"), std::wstring::npos);
}

TEST_F(SchedulerUiConfigSql, UiConfigStatementsInEachForm)
{
    for (const RepositoryForm& form : kRepositoryForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // Each rule matches a fragment found in only one of the statements below. The insert
        // matches none of them and still succeeds.
        sql.When(L"select uc_key").Column(L"k", "integer").Row({L"7"});
        sql.When(L"COUNT(*)").Column(L"n", "integer").Row({L"2"});
        sql.When(L"sh_obj_key").Column(L"k", "integer").Row({L"9"});
        sql.When(L"lc_col_key").Column(L"k", "integer").Row({L"31"});
        StartSession(sql, form);
        CVqlMetaCom meta;
        EXPECT_TRUE(meta.InsertUiConfig(L"Default'Conn", L"ConnectionProperties", L"", L"{\"d\":\"it's\"}"));
        EXPECT_EQ(meta.FindUiConfigKey(L"default'conn"), 7);
        EXPECT_TRUE(meta.CountUiConfigs(L"defaultconnectionconfig"));
        int key = 0;
        EXPECT_TRUE(meta.FindScriptKey(L"DefaultBrowseScript", key));
        EXPECT_EQ(key, 9);
        // The last two arguments add a second condition, here lc_obj_key = 12, to the search by
        // name. The quote in the name is doubled in the statement.
        EXPECT_EQ(meta.LookupKeyByName(L"vq_load_col", L"lc_col_name", L"lc_col_key", L"it's", L"lc_obj_key", 12), 31);

        const CString p = form.prefix;
        const CString& t = form.terminator;
        // Only Teradata and Oracle name the key column in the insert: Teradata passes NULL for it
        // and Oracle the next sequence value. The other two leave it out. The value text also
        // holds the opening quote of the name, which is why it is a lone quote for them.
        const CString keyColumn = form.rdbmsType == 4 || form.rdbmsType == 5 ? L"uc_key," : L"";
        const CString keyValue = form.rdbmsType == 4   ? L" NULL, '"
                                 : form.rdbmsType == 5 ? L"vq_ui_config_seq.nextval, '"
                                                       : L"'";
        EXPECT_EQ(
            Sent(sql),
            (Statements{L"insert into " + p + L"vq_ui_config  (" + keyColumn +
                            L"uc_name,uc_type,uc_description,uc_config_json) values (" + keyValue +
                            L"Default''Conn','ConnectionProperties','','{\"d\":\"it''s\"}')" + t,
                        L"select uc_key from " + p + L"vq_ui_config where UPPER(uc_name) = UPPER('default''conn')" + t,
                        L"SELECT COUNT(*) FROM " + p +
                            L"vq_ui_config where UPPER(uc_name) = UPPER('defaultconnectionconfig')" + t,
                        L"SELECT sh_obj_key FROM " + p +
                            L"vq_scr_header where UPPER(sh_name) = UPPER('DefaultBrowseScript')" + t,
                        L"SELECT lc_col_key FROM " + p +
                            L"vq_load_col where UPPER(lc_col_name) = UPPER('it''s') and lc_obj_key "
                            L"= 12" +
                            t}));
    }
}

TEST_F(SchedulerUiConfigSql, UiConfigLookupsThatFindNothing)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // A row whose key is NULL must count as not found, just like an answer with no rows, which the
    // last rule gives to any statement the others don't match.
    sql.When(L"UPPER('nulled')").Column(L"k", "integer").Row({std::nullopt});
    sql.When(L"COUNT(*)").Column(L"n", "integer").Row({L"0"});
    sql.When(L"UPPER('broken')").Error("42S02", L"Invalid object name 'vq_ui_config'.", 208);
    sql.When(L"insert into").Error("23000", L"duplicate key");
    sql.Otherwise().Column(L"k", "integer");
    StartSession(sql, kRepositoryForms[0]);
    CVqlMetaCom meta;
    // Three times as many rounds as there are slots, so a lookup that kept its slot after finding
    // nothing would run out of them before the loop ends.
    for (int i = 0; i < 3 * CVqlMetaCom::MetaSlotCount; ++i) {
        EXPECT_EQ(meta.FindUiConfigKey(L"nothing"), -1);
        EXPECT_EQ(meta.FindUiConfigKey(L"nulled"), -1);
        EXPECT_FALSE(meta.CountUiConfigs(L"nothing"));
        // FindScriptKey reports through its return value and writes the key only on success, while
        // the other key lookups return -1.
        int key = 42;
        EXPECT_FALSE(meta.FindScriptKey(L"nothing", key));
        EXPECT_FALSE(meta.FindScriptKey(L"nulled", key));
        EXPECT_EQ(key, 42) << "left as it was";
        EXPECT_EQ(meta.LookupKeyByName(L"vq_load_col", L"lc_col_name", L"lc_col_key", L"c", L"lc_obj_key", 1), -1);
    }

    // Drops the statements of the loop, so that the count below covers this one lookup: the select
    // and its error row.
    sql.ClearLog();
    EXPECT_EQ(meta.FindUiConfigKey(L"broken"), -1);
    EXPECT_EQ(meta.lastError, L"Attempt to find ui configs has failed!\n Invalid object name 'vq_ui_config'.");
    Statements sent = sql.Statements();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find(L"VqWrkError"), std::wstring::npos) << "reported";

    // An insert that fails only answers so.
    sql.ClearLog();
    EXPECT_FALSE(meta.InsertUiConfig(L"n", L"t", L"d", L"{}"));
    // One statement means that no error row follows a failed insert, in contrast to the failed
    // lookup above.
    EXPECT_EQ(sql.Statements().size(), 1u);

    // Names of tables and columns go into the statement as they are, so only
    // plain ones are taken.
    sql.ClearLog();
    // Each pair is tried twice: first as table and name column, then with its column as the key
    // column of a good table. A rejected name and an empty answer both return -1, so only the
    // statement count tells them apart.
    for (const auto& [table, column] : {std::pair<CString, CString>{L"vq_load_col; DROP TABLE x", L"lc_col_name"},
                                        {L"vq_load_col", L"lc_col_name)"},
                                        {L"vq_load_col", L""},
                                        {L"1table", L"c"}}) {
        EXPECT_EQ(meta.LookupKeyByName(table, column, L"lc_col_key", L"c", L"lc_obj_key", 1), -1);
        EXPECT_EQ(meta.LookupKeyByName(L"vq_load_col", L"lc_col_name", column, L"c", L"lc_obj_key", 1), -1);
    }
    // The two that ran are the second calls of the first and last pairs, whose columns lc_col_name
    // and c are plain. The bracket and the empty name stop both calls of their pairs, and the
    // semicolon and the leading digit stop the first call of theirs.
    EXPECT_EQ(sql.Statements().size(), 2u) << "only the lookups whose names are all plain ran";
}

}  // namespace
}  // namespace Orvalin
