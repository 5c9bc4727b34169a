#include "tests/services/StandInServices.h"
#include "tests/services/LoopbackListener.h"
#include "tests/support/Patience.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace Orvalin::Testing {

namespace {

namespace fs = std::filesystem;

std::string Block(const std::string& key, int status, const std::string& reason, const std::string& contentType,
                  const std::string& body, std::size_t interim = 0, const std::string& after = "")
{
    return key + "\n" + (interim > 0 ? "INTERIM " + std::to_string(interim) + " " : "") +
           (after.empty() ? "" : "AFTER " + after + " ") + std::to_string(status) +
           (reason.empty() ? "" : " " + reason) + "\n" + (contentType.empty() ? "-" : contentType) + "\n" + body +
           "\n---\n";
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ReceivedRequest ParseRequest(const std::string& text)
{
    ReceivedRequest request;
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        throw std::runtime_error("a logged request without the end of its head");
    request.body = text.substr(headEnd + 4);
    std::size_t at = 0;
    bool first = true;
    while (at < headEnd) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos || end > headEnd)
            end = headEnd;
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (first) {
            first = false;
            const std::size_t space = line.find(' ');
            const std::size_t second = line.rfind(' ');
            request.method = line.substr(0, space);
            request.target = line.substr(space + 1, second - space - 1);
            continue;
        }
        const std::size_t colon = line.find(": ");
        request.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return request;
}

// Waits for the child to end, at most the time given; true when it ended.
bool Reap(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 15]);
    }
    return hex;
}

// Its first line, up to LF; fails when none comes (see tests/support/Patience.h).
std::string ReadFirstLine(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0)
            throw std::runtime_error("the stand-in service wrote no first line");
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("the stand-in service ended before its first line");
        if (c == '\n')
            return line;
        line.push_back(c);
    }
}

}  // namespace

fs::path MakeStandInFolder(const char* prefix)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    fs::create_directory(fs::path(pattern) / "log");
    return pattern;
}

ServiceScript& ServiceScript::On(const std::string& method, const std::string& target, int status,
                                 const std::string& reason, const std::string& contentType, const std::string& body)
{
    m_text += Block(method + " " + target, status, reason, contentType, body);
    return *this;
}

ServiceScript& ServiceScript::OnAfterInterim(std::size_t interim, const std::string& method, const std::string& target,
                                             int status, const std::string& reason, const std::string& contentType,
                                             const std::string& body)
{
    m_text += Block(method + " " + target, status, reason, contentType, body, interim);
    return *this;
}

ServiceScript& ServiceScript::OnEvaluateAfterInterim(std::size_t interim, const std::string& templateName, int status,
                                                     const std::string& reason, const std::string& contentType,
                                                     const std::string& body)
{
    m_text += Block("EVALUATE " + templateName, status, reason, contentType, body, interim);
    return *this;
}

ServiceScript& ServiceScript::OnEvaluate(const std::string& templateName, int status, const std::string& reason,
                                         const std::string& contentType, const std::string& body)
{
    m_text += Block("EVALUATE " + templateName, status, reason, contentType, body);
    return *this;
}

ServiceScript& ServiceScript::OnEvaluateOutput(const std::string& templateName, const std::string& output)
{
    m_text += Block("OUTPUT " + templateName, 200, "", "", output);
    return *this;
}

namespace {

const char* RawName(Misbehaviour how)
{
    switch (how) {
        case Misbehaviour::NeverAnswer:
            return "silent";
        case Misbehaviour::AByteASecond:
            return "trickle";
        case Misbehaviour::EndlessHead:
            return "endless-head";
        case Misbehaviour::EndlessBody:
            return "endless-body";
        case Misbehaviour::EndlessChunk:
            return "endless-chunk";
        case Misbehaviour::EndlessOutput:
            return "endless";
        case Misbehaviour::EndlessInterim:
            return "endless-interim";
        case Misbehaviour::HangUp:
            return "hang-up";
        case Misbehaviour::Reset:
            return "reset";
        case Misbehaviour::HangUpAfterASecond:
            return "hang-up-later";
        case Misbehaviour::EndlessTinyChunks:
            return "tiny-chunks";
    }
    throw std::logic_error("no such misbehaviour");
}

std::string RawBlock(const std::string& key, const std::string& how)
{
    return key + "\nRAW " + how + "\n-\n---\n";
}

}  // namespace

