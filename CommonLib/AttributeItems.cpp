#include "CommonLib/AttributeItems.h"

#include <algorithm>

#include "CommonLib/TextConversion.h"

namespace Orvalin {

namespace {

bool IsLengthHead(std::u16string_view head)
{
    const auto first = head.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) {
        return false;
    }
    return std::all_of(head.begin() + static_cast<std::ptrdiff_t>(first), head.end(),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

AttributeItems::AttributeItems(std::wstring_view text, std::initializer_list<std::wstring_view> countedKeys,
                               std::initializer_list<std::wstring_view> plainKeys)
{
    const std::u16string units = ToUtf16Units(text);
    const std::u16string_view all(units);
    std::size_t at = 0;
    while (at < all.size()) {
        AttributeItem item;
        const std::size_t semicolon = all.find(u';', at);
        item.Closed = semicolon != std::u16string_view::npos;
        const std::size_t itemEnd = semicolon == std::u16string_view::npos ? all.size() : semicolon;
        const std::size_t equals = all.find(u'=', at);
        if (equals == std::u16string_view::npos || equals >= itemEnd) {
            item.Key = FromUtf16Units(all.substr(at, itemEnd - at));
            item.Text = item.Key;
            at = itemEnd + 1;
            m_items.push_back(std::move(item));
            continue;
        }
        item.Keyed = true;
        item.Key = FromUtf16Units(all.substr(at, equals - at));
        const std::u16string_view head = all.substr(equals + 1, itemEnd - equals - 1);
        item.Head = FromUtf16Units(head);
        item.Value = item.Head;
        std::size_t next = itemEnd + 1;
        const bool plain =
            std::find(plainKeys.begin(), plainKeys.end(), std::wstring_view(item.Key)) != plainKeys.end();
        if (semicolon != std::u16string_view::npos && !plain) {
            const bool known =
                std::find(countedKeys.begin(), countedKeys.end(), std::wstring_view(item.Key)) != countedKeys.end();
            const std::int32_t length = LeadingDecimal(head);
            const std::size_t valueStart = semicolon + 1;
            // An unknown key counts only when its length lands exactly on a ";".
            const bool counted = known || (IsLengthHead(head) && length >= 0 &&
                                           valueStart + static_cast<std::size_t>(length) < all.size() &&
                                           all[valueStart + static_cast<std::size_t>(length)] == u';');
            if (counted) {
                item.Counted = true;
                const std::size_t take =
                    length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), all.size() - valueStart) : 0;
                item.Value = FromUtf16Units(all.substr(valueStart, take));
                const std::size_t valueEnd = valueStart + take;
                // The counted value is followed by its own ";".
                next = valueEnd < all.size() && all[valueEnd] == u';' ? valueEnd + 1 : valueEnd;
                if (take == 0 && length <= 0) {
                    // "Key=0;;" or "Key=;;": the empty value still has its ";".
                    next = valueStart < all.size() && all[valueStart] == u';' ? valueStart + 1 : valueStart;
                }
                item.Text = FromUtf16Units(all.substr(at, valueEnd - at));
            }
        }
        if (!item.Counted) {
            item.Text = FromUtf16Units(all.substr(at, itemEnd - at));
        }
        at = next;
        m_items.push_back(std::move(item));
    }
}

bool AttributeItems::HasFlag(std::wstring_view name) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [name](const AttributeItem& item) { return !item.Counted && item.Text == name; });
}

bool AttributeItems::HasKey(std::wstring_view key) const
{
    return Find(key) != nullptr;
}

const AttributeItem* AttributeItems::Find(std::wstring_view key) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [key](const AttributeItem& item) { return item.Keyed && item.Key == key; });
    return found == m_items.end() ? nullptr : &*found;
}

std::optional<std::wstring> AttributeItems::CountedText(std::wstring_view key) const
{
    const AttributeItem* item = Find(key);
    if (item == nullptr || !item->Counted || LeadingDecimal(std::wstring_view(item->Head)) <= 0) {
        return std::nullopt;
    }
    return item->Value;
}

std::wstring AttributeItems::CountedText(std::wstring_view key, const std::wstring& defaultValue) const
{
    return CountedText(key).value_or(defaultValue);
}

std::int32_t AttributeItems::Number(std::wstring_view key, std::int32_t defaultValue) const
{
    const AttributeItem* item = Find(key);
    if (item == nullptr || item->Counted || !item->Closed) {
        return defaultValue;
    }
    return LeadingDecimal(std::wstring_view(item->Head));
}

std::optional<std::wstring> AttributeItems::PlainValue(std::wstring_view key) const
{
    const AttributeItem* item = Find(key);
    if (item == nullptr) {
        return std::nullopt;
    }
    return item->Head;
}

// ------------------------------------------------ Connection attribute texts

AttributeItems TelnetItems(std::wstring_view text)
{
    return AttributeItems(text, {}, {SshPathKey});
}

AttributeItems GeneralItems(std::wstring_view text)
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

AttributeItems ConnectStringItems(std::wstring_view text)
{
    return AttributeItems(text, {SsasConKey, SsisConKey, SsisCon1Key, JdbcConKey, JdbcDrvKey});
}

AttributeItems AuthenticationItems(std::wstring_view text)
{
    return AttributeItems(text, {CredentialKeys[4], CredentialKeys[5], CredentialKeys[6], CredentialKeys[7]},
                          {DefOdbcUserKey, SecModeKeys[0], SecModeKeys[1], SecModeKeys[2], SecModeKeys[3],
                           SecModeKeys[4], SecModeKeys[5], SecModeKeys[6], SecModeKeys[7]});
}

bool MarksRepositoryConnection(std::wstring_view generalAttributes)
{
    return GeneralItems(generalAttributes).HasFlag(DataWarehouseFlag);
}

}  // namespace Orvalin
