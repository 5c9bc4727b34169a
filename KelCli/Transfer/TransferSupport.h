#pragma once
// What the definition operations and their commands share around a transfer
// and a definitions file: the elapsed-time text of the log, the refusal of a
// result no writer should give, wide texts into JSON, and which of the two
// files a verb reads.
#include <chrono>
#include <stdexcept>
#include <string>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"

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

// Runs the writes of one definition of a file or transfer; a failure other
// than a cancel fails again naming it: "The <kind> "<name>" could not be
// written: <error>". The caller's transaction then leaves the repository as
// it was, so the message says nothing of the file was written.
template <typename Write>
void WritingDefinition(const char* kind, const std::wstring& name, Write&& write)
{
    try {
        write();
    } catch (const std::runtime_error& error) {
        if (IsCancellation(error))
            throw;
        throw std::runtime_error("The " + std::string(kind) + " " + QuotedForMessage(name) +
                                 " could not be written, so none of the file's definitions were: " + error.what());
    }
}

inline constexpr const char* HostScriptLangDefinitionKind = "host script language definition";
inline constexpr const char* ExtPropDefinitionKind = "extended property definition";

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
