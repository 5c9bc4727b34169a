// The Documentation group on a recorded repository: the one statement an
// item's group saves with in every RDBMS form (all sixteen fields, those a
// Teradata item lacks written empty), and the progress of a load and of a
// save, which a cancel stops before the next item.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(DocumentationSql, AnItemsGroupUpdatesItsObjectTypesRowInEachForm)
{
    // The dimension's tabs by field number, as the field defaults give them.
    const wchar_t* names[] = {L"Purpose",    L"Concept", L"Data Grain", L"Query Examples",
                              L"Usage Tips", L"",        L"",           L"Notes"};
    const wchar_t* labels[] = {L"Purpose", L"Concept", L"Grain", L"Examples", L"Usage", L"", L"", L"Notes"};
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        RecordedTesting::NamedValues row{
            {L"md_obj_type_key", L"6"}, {L"md_short_1", L"It's"}, {L"md_user_2", L"y"}, {L"md_cascade_1", L"Y"}};
        for (int n = 1; n <= 16; ++n)
            row[L"md_order_" + std::to_wstring(n)] = std::to_wstring(n == 3 ? 30 : n);
        r.AnswerNamed<Dao::MetaDocTableRow>(L"vq_meta_doc", {row});
        Layers layers(r);
        InternalOptionsContext context;
        context.Fill({L"Maker", L"dbo", L"", form.rdbmsType, 2}, nullptr, nullptr, [](const std::wstring&) {});
        const DocumentableItemGroup group({6, 0}, L"Dimension", context, layers.options);
        r.sql.ClearLog();
        group.SaveToRepository(layers.options);

        const bool teradata = form.rdbmsType == 4;
        std::wstring update = L"UPDATE $vq_meta_doc SET md_active = 'Y'";
        for (int n = 1; n <= 16; ++n) {
            const bool has = n <= 8 || !teradata;
            const std::wstring name = n == 1 ? L"It''s" : n <= 8 ? names[n - 1] : L"";
            const std::wstring number = std::to_wstring(n);
            update += L", md_label_" + number + L" = '" + (has && n <= 8 ? labels[n - 1] : L"") + L"'";
            update += L", md_short_" + number + L" = '" + (has ? name : L"") + L"'";
            update += L", md_before_" + number + L" = '" + (has ? L"N" : L"") + L"'";
            update += L", md_user_" + number + L" = '" + (has ? (n == 2 ? L"Y" : L"N") : L"") + L"'";
            update += L", md_order_" + number + L" = " + std::to_wstring(has ? (n == 3 ? 30 : n) : 0);
            update += L", md_cascade_" + number + L" = '" + (has ? (n == 1 ? L"Y" : L"N") : L"") + L"'";
        }
        update += L"\nWHERE md_obj_type_key = 6";
        EXPECT_EQ(r.sql.Statements(), std::vector<std::wstring>{r.Sql(update)});
    }
}

std::vector<std::wstring> Starting(const std::vector<std::wstring>& texts, const std::wstring& start)
{
    std::vector<std::wstring> found;
    for (const std::wstring& text : texts) {
        if (text.starts_with(start))
            found.push_back(text);
    }
    return found;
}

TEST(DocumentationSql, ProgressOfALoadAndOfASaveThatACancelStops)
{
    RecordedFactory r(Dao::Testing::SqlServerForm);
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
    EXPECT_EQ(Starting(r.sql.Statements(), L"UPDATE dbo.vq_meta_doc").size(), 54u);

    cancelAtThirdItem = true;
    r.sql.ClearLog();
    EXPECT_EQ(ErrorOf([&] { context.Model()->SaveToRepository(layers.options); }), "Operation has been cancelled");
    const auto updates = Starting(r.sql.Statements(), L"UPDATE dbo.vq_meta_doc");
    ASSERT_EQ(updates.size(), 2u) << "the first two items are saved, the third is not";
    EXPECT_TRUE(updates[1].ends_with(L"\nWHERE md_obj_type_key = 2;")) << "the KPI fact table's two items";
}

}  // namespace
}  // namespace Orvalin::KelOptions
