#include "KelCli/Commands/Target/TargetAttributes.h"

#include <boost/any.hpp>
#include <boost/program_options/errors.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <cstdio>
#include <stdexcept>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/TextHelpers.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

constexpr std::wstring_view OwnerKey = L"TGTOWNER";
constexpr std::wstring_view TempDatabaseKey = L"TGTTEMPDB";
constexpr std::wstring_view EncapsulationKey = L"TGTENCAP";
constexpr std::wstring_view ColourKey = L"TGTCOLOR";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void AppendItem(std::wstring& text, std::wstring_view key, const std::wstring& value, const char* setting)
{
    if (value.find_first_of(L";=") != std::wstring::npos) {
        throw std::runtime_error(std::string("The ") + setting + " of a target must not contain \";\" or \"=\"");
    }
    text += std::wstring(key) + L"=" + value + L";";
}

}  // namespace

bool IsValidColour(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (HexDigit(text[i]) < 0) {
            return false;
        }
    }
    return true;
}

std::int32_t ParseColour(std::string_view text)
{
    if (!IsValidColour(text)) {
        throw std::runtime_error(
            "Invalid hex colour code. Expected format is #RRGGBB. For example: --tree-colour #0A1F56");
    }
    const auto byte = [text](std::size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); };
    return byte(1) + byte(3) * 256 + byte(5) * 65536;
}

std::wstring FormatColour(std::int32_t colour)
{
    wchar_t text[16];
    std::swprintf(text, sizeof text / sizeof text[0], L"#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

std::wstring FormatColourNumber(std::int32_t colour)
{
    wchar_t text[16];
    std::swprintf(text, sizeof text / sizeof text[0], L"%09u", static_cast<std::uint32_t>(colour));
    return text;
}

void validate(boost::any& target, const std::vector<std::string>& tokens, ColourValue*, int)
{
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    if (!IsValidColour(token)) {
        throw po::invalid_option_value(token);
    }
    target = ColourValue{ParseColour(token)};
}

std::optional<std::wstring> WriteTargetAttributes(const TargetValues& values)
{
    std::wstring text;
    if (values.Owner && !values.Owner->empty()) {
        AppendItem(text, OwnerKey, *values.Owner, "owner");
    }
    if (values.TempDatabase && !values.TempDatabase->empty()) {
        AppendItem(text, TempDatabaseKey, *values.TempDatabase, "temp database");
    }
    if (values.DbEncapsulation) {
        const std::wstring encapsulation = ReplaceAll(*values.DbEncapsulation, L"(None)", L"");
        if (!encapsulation.empty()) {
            AppendItem(text, EncapsulationKey, encapsulation, "DB encapsulation");
        }
    }
    if (values.Colour) {
        text += std::wstring(ColourKey) + L"=" + FormatColourNumber(*values.Colour) + L";";
    }
    return text;
}

void ReadTargetAttributes(TargetValues& values, const std::wstring& text)
{
    values.Owner.reset();
    values.TempDatabase.reset();
    values.DbEncapsulation.reset();
    values.Colour.reset();
    if (text.empty()) {
        return;
    }
    const AttributeItems items(text, {}, {OwnerKey, TempDatabaseKey, EncapsulationKey, ColourKey});
    // A value without its ";" was cut short and counts as absent.
    const auto value = [&items](std::wstring_view key) -> std::optional<std::wstring> {
        const AttributeItem* item = items.Find(key);
        if (item == nullptr || !item->Keyed || !item->Closed || item->Head.empty()) {
            return std::nullopt;
        }
        return item->Head;
    };
    values.Owner = value(OwnerKey);
    values.TempDatabase = value(TempDatabaseKey);
    values.DbEncapsulation = value(EncapsulationKey);
    if (const auto colour = value(ColourKey)) {
        values.Colour = LeadingDecimal(std::wstring_view(*colour));
    }
}

}  // namespace Orvalin::KelCli
