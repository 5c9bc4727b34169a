#include <gtest/gtest.h>

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/arc4.h>

#include <cstdlib>

#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

// Passwords of a given length drawn from a few character mixes.
std::wstring MakePassword(std::size_t length, int mix)
{
    static const std::wstring alphabets[] = {
        L"abcdefghijklmnopqrstuvwxyz0123456789",
        L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ABCXYZ",
        L"\u00E9\u00FC\u0152\u20AC\u4E2D\u0001\u007F\uFFFD",
    };
    const std::wstring& alphabet = alphabets[mix % 3];
    std::wstring password;
    for (std::size_t i = 0; i < length; ++i)
        password += alphabet[(i * 7 + length * 3 + static_cast<std::size_t>(mix)) % alphabet.size()];
    return password;
}

// The block length a scrambled text states.
std::size_t StatedLength(const std::wstring& scrambled)
{
    return static_cast<std::size_t>(scrambled[0] == L'z' ? scrambled[1] : scrambled[0]);
}

class PasswordScrambler : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("KEL_SCRAMBLER_KEY"); }
    void TearDown() override { unsetenv("KEL_SCRAMBLER_KEY"); }
};

TEST_F(PasswordScrambler, RepositoryFormRoundTripsEveryLength)
{
    int failures = 0;
    for (int mix = 0; mix < 3; ++mix) {
        for (std::size_t n = 1; n <= 249; ++n) {
            const std::wstring password = MakePassword(n, mix);
            std::wstring scrambled;
            try {
                scrambled = ScramblePassword(password);
            } catch (const std::runtime_error& e) {
                // The self-check refuses what would not read back: a stated length
                // of 122 ("z") taken for the escaped form, and results of 250
                // characters or more, which unscrambling passes through unchanged.
                EXPECT_STREQ(e.what(), "The encryption routine failed");
                EXPECT_TRUE(n == 121 || n >= 246) << n;
                ++failures;
                continue;
            }
            EXPECT_LT(n, 248u);
            EXPECT_LT(scrambled.size(), 250u);
            EXPECT_NE(scrambled, password);
            EXPECT_EQ(UnscramblePassword(scrambled), password) << n << " " << mix;
        }
    }
    EXPECT_GE(failures, 6);  // 248 and 249 always
    EXPECT_LE(failures, 15);
}

TEST_F(PasswordScrambler, ConfigurationFormRoundTripsEveryLength)
{
    for (int mix = 0; mix < 3; ++mix) {
        for (std::size_t n = 0; n <= 249; ++n) {
            const std::wstring password = MakePassword(n, mix);
            const std::wstring scrambled = ScrambleIniPassword(password);
            // There is no self-check here: the configuration writer checks the
            // round trip itself and rejects these two kinds of result.
            if ((n == 121 && scrambled[0] == L'z' && scrambled[1] != L'z') || scrambled.size() >= 250) {
                EXPECT_NE(UnscrambleIniPassword(scrambled), password);
                continue;
            }
            EXPECT_EQ(UnscrambleIniPassword(scrambled), password) << n << " " << mix;
        }
    }
}

TEST_F(PasswordScrambler, BlockLengths)
{
    const std::pair<std::size_t, std::size_t> rows[] = {{1, 8},   {6, 8},   {7, 16},    {14, 16},  {15, 32},
                                                        {30, 32}, {31, 32}, {100, 101}, {245, 246}};
    for (const auto& [n, block] : rows) {
        const std::wstring password = MakePassword(n, 0);
        const std::wstring repository = ScramblePassword(password);
        const std::wstring ini = ScrambleIniPassword(password);
        for (const std::wstring* scrambled : {&repository, &ini}) {
            EXPECT_EQ(StatedLength(*scrambled), block) << n;
            EXPECT_EQ(scrambled->size(), (*scrambled)[0] == L'z' ? block + 3 : block + 1) << n;
        }
    }
}

