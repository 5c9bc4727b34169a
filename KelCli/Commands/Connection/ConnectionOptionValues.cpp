#include "KelCli/Commands/Connection/ConnectionOptionValues.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include <boost/algorithm/string/trim.hpp>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Commands/Connection/ConnectionStringItems.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

using Text = ConnectionOptionValues::Text;

std::optional<std::wstring> NonEmpty(std::wstring text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::wstring Trimmed(std::wstring text)
{
    boost::algorithm::trim(text);
    return text;
}

// "%2d": the value right-aligned in two places.
std::wstring TwoPlaces(std::int32_t value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%2d", static_cast<int>(value));
    return buffer;
}

// "%3zd": a length right-aligned in three places.
std::wstring ThreePlaces(std::size_t value)
{
    wchar_t buffer[32];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%3zu", value);
    return buffer;
}

}  // namespace

// ------------------------------------------------------------ From options

ConnectionOptionValues MakeConnectionOptionValues(const ConnectionArguments& a, const po::variables_map& v)
{
    ConnectionOptionValues r;
    r.Name = a.Name;
    const auto text = [&v](const char* name, const std::wstring& value) { return OptionIfSet(v, name, value); };
    // Two long names share one member; the library keeps the value under
    // either, so both are asked.
    const auto twoNames = [&v](const char* second, const char* first, const std::wstring& value) {
        auto found = OptionIfSet(v, second, value);
        return found ? found : OptionIfSet(v, first, value);
    };
    const auto given = [&v](const char* name) { return v.count(name) != 0 && !v[name].defaulted(); };

    if (v.count("con-type")) {
        r.ConType = a.ConType.value;
    }
    r.Method = text("method", a.Method);
    r.HostId = text("host-id", a.HostId);
    r.DbLinkId = text("db-link-id", a.DbLinkId);
    r.DbId = text("db-id", a.DbId);
    r.OdbcSource = text("odbc-source", a.OdbcSource);
    if (v.count("odbc-source-arch")) {
        r.OdbcSourceArch = a.OdbcSourceArch.value;
    }
    r.CredentialText(Credential::ExtractUserId) = text("extract-user-id", a.ExtractUserId);
    r.CredentialText(Credential::ExtractPassword) = text("extract-pwd", a.ExtractPwd);
    r.CredentialText(Credential::AdminUserId) = text("admin-user-id", a.AdminUserId);
    r.CredentialText(Credential::AdminPassword) = text("admin-pwd", a.AdminPwd);
    r.WorkDir = text("work-dir", a.WorkDir);
    r.DbHome = text("db-home", a.DbHome);
    r.PreLoginAct = text("pre-login-act", a.PreLoginAct);
    r.LoginPrompt = text("login-prompt", a.LoginPrompt);
    r.PwdPrompt = text("pwd-prompt", a.PwdPrompt);
    r.PostLoginAct = text("post-login-act", a.PostLoginAct);
    r.CommandPrompt = text("command-prompt", a.CommandPrompt);
    r.Server = text("server", a.Server);
    for (std::size_t i = 0; i < ConnectionDocumentationCount; ++i) {
        r.Doc[i] = OptionIfSet(v, "doc-" + std::to_string(i + 1), a.Doc[i]);
    }
    r.DtmSetName = text("dtm-set-name", a.DtmSetName);
    if (v.count("db-type")) {
        r.DbType = a.DbType.value;
    }
    if (v.count("shell-type")) {
        r.ShellType = a.ShellType.value;
    }
    r.SshCommand = text("ssh-command", a.SshCommand);
    r.MetaRepo = OptionIfSet(v, "meta-repo", a.MetaRepo);
    r.Notes = text("notes", a.Notes);
    r.DefaultLoadType = twoNames("def-load-type", "default-load-type", a.DefaultLoadType);
    r.DefaultLoadScriptConnection =
        twoNames("def-load-script-con", "default-load-script-connection", a.DefaultLoadScriptConnection);
    r.DefUpdateScriptCon = text("def-update-script-con", a.DefUpdateScriptCon);
    r.DefPreLoadAction = text("def-pre-load-action", a.DefPreLoadAction);
    r.DisplayDataSql = text("display-data-sql", a.DisplayDataSql);
    r.RowCountSql = text("row-count-sql", a.RowCountSql);
    r.RowCountSqlBulk = text("row-count-sql-bulk", a.RowCountSqlBulk);
    r.DropTableSql = text("drop-table-sql", a.DropTableSql);
    r.DropViewSql = text("drop-view-sql", a.DropViewSql);
    r.TruncateSql = text("truncate-sql", a.TruncateSql);
    r.DbServer = text("db-server", a.DbServer);
    r.DbPort = text("db-port", a.DbPort);
    r.FunctionSet = text("function-set", a.FunctionSet);
    r.LoadHostId = text("load-host-id", a.LoadHostId);
    r.LoadPortStart = OptionIfSet(v, "load-port-start", a.LoadPortStart);
    r.LoadPortEnd = OptionIfSet(v, "load-port-end", a.LoadPortEnd);
    r.SsisStagingDb = text("ssis-staging-db", a.SsisStagingDb);
    r.SsisUseColName = OptionIfSet(v, "ssis-use-col-name", a.SsisUseColName);
    r.DefBrowserSchema = text("def-browser-schema", a.DefBrowserSchema);
    r.ScriptShell = text("script-shell", a.ScriptShell);
    r.TptHadoopHost = text("tpt-hadoop-host", a.TptHadoopHost);
    r.TptOdbcSource = text("tpt-odbc-source", a.TptOdbcSource);
    if (v.count("tpt-odbc-source-arch")) {
        r.TptOdbcSourceArch = a.TptOdbcSourceArch.value;
    }
    r.MsasDbClientVersion = text("msas-db-client-version", a.MsasDbClientVersion);
    r.CreateIndexes = OptionIfSet(v, "create-indexes", a.CreateIndexes);
    r.SsisOleDb = text("ssis-ole-db", a.SsisOleDb);
    r.SsisSqlPdw = text("ssis-sql-pdw", a.SsisSqlPdw);
    r.Ssas = text("ssas", a.Ssas);
    r.JdbcConString = text("jdbc-con-string", a.JdbcConString);
    r.JdbcDriverClass = text("jdbc-driver-class", a.JdbcDriverClass);
    r.CredentialText(Credential::TdWalletUserId) = text("td-wallet-user-id", a.TdWalletUserId);
    r.CredentialText(Credential::TdWalletString) = text("td-wallet-string", a.TdWalletString);
    r.CredentialText(Credential::JdbcUserId) = text("jdbc-user-id", a.JdbcUserId);
    r.CredentialText(Credential::JdbcPassword) = text("jdbc-pwd", a.JdbcPwd);
    if (v.count("def-odbc-user")) {
        r.DefOdbcUser = a.DefOdbcUser.value;
    }
    const std::pair<const char*, const EncryptionTypeValue*> modes[CredentialCount] = {
        {"ext-user-sec-mode", &a.ExtUserSecMode},
        {"ext-pwd-sec-mode", &a.ExtPwdSecMode},
        {"admin-user-sec-mode", &a.AdminUserSecMode},
        {"admin-pwd-sec-mode", &a.AdminPwdSecMode},
        {"td-wallet-user-sec-mode", &a.TdWalletUserSecMode},
        {"td-wallet-string-sec-mode", &a.TdWalletStringSecMode},
        {"jdbc-user-sec-mode", &a.JdbcUserSecMode},
        {"jdbc-pwd-sec-mode", &a.JdbcPwdSecMode},
    };
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        if (v.count(modes[i].first)) {
            r.SecModes[i] = modes[i].second->value;
        }
    }
    r.DefaultLoadScriptTemplate =
        twoNames("def-load-script-tem", "default-load-script-template", a.DefaultLoadScriptTemplate);
    r.DefTableCreateDdlTem = text("def-table-create-ddl-tem", a.DefTableCreateDdlTem);
    r.DefViewCreateDdlTem = text("def-view-create-ddl-tem", a.DefViewCreateDdlTem);
    r.DefTableAlterDdlTem = text("def-table-alter-ddl-tem", a.DefTableAlterDdlTem);
    r.DefIndexCreateDdlTem = text("def-index-create-ddl-tem", a.DefIndexCreateDdlTem);
    r.DefIndexDropDdlTem = text("def-index-drop-ddl-tem", a.DefIndexDropDdlTem);
    r.ConInfoProc = text("con-info-proc", a.ConInfoProc);
    r.DefPreLoadSql = text("def-pre-load-sql", a.DefPreLoadSql);
    r.Named.MetaRepo = given("meta-repo");
    r.Named.SsisUseColName = given("ssis-use-col-name");
    r.Named.CreateIndexes = given("create-indexes");
    return r;
}