ServiceScript& ServiceScript::Misbehave(const std::string& method, const std::string& target, Misbehaviour how)
{
    m_text += RawBlock(method + " " + target, RawName(how));
    return *this;
}

ServiceScript& ServiceScript::MisbehaveOnEvaluate(const std::string& templateName, Misbehaviour how)
{
    m_text += RawBlock((how == Misbehaviour::EndlessOutput ? "OUTPUT " : "EVALUATE ") + templateName, RawName(how));
    return *this;
}

ServiceScript& ServiceScript::OnLongReply(const std::string& method, const std::string& target, std::uint64_t bytes)
{
    m_text += RawBlock(method + " " + target, "body " + std::to_string(bytes));
    return *this;
}

ServiceScript& ServiceScript::OnLongChunkedReply(const std::string& method, const std::string& target,
                                                 std::uint64_t bytes)
{
    m_text += RawBlock(method + " " + target, "chunked-body " + std::to_string(bytes));
    return *this;
}

ServiceScript& ServiceScript::OnEvaluateLongReply(const std::string& templateName, std::uint64_t bytes)
{
    m_text += RawBlock("EVALUATE " + templateName, "body " + std::to_string(bytes));
    return *this;
}

ServiceScript& ServiceScript::OnLongHead(const std::string& method, const std::string& target, std::uint64_t bytes)
{
    m_text += RawBlock(method + " " + target, "long-head " + std::to_string(bytes));
    return *this;
}

ServiceScript& ServiceScript::OnLongFraming(const std::string& key, Framing what, std::uint64_t bytes)
{
    const char* const names[] = {"chunk-extension", "chunk-size", "trailer-line", "trailers"};
    m_text += RawBlock(key, std::string(names[static_cast<int>(what)]) + " " + std::to_string(bytes));
    return *this;
}

ServiceScript& ServiceScript::OnTransferCoding(const std::string& key, const std::string& codings)
{
    m_text += RawBlock(key, "coding " + codings);
    return *this;
}

ServiceScript& ServiceScript::OnStatus(const std::string& key, unsigned status)
{
    m_text += RawBlock(key, "status " + std::to_string(status));
    return *this;
}

ServiceScript& ServiceScript::OnThen(Then then, const std::string& key, int status, const std::string& reason,
                                     const std::string& contentType, const std::string& body)
{
    const char* const names[] = {"same-write", "1ms", "20ms", "100ms", "200ms", "204"};
    m_text += Block(key, status, reason, contentType, body, 0, names[static_cast<int>(then)]);
    return *this;
}

ServiceScript& ServiceScript::CloseUnreadOnConnection(int connection)
{
    m_text += RawBlock("CONNECTION " + std::to_string(connection), "close-unread");
    return *this;
}

void ServiceScript::WriteTo(const fs::path& file) const
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << m_text;
}

std::optional<std::string> ReceivedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (SameName(key, name))
            return value;
    return std::nullopt;
}

std::size_t ReceivedRequest::HeaderCount(std::string_view name) const
{
    return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                  [&](const auto& header) { return SameName(header.first, name); }));
}

std::vector<ReceivedRequest> ReadReceivedRequests(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".request")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<ReceivedRequest> requests;
    for (const fs::path& file : files) {
        requests.push_back(ParseRequest(ReadFile(file)));
        // "<request>-<connection>.request"
        const std::string stem = file.stem().string();
        const std::size_t dash = stem.find('-');
        if (dash != std::string::npos)
            requests.back().connection = std::stoi(stem.substr(dash + 1));
    }
    return requests;
}

std::size_t ReadAcceptedConnections(const fs::path& folder)
{
    std::error_code missing;
    const std::uintmax_t bytes = fs::file_size(folder / "connections", missing);
    return missing ? 0 : static_cast<std::size_t>(bytes);
}

std::optional<std::chrono::steady_clock::time_point> ReadClosedAt(const fs::path& folder, int connection)
{
    char name[32];
    std::snprintf(name, sizeof name, "%06d.closed", connection);
    const std::string text = ReadFile(folder / name);
    if (text.empty())
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(std::stoll(text)));
}

// ---------------------------------------------------------------- Adapter

