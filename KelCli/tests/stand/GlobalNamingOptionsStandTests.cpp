// The Global Naming Conventions options on the repository test stand, in
// each RDBMS form: loaded from the repository, written to an options file,
// and that file imported again, as the export and import commands do. A
// naming row that is missing shows its defaults and stays missing; a stored
// name type letter comes back as its full text; object types without a row
// get one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/Groups/GlobalNamingConventionsOptions.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using Row = std::vector<std::optional<std::wstring>>;

class NamingStandQuerier : public KelOptions::ICheckedOutItemQuerier {
public:
    bool IsCheckedOut() override { return false; }
};

std::int32_t RdbmsTypeOf(const StandForm& form)
{
    if (form.teradata)
        return 4;
    return form.name == "Oracle" ? 5 : 2;
}

// The current value text of the listed option at the path's end.
std::wstring ValueAt(const KelOptions::InternalOptionsContext& context, const std::wstring& path)
{
    for (const KelOptions::IterateAndSearchEntry& entry : context.Model()->IterateAndSearchContainer()) {
        if (entry.path.ends_with(path))
            return entry.option->GetCurrentValueTextUnchecked().value_or(L"(none)");
    }
    return L"(not listed)";
}

TEST(GlobalNamingOptionsStand, ExportAndImportKeepMissingNamingRowsMissingInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_obj_type", L"vq_meta_names"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p + L"vq_meta (meta_name, meta_type_code) VALUES ('Stand', 'D')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_val_2, ta_val_4, ta_ind_3, "
                                 L"ta_ind_4) VALUES (0, 'M', 7, 2, 3, 'y', 'Y')");
        repository.check.Execute(
            L"INSERT INTO " + p +
            L"vq_obj_type (ot_type_key, ot_class, ot_pre_fix, ot_position) VALUES (5, 'U', 'f_', 1)");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_obj_type (ot_type_key, ot_class, ot_options, ot_position) VALUES (6, 'U', "
                                 L"'AUTOADDKEY=Y;AUTOADDTYPE=07;integer;', 2)");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES "
                                 L"('DIM_INDEX', 'Y', NULL, '_ix', 'S')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES "
                                 L"('fact_get', 'Y', 'g_', '', 'F')");

        KelOptions::ForwardingDataAccessLayer layer(repository.Layer());
        NamingStandQuerier querier;
        std::atomic<bool> cancel{false};
        const KelOptions::OptionsContextSettings settings{L"Maker", L"dbo", L"Software\\Maker\\Product",
                                                          RdbmsTypeOf(form), 2};
        KelOptions::InternalOptionsContext loaded;
        KelOptions::LoadOptionsFromRepository(loaded, settings, layer, querier, cancel, [](const std::wstring&) {});

        // A missing row shows its defaults; a NULL prefix is empty; a letter
        // reads as its name type.
        EXPECT_EQ(ValueAt(loaded, L"/Hub Source Mapping Prefix"), L"src_");
        EXPECT_EQ(ValueAt(loaded, L"/Hub Source Mapping Name Type"), L"Base name");
        EXPECT_EQ(ValueAt(loaded, L"/Dimension Index Name Type"), L"Short name");
        EXPECT_EQ(ValueAt(loaded, L"/Dimension Index Prefix"), L"");
        EXPECT_EQ(ValueAt(loaded, L"/Fact Table Get Procedure Name Type"), L"Full table name");
        EXPECT_EQ(ValueAt(loaded, L"/Fact Table Prefix"), L"f_");
        EXPECT_EQ(ValueAt(loaded, L"/Table Case Conversion"), L"(None)");
        EXPECT_EQ(ValueAt(loaded, L"/Unsupported Characters in Column Name Conversion"), L"Retain All");
        // Only object types with a row have table sections.
        EXPECT_EQ(ValueAt(loaded, L"/View Prefix"), L"(not listed)");

        const std::filesystem::path file = std::filesystem::temp_directory_path() / ("naming " + form.name + ".xml");
        loaded.SaveToXmlFile(Utf8ToUtf16(file.string()));
        const auto imported = KelOptions::LoadOptionsFromXmlFile(settings, Utf8ToUtf16(file.string()), layer, querier,
                                                                 cancel, [](const std::wstring&) {});
        imported->Model()->SaveToRepository(layer);

        // The two rows written back, letters as full texts, and no other
        // naming row (the DSS names have rows of their own).
        // An empty text is not written to the file, so the empty get suffix
        // comes back as its default.
        const auto names = repository.check.Query(L"SELECT mn_object, mn_prefix, mn_postfix, mn_name FROM " + p +
                                                  L"vq_meta_names WHERE mn_object NOT LIKE 'dss%' ORDER BY mn_object");
        EXPECT_EQ(names, (std::vector<Row>{{L"DIM_INDEX", form.EmptyText(), L"_ix", L"Short name"},
                                           {L"fact_get", L"g_", L"_key", L"Full table name"}}));
        // The file's other object types are none of this repository's: no
        // row is added for them; a stored prefix stays.
        const auto types = repository.check.Query(L"SELECT ot_type_key, ot_pre_fix, ot_class FROM " + p +
                                                  L"vq_obj_type ORDER BY ot_type_key");
        std::set<std::wstring> keys;
        for (const Row& row : types)
            keys.insert(row[0].value_or(L"NULL"));
        EXPECT_EQ(keys, (std::set<std::wstring>{L"5", L"6"}));
        for (const Row& row : types) {
            if (row[0] == L"5") {
                EXPECT_EQ(row[1], L"f_");
            }
            EXPECT_EQ(row[2], L"U");
        }
        // Teradata keeps the dimension's key data type; elsewhere it is not an
        // option, and the stored item stays as it was read.
        const auto dimension =
            repository.check.Query(L"SELECT ot_options FROM " + p + L"vq_obj_type WHERE ot_type_key = 6");
        ASSERT_EQ(dimension.size(), 1u);
        EXPECT_NE(dimension[0][0].value_or(L"").find(L"AUTOADDKEY=Y;AUTOADDTYPE=07;integer;"), std::wstring::npos)
            << Utf16ToUtf8(dimension[0][0].value_or(L""));
        // The case and character columns, and no other.
        const auto general = repository.check.Query(L"SELECT ta_val_1, ta_val_2, ta_val_4, ta_ind_3, ta_ind_4 FROM " +
                                                    p + L"vq_table_attributes WHERE ta_obj_key = 0");
        EXPECT_EQ(general, (std::vector<Row>{{L"0", L"2", L"1", L"y", L"Y"}}));

        // Loaded again, the missing row still gives the defaults.
        KelOptions::InternalOptionsContext again;
        KelOptions::LoadOptionsFromRepository(again, settings, layer, querier, cancel, [](const std::wstring&) {});
        EXPECT_EQ(ValueAt(again, L"/Hub Source Mapping Prefix"), L"src_");
        EXPECT_EQ(ValueAt(again, L"/View Prefix"), L"(not listed)");
        std::filesystem::remove(file);
    }
}

