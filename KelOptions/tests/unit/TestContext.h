#pragma once
// An options context for tests: the given repository RDBMS type, no
// check-out querier, and the progress texts kept.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "KelOptions/OptionsContext.h"

namespace Orvalin::Testing {

struct OptionsTestContext {
    explicit OptionsTestContext(std::int32_t rdbmsType)
    {
        KelOptions::OptionsContextSettings settings;
        settings.brandName = L"Maker";
        settings.defaultDwSchema = L"dbo";
        settings.rdbmsType = rdbmsType;
        context.Fill(settings, nullptr, &cancel, [this](const std::wstring& text) { progress.push_back(text); });
    }

    std::atomic<bool> cancel{false};
    std::vector<std::wstring> progress;
    KelOptions::InternalOptionsContext context;
};

}  // namespace Orvalin::Testing
