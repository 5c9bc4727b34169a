// What the connection, target and object reads of CVqlMetaCom send through
// the recording driver in the four forms of the repository, and what they
// make of the rows that come back: the effective database types and ODBC
// logins of connections, the data warehouse connection, the lists, the
// object with its settings and source mapping, views, procedure usage and
// the statements that run on a target connection.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/tests/support/LinkedTargetOperations.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Values = std::vector<std::optional<std::wstring>>;

// One repository database that the tests run against. The first two fields choose the recording
// driver and the type number given to the session; the three strings are what InForm writes into a
// statement, so one expected text can serve all four databases.
struct ReadForm {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    CString terminator;
    CString coalesce;
};

// The order of the rows matters: several tests take SQL Server as kReadForms[0] and Oracle as
// kReadForms[3]. Oracle is the odd one out, with an empty terminator and nvl, so an expected text
// that ends in " %T" keeps its last blank there and must still match exactly.
const ReadForm kReadForms[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L";", L"coalesce"},
    {RecordedRdbms::Db2, 3, L"DB2INST.", L";", L"coalesce"},
    {RecordedRdbms::Teradata, 4, L"DW.", L";", L"coalesce"},
    {RecordedRdbms::Oracle, 5, L"kel_user.", L"", L"nvl"},
};

// A statement written once for every form: "$" stands for the schema prefix,
// "%T" for the terminator and "%C" for the coalesce function.
CString InForm(const ReadForm& form, const CString& text)
{
    // The innermost call runs first, so the prefix goes in before the terminator and the function.
    // For Oracle, "%C(dt_target_key,0) FROM $vq_dim_tab%T" becomes "nvl(dt_target_key,0) FROM
    // kel_user.vq_dim_tab". A LIKE pattern such as '%DataWarehouse;%' passes through unchanged
    // because neither of its percent signs is followed by T or C; a pattern starting with one of
    // those capitals would be rewritten.
    return ReplaceAll(ReplaceAll(ReplaceAll(text, L"$", form.prefix), L"%T", form.terminator), L"%C", form.coalesce);
}

// ", xx_doc_1, ..., xx_doc_16".
CString DocColumns(const CString& prefix)
{
    CString text;
    // The numbers start at 1 while the array the object fills starts at 0, so column 16 is what a
    // test finds in docs[15]. The comma leads each name, which lets a caller append the list
    // straight after its last named column.
    for (int i = 1; i <= 16; ++i)
        text += L", " + prefix + L"_doc_" + std::to_wstring(i);
    return text;
}

// The 26 columns stand in the order in which AnswerConnections declares them and
// ConnectionRow::Fields fills them, so a change here has to be made in all three places. The text
// still holds "$" and ends in a blank: a test adds its WHERE clause and passes the whole through
// InForm.
const CString kConnectionSelect =
    L"SELECT dc_obj_key, dc_name, dc_type, dc_method, dc_host_id, dc_dblink_id, dc_database_id, dc_odbc_source, "
    L"dc_extract_userid, dc_extract_pwd, dc_admin_userid, dc_admin_pwd, dc_work_dir, dc_database_home, "
    L"dc_pre_login_act, dc_login_prompt, dc_password_prompt, dc_post_login_act, dc_command_prompt, "
    L"dc_telnet_attributes, dc_attributes, dc_connect_string, dc_server, dc_wizard_set_key, dc_db_type_ind, "
    L"dc_authentication FROM $vq_dbc_connect ";

// The text stops after the connection table so that a test can add its own join. With a LEFT JOIN
// a connection without targets stays in the list, as target key 0 and "<NoTarget>"; a plain JOIN
// drops it. COALESCE is written out rather than as "%C", so Oracle gets it here too and not nvl.
const CString kListSelect =
    L"SELECT dc_obj_key, dc_type, COALESCE(dt_target_key, 0) TargetKey, COALESCE(dc_db_type_ind, 0) DatabaseType, "
    L"dc_name, COALESCE(dt_name, '<NoTarget>') TargetName, dc_attributes, dt_database, dt_schema FROM "
    L"$vq_dbc_connect ";

// One stored connection row.
struct ConnectionRow {
    // The defaults describe an ordinary database connection on SQL Server, and key 3 is the
    // connection key that the target row of the first test points to. A test changes just the
    // fields it is about.
    int key = 3;
    CString name = L"Sales";
    // Type and database type are optional because a NULL in these columns is a case of its own: an
    // empty optional goes into the row as NULL, which is not the same as an empty string or "0".
    std::optional<CString> type = L"D";
    std::optional<CString> dbType = L"2";
    CString attributes;
    CString authentication;
    CString extractUser = L"loader";
    CString extractPwd = L"pw";
    CString odbcSource = L"SalesDsn";
    CString telnet;

    Values Fields() const
    {
        // The values go by position, in the column order of kConnectionSelect. Rows do not pass
        // through InForm, so the "$" given as command prompt stays a dollar sign.
        // "SSISCON=0003;ole;" carries the length of its text before the text: three characters,
        // "ole", which the connection test expects back under "OLEDB".
        return {std::to_wstring(key),
                name,
                type,
                L"ODBC",
                L"host",
                L"link",
                L"salesdb",
                odbcSource,
                extractUser,
                extractPwd,
                L"admin",
                L"apw",
                L"/work",
                L"/home",
                L"pre",
                L"login:",
                L"pass:",
                L"post",
                L"$",
                telnet,
                attributes,
                L"SSISCON=0003;ole;",
                L"srv",
                L"4",
                dbType,
                authentication};
    }
};

// Adds a rule that answers statements containing the pattern with the full column layout of a
// connection. An empty list of rows still declares the columns, which plays a query that ran well
// and found nothing.
RecordedSql& AnswerConnections(RecordedSql& sql, const CString& pattern, const std::vector<ConnectionRow>& rows)
{
    sql.When(pattern);
    for (const char* column : {"dc_obj_key",         "dc_name",           "dc_type",           "dc_method",
                               "dc_host_id",         "dc_dblink_id",      "dc_database_id",    "dc_odbc_source",
                               "dc_extract_userid",  "dc_extract_pwd",    "dc_admin_userid",   "dc_admin_pwd",
                               "dc_work_dir",        "dc_database_home",  "dc_pre_login_act",  "dc_login_prompt",
                               "dc_password_prompt", "dc_post_login_act", "dc_command_prompt", "dc_telnet_attributes",
                               "dc_attributes",      "dc_connect_string", "dc_server",         "dc_wizard_set_key",
                               "dc_db_type_ind",     "dc_authentication"}) {
        // The narrow name is widened character by character, which works because the column names
        // are plain ASCII. The three numeric columns are declared as integers and the rest as
        // text, so the reads fetch them with the types the repository would report.
        const std::string name(column);
        sql.Column(
            std::wstring(name.begin(), name.end()),
            name == "dc_obj_key" || name == "dc_wizard_set_key" || name == "dc_db_type_ind" ? "integer" : "varchar");
    }
    for (const ConnectionRow& row : rows)
        sql.Row(row.Fields());
    // Returning the driver lets a caller go on adding rules or rows in one expression.
    return sql;
}

// A rule whose result has `columns` columns and no row.
RecordedSql& NoRows(RecordedSql& sql, const CString& pattern, int columns)
{
    // The names c1, c2 and so on are mere placeholders, and since no row follows, one text type
    // does for all of them. The result stands for "nothing found", which the reads must tell apart
    // from a failed statement.
    sql.When(pattern);
    for (int i = 1; i <= columns; ++i)
        sql.Column(L"c" + std::to_wstring(i), "varchar");
    return sql;
}

// The columns of the object read with its target and connection.
RecordedSql& ObjectRecordColumns(RecordedSql& sql)
{
    // Twelve columns in the order of the object statement; the rows of the object, snapshot and
    // index tests follow it by position. The fourth is called "target" because the statement
    // selects an expression without an alias there, the target key with NULL turned into 0.
    const std::pair<const wchar_t*, const char*> columns[] = {
        {L"oo_obj_key", "integer"},     {L"oo_name", "varchar"},
        {L"oo_type_key", "integer"},    {L"target", "integer"},
        {L"dc_obj_key", "integer"},     {L"dc_db_type_ind", "integer"},
        {L"dt_database", "varchar"},    {L"dt_schema", "varchar"},
        {L"dc_database_id", "varchar"}, {L"dt_tgt_attributes", "varchar"},
        {L"dc_name", "varchar"},        {L"dt_name", "varchar"}};
    for (const auto& column : columns)
        sql.Column(column.first, column.second);
    return sql;
}

// Holds the helpers the tests share, but no data: each test builds its own recording driver,
// starts a session on it and then makes its CVqlMetaCom. What the tests do share is the global
// session state, which is why it has to be cleared between them.
class MetaReadSql : public ::testing::Test {
protected:
    // The session values are global, so those of one test would still be set in the next. Google
    // Test runs TearDown after a failed ASSERT as well, so an aborted test is cleaned up too.
    void TearDown() override { ResetMetaSessionGlobals(); }

    static void StartSession(const RecordedSql& sql, const ReadForm& form, const CString& vqUser = L"kel_user")
    {
        // The values go by position: database type, data source, login, password, database, schema
        // prefix, user and a last number. Tests rely on them further on: "metadb" and "kel_user"
        // come back as default schemas, and the user, replaced by "o'b" in the last test, ends up
        // in a Teradata query. The call comes before the CVqlMetaCom is made, and a loop over the
        // forms repeats it for each new driver.
        InitialiseMetaSessionValues({form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, vqUser, 1});
    }

    // The statements without Oracle's session identifier calls.
    static std::vector<CString> Sent(const RecordedSql& sql)
    {
        // Leaving these calls out lets one expected list hold for Oracle and the other databases
        // alike; the order of the remaining statements is kept. The result is a copy, so a test
        // can store it and compare it with a later call to see whether anything more was sent.
        std::vector<CString> sent;
        for (const auto& statement : sql.Statements())
            if (statement.find(L"DBMS_SESSION.set_identifier") == CString::npos)
                sent.push_back(statement);
        return sent;
    }

    static std::vector<CString> Expected(const ReadForm& form, std::initializer_list<CString> texts)
    {
        // Expands the texts one by one and keeps their order, because the tests compare whole
        // logs: a statement that is missing, added, moved or spaced differently makes the
        // comparison fail.
        std::vector<CString> expected;
        for (const CString& text : texts)
            expected.push_back(InForm(form, text));
        return expected;
    }
};

