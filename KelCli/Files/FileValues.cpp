#include "KelCli/Files/FileValues.h"

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

std::string WithPlace(const std::string& text, const std::string& place)
{
    if (!text.empty() && text.back() == '.') {
        return text.substr(0, text.size() - 1) + " (" + place + ").";
    }
    return text + " (" + place + ")";
}

void RequireFitsColumn(std::wstring_view text, std::size_t width, const std::string& label)
{
    if (Utf16Length(text) > width) {
        throw std::runtime_error(label + " is too long");
    }
}

}  // namespace Orvalin::KelCli
