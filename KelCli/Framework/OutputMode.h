#pragma once
// The output mode of a command and the table of writer factories per mode.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KelCli/Framework/ThreadSafeQueue.h"

namespace boost {
class any;
}

namespace Orvalin::KelCli {

class IOutput;

enum class OutputModeValue : int { Human = 0, Xml = 1, Json = 2 };

// "Human", "Xml" or "Json"; empty for any other value.
std::optional<std::string> OutputModeToText(OutputModeValue mode);
// Compares the whole text, ignoring ASCII case only; no trimming.
std::optional<OutputModeValue> OutputModeFromText(std::string_view text);

// Option-library validator, so that "output-mode" takes human, json or xml.
void validate(boost::any& target, const std::vector<std::string>& tokens, OutputModeValue*, int);

using OutputFactory = std::function<std::unique_ptr<IOutput>(TextQueue&)>;
const std::map<OutputModeValue, OutputFactory>& OutputFactoryTable();

// The writer for a mode; a mode the table does not hold gives the human writer.
std::unique_ptr<IOutput> CreateOutputForMode(OutputModeValue mode, TextQueue& outputQueue);

}  // namespace Orvalin::KelCli
