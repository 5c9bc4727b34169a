#include "HttpClient/TemplateEngineClient.h"

#include <optional>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "HttpClient/AuthMechanisms.h"
#include "MetadataModelLib/JsonReferences.h"
#include "MetadataModelLib/MetadataJson.h"

namespace Orvalin::TemplateEngine {

namespace {

using MetadataModel::MakeObjectReference;
using MetadataModel::MakeReference;

web::json::value SettingsReference(char operationType)
{
    return MakeReference({L"table", L"codeGenSettings",
                          std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(operationType)))});
}

struct RequestMembers {
    web::json::value operator()(const ProcedureRequest& request) const
    {
        web::json::value members = web::json::value::object();
        members["table"] = MakeObjectReference(request.objectKey, request.objectType);
        members["procedureName"] = web::json::value::string(request.procedureName);
        members["settings"] = SettingsReference(request.operationType);
        return members;
    }
    web::json::value operator()(const ObjectRequest& request) const
    {
        web::json::value members = web::json::value::object();
        if (request.objectType == 10) {
            members["index"] = MakeObjectReference(request.objectKey, request.objectType);
        } else {
            members["table"] = MakeObjectReference(request.objectKey, request.objectType);
            members["settings"] = SettingsReference(request.operationType);
        }
        return members;
    }
    web::json::value operator()(const AlterDdlRequest& request) const
    {
        web::json::value members = web::json::value::object();
        members["table"] = MakeObjectReference(request.objectKey, request.objectType);
        members["actualTable"] = request.comparison.actualTable ? MetadataModel::ToJson(*request.comparison.actualTable)
                                                                : web::json::value::null();
        members["changes"] = MetadataModel::ToJson(request.comparison.changes);
        return members;
    }
};

}  // namespace

web::json::value BuildEvaluateBody(const std::string& templateName, const EvaluateRequestData& data)
{
    web::json::value fixed = web::json::value::object();
    fixed["env"] = web::json::value::null();
    fixed["options"] = MakeReference({L"options"});
    web::json::value body = web::json::value::object();
    // A name that is no UTF-8 fails here, in its conversion.
    body["template_name"] = web::json::value::string(Utf16ToUtf8(Utf8ToUtf16(templateName)));
    body["initial_data"] = MetadataModel::MergeJsonObjects(fixed, std::visit(RequestMembers{}, data));
    return body;
}

std::string OutputLimitText()
{
    return "The template engine wrote more than " + HttpClient::ByteCountText(EngineOutputBytes) +
           " to its standard error";
}

HttpClient::ServiceTerms EngineTerms(std::function<std::optional<std::string>()> fault)
{
    HttpClient::ServiceTerms terms;
    terms.service = "the template engine";
    terms.bodyBytes = EngineReplyBodyBytes;
    terms.fault = std::move(fault);
    return terms;
}

Client::Client() : m_factory(HttpClient::MakeReusingClientFactory()) {}

Client::~Client() = default;

void Client::Connect(const MetadataParameters& parameters, int32_t logLevel, LogChannelAction action)
{
    OutputCallback callback;
    if (action == LogChannelAction::WriteToStdErr) {
        callback = WriteToStandardError;
    } else if (action == LogChannelAction::Capture) {
        // Runs on the reader of the engine's output, which goes on reading
        // past the limit.
        callback = [this](const char* bytes, std::size_t count) {
            std::lock_guard lock(m_outputMutex);
            if (count > EngineOutputBytes - m_output.size())
                m_outputPassedLimit = true;
            if (!m_outputPassedLimit)
                m_output.append(bytes, count);
        };
    }
    m_connection = std::make_unique<ServiceConnection>(parameters, L"TemplateEngine", logLevel, std::move(callback));
}

std::future<EvaluateResult> Client::Evaluate(const std::string& templateName, const EvaluateRequestData& data)
{
    if (!m_connection)
        throw HttpClient::LocalException("evaluate", "Not connected to service", "");
    return InvokeRequest(*m_connection, m_factory, L"POST", web::uri("evaluate"), BuildEvaluateBody(templateName, data),
                         "evaluate", Terms());
}

HttpClient::ServiceTerms Client::Terms()
{
    return EngineTerms([this]() -> std::optional<std::string> {
        std::lock_guard lock(m_outputMutex);
        if (m_outputPassedLimit)
            return OutputLimitText();
        return std::nullopt;
    });
}

void Client::StartService()
{
    if (!m_connection)
        throw HttpClient::LocalException("evaluate", "Not connected to service", "");
    m_connection->EnsureServiceRunning();
}

void Client::AwaitOutput(int timeoutMs)
{
    if (m_connection && m_connection->Handle())
        m_connection->Handle().Child()->AwaitOutput(timeoutMs);
}

std::string Client::TakeOutput()
{
    std::string taken;
    std::lock_guard lock(m_outputMutex);
    taken.swap(m_output);
    if (std::exchange(m_outputPassedLimit, false))
        throw HttpClient::LocalException("evaluate", OutputLimitText(), "");
    return taken;
}

std::future<EvaluateResult> InvokeRequest(ServiceConnection& connection, const HttpClient::ClientFactory& factory,
                                          const std::wstring& method, const web::uri& requestUri,
                                          const web::json::value& body, const std::string& operation,
                                          const HttpClient::ServiceTerms& terms)
{
    connection.EnsureServiceRunning();
    std::optional<HttpClient::ServiceAddress> base;
    try {
        base = HttpClient::ServiceAddress::Parse(Utf16ToUtf8(connection.Handle().Message));
    } catch (const std::exception& e) {
        throw HttpClient::LocalException(operation, e.what(), "");
    }
    const HttpClient::BearerTokenAuthMechanism mechanism(connection.Handle().Token);
    auto watch = std::make_shared<HttpClient::detail::RequestWatch>(terms);
    pplx::task<std::shared_ptr<EvaluateResult>> evaluated =
        HttpClient::InvokeRequestTask(*base, mechanism, factory, requestUri, body, operation, method, watch)
            .then(
                [operation](const HttpClient::Reply& reply) {
                    if (reply->status >= 400)
                        throw HttpClient::RemoteException(operation, HttpClient::ExtractErrorData(*reply));
                    return std::make_shared<EvaluateResult>(EvaluateResult{std::move(reply->body)});
                },
                HttpClient::detail::RunAtOnce());
    return HttpClient::DeferResult(std::move(evaluated), operation, std::move(watch));
}

}  // namespace Orvalin::TemplateEngine