// ------------------------------------------------------------------ Telnet

std::optional<std::wstring> ConnectionOptionValues::FormatTelnetAttributes() const
{
    if (!ShellType) {
        return std::nullopt;
    }
    std::wstring text = *ShellType == KelCli::ShellType::Telnet ? L"Telnet" : L"SSH";
    text += L';';
    if (SshCommand && !SshCommand->empty()) {
        text += std::wstring(SshPathKey) + L"=" + *SshCommand + L";";
    }
    return text;
}

void ConnectionOptionValues::ParseTelnetAttributes(const std::wstring& text)
{
    ShellType.reset();
    SshCommand.reset();
    if (text.find(L';') == std::wstring::npos) {
        return;
    }
    const AttributeItems items = TelnetItems(text);
    const std::wstring& kind = items.Items().front().Text;
    if (EqualsIgnoreAsciiCase(kind, L"Telnet")) {
        ShellType = KelCli::ShellType::Telnet;
    } else if (EqualsIgnoreAsciiCase(kind, L"Ssh")) {
        ShellType = KelCli::ShellType::Ssh;
    }
    if (const AttributeItem* path = items.Find(SshPathKey)) {
        SshCommand = path->Closed ? path->Head : std::wstring();
    }
}

// ----------------------------------------------------------------- General

