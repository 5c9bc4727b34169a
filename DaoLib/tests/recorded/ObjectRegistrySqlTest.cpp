// The exact SQL of the object registry (vq_obj_object) in every RDBMS form,
// through the recording driver, and how the answers become keys, counts and
// flags.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::RdbmsForm;
using Testing::RecordedFactory;
using Testing::SqlIn;

// Eight columns, the same number as in the answers recorded for this select. The tests append the
// WHERE part to it, beginning with a line break.
const std::wstring RegistrySelect =
    L"SELECT oo_obj_key, oo_name, oo_type_key, oo_group_key, oo_project_key, oo_schema, oo_active, oo_target_key\n"
    L"FROM $vq_obj_object";

// The insert and its key query, the only statements whose text differs by
// more than prefix and terminator.
std::vector<std::wstring> RegistryInsertStatements(const RdbmsForm& form)
{
    // Ends after the opening bracket of VALUES, so that a form which names oo_obj_key can put its
    // value, NULL or nextval, in front of the shared values.
    const std::wstring columns =
        L"oo_name, oo_type_key, oo_group_key, oo_project_key, oo_schema, oo_active, oo_target_key) VALUES (";
    // The empty schema is written as an empty literal, not as NULL, and the negative project key
    // goes in as it is.
    const std::wstring values = L"'O''Brien', 11, 0, -2, '', 'Y', 0)";
    // The new key is looked up by name and type together, so another object of the same name but a
    // different type is not taken for the new one. The letter case of the name does not matter.
    const std::wstring byName =
        L"SELECT oo_obj_key FROM $vq_obj_object WHERE UPPER(oo_name) = UPPER('O''Brien') AND oo_type_key = 11";
    switch (form.rdbmsType) {
        // The one form that asks the database for the identity it has just given out. The others
        // go through the name, even the form that draws the key from a sequence, unlike the insert
        // of a column, which asks for currval.
        case 2:
            return SqlIn(form, {L"INSERT INTO $vq_obj_object (" + columns + values, L"SELECT @@IDENTITY"});
        case 3:
            return SqlIn(form, {L"INSERT INTO $vq_obj_object (" + columns + values, byName});
        case 4:
            return SqlIn(form, {L"INSERT INTO $vq_obj_object (oo_obj_key, " + columns + L"NULL, " + values, byName});
        default:
            return SqlIn(
                form, {L"INSERT INTO $vq_obj_object (oo_obj_key, " + columns + L"vq_obj_object_seq.nextval, " + values,
                       byName});
    }
}

