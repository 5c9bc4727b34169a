#include "OdbcBridgeCommonLib/ShmChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace Orvalin::Shm {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void UniqueFd::Reset() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {

[[noreturn]] void ThrowWithCode(const char* text, int code)
{
    throw std::runtime_error(text + std::to_string(code));
}

constexpr const char* MappingFailure = "Unable to create/open file mapping object for thread: ";
constexpr const char* ViewFailure = "Unable to map view of file mapping object for thread: ";

}  // namespace

SharedBuffer SharedBuffer::Create(const std::string& name, std::size_t size)
{
    const std::string label = name + "_Mapping";
    UniqueFd fd(::memfd_create(label.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.Valid()) {
        ThrowWithCode(MappingFailure, errno);
    }
    if (::ftruncate(fd.Get(), static_cast<off_t>(size)) != 0 ||
        ::fcntl(fd.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ThrowWithCode(MappingFailure, errno);
    }
    return Open(std::move(fd), size);
}

SharedBuffer SharedBuffer::Open(UniqueFd fd, std::size_t size)
{
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        ThrowWithCode(MappingFailure, errno);
    }
    if (!S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) != size) {
        ThrowWithCode(MappingFailure, EINVAL);
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (data == MAP_FAILED) {
        ThrowWithCode(ViewFailure, errno);
    }
    SharedBuffer buffer;
    buffer.m_fd = std::move(fd);
    buffer.m_data = static_cast<std::uint8_t*>(data);
    buffer.m_size = size;
    return buffer;
}

SharedBuffer::SharedBuffer(SharedBuffer&& other) noexcept
    : m_fd(std::move(other.m_fd)), m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{}

SharedBuffer& SharedBuffer::operator=(SharedBuffer&& other) noexcept
{
    if (this != &other) {
        Unmap();
        m_fd = std::move(other.m_fd);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SharedBuffer::~SharedBuffer()
{
    Unmap();
}

void SharedBuffer::Unmap() noexcept
{
    if (m_data != nullptr) {
        ::munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }
}

std::pair<UniqueFd, UniqueFd> CreateWakeSocketPair()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        ThrowWithCode("Unable to create/open thread management request event: ", errno);
    }
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

void EnableSenderCredentials(int socket)
{
    const int on = 1;
    if (::setsockopt(socket, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        ThrowWithCode("Unable to create/open thread management response event: ", errno);
    }
}

namespace {

constexpr std::size_t MaxPassedFds = 4;

}  // namespace

WakeResult SendWake(int socket, std::span<const int> fds)
{
    char byte = 1;
    iovec io{&byte, 1};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxPassedFds)];
    if (!fds.empty()) {
        if (fds.size() > MaxPassedFds) {
            throw std::logic_error("too many descriptors for one wake-up");
        }
        std::memset(control, 0, sizeof control);
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    for (;;) {
        if (::sendmsg(socket, &message, MSG_NOSIGNAL) == 1) {
            return WakeResult::Signalled;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            return WakeResult::PeerGone;
        }
        throw std::system_error(errno, std::generic_category(), "wake-up");
    }
}

WakeResult WaitWake(int socket, std::vector<UniqueFd>* fds, pid_t* senderPid)
{
    char byte = 0;
    iovec io{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxPassedFds) + CMSG_SPACE(sizeof(ucred))];
    for (;;) {
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == ECONNRESET) {
                return WakeResult::PeerGone;
            }
            throw std::system_error(errno, std::generic_category(), "wake-up");
        }
        // Take ownership of every passed descriptor first, so that none leaks
        // whatever the message turns out to be.
        std::vector<UniqueFd> passed;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET) {
                continue;
            }
            if (header->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int fd;
                    std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
                    passed.emplace_back(fd);
                }
            } else if (header->cmsg_type == SCM_CREDENTIALS && senderPid != nullptr) {
                ucred credentials;
                std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
                *senderPid = credentials.pid;
            }
        }
        if (received == 0) {
            return WakeResult::PeerGone;
        }
        if (fds != nullptr) {
            *fds = std::move(passed);
        }
        return WakeResult::Signalled;
    }
}

}  // namespace Orvalin::Shm
