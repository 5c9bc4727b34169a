// The steps of "repository create" that write rows of their own, against a
// recorded data source of each RDBMS: the exact default connection and
// object inserts, the settings row, the defaults row, the Teradata object
// type update, the date procedure calls and the version update.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "KelCli/tests/recorded/RepositoryRecordedSource.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;

namespace {

using Orvalin::Testing::NotCancelled;

using RepositoryRecordedTest::AddNumberedColumns;
// The columns of a vq_meta_admin row.
void AddMetaAdminColumns(RecordedSql& rule)
{
    // The order and number of these columns fix the index arithmetic of AnswerPrivacyRows: index 0
    // is ma_type, 1 to 12 the texts, 13 to 24 the indicators and 25 to 36 the integer values.
    // Adding a column here shifts every index after it.
    rule.Column(L"ma_type", "varchar");
    AddNumberedColumns(rule, L"ma_text_", 12, "varchar");
    AddNumberedColumns(rule, L"ma_ind_", 12, "varchar");
    AddNumberedColumns(rule, L"ma_val_", 12, "integer");
}

// The privacy rows: an "E" row with the given encryption flags when there
// are any, no "C" row.
void AnswerPrivacyRows(RecordedSql& sql, const std::vector<std::wstring>& encrypt)
{
    // The statement that reads the "E" row names vq_meta_admin as well, so this rule and the
    // broader one at the end both fit it. The narrower rule is registered first; swapping the two
    // would risk the "E" read getting the answer without rows.
    auto& rule = sql.When(L"UPPER('E')");
    AddMetaAdminColumns(rule);
    // With no flags the rule keeps its columns but gets no row, so the reader sees an empty result
    // rather than an error. That is how a case says that its repository has no privacy settings.
    if (!encrypt.empty()) {
        // One type column and three groups of twelve make 37 values. An entry that is not set
        // stays nullopt, so the row tells an absent value from an empty string.
        std::vector<std::optional<std::wstring>> row(37);
        row[0] = L"E";
        // The flags start at the first integer column, 1 + 12 + 12 = 25. The eight flags of the
        // Teradata case land at 25 to 32; there is room for twelve at most, up to index 36.
        for (std::size_t i = 0; i < encrypt.size(); ++i)
            row[25 + i] = encrypt[i];
        rule.Row(row);
    }
    // This rule has columns and no row, which is how the "C" row is reported as missing.
    AddMetaAdminColumns(sql.When(L"vq_meta_admin"));
}

// The object row of a default connection and the read-back of its key, as
// each RDBMS variant writes them.
std::vector<std::wstring> ConnectionObject(RecordedRdbms rdbms, const std::wstring& name)
{
    // The value list is the same on every RDBMS and closes the parenthesis itself, so the branches
    // add just a terminator where theirs has one. The 11 is the oo_type_key that the read-backs by
    // name filter on; the two have to change together.
    const std::wstring values = L"'" + name + L"', 11, 0, 0, '', 'Y', 0)";
    switch (rdbms) {
        // The insert leaves oo_obj_key out and the new key is read with @@IDENTITY, so the read
        // has to follow its insert directly on the same connection.
        case RecordedRdbms::SqlServer:
            return {
                L"INSERT INTO dbo.vq_obj_object (oo_name, oo_type_key, oo_group_key, oo_project_key, oo_schema, "
                L"oo_active, oo_target_key) VALUES (" +
                    values + L";",
                L"SELECT @@IDENTITY;"};
        // The key comes from the sequence inside the insert, and is then looked up by name and
        // type. Oracle statements are expected without a closing semicolon, unlike those of the
        // other branches.
        case RecordedRdbms::Oracle:
            return {
                L"INSERT INTO kel_user.vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_group_key, "
                L"oo_project_key, oo_schema, oo_active, oo_target_key) VALUES (vq_obj_object_seq.nextval, " +
                    values,
                L"SELECT oo_obj_key FROM kel_user.vq_obj_object WHERE UPPER(oo_name) = UPPER('" + name +
                    L"') AND oo_type_key = 11"};
        // Teradata takes this branch. The key column is listed with NULL so that the database
        // generates it, and the key is found again by name and type as on Oracle, here in the DW
        // database and with a semicolon.
        default:
            return {
                L"INSERT INTO DW.vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_group_key, oo_project_key, "
                L"oo_schema, oo_active, oo_target_key) VALUES (NULL, " +
                    values + L";",
                L"SELECT oo_obj_key FROM DW.vq_obj_object WHERE UPPER(oo_name) = UPPER('" + name +
                    L"') AND oo_type_key = 11;"};
    }
}

// The general-purpose attribute row: there, or not.
void AnswerGeneralRow(RecordedSql& sql, bool present)
{
    // The rule is keyed on the WHERE clause alone, so it fits whichever schema or database
    // qualifies the table. The columns are declared in the order of the SELECT list that the
    // settings test expects.
    auto& rule = sql.When(L"WHERE ta_obj_key = 0 AND ta_type = 'M'")
                     .Column(L"ta_obj_key", "integer")
                     .Column(L"ta_type", "varchar");
    AddNumberedColumns(rule, L"ta_text_", 12, "varchar");
    AddNumberedColumns(rule, L"ta_ind_", 12, "varchar");
    AddNumberedColumns(rule, L"ta_val_", 12, "integer");
    // This row decides which way the defaults are written: without it the read comes back empty
    // and an INSERT follows, with it an UPDATE does.
    if (present) {
        // Two leading columns and three groups of twelve make 38 values. Just the key 0 and the
        // type "M" are filled in, the two values the query asks for; the rest stay unset.
        std::vector<std::optional<std::wstring>> row(38);
        row[0] = L"0";
        row[1] = L"M";
        rule.Row(row);
    }
}

}  // namespace

