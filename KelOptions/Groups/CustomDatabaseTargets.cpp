/*
 * Custom target settings are rows of one attributes table, each found by a text key under a fixed
 * part number and database type. Reads go through FirstStoredValue and replace an empty result
 * with a built-in default; writes go through StoreValue, which inserts or updates.
 * CustomDefaultTypes lets a failure reach its caller, while the two default-value functions catch
 * std::runtime_error and log it.
 */
#include "KelOptions/Groups/CustomDatabaseTargets.h"

#include <stdexcept>

#include "CommonLib/TextConversion.h"
#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "KelOptions/CatalogueTexts.h"

namespace Orvalin::KelOptions::CustomDatabaseTargets {
namespace {

std::wstring StoredKeyOf(std::wstring_view column)
{
    const std::optional<std::wstring_view> key = FindCustomTargetDataTypeName(column);
    if (!key)
        throw std::out_of_range("Invalid custom target column");
    return std::wstring(*key);
}

// The first row's value of the key; empty without a row.
std::wstring FirstStoredValue(Dao::IDatabaseTypeAttributesTable& table, const std::wstring& key)
{
    // A missing row and a row with an empty value give the same result, so callers can't tell them
    // apart and use the default for both.
    const auto rows = table.GetOne(key, CustomTargetPartNumber, CustomTargetDatabaseType);
    if (rows->AtEnd())
        return L"";
    return Rdbms::ToWString(rows->Current().dta_value);
}

// There is no one to show a message to: the failure goes to the log, and
// the options load or save goes on.
void LogFailure(const char* heading, const std::exception& error)
{
    KelCli::RepositoryLog(KelCli::RepositoryLogLevel::Error, std::string(heading) + "\n\n" + error.what());
}

}  // namespace

void StoreValue(Dao::IDatabaseTypeAttributesTable& table, const std::wstring& key, const std::wstring& value)
{
    // An empty value is written like any other; a caller that wants to keep the old value must
    // skip the call, as SaveDataTypes does.
    if (table.GetOne(key, CustomTargetPartNumber, CustomTargetDatabaseType)->WasEmpty())
        table.Insert(key, CustomTargetPartNumber, CustomTargetDatabaseType, value);
    else
        table.Update(key, CustomTargetPartNumber, CustomTargetDatabaseType, value);
}

CustomDefaultTypes::CustomDefaultTypes(std::shared_ptr<Dao::IDatabaseTypeAttributesTable> table)
    : m_table(std::move(table))
{}

CustomDefaultTypes::~CustomDefaultTypes() = default;

std::wstring CustomDefaultTypes::GetDataType(std::wstring_view column) const
{
    // The match is exact and case-sensitive. The column name picks the default, but the row is
    // found by the key from StoredKeyOf: dss_version without a row gives INTEGER.
    for (const DataTypeColumn& entry : DataTypeColumns) {
        if (entry.column != column)
            continue;
        std::wstring stored = FirstStoredValue(*m_table, StoredKeyOf(column));
        return stored.empty() ? std::wstring(entry.defaultType) : stored;
    }
    throw std::out_of_range("Invalid custom target column");
}

void CustomDefaultTypes::SaveDataTypes(const std::array<std::wstring, DataTypeColumnCount>& types) const
{
    for (std::size_t i = 0; i < DataTypeColumnCount; ++i) {
        // Position ties a text to its column: types[4] goes to dss_version. An empty text can't
        // clear a stored type.
        if (!types[i].empty())
            StoreValue(*m_table, StoredKeyOf(DataTypeColumns[i].column), types[i]);
    }
}

void LoadDefaultValues(Dao::IDatabaseTypeAttributesTable& table, DefaultValues& values)
{
    try {
        for (std::size_t i = 0; i < DefaultValueCount; ++i) {
            const std::wstring stored = FirstStoredValue(table, std::wstring(CustomTargetDateDefaults[i].key));
            // Entries are assigned one by one, so a failure at i = 2 leaves entries 0 and 1 loaded
            // and 2 to 4 as the caller passed them.
            values[i] = stored.empty() ? std::wstring(CustomTargetDateDefaults[i].defaultValue) : stored;
        }
    } catch (const std::runtime_error& error) {
        LogFailure("Unable to load the Default Values for the Custom Database Targets", error);
    }
}

void SaveDefaultValues(Dao::IDatabaseTypeAttributesTable& table, const DefaultValues& values)
{
    try {
        for (std::size_t i = 0; i < DefaultValueCount; ++i)
            StoreValue(table, std::wstring(CustomTargetDateDefaults[i].key), values[i]);
    } catch (const std::runtime_error& error) {
        // The caller gets no sign of the failure, as the function returns normally.
        LogFailure("Unable to save the Default Values for the Custom Database Targets", error);
    }
}

}  // namespace Orvalin::KelOptions::CustomDatabaseTargets