TEST(ObjectRegistrySql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The comma after oo_obj_key keeps this pattern apart from the key query, which goes on
        // with FROM. Without rows, the reads below come back empty, and it is their text that
        // counts here.
        repository.Answer(L"SELECT oo_obj_key, oo_name", 8);
        repository.Answer(L"SELECT @@IDENTITY", 1, {{L"42"}});
        repository.Answer(L"SELECT oo_obj_key FROM", 1, {{L"42"}});
        repository.Answer(L"SELECT COUNT(", 1, {{L"3"}});
        // The updates and deletes below are expected to answer true, which takes a row count other
        // than 0.
        repository.sql.When(L"UPDATE").RowCount(1);
        repository.sql.When(L"DELETE").RowCount(1);
        auto table = repository.factory.CreateObjObjectTable({});

        EXPECT_EQ(table->Insert(L"O'Brien", 11, 0, -2, L"", L"Y", 0), 42);
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        table->GetByObjKey(-5);
        table->GetByName(L"ab'cd");
        // An empty list gives an empty result without any statement, which is why the expected
        // list has no entry for this call nor for the two further calls with an empty list.
        EXPECT_TRUE(table->GetByNames({})->WasEmpty());
        table->GetByNames({L"ab'cd"});
        table->GetByNames({L"x", L"Y'z"});
        table->GetByTypeKey(11);
        EXPECT_TRUE(table->GetByTypeKeys({})->WasEmpty());
        table->GetByTypeKeys({3});
        // Duplicates are passed on as they come: the SQL reads IN (1,3,1). The separator here is a
        // bare comma, while the name list and the ordered read use a comma and a space.
        table->GetByTypeKeys({1, 3, 1});
        table->GetByGroupKey(2);
        table->GetByProjectKey(0);
        table->GetByTargetKey(4);
        // Just the quote is doubled. The underscore and the percent sign reach LIKE unescaped and
        // work as wildcards, so a_b also finds axb. The search is further limited to a fixed list
        // of type keys, whose order is part of the expected text.
        table->GetByNameContaining(L"a_b'%");
        EXPECT_TRUE(table->GetByTypeKeysOrderedByName({})->WasEmpty());
        table->GetByTypeKeysOrderedByName({6, 5});
        // The connection is the first argument and the target the second, though the SQL names the
        // target first. Because of the GROUP BY, a pair that matches nothing yields no row instead
        // of a count of 0, and the default of 0 then stands in.
        EXPECT_EQ(table->CountObjectsUsingTarget(L"Conn'1", L"Tgt'2"), 3);
        EXPECT_EQ(table->CountConnections(), 3);
        // In this block 1 stands for the type, 2 for the group, 3 for the project and 4 for the
        // target, so a swapped argument shows up in the text. The column an update selects by is
        // missing from its SET list: UpdateByGroupKey(2, "n", 1, 3, ...) sets type 1 and project 3
        // where the group is 2.
        EXPECT_TRUE(table->UpdateByObjKey(7, L"n'", 1, 2, 3, L"s'", L"Y", 4));
        EXPECT_TRUE(table->UpdateByName(L"n'", 1, 2, 3, L"s", L"N", 4));
        EXPECT_TRUE(table->UpdateByTypeKey(1, L"n", 2, 3, L"s", L"Y", 4));
        EXPECT_TRUE(table->UpdateByGroupKey(2, L"n", 1, 3, L"s", L"Y", 4));
        EXPECT_TRUE(table->UpdateByProjectKey(3, L"n", 1, 2, L"s", L"Y", 4));
        EXPECT_TRUE(table->UpdateByTargetKey(4, L"n", 1, 2, 3, L"s", L"Y"));
        EXPECT_TRUE(table->UpdateNameByObjKey(7, L"it's"));
        // The flag is a bool here and must come out as 'Y' or 'N', hence the two calls. This
        // statement has single spaces between its assignments, while the updates above have runs
        // of five, and the comparison is exact.
        EXPECT_TRUE(table->UpdateByObjKeyWithActiveFlag(7, L"n", 1, 2, 3, L"s", true, 4));
        EXPECT_TRUE(table->UpdateByObjKeyWithActiveFlag(7, L"n", 1, 2, 3, L"s", false, 4));
        table->UpdateTargetKeyByObjKey(7, 0);
        // The old name comes first in the call and ends up in the WHERE, matched in any letter
        // case; the new one is written just as given.
        table->UpdateNameByName(L"old'", L"new'");
        EXPECT_TRUE(table->DeleteByObjKey(7));
        EXPECT_TRUE(table->DeleteByName(L"x'y"));
        EXPECT_TRUE(table->DeleteByTypeKey(1));
        EXPECT_TRUE(table->DeleteByGroupKey(2));
        EXPECT_TRUE(table->DeleteByProjectKey(3));
        EXPECT_TRUE(table->DeleteByTargetKey(4));
        // Takes the key of a connection, not of a target: a subselect finds the targets of
        // connection 12, and objects pointing at one of them get target key 0.
        table->ResetTargetKeysOfConnection(12);

        std::vector<std::wstring> expected = RegistryInsertStatements(form);
        const std::vector<std::wstring> rest = SqlIn(
            form,
            {
                RegistrySelect + L"",
                RegistrySelect + L"\nWHERE oo_obj_key = -5",
                RegistrySelect + L"\nWHERE UPPER(oo_name) = UPPER('ab''cd')",
                RegistrySelect + L"\nWHERE UPPER(oo_name) IN (UPPER('ab''cd'))",
                RegistrySelect + L"\nWHERE UPPER(oo_name) IN (UPPER('x'), UPPER('Y''z'))",
                RegistrySelect + L"\nWHERE oo_type_key = 11",
                RegistrySelect + L"\nWHERE oo_type_key IN (3)",
                RegistrySelect + L"\nWHERE oo_type_key IN (1,3,1)",
                RegistrySelect + L"\nWHERE oo_group_key = 2",
                RegistrySelect + L"\nWHERE oo_project_key = 0",
                RegistrySelect + L"\nWHERE oo_target_key = 4",
                RegistrySelect + L"\nWHERE oo_name LIKE '%a_b''%%' AND oo_type_key IN "
                                 L"(1, 3, 2, 5, 6, 7, 8, 9, 13, 18, 26, 27, 28, 29, 30, 31, 32, 21, 22, 20)",
                RegistrySelect + L"\nWHERE oo_type_key IN (6, 5) ORDER BY oo_name",
                L"SELECT COUNT(oo_target_key)\nFROM $vq_dbc_target\n"
                L"LEFT JOIN $vq_obj_object ON dt_target_key = oo_target_key\n"
                L"LEFT JOIN $vq_dbc_connect ON dc_obj_key = dt_connect_key\n"
                L"WHERE UPPER(dt_name) = UPPER('Tgt''2')\nAND UPPER(dc_name) = UPPER('Conn''1')\n"
                L"GROUP BY dt_target_key",
                L"SELECT COUNT(*) FROM $vq_obj_object WHERE oo_type_key = 11",
                L"UPDATE $vq_obj_object SET     oo_name = 'n''',     oo_type_key = 1,     oo_group_key = 2,     "
                L"oo_project_key = 3,     oo_schema = 's''',     oo_active = 'Y',     oo_target_key = 4 "
                L"WHERE oo_obj_key = 7",
                L"UPDATE $vq_obj_object SET     oo_type_key = 1,     oo_group_key = 2,     oo_project_key = 3,     "
                L"oo_schema = 's',     oo_active = 'N',     oo_target_key = 4 WHERE UPPER(oo_name) = UPPER('n''')",
                L"UPDATE $vq_obj_object SET     oo_name = 'n',     oo_group_key = 2,     oo_project_key = 3,     "
                L"oo_schema = 's',     oo_active = 'Y',     oo_target_key = 4 WHERE oo_type_key = 1",
                L"UPDATE $vq_obj_object SET     oo_name = 'n',     oo_type_key = 1,     oo_project_key = 3,     "
                L"oo_schema = 's',     oo_active = 'Y',     oo_target_key = 4 WHERE oo_group_key = 2",
                L"UPDATE $vq_obj_object SET     oo_name = 'n',     oo_type_key = 1,     oo_group_key = 2,     "
                L"oo_schema = 's',     oo_active = 'Y',     oo_target_key = 4 WHERE oo_project_key = 3",
                L"UPDATE $vq_obj_object SET     oo_name = 'n',     oo_type_key = 1,     oo_group_key = 2,     "
                L"oo_project_key = 3,     oo_schema = 's',     oo_active = 'Y' WHERE oo_target_key = 4",
                L"UPDATE $vq_obj_object SET oo_name = 'it''s' WHERE oo_obj_key = 7",
                L"UPDATE $vq_obj_object SET oo_name = 'n', oo_type_key = 1, oo_group_key = 2, oo_project_key = 3, "
                L"oo_schema = 's', oo_active = 'Y', oo_target_key = 4 WHERE oo_obj_key = 7",
                L"UPDATE $vq_obj_object SET oo_name = 'n', oo_type_key = 1, oo_group_key = 2, oo_project_key = 3, "
                L"oo_schema = 's', oo_active = 'N', oo_target_key = 4 WHERE oo_obj_key = 7",
                L"UPDATE $vq_obj_object SET oo_target_key = 0 WHERE oo_obj_key = 7",
                L"UPDATE $vq_obj_object SET oo_name = 'new''' WHERE UPPER(oo_name) = UPPER('old''')",
                L"DELETE FROM $vq_obj_object WHERE oo_obj_key = 7",
                L"DELETE FROM $vq_obj_object WHERE UPPER(oo_name) = UPPER('x''y')",
                L"DELETE FROM $vq_obj_object WHERE oo_type_key = 1",
                L"DELETE FROM $vq_obj_object WHERE oo_group_key = 2",
                L"DELETE FROM $vq_obj_object WHERE oo_project_key = 3",
                L"DELETE FROM $vq_obj_object WHERE oo_target_key = 4",
                L"UPDATE $vq_obj_object\nSET oo_target_key = 0\nWHERE oo_target_key IN (\n"
                L"    SELECT dt_target_key\n    FROM $vq_dbc_target\n    WHERE dt_connect_key = 12\n)",
            });
        // The statements are compared as one sequence, so the entries must keep the order of the
        // calls above, beginning with the insert and its key query.
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(repository.sql.Statements(), expected);
    }
}

