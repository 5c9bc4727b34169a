#pragma once
// The switches of "repository upgrade".
#include <string>

namespace Orvalin::KelCli {

struct UpgradeOptions {
    bool RebuildIndexes = false;
    bool InstallTemplates = false;
    bool ReloadFunctionSets = false;
    bool RecompileMetaProcedures = false;
    bool RecompileNonMetaProcedures = false;
    bool RecreateViews = false;
    // A state file written by "repository validate"; empty to validate now.
    std::wstring InputFile;
};

}  // namespace Orvalin::KelCli