// Each of the three connections takes three statements: the insert of its object row, the read of
// the new key and the vq_dbc_connect insert that uses the key. A case therefore compares nine
// statements, in that order, and counts the privacy reads apart from them.
TEST(RepositoryCreateRecorded, DefaultConnectionsOfEachRdbms)
{
    // The number after "~=" equals the length of the text behind it: the note has 94 characters,
    // "Default SQL Server" further down has 18, "Default Oracle" 14 and "Default Teradata" 16.
    // Whoever edits one of these texts has to count it again.
    const std::wstring notes =
        L"DataWarehouse;Notes~=0094;This connection points back to the data warehouse and is used during drag and "
        L"drop operations.;";
    // The folder depends on the installation that runs the test, so it is asked for rather than
    // written out. It is expected as the dc_work_dir of the Windows connection.
    const std::wstring workDir = GetInstallPaths().productDataFolder;
    // The repository login's password is kept scrambled whatever the
    // repository's security modes say, and its mode says so.
    const std::wstring scrambled = Orvalin::ScramblePassword(L"secret");
    // These are the Teradata case's flags 0, 1, 0, 1, 0, 0, 1, 1 in the same order, one for each
    // mode name. The single quotes belong to the constant because it is spliced into the expected
    // SQL as a complete literal.
    const std::wstring encryptedModes =
        L"'ExtUserSecMode~= 0;ExtPwdSecMode~= 1;AdminUserSecMode~= 0;AdminPwdSecMode~= 1;TDWalletUserSecMode~= "
        L"0;TDWalletStringSecMode~= 0;JDBCUserSecMode~= 1;JDBCPwdSecMode~= 1;'";
    // A case without expected connections takes a shorter check in the loop, which looks at the
    // database id of two inserts instead of comparing the whole statements.
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::wstring serverName;
        std::vector<std::wstring> encrypt;
        // The three vq_dbc_connect inserts; the key read back is 31.
        std::vector<std::wstring> connections;
    };
    // The server name ends up in dc_database_id differently: SQL Server leaves the column empty
    // although "ignored" is given, Oracle falls back to the data source name, Teradata takes
    // "tdp1". Without privacy flags dc_authentication holds just the password mode and is written
    // for DataWarehouse alone; with flags the tutorial connection gets the full list too.
    const Case cases[] = {
        {"SQL Server takes no server name",
         RecordedRdbms::SqlServer,
         L"ignored",
         {},
         {L"INSERT INTO dbo.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_odbc_source, \n    dc_extract_userid, \n    dc_extract_pwd, \n    "
          L"dc_attributes, \n    dc_wizard_set_key, \n    dc_db_type_ind, \n    dc_authentication) VALUES (31, "
          L"'DataWarehouse', \n    'D', \n    'IP', \n    '', \n    'DSN', \n    'kel_user', \n    '" +
              scrambled + L"', \n    '" + notes +
              L"FuncSet~=0018;Default SQL Server;OdbcDsnArch~=2;64;', \n    0, \n    2, \n    'ExtPwdSecMode~= 1;');",
          L"INSERT INTO dbo.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_odbc_source, \n    dc_extract_userid, \n    dc_attributes, \n    "
          L"dc_db_type_ind) VALUES (31, 'Tutorial (OLTP)', \n    'D', \n    'IP', \n    'VqlTutorial', \n    '', "
          L"\n    'kel_user', \n    'FuncSet~=0018;Default SQL Server;OdbcDsnArch~=2;64;', \n    2);",
          L"INSERT INTO dbo.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_work_dir, \n    dc_db_type_ind) VALUES (31, 'Windows', \n    'W', \n    'IP', "
          L"\n    '', \n    '" +
              workDir + L"', \n    -1);"}},
        {"Oracle without a TNS name names the data source",
         RecordedRdbms::Oracle,
         L"",
         {},
         {L"INSERT INTO kel_user.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_odbc_source, \n    dc_extract_userid, \n    dc_extract_pwd, \n    "
          L"dc_attributes, \n    dc_wizard_set_key, \n    dc_db_type_ind, \n    dc_authentication) VALUES (31, "
          L"'DataWarehouse', \n    'D', \n    'IP', \n    'DSN', \n    'DSN', \n    'kel_user', \n    '" +
              scrambled + L"', \n    '" + notes +
              L"FuncSet~=0014;Default Oracle;OdbcDsnArch~=2;64;', \n    0, \n    5, \n    'ExtPwdSecMode~= 1;')",
          L"INSERT INTO kel_user.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_odbc_source, \n    dc_extract_userid, \n    dc_attributes, \n    "
          L"dc_db_type_ind) VALUES (31, 'Tutorial (OLTP)', \n    'D', \n    'IP', \n    'kel_user', \n    "
          L"'Tutorial', \n    'vtutorial', \n    'FuncSet~=0014;Default Oracle;OdbcDsnArch~=2;64;', \n    5)",
          L"INSERT INTO kel_user.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_work_dir, \n    dc_db_type_ind) VALUES (31, 'Windows', \n    'W', \n    'IP', "
          L"\n    'DSN', \n    '" +
              workDir + L"', \n    -1)"}},
        {"Teradata with a TDPID, its repository keeping passwords scrambled",
         RecordedRdbms::Teradata,
         L"tdp1",
         {L"0", L"1", L"0", L"1", L"0", L"0", L"1", L"1"},
         {L"INSERT INTO DW.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_odbc_source, \n    dc_extract_userid, \n    dc_extract_pwd, \n    "
          L"dc_attributes, \n    dc_wizard_set_key, \n    dc_db_type_ind, \n    dc_authentication) VALUES (31, "
          L"'DataWarehouse', \n    'D', \n    'IP', \n    'tdp1', \n    'DSN', \n    'kel_user', \n    '" +
              Orvalin::ScramblePassword(L"secret") + L"', \n    '" + notes +
              L"FuncSet~=0016;Default Teradata;DoNotCreateIndexes;OdbcDsnArch~=2;64;', \n    0, \n    4, \n    " +
              encryptedModes + L");",
          L"INSERT INTO DW.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_odbc_source, \n    dc_extract_userid, \n    dc_attributes, \n    "
          L"dc_db_type_ind, \n    dc_authentication) VALUES (31, 'Tutorial (OLTP)', \n    'D', \n    'IP', \n    '', "
          L"\n    '', \n    '', \n    'FuncSet~=0016;Default Teradata;OdbcDsnArch~=2;64;', \n    4, \n    " +
              encryptedModes + L");",
          L"INSERT INTO DW.vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_method, \n    "
          L"dc_database_id, \n    dc_work_dir, \n    dc_db_type_ind) VALUES (31, 'Windows', \n    'W', \n    'IP', "
          L"\n    'tdp1', \n    '" +
              workDir + L"', \n    -1);"}},
        {"Teradata without a TDPID names its database", RecordedRdbms::Teradata, L"", {}, {}},
    };
    // The summary lines checked at the end depend on the log level, so it is set here instead of
    // relying on what an earlier test in the same process left behind.
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a source of its own, so neither the rules nor the recorded statements of
        // one RDBMS reach the next.
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        AnswerPrivacyRows(sql, c.encrypt);
        // SQL Server asks for the key with @@IDENTITY, the others by oo_obj_key. Both questions
        // are answered with 31, so all three connections of a case carry dc_obj_key 31 in the
        // expected inserts.
        sql.When(L"SELECT @@IDENTITY").Column(L"key", "integer").Row({L"31"});
        sql.When(L"SELECT oo_obj_key").Column(L"oo_obj_key", "integer").Row({L"31"});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        // Run as the creation runs it, in the repository's turn.
        operations.Connection().Connection()->NoteLockTaken(Orvalin::KelCli::CreationMarkerTable);
        // This empties the recorder's list of statements, dropping what was sent on connecting. It
        // has to come after the operations are built and before the step, or the counts and
        // indexes below would be off.
        sql.ClearLog();
        LogCapture log;
        operations.InsertDefaultConnections(c.serverName);
        std::vector<std::wstring> written;
        std::size_t privacyReads = 0;
        // Each statement is taken by value because the replacement below edits it. The search
        // starts over after every replacement, so a statement that names the data source twice, as
        // the Oracle DataWarehouse insert does, is normalised in both places.
        for (auto statement : sql.Statements()) {
            // The privacy reads fall between the writes. They are counted and left out, so that
            // the list compared below holds just the inserts and the key reads.
            if (statement.find(L"vq_meta_admin") != std::wstring::npos) {
                ++privacyReads;
                continue;
            }
            // The data source's generated name stands as "DSN".
            for (auto at = statement.find(sql.Dsn()); at != std::wstring::npos; at = statement.find(sql.Dsn()))
                statement.replace(at, sql.Dsn().size(), L"DSN");
            written.push_back(statement);
        }
        // Both privacy rows, once for each of the two completed connections.
        EXPECT_EQ(privacyReads, 4u);
        // Index 2 is the vq_dbc_connect insert of DataWarehouse and index 8 that of Windows; both
        // must name the database DW. Index 5, the tutorial connection, is not looked at, since on
        // Teradata its database id is empty even when a TDPID is given. The size assertion has to
        // come first because it guards the indexing.
        if (c.connections.empty()) {
            ASSERT_EQ(written.size(), 9u);
            EXPECT_NE(written[2].find(L"\n    'DW', \n"), std::wstring::npos) << Orvalin::Utf16ToUtf8(written[2]);
            EXPECT_NE(written[8].find(L"\n    'DW', \n"), std::wstring::npos) << Orvalin::Utf16ToUtf8(written[8]);
            continue;
        }
        // The expected list is built in the order of the names, which is also the order of the
        // inserts in each case: object insert, key read, connection insert. Reordering the names
        // without the cases would pair the wrong statements.
        std::vector<std::wstring> expected;
        const wchar_t* names[] = {L"DataWarehouse", L"Tutorial (OLTP)", L"Windows"};
        for (std::size_t i = 0; i < 3; ++i) {
            for (const auto& statement : ConnectionObject(c.rdbms, names[i]))
                expected.push_back(statement);
            expected.push_back(c.connections[i]);
        }
        EXPECT_EQ(written, expected);
        const auto lines = log.Lines();
        // Counting, rather than searching, also catches a summary line that is written once per
        // connection instead of once per step.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Creating 3 default connections."), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Successfully created 3 default connections."), 1);
    }
}

