#pragma once
// The server program of the shared-memory back end as a child process. The
// server ends when its client is gone, whatever way the client ended: it
// reads the management socket, and the kernel closes the client's end when
// the client process ends; destroying the Process also kills and reaps it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin {

class IShmServer {
public:
    virtual ~IShmServer() = default;
    // Values that name the server in a "Send canceled by handle" error: its
    // process id.
    virtual std::vector<std::uint64_t> CancelHandles() const = 0;
    virtual pid_t ProcessId() const = 0;
    // Ends the server and lets it go: destroying it then waits for nothing,
    // and what is left of its end happens while the client goes on (or
    // after it has ended). For a client that no longer needs the server.
    virtual void EndAndLetGo() {}
};

class IShmServerFactory {
public:
    virtual ~IShmServerFactory() = default;
    virtual bool ServerExists(int architecture) const = 0;
    // Starts the server with `argument` (the management channel's base name)
    // and hands it the management channel's socket end and shared buffer.
    virtual std::unique_ptr<IShmServer> StartServer(int architecture, const std::string& argument, int managementSocket,
                                                    int managementBuffer) = 0;
};

class Process final : public IShmServer {
public:
    explicit Process(pid_t processId) : m_processId(processId) {}
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    std::vector<std::uint64_t> CancelHandles() const override { return {static_cast<std::uint64_t>(m_processId)}; }
    pid_t ProcessId() const override { return m_processId; }
    void EndAndLetGo() override;

private:
    void Kill() noexcept;

    pid_t m_processId;
    bool m_killed = false;  // not reaped yet, so the process id is still ours
    bool m_letGo = false;
};

class ProcessFactory final : public IShmServerFactory {
public:
    // The server programs lie beside the running program; a folder can be
    // given instead (tests).
    explicit ProcessFactory(std::optional<std::filesystem::path> programFolder = std::nullopt)
        : m_programFolder(std::move(programFolder))
    {}

    bool ServerExists(int architecture) const override;
    std::unique_ptr<IShmServer> StartServer(int architecture, const std::string& argument, int managementSocket,
                                            int managementBuffer) override;

private:
    std::filesystem::path ProgramPath(int architecture) const;

    std::optional<std::filesystem::path> m_programFolder;
};

// The full path of the server program of an architecture: "VqOdbcShmServer64"
// for 1 and "VqOdbcShmServer32" for any other number, in the folder of the
// running program.
std::filesystem::path ServerProgramPath(int architecture);
std::string ServerProgramName(int architecture);

}  // namespace Orvalin