// Runs one read after another on a single log and compares that log at the end, so the order of
// the calls is the order of the expected texts. A new read in the middle needs its statements at
// the same place in the list.
TEST_F(MetaReadSql, TargetConnectionAndListStatementsInEachForm)
{
    for (const ReadForm& form : kReadForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The second column carries connection key 3, which leads the target read on to that
        // connection; that is why this one call sends a target, a connection and a target key
        // statement. The attributes supply the owner "dbo" and the colour 12 that are checked
        // below.
        sql.When(L"WHERE dt_target_key = 7")
            .Column(L"dt_name", "varchar")
            .Column(L"key", "integer")
            .Column(L"dt_database", "varchar")
            .Column(L"dt_schema", "varchar")
            .Column(L"dt_work_url", "varchar")
            .Column(L"dt_work_dir", "varchar")
            .Column(L"dt_tgt_attributes", "varchar")
            .Row({L"Load", L"3", L"dw", L"stage", L"http://w", L"/w", L"TGTOWNER=dbo;TGTCOLOR=12;"});
        AnswerConnections(sql, L"WHERE dc_obj_key = 3", {ConnectionRow{}});
        // The rule matches on the form of the lookup and not on the name asked for, so any name
        // gets the row "Sales". That shows that the stored name replaces the one the caller put
        // in.
        AnswerConnections(sql, L"WHERE UPPER(dc_name)", {ConnectionRow{}});
        ConnectionRow warehouse;
        warehouse.key = 10;
        warehouse.name = L"DataWarehouse";
        warehouse.attributes = L"DataWarehouse;";
        // This row passes the LIKE filter without being the warehouse. Its attribute is a note of
        // 14 characters whose text happens to be "DataWarehouse;". The read must therefore take
        // the attributes apart after the query. It comes last on purpose: a read that merely kept
        // the last row would return key 11 instead of 10.
        ConnectionRow mentions;
        mentions.key = 11;
        mentions.name = L"Mentions";
        mentions.attributes = L"Notes~=0014;DataWarehouse;;";
        AnswerConnections(sql, L"LIKE '%DataWarehouse;%'", {warehouse, mentions});
        // The pattern stops before the key, so connections 3 and 10 both get these rows. The NULL
        // between the two keys must add nothing: the expected set is 7 and 9, without a 0.
        sql.When(L"WHERE dt_connect_key = ")
            .Column(L"dt_target_key", "integer")
            .Row({L"9"})
            .Row({std::nullopt})
            .Row({L"7"});
        // Two rows answer a question that has a single result. The second must win, and its NULL
        // key must become 0 and not leave the 1 of the row before it.
        sql.When(L"ta_type = 'Z'")
            .Column(L"secret_id", "integer")
            .Column(L"secret", "varchar")
            .Row({L"1", L"old"})
            .Row({{}, L"new"});
        // The alias "TargetName" occurs in the three list statements and in none of the other
        // statements expected here, so this one rule serves them all. The first row is a
        // connection without a target; the second has NULL for both its type letter and its
        // database type.
        sql.When(L"TargetName")
            .Column(L"dc_obj_key", "integer")
            .Column(L"dc_type", "varchar")
            .Column(L"TargetKey", "integer")
            .Column(L"DatabaseType", "integer")
            .Column(L"dc_name", "varchar")
            .Column(L"TargetName", "varchar")
            .Column(L"dc_attributes", "varchar")
            .Column(L"dt_database", "varchar")
            .Column(L"dt_schema", "varchar")
            .Row({L"10", L"D", L"0", L"2", L"DataWarehouse", L"<NoTarget>", L"DataWarehouse;", {}, {}})
            .Row({L"11", {}, L"5", {}, L"Mentions", L"T", L"Notes~=0014;DataWarehouse;;", L"d", L"s"});
        StartSession(sql, form);
        CVqlMetaCom meta;

        // With just the key set, the read has to fill in the target, its connection and the keys
        // of all targets on that connection. The temporary database is not among the target's
        // attributes, so it falls back to the target's own database, "dw".
        structVqlTarget target;
        target.targetKey = 7;
        ASSERT_TRUE(meta.GetTarget(target)) << meta.lastError;
        EXPECT_EQ(target.name, L"Load");
        EXPECT_EQ(target.targetAttributes.owner, L"dbo");
        EXPECT_EQ(target.targetAttributes.color, 12);
        EXPECT_EQ(target.targetAttributes.tempDb, L"dw") << "the target's database";
        EXPECT_EQ(target.connection.objKey, 3);
        EXPECT_EQ(target.connection.targetKeys, (std::set<std::int32_t>{7, 9}));

        structVqlConnection byName;
        // The name is upper-cased and its quote doubled before it enters the statement, giving
        // 'O''B' in the expected text. The column is upper-cased in the query as well, so the
        // lookup does not depend on case.
        byName.name = L"o'b";
        ASSERT_TRUE(meta.GetConnection(byName, false)) << meta.lastError;
        EXPECT_EQ(byName.name, L"Sales") << "the stored name";

        // The last row that carries the mark as an item of its own.
        structVqlConnection warehouseRead;
        // Neither a key nor a name is set, and this is what makes GetConnection look for the data
        // warehouse connection.
        ASSERT_TRUE(meta.GetConnection(warehouseRead)) << meta.lastError;
        EXPECT_EQ(warehouseRead.objKey, 10);
        EXPECT_TRUE(warehouseRead.attributeValues.isDataWarehouse);

        // Starting at -1 proves that the read really writes the 0 expected below.
        std::int32_t secretId = -1;
        CString secret;
        ASSERT_TRUE(meta.GetSharedSecret(secretId, secret)) << meta.lastError;
        EXPECT_EQ(secretId, 0) << "the last row's, NULL read as 0";
        EXPECT_EQ(secret, L"new");

        // The vector starts with one entry that does not belong there. Exactly two entries
        // afterwards show that the list is cleared before it is filled.
        std::vector<ConnectionTargetEntry> entries(1);
        ASSERT_TRUE(meta.ListConnectionsAndTargets(entries)) << meta.lastError;
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].connectionTargetName, L"DataWarehouse:<NoTarget>");
        EXPECT_TRUE(entries[0].isDataWarehouse);
        // A connection counts as foreign when its database type differs from the repository's. The
        // stored type is 2, so the flag is false on SQL Server (2) and true for the types 3, 4 and
        // 5. The second entry has no type, and an unknown type does not count as foreign.
        EXPECT_EQ(entries[0].isForeignDatabase, form.rdbmsType != 2);
        EXPECT_EQ(entries[0].connectionType, 1);
        EXPECT_EQ(entries[1].connectionTargetName, L"Mentions:T");
        EXPECT_FALSE(entries[1].isDataWarehouse) << "a note is no mark";
        EXPECT_FALSE(entries[1].isForeignDatabase);
        EXPECT_EQ(entries[1].connectionType, 0);
        EXPECT_EQ(entries[1].targetKey, 5);
        EXPECT_EQ(entries[1].schema, L"s");
        // The driver gives the same two rows to both calls, so the difference shows in the
        // statements alone. The pair true, true sends a LEFT JOIN and lets in type M connections
        // of database type 12; the pair false, false sends a plain JOIN and leaves them out.
        ASSERT_TRUE(meta.ListDatabaseConnectionTargets(entries, true, true));
        ASSERT_TRUE(meta.ListDatabaseConnectionTargets(entries, false, false));
        EXPECT_EQ(entries.size(), 2u) << "replaced, not appended";

        // This statement follows each of the three connection reads with the key of the row found,
        // not with what was asked: the read by name sends it with 3, the warehouse read with 10.
        const CString keys = L"SELECT dt_target_key FROM $vq_dbc_target WHERE dt_connect_key = ";
        EXPECT_EQ(
            Sent(sql),
            Expected(
                form,
                {L"SELECT dt_name, %C(dt_connect_key,0) , dt_database,dt_schema,dt_work_url, dt_work_dir, "
                 L"dt_tgt_attributes FROM $vq_dbc_target WHERE dt_target_key = 7 %T",
                 kConnectionSelect + L"WHERE dc_obj_key = 3 %T", keys + L"3 %T",
                 kConnectionSelect + L"WHERE UPPER(dc_name) = 'O''B' %T", keys + L"3 %T",
                 kConnectionSelect + L"WHERE dc_attributes LIKE '%DataWarehouse;%' %T", keys + L"10 %T",
                 L"SELECT ta_val_1 AS secret_id, ta_text_1 AS secret   FROM $vq_table_attributes  WHERE ta_type "
                 L"= 'Z'    AND ta_obj_key = 0",
                 kListSelect + L"LEFT JOIN $vq_dbc_target ON dt_connect_key = dc_obj_key ORDER BY dc_name, dt_name%T",
                 kListSelect + L"LEFT JOIN $vq_dbc_target ON dt_connect_key = dc_obj_key  WHERE dc_type NOT IN "
                               L"('U', 'W', 'A', 'H', 'M') OR (dc_type = 'M' AND dc_db_type_ind = 12) ORDER BY "
                               L"dc_name, dt_name%T",
                 kListSelect + L"JOIN $vq_dbc_target ON dt_connect_key = dc_obj_key  WHERE dc_type NOT IN ('U', "
                               L"'W', 'A', 'H', 'M') ORDER BY dc_name, dt_name%T"}));
    }
}

