// The Documentation group on a recorded repository: the groups of one
// object type's items share its row, and in every RDBMS form their save
// writes only what differs from it, each edit of one item's field kept over
// the other items' unedited copies of it; the progress of a load and of a
// save, which a cancel stops before the next object type.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "KelCli/tests/recorded/RecordedOptions.h"
#include "KelOptions/Groups/DocumentationOptions.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using RecordedTesting::AnswerLoadRows;
using RecordedTesting::FixedCheckOuts;
using RecordedTesting::Layers;

std::vector<std::wstring> Starting(const std::vector<std::wstring>& texts, const std::wstring& start)
{
    std::vector<std::wstring> found;
    for (const std::wstring& text : texts) {
        if (text.starts_with(start))
            found.push_back(text);
    }
    return found;
}

// One stored row for every item of the dimension (key 6); its orders are
// the field numbers but field 3's, 30.
RecordedTesting::NamedValues DimensionRow()
{
    RecordedTesting::NamedValues row{
        {L"md_obj_type_key", L"6"}, {L"md_short_1", L"It's"}, {L"md_user_2", L"y"}, {L"md_cascade_1", L"Y"}};
    for (int n = 1; n <= 16; ++n)
        row[L"md_order_" + std::to_wstring(n)] = std::to_wstring(n == 3 ? 30 : n);
    return row;
}

TEST(DocumentationSql, TheGroupsOfAnObjectTypeWriteOnlyWhatDiffersFromItsRowInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.AnswerNamed<Dao::MetaDocTableRow>(L"vq_meta_doc", {DimensionRow()});
        Layers layers(r);
        InternalOptionsContext context;
        context.Fill({L"Maker", L"dbo", L"", form.rdbmsType, 2}, nullptr, nullptr, [](const std::wstring&) {});
        DocumentableItemGroup object({6, 0}, L"Dimension", context, layers.options);
        DocumentableItemGroup columns({6, 1}, L"Dimension", context, layers.options);
        const auto field = [](DocumentableItemGroup& group, std::int32_t number) -> DocumentableItemSection& {
            for (auto& section : group.Sections()) {
                if (section->FieldNumber() == number)
                    return *section;
            }
            throw std::logic_error("no such field");
        };

        // Unedited, the groups send no change.
        r.sql.ClearLog();
        SaveDocumentableItemGroups(layers.options, {&object, &columns});
        EXPECT_TRUE(Starting(r.sql.Statements(), L"UPDATE").empty());

        // The label of field 1 edited in the columns' group alone: the two
        // groups show one field, and either value would undo the other at
        // the next import, so nothing is written.
        field(columns, 1).Label().SetCurrentValueText(L"Zweck");
        r.sql.ClearLog();
        EXPECT_EQ(Dao::Testing::ErrorOf([&] {
                      SaveDocumentableItemGroups(layers.options, {&object, &columns});
                  }),
                  "it is one setting with \"Dimension Column Documentation 1 Label\", field 1 of the documentation "
                  "row of Dimension, which the file gives the value \"Zweck\"");
        EXPECT_TRUE(Starting(r.sql.Statements(), L"UPDATE").empty());

        // The labels of fields 1 and 2 edited in both groups; field 6, which
        // on Teradata the object alone holds, reordered.
        field(object, 1).Label().SetCurrentValueText(L"Zweck");
        field(object, 2).Label().SetCurrentValueText(L"Konzept");
        field(columns, 2).Label().SetCurrentValueText(L"Konzept");
        field(object, 6).Order().SetCurrentValueText(L"60");
        if (form.rdbmsType != 4)
            field(columns, 6).Order().SetCurrentValueText(L"60");
        r.sql.ClearLog();
        SaveDocumentableItemGroups(layers.options, {&object, &columns});
        EXPECT_EQ(
            Starting(r.sql.Statements(), L"UPDATE"),
            std::vector<std::wstring>{r.Sql(L"UPDATE $vq_meta_doc SET md_active = 'Y', md_label_1 = 'Zweck', "
                                            L"md_label_2 = 'Konzept', md_order_6 = 60\nWHERE md_obj_type_key = 6")});
    }
}

TEST(DocumentationSql, ProgressOfALoadAndOfASaveThatACancelStops)
{
    RecordedFactory r(Dao::Testing::SqlServerForm);
    // Every item loads the stored row; later the row holds another first
    // label, so that each object type's save has a change to write.
    RecordedTesting::NamedValues loaded = DimensionRow(), changed = DimensionRow();
    loaded[L"md_label_1"] = L"Loaded";
    changed[L"md_label_1"] = L"Changed";
    r.AnswerNamed<Dao::MetaDocTableRow>(L"FROM dbo.vq_meta_doc", {loaded});
    r.sql.Times(54);
    r.AnswerNamed<Dao::MetaDocTableRow>(L"FROM dbo.vq_meta_doc", {changed});
    AnswerLoadRows(r);
    Layers layers(r);
    FixedCheckOuts querier;
    std::atomic<bool> cancel{false};
    std::vector<std::wstring> progress;
    bool cancelAtThirdItem = false;
    InternalOptionsContext context;
    LoadOptionsFromRepository(context, {L"Maker", L"dbo", L"", 2, 2}, layers.options, querier, cancel,
                              [&](const std::wstring& text) {
                                  progress.push_back(text);
                                  // A cancel typed while the third item is
                                  // saved, seen at the next look.
                                  if (cancelAtThirdItem && text == L"Saving documentation items (3/54)") {
                                      cancel = true;
                                      std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                  }
                              });
    const auto building = Starting(progress, L"Building documentation item groups (");
    ASSERT_EQ(building.size(), 53u);
    EXPECT_EQ(building.front(), L"Building documentation item groups (1/53)");
    EXPECT_EQ(building.back(), L"Building documentation item groups (53/53)");

    progress.clear();
    r.sql.ClearLog();
    context.Model()->SaveToRepository(layers.options);
    const auto saving = Starting(progress, L"Saving documentation items (");
    ASSERT_EQ(saving.size(), 54u);
    EXPECT_EQ(saving.back(), L"Saving documentation items (54/54)");
    // One statement for each of the 27 object types' rows.
    EXPECT_EQ(Starting(r.sql.Statements(), L"UPDATE dbo.vq_meta_doc").size(), 27u);

    cancelAtThirdItem = true;
    r.sql.ClearLog();
    EXPECT_EQ(ErrorOf([&] { context.Model()->SaveToRepository(layers.options); }), "Operation has been cancelled");
    const auto updates = Starting(r.sql.Statements(), L"UPDATE dbo.vq_meta_doc");
    ASSERT_EQ(updates.size(), 1u) << "the first object type's two items are saved, the third item is not";
    EXPECT_TRUE(updates[0].ends_with(L"\nWHERE md_obj_type_key = 2;")) << "the KPI fact table's two items";
}

}  // namespace
}  // namespace Orvalin::KelOptions
