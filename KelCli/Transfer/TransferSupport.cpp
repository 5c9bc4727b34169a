/*
 * Small helpers around a transfer: its elapsed time, the refusal of a failed result, and wide text
 * as JSON.
 */
#include "KelCli/Transfer/TransferSupport.h"

#include <cpprest/json.h>

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

std::string TransferElapsedText(std::chrono::steady_clock::time_point started)
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
    // Nanoseconds become units of 100: 1.5 seconds is 1,500,000,000 ns, passed as 15,000,000.
    return FormatElapsedTime(elapsed / 100, true);
}

void RefuseFailedTransfer(TransferResultCode result)
{
    // Empty passes as Success does.
    if (result == TransferResultCode::Failure) {
        throw std::runtime_error("Unexpected export result code");
    }
}

web::json::value JsonWideString(const std::wstring& text)
{
    return web::json::value::string(utility::conversions::to_string_t(Utf16ToUtf8(text)));
}

}  // namespace Orvalin::KelCli
