// A stand-in for the product's HTTP services, for the tests: the adapter
// service, and, when it is started with "--service TemplateEngine" as the
// service operator does, the template engine.
//
// It listens on 127.0.0.1 at a port the system chooses, writes its first line
// to standard output and serves until its standard input ends:
//   adapter          http://127.0.0.1:<port>/
//   template engine  {"success":true,"message":"http://127.0.0.1:<port>/","token":"<random>"} CR LF
//
// Settings come from its environment, never from its command line:
//   KEL_STAND_IN_SCRIPT     the replies (below); without it every request gets 404
//   KEL_STAND_IN_LOG        a folder that gets an empty file "started" once the
//                           stand-in runs, and each request as received, one
//                           file each (000001.request, ...): the request line,
//                           the header lines, an empty line and the body bytes;
//                           a byte in the file "connections" for each
//                           connection accepted, before it is read; and for
//                           each connection that ended because the client
//                           went, a file (000001.closed, ...) holding the
//                           moment it was seen gone (CLOCK_MONOTONIC, in ns)
//   KEL_STAND_IN_SECRET     adapter: the signing secret in hexadecimal; every
//   KEL_STAND_IN_SECRET_ID  request must then carry its signature, or gets 401
//   KEL_STAND_IN_MODE       "silent": writes no first line at all
//   KEL_STAND_IN_FIRST_LINE template engine: the first line to write in place
//                           of its own (CR LF is added), to show the program
//                           a reply it cannot use
//
// The script is a series of blocks separated by a line "---":
//   GET /hgx/rest/v1/task/7        the method and the target (a target
//                                  without its query matches too), or
//                                  "EVALUATE <template name>"
//   200 OK                         the status and the reason phrase
//   application/json               the Content-Type, "-" for none
//   {"taskStatus":"RUNNING"}       the body: the remaining lines
// Blocks of one key are replied in turn, the last one again and again. A
// status line "INTERIM <n> 200 OK" sends n interim replies first (100
// Continue and 102 Processing in turn, each on its own, 50 ms apart). A
// status line "AFTER <what> 200 OK" does more once the reply is sent:
//   same-write      the reply's bytes once more, in the same write
//   <n>ms           the reply's bytes once more, n milliseconds after
//   204             200 ms after, a 204 whose body is the reply's bytes
// A block "CONNECTION <n>" whose status line is "RAW close-unread" closes
// the connection accepted as the n-th once its first bytes come, without
// reading them (which resets it).
//
// A status line "RAW <how> [<n>]" misbehaves in place of a reply, once the
// request is read (the content type and body are not used):
//   silent          sends nothing, and keeps the connection
//   hang-up         closes the connection unanswered
//   reset           resets the connection unanswered
//   hang-up-later   closes the connection unanswered a second later
//   trickle         sends a whole reply, one byte a second
//   endless-head    sends a status line, then header lines without end
//   endless-body    sends a head, then a body without end (to end with the
//                   connection)
//   endless-chunk   sends a chunked head, then one chunk said to be 2 GiB
//                   long, without end
//   endless-interim sends interim replies (100 Continue) without end
//   tiny-chunks     sends a chunked reply of one-byte chunks, each with an
//                   extension of 60,000 bytes, without end
//   body <n>        a reply of OK whose body is n bytes of text lines
//   chunked-body <n>
//                   the same body in chunks of 64 KiB, without its length
//   long-head <n>   a reply of OK with n bytes of header lines before its
//                   own
//   chunk-extension <n>, chunk-size <n>, trailer-line <n>, trailers <n>
//                   a chunked reply of OK with one chunk line's extension,
//                   or its size's leading zeros, or one trailer line, or
//                   the trailer lines, n bytes long, then whole; without
//                   end for 0
//   coding <codings>
//                   a reply of OK with "Transfer-Encoding: <codings>", its
//                   body in chunks, and the connection closed
//   status <n>      a reply whose status is n, in three digits
// and in an OUTPUT block:
//   endless         writes its standard error without end, never answering
//
// As the template engine it checks the bearer token of every request, answers
// POST /evaluate with the template name, a line feed and the "initial_data"
// exactly as received, unless the script has a block for that template, and
// writes "evaluate <template name>" and a line feed to its standard error
// before replying; or, when the script has a block "OUTPUT <template name>",
// that block's body exactly (its status and content type are not used).
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <sys/socket.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct ScriptedReply {
    unsigned status = 200;
    std::string reason;
    std::optional<std::string> contentType;
    std::string body;
    // "RAW <how> [<argument>]": how it misbehaves instead.
    std::string raw{};
    std::string rawArgument{};
    std::uint64_t rawBytes = 0;
    // "INTERIM <n> <status> <reason>": interim replies sent first.
    std::size_t interim = 0;
    // "AFTER <what> <status> <reason>": what follows the reply.
    std::string after{};
};

