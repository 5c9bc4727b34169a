#pragma once
// The operating-system objects of one shared-memory channel: an anonymous
// shared buffer (a memory file, never named in any namespace another process
// could open) and a connected socket pair used only for wake-ups. A read on
// the socket blocks without polling and ends at once with end-of-file when
// the other side is gone, however it ended.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Orvalin::Shm {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const noexcept { return m_fd; }
    bool Valid() const noexcept { return m_fd >= 0; }
    int Release() noexcept { return std::exchange(m_fd, -1); }
    void Reset() noexcept;

private:
    int m_fd = -1;
};

class SharedBuffer {
public:
    SharedBuffer() = default;
    // A new buffer of `size` zero bytes; `name` only labels it for
    // diagnostics. Its size is sealed so that the peer cannot shrink it under
    // the other side's mapping.
    static SharedBuffer Create(const std::string& name, std::size_t size);
    // Maps a buffer received from the peer; its size must be `size`.
    static SharedBuffer Open(UniqueFd fd, std::size_t size);

    SharedBuffer(SharedBuffer&& other) noexcept;
    SharedBuffer& operator=(SharedBuffer&& other) noexcept;
    ~SharedBuffer();

    std::uint8_t* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }
    int Fd() const noexcept { return m_fd.Get(); }

private:
    void Unmap() noexcept;

    UniqueFd m_fd;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// A connected pair of sequenced-packet sockets, both closed on exec.
std::pair<UniqueFd, UniqueFd> CreateWakeSocketPair();

enum class WakeResult { Signalled, PeerGone };

// Wakes the peer, passing `fds` along when given. PeerGone when the peer has
// closed its end; other failures throw std::system_error.
WakeResult SendWake(int socket, std::span<const int> fds = {});

// Blocks until the peer wakes this side or is gone. Descriptors passed along
// are returned in `fds`; with `senderPid`, the kernel-attested process id of
// the sender (the socket must have SO_PASSCRED set, see EnableSenderCredentials).
WakeResult WaitWake(int socket, std::vector<UniqueFd>* fds = nullptr, pid_t* senderPid = nullptr);

void EnableSenderCredentials(int socket);

}  // namespace Orvalin::Shm
