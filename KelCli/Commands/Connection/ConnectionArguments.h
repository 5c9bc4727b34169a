#pragma once
// The storage the option library writes the parsed add and modify options
// into, and the option description of those two commands. Whether an option
// was given is not kept here: the parsed-variables record knows that
// (MakeConnectionOptionValues).
#include <boost/program_options/options_description.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Commands/Connection/ConnectionValueTypes.h"
#include "KelCli/Commands/SecurityTexts.h"
#include "KelCli/Framework/Options.h"

namespace Orvalin::KelCli {

inline constexpr std::size_t ConnectionDocumentationCount = 16;

struct ConnectionArguments {
    std::wstring Name;
    ConnectionTypeValue ConType{Orvalin::ConnectionType::Database};
    std::wstring Method;
    std::wstring HostId;
    std::wstring DbLinkId;
    std::wstring DbId;
    std::wstring OdbcSource;
    Orvalin::ArchitectureValue OdbcSourceArch{Orvalin::Architecture::Bits32};
    std::wstring ExtractUserId;
    std::wstring ExtractPwd;
    std::wstring AdminUserId;
    std::wstring AdminPwd;
    std::wstring WorkDir;
    std::wstring DbHome;
    std::wstring PreLoginAct;
    std::wstring LoginPrompt;
    std::wstring PwdPrompt;
    std::wstring PostLoginAct;
    std::wstring CommandPrompt;
    std::wstring Server;
    std::array<std::wstring, ConnectionDocumentationCount> Doc;
    std::wstring DtmSetName;
    RdbmsTypeValue DbType{Orvalin::RdbmsType::Local};
    ShellTypeValue ShellType{KelCli::ShellType::Ssh};
    std::wstring SshCommand;
    bool MetaRepo = false;
    std::wstring Notes;
    std::wstring DefaultLoadType;
    std::wstring DefaultLoadScriptConnection;
    std::wstring DefUpdateScriptCon;
    std::wstring DefPreLoadAction;
    std::wstring DisplayDataSql;
    std::wstring RowCountSql;
    std::wstring RowCountSqlBulk;
    std::wstring DropTableSql;
    std::wstring DropViewSql;
    std::wstring TruncateSql;
    std::wstring DbServer;
    std::wstring DbPort;
    std::wstring FunctionSet;
    std::wstring LoadHostId;
    std::int32_t LoadPortStart = 0;
    std::int32_t LoadPortEnd = 0;
    std::wstring SsisStagingDb;
    bool SsisUseColName = false;
    std::wstring DefBrowserSchema;
    std::wstring ScriptShell;
    std::wstring TptHadoopHost;
    std::wstring TptOdbcSource;
    Orvalin::ArchitectureValue TptOdbcSourceArch{Orvalin::Architecture::Bits32};
    std::wstring MsasDbClientVersion;
    bool CreateIndexes = false;
    std::wstring SsisOleDb;
    std::wstring SsisSqlPdw;
    std::wstring Ssas;
    std::wstring JdbcConString;
    std::wstring JdbcDriverClass;
    std::wstring TdWalletUserId;
    std::wstring TdWalletString;
    std::wstring JdbcUserId;
    std::wstring JdbcPwd;
    UserTypeValue DefOdbcUser{UserType::NotSet};
    EncryptionTypeValue ExtUserSecMode;
    EncryptionTypeValue ExtPwdSecMode;
    EncryptionTypeValue AdminUserSecMode;
    EncryptionTypeValue AdminPwdSecMode;
    EncryptionTypeValue TdWalletUserSecMode;
    EncryptionTypeValue TdWalletStringSecMode;
    EncryptionTypeValue JdbcUserSecMode;
    EncryptionTypeValue JdbcPwdSecMode;
    std::wstring DefaultLoadScriptTemplate;
    std::wstring DefTableCreateDdlTem;
    std::wstring DefViewCreateDdlTem;
    std::wstring DefTableAlterDdlTem;
    std::wstring DefIndexCreateDdlTem;
    std::wstring DefIndexDropDdlTem;
    std::wstring ConInfoProc;
    std::wstring DefPreLoadSql;
    bool DisableVersioning = false;
};

// The six captioned groups of add and modify, "help,h" opening the first,
// every option stored into its member of `arguments`.
std::vector<OptionGroup> BuildConnectionOptionGroups(ConnectionArguments& arguments);

// The option description of add (word "Add") or modify ("Modify"), captioned
// "Connection: " + word + " Arguments", with the usage's line length and least
// description width: six groups, "help,h" opening the first, every option
// stored into its member of `arguments`.
boost::program_options::options_description BuildConnectionOptionDescription(ConnectionArguments& arguments,
                                                                             const std::string& word);

}  // namespace Orvalin::KelCli
