#pragma once
// Product name, file version and build stamp of this build. There is no
// version resource on this platform: the build writes them in.
#include <string>
#include <vector>

namespace Orvalin::KelCli {

struct VersionInformation {
    std::wstring productName;
    std::wstring fileVersion;
    // yymmdd-hhmmss, UTC, taken when the build was configured.
    std::wstring buildStamp;
};

// One entry per language of the version data; this build has one.
std::vector<VersionInformation> ReadVersionInformation();

}  // namespace Orvalin::KelCli
