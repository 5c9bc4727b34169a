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

}  // namespace Orvalin
