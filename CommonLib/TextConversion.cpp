#include "CommonLib/TextConversion.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace Orvalin {
namespace {

// The conversions carry whole statements and files, nearly all of whose
// characters are ASCII (or at least in the Basic Multilingual Plane): they
// take runs of RunLength characters that need no care at once, in loops of a
// fixed length that the compiler widens, and go character by character only
// through a run that holds one that does.
constexpr std::size_t RunLength = 64;

// The bits set in any of the run's characters, taken unsigned (a negative
// wchar_t is no character and sets high bits): below a power of two exactly
// when every character of the run is.
template <typename Char>
std::uint32_t RunBits(const Char* run)
{
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < RunLength; ++k)
        bits |= static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(run[k]));
    return bits;
}

bool IsScalar(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::size_t Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The number of UTF-8 bytes of the text. A unit that is no Unicode scalar
// value takes the three of U+FFFD (`lossy`) or fails the conversion.
std::size_t Utf8Size(std::wstring_view text, bool lossy)
{
    std::size_t length = 0;
    for (std::size_t i = 0, slowUntil = 0; i < text.size(); ++i) {
        if (i >= slowUntil && text.size() - i >= RunLength) {
            if (RunBits(text.data() + i) < 0x80) {
                length += RunLength;
                i += RunLength - 1;
                continue;
            }
            slowUntil = i + RunLength;
        }
        const auto c = static_cast<char32_t>(text[i]);
        if (c < 0x80) {
            ++length;
        } else if (IsScalar(c)) {
            length += Utf8Length(c);
        } else if (lossy) {
            length += 3;
        } else {
            throw std::range_error("bad conversion");
        }
    }
    return length;
}

// Writes the UTF-8 of the text at `at`, which has room for it (Utf8Size), a
// unit that is no Unicode scalar value as U+FFFD.
void EncodeUtf8(std::wstring_view text, char* at)
{
    for (std::size_t i = 0, slowUntil = 0; i < text.size(); ++i) {
        if (i >= slowUntil && text.size() - i >= RunLength) {
            if (RunBits(text.data() + i) < 0x80) {
                // Made apart and copied: written straight through `at`, which
                // may point anywhere, the loop would not be widened.
                char bytes[RunLength];
                for (std::size_t k = 0; k < RunLength; ++k)
                    bytes[k] = static_cast<char>(text[i + k]);
                std::memcpy(at, bytes, RunLength);
                at += RunLength;
                i += RunLength - 1;
                continue;
            }
            slowUntil = i + RunLength;
        }
        auto c = static_cast<char32_t>(text[i]);
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
            continue;
        }
        if (!IsScalar(c))
            c = U'\uFFFD';
        if (c < 0x800) {
            *at++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *at++ = static_cast<char>(0xE0 | (c >> 12));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *at++ = static_cast<char>(0xF0 | (c >> 18));
            *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-8 of the text, measured first and then written in place: the
// conversions carry whole statements and files, a unit at a time appended
// to a growing string costing several times the work.
std::string ToUtf8(std::wstring_view text, bool lossy)
{
    std::string out(Utf8Size(text, lossy), '\0');
    EncodeUtf8(text, out.data());
    return out;
}

}  // namespace

std::string Utf16ToUtf8(std::wstring_view text)
{
    return ToUtf8(text, false);
}

std::string Utf16ToUtf8Lossy(std::wstring_view text)
{
    return ToUtf8(text, true);
}

void AppendUtf8Lossy(std::string& out, std::wstring_view text)
{
    // Most texts are ASCII, a byte a unit: copied at once, and written again
    // only when a unit was not.
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* at = out.data() + start;
    std::uint32_t units = 0;
    for (const wchar_t c : text) {
        units |= static_cast<std::uint32_t>(c);
        *at++ = static_cast<char>(c);
    }
    if (units < 0x80)
        return;
    out.resize(start + Utf8Size(text, true));
    EncodeUtf8(text, out.data() + start);
}

std::string QuotedForMessage(std::wstring_view text)
{
    return "\"" + Utf16ToUtf8Lossy(text) + "\"";
}

namespace {

// Decodes UTF-8 to `out` (when given), which has room for a character per
// byte, and moves it past what it wrote; the byte offset of the first
// sequence that is not valid UTF-8, or npos when there is none.
std::size_t DecodeUtf8(std::string_view text, wchar_t** out)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin;
    const auto* end = p + text.size();
    const auto* slowUntil = p;
    while (p < end) {
        if (p >= slowUntil && end - p >= static_cast<std::ptrdiff_t>(RunLength)) {
            if (RunBits(p) < 0x80) {
                if (out != nullptr) {
                    // Read apart first: bytes may lie anywhere, which keeps the
                    // loop from being widened otherwise.
                    unsigned char bytes[RunLength];
                    std::memcpy(bytes, p, RunLength);
                    for (std::size_t k = 0; k < RunLength; ++k)
                        (*out)[k] = static_cast<wchar_t>(bytes[k]);
                    *out += RunLength;
                }
                p += RunLength;
                continue;
            }
            slowUntil = p + RunLength;
        }
        const auto* start = p;
        const unsigned char b = *p++;
        char32_t c;
        int more;
        if (b < 0x80) {
            c = b;
            more = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            more = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            more = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            more = 3;
        } else
            return static_cast<std::size_t>(start - begin);
        if (end - p < more)
            return static_cast<std::size_t>(start - begin);
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return static_cast<std::size_t>(start - begin);
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += more;
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[more] || !IsScalar(c))
            return static_cast<std::size_t>(start - begin);
        if (out != nullptr)
            *(*out)++ = static_cast<wchar_t>(c);
    }
    return std::string_view::npos;
}

}  // namespace

