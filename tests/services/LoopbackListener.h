#pragma once
// A listening TCP socket on the loopback address, at a port the system
// chooses: what a server a test stands up listens on.
namespace Orvalin::Testing {

struct LoopbackListener {
    int fd = -1;
    int port = 0;
};

// Fails with std::system_error: "Unable to listen on the loopback address:
// <the system's reason>"; nothing is left open then.
LoopbackListener ListenOnLoopback(int backlog = 16);

}  // namespace Orvalin::Testing
