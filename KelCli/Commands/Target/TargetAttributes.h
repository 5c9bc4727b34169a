#pragma once
// One target of a connection as the target commands see it, the attribute
// string of its dt_tgt_attributes column ("TGTOWNER=owner;TGTTEMPDB=db;
// TGTENCAP=chars;TGTCOLOR=000000000;", each item only when it has a value)
// and the colour texts of the "tree-colour" option.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boost {
class any;
}

namespace Orvalin::KelCli {

// RR in bits 0 to 7, GG in bits 8 to 15, BB in bits 16 to 23.
struct ColourValue {
    std::int32_t value = 0;
};

// Option-library validator: "#RRGGBB", nothing else.
void validate(boost::any& target, const std::vector<std::string>& tokens, ColourValue*, int);

// "#" and exactly six hexadecimal digits, either case.
bool IsValidColour(std::string_view text);
// Fails with "Invalid hex colour code. Expected format is #RRGGBB. For
// example: --tree-colour #0A1F56".
std::int32_t ParseColour(std::string_view text);
// "#rrggbb", lower-case digits.
std::wstring FormatColour(std::int32_t colour);
// Nine decimal digits, zero-filled.
std::wstring FormatColourNumber(std::int32_t colour);

struct TargetValues {
    using Text = std::optional<std::wstring>;

    std::wstring ConnectionName;
    std::wstring TargetName;
    Text Database;
    Text Schema;
    Text WorkUrl;
    Text WorkDir;
    Text Owner;
    Text DbEncapsulation;
    Text TempDatabase;
    std::optional<std::int32_t> Colour;
};

// Always a text, possibly empty. Empty owner, temp database and (after
// "(None)" is taken out) DB encapsulation values are not written. A value
// holding ";" or "=" would end its item early or read as another item, so it
// is refused with an error naming the setting.
std::optional<std::wstring> WriteTargetAttributes(const TargetValues& values);
// Sets the four attribute settings from the items of the text; an item
// counts only where an item starts, so a value never reads as an item.
void ReadTargetAttributes(TargetValues& values, const std::wstring& text);

}  // namespace Orvalin::KelCli
