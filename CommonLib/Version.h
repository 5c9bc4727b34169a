#pragma once
// Four-part version numbers: major.minor.build.revision.
#include <cstdint>
#include <string>
#include <string_view>
#include <compare>

namespace Orvalin {

struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t build = 0;
    uint64_t revision = 0;

    Version() = default;
    Version(uint64_t major_, uint64_t minor_, uint64_t build_, uint64_t revision_)
        : major(major_), minor(minor_), build(build_), revision(revision_) {}

    std::wstring ToString() const;
    auto operator<=>(const Version&) const = default;
};

// The first a.b.c.d found anywhere in the text; each part saturates at
// 2147483647. std::runtime_error "Invalid 4 part version number" without one.
Version ParseFourPartVersion(std::wstring_view text);

// Version of the validate-state XML format: 1.0.0.0.
const Version& ValidateStateFormatVersion();

}  // namespace Orvalin