// Runs through the updates and deletes of the registry against a driver that has been told to
// touch no row. The three methods without a result can merely be checked for not throwing. The
// checks don't stop at a failure, so one wrong method does not hide the next.
void ExpectNothingTouched(IObjObjectTable& table)
{
    EXPECT_FALSE(table.UpdateByObjKey(1, L"n", 1, 0, 0, L"", L"Y", 0));
    EXPECT_FALSE(table.UpdateByName(L"n", 1, 0, 0, L"", L"Y", 0));
    EXPECT_FALSE(table.UpdateByTypeKey(1, L"n", 0, 0, L"", L"Y", 0));
    EXPECT_FALSE(table.UpdateByGroupKey(1, L"n", 1, 0, L"", L"Y", 0));
    EXPECT_FALSE(table.UpdateByProjectKey(1, L"n", 1, 0, L"", L"Y", 0));
    EXPECT_FALSE(table.UpdateByTargetKey(1, L"n", 1, 0, 0, L"", L"Y"));
    EXPECT_FALSE(table.UpdateNameByObjKey(1, L"n"));
    EXPECT_FALSE(table.UpdateByObjKeyWithActiveFlag(1, L"n", 1, 0, 0, L"", true, 0));
    EXPECT_NO_THROW(table.UpdateTargetKeyByObjKey(1, 0));
    EXPECT_NO_THROW(table.UpdateNameByName(L"n", L"m"));
    EXPECT_NO_THROW(table.ResetTargetKeysOfConnection(1));
    EXPECT_FALSE(table.DeleteByObjKey(1));
    EXPECT_FALSE(table.DeleteByName(L"n"));
    EXPECT_FALSE(table.DeleteByTypeKey(1));
    EXPECT_FALSE(table.DeleteByGroupKey(1));
    EXPECT_FALSE(table.DeleteByProjectKey(1));
    EXPECT_FALSE(table.DeleteByTargetKey(1));
}