TEST_F(PasswordScrambler, EmptyAndOverlongPasswords)
{
    EXPECT_EQ(ScramblePassword(L""), L"");
    EXPECT_EQ(UnscramblePassword(L""), L"");
    const std::wstring ini = ScrambleIniPassword(L"");
    EXPECT_TRUE(ini.size() == 9 || (ini.size() == 11 && ini[0] == L'z')) << ini.size();
    EXPECT_EQ(StatedLength(ini), 8u);
    EXPECT_EQ(UnscrambleIniPassword(ini), L"");

    // An empty ciphertext after the length character.
    EXPECT_EQ(UnscramblePassword(std::wstring(1, wchar_t(8))), L"");
    EXPECT_EQ(UnscrambleIniPassword(std::wstring(1, wchar_t(0))), L"");

    for (std::size_t n : {250u, 251u, 400u}) {
        const std::wstring text = MakePassword(n, 1);
        EXPECT_EQ(ScramblePassword(text), text);
        EXPECT_EQ(UnscramblePassword(text), text);
        EXPECT_EQ(ScrambleIniPassword(text), text);
        EXPECT_EQ(UnscrambleIniPassword(text), text);
    }
}

TEST_F(PasswordScrambler, EscapedFormRestoresMarkedZeros)
{
    int escapedRepository = 0, escapedIni = 0;
    for (std::size_t n = 1; n <= 60; ++n) {
        for (int mix = 0; mix < 3; ++mix) {
            const std::wstring password = MakePassword(n, mix);
            const std::wstring repository = ScramblePassword(password);
            const std::wstring ini = ScrambleIniPassword(password);
            for (const std::wstring* scrambled : {&repository, &ini}) {
                if ((*scrambled)[0] != L'z')
                    continue;
                const wchar_t marker = (*scrambled)[2];
                EXPECT_EQ(std::wstring_view(*scrambled).substr(3).find(L'\0'), std::wstring_view::npos);
                EXPECT_NE(std::wstring_view(*scrambled).substr(3).find(marker), std::wstring_view::npos);
                // The marker is the smallest code that does not occur in the ciphertext.
                for (wchar_t smaller = 1; smaller < marker; ++smaller)
                    EXPECT_NE(std::wstring_view(*scrambled).substr(3).find(smaller), std::wstring_view::npos);
            }
            escapedRepository += repository[0] == L'z';
            escapedIni += ini[0] == L'z';
            EXPECT_EQ(UnscramblePassword(repository), password);
            EXPECT_EQ(UnscrambleIniPassword(ini), password);
        }
    }
    EXPECT_GT(escapedRepository, 0);
    EXPECT_GT(escapedIni, 0);
}

TEST_F(PasswordScrambler, ConfigurationFormIsRc4OverTheKey)
{
    const std::wstring keyText = ScramblerKeyText();
    ASSERT_EQ(keyText.size(), 32u);
    std::string keyBytes(keyText.begin(), keyText.end());
    CryptoPP::Weak::ARC4 rc4(reinterpret_cast<const CryptoPP::byte*>(keyBytes.data()), keyBytes.size());
    CryptoPP::byte stream[64] = {};
    rc4.ProcessString(stream, sizeof stream);

    for (const std::wstring password : {L"", L"secret", L"a much longer password here"}) {
        const std::wstring scrambled = ScrambleIniPassword(password);
        std::wstring cipher = scrambled[0] == L'z' ? scrambled.substr(3) : scrambled.substr(1);
        if (scrambled[0] == L'z')
            for (auto& c : cipher)
                if (c == scrambled[2])
                    c = 0;
        ASSERT_EQ(cipher.size(), StatedLength(scrambled));
        EXPECT_EQ(static_cast<unsigned>(cipher[0] ^ stream[0]), password.size() + 1);
        for (std::size_t k = 0; k < password.size(); ++k)
            EXPECT_EQ(static_cast<wchar_t>(cipher[k + 1] ^ stream[k + 1]), password[k]);
        for (std::size_t k = password.size() + 1; k < cipher.size(); ++k)
            EXPECT_EQ(static_cast<std::size_t>(cipher[k] ^ stream[k]), k);
    }
}