std::optional<std::wstring> ConnectionOptionValues::FormatGeneralAttributes() const
{
    std::wstring text;
    AppendFlagItem(text, std::wstring(DataWarehouseFlag), MetaRepo.value_or(false));
    for (const GeneralTextItem& item : GeneralTextItems) {
        if (item.Writes == GeneralTextItem::Write::Never) {
            continue;
        }
        if (item.Key == LoadPortStartKey) {
            // The numbers sit between the host and the staging database.
            if (LoadPortStart && *LoadPortStart >= 0) {
                AppendIntProperty(text, std::wstring(LoadPortStartKey), *LoadPortStart);
            }
            if (LoadPortEnd && *LoadPortEnd >= 0) {
                AppendIntProperty(text, std::wstring(LoadPortEndKey), *LoadPortEnd);
            }
            continue;
        }
        if (item.Key == SsisUseColNameFlag) {
            AppendFlagItem(text, std::wstring(SsisUseColNameFlag), SsisUseColName.value_or(false));
            continue;
        }
        if (item.Key == DoNotCreateIndexesFlag) {
            AppendFlagItem(text, std::wstring(DoNotCreateIndexesFlag), CreateIndexes && !*CreateIndexes);
            continue;
        }
        if (item.Key == OdbcDsnArchKey || item.Key == TptLoadScriptArchKey) {
            const auto& arch = item.Key == OdbcDsnArchKey ? OdbcSourceArch : TptOdbcSourceArch;
            if (arch) {
                AppendTextProperty(text, std::wstring(item.Key), ArchitectureToString(*arch), 0, 0);
            }
            continue;
        }
        const Text& value = this->*item.Member;
        if (!value) {
            continue;
        }
        AppendTextProperty(text, std::wstring(item.Key), *value, item.Width, item.Limit,
                           item.Writes == GeneralTextItem::Write::AlsoEmpty);
    }
    return NonEmpty(std::move(text));
}