// Checks how the stored type letter and database number turn into the type a connection is worked
// with, and which login ODBC gets. The rows are read one connection at a time by key.
TEST_F(MetaReadSql, ConnectionsGetTheirEffectiveDatabaseTypeAndOdbcLogin)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    struct Case {
        // The first two values after the label are what is stored; the three numbers are what the
        // read must return. The last two differ on purpose: dbTypeInd keeps close to the stored
        // number, while databaseType is the type in effect after the letter has been taken into
        // account.
        const char* what;
        std::optional<CString> type;
        std::optional<CString> dbType;
        int connectionType;
        int dbTypeInd;
        int databaseType;
    };
    // Hive on a Hadoop connection keeps indicator 8 but works as type 1. An analysis server with 0
    // or NULL gets 9 in both fields. A database with NULL keeps indicator 0 and takes the
    // repository's type, 2. The last row shows that letters are case-sensitive: "d" is not "D", so
    // the connection type is 0, as for a NULL letter.
    const Case cases[] = {
        {"Hadoop with Hive is Other", L"H", L"8", 7, 8, 1},
        {"Tabular analysis server", L"M", L"12", 5, 12, 12},
        {"analysis server without type", L"M", L"0", 5, 9, 9},
        {"Analysis Server 2000 with NULL", L"A", {}, 6, 9, 9},
        {"Windows", L"W", L"2", 4, 2, 1},
        {"a database without type is the repository's", L"D", {}, 1, 0, 2},
        {"ODBC on Oracle", L"O", L"5", 2, 5, 5},
        {"no type letter", {}, L"6", 0, 6, 6},
        {"an unknown letter", L"d", L"6", 0, 6, 6},
    };
    // The cases get the keys 100, 101 and so on in table order. The loop that reads them back
    // starts from 100 again and depends on the same order.
    int key = 100;
    for (const Case& c : cases) {
        ConnectionRow row;
        row.key = key++;
        row.type = c.type;
        row.dbType = c.dbType;
        // The blank at the end of the pattern closes the number. Without it a rule for key 10
        // would also match a statement for key 100; the statement has a blank before its
        // terminator, so the pattern still fits.
        AnswerConnections(sql, L"WHERE dc_obj_key = " + std::to_wstring(row.key) + L" ", {row});
    }
    // The stored password is scrambled. The read of key 201 must return the plain "s3cret", while
    // the cases above store the plain "pw" and get it back unchanged.
    const CString scrambled = ScramblePassword(L"s3cret");
    ConnectionRow wallet;
    wallet.key = 200;
    wallet.dbType = L"4";
    // The wallet user and the wallet string are written as a length followed by the text, "  2;tu"
    // and "  3;abc", the length padded with blanks. DefODBCUser is a plain number, 2, and comes
    // back as defOdbcUser on the Teradata connection.
    wallet.authentication = L"DefODBCUser~= 2;TDWalletUser~=  2;tu;TDWalletStr~=  3;abc;ExtPwdSecMode~= 1;";
    wallet.extractPwd = scrambled;
    // A copy that differs in its key and in its database type, 2 instead of 4. Whatever login the
    // read returns differently is therefore due to the database type and not to the stored
    // authentication.
    ConnectionRow walletElsewhere = wallet;
    walletElsewhere.key = 201;
    walletElsewhere.dbType = L"2";
    // A Unix connection with its telnet attributes set. Its database type stays at the default 2,
    // so the expected type 1 must come from the letter.
    ConnectionRow shell;
    shell.key = 202;
    shell.type = L"U";
    shell.name = L"Unix box";
    shell.telnet = L"SSH;SSHPATH~=/usr/bin/ssh -p 22;";
    AnswerConnections(sql, L"WHERE dc_obj_key = 200 ", {wallet});
    AnswerConnections(sql, L"WHERE dc_obj_key = 201 ", {walletElsewhere});
    AnswerConnections(sql, L"WHERE dc_obj_key = 202 ", {shell});
    // The next rules declare columns without rows, so that the lookups by name, by warehouse mark
    // and by target key at the end of the test run and find nothing.
    AnswerConnections(sql, L"WHERE UPPER(dc_name)", {});
    AnswerConnections(sql, L"LIKE '%DataWarehouse;%'", {});
    NoRows(sql, L"WHERE dt_connect_key", 1);
    NoRows(sql, L"WHERE dt_target_key", 7);
    StartSession(sql, kReadForms[0]);
    CVqlMetaCom meta;

    key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structVqlConnection connection;
        connection.objKey = key++;
        // The preset 99 is not an expected value in any case, so the check below fails if the read
        // leaves the field untouched.
        connection.databaseType = 99;
        ASSERT_TRUE(meta.GetConnection(connection)) << meta.lastError;
        EXPECT_EQ(connection.connectionType, c.connectionType);
        EXPECT_EQ(connection.dbTypeInd, c.dbTypeInd);
        EXPECT_EQ(connection.databaseType, c.databaseType);
        // With no authentication stored, the ODBC login falls back to the extract user and its
        // password.
        EXPECT_EQ(connection.credentials.odbcUser, L"loader");
        EXPECT_EQ(connection.credentials.odbcPassword, L"pw");
        EXPECT_EQ(connection.connectValues.ssisConnections.at("OLEDB"), L"ole");
    }

    // The same record serves three reads with just the key changed. Each read must replace what
    // the one before left behind: the default schema "tu" from key 200 has to be empty again after
    // key 201.
    structVqlConnection read;
    read.objKey = 200;
    ASSERT_TRUE(meta.GetConnection(read)) << meta.lastError;
    EXPECT_EQ(read.credentials.defOdbcUser, 2);
    EXPECT_EQ(read.credentials.odbcUser, L"tu");
    // The password is not a stored one: the wallet string "abc" is wrapped as $tdwallet(abc), and
    // the extract password of the row is passed over.
    EXPECT_EQ(read.credentials.odbcPassword, L"$tdwallet(abc)");
    EXPECT_EQ(read.attributeValues.defSch, L"tu") << "Teradata's default schema is the ODBC login's";
    read.objKey = 201;
    ASSERT_TRUE(meta.GetConnection(read)) << meta.lastError;
    EXPECT_EQ(read.credentials.defOdbcUser, 1) << "the wallet logs on to Teradata only";
    EXPECT_EQ(read.credentials.odbcUser, L"loader");
    EXPECT_EQ(read.credentials.odbcPassword, L"s3cret") << "stored scrambled";
    EXPECT_EQ(read.credentials.tdWalletUserPlain, L"tu");
    EXPECT_EQ(read.attributeValues.defSch, L"") << "SQL Server has no derived default";
    read.objKey = 202;
    ASSERT_TRUE(meta.GetConnection(read)) << meta.lastError;
    EXPECT_EQ(read.telnetType, L"SSH");
    EXPECT_EQ(read.sshPath, L"/usr/bin/ssh -p 22");
    // The row names no shell, so this is the default given to a Unix connection.
    EXPECT_EQ(read.attributeValues.scriptShell, L"/bin/ksh");
    EXPECT_EQ(read.databaseType, 1);

    // A name not found is left upper-cased; a target key of 0 reads the data
    // warehouse connection without a target query.
    structVqlConnection ghost;
    ghost.name = L"ghost";
    EXPECT_FALSE(meta.GetConnection(ghost));
    EXPECT_EQ(ghost.name, L"GHOST");
    EXPECT_EQ(meta.lastError, L"The specified connection could not be found.");
    // The reads so far are cleared so that the comparison below sees the statements of the next
    // call alone.
    sql.ClearLog();
    structVqlTarget none;
    EXPECT_FALSE(meta.GetTarget(none));
    EXPECT_EQ(meta.lastError, L"The specified connection could not be found.");
    // The first part goes through InForm; the WHERE clause is joined on afterwards and is
    // therefore already written with SQL Server's terminator.
    EXPECT_EQ(Sent(sql), std::vector<CString>{InForm(kReadForms[0], kConnectionSelect) +
                                              L"WHERE dc_attributes LIKE '%DataWarehouse;%' ;"});
    // With a real key the target query itself is sent and finds no row, so the message speaks of
    // the target. With key 0 it spoke of the connection.
    none.targetKey = 5;
    EXPECT_FALSE(meta.GetTarget(none));
    EXPECT_EQ(meta.lastError, L"The specified target could not be found.");
}

// Follows one object through its reads: by name with settings, by key in the short form, as the
// parent of a source mapping, and as a view. The log is compared at the end, so it also shows
// which statements are left out.
TEST_F(MetaReadSql, ObjectStatementsInEachForm)
{
    for (const ReadForm& form : kReadForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The first value of the row, 40, is the key of the parent object and leads on to the
        // object read. The last two are the build and update keys that the mapping must keep as
        // its own.
        sql.When(L"vq_source_mapping_tab WHERE smt_source_mapping_key = 5")
            .Column(L"smt_parent_obj_key", "integer")
            .Column(L"smt_table_name", "varchar")
            .Column(L"smt_short_name", "varchar")
            .Column(L"smt_description", "varchar")
            .Column(L"smt_build_key", "integer")
            .Column(L"smt_update_key", "integer")
            .Row({L"40", L"sm_load", L"sml", L"mapping", L"3", L"4"});
        // The connection in this row is a SQL Server (type 2) in all four forms. Terminator and
        // sequence handling must follow this connection and not the repository, which is why the
        // expected values below are the same when the repository is Oracle.
        ObjectRecordColumns(sql.When(L"LEFT JOIN " + form.prefix + L"vq_dbc_target"))
            .Row({L"40", L"o_b", L"6", L"7", L"3", L"2", L"DW", L"dbo", L"conndb", L"TGTOWNER=own;", L"Warehouse",
                  L"dw"});
        sql.When(L"SELECT dt_short_name").Column(L"dt_short_name", "varchar").Column(L"dt_display_name", "varchar");
        sql.Column(L"dt_description", "varchar").Column(L"dt_schema", "varchar").Column(L"dt_tablespace", "varchar");
        sql.Column(L"ts2", "varchar");
        for (const char* column : {"build", "update", "get", "script", "zero"})
            sql.Column(std::wstring(column, column + std::char_traits<char>::length(column)), "integer");
        sql.Column(L"dt_type_ind", "varchar");
        for (int doc = 1; doc <= 16; ++doc)
            sql.Column(L"doc" + std::to_wstring(doc), "varchar");
        // The order is that of the settings statement: names and texts, the keys, the type letter,
        // then the 16 documents. The fourth value, "ignored", is the schema of the settings row;
        // the qualified name must use the target's "dbo". The empty value after "ts" is a NULL
        // that has to read as an empty string.
        Values detail = {L"ob", L"O B", L"the table", L"ignored", L"ts", {}, L"11", L"12", L"13", L"0", L"0", L"H"};
        for (int doc = 1; doc <= 16; ++doc)
            detail.push_back(L"d" + std::to_wstring(doc));
        sql.Row(detail);
        // The column name is padded with blanks, as a CHAR column would return it, and has to come
        // back trimmed. The sequence name is NULL, so it must be derived from the short name: "ob"
        // gives "ob_seq".
        sql.When(L"artificial_key_ind")
            .Column(L"dc_col_name", "varchar")
            .Column(L"dc_data_type", "varchar")
            .Column(L"dt_artificial_seq", "varchar")
            .Row({L"ob_key  ", L"integer", {}});
        // A dimension view takes its view text from the dimension's own table. "Distinct~;" among
        // the attributes is what sets isDistinct.
        sql.When(L"dt_view_where")
            .Column(L"w", "varchar")
            .Column(L"t", "varchar")
            .Column(L"where", "varchar")
            .Column(L"attributes", "varchar")
            .Column(L"gen", "varchar")
            .Column(L"post", "varchar")
            .Column(L"lock", "varchar")
            .Row({L"vw", L"D", L"", L"Distinct~;", L"", L"", {}});
        // The letter U marks a user-defined view, whose statement is pieced together from five
        // columns. From the generation text and the WHERE text, the part after the marker counts.
        // The parts join as "  CREATE VIEW v AS", " w", " A", " P" and " W", so the column
        // selected first comes last. The lock mode loses its trailing blanks.
        sql.When(L"vt_view_where")
            .Column(L"w", "varchar")
            .Column(L"t", "varchar")
            .Column(L"where", "varchar")
            .Column(L"attributes", "varchar")
            .Column(L"gen", "varchar")
            .Column(L"post", "varchar")
            .Column(L"lock", "varchar")
            .Row({L" W", L"U", L"x~ENDWHERE~; w", L" A", L"gen~ENDGEN~;  CREATE VIEW v AS", L" P", L"ACCESS  "});
        StartSession(sql, form);
        CVqlMetaCom meta;

        int result = -1;
        structVqlObject object;
        // Asked for by a name whose quote the repository's SQL doubles; the
        // row answers with one its target takes (o'b is refused there).
        object.name = L"o'b";
        EXPECT_EQ(meta.GetObject(result, object, false, false), CVqlMetaCom::ObjectRead) << meta.lastError;
        EXPECT_TRUE(object.found);
        // Made up of the target's database, the target's schema and the object's name, all from
        // the object row.
        EXPECT_EQ(object.qualifiedName, L"DW.dbo.o_b");
        EXPECT_EQ(object.owner, L"own");
        EXPECT_EQ(object.terminator, L";") << "the connection's SQL Server";
        EXPECT_EQ(object.tablespace2, L"");
        EXPECT_EQ(object.buildKey, 11);
        EXPECT_EQ(object.getKey, 13);
        EXPECT_TRUE(object.isHistoryType);
        EXPECT_EQ(object.docs[15], L"d16");
        EXPECT_EQ(object.artificialKeyColumn, L"ob_key");
        EXPECT_EQ(object.sequenceName, L"ob_seq");
        EXPECT_EQ(object.qualifiedSequenceName, L"DW.dbo.ob_seq");
        EXPECT_FALSE(object.artificialKeyUsesSequence) << "SQL Server keys are identities";

        structVqlObjectLookup lookup;
        // resolveDatabase changes how the statement selects the database, and basicOnly ends the
        // read after that first statement. This is why the expected log shows no settings
        // statement between this read and the mapping's.
        lookup.resolveDatabase = true;
        lookup.basicOnly = true;
        object = structVqlObject{};
        object.objKey = 40;
        EXPECT_EQ(meta.GetObject(result, object, lookup), CVqlMetaCom::ObjectRead);
        EXPECT_FALSE(object.found) << "a basic read";
        EXPECT_TRUE(object.qualifiedName.empty());

        // Type 69 sends the key to the source mapping table. The read then fetches the parent
        // object with the key found there, moves it into the parent fields and leaves the
        // mapping's own type, key and name in front. No settings are read for the parent.
        structVqlObject mapping;
        mapping.objType = 69;
        mapping.objKey = 5;
        EXPECT_EQ(meta.GetObject(result, mapping, true, true), CVqlMetaCom::ObjectRead);
        EXPECT_EQ(mapping.objType, 69);
        EXPECT_EQ(mapping.objKey, 5);
        EXPECT_EQ(mapping.name, L"sm_load");
        EXPECT_EQ(mapping.parentName, L"o_b");
        EXPECT_EQ(mapping.parentObjKey, 40);
        EXPECT_EQ(mapping.parentObjType, 6);
        EXPECT_EQ(mapping.typeName, L"Source Mapping");
        EXPECT_EQ(mapping.typeInd, L"Source Mapping");
        EXPECT_EQ(mapping.buildKey, 3);
        EXPECT_EQ(mapping.updateKey, 4);

        // Type 12 reads the dimension table and type 18 the view table, as the last two expected
        // statements show. Both calls fill the same info record, so the second must not keep
        // values of the first, such as the view text "vw".
        structVqlObject dimensionView;
        dimensionView.objKey = 40;
        dimensionView.objType = 12;
        dimensionView.connectionDbType = 7;
        structVqlViewInfo info;
        ASSERT_TRUE(meta.GetViewInfo(dimensionView, info, false)) << meta.lastError;
        EXPECT_EQ(info.isDistinct, 1);
        EXPECT_EQ(info.canReplace, 0) << "not on Greenplum";
        EXPECT_EQ(info.viewWhere, L"vw");
        structVqlObject view = dimensionView;
        view.objKey = 41;
        view.objType = 18;
        view.connectionDbType = 2;
        ASSERT_TRUE(meta.GetViewInfo(view, info, false)) << meta.lastError;
        EXPECT_EQ(info.isUserDefined, 1);
        EXPECT_EQ(info.isFullStatement, 1);
        EXPECT_EQ(info.canReplace, 0) << "a full CREATE statement, whatever the database";
        EXPECT_EQ(info.definition, L"  CREATE VIEW v AS w A P W");
        EXPECT_EQ(info.lockMode, L"ACCESS");

        // The object statement is cut in two where the database is selected, since that expression
        // is the one part that changes with resolveDatabase.
        const CString objectSelect =
            L"SELECT oo_obj_key, oo_name, oo_type_key, %C(dt_target_key,0)  , dc_obj_key, dc_db_type_ind";
        const CString objectFrom =
            L", dt_schema, dc_database_id, dt_tgt_attributes, dc_name, dt_name  FROM $vq_obj_object LEFT JOIN "
            L"$vq_dbc_target ON "
            L"dt_target_key = oo_target_key LEFT JOIN $vq_dbc_connect ON dc_obj_key = dt_connect_key ";
        // SQL Server alone can fall back to db_name(), for an object without a target and for a
        // warehouse target without a stored database. The other three databases get an empty
        // string when there is no target.
        const CString resolved = form.rdbmsType == 2
                                     ? L", CASE WHEN dt_target_key IS NOT NULL THEN CASE WHEN COALESCE(dt_database,'') "
                                       L"= '' AND dc_attributes LIKE '%DataWarehouse;%' THEN db_name() ELSE "
                                       L"dt_database END ELSE db_name() END"
                                     : L", CASE WHEN dt_target_key IS NOT NULL THEN dt_database ELSE '' END";
        EXPECT_EQ(
            Sent(sql),
            Expected(
                form,
                {objectSelect + L", dt_database" + objectFrom + L"WHERE UPPER(oo_name) = 'O''B' %T",
                 L"SELECT dt_short_name, dt_display_name, dt_description, dt_schema, dt_tablespace, CAST(NULL AS "
                 L"CHAR), dt_build_key, dt_update_key, dt_get_key, 0, 0, dt_type_ind" +
                     DocColumns(L"dt") + L" FROM $vq_dim_tab WHERE dt_obj_key = 40%T",
                 L"SELECT dc_col_name, dc_data_type, dt_artificial_seq FROM  $vq_dim_tab, $vq_dim_col WHERE "
                 L"dt_obj_key = 40 AND dt_obj_key = dc_obj_key AND dc_artificial_key_ind = 'Y' ",
                 objectSelect + resolved + objectFrom + L"WHERE oo_obj_key = 40 %T",
                 L"SELECT smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, "
                 L"smt_update_key FROM $vq_source_mapping_tab WHERE smt_source_mapping_key = 5%T",
                 objectSelect + L", dt_database" + objectFrom + L"WHERE oo_obj_key = 40 %T",
                 L"SELECT dt_view_where,  dt_type_ind, dt_where, dt_attributes, dt_gen_spec, dt_post_fix,CAST(NULL "
                 L"AS CHAR) FROM $vq_dim_tab WHERE dt_obj_key = 40 %T",
                 L"SELECT vt_view_where,  vt_type_ind, vt_where, vt_attributes, vt_gen_spec, vt_post_fix, "
                 L"vt_lock_mode FROM $vq_view_tab WHERE vt_obj_key = 41 %T"}));
    }
}

