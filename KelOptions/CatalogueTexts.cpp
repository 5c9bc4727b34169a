#include "KelOptions/CatalogueTexts.h"

#include <stdexcept>

namespace Orvalin::KelOptions {
namespace {

using Record = DocumentationDefault;

// Six fields of an item whose documentation is shown to end users before
// its columns.
#define KEL_DOCUMENTED_ITEM(key, item) \
    Record{key, item, 0, L"Purpose", L"Purpose", true, true}, \
        Record{key, item, 1, L"Concept", L"Concept", true, true}, \
        Record{key, item, 2, L"Data Grain", L"Grain", true, true}, \
        Record{key, item, 3, L"Query Examples", L"Examples", true, true}, \
        Record{key, item, 4, L"Usage Tips", L"Usage", true, true}, Record \
    { \
        key, item, 7, L"Notes", L"Notes", true, true \
    }

// Only the notes tab, for the types whose tables are not documented for end
// users.
#define KEL_NOTES_ONLY(key) \
    Record \
    { \
        key, 0, 7, L"Notes", L"Notes", false, false \
    }

constexpr std::array<Record, DocumentationDefaultCount> Records{{
    // Cube columns.
    Record{15, 1, 0, L"Purpose", L"Purpose", false, false},
    Record{15, 1, 1, L"Usage", L"Usage", false, false},
    Record{15, 1, 2, L"Data Issues", L"Issues", false, false},
    // Load, stage, data store, EDW 3NF, hub, satellite, link, custom 1 and 2, retro.
    KEL_NOTES_ONLY(8),
    KEL_NOTES_ONLY(7),
    KEL_NOTES_ONLY(26),
    KEL_NOTES_ONLY(27),
    KEL_NOTES_ONLY(28),
    KEL_NOTES_ONLY(29),
    KEL_NOTES_ONLY(30),
    KEL_NOTES_ONLY(31),
    KEL_NOTES_ONLY(32),
    KEL_NOTES_ONLY(21),
    // Aggregate, cube and its dimensions, dimension, dimension view, export,
    // fact, OLAP cube and its measure groups, OLAP dimension, view, join index.
    KEL_DOCUMENTED_ITEM(9, 0),
    KEL_DOCUMENTED_ITEM(15, 0),
    KEL_DOCUMENTED_ITEM(15, 4),
    KEL_DOCUMENTED_ITEM(6, 0),
    KEL_DOCUMENTED_ITEM(12, 0),
    KEL_DOCUMENTED_ITEM(13, 0),
    KEL_DOCUMENTED_ITEM(5, 0),
    KEL_DOCUMENTED_ITEM(23, 0),
    KEL_DOCUMENTED_ITEM(23, 3),
    KEL_DOCUMENTED_ITEM(24, 0),
    KEL_DOCUMENTED_ITEM(18, 0),
    KEL_DOCUMENTED_ITEM(20, 0),
}};

#undef KEL_NOTES_ONLY
#undef KEL_DOCUMENTED_ITEM

}  // namespace

const std::array<DocumentationDefault, DocumentationDefaultCount>& DocumentationDefaults()
{
    return Records;
}

DocumentationDefault FindDocumentationDefault(std::int32_t objectTypeKey, std::int32_t itemType,
                                              std::int32_t fieldNumber)
{
    for (const Record& record : Records) {
        if (record.objectTypeKey == objectTypeKey && record.itemType == itemType && record.fieldNumber == fieldNumber)
            return record;
    }
    return Record{objectTypeKey, itemType, fieldNumber, {}, {}, false, false};
}

std::optional<std::wstring_view> FindCustomTargetDataTypeName(std::wstring_view column)
{
    for (const CustomTargetDataTypeName& entry : CustomTargetDataTypeNames) {
        if (entry.column == column)
            return entry.attributeName;
    }
    return std::nullopt;
}

// Key 33 lies beyond the 33 entries the actions were given for; like every
// other table it keeps its objects with their source.
KelObjectType::TargetAction DefaultTargetAction(std::int32_t objectTypeKey)
{
    if (objectTypeKey < 1 || objectTypeKey > 33)
        throw std::out_of_range("Invalid object type");
    const bool setTarget = objectTypeKey == 8 || objectTypeKey == 21 || objectTypeKey == 22;
    return setTarget ? KelObjectType::TargetAction::SetTarget : KelObjectType::TargetAction::SameAsSource;
}

}  // namespace Orvalin::KelOptions
