#include "Routine/RoutineTextGenerator.h"

#include <utility>

namespace Orvalin::Routine {
namespace {

RoutineTextGeneratorFactory& Registered()
{
    static RoutineTextGeneratorFactory factory;
    return factory;
}

}  // namespace

void RegisterRoutineTextGeneratorFactory(RoutineTextGeneratorFactory factory)
{
    Registered() = std::move(factory);
}

bool IsRoutineTextGeneratorAvailable()
{
    return static_cast<bool>(Registered());
}

std::unique_ptr<IRoutineTextGenerator> CreateRoutineTextGenerator(std::int32_t logLevel, const std::wstring& userName)
{
    if (!Registered())
        return nullptr;
    return Registered()(logLevel, userName);
}

}  // namespace Orvalin::Routine
