#pragma once
// The comparison of two descriptions of one table: the changes that turn the
// table found in its target into the table its definition builds.
#include <optional>

#include "MetadataModelLib/TableInformation.h"

namespace Orvalin {

// The changes, in this order: table properties; per desired column its
// changes against its partner, or its addition; the deletions; and, when
// no column changed and none was deleted, one order change at the first
// pair whose positions differ. Without an actual table only the creation.
TableInformationCompareResult CompareTableInformation(const TableInformation& desired,
                                                      const std::optional<TableInformation>& actual);

// The partners of the columns: first by exact name, then by position where
// both sides have the same data type there. (desired, actual) positions, in
// the order made.
std::vector<std::pair<std::size_t, std::size_t>> MatchTableColumns(const std::vector<ColumnInformation>& desired,
                                                                   const std::vector<ColumnInformation>& actual);

// One difference of two property lists, keyed by the property.
struct AdditionalInformationDifference {
    std::wstring key;
    std::wstring description;
    std::wstring expectedValue;
    std::wstring actualValue;
};

// The properties whose value differs or that one side lacks, in ascending
// key order; descriptions only label them.
std::vector<AdditionalInformationDifference> DiffAdditionalInformation(
    const std::vector<AdditionalInformation>& desired, const std::vector<AdditionalInformation>& actual);

}  // namespace Orvalin
