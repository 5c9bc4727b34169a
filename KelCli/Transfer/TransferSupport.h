#pragma once
// What the definition operations and their commands share around a transfer
// and a definitions file: the elapsed-time text of the log, the refusal of a
// result no writer should give, wide texts into JSON, and which of the two
// files a verb reads.
#include <chrono>
#include <string>

#include "KelCli/Transfer/TransferFramework.h"

namespace web::json {
class value;
}

namespace Orvalin::KelCli {

// "Elapsed time is S.mmm seconds." since started.
std::string TransferElapsedText(std::chrono::steady_clock::time_point started);

// std::runtime_error "Unexpected export result code" for Failure: every
// writer reports its faults by throwing, so none is expected to say false.
void RefuseFailedTransfer(TransferResultCode result);

web::json::value JsonWideString(const std::wstring& text);

// "add" and "modify" read a definitions file, "import" a transfer file: both
// JSON, easily given one for the other. These follow a refusal of the file's
// top level and say which kind the verb reads.
inline constexpr const char* DefinitionFileExpected =
    "(\"add\" and \"modify\" read a file as \"generate-file\" writes it; \"import\" reads one as \"export\" "
    "writes it)";
inline constexpr const char* TransferFileExpected =
    "(\"import\" reads a file as \"export\" writes it; \"add\" and \"modify\" read one as \"generate-file\" "
    "writes it)";

}  // namespace Orvalin::KelCli
