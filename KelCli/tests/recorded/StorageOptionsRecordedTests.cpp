// The Storage options saved on a recorded repository in each RDBMS form:
// the object type configurations first, then target usage, the optional
// CREATE clauses (a missing row made) and, on Oracle, the statistics
// commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/Groups/StorageOptions.h"

namespace Orvalin::KelOptions::StorageRecorded {
namespace {

using Dao::Testing::RecordedFactory;

const std::wstring ObjTypeSelect =
    L"SELECT ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix, ot_post_fix, ot_tablespace, "
    L"ot_index_tablespace, ot_like_obj, ot_sub_type, ot_position, ot_end_user_visible, ot_flags, ot_index_options, "
    L"ot_storage_otions, ot_options\nFROM $vq_obj_type\n";

TEST(StorageOptionsSql, SavingWritesTheTypesThenUsageClausesAndStatisticsInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        const bool oracle = form.rdbmsType == 5;
        RecordedFactory r(form);
        r.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE UPPER(ot_class)",
                                            {{{L"ot_type_key", L"5"}, {L"ot_class", L"U"}, {L"ot_position", L"1"}}});
        r.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE ot_type_key = 5", {{{L"ot_type_key", L"5"}}});
        KelCli::DataAccessLayer repository(&r.factory);
        ForwardingDataAccessLayer options(repository);

        InternalOptionsContext context;
        OptionsContextSettings settings;
        settings.rdbmsType = form.rdbmsType;
        context.Fill(settings, nullptr, nullptr, [](const std::wstring&) {});
        KelObjectType::ObjectTypeConfig fact;
        fact.TypeKey = 5;
        fact.Position = 1;
        Dao::TableAttributesTableRow general;
        general.ta_ind_7 = Dao::TextColumn(L"N");
        StorageAttributes attributes;
        attributes.optionalCreateClauses.emplace(5, L"old");
        attributes.statistics.emplace();
        StorageOptions group(context, {fact}, general, attributes, DefaultTargetTypes(DefaultTargetTypeCount, -1));
        group.TargetLocation().at(ObjectType::Fact).defaultTarget.SetCurrentValueText(L"42");
        group.TableStorage().at(ObjectType::Fact).table.SetCurrentValueText(L"fact's space");
        group.OptionalCreateClauses().Clauses().at(ObjectType::Fact).SetCurrentValueText(L"O'Clause");
        if (oracle)
            group.Statistics().Section().Commands()[0].SetCurrentValueText(L"analyze table $TABLE$");
        r.sql.ClearLog();
        group.SaveToRepository(options);

        // Only what changed is written: the table storage and the default
        // target; the index storage, the target action and the index types
        // shown as what the row reads as are not.
        const std::wstring storage = L"\n    ot_tablespace = 'fact''s space', ";
        std::vector<std::wstring> expected{
            r.Sql(ObjTypeSelect + L"WHERE UPPER(ot_class) = UPPER('U')\nORDER BY ot_position"),
            r.Sql(ObjTypeSelect + L"WHERE ot_type_key = 5"),
            r.Sql(L"UPDATE $vq_obj_type SET\n    ot_class = 'U', " + storage +
                  L"\n    ot_sub_type = 0, \n    ot_position = 1, \n    ot_index_options = '', "
                  L"\n    ot_options = 'OBJTGTKEY=42;AUTOADDKEY=N;'\nWHERE ot_type_key = 5"),
            r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_ind_7 = 'N'\nWHERE ta_obj_key = 0 AND ta_type = 'M'"),
            r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_text_1 = 'O''Clause'\nWHERE ta_obj_key = -5 AND ta_type = "
                  L"'O'"),
            // The recorded repository has no row of the key (the update
            // changed none), so the clause's row is made.
            r.Sql(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, \n    ta_text_1) VALUES (-5, 'O', \n    "
                  L"'O''Clause')"),
        };
        if (oracle) {
            const std::wstring others =
                L"\n    ta_text_6 = '', \n    ta_text_7 = '', \n    ta_text_8 = '', \n    "
                L"ta_text_9 = '', \n    ta_text_10 = '', \n    ta_text_11 = '', \n    "
                L"ta_text_12 = ''";
            expected.push_back(r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_text_5 = 'analyze table $$TABLE$$', " +
                                     others + L"\nWHERE ta_obj_key = 0 AND ta_type = 'S'"));
            // Nor has it the statistics row, which is made too.
            expected.push_back(
                r.Sql(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, \n    ta_text_5, \n    "
                      L"ta_text_6, \n    ta_text_7, \n    ta_text_8, \n    ta_text_9, \n    "
                      L"ta_text_10, \n    ta_text_11, \n    ta_text_12) VALUES (0, 'S', \n    "
                      L"'analyze table $$TABLE$$', \n    '', \n    '', \n    '', \n    '', \n    '', "
                      L"\n    '', \n    '')"));
        }
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions::StorageRecorded
