#pragma once
// The values record of one connection: its name and one optional value per
// setting of "connection add" and "connection modify", present exactly when
// the setting was given (or read from storage). The four attribute strings
// of a connection row are written from it and read back into it here.
#include <boost/program_options/variables_map.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Commands/Connection/ConnectionArguments.h"
#include "KelCli/Commands/Connection/ConnectionValueTypes.h"

namespace Orvalin::KelCli {

class IDataAccessLayer;

// What the readers need to know of the connected repository for their
// computed defaults.
struct RepositoryIdentity {
    Orvalin::RdbmsType Rdbms = Orvalin::RdbmsType::SqlServer;
    std::wstring DataSourceName;
    std::wstring DatabaseName;
};

// The credentials in the order of their stored forms.
enum class Credential : std::size_t {
    ExtractUserId,
    ExtractPassword,
    AdminUserId,
    AdminPassword,
    TdWalletUserId,
    TdWalletString,
    JdbcUserId,
    JdbcPassword,
};
inline constexpr std::size_t CredentialCount = 8;

// Which of the three switches a command named itself. The switches are
// always present in the record (false when not given), so only this tells a
// modify that leaves a flag alone from one that sets it.
struct NamedSwitches {
    bool MetaRepo = false;
    bool SsisUseColName = false;
    bool CreateIndexes = false;
};

struct ConnectionOptionValues {
    using Text = std::optional<std::wstring>;

    std::wstring Name;
    std::optional<Orvalin::ConnectionType> ConType;
    Text Method;
    Text HostId;
    Text DbLinkId;
    Text DbId;
    Text OdbcSource;
    // The texts of the credentials, in the order of Credential; the extract
    // and admin ones are columns of the row, the other four items of the
    // authentication string.
    std::array<Text, CredentialCount> Credentials;
    Text WorkDir;
    Text DbHome;
    Text PreLoginAct;
    Text LoginPrompt;
    Text PwdPrompt;
    Text PostLoginAct;
    Text CommandPrompt;
    Text Server;
    std::array<Text, ConnectionDocumentationCount> Doc;
    Text DtmSetName;
    std::optional<Orvalin::RdbmsType> DbType;

    // Telnet attribute string.
    std::optional<KelCli::ShellType> ShellType;
    Text SshCommand;

    // General attribute string.
    std::optional<bool> MetaRepo;
    Text Notes;
    Text DefaultLoadType;
    Text DefaultLoadScriptConnection;
    Text DefUpdateScriptCon;
    Text DefPreLoadAction;
    Text DisplayDataSql;
    Text RowCountSql;
    Text RowCountSqlBulk;
    Text DropTableSql;
    Text DropViewSql;
    Text TruncateSql;
    Text DbServer;
    Text DbPort;
    Text FunctionSet;
    Text LoadHostId;
    std::optional<std::int32_t> LoadPortStart;
    std::optional<std::int32_t> LoadPortEnd;
    Text SsisStagingDb;
    std::optional<bool> SsisUseColName;
    Text DefBrowserSchema;
    Text ScriptShell;
    Text TptHadoopHost;
    Text TptOdbcSource;
    Text MsasDbClientVersion;
    std::optional<bool> CreateIndexes;
    std::optional<Orvalin::Architecture> OdbcSourceArch;
    std::optional<Orvalin::Architecture> TptOdbcSourceArch;

    // Connect-string attribute string.
    Text SsisOleDb;
    Text SsisSqlPdw;
    Text Ssas;
    Text JdbcConString;
    Text JdbcDriverClass;

    // Authentication attribute string.
    Text EffectiveUserId;
    Text EffectivePassword;
    std::optional<UserType> DefOdbcUser;
    // The security modes (0 Unencrypted, 1 Encrypted), in the order of Credential.
    std::array<std::optional<std::int32_t>, CredentialCount> SecModes;
    // The stored forms: scrambled when the mode is Encrypted, else as typed.
    std::array<Text, CredentialCount> StoredForms;

    // The table-attribute rows "L" (templates) and "E" (information).
    Text DefaultLoadScriptTemplate;
    Text DefTableCreateDdlTem;
    Text DefViewCreateDdlTem;
    Text DefTableAlterDdlTem;
    Text DefIndexCreateDdlTem;
    Text DefIndexDropDdlTem;
    Text ConInfoProc;
    Text DefPreLoadSql;

    // Which switches the command named (see NamedSwitches).
    NamedSwitches Named;

    Text& CredentialText(Credential credential) { return Credentials[static_cast<std::size_t>(credential)]; }
    const Text& CredentialText(Credential credential) const
    {
        return Credentials[static_cast<std::size_t>(credential)];
    }

    std::optional<std::wstring> FormatTelnetAttributes() const;
    std::optional<std::wstring> FormatGeneralAttributes() const;
    std::optional<std::wstring> FormatConnectString() const;
    // Also computes the eight stored forms.
    std::optional<std::wstring> FormatAuthentication();

    void ParseTelnetAttributes(const std::wstring& text);
    // Needs the name, connection type, database type, "odbc-source" and the
    // effective user id (ParseAuthentication) for its computed defaults.
    void ParseGeneralAttributes(const std::wstring& text, const RepositoryIdentity& repository);
    void ParseConnectString(const std::wstring& text);
    // Needs the database type and the stored forms of the extract and admin
    // credentials as the row's columns hold them.
    void ParseAuthentication(const std::wstring& text);

    // Writes the connection's "E" and "L" rows of vq_table_attributes.
    void StoreTableAttributes(IDataAccessLayer& dataAccessLayer) const;
    // Fails when a template or procedure option names nothing in the
    // repository; an empty name is the way to clear a setting. Runs the
    // same look-ups as StoreTableAttributes, so a command can refuse before
    // it changes anything.
    void CheckTableAttributeNames(IDataAccessLayer& dataAccessLayer) const;
};

// Present with a copy of the value exactly when the variables map holds the option.
template <typename T>
std::optional<T> OptionIfSet(const boost::program_options::variables_map& variables, const std::string& name,
                             const T& value)
{
    if (variables.count(name) == 0) {
        return std::nullopt;
    }
    return value;
}

ConnectionOptionValues MakeConnectionOptionValues(const ConnectionArguments& arguments,
                                                  const boost::program_options::variables_map& variables);

// The merges of connection modify: the new string of the command with the
// stored one. The telnet merge has no name of its own in the record's
// interface; it is here so that every merge lives in one place. A switch the
// command did not name keeps its stored flag.
std::optional<std::wstring> MergeTelnetAttributes(const std::wstring& newText, const std::wstring& stored);
std::optional<std::wstring> MergeGeneralAttributes(const std::wstring& newText, const std::wstring& stored,
                                                   const NamedSwitches& named);
std::optional<std::wstring> MergeConnectString(const std::wstring& newText, const std::wstring& stored);
std::optional<std::wstring> MergeAuthentication(const std::wstring& newText, const std::wstring& stored);

}  // namespace Orvalin::KelCli
