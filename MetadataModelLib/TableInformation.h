#pragma once
// A table as found in its target database (or as its definition builds it),
// and the result of comparing the two: the changes that would turn the table
// found into the table defined. The deployment fills them; the template
// engine receives them, in their JSON form (MetadataJson.h), to write the
// table's Alter DDL.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Orvalin {

// One named property of a table or column; an empty text stands for a
// property that one side lacks.
struct AdditionalInformation {
    std::wstring key;
    std::wstring description;
    std::wstring value;
};

struct ColumnInformation {
    std::wstring name;
    // The full type as one text, "VARCHAR(20)".
    std::wstring dataType;
    std::vector<AdditionalInformation> additionalInformation;
};

struct TableInformation {
    std::wstring catalog;
    std::wstring schema;
    std::wstring name;
    std::vector<AdditionalInformation> additionalInformation;
    // In column order.
    std::vector<ColumnInformation> columns;
};

// The kinds of change, numbered as the template engine knows them.
enum class ChangeType : int32_t {
    TableCreation = 0,
    TableAdditionalInformationChange = 1,
    ColumnOrderChange = 2,
    ColumnDeletion = 3,
    ColumnAddition = 4,
    ColumnNameChange = 5,
    ColumnDataTypeChange = 6,
    ColumnAdditionalInformationChange = 7,
};

// "TableCreation" ... "ColumnAdditionalInformationChange".
const wchar_t* ChangeTypeName(ChangeType type);

// The change records. Expected values are the defined table's, actual ones
// the found table's; column names are the defined column's, except in a
// deletion, where the column exists on the found side only.
struct TableCreation {};
struct TableAdditionalInformationChange {
    std::wstring changedKey;
    std::wstring changedDescription;
    std::wstring expectedValue;
    std::wstring actualValue;
};
struct ColumnOrderChange {};
struct ColumnDeletion {
    std::wstring columnName;
};
struct ColumnAddition {
    std::wstring columnName;
};
struct ColumnNameChange {
    std::wstring columnName;
    std::wstring actualColumnName;
};
struct ColumnDataTypeChange {
    std::wstring columnName;
    std::wstring dataType;
    std::wstring actualDataType;
};
struct ColumnAdditionalInformationChange {
    std::wstring columnName;
    std::wstring changedKey;
    std::wstring changedDescription;
    std::wstring expectedValue;
    std::wstring actualValue;
};

// One change; the index of the alternative is its ChangeType.
using ChangeRecord =
    std::variant<TableCreation, TableAdditionalInformationChange, ColumnOrderChange, ColumnDeletion, ColumnAddition,
                 ColumnNameChange, ColumnDataTypeChange, ColumnAdditionalInformationChange>;
// The name the table comparison gives it.
using TableChange = ChangeRecord;

// Fails with the standard library's bad-access error for a record that holds
// no alternative.
ChangeType ChangeTypeOf(const ChangeRecord& change);

struct TableInformationCompareResult {
    // Absent when the table does not exist in its target.
    std::optional<TableInformation> actualTable;
    // In the order the comparison found them.
    std::vector<ChangeRecord> changes;
};

}  // namespace Orvalin
