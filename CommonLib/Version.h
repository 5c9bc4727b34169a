#pragma once
// Four-part version numbers: major.minor.build.revision.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvalin {

struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t build = 0;
    uint64_t revision = 0;

    Version() = default;
    Version(uint64_t majorPart, uint64_t minorPart, uint64_t buildPart, uint64_t revisionPart)
        : major(majorPart), minor(minorPart), build(buildPart), revision(revisionPart)
    {}

    std::wstring ToString() const;
    auto operator<=>(const Version&) const = default;
};

// The first a.b.c.d found anywhere in the text; each part saturates at
// 2147483647. std::runtime_error "Invalid 4 part version number" without one.
Version ParseFourPartVersion(std::wstring_view text);

// Version of the validate-state XML format: 1.0.0.0.
const Version& ValidateStateFormatVersion();

}  // namespace Orvalin
