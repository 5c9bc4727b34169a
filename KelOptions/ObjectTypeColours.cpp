/*
 * Supplies diagram colours per object type from two tables built on first use. The text table is
 * computed from the background table, so a changed background gets its matching text colour
 * without another edit. Lookups by key go through one range check first.
 */
#include "KelOptions/ObjectTypeColours.h"

#include <cmath>
#include <stdexcept>

namespace Orvalin::KelOptions {
namespace {

constexpr std::uint32_t Green = 10223515;  // 155, 255, 155
constexpr std::uint32_t Orange = 1872874;  // 234, 147, 28
constexpr std::uint32_t Yellow = 65535;    // 255, 255, 0

std::size_t CheckedKey(int objectTypeKey)
{
    // Key 0 is refused although both tables have an entry there; the array's operator[] checks
    // nothing itself, so 33 must stay the last index.
    if (objectTypeKey < 1 || objectTypeKey > 33)
        throw std::out_of_range("Invalid object type");
    return static_cast<std::size_t>(objectTypeKey);
}

}  // namespace

const std::array<std::uint32_t, 34>& DefaultBackgroundColours()
{
    // Position is the key: index 26 is Yellow, 27 Orange. An entry left out would shift the later
    // ones and leave a zero at the end.
    static const std::array<std::uint32_t, 34> colours{
        Green,    Green, 10198015, Green,  Green,    5263615, 16751515, 10197915, 8970827, 13158655, Green,    4320658,
        16765650, Green, Green,    Green,  Green,    Green,   16742331, Green,    Green,   14392775, 14397895, 5921525,
        16101295, Green, Yellow,   Orange, 16711680, Yellow,  255,      Orange,   Orange,  Orange,
    };
    return colours;
}

std::uint32_t TextColourFor(std::uint32_t background)
{
    const double red = background & 0xFF;
    const double green = (background >> 8) & 0xFF;
    const double blue = (background >> 16) & 0xFF;
    // Green gives 228 and so black text; Orange gives 167 and so white.
    const auto brightness =
        static_cast<std::uint32_t>(std::sqrt(0.241 * red * red + 0.691 * green * green + 0.068 * blue * blue));
    return brightness < 220 ? 0xFFFFFFu : 0u;
}

const std::array<std::uint32_t, 34>& DefaultTextColours()
{
    static const std::array<std::uint32_t, 34> colours = [] {
        std::array<std::uint32_t, 34> computed{};
        for (std::size_t i = 0; i < computed.size(); ++i)
            computed[i] = TextColourFor(DefaultBackgroundColours()[i]);
        return computed;
    }();
    return colours;
}

std::uint32_t DefaultBackgroundColour(int objectTypeKey)
{
    return DefaultBackgroundColours()[CheckedKey(objectTypeKey)];
}

std::uint32_t DefaultTextColour(int objectTypeKey)
{
    return DefaultTextColours()[CheckedKey(objectTypeKey)];
}

}  // namespace Orvalin::KelOptions
