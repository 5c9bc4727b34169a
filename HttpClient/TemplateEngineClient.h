#pragma once
// The client of the template engine, a service of the product that runs as a
// child of this program (started through a ServiceConnection on the first
// request) and renders templates for an object. Each "evaluate" request names
// the template and gives the engine references into its own model of the
// repository; for an Alter DDL also the table as found and the changes.
//
//   TemplateEngine::Client client;
//   client.Connect(parameters, logLevel, TemplateEngine::LogChannelAction::Capture);
//   const std::string ddl = client.Evaluate("Create Table", ObjectRequest{17, 5, '1'}).get().text;
//   const std::string serviceOutput = client.TakeOutput();
//
// The request body ("initial_data" below holds "env": null, "options":
// {"_REF":"/options"} and the request's own members):
//   {"initial_data":{...},"template_name":"<name>"}
//
// A request is within the engine's terms (EngineTerms): 900 s, a head of
// 64 KiB, a body of EngineReplyBodyBytes, and the service's captured output
// within EngineOutputBytes while it lasts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "HttpClient/RequestCore.h"
#include "MetadataModelLib/TableInformation.h"
#include "ServiceLib/ServiceProcess.h"

namespace Orvalin::TemplateEngine {

// A reply's body: the engine renders one routine's text or one object's DDL,
// which even for the widest tables is a small part of this.
inline constexpr std::size_t EngineReplyBodyBytes = std::size_t{16} << 20;
// What the engine writes to its standard error between two takings, when
// captured: its log of one rendering. Past it the rest is read and dropped
// (the engine never blocks on a full pipe), and the request fails.
inline constexpr std::size_t EngineOutputBytes = std::size_t{4} << 20;

// "The template engine wrote more than 4 MiB to its standard error".
std::string OutputLimitText();

// Where the text the service writes to its standard error goes; any other
// value drops it.
enum class LogChannelAction : int32_t {
    WriteToStdErr = 0,
    Capture = 1,
};

struct EvaluateResult {
    // The rendered template, UTF-8.
    std::string text;
};

// The operation type is one character; the caller decides which takes which
// request. The object type 10 is an index, 68 a view alias, 69 a source
// mapping.
struct ProcedureRequest {
    char operationType = '1';
    int32_t objectKey = 0;
    int32_t objectType = 0;
    std::string procedureName;
};

struct ObjectRequest {
    int32_t objectKey = 0;
    int32_t objectType = 0;
    char operationType = '1';
};

struct AlterDdlRequest {
    int32_t objectKey = 0;
    int32_t objectType = 0;
    TableInformationCompareResult comparison;
};

using EvaluateRequestData = std::variant<ProcedureRequest, ObjectRequest, AlterDdlRequest>;

// The body of an "evaluate" request.
web::json::value BuildEvaluateBody(const std::string& templateName, const EvaluateRequestData& data);

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Makes a new connection to the service "TemplateEngine" (not yet
    // started) in place of the one before.
    void Connect(const MetadataParameters& parameters, int32_t logLevel, LogChannelAction action);
    // "evaluate: Not connected to service" (LocalException) at once without a
    // connection; the service connection's failures to start the service; the
    // failures of the request when the result is taken, among them the
    // captured output passing its limit while the reply is awaited.
    std::future<EvaluateResult> Evaluate(const std::string& templateName, const EvaluateRequestData& data);
    // The captured output so far, which is left empty; LocalException
    // ("evaluate", OutputLimitText()) when it passed its limit, whose
    // count starts again.
    std::string TakeOutput();
    // Starts the service now unless it runs, with the failures Evaluate
    // would give at its start: so that a caller can learn that the service
    // cannot be had before it changes anything. Without a connection, as
    // Evaluate.
    void StartService();
    // Waits, for at most the time given, until the output the service has
    // written so far is captured: what it wrote before it answered then
    // comes with the answer.
    void AwaitOutput(int timeoutMs);

private:
    HttpClient::ServiceTerms Terms();

    HttpClient::ClientFactory m_factory;
    std::mutex m_outputMutex;
    std::string m_output;
    bool m_outputPassedLimit = false;
    // Last, so that it goes first: its reading thread writes into the
    // captured output until the service has ended.
    std::unique_ptr<ServiceConnection> m_connection;
};

// The engine's terms, its fault being the one given.
HttpClient::ServiceTerms EngineTerms(std::function<std::optional<std::string>()> fault = {});

// A request to the service of the connection, started first when it does not
// run, with its address and bearer token, within the terms. A reply of 400 or
// more is RemoteException; any other gives its body as the result.
std::future<EvaluateResult> InvokeRequest(ServiceConnection& connection, const HttpClient::ClientFactory& factory,
                                          const std::wstring& method, const web::uri& requestUri,
                                          const web::json::value& body, const std::string& operation,
                                          const HttpClient::ServiceTerms& terms);

}  // namespace Orvalin::TemplateEngine
