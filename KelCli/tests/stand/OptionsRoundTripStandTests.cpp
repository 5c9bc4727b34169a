// Every registered option group on the repository test stand in each RDBMS
// form: the options loaded, written to an options file, read back from it,
// saved and loaded again come back with the values they left with; the
// file holds the Statistics of the Storage group on Oracle only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions::RoundTripStand {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;

[[maybe_unused]] testing::Environment* const RoundTripStandRepository = Dao::Testing::FreshRepositoryForProgram();

class NoneCheckedOut : public ICheckedOutItemQuerier {
public:
    bool IsCheckedOut() override { return false; }
};

// Every option of the model as "path = value", forbidden ones included.
std::vector<std::wstring> Listed(const InternalOptionsContext& context)
{
    std::vector<std::wstring> lines;
    for (const IterateAndSearchEntry& entry : context.Model()->IterateAndSearchContainer())
        lines.push_back(entry.path + L" = " + entry.option->GetCurrentValueTextUnchecked().value_or(L"(none)"));
    return lines;
}

TEST(OptionsRoundTripStand, EveryGroupExportedAndImportedComesBackInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_obj_type", L"vq_dbc_target",
                                          L"vq_dbc_connect", L"vq_stage_tab", L"vq_dim_tab", L"vq_view_tab"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p + L"vq_meta (meta_name, meta_type_code) VALUES ('Trip', 'A')");
        // Force Target Usage NULL: on Teradata the table storage is forbidden.
        repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES "
                                 L"(-5, 'O', 'COMPRESS'), (0, 'S', NULL)");
        // A user object type row for every key, so that a file's types all
        // have a row to update.
        for (int key = 1; key <= 33; ++key)
            repository.check.Execute(
                L"INSERT INTO " + p + L"vq_obj_type (ot_type_key, ot_class, ot_position, ot_tablespace) VALUES (" +
                std::to_wstring(key) + L", 'U', " + std::to_wstring(key) + L", 'ts" + std::to_wstring(key) + L"')");
        ForwardingDataAccessLayer layer(repository.Layer());
        NoneCheckedOut querier;
        std::atomic<bool> cancel{false};
        OptionsContextSettings settings;
        settings.brandName = L"Maker";
        settings.defaultDwSchema = L"dw";
        settings.rdbmsType = repository.repository->GetRdbmsType();

        InternalOptionsContext loaded;
        LoadOptionsFromRepository(loaded, settings, layer, querier, cancel, [](const std::wstring&) {});
        const std::vector<std::wstring> before = Listed(loaded);
        // Every registered group is in the list.
        for (const TopLevelGroupRegistration& registration : RegisteredTopLevelGroups()) {
            const std::wstring prefix = std::wstring(TopLevelGroupNames[registration.position].displayName) + L"/";
            EXPECT_TRUE(std::any_of(before.begin(), before.end(), [&](const std::wstring& line) {
                return line.starts_with(prefix);
            })) << Utf16ToUtf8(prefix);
        }

        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("round trip " + form.name + ".xml");
        loaded.SaveToXmlFile(Utf8ToUtf16(file.string()));
        std::ostringstream text;
        text << std::ifstream(file, std::ios::binary).rdbuf();
        const bool oracle = form.name == "Oracle";
        EXPECT_EQ(text.str().find("<Statistics>") != std::string::npos, oracle);
        EXPECT_EQ(text.str().find("<Table_Storage ") != std::string::npos, !form.teradata);

        const auto imported = LoadOptionsFromXmlFile(settings, Utf8ToUtf16(file.string()), layer, querier, cancel,
                                                     [](const std::wstring&) {});
        imported->Model()->SaveToRepository(layer);

        InternalOptionsContext again;
        LoadOptionsFromRepository(again, settings, layer, querier, cancel, [](const std::wstring&) {});
        EXPECT_EQ(Listed(again), before);
        // The storage areas Teradata's file leaves out stay as they were.
        EXPECT_EQ(repository.check.Query(L"SELECT ot_tablespace FROM " + p + L"vq_obj_type WHERE ot_type_key = 5"),
                  (std::vector<std::vector<std::optional<std::wstring>>>{{L"ts5"}}));
        EXPECT_EQ(repository.check.Query(L"SELECT ta_text_1 FROM " + p +
                                         L"vq_table_attributes WHERE ta_obj_key = -5 AND ta_type = 'O'"),
                  (std::vector<std::vector<std::optional<std::wstring>>>{{L"COMPRESS"}}));
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions::RoundTripStand