// Spells out the settings statement for one type of each kind. The columns must keep their places
// whatever the table has, so a missing one is filled with 0 or CAST(NULL AS CHAR). That makes 12
// settings and 16 documents, 28 columns, for all four types.
TEST_F(MetaReadSql, EachTypeReadsItsOwnSettingsColumns)
{
    struct Case {
        int type;
        CString table;
        CString columns;  // after "SELECT "
    };
    // The texts run to the end of the statement, with SQL Server's prefix and terminator already
    // in them, because they are compared without InForm. Load and export tables have a procedure
    // key where the others have the update key, and a script key where the others have 0.
    const Case cases[] = {
        {7, L"vq_stage_tab",
         L"st_short_name, CAST(NULL AS CHAR), st_description, st_schema, st_tablespace, st_tablespace2, "
         L"st_build_key, st_update_key, 0, 0, 0, st_type_ind" +
             DocColumns(L"st") + L" FROM dbo.vq_stage_tab WHERE st_obj_key = 50;"},
        {8, L"vq_load_tab",
         L"lt_short_name, CAST(NULL AS CHAR), lt_description, lt_schema, lt_tablespace, lt_tablespace2, 0, "
         L"lt_procedure_key, 0, lt_script_key, 0, CAST(NULL AS CHAR)" +
             DocColumns(L"lt") + L" FROM dbo.vq_load_tab WHERE lt_obj_key = 50;"},
        {13, L"vq_export_tab",
         L"et_short_name, CAST(NULL AS CHAR), et_description, et_schema, et_tablespace, CAST(NULL AS CHAR), 0, "
         L"et_procedure_key, 0, et_script_key, 0, CAST(NULL AS CHAR)" +
             DocColumns(L"et") + L" FROM dbo.vq_export_tab WHERE et_obj_key = 50;"},
        {29, L"vq_normal_tab",
         L"nt_short_name, nt_display_name, nt_description, nt_schema, nt_tablespace, CAST(NULL AS CHAR), "
         L"nt_build_key, nt_update_key, nt_get_key, 0, 0, nt_type_ind" +
             DocColumns(L"nt") + L" FROM dbo.vq_normal_tab WHERE nt_obj_key = 50;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordedSql sql(RecordedRdbms::SqlServer);
        sql.When(L"LEFT JOIN dbo.vq_dbc_target")
            .Column(L"oo_obj_key", "integer")
            .Column(L"oo_name", "varchar")
            .Column(L"oo_type_key", "integer")
            .Column(L"target", "integer")
            .Column(L"dc_obj_key", "integer")
            .Column(L"dc_db_type_ind", "integer")
            .Column(L"dt_database", "varchar")
            .Column(L"dt_schema", "varchar")
            .Column(L"dc_database_id", "varchar")
            .Column(L"dt_tgt_attributes", "varchar")
            .Column(L"dc_name", "varchar")
            .Column(L"dt_name", "varchar")
            .Row({L"50", L"T", std::to_wstring(c.type), L"1", L"2", L"2", L"DW", L"dbo", {}, {}, L"Warehouse", L"dw"});
        // The pattern is shared by the four settings statements, so one rule answers them all with
        // no row. The read then fails, but the statement has been sent by that time, and its text
        // is what this test is after.
        NoRows(sql, L"_short_name", 28);
        StartSession(sql, kReadForms[0]);
        CVqlMetaCom meta;
        structVqlObject object;
        object.objKey = 50;
        int result = -1;
        EXPECT_EQ(meta.GetObject(result, object, true, false), CVqlMetaCom::ObjectReadFailed);
        EXPECT_EQ(meta.lastError, L"The specified object detail could not be found.") << "no settings row";
        // The first statement is the object read, the second the settings read. The size is
        // asserted first, because indexing a shorter log would be undefined behaviour.
        const std::vector<CString> sent = Sent(sql);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1], L"SELECT " + c.columns);
    }
}

// A settings row of a dimension or normalized table: key first when `key`.
Values SettingsRow(std::optional<CString> key, const CString& shortName, const CString& buildKey)
{
    // Builds 28 values, or 29 with the key in front. The order must stay that of SettingsColumns,
    // and a test has to use the key in both or in neither, or else all values move by one column.
    Values row;
    if (key)
        row.push_back(*key);
    for (const CString& value :
         {shortName, CString(L"O B"), CString(L"the table"), CString(L"ignored"), CString(L"ts"), CString(), buildKey,
          CString(L"12"), CString(L"13"), CString(L"0"), CString(L"0"), CString(L"H")})
        row.push_back(value);
    for (int doc = 1; doc <= 16; ++doc)
        row.push_back(L"d" + std::to_wstring(doc));
    return row;
}

RecordedSql& SettingsColumns(RecordedSql& sql, bool key)
{
    if (key)
        sql.Column(L"key", "integer");
    // The loop runs over plain character pointers, so the end of a name has to be found through
    // its length before it can be widened.
    for (const char* column : {"short", "display", "description", "schema", "ts", "ts2"})
        sql.Column(std::wstring(column, column + std::char_traits<char>::length(column)), "varchar");
    for (const char* column : {"build", "update", "get", "script", "zero"})
        sql.Column(std::wstring(column, column + std::char_traits<char>::length(column)), "integer");
    sql.Column(L"type_ind", "varchar");
    for (int doc = 1; doc <= 16; ++doc)
        sql.Column(L"doc" + std::to_wstring(doc), "varchar");
    return sql;
}

