#pragma once
// What the program has read from its connections to one service, as the
// kernel counts it: for each TCP socket connected to the service's port (and
// address, when the service's URI gives it as numbers), the bytes received
// less those still queued for reading. It bounds what the HTTP library holds
// of a reply while it reads the head (which it takes whole into a buffer of
// its own) and the pieces of a body (a chunk is held whole before it is
// handed on), where the library offers no limit of its own.
//
// The library lets a caller see its socket only before the connection is
// made (and never tells which request it serves), so every connection to the
// service counts, a kept one from what it had read at the first look: more
// than one request's own only while another request to the same service
// reads at the same time, which the program never does.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Orvalin::HttpClient::detail {

class ConnectionReads {
public:
    // The service's host as its URI gives it, and its port.
    ConnectionReads(const std::string& host, int port);
    // The bytes read from the service's connections since the first look;
    // the first look gives 0.
    std::uint64_t Look();

private:
    bool IsServicePeer(const void* address) const;
    std::map<ino_t, std::uint64_t> ReadNow() const;

    std::uint16_t m_port;
    int m_family = 0;
    unsigned char m_address[16] = {};
    std::optional<std::map<ino_t, std::uint64_t>> m_baseline;
};

}  // namespace Orvalin::HttpClient::detail
