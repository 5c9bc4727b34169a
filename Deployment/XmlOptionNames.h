#pragma once
// The fixed element names of an XML deployment options file.
#include <string_view>

namespace Orvalin::Deployment {

// The root element of an options file.
inline constexpr std::wstring_view ApplicationLoadOptionsName = L"Application_Load_Options";
// The numbered storage elements "Storage" n "_IN" and "Storage" n "_OUT".
inline constexpr std::wstring_view StorageOptionName = L"Storage";
inline constexpr std::wstring_view StorageInSuffix = L"_IN";
inline constexpr std::wstring_view StorageOutSuffix = L"_OUT";

}  // namespace Orvalin::Deployment