struct Settings {
    bool templateEngine = false;
    std::string serviceName;
    std::string logFolder;
    std::optional<std::string> secret;
    std::string secretId = "0";
    std::string token;
    bool silent = false;
};

Settings g_settings;
std::map<std::string, std::vector<ScriptedReply>> g_script;
std::map<std::string, std::size_t> g_served;
std::mutex g_scriptMutex;
std::atomic<int> g_requestCount{0};
// Connections accepted, each numbered from 1 in its turn.
std::atomic<int> g_connectionCount{0};
// The file "connections" of the log, appended to.
int g_connectionLog = -1;
std::mutex g_stderrMutex;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// False when the descriptor no longer takes it.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Lines of text, 100 bytes each with its line feed, `bytes` in all.
std::string TextLines(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += std::string(99, 'x') + "\n";
    text.resize(bytes);
    return text;
}

[[noreturn]] void Fail(const std::string& text)
{
    WriteAll(STDERR_FILENO, "stand-in: " + text + "\n");
    std::_Exit(2);
}

std::string FromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        Fail("KEL_STAND_IN_SECRET is not hexadecimal");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string RandomToken()
{
    unsigned char bytes[16];
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        Fail("no random bytes");
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 15]);
    }
    return token;
}

void LoadScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read the script " + path);
    std::vector<std::vector<std::string>> blocks(1);
    for (std::string line; std::getline(in, line);) {
        if (line == "---")
            blocks.emplace_back();
        else
            blocks.back().push_back(line);
    }
    for (const std::vector<std::string>& block : blocks) {
        if (block.empty())
            continue;
        if (block.size() < 3)
            Fail("a script block needs a key, a status line and a content type");
        ScriptedReply reply;
        const std::string& statusLine = block[1];
        if (statusLine.rfind("RAW ", 0) == 0) {
            const std::string how = statusLine.substr(4);
            const std::size_t space = how.find(' ');
            reply.raw = how.substr(0, space);
            if (space != std::string::npos) {
                reply.rawArgument = how.substr(space + 1);
                if (!reply.rawArgument.empty() && std::isdigit(static_cast<unsigned char>(reply.rawArgument.front())))
                    reply.rawBytes = std::stoull(reply.rawArgument);
            }
            g_script[block[0]].push_back(reply);
            continue;
        }
        std::string status = statusLine;
        if (status.rfind("INTERIM ", 0) == 0) {
            std::size_t used = 0;
            reply.interim = std::stoul(status.substr(8), &used);
            status = status.substr(8 + used + 1);
        }
        if (status.rfind("AFTER ", 0) == 0) {
            const std::size_t end = status.find(' ', 6);
            reply.after = status.substr(6, end - 6);
            status = status.substr(end + 1);
        }
        const std::size_t blank = status.find(' ');
        reply.status = static_cast<unsigned>(std::stoul(status.substr(0, blank)));
        reply.reason = blank == std::string::npos ? "" : status.substr(blank + 1);
        if (block[2] != "-")
            reply.contentType = block[2];
        for (std::size_t i = 3; i < block.size(); ++i)
            reply.body += (i > 3 ? "\n" : "") + block[i];
        g_script[block[0]].push_back(reply);
    }
}

