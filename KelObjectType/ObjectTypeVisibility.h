#pragma once
// A set of object type keys, one bit per key in 32-bit words (bit n of the
// set answers key n). Only the keys of real object types, 1 to 33, can be
// visible; any other key is answered as not visible.
#include <cstdint>
#include <vector>

namespace Orvalin::KelObjectType {

class ObjectTypeVisibility {
public:
    static constexpr std::int32_t FirstObjectTypeKey = 1;
    static constexpr std::int32_t LastObjectTypeKey = 33;

    ObjectTypeVisibility() = default;

    // Every key from 1 to 33.
    static ObjectTypeVisibility AllObjectTypes();

    // Keys outside 1 to 33 are not taken.
    void SetVisible(std::int32_t objectTypeKey, bool visible);
    bool IsObjectTypeVisible(std::int32_t objectTypeKey) const;

private:
    std::vector<std::uint32_t> m_words;
};

}  // namespace Orvalin::KelObjectType