// The bulk column read of the tables whose column prefix is `p` + "c".
CString ColumnListIn(const CString& p, const CString& keys)
{
    // With "d" the column prefix becomes "dc_" and the table vq_dim_col; any other prefix leads to
    // vq_normal_col, so a third table type needs a change here.
    const CString c = p + L"c_";
    // The uneven spacing around the commas is that of the statement sent. The texts are compared
    // exactly, so tidying it up here would make the test fail.
    CString sql = L"SELECT " + c + L"col_key, " + c + L"col_name, " + c + L"data_type, " + c + L"nulls_flag, " + c +
                  L"format, " + c + L"display_name," + c + L"case_flag, " + c + L"compress_flag, " + c +
                  L"compress_value, " + c + L"default_value, " + c + L"numeric_flag, " + c + L"src_table, " + c +
                  L"src_column, " + c + L"src_strategy, " + c + L"transform_type, " + c + L"transform_code, " + c +
                  L"attributes ," + c + L"join_flag ," + c + L"key_type, " + c + L"pre_join_source, " + c +
                  L"additive_flag, " + c + L"zero_key_value, " + c + L"eul_flag, " + c + L"artificial_key_ind" +
                  DocColumns(p + L"c") + L", " + c + L"obj_key FROM $vq_" + (p == L"d" ? L"dim" : L"normal") +
                  L"_col WHERE " + c + L"obj_key IN (" + keys + L") ORDER BY " + c + L"obj_key, " + c + L"order%T";
    return sql;
}

CString StorageIn(const CString& p, const CString& table, const CString& keys)
{
    // Takes the table's prefix, such as "dt", and the table's name separately. The object key
    // comes last in the list because one statement reads several objects, and the rows have to be
    // sorted back to their owners.
    CString sql = L"SELECT ";
    for (const wchar_t* column :
         {L"initial_kb", L"next_kb", L"min_extents", L"max_extents", L"pct_increase", L"pct_free", L"post_fix",
          L"multiset_ind", L"fallback_ind", L"data_block_size", L"attributes"})
        sql += p + L"_" + column + L", ";
    return sql + p + L"_indexspace , " + p + L"_type_ind, " + p + L"_obj_key FROM $" + table + L" WHERE " + p +
           L"_obj_key IN (" + keys + L") %T";
}

CString LinkColumns()
{
    // Lists ta_ind_1 to ta_ind_12 and then ta_val_1 to ta_val_12, with no comma before the first.
    // These 24 columns, the type, five texts and the object key make the 31 columns of the rule
    // for vq_table_attributes.
    CString text;
    for (const wchar_t* name : {L"ta_ind_", L"ta_val_"})
        for (int n = 1; n <= 12; ++n)
            text += (text.empty() ? L"" : L", ") + CString(name) + std::to_wstring(n);
    return text;
}

// Takes a snapshot of several objects, reads them through the ordinary calls and expects no
// further statement. At the end a write makes part of the snapshot out of date, and the next read
// has to go to the repository.
TEST_F(MetaReadSql, ObjectSnapshotStatementsInEachForm)
{
    for (const ReadForm& form : kReadForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // Rows exist for the keys 40 and 41; key 42 is asked for below and is missing here, so the
        // snapshot must remember that it was not found.
        ObjectRecordColumns(sql.When(L"LEFT JOIN " + form.prefix + L"vq_dbc_target"))
            .Row({L"40", L"dim_a", L"6", L"7", L"3", L"2", L"DW", L"dbo", L"conndb", L"", L"Warehouse", L"dw"})
            .Row({L"41", L"norm_b", L"29", L"7", L"3", L"2", L"DW", L"dbo", L"conndb", L"", L"Warehouse", L"dw"});
        SettingsColumns(sql.When(L"SELECT dt_obj_key, dt_short_name"), true).Row(SettingsRow(L"40", L"da", L"21"));
        // The build key tells where an answer came from: 31 is what the read of a list of keys
        // returns, 32 what the read of a single key returns. The checks before and after the write
        // depend on that difference.
        SettingsColumns(sql.When(L"SELECT nt_obj_key, nt_short_name"), true).Row(SettingsRow(L"41", L"nb", L"31"));
        SettingsColumns(sql.When(L"SELECT nt_short_name"), false).Row(SettingsRow(std::nullopt, L"nb", L"32"));
        sql.When(L"SELECT dc_obj_key, dc_col_name")
            .Column(L"dc_obj_key", "integer")
            .Column(L"dc_col_name", "varchar")
            .Column(L"dc_data_type", "varchar")
            .Row({L"40", L"da_key  ", L"integer"});
        // The sequence name is stored this time, so it must be used as it is, and not derived from
        // the short name "da".
        sql.When(L"SELECT dt_obj_key, dt_artificial_seq")
            .Column(L"dt_obj_key", "integer")
            .Column(L"dt_artificial_seq", "varchar")
            .Row({L"40", L"dim_a_sq"});
        // These broad rules come after the narrow ones. The read of the key column names also
        // contains "artificial_key_ind", and it has to get the row with "da_key" rather than this
        // empty result.
        NoRows(sql, L"artificial_key_ind", 3);
        NoRows(sql, L"_col_key, ", 42);
        NoRows(sql, L"_initial_kb, ", 14);
        NoRows(sql, L"vq_table_attributes", 31);
        NoRows(sql, L"_src_strategy, ", 3);
        StartSession(sql, form);
        CVqlMetaCom meta;

        // The list holds 41 twice and a 0. The expected statements ask for IN (41, 40, 42): the
        // duplicate and the zero are dropped, and the first appearance sets the order.
        ASSERT_TRUE(meta.TakeObjectSnapshot({41, 40, 42, 41, 0})) << meta.lastError;
        // Kept as a copy, because the log goes on growing while this has to stay the state right
        // after the snapshot.
        const std::vector<CString> bulk = Sent(sql);
        int result = -1;
        structVqlObject dimension;
        dimension.objKey = 40;
        EXPECT_EQ(meta.GetObject(result, dimension, false, false), CVqlMetaCom::ObjectRead) << meta.lastError;
        EXPECT_EQ(dimension.name, L"dim_a");
        EXPECT_EQ(dimension.buildKey, 21);
        EXPECT_EQ(dimension.artificialKeyColumn, L"da_key");
        EXPECT_EQ(dimension.sequenceName, L"dim_a_sq");
        EXPECT_TRUE(dimension.isHistoryType);
        EXPECT_EQ(dimension.qualifiedName, L"DW.dbo.dim_a");
        structVqlObject normal;
        normal.objKey = 41;
        EXPECT_EQ(meta.GetObject(result, normal, false, false), CVqlMetaCom::ObjectRead) << meta.lastError;
        EXPECT_EQ(normal.buildKey, 31);
        EXPECT_EQ(normal.artificialKeyColumn, L"");
        // The answer "not found" also comes from the snapshot, with the same kind of message a
        // read of the repository gives.
        structVqlObject missing;
        missing.objKey = 42;
        EXPECT_EQ(meta.GetObject(result, missing, false, false), CVqlMetaCom::ObjectNotFound);
        EXPECT_EQ(meta.lastError, L"Referenced object (key - 42) could not be found.");
        // The column read returned no rows. The call must still succeed and mark the list as
        // filled, since "no columns" is a known answer and not a missing one.
        auto columns = structVqlColumns::Create();
        columns->objKey = 41;
        columns->objType = 29;
        EXPECT_TRUE(meta.GetColumnInfo(normal, *columns));
        EXPECT_TRUE(columns->filled);
        HeldAttributeText ddl;
        HeldAttributeText properties;
        // The optional tells "links read, there are none" from "links not read". It must hold a
        // value here although its map has no rows behind it.
        std::optional<std::map<OperationType, std::int32_t>> links;
        EXPECT_TRUE(meta.GetStoredDdlAndProperties(41, 29, ddl, properties, &links));
        EXPECT_TRUE(links.has_value());
        EXPECT_EQ(Sent(sql), bulk) << "every read answered by the snapshot";

        const CString objectFrom =
            L", dt_schema, dc_database_id, dt_tgt_attributes, dc_name, dt_name  FROM $vq_obj_object LEFT JOIN "
            L"$vq_dbc_target ON "
            L"dt_target_key = oo_target_key LEFT JOIN $vq_dbc_connect ON dc_obj_key = dt_connect_key ";
        const CString objectSelect =
            L"SELECT oo_obj_key, oo_name, oo_type_key, %C(dt_target_key,0)  , dc_obj_key, dc_db_type_ind, "
            L"dt_database" +
            objectFrom;
        // The second way to select the database, for lookups that resolve it. The snapshot reads
        // the objects both ways, so that either kind of lookup can be answered later.
        const CString resolvedSelect =
            L"SELECT oo_obj_key, oo_name, oo_type_key, %C(dt_target_key,0)  , dc_obj_key, dc_db_type_ind" +
            CString(form.rdbmsType == 2 ? L", CASE WHEN dt_target_key IS NOT NULL THEN CASE WHEN "
                                          L"COALESCE(dt_database,'') = '' AND dc_attributes LIKE '%DataWarehouse;%' "
                                          L"THEN db_name() ELSE dt_database END ELSE db_name() END"
                                        : L", CASE WHEN dt_target_key IS NOT NULL THEN dt_database ELSE '' END") +
            objectFrom;
        // The order is both object reads, then the reads of the dimension, then those of the
        // normalized table, and last one statement for the attributes of both. Objects are grouped
        // by type, since each type has tables of its own, and key 42 no longer appears once it has
        // not been found.
        EXPECT_EQ(
            bulk,
            Expected(form, {objectSelect + L"WHERE oo_obj_key IN (41, 40, 42) %T",
                            resolvedSelect + L"WHERE oo_obj_key IN (41, 40, 42) %T",
                            L"SELECT dt_obj_key, dt_short_name, dt_display_name, dt_description, dt_schema, "
                            L"dt_tablespace, CAST(NULL AS CHAR), dt_build_key, dt_update_key, dt_get_key, 0, 0, "
                            L"dt_type_ind" +
                                DocColumns(L"dt") + L" FROM $vq_dim_tab WHERE dt_obj_key IN (40)%T",
                            ColumnListIn(L"d", L"40"), StorageIn(L"dt", L"vq_dim_tab", L"40"),
                            L"SELECT dc_col_name, dc_src_strategy, dc_obj_key FROM $vq_dim_col WHERE dc_obj_key IN "
                            L"(40) %T",
                            L"SELECT dc_obj_key, dc_col_name, dc_data_type FROM $vq_dim_col WHERE dc_obj_key IN "
                            L"(40) AND dc_artificial_key_ind = 'Y' ",
                            L"SELECT dt_obj_key, dt_artificial_seq FROM $vq_dim_tab WHERE dt_obj_key IN (40) ",
                            L"SELECT nt_obj_key, nt_short_name, nt_display_name, nt_description, nt_schema, "
                            L"nt_tablespace, CAST(NULL AS CHAR), nt_build_key, nt_update_key, nt_get_key, 0, 0, "
                            L"nt_type_ind" +
                                DocColumns(L"nt") + L" FROM $vq_normal_tab WHERE nt_obj_key IN (41)%T",
                            ColumnListIn(L"n", L"41"), StorageIn(L"nt", L"vq_normal_tab", L"41"),
                            L"SELECT nc_col_name, nc_src_strategy, nc_obj_key FROM $vq_normal_col WHERE nc_obj_key "
                            L"IN (41) %T",
                            L"SELECT nc_obj_key, nc_col_name, nc_data_type FROM $vq_normal_col WHERE nc_obj_key IN "
                            L"(41) AND nc_artificial_key_ind = 'Y' ",
                            L"SELECT ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5, " + LinkColumns() +
                                L", ta_obj_key FROM $vq_table_attributes WHERE ta_obj_key IN (40, 41) AND ta_type IN "
                                L"('D', 'T', 'L')%T"}));

        // The read that resolves the database is held too; a read after a
        // write to a table the snapshot holds goes to the repository.
        structVqlObjectLookup resolving;
        resolving.resolveDatabase = true;
        structVqlObject resolved;
        resolved.objKey = 40;
        EXPECT_EQ(meta.GetObject(result, resolved, resolving), CVqlMetaCom::ObjectRead);
        EXPECT_EQ(resolved.name, L"dim_a");
        EXPECT_EQ(Sent(sql), bulk);
        // The write goes out on a statement handle taken from the same slots that the reads use,
        // and the slot is given back afterwards. The table is named without its schema prefix, and
        // the snapshot must still recognise it as one it holds.
        int slot = 0;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        ASSERT_TRUE(meta.OpenMetaStatement(slot, environment, connection, statement));
        std::u16string write = u"UPDATE vq_normal_tab SET nt_build_key = 32 WHERE nt_obj_key = 41";
        VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(write.data()), SQL_NTS);
        meta.CloseMetaStatement(slot);
        // Counted after the write, so the write itself is already included. The three statements
        // that follow are those of a single read: the object, its settings and its artificial key.
        const std::size_t written = Sent(sql).size();
        EXPECT_EQ(meta.GetObject(result, normal, false, false), CVqlMetaCom::ObjectRead) << meta.lastError;
        EXPECT_EQ(normal.buildKey, 32);
        EXPECT_EQ(Sent(sql).size(), written + 3);
    }
}

