#pragma once
// The stand-in services of ServiceStandIn.cpp, for tests: their script, the
// requests they received, the adapter started and stopped by a fixture, and
// the settings under which the service operator starts the template engine.
//
//   ServiceScript script;
//   script.On("GET", "/hgx/rest/v1/object/42/ddl/DROP", 200, "OK", "application/json", R"(["DROP TABLE T"])");
//   StandInAdapter adapter(script);
//   ... requests to adapter.BaseUrl() ...
//   const std::vector<ReceivedRequest> requests = adapter.Requests();
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Orvalin::Testing {

// How a stand-in service misbehaves in place of a reply, once it has read
// the request.
enum class Misbehaviour {
    // Sends nothing, and keeps the connection.
    NeverAnswer,
    // Sends a whole reply, one byte a second.
    AByteASecond,
    // A status line, then header lines without end.
    EndlessHead,
    // A head, then a body without end, which the connection's end would end.
    EndlessBody,
    // A chunked head, then one chunk said to be 2 GiB long, without end.
    EndlessChunk,
    // The template engine: writes its standard error without end while it
    // evaluates, and never answers.
    EndlessOutput,
    // Interim replies (100 Continue) without end.
    EndlessInterim,
    // Closes the connection unanswered.
    HangUp,
    // Resets the connection unanswered.
    Reset,
    // Closes the connection unanswered a second later.
    HangUpAfterASecond,
    // A valid reply as fast as it is read and without end: one-byte chunks,
    // each line long but within every limit.
    EndlessTinyChunks,
};

// A chunked reply's framing element that a reply of OnLongFraming makes long.
enum class Framing {
    // "1;ext=eee...": a chunk line's extension.
    ChunkExtension,
    // "000...1": the leading zeros of a chunk's size.
    ChunkSize,
    // "0", then "X-T: ttt...": one trailer line.
    TrailerLine,
    // "0", then "X-T: 1" lines: the trailer section.
    Trailers,
};

// What a stand-in service does once it has sent a reply of OnThen.
enum class Then {
    // The reply's bytes once more, in the same write.
    StrayInTheSameWrite,
    // The reply's bytes once more, 1 ms, 20 ms, 100 ms or 200 ms later.
    StrayAfter1ms,
    StrayAfter20ms,
    StrayAfter100ms,
    StrayAfter200ms,
    // 200 ms later, a 204 whose body is the reply's bytes.
    StrayIn204,
};

class ServiceScript {
public:
    // A reply to the method and target (a target without its query matches
    // targets with one too); "" as content type sends none. Replies to one
    // key are given in turn, the last one again and again.
    ServiceScript& On(const std::string& method, const std::string& target, int status, const std::string& reason,
                      const std::string& contentType, const std::string& body);
    // The same reply after `interim` interim replies (100 Continue, 102
    // Processing, in turn), each sent on its own.
    ServiceScript& OnAfterInterim(std::size_t interim, const std::string& method, const std::string& target, int status,
                                  const std::string& reason, const std::string& contentType, const std::string& body);
    ServiceScript& OnEvaluateAfterInterim(std::size_t interim, const std::string& templateName, int status,
                                          const std::string& reason, const std::string& contentType,
                                          const std::string& body);
    // The template engine's reply to evaluating the template.
    ServiceScript& OnEvaluate(const std::string& templateName, int status, const std::string& reason,
                              const std::string& contentType, const std::string& body);
    // What the template engine writes to its standard error while it
    // evaluates the template, byte for byte, in place of "evaluate <name>".
    ServiceScript& OnEvaluateOutput(const std::string& templateName, const std::string& output);
    // Misbehaves in place of the reply to the method and target, or to
    // evaluating the template.
    ServiceScript& Misbehave(const std::string& method, const std::string& target, Misbehaviour how);
    ServiceScript& MisbehaveOnEvaluate(const std::string& templateName, Misbehaviour how);
    // A reply of OK whose body is `bytes` bytes of text lines ("text/plain;
    // charset=utf-8", with its length).
    ServiceScript& OnLongReply(const std::string& method, const std::string& target, std::uint64_t bytes);
    ServiceScript& OnEvaluateLongReply(const std::string& templateName, std::uint64_t bytes);
    // The same body in chunks, without its length.
    ServiceScript& OnLongChunkedReply(const std::string& method, const std::string& target, std::uint64_t bytes);
    // A reply of OK whose headers come after `bytes` bytes of others.
    ServiceScript& OnLongHead(const std::string& method, const std::string& target, std::uint64_t bytes);
    // The key of the reply to the method and target, and that of the
    // template engine's reply to evaluating the template, for what follows.
    static std::string Key(const std::string& method, const std::string& target) { return method + " " + target; }
    static std::string EvaluateKey(const std::string& templateName) { return "EVALUATE " + templateName; }
    // A chunked reply whose framing element is `bytes` long, without end for
    // 0, and then whole.
    ServiceScript& OnLongFraming(const std::string& key, Framing what, std::uint64_t bytes);
    // A reply of OK with the header "Transfer-Encoding: <codings>" and a body
    // in chunks; the connection is closed after it.
    ServiceScript& OnTransferCoding(const std::string& key, const std::string& codings);
    // A reply whose status line has the status, in three digits.
    ServiceScript& OnStatus(const std::string& key, unsigned status);
    // The reply, and then what the service does.
    ServiceScript& OnThen(Then then, const std::string& key, int status, const std::string& reason,
                          const std::string& contentType, const std::string& body);
    // Closes the connection it accepts as the given one (numbered from 1)
    // when its first bytes come, without reading them.
    ServiceScript& CloseUnreadOnConnection(int connection);
    void WriteTo(const std::filesystem::path& file) const;

private:
    std::string m_text;
};

struct ReceivedRequest {
    // The connection it came over, numbered from 1 in the order the service
    // accepted them.
    int connection = 0;
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the header, names compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    std::size_t HeaderCount(std::string_view name) const;
};

// The requests logged in the folder, in the order they came.
std::vector<ReceivedRequest> ReadReceivedRequests(const std::filesystem::path& folder);
// How many connections the service logging in the folder has accepted.
std::size_t ReadAcceptedConnections(const std::filesystem::path& folder);
// When the service logging in the folder saw the connection (numbered from
// 1) gone, on the clock of std::chrono::steady_clock; nullopt while it has
// not.
std::optional<std::chrono::steady_clock::time_point> ReadClosedAt(const std::filesystem::path& folder, int connection);

// The stand-in adapter, started by the constructor (which reads its first
// line) and stopped by the destructor: its input is closed, it is killed when
// it has not ended after 5 s, and it is reaped.
class StandInAdapter {
public:
    struct Secret {
        int32_t id = 0;
        std::string bytes;
    };

    explicit StandInAdapter(const ServiceScript& script, std::optional<Secret> secret = std::nullopt);
    ~StandInAdapter();
    StandInAdapter(const StandInAdapter&) = delete;
    StandInAdapter& operator=(const StandInAdapter&) = delete;

    // "http://127.0.0.1:<port>/"
    const std::string& BaseUrl() const { return m_baseUrl; }
    int Port() const { return m_port; }
    pid_t ProcessId() const { return m_pid; }
    std::vector<ReceivedRequest> Requests() const { return ReadReceivedRequests(m_folder / "log"); }
    std::size_t Connections() const { return ReadAcceptedConnections(m_folder / "log"); }
    std::optional<std::chrono::steady_clock::time_point> ClosedAt(int connection) const
    {
        return ReadClosedAt(m_folder / "log", connection);
    }
    // Ends it now; the destructor then has nothing left to do.
    void Stop();

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
    std::string m_baseUrl;
    int m_port = 0;
};

// While it lives, the service operator this program starts is the stand-in
// template engine: its folder comes first on PATH, and the stand-in's
// settings are in this program's environment, which the child inherits.
// Silent, it never answers; given a first line, it answers that in place of
// its own.
class StandInOperatorSettings {
public:
    explicit StandInOperatorSettings(const ServiceScript& script, bool silent = false,
                                     const std::optional<std::string>& firstLine = std::nullopt);
    ~StandInOperatorSettings();
    StandInOperatorSettings(const StandInOperatorSettings&) = delete;
    StandInOperatorSettings& operator=(const StandInOperatorSettings&) = delete;

    std::vector<ReceivedRequest> Requests() const { return ReadReceivedRequests(m_folder / "log"); }
    // How many connections the engines started have accepted.
    std::size_t Connections() const { return ReadAcceptedConnections(m_folder / "log"); }
    std::optional<std::chrono::steady_clock::time_point> ClosedAt(int connection) const
    {
        return ReadClosedAt(m_folder / "log", connection);
    }
    // Whether a stand-in engine has been started, answering or not.
    bool Started() const { return std::filesystem::exists(m_folder / "log" / "started"); }

private:
    std::filesystem::path m_folder;
    std::string m_path;
};

// A server that accepts every connection and reads what comes, and never
// answers: a database server behind a route that drops its replies, as a
// data source's driver meets it. Listens on a port of the loopback the
// system chooses, in this process, from the constructor to the destructor,
// which closes every connection it accepted.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return m_port; }
    // How many connections it has accepted, and how many bytes it has read.
    int Accepted() const { return m_accepted.load(); }
    std::uint64_t BytesRead() const { return m_read.load(); }

private:
    void Serve();

    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<std::uint64_t> m_read{0};
    std::thread m_thread;
};

// A fresh folder below the temporary folder; removed by the caller.
std::filesystem::path MakeStandInFolder(const char* prefix);

}  // namespace Orvalin::Testing