// A statement that touched no row answers false, whether the driver says so
// by no data or, as to the program's ODBC 2 environment, by a row count of 0;
// those without a flag say nothing either way.
TEST(ObjectRegistrySql, NoRowTouchedAnswersFalse)
{
    for (const bool noData : {true, false}) {
        SCOPED_TRACE(noData ? "no data" : "row count 0");
        RecordedFactory repository(AllForms[0]);
        // Both verbs need the setting, since the function called below sends updates as well as
        // deletes.
        for (const wchar_t* verb : {L"UPDATE", L"DELETE"}) {
            if (noData)
                repository.sql.When(verb).NoData();
            else
                repository.sql.When(verb).RowCount(0);
        }
        ExpectNothingTouched(*repository.factory.CreateObjObjectTable({}));
    }
    // A count the driver cannot give is no sign of an untouched row.
    RecordedFactory unknown(AllForms[0]);
    unknown.sql.When(L"DELETE").RowCount(-1);
    EXPECT_TRUE(unknown.factory.CreateObjObjectTable({})->DeleteByObjKey(1));
    RecordedFactory two(AllForms[0]);
    // More than one touched row is a success too, as a delete by type may hit many objects.
    two.sql.When(L"DELETE").RowCount(2);
    EXPECT_TRUE(two.factory.CreateObjObjectTable({})->DeleteByTypeKey(1));
}

