#include "KelCli/Framework/Options.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CommonLib/CaseCompare.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

// Calls visit(long name, whether the option holds a password) for each long
// name, and visitShort(letter, ...) for each one-letter name, of every option;
// then visit(name, true) for each connection secret.
template <class Long, class Short>
void ForEachOptionName(Long&& visitLong, Short&& visitShort)
{
    for (const OptionRecord& record : OptionRecords) {
        const std::string_view names = record.Names;
        const bool secret = names.find("password") != std::string_view::npos;
        for (std::size_t begin = 0; begin <= names.size();) {
            const std::size_t comma = std::min(names.find(',', begin), names.size());
            const std::string_view name = names.substr(begin, comma - begin);
            if (name.size() == 1) {
                visitShort(name[0], secret);
            } else if (!name.empty()) {
                visitLong(name, secret);
            }
            begin = comma + 1;
        }
    }
    for (const std::string_view name : ConnectionSecretOptionNames) {
        visitLong(name, true);
    }
}

}  // namespace

bool MayNamePasswordOption(std::wstring_view typed)
{
    if (typed.empty()) {
        return false;
    }
    bool found = false;
    ForEachOptionName(
        [&](std::string_view name, bool secret) {
            if (!secret || typed.size() > name.size()) {
                return;
            }
            const std::wstring start(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(typed.size()));
            found = found || EqualsIgnoreAsciiCase(start, typed);
        },
        [](char, bool) {});
    return found;
}

bool IsPasswordShortName(wchar_t letter)
{
    bool found = false;
    ForEachOptionName(
        [](std::string_view, bool) {},
        [&](char name, bool secret) { found = found || (secret && static_cast<wchar_t>(name) == letter); });
    return found;
}

OptionGroup::OptionGroup(const std::string& caption) : m_description(caption, UsageLineLength, UsageMinDescriptionWidth)
{}

OptionGroup& OptionGroup::Declare(OptionId id, const po::value_semantic* semantic, const char* help)
{
    std::unique_ptr<const po::value_semantic> owned(semantic);
    const OptionRecord& record = Record(id);
    const char* text = help != nullptr ? help : record.Help;
    if (text == nullptr) {
        throw std::logic_error("The option \"" + std::string(LongName(id)) + "\" needs a help text where it is used");
    }
    m_description.add_options()(record.Names, owned.release(), text);
    return *this;
}

OptionGroup& OptionGroup::AddLocal(const char* names, const po::value_semantic* semantic, const char* help)
{
    std::unique_ptr<const po::value_semantic> owned(semantic);
    const std::string_view all(names);
    const std::string_view longName = all.substr(0, all.find(','));
    for (const OptionRecord& record : OptionRecords) {
        if (LongName(record.Id) == longName) {
            throw std::logic_error("The option \"" + std::string(longName) + "\" is declared by its OptionId");
        }
    }
    m_description.add_options()(names, owned.release(), help);
    return *this;
}

OptionGroup& OptionGroup::Nest(const OptionGroup& group)
{
    m_description.add(group.m_description);
    return *this;
}

std::optional<std::wstring> GivenText(const std::wstring& text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

}  // namespace Orvalin::KelCli
