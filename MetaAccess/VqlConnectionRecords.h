#pragma once
// The connection and target records of the metadata access layer: a row of
// vq_dbc_connect with its three coded texts decoded (general attributes,
// connect string, authentication with the logins stored scrambled read back
// plain) and the login chosen for ODBC; a row of vq_dbc_target with its
// attribute text parsed and its connection; one row of the connection and
// target lists. Plain values, filled by CVqlMetaCom::GetConnection and
// CVqlMetaCom::GetTarget and owned by their callers.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "CommonLib/CString.h"

namespace Orvalin {

// The logins of a connection: the four columns and the items of
// dc_authentication as stored, their security modes (1: stored scrambled),
// the plain forms and the login chosen for ODBC.
struct structVqlCredentials {
    CString extractUserId;
    CString extractPwd;
    CString adminUserId;
    CString adminPwd;
    CString tdWalletUser;
    CString tdWalletString;
    CString jdbcUser;
    CString jdbcPwd;
    CString authentication;
    std::int32_t defOdbcUser = 0;  // 2 selects the Teradata wallet login for ODBC
    std::int32_t extUserSecMode = 0;
    std::int32_t extPwdSecMode = 0;
    std::int32_t adminUserSecMode = 0;
    std::int32_t adminPwdSecMode = 0;
    std::int32_t tdWalletUserSecMode = 0;
    std::int32_t tdWalletStringSecMode = 0;
    std::int32_t jdbcUserSecMode = 0;
    std::int32_t jdbcPwdSecMode = 0;
    CString odbcUser;
    CString odbcPassword;  // or the wallet reference
    CString extractUserIdPlain;
    CString extractPwdPlain;
    CString adminUserIdPlain;
    CString adminPwdPlain;
    CString tdWalletUserPlain;
    CString tdWalletStringPlain;
    CString tdWalletRef;  // "$tdwallet(<plain wallet string>)" when there is one
    CString jdbcUserPlain;
    CString jdbcPwdPlain;

    bool operator==(const structVqlCredentials&) const = default;
};

// dc_connect_string with its connect texts: the load packages' by key
// ("OLEDB" for the main one), the analysis server's and JDBC's.
struct structVqlConnectString {
    CString connectString;
    std::map<std::string, CString> ssisConnections;
    CString ssasConnectString;
    CString jdbcConnectString;
    CString jdbcDriver;

    bool operator==(const structVqlConnectString&) const = default;
};

// dc_attributes with its decoded items.
struct structVqlConnectionAttributes {
    CString attributes;
    bool isDataWarehouse = false;
    CString notes;
    CString defLoad;
    CString defLoadScriptCon;
    CString defUpdateScriptCon;
    CString defPreLoadAct;
    CString displayDataSql;
    CString rowCountSql;
    CString rowCountSqlBulk;
    CString dropTableSql;
    CString dropViewSql;
    CString truncateSql;
    CString dbServer;
    CString dbPort;
    CString funcSet;
    CString loadHosts;
    std::int32_t loadPortStart = 0;  // -1 once decoded without the item
    std::int32_t loadPortEnd = 0;    // never below loadPortStart once decoded
    CString defSch;
    CString ssisStageDb;
    bool ssisUseColName = false;
    CString scriptShell;  // UNIX/Linux and Hadoop connections only
    CString tptHadoopHost;
    CString tptOdbcSource;
    CString msasDbClientVersion;
    bool createIndexes = true;
    bool createProcsInTableTgt = false;
    std::int32_t odbcDsnArch = 0;  // 0 32-bit, 1 64-bit
    std::int32_t tptLoadScriptArch = 0;

    bool operator==(const structVqlConnectionAttributes&) const = default;
};

// One connection of the repository.
struct structVqlConnection {
    std::int32_t objKey = 0;          // 0 or less: look up by name, else the data warehouse connection
    std::int32_t connectionType = 0;  // 1 Database ... 8 ConfigConnection, from the letter of dc_type
    std::int32_t wizardSetKey = 0;
    std::int32_t dbTypeInd = 0;
    std::int32_t databaseType = 0;  // the effective database type
    std::set<std::int32_t> targetKeys;
    CString name;
    CString method;
    CString hostId;
    CString dblinkId;
    CString databaseId;
    CString odbcSource;
    CString workDir;
    CString databaseHome;
    CString preLoginAct;
    CString loginPrompt;
    CString passwordPrompt;
    CString postLoginAct;
    CString commandPrompt;
    CString server;
    CString telnetAttributes;
    CString telnetType;  // "SSH" or "Telnet"
    CString sshPath;
    structVqlConnectionAttributes attributeValues;
    structVqlConnectString connectValues;
    structVqlCredentials credentials;

    bool operator==(const structVqlConnection&) const = default;
};

// A target attribute text with its four values.
struct structVqlTargetAttributes {
    CString tgtAttributes;
    std::int32_t color = 0;
    CString owner;
    CString encap;
    CString tempDb;

    bool operator==(const structVqlTargetAttributes&) const = default;
};

// One target with its connection.
struct structVqlTarget {
    std::int32_t targetKey = 0;
    CString name;
    CString database;
    CString schema;
    CString workUrl;
    CString workDir;
    structVqlTargetAttributes targetAttributes;
    structVqlConnection connection;

    bool operator==(const structVqlTarget&) const = default;
};

// One row of the connection and target lists.
struct ConnectionTargetEntry {
    std::int32_t connectionKey = 0;
    std::int32_t connectionType = 0;
    std::int32_t databaseType = 0;
    std::int32_t targetKey = 0;  // 0 for a connection without targets
    bool isForeignDatabase = false;
    bool isDataWarehouse = false;
    CString connectionName{};
    CString targetName{};  // "<NoTarget>" for a connection without targets
    CString connectionTargetName{};
    CString database{};
    CString schema{};

    bool operator==(const ConnectionTargetEntry&) const = default;
};

// Fills the connect texts from connectString. The two JDBC texts keep their
// earlier values when their items are absent or empty.
void DecodeConnectString(structVqlConnectString& connectString);

// Fills color, owner, encap and tempDb from tgtAttributes.
void ParseTargetAttributes(structVqlTargetAttributes& attributes);

}  // namespace Orvalin
