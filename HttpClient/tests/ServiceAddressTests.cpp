// The address of a service, checked as a whole: what is taken and what each
// refusal says. A route to a service, and so every request, is made from a
// checked address only.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "HttpClient/Exchange.h"
#include "HttpClient/RequestCore.h"
#include "HttpClient/ServiceAddress.h"
#include "HttpClient/tests/HttpClientTestSupport.h"

namespace Orvalin::HttpClient {
namespace {

using Testing::FailureOf;

// No address but a parsed one: no channel, route or client is made from a
// host and a port that were not checked together.
static_assert(!std::is_default_constructible_v<ServiceAddress>);
// The trait counts explicit constructors too, so text can become an address through Parse alone,
// where a refusal is raised.
static_assert(!std::is_constructible_v<ServiceAddress, std::string>);
static_assert(!std::is_constructible_v<detail::Channel, std::string, int, bool>);
static_assert(!std::is_constructible_v<detail::ServiceRoute, web::uri, bool>);
// Together with the next line this fixes the factory's parameter: a checked address is taken, a
// bare URI is not. Invocability counts implicit conversions, so a converting constructor from
// web::uri on ServiceAddress would break the build here.
static_assert(std::is_invocable_r_v<std::unique_ptr<detail::HttpClient>, ClientFactory, const ServiceAddress&>);
static_assert(!std::is_invocable_v<ClientFactory, const web::uri&>);

TEST(ServiceAddress, APlainHttpAddressIsTakenAndAnyOtherRefusedNamingIt)
{
    // A port left out is 80, and "080" is read as decimal 80. The scheme matches in either case,
    // while the host keeps its case and an IPv6 host its brackets. 65535 is the highest port
    // taken.
    const struct {
        const char* text;
        const char* host;
        int port;
    } taken[] = {
        {"http://127.0.0.1:8080/", "127.0.0.1", 8080},
        {"HTTP://Engine.Example:080", "Engine.Example", 80},
        {"http://[::1]:5/base/", "[::1]", 5},
        {"http://host_1", "host_1", 80},
        {"http://h:1/a%20b/c", "h", 1},
        {"http://h:65535", "h", 65535},
    };
    for (const auto& t : taken) {
        const ServiceAddress address = ServiceAddress::Parse(t.text);
        EXPECT_EQ(address.Text(), t.text);
        EXPECT_EQ(address.Host(), t.host) << t.text;
        EXPECT_EQ(address.Port(), t.port) << t.text;
    }
    const std::string port = "\", which is not a number from 1 to 65535";
    // The port is all that follows the host, hence "80:81", and "x" after a bracket. The twenty
    // nines exceed 64 bits and must be refused, not wrapped into range.
    const struct {
        const char* text;
        std::string why;
    } refused[] = {
        {"http://h:65536/", "has the port \"65536" + port},
        {"http://h:99999999999999999999/", "has the port \"99999999999999999999" + port},
        {"http://h:-1/", "has the port \"-1" + port},
        {"http://h:+80/", "has the port \"+80" + port},
        {"http://h:0", "has the port \"0" + port},
        {"http://h:/", "has the port \"" + port},
        {"http://h:80:81/", "has the port \"80:81" + port},
        {"http://[::1]x/", "has the port \"x" + port},
        {"https://h/",
         "is of the scheme \"https\", which the program does not speak: it speaks plain HTTP (http://) "
         "alone"},
        {"ftp://h/",
         "is of the scheme \"ftp\", which the program does not speak: it speaks plain HTTP (http://) alone"},
        {"h:80", "is no URL of the form http://<host>:<port>/"},
        {"://h/", "is no URL of the form http://<host>:<port>/"},
        {"http:///x", "names no host"},
        {"http://:80/", "names no host"},
        {"http://a%2eb/", "has a host that is neither a name nor an address"},
        {"http://[nope]/", "has a host in brackets that is no IPv6 address"},
        {"http://u:p@h/", "holds a login, which the program does not send"},
        {"http://h/?q", "holds a query or a fragment, which the address of a service has not"},
        {"http://h#f", "holds a query or a fragment, which the address of a service has not"},
        {"http://h/a\"b", "has a path that is no path of a URL"},
        {"http://h /", "holds a blank, a control character or a character beyond ASCII"},
        {"http://h\r\nX: y/", "holds a blank, a control character or a character beyond ASCII"},
        {"http://h\xC3\xA9/", "holds a blank, a control character or a character beyond ASCII"},
    };
    // The whole message is compared, with the address quoted exactly as given, even its line
    // break. An address wrongly taken fails here too, as FailureOf then returns "no failure".
    for (const auto& r : refused)
        EXPECT_EQ(FailureOf([&] { ServiceAddress::Parse(r.text); }),
                  "The service address \"" + std::string(r.text) + "\" " + r.why);
}

}  // namespace
}  // namespace Orvalin::HttpClient
