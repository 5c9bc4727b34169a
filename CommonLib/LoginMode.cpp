#include "CommonLib/LoginMode.h"

#include <iterator>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"

namespace Orvalin::KelAdminSecurity {

std::wstring LoginModeToText(LoginMode mode)
{
    const auto value = static_cast<std::int32_t>(mode);
    if (value < 0 || static_cast<std::size_t>(value) >= std::size(LoginModeTexts))
        throw std::runtime_error("Invalid login mode type");
    return std::wstring(LoginModeTexts[static_cast<std::size_t>(value)]);
}

LoginMode LoginModeFromText(std::wstring_view text)
{
    for (std::size_t i = 0; i < std::size(LoginModeTexts); ++i)
        if (EqualsIgnoreAsciiCase(text, LoginModeTexts[i]))
            return static_cast<LoginMode>(i);
    throw std::runtime_error("Invalid login mode type");
}

}  // namespace Orvalin::KelAdminSecurity
