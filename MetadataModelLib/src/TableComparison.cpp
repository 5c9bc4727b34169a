#include "MetadataModelLib/TableComparison.h"

#include <algorithm>

#include "CommonLib/TextConversion.h"

namespace Orvalin {

namespace {

// Ordinal order of UTF-16 code units, as the keys are compared everywhere.
bool UnitsLess(const std::wstring& a, const std::wstring& b)
{
    return CompareUtf16(a, b) < 0;
}

bool KeyThenDescriptionLess(const AdditionalInformation& a, const AdditionalInformation& b)
{
    if (a.key != b.key)
        return UnitsLess(a.key, b.key);
    return UnitsLess(a.description, b.description);
}

bool KeyThenValueLess(const AdditionalInformation& a, const AdditionalInformation& b)
{
    if (a.key != b.key)
        return UnitsLess(a.key, b.key);
    return UnitsLess(a.value, b.value);
}

void AppendColumnChanges(const ColumnInformation& desired, const ColumnInformation& actual,
                         std::vector<ChangeRecord>& changes)
{
    if (desired.name != actual.name)
        changes.emplace_back(ColumnNameChange{desired.name, actual.name});
    if (desired.dataType != actual.dataType)
        changes.emplace_back(ColumnDataTypeChange{desired.name, desired.dataType, actual.dataType});
    for (auto& d : DiffAdditionalInformation(desired.additionalInformation, actual.additionalInformation))
        changes.emplace_back(ColumnAdditionalInformationChange{desired.name, std::move(d.key), std::move(d.description),
                                                               std::move(d.expectedValue), std::move(d.actualValue)});
}

}  // namespace

std::vector<AdditionalInformationDifference> DiffAdditionalInformation(
    const std::vector<AdditionalInformation>& desired, const std::vector<AdditionalInformation>& actual)
{
    std::vector<AdditionalInformation> wanted = desired;
    std::vector<AdditionalInformation> found = actual;
    std::stable_sort(wanted.begin(), wanted.end(), KeyThenDescriptionLess);
    std::stable_sort(found.begin(), found.end(), KeyThenDescriptionLess);
    const auto holds = [](const std::vector<AdditionalInformation>& list, const AdditionalInformation& item) {
        return std::any_of(list.begin(), list.end(), [&](const AdditionalInformation& other) {
            return other.key == item.key && other.value == item.value;
        });
    };
    std::vector<AdditionalInformation> added;
    std::vector<AdditionalInformation> removed;
    for (const auto& item : wanted)
        if (!holds(found, item))
            added.push_back(item);
    for (const auto& item : found)
        if (!holds(wanted, item))
            removed.push_back(item);
    std::stable_sort(added.begin(), added.end(), KeyThenValueLess);
    std::stable_sort(removed.begin(), removed.end(), KeyThenValueLess);

    std::vector<AdditionalInformationDifference> merged;
    std::size_t a = 0;
    std::size_t r = 0;
    while (a < added.size() || r < removed.size()) {
        if (r == removed.size() || (a < added.size() && UnitsLess(added[a].key, removed[r].key))) {
            merged.push_back({added[a].key, added[a].description, added[a].value, {}});
            ++a;
        } else if (a == added.size() || UnitsLess(removed[r].key, added[a].key)) {
            merged.push_back({removed[r].key, removed[r].description, {}, removed[r].value});
            ++r;
        } else {
            merged.push_back({added[a].key, added[a].description, added[a].value, removed[r].value});
            ++a;
            ++r;
        }
    }
    return merged;
}

std::vector<std::pair<std::size_t, std::size_t>> MatchTableColumns(const std::vector<ColumnInformation>& desired,
                                                                   const std::vector<ColumnInformation>& actual)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t d = 0; d < desired.size(); ++d)
        for (std::size_t a = 0; a < actual.size(); ++a)
            if (desired[d].name == actual[a].name) {
                pairs.emplace_back(d, a);
                break;
            }
    for (std::size_t p = 0; p < desired.size(); ++p) {
        const bool taken = std::any_of(pairs.begin(), pairs.end(),
                                       [p](const auto& pair) { return pair.first == p || pair.second == p; });
        if (!taken && p < actual.size() && desired[p].dataType == actual[p].dataType)
            pairs.emplace_back(p, p);
    }
    return pairs;
}

TableInformationCompareResult CompareTableInformation(const TableInformation& desired,
                                                      const std::optional<TableInformation>& actual)
{
    TableInformationCompareResult result;
    if (!actual) {
        result.changes.emplace_back(TableCreation{});
        return result;
    }
    result.actualTable = *actual;
    auto& changes = result.changes;
    for (auto& d : DiffAdditionalInformation(desired.additionalInformation, actual->additionalInformation))
        changes.emplace_back(TableAdditionalInformationChange{std::move(d.key), std::move(d.description),
                                                              std::move(d.expectedValue), std::move(d.actualValue)});

    const auto pairs = MatchTableColumns(desired.columns, actual->columns);
    bool columnsDiffer = false;
    for (std::size_t d = 0; d < desired.columns.size(); ++d) {
        const auto pair =
            std::find_if(pairs.begin(), pairs.end(), [d](const auto& candidate) { return candidate.first == d; });
        if (pair == pairs.end()) {
            changes.emplace_back(ColumnAddition{desired.columns[d].name});
            continue;
        }
        const std::size_t before = changes.size();
        AppendColumnChanges(desired.columns[d], actual->columns[pair->second], changes);
        columnsDiffer = columnsDiffer || changes.size() != before;
    }
    for (std::size_t a = 0; a < actual->columns.size(); ++a) {
        const bool paired = std::any_of(pairs.begin(), pairs.end(), [a](const auto& pair) { return pair.second == a; });
        if (!paired) {
            changes.emplace_back(ColumnDeletion{actual->columns[a].name});
            columnsDiffer = true;
        }
    }
    if (!columnsDiffer &&
        std::any_of(pairs.begin(), pairs.end(), [](const auto& pair) { return pair.first != pair.second; }))
        changes.emplace_back(ColumnOrderChange{});
    return result;
}

}  // namespace Orvalin
