#include "HttpClient/HgxClient.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "HttpClient/JsonReply.h"

namespace Orvalin::HGX {

namespace {

// The host and context path go into the URI as they are; one that could
// carry a query, a fragment, a login or a blank there would send the request,
// and its signature, elsewhere.
bool IsSafeAddressPart(const std::string& text, bool isHost)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == ' ' || c == '?' || c == '#' || c == '@' || (isHost && c == '/'))
            return false;
    }
    return true;
}

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

HttpClient::LocalException ParseFailure(const std::string& operation, const std::string& reason,
                                        const HttpClient::ResponseData& reply)
{
    return HttpClient::LocalException(operation, "Unable to parse JSON response (" + reason + ")", reply.body);
}

}  // namespace

Client::Client(ClientSettings settings) : Client(std::move(settings), HttpClient::MakeReusingClientFactory()) {}

Client::Client(ClientSettings settings, HttpClient::ClientFactory factory)
    : m_host(std::move(settings.host)),
      m_port(settings.port),
      m_contextPath(std::move(settings.contextPath)),
      m_factory(std::move(factory)),
      m_mechanism(HttpClient::SharedSecret{0, {}})
{}

void Client::SetSharedSecret(const HttpClient::SharedSecret& secret)
{
    m_mechanism = HttpClient::SharedSecretAuthMechanism(secret);
}

template <typename T>
std::future<T> Client::Invoke(const wchar_t* method, const std::vector<std::string>& segments, const std::string& query,
                              const web::json::value& body, const std::string& operation) const
{
    if (!IsSafeAddressPart(m_host, true) || !IsSafeAddressPart(m_contextPath, false))
        throw HttpClient::LocalException(operation, "Invalid adapter address", "");
    web::uri requestUri;
    try {
        // As a text, checked whole where every request's address is: a port
        // that a number of its own would carry elsewhere is refused there.
        const HttpClient::ServiceAddress base =
            HttpClient::ServiceAddress::Parse("http://" + m_host + ":" + std::to_string(m_port));
        web::uri_builder request("/");
        request.append_path(m_contextPath).append_path("rest/v1");
        for (const std::string& segment : segments)
            request.append_path(segment);
        if (!query.empty())
            request.append_query(query);
        requestUri = request.to_uri();
        return HttpClient::InvokeRequest<T>(base, m_mechanism, m_factory, method, requestUri, body, operation, Terms());
    } catch (const HttpClient::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw HttpClient::LocalException(operation, e.what(), "");
    }
}

HttpClient::ServiceTerms Client::Terms() const
{
    HttpClient::ServiceTerms terms;
    terms.service = "the adapter service at " + m_host + ":" + std::to_string(m_port);
    terms.bodyBytes = AdapterReplyBodyBytes;
    return terms;
}

std::future<DDLResponse> Client::GetCommentDdl(int32_t objectKey) const
{
    return Invoke<DDLResponse>(L"GET", {"object", std::to_string(objectKey), "ddl", "COMMENT"}, "",
                               web::json::value::null(), "get comment DDL");
}

std::future<DDLResponse> Client::GetCreateDdl(int32_t objectKey, bool tokens, bool columnsOnly) const
{
    web::uri_builder query;
    query.append_query("tokens", Bool(tokens)).append_query("columnsOnly", Bool(columnsOnly));
    return Invoke<DDLResponse>(L"GET", {"object", std::to_string(objectKey), "ddl", "CREATE"}, query.query(),
                               web::json::value::null(), "get create DDL");
}

std::future<DDLResponse> Client::GetDropDdl(int32_t objectKey) const
{
    return Invoke<DDLResponse>(L"GET", {"object", std::to_string(objectKey), "ddl", "DROP"}, "",
                               web::json::value::null(), "get drop DDL");
}

std::future<Response> Client::GetJobStatus(int64_t runId) const
{
    return Invoke<Response>(L"GET", {"task", std::to_string(runId)}, "", web::json::value::null(), "get job status");
}

std::future<Response> Client::InvokeJob(int32_t objectId, int32_t actionType, int32_t sequenceId, int32_t taskId) const
{
    web::json::value body = web::json::value::object();
    body["objectId"] = web::json::value::number(objectId);
    body["actionType"] = web::json::value::number(actionType);
    body["sequenceId"] = web::json::value::number(sequenceId);
    body["taskId"] = web::json::value::number(taskId);
    return Invoke<Response>(L"POST", {"task"}, "", body, "invoke job");
}

DDLResponse ParseDdlResponse(const std::string& operation, const HttpClient::ResponseData& reply)
{
    DDLResponse response;
    try {
        const web::json::value json = HttpClient::ParseReply(reply.body);
        if (!json.is_array())
            throw HttpClient::LocalException(operation, "Unexpected JSON response -- object is not an array",
                                             reply.body);
        std::size_t number = 0;
        for (const web::json::value& statement : json.as_array())
            response.statements.push_back(HttpClient::ReplyText(statement, "statement " + std::to_string(++number)));
    } catch (const HttpClient::ReplyFault& e) {
        throw ParseFailure(operation, e.what(), reply);
    }
    return response;
}

Response ParseTaskResponse(const std::string& operation, const HttpClient::ResponseData& reply)
{
    using HttpClient::ReplyInteger;
    using HttpClient::ReplyMember;
    using HttpClient::ReplyText;
    constexpr std::int64_t Int32Lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Int32Highest = std::numeric_limits<std::int32_t>::max();
    Response response;
    try {
        const web::json::value task = HttpClient::ParseReply(reply.body);
        const std::string what = "the reply";
        const auto int32 = [&](const char* name) {
            return static_cast<std::int32_t>(ReplyInteger(ReplyMember(task, name, what),
                                                          std::string("\"") + name + "\"", Int32Lowest, Int32Highest));
        };
        response.taskStatus = ReplyText(ReplyMember(task, "taskStatus", what), "\"taskStatus\"");
        response.runId =
            ReplyInteger(ReplyMember(task, "runId", what), "\"runId\"", std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
        response.sequenceId = int32("sequenceId");
        response.taskId = int32("taskId");
        response.actionType = int32("actionType");
        response.objectId = int32("objectId");
        const web::json::object& members = task.as_object();
        const auto messages = members.find("messages");
        if (messages != members.end() && messages->second.is_array()) {
            std::size_t number = 0;
            for (const web::json::value& message : messages->second.as_array()) {
                const std::string which = "message " + std::to_string(++number);
                const auto text = [&](const char* name) {
                    return ReplyText(ReplyMember(message, name, which), "\"" + std::string(name) + "\" of " + which);
                };
                response.messages.push_back(
                    TaskMessage{text("messageTimestamp"), text("messageText"), text("messageStatus")});
            }
        }
    } catch (const HttpClient::ReplyFault& e) {
        throw ParseFailure(operation, e.what(), reply);
    }
    return response;
}

}  // namespace Orvalin::HGX