// The index loop's and the comments' reads of the target operations: read
// at once for the snapshot, they answer each index and object as its own
// read does, in the rows' order; a write to a table they read sends the
// reads to the repository again.
TEST_F(MetaReadSql, ObjectSnapshotHoldsTheIndexAndCommentReadsInEachForm)
{
    // The three columns cover a name and a text padded with blanks, a plain one, and a column
    // without a text, for which no comment statement may be made. The rows are not in alphabetical
    // order, so a changed order would show.
    const std::vector<std::pair<CString, std::optional<CString>>> factColumns = {
        {L"note  ", L"Free text "}, {L"id", L"The key"}, {L"amount", std::nullopt}};
    // Index 70's column rows by their number, with their include flags.
    const std::vector<std::pair<CString, CString>> indexColumns = {{L"b", L"N"}, {L"c", L"Y"}, {L"a", L" "}};
    for (const ReadForm& form : kReadForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // An index (type 10), the fact table it belongs to and a view, all on an Oracle connection
        // (type 5).
        ObjectRecordColumns(sql.When(L"LEFT JOIN " + form.prefix + L"vq_dbc_target"))
            .Row({L"70", L"orders_ix", L"10", L"7", L"3", L"5", L"DW", L"sales", L"conndb", L"", L"Warehouse", L"dw"})
            .Row({L"40", L"orders", L"5", L"7", L"3", L"5", L"DW", L"sales", L"conndb", L"", L"Warehouse", L"dw"})
            .Row({L"80", L"orders_v", L"18", L"7", L"3", L"5", L"DW", L"sales", L"conndb", L"", L"Warehouse", L"dw"});
        SettingsColumns(sql.When(L"SELECT ft_obj_key, ft_short_name"), true).Row(SettingsRow(L"40", L"o", L"21"));
        SettingsColumns(sql.When(L"SELECT vt_obj_key, vt_short_name"), true).Row(SettingsRow(L"80", L"v", L"22"));
        // The reads of a list of keys, then those of one key.
        sql.When(L"SELECT fc_col_name, fc_src_strategy, fc_obj_key")
            .Column(L"fc_col_name", "varchar")
            .Column(L"fc_src_strategy", "varchar")
            .Column(L"fc_obj_key", "integer");
        for (const auto& [name, text] : factColumns)
            sql.Row({name, text, L"40"});
        sql.When(L"SELECT vt_description, vt_obj_key")
            .Column(L"vt_description", "varchar")
            .Column(L"vt_obj_key", "integer")
            .Row({L"A view  ", L"80"});
        sql.When(L"SELECT vc_col_name, vc_src_strategy, vc_obj_key")
            .Column(L"vc_col_name", "varchar")
            .Column(L"vc_src_strategy", "varchar")
            .Column(L"vc_obj_key", "integer")
            .Row({L"v1", L"View column", L"80"});
        // The index header is read with three column lists that share a beginning and an end.
        // "full" adds 17 columns between them, otherwise there is one; "keyLast" adds the index
        // key, which the read of many indexes needs to tell its rows apart. With both set, the
        // result has 6 + 17 + 1 + 1 = 25 columns.
        const auto header = [&sql](bool full, bool keyLast) {
            for (const wchar_t* name :
                 {L"ih_index_name", L"ih_obj_key", L"ih_index_type", L"ih_key_type", L"ih_foreign_flag", L"ih_unique"})
                sql.Column(name, CString(name) == L"ih_obj_key" ? "integer" : "varchar");
            const int more = full ? 17 : 1;
            for (int i = 1; i <= more; ++i)
                sql.Column(L"c" + std::to_wstring(i), full && i >= 2 && i <= 6 ? "integer" : "varchar");
            sql.Column(L"active", "varchar");
            Values row = {L"orders_ix", L"40", {}, {}, {}, L"N"};
            // The new places are empty optionals, so all the extra columns read as NULL.
            row.resize(row.size() + static_cast<std::size_t>(more));
            row.push_back(L"Y");
            if (keyLast) {
                sql.Column(L"ih_index_key", "integer");
                row.push_back(L"70");
            }
            sql.Row(row);
        };
        // The three rules cover the read of a list of keys, the short read and the full read of
        // one key. The short one is recognised by its column list and stands before the last,
        // whose pattern looks at the WHERE clause.
        sql.When(L"vq_index_header WHERE ih_index_key IN");
        header(true, true);
        sql.When(L"ih_unique, ih_partition_type ,");
        header(false, false);
        sql.When(L"vq_index_header WHERE ih_index_key = 70");
        header(true, false);
        sql.When(L"vq_index_col WHERE ic_index_key IN");
        for (const wchar_t* name : {L"ic_column", L"ic_foreign_table", L"ic_foreign_column"})
            sql.Column(name, "varchar");
        sql.Column(L"ic_index_key", "integer").Column(L"key", "integer").Column(L"included", "integer");
        // The two numbers at the end say whether the column is a key column or an included one.
        // Column c with flag Y gives 0 and 1; b with N and a with a blank flag give 1 and 0,
        // because a blank counts as N.
        for (const auto& [name, flag] : indexColumns)
            sql.Row({name, {}, {}, L"70", flag == L"Y" ? L"0" : L"1", flag == L"Y" ? L"1" : L"0"});
        // One index at a time is read in three ways: the key columns, the included columns and all
        // columns. An empty flag stands for the last, whose WHERE clause goes straight on to
        // ORDER.
        for (const CString& flag : {CString(L"'N' "), CString(L"'Y' "), CString()}) {
            sql.When(flag.empty() ? CString(L"WHERE ic_index_key = 70 ORDER")
                                  : L"= " + flag + L"ORDER BY ic_column_no");
            for (const wchar_t* name : {L"ic_column", L"ic_foreign_table", L"ic_foreign_column"})
                sql.Column(name, "varchar");
            // The comparison sorts the rows as the statement would: 'N' gets b and a, 'Y' gets c,
            // and the rule without a flag gets b, c and a in the order of their numbers.
            for (const auto& [name, rowFlag] : indexColumns)
                if (flag.empty() || (rowFlag == L"Y") == (flag == L"'Y' "))
                    sql.Row({name, {}, {}});
        }
        sql.When(L"SELECT fc_col_name, fc_src_strategy FROM")
            .Column(L"fc_col_name", "varchar")
            .Column(L"fc_src_strategy", "varchar");
        for (const auto& [name, text] : factColumns)
            sql.Row({name, text});
        sql.When(L"SELECT vt_description FROM").Column(L"vt_description", "varchar").Row({L"A view  "});
        sql.When(L"SELECT vc_col_name, vc_src_strategy FROM")
            .Column(L"vc_col_name", "varchar")
            .Column(L"vc_src_strategy", "varchar")
            .Row({L"v1", L"View column"});
        sql.When(L"INSERT INTO").RowCount(1);
        NoRows(sql, L"artificial_key_ind", 3);
        NoRows(sql, L"_col_key, ", 42);
        NoRows(sql, L"_initial_kb, ", 14);
        NoRows(sql, L"vq_table_attributes", 31);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // Ties the target operations to this repository connection, so their reads pass through
        // the snapshot that meta holds. The reference below points into this object, which has to
        // outlive it.
        TargetAccess::Testing::LinkedTargetOperations targets(meta);
        TargetAccess::TargetOperations& operations = targets.operations;

        // The index's table on a SQL Server and on an Oracle target, the
        // fact table and the view on Oracle.
        const auto object = [](int key, int type, int databaseType, const CString& name) {
            // The record is made by hand instead of being read, so the same table can be treated
            // as one on SQL Server and one on Oracle. An Oracle record has no terminator.
            structVqlObject record;
            record.objKey = key;
            record.objType = type;
            record.typeName = L"Fact Table";
            record.dbType = databaseType;
            record.name = name;
            record.schema = L"sales";
            record.qualifiedName = L"sales." + name;
            record.secondQualifiedName = L"sales." + name;
            record.schemaQualifiedName = L"sales." + name;
            record.terminator = databaseType == 5 ? L"" : L";";
            return record;
        };
        const CString description = L"The orders";
        // Everything the loops ask the target operations for: the DDL and
        // comment statements they make of the reads' rows.
        const auto loops = [&] {
            // The buffer collects the statements made. Emptying it first lets each run return its
            // own text, which can then be compared with that of an earlier run.
            operations.messageBuffer.clear();
            std::int32_t tableKey = 0;
            EXPECT_TRUE(operations.HoldIndexHeader(70, tableKey));
            EXPECT_EQ(tableKey, 40);
            structVqlObject sqlServer = object(40, 5, 2, L"orders");
            EXPECT_TRUE(operations.CreateIndex(sqlServer, 70, false, true, true)) << operations.GetLastError();
            structVqlObject oracle = object(40, 5, 5, L"orders");
            EXPECT_TRUE(operations.CreateIndex(oracle, 70, false, true, false)) << operations.GetLastError();
            EXPECT_TRUE(operations.DropIndex(sqlServer, 70, false)) << operations.GetLastError();
            // The table's comment is handed in by the caller, so no description is read for it.
            // The view is given none and has to take it from its own row.
            EXPECT_TRUE(operations.ApplyComments(oracle, false, nullptr, nullptr, &description));
            EXPECT_TRUE(operations.ApplyComments(object(80, 18, 5, L"orders_v"), false));
            return operations.messageBuffer;
        };

        ASSERT_TRUE(meta.TakeObjectSnapshot({70, 40, 80})) << meta.lastError;
        const std::vector<CString> bulk = Sent(sql);
        const CString held = loops();
        EXPECT_EQ(Sent(sql), bulk) << "every read answered by the snapshot";
        // Picks the reads made for the target operations out of the whole snapshot log by their
        // first words. The long column lists do not qualify, as they start with the column key and
        // not the column name.
        std::vector<CString> targetReads;
        for (const CString& statement : bulk)
            for (const wchar_t* start : {L"SELECT ih_", L"SELECT ic_", L"SELECT fc_col_name, ",
                                         L"SELECT vt_description, ", L"SELECT vc_col_name, "})
                if (statement.starts_with(start))
                    targetReads.push_back(statement);
        // The flag is trimmed, an empty result is turned into NULL and NULL into 'N'. A column row
        // with a blank or missing flag is therefore read as a key column.
        const CString flag = L"COALESCE(NULLIF(RTRIM(LTRIM(ic_include_flag)),''),'N')";
        EXPECT_EQ(
            targetReads,
            Expected(form, {L"SELECT fc_col_name, fc_src_strategy, fc_obj_key FROM $vq_fact_col WHERE fc_obj_key IN "
                            L"(40) %T",
                            L"SELECT vt_description, vt_obj_key FROM $vq_view_tab WHERE vt_obj_key IN (80) %T",
                            L"SELECT vc_col_name, vc_src_strategy, vc_obj_key FROM $vq_view_col WHERE vc_obj_key IN "
                            L"(80) %T",
                            L"SELECT ih_index_name, ih_obj_key,ih_index_type, ih_key_type, "
                            L"ih_foreign_flag,ih_unique,ih_tablespace, ih_initial_kb, ih_next_kb,ih_min_extents, "
                            L"ih_max_extents, ih_pct_increase,ih_partition_type, ih_parallel,ih_clustered_ind, "
                            L"ih_index_options, ih_buffer_pool_ind, ih_pct_free,ih_index_partition, "
                            L"ih_index_order_by,ih_pct_free2, ih_min_pct_used,ih_where ,%C(ih_active,'N'), "
                            L"ih_index_key FROM  $vq_index_header WHERE ih_index_key IN (70) %T",
                            L"SELECT ic_column, ic_foreign_table, ic_foreign_column, ic_index_key, CASE WHEN " + flag +
                                L" = 'N' THEN 1 ELSE 0 END, CASE WHEN " + flag +
                                L" = 'Y' THEN 1 ELSE 0 END FROM $vq_index_col WHERE ic_index_key IN (70) ORDER BY "
                                L"ic_index_key, ic_column_no %T"}));
        const CString s = operations.separator;
        // SQL Server gets the key columns b and a in the index and c in its INCLUDE list. The
        // Oracle statement has no such list, so there the three columns stand together as (b,c,a),
        // in column order.
        EXPECT_NE(held.find(L"CREATE NONCLUSTERED INDEX orders_ix ON sales.orders (b,a) INCLUDE (c) WITH "
                            L"(SORT_IN_TEMPDB = OFF);" +
                            s),
                  CString::npos)
            << Utf16ToUtf8(held);
        EXPECT_NE(held.find(L"(b,c,a)"), CString::npos);
        // The column "amount" has no text and therefore no statement. The names and texts have
        // lost their trailing blanks, and the rows keep the order in which they were read.
        EXPECT_NE(held.find(L"COMMENT ON TABLE sales.orders IS 'The orders' " + s +
                            L"COMMENT ON COLUMN sales.orders.note IS 'Free text' " + s +
                            L"COMMENT ON COLUMN sales.orders.id IS 'The key' " + s +
                            L"COMMENT ON TABLE sales.orders_v IS 'A view' " + s +
                            L"COMMENT ON COLUMN sales.orders_v.v1 IS 'View column' " + s),
                  CString::npos)
            << Utf16ToUtf8(held);

        // Read one by one, the same statements come of them.
        meta.DropObjectSnapshot();
        EXPECT_EQ(loops(), held);
        // The number of statements that one run takes without the snapshot. It is used again below
        // to show that after a write the whole set is read afresh.
        const std::size_t single = Sent(sql).size() - bulk.size();
        EXPECT_EQ(single, 9u) << "three header reads, three of column rows and three of comment texts";

        // A write to a table the snapshot read sends the reads to the
        // repository again.
        ASSERT_TRUE(meta.TakeObjectSnapshot({70, 40, 80})) << meta.lastError;
        int slot = 0;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        ASSERT_TRUE(meta.OpenMetaStatement(slot, environment, connection, statement));
        // The insert touches one of the tables the snapshot read. The rules still return the same
        // rows, so the statements made must stay the same and just the number of reads may change.
        std::u16string write = u"INSERT INTO vq_index_col (ic_index_key, ic_column_no, ic_column) VALUES (70, 4, 'd')";
        VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(write.data()), SQL_NTS);
        meta.CloseMetaStatement(slot);
        const std::size_t written = Sent(sql).size();
        EXPECT_EQ(loops(), held);
        // The insert is already part of the count, so all nine single reads are sent again, the
        // comment reads among them, although the write was to the index columns.
        EXPECT_EQ(Sent(sql).size(), written + single);
    }
}

