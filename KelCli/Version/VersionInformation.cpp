/*
 * Converts the build's three UTF-8 texts to wide strings and returns them as one entry, logging
 * the same texts at debug level on the way.
 */
#include "KelCli/Version/VersionInformation.h"

#include "CommonLib/TextConversion.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Version/BuildVersion.h"

namespace Orvalin::KelCli {

std::vector<VersionInformation> ReadVersionInformation()
{
    KEL_LOG(debug) << "Extracting the version from build information.";
    std::vector<VersionInformation> result;
    VersionInformation info;
    info.productName = Utf8ToUtf16(KEL_PRODUCT_NAME);
    info.fileVersion = Utf8ToUtf16(KEL_FILE_VERSION);
    info.buildStamp = Utf8ToUtf16(KEL_BUILD_STAMP);
    // The index is fixed at 0 because exactly one entry is added below.
    KEL_LOG(debug) << "LanguageAndCodePage[0] = " << KEL_PRODUCT_NAME << " " << KEL_FILE_VERSION << " ("
                   << KEL_BUILD_STAMP << ")";
    result.push_back(std::move(info));
    return result;
}

}  // namespace Orvalin::KelCli
