// The Global Naming Conventions group saving into a recorded repository in
// each RDBMS form: the naming rows read and updated (never inserted), the
// general attributes row updated column by column, and the object type rows
// read and then updated where the options changed them.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/Groups/GlobalNamingConventionsOptions.h"

namespace Orvalin::KelOptions {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;

struct NamingLayers {
    explicit NamingLayers(RecordedFactory& recorded) : repository(&recorded.factory), options(repository) {}

    KelCli::DataAccessLayer repository;
    ForwardingDataAccessLayer options;
};

struct NamingOptionsContext {
    explicit NamingOptionsContext(std::int32_t rdbmsType)
    {
        context.Fill({L"Maker", L"dbo", L"", rdbmsType, 2}, nullptr, nullptr, [](const std::wstring&) {});
    }
    InternalOptionsContext context;
};

std::wstring SelectNamingRow(const std::wstring& object)
{
    return L"SELECT mn_object, mn_default, mn_prefix, mn_postfix, mn_name\nFROM $vq_meta_names\nWHERE UPPER(mn_object) "
           L"= UPPER('" +
           object + L"')";
}

std::wstring UpdateNamingRow(const std::wstring& object, const std::wstring& name, const std::wstring& prefix,
                             const std::wstring& postfix)
{
    return L"UPDATE $vq_meta_names SET     mn_name = '" + name + L"',     mn_prefix = '" + prefix +
           L"',     mn_postfix = '" + postfix + L"' WHERE UPPER(mn_object) = UPPER('" + object + L"')";
}

KelObjectType::ObjectTypeConfig NamingConfig(std::int32_t key)
{
    KelObjectType::ObjectTypeConfig config;
    config.TypeKey = key;
    return config;
}

// A stored letter is written back as the name type's full text; a row that
// is not there is updated all the same and so stays missing, which loses
// nothing while its options hold what a missing row reads as; the columns of
// a forbidden option keep what the row holds. An edit whose row is missing
// is refused naming the row.
TEST(GlobalNamingOptionsSql, NamingRowsAreReadThenUpdatedInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.ChangesTouchARow();
        r.AnswerNamed<Dao::MetaNamesTableRow>(L"UPPER('load_load')", {{{L"mn_object", L"load_load"}}});
        r.AnswerNamed<Dao::MetaNamesTableRow>(
            L"UPPER('load_update')",
            {{{L"mn_object", L"LOAD_UPDATE"}, {L"mn_name", L"F"}, {L"mn_prefix", L"o'ld_"}, {L"mn_postfix", L"_x"}}});
        r.AnswerNamed<Dao::MetaNamesTableRow>(L"UPPER('load_script')",
                                              {{{L"mn_object", L"load_script"}, {L"mn_name", L"S"}}});
        r.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names\nWHERE", {});
        NamingLayers layers(r);
        NamingOptionsContext naming(form.rdbmsType);
        GlobalNamingConventionsOptions group(naming.context, {NamingConfig(8)}, {Dao::MetaNamesTableRow{}},
                                             Dao::TableAttributesTableRow{});
        auto& load = group.ProceduresScripts().Section().at(ObjectType::Load);
        load.Kinds()[0].prefix.SetCurrentValue(L"p'q_");
        group.ProceduresScripts().SaveToRepository(layers.options);

        // Db2 names a load table's update routines after the full table name.
        const std::wstring updateName = form.rdbmsType == 3 ? L"Full table name" : L"Short name";
        const std::vector<std::wstring> expected{
            r.Sql(SelectNamingRow(L"load_load")),
            r.Sql(UpdateNamingRow(L"load_load", L"Short name", L"p''q_", L"")),
            r.Sql(SelectNamingRow(L"load_script")),
            r.Sql(UpdateNamingRow(L"load_script", L"Short name", L"script_", L"")),
            r.Sql(SelectNamingRow(L"load_update")),
            r.Sql(UpdateNamingRow(L"load_update", updateName, L"o''ld_", L"_x")),
            r.Sql(SelectNamingRow(L"load_build")),
            r.Sql(UpdateNamingRow(L"load_build", updateName, L"", L"")),
            r.Sql(SelectNamingRow(L"load_get")),
            r.Sql(UpdateNamingRow(L"load_get", L"Short name", L"", L"")),
        };
        EXPECT_EQ(r.sql.Statements(), expected);

        // Without the row the update changes none, and the edit is refused.
        RecordedFactory missing(form);
        missing.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names\nWHERE", {});
        NamingLayers missingLayers(missing);
        EXPECT_EQ(ErrorOf([&] { group.ProceduresScripts().SaveToRepository(missingLayers.options); }),
                  "the repository has no naming row \"load_load\" (vq_meta_names)");
    }
}

