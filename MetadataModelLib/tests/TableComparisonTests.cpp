// The comparison of a defined table with the table found in its target.
#include <gtest/gtest.h>

#include "MetadataModelLib/TableComparison.h"

namespace Orvalin {
namespace {

ColumnInformation Column(const wchar_t* name, const wchar_t* type = L"int",
                         std::vector<AdditionalInformation> information = {})
{
    return {name, type, std::move(information)};
}

TableInformation Table(std::vector<ColumnInformation> columns, std::vector<AdditionalInformation> information = {})
{
    return {L"dw", L"dbo", L"cust", std::move(information), std::move(columns)};
}

TEST(TableComparison, ChangesComeInTheirOrder)
{
    struct Case {
        const char* name;
        TableInformation desired;
        std::optional<TableInformation> actual;
        std::vector<ChangeRecord> expected;
    };
    const Case cases[] = {
        {"no actual table", Table({Column(L"K")}), std::nullopt, {TableCreation{}}},
        {"identical", Table({Column(L"K"), Column(L"L")}), Table({Column(L"K"), Column(L"L")}), {}},
        {"an addition does not suppress the order check",
         Table({Column(L"K"), Column(L"L"), Column(L"M")}),
         Table({Column(L"K"), Column(L"M")}),
         {ColumnAddition{L"L"}, ColumnOrderChange{}}},
        {"a deletion suppresses the order check",
         Table({Column(L"K"), Column(L"M")}),
         Table({Column(L"K"), Column(L"L"), Column(L"M")}),
         {ColumnDeletion{L"L"}}},
        {"a rename by position",
         Table({Column(L"K"), Column(L"X")}),
         Table({Column(L"K"), Column(L"Y")}),
         {ColumnNameChange{L"X", L"Y"}}},
        {"another type at the position: addition and deletion",
         Table({Column(L"K"), Column(L"X", L"int")}),
         Table({Column(L"K"), Column(L"Y", L"varchar(20)")}),
         {ColumnAddition{L"X"}, ColumnDeletion{L"Y"}}},
        {"case differs at the same position",
         Table({Column(L"K"), Column(L"name")}),
         Table({Column(L"K"), Column(L"NAME")}),
         {ColumnNameChange{L"name", L"NAME"}}},
        {"case differs at another position",
         Table({Column(L"name"), Column(L"K", L"date")}),
         Table({Column(L"K", L"date"), Column(L"NAME")}),
         {ColumnAddition{L"name"}, ColumnDeletion{L"NAME"}}},
        {"a data type",
         Table({Column(L"K", L"varchar(50)")}),
         Table({Column(L"K", L"varchar(20)")}),
         {ColumnDataTypeChange{L"K", L"varchar(50)", L"varchar(20)"}}},
        {"triples: description only, changed, removed, added, in key order",
         Table({Column(L"K", L"int", {{L"n", L"Nullable", L"NO"}, {L"d", L"Default", L"1"}, {L"a", L"A", L"x"}})},
               {{L"t", L"Table", L"1"}}),
         Table({Column(L"K", L"int", {{L"n", L"Null?", L"NO"}, {L"c", L"Comment", L"hi"}, {L"d", L"Default", L"2"}})},
               {{L"t", L"Other", L"1"}}),
         {ColumnAdditionalInformationChange{L"K", L"a", L"A", L"x", L""},
          ColumnAdditionalInformationChange{L"K", L"c", L"Comment", L"", L"hi"},
          ColumnAdditionalInformationChange{L"K", L"d", L"Default", L"1", L"2"}}},
        {"a table triple",
         Table({}, {{L"t", L"Table", L"1"}}),
         Table({}, {}),
         {TableAdditionalInformationChange{L"t", L"Table", L"1", L""}}},
        {"names and types differ: never paired",
         Table({Column(L"A", L"int"), Column(L"B", L"date")}),
         Table({Column(L"C", L"date"), Column(L"D", L"int")}),
         {ColumnAddition{L"A"}, ColumnAddition{L"B"}, ColumnDeletion{L"C"}, ColumnDeletion{L"D"}}},
        {"only moved",
         Table({Column(L"A"), Column(L"B", L"date")}),
         Table({Column(L"B", L"date"), Column(L"A")}),
         {ColumnOrderChange{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableInformationCompareResult result = CompareTableInformation(c.desired, c.actual);
        EXPECT_EQ(result.actualTable.has_value(), c.actual.has_value());
        ASSERT_EQ(result.changes.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(result.changes[i].index(), c.expected[i].index());
            std::visit(
                [&](const auto& expected) {
                    using Kind = std::decay_t<decltype(expected)>;
                    const Kind& got = std::get<Kind>(result.changes[i]);
                    if constexpr (requires { expected.columnName; }) {
                        EXPECT_EQ(got.columnName, expected.columnName);
                    }
                    if constexpr (requires { expected.actualColumnName; }) {
                        EXPECT_EQ(got.actualColumnName, expected.actualColumnName);
                    }
                    if constexpr (requires { expected.dataType; }) {
                        EXPECT_EQ(got.dataType, expected.dataType);
                        EXPECT_EQ(got.actualDataType, expected.actualDataType);
                    }
                    if constexpr (requires { expected.changedKey; }) {
                        EXPECT_EQ(got.changedKey, expected.changedKey);
                        EXPECT_EQ(got.changedDescription, expected.changedDescription);
                        EXPECT_EQ(got.expectedValue, expected.expectedValue);
                        EXPECT_EQ(got.actualValue, expected.actualValue);
                    }
                },
                c.expected[i]);
        }
    }
}

TEST(TableComparison, TheActualTableTravelsWithTheChanges)
{
    const TableInformation actual = Table({Column(L"K")});
    const auto result = CompareTableInformation(Table({Column(L"K"), Column(L"L")}), actual);
    ASSERT_TRUE(result.actualTable);
    EXPECT_EQ(result.actualTable->columns.size(), 1u);
    EXPECT_EQ(result.actualTable->name, L"cust");
}

}  // namespace
}  // namespace Orvalin
