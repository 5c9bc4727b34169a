// The object type rows, the default generation specification and the meta
// names of deployment against the repository test stand, in each RDBMS form.
// (One fresh repository for this program's tests; each test empties the
// tables it writes.)
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Objects/ArtificialKeyJoin.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelObjectType/DssColumns.h"
#include "KelObjectType/GenSpec.h"
#include "KelObjectType/MetaNameContainer.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "tests/stand/Stand.h"

namespace Orvalin::KelObjectType {
namespace {

using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using Text = std::optional<std::wstring>;

// Nothing reads the pointer, hence maybe_unused; the call that initialises it does the work.
[[maybe_unused]] testing::Environment* const ObjectTypeStandRepository = Dao::Testing::FreshRepositoryForProgram();

// One story per form, in which each step builds on the rows left by the one before: insert, read
// back, update, then rows added by hand. The steps cannot be reordered.
TEST(ObjectTypeConfigStandTest, ConfigurationsAreInsertedUpdatedAndReadBack)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_obj_type"});
        const std::wstring& p = repository.prefix;
        const auto table = repository.Layer().GetObjTypeTable();

        // Fields not assigned here, such as LikeObject and Tablespace, have no value and must come
        // back empty for the comparison after the save to hold.
        ObjectTypeConfig fact;
        fact.TypeKey = 5;
        fact.Position = 2;
        fact.EndUserVisible = true;
        fact.Description = L"Fact Table";
        fact.PreFix = L"fact_";
        fact.TeradataPiType = 1;
        fact.ForeignKeyIndexType = L"COVERING";
        fact.ObjColor = 255;
        fact.ObjSubType = L"D";
        fact.AutoAddKey = true;
        fact.AutoAddType = L"INT";
        fact.IconFileName = L"fact.ico";
        fact.Save(table);
        // Reads the stored columns directly, so the exact item text is pinned and not merely its
        // round trip. The counts are text lengths: 03 for "INT" and 8 for "fact.ico". Class "U"
        // and sub type 0 come from Save, not from the configuration.
        EXPECT_EQ(repository.check.Query(L"SELECT ot_class, ot_sub_type, ot_end_user_visible, ot_index_options, "
                                         L"ot_options, ot_storage_otions FROM " +
                                         p + L"vq_obj_type WHERE ot_type_key = 5"),
                  (std::vector<std::vector<Text>>{
                      {L"U", L"0", L"Y", L"TDATAPITYPE=1;FOREIGNKEYINDEXTYPE=COVERING;",
                       L"OBJCOLOR=255;OBJSUBTYPE=D;AUTOADDKEY=Y;AUTOADDTYPE=03;INT;IconFileName~=8;fact.ico;",
                       std::nullopt}}));
        // Saving settled the foreign key index flag; the row reads back as saved.
        EXPECT_EQ(fact.ForeignKeyIndex, true);
        // Compares every field, ForeignKeyIndex included: Save set it on fact, and parsing sets it
        // again on the loaded copy.
        EXPECT_EQ(LoadObjectTypeConfig(table, ObjectType::Fact), fact);

        // Saving again updates the row; a field without a value leaves its column.
        fact.Description.reset();
        // false is a value, so it overwrites the stored "Y" with "N". The Description reset above
        // has no value and leaves "Fact Table" in the row.
        fact.EndUserVisible = false;
        // The index options are still rewritten, now with the TDATAPITYPE item alone, so the
        // COVERING type saved earlier disappears from the row.
        fact.ForeignKeyIndexType.reset();
        fact.AutoAddKey = false;
        fact.Save(table);
        // Still one row, so the second save found the key and updated it.
        EXPECT_EQ(repository.check.Query(L"SELECT COUNT(*) FROM " + p + L"vq_obj_type"),
                  (std::vector<std::vector<Text>>{{L"1"}}));
        const auto reread = LoadObjectTypeConfig(table, ObjectType::Fact);
        ASSERT_TRUE(reread.has_value());
        EXPECT_EQ(reread->Description, L"Fact Table");
        EXPECT_EQ(reread->EndUserVisible, false);
        // Saved without a foreign key index type, the row holds none: it reads
        // as the flag set and no type, while the saved configuration says "(None)".
        EXPECT_EQ(fact.ForeignKeyIndexType, L"(None)");
        // Parsing sets the flag before it looks for a type, and nothing in this text clears it.
        EXPECT_EQ(reread->ForeignKeyIndex, true);
        EXPECT_FALSE(reread->ForeignKeyIndexType.has_value());
        EXPECT_EQ(reread->AutoAddKey, false);
        // The key column's data type stays while no key is added.
        EXPECT_EQ(reread->AutoAddType, L"INT");

