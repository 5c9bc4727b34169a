// The validators of the scheduler options that name a number: one token,
// compared without regard to case, any other text refused as the option
// library's invalid value.
#include <boost/program_options.hpp>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Scheduler/SchedulerArguments.h"
#include "KelCli/Framework/Options.h"
#include "ServiceLib/Scm.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {
namespace {

const std::string& SingleToken(boost::any& target, const std::vector<std::string>& tokens)
{
    po::validators::check_first_occurrence(target);
    return po::validators::get_single_string(tokens);
}

}  // namespace

void validate(boost::any& target, const std::vector<std::string>& tokens, StartupModeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    // The texts are the service manager's names of its start types.
    for (uint32_t startType = Scm::SERVICE_BOOT_START; startType <= Scm::SERVICE_DISABLED; ++startType) {
        if (EqualsIgnoreAsciiCase(std::string_view(token), Utf16ToUtf8Lossy(*Scm::StartTypeToString(startType)))) {
            target = boost::any(StartupModeValue{static_cast<int32_t>(startType)});
            return;
        }
    }
    throw po::invalid_option_value(token);
}

void validate(boost::any& target, const std::vector<std::string>& tokens, LoginModeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    if (EqualsIgnoreAsciiCase(std::string_view(token), std::string_view("LocalSystemAccount"))) {
        target = boost::any(LoginModeValue{0});
    } else if (EqualsIgnoreAsciiCase(std::string_view(token), std::string_view("SpecificUser"))) {
        target = boost::any(LoginModeValue{1});
    } else {
        throw po::invalid_option_value(token);
    }
}

void validate(boost::any& target, const std::vector<std::string>& tokens, ApiModeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const std::optional<int32_t> mode = ParseApiModeText(token);
    if (!mode) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(ApiModeValue{*mode});
}

}  // namespace Orvalin::KelCli
