#pragma once
// The one path every request to the product's HTTP services takes: a client
// per request from a factory for the service's address (ServiceAddress.h,
// checked as a whole before anything is sent), the request with its
// headers, authorisation and
// JSON body, and the reply handed over as ResponseData through a task of the
// HTTP library (by a shared pointer: the library's tasks copy their results at
// every step, and a reply's body is held once). InvokeRequest adds the status check and the parsing into a
// result type, and gives a deferred result that the caller's thread waits on,
// within the service's terms (ServiceWaits.h):
//
//   const ServiceAddress base = ServiceAddress::Parse("http://127.0.0.1:8080");
//   std::future<HGX::DDLResponse> ddl = InvokeRequest<HGX::DDLResponse>(
//       base, mechanism, CreateRealHttpClient, L"GET", uri, web::json::value::null(), "get drop DDL", terms);
//   const HGX::DDLResponse reply = ddl.get();   // waits; throws Exception
//
// A result type T has its parse function found by argument-dependent lookup:
//   T ParseResponse(std::type_identity<T>, const std::string& operation, const ResponseData& reply);
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <cpprest/containerstream.h>
#include <cpprest/http_client.h>
#include <cpprest/json.h>

#include "HttpClient/HttpClientExceptions.h"
#include "HttpClient/RequestWatch.h"
#include "HttpClient/ServiceAddress.h"
#include "HttpClient/ServiceWaits.h"

namespace Orvalin::HttpClient {

namespace detail {

class Channel;
struct Received;

// A client bound to one base URI.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends the request, with the bytes of its body (null for none), within
    // the watch's terms, its cancel the watch's (Exchange.h).
    virtual pplx::task<std::shared_ptr<Received>> Send(web::http::http_request request, const std::string* body,
                                                       const std::shared_ptr<RequestWatch>& watch) = 0;
};

// A service's address, its base URI and the channel its requests go
// through.
struct ServiceRoute {
    // A channel that makes the connection of its next request ahead, or not.
    ServiceRoute(const ServiceAddress& address, bool ahead);

    ServiceAddress address;
    web::uri baseUri;
    // The service's, which each request carries as its Host.
    utility::string_t authority;
    std::shared_ptr<Channel> channel;
};

}  // namespace detail

// Sends over a route of its own or one shared with the other clients of a
// reusing factory.
class RealHttpClient : public detail::HttpClient {
public:
    explicit RealHttpClient(std::shared_ptr<detail::ServiceRoute> route);
    ~RealHttpClient() override;
    RealHttpClient(const RealHttpClient&) = delete;
    RealHttpClient& operator=(const RealHttpClient&) = delete;
    pplx::task<std::shared_ptr<detail::Received>> Send(web::http::http_request request, const std::string* body,
                                                       const std::shared_ptr<detail::RequestWatch>& watch) override;

private:
    std::shared_ptr<detail::ServiceRoute> m_route;
};

// Makes a client for a service's address; the caller owns it alone.
using ClientFactory = std::function<std::unique_ptr<detail::HttpClient>(const ServiceAddress& address)>;

// The default factory: a new client for every request, whose connection is
// made when it goes.
std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const ServiceAddress& address);

// A factory whose clients all send through one channel for as long as the
// address stays the same, so that a service asked again has the connection
// of its next read made ahead (Exchange.h) instead of waiting for it; a
// request to another address (a service started again elsewhere) replaces
// it, and the connection it made ahead is closed once no request holds it.
// Copies of the factory share that channel. The service clients keep one
// such factory each.
ClientFactory MakeReusingClientFactory();

// The authorisation of a request (AuthMechanisms.h).
class AuthMechanism {
public:
    virtual ~AuthMechanism() = default;
    // Adds what the mechanism needs to the request; the body is not yet
    // attached when this runs, so its bytes (as the request will carry them)
    // come separately, null for none.
    virtual void Apply(web::http::http_request& request, const web::uri& baseUri, const std::string* body) const = 0;
    // For a receiving side: true when the incoming request is authorised;
    // when false the reply has been filled.
    virtual bool Validate(const web::http::http_request& request, web::http::http_response& reply) const = 0;
};

// The reply of one request.
struct ResponseData {
    int32_t status = 0;
    std::wstring reasonPhrase;
    // The Content-Type header as received, parameters included.
    std::wstring contentType;
    // The body read as text, as UTF-8: held once, where a wide copy would
    // hold four bytes for each.
    std::string body;
};

// Its one taker may move the body out, which a long reply then holds once.
using Reply = std::shared_ptr<ResponseData>;

// Sends the request (a null body means none) within the watch's terms and
// gives the reply through a task. What fails here, on the calling thread, is
// thrown as LocalException of the operation; what fails in the exchange
// surfaces when the task's result is taken. A reply whose head or body
// passes its limit fails naming the service and the limit.
pplx::task<Reply> InvokeRequestTask(const ServiceAddress& base, const AuthMechanism& mechanism,
                                    const ClientFactory& factory, const web::uri& requestUri,
                                    const web::json::value& body, const std::string& operation,
                                    const std::wstring& method, const std::shared_ptr<detail::RequestWatch>& watch);

