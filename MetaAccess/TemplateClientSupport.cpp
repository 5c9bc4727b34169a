#include "MetaAccess/TemplateClientSupport.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "HttpClient/TemplateEngineClient.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin::TemplateEngine {

namespace {

// How long the output a service wrote before it answered may take to be
// captured; it normally already is.
constexpr int OutputSettleMs = 500;

char OperationCode(OperationType operationType)
{
    return static_cast<char>(static_cast<std::uint32_t>(operationType) & 0xFFFFu);
}

}  // namespace

class ClientSupport::Impl : public Client {
public:
    // The common body of both evaluations: runs the request, then takes the
    // service's output into the message lines whatever became of it. A
    // standard exception of either step is the failure and its reason.
    bool InvokeTemplateClientHelper(CString& errorText, std::vector<CString>& messageLines,
                                    const std::function<void()>& request)
    {
        std::optional<CString> failure;
        try {
            request();
        } catch (const std::exception& e) {
            failure = WideFromExceptionText(e.what());
        }
        try {
            AwaitOutput(OutputSettleMs);
            for (CString& line : SplitServiceOutput(Utf8ToUtf16(TakeOutput())))
                messageLines.push_back(std::move(line));
        } catch (const std::exception& e) {
            if (!failure)
                failure = WideFromExceptionText(e.what());
        }
        if (failure) {
            errorText = *failure;
            return false;
        }
        return true;
    }

    void Render(const CString& templateName, const EvaluateRequestData& data, std::string& resultText)
    {
        resultText = Evaluate(CStringToAnsiString(templateName), data).get().text;
    }
    void Render(const CString& templateName, const EvaluateRequestData& data, CString& resultText)
    {
        std::string text;
        Render(templateName, data, text);
        resultText = Utf8ToUtf16(text);
    }
};

std::vector<CString> SplitServiceOutput(const CString& output)
{
    std::vector<CString> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = output.find(L'\n', begin)) != CString::npos; begin = end + 1) {
        std::size_t last = end;
        while (last > begin && output[last - 1] == L'\r')
            --last;
        lines.push_back(output.substr(begin, last - begin));
    }
    if (begin < output.size())
        lines.push_back(output.substr(begin));
    return lines;
}

ClientSupport::ClientSupport(std::int32_t logLevel, const CString& userName) : m_impl(std::make_unique<Impl>())
{
    const MetaSessionValues session = GetMetaSessionValues();
    MetadataParameters parameters;
    parameters.Dsn = session.dsn;
    parameters.UserName = session.userName;
    parameters.Password = session.password;
    parameters.Schema = session.schemaPrefix;
    parameters.Database = session.database;
    parameters.RdbmsType = session.rdbmsType;
    parameters.VqUser = userName;
    parameters.DsnArchitecture = session.architecture;
    m_impl->Connect(parameters, logLevel, LogChannelAction::Capture);
}

ClientSupport::~ClientSupport() = default;

bool ClientSupport::EvaluateSynchronous(const CString& templateName, std::int32_t objectKey, ObjectType objectType,
                                        const CString& procedureName, OperationType operationType, CString& resultText,
                                        CString& errorText, std::vector<CString>& messageLines)
{
    std::string text;
    const bool evaluated = EvaluateSynchronous(templateName, objectKey, objectType, procedureName, operationType, text,
                                               errorText, messageLines);
    if (evaluated)
        resultText = Utf8ToUtf16(text);
    return evaluated;
}

bool ClientSupport::EvaluateSynchronous(const CString& templateName, std::int32_t objectKey, ObjectType objectType,
                                        const CString& procedureName, OperationType operationType,
                                        std::string& resultText, CString& errorText, std::vector<CString>& messageLines)
{
    const char code = OperationCode(operationType);
    const auto type = static_cast<std::int32_t>(objectType);
    bool routine = false;
    switch (code) {
        case '1':
        case '2':
        case '4':
        case '5':
            routine = true;
            break;
        case '3':
        case '7':
        case '8':
            break;
        default:
            throw std::logic_error(std::string("Invalid operation type: ") + code);
    }
    return m_impl->InvokeTemplateClientHelper(errorText, messageLines, [&] {
        // A name that has no narrow form fails here, as the request's failure.
        const EvaluateRequestData data =
            routine ? EvaluateRequestData(ProcedureRequest{code, objectKey, type, CStringToAnsiString(procedureName)})
                    : EvaluateRequestData(ObjectRequest{objectKey, type, code});
        m_impl->Render(templateName, data, resultText);
    });
}

bool ClientSupport::EvaluateAlterDDLSynchronous(const CString& templateName, std::int32_t objectKey,
                                                ObjectType objectType, const TableInformationCompareResult& comparison,
                                                CString& resultText, CString& errorText,
                                                std::vector<CString>& messageLines)
{
    const EvaluateRequestData data = AlterDdlRequest{objectKey, static_cast<std::int32_t>(objectType), comparison};
    return m_impl->InvokeTemplateClientHelper(errorText, messageLines,
                                              [&] { m_impl->Render(templateName, data, resultText); });
}

bool ClientSupport::StartService(CString& errorText)
{
    try {
        m_impl->StartService();
        return true;
    } catch (const std::exception& e) {
        errorText = WideFromExceptionText(e.what());
        return false;
    }
}

}  // namespace Orvalin::TemplateEngine
