#pragma once
// The client of the Hadrel adapter service, which serves adapter-managed
// targets: the DDL of an object (create, drop, comment) and the jobs it runs
// for them. Requests are signed once SetSharedSecret has given the secret;
// each returns a deferred result whose taking waits and throws the
// exceptions of HttpClientExceptions.h, within the adapter's terms (Terms).
// Each request goes over a connection of its own; a client's reads (and
// those of its copies) have theirs made ahead (Exchange.h). The address
// (host and port) is checked as a whole with each request: a port outside
// 1 to 65535 reaches no service and is refused naming the address.
//
//   HGX::Client client({"127.0.0.1", 8080, "hgx"});
//   client.SetSharedSecret(secret);
//   for (const std::string& statement : client.GetDropDdl(42).get().statements) ...
//
// The requests, below http://<host>:<port>/<contextPath>/rest/v1:
//   GET  object/<key>/ddl/COMMENT                               get comment DDL
//   GET  object/<key>/ddl/CREATE?tokens=<b>&columnsOnly=<b>     get create DDL
//   GET  object/<key>/ddl/DROP                                  get drop DDL
//   GET  task/<runId>                                           get job status
//   POST task  {"actionType","objectId","sequenceId","taskId"}  invoke job
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <type_traits>
#include <vector>

#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/RequestCore.h"

namespace Orvalin::HGX {

// A reply's body: the adapter sends an object's DDL statements and a task's
// state with its messages, which are far smaller.
inline constexpr std::size_t AdapterReplyBodyBytes = std::size_t{4} << 20;

struct ClientSettings {
    std::string host;
    int32_t port = 0;
    std::string contextPath;
};

struct DDLResponse {
    // In the order the service gave them.
    std::vector<std::string> statements;
};

struct TaskMessage {
    std::string messageTimestamp;
    std::string messageText;
    std::string messageStatus;
};

// The state of one adapter task.
struct Response {
    int64_t runId = 0;
    int32_t sequenceId = 0;
    int32_t taskId = 0;
    int32_t actionType = 0;
    int32_t objectId = 0;
    std::string taskStatus;
    std::vector<TaskMessage> messages;
};

class Client {
public:
    explicit Client(ClientSettings settings);
    // Sending through the factory's clients: a reusing factory
    // (HttpClient::MakeReusingClientFactory) shared by several clients lets
    // them share its connection.
    Client(ClientSettings settings, HttpClient::ClientFactory factory);

    std::future<DDLResponse> GetCommentDdl(int32_t objectKey) const;
    std::future<DDLResponse> GetCreateDdl(int32_t objectKey, bool tokens, bool columnsOnly) const;
    std::future<DDLResponse> GetDropDdl(int32_t objectKey) const;
    std::future<Response> GetJobStatus(int64_t runId) const;
    std::future<Response> InvokeJob(int32_t objectId, int32_t actionType, int32_t sequenceId, int32_t taskId) const;

    // Every later request is signed with this secret.
    void SetSharedSecret(const HttpClient::SharedSecret& secret);

    // What a request may take and send: 900 s, a head of 64 KiB, a body of
    // AdapterReplyBodyBytes; failures name "the adapter service at
    // <host>:<port>".
    HttpClient::ServiceTerms Terms() const;

private:
    template <typename T>
    std::future<T> Invoke(const wchar_t* method, const std::vector<std::string>& segments, const std::string& query,
                          const web::json::value& body, const std::string& operation) const;

    std::string m_host;
    int32_t m_port;
    std::string m_contextPath;
    HttpClient::ClientFactory m_factory;
    HttpClient::SharedSecretAuthMechanism m_mechanism;
};

// A JSON array of strings. "Unexpected JSON response -- object is not an
// array" or "Unable to parse JSON response (<what is wrong>)" as
// LocalException with the body as detail.
DDLResponse ParseDdlResponse(const std::string& operation, const HttpClient::ResponseData& reply);
// A JSON object with "taskStatus", "runId", "sequenceId", "taskId",
// "actionType", "objectId" and, when it is an array, "messages"; fails as
// ParseDdlResponse.
Response ParseTaskResponse(const std::string& operation, const HttpClient::ResponseData& reply);

inline DDLResponse ParseResponse(std::type_identity<DDLResponse>, const std::string& operation,
                                 const HttpClient::ResponseData& reply)
{
    return ParseDdlResponse(operation, reply);
}
inline Response ParseResponse(std::type_identity<Response>, const std::string& operation,
                              const HttpClient::ResponseData& reply)
{
    return ParseTaskResponse(operation, reply);
}

}  // namespace Orvalin::HGX
