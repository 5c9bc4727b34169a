/*
 * Takes a service's URL apart from left to right and either fills a ServiceAddress or throws
 * std::invalid_argument quoting the text and the reason. Parse first bars unfit bytes from the
 * whole text, then cuts it into scheme, authority and path, and the authority into host and port.
 * Later steps rely on the earlier ones, so their order matters.
 */
#include "HttpClient/ServiceAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Orvalin::HttpClient {

namespace {

constexpr int HighestPort = 65535;

[[noreturn]] void Refuse(std::string_view text, const std::string& why)
{
    throw std::invalid_argument("The service address \"" + std::string(text) + "\" " + why);
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

// What a path may hold besides letters and digits (RFC 3986, 3.3).
bool IsPathCharacter(char c)
{
    static constexpr std::string_view others = "-._~!$&'()*+,;=:@/%";
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || others.find(c) != std::string_view::npos;
}

// inet_pton needs a terminated string, hence the copy. Parse has already refused null bytes, so
// the copy is not read short.
bool IsIpv6Address(std::string_view text)
{
    in6_addr bytes{};
    return ::inet_pton(AF_INET6, std::string(text).c_str(), &bytes) == 1;
}

}  // namespace

ServiceAddress ServiceAddress::Parse(std::string_view text)
{
    // Compared as unsigned, because a plain char may be negative beyond ASCII and would then pass
    // for a control character.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte >= 0x7f;
        }))
        Refuse(text, "holds a blank, a control character or a character beyond ASCII");
    const std::size_t schemeEnd = text.find("://");
    const std::string_view scheme = text.substr(0, schemeEnd);
    if (schemeEnd == std::string_view::npos || scheme.empty() ||
        std::isalpha(static_cast<unsigned char>(scheme.front())) == 0)
        Refuse(text, "is no URL of the form http://<host>:<port>/");
    // The length is tested first because std::equal reads as many characters of "http" as the
    // scheme has. Case is ignored, so "HTTP" passes.
    if (scheme.size() != 4 || !std::equal(scheme.begin(), scheme.end(), "http", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
        Refuse(text, "is of the scheme \"" + std::string(scheme) +
                         "\", which the program does not speak: it speaks plain HTTP (http://) alone");

    const std::string_view rest = text.substr(schemeEnd + 3);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view path = rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos)
        Refuse(text, "holds a login, which the program does not send");

    ServiceAddress address;
    address.m_text = std::string(text);
    std::size_t hostEnd = 0;
    // An IPv6 address has colons of its own, so its end is the bracket. In "[::1]:8080" the
    // bracket is at 4, "::1" is checked, and the host keeps its brackets as "[::1]".
    if (!authority.empty() && authority.front() == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos || !IsIpv6Address(authority.substr(1, hostEnd - 1)))
            Refuse(text, "has a host in brackets that is no IPv6 address");
        ++hostEnd;
    } else {
        // An empty authority comes here too and is refused as naming no host.
        hostEnd = std::min(authority.find(':'), authority.size());
        if (hostEnd == 0)
            Refuse(text, "names no host");
        if (!std::all_of(authority.begin(), authority.begin() + static_cast<std::ptrdiff_t>(hostEnd), IsNameCharacter))
            Refuse(text, "has a host that is neither a name nor an address");
    }
    address.m_host = std::string(authority.substr(0, hostEnd));
    const std::string_view afterHost = authority.substr(hostEnd);
    if (!afterHost.empty()) {
        // Text after a bracket without a colon, as in "[::1]8080", is kept for the message but
        // cannot count as a number.
        const std::string_view port = afterHost.front() == ':' ? afterHost.substr(1) : afterHost;
        long value = 0;
        bool number = afterHost.front() == ':' && !port.empty();
        for (const char c : port) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
                number = false;
                break;
            }
            // Past the highest port a longer number only grows.
            value = std::min<long>(value * 10 + (c - '0'), HighestPort + 1);
        }
        // The cap holds value at 65536 at most, so a port of any length is refused here without
        // overflowing.
        if (!number || value < 1 || value > HighestPort)
            Refuse(text, "has the port \"" + std::string(port) + "\", which is not a number from 1 to 65535");
        address.m_port = static_cast<int>(value);
    }
    // Tested ahead of the path's characters, which exclude both marks as well, so that the message
    // names the real reason.
    if (path.find_first_of("?#") != std::string_view::npos)
        Refuse(text, "holds a query or a fragment, which the address of a service has not");
    if (!std::all_of(path.begin(), path.end(), IsPathCharacter))
        Refuse(text, "has a path that is no path of a URL");
    return address;
}

}  // namespace Orvalin::HttpClient