// The column builder is static and runs without a data source. The test pins the four columns it
// fills, that it fills no others, and which types it refuses.
TEST(RepositoryCreateRecorded, ConnectionColumnsTakeOnlyWhatIsGiven)
{
    // Type 4 comes out as dc_type "W". The other two arguments pass through unchanged: "db" to
    // dc_database_id and 7 to dc_db_type_ind.
    const auto windows = MetadataRepositoryOperations::BuildDefaultConnectionColumns(4, L"db", 7);
    EXPECT_EQ(windows.dc_type, std::optional<std::wstring>(L"W"));
    EXPECT_EQ(windows.dc_method, std::optional<std::wstring>(L"IP"));
    EXPECT_EQ(windows.dc_database_id, std::optional<std::wstring>(L"db"));
    EXPECT_EQ(windows.dc_db_type_ind, std::optional<std::int32_t>(7));
    // The four expected columns are cleared in a copy, and whatever is left is counted over the
    // full column list. A column that is later filled by mistake is found this way without being
    // named here.
    Orvalin::Dao::DbcConnectOptionalColumnValues rest = windows;
    rest.dc_type.reset();
    rest.dc_method.reset();
    rest.dc_database_id.reset();
    rest.dc_db_type_ind.reset();
    std::size_t present = 0;
    // Each entry of the list pairs a column with a callable that reads its optional value from the
    // given row, so the loop follows the list when columns are added to it.
    for (const auto& [column, value] : Orvalin::Dao::DbcConnectOptionalColumns())
        present += value(rest).has_value() ? 1 : 0;
    EXPECT_EQ(present, 0u);
    // An empty database id is written all the same.
    EXPECT_EQ(MetadataRepositoryOperations::BuildDefaultConnectionColumns(1, L"", 2).dc_database_id,
              std::optional<std::wstring>(L""));
    // Both values have to be refused with the same message. When nothing is thrown, ADD_FAILURE
    // records the type and the loop goes on, so one run reports both.
    for (const std::uint32_t type : {0u, 9u}) {
        try {
            MetadataRepositoryOperations::BuildDefaultConnectionColumns(type, L"db", 2);
            ADD_FAILURE() << "type " << type << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid connection type");
        }
    }
}

