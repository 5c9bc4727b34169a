#include "KelCli/Framework/Options.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace po = boost::program_options;

namespace Orvalin::KelCli {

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

}  // namespace Orvalin::KelCli
