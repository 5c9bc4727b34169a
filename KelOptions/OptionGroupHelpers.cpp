/*
 * Holds the rules and row accesses that the option groups share. One part decides which object
 * types and database types apply to a repository; the other reads and writes settings rows, which
 * are found by an object key together with a type letter. Flags pass between these rows and the
 * options as "Y" and "N" texts. The functions keep no state of their own and reach the repository
 * through the data access layer or table handed to them.
 */
#include "KelOptions/OptionGroupHelpers.h"

#include <stdexcept>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/GetExternalTargetsJoin.h"
#include "DaoLib/Objects/FindDeprecatedObjectUsageJoin.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "KelObjectType/ObjectTypeCatalogue.h"
#include "KelOptions/IDataAccessLayer.h"
#include "KelOptions/OptionKinds.h"

namespace Orvalin::KelOptions {

std::int32_t GetTypeOrRepositoryDefault(std::size_t objectTypeIndex, std::int32_t repositoryType,
                                        const std::vector<std::int32_t>& defaultTargetTypes)
{
    const std::int32_t entry = defaultTargetTypes.at(objectTypeIndex);
    // Entries 0 and -1 both fall back to the repository: with repository type 4, an entry of 0
    // gives 4, while an entry of 2 gives 2. The repository type is checked only in the fallback.
    if (entry != 0 && entry != -1)
        return entry;
    const std::optional<RdbmsType> type = RepositoryTypeFromInt(repositoryType);
    if (!type)
        throw std::runtime_error("Invalid metadata repository type");
    return static_cast<std::int32_t>(*type);
}

ForbiddenBy ForbiddenUnlessTeradata(const InternalOptionsContext& context)
{
    return context.IsTeradata() ? ForbiddenBy::Nothing : ForbiddenBy::MetadataRepositoryType;
}

bool IsObjectTypeOffered(std::int32_t objectTypeKey, std::int32_t repositoryRdbmsType)
{
    constexpr std::int32_t Teradata = 4;
    switch (objectTypeKey) {
        case 17:
        case 19:
        case 25:
            return false;
        case 20:
            return repositoryRdbmsType == Teradata;
        case 2:
        case 12:
            return repositoryRdbmsType != Teradata;
        default:
            // Keys with a rule of their own are handled above, so this range test covers just the
            // rest.
            return objectTypeKey >= 0 && objectTypeKey <= 33;
    }
}

ObjectSubTypeUsage ReadObjectSubTypeUsage(std::int32_t repositoryRdbmsType, IDataAccessLayer& dataAccess)
{
    ObjectSubTypeUsage usage;
    for (auto rows = dataAccess.GetGetExternalTargetsJoin()->GetExternalTargets(repositoryRdbmsType); !rows->AtEnd();
         rows->MoveNext()) {
        // A NULL type is read as 0 and so counts as the repository's own type. The set keeps one
        // entry however many targets share a type.
        const std::int32_t type = rows->Current().dc_db_type_ind.ToOptional().value_or(0);
        usage.targetRdbmsTypes.insert(type == 0 ? repositoryRdbmsType : type);
    }
    usage.deprecatedUsages = dataAccess.GetFindDeprecatedObjectUsageJoin()->GetAll();
    return usage;
}

StorageAttributes ReadStorageAttributes(IDataAccessLayer& dataAccess)
{
    StorageAttributes attributes;
    const auto table = dataAccess.GetTableAttributesTable();
    for (std::int32_t key = 1; key <= 32; ++key) {
        // Key 14 is passed over before its type information is looked up.
        if (key == 14 || !GetObjectTypeInfo(static_cast<ObjectType>(key)).HasOptionalCreateClause)
            continue;
        // The negated key and the letter identify the row together: key 1 reads (-1, "O"), which
        // is a different row from the (-1, "G") of the generated code statistics.
        const auto row = Dao::ZeroOrOneRow(table->GetByObjKeyAndType(-key, L"O"));
        if (!row)
            continue;
        // A NULL and an empty clause are both left out, so a key found in the map has a clause
        // with text.
        if (auto clause = Rdbms::ToOptionalWString(row->ta_text_1); clause && !clause->empty())
            attributes.optionalCreateClauses.emplace(key, std::move(*clause));
    }
    attributes.statistics = Dao::ZeroOrOneRow(table->GetByObjKeyAndType(0, L"S"));
    return attributes;
}

void SaveAttributesRow(Dao::ITableAttributesTable& table, std::int32_t objKey, const std::wstring& attributeType,
                       const Dao::TableAttributesOptionalColumnValues& values, bool rowNeeded)
{
    // The update is tried first and runs even when rowNeeded is false, so an existing row takes
    // the new values in either case. The insert follows only when the update reports no row.
    if (!table.UpdateByObjKeyAndType(objKey, attributeType, values) && rowNeeded)
        table.Insert(objKey, attributeType, values);
}

std::optional<Dao::TableAttributesTableRow> ReadGeneratedCodeStatisticsRow(IDataAccessLayer& dataAccess)
{
    return Dao::ZeroOrOneRow(dataAccess.GetTableAttributesTable()->GetByObjKeyAndType(-1, L"G"));
}

bool IsYesFlag(const Dao::TextColumn& column)
{
    const std::wstring text = Rdbms::ToWString(column);
    return text == L"Y" || text == L"y";
}

bool IsYesFlag(const Dao::TextColumn& column, bool ifNull)
{
    // The NULL test must come first, because the other overload reads NULL as not set and would
    // hide ifNull.
    return column.IsNull() ? ifNull : IsYesFlag(column);
}

std::optional<std::wstring> BooleanToYesNo(const BooleanOption& option)
{
    if (!option.IsAccessible())
        return std::nullopt;
    // The bool argument selects the overload that returns "Y" or "N", so this is no recursion.
    return BooleanToYesNo(*option.GetCurrentValue());
}

bool AutomaticKeyDefault(ObjectType key, bool teradata, const Dao::TableAttributesTableRow& generalAttributes)
{
    if (key != ObjectType::Dim)
        return false;
    // Off Teradata the flag is not consulted and the Dimension's default is true.
    return !teradata || IsYesFlag(generalAttributes.ta_ind_3);
}

void SaveObjectTypeConfig(IDataAccessLayer& dataAccess, std::int32_t rdbmsType, KelObjectType::ObjectTypeConfig config)
{
    constexpr std::int32_t Teradata = 4;
    // A setting that is already present, true or false, is written unchanged.
    if (!config.AutoAddKey) {
        bool byDefault = false;
        if (config.TypeKey == static_cast<std::int32_t>(ObjectType::Dim)) {
            // The general row is read only for the Dimension, since every other type defaults to
            // false without it.
            const auto general = Dao::ZeroOrOneRow(dataAccess.GetTableAttributesTable()->GetByObjKeyAndType(0, L"M"));
            // Without a general row, a default-constructed one supplies the flag.
            byDefault = AutomaticKeyDefault(ObjectType::Dim, rdbmsType == Teradata,
                                            general.value_or(Dao::TableAttributesTableRow()));
        }
        config.AutoAddKey = byDefault;
    }
    config.Save(dataAccess.GetObjTypeTable());
}

}  // namespace Orvalin::KelOptions
