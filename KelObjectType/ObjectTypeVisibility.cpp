/*
 * Keeps the set of visible object types as bits, with the setter and the query using the same
 * range check and the same split of a key into word and bit.
 */
#include "KelObjectType/ObjectTypeVisibility.h"

namespace Orvalin::KelObjectType {

ObjectTypeVisibility ObjectTypeVisibility::AllObjectTypes()
{
    ObjectTypeVisibility visibility;
    for (std::int32_t key = FirstObjectTypeKey; key <= LastObjectTypeKey; ++key)
        visibility.SetVisible(key, true);
    return visibility;
}

void ObjectTypeVisibility::SetVisible(std::int32_t objectTypeKey, bool visible)
{
    if (objectTypeKey < FirstObjectTypeKey || objectTypeKey > LastObjectTypeKey)
        return;
    // Key 33 lands in word 33 / 32 = 1 at bit 33 % 32 = 1; key 1 is bit 1 of word 0.
    const auto word = static_cast<std::size_t>(objectTypeKey) / 32;
    const std::uint32_t bit = std::uint32_t{1} << (objectTypeKey % 32);
    if (m_words.size() <= word)
        m_words.resize(word + 1, 0);
    if (visible)
        m_words[word] |= bit;
    else
        m_words[word] &= ~bit;
}

bool ObjectTypeVisibility::IsObjectTypeVisible(std::int32_t objectTypeKey) const
{
    if (objectTypeKey < FirstObjectTypeKey || objectTypeKey > LastObjectTypeKey)
        return false;
    const auto word = static_cast<std::size_t>(objectTypeKey) / 32;
    // Words are added only by SetVisible, so a key beyond the last word was never set.
    return word < m_words.size() && (m_words[word] & (std::uint32_t{1} << (objectTypeKey % 32))) != 0;
}

}  // namespace Orvalin::KelObjectType