// Uses one key more than fits into a statement. Since no object row comes back, no reads by type
// follow, and the log holds the object statements alone.
TEST_F(MetaReadSql, ObjectSnapshotReadsFiveHundredKeysAStatement)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    NoRows(sql, L"vq_obj_object", 10);
    StartSession(sql, kReadForms[3]);
    CVqlMetaCom meta;
    std::vector<int> keys;
    for (int key = 1; key <= 501; ++key)
        keys.push_back(key);
    ASSERT_TRUE(meta.TakeObjectSnapshot(keys));
    const std::vector<CString> sent = Sent(sql);
    ASSERT_EQ(sent.size(), 4u) << "two for each form of the database";
    // The statements come in pairs, one pair for each way to select the database: positions 0 and
    // 2 carry the keys 1 to 500, positions 1 and 3 the single key 501. Oracle has no terminator,
    // so the list is followed by a blank.
    for (const std::size_t first : {0u, 2u}) {
        EXPECT_NE(sent[first].find(L"IN (1, 2, "), CString::npos);
        EXPECT_NE(sent[first].find(L", 500) "), CString::npos);
        EXPECT_NE(sent[first + 1].find(L"WHERE oo_obj_key IN (501) "), CString::npos);
    }
    structVqlObject object;
    object.objKey = 501;
    int result = -1;
    // Key 501 comes from the second statement of a pair, and its absence too is answered without a
    // new read.
    EXPECT_EQ(meta.GetObject(result, object, true, false), CVqlMetaCom::ObjectNotFound);
    EXPECT_EQ(Sent(sql).size(), 4u);
}