// Three steps run in a row on one source, and their statements are compared as one list: the
// settings insert, the user insert and its key read, then the read of the general row and the
// insert or update that its answer calls for.
TEST(RepositoryCreateRecorded, SettingsUserAndDefaultsRowsOfEachRdbms)
{
    // This stops after 'vq_meta_tables', right before the values for meta_database and
    // meta_dss_schema, because that is where the cases differ. Each case adds its two names, then
    // metaFlags, then the icon set and the closing values.
    const std::wstring metaColumns =
        L"(meta_name, meta_type_code, meta_type_desc, meta_tables, meta_database, meta_dss_schema, "
        L"meta_satellite_ind, meta_parent_schema, meta_version_table_delete, meta_version_table_create, "
        L"meta_version_script_delete, meta_version_script_save, meta_version_proc_delete, meta_version_proc_compile, "
        L"meta_version_connect_delete, meta_version_connect_save, meta_version_template_save, "
        L"meta_version_index_delete, meta_icon_set, meta_flags, meta_version_template_delete) VALUES ('Development', "
        L"'D', 'Development', 'vq_meta_tables', ";
    // Twelve values: two empty strings for meta_satellite_ind and meta_parent_schema, then ten 'Y'
    // for the columns from meta_version_table_delete to meta_version_index_delete. Their number
    // has to match the column list above.
    const std::wstring metaFlags = L"'', '', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', ";
    // The text ends at FROM so that each case can add its own qualified table, WHERE clause and
    // terminator. The 38 columns stand in the order in which AnswerGeneralRow declares them.
    const std::wstring generalRow =
        L"SELECT ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, "
        L"ta_text_8, ta_text_9, ta_text_10, ta_text_11, ta_text_12, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, "
        L"ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_val_1, ta_val_2, "
        L"ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, ta_val_9, ta_val_10, ta_val_11, ta_val_12\nFROM ";
    // Used by the two cases that insert. ta_ind_5 is not in the list, so the last two values
    // belong to ta_ind_6 and ta_ind_7.
    const std::wstring defaultsColumns =
        L"vq_table_attributes(ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_val_1, ta_val_2, "
        L"ta_val_3, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, ta_ind_6, ta_ind_7) VALUES (0, 'M', ";
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        // Passed to AnswerGeneralRow. It decides whether the last statement of the case is an
        // UPDATE or an INSERT.
        bool generalRowThere;
        std::vector<std::wstring> expected;
    };
    // ta_ind_6 sets the three apart: SQL Server inserts NULL, Teradata 'N', and the Oracle update
    // does not mention the column, which leaves the stored value alone. The user's key is read
    // back by identity, by the sequence's current value, or by name and initials.
    const Case cases[] = {
        {"SQL Server: the data source, dbo and a new defaults row",
         RecordedRdbms::SqlServer,
         false,
         {L"INSERT INTO dbo.vq_meta " + metaColumns + L"'DSN', 'dbo', " + metaFlags + L"0, '~COY-Y-12CO;', 'Y');",
          L"INSERT INTO dbo.vq_user_adm (ua_name, ua_initials, ua_version, ua_last_login) VALUES "
          L"('Software\\Orvalin\\KEL', 'KEL', '8.6.1.0', GETDATE());",
          L"SELECT @@IDENTITY;", generalRow + L"dbo.vq_table_attributes\nWHERE ta_obj_key = 0 AND ta_type = 'M';",
          L"INSERT INTO dbo." + defaultsColumns +
              L"'SSIS 2012', '', '<EOS>', '32', 0, 1, 1, 'Y', 'N', 'N', 'N', NULL, 'Y');"}},
        {"Oracle: the data source, the user, and the defaults row that is there updated",
         RecordedRdbms::Oracle,
         true,
         {L"INSERT INTO kel_user.vq_meta " + metaColumns + L"'DSN', 'kel_user', " + metaFlags +
              L"0, '~COY-Y-12CO;', 'Y')",
          L"INSERT INTO kel_user.vq_user_adm (ua_user_key, ua_name, ua_initials, ua_version, ua_last_login) VALUES "
          L"(vq_user_adm_seq.nextval, 'Software\\Orvalin\\KEL', 'KEL', '8.6.1.0', SYSDATE)",
          L"SELECT vq_user_adm_seq.currval FROM dual",
          generalRow + L"kel_user.vq_table_attributes\nWHERE ta_obj_key = 0 AND ta_type = 'M'",
          L"UPDATE kel_user.vq_table_attributes SET\n    ta_text_1 = 'Not Available',\n    ta_text_2 = '',\n    "
          L"ta_text_3 = '<EOS>',\n    ta_text_4 = '32',\n    ta_val_1 = 0,\n    ta_val_2 = 1,\n    ta_val_3 = 1,\n    "
          L"ta_ind_1 = 'Y',\n    ta_ind_2 = 'N',\n    ta_ind_3 = 'N',\n    ta_ind_4 = 'N',\n    ta_ind_7 = 'Y'\nWHERE "
          L"ta_obj_key = 0 AND ta_type = 'M'"}},
        {"Teradata: the database twice, icon set 3 and the load tool",
         RecordedRdbms::Teradata,
         false,
         {L"INSERT INTO DW.vq_meta " + metaColumns + L"'DW', 'DW', " + metaFlags + L"3, '~COY-Y-12CO;', 'Y');",
          L"INSERT INTO DW.vq_user_adm (ua_user_key, ua_name, ua_initials, ua_version, ua_last_login) VALUES (NULL, "
          L"'Software\\Orvalin\\KEL', 'KEL', '8.6.1.0', CURRENT_TIMESTAMP);",
          L"SELECT ua_user_key FROM DW.vq_user_adm WHERE UPPER(ua_name) = UPPER('Software\\Orvalin\\KEL') AND "
          L"UPPER(ua_initials) = UPPER('KEL');",
          generalRow + L"DW.vq_table_attributes\nWHERE ta_obj_key = 0 AND ta_type = 'M';",
          L"INSERT INTO DW." + defaultsColumns +
              L"'Not Available', 'Load TPT', '<EOS>', '32', 0, 1, 1, 'Y', 'N', 'N', 'N', 'N', 'Y');"}},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        AnswerGeneralRow(sql, c.generalRowThere);
        // One question for each RDBMS's way of reading the new user's key. All are registered for
        // every source and the ones that do not fit go unused. The 5 appears in no expected
        // statement.
        for (const wchar_t* keyQuery : {L"SELECT @@IDENTITY", L"currval", L"SELECT ua_user_key"})
            sql.When(keyQuery).Column(L"key", "integer").Row({L"5"});
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        LogCapture log;
        operations.InsertMetaRow();
        operations.InsertDefaultUser();
        operations.InsertRepositoryDefaults();
        std::vector<std::wstring> statements = sql.Statements();
        // Edited in place, by reference. Of the three steps, the settings insert is the one that
        // names the data source; on Teradata it names the database twice instead.
        for (auto& statement : statements) {
            for (auto at = statement.find(sql.Dsn()); at != std::wstring::npos; at = statement.find(sql.Dsn()))
                statement.replace(at, sql.Dsn().size(), L"DSN");
        }
        EXPECT_EQ(statements, c.expected);
        // The user and defaults steps report a failure as a warning and do not throw, as the next
        // test pins. Without this check, a failure after the last statement was sent would go
        // unnoticed.
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.find("Unable to"), std::string::npos) << line;
    }
}

