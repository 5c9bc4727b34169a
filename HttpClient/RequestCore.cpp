#include "HttpClient/RequestCore.h"

#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "HttpClient/JsonReply.h"
#include "HttpClient/ReplyIntake.h"

namespace Orvalin::HttpClient {

RealHttpClient::RealHttpClient(std::shared_ptr<detail::LibraryClient> shared) : m_client(std::move(shared)) {}

RealHttpClient::~RealHttpClient() = default;

pplx::task<web::http::http_response> RealHttpClient::Send(web::http::http_request request,
                                                          const std::shared_ptr<detail::RequestWatch>& watch)
{
    request.headers().add("Host", m_client->authority);
    request.headers().add(
        detail::ReplyIntake::RequestNumberHeader,
        std::to_string(m_client->intake->Expect(watch, request.method() == "HEAD", m_client->host, m_client->port)));
    watch->Hold(m_client);
    return m_client->client->request(std::move(request), watch->Token());
}

namespace {

class RunAtOnceScheduler final : public pplx::scheduler_interface {
public:
    void schedule(pplx::TaskProc_t task, void* parameter) override { task(parameter); }
};

web::http::client::http_client_config ClientConfiguration()
{
    detail::SetUpLibrary();
    web::http::client::http_client_config configuration;
    configuration.set_timeout(std::chrono::seconds(RequestTimeoutSeconds));
    return configuration;
}

// The library client a reusing factory hands out, and its base URI.
struct ReusedClient {
    std::mutex mutex;
    web::uri baseUri;
    std::shared_ptr<detail::LibraryClient> client;
};

}  // namespace

namespace detail {

LibraryClient::LibraryClient(const web::uri& baseUri)
    : authority(baseUri.host() + (baseUri.port() > 0 ? ":" + std::to_string(baseUri.port()) : "")),
      host(baseUri.host()),
      port(baseUri.port() > 0 ? baseUri.port() : 80),
      intake(ReplyIntake::Shared())
{
    web::uri_builder local(baseUri);
    local.set_scheme("http").set_host("127.0.0.1").set_port(intake->Port());
    client = std::make_shared<web::http::client::http_client>(local.to_uri(), ClientConfiguration());
}

LibraryClient::~LibraryClient()
{
    ReleaseOnLibraryThread(std::move(client));
}

void ReleaseOnLibraryThread(std::shared_ptr<web::http::client::http_client> client)
{
    if (!client || client.use_count() != 1)
        return;
    if (OnLibraryThread()) {
        client.reset();
        return;
    }
    // Waited for, so that no client is left in the pool's queue when the
    // program ends (the queue's tasks are dropped then, never run). The task
    // ends the client itself: the task's copy of its function may outlive it.
    auto held = std::make_shared<std::shared_ptr<web::http::client::http_client>>(std::move(client));
    pplx::create_task([held] { held->reset(); }).wait();
}

pplx::task_options RunAtOnce()
{
    static const std::shared_ptr<pplx::scheduler_interface> scheduler = std::make_shared<RunAtOnceScheduler>();
    return pplx::task_options(scheduler);
}

}  // namespace detail

std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const web::uri& baseUri)
{
    return std::make_unique<RealHttpClient>(std::make_shared<detail::LibraryClient>(baseUri));
}

ClientFactory MakeReusingClientFactory()
{
    auto reused = std::make_shared<ReusedClient>();
    return [reused](const web::uri& baseUri) -> std::unique_ptr<detail::HttpClient> {
        std::shared_ptr<detail::LibraryClient> replaced;
        std::unique_lock lock(reused->mutex);
        // A client still sending for a replaced one keeps its own alive.
        if (!reused->client || reused->baseUri != baseUri) {
            replaced = std::exchange(reused->client, std::make_shared<detail::LibraryClient>(baseUri));
            reused->baseUri = baseUri;
        }
        auto handedOut = std::make_unique<RealHttpClient>(reused->client);
        lock.unlock();
        return handedOut;
    };
}

