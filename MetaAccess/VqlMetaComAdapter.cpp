// Adapter-managed targets: a Hadoop connection's attributes, the adapter
// client made from them and the repository's shared secret, the DDL the
// adapter writes and the jobs it runs, waited for to their end.
#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "HttpClient/HgxClient.h"
#include "HttpClient/HttpClientExceptions.h"
#include "MetaAccess/AdapterTargets.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

constexpr int HadoopAttributesRequest = 15;
constexpr std::int32_t DefaultAdapterPort = 8080;
constexpr std::int32_t HighestAdapterPort = 65535;
constexpr const char* DefaultAdapterContext = "hgx";
// How often a wait between two polls looks at the cancel flag.
constexpr int CancelLookMilliseconds = 50;

std::mutex& HadoopErrorMutex()
{
    static std::mutex mutex;
    return mutex;
}

CString& HadoopErrorText()
{
    static CString text;
    return text;
}

// The text of a failure that ended an adapter call.
CString FailureText(const std::exception& failure)
{
    return WideFromExceptionText(failure.what());
}

// Runs one adapter call; its failures become the error text and false.
bool GuardAdapterCall(CString& errorText, const std::function<bool()>& call)
{
    try {
        return call();
    } catch (const HGX::LastErrorException& failure) {
        errorText = failure.Text();
    } catch (const HttpClient::Exception& failure) {
        errorText = FailureText(failure);
    } catch (const std::exception& failure) {
        // A text that cannot be sent as the service expects it, or a
        // failure of the HTTP library outside a request.
        errorText = FailureText(failure);
    }
    return false;
}

// Waits the pause between two polls; false when the command is cancelled
// meanwhile.
bool WaitForNextPoll(const std::atomic<bool>* cancelFlag)
{
    for (int waited = 0; waited < AdapterJobPollMilliseconds; waited += CancelLookMilliseconds) {
        if (cancelFlag != nullptr && cancelFlag->load(std::memory_order_relaxed))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(CancelLookMilliseconds));
    }
    return cancelFlag == nullptr || !cancelFlag->load(std::memory_order_relaxed);
}

// Whether the task reply is that of the job's object and action: a reply
// that names others answers another request (one the adapter sent twice, or
// sent unasked), and the job fails saying so.
bool IsTheJobsReply(const HGX::Response& reply, int objectKey, int actionType, const char* operation,
                    CString& errorText)
{
    if (reply.objectId == objectKey && reply.actionType == actionType)
        return true;
    errorText = WideFromExceptionText(operation) + L": The adapter's reply names object " +
                std::to_wstring(reply.objectId) + L" and action " + std::to_wstring(reply.actionType) +
                L", not the job's object " + std::to_wstring(objectKey) + L" and action " + std::to_wstring(actionType);
    return false;
}

// The port the attribute names: a number from 1 to 65535 and nothing else
// (blanks around it aside). Taken by its leading digits alone, 65536 + p
// would reach port p, and a text that is no number port 0.
std::int32_t AdapterPort(const CString& host, const CString& text)
{
    const std::size_t begin = text.find_first_not_of(L" \t");
    const std::size_t end = text.find_last_not_of(L" \t");
    std::int32_t port = 0;
    bool number = begin != CString::npos;
    for (std::size_t i = begin; number && i <= end; ++i) {
        number = text[i] >= L'0' && text[i] <= L'9';
        port = std::min(port * 10 + (text[i] - L'0'), HighestAdapterPort + 1);
    }
    if (!number || port < 1 || port > HighestAdapterPort)
        throw HGX::LastErrorException(L"The adapter's address " + host + L":" + text +
                                      L" has a port that is not a number from 1 to 65535");
    return port;
}

// The statements of a DDL reply in place of the lines.
bool TakeDdlStatements(std::future<HGX::DDLResponse> reply, std::vector<CString>& lines)
{
    const HGX::DDLResponse statements = reply.get();
    lines.clear();
    for (const std::string& statement : statements.statements)
        lines.push_back(Utf8ToUtf16(statement));
    return true;
}

}  // namespace

