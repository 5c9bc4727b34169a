#pragma once
// Case-insensitive comparison of texts, in the three forms the system uses.
// Pick the form by where the text comes from and what it is compared with:
//
// - Ascii: only the letters A-Z and a-z are folded; every other character
//   compares by its code. Command words, verbs, option names, enumeration
//   texts and every other name the program itself defines. This is what the
//   platform's case-insensitive wide comparison does in the default locale,
//   and the order of the word and verb tables.
// - Upper: each UTF-16 code unit is taken to its Unicode simple upper case
//   (the same mapping whatever the process locale) before comparing. Names
//   that users or other programs choose (INI keys, data source names,
//   repository texts), where "ä" and "Ä" must meet.
//
// A rule that says "ignoring case under the default locale" means the Ascii
// form: the default ("C") locale folds the ASCII letters only, whatever the
// user's own locale is.
#include <string>
#include <string_view>

namespace Orvalin {

bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) noexcept;
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept;
// <0, 0 or >0 as a sorts before, with or after b.
int CompareIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) noexcept;
bool ContainsIgnoreAsciiCase(std::wstring_view text, std::wstring_view word) noexcept;
std::wstring ToAsciiUpper(std::wstring_view text);
std::wstring ToAsciiLower(std::wstring_view text);

// Ordering functor of the Ascii form, for maps keyed by names.
struct LessIgnoreAsciiCase {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const noexcept
    {
        return CompareIgnoreAsciiCase(a, b) < 0;
    }
};

bool EqualsIgnoreUpperCase(std::wstring_view a, std::wstring_view b);
// The text's UTF-16 units in their upper form: two texts have one key
// exactly when EqualsIgnoreUpperCase holds for them, so that a map keyed by
// it finds a name as that comparison would.
std::u16string UpperCaseKey(std::wstring_view text);
std::wstring ToUpperCase(std::wstring_view text);

}  // namespace Orvalin
