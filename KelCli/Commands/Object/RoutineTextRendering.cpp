#include "KelCli/Commands/Object/RoutineTextRendering.h"

#include <cstdint>
#include <memory>
#include <string>

#include "MetaAccess/TemplateClientSupport.h"
#include "Routine/RoutineTextGenerator.h"

namespace Orvalin::KelCli {
namespace {

class TemplateEngineRoutineText final : public Routine::IRoutineTextGenerator {
public:
    TemplateEngineRoutineText(std::int32_t logLevel, const std::wstring& userName) : m_client(logLevel, userName) {}

    bool Prepare(std::wstring& errorText) override { return m_client.StartService(errorText); }

    Routine::RoutineTextResult Evaluate(const Routine::RoutineTextRequest& request) override
    {
        Routine::RoutineTextResult result;
        result.succeeded = m_client.EvaluateSynchronous(
            request.templateName, request.ownerKey, static_cast<ObjectType>(request.ownerObjectTypeKey),
            request.routineName, request.operationType, result.text, result.errorText, result.messages);
        return result;
    }

private:
    TemplateEngine::ClientSupport m_client;
};

}  // namespace

void RegisterTemplateEngineRoutineText()
{
    Routine::RegisterRoutineTextGeneratorFactory([](std::int32_t logLevel, const std::wstring& userName) {
        return std::make_unique<TemplateEngineRoutineText>(logLevel, userName);
    });
}

}  // namespace Orvalin::KelCli
