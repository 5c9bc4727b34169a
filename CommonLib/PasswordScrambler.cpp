#include "CommonLib/PasswordScrambler.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kMaxScrambledLength = 250;  // from here on, texts pass through unchanged
// Every stored scrambled password depends on this default; never change it.
constexpr std::string_view kDefaultKeyText = "Kel7#qW2!vZr9@Lm4$Tx8%Nb3&Hd6*Pc";
static_assert(kDefaultKeyText.size() == kKeyLength);

constexpr char16_t kEscapeMark = u'z';

using Key = std::array<uint16_t, kKeyLength>;

Key CurrentKey()
{
    std::string_view text = kDefaultKeyText;
    if (const char* configured = std::getenv("KEL_SCRAMBLER_KEY"))
        text = configured;
    Key key{};
    bool valid = text.size() == kKeyLength;
    for (std::size_t i = 0; valid && i < kKeyLength; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        valid = c < 0x80;
        key[i] = c;
    }
    if (!valid)
        throw std::runtime_error("KEL_SCRAMBLER_KEY must hold 32 characters below U+0080");
    return key;
}

// An RC4-like keystream over 256 state entries working modulo Modulus; with
// Modulus 256 it is standard RC4 over the key bytes.
template <int Modulus>
class ModularKeyStream {
public:
    explicit ModularKeyStream(const Key& key)
    {
        for (int x = 0; x < 256; ++x)
            m_s[x] = static_cast<uint16_t>(x % Modulus);
        int j = 0;
        for (int x = 0; x < 256; ++x) {
            j = (j + key[x % kKeyLength] + m_s[x]) % Modulus;
            std::swap(m_s[x], m_s[j]);
        }
    }
    uint16_t Next()
    {
        m_i = (m_i + 1) % Modulus;
        m_j = (m_j + m_s[m_i]) % Modulus;
        std::swap(m_s[m_i], m_s[m_j]);
        return m_s[(m_s[m_i] + m_s[m_j]) % Modulus];
    }

private:
    std::array<uint16_t, 256> m_s{};
    int m_i = 0;
    int m_j = 0;
};

// Keystream of the repository form: the generator working modulo 126.
using Modulo126Stream = ModularKeyStream<126>;
// Keystream of the configuration-file form: standard RC4 over the key bytes.
using Rc4Stream = ModularKeyStream<256>;

template <class Stream>
void XorWith(std::u16string& text, Stream stream, std::size_t count)
{
    for (std::size_t k = 0; k < count && k < text.size(); ++k)
        text[k] = static_cast<char16_t>(text[k] ^ stream.Next());
}

// Length character, password, then filler whose character at position i has code i.
std::u16string PlainBlock(const std::u16string& password)
{
    const std::size_t n = password.size();
    const std::size_t length = n <= 6 ? 8 : n <= 14 ? 16 : n <= 30 ? 32 : n + 1;
    std::u16string block;
    block.reserve(length);
    block += static_cast<char16_t>(n + 1);
    block += password;
    for (std::size_t i = n + 1; i < length; ++i)
        block += static_cast<char16_t>(i);
    return block;
}

// The plain form when the ciphertext holds no code 0, else the escaped form
// with the smallest free marker in 1..maxMarker (fallback when none is free;
// 0 means there is none).
std::u16string Frame(const std::u16string& cipher, uint16_t maxMarker, char16_t fallback)
{
    std::u16string out;
    out.reserve(cipher.size() + 3);
    if (cipher.find(char16_t(0)) == std::u16string::npos) {
        out += static_cast<char16_t>(cipher.size());
        out += cipher;
        return out;
    }
    char16_t marker = fallback;
    for (uint16_t m = 1; m <= maxMarker; ++m) {
        if (cipher.find(static_cast<char16_t>(m)) == std::u16string::npos) {
            marker = static_cast<char16_t>(m);
            break;
        }
    }
    if (marker == 0)
        return {};
    out += kEscapeMark;
    out += static_cast<char16_t>(cipher.size());
    out += marker;
    for (char16_t c : cipher)
        out += c == 0 ? marker : c;
    return out;
}

// The password inside a decrypted block, or empty for a block that no
// scramble call can have produced.
std::u16string Unblock(const std::u16string& block)
{
    if (block.empty() || block[0] == 0)
        return {};
    const std::size_t n = static_cast<std::size_t>(block[0]) - 1;
    if (n > block.size() - 1)
        return {};
    return block.substr(1, n);
}

void Unescape(std::u16string& cipher, char16_t marker, std::size_t count)
{
    for (std::size_t k = 0; k < count && k < cipher.size(); ++k)
        if (cipher[k] == marker)
            cipher[k] = 0;
}

}  // namespace

std::wstring ScramblerKeyText()
{
    const Key key = CurrentKey();
    return std::wstring(key.begin(), key.end());
}