// The service's own account of a failed reply: the JSON members "message",
// "developerMessage" and "status" of an "application/json" reply, otherwise
// its status, reason phrase and body.
ErrorData ExtractErrorData(const ResponseData& reply);

namespace detail {

// A request of the HTTP library with the method (NewHttpRequest.cpp).
web::http::http_request NewHttpRequest(const std::wstring& method);

// A reply's body read as text as the HTTP library reads it (only for a
// textual content type, in its character set), as UTF-8 (NewHttpRequest.cpp).
std::string ReplyBodyText(const std::string& contentType, std::vector<std::uint8_t> body);

// How the HTTP library runs its work (LibraryPool.cpp), set up before the
// first client: on one thread of the library's own pool.
void SetUpLibrary();

// Whether this thread is the library's pool thread.
bool OnLibraryThread();

// Options for the continuations of a request's tasks: each runs at once on
// the thread that completes the task before it (the exchange's thread),
// instead of being queued behind whatever is queued there. They are short
// and wait for nothing.
pplx::task_options RunAtOnce();

// Gives the message the bytes as its body, with the content type and their
// length. The library's own way from a text reads the text's bytes through a
// stream of another character type, which the sanitizers rightly refuse.
template <typename Message>
void SetBody(Message& message, const std::string& bytes, const std::string& contentType)
{
    std::vector<uint8_t> octets(bytes.begin(), bytes.end());
    message.set_body(Concurrency::streams::bytestream::open_istream(std::move(octets)), bytes.size(), contentType);
}

// Marks a failure of the task as seen, so that a result nobody takes does not
// end the program when the library drops the task.
template <typename T>
void ObserveFailure(const pplx::task<T>& task)
{
    task.then(
        [](const pplx::task<T>& done) {
            try {
                done.get();
            } catch (...) {
            }
        },
        RunAtOnce());
}

// Tells the watch when the task ends, and marks its failure as seen.
template <typename T>
void Follow(const pplx::task<T>& task, std::shared_ptr<RequestWatch> watch)
{
    task.then(
        [watch = std::move(watch)](const pplx::task<T>& done) {
            try {
                done.get();
            } catch (...) {
            }
            watch->Ended();
        },
        RunAtOnce());
}

}  // namespace detail

// The deferred result of a task: taking it waits for the task on the caller's
// thread, within the watch's terms (RequestWatch::Await), and moves the
// result out of the task. A request the watch stopped fails with the stop's
// reason; a failure of the HTTP library (reading a body as text) becomes
// LocalException of the operation with an empty detail; every other failure
// passes unchanged.
template <typename T>
std::future<T> DeferResult(pplx::task<std::shared_ptr<T>> task, std::string operation,
                           std::shared_ptr<detail::RequestWatch> watch)
{
    detail::Follow(task, watch);
    // What the request was sent through goes with the result, taken or not.
    struct Sender {
        std::shared_ptr<detail::RequestWatch> watch;
        ~Sender()
        {
            if (watch)
                watch->Release();
        }
    };
    auto sender = std::make_shared<Sender>();
    sender->watch = watch;
    return std::async(std::launch::deferred,
                      [task = std::move(task), operation = std::move(operation), watch = std::move(watch),
                       sender = std::move(sender)]() -> T {
                          watch->Await(operation);
                          try {
                              return std::move(*task.get());
                          } catch (const web::http::http_exception& e) {
                              watch->ThrowIfStopped(operation);
                              throw LocalException(operation, e.what(), "");
                          } catch (...) {
                              watch->ThrowIfStopped(operation);
                              throw;
                          }
                      });
}

// The request of InvokeRequestTask within the service's terms, checked and
// parsed into T: a status of 400 or more throws RemoteException with
// ExtractErrorData of the reply.
template <typename T>
std::future<T> InvokeRequest(const ServiceAddress& base, const AuthMechanism& mechanism, const ClientFactory& factory,
                             const std::wstring& method, const web::uri& requestUri, const web::json::value& body,
                             const std::string& operation, const ServiceTerms& terms)
{
    auto watch = std::make_shared<detail::RequestWatch>(terms);
    pplx::task<std::shared_ptr<T>> parsed =
        InvokeRequestTask(base, mechanism, factory, requestUri, body, operation, method, watch)
            .then(
                [operation](const Reply& reply) {
                    if (reply->status >= 400)
                        throw RemoteException(operation, ExtractErrorData(*reply));
                    return std::make_shared<T>(ParseResponse(std::type_identity<T>{}, operation, *reply));
                },
                detail::RunAtOnce());
    return DeferResult(std::move(parsed), operation, std::move(watch));
}

}  // namespace Orvalin::HttpClient
