// The Object Types options on the repository test stand in each RDBMS form:
// loaded with the whole options model, changed, saved and loaded again.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions::ObjectTypesStand {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using Text = std::optional<std::wstring>;

[[maybe_unused]] testing::Environment* const ObjectTypesStandRepository = Dao::Testing::FreshRepositoryForProgram();

class NothingCheckedOut : public ICheckedOutItemQuerier {
public:
    bool IsCheckedOut() override { return false; }
};

// One load of the options of the stand's repository.
class LoadedOptions {
public:
    LoadedOptions(StandRepository& repository, IDataAccessLayer& layer)
    {
        OptionsContextSettings settings;
        settings.brandName = L"Maker";
        settings.rdbmsType = repository.repository->GetRdbmsType();
        LoadOptionsFromRepository(context, settings, layer, m_querier, m_cancel, [](const std::wstring&) {});
    }

    // The option of the path below "Object Types/"; null when there is none.
    IOption* Find(const std::wstring& path) const
    {
        for (const IterateAndSearchEntry& entry : context.Model()->IterateAndSearchContainer()) {
            if (entry.path == L"Object Types/" + path)
                return entry.option;
        }
        return nullptr;
    }

    InternalOptionsContext context;

private:
    NothingCheckedOut m_querier;
    std::atomic<bool> m_cancel{false};
};

const std::wstring Availability = L"Object Type Availability/Object Type Availability/";
const std::wstring Order = L"Object Type Ordering in Object Tree/Object Type Order/";
const std::wstring SubType = L"Object Type Sub Types/Object Default Sub Type/";

TEST(ObjectTypesOptionsStand, AvailabilityOrderSubTypesAndTheTypesEachFormOffers)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_obj_type", L"vq_dbc_target",
                                          L"vq_dbc_connect", L"vq_stage_tab", L"vq_dim_tab", L"vq_view_tab"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p + L"vq_meta (meta_name, meta_type_code) VALUES ('Stand', 'D')");
        repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_obj_type (ot_type_key, ot_class, ot_position, ot_options) VALUES "
                                 L"(2, 'U', 1, NULL), (5, 'U', 2, NULL), (12, 'U', 3, NULL), (20, 'U', 4, NULL), "
                                 L"(7, 'U', 5, 'OBJSUBTYPE=W;'), (18, 'U', 6, NULL), (6, 'S', 7, NULL)");
        // A view of a sub type Teradata no longer offers.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_view_tab (vt_obj_key, vt_table_name, vt_type_ind) VALUES (9, 'v1', 'M')");
        ForwardingDataAccessLayer layer(repository.Layer());

        LoadedOptions loaded(repository, layer);
        // Teradata offers Join Index and neither KPI Fact Table nor Dimension
        // View; the other forms the reverse. A type of another class has no
        // entry.
        EXPECT_EQ(loaded.Find(Availability + L"Join Index") != nullptr, form.teradata);
        EXPECT_EQ(loaded.Find(Availability + L"KPI Fact Table") != nullptr, !form.teradata);
        EXPECT_EQ(loaded.Find(Order + L"Dimension View") != nullptr, !form.teradata);
        EXPECT_EQ(loaded.Find(Availability + L"Dimension"), nullptr);
        ASSERT_NE(loaded.Find(Availability + L"Fact Table"), nullptr);
        EXPECT_EQ(loaded.Find(Order + L"Fact Table")->GetCurrentValueText(), L"2");
        EXPECT_EQ(loaded.Find(SubType + L"Default Sub Type for Stage Table Objects")->GetCurrentValueText(),
                  L"Work Table");

        loaded.Find(Availability + L"Fact Table")->SetCurrentValueText(L"false");
        loaded.Find(Order + L"Fact Table")->SetCurrentValueText(L"12");
        IOption* viewSubType = loaded.Find(SubType + L"Default Sub Type for View Objects");
        ASSERT_NE(viewSubType, nullptr);
        // Only Teradata's objects still carry the retired view sub type.
        EXPECT_EQ(Testing::ErrorOf([&] { viewSubType->SetCurrentValueText(L"Model View"); }),
                  form.teradata ? "no error" : "Invalid option");
        // The whole model saves, and only what changed is written: the view
        // row keeps its NULL options where its sub type could not change.
        loaded.context.Model()->SaveToRepository(layer);

        EXPECT_EQ(repository.check.Query(L"SELECT ot_type_key, ot_position, ot_options FROM " + p +
                                         L"vq_obj_type WHERE ot_type_key IN (5, 18) ORDER BY ot_type_key"),
                  (std::vector<std::vector<Text>>{
                      {L"5", L"0", L"AUTOADDKEY=N;"},
                      {L"18", L"6", form.teradata ? Text(L"OBJSUBTYPE=M;AUTOADDKEY=N;") : std::nullopt}}));
        EXPECT_EQ(repository.check.Query(L"SELECT COUNT(*) FROM " + p + L"vq_obj_type"),
                  (std::vector<std::vector<Text>>{{L"7"}}));

        // Read back: unavailable, and its order is the position 0 it was
        // saved with.
        LoadedOptions again(repository, layer);
        EXPECT_EQ(again.Find(Availability + L"Fact Table")->GetCurrentValueText(), L"false");
        EXPECT_EQ(again.Find(Order + L"Fact Table")->GetCurrentValueText(), L"0");
        EXPECT_EQ(again.Find(SubType + L"Default Sub Type for View Objects")->GetCurrentValueText(),
                  form.teradata ? L"Model View" : L"View");
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions::ObjectTypesStand
