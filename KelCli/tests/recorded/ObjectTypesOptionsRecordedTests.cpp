// The Object Types options saved on a recorded repository in each RDBMS
// form: the object types read afresh, the type that has a row updated with
// what changed, the type that has none left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/Groups/ObjectTypesOptions.h"

namespace Orvalin::KelOptions::ObjectTypesRecorded {
namespace {

using Dao::Testing::RecordedFactory;

const std::wstring ObjTypeColumns =
    L"ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix, ot_post_fix, ot_tablespace, "
    L"ot_index_tablespace, ot_like_obj, ot_sub_type, ot_position, ot_end_user_visible, ot_flags, ot_index_options, "
    L"ot_storage_otions, ot_options";

TEST(ObjectTypesOptionsSql, SavingUpdatesTheStoredTypeMakesAMissingRowAndRefusesOneOfAnotherClassInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The fact table type has a row of class U; the dimension type none.
        r.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE UPPER(ot_class)", {{{L"ot_type_key", L"5"},
                                                                        {L"ot_class", L"U"},
                                                                        {L"ot_position", L"3"},
                                                                        {L"ot_flags", L"keep"},
                                                                        {L"ot_options", L"OBJCOLOR=1;"}}});
        r.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE ot_type_key = 5", {{{L"ot_type_key", L"5"}}});
        KelCli::DataAccessLayer repository(&r.factory);
        ForwardingDataAccessLayer options(repository);

        InternalOptionsContext context;
        OptionsContextSettings settings;
        settings.rdbmsType = form.rdbmsType;
        context.Fill(settings, nullptr, nullptr, [](const std::wstring&) {});
        context.Initialise();
        KelObjectType::ObjectTypeConfig fact, dim;
        fact.TypeKey = 5;
        fact.Position = 3;
        dim.TypeKey = 6;
        dim.Position = 4;
        ObjectTypesOptions group(context, {fact}, {});
        group.Names().at(ObjectType::Fact).SetCurrentValueText(L"O'Fact");
        group.Order().at(ObjectType::Fact).SetCurrentValueText(L"12");
        group.Availability().at(ObjectType::Fact).SetCurrentValueText(L"false");
        group.Colours().at(ObjectType::Fact).diagram.SetCurrentValueText(L"255");
        r.sql.ClearLog();
        group.SaveToRepository(options);
        ResetDefaultObjectSubTypeCodes();

        // An unavailable type is saved at position 0 whatever its order; the
        // columns no option sets are left out, so the stored flags stay, and
        // the options text holds what the row held and the colour changed.
        const std::vector<std::wstring> expected{
            r.Sql(L"SELECT " + ObjTypeColumns +
                  L"\nFROM $vq_obj_type\nWHERE UPPER(ot_class) = UPPER('U')\nORDER BY ot_position"),
            r.Sql(L"SELECT " + ObjTypeColumns + L"\nFROM $vq_obj_type\nWHERE ot_type_key = 5"),
            r.Sql(L"UPDATE $vq_obj_type SET\n    ot_description = 'O''Fact', \n    ot_class = 'U', \n    ot_sub_type = "
                  L"0, \n    ot_position = 0, \n    ot_flags = 'keep', \n    ot_index_options = '', \n    ot_options = "
                  L"'OBJCOLOR=255;AUTOADDKEY=N;'\nWHERE ot_type_key = 5"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);

        // The dimension given values without a row of class 'U': a row of
        // another class is none of the repository's own types and refuses
        // them; without any row, its row is made.
        ObjectTypesOptions withDimension(context, {fact, dim}, {});
        withDimension.EndUserVisible().at(ObjectType::Dim).SetCurrentValueText(L"false");
        r.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE ot_type_key = 6", {{{L"ot_type_key", L"6"}, {L"ot_class", L"S"}}});
        r.sql.ClearLog();
        EXPECT_EQ(Dao::Testing::ErrorOf([&] { withDimension.SaveToRepository(options); }),
                  "the repository's row of Dimension (vq_obj_type, object type key 6) is of class \"S\", not one of "
                  "the repository's own object types");
        for (const std::wstring& statement : r.sql.Statements())
            EXPECT_EQ(statement.find(L"UPDATE"), std::wstring::npos) << Utf16ToUtf8(statement);
        RecordedFactory made(form);
        made.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE UPPER(ot_class)",
                                               {{{L"ot_type_key", L"5"}, {L"ot_class", L"U"}, {L"ot_position", L"3"}}});
        made.AnswerNamed<Dao::ObjTypeTableRow>(L"WHERE ot_type_key = 5", {{{L"ot_type_key", L"5"}}});
        made.Answer<Dao::ObjTypeTableRow>(L"WHERE ot_type_key = 6", {});
        // The general row, which says whether a dimension's key column is
        // added when its row says nothing of it.
        made.Answer<Dao::TableAttributesTableRow>(L"vq_table_attributes", {});
        KelCli::DataAccessLayer madeRepository(&made.factory);
        ForwardingDataAccessLayer madeOptions(madeRepository);
        withDimension.SaveToRepository(madeOptions);
        ResetDefaultObjectSubTypeCodes();
        std::size_t inserts = 0;
        for (const std::wstring& statement : made.sql.Statements())
            inserts += statement.starts_with(L"INSERT INTO") && statement.find(L"vq_obj_type") != std::wstring::npos;
        EXPECT_EQ(inserts, 1u);
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions::ObjectTypesRecorded
