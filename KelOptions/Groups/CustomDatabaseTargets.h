#pragma once
// What the repository keeps for custom database targets (database type 13)
// in vq_database_type_attributes, part number 1: a data type per DSS column
// and five default date expressions.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Orvalin::Dao {
class IDatabaseTypeAttributesTable;
}

namespace Orvalin::KelOptions::CustomDatabaseTargets {

inline constexpr std::int32_t CustomTargetDatabaseType = 13;
inline constexpr std::int32_t CustomTargetPartNumber = 1;

// The DSS columns with a custom target data type, in stored order.
inline constexpr std::size_t DataTypeColumnCount = 11;
struct DataTypeColumn {
    std::wstring_view column;
    std::wstring_view defaultType;
};
inline constexpr std::array<DataTypeColumn, DataTypeColumnCount> DataTypeColumns{{
    {L"dss_create_time", L"TIMESTAMP"},
    {L"dss_update_time", L"TIMESTAMP"},
    {L"dss_start_date", L"TIMESTAMP"},
    {L"dss_end_date", L"TIMESTAMP"},
    {L"dss_version", L"INTEGER"},
    {L"dss_current_flag", L"CHAR(1)"},
    {L"dss_count", L"INTEGER"},
    {L"dss_change_hash", L"CHAR(32)"},
    {L"dss_multi_active_sequence", L"INTEGER"},
    {L"dss_load_date", L"TIMESTAMP"},
    {L"dss_record_source", L"VARCHAR(64)"},
}};

// Writes the value of the key's row (part number 1, database type 13),
// making the row when the repository lacks it.
void StoreValue(Dao::IDatabaseTypeAttributesTable& table, const std::wstring& key, const std::wstring& value);

// The data types over one data-access object.
class CustomDefaultTypes {
public:
    explicit CustomDefaultTypes(std::shared_ptr<Dao::IDatabaseTypeAttributesTable> table);
    virtual ~CustomDefaultTypes();
    CustomDefaultTypes(const CustomDefaultTypes&) = delete;
    CustomDefaultTypes& operator=(const CustomDefaultTypes&) = delete;

    // The first stored row's value when it is not empty, else the column's
    // default. std::out_of_range for a column outside DataTypeColumns.
    std::wstring GetDataType(std::wstring_view column) const;
    // One text per column of DataTypeColumns, in that order; an empty text
    // leaves its row as it is, another updates the row or inserts it.
    void SaveDataTypes(const std::array<std::wstring, DataTypeColumnCount>& types) const;

private:
    std::shared_ptr<Dao::IDatabaseTypeAttributesTable> m_table;
};

inline constexpr std::size_t DefaultValueCount = 5;
using DefaultValues = std::array<std::wstring, DefaultValueCount>;

// The five default values in CustomTargetDateDefaults order: the stored
// value, or the default when there is no row or an empty value. A database
// or runtime failure stops the reading and is written to the log as an
// error, "Unable to load the Default Values for the Custom Database
// Targets" and the failure's text; the values not read yet stay empty.
void LoadDefaultValues(Dao::IDatabaseTypeAttributesTable& table, DefaultValues& values);
// Each value updates its row, or inserts it; empty texts are stored too. A
// failure stops the writing and is logged the same way ("Unable to save
// ..."); the rows not written yet stay as they are.
void SaveDefaultValues(Dao::IDatabaseTypeAttributesTable& table, const DefaultValues& values);

}  // namespace Orvalin::KelOptions::CustomDatabaseTargets
