#pragma once
// The order in which a connection's general attribute string is written,
// with the member of the values record each item comes from.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "CommonLib/AttributeItems.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"

namespace Orvalin::KelCli {

// The keys, flags and item readers themselves are shared with the metadata
// access layer (CommonLib/AttributeItems.h).
static_assert(ConnectionLoginCount == CredentialCount);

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

}  // namespace Orvalin::KelCli
