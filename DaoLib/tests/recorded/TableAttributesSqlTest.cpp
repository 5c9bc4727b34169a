// The exact SQL of the attribute rows (vq_table_attributes) with the
// general-purpose row, and of their versioned copies (vq_table_attributes_v),
// in every RDBMS form, through the recording driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Attributes/TableAttributesVTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

// The order is part of the expectation: key and type, then twelve texts, twelve indicators and
// twelve values. The copy to the versions uses this string for both its target list and its select
// list, so the two stay in step. The strings below that are built from it rely on its being
// initialized first, so it has to stay above them.
const std::wstring AttributeColumns =
    L"ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, "
    L"ta_text_9, ta_text_10, ta_text_11, ta_text_12, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, ta_ind_5, ta_ind_6, "
    L"ta_ind_7, ta_ind_8, ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_val_1, ta_val_2, ta_val_3, ta_val_4, "
    L"ta_val_5, ta_val_6, ta_val_7, ta_val_8, ta_val_9, ta_val_10, ta_val_11, ta_val_12";

// Object key 0 with type 'M' picks out the general-purpose row. Both save methods are expected to
// send this read before their write, so it opens each expected list in the general-row test.
const std::wstring ReadGeneralRow =
    L"SELECT " + AttributeColumns + L"\nFROM $vq_table_attributes\nWHERE ta_obj_key = 0 AND ta_type = 'M'";

// Sets two of the optional columns and leaves the rest without a value. The insert and update
// cases then show that an unset column is left out of the statement altogether, not written as
// NULL.
ITableAttributesTable::OptionalColumns TextAndValue()
{
    ITableAttributesTable::OptionalColumns values;
    // Given in another order than the columns'; written in the columns' order.
    values.ta_val_2 = -4;
    // The apostrophe has to come out doubled, as 'it''s', in both the insert and the update.
    values.ta_text_1 = L"it's";
    return values;
}

