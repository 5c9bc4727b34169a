// The logins and connect texts of a connection: dc_authentication with its
// security modes, the logins stored scrambled read back plain, and
// dc_connect_string with the connect texts of the load packages, the
// analysis server and JDBC. Both texts are read item by item, as the
// connection commands write them (CommonLib/AttributeItems.h): a value never
// counts as an item of its own.
#include <array>
#include <cwctype>
#include <stdexcept>
#include <string>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/PasswordScrambler.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

CString TrimmedConnectText(const CString& text)
{
    std::size_t first = 0;
    while (first < text.size() && std::iswspace(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

void CVqlMetaCom::DecodeAuthentication(int /*databaseType*/, structVqlCredentials& credentials)
{
    structVqlCredentials& c = credentials;
    // The logins in the order of their security modes (SecModeKeys).
    const std::array<CString*, ConnectionLoginCount> stored = {&c.extractUserId, &c.extractPwd,   &c.adminUserId,
                                                               &c.adminPwd,      &c.tdWalletUser, &c.tdWalletString,
                                                               &c.jdbcUser,      &c.jdbcPwd};
    const std::array<CString*, ConnectionLoginCount> plain = {
        &c.extractUserIdPlain, &c.extractPwdPlain,     &c.adminUserIdPlain, &c.adminPwdPlain,
        &c.tdWalletUserPlain,  &c.tdWalletStringPlain, &c.jdbcUserPlain,    &c.jdbcPwdPlain};
    const std::array<std::int32_t*, ConnectionLoginCount> modes = {
        &c.extUserSecMode,      &c.extPwdSecMode,         &c.adminUserSecMode, &c.adminPwdSecMode,
        &c.tdWalletUserSecMode, &c.tdWalletStringSecMode, &c.jdbcUserSecMode,  &c.jdbcPwdSecMode};

    c.defOdbcUser = 0;
    for (std::size_t i = 0; i < ConnectionLoginCount; ++i) {
        *modes[i] = 0;
        if (i >= FirstItemCredential)
            stored[i]->clear();
        *plain[i] = i < FirstItemCredential ? *stored[i] : CString();
    }
    c.tdWalletRef.clear();
    if (c.authentication.empty())
        return;

    const AttributeItems items = AuthenticationItems(c.authentication);
    c.defOdbcUser = items.Number(DefOdbcUserKey, 0);
    for (std::size_t i = FirstItemCredential; i < ConnectionLoginCount; ++i) {
        *stored[i] = items.CountedText(CredentialKeys[i], CString());
        *plain[i] = *stored[i];
    }
    for (std::size_t i = 0; i < ConnectionLoginCount; ++i)
        *modes[i] = items.Number(SecModeKeys[i], 0);
    for (std::size_t i = 0; i < ConnectionLoginCount; ++i) {
        if (*modes[i] == 1)
            *plain[i] = UnscramblePassword(*stored[i]);
    }
    if (!c.tdWalletStringPlain.empty())
        c.tdWalletRef = L"$tdwallet(" + c.tdWalletStringPlain + L")";
}

void DecodeConnectString(structVqlConnectString& connectString)
{
    structVqlConnectString& s = connectString;
    s.ssisConnections.clear();
    s.ssasConnectString.clear();
    const AttributeItems items = ConnectStringItems(s.connectString);
    bool found = false;
    // A keyed item counts as found whatever its length; only a length of 1
    // or more gives a value.
    const auto keyed = [&items, &found](std::wstring_view key, auto store) {
        if (!items.HasKey(key))
            return;
        found = true;
        if (const auto value = items.CountedText(key))
            store(TrimmedConnectText(*value));
    };
    keyed(SsasConKey, [&s](CString value) { s.ssasConnectString = std::move(value); });
    keyed(SsisConKey, [&s](CString value) { s.ssisConnections["OLEDB"] = std::move(value); });

    // The numbered entries "SSISCON1", "SSISCON2", ... up to the first one
    // missing or empty, each "<key>:<connect text>".
    for (int n = 1;; ++n) {
        const CString value = items.CountedText(CString(SsisConKey) + std::to_wstring(n), CString());
        if (value.empty())
            break;
        if (n == 1)
            found = true;
        const std::size_t colon = value.find(L':');
        if (colon == CString::npos)
            continue;
        std::string key;
        try {
            key = CStringToAnsiString(value.substr(0, colon));
        } catch (const std::range_error&) {
            // A key that is no text names nothing.
            continue;
        }
        if (!key.empty())
            s.ssisConnections[key] = value.substr(colon + 1);
    }

    keyed(JdbcConKey, [&s](CString value) { s.jdbcConnectString = std::move(value); });
    keyed(JdbcDrvKey, [&s](CString value) { s.jdbcDriver = std::move(value); });
    // A text without any of the items is the main load package's connect
    // text as a whole.
    if (!items.HasKey(JdbcDrvKey) && !found)
        s.ssisConnections["OLEDB"] = TrimmedConnectText(s.connectString);
}

}  // namespace Orvalin
