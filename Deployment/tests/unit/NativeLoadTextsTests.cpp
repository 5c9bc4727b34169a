// The texts of a native load: batch, control and format files of each
// repository RDBMS and login form, the value lists of the data files, and
// the reasons a native load is not run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Deployment/NativeLoadTexts.h"
#include "Deployment/StdioFile.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment {
namespace {

const NativeLoadPaths Paths = NativeLoadFilePaths(L"/t/adm1");

TEST(NativeLoadTextsTest, TheFilesOfTheFolder)
{
    EXPECT_EQ(Paths.Sql, L"/t/adm1/app_sql.sql");
    EXPECT_EQ(Paths.Log, L"/t/adm1/app_sql.log");
    EXPECT_EQ(Paths.Err, L"/t/adm1/app_sql.err");
    EXPECT_EQ(Paths.Bat, L"/t/adm1/app_sql.bat");
    EXPECT_EQ(Paths.Ctl, L"/t/adm1/app_sql.ctl");
    EXPECT_EQ(Paths.Bad, L"/t/adm1/app_sql.bad");
    EXPECT_EQ(Paths.Fmt, L"/t/adm1/app_sql.fmt");
    EXPECT_EQ(Paths.ScriptSql, L"/t/adm1/app_sql_scr.sql");
    EXPECT_EQ(Paths.ScriptCtl, L"/t/adm1/app_sql_scr.ctl");
    EXPECT_EQ(Paths.ScriptBat, L"/t/adm1/app_sql_scr.bat");
    EXPECT_EQ(Paths.ScriptLog, L"/t/adm1/app_sql_scr.log");
    EXPECT_EQ(Paths.ScriptFmt, L"/t/adm1/app_sql_scr.fmt");
}

TEST(NativeLoadTextsTest, TeradataLogonQuotesOnlyAWalletPassword)
{
    const std::wstring plain =
        L"@echo off\n"
        L"(echo .Logon  tdp1/%KEL_META_USER%,%KEL_META_PWD%; && echo .run file /t/adm1/app_sql.sql ) | bteq > "
        L"/t/adm1/app_sql.log 2>&1\n"
        L"echo %errorlevel% > /t/adm1/app_sql.err\n";
    const std::wstring wallet =
        L"@echo off\n"
        L"(echo .Logon tdp1/%KEL_META_USER%,\"%KEL_META_PWD%\"; && echo .run file /t/adm1/app_sql.sql ) | bteq > "
        L"/t/adm1/app_sql.log 2>&1\n"
        L"echo %errorlevel% > /t/adm1/app_sql.err\n";
    EXPECT_EQ(TeradataBatchText(L"tdp1", L"secret", Paths), plain);
    EXPECT_EQ(TeradataBatchText(L"tdp1", L"", Paths), plain);
    EXPECT_EQ(TeradataBatchText(L"tdp1", L"  $TDWALLET(kel)", Paths), wallet);
    EXPECT_EQ(TeradataBatchText(L"tdp1", L"$tdwallet", Paths), wallet);
    EXPECT_EQ(TeradataBatchText(L"tdp1", L"x$tdwallet", Paths), plain);
}

TEST(NativeLoadTextsTest, OracleConnectsToTheFirstNameGiven)
{
    EXPECT_EQ(OracleConnectText(L"TNS1", L"srv", L"dsn"), L"@TNS1");
    EXPECT_EQ(OracleConnectText(L"", L"srv", L"dsn"), L"@srv");
    EXPECT_EQ(OracleConnectText(L"", L"", L"dsn"), L"@dsn");
    EXPECT_EQ(OracleConnectText(L"", L"", L""), L"");
}

TEST(NativeLoadTextsTest, OracleBatchesOfProceduresAndScripts)
{
    EXPECT_EQ(OracleBatchText(Paths, L"kel.", L"@srv", false),
              L"@echo off\n"
              L"echo load data >/t/adm1/app_sql.ctl\n"
              L"echo infile '/t/adm1/app_sql.sql' >>/t/adm1/app_sql.ctl\n"
              L"echo badfile '/t/adm1/app_sql.bad' >>/t/adm1/app_sql.ctl\n"
              L"echo append into table kel.vq_pro_line >>/t/adm1/app_sql.ctl\n"
              L"echo fields terminated by \",\" optionally enclosed by \"'\"  >>/t/adm1/app_sql.ctl\n"
              L"echo ( >>/t/adm1/app_sql.ctl\n"
              L"echo  pl_obj_key,  >>/t/adm1/app_sql.ctl\n"
              L"echo  pl_line_no,  >>/t/adm1/app_sql.ctl\n"
              L"echo  pl_line  \":pl_line||chr(10)\" >>/t/adm1/app_sql.ctl\n"
              L"echo ) >>/t/adm1/app_sql.ctl\n"
              L"sqlldr userid=%KEL_META_USER%/\\\"%KEL_META_PWD%\\\"@srv > NUL control=/t/adm1/app_sql.ctl "
              L"silent=header,feedback log=/t/adm1/app_sql.log\n"
              L"exit\n");
    EXPECT_EQ(OracleBatchText(Paths, L"", L"", true),
              L"@echo off\n"
              L"echo load data >/t/adm1/app_sql_scr.ctl\n"
              L"echo infile '/t/adm1/app_sql_scr.sql' >>/t/adm1/app_sql_scr.ctl\n"
              L"echo badfile '/t/adm1/app_sql.bad' >>/t/adm1/app_sql_scr.ctl\n"
              L"echo append into table vq_scr_line >>/t/adm1/app_sql_scr.ctl\n"
              L"echo fields terminated by \",\" optionally enclosed by \"'\"  >>/t/adm1/app_sql_scr.ctl\n"
              L"echo ( >>/t/adm1/app_sql_scr.ctl\n"
              L"echo  sl_obj_key,  >>/t/adm1/app_sql_scr.ctl\n"
              L"echo  sl_line_no,  >>/t/adm1/app_sql_scr.ctl\n"
              L"echo  sl_line  \":sl_line||chr(10)\" >>/t/adm1/app_sql_scr.ctl\n"
              L"echo ) >>/t/adm1/app_sql_scr.ctl\n"
              L"sqlldr userid=%KEL_META_USER%/\\\"%KEL_META_PWD%\\\" > NUL control=/t/adm1/app_sql_scr.ctl "
              L"silent=header,feedback log=/t/adm1/app_sql_scr.log\n"
              L"exit\n");
}

TEST(NativeLoadTextsTest, SqlServerBatchesByLoginAndServer)
{
    const struct {
        bool emptyPassword;
        std::wstring server;
        bool script;
        std::wstring bcpLine;
    } cases[] = {
        {true, L"", false,
         L"bcp kel..vq_pro_line in /t/adm1/app_sql.sql -T  -f /t/adm1/app_sql.fmt >> /t/adm1/app_sql.log"},
        {true, L"db1", false,
         L"bcp kel..vq_pro_line in /t/adm1/app_sql.sql -T  -Sdb1 -f /t/adm1/app_sql.fmt >> /t/adm1/app_sql.log"},
        {false, L"db1", false,
         L"bcp kel..vq_pro_line in /t/adm1/app_sql.sql -U %KEL_META_USER%  -P %KEL_META_PWD%  -Sdb1 -f "
         L"/t/adm1/app_sql.fmt >> /t/adm1/app_sql.log"},
        {true, L"", true,
         L"bcp kel..vq_scr_line in /t/adm1/app_sql_scr.sql -T  -f /t/adm1/app_sql_scr.fmt >> /t/adm1/app_sql.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlServerBatchText(Paths, L"kel", c.emptyPassword, c.server, c.script),
                  L"@echo off\ncd /t/adm1\n" + c.bcpLine + L"\nexit\n");
}

TEST(NativeLoadTextsTest, Db2BatchesWithAndWithoutAUser)
{
    EXPECT_EQ(Db2BatchText(Paths, L"KELDB", L"kel.", true, false),
              L"@echo off\n"
              L"echo CONNECT TO KELDB; > /t/adm1/app_sql.ctl\n"
              L"echo LOAD CLIENT FROM /t/adm1/app_sql.sql OF DEL  >> /t/adm1/app_sql.ctl\n"
              L"echo MODIFIED BY CHARDEL'' >> /t/adm1/app_sql.ctl\n"
              L"echo METHOD P (1, 2, 3) >> /t/adm1/app_sql.ctl\n"
              L"echo INSERT INTO kel.vq_pro_line >>/t/adm1/app_sql.ctl\n"
              L"echo ( pl_obj_key >> /t/adm1/app_sql.ctl\n"
              L"echo , pl_line_no >> /t/adm1/app_sql.ctl\n"
              L"echo , pl_line >> /t/adm1/app_sql.ctl\n"
              L"echo ) >> /t/adm1/app_sql.ctl\n"
              L"echo NONRECOVERABLE; >> /t/adm1/app_sql.ctl\n"
              L"echo TERMINATE; >> /t/adm1/app_sql.ctl\n"
              L"db2cmd -c -w db2 -t -f /t/adm1/app_sql.ctl -r /t/adm1/app_sql.log\n"
              L"exit\n");
    const std::wstring script = Db2BatchText(Paths, L"KELDB", L"", false, true);
    EXPECT_NE(
        script.find(L"echo CONNECT TO KELDB USER %KEL_META_USER% USING %KEL_META_PWD%; > /t/adm1/app_sql_scr.ctl\n"),
        std::wstring::npos);
    EXPECT_NE(script.find(L"echo INSERT INTO vq_scr_line >>/t/adm1/app_sql_scr.ctl\necho ( sl_obj_key >> "),
              std::wstring::npos);
    EXPECT_NE(script.find(L"\ndb2cmd -c -w db2 -t -f /t/adm1/app_sql_scr.ctl -r /t/adm1/app_sql_scr.log\nexit\n"),
              std::wstring::npos);
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NativeLoadTextsTest, FormatFilesOnDiskEndTheirLinesWithTwoCarriageReturns)
{
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / "formats";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, bool script) {
        CStdioFile file;
        file.Open((folder / name).wstring(), true);
        file.WriteString(SqlServerFormatText(script));
        file.Close();
        return FileBytes(folder / name);
    };
    EXPECT_EQ(write("app_sql.fmt", false),
              "8.0\r\r\n4\r\r\n"
              "1\tSQLCHAR\t0\t4\t\",\"\t1\tpl_obj_key\t\"\"\r\r\n"
              "2\tSQLCHAR\t0\t4\t\",\"\t2\tpl_line_no\t\"\"\r\r\n"
              "3\tSQLCHAR\t0\t4000\t\"\\r\\n\"\t3\tpl_line\t\tSQL_Latin1_General_CP1_CI_AS\r\r\n"
              "4\tSQLCHAR\t0\t0\t\"\"\t0\tpl_auto\t\t\"\"\r\r\n");
    EXPECT_EQ(write("app_sql_scr.fmt", true),
              "8.0\r\r\n3\r\r\n"
              "1\tSQLCHAR\t0\t4\t\",\"\t1\tsl_obj_key\t\"\"\r\r\n"
              "2\tSQLCHAR\t0\t4\t\",\"\t2\tsl_line_no\t\"\"\r\r\n"
              "3\tSQLCHAR\t0\t4000\t\"\\r\\n\"\t3\tsl_line\t\tSQL_Latin1_General_CP1_CI_AS\r\r\n");
}

TEST(NativeLoadTextsTest, ValueListsOfEachRdbms)
{
    const struct {
        NativeLoadRdbms rdbms;
        std::wstring statement;
        std::optional<std::wstring> values;
    } cases[] = {
        {NativeLoadRdbms::SqlServer,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), 3, "
         L"'select ''a''\r\n from t')",
         L"42, 3,select 'a' from t"},
        {NativeLoadRdbms::Oracle,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (vq_obj_object_seq.currval, 3, 'it''s')",
         L"42, 3, 'it's'"},
        {NativeLoadRdbms::Db2,
         L"insert into kel.vq_scr_line (sl_obj_key, sl_line_no, sl_line) values (_VQ&OBJKEY_CURRENT_, 1, 'it''s')",
         L"42, 1, 'it''s'"},
        // Doubled quotes become single left to right, in a line with line
        // breaks as in one without: the breaks go first, so a quote before a
        // break and one after it are a pair.
        {NativeLoadRdbms::SqlServer,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), 4, "
         L"'''''x''')",
         L"42, 4,''x'"},
        {NativeLoadRdbms::SqlServer,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), 5, "
         L"'a'\r\n'b')",
         L"42, 5,a'b"},
        {NativeLoadRdbms::SqlServer,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), 6, "
         L"'a''\n'' b''')",
         L"42, 6,a'' b'"},
        {NativeLoadRdbms::Oracle,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (vq_obj_object_seq.currval, 6, "
         L"'it''''s ''')",
         L"42, 6, 'it''s ''"},
        {NativeLoadRdbms::Oracle,
         L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (vq_obj_object_seq.currval, 7, 'x'\n'')",
         L"42, 7, 'x''"},
        {NativeLoadRdbms::Db2,
         L"insert into kel.vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (_VQ&OBJKEY_CURRENT_, 7, 'a''\n''b')",
         L"42, 7, 'a''''b'"},
        {NativeLoadRdbms::Teradata, L"insert into vq_zt_pro_line (a) values (1)", std::nullopt},
        {NativeLoadRdbms::Other, L"insert into vq_pro_line (a) values (1)", std::nullopt},
    };
    // The buffer holds the last line's values, as it does in a native load.
    std::wstring values = L"the last line's values";
    for (const auto& c : cases) {
        const bool extracted = ExtractLoadValues(c.rdbms, c.statement, L"42", values);
        EXPECT_EQ(extracted ? std::optional(values) : std::nullopt, c.values) << c.statement;
        if (!extracted) {
            EXPECT_EQ(values, L"");
        }
    }
}