TEST(GlobalNamingOptionsSql, TwoRowsOfOneKeyStopTheSaveBeforeItsUpdate)
{
    RecordedFactory r(Dao::Testing::OracleForm);
    r.AnswerNamed<Dao::MetaNamesTableRow>(L"UPPER('fact_source')",
                                          {{{L"mn_object", L"fact_source"}}, {{L"mn_object", L"FACT_SOURCE"}}});
    NamingLayers layers(r);
    NamingOptionsContext naming(5);
    GlobalNamingConventionsOptions group(naming.context, {}, {}, Dao::TableAttributesTableRow{});
    EXPECT_EQ(ErrorOf([&] { group.SourceMappings().SaveToRepository(layers.options); }),
              "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
              "(RowSet had more than one row)");
    EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{r.Sql(SelectNamingRow(L"fact_source"))}));
}

// Each of the two sub-groups writes its own columns of the general
// attributes row and no other.
TEST(GlobalNamingOptionsSql, GeneralAttributesColumnsInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        NamingLayers layers(r);
        NamingOptionsContext naming(form.rdbmsType);
        Dao::TableAttributesTableRow general;
        general.ta_val_1.Set(7);
        general.ta_val_2.Set(2);
        general.ta_val_4.Set(2);
        GlobalNamingConventionsOptions group(naming.context, {}, {}, general);
        group.Case().SaveToRepository(layers.options);
        group.Characters().SaveToRepository(layers.options);
        const std::vector<std::wstring> expected{
            r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_val_1 = 0, \n    ta_val_2 = 2\nWHERE ta_obj_key = 0 AND "
                  L"ta_type = 'M'"),
            r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_val_4 = 1\nWHERE ta_obj_key = 0 AND ta_type = 'M'"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// The object type rows behind table naming and the automatic key column:
// read by key and class, then the row of the key updated; a type without a
// row of class U is none of the repository's, and no row is written for it.
TEST(GlobalNamingOptionsSql, ObjectTypeRowsUpdatedAndTypesWithoutARowLeftAlone)
{
    RecordedFactory r(Dao::Testing::TeradataForm);
    r.AnswerNamed<Dao::ObjTypeTableRow>(
        L"FROM DW.vq_obj_type\nWHERE ot_type_key = 6",
        {{{L"ot_type_key", L"6"}, {L"ot_class", L"U"}, {L"ot_options", L"AUTOADDKEY=Y;AUTOADDTYPE=07;integer;"}}});
    r.Answer<Dao::ObjTypeTableRow>(L"FROM DW.vq_obj_type", {});
    r.Answer<Dao::MetaNamesTableRow>(L"FROM DW.vq_meta_names", {});
    NamingLayers layers(r);
    NamingOptionsContext naming(4);
    KelObjectType::ObjectTypeConfig dimension = NamingConfig(6);
    dimension.AutoAddKey = true;
    dimension.AutoAddType = L"integer";
    GlobalNamingConventionsOptions group(naming.context, {dimension, NamingConfig(28)}, {},
                                         Dao::TableAttributesTableRow{});
    auto& key = group.KeyColumns().Section().at(ObjectType::Dim);
    key.AutomaticKey().SetCurrentValue(false);
    group.KeyColumns().SaveToRepository(layers.options);
    group.Tables().SaveToRepository(layers.options);

    const std::wstring select =
        L"SELECT ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix, ot_post_fix, ot_tablespace, "
        L"ot_index_tablespace, ot_like_obj, ot_sub_type, ot_position, ot_end_user_visible, ot_flags, "
        L"ot_index_options, ot_storage_otions, ot_options\nFROM $vq_obj_type\nWHERE ot_type_key = ";
    const auto userType = [&](const wchar_t* key) {
        return r.Sql(select + key + L" AND UPPER(ot_class) = UPPER('U')\n");
    };
    const std::vector<std::wstring> expected{
        // The automatic key turned off keeps the stored data type.
        userType(L"6"),
        r.Sql(select + L"6"),
        r.Sql(L"UPDATE $vq_obj_type SET\n    ot_class = 'U', \n    ot_sub_type = 0, \n    ot_index_options = '', "
              L"\n    ot_options = 'AUTOADDKEY=N;AUTOADDTYPE=07;integer;'\nWHERE ot_type_key = 6"),
        r.Sql(SelectNamingRow(L"dim_key")),
        r.Sql(UpdateNamingRow(L"dim_key", L"Short name", L"", L"_key")),
        // A type without a row gets none, for its key column or its table
        // naming; its naming row is still written.
        userType(L"28"),
        r.Sql(SelectNamingRow(L"hub_key")),
        r.Sql(UpdateNamingRow(L"hub_key", L"Base name", L"hk_", L"")),
        userType(L"28"),
    };
    EXPECT_EQ(r.sql.Statements(), expected);
}

}  // namespace
}  // namespace Orvalin::KelOptions
