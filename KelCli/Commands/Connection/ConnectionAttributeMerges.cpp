// Connection modify writes the four strings from the command's values and
// merges each with the stored one: what the command gives replaces, what it
// does not give stays as stored.
#include "CommonLib/AttributeItems.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"
#include "KelCli/Commands/Connection/ConnectionStringItems.h"

namespace Orvalin::KelCli {

namespace {

// The records of a merge hold no name, connection type or database type, so
// no reader computes a default there.
const RepositoryIdentity NoRepository{};

}  // namespace

std::optional<std::wstring> MergeTelnetAttributes(const std::wstring& newText, const std::wstring& stored)
{
    ConnectionOptionValues s;
    ConnectionOptionValues n;
    s.ParseTelnetAttributes(stored);
    n.ParseTelnetAttributes(newText);
    if (n.ShellType) {
        s.ShellType = n.ShellType;
    }
    if (n.SshCommand) {
        s.SshCommand = n.SshCommand;
    }
    return s.FormatTelnetAttributes();
}

std::optional<std::wstring> MergeGeneralAttributes(const std::wstring& newText, const std::wstring& stored,
                                                   const NamedSwitches& named)
{
    const AttributeItems storedItems = GeneralItems(stored);
    const AttributeItems newItems = GeneralItems(newText);
    ConnectionOptionValues s;
    ConnectionOptionValues n;
    s.ParseGeneralAttributes(stored, NoRepository);
    n.ParseGeneralAttributes(newText, NoRepository);
    s.ScriptShell = storedItems.HasKey(ScriptShellKey) ? storedItems.CountedText(ScriptShellKey, std::wstring())
                                                       : ConnectionOptionValues::Text();
    n.ScriptShell = newItems.HasKey(ScriptShellKey) ? newItems.CountedText(ScriptShellKey, std::wstring())
                                                    : ConnectionOptionValues::Text();

    // A switch the command did not name leaves its stored flag alone: the new
    // string cannot tell "not given" from "given as off".
    if (named.MetaRepo) {
        s.MetaRepo = n.MetaRepo;
    }
    if (named.SsisUseColName) {
        s.SsisUseColName = n.SsisUseColName;
    }
    if (named.CreateIndexes) {
        s.CreateIndexes = n.CreateIndexes;
    }

    for (const GeneralTextItem& item : GeneralTextItems) {
        if (item.Member != nullptr && item.Writes != GeneralTextItem::Write::Never && newItems.HasKey(item.Key)) {
            s.*item.Member = n.*item.Member;
        }
    }
    if (newItems.HasKey(LoadPortStartKey)) {
        s.LoadPortStart = n.LoadPortStart;
    }
    if (newItems.HasKey(LoadPortEndKey)) {
        s.LoadPortEnd = n.LoadPortEnd;
    }
    if (newItems.HasKey(OdbcDsnArchKey)) {
        s.OdbcSourceArch = n.OdbcSourceArch;
    }
    if (newItems.HasKey(TptLoadScriptArchKey)) {
        s.TptOdbcSourceArch = n.TptOdbcSourceArch;
    }
    return s.FormatGeneralAttributes();
}

std::optional<std::wstring> MergeConnectString(const std::wstring& newText, const std::wstring& stored)
{
    ConnectionOptionValues s;
    ConnectionOptionValues n;
    s.ParseConnectString(stored);
    n.ParseConnectString(newText);
    for (auto member :
         {&ConnectionOptionValues::Ssas, &ConnectionOptionValues::SsisOleDb, &ConnectionOptionValues::SsisSqlPdw,
          &ConnectionOptionValues::JdbcConString, &ConnectionOptionValues::JdbcDriverClass}) {
        if (n.*member) {
            s.*member = n.*member;
        }
    }
    return s.FormatConnectString();
}

std::optional<std::wstring> MergeAuthentication(const std::wstring& newText, const std::wstring& stored)
{
    const AttributeItems newItems = AuthenticationItems(newText);
    ConnectionOptionValues s;
    ConnectionOptionValues n;
    s.ParseAuthentication(stored);
    n.ParseAuthentication(newText);
    for (std::size_t i = FirstItemCredential; i < CredentialCount; ++i) {
        if (n.StoredForms[i]) {
            s.StoredForms[i] = n.StoredForms[i];
            s.Credentials[i] = n.Credentials[i];
        }
    }
    if (newItems.HasKey(DefOdbcUserKey)) {
        s.DefOdbcUser = n.DefOdbcUser;
    }
    for (std::size_t i = 0; i < CredentialCount; ++i) {
        if (newItems.HasKey(SecModeKeys[i])) {
            s.SecModes[i] = n.SecModes[i];
        }
    }
    return s.FormatAuthentication();
}

}  // namespace Orvalin::KelCli
