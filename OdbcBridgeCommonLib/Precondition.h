#pragma once
// Internal checks of the ODBC bridge. A failed check is a logic error that
// names the unit and line of the check; callers above the dispatcher never
// see it as an ODBC return code, it ends in the dispatcher's fatal path.
#include <stdexcept>
#include <string>

namespace Orvalin {

[[noreturn]] inline void ThrowPreconditionFailed(const char* location, int line)
{
    throw std::logic_error("Precondition failed at " + std::string(location) + ":" + std::to_string(line));
}

// Locations of the checks whose texts other parts of the system rely on.
inline constexpr const char* BufferViewLocation = "OdbcBridgeCommonLib/BufferView.cpp";
inline constexpr int BufferViewReadCheckLine = 149;   // a read past the end
inline constexpr int BufferViewSliceCheckLine = 182;  // a sub-view longer than what is left
inline constexpr const char* VqOdbcTypesLocation = "OdbcBridgeCommonLib/VqOdbcTypes.cpp";
inline constexpr int VqOdbcTypesNoBufferLine = 77;  // a bound value whose target has no buffer
inline constexpr int VqOdbcTypesCapacityLine = 84;  // a bound value larger than its target buffer

}  // namespace Orvalin