CString HadoopAttributeErrorText()
{
    const std::lock_guard lock(HadoopErrorMutex());
    return HadoopErrorText();
}

void SetHadoopAttributeErrorText(const CString& text)
{
    const std::lock_guard lock(HadoopErrorMutex());
    HadoopErrorText() = text;
}

AdapterJobStatus JobStatusFromText(const CString& statusText)
{
    static const struct {
        wchar_t letter;
        int code;
        const wchar_t* text;
    } statuses[] = {
        {L'H', 1, L"On Hold"},   {L'W', 2, L"Waiting"},          {L'P', 3, L"Pending"},
        {L'B', 4, L"Blocked"},   {L'R', 5, L"Running"},          {L'F', 6, L"Failed"},
        {L'C', 7, L"Completed"}, {L'G', 8, L"Failed - Aborted"}, {L'E', 9, L"Error Completion"},
    };
    if (!statusText.empty()) {
        for (const auto& status : statuses)
            if (statusText.front() == status.letter)
                return {status.code, status.text};
    }
    return {0, statusText};
}

std::vector<CString>& SplitString(const CString& text, wchar_t delimiter, std::vector<CString>& list)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find(delimiter, begin);
        if (end == CString::npos) {
            list.push_back(text.substr(begin));
            break;
        }
        list.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return list;
}

namespace HGX {

LastErrorException::LastErrorException(CString text)
    : std::runtime_error(Utf16ToUtf8Lossy(text)), m_text(std::move(text))
{}

}  // namespace HGX

bool CVqlMetaCom::ParseHadoopAttributes(int connectionKey, std::map<CString, CString>& attributes)
{
    attributes.clear();
    CString text;
    int found = 0;
    if (!GetTableAttributes(connectionKey, HadoopAttributesRequest, text, found)) {
        SetHadoopAttributeErrorText(lastError);
        return false;
    }
    if (found == 0) {
        SetHadoopAttributeErrorText(L"");
        return true;
    }
    if (text.empty()) {
        SetHadoopAttributeErrorText(L"Empty Hadoop connection attributes");
        return false;
    }
    const CString separator = HadoopAttributeSeparator;
    std::size_t position = 0;
    for (;;) {
        const std::size_t nameEnd = text.find(separator, position);
        if (nameEnd == CString::npos)
            break;
        const CString name = text.substr(position, nameEnd - position);
        const std::size_t valueStart = nameEnd + separator.size();
        const std::size_t valueEnd = text.find(separator, valueStart);
        if (valueEnd == CString::npos) {
            SetHadoopAttributeErrorText(L"Malformed Hadoop connection attributes; missing terminator following " +
                                        name + L"'");
            return false;
        }
        attributes[name] = text.substr(valueStart, valueEnd - valueStart);
        position = valueEnd + separator.size();
    }
    SetHadoopAttributeErrorText(L"");
    // Text after the last separator belongs to no pair.
    return position == text.size();
}

bool CVqlMetaCom::GetAdapterSettings(int connectionKey, HadoopAdapterSettings& settings)
{
    std::map<CString, CString> attributes;
    const bool parsed = ParseHadoopAttributes(connectionKey, attributes);
    const std::pair<const wchar_t*, CString*> fields[] = {
        {L"CP_HGX_Host", &settings.host},
        {L"CP_HGX_Port", &settings.port},
        {L"CP_HGX_Context", &settings.contextPath},
        {L"CP_HGX_SqoopBaseTargetDir", &settings.sqoopBaseTargetDirectory},
    };
    for (const auto& [name, field] : fields) {
        const auto value = attributes.find(name);
        if (value != attributes.end())
            *field = value->second;
    }
    return parsed;
}

// One library client serves every adapter call of this object while the
// adapter stays where it is: its reads for a deployment's objects find
// their connections made ahead instead of waiting for one each.
struct CVqlMetaCom::AdapterConnection {
    HttpClient::ClientFactory factory = HttpClient::MakeReusingClientFactory();
};