        // Only user types load, by position; a system type is not one.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_obj_type (ot_type_key, ot_class, ot_position, ot_end_user_visible) "
                                 L"VALUES (6, 'u', 1, 'y')");
        // Position 0 would put this row first if its class were not filtered out.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_obj_type (ot_type_key, ot_class, ot_position) "
                                 L"VALUES (7, 'S', 0)");
        const auto configs = LoadObjectTypeConfigs(table);
        // Two of the three rows are returned: type 6 at position 1 comes before type 5 at position
        // 2, although it was inserted later.
        ASSERT_EQ(configs.size(), 2u);
        EXPECT_EQ(configs[0].TypeKey, 6);
        // Class and visibility were inserted as "u" and "y", so lower case is accepted for both.
        EXPECT_EQ(configs[0].EndUserVisible, true);
        EXPECT_EQ(configs[1].TypeKey, 5);
        EXPECT_FALSE(LoadObjectTypeConfig(table, ObjectType::Stage).has_value());

        // A second row for key 6. It differs from the first in the case of its class, yet both
        // count as user types, so the load of a single type must fail.
        repository.check.Execute(L"INSERT INTO " + p + L"vq_obj_type (ot_type_key, ot_class) VALUES (6, 'U')");
        EXPECT_EQ(Testing::ErrorOf([&] { LoadObjectTypeConfig(table, ObjectType::Dim); }), Dao::MoreThanOneRowMessage);
    }
}

TEST(GenSpecStandTest, TheDefaultSpecificationIsReadFromTheTypesAttributes)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_table_attributes"});
        // A specification built from the type and database numbers alone; its own text is what the
        // row below stores.
        const GenSpec written(5, 2);
        // The text is placed between quotes as it is, which works because the formatted
        // specification holds no apostrophe.
        repository.check.Execute(L"INSERT INTO " + repository.prefix +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (-5, 'M', '" +
                                 written.Format() + L"')");
        const auto rows = Dao::SelectRows<Dao::TableAttributesTableRow>(
            repository.repository->GetConnection()->CreateStatement(), repository.repository->GetRepositorySettings(),
            L"vq_table_attributes", L"WHERE ta_obj_key = -5 AND ta_type = 'M'");
        // Compared with a literal, not with written.Format(), so that the default flags and hints
        // are pinned too and a change in both directions cannot go unnoticed.
        EXPECT_EQ(LoadDefaultGenSpec(5, 2, rows).Format(),
                  L"Version:08010~;sbtype:Set~;NoZeroKey~;Select_Hint:~;Update~;Minus_Update~;Update_Hint:TABLOCK~;"
                  L"Insert~;Minus_Insert~;Insert_Hint:TABLOCK~;Merge_Hint:~;");
        // Through the table-attributes data access: the same rows, and a
        // type without a default fails.
        auto attributes = repository.Layer().GetTableAttributesTable();
        // This overload is given the table itself and has to find the row for type 5 without a
        // condition from the caller.
        EXPECT_EQ(LoadDefaultGenSpec(5, 2, *attributes).Format(), written.Format());
        EXPECT_EQ(Testing::ErrorOf([&] { LoadDefaultGenSpec(7, 2, *attributes); }),
                  "No default gen spec exists for object type");
    }
}

