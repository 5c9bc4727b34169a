#pragma once
// The keys and flags of a connection's four attribute strings, the order in
// which the general string is written, and the item readers of each string
// (which keys hold counted texts and which plain values).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "CommonLib/AttributeItems.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"

namespace Orvalin::KelCli {

inline constexpr std::wstring_view SshPathKey = L"SSHPATH~";

inline constexpr std::wstring_view DataWarehouseFlag = L"DataWarehouse";
inline constexpr std::wstring_view SsisUseColNameFlag = L"SSISUSECOLNAME=TRUE";
inline constexpr std::wstring_view DoNotCreateIndexesFlag = L"DoNotCreateIndexes";
inline constexpr std::wstring_view LoadPortStartKey = L"LoadPortStart~";
inline constexpr std::wstring_view LoadPortEndKey = L"LoadPortEnd~";
inline constexpr std::wstring_view DefSchKey = L"DefSch~";
inline constexpr std::wstring_view ScriptShellKey = L"ScriptShell~";
inline constexpr std::wstring_view OdbcDsnArchKey = L"OdbcDsnArch~";
inline constexpr std::wstring_view TptLoadScriptArchKey = L"TptLoadScriptArch~";

inline constexpr std::wstring_view SsasConKey = L"SSASCON";
inline constexpr std::wstring_view SsisConKey = L"SSISCON";
inline constexpr std::wstring_view SsisCon1Key = L"SSISCON1";
inline constexpr std::wstring_view JdbcConKey = L"JDBCCON";
inline constexpr std::wstring_view JdbcDrvKey = L"JDBCDRV";
inline constexpr std::wstring_view SqlPdwPrefix = L"SQLPDW";

inline constexpr std::wstring_view DefOdbcUserKey = L"DefODBCUser~";
// In the order of Credential.
inline constexpr std::array<std::wstring_view, CredentialCount> SecModeKeys = {
    L"ExtUserSecMode~",      L"ExtPwdSecMode~",         L"AdminUserSecMode~", L"AdminPwdSecMode~",
    L"TDWalletUserSecMode~", L"TDWalletStringSecMode~", L"JDBCUserSecMode~",  L"JDBCPwdSecMode~"};
// The credentials held in the authentication string; the first four are
// columns of the connection row.
inline constexpr std::size_t FirstItemCredential = 4;
inline constexpr std::array<std::wstring_view, CredentialCount> CredentialKeys = {
    L"", L"", L"", L"", L"TDWalletUser~", L"TDWalletStr~", L"JDBCUser~", L"JDBCPwd~"};

// One entry of the general string in written order. The numbers, the two
// flags after the first and the architectures have no text member; their
// entries hold their place in the order.
struct GeneralTextItem {
    enum class Write { WhenNotEmpty, AlsoEmpty, Never };
    enum class Read { Always, Computed };

