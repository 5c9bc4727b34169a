// The kernel's own account of a TCP connection (linux/tcp.h: the C library's
// tcp_info lacks the bytes received) lives in this file alone, away from the
// HTTP library's headers, which bring the C library's.
#include "HttpClient/ConnectionReads.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvalin::HttpClient::detail {

ConnectionReads::ConnectionReads(const std::string& host, int port) : m_port(static_cast<std::uint16_t>(port))
{
    std::string numbers = host;
    if (numbers.size() > 2 && numbers.front() == '[' && numbers.back() == ']')
        numbers = numbers.substr(1, numbers.size() - 2);
    if (::inet_pton(AF_INET, numbers.c_str(), m_address) == 1)
        m_family = AF_INET;
    else if (::inet_pton(AF_INET6, numbers.c_str(), m_address) == 1)
        m_family = AF_INET6;
}

bool ConnectionReads::IsServicePeer(const void* address) const
{
    const auto* peer = static_cast<const sockaddr*>(address);
    if (peer->sa_family == AF_INET) {
        const auto* v4 = static_cast<const sockaddr_in*>(address);
        return ntohs(v4->sin_port) == m_port &&
               (m_family == 0 || (m_family == AF_INET && std::memcmp(&v4->sin_addr, m_address, 4) == 0));
    }
    if (peer->sa_family == AF_INET6) {
        const auto* v6 = static_cast<const sockaddr_in6*>(address);
        return ntohs(v6->sin6_port) == m_port &&
               (m_family == 0 || (m_family == AF_INET6 && std::memcmp(&v6->sin6_addr, m_address, 16) == 0));
    }
    return false;
}

std::map<ino_t, std::uint64_t> ConnectionReads::ReadNow() const
{
    std::map<ino_t, std::uint64_t> reads;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return reads;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        char link[64];
        const ssize_t length = ::readlinkat(own, entry->d_name, link, sizeof link - 1);
        if (length <= 0)
            continue;
        link[length] = '\0';
        unsigned long long inode = 0;
        if (std::sscanf(link, "socket:[%llu]", &inode) != 1)
            continue;
        const int socket = static_cast<int>(fd);
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || !IsServicePeer(&peer))
            continue;
        int protocol = 0;
        socklen_t protocolLength = sizeof protocol;
        if (::getsockopt(socket, SOL_SOCKET, SO_PROTOCOL, &protocol, &protocolLength) != 0 || protocol != IPPROTO_TCP)
            continue;
        // The queue first: what arrives in between makes the count larger,
        // never smaller.
        int queued = 0;
        if (::ioctl(socket, SIOCINQ, &queued) != 0 || queued < 0)
            continue;
        tcp_info info{};
        socklen_t infoLength = sizeof info;
        if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &infoLength) != 0 ||
            infoLength < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            continue;
        // The descriptor may have been closed and taken again meanwhile.
        struct stat status {};
        if (::fstat(socket, &status) != 0 || status.st_ino != static_cast<ino_t>(inode))
            continue;
        const std::uint64_t received = info.tcpi_bytes_received;
        const auto waiting = static_cast<std::uint64_t>(queued);
        reads[static_cast<ino_t>(inode)] = received > waiting ? received - waiting : 0;
    }
    ::closedir(folder);
    return reads;
}

std::uint64_t ConnectionReads::Look()
{
    const std::map<ino_t, std::uint64_t> now = ReadNow();
    if (!m_baseline) {
        m_baseline = now;
        return 0;
    }
    std::uint64_t read = 0;
    for (const auto& [inode, bytes] : now) {
        const auto before = m_baseline->find(inode);
        const std::uint64_t from = before == m_baseline->end() ? 0 : before->second;
        if (bytes > from)
            read += bytes - from;
    }
    return read;
}

}  // namespace Orvalin::HttpClient::detail
