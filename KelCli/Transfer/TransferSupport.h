#pragma once
// What the definition operations and their commands share around a transfer
// and a definitions file: the elapsed-time text of the log, the refusal of a
// result no writer should give, and wide texts in and out of JSON.
#include <chrono>
#include <string>

#include "KelCli/Transfer/TransferFramework.h"

namespace Orvalin::KelCli {

// "Elapsed time is S.mmm seconds." since started.
std::string TransferElapsedText(std::chrono::steady_clock::time_point started);

// std::runtime_error "Unexpected export result code" for Failure: every
// writer reports its faults by throwing, so none is expected to say false.
void RefuseFailedTransfer(TransferResultCode result);

// The string member of a JSON object: "Key not found" when missing, the JSON
// library's type error when not a string.
std::wstring JsonMemberText(const web::json::value& object, const char* key);
web::json::value JsonWideString(const std::wstring& text);

}  // namespace Orvalin::KelCli
