#pragma once
// Passwords are never stored in clear: the repository and the scheduler
// configuration files hold them in a scrambled text form of our own. The key
// text is read from the KEL_SCRAMBLER_KEY environment variable (32 characters
// below U+0080) and defaults to the product's built-in key, which every
// stored value depends on.
#include <string>
#include <string_view>

namespace Orvalin {

// The key text in use (the variable's value or the built-in default).
// std::runtime_error when the variable is set but not 32 characters below U+0080.
std::wstring ScramblerKeyText();

// Repository form. std::runtime_error "The encryption routine failed" when the
// result would not read back as the password.
std::wstring ScramblePassword(std::wstring_view password);
std::wstring UnscramblePassword(std::wstring_view scrambled);

// Configuration-file form.
std::wstring ScrambleIniPassword(std::wstring_view password);
std::wstring UnscrambleIniPassword(std::wstring_view scrambled);
// The transposed "Password" entry form of scheduler configuration files.
std::wstring UnscrambleIniPasswordEntry(std::wstring_view entry);
// Its inverse, for writing such entries (and for tests). The result length is
// a multiple of 4, padded with characters of code 3; at most 48 characters of
// output are possible, so passwords longer than 48 characters are refused
// with std::length_error.
std::wstring ScrambleIniPasswordEntry(std::wstring_view password);

}  // namespace Orvalin
