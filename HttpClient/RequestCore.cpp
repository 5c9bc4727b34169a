#include "HttpClient/RequestCore.h"

#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "HttpClient/Exchange.h"
#include "HttpClient/JsonReply.h"

namespace Orvalin::HttpClient {

namespace {

// A header's name or value that would end its line, or the head, early.
void CheckHeaderText(const std::string& text)
{
    if (text.find_first_of("\r\n", 0, 3) != std::string::npos)
        throw std::invalid_argument("A header of the request holds a line break or a NUL character");
}

}  // namespace

RealHttpClient::RealHttpClient(std::shared_ptr<detail::ServiceRoute> route) : m_route(std::move(route)) {}

RealHttpClient::~RealHttpClient() = default;

pplx::task<std::shared_ptr<detail::Received>> RealHttpClient::Send(web::http::http_request request,
                                                                   const std::string* body,
                                                                   const std::shared_ptr<detail::RequestWatch>& watch)
{
    // The base's path with the request's path and query appended, as the
    // request is signed (AuthMechanisms.cpp).
    std::string target =
        web::uri_builder(m_route->baseUri).append(request.request_uri()).to_uri().resource().to_string();
    if (target.empty())
        target = "/";
    const std::string method = request.method();
    CheckHeaderText(method + target);
    if (method.find(' ') != std::string::npos || target.find(' ') != std::string::npos)
        throw std::invalid_argument("The request's method or URI holds a space");
    // The connection carries no other request (Exchange.h).
    std::string bytes =
        method + " " + target + " HTTP/1.1\r\nHost: " + m_route->authority + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : request.headers()) {
        CheckHeaderText(name);
        CheckHeaderText(value);
        bytes += name + ": " + value + "\r\n";
    }
    if (body != nullptr)
        bytes += "Content-Length: " + std::to_string(body->size()) + "\r\n\r\n" + *body;
    else if (method != "GET" && method != "HEAD")
        bytes += "Content-Length: 0\r\n\r\n";
    else
        bytes += "\r\n";
    watch->Hold(m_route);
    pplx::task_completion_event<std::shared_ptr<detail::Received>> done;
    detail::StartExchange(m_route->channel, std::move(bytes), detail::RequestKind::Of(method), watch,
                          [done](std::shared_ptr<detail::Received> received) { done.set(std::move(received)); });
    return pplx::create_task(done, detail::RunAtOnce());
}

namespace {

class RunAtOnceScheduler final : public pplx::scheduler_interface {
public:
    void schedule(pplx::TaskProc_t task, void* parameter) override { task(parameter); }
};

// The route a reusing factory hands out.
struct ReusedRoute {
    std::mutex mutex;
    std::shared_ptr<detail::ServiceRoute> route;
};

}  // namespace

namespace detail {

ServiceRoute::ServiceRoute(const ServiceAddress& checked, bool ahead)
    : address(checked),
      baseUri(checked.Text()),
      authority(baseUri.host() + (baseUri.port() > 0 ? ":" + std::to_string(baseUri.port()) : "")),
      channel(std::make_shared<Channel>(checked, ahead))
{
    // The library runs what continues a request without options of its own
    // on its pool, of one thread.
    SetUpLibrary();
}

pplx::task_options RunAtOnce()
{
    static const std::shared_ptr<pplx::scheduler_interface> scheduler = std::make_shared<RunAtOnceScheduler>();
    return pplx::task_options(scheduler);
}

}  // namespace detail

std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const ServiceAddress& address)
{
    return std::make_unique<RealHttpClient>(std::make_shared<detail::ServiceRoute>(address, false));
}

ClientFactory MakeReusingClientFactory()
{
    auto reused = std::make_shared<ReusedRoute>();
    return [reused](const ServiceAddress& address) -> std::unique_ptr<detail::HttpClient> {
        std::shared_ptr<detail::ServiceRoute> replaced;
        std::unique_lock lock(reused->mutex);
        // A request still under way on a replaced route keeps it alive.
        if (!reused->route || reused->route->address != address)
            replaced = std::exchange(reused->route, std::make_shared<detail::ServiceRoute>(address, true));
        auto handedOut = std::make_unique<RealHttpClient>(reused->route);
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

Reply ReadReply(detail::Received& received, const std::string& operation,
                const std::shared_ptr<detail::RequestWatch>& watch)
{
    // A reply cut short at a limit, or by the cancel, is no reply.
    watch->ThrowIfStopped(operation);
    if (!received.failure.empty())
        throw LocalException(operation, received.failure, "");
    ResponseData data;
    data.status = received.status;
    data.reasonPhrase = HeaderText(received.reason);
    data.contentType = HeaderText(received.contentType);
    // The library reads the body as text (only for a textual content type)
    // from the bytes taken, which then go.
    std::string body = detail::ReplyBodyText(received.contentType, std::move(received.body));
    if (FirstInvalidUtf8(body) != std::string::npos)
        throw LocalException(operation, "The reply body is not UTF-8 text", "");
    data.body = std::move(body);
    return std::make_shared<ResponseData>(std::move(data));
}

}  // namespace

pplx::task<Reply> InvokeRequestTask(const ServiceAddress& base, const AuthMechanism& mechanism,
                                    const ClientFactory& factory, const web::uri& requestUri,
                                    const web::json::value& body, const std::string& operation,
                                    const std::wstring& method, const std::shared_ptr<detail::RequestWatch>& watch)
{
    try {
        const std::unique_ptr<detail::HttpClient> client = factory(base);
        if (!client)
            throw std::runtime_error("The client factory made no client");
        web::http::http_request request = detail::NewHttpRequest(method);
        request.set_request_uri(requestUri);
        request.headers().add("Accept", "application/json");
        // The bytes the request carries are the bytes signed.
        const std::string bytes = body.is_null() ? std::string() : body.serialize();
        mechanism.Apply(request, web::uri(base.Text()), body.is_null() ? nullptr : &bytes);
        if (!body.is_null())
            request.headers().add("Content-Type", "application/json");
        // The request and its reading run to their end on the exchange's
        // thread after the client is gone, unless the watch stops them.
        return client->Send(std::move(request), body.is_null() ? nullptr : &bytes, watch)
            .then(
                [operation, watch](const std::shared_ptr<detail::Received>& received) {
                    return ReadReply(*received, operation, watch);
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