TEST_F(PasswordScrambler, StoredFormsStayStable)
{
    // Stored values depend on the built-in key: these must never change.
    const std::wstring stored = L"\x0008\x0044\x0055\x0051\x0023\x004A\x0005\x0024\x0041";
    const std::wstring storedIni = L"\x0008\x0087\x0026\x00E1\x005B\x000B\x0051\x0056\x0009";
    EXPECT_EQ(ScramblePassword(L"secret"), stored);
    EXPECT_EQ(ScrambleIniPassword(L"secret"), storedIni);
    EXPECT_EQ(UnscramblePassword(stored), L"secret");
    EXPECT_EQ(UnscrambleIniPassword(storedIni), L"secret");
    EXPECT_EQ(ScrambleIniPasswordEntry(L"secret"), L"\x0063\x0003\x0068\x0069\x0072\x0003\x0065\x0074");
    setenv("KEL_SCRAMBLER_KEY", "0123456789abcdef0123456789ABCDEF", 1);
    EXPECT_EQ(ScramblerKeyText(), L"0123456789abcdef0123456789ABCDEF");
    const std::wstring other = ScramblePassword(L"secret");
    EXPECT_NE(other, stored);
    EXPECT_EQ(UnscramblePassword(other), L"secret");
    EXPECT_NE(UnscramblePassword(stored), L"secret");
    EXPECT_NE(ScrambleIniPassword(L"secret"), storedIni);

    for (const char* bad : {"short", "0123456789abcdef0123456789ABCDEF!", "0123456789abcdef0123456789ABCDE\xC3"}) {
        setenv("KEL_SCRAMBLER_KEY", bad, 1);
        EXPECT_THROW(ScramblePassword(L"secret"), std::runtime_error) << bad;
        EXPECT_THROW(UnscrambleIniPassword(storedIni), std::runtime_error) << bad;
    }
}

TEST_F(PasswordScrambler, DamagedInputGivesEmptyText)
{
    // Stated counts beyond the text, or first characters that cannot start a block.
    EXPECT_EQ(UnscrambleIniPassword(std::wstring(1, wchar_t(40)) + L"abc"), L"");
    EXPECT_EQ(UnscrambleIniPassword(L"z"), L"");
    EXPECT_EQ(UnscramblePassword(L"z\x08"), L"");
    for (int first = 0; first < 300; first += 7) {
        std::wstring text(1, wchar_t(8));
        text += std::wstring(8, wchar_t(first));
        (void)UnscramblePassword(text);  // must not read outside the text
        (void)UnscrambleIniPassword(text);
    }
}

TEST_F(PasswordScrambler, PasswordEntryForm)
{
    for (std::size_t n = 1; n <= 48; ++n) {
        const std::wstring password = MakePassword(n, static_cast<int>(n % 2));
        const std::wstring entry = ScrambleIniPasswordEntry(password);
        EXPECT_EQ(entry.size() % 4, 0u);
        EXPECT_EQ(entry.size(), (n + 3) / 4 * 4);
        EXPECT_EQ(UnscrambleIniPasswordEntry(entry), password) << n;
        if (n >= 8) {
            EXPECT_NE(entry.substr(0, n), password);
        }
    }
    EXPECT_EQ(UnscrambleIniPasswordEntry(L""), L"");
    EXPECT_EQ(ScrambleIniPasswordEntry(L""), L"");
    EXPECT_EQ(UnscrambleIniPasswordEntry(L"abcde"), L"");
    EXPECT_EQ(UnscrambleIniPasswordEntry(std::wstring(52, L'a')), L"");
    EXPECT_THROW(ScrambleIniPasswordEntry(std::wstring(49, L'a')), std::length_error);
    EXPECT_THROW(ScrambleIniPasswordEntry(std::wstring(1, wchar_t(3))), std::invalid_argument);
    // Characters of code 3 are fillers and are dropped.
    EXPECT_EQ(UnscrambleIniPasswordEntry(std::wstring(4, wchar_t(3))), L"");
}

}  // namespace
}  // namespace Orvalin
