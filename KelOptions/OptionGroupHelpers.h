#pragma once
// Small helpers the option groups build their sections with.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/Option.h"
#include "KelOptions/OptionsContext.h"

namespace Orvalin::Dao {
class ITableAttributesTable;
}

namespace Orvalin::KelOptions {

// The database type objects of a type are created in: the type's entry of
// the default target database types (one per object type key, -1 when the
// type has no default target), or, for an entry of 0 or -1, the
// repository's RDBMS type. std::out_of_range for an index beyond the list;
// std::runtime_error "Invalid metadata repository type" when the repository
// type is needed and is not 0, 2, 3, 4 or 5.
std::int32_t GetTypeOrRepositoryDefault(std::size_t objectTypeIndex, std::int32_t repositoryType,
                                        const std::vector<std::int32_t>& defaultTargetTypes);

// Whether the options show an object type on a repository of the RDBMS
// type: every key 0 to 33 but Report (17), File (19) and OLAP Role (25);
// Join Index (20) only on Teradata (4), KPI Fact Table (2) and Dimension
// View (12) only elsewhere. False for any other key.
bool IsObjectTypeOffered(std::int32_t objectTypeKey, std::int32_t repositoryRdbmsType);

// "Y" for true, "N" for false: how the settings rows keep a switch.
inline const wchar_t* BooleanToYesNo(bool value)
{
    return value ? L"Y" : L"N";
}

// Nothing on a Teradata repository, else "Metadata Repository Type": the
// reason of the options that only Teradata repositories have.
ForbiddenBy ForbiddenUnlessTeradata(const InternalOptionsContext& context);

class IDataAccessLayer;
class BooleanOption;

// What the default sub types of the object types are offered from besides
// the repository's own RDBMS type.
struct ObjectSubTypeUsage {
    // The database type of every target whose connection's type differs
    // from the repository's; a type of 0 is the repository's own.
    std::set<std::int32_t> targetRdbmsTypes;
    // Retired sub types that objects still carry.
    std::vector<Dao::FindDeprecatedObjectUsageJoinRow> deprecatedUsages;
};

// Both through the external targets and the deprecated usage queries.
ObjectSubTypeUsage ReadObjectSubTypeUsage(std::int32_t repositoryRdbmsType, IDataAccessLayer& dataAccess);

// The vq_table_attributes rows of the storage options besides the general
// attributes row.
struct StorageAttributes {
    // Per object type key whose tables take an optional CREATE clause: the
    // clause of its row (object key -key, type "O") when the row holds one
    // that is not empty.
    std::map<std::int32_t, std::wstring> optionalCreateClauses;
    // The statistics commands' row (object key 0, type "S").
    std::optional<Dao::TableAttributesTableRow> statistics;
};

// The clauses of the keys 1 to 32 that take one, then the statistics row; a
// second row of one key and type fails with the more-rows text.
StorageAttributes ReadStorageAttributes(IDataAccessLayer& dataAccess);

// Saves option values into the vq_table_attributes row of the key and type.
// A repository may lack the row (one made before the row was, or one whose
// row was removed): it is then made, so that the values saved are the ones
// read back, unless `rowNeeded` is false because the values are what a
// missing row reads as. The general-purpose row (0, "M") is no such row: the
// options are not read without it.
void SaveAttributesRow(Dao::ITableAttributesTable& table, std::int32_t objKey, const std::wstring& attributeType,
                       const Dao::TableAttributesOptionalColumnValues& values, bool rowNeeded = true);

// The repository row behind the generated code statistics settings: the
// vq_table_attributes row of object key -1 and type "G". None when there is
// no such row; a second one fails with the more-rows text.
std::optional<Dao::TableAttributesTableRow> ReadGeneratedCodeStatisticsRow(IDataAccessLayer& dataAccess);

// A flag column of a settings row is set only by exactly "Y" or "y"; NULL,
// "Yes", "1" and every other text read as not set.
bool IsYesFlag(const Dao::TextColumn& column);
// The same, but a NULL column gives `ifNull`.
bool IsYesFlag(const Dao::TextColumn& column, bool ifNull);

// The flag text a boolean option is stored as, "Y" or "N"; none when the
// option is not accessible, so that its column is left out of an update.
std::optional<std::wstring> BooleanToYesNo(const BooleanOption& option);

// Whether an object type's key column is added automatically when its row
// holds no AUTOADDKEY item: only the Dimension's, and on a Teradata
// repository only when the general row's ta_ind_3 is "Y".
bool AutomaticKeyDefault(ObjectType key, bool teradata, const Dao::TableAttributesTableRow& generalAttributes);

// Writes an object type's configuration as the options read it: the row's
// options always hold one AUTOADDKEY item ("N" for a configuration without
// the setting), while the type's option reads as its default without one, so
// a configuration read from a row without the item is written with that
// default. Every option group writes the object types through this.
void SaveObjectTypeConfig(IDataAccessLayer& dataAccess, std::int32_t rdbmsType, KelObjectType::ObjectTypeConfig config);

}  // namespace Orvalin::KelOptions