StandInAdapter::StandInAdapter(const ServiceScript& script, std::optional<Secret> secret)
    : m_folder(MakeStandInFolder("kel-stand-in-adapter"))
{
    script.WriteTo(m_folder / "script");
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("KEL_STAND_IN_", 0) != 0)
            variables.push_back(text);
    }
    variables.push_back("KEL_STAND_IN_SCRIPT=" + (m_folder / "script").string());
    variables.push_back("KEL_STAND_IN_LOG=" + (m_folder / "log").string());
    if (secret) {
        variables.push_back("KEL_STAND_IN_SECRET=" + ToHex(secret->bytes));
        variables.push_back("KEL_STAND_IN_SECRET_ID=" + std::to_string(secret->id));
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string program = KEL_SERVICE_STAND_IN;
    char* argv[] = {program.data(), nullptr};
    const int rc = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    m_input = input[1];
    if (rc != 0) {
        ::close(output[0]);
        ::close(m_input);
        fs::remove_all(m_folder);
        throw std::runtime_error("the stand-in service did not start");
    }
    try {
        m_baseUrl = ReadFirstLine(output[0]);
    } catch (...) {
        ::close(output[0]);
        Stop();
        fs::remove_all(m_folder);
        throw;
    }
    ::close(output[0]);
    m_port = std::stoi(m_baseUrl.substr(m_baseUrl.rfind(':') + 1));
}

void StandInAdapter::Stop()
{
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
    if (m_pid > 0) {
        if (!Reap(m_pid, std::chrono::seconds(5))) {
            ::kill(m_pid, SIGKILL);
            Reap(m_pid, KelTest::Patience);
        }
        m_pid = -1;
    }
}

StandInAdapter::~StandInAdapter()
{
    Stop();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

// ---------------------------------------------------------------- Template engine

StandInOperatorSettings::StandInOperatorSettings(const ServiceScript& script, bool silent,
                                                 const std::optional<std::string>& firstLine)
    : m_folder(MakeStandInFolder("kel-stand-in-engine"))
{
    script.WriteTo(m_folder / "script");
    const char* path = std::getenv("PATH");
    m_path = path != nullptr ? path : "";
    std::string searched = KEL_SERVICE_STAND_IN_OPERATOR_FOLDER;
    searched += ":";
    searched += m_path;
    ::setenv("PATH", searched.c_str(), 1);
    ::setenv("KEL_STAND_IN_SCRIPT", (m_folder / "script").c_str(), 1);
    ::setenv("KEL_STAND_IN_LOG", (m_folder / "log").c_str(), 1);
    if (silent)
        ::setenv("KEL_STAND_IN_MODE", "silent", 1);
    if (firstLine)
        ::setenv("KEL_STAND_IN_FIRST_LINE", firstLine->c_str(), 1);
}

StandInOperatorSettings::~StandInOperatorSettings()
{
    ::setenv("PATH", m_path.c_str(), 1);
    ::unsetenv("KEL_STAND_IN_SCRIPT");
    ::unsetenv("KEL_STAND_IN_LOG");
    ::unsetenv("KEL_STAND_IN_MODE");
    ::unsetenv("KEL_STAND_IN_FIRST_LINE");
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

SilentServer::SilentServer()
{
    const LoopbackListener listener = ListenOnLoopback();
    m_listener = listener.fd;
    m_port = listener.port;
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(m_listener);
        throw std::system_error(error, std::generic_category(), "silent server");
    }
    m_thread = std::thread([this] { Serve(); });
}

SilentServer::~SilentServer()
{
    static_cast<void>(::write(m_stop[1], "x", 1));
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_listener);
}

void SilentServer::Serve()
{
    std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
    for (;;) {
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0)
            break;
        if (watched[1].revents & POLLIN) {
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                watched.push_back({accepted, POLLIN, 0});
                ++m_accepted;
            }
        }
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            char bytes[4096];
            const ssize_t got = ::read(watched[i].fd, bytes, sizeof bytes);
            if (got > 0) {
                m_read += static_cast<std::uint64_t>(got);
                continue;
            }
            // The client has gone: so does its connection.
            ::close(watched[i].fd);
            watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i--));
        }
    }
    for (std::size_t i = 2; i < watched.size(); ++i)
        ::close(watched[i].fd);
}

}  // namespace Orvalin::Testing