// Each case holds a name for the failure message, the call to make, and the statements it must
// send, in order. An empty list means that the call must send nothing. Spaces and line breaks
// count too: the insert puts ", \n    " before each optional column, while the update of the first
// text stays on one line. A type of a single quote is written as '''', two delimiters around a
// doubled quote.
const std::vector<StatementCase<ITableAttributesTable>> kAttributeCases = {
    {"insert of key and type alone",
     [](auto& t) { t.Insert(7, L"L", {}); },
     {L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type) VALUES (7, 'L')"}},
    {"insert of the values given",
     [](auto& t) { t.Insert(7, L"'", TextAndValue()); },
     {L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, \n    ta_text_1, \n    ta_val_2) VALUES (7, '''', "
      L"\n    'it''s', \n    -4)"}},
    {"copy of every row of the object under a version",
     [](auto& t) { t.CopyToVersion(81, 7); },
     {L"INSERT INTO $vq_table_attributes_v (ta_version_no, " + AttributeColumns + L") SELECT 81, " + AttributeColumns +
      L" FROM $vq_table_attributes WHERE ta_obj_key = 7"}},
    {"by key and type",
     [](auto& t) { t.GetByObjKeyAndType(7, L"N"); },
     {L"SELECT " + AttributeColumns + L"\nFROM $vq_table_attributes\nWHERE ta_obj_key = 7 AND ta_type = 'N'"}},
    {"update of nothing sends nothing", [](auto& t) { t.UpdateByObjKeyAndType(0, L"M", {}); }, {}},
    {"update of the values given",
     [](auto& t) { t.UpdateByObjKeyAndType(0, L"M", TextAndValue()); },
     {L"UPDATE $vq_table_attributes SET\n    ta_text_1 = 'it''s', \n    ta_val_2 = -4\n"
      L"WHERE ta_obj_key = 0 AND ta_type = 'M'"}},
    {"update of the first text",
     [](auto& t) { t.UpdateText1ByObjKeyAndType(0, L"M", L"a'b"); },
     {L"UPDATE $vq_table_attributes SET     ta_text_1 = 'a''b' WHERE ta_obj_key = 0 AND ta_type = 'M'"}},
    {"delete by object",
     [](auto& t) { t.DeleteByObjKey(7); },
     {L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 7"}},
    {"delete by object and type",
     [](auto& t) { EXPECT_TRUE(t.DeleteByObjKeyAndType(7, L"L")); },
     {L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 7 AND ta_type = 'L'"}},
    {"connection configurations",
     [](auto& t) { EXPECT_FALSE(t.IsUiConfigurationInUse(3, L"ConnectionProperties")); },
     {L"Select * FROM $vq_table_attributes WHERE ta_type = 'N' AND ta_val_1 = 3"}},
    {"load table configurations",
     [](auto& t) { t.IsUiConfigurationInUse(3, L"LoadTableProperties"); },
     {L"Select * FROM $vq_table_attributes WHERE ta_type = 'N' AND ta_val_2 = 3"}},
    {"column configurations",
     [](auto& t) { t.IsUiConfigurationInUse(-3, L"ColumnProperties"); },
     {L"Select * FROM $vq_table_attributes WHERE ta_type = 'N' AND ta_val_3 = -3"}},
    {"a kind no row refers to, in another case too",
     [](auto& t) {
         // The name of the kind picks the column that is searched: connections use ta_val_1, load
         // tables ta_val_2 and columns ta_val_3. The match is exact in case, so "columnproperties"
         // picks none and the answer is false without a query.
         EXPECT_FALSE(t.IsUiConfigurationInUse(3, L"columnproperties"));
         EXPECT_FALSE(t.IsUiConfigurationInUse(3, L"Other"));
     },
     {}},
};

TEST(TableAttributesTableSql, EveryStatementInEachRdbmsForm)
{
    // Runs the whole list against each form, with a setup that prepares the driver's answers and a
    // maker that creates the table object under test.
    ExpectStatementsInEachForm<ITableAttributesTable>(
        kAttributeCases,
        [](RecordedFactory& r) {
            // The in-use queries are spelled "Select *" and the other reads "SELECT", so each
            // spelling gets its own answer of no rows. That is why the connection case expects
            // false.
            r.Answer<TableAttributesTableRow>(L"SELECT", {});
            r.Answer<TableAttributesTableRow>(L"Select *", {});
            // The delete by object and type returns true when a row was changed, and its case
            // checks this, so changes have to report a touched row here.
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateTableAttributesTable({}); });
}

// The general-purpose row is read first: written over when it is there, made
// when it is not; without indicator 6 the update keeps the row's own and the
// insert writes NULL.
TEST(TableAttributesTableSql, GeneralRowIsUpdatedOrMade)
{
    // Holds all arguments but indicator 6 fixed, so a difference between two cases comes from that
    // one. The order is texts 1 to 4, values 1 to 3, indicators 1 to 4, then 6 and 7; indicator 5
    // is not among them. The empty fourth text must be written as '' and not be skipped.
    const auto saveAll = [](ITableAttributesTable& t, std::optional<std::wstring> indicator6) {
        t.SaveGeneralAttributes(L"t'1", L"t2", L"t3", L"", 1, -2, 3, L"a", L"b", L"'", L"d", indicator6, L"g");
    };
    // With no row found, the insert names the same columns whether or not indicator 6 is given;
    // the missing one becomes NULL in its place between 'd' and 'g'. The save of the tenth text
    // makes a row with just key, type and that text.
    const std::vector<StatementCase<ITableAttributesTable>> missing = {
        {"all attributes with indicator 6",
         [&](auto& t) { saveAll(t, L"f"); },
         {ReadGeneralRow,
          L"INSERT INTO $vq_table_attributes(ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, "
          L"ta_val_1, ta_val_2, ta_val_3, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, ta_ind_6, ta_ind_7) VALUES (0, "
          L"'M', 't''1', 't2', 't3', '', 1, -2, 3, 'a', 'b', '''', 'd', 'f', 'g')"}},
        {"all attributes without indicator 6",
         [&](auto& t) { saveAll(t, std::nullopt); },
         {ReadGeneralRow,
          L"INSERT INTO $vq_table_attributes(ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, "
          L"ta_val_1, ta_val_2, ta_val_3, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, ta_ind_6, ta_ind_7) VALUES (0, "
          L"'M', 't''1', 't2', 't3', '', 1, -2, 3, 'a', 'b', '''', 'd', NULL, 'g')"}},
        {"the tenth text",
         [](auto& t) { t.SaveGeneralText10(L"1.2 - 0A1B'"); },
         {ReadGeneralRow,
          L"INSERT INTO $vq_table_attributes(ta_obj_key, ta_type, ta_text_10) VALUES (0, 'M', '1.2 - 0A1B''')"}},
    };
    // An empty answer to the read is what sends both save methods down the insert path.
    ExpectStatementsInEachForm<ITableAttributesTable>(
        missing, [](RecordedFactory& r) { r.Answer<TableAttributesTableRow>(L"SELECT", {}); },
        [](RecordedFactory& r) { return r.factory.CreateTableAttributesTable({}); });

    // The part that both updates share. It ends without a comma or line break because indicator 6,
    // when given, is added behind indicator 7, out of numeric order, and the WHERE follows
    // directly when it is not.
    const std::wstring update =
        L"UPDATE $vq_table_attributes SET\n    ta_text_1 = 't''1',\n    ta_text_2 = 't2',\n"
        L"    ta_text_3 = 't3',\n    ta_text_4 = '',\n    ta_val_1 = 1,\n    ta_val_2 = -2,\n"
        L"    ta_val_3 = 3,\n    ta_ind_1 = 'a',\n    ta_ind_2 = 'b',\n    ta_ind_3 = '''',\n"
        L"    ta_ind_4 = 'd',\n    ta_ind_7 = 'g'";
    // Same calls as above, now with the row present. Without indicator 6 its column does not
    // appear in the SET list, so the stored value survives.
    const std::vector<StatementCase<ITableAttributesTable>> present = {
        {"all attributes with indicator 6",
         [&](auto& t) { saveAll(t, L"f"); },
         {ReadGeneralRow, update + L",\n    ta_ind_6 = 'f'\nWHERE ta_obj_key = 0 AND ta_type = 'M'"}},
        {"all attributes without indicator 6",
         [&](auto& t) { saveAll(t, std::nullopt); },
         {ReadGeneralRow, update + L"\nWHERE ta_obj_key = 0 AND ta_type = 'M'"}},
        {"the tenth text",
         [](auto& t) { t.SaveGeneralText10(L"x"); },
         {ReadGeneralRow,
          L"UPDATE $vq_table_attributes SET\n    ta_text_10 = 'x'\nWHERE ta_obj_key = 0 AND ta_type = 'M'"}},
    };
    ExpectStatementsInEachForm<ITableAttributesTable>(
        present,
        [](RecordedFactory& r) {
            // A single row with the general key and type is enough to turn the saves from insert
            // to update.
            r.Answer<TableAttributesTableRow>(L"SELECT", {{L"0", L"M"}});
        },
        [](RecordedFactory& r) { return r.factory.CreateTableAttributesTable({}); });
}

// Two general-purpose rows are damaged metadata: nothing is written.
TEST(TableAttributesTableSql, TwoGeneralRowsWriteNothing)
{
    RecordedFactory repository(Testing::SqlServerForm);
    // Two rows with the same key and type make the read ambiguous. Both save methods must then
    // fail with the message for more than one row instead of picking one of them.
    repository.Answer<TableAttributesTableRow>(L"SELECT", {{L"0", L"M"}, {L"0", L"M"}});
    auto attributes = repository.factory.CreateTableAttributesTable({});
    const std::string twoRows = MoreThanOneRowMessage;
    EXPECT_EQ(ErrorOf([&] { attributes->SaveGeneralText10(L"x"); }), twoRows);
    EXPECT_EQ(ErrorOf([&] {
                  attributes->SaveGeneralAttributes(L"", L"", L"", L"", 0, 0, 0, L"", L"", L"", L"", std::nullopt, L"");
              }),
              twoRows);
    // rfind with position 0 tests whether the statement starts with SELECT. The loop covers what
    // both failed saves sent, so a single INSERT or UPDATE among the statements fails the test.
    for (const auto& statement : repository.sql.Statements())
        EXPECT_EQ(statement.rfind(L"SELECT", 0), 0u) << statement;
}

TEST(TableAttributesTableSql, InUseAndDeletedAsTheRowsSay)
{
    RecordedFactory repository(Testing::OracleForm);
    // The query for key 3 matches this pattern and the general one below, and the specific answer
    // has to win for the first check to hold. The query for key 4 matches just the general one and
    // finds no row.
    repository.Answer<TableAttributesTableRow>(L"ta_val_2 = 3", {{L"9", L"N"}});
    repository.Answer<TableAttributesTableRow>(L"Select *", {});
    // A delete that runs without error but touches no row must report false.
    repository.sql.When(L"DELETE").RowCount(0);
    auto attributes = repository.factory.CreateTableAttributesTable({});
    EXPECT_TRUE(attributes->IsUiConfigurationInUse(3, L"LoadTableProperties"));
    EXPECT_FALSE(attributes->IsUiConfigurationInUse(4, L"LoadTableProperties"));
    EXPECT_FALSE(attributes->DeleteByObjKeyAndType(9, L"Q"));
}

// The versioned copy has the version number in front of the same columns, so this string also
// depends on AttributeColumns being initialized earlier.
const std::wstring SelectVersioned = L"SELECT ta_version_no, " + AttributeColumns + L"\nFROM $vq_table_attributes_v\n";

TEST(TableAttributesVTableSql, EveryStatementInEachRdbmsForm)
{
    ITableAttributesVTable::Texts texts;
    ITableAttributesVTable::Texts indicators;
    ITableAttributesVTable::Values values;
    // The expected update is put together in step with the arguments: version and type first, then
    // all texts, all indicators and all values. Each assignment is preceded by four spaces.
    std::wstring expected = L"UPDATE $vq_table_attributes_v SET     ta_version_no = 81,     ta_type = 'R', ";
    // The arrays count from 0 and the columns from 1, so index 5 fills ta_ind_6, whose quote is
    // expected as ''''. The values run from 0 in ta_val_1 down to -11 in ta_val_12.
    for (int i = 0; i < 12; ++i) {
        texts[i] = L"t" + std::to_wstring(i + 1);
        indicators[i] = i == 5 ? L"'" : L"Y";
        values[i] = -i;
    }
    // Replaces the "t1" set by the loop, so that a text with an apostrophe is covered too.
    texts[0] = L"O'Brien";
    for (int i = 1; i <= 12; ++i)
        expected += L"    ta_text_" + std::to_wstring(i) +
                    (i == 1 ? L" = 'O''Brien', " : L" = 't" + std::to_wstring(i) + L"', ");
    for (int i = 1; i <= 12; ++i)
        expected += L"    ta_ind_" + std::to_wstring(i) + (i == 6 ? L" = '''', " : L" = 'Y', ");
    // Column i holds 1 - i, since index i - 1 was given -(i - 1); ta_val_3, for instance, is -2.
    // The last assignment ends in a space instead of a comma, because WHERE comes next.
    for (int i = 1; i <= 12; ++i)
        expected += L"    ta_val_" + std::to_wstring(i) + L" = " + std::to_wstring(1 - i) + (i < 12 ? L", " : L" ");
    expected += L"WHERE ta_obj_key = 7";

    // The update case captures the three arrays by reference, so they have to outlive the run of
    // the cases below.
    const std::vector<StatementCase<ITableAttributesVTable>> cases = {
        {"every versioned row of the object",
         [](auto& t) { EXPECT_TRUE(t.GetByObjKey(7)->WasEmpty()); },
         {SelectVersioned + L"WHERE ta_obj_key = 7"}},
        {"update of every versioned row of the object",
         [&](auto& t) { EXPECT_TRUE(t.UpdateByObjKey(7, 81, L"R", texts, indicators, values)); },
         {expected}},
        {"delete",
         [](auto& t) { EXPECT_TRUE(t.DeleteByObjKey(7)); },
         {L"DELETE FROM $vq_table_attributes_v WHERE ta_obj_key = 7"}},
    };
    ExpectStatementsInEachForm<ITableAttributesVTable>(
        cases,
        [](RecordedFactory& r) {
            r.Answer<TableAttributesVTableRow>(L"SELECT", {});
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateTableAttributesVTable({}); });

    RecordedFactory none(Testing::SqlServerForm);
    // Every statement now reports that no data was affected. Update and delete must both turn that
    // into false rather than an error.
    none.sql.Otherwise().NoData();
    auto versions = none.factory.CreateTableAttributesVTable({});
    EXPECT_FALSE(versions->UpdateByObjKey(7, 81, L"R", texts, indicators, values));
    EXPECT_FALSE(versions->DeleteByObjKey(7));
}

}  // namespace
}  // namespace Orvalin::Dao
