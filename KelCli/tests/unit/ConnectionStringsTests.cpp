// The four attribute strings of a connection: the exact text each writer
// gives, what each reader takes back (with its computed defaults), and the
// merges of connection modify. Readers go from item to item, so a value that
// holds what looks like an item never counts as one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/PasswordScrambler.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"

namespace Orvalin::KelCli {
namespace {

constexpr auto Idx = [](Credential c) { return static_cast<std::size_t>(c); };

const RepositoryIdentity SqlServerRepository{RdbmsType::SqlServer, L"MetaDsn", L"MetaDb"};

std::wstring Length3(const std::wstring& text)
{
    std::wstring length = std::to_wstring(text.size());
    return std::wstring(3 - length.size(), L' ') + length;
}

TEST(ConnectionStrings, TelnetWriteAndRead)
{
    struct Case {
        std::optional<ShellType> shell;
        std::optional<std::wstring> command;
        std::optional<std::wstring> written;
    };
    const Case cases[] = {
        {ShellType::Telnet, L"C:\\ssh.exe -l x", L"Telnet;SSHPATH~=C:\\ssh.exe -l x;"},
        {ShellType::Ssh, std::nullopt, L"SSH;"},
        {ShellType::Ssh, L"", L"SSH;"},
        {std::nullopt, L"ssh", std::nullopt},
    };
    for (const Case& c : cases) {
        ConnectionOptionValues values;
        values.ShellType = c.shell;
        values.SshCommand = c.command;
        const auto written = values.FormatTelnetAttributes();
        EXPECT_EQ(written, c.written);
        if (written) {
            ConnectionOptionValues read;
            read.ParseTelnetAttributes(*written);
            EXPECT_EQ(read.ShellType, c.shell);
            EXPECT_EQ(read.SshCommand, c.command && !c.command->empty() ? c.command : std::nullopt);
        }
    }

    struct ReadCase {
        std::wstring text;
        std::optional<ShellType> shell;
        std::optional<std::wstring> command;
    };
    const ReadCase reads[] = {
        {L"ssh;", ShellType::Ssh, std::nullopt},     {L"TELNET;SSHPATH~=a b;", ShellType::Telnet, L"a b"},
        {L"rsh;SSHPATH~=x;", std::nullopt, L"x"},    {L"SSH", std::nullopt, std::nullopt},
        {L"SSH;SSHPATH~=tail", ShellType::Ssh, L""},
    };
    for (const ReadCase& c : reads) {
        ConnectionOptionValues read;
        read.ParseTelnetAttributes(c.text);
        EXPECT_EQ(read.ShellType, c.shell) << testing::PrintToString(c.text);
        EXPECT_EQ(read.SshCommand, c.command) << testing::PrintToString(c.text);
    }
}

TEST(ConnectionStrings, GeneralWriteIsExact)
{
    ConnectionOptionValues values;
    values.MetaRepo = true;
    values.Notes = L"a;b=c";
    values.DefaultLoadType = L"";
    values.DbServer = L"srv";
    values.LoadPortStart = 2000;
    values.LoadPortEnd = -1;
    values.SsisStagingDb = L"stg";
    values.SsisUseColName = true;
    values.DefBrowserSchema = L"";
    values.ScriptShell = L"/bin/sh";
    values.CreateIndexes = false;
    values.OdbcSourceArch = Architecture::Bits64;
    values.TptOdbcSourceArch = Architecture::Bits32;
    values.DefaultLoadScriptTemplate = L"never written";
    EXPECT_EQ(values.FormatGeneralAttributes(),
              L"DataWarehouse;Notes~=0005;a;b=c;DBServer~=0003;srv;LoadPortStart~=2000;SSISStageDB~=03;stg;"
              L"SSISUSECOLNAME=TRUE;DefSch~=000;;ScriptShell~=7;/bin/sh;DoNotCreateIndexes;OdbcDsnArch~=2;64;"
              L"TptLoadScriptArch~=2;32;");

    // Only the 3970 first characters of a note; a server name whole.
    ConnectionOptionValues longValues;
    longValues.Notes = std::wstring(3971, L'n');
    longValues.DbServer = std::wstring(3971, L's');
    longValues.CreateIndexes = true;
    EXPECT_EQ(longValues.FormatGeneralAttributes(),
              L"Notes~=3970;" + std::wstring(3970, L'n') + L";DBServer~=3971;" + std::wstring(3971, L's') + L";");

    ConnectionOptionValues nothing;
    EXPECT_EQ(nothing.FormatGeneralAttributes(), std::nullopt);
}

TEST(ConnectionStrings, GeneralReadBack)
{
    ConnectionOptionValues read;
    read.ConType = ConnectionType::Database;
    read.ParseGeneralAttributes(
        L"DataWarehouse;Notes~=0005;a;b=c;DBServer~=0003;srv;LoadPortStart~=2000;"
        L"SSISStageDB~=03;stg;SSISUSECOLNAME=TRUE;DefSch~=000;;ScriptShell~=7;/bin/sh;"
        L"DoNotCreateIndexes;OdbcDsnArch~=2;64;DefLoadScriptTem~=4;Tem1;",
        SqlServerRepository);
    EXPECT_EQ(read.MetaRepo, true);
    EXPECT_EQ(read.Notes, L"a;b=c");
    EXPECT_EQ(read.DefaultLoadType, L"");
    EXPECT_EQ(read.DbServer, L"srv");
    EXPECT_EQ(read.LoadPortStart, 2000);
    EXPECT_EQ(read.LoadPortEnd, 2000);
    EXPECT_EQ(read.SsisStagingDb, L"stg");
    EXPECT_EQ(read.SsisUseColName, true);
    EXPECT_EQ(read.DefBrowserSchema, L"");
    // Not a UNIX/Linux or Hadoop connection: the shell item is not read.
    EXPECT_EQ(read.ScriptShell, std::nullopt);
    EXPECT_EQ(read.CreateIndexes, false);
    EXPECT_EQ(read.OdbcSourceArch, Architecture::Bits64);
    EXPECT_EQ(read.TptOdbcSourceArch, Architecture::Bits32);
    EXPECT_EQ(read.DefaultLoadScriptTemplate, L"Tem1");

    struct Ports {
        std::wstring text;
        int start;
        int end;
    };
    const Ports ports[] = {
        {L"LoadPortStart~=2000;", 2000, 2000},
        {L"LoadPortStart~=2000;LoadPortEnd~=1000;", 2000, 2000},
        {L"LoadPortStart~=2000;LoadPortEnd~=3000;", 2000, 3000},
        {L"", -1, -1},
    };
    for (const Ports& p : ports) {
        ConnectionOptionValues values;
        values.ParseGeneralAttributes(p.text, SqlServerRepository);
        EXPECT_EQ(values.LoadPortStart, p.start) << testing::PrintToString(p.text);
        EXPECT_EQ(values.LoadPortEnd, p.end) << testing::PrintToString(p.text);
        EXPECT_EQ(values.CreateIndexes, true);
        EXPECT_EQ(values.OdbcSourceArch, Architecture::Bits32);
    }
}

TEST(ConnectionStrings, GeneralReadFindsOnlyRealItems)
{
    // A note that reads like the repository flag, an architecture or a schema
    // item is only a note.
    ConnectionOptionValues values;
    values.Notes = L"DataWarehouse;OdbcDsnArch~=2;64;DefSch~=004;evil;DoNotCreateIndexes;";
    values.CreateIndexes = true;
    const std::wstring written = *values.FormatGeneralAttributes();
    EXPECT_FALSE(MarksRepositoryConnection(written));

    ConnectionOptionValues read;
    read.DbType = RdbmsType::Oracle;
    read.EffectiveUserId = L"scott";
    read.ParseGeneralAttributes(written, SqlServerRepository);
    EXPECT_EQ(read.Notes, values.Notes);
    EXPECT_EQ(read.MetaRepo, false);
    EXPECT_EQ(read.OdbcSourceArch, Architecture::Bits32);
    EXPECT_EQ(read.DefBrowserSchema, L"scott");
    EXPECT_EQ(read.CreateIndexes, true);

    EXPECT_TRUE(MarksRepositoryConnection(L"DataWarehouse;Notes~=0001;x;"));
    EXPECT_FALSE(MarksRepositoryConnection(L"Notes~=0014;DataWarehouse;;"));
}

TEST(ConnectionStrings, GeneralComputedDefaults)
{
    struct ShellCase {
        RdbmsType repository;
        ConnectionType type;
        std::wstring name;
        std::wstring text;
        std::optional<std::wstring> shell;
    };
    const ShellCase shells[] = {
        {RdbmsType::SqlServer, ConnectionType::UnixLinux, L"my Unix box", L"", L"/bin/ksh"},
        {RdbmsType::SqlServer, ConnectionType::UnixLinux, L"Linux1", L"", L"/bin/sh"},
        {RdbmsType::Teradata, ConnectionType::Hadoop, L"unix", L"", L"/bin/ksh"},
        {RdbmsType::Teradata, ConnectionType::Hadoop, L"hdp", L"", L"/bin/sh"},
        {RdbmsType::Oracle, ConnectionType::UnixLinux, L"linux", L"", L"/bin/sh"},
        {RdbmsType::Oracle, ConnectionType::UnixLinux, L"unix", L"", L"/bin/ksh"},
        {RdbmsType::Db2, ConnectionType::UnixLinux, L"Other", L"", L"/bin/ksh"},
        {RdbmsType::SqlServer, ConnectionType::UnixLinux, L"unix", L"ScriptShell~=9;/bin/bash;", L"/bin/bash"},
        {RdbmsType::SqlServer, ConnectionType::Windows, L"unix", L"ScriptShell~=9;/bin/bash;", std::nullopt},
    };
    for (const ShellCase& c : shells) {
        SCOPED_TRACE(testing::PrintToString(c.name + L" " + c.text));
        ConnectionOptionValues values;
        values.Name = c.name;
        values.ConType = c.type;
        values.ParseGeneralAttributes(c.text, RepositoryIdentity{c.repository, L"MetaDsn", L"MetaDb"});
        EXPECT_EQ(values.ScriptShell, c.shell);
    }

    struct SchemaCase {
        std::optional<RdbmsType> dbType;
        std::optional<std::wstring> odbcSource;
        std::wstring text;
        std::optional<std::wstring> schema;
    };
    const SchemaCase schemas[] = {
        {RdbmsType::Oracle, std::nullopt, L"", L"user1"},
        {RdbmsType::Db2, L"MetaDsn", L"", L"MetaDb"},
        {RdbmsType::Teradata, L"metadsn", L"", L"user1"},
        {RdbmsType::Teradata, L"Other", L"", L"user1"},
        {RdbmsType::SqlServer, std::nullopt, L"", std::nullopt},
        {std::nullopt, std::nullopt, L"", std::nullopt},
        {RdbmsType::Oracle, std::nullopt, L"DefSch~=000;;", L""},
        {RdbmsType::Oracle, std::nullopt, L"DefSch~=003;dbo;", L"dbo"},
    };
    for (const SchemaCase& c : schemas) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        ConnectionOptionValues values;
        values.DbType = c.dbType;
        values.OdbcSource = c.odbcSource;
        values.EffectiveUserId = L"user1";
        values.ParseGeneralAttributes(c.text, SqlServerRepository);
        EXPECT_EQ(values.DefBrowserSchema, c.schema);
    }
}

TEST(ConnectionStrings, ConnectStringWriteAndRead)
{
    ConnectionOptionValues values;
    values.Ssas = L"Provider=MSOLAP;";
    values.SsisOleDb = L"ole";
    values.SsisSqlPdw = L"pdw";
    values.JdbcConString = L"jdbc:x";
    values.JdbcDriverClass = L"org.D";
    const std::wstring written = *values.FormatConnectString();
    EXPECT_EQ(written,
              L"SSASCON=0016;Provider=MSOLAP;;SSISCON=0003;ole;SSISCON1=0010;SQLPDW:pdw;JDBCCON=0006;jdbc:x;"
              L"JDBCDRV=0005;org.D;");
    ConnectionOptionValues read;
    read.ParseConnectString(written);
    EXPECT_EQ(read.Ssas, L"Provider=MSOLAP;");
    EXPECT_EQ(read.SsisOleDb, L"ole");
    EXPECT_EQ(read.SsisSqlPdw, L"pdw");
    EXPECT_EQ(read.JdbcConString, L"jdbc:x");
    EXPECT_EQ(read.JdbcDriverClass, L"org.D");
    EXPECT_EQ(ConnectionOptionValues().FormatConnectString(), std::nullopt);

    struct Case {
        std::wstring text;
        std::optional<std::wstring> oleDb;
        std::optional<std::wstring> pdw;
        std::optional<std::wstring> ssas;
    };
    const Case cases[] = {
        // No key at all: one OLE DB string, trimmed.
        {L" Provider=SQLOLEDB;Data Source=x; ", L"Provider=SQLOLEDB;Data Source=x;", std::nullopt, std::nullopt},
        {L"SSISCON1=0009;SQLPDWX:a;", std::nullopt, std::nullopt, std::nullopt},
        {L"SSISCON1=0008;SQLPDW: ;", std::nullopt, L" ", std::nullopt},
        {L"SSASCON=0005; a b ;", std::nullopt, std::nullopt, L"a b"},
        // A value naming another key is no item of it.
        {L"SSASCON=0015;SSISCON=0001;x;;", std::nullopt, std::nullopt, L"SSISCON=0001;x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        ConnectionOptionValues values2;
        values2.ParseConnectString(c.text);
        EXPECT_EQ(values2.SsisOleDb, c.oleDb);
        EXPECT_EQ(values2.SsisSqlPdw, c.pdw);
        EXPECT_EQ(values2.Ssas, c.ssas);
    }
}

TEST(ConnectionStrings, AuthenticationWriteAndRead)
{
    ConnectionOptionValues values;
    values.DefOdbcUser = UserType::TdWallet;
    values.SecModes[Idx(Credential::ExtractPassword)] = 1;
    values.SecModes[Idx(Credential::JdbcPassword)] = 1;
    values.SecModes[Idx(Credential::JdbcUserId)] = 0;
    values.CredentialText(Credential::ExtractUserId) = L"ext";
    values.CredentialText(Credential::ExtractPassword) = L"pw";
    values.CredentialText(Credential::TdWalletUserId) = L"tdu";
    values.CredentialText(Credential::TdWalletString) = L"";
    values.CredentialText(Credential::JdbcPassword) = L"secret;JDBCUser~=  3;bad;";
    const std::wstring written = *values.FormatAuthentication();
    const std::wstring jdbcStored = ScramblePassword(L"secret;JDBCUser~=  3;bad;");
    EXPECT_EQ(written,
              L"DefODBCUser~= 2;ExtPwdSecMode~= 1;JDBCUserSecMode~= 0;JDBCPwdSecMode~= 1;"
              L"TDWalletUser~=  3;tdu;JDBCPwd~=" +
                  Length3(jdbcStored) + L";" + jdbcStored + L";");
    EXPECT_EQ(values.StoredForms[Idx(Credential::ExtractUserId)], L"ext");
    EXPECT_EQ(values.StoredForms[Idx(Credential::ExtractPassword)], ScramblePassword(L"pw"));
    EXPECT_EQ(values.StoredForms[Idx(Credential::TdWalletString)], L"");
    EXPECT_EQ(values.StoredForms[Idx(Credential::AdminUserId)], std::nullopt);

    struct Case {
        std::optional<RdbmsType> dbType;
        std::optional<UserType> user;
        std::optional<std::wstring> effective;
    };
    const Case cases[] = {
        {RdbmsType::Teradata, UserType::TdWallet, L"tdu"},
        {RdbmsType::Oracle, UserType::Extract, L"ext"},
        {std::nullopt, UserType::TdWallet, L"tdu"},
    };
    for (const Case& c : cases) {
        ConnectionOptionValues read;
        read.DbType = c.dbType;
        read.StoredForms[Idx(Credential::ExtractUserId)] = values.StoredForms[Idx(Credential::ExtractUserId)];
        read.StoredForms[Idx(Credential::ExtractPassword)] = values.StoredForms[Idx(Credential::ExtractPassword)];
        read.ParseAuthentication(written);
        EXPECT_EQ(read.DefOdbcUser, c.user);
        EXPECT_EQ(read.EffectiveUserId, c.effective);
        EXPECT_EQ(read.CredentialText(Credential::ExtractPassword), L"pw");
        EXPECT_EQ(read.CredentialText(Credential::JdbcPassword), L"secret;JDBCUser~=  3;bad;");
        // The password's text holds "JDBCUser~=": no item of that key exists.
        EXPECT_EQ(read.CredentialText(Credential::JdbcUserId), std::nullopt);
        EXPECT_EQ(read.SecModes[Idx(Credential::JdbcPassword)], 1);
        EXPECT_EQ(read.SecModes[Idx(Credential::AdminUserId)], 0);
    }

    ConnectionOptionValues empty;
    empty.ParseAuthentication(L"");
    EXPECT_EQ(empty.DefOdbcUser, UserType::NotSet);
    for (const auto& mode : empty.SecModes) {
        EXPECT_EQ(mode, 0);
    }
    EXPECT_EQ(empty.EffectiveUserId, std::nullopt);

    ConnectionOptionValues odd;
    odd.ParseAuthentication(L"DefODBCUser~= 7;ExtUserSecMode~= 3;JDBCPwd~=999;ab;");
    EXPECT_EQ(odd.DefOdbcUser, std::nullopt);
    EXPECT_EQ(odd.SecModes[Idx(Credential::ExtractUserId)], std::nullopt);
    EXPECT_EQ(odd.CredentialText(Credential::JdbcPassword), L"ab;");
}

TEST(ConnectionStrings, Merges)
{
    struct Case {
        const char* what;
        std::wstring (*merge)(const std::wstring&, const std::wstring&);
        std::wstring newText;
        std::wstring stored;
        std::optional<std::wstring> merged;
    };
    const auto telnet = [](const std::wstring& n, const std::wstring& s) {
        return MergeTelnetAttributes(n, s).value_or(L"<none>");
    };
    const auto general = [](const std::wstring& n, const std::wstring& s) {
        return MergeGeneralAttributes(n, s, NamedSwitches{}).value_or(L"<none>");
    };
    const auto connect = [](const std::wstring& n, const std::wstring& s) {
        return MergeConnectString(n, s).value_or(L"<none>");
    };
    const Case cases[] = {
        {"telnet keeps the command", telnet, L"SSH;", L"Telnet;SSHPATH~=a;", L"SSH;SSHPATH~=a;"},
        {"telnet replaces the command", telnet, L"Telnet;SSHPATH~=b;", L"SSH;SSHPATH~=a;", L"Telnet;SSHPATH~=b;"},
        // A modify naming only the notes keeps the rest, the flags included.
        {"general keeps unnamed items", general, L"Notes~=0003;new;DoNotCreateIndexes;",
         L"DataWarehouse;Notes~=0003;old;DBServer~=0003;srv;LoadPortStart~=10;ScriptShell~=7;/bin/sh;OdbcDsnArch~=2;"
         L"64;",
         L"DataWarehouse;Notes~=0003;new;DBServer~=0003;srv;LoadPortStart~=10;LoadPortEnd~=10;ScriptShell~=7;/bin/"
         L"sh;OdbcDsnArch~=2;64;TptLoadScriptArch~=2;32;"},
        {"general writes both architectures", general, L"DBPort~=0002;77;", L"Notes~=0001;x;",
         L"Notes~=0001;x;DBPort~=0002;77;OdbcDsnArch~=2;32;TptLoadScriptArch~=2;32;"},
        {"general empty schema replaces", general, L"DefSch~=000;;", L"DefSch~=003;dbo;",
         L"DefSch~=000;;OdbcDsnArch~=2;32;TptLoadScriptArch~=2;32;"},
        {"general notes holding items", general, L"Notes~=0014;DataWarehouse;;", L"DoNotCreateIndexes;",
         L"Notes~=0014;DataWarehouse;;DoNotCreateIndexes;OdbcDsnArch~=2;32;TptLoadScriptArch~=2;32;"},
        {"connect rewrites a whole string", connect, L"SSASCON=0001;a;", L"Provider=X;",
         L"SSASCON=0001;a;SSISCON=0011;Provider=X;;"},
        {"connect keeps others", connect, L"JDBCDRV=0001;d;", L"SSISCON=0001;o;JDBCDRV=0001;c;",
         L"SSISCON=0001;o;JDBCDRV=0001;d;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.merge(c.newText, c.stored), c.merged);
    }
}

TEST(ConnectionStrings, GeneralMergeFollowsOnlyNamedSwitches)
{
    const std::wstring stored = L"DataWarehouse;SSISUSECOLNAME=TRUE;DoNotCreateIndexes;";
    // Not named: the stored flags stay, whatever the new string says.
    EXPECT_EQ(MergeGeneralAttributes(L"DoNotCreateIndexes;", stored, NamedSwitches{}),
              L"DataWarehouse;SSISUSECOLNAME=TRUE;DoNotCreateIndexes;OdbcDsnArch~=2;32;TptLoadScriptArch~=2;32;");
    // --create-indexes named: "DoNotCreateIndexes" goes.
    EXPECT_EQ(MergeGeneralAttributes(L"Notes~=0001;n;", stored, NamedSwitches{false, false, true}),
              L"DataWarehouse;Notes~=0001;n;SSISUSECOLNAME=TRUE;OdbcDsnArch~=2;32;TptLoadScriptArch~=2;32;");
    // --meta-repo named on a connection without the flag.
    EXPECT_EQ(MergeGeneralAttributes(L"DataWarehouse;", L"DoNotCreateIndexes;", NamedSwitches{true, false, false}),
              L"DataWarehouse;DoNotCreateIndexes;OdbcDsnArch~=2;32;TptLoadScriptArch~=2;32;");
}

// The reader makes every mode present, so a merged string writes all eight.
std::wstring Modes(std::size_t encrypted = CredentialCount, int user = 0)
{
    const wchar_t* const keys[] = {L"ExtUserSecMode~",  L"ExtPwdSecMode~",       L"AdminUserSecMode~",
                                   L"AdminPwdSecMode~", L"TDWalletUserSecMode~", L"TDWalletStringSecMode~",
                                   L"JDBCUserSecMode~", L"JDBCPwdSecMode~"};
    std::wstring text = L"DefODBCUser~= " + std::to_wstring(user) + L";";
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        text += std::wstring(keys[i]) + (i == encrypted ? L"= 1;" : L"= 0;");
    }
    return text;
}

TEST(ConnectionStrings, AuthenticationMerge)
{
    const std::wstring oldStored = ScramblePassword(L"old");
    const std::wstring newStored = ScramblePassword(L"new");
    const std::size_t jdbcPwd = Idx(Credential::JdbcPassword);
    struct Case {
        const char* what;
        std::wstring newText;
        std::wstring stored;
        std::optional<std::wstring> merged;
    };
    const Case cases[] = {
        // A new password without its mode is scrambled under the stored mode.
        {"mode kept", L"JDBCPwd~=  3;new;",
         L"JDBCPwdSecMode~= 1;JDBCPwd~=" + Length3(oldStored) + L";" + oldStored + L";",
         Modes(jdbcPwd) + L"JDBCPwd~=" + Length3(newStored) + L";" + newStored + L";"},
        // A mode given alone re-encodes the stored credential.
        {"mode changed", L"JDBCPwdSecMode~= 0;",
         L"JDBCPwdSecMode~= 1;JDBCPwd~=" + Length3(oldStored) + L";" + oldStored + L";",
         Modes() + L"JDBCPwd~=  3;old;"},
        {"user replaced, wallet user kept", L"DefODBCUser~= 1;", L"DefODBCUser~= 2;TDWalletUser~=  1;u;",
         Modes(CredentialCount, 1) + L"TDWalletUser~=  1;u;"},
        {"empty stored string", L"JDBCUser~=  1;x;", L"", Modes() + L"JDBCUser~=  1;x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MergeAuthentication(c.newText, c.stored), c.merged);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
