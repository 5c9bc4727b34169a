#pragma once
// Deleting or renaming something in use needs --force: without it the
// command fails with each reason that applies and says what it will not do.
#include <stdexcept>
#include <string>

#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

// `reasons` holds one sentence per reason, each ending ". "; `verb` is
// "delete" or "rename". Nothing to refuse when there is no reason or the
// command was given --force (-f).
inline void RefuseWithoutForce(const Command& command, const std::string& reasons, const char* verb)
{
    if (reasons.empty() || command.Has(OptionId::ForceF)) {
        return;
    }
    throw std::runtime_error(reasons + "Will not " + verb + " it without the --force argument specified.");
}

}  // namespace Orvalin::KelCli
