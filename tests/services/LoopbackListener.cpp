#include "tests/services/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Orvalin::Testing {

LoopbackListener ListenOnLoopback(int backlog)
{
    LoopbackListener listener;
    listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener.fd < 0 || ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, backlog) != 0 ||
        ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        if (listener.fd >= 0)
            ::close(listener.fd);
        throw std::system_error(error, std::generic_category(), "Unable to listen on the loopback address");
    }
    listener.port = ntohs(address.sin_port);
    return listener;
}

}  // namespace Orvalin::Testing
