#include "KelCli/Framework/ProcedureTypeValue.h"

#include <boost/program_options.hpp>

namespace Orvalin::KelCli {

void validate(boost::any& target, const std::vector<std::string>& tokens, ProcedureTypeValue*, int)
{
    namespace po = boost::program_options;
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    const auto type = ParseProcedureType(std::string_view(token));
    if (!type) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(ProcedureTypeValue{*type});
}

}  // namespace Orvalin::KelCli