// An empty repository: saving the options writes the custom target data
// types (not dss_count on Teradata) and default values, and the row of the
// Data Vault value that was set, which the repository lacked, so that the
// value saved is the one read back; the DSS names get their rows.
TEST(DssOptionsStand, CustomTargetRowsAndDataVaultValuesInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta", L"vq_table_attributes", L"vq_obj_type", L"vq_meta_names",
                                          L"vq_database_type_attributes"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p + L"vq_meta (meta_name, meta_type_code) VALUES ('Stand', 'D')");
        repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");

        KelOptions::ForwardingDataAccessLayer layer(repository.Layer());
        NamingStandQuerier querier;
        std::atomic<bool> cancel{false};
        const KelOptions::OptionsContextSettings settings{L"Maker", L"dbo", L"Software\\Maker\\Product",
                                                          RdbmsTypeOf(form), 2};
        KelOptions::InternalOptionsContext loaded;
        KelOptions::LoadOptionsFromRepository(loaded, settings, layer, querier, cancel, [](const std::wstring&) {});
        EXPECT_EQ(ValueAt(loaded, L"Data Vault/Hash Keys/Hash Key Data Type"), L"CHAR(32)");
        EXPECT_EQ(ValueAt(loaded, L"/Data types for Custom Database Targets/dss_current_flag"), L"CHAR(1)");
        EXPECT_EQ(ValueAt(loaded, L"/DSS Tables to Include and Naming/Tables/dss_batch"), L"dss_batch_table");
        for (const KelOptions::IterateAndSearchEntry& entry : loaded.Model()->IterateAndSearchContainer()) {
            if (entry.path == L"Data Vault/Hash Keys/Hash Key Data Type")
                entry.option->SetCurrentValueText(L"BINARY(16)");
        }
        loaded.Model()->SaveToRepository(layer);

        const auto attributes =
            repository.check.Query(L"SELECT dta_key, dta_part_number, dta_db_type, dta_value FROM " + p +
                                   L"vq_database_type_attributes ORDER BY dta_key");
        std::vector<std::wstring> keys;
        for (const Row& row : attributes) {
            keys.push_back(row[0].value_or(L"NULL"));
            EXPECT_EQ(row[1], L"1");
            EXPECT_EQ(row[2], L"13");
        }
        std::vector<std::wstring> expected{L"EndDateForCurrentMember",
                                           L"EndDateForExpiringMemberEntry",
                                           L"LoadDateTransformation",
                                           L"StartDateForInitialMember",
                                           L"StartDateForNewMemberEntry",
                                           L"dss_change_hash Data Type",
                                           L"dss_count Data Type",
                                           L"dss_create_time Data Type",
                                           L"dss_current_flag Data Type",
                                           L"dss_end_date Data Type",
                                           L"dss_load_date",
                                           L"dss_record_source Data Type",
                                           L"dss_start_date Data Type",
                                           L"dss_update_time Data Type",
                                           L"dss_version Data Type"};
        if (form.teradata)
            expected.erase(expected.begin() + 6);
        EXPECT_EQ(keys, expected);

        // Every DSS name has its row now, as a default one.
        const auto names = repository.check.Query(L"SELECT mn_object, mn_name, mn_default FROM " + p +
                                                  L"vq_meta_names WHERE mn_object = 'dss_batch_table'");
        EXPECT_EQ(names, (std::vector<Row>{{L"dss_batch_table", L"dss_batch_table", L"Y"}}));

        KelOptions::InternalOptionsContext again;
        KelOptions::LoadOptionsFromRepository(again, settings, layer, querier, cancel, [](const std::wstring&) {});
        EXPECT_EQ(ValueAt(again, L"Data Vault/Hash Keys/Hash Key Data Type"), L"BINARY(16)");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
