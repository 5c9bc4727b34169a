#pragma once
// The one step of routine generation that asks the template engine for the
// routine's text. The program registers how to reach the engine; until it
// does, and when the engine cannot be had, generation stops before it writes
// anything.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"

namespace Orvalin::Routine {

struct RoutineTextRequest {
    std::wstring templateName;
    OperationType operationType = OperationType::Unknown;
    std::int32_t ownerKey = 0;
    // 69 for a source mapping.
    std::int32_t ownerObjectTypeKey = 0;
    std::wstring routineName;
};

struct RoutineTextResult {
    bool succeeded = false;
    // UTF-8, as the engine gives it: a wide copy of a long routine would
    // hold four bytes for each.
    std::string text;
    std::wstring errorText;
    // The engine's messages, in the order it gave them.
    std::vector<std::wstring> messages;
};

class IRoutineTextGenerator {
public:
    virtual ~IRoutineTextGenerator() = default;
    // Makes sure the engine can be had, before the generation writes
    // anything; false with the reason when it cannot.
    virtual bool Prepare(std::wstring& errorText)
    {
        static_cast<void>(errorText);
        return true;
    }
    // Evaluates the template and waits for the text.
    virtual RoutineTextResult Evaluate(const RoutineTextRequest& request) = 0;
};

// Opens a generator for one routine: the engine's log level and the user on
// whose behalf it runs (empty for none).
using RoutineTextGeneratorFactory =
    std::function<std::unique_ptr<IRoutineTextGenerator>(std::int32_t logLevel, const std::wstring& userName)>;

// Replaces the registered factory; an empty one unregisters it. Only the
// Command thread generates routines, so no lock is taken.
void RegisterRoutineTextGeneratorFactory(RoutineTextGeneratorFactory factory);
bool IsRoutineTextGeneratorAvailable();
// A new generator, or null when none is registered.
std::unique_ptr<IRoutineTextGenerator> CreateRoutineTextGenerator(std::int32_t logLevel, const std::wstring& userName);

inline constexpr const wchar_t* TemplateEngineNotAvailableText =
    L"The template engine is not available, so no routine text can be generated.";
inline constexpr const wchar_t* FailedToGenerateText = L"Failed to generate text for the routine using the template.";

}  // namespace Orvalin::Routine
