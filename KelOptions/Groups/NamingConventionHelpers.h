#pragma once
// The naming rows of vq_meta_names behind the source mapping, index, key
// column and routine naming options: finding an object type's row among the
// rows a load read, turning its columns into option values, and writing the
// option values back. Routine generation finds the same rows by the same
// key (KelObjectType/NamingRows.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Rows/ObjectRows.h"
#include "KelObjectType/Enumerations.h"
#include "KelObjectType/NamingRows.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionKinds.h"

namespace Orvalin::Dao {
class IMetaNamesTable;
}

namespace Orvalin::KelOptions {

using NameTypeOption = EnumerationOption<KelObjectType::NameType>;
using MetaNamesRows = std::vector<Dao::MetaNamesTableRow>;

// The sections whose options live in naming rows derive from it for these
// operations; it holds nothing.
class NamingConventionHelpers {
public:
    // The first row, in load order, whose mn_object is the row key of the
    // object type and group, letters in any case; null when none is.
    static const Dao::MetaNamesTableRow* FindMetaNamesRow(const MetaNamesRows& rows, std::int32_t objectTypeKey,
                                                          KelObjectType::NamingGroup group);
    // mn_prefix and mn_postfix of the row (NULL as the empty text); none
    // without a row.
    static std::optional<std::wstring> GetNamingPrefix(const MetaNamesRows& rows, std::int32_t objectTypeKey,
                                                       KelObjectType::NamingGroup group);
    static std::optional<std::wstring> GetNamingSuffix(const MetaNamesRows& rows, std::int32_t objectTypeKey,
                                                       KelObjectType::NamingGroup group);
    // The name type of mn_name's first letter, upper case only: B, S or F;
    // none without a row or with mn_name NULL or empty; std::runtime_error
    // "Invalid name type" for any other first character.
    static std::optional<KelObjectType::NameType> GetNamingNameType(const MetaNamesRows& rows,
                                                                    std::int32_t objectTypeKey,
                                                                    KelObjectType::NamingGroup group);

    // Updates the row of the object type and group with the accessible
    // options' values, the name type as its full text; the columns of an
    // option that is not accessible keep what the row holds. Never inserts a
    // row: without one an option whose value is not its default (what a
    // missing row reads as) fails with an UnsavedValueException naming the
    // row. Two rows of the same key fail with the more-rows text before
    // anything is written.
    static void SaveNamingRow(Dao::IMetaNamesTable& table, std::int32_t objectTypeKey, KelObjectType::NamingGroup group,
                              const NameTypeOption& nameType, const WideStringOption& prefix,
                              const WideStringOption& suffix);

    // A name type option with the texts "Base name", "Short name" and "Full
    // table name"; it is never forbidden.
    static NameTypeOption MakeNameTypeOption(std::wstring name, std::wstring description,
                                             KelObjectType::NameType defaultValue,
                                             std::optional<KelObjectType::NameType> currentValue);
    static NameTypeOption MakeNameTypeOption(std::wstring name, std::wstring description,
                                             KelObjectType::NameType defaultValue, FromElement element);

protected:
    NamingConventionHelpers() = default;
};

}  // namespace Orvalin::KelOptions
