#include "KelCli/Framework/RoutineOptionValues.h"

#include <boost/program_options.hpp>

#include <string_view>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::KelCli {
namespace {

namespace po = boost::program_options;

const std::string& SingleToken(boost::any& target, const std::vector<std::string>& tokens)
{
    po::validators::check_first_occurrence(target);
    return po::validators::get_single_string(tokens);
}

template <typename Enum, std::size_t N>
Enum ByText(const std::string& token, const std::string_view (&texts)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (EqualsIgnoreAsciiCase(texts[i], token))
            return static_cast<Enum>(i);
    throw po::invalid_option_value(token);
}

constexpr std::string_view kOwnerTypes[] = {"Object", "Source-Mapping"};
constexpr std::string_view kRoutineTypes[] = {"Procedure", "Script"};

}  // namespace

void validate(boost::any& target, const std::vector<std::string>& tokens, RoutineOwnerTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    target = boost::any(RoutineOwnerTypeValue{ByText<Routine::RoutineOwnerType>(token, kOwnerTypes)});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, RoutineOperationValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto operation = Routine::RoutineOperationFromText(token);
    if (!operation)
        throw po::invalid_option_value(token);
    target = boost::any(RoutineOperationValue{*operation});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, RoutineTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    target = boost::any(RoutineTypeValue{ByText<Routine::RoutineType>(token, kRoutineTypes)});
}

}  // namespace Orvalin::KelCli