void ConnectionOptionValues::ParseGeneralAttributes(const std::wstring& text, const RepositoryIdentity& repository)
{
    const AttributeItems items = GeneralItems(text);
    MetaRepo = items.HasFlag(DataWarehouseFlag);
    for (const GeneralTextItem& item : GeneralTextItems) {
        if (item.Member != nullptr && item.Reads == GeneralTextItem::Read::Always) {
            this->*item.Member = items.CountedText(item.Key, std::wstring());
        }
    }
    LoadPortStart = items.Number(LoadPortStartKey, -1);
    LoadPortEnd = items.Number(LoadPortEndKey, -1);
    SsisUseColName = items.HasFlag(SsisUseColNameFlag);
    OdbcSourceArch = TryParseArchitecture(std::wstring_view(items.CountedText(OdbcDsnArchKey, std::wstring())))
                         .value_or(Architecture::Bits32);

    if (items.HasKey(DefSchKey)) {
        DefBrowserSchema = items.CountedText(DefSchKey, std::wstring());
    } else if (DbType) {
        const bool repositoryDsn = OdbcSource && *OdbcSource == repository.DataSourceName;
        if (*DbType == RdbmsType::Oracle) {
            DefBrowserSchema = EffectiveUserId;
        } else if (*DbType == RdbmsType::Db2 || *DbType == RdbmsType::Teradata) {
            DefBrowserSchema = repositoryDsn ? Text(repository.DatabaseName) : EffectiveUserId;
        }
    }
    if (LoadPortEnd < LoadPortStart) {
        LoadPortEnd = LoadPortStart;
    }
    if (ConType && (*ConType == ConnectionType::UnixLinux || *ConType == ConnectionType::Hadoop)) {
        if (items.HasKey(ScriptShellKey)) {
            ScriptShell = items.CountedText(ScriptShellKey, std::wstring());
        } else {
            std::wstring upper = Name;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; });
            if (repository.Rdbms == RdbmsType::Db2 || repository.Rdbms == RdbmsType::Oracle) {
                ScriptShell = upper.find(L"LINUX") != std::wstring::npos ? L"/bin/sh" : L"/bin/ksh";
            } else {
                ScriptShell = upper.find(L"UNIX") != std::wstring::npos ? L"/bin/ksh" : L"/bin/sh";
            }
        }
    }
    TptOdbcSourceArch = TryParseArchitecture(std::wstring_view(items.CountedText(TptLoadScriptArchKey, std::wstring())))
                            .value_or(Architecture::Bits32);
    CreateIndexes = !items.HasFlag(DoNotCreateIndexesFlag);
}

// ---------------------------------------------------------- Connect string

std::optional<std::wstring> ConnectionOptionValues::FormatConnectString() const
{
    std::wstring text;
    const auto append = [&text](std::wstring_view key, const Text& value, const std::wstring& prefix = {}) {
        if (value && !value->empty()) {
            AppendTextProperty(text, std::wstring(key), prefix + *value, 4, 0);
        }
    };
    append(SsasConKey, Ssas);
    append(SsisConKey, SsisOleDb);
    append(SsisCon1Key, SsisSqlPdw, std::wstring(SqlPdwPrefix) + L":");
    append(JdbcConKey, JdbcConString);
    append(JdbcDrvKey, JdbcDriverClass);
    return NonEmpty(std::move(text));
}

void ConnectionOptionValues::ParseConnectString(const std::wstring& text)
{
    SsisOleDb.reset();
    SsisSqlPdw.reset();
    const AttributeItems items = ConnectStringItems(text);
    bool found = false;
    const auto counted = [&items, &found](std::wstring_view key, Text& member) {
        const AttributeItem* item = items.Find(key);
        if (item == nullptr) {
            return;
        }
        found = true;
        if (LeadingDecimal(std::wstring_view(item->Head)) > 0) {
            member = Trimmed(item->Value);
        }
    };
    counted(SsasConKey, Ssas);
    counted(SsisConKey, SsisOleDb);
    const std::wstring pdw = items.CountedText(SsisCon1Key, std::wstring());
    if (!pdw.empty()) {
        found = true;
        const auto colon = pdw.find(L':');
        if (colon != std::wstring::npos && pdw.compare(0, colon, SqlPdwPrefix) == 0) {
            SsisSqlPdw = pdw.substr(colon + 1);
        }
    }
    counted(JdbcConKey, JdbcConString);
    const bool driverItem = items.HasKey(JdbcDrvKey);
    counted(JdbcDrvKey, JdbcDriverClass);
    // A string without any of the keys is one OLE DB connection string.
    if (!driverItem && !found) {
        SsisOleDb = Trimmed(text);
    }
}