std::wstring Utf8ToUtf16(std::string_view text)
{
    std::wstring out(text.size(), L'\0');
    wchar_t* written = out.data();
    if (DecodeUtf8(text, &written) != std::string_view::npos)
        throw std::range_error("bad conversion");
    out.resize(static_cast<std::size_t>(written - out.data()));
    return out;
}

std::size_t FirstInvalidUtf8(std::string_view text)
{
    return DecodeUtf8(text, nullptr);
}

std::wstring WideFromExceptionText(const char* text)
{
    try {
        return Utf8ToUtf16(text);
    } catch (const std::exception&) {
        std::wstring wide;
        for (const char* c = text; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            wide.push_back(byte < 0x80 ? static_cast<wchar_t>(byte) : L'\uFFFD');
        }
        return wide;
    }
}

// The conversions below write through a pointer into a string made at its
// full length: every statement and text the program handles passes them.
std::u16string ToUtf16Units(std::wstring_view text)
{
    std::u16string out(Utf16Length(text), u'\0');
    char16_t* unit = out.data();
    const wchar_t* const end = text.data() + text.size();
    const wchar_t* slowUntil = text.data();
    for (const wchar_t* at = text.data(); at != end; ++at) {
        if (at >= slowUntil && end - at >= static_cast<std::ptrdiff_t>(RunLength)) {
            if (RunBits(at) < 0x10000) {
                for (std::size_t k = 0; k < RunLength; ++k)
                    unit[k] = static_cast<char16_t>(at[k]);
                unit += RunLength;
                at += RunLength - 1;
                continue;
            }
            slowUntil = at + RunLength;
        }
        const auto c = static_cast<char32_t>(*at);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const char32_t v = c - 0x10000;
            *unit++ = static_cast<char16_t>(0xD800 + (v >> 10));
            *unit++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else if (c < 0x10000) {
            *unit++ = static_cast<char16_t>(c);
        } else {
            throw std::range_error("bad conversion");
        }
    }
    return out;
}

std::wstring FromUtf16Units(const char16_t* units, std::size_t count)
{
    std::wstring out(count, L'\0');
    wchar_t* character = out.data();
    std::size_t i = 0;
    // Runs without a surrogate at once; the run after one that holds a
    // surrogate is looked at again only once that run is done.
    for (std::size_t slowUntil = 0; i < count; ++i) {
        if (i >= slowUntil && count - i >= RunLength) {
            unsigned surrogates = 0;
            for (std::size_t k = 0; k < RunLength; ++k)
                surrogates |= static_cast<unsigned>((units[i + k] & 0xF800) == 0xD800);
            if (surrogates == 0) {
                for (std::size_t k = 0; k < RunLength; ++k)
                    character[k] = static_cast<wchar_t>(units[i + k]);
                character += RunLength;
                i += RunLength - 1;
                continue;
            }
            slowUntil = i + RunLength;
        }
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            *character++ =
                static_cast<wchar_t>(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            // A lone surrogate is kept as it stands, as the original platform's
            // wide strings would keep it.
            *character++ = static_cast<wchar_t>(u);
        }
    }
    out.resize(static_cast<std::size_t>(character - out.data()));
    return out;
}

std::size_t Utf16Length(std::wstring_view text)
{
    std::size_t n = 0;
    std::size_t at = 0;
    for (; at + RunLength <= text.size(); at += RunLength) {
        unsigned pairs = 0;
        for (std::size_t k = 0; k < RunLength; ++k)
            pairs += static_cast<unsigned>(static_cast<char32_t>(text[at + k]) >= 0x10000);
        n += RunLength + pairs;
    }
    for (wchar_t wc : text.substr(at))
        n += static_cast<char32_t>(wc) >= 0x10000 ? 2 : 1;
    return n;
}

std::wstring_view Utf16Prefix(std::wstring_view text, std::size_t units)
{
    std::size_t used = 0;
    std::size_t count = 0;
    for (wchar_t wc : text) {
        const std::size_t width = static_cast<char32_t>(wc) >= 0x10000 ? 2 : 1;
        if (used + width > units)
            break;
        used += width;
        ++count;
    }
    return text.substr(0, count);
}

int CompareUtf16(std::wstring_view a, std::wstring_view b)
{
    const std::u16string ua = ToUtf16Units(a), ub = ToUtf16Units(b);
    return ua.compare(ub) < 0 ? -1 : (ua == ub ? 0 : 1);
}

}  // namespace Orvalin
