// The exact SQL of the object types (vq_obj_type): inserts and updates that
// name only the columns given, and the reads, in every RDBMS form.
#include <gtest/gtest.h>

#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::RecordedFactory;
using Testing::SqlIn;

// Common head of the expected reads below. It ends right after the table name with no line feed,
// so each expected statement brings its own leading line feed, and the unfiltered read adds
// nothing. The text is compared character for character, ot_storage_otions included.
const std::wstring TypeSelect =
    L"SELECT ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix, ot_post_fix, ot_tablespace, "
    L"ot_index_tablespace, ot_like_obj, ot_sub_type, ot_position, ot_end_user_visible, ot_flags, ot_index_options, "
    L"ot_storage_otions, ot_options\nFROM $vq_obj_type";

// Calls each write with four sets of columns and compares the whole sequence of statements, so a
// missing, extra or reordered statement fails as surely as a wrong character.
TEST(ObjectTypesSql, InsertsAndUpdatesNameOnlyTheColumnsGiven)
{
    // With no column set, the insert still has the key to write, but the update has nothing to put
    // after SET and is expected to send no statement.
    IObjTypeTable::OptionalColumns none;
    IObjTypeTable::OptionalColumns two;
    // Set in another order than the columns'; written in the columns' order.
    two.ot_description = L"ab'cd";
    two.ot_short_code = L"D";
    // These values could be mistaken for absent ones: an empty string, 0 and -1. They are expected
    // as '', 0 and -1, so whether a column was set decides, not what it holds.
    IObjTypeTable::OptionalColumns mixed;
    mixed.ot_options = L"";
    mixed.ot_position = -1;
    mixed.ot_class = L"U";
    mixed.ot_like_obj = 0;
    // Sets all fifteen columns besides the key, each to a different value, so that two columns
    // swapped in the list or in the values would show.
    IObjTypeTable::OptionalColumns all;
    all.ot_short_code = L"a";
    all.ot_description = L"b";
    all.ot_class = L"c";
    all.ot_pre_fix = L"d";
    all.ot_post_fix = L"e";
    all.ot_tablespace = L"f";
    all.ot_index_tablespace = L"g";
    all.ot_like_obj = 1;
    all.ot_sub_type = 2;
    all.ot_position = 3;
    all.ot_end_user_visible = L"h";
    all.ot_flags = L"i";
    all.ot_index_options = L"j";
    all.ot_storage_otions = L"k";
    all.ot_options = L"l";

    // A new factory for each form starts with an empty record, so the comparison at the end sees
    // the statements of this form alone.
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        auto table = repository.factory.CreateObjTypeTable({});
        table->Insert(6, none);
        table->Insert(6, two);
        // A negative key is written as it is: VALUES (-6, and so on.
        table->Insert(-6, mixed);
        table->Insert(6, all);
        table->UpdateByTypeKey(6, none);
        table->UpdateByTypeKey(6, two);
        table->UpdateByTypeKey(6, mixed);
        table->UpdateByTypeKey(6, all);
        // Eight calls give seven statements: four inserts, then three updates, because the update
        // with no columns leaves no trace. The list is written once and SqlIn puts it into the
        // form under test.
        EXPECT_EQ(
            repository.sql.Statements(),
            SqlIn(form, {
                            L"INSERT INTO $vq_obj_type (ot_type_key) VALUES (6)",
                            L"INSERT INTO $vq_obj_type (ot_type_key, \n    ot_short_code, \n    ot_description) "
                            L"VALUES (6, \n    'D', \n    'ab''cd')",
                            L"INSERT INTO $vq_obj_type (ot_type_key, \n    ot_class, \n    ot_like_obj, \n    "
                            L"ot_position, \n    ot_options) VALUES (-6, \n    'U', \n    0, \n    -1, \n    '')",
                            L"INSERT INTO $vq_obj_type (ot_type_key, \n    ot_short_code, \n    ot_description, \n"
                            L"    ot_class, \n    ot_pre_fix, \n    ot_post_fix, \n    ot_tablespace, \n    "
                            L"ot_index_tablespace, \n    ot_like_obj, \n    ot_sub_type, \n    ot_position, \n    "
                            L"ot_end_user_visible, \n    ot_flags, \n    ot_index_options, \n    "
                            L"ot_storage_otions, \n    ot_options) VALUES (6, \n    'a', \n    'b', \n    'c', \n"
                            L"    'd', \n    'e', \n    'f', \n    'g', \n    1, \n    2, \n    3, \n    'h', \n    "
                            L"'i', \n    'j', \n    'k', \n    'l')",
                            L"UPDATE $vq_obj_type SET\n    ot_short_code = 'D', \n    ot_description = 'ab''cd'\n"
                            L"WHERE ot_type_key = 6",
                            L"UPDATE $vq_obj_type SET\n    ot_class = 'U', \n    ot_like_obj = 0, \n    "
                            L"ot_position = -1, \n    ot_options = ''\nWHERE ot_type_key = 6",
                            L"UPDATE $vq_obj_type SET\n    ot_short_code = 'a', \n    ot_description = 'b', \n    "
                            L"ot_class = 'c', \n    ot_pre_fix = 'd', \n    ot_post_fix = 'e', \n    "
                            L"ot_tablespace = 'f', \n    ot_index_tablespace = 'g', \n    ot_like_obj = 1, \n    "
                            L"ot_sub_type = 2, \n    ot_position = 3, \n    ot_end_user_visible = 'h', \n    "
                            L"ot_flags = 'i', \n    ot_index_options = 'j', \n    ot_storage_otions = 'k', \n    "
                            L"ot_options = 'l'\nWHERE ot_type_key = 6",
                        }));
    }
}

