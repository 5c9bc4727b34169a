#pragma once
// Reads an attribute string (items each ended by ";": flags "Name;", plain
// items "Key=value;" and counted texts "Key=length;value;") item by item from
// its start. A counted value may itself hold ";" and "=", so a search of the
// whole text for "Key=" or "Name;" finds text inside a value as if it were an
// item: a note reading "DataWarehouse;" would mark a connection as the
// repository's, and a value could bring in items of its own. Walking from
// item to item, with each counted value skipped by its length, finds only
// real items.
//
// Lengths count UTF-16 units, as the writers (AppendTextProperty) write them.
// Which keys hold counted texts is the caller's knowledge; an item of any
// other key whose head is a length that ends exactly before a ";" is taken
// as counted too, so stored items this program does not write are skipped
// whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/NumberText.h"

namespace Orvalin {

struct AttributeItem {
    // Text before the first "="; the whole item for an item without "=".
    std::wstring Key;
    bool Keyed = false;
    bool Counted = false;
    // Whether a ";" closes the item (the text may end without one).
    bool Closed = false;
    // Between the "=" and the next ";": the length of a counted item, the
    // value of a plain one.
    std::wstring Head;
    // A counted item's value (cut short when the text ends first), or the head.
    std::wstring Value;
    // The item as written, without its closing ";".
    std::wstring Text;
};

class AttributeItems {
public:
    // countedKeys hold counted texts, plainKeys plain values or numbers.
    AttributeItems(std::wstring_view text, std::initializer_list<std::wstring_view> countedKeys,
                   std::initializer_list<std::wstring_view> plainKeys = {});

    const std::vector<AttributeItem>& Items() const noexcept { return m_items; }

    // An item written exactly as name (case-sensitive), e.g. "DataWarehouse"
    // or "SSISUSECOLNAME=TRUE"; never part of a counted value.
    bool HasFlag(std::wstring_view name) const;
    // Whether an item has this key (case-sensitive).
    bool HasKey(std::wstring_view key) const;
    // The first item with this key.
    const AttributeItem* Find(std::wstring_view key) const;
    // A counted text: absent when the item is missing or its length is 0 or
    // unreadable.
    std::optional<std::wstring> CountedText(std::wstring_view key) const;
    // A counted text with a default.
    std::wstring CountedText(std::wstring_view key, const std::wstring& defaultValue) const;
    // A number item read as LeadingDecimal reads it; the default when missing.
    std::int32_t Number(std::wstring_view key, std::int32_t defaultValue) const;
    // The head of a plain item ("SSHPATH~=command;"); absent when missing.
    std::optional<std::wstring> PlainValue(std::wstring_view key) const;

private:
    std::vector<AttributeItem> m_items;
};

// ------------------------------------------------ Connection attribute texts
// The keys and flags of a connection's four attribute texts (the columns
// dc_telnet_attributes, dc_attributes, dc_connect_string and
// dc_authentication), as the connection commands write them, and the item
// readers of each text (which keys hold counted texts and which plain values).

inline constexpr std::wstring_view SshPathKey = L"SSHPATH~";

inline constexpr std::wstring_view DataWarehouseFlag = L"DataWarehouse";
inline constexpr std::wstring_view SsisUseColNameFlag = L"SSISUSECOLNAME=TRUE";
inline constexpr std::wstring_view DoNotCreateIndexesFlag = L"DoNotCreateIndexes";
inline constexpr std::wstring_view CreateProcsInTableTgtFlag = L"CreateProcsInTableTgt";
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
// The eight logins of a connection in the order of their stored forms:
// extract user and password, admin user and password, Teradata wallet user
// and string, JDBC user and password.
inline constexpr std::size_t ConnectionLoginCount = 8;
inline constexpr std::array<std::wstring_view, ConnectionLoginCount> SecModeKeys = {
    L"ExtUserSecMode~",      L"ExtPwdSecMode~",         L"AdminUserSecMode~", L"AdminPwdSecMode~",
    L"TDWalletUserSecMode~", L"TDWalletStringSecMode~", L"JDBCUserSecMode~",  L"JDBCPwdSecMode~"};
// The logins held in the authentication text; the first four are columns of
// the connection row.
inline constexpr std::size_t FirstItemCredential = 4;
inline constexpr std::array<std::wstring_view, ConnectionLoginCount> CredentialKeys = {
    L"", L"", L"", L"", L"TDWalletUser~", L"TDWalletStr~", L"JDBCUser~", L"JDBCPwd~"};

AttributeItems TelnetItems(std::wstring_view text);
AttributeItems GeneralItems(std::wstring_view text);
AttributeItems ConnectStringItems(std::wstring_view text);
AttributeItems AuthenticationItems(std::wstring_view text);

// Whether a general attribute text carries the flag of the metadata
// repository's connection as an item of its own.
bool MarksRepositoryConnection(std::wstring_view generalAttributes);

}  // namespace Orvalin
