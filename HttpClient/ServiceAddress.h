#pragma once
// The address of a service as every request to it goes: checked as a whole
// before anything is sent, so that a request reaches the service the address
// names or none. The program speaks plain HTTP alone:
//
//   http://<host>[:<port>][/<path>]
//
// a host name, an IPv4 address or an IPv6 one in brackets; a port, when one
// is written, a number from 1 to 65535 (80 when none is); no login, query or
// fragment. Anything else is refused naming the address, among them a port
// that a narrower number would wrap (65536 + p reaching p), a port that is
// no number at all, and a scheme such as "https" that would otherwise be
// sent as plain HTTP, its authorisation and all.
//
//   const ServiceAddress address = ServiceAddress::Parse("http://127.0.0.1:8080/");
//   address.Host();   // "127.0.0.1"
//   address.Port();   // 8080
#include <string>
#include <string_view>

namespace Orvalin::HttpClient {

class ServiceAddress {
public:
    // The address the text names; std::invalid_argument, naming the text,
    // when it is none the program can send to.
    static ServiceAddress Parse(std::string_view text);

    // The text as given.
    const std::string& Text() const noexcept { return m_text; }
    // As written, an IPv6 address in its brackets.
    const std::string& Host() const noexcept { return m_host; }
    int Port() const noexcept { return m_port; }
    bool operator==(const ServiceAddress&) const = default;

private:
    ServiceAddress() = default;

    std::string m_text;
    std::string m_host;
    int m_port = 80;
};

}  // namespace Orvalin::HttpClient
