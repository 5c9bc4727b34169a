#pragma once
// The fixed knowledge of the XML application file: its section and header
// tag names, the order in which object types are generated, the one-letter
// subtypes of table type names, the repository tables of each object type
// and the codes of the target database type names.
#include <cstdint>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin::Deployment {

// Identifiers of the section and header tags (2 and 8 name no tag).
enum class XapTag : std::int32_t {
    Deploy = 0,
    XmlVersion = 1,
    ContentIdentifier = 3,
    ContentVersion = 4,
    Description = 5,
    MetaVersion = 6,
    KelVersion = 7,
    Configuration = 9,
    Objects = 10,
    Connections = 11,
    Tables = 12,
    AssignedTableTypes = 13,
    AssignedTableType = 14,
    AssignedColumnTypes = 15,
    AssignedColumnType = 16,
    StorageTargetLocations = 17,
    Joins = 18,
    ContentName = 19,
    TableTypes = 20,
    TableType = 21,
    MetaFullVersion = 22,
};

class CXapDictionary {
public:
    // Object type keys in generation order, after -1 (accepted, never generated).
    CXapDictionary();

    // The tag of the identifier; the empty text for 2, 8, a negative value and
    // any value above 22.
    CString GetTagName(XapTag id) const;
    CString GetTagName(std::int32_t id) const;
    // The one-letter subtype of a table type name ("D" for "Dimension", "C"
    // for "Changing Dimension", "V" for "User Defined View"), or the empty text.
    static CString GetTableSubtypeLetter(const CString& typeName);
    // The repository tables and prefixes of an object type (the prefixes
    // with "_" after them). std::logic_error for a type without a table.
    static CString GetColumnTableName(std::int32_t type);
    static CString GetColumnPrefix(std::int32_t type);
    static CString GetTableTableName(std::int32_t type);
    static CString GetTablePrefix(std::int32_t type);
    // The database type code (1 to 13) of a target type display name in any
    // letter case, 13 also for the custom database type name alone; else 0.
    static std::int32_t GetTargetTypeCode(const CString& name);

    const std::vector<std::int32_t>& TypeOrder() const { return m_typeOrder; }

private:
    std::vector<std::int32_t> m_typeOrder;
};

}  // namespace Orvalin::Deployment
