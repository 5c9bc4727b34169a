#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"

#include <boost/program_options.hpp>

#include <array>
#include <string_view>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::KelCli {

std::optional<LoadType> LoadTypeValue::Type() const
{
    if (Value == None)
        return std::nullopt;
    return static_cast<LoadType>(Value);
}

void validate(boost::any& target, const std::vector<std::string>& tokens, OptionsLocationValue*, int)
{
    namespace po = boost::program_options;
    static constexpr std::array<std::string_view, 3> names{"Defaults", "Registry", "Xml"};
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualsIgnoreAsciiCase(std::string_view(token), names[i])) {
            target = boost::any(static_cast<OptionsLocationValue>(i));
            return;
        }
    }
    throw po::invalid_option_value(token);
}

void validate(boost::any& target, const std::vector<std::string>& tokens, LoadTypeValue*, int)
{
    namespace po = boost::program_options;
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    const std::optional<LoadType> type = TryParseLoadTypeKey(token);
    if (!type)
        throw po::invalid_option_value(token);
    target = boost::any(LoadTypeValue{static_cast<std::int32_t>(*type)});
}

}  // namespace Orvalin::KelCli