// Apart from the first read, the results are ignored: what counts is the text of each statement
// and the order in which they were sent.
TEST(ObjectTypesSql, ReadsInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // 16 is the number of columns in TypeSelect, the key included. Keep the two in step when a
        // column is added.
        repository.Answer(L"SELECT", 16);
        auto table = repository.factory.CreateObjTypeTable({});
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        // Without a range the key condition is left out, but the condition on a position above 0
        // and the ordering stay.
        table->GetPositionedInKeyRange(std::nullopt);
        // Both ends of the range belong to it: 1 and 33 become >= 1 and <= 33.
        table->GetPositionedInKeyRange(std::pair{1, 33});
        table->GetByTypeKey(6);
        // The lower-case u reaches the statement unchanged inside UPPER('u'), so the database
        // folds the case, not the caller. This statement also ends with a line feed, which the
        // read by key alone does not have.
        table->GetByTypeKeyAndClass(6, L'u');
        table->GetByDescription(L"Dim'ension");
        table->GetByClass(L'U');
        // A quote as the class is doubled like any other quote.
        table->GetByClass(L'\'');
        // The single character becomes four quotes in the SQL: the two that delimit the literal
        // and the doubled one between them.
        table->GetByTypeKeyAndClass(6, L'\'');
        EXPECT_EQ(repository.sql.Statements(),
                  SqlIn(form, {
                                  TypeSelect + L"",
                                  TypeSelect + L"\nWHERE ot_position > 0\nORDER BY ot_position",
                                  TypeSelect + L"\nWHERE ot_position > 0\nAND ot_type_key >= 1 AND ot_type_key <= 33\n"
                                               L"ORDER BY ot_position",
                                  TypeSelect + L"\nWHERE ot_type_key = 6",
                                  TypeSelect + L"\nWHERE ot_type_key = 6 AND UPPER(ot_class) = UPPER('u')\n",
                                  TypeSelect + L"\nWHERE UPPER(ot_description) = UPPER('Dim''ension')",
                                  TypeSelect + L"\nWHERE UPPER(ot_class) = UPPER('U')\nORDER BY ot_position",
                                  TypeSelect + L"\nWHERE UPPER(ot_class) = UPPER('''')\nORDER BY ot_position",
                                  TypeSelect + L"\nWHERE ot_type_key = 6 AND UPPER(ot_class) = UPPER('''')\n",
                              }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
