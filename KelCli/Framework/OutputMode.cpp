#include "KelCli/Framework/OutputMode.h"

#include <boost/any.hpp>
#include <boost/program_options/errors.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <array>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/Output/JsonOutput.h"
#include "KelCli/Output/XmlOutput.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::array<std::pair<OutputModeValue, const char*>, 3> OutputModeTexts{{
    {OutputModeValue::Human, "Human"},
    {OutputModeValue::Xml, "Xml"},
    {OutputModeValue::Json, "Json"},
}};

}  // namespace

std::optional<std::string> OutputModeToText(OutputModeValue mode)
{
    for (const auto& [value, text] : OutputModeTexts) {
        if (value == mode) {
            return std::string(text);
        }
    }
    return std::nullopt;
}

std::optional<OutputModeValue> OutputModeFromText(std::string_view text)
{
    for (const auto& [value, name] : OutputModeTexts) {
        if (EqualsIgnoreAsciiCase(text, name)) {
            return value;
        }
    }
    return std::nullopt;
}

void validate(boost::any& target, const std::vector<std::string>& tokens, OutputModeValue*, int)
{
    namespace po = boost::program_options;
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    const auto mode = OutputModeFromText(token);
    if (!mode) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(*mode);
}

const std::map<OutputModeValue, OutputFactory>& OutputFactoryTable()
{
    static const std::map<OutputModeValue, OutputFactory> table{
        {OutputModeValue::Human, &CreateHumanOutput},
        {OutputModeValue::Xml, &CreateXmlOutput},
        {OutputModeValue::Json, &CreateJsonOutput},
    };
    return table;
}

std::unique_ptr<IOutput> CreateOutputForMode(OutputModeValue mode, TextQueue& outputQueue)
{
    const auto& table = OutputFactoryTable();
    const auto found = table.find(mode);
    if (found == table.end()) {
        return CreateHumanOutput(outputQueue);
    }
    return found->second(outputQueue);
}

}  // namespace Orvalin::KelCli
