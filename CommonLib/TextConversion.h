#pragma once
// UTF-8 / UTF-16 / wide-text conversion. Wide texts inside the program are
// std::wstring (UTF-32 on Linux); ODBC buffers hold UTF-16 code units; queues,
// output and log are UTF-8. Every conversion between them lives here.
#include <cstddef>
#include <string>
#include <string_view>

namespace Orvalin {

// Wide text to UTF-8. Throws std::range_error "bad conversion" on a value
// that is not a Unicode scalar value (lone surrogate, beyond U+10FFFF).
std::string Utf16ToUtf8(std::wstring_view text);
// Wide text to UTF-8 for texts that must get through whatever they hold (the
// log): a value that is not a Unicode scalar value becomes U+FFFD.
std::string Utf16ToUtf8Lossy(std::wstring_view text);
// The same appended to `out`, with no string of its own: for writers that
// gather many texts in one buffer.
void AppendUtf8Lossy(std::string& out, std::wstring_view text);
// A name inside a message: in double quotes, UTF-8, whatever it holds.
std::string QuotedForMessage(std::wstring_view text);
// UTF-8 to wide text, characters beyond U+FFFF included. Throws
// std::range_error "bad conversion" on an invalid UTF-8 sequence (overlong
// forms, encoded surrogates, truncated sequences, stray bytes).
std::wstring Utf8ToUtf16(std::string_view text);
// The byte offset of the first sequence Utf8ToUtf16 would refuse, or
// std::string_view::npos when the whole text is valid UTF-8.
std::size_t FirstInvalidUtf8(std::string_view text);
// Exception texts are UTF-8 by convention, but one from a library may not be:
// such a text still has to reach the output. UTF-8 to wide text; when that
// fails, ASCII bytes as they are and every other byte as U+FFFD.
std::wstring WideFromExceptionText(const char* text);

// Wide text to UTF-16 code units (SQLWCHAR buffers) and back; std::range_error
// "bad conversion" for a value beyond U+10FFFF.
std::u16string ToUtf16Units(std::wstring_view text);
std::wstring FromUtf16Units(const char16_t* units, std::size_t count);
inline std::wstring FromUtf16Units(std::u16string_view units)
{
    return FromUtf16Units(units.data(), units.size());
}

// Length of a wide text counted in UTF-16 code units: the unit every
// character limit and width of the system is measured in.
std::size_t Utf16Length(std::wstring_view text);
// The longest beginning of a text that takes at most `units` UTF-16 code
// units, a character outside the Basic Multilingual Plane never cut in two:
// what a fixed-width text column or argument keeps of a longer text.
std::wstring_view Utf16Prefix(std::wstring_view text, std::size_t units);
// Orders two wide texts as their UTF-16 code-unit sequences would sort.
int CompareUtf16(std::wstring_view a, std::wstring_view b);

}  // namespace Orvalin