std::optional<ScriptedReply> Scripted(const std::string& key)
{
    std::lock_guard lock(g_scriptMutex);
    const auto found = g_script.find(key);
    if (found == g_script.end())
        return std::nullopt;
    std::size_t& served = g_served[key];
    const ScriptedReply& reply = found->second[std::min(served, found->second.size() - 1)];
    ++served;
    return reply;
}

// ---------------------------------------------------------------- JSON

// Just enough JSON to take the members of the evaluate request apart: the
// text of a string, and the exact bytes of any value.
class JsonScanner {
public:
    explicit JsonScanner(const std::string& text) : m_text(text) {}

    // The members of the top-level object, each as the bytes of its value.
    std::map<std::string, std::string> Members()
    {
        std::map<std::string, std::string> members;
        Expect('{');
        Blanks();
        if (Peek() == '}')
            return members;
        for (;;) {
            Blanks();
            const std::string name = String();
            Blanks();
            Expect(':');
            Blanks();
            const std::size_t begin = m_at;
            Value();
            members[name] = m_text.substr(begin, m_at - begin);
            Blanks();
            if (Peek() == ',') {
                ++m_at;
                continue;
            }
            Expect('}');
            return members;
        }
    }

    std::string String()
    {
        Expect('"');
        std::string text;
        for (;;) {
            const char c = Next();
            if (c == '"')
                return text;
            if (c != '\\') {
                text.push_back(c);
                continue;
            }
            const char escaped = Next();
            switch (escaped) {
                case 'b':
                    text.push_back('\b');
                    break;
                case 'f':
                    text.push_back('\f');
                    break;
                case 'n':
                    text.push_back('\n');
                    break;
                case 'r':
                    text.push_back('\r');
                    break;
                case 't':
                    text.push_back('\t');
                    break;
                case 'u':
                    Utf8(CodePoint(), text);
                    break;
                default:
                    text.push_back(escaped);
            }
        }
    }

private:
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    char Next()
    {
        if (m_at >= m_text.size())
            throw std::runtime_error("the JSON ends early");
        return m_text[m_at++];
    }
    void Expect(char c)
    {
        if (Next() != c)
            throw std::runtime_error(std::string("expected ") + c);
    }
    void Blanks()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    unsigned Hex4()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Next();
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        }
        return value;
    }
    unsigned CodePoint()
    {
        unsigned value = Hex4();
        if (value >= 0xD800 && value < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0) {
            m_at += 2;
            value = 0x10000 + ((value - 0xD800) << 10) + (Hex4() - 0xDC00);
        }
        return value;
    }
    static void Utf8(unsigned c, std::string& out)
    {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    void Value()
    {
        const char c = Peek();
        if (c == '"') {
            String();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            Blanks();
            if (Peek() == close) {
                ++m_at;
                return;
            }
            for (;;) {
                Blanks();
                if (close == '}') {
                    String();
                    Blanks();
                    Expect(':');
                    Blanks();
                }
                Value();
                Blanks();
                if (Peek() == ',') {
                    ++m_at;
                    continue;
                }
                Expect(close);
                return;
            }
        } else {
            const std::size_t begin = m_at;
            while (m_at < m_text.size() && std::string_view(",}] \t\r\n").find(m_text[m_at]) == std::string::npos)
                ++m_at;
            if (m_at == begin)
                throw std::runtime_error("expected a value");
        }
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

// ---------------------------------------------------------------- Serving

std::string Base64(const unsigned char* bytes, unsigned count)
{
    std::string text(4 * ((count + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(count));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The signature the adapter expects: HMAC-SHA256 over the absolute URI the
// request reached, a NUL byte and the body.
std::string ExpectedSignature(const http::request<http::string_body>& request)
{
    const std::string message = "http://" + std::string(request[http::field::host]) + std::string(request.target()) +
                                std::string(1, '\0') + request.body();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    const std::string& key = *g_settings.secret;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length) == nullptr)
        Fail("HMAC failed");
    return "VQL-SharedSecret-v1 SecretType=Metadata, SecretId=" + g_settings.secretId + ", HMAC=\"" +
           Base64(mac, length) + "\"";
}

// The request's file is named by its number and that of the connection it
// came over.
void LogRequest(const http::request<http::string_body>& request, int connection)
{
    if (g_settings.logFolder.empty())
        return;
    std::string text = std::string(request.method_string()) + " " + std::string(request.target()) + " HTTP/" +
                       std::to_string(request.version() / 10) + "." + std::to_string(request.version() % 10) + "\r\n";
    for (const auto& field : request)
        text += std::string(field.name_string()) + ": " + std::string(field.value()) + "\r\n";
    text += "\r\n" + request.body();
    char name[32];
    std::snprintf(name, sizeof name, "/%06d-%06d.request", ++g_requestCount, connection);
    const std::string path = g_settings.logFolder + name;
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::rename(partial.c_str(), path.c_str());
}

ScriptedReply Refusal(const std::string& message, const std::string& developerMessage)
{
    return ScriptedReply{
        401, "Unauthorized", std::string("application/json"),
        R"({"developerMessage":")" + developerMessage + R"(","message":")" + message + R"(","status":401})"};
}

ScriptedReply Evaluate(const std::string& body)
{
    std::map<std::string, std::string> members;
    std::string name;
    try {
        members = JsonScanner(body).Members();
        const std::string& quoted = members.at("template_name");
        name = JsonScanner(quoted).String();
    } catch (const std::exception& e) {
        return ScriptedReply{400, "Bad Request", std::string("text/plain"), std::string("Bad request: ") + e.what()};
    }
    {
        const std::optional<ScriptedReply> output = Scripted("OUTPUT " + name);
        std::lock_guard lock(g_stderrMutex);
        if (output && output->raw == "endless") {
            const std::string lines = TextLines(std::size_t{64} << 10);
            while (WriteAll(STDERR_FILENO, lines)) {
            }
            for (;;)
                ::pause();
        }
        WriteAll(STDERR_FILENO, output ? output->body : "evaluate " + name + "\n");
    }
    if (std::optional<ScriptedReply> scripted = Scripted("EVALUATE " + name))
        return *scripted;
    const auto data = members.find("initial_data");
    return ScriptedReply{200, "OK", std::string("text/plain; charset=utf-8"),
                         name + "\n" + (data != members.end() ? data->second : "")};
}

ScriptedReply Answer(const http::request<http::string_body>& request)
{
    const std::string target(request.target());
    const std::string key = std::string(request.method_string()) + " " + target;
    if (g_settings.templateEngine) {
        if (request[http::field::authorization] != "Bearer " + g_settings.token)
            return Refusal("Incorrect Authorization token", "");
        if (request.method() == http::verb::post && target == "/evaluate")
            return Evaluate(request.body());
    } else if (g_settings.secret) {
        const auto given = request.find(http::field::authorization);
        if (given == request.end())
            return Refusal("Missing signature", "The request carries no Authorization header");
        if (given->value() != ExpectedSignature(request))
            return Refusal("Signature mismatch", "The Authorization header does not sign this request");
    }
    if (std::optional<ScriptedReply> scripted = Scripted(key))
        return *scripted;
    const std::size_t query = key.find('?');
    if (query != std::string::npos)
        if (std::optional<ScriptedReply> scripted = Scripted(key.substr(0, query)))
            return *scripted;
    return ScriptedReply{404, "Not Found", std::string("text/plain"), "Nothing is scripted for " + key};
}

// Sends the bytes; false once the client no longer takes them.
// The connection the thread serves, for the log of its end, and how many
// are served.
thread_local int t_connection = 0;
std::atomic<int> g_open{0};

// Logs the moment the connection the thread serves was seen gone.
void LogClosed()
{
    if (g_settings.logFolder.empty() || t_connection == 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.closed", t_connection);
    const std::string path = g_settings.logFolder + name;
    std::ofstream(path + ".partial", std::ios::binary | std::ios::trunc)
        << (static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    std::rename((path + ".partial").c_str(), path.c_str());
    t_connection = 0;
}

bool Send(tcp::socket& socket, const std::string& bytes)
{
    beast::error_code error;
    net::write(socket, net::buffer(bytes), error);
    if (error)
        LogClosed();
    return !error;
}

// A chunked reply after its head whose one framing element is as long as
// the reply says (without end for 0): a chunk line's extension or the
// leading zeros of its size, one trailer line, or the trailer lines.
bool LongFraming(tcp::socket& socket, const std::string& head, const ScriptedReply& reply)
{
    std::string before = "1\r\nx\r\n0\r\n";
    std::string filler;
    std::string after = "\r\n";
    if (reply.raw == "chunk-extension") {
        before = "1;ext=";
        filler = "e";
        after = "\r\nx\r\n0\r\n\r\n";
    } else if (reply.raw == "chunk-size") {
        before = "";
        filler = "0";
        after = "1\r\nx\r\n0\r\n\r\n";
    } else if (reply.raw == "trailer-line") {
        before += "X-T: ";
        filler = "t";
        after = "\r\n\r\n";
    } else {
        filler = "X-T: 1\r\n";
    }
    if (!Send(socket, head + before))
        return false;
    std::string piece;
    while (piece.size() < (std::size_t{64} << 10))
        piece += filler;
    for (std::uint64_t sent = 0; reply.rawBytes == 0 || sent < reply.rawBytes;) {
        std::size_t size = piece.size();
        if (reply.rawBytes != 0)
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, reply.rawBytes - sent)) / filler.size() *
                   filler.size();
        if (size == 0)
            break;
        if (!Send(socket, piece.substr(0, size)))
            return false;
        sent += size;
    }
    return Send(socket, after);
}

// The misbehaviour of a "RAW" reply, until the client goes; true when the
// connection serves on (the reply was a whole one).
bool Misbehave(tcp::socket& socket, const ScriptedReply& reply)
{
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n";
    if (reply.raw == "hang-up")
        return false;
    if (reply.raw == "reset") {
        const linger now{1, 0};
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(socket.release());
        return false;
    }
    if (reply.raw == "hang-up-later") {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return false;
    }
    if (reply.raw == "silent") {
        char byte;
        beast::error_code error;
        while (!error)
            socket.read_some(net::buffer(&byte, 1), error);
        LogClosed();
    } else if (reply.raw == "trickle") {
        const std::string whole = ok + "Content-Length: 5\r\n\r\nslow.";
        for (const char byte : whole) {
            if (!Send(socket, std::string(1, byte)))
                return false;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    } else if (reply.raw == "endless-head") {
        std::string lines;
        while (lines.size() < (std::size_t{64} << 10))
            lines += "X-Filler: " + std::string(1000, 'x') + "\r\n";
        if (Send(socket, "HTTP/1.1 200 OK\r\n"))
            while (Send(socket, lines)) {
            }
    } else if (reply.raw == "endless-body" || reply.raw == "endless-chunk") {
        const std::string head = reply.raw == "endless-body" ? ok + "Connection: close\r\n\r\n"
                                                             : ok + "Transfer-Encoding: chunked\r\n\r\n7fffffff\r\n";
        const std::string lines = TextLines(std::size_t{64} << 10);
        if (Send(socket, head))
            while (Send(socket, lines)) {
            }
    } else if (reply.raw == "tiny-chunks") {
        // Every chunk line within any limit, and the body growing by a byte
        // a line: a valid reply that comes as fast as it is read.
        const std::string chunk = "1;ext=" + std::string(60'000, 'e') + "\r\nx\r\n";
        std::string chunks;
        while (chunks.size() < (std::size_t{256} << 10))
            chunks += chunk;
        if (Send(socket, ok + "Transfer-Encoding: chunked\r\n\r\n"))
            while (Send(socket, chunks)) {
            }
    } else if (reply.raw == "endless-interim") {
        while (Send(socket, "HTTP/1.1 100 Continue\r\n\r\n")) {
        }
    } else if (reply.raw == "long-head") {
        std::string lines;
        while (lines.size() < reply.rawBytes)
            lines += "X-Filler: " + std::string(88, 'x') + "\r\n";
        return Send(socket, "HTTP/1.1 200 OK\r\n" + lines + "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    } else if (reply.raw == "chunk-extension" || reply.raw == "chunk-size" || reply.raw == "trailer-line" ||
               reply.raw == "trailers") {
        return LongFraming(socket, ok + "Transfer-Encoding: chunked\r\n\r\n", reply);
    } else if (reply.raw == "coding") {
        // Then closed: a body that is not chunked ends there.
        Send(socket, ok + "Transfer-Encoding: " + reply.rawArgument + "\r\n\r\n2\r\nok\r\n0\r\n\r\n");
        return false;
    } else if (reply.raw == "status") {
        char line[64];
        std::snprintf(line, sizeof line, "HTTP/1.1 %03u Odd\r\n", static_cast<unsigned>(reply.rawBytes));
        return Send(socket, line + std::string("Content-Type: text/plain\r\nContent-Length: 4\r\n\r\nfine"));
    } else if (reply.raw == "chunked-body") {
        if (!Send(socket, ok + "Transfer-Encoding: chunked\r\n\r\n"))
            return false;
        const std::string lines = TextLines(std::size_t{64} << 10);
        for (std::uint64_t sent = 0; sent < reply.rawBytes;) {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(lines.size(), reply.rawBytes - sent));
            std::ostringstream size;
            size << std::hex << piece;
            if (!Send(socket, size.str() + "\r\n" + lines.substr(0, piece) + "\r\n"))
                return false;
            sent += piece;
        }
        return Send(socket, "0\r\n\r\n");
    } else if (reply.raw == "body") {
        if (!Send(socket, ok + "Content-Length: " + std::to_string(reply.rawBytes) + "\r\n\r\n"))
            return false;
        const std::string lines = TextLines(std::size_t{1} << 20);
        for (std::uint64_t sent = 0; sent < reply.rawBytes;) {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(lines.size(), reply.rawBytes - sent));
            if (!Send(socket, lines.substr(0, piece)))
                return false;
            sent += piece;
        }
        return true;
    } else {
        Fail("no such misbehaviour: " + reply.raw);
    }
    return false;
}

// What follows a reply of an "AFTER" block; false when the connection ends.
bool After(tcp::socket& socket, const std::string& bytes, const std::string& after)
{
    if (after == "same-write")
        return Send(socket, bytes + bytes);
    if (!Send(socket, bytes))
        return false;
    if (after.size() > 2 && after.ends_with("ms")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(after)));
        return Send(socket, bytes);
    }
    if (after == "204") {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return Send(socket,
                    "HTTP/1.1 204 No Content\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes);
    }
    Fail("no such thing to do after a reply: " + after);
}

void Serve(tcp::socket socket, int connection)
{
    t_connection = connection;
    ++g_open;
    const struct Served {
        ~Served() { --g_open; }
    } served;
    if (const std::optional<ScriptedReply> closing = Scripted("CONNECTION " + std::to_string(connection));
        closing && closing->raw == "close-unread") {
        beast::error_code error;
        socket.wait(tcp::socket::wait_read, error);
        ::close(socket.release());
        return;
    }
    beast::flat_buffer buffer;
    beast::error_code error;
    for (;;) {
        http::request<http::string_body> request;
        http::read(socket, buffer, request, error);
        if (error) {
            LogClosed();
            break;
        }
        LogRequest(request, connection);
        const ScriptedReply reply = Answer(request);
        if (!reply.raw.empty()) {
            if (Misbehave(socket, reply))
                continue;
            break;
        }
        // Each on its own, a moment apart, as a service that goes on working
        // after it has said so.
        for (std::size_t i = 0; i < reply.interim; ++i) {
            if (!Send(socket, i % 2 == 0 ? "HTTP/1.1 100 Continue\r\n\r\n"
                                         : "HTTP/1.1 102 Processing\r\nX-Progress: working\r\n\r\n"))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        http::response<http::string_body> response;
        response.version(request.version());
        response.result(reply.status);
        response.reason(reply.reason);
        if (reply.contentType)
            response.set(http::field::content_type, *reply.contentType);
        response.body() = reply.body;
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        if (reply.after.empty()) {
            http::write(socket, response, error);
            if (error || !response.keep_alive())
                break;
            continue;
        }
        std::ostringstream written;
        written << response;
        const std::string bytes = written.str();
        if (!After(socket, bytes, reply.after) || !response.keep_alive())
            break;
    }
    socket.shutdown(tcp::socket::shutdown_send, error);
}

// Threads waiting for a connection, as a service's pool of workers does:
// the one that takes a connection serves it and then waits again, and one
// more is started whenever none is left waiting. They take connections one
// at a time, so that each is numbered in the order it came.
std::atomic<int> g_accepting{0};
std::mutex g_acceptMutex;

void AcceptAndServe(net::io_context& context, int listener)
{
    for (;;) {
        ++g_accepting;
        int fd = -1;
        int connection = 0;
        {
            const std::lock_guard lock(g_acceptMutex);
            fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                connection = ++g_connectionCount;
                if (g_connectionLog >= 0)
                    WriteAll(g_connectionLog, "c");
            }
        }
        if (--g_accepting == 0)
            std::thread(AcceptAndServe, std::ref(context), listener).detach();
        if (fd < 0)
            continue;
        beast::error_code error;
        tcp::socket socket(context);
        socket.assign(tcp::v4(), fd, error);
        if (error) {
            ::close(fd);
            continue;
        }
        Serve(std::move(socket), connection);
    }
}

// Ends the program once its standard input ends.
// Ends the program once its standard input ends: a moment later while a
// connection is still served, so that the end of a connection its client
// has just closed (as a program does before it ends its service) is logged.
void WatchInput()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (g_open > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::_Exit(0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::signal(SIGPIPE, SIG_IGN);
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--service" && i + 1 < argc) {
            g_settings.templateEngine = true;
            g_settings.serviceName = argv[i + 1];
        }
    }
    g_settings.logFolder = Environment("KEL_STAND_IN_LOG");
    g_settings.silent = Environment("KEL_STAND_IN_MODE") == "silent";
    if (const char* secret = std::getenv("KEL_STAND_IN_SECRET"); secret != nullptr && !g_settings.templateEngine) {
        g_settings.secret = FromHex(secret);
        if (const std::string id = Environment("KEL_STAND_IN_SECRET_ID"); !id.empty())
            g_settings.secretId = id;
    }
    if (const std::string script = Environment("KEL_STAND_IN_SCRIPT"); !script.empty())
        LoadScript(script);

    if (!g_settings.logFolder.empty()) {
        std::ofstream(g_settings.logFolder + "/started", std::ios::binary | std::ios::trunc);
        g_connectionLog =
            ::open((g_settings.logFolder + "/connections").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    std::thread(WatchInput).detach();
    if (g_settings.silent) {
        for (;;)
            ::pause();
    }
    net::io_context context{1};
    tcp::acceptor acceptor(context, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    const std::string url = "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/";
    if (g_settings.templateEngine) {
        if (g_settings.serviceName != "TemplateEngine") {
            WriteAll(STDOUT_FILENO, R"({"success":false,"message":"No service )" + g_settings.serviceName +
                                        R"(","token":""})"
                                        "\r\n");
            for (;;)
                ::pause();
        }
        g_settings.token = RandomToken();
        if (const char* line = std::getenv("KEL_STAND_IN_FIRST_LINE"); line != nullptr)
            WriteAll(STDOUT_FILENO, std::string(line) + "\r\n");
        else
            WriteAll(STDOUT_FILENO,
                     R"({"success":true,"message":")" + url + R"(","token":")" + g_settings.token + R"("})" + "\r\n");
    } else {
        WriteAll(STDOUT_FILENO, url + "\n");
    }
    AcceptAndServe(context, acceptor.native_handle());
}