HGX::Client CVqlMetaCom::MakeAdapterClient(int connectionKey, bool withSecret)
{
    HadoopAdapterSettings settings;
    if (!GetAdapterSettings(connectionKey, settings))
        throw HGX::LastErrorException(HadoopAttributeErrorText());
    if (settings.host.empty())
        throw HGX::LastErrorException(L"HGX not configured");
    HGX::ClientSettings client;
    client.host = CStringToAnsiString(settings.host);
    client.port = settings.port.empty() ? DefaultAdapterPort : AdapterPort(settings.host, settings.port);
    client.contextPath =
        settings.contextPath.empty() ? std::string(DefaultAdapterContext) : CStringToAnsiString(settings.contextPath);
    if (!m_adapterConnection)
        m_adapterConnection = std::make_shared<AdapterConnection>();
    HGX::Client made(std::move(client), m_adapterConnection->factory);
    if (withSecret) {
        std::int32_t secretId = 0;
        CString secret;
        if (!GetSharedSecret(secretId, secret))
            throw HGX::LastErrorException(lastError);
        made.SetSharedSecret(HttpClient::SharedSecret{secretId, Utf16ToUtf8(secret)});
    }
    return made;
}

bool CVqlMetaCom::GetAdapterCommentDdl(int connectionKey, int objectKey, CString& errorText,
                                       std::vector<CString>& lines)
{
    return GuardAdapterCall(errorText, [&] {
        return TakeDdlStatements(MakeAdapterClient(connectionKey, true).GetCommentDdl(objectKey), lines);
    });
}

bool CVqlMetaCom::GetAdapterCreateDdl(int connectionKey, int objectKey, bool tokens, bool columnsOnly,
                                      CString& errorText, std::vector<CString>& lines)
{
    return GuardAdapterCall(errorText, [&] {
        return TakeDdlStatements(MakeAdapterClient(connectionKey, true).GetCreateDdl(objectKey, tokens, columnsOnly),
                                 lines);
    });
}

bool CVqlMetaCom::GetAdapterDropDdl(int connectionKey, int objectKey, CString& errorText, std::vector<CString>& lines)
{
    return GuardAdapterCall(errorText, [&] {
        return TakeDdlStatements(MakeAdapterClient(connectionKey, true).GetDropDdl(objectKey), lines);
    });
}

bool CVqlMetaCom::RunAdapterJob(int connectionKey, int objectKey, CString& errorText, std::vector<CString>& lines,
                                int actionType)
{
    return GuardAdapterCall(errorText, [&] {
        const HGX::Client client = MakeAdapterClient(connectionKey, true);
        HGX::Response reply = client.InvokeJob(objectKey, actionType, 0, 0).get();
        if (!IsTheJobsReply(reply, objectKey, actionType, "invoke job", errorText))
            return false;
        int code = JobStatusFromText(Utf8ToUtf16(reply.taskStatus)).code;
        while (code == AdapterJobPending || code == AdapterJobRunning) {
            if (!WaitForNextPoll(cancelFlag)) {
                errorText = WideFromExceptionText(OperationCancelledText);
                return false;
            }
            reply = client.GetJobStatus(reply.runId).get();
            if (!IsTheJobsReply(reply, objectKey, actionType, "get job status", errorText))
                return false;
            code = JobStatusFromText(Utf8ToUtf16(reply.taskStatus)).code;
        }
        for (const HGX::TaskMessage& message : reply.messages) {
            const CString timestamp = Utf8ToUtf16(message.messageTimestamp);
            const CString text = Utf8ToUtf16(message.messageText);
            const CString status = Utf8ToUtf16(message.messageStatus);
            if (status == L"E")
                errorText = text;
            std::vector<CString> pieces;
            for (const CString& piece : SplitString(text, L'\n', pieces))
                lines.push_back(timestamp + L": [" + status + L"] " + piece);
        }
        return code == AdapterJobCompleted;
    });
}

}  // namespace Orvalin