std::wstring UnscramblePassword(std::wstring_view scrambled)
{
    const std::u16string x = ToUtf16Units(scrambled);
    if (x.size() >= kMaxScrambledLength)
        return std::wstring(scrambled);
    std::u16string cipher;
    if (!x.empty() && x[0] == kEscapeMark) {
        if (x.size() < 3)
            return {};
        cipher = x.substr(3);
        Unescape(cipher, x[2], cipher.size());
    } else if (!x.empty()) {
        cipher = x.substr(1);
    }
    if (cipher.empty())
        return {};
    XorWith(cipher, Modulo126Stream(CurrentKey()), cipher.size());
    return FromUtf16Units(Unblock(cipher));
}

std::wstring ScramblePassword(std::wstring_view password)
{
    const std::u16string p = ToUtf16Units(password);
    if (p.empty() || p.size() >= kMaxScrambledLength)
        return std::wstring(password);
    std::u16string cipher = PlainBlock(p);
    XorWith(cipher, Modulo126Stream(CurrentKey()), cipher.size());
    const std::u16string framed = Frame(cipher, 125, 0);
    const std::wstring result = FromUtf16Units(framed);
    if (framed.empty() || UnscramblePassword(result) != password)
        throw std::runtime_error("The encryption routine failed");
    return result;
}

std::wstring ScrambleIniPassword(std::wstring_view password)
{
    const std::u16string p = ToUtf16Units(password);
    if (p.size() >= kMaxScrambledLength)
        return std::wstring(password);
    std::u16string cipher = PlainBlock(p);
    XorWith(cipher, Rc4Stream(CurrentKey()), cipher.size());
    return FromUtf16Units(Frame(cipher, 127, u'\uFF80'));
}

std::wstring UnscrambleIniPassword(std::wstring_view scrambled)
{
    const std::u16string x = ToUtf16Units(scrambled);
    if (x.size() >= kMaxScrambledLength)
        return std::wstring(scrambled);
    if (x.empty())
        return {};
    std::u16string cipher;
    std::size_t count;
    if (x[0] == kEscapeMark) {
        if (x.size() < 3)
            return {};
        count = x[1];
        cipher = x.substr(3);
        Unescape(cipher, x[2], count);
    } else {
        count = x[0];
        cipher = x.substr(1);
    }
    if (count == 0 || count > cipher.size())
        return {};
    cipher.resize(count);
    XorWith(cipher, Rc4Stream(CurrentKey()), count);
    return FromUtf16Units(Unblock(cipher));
}

// ---------------------------------------------------- "Password" entry form

namespace {

constexpr std::size_t kMaxEntryLength = 48;
constexpr char16_t kEntryFiller = 3;
// The entry fills the rows in this order.
constexpr int kRowOrder[4] = {2, 0, 3, 1};

struct Reflection {
    char16_t low;
    char16_t high;
    int sum;  // low + high: the range maps onto itself
};
constexpr Reflection kReflections[9] = {
    {u'a', u'z', u'a' + u'z'}, {u'0', u'9', u'0' + u'9'}, {u'A', u'Z', u'A' + u'Z'},
    {u'!', u'/', u'!' + u'/'}, {u'a', u'm', u'a' + u'm'}, {u'N', u'Z', u'N' + u'Z'},
    {u':', u'@', u':' + u'@'}, {u'n', u'z', u'n' + u'z'}, {u' ', u'~', u' ' + u'~'},
};

char16_t Reflect(char16_t c, std::size_t position)
{
    const Reflection& r = kReflections[position < 16 ? position % 8 : 8];
    if (c >= r.low && c <= r.high)
        return static_cast<char16_t>(r.sum - c);
    return c;
}

}  // namespace

std::wstring UnscrambleIniPasswordEntry(std::wstring_view entry)
{
    const std::u16string e = ToUtf16Units(entry);
    const std::size_t n = e.size();
    if (n == 0 || n % 4 != 0 || n > kMaxEntryLength)
        return {};
    const std::size_t columns = n / 4;
    std::array<std::u16string, 4> rows;
    for (int r = 0; r < 4; ++r)
        rows[kRowOrder[r]] = e.substr(r * columns, columns);
    std::u16string out;
    for (std::size_t p = 0; p < n; ++p) {
        const char16_t c = Reflect(rows[p % 4][p / 4], p);
        if (c != kEntryFiller)
            out += c;
    }
    return FromUtf16Units(out);
}

std::wstring ScrambleIniPasswordEntry(std::wstring_view password)
{
    std::u16string p = ToUtf16Units(password);
    if (p.size() > kMaxEntryLength)
        throw std::length_error("A password entry holds at most 48 characters");
    if (p.find(kEntryFiller) != std::u16string::npos)
        throw std::invalid_argument("A password entry cannot hold the character of code 3");
    if (p.empty())
        return {};
    const std::size_t n = (p.size() + 3) / 4 * 4;
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = Reflect(p[k], k);
    p.resize(n, kEntryFiller);
    std::array<std::u16string, 4> rows;
    for (std::size_t k = 0; k < n; ++k)
        rows[k % 4] += p[k];
    std::u16string e;
    for (int r = 0; r < 4; ++r)
        e += rows[kRowOrder[r]];
    return FromUtf16Units(e);
}

}  // namespace Orvalin
