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

// Locations of the checks whose texts other parts of the system rely on. A
// location names the file that holds the check by its path from the top of
// the source tree, with a fixed line: the text stays the same wherever the
// tree is built and however the file's lines move.
inline constexpr const char* BufferViewLocation = "OdbcBridgeCommonLib/BufferView.cpp";
inline constexpr int BufferViewReadCheckLine = 149;   // a read past the end
inline constexpr int BufferViewSliceCheckLine = 182;  // a sub-view longer than what is left
inline constexpr const char* VqOdbcTypesLocation = "OdbcBridgeCommonLib/VqOdbcTypes.cpp";
inline constexpr int VqOdbcTypesNoBufferLine = 77;  // a bound value whose target has no buffer
inline constexpr int VqOdbcTypesCapacityLine = 84;  // a bound value larger than its target buffer
inline constexpr const char* DispatcherLocation = "OdbcClientLib/VqOdbcDispatcher.cpp";
inline constexpr int DispatcherAllocConnectCheckLine = 163;  // no output for the new connection
inline constexpr int DispatcherAllocStmtCheckLine = 269;     // no output for the new statement
inline constexpr int DispatcherFreeStmtCheckLine = 292;      // a statement entry without back end
inline constexpr const char* ShmBackEndLocation = "OdbcClientLib/ShmBackEnd.cpp";
inline constexpr int ShmBackEndWideOutputCheckLine = 75;    // a reply text longer than the caller's buffer
inline constexpr int ShmBackEndNarrowOutputCheckLine = 88;  // the same for a byte text
inline constexpr int ShmBackEndWideVariantCheckLine = 111;  // a wide value longer than its target
inline constexpr int ShmBackEndByteVariantCheckLine = 120;  // a byte value longer than its target
inline constexpr int ShmBackEndFetchRecordCheckLine = 667;  // a failed fetch record not last in its reply

}  // namespace Orvalin