TEST(NativeLoadTextsTest, PendingRoutineLinesKeepOnlyTheLineText)
{
    EXPECT_EQ(PendingRoutineLine(L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values "
                                 L"(IDENT_CURRENT('vq_obj_object'), 3, 'select ''a'', b\r\n from t')",
                                 L"42"),
              L"select 'a', b from t\n");
    EXPECT_EQ(PendingRoutineLine(L"insert into vq_scr_line (sl_obj_key, sl_line_no, sl_line) values (7, 1, '')", L"7"),
              L"\n");
}

TEST(NativeLoadTextsTest, TeradataStatementsKeepTheirLineBreak)
{
    EXPECT_EQ(TeradataBatchStatement(L"insert into vq_zt_pro_line (a, b, c) values (1, 2, 'x ')  \r\n"),
              L"insert into vq_zt_pro_line (a, b, c) values (1, 2, 'x'||X'0A')");
    EXPECT_EQ(TeradataBatchStatement(L"insert into vq_zt_pro_line (a) values (1)"),
              L"insert into vq_zt_pro_line (a) values (1)");
}

TEST(NativeLoadTextsTest, EachReasonANativeLoadIsNotRun)
{
    NativeLoadConditions base;
    base.CommandInterpreter = L"/usr/local/bin/batch";
    base.Database = L"kel_meta";
    base.Server = L"db-1.example:1433";
    base.Tdpid = L"tdp1";
    base.Prefix = L"kel.";
    base.Connect = L"@TNS1";
    const auto with = [&](NativeLoadRdbms rdbms, auto change) {
        NativeLoadConditions conditions = base;
        conditions.Rdbms = rdbms;
        change(conditions);
        return NativeLoadUnavailableReason(conditions);
    };
    const auto same = [](NativeLoadConditions&) {};
    for (const NativeLoadRdbms rdbms :
         {NativeLoadRdbms::SqlServer, NativeLoadRdbms::Oracle, NativeLoadRdbms::Db2, NativeLoadRdbms::Teradata}) {
        EXPECT_EQ(with(rdbms, same), std::nullopt);
        EXPECT_EQ(with(rdbms, [](NativeLoadConditions& c) { c.CommandInterpreter = L" "; }),
                  L"no command interpreter is named by ComSpec");
        EXPECT_EQ(with(rdbms, [](NativeLoadConditions& c) { c.DuplicateObjects = true; }),
                  L"the application holds duplicate procedures or scripts");
    }
    const auto password = [](NativeLoadConditions& c) { c.Password = L"pw"; };
    EXPECT_EQ(with(NativeLoadRdbms::Teradata, password), std::nullopt);
    EXPECT_EQ(with(NativeLoadRdbms::SqlServer, password),
              L"bcp would be given the repository password on its command line");
    EXPECT_EQ(with(NativeLoadRdbms::Oracle, password),
              L"sqlldr would be given the repository password on its command line");
    EXPECT_EQ(with(NativeLoadRdbms::Db2, password), L"the Db2 command file would hold the repository password");

    EXPECT_EQ(with(NativeLoadRdbms::Teradata, [](NativeLoadConditions& c) { c.Tdpid = L"tdp&calc"; }),
              L"the TDPID holds characters a batch file cannot carry");
    EXPECT_EQ(with(NativeLoadRdbms::SqlServer, [](NativeLoadConditions& c) { c.Database = L"kel meta"; }),
              L"the repository database or server name holds characters a batch file cannot carry");
    EXPECT_EQ(with(NativeLoadRdbms::SqlServer, [](NativeLoadConditions& c) { c.Server = L"a|b"; }),
              L"the repository database or server name holds characters a batch file cannot carry");
    EXPECT_EQ(with(NativeLoadRdbms::Oracle, [](NativeLoadConditions& c) { c.Connect = L"@a>b"; }),
              L"the repository table prefix or connection name holds characters a batch file cannot carry");
    EXPECT_EQ(with(NativeLoadRdbms::Db2, [](NativeLoadConditions& c) { c.Prefix = L"k%x%."; }),
              L"the repository database name or table prefix holds characters a batch file cannot carry");

    EXPECT_EQ(NativeLoadFolderUnavailableReason(L"/tmp/kel-1000/admA1b2C3"), std::nullopt);
    EXPECT_EQ(NativeLoadFolderUnavailableReason(L"/home/a b/admA1b2C3"),
              L"the load folder's path holds characters a batch file cannot carry");
}

}  // namespace
}  // namespace Orvalin::Deployment