// The single integers: no row gives the default, only the first row counts,
// a NULL is an error; the key buffer is unbound afterwards, so the next read
// on the same statement binds its own row.
TEST(ObjectRegistrySql, SingleIntegersTakeTheFirstRowAndTheirDefaults)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        // The result expected of Insert; it differs from the counts when no row comes, where the
        // key is -1 and a count is 0.
        std::int32_t key;
        std::int32_t count;
        // Null where a value is expected. If it is set, key and count are not looked at.
        const char* error;
    };
    const Case cases[] = {
        {"no row", {}, -1, 0, nullptr},
        {"two rows", {{L"17"}, {L"18"}}, 17, 17, nullptr},
        {"NULL", {{std::nullopt}}, 0, 0, "Can't access null object"},
    };
    for (const auto& c : cases) {
        for (const auto& form : {AllForms[0], AllForms[2]}) {
            SCOPED_TRACE(std::string(c.what) + " on " + form.name);
            RecordedFactory repository(form);
            // The form decides which of the two key queries Insert sends, so both get the rows of
            // the case.
            repository.Answer(L"SELECT @@IDENTITY", 1, c.rows);
            repository.Answer(L"SELECT oo_obj_key FROM", 1, c.rows);
            repository.Answer(L"SELECT COUNT(", 1, c.rows);
            // A full row with key 5, a value that none of the cases above uses, so a number left
            // over from an earlier read would be noticed.
            repository.Answer(L"SELECT oo_obj_key, oo_name", 8, {{L"5", L"Obj", L"1", L"0", L"0", L"", L"Y", L"0"}});
            auto table = repository.factory.CreateObjObjectTable({});
            if (c.error) {
                // Every call has its own try, so that the first exception does not keep the other
                // two from being checked. For Insert the error comes from the key query, after the
                // row itself has been sent.
                for (const auto& call : std::vector<std::function<void()>>{
                         [&] { table->Insert(L"Obj", 1, 0, 0, L"", L"Y", 0); }, [&] { table->CountConnections(); },
                         [&] { table->CountObjectsUsingTarget(L"c", L"t"); }}) {
                    try {
                        call();
                        ADD_FAILURE() << "no error";
                    } catch (const std::logic_error& e) {
                        EXPECT_STREQ(e.what(), c.error);
                    }
                }
            } else {
                EXPECT_EQ(table->Insert(L"Obj", 1, 0, 0, L"", L"Y", 0), c.key);
                EXPECT_EQ(table->CountConnections(), c.count);
                EXPECT_EQ(table->CountObjectsUsingTarget(L"c", L"t"), c.count);
            }
            // Runs after the NULL case as well: an exception in a single-integer read must leave
            // the table fit for the next one.
            auto rows = table->GetByObjKey(5);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().oo_obj_key.Value(), 5);
            EXPECT_EQ(Rdbms::ToWString(rows->Current().oo_name), L"Obj");
        }
    }
}

TEST(ObjectRegistrySql, InsertErrorAsksForNoKey)
{
    // A failed insert must throw before the key query goes out. Where the key is read back by name
    // and type, the query could find the older object that caused the conflict and return its key
    // as if it were new.
    RecordedFactory repository(AllForms[3]);
    repository.sql.When(L"INSERT").Error("23000", L"unique constraint violated");
    auto table = repository.factory.CreateObjObjectTable({});
    EXPECT_THROW(table->Insert(L"Obj", 1, 0, 0, L"", L"Y", 0), Rdbms::ExceptionBase);
    // Counts the INSERT alone; a key query would make it two.
    EXPECT_EQ(repository.sql.Statements().size(), 1u);
}

}  // namespace
}  // namespace Orvalin::Dao