// Covers the lookups that are refused for their arguments, those that find no row, and the state
// in which the object is left in both cases.
TEST_F(MetaReadSql, ObjectLookupsThatReadNothingOrFindNothing)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    // The rule for key 6 stands before the general one for mapping keys. Both patterns match its
    // statement, and it has to get the row, while key 7 in the table below gets none.
    sql.When(L"smt_source_mapping_key = 6")
        .Column(L"smt_parent_obj_key", "integer")
        .Column(L"smt_table_name", "varchar")
        .Column(L"smt_short_name", "varchar")
        .Column(L"smt_description", "varchar")
        .Column(L"smt_build_key", "integer")
        .Column(L"smt_update_key", "integer")
        .Row({L"99", L"sm_gone", L"smg", L"", L"0", L"0"});
    NoRows(sql, L"smt_source_mapping_key", 6);
    NoRows(sql, L"vq_obj_object", 10);
    NoRows(sql, L"vt_view_where", 7);
    StartSession(sql, kReadForms[3]);
    CVqlMetaCom meta;
    struct Case {
        int bySourceMapping;
        int objKey;
        CString name;
        int result;
        CString error;
    };
    // The first three cases are turned away for their arguments and give 2: an unknown lookup
    // type, a mapping without a key, for which a name is no substitute, and neither a key nor a
    // name. The other three run a query that finds nothing and give 1. A key of -1 does not count
    // as a key, so "Nobody" is looked up by name.
    const Case cases[] = {
        {2, 1, L"", 2, L"Invalid Object Lookup Type for GetObject"},
        {1, 0, L"x", 2, L"No Source Mapping Key for GetObject"},
        {0, 0, L"", 2, L"No Object Key or Name Provided for GetObject"},
        {0, 42, L"", 1, L"Referenced object (key - 42) could not be found."},
        {0, -1, L"Nobody", 1, L"Referenced object (Nobody) could not be found."},
        {1, 7, L"", 1, L"Referenced source mapping (key - 7) could not be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        structVqlObjectLookup lookup;
        lookup.bySourceMapping = c.bySourceMapping;
        structVqlObject object;
        object.objKey = c.objKey;
        object.name = c.name;
        // The old name must be cleared even when the lookup fails. Without an object row there is
        // no connection to take a type from, so the type and the terminator are those of the
        // repository, here Oracle's 5 and an empty string.
        object.qualifiedName = L"stale";
        int result = -1;
        EXPECT_EQ(meta.GetObject(result, object, lookup), c.result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(meta.lastError, c.error);
        EXPECT_EQ(object.qualifiedName, L"");
        EXPECT_EQ(object.dbType, 5);
        EXPECT_EQ(object.terminator, L"");
    }

    // A source mapping whose parent is gone still reads as a source mapping.
    structVqlObject mapping;
    mapping.objType = 69;
    mapping.objKey = 6;
    int result = -1;
    EXPECT_EQ(meta.GetObject(result, mapping, false, false), CVqlMetaCom::ObjectNotFound);
    // The key in the message is that of the missing parent and not the mapping's 6. The fields
    // read from the mapping's row stay filled.
    EXPECT_EQ(meta.lastError, L"Referenced object (key - 99) could not be found.");
    EXPECT_EQ(mapping.objType, 69);
    EXPECT_EQ(mapping.objKey, 6);
    EXPECT_EQ(mapping.parentObjKey, 99);
    EXPECT_EQ(mapping.name, L"sm_gone");
    EXPECT_EQ(mapping.parentName, L"");

    // Type 6 is refused by its number before anything is read. Type 18 is accepted and fails
    // because its row is missing, which gives a different message.
    structVqlViewInfo info;
    structVqlObject table;
    table.objType = 6;
    EXPECT_FALSE(meta.GetViewInfo(table, info, true));
    EXPECT_EQ(meta.lastError, L"Invalid object type (6) passed to Get View Info");
    table.objType = 18;
    EXPECT_FALSE(meta.GetViewInfo(table, info, true));
    EXPECT_EQ(meta.lastError, L"The Specified view could not be found");
}

// Builds the expected statement from a table of types and compares it as one text, so the order of
// the types and the place of each key column are fixed as well.
TEST_F(MetaReadSql, ProcedureUsageWalksEveryTableTypeAndTheSourceMappings)
{
    // The four key columns of each type's table: its own, or 0 where the
    // table has none.
    struct Branch {
        // The prefix is that of the table's key column. The last four fields are what the
        // statement selects in the order build, update, procedure, get, and so are the text "0"
        // for a column the table lacks.
        int type;
        CString table;
        CString prefix;
        CString build, update, procedure, get;
    };
    // Types that share a table have a row each, because the join also compares the object's type:
    // 2 and 5 both read vq_fact_tab, and 27 to 32 all read vq_normal_tab.
    const Branch branches[] = {
        {2, L"vq_fact_tab", L"ft", L"ft_build_key", L"ft_update_key", L"0", L"ft_get_key"},
        {5, L"vq_fact_tab", L"ft", L"ft_build_key", L"ft_update_key", L"0", L"ft_get_key"},
        {6, L"vq_dim_tab", L"dt", L"dt_build_key", L"dt_update_key", L"0", L"dt_get_key"},
        {7, L"vq_stage_tab", L"st", L"st_build_key", L"st_update_key", L"0", L"0"},
        {8, L"vq_load_tab", L"lt", L"0", L"0", L"lt_procedure_key", L"0"},
        {9, L"vq_agg_tab", L"at", L"at_build_key", L"at_update_key", L"0", L"0"},
        {12, L"vq_dim_tab", L"dt", L"dt_build_key", L"dt_update_key", L"0", L"dt_get_key"},
        {13, L"vq_export_tab", L"et", L"0", L"0", L"et_procedure_key", L"0"},
        {18, L"vq_view_tab", L"vt", L"vt_build_key", L"vt_update_key", L"0", L"vt_get_key"},
        {20, L"vq_join_tab", L"jt", L"jt_build_key", L"jt_update_key", L"0", L"0"},
        {21, L"vq_retro_tab", L"rt", L"rt_build_key", L"rt_update_key", L"0", L"0"},
        {22, L"vq_retro_tab", L"rt", L"rt_build_key", L"rt_update_key", L"0", L"0"},
        {26, L"vq_ods_tab", L"ot", L"ot_build_key", L"ot_update_key", L"0", L"ot_get_key"},
        {27, L"vq_normal_tab", L"nt", L"nt_build_key", L"nt_update_key", L"0", L"nt_get_key"},
        {28, L"vq_normal_tab", L"nt", L"nt_build_key", L"nt_update_key", L"0", L"nt_get_key"},
        {29, L"vq_normal_tab", L"nt", L"nt_build_key", L"nt_update_key", L"0", L"nt_get_key"},
        {30, L"vq_normal_tab", L"nt", L"nt_build_key", L"nt_update_key", L"0", L"nt_get_key"},
        {31, L"vq_normal_tab", L"nt", L"nt_build_key", L"nt_update_key", L"0", L"nt_get_key"},
        {32, L"vq_normal_tab", L"nt", L"nt_build_key", L"nt_update_key", L"0", L"nt_get_key"},
    };
    CString expected =
        L"SELECT DISTINCT oo_type_key, oo_obj_key, oo_name , CASE WHEN BuildKey = 77 THEN 1 ELSE 0 END "
        L", CASE WHEN UpdateKey = 77 THEN 1 ELSE 0 END , CASE WHEN ProcedureKey = 77 THEN 1 ELSE 0 "
        L"END , CASE WHEN GetKey = 77 THEN 1 ELSE 0 END FROM ( ";
    for (const Branch& b : branches) {
        // Type 2 comes first and is the one branch without UNION in front of it. Moving another
        // type to the top would break the expected text.
        expected += (b.type == 2 ? L"" : L"UNION ") + CString(L"SELECT oo_type_key, oo_obj_key, oo_name, ") + b.build +
                    L" BuildKey," + b.update + L" UpdateKey," + b.procedure + L" ProcedureKey," + b.get +
                    L" GetKey FROM $vq_obj_object JOIN $" + b.table + L"  ON oo_type_key = " + std::to_wstring(b.type) +
                    L" AND oo_obj_key = " + b.prefix + L"_obj_key ";
        bool first = true;
        // Columns the table does not have are left out of the condition. Type 8 ends in "WHERE
        // lt_procedure_key = 77", type 6 in three comparisons joined by OR.
        for (const CString& column : {b.build, b.update, b.procedure, b.get}) {
            if (column == L"0")
                continue;
            expected += (first ? L"WHERE " : L"OR ") + column + L" = 77 ";
            first = false;
        }
    }
    // Source mappings are read straight from their own table, without the object table. Their type
    // is therefore written into the statement as the constant 69, and the procedure and get keys
    // as 0.
    expected +=
        L"UNION SELECT 69 oo_type_key, smt_source_mapping_key oo_obj_key, smt_table_name oo_name, "
        L"smt_build_key BuildKey, smt_update_key UpdateKey, 0 ProcedureKey, 0 GetKey FROM "
        L"$vq_source_mapping_tab WHERE smt_build_key = 77 OR smt_update_key = 77) objList%T";

    for (const ReadForm& form : kReadForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The four numbers after the name are the flags for build, update, procedure and get. The
        // name has a blank at both ends, and both must be gone in the result.
        sql.When(L"SELECT DISTINCT oo_type_key")
            .Column(L"oo_type_key", "integer")
            .Column(L"oo_obj_key", "integer")
            .Column(L"oo_name", "varchar")
            .Column(L"b", "integer")
            .Column(L"u", "integer")
            .Column(L"p", "integer")
            .Column(L"g", "integer")
            .Row({L"6", L"40", L" Customer ", L"1", L"0", L"0", L"0"})
            .Row({L"69", L"5", L"sm_load", L"0", L"1", L"0", L"0"});
        StartSession(sql, form);
        CVqlMetaCom meta;
        // The entry already in the list must stay: this call adds its results to the vector,
        // unlike the connection lists, which replace theirs.
        std::vector<ObjectProcedureUse> uses{{1, 1, L"kept"}};
        ASSERT_TRUE(meta.GetObjectKeys(77, uses)) << meta.lastError;
        EXPECT_EQ(uses, (std::vector<ObjectProcedureUse>{{1, 1, L"kept"},
                                                         {6, 40, L"Customer", true, false, false, false},
                                                         {69, 5, L"sm_load", false, true, false, false}}));
        EXPECT_EQ(Sent(sql), std::vector<CString>{InForm(form, expected)});
    }
}

// Mended: a procedure-usage question that finds no statement slot is a
// failure, not an answer of no use.
TEST_F(MetaReadSql, ProcedureUsageWithoutAFreeSlotFails)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    StartSession(sql, kReadForms[0]);
    CVqlMetaCom meta;
    // Takes all statement slots and gives none of them back, so the call below finds no free one.
    // Each attempt is asserted, because a slot left over would make the test meaningless.
    for (int i = 0; i < CVqlMetaCom::MetaSlotCount; ++i) {
        int slot = -1;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        ASSERT_TRUE(meta.OpenMetaStatement(slot, environment, connection, statement));
    }
    std::vector<ObjectProcedureUse> uses;
    // The return value is the one thing that separates this from a procedure that nothing uses, as
    // the list is empty in both cases.
    EXPECT_FALSE(meta.GetObjectKeys(77, uses));
    EXPECT_EQ(meta.lastError, L"No Statements available for meta connectivity. Please contact Support.");
    EXPECT_TRUE(uses.empty());
}

// The Teradata default database and the Greenplum and PDW default schemas
// are asked of the target connection, with the repository's terminator.
TEST_F(MetaReadSql, TargetStatementsRunOnThePooledTargetConnection)
{
    // Two drivers keep two logs, one for the repository and one for the target. This is what lets
    // the test prove on which connection a statement ran. The target is a Teradata, yet its
    // statements end in the ";" of the SQL Server repository.
    RecordedSql repository(RecordedRdbms::SqlServer);
    RecordedSql target(RecordedRdbms::Teradata);
    // The narrow rule matches just the user with the doubled quote, so a wrongly quoted name would
    // meet the general rule after it and get no row. Of the two rows the last counts, without its
    // trailing blanks.
    target.When(L"FROM DBC.Users where UserName = 'o''b'").Column(L"db", "varchar").Row({L"first"}).Row({L"td_db  "});
    target.When(L"FROM DBC.Users").Column(L"db", "varchar");
    target.When(L"SELECT current_schema").Column(L"s", "varchar").Row({L"public   "});
    // The error is used up by the first run of the statement. The second run meets no rule and
    // returns no row, which gives the failing and the empty answer for the same text.
    target.When(L"SELECT SCHEMA_NAME()").Times(1).Error("42000", L"no such function");
    // The target connection's record, read by the target operations.
    ConnectionRow teradata;
    teradata.dbType = L"4";
    // The stored data source is the one of the second driver. This is how a connection opened from
    // the repository's record ends up in the target's log.
    teradata.odbcSource = target.Dsn();
    AppendTextProperty(teradata.attributes, L"OdbcDsnArch~", L"64");
    AnswerConnections(repository, L"WHERE dc_obj_key = 3 ", {teradata});
    // Connection 4 has no record, so a question about it must fail before anything is sent to the
    // target.
    AnswerConnections(repository, L"WHERE dc_obj_key = 4 ", {});
    NoRows(repository, L"WHERE dt_connect_key", 1);
    StartSession(repository, kReadForms[0], L"o'b");
    CVqlMetaCom meta;
    TargetAccess::Testing::LinkedTargetOperations targets(meta);

    structVqlObject object;
    object.dbType = 4;
    object.connectionKey = 3;
    ASSERT_TRUE(meta.GetTeradataDefaultDatabase(object));
    EXPECT_EQ(object.database, L"td_db") << "the last row, right-trimmed";
    // For any type but Teradata's 4 the call succeeds without asking. The database keeps its
    // value, and the log below holds no second query on DBC.Users.
    object.dbType = 2;
    object.database = L"same";
    EXPECT_TRUE(meta.GetTeradataDefaultDatabase(object)) << "not Teradata: nothing to do";
    EXPECT_EQ(object.database, L"same");

    CString schema = L"before";
    EXPECT_TRUE(meta.GetDefaultSchema(schema, 7, 3));
    EXPECT_EQ(schema, L"public");
    schema = L"before";
    // On failure the caller's value must stay as it was. The same holds for the next call, which
    // succeeds without a row, so the return value alone tells the two apart.
    EXPECT_FALSE(meta.GetDefaultSchema(schema, 11, 3)) << "mended: a failed statement is no answer";
    EXPECT_EQ(schema, L"before");
    EXPECT_TRUE(meta.GetDefaultSchema(schema, 11, 3));
    EXPECT_EQ(schema, L"before") << "no row replaced it";
    EXPECT_FALSE(meta.GetDefaultSchema(schema, 7, 4)) << "no such target connection";
    EXPECT_FALSE(meta.GetDefaultSchema(schema, 13, 3));
    // These types are answered without a target connection, hence the key -1: with fixed names for
    // 2 and 8, with the session's database for 3 and 4 and with its login for 5.
    for (const auto& [type, expected] : std::initializer_list<std::pair<int, CString>>{
             {2, L"dbo"}, {3, L"metadb"}, {4, L"metadb"}, {5, L"kel_user"}, {8, L"default"}}) {
        EXPECT_TRUE(meta.GetDefaultSchema(schema, type, -1));
        EXPECT_EQ(schema, expected);
    }

    // The complete log of the target. The statement for the default schema appears twice, once
    // failing and once empty, and the calls that need no target have left nothing here.
    EXPECT_EQ(target.Statements(),
              (std::vector<CString>{
                  L"SELECT CASE WHEN DefaultDataBase IS NULL THEN UserName ELSE DefaultDataBase END FROM DBC.Users "
                  L"where UserName = 'o''b' ;",
                  L"SELECT current_schema ;", L"SELECT SCHEMA_NAME() ;", L"SELECT SCHEMA_NAME() ;"}));
    // The repository only gave the target operations the connection's
    // record.
    for (const CString& statement : repository.Statements())
        EXPECT_TRUE(statement.find(L"FROM dbo.vq_dbc_connect ") != CString::npos ||
                    statement.find(L"FROM dbo.vq_dbc_target ") != CString::npos)
            << Utf16ToUtf8(statement);
}

}  // namespace
}  // namespace Orvalin