namespace {

// Header texts come from the peer and may hold any bytes; they are kept,
// with what is no UTF-8 replaced, rather than losing the reply.
std::wstring HeaderText(const std::string& text)
{
    return WideFromExceptionText(text.c_str());
}

pplx::task<Reply> ReadReply(const web::http::http_response& response, const std::string& operation,
                            const std::shared_ptr<detail::RequestWatch>& watch,
                            const std::shared_ptr<detail::ReplyBody>& replyBody)
{
    // Followed whatever becomes of the reply: a failure of the library's
    // reading that nobody took would end the program. (Not content_ready(),
    // whose task makes a reply object of the library's, which a program
    // that loads the library on first use cannot make.)
    pplx::task<utility::size64_t> content = pplx::create_task(response._get_impl()->_get_data_available());
    detail::ObserveFailure(content);
    utility::size64_t length = 0;
    if (response.headers().match("Content-Length", length)) {
        if (length > watch->Terms().bodyBytes) {
            watch->Stop(watch->BodyLimitText());
            throw LocalException(operation, watch->BodyLimitText(), "");
        }
        replyBody->Reserve(static_cast<std::size_t>(length));
    }
    ResponseData data;
    data.status = response.status_code();
    data.reasonPhrase = HeaderText(response.reason_phrase());
    data.contentType = HeaderText(response.headers().content_type());
    // Queued behind the library's work (not run at once): the body's end is
    // told from inside the library's handler that reads it, whose return
    // puts the connection back for the next request; a caller woken before
    // that would open another.
    return content.then([data, operation, watch, replyBody, response](utility::size64_t) mutable {
        // A body cut short at its limit is no reply.
        watch->ThrowIfStopped(operation);
        // The library reads the body as text (only for a textual content
        // type) from the bytes taken, which then go.
        const auto& message = response._get_impl();
        message->set_instream(Concurrency::streams::bytestream::open_istream(replyBody->Take()));
        std::string body = message->extract_utf8string(false);
        message->set_instream(Concurrency::streams::istream());
        if (FirstInvalidUtf8(body) != std::string::npos)
            throw LocalException(operation, "The reply body is not UTF-8 text", "");
        data.body = std::move(body);
        return std::make_shared<ResponseData>(std::move(data));
    });
}

}  // namespace

pplx::task<Reply> InvokeRequestTask(const web::uri& baseUri, const AuthMechanism& mechanism,
                                    const ClientFactory& factory, const web::uri& requestUri,
                                    const web::json::value& body, const std::string& operation,
                                    const std::wstring& method, const std::shared_ptr<detail::RequestWatch>& watch)
{
    try {
        const std::unique_ptr<detail::HttpClient> client = factory(baseUri);
        if (!client)
            throw std::runtime_error("The client factory made no client");
        web::http::http_request request = detail::NewHttpRequest(method);
        request.set_request_uri(requestUri);
        request.headers().add("Accept", "application/json");
        // The bytes the request carries are the bytes signed.
        const std::string bytes = body.is_null() ? std::string() : body.serialize();
        mechanism.Apply(request, baseUri, body.is_null() ? nullptr : &bytes);
        if (!body.is_null())
            detail::SetBody(request, bytes, "application/json");
        auto replyBody = std::make_shared<detail::ReplyBody>(watch);
        request.set_response_stream(replyBody->Stream());
        // The request and its reading run to their end as the library's work
        // after the client is gone, unless the watch cancels them.
        return client->Send(std::move(request), watch)
            .then(
                [operation, watch, replyBody](const web::http::http_response& response) {
                    return ReadReply(response, operation, watch, replyBody);
                },
                detail::RunAtOnce());
    } catch (const std::exception& e) {
        throw LocalException(operation, e.what(), "");
    }
}

ErrorData ExtractErrorData(const ResponseData& reply)
{
    if (reply.contentType != L"application/json")
        return ErrorData{reply.status, Utf16ToUtf8Lossy(reply.reasonPhrase), reply.body};
    try {
        const web::json::value json = ParseReply(reply.body);
        ErrorData error;
        error.message = ReplyText(ReplyMember(json, "message", "the reply"), "\"message\"");
        error.developerMessage = ReplyText(ReplyMember(json, "developerMessage", "the reply"), "\"developerMessage\"");
        error.status = static_cast<int32_t>(ReplyInteger(ReplyMember(json, "status", "the reply"), "\"status\"",
                                                         std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max()));
        return error;
    } catch (const ReplyFault& e) {
        return ErrorData{500, std::string("Unable to parse JSON response (") + e.what() + ")", ""};
    }
}

}  // namespace Orvalin::HttpClient
