#include "CommonLib/CaseCompare.h"

#include <locale.h>

#include <algorithm>
#include <cwctype>

#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

constexpr wchar_t AsciiLower(wchar_t c) noexcept
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

constexpr wchar_t AsciiUpper(wchar_t c) noexcept
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

constexpr char AsciiLower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One fixed UTF-8 locale, so that the Upper form never depends on what the
// process's locale happens to be.
locale_t UnicodeLocale()
{
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made != static_cast<locale_t>(0) ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

char16_t UpperUnit(char16_t unit)
{
    // A surrogate half has no case of its own.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return unit;
    }
    const wint_t upper = towupper_l(static_cast<wint_t>(unit), UnicodeLocale());
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

}  // namespace

bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](wchar_t x, wchar_t y) { return AsciiLower(x) == AsciiLower(y); });
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

int CompareIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) noexcept
{
    const std::size_t count = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        const wchar_t x = AsciiLower(a[i]);
        const wchar_t y = AsciiLower(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool ContainsIgnoreAsciiCase(std::wstring_view text, std::wstring_view word) noexcept
{
    if (word.size() > text.size()) {
        return false;
    }
    if (word.empty()) {
        return true;
    }
    // The first character, in either case, tells most places apart at once.
    const wchar_t lower = AsciiLower(word.front());
    const wchar_t upper = AsciiUpper(word.front());
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (text[i] != lower && text[i] != upper) {
            continue;
        }
        std::size_t k = 1;
        while (k < word.size() && AsciiLower(text[i + k]) == AsciiLower(word[k])) {
            ++k;
        }
        if (k == word.size()) {
            return true;
        }
    }
    return false;
}

std::wstring ToAsciiUpper(std::wstring_view text)
{
    std::wstring out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return AsciiUpper(c); });
    return out;
}

std::wstring ToAsciiLower(std::wstring_view text)
{
    std::wstring out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return AsciiLower(c); });
    return out;
}

std::wstring ToUpperCase(std::wstring_view text)
{
    // Most texts are ASCII, whose upper form the locale's is: no round trip
    // through UTF-16 for them.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c < 0x80; })) {
        std::wstring upper(text);
        for (wchar_t& c : upper)
            c = AsciiUpper(c);
        return upper;
    }
    std::u16string units = ToUtf16Units(text);
    for (char16_t *unit = units.data(), *end = unit + units.size(); unit != end; ++unit)
        *unit = UpperUnit(*unit);
    return FromUtf16Units(units);
}

namespace {

// A character that is one UTF-16 unit of its own: no surrogate half, nothing
// outside the Basic Multilingual Plane, nothing UTF-16 cannot hold.
bool AllSingleUnits(std::wstring_view text) noexcept
{
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return c >= 0 && c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF); });
}

}  // namespace

bool EqualsIgnoreUpperCase(std::wstring_view a, std::wstring_view b)
{
    // Names compared in loops are nearly always such texts, whose units are
    // their characters: compared in place, with no UTF-16 copy of either.
    if (AllSingleUnits(a) && AllSingleUnits(b)) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t p, wchar_t q) {
                   if (p == q)
                       return true;
                   if (p < 0x80 && q < 0x80)
                       return AsciiUpper(p) == AsciiUpper(q);
                   return UpperUnit(static_cast<char16_t>(p)) == UpperUnit(static_cast<char16_t>(q));
               });
    }
    return UpperCaseKey(a) == UpperCaseKey(b);
}

std::u16string UpperCaseKey(std::wstring_view text)
{
    std::u16string units = ToUtf16Units(text);
    for (char16_t& unit : units)
        unit = UpperUnit(unit);
    return units;
}

}  // namespace Orvalin