    std::wstring_view Key;
    ConnectionOptionValues::Text ConnectionOptionValues::*Member;
    int Width;
    int Limit;
    Write Writes;
    Read Reads;
};

inline constexpr int NoLimit = 0;
inline constexpr int NoteLimit = 3970;

inline const GeneralTextItem GeneralTextItems[] = {
    {L"Notes~", &ConnectionOptionValues::Notes, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DefLoad~", &ConnectionOptionValues::DefaultLoadType, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DefLoadScriptCon~", &ConnectionOptionValues::DefaultLoadScriptConnection, 4, NoteLimit,
     GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Always},
    {L"DefUpdateScriptCon~", &ConnectionOptionValues::DefUpdateScriptCon, 4, NoteLimit,
     GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Always},
    {L"DefPreLoadAct~", &ConnectionOptionValues::DefPreLoadAction, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DisplayDataSQL~", &ConnectionOptionValues::DisplayDataSql, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"RowCountSQL~", &ConnectionOptionValues::RowCountSql, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"RowCountSQLBulk~", &ConnectionOptionValues::RowCountSqlBulk, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DropTableSQL~", &ConnectionOptionValues::DropTableSql, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DropViewSQL~", &ConnectionOptionValues::DropViewSql, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"TruncateSQL~", &ConnectionOptionValues::TruncateSql, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"FuncSet~", &ConnectionOptionValues::FunctionSet, 4, NoteLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DBServer~", &ConnectionOptionValues::DbServer, 4, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"DBPort~", &ConnectionOptionValues::DbPort, 4, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"LoadHosts~", &ConnectionOptionValues::LoadHostId, 4, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {LoadPortStartKey, nullptr, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Computed},
    {L"SSISStageDB~", &ConnectionOptionValues::SsisStagingDb, 2, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {SsisUseColNameFlag, nullptr, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Computed},
    {DefSchKey, &ConnectionOptionValues::DefBrowserSchema, 3, NoLimit, GeneralTextItem::Write::AlsoEmpty,
     GeneralTextItem::Read::Computed},
    {ScriptShellKey, &ConnectionOptionValues::ScriptShell, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Computed},
    {L"TPTHadoopHost~", &ConnectionOptionValues::TptHadoopHost, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"TptODBCSource~", &ConnectionOptionValues::TptOdbcSource, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Always},
    {L"MsasDbClientVersion~", &ConnectionOptionValues::MsasDbClientVersion, 0, NoLimit,
     GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Always},
    {DoNotCreateIndexesFlag, nullptr, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty,
     GeneralTextItem::Read::Computed},
    {OdbcDsnArchKey, nullptr, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Computed},
    {TptLoadScriptArchKey, nullptr, 0, NoLimit, GeneralTextItem::Write::WhenNotEmpty, GeneralTextItem::Read::Computed},
    // Read, never written.
    {L"DefLoadScriptTem~", &ConnectionOptionValues::DefaultLoadScriptTemplate, 0, NoLimit,
     GeneralTextItem::Write::Never, GeneralTextItem::Read::Always},
};

inline AttributeItems TelnetItems(std::wstring_view text)
{
    return AttributeItems(text, {}, {SshPathKey});
}

inline AttributeItems GeneralItems(std::wstring_view text)
{
    return AttributeItems(text,
                          {L"Notes~",
                           L"DefLoad~",
                           L"DefLoadScriptCon~",
                           L"DefUpdateScriptCon~",
                           L"DefPreLoadAct~",
                           L"DisplayDataSQL~",
                           L"RowCountSQL~",
                           L"RowCountSQLBulk~",
                           L"DropTableSQL~",
                           L"DropViewSQL~",
                           L"TruncateSQL~",
                           L"FuncSet~",
                           L"DBServer~",
                           L"DBPort~",
                           L"LoadHosts~",
                           L"SSISStageDB~",
                           DefSchKey,
                           ScriptShellKey,
                           L"TPTHadoopHost~",
                           L"TptODBCSource~",
                           L"MsasDbClientVersion~",
                           OdbcDsnArchKey,
                           TptLoadScriptArchKey,
                           L"DefLoadScriptTem~"},
                          {LoadPortStartKey, LoadPortEndKey, L"SSISUSECOLNAME"});
}

inline AttributeItems ConnectStringItems(std::wstring_view text)
{
    return AttributeItems(text, {SsasConKey, SsisConKey, SsisCon1Key, JdbcConKey, JdbcDrvKey});
}

inline AttributeItems AuthenticationItems(std::wstring_view text)
{
    return AttributeItems(text, {CredentialKeys[4], CredentialKeys[5], CredentialKeys[6], CredentialKeys[7]},
                          {DefOdbcUserKey, SecModeKeys[0], SecModeKeys[1], SecModeKeys[2], SecModeKeys[3],
                           SecModeKeys[4], SecModeKeys[5], SecModeKeys[6], SecModeKeys[7]});
}

}  // namespace Orvalin::KelCli