// A refused statement in either step must not stop the caller: both steps return normally and
// leave one warning each, in the order of the calls.
TEST(RepositoryCreateRecorded, TheUserAndDefaultsRowsOnlyWarnWhenTheyCannotBeWritten)
{
    SetLogLevel(DefaultLogLevel);
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    sql.When(L"vq_user_adm").Error("23000", L"user refused", 2627);
    // The rule fits every statement on the table, and the first of them is the read of the general
    // row. The step thus fails at its read and still has to end in the same kind of warning.
    sql.When(L"vq_table_attributes").Error("42S02", L"attributes refused", 208);
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    LogCapture log;
    operations.InsertDefaultUser();
    operations.InsertRepositoryDefaults();
    std::vector<std::string> warnings;
    for (const auto& line : log.Lines()) {
        // rfind with position 0 looks at the start of the line alone, so it serves as a test for a
        // prefix.
        if (line.rfind("Unable to", 0) == 0)
            warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 2u);
    // The fixed beginning is pinned exactly, while the data source's own message is searched for
    // anywhere behind it, since the text around that message is not this test's concern.
    EXPECT_EQ(warnings[0].rfind("Unable to insert a default user into the metadata repository. ", 0), 0u);
    EXPECT_NE(warnings[0].find("user refused"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("Unable to insert metadata repository defaults. ", 0), 0u);
    EXPECT_NE(warnings[1].find("attributes refused"), std::string::npos) << warnings[1];
}

TEST(RepositoryCreateRecorded, DateProceduresTeradataSpacesAndTheVersion)
{
    // The procedure's name goes into the call three times, once behind the prefix and twice as a
    // literal. The two question marks are parameters to be bound, so they reach the recorder
    // unfilled.
    const auto call = [](const std::wstring& prefix, const std::wstring& name) {
        return L"{call " + prefix + name + L"(1, '" + name + L"', '" + name + L"', 0, 0, ?, ?)}";
    };
    // The steps are a function because the cases call different operations; one loop can then
    // compare whatever they send.
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::function<void(MetadataRepositoryOperations&)> steps;
        std::vector<std::wstring> expected;
    };
    // The refusal registered in the loop fits dbo.update_dim_date alone, so it strikes in the
    // first case, where the other three procedures must still be called. In the Teradata case
    // RunDateProcedures sends nothing, which leaves the update as the single statement.
    const Case cases[] = {
        {"SQL Server runs every date procedure, whatever the first answers",
         RecordedRdbms::SqlServer,
         [](auto& o) { o.RunDateProcedures(); },
         {call(L"dbo.", L"update_dim_date"), call(L"dbo.", L"update_dss_source_system"),
          call(L"dbo.", L"update_dss_fact_table"), call(L"dbo.", L"daily_date_roll")}},
        {"Oracle in its schema",
         RecordedRdbms::Oracle,
         [](auto& o) { o.RunDateProcedures(); },
         {call(L"kel_user.", L"update_dim_date"), call(L"kel_user.", L"update_dss_source_system"),
          call(L"kel_user.", L"update_dss_fact_table"), call(L"kel_user.", L"daily_date_roll")}},
        {"Teradata runs none, and points the user object types at its space",
         RecordedRdbms::Teradata,
         [](auto& o) {
             o.RunDateProcedures();
             o.UpdateTeradataObjectTypeSpaces();
         },
         {L"UPDATE DW.vq_obj_type SET\not_tablespace = 'DW',\not_index_tablespace = 'DW'\nWHERE ot_class = 'U';"}},
        {"the version is written unqualified on SQL Server, from 4000 on",
         RecordedRdbms::SqlServer,
         [](auto& o) {
             // The two calls mark the boundary: 3999 sends nothing and 4000 is written, so the
             // expected list holds one statement for two calls.
             o.UpdateMetaTablesVersion(3999);
             o.UpdateMetaTablesVersion(4000);
         },
         {L"UPDATE vq_meta_tables SET mt_version = 4000"}},
        {"and in the database on Teradata",
         RecordedRdbms::Teradata,
         [](auto& o) { o.UpdateMetaTablesVersion(8610); },
         {L"UPDATE DW.vq_meta_tables SET mt_version = 8610"}},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        // Registered for every case but keyed on the dbo prefix. The Oracle calls carry kel_user
        // and do not fit it.
        sql.When(L"{call dbo.update_dim_date").Error("42000", L"Could not find stored procedure", 2812);
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        c.steps(operations);
        EXPECT_EQ(sql.Statements(), c.expected);
    }
}
