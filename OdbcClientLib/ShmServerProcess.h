#pragma once
// The server program of the shared-memory back end as a child process. The
// server ends when its client is gone, whatever way the client ended: it
// reads the management socket, and the kernel closes the client's end when
// the client process ends; destroying the Process also kills and reaps it.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin {

// The life of one server process as its client sees it, shared by the
// server's Process and the channels it serves, on any thread: ended by the
// program's cancel (a server that no longer answers can only be ended so),
// reaped once it has ended, and its end told in the program's words.
class ServerLife {
public:
    ServerLife(pid_t processId, std::string program) : m_processId(processId), m_program(std::move(program)) {}

    pid_t ProcessId() const noexcept { return m_processId; }
    // Kills the server, unless it has been reaped already.
    void Kill() noexcept;
    // Kills it for the program's cancel: what waits on it fails as
    // cancelled. Not while a call kept from the cancel waits on it (a unit
    // partly written would be cut): it is left then, and false returned.
    bool EndForCancel() noexcept;
    // While one lives, the server serves a call kept from the cancel.
    class KeptCall {
    public:
        explicit KeptCall(std::shared_ptr<ServerLife> life);
        ~KeptCall();
        KeptCall(const KeptCall&) = delete;
        KeptCall& operator=(const KeptCall&) = delete;

    private:
        std::shared_ptr<ServerLife> m_life;
    };
    bool EndedByCancel() const;
    // Whether it has been killed or reaped: it serves nothing any more.
    bool Ended() const;
    // Reaps it once it has ended, waiting at most `patience` for that (none:
    // without end).
    void Reap(std::optional<std::chrono::milliseconds> patience) noexcept;
    // "The shared-memory ODBC server VqOdbcShmServer32 (process 123) has
    // ended: killed by signal 9".
    std::string EndText() const;

private:
    mutable std::mutex m_mutex;
    const pid_t m_processId;
    const std::string m_program;
    bool m_killed = false;
    bool m_byCancel = false;
    int m_keptCalls = 0;
    bool m_reaped = false;
    int m_status = 0;
};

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
    // Its life, for the channels it serves; none where the server is no
    // process of this client's (tests).
    virtual std::shared_ptr<ServerLife> Life() const { return nullptr; }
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
    Process(pid_t processId, std::string program)
        : m_processId(processId), m_life(std::make_shared<ServerLife>(processId, std::move(program)))
    {}
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    std::vector<std::uint64_t> CancelHandles() const override { return {static_cast<std::uint64_t>(m_processId)}; }
    pid_t ProcessId() const override { return m_processId; }
    void EndAndLetGo() override;
    std::shared_ptr<ServerLife> Life() const override { return m_life; }

private:
    pid_t m_processId;
    std::shared_ptr<ServerLife> m_life;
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