TEST(DssColumnsStandTest, NamesAreReadFromAndWrittenBackToTheNamingRules)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta_names", L"vq_obj_object"});
        const std::wstring insert = L"INSERT INTO " + repository.prefix +
                                    L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES ";
        // The prefix, postfix and "N" mark are there to show that loading takes the bare name: the
        // update time becomes "changed_at", not "u_changed_atx".
        repository.check.Execute(insert + L"('dss_update_time', 'N', 'u_', 'x', 'changed_at')");
        repository.check.Execute(insert + L"('dss_fact_table', 'Y', '', '', 'sales')");
        // Spelled in upper case on purpose: names are matched to columns by exact case, so this
        // rule must not supply the count.
        repository.check.Execute(insert + L"('DSS_COUNT', 'Y', '', '', 'row_count')");
        auto names = repository.Factory().CreateMetaNamesTable({});
        auto objects = repository.Factory().CreateObjObjectTable({});
        auto keys = repository.Factory().CreateArtificialKeyJoin({});

        DssColumns columns = DssColumns::LoadFromMeta(*names, *objects, *keys);
        EXPECT_EQ(columns.UpdateTime, L"changed_at");
        EXPECT_EQ(columns.FactTable, L"sales");
        // The object table is empty, so no artificial key can be looked up and the column is the
        // table name plus "_key".
        EXPECT_EQ(columns.FactTableKeyColumn, L"sales_key");
        EXPECT_FALSE(columns.Count.has_value()) << "a rule differing in case only is not the count's";

        columns.UpdateTime = L"updated_at";
        // Given the table, this writes the names back as rules: existing ones are updated, absent
        // ones inserted.
        columns.ForEachColumn(*names);
        const auto rule = [&](const std::wstring& object) {
            return repository.check.Query(L"SELECT mn_default, mn_prefix, mn_postfix, mn_name FROM " +
                                          repository.prefix + L"vq_meta_names WHERE mn_object = '" + object + L"'");
        };
        using Row = std::vector<Text>;
        // What an empty text reads back as depends on the form, so the expected value is taken
        // from it.
        const Text empty = form.EmptyText();
        // Only the default mark survives the update. The prefix "u_" and the postfix "x" are
        // emptied, and the name is replaced.
        EXPECT_EQ(rule(L"dss_update_time"), (std::vector<Row>{{L"N", empty, empty, L"updated_at"}}))
            << "the existing rule is updated, its default mark kept";
        EXPECT_EQ(rule(L"dss_version"), (std::vector<Row>{{L"Y", empty, empty, L"dss_version"}}))
            << "a standard name without a rule gets a new one";
        EXPECT_TRUE(rule(L"dss_count").empty()) << "an absent count writes nothing";
        // Three rules were inserted by hand. Two of them belong to the thirteen names, so eleven
        // are new: 3 + 11 = 14.
        EXPECT_EQ(repository.check.Query(L"SELECT COUNT(*) FROM " + repository.prefix + L"vq_meta_names")[0][0], L"14")
            << "the thirteen names present and the rule differing in case";

        // Read back, the written rules give the same names; the source system
        // and batch tables, now with rules, bring their key and number columns.
        const DssColumns reloaded = DssColumns::LoadFromMeta(*names, *objects, *keys);
        EXPECT_EQ(reloaded.SourceSystemKeyColumn, L"dss_source_system_key");
        EXPECT_EQ(reloaded.BatchNumberColumn, L"dss_batch_table_number");
        // The first load had no rules for the source system and batch tables, so these two fields
        // differ by design. They are copied over so that the comparison covers all the others.
        columns.SourceSystemKeyColumn = reloaded.SourceSystemKeyColumn;
        columns.BatchNumberColumn = reloaded.BatchNumberColumn;
        EXPECT_TRUE(reloaded == columns);
    }
}

TEST(MetaNameContainerStandTest, DeploymentFindsTheDssColumnRules)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_meta_names"});
        const std::wstring insert = L"INSERT INTO " + repository.prefix +
                                    L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES ";
        // Each container is given a statement of its own.
        const auto statement = [&] { return repository.repository->GetConnection()->CreateStatement(); };
        const auto& settings = repository.repository->GetRepositorySettings();

        // dss_source_system is not one of the names the container selects, so the table has a row
        // and the result is still empty.
        repository.check.Execute(insert + L"('dss_source_system', 'Y', '', '', 'sources')");
        // Only the first 36 characters are compared, which is the length of the expected text; the
        // rest of the message is checked in the recorded test.
        EXPECT_EQ(Testing::ErrorOf([&] { MetaNameContainer(statement(), settings, 1); }).substr(0, 36),
                  "No meta names were selected from the");

        repository.check.Execute(insert + L"('dss_version', 'Y', '', '', 'row_version')");
        repository.check.Execute(insert + L"('dss_create_time', 'N', 'c_', '', 'created_at')");
        const MetaNameContainer names(statement(), settings, 1);
        ASSERT_EQ(names.Entries().size(), 2u);
        // dss_create_time was inserted last but comes first, because the statement orders by
        // mn_object.
        EXPECT_EQ(names.Entries()[0]->object, L"dss_create_time");
        EXPECT_EQ(names.Entries()[0]->prefix, L"c_");
        EXPECT_FALSE(names.Entries()[0]->isDefault);
        EXPECT_TRUE(names.ObjectHasName(L"dss_version", L"ROW_VERSION"));
        // The rule is still in the table; it is missing here because the statement does not select
        // it.
        EXPECT_FALSE(names.ContainsName(L"sources"));
    }
}

}  // namespace
}  // namespace Orvalin::KelObjectType
