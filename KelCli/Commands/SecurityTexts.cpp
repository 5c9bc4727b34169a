#include "KelCli/Commands/SecurityTexts.h"

#include <boost/any.hpp>
#include <boost/program_options/errors.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <iterator>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

std::optional<std::wstring> EncryptionTypeToString(std::int32_t encryptionType)
{
    if (encryptionType < 0 || static_cast<std::size_t>(encryptionType) >= std::size(EncryptionTypeTexts)) {
        return std::nullopt;
    }
    return Utf8ToUtf16(EncryptionTypeTexts[static_cast<std::size_t>(encryptionType)]);
}

std::optional<std::int32_t> ParseEncryptionType(std::string_view text)
{
    std::wstring wide;
    try {
        wide = Utf8ToUtf16(text);
    } catch (const std::range_error&) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < std::size(EncryptionTypeTexts); ++i) {
        if (Orvalin::EqualsIgnoreAsciiCase(wide, Utf8ToUtf16(EncryptionTypeTexts[i]))) {
            return static_cast<std::int32_t>(i);
        }
    }
    return std::nullopt;
}

void validate(boost::any& target, const std::vector<std::string>& tokens, EncryptionTypeValue*, int)
{
    namespace po = boost::program_options;
    po::validators::check_first_occurrence(target);
    const std::string& token = po::validators::get_single_string(tokens);
    const auto type = ParseEncryptionType(token);
    if (!type) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(EncryptionTypeValue{*type});
}

}  // namespace Orvalin::KelCli
