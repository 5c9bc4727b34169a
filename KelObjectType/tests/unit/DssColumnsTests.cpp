// The DSS column names before anything is loaded, and what is written back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KelObjectType/DssColumns.h"

namespace Orvalin::KelObjectType {
namespace {

using Written = std::vector<std::pair<std::wstring, std::wstring>>;

Written WrittenBack(const DssColumns& columns)
{
    Written written;
    columns.ForEachColumn([&](std::wstring_view standardName, const std::wstring& name) {
        written.emplace_back(std::wstring(standardName), name);
    });
    return written;
}

TEST(DssColumnsTest, DefaultsAreTheStandardNames)
{
    const DssColumns columns;
    EXPECT_EQ(columns.SourceSystemTable, L"dss_source_system");
    EXPECT_FALSE(columns.SourceSystemKeyColumn.has_value());
    EXPECT_EQ(columns.FactTable, L"dss_fact_table");
    EXPECT_FALSE(columns.FactTableKeyColumn.has_value());
    EXPECT_EQ(columns.UpdateTime, L"dss_update_time");
    EXPECT_EQ(columns.CreateTime, L"dss_create_time");
    EXPECT_EQ(columns.StartDate, L"dss_start_date");
    EXPECT_EQ(columns.EndDate, L"dss_end_date");
    EXPECT_EQ(columns.Version, L"dss_version");
    EXPECT_EQ(columns.CurrentFlag, L"dss_current_flag");
    EXPECT_FALSE(columns.Count.has_value());
    EXPECT_EQ(columns.LoadDate, L"dss_load_date");
    EXPECT_EQ(columns.RecordSource, L"dss_record_source");
    EXPECT_EQ(columns.FileNameTable, L"dss_file_name");
    EXPECT_EQ(columns.BatchTable, L"dss_batch_table");
    EXPECT_FALSE(columns.BatchNumberColumn.has_value());
    EXPECT_EQ(columns.ChangeHash, L"dss_change_hash");
}

TEST(DssColumnsTest, EveryPresentNamedFieldIsWrittenBackInOrder)
{
    DssColumns columns;
    EXPECT_EQ(WrittenBack(columns), (Written{{L"dss_source_system", L"dss_source_system"},
                                             {L"dss_fact_table", L"dss_fact_table"},
                                             {L"dss_update_time", L"dss_update_time"},
                                             {L"dss_create_time", L"dss_create_time"},
                                             {L"dss_start_date", L"dss_start_date"},
                                             {L"dss_end_date", L"dss_end_date"},
                                             {L"dss_version", L"dss_version"},
                                             {L"dss_current_flag", L"dss_current_flag"},
                                             {L"dss_load_date", L"dss_load_date"},
                                             {L"dss_record_source", L"dss_record_source"},
                                             {L"dss_file_name", L"dss_file_name"},
                                             {L"dss_batch_table", L"dss_batch_table"},
                                             {L"dss_change_hash", L"dss_change_hash"}}));

    // Key columns and the batch number have no rule of their own; an absent
    // field writes nothing, a present empty one writes its empty name.
    columns.SourceSystemKeyColumn = L"ss_key";
    columns.BatchNumberColumn = L"batch_number";
    columns.Count = L"row_count";
    columns.UpdateTime.reset();
    columns.ChangeHash = L"";
    const Written written = WrittenBack(columns);
    ASSERT_EQ(written.size(), 13u);
    EXPECT_EQ(written[2], (std::pair<std::wstring, std::wstring>{L"dss_create_time", L"dss_create_time"}));
    EXPECT_EQ(written[7], (std::pair<std::wstring, std::wstring>{L"dss_count", L"row_count"}));
    EXPECT_EQ(written.back(), (std::pair<std::wstring, std::wstring>{L"dss_change_hash", L""}));
}

TEST(DssColumnsTest, OnlyRealNamesAreInUse)
{
    EXPECT_TRUE(IsDssColumnNameInUse(L"dss_count"));
    EXPECT_TRUE(IsDssColumnNameInUse(L"vql_not_used_by_dss"));
    EXPECT_FALSE(IsDssColumnNameInUse(L"VQL_NOT_USED_BY_DSS"));
    EXPECT_FALSE(IsDssColumnNameInUse(L""));
}

}  // namespace
}  // namespace Orvalin::KelObjectType
