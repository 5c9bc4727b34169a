#pragma once
// The default colours of the object types in the generated diagrams: a
// background colour per repository object type key and a text colour that
// stays readable on it. Colours are 0x00BBGGRR.
#include <array>
#include <cstdint>

namespace Orvalin::KelOptions {

// Indexed 0 to 33 by object type key; index 0 is no key and repeats key 1.
const std::array<std::uint32_t, 34>& DefaultBackgroundColours();
// White (0xFFFFFF) on a dark background, black (0) on a bright one; one
// entry per background entry.
const std::array<std::uint32_t, 34>& DefaultTextColours();

// The text colour for a background: white when its perceived brightness,
// sqrt(0.241 R² + 0.691 G² + 0.068 B²) truncated, is below 220, else black.
std::uint32_t TextColourFor(std::uint32_t background);

// For keys 1 to 33; std::out_of_range "Invalid object type" for any other.
std::uint32_t DefaultBackgroundColour(int objectTypeKey);
std::uint32_t DefaultTextColour(int objectTypeKey);

}  // namespace Orvalin::KelOptions