// ---------------------------------------------------------- Authentication

std::optional<std::wstring> ConnectionOptionValues::FormatAuthentication()
{
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        if (!Credentials[i]) {
            StoredForms[i].reset();
        } else if (SecModes[i] && *SecModes[i] == 1) {
            StoredForms[i] = ScramblePassword(*Credentials[i]);
        } else {
            StoredForms[i] = *Credentials[i];
        }
    }
    std::wstring text;
    if (DefOdbcUser) {
        text += std::wstring(DefOdbcUserKey) + L"=" + TwoPlaces(static_cast<std::int32_t>(*DefOdbcUser)) + L";";
    }
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        if (SecModes[i] && (*SecModes[i] == 0 || *SecModes[i] == 1)) {
            text += std::wstring(SecModeKeys[i]) + L"=" + TwoPlaces(*SecModes[i]) + L";";
        }
    }
    for (std::size_t i = FirstItemCredential; i < CredentialCount; ++i) {
        if (Credentials[i] && !Credentials[i]->empty()) {
            const std::wstring& stored = *StoredForms[i];
            text += std::wstring(CredentialKeys[i]) + L"=" + ThreePlaces(Utf16Length(stored)) + L";" + stored + L";";
        }
    }
    return NonEmpty(std::move(text));
}

void ConnectionOptionValues::ParseAuthentication(const std::wstring& text)
{
    DefOdbcUser = UserType::NotSet;
    SecModes.fill(0);
    EffectiveUserId.reset();
    EffectivePassword.reset();
    for (std::size_t i = FirstItemCredential; i < CredentialCount; ++i) {
        Credentials[i].reset();
        StoredForms[i].reset();
    }
    if (text.empty()) {
        return;
    }
    const AttributeItems items = AuthenticationItems(text);
    if (const AttributeItem* user = items.Find(DefOdbcUserKey)) {
        const std::int32_t value = LeadingDecimal(std::wstring_view(user->Head));
        if (value >= 0 && value <= 2) {
            DefOdbcUser = static_cast<UserType>(value);
        } else {
            DefOdbcUser.reset();
        }
    }
    for (std::size_t i = FirstItemCredential; i < CredentialCount; ++i) {
        StoredForms[i] = items.CountedText(CredentialKeys[i]);
    }
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        if (const AttributeItem* mode = items.Find(SecModeKeys[i])) {
            const std::int32_t value = LeadingDecimal(std::wstring_view(mode->Head));
            if (value == 0 || value == 1) {
                SecModes[i] = value;
            } else {
                SecModes[i].reset();
            }
        }
    }
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        if (!StoredForms[i]) {
            Credentials[i].reset();
        } else if (SecModes[i] && *SecModes[i] == 1) {
            Credentials[i] = UnscramblePassword(*StoredForms[i]);
        } else {
            Credentials[i] = StoredForms[i];
        }
    }
    if (DefOdbcUser == UserType::TdWallet && DbType && *DbType != RdbmsType::Teradata) {
        DefOdbcUser = UserType::Extract;
    }
    if (DefOdbcUser == UserType::TdWallet) {
        EffectiveUserId = CredentialText(Credential::TdWalletUserId);
        EffectivePassword = CredentialText(Credential::TdWalletString);
    } else {
        EffectiveUserId = CredentialText(Credential::ExtractUserId);
        EffectivePassword = CredentialText(Credential::ExtractPassword);
    }
}

}  // namespace Orvalin::KelCli
