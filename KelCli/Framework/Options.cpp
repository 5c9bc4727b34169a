#include "KelCli/Framework/Options.h"

#include <memory>
#include <stdexcept>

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

OptionGroup& OptionGroup::Nest(const OptionGroup& group)
{
    m_description.add(group.m_description);
    return *this;
}

}  // namespace Orvalin::KelCli
