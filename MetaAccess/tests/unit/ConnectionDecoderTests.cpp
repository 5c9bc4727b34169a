// The decoders of a connection's coded texts (logins, connect string, general
// attributes), the target attribute parser and the qualified names of an
// object, as tables of stored texts and what they decode to.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/PasswordScrambler.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"

namespace Orvalin {
namespace {

class ConnectionDecoders : public ::testing::Test {
protected:
    static void StartSession(int rdbmsType)
    {
        InitialiseMetaSessionValues({rdbmsType, L"MetaDsn", L"meta_user", L"p", L"metadb", L"dbo.", L"meta_user", 1});
    }
    void SetUp() override { StartSession(2); }
    void TearDown() override { ResetMetaSessionGlobals(); }
};

TEST_F(ConnectionDecoders, AuthenticationItemsGiveModesLoginsAndPlainForms)
{
    const CString scrambledUser = ScramblePassword(L"loader");
    const CString scrambledPassword = ScramblePassword(L"s3cret");
    struct Case {
        const char* what;
        CString authentication;
        CString extractUserId;
        // Expected.
        int defOdbcUser;
        int extUserSecMode;
        CString extractUserIdPlain;
        CString tdWalletString;
        CString tdWalletRef;
        CString jdbcUser;
    };
    const Case cases[] = {
        {"empty: every stored login is its own plain form", L"", L"loader", 0, 0, L"loader", L"", L"", L""},
        {"mode 1 unscrambles", L"ExtUserSecMode~= 1;", scrambledUser, 0, 1, L"loader", L"", L"", L""},
        {"mode written without a blank", L"ExtUserSecMode~=1;", scrambledUser, 0, 1, L"loader", L"", L"", L""},
        {"mode 0 keeps the stored form", L"ExtUserSecMode~= 0;", L"loader", 0, 0, L"loader", L"", L"", L""},
        {"mode 2 keeps the stored form", L"ExtUserSecMode~= 2;", scrambledUser, 0, 2, scrambledUser, L"", L"", L""},
        {"mode 12 is not 1", L"ExtUserSecMode~=12;", scrambledUser, 0, 12, scrambledUser, L"", L"", L""},
        {"the wallet string and its reference", L"DefODBCUser~= 2;TDWalletStr~=  3;abc;", L"u", 2, 0, L"u", L"abc",
         L"$tdwallet(abc)", L""},
        {"a length of 0 gives no login", L"TDWalletStr~=  0;;JDBCUser~=  0;;", L"u", 0, 0, L"u", L"", L"", L""},
        {"a length beyond the value takes what follows", L"JDBCUser~=  5;ab;JDBCPwd~=  1;x;", L"u", 0, 0, L"u", L"",
         L"", L"ab;JD"},
        {"a value holding an item is no item", L"JDBCUser~= 19;ExtUserSecMode~= 1;;", scrambledUser, 0, 0,
         scrambledUser, L"", L"", L"ExtUserSecMode~= 1;"},
    };
    CVqlMetaCom meta;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structVqlCredentials credentials;
        credentials.authentication = c.authentication;
        credentials.extractUserId = c.extractUserId;
        credentials.extractPwd = scrambledPassword;
        credentials.jdbcPwd = L"left over";
        meta.DecodeAuthentication(2, credentials);
        EXPECT_EQ(credentials.defOdbcUser, c.defOdbcUser);
        EXPECT_EQ(credentials.extUserSecMode, c.extUserSecMode);
        EXPECT_EQ(credentials.extractUserIdPlain, c.extractUserIdPlain);
        EXPECT_EQ(credentials.extractPwdPlain, scrambledPassword) << "its mode is not 1";
        EXPECT_EQ(credentials.tdWalletString, c.tdWalletString);
        EXPECT_EQ(credentials.tdWalletStringPlain, c.tdWalletString);
        EXPECT_EQ(credentials.tdWalletRef, c.tdWalletRef);
        EXPECT_EQ(credentials.jdbcUser, c.jdbcUser);
        EXPECT_EQ(credentials.jdbcUserPlain, c.jdbcUser);
        EXPECT_NE(credentials.jdbcPwd, L"left over") << "the items are read anew";
        EXPECT_TRUE(credentials.odbcUser.empty() && credentials.odbcPassword.empty()) << "the caller's choice";
    }
}

TEST_F(ConnectionDecoders, EveryLoginWithMode1IsReadBackPlain)
{
    CVqlMetaCom meta;
    structVqlCredentials credentials;
    credentials.extractUserId = ScramblePassword(L"eu");
    credentials.extractPwd = ScramblePassword(L"ep");
    credentials.adminUserId = ScramblePassword(L"au");
    credentials.adminPwd = ScramblePassword(L"ap");
    const CString wallet = ScramblePassword(L"wu");
    const CString walletString = ScramblePassword(L"ws");
    const CString jdbcUser = ScramblePassword(L"ju");
    const CString jdbcPwd = ScramblePassword(L"jp");
    const auto counted = [](const wchar_t* key, const CString& value) {
        wchar_t length[8];
        std::swprintf(length, 8, L"%3zu", value.size());
        return CString(key) + L"=" + length + L";" + value + L";";
    };
    credentials.authentication =
        L"DefODBCUser~= 1;ExtUserSecMode~= 1;ExtPwdSecMode~= 1;AdminUserSecMode~= 1;AdminPwdSecMode~= 1;"
        L"TDWalletUserSecMode~= 1;TDWalletStringSecMode~= 1;JDBCUserSecMode~= 1;JDBCPwdSecMode~= 1;" +
        counted(L"TDWalletUser~", wallet) + counted(L"TDWalletStr~", walletString) + counted(L"JDBCUser~", jdbcUser) +
        counted(L"JDBCPwd~", jdbcPwd);
    meta.DecodeAuthentication(4, credentials);
    EXPECT_EQ(credentials.defOdbcUser, 1);
    for (const int mode : {credentials.extUserSecMode, credentials.extPwdSecMode, credentials.adminUserSecMode,
                           credentials.adminPwdSecMode, credentials.tdWalletUserSecMode,
                           credentials.tdWalletStringSecMode, credentials.jdbcUserSecMode, credentials.jdbcPwdSecMode})
        EXPECT_EQ(mode, 1);
    EXPECT_EQ(credentials.tdWalletUser, wallet) << "the stored form stays";
    const CString plain[] = {credentials.extractUserIdPlain, credentials.extractPwdPlain,
                             credentials.adminUserIdPlain,   credentials.adminPwdPlain,
                             credentials.tdWalletUserPlain,  credentials.tdWalletStringPlain,
                             credentials.jdbcUserPlain,      credentials.jdbcPwdPlain};
    const CString expected[] = {L"eu", L"ep", L"au", L"ap", L"wu", L"ws", L"ju", L"jp"};
    for (std::size_t i = 0; i < std::size(plain); ++i)
        EXPECT_EQ(plain[i], expected[i]) << i;
    EXPECT_EQ(credentials.tdWalletRef, L"$tdwallet(ws)");
}

TEST_F(ConnectionDecoders, ConnectStringsGiveTheLoadPackageAnalysisServerAndJdbcTexts)
{
    using Map = std::map<std::string, CString>;
    struct Case {
        const char* what;
        CString text;
        Map ssis;
        CString ssas;
        CString jdbcConnect;  // "old" when kept
        CString jdbcDriver;
    };
    const Case cases[] = {
        {"empty: one main entry, empty", L"", Map{{"OLEDB", L""}}, L"", L"old", L"old"},
        {"plain text is the main entry, trimmed", L"  Provider=SQLOLEDB;Data Source=x ",
         Map{{"OLEDB", L"Provider=SQLOLEDB;Data Source=x"}}, L"", L"old", L"old"},
        {"an analysis server item of length 0", L"SSASCON=0000;;", Map{}, L"", L"old", L"old"},
        {"main and analysis server texts, trimmed", L"SSASCON=0005; xyz ;SSISCON=0007; a b   ;", Map{{"OLEDB", L"a b"}},
         L"xyz", L"old", L"old"},
        {"numbered entries keep their own ';' and blanks", L"SSISCON1=0011;SQLPDW:a; b;SSISCON2=0007;nocolon;",
         Map{{"SQLPDW", L"a; b"}}, L"", L"old", L"old"},
        {"numbered entries stop at the first gap", L"SSISCON1=0003;K:1;SSISCON3=0003;L:3;", Map{{"K", L"1"}}, L"",
         L"old", L"old"},
        {"the later of two entries with one key", L"SSISCON1=0003;K:1;SSISCON2=0003;K:2;", Map{{"K", L"2"}}, L"",
         L"old", L"old"},
        {"JDBC texts", L"JDBCCON=0006;jdbc:x;JDBCDRV=0005;org.D;", Map{}, L"", L"jdbc:x", L"org.D"},
        {"a driver alone makes no main entry", L"JDBCDRV=0005;org.D;", Map{}, L"", L"old", L"org.D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structVqlConnectString connect;
        connect.connectString = c.text;
        connect.ssisConnections["stale"] = L"x";
        connect.ssasConnectString = L"stale";
        connect.jdbcConnectString = L"old";
        connect.jdbcDriver = L"old";
        DecodeConnectString(connect);
        EXPECT_EQ(connect.ssisConnections, c.ssis);
        EXPECT_EQ(connect.ssasConnectString, c.ssas);
        EXPECT_EQ(connect.jdbcConnectString, c.jdbcConnect);
        EXPECT_EQ(connect.jdbcDriver, c.jdbcDriver);
    }
}

TEST_F(ConnectionDecoders, TargetAttributesTakeValuesUpToTheirSemicolon)
{
    struct Case {
        CString text;
        int color;
        CString owner;
        CString encap;
        CString tempDb;
    };
    const Case cases[] = {
        {L"", 0, L"", L"", L""},
        {L"TGTOWNER=dbo;TGTTEMPDB=tmp;TGTENCAP=\"\";TGTCOLOR=005644042;", 5644042, L"dbo", L"\"\"", L"tmp"},
        {L"TGTOWNER=;TGTCOLOR=12", 0, L"", L"", L""},
        {L"TGTENCAP=[];TGTCOLOR=x;", 0, L"", L"[]", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        structVqlTargetAttributes attributes;
        attributes.tgtAttributes = c.text;
        attributes.owner = L"stale";
        attributes.color = 7;
        ParseTargetAttributes(attributes);
        EXPECT_EQ(attributes.color, c.color);
        EXPECT_EQ(attributes.owner, c.owner);
        EXPECT_EQ(attributes.encap, c.encap);
        EXPECT_EQ(attributes.tempDb, c.tempDb);
    }
}

TEST_F(ConnectionDecoders, GeneralAttributesGiveItemsFlagsAndDerivedDefaults)
{
    CVqlMetaCom meta;
    const auto decode = [&meta](const CString& text, int connectionType, int databaseType, const CString& name = L"c",
                                const CString& odbcSource = L"Other") {
        structVqlConnection connection;
        connection.name = name;
        connection.connectionType = connectionType;
        connection.databaseType = databaseType;
        connection.odbcSource = odbcSource;
        connection.credentials.odbcUser = L"odbc_user";
        connection.attributeValues.attributes = text;
        connection.attributeValues.scriptShell = L"kept";
        meta.DecodeConnectionAttributes(connection);
        return connection.attributeValues;
    };

    const structVqlConnectionAttributes none = decode(L"", 1, 2);
    EXPECT_FALSE(none.isDataWarehouse);
    EXPECT_EQ(none.loadPortStart, -1);
    EXPECT_EQ(none.loadPortEnd, -1);
    EXPECT_TRUE(none.createIndexes);
    EXPECT_FALSE(none.createProcsInTableTgt || none.ssisUseColName);
    EXPECT_EQ(none.defSch, L"");
    EXPECT_EQ(none.scriptShell, L"kept") << "only shells and Hadoop get one";
    EXPECT_EQ(none.odbcDsnArch, 0);

    const structVqlConnectionAttributes items = decode(
        L"DataWarehouse;Notes~=0005;a;b=c;RowCountSQL~=0008;SELECT 1;LoadPortStart~=100;SSISStageDB~=02;sd;"
        L"SSISUSECOLNAME=TRUE;DefSch~=000;;DoNotCreateIndexes;CreateProcsInTableTgt;OdbcDsnArch~=2;64;"
        L"TptLoadScriptArch~=2;32;MsasDbClientVersion~=0002;15;DBServer~=0004;host;DBPort~=0004;5432;",
        1, 5);
    EXPECT_TRUE(items.isDataWarehouse);
    EXPECT_EQ(items.notes, L"a;b=c");
    EXPECT_EQ(items.rowCountSql, L"SELECT 1");
    EXPECT_EQ(items.loadPortStart, 100);
    EXPECT_EQ(items.loadPortEnd, 100) << "never below the start";
    EXPECT_EQ(items.ssisStageDb, L"sd");
    EXPECT_TRUE(items.ssisUseColName);
    EXPECT_EQ(items.defSch, L"") << "stored empty stays empty";
    EXPECT_FALSE(items.createIndexes);
    EXPECT_TRUE(items.createProcsInTableTgt);
    EXPECT_EQ(items.odbcDsnArch, 1);
    EXPECT_EQ(items.tptLoadScriptArch, 0);
    EXPECT_EQ(items.msasDbClientVersion, L"15");
    EXPECT_EQ(items.dbServer, L"host");
    EXPECT_EQ(items.dbPort, L"5432");

    // A note that mentions the mark is no mark.
    const structVqlConnectionAttributes note = decode(L"Notes~=0014;DataWarehouse;;", 1, 2);
    EXPECT_FALSE(note.isDataWarehouse);
    EXPECT_EQ(note.notes, L"DataWarehouse;");

    // The default schema without an item of its own.
    EXPECT_EQ(decode(L"", 1, 5).defSch, L"odbc_user");
    EXPECT_EQ(decode(L"", 1, 4, L"c", L"MetaDsn").defSch, L"metadb") << "the repository's own data source";
    EXPECT_EQ(decode(L"", 1, 3, L"c", L"metadsn").defSch, L"odbc_user") << "names compare exactly";
    EXPECT_EQ(decode(L"DefSch~=003;abc;", 1, 4).defSch, L"abc");

    // Script shells by repository and connection name.
    EXPECT_EQ(decode(L"", 3, 1, L"my unix box").scriptShell, L"/bin/ksh");
    EXPECT_EQ(decode(L"", 7, 1, L"hadoop").scriptShell, L"/bin/sh");
    EXPECT_EQ(decode(L"ScriptShell~=0009;/bin/bash;", 3, 1, L"unix").scriptShell, L"/bin/bash");
    StartSession(5);
    EXPECT_EQ(decode(L"", 3, 1, L"Linux box").scriptShell, L"/bin/sh");
    EXPECT_EQ(decode(L"", 3, 1, L"unix box").scriptShell, L"/bin/ksh");
}

TEST_F(ConnectionDecoders, QualifiedNamesFollowTheDatabaseTypeAndTarget)
{
    struct Case {
        const char* what;
        int dbType;
        int objType;
        int targetKey;
        CString database;
        CString schema;
        CString encap;
        CString qualified;
        CString second;
        CString schemaQualified;
    };
    const Case cases[] = {
        {"SQL Server", 2, 6, 1, L"DW", L"dbo", L"", L"DW.dbo.T", L"DW.dbo.T", L"dbo.T"},
        {"no schema", 2, 6, 1, L"DW ", L"", L"", L"DW..T", L"DW..T", L"T"},
        {"quoted", 2, 6, 1, L"DW", L"dbo", L"\"\"", L"\"DW\".\"dbo\".T", L"\"DW\".\"dbo\".T", L"\"dbo\".T"},
        {"other encapsulation is not quoting", 2, 6, 1, L"DW", L"dbo", L"[]", L"DW.dbo.T", L"DW.dbo.T", L"dbo.T"},
        {"a SQL Server view", 2, 18, 1, L"DW", L"dbo", L"", L"DW.dbo.T", L"dbo.T", L"dbo.T"},
        {"Oracle", 5, 6, 1, L"ORCL", L"S", L"", L"S.T", L"S.T", L"S.T"},
        {"Oracle without schema", 5, 6, 1, L"ORCL", L"", L"", L"T", L"T", L"T"},
        {"Teradata on a target", 4, 6, 1, L"td", L"", L"", L"td.T", L"td.T", L"T"},
        {"Teradata without target", 4, 6, 0, L"space ", L"", L"\"\"", L"space.T", L"space.T", L"space.T"},
        {"Hive", 8, 6, 1, L"h", L"", L"", L"h.T", L"h.T", L"T"},
        {"Greenplum", 7, 6, 0, L"gp", L"public", L"", L"gp.public.T", L"gp.public.T", L"public.T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structVqlObject object;
        object.name = L"T";
        object.dbType = c.dbType;
        object.connectionDbType = c.dbType;
        object.objType = c.objType;
        object.targetKey = c.targetKey;
        object.database = c.database;
        object.schema = c.schema;
        structVqlTargetAttributes attributes;
        attributes.encap = c.encap;
        object.BuildQualifiedNames(attributes);
        EXPECT_EQ(object.qualifiedName, c.qualified);
        EXPECT_EQ(object.secondQualifiedName, c.second);
        EXPECT_EQ(object.schemaQualifiedName, c.schemaQualified);
    }

    // Rebuilt for the object's own database type, nothing quoted.
    CVqlMetaCom meta;
    structVqlObject view;
    view.name = L"V";
    view.objType = 18;
    view.dbType = 5;
    view.connectionDbType = 2;
    view.targetKey = 1;
    view.database = L"D";
    view.schema = L"S";
    meta.RebuildObjectQualifiers(view);
    EXPECT_EQ(view.connectionDbType, 5);
    EXPECT_EQ(view.qualifiedName, L"S.V");
    EXPECT_EQ(view.secondQualifiedName, L"S.V");
}

}  // namespace
}  // namespace Orvalin
