// The exact SQL of the default templates of connections, the template lock
// query, the targets and the two target queries in each RDBMS form, through
// the recording stand driver; and what the target insert reads back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Connections/GetConnectionDbTypeFromTargetKeyJoin.h"
#include "DaoLib/Connections/GetExternalTargetsJoin.h"
#include "DaoLib/Templates/IsTemplateLockedForEditJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// Checks the statements of default templates, the template lock query, targets and two target
// queries, each called through a recording factory whose answers are set beforehand. Texts that
// several queries share are kept as constants, and the tests add the part in which a call differs.
// Besides the texts, the tests cover how codes are shortened to one character, which calls fail
// before sending anything, and how a target insert obtains its new key with a second query.
const std::wstring DefaultTemplateJoin =
    L"SELECT ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type, ddt_table_subtype, "
    L"ddt_routine_type, dc_name, th_name\nFROM $vq_dbc_default_template\nJOIN $vq_dbc_connect\n  ON dc_obj_key = "
    L"ddt_connect_key\nJOIN $vq_tem_header\n  ON th_obj_key = ddt_template_key\n";

// Stops after the operation type without a closing bracket, because the sub type and routine type
// columns follow just when they have a value.
const std::wstring DefaultTemplateInsert =
    L"INSERT INTO $vq_dbc_default_template\n(ddt_connect_key, ddt_table_type_key, ddt_template_key, "
    L"ddt_operation_type";

TEST(DbcDefaultTemplateTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Fits the selects that begin with the connection key. The version copy begins its select
        // with the version number and so does not match.
        r.Answer<DbcDefaultTemplateTableRow>(L"SELECT ddt_connect_key", {});
        auto table = r.factory.CreateDbcDefaultTemplateTable({});
        const std::optional<std::wstring> none;

        // The argument order is not the column order: the sub type D comes third in the call but
        // last in the values, after the operation type P. The template is looked up by name
        // regardless of case, inside the insert itself, so no separate query is sent.
        table->InsertByTemplateName(11, 5, L"D", L"tem_o'brien", L"P", none);
        // Without a sub type its column is missing from both lists, and the routine type moves up
        // directly behind the operation type. Column list and value list must skip the same
        // entries.
        table->Insert(11, 5, none, 40, L"u", L"x");
        // The condition is part of the statement: the constants are selected under WHERE EXISTS,
        // so for an unknown connection the insert adds no row and needs no query beforehand.
        table->InsertIfConnectionExists(-11, 7, L"F", 41, L"C", L"R");
        table->CopyToVersion(9, 11);
        EXPECT_TRUE(table->GetByConnectionKey(11)->WasEmpty());
        table->GetByTemplateKey(40);
        // The call gives sub type, operation type, routine type, while the filter names the
        // operation type first. Three different letters make a mix-up visible: p, d and r must
        // each land on their own column.
        table->GetByCombination(11, 5, L"d", L"p", L"r");
        // The connection side is a LEFT JOIN, since an inner join would drop the very rows whose
        // connection is gone. The query for orphans by template swaps the roles of the two tables.
        table->GetOrphansByConnection();
        table->GetOrphansByTemplate();
        // The sub type is compared as written, without UPPER on either side, unlike in the queries
        // by combination.
        table->GetByConnectionKeyAndSubtype(11, L"D");
        table->DeleteByConnectionKey(11);
        table->DeleteByTemplateKey(40);
        // An absent code adds no condition and does not mean IS NULL. This delete therefore takes
        // the rows of connection 11, table type 5 and operation type P with whatever sub type and
        // routine type they have.
        table->DeleteByCombination(11, 5, none, L"P", none);
        // The new template key 42 stands between the codes in the call but is the value being set;
        // the other arguments select the rows, again without a condition for the absent routine
        // type.
        table->UpdateTemplateKey(11, 5, L"S", 42, L"U", none);

        // Oracle's SELECT of constants reads them from Dual.
        const std::wstring dual = form.rdbmsType == 5 ? L" FROM Dual" : L"";
        const std::vector<std::wstring> expected{
            r.Sql(DefaultTemplateInsert +
                  L", ddt_table_subtype)\nVALUES\n(11, 5, (SELECT th_obj_key FROM $vq_tem_header WHERE UPPER(th_name) "
                  L"= UPPER('tem_o''brien')), UPPER('P'), UPPER('D'))"),
            r.Sql(DefaultTemplateInsert + L", ddt_routine_type)\nVALUES\n(11, 5, 40, UPPER('u'), UPPER('x'))"),
            r.Sql(DefaultTemplateInsert +
                  L", ddt_table_subtype, ddt_routine_type)\nSELECT\n-11, 7, 41, UPPER('C'), "
                  L"UPPER('F'), UPPER('R')" +
                  dual + L"\nWHERE EXISTS (SELECT 1 FROM $vq_dbc_connect WHERE dc_obj_key = -11)"),
            r.Sql(L"INSERT INTO $vq_dbc_default_template_v (ddt_version_no, ddt_connect_key, ddt_table_type_key, "
                  L"ddt_template_key, ddt_operation_type, ddt_table_subtype, ddt_routine_type) SELECT 9, "
                  L"ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type, ddt_table_subtype, "
                  L"ddt_routine_type FROM $vq_dbc_default_template WHERE ddt_connect_key = 11"),
            r.Sql(DefaultTemplateJoin + L"WHERE ddt_connect_key = 11"),
            r.Sql(DefaultTemplateJoin + L"WHERE ddt_template_key = 40"),
            r.Sql(DefaultTemplateJoin +
                  L"WHERE ddt_connect_key = 11\n AND ddt_table_type_key = 5\n AND UPPER(ddt_operation_type) = "
                  L"UPPER('p')\n AND UPPER(ddt_table_subtype) = UPPER('d')\n AND UPPER(ddt_routine_type) = UPPER('r')"),
            r.Sql(L"SELECT ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type, "
                  L"ddt_table_subtype, ddt_routine_type, dc_name, th_name\nFROM $vq_dbc_default_template\nJOIN "
                  L"$vq_tem_header\n  ON th_obj_key = ddt_template_key\nLEFT JOIN $vq_dbc_connect\n  ON dc_obj_key = "
                  L"ddt_connect_key\nWHERE ddt_connect_key NOT IN (  SELECT dc_obj_key FROM $vq_dbc_connect)"),
            r.Sql(L"SELECT ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type, "
                  L"ddt_table_subtype, ddt_routine_type, dc_name, th_name\nFROM $vq_dbc_default_template\nJOIN "
                  L"$vq_dbc_connect\n  ON dc_obj_key = ddt_connect_key\nLEFT JOIN $vq_tem_header\n  ON th_obj_key = "
                  L"ddt_template_key\nWHERE ddt_template_key NOT IN (  SELECT th_obj_key FROM $vq_tem_header)"),
            r.Sql(DefaultTemplateJoin + L"WHERE ddt_connect_key = 11\nAND ddt_table_subtype = 'D'"),
            r.Sql(L"DELETE FROM $vq_dbc_default_template\nWHERE ddt_connect_key = 11"),
            r.Sql(L"DELETE FROM $vq_dbc_default_template\nWHERE ddt_template_key = 40"),
            r.Sql(L"DELETE FROM $vq_dbc_default_template\nWHERE ddt_connect_key = 11\n AND ddt_table_type_key = 5\n "
                  L"AND UPPER(ddt_operation_type) = UPPER('P')"),
            r.Sql(L"UPDATE $vq_dbc_default_template\nSET ddt_template_key = 42\nWHERE ddt_connect_key = 11\n AND "
                  L"ddt_table_type_key = 5\n AND UPPER(ddt_operation_type) = UPPER('U')\n AND "
                  L"UPPER(ddt_table_subtype) = UPPER('S')"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// Only the first character of a code reaches a statement; a code that is
// present but empty counts as absent; a quote as the code is doubled like
// any quote in a value.
TEST(DbcDefaultTemplateTableSql, CodesAreTheirFirstCharacter)
{
    // One set of codes with the two texts it must produce, one for an insert and one for a delete,
    // so that both ways of writing the codes are held to the same rule.
    struct Case {
        std::optional<std::wstring> subType;
        std::wstring operationType;
        std::optional<std::wstring> routineType;
        const wchar_t* insert;  // after the column head's ddt_operation_type
        const wchar_t* filter;  // after "WHERE ddt_connect_key = 1\n AND ddt_table_type_key = 2\n AND "
    };
    // Detail, Procedure and Update shrink to D, P and U. In the last case the routine type is two
    // quotes: the first is taken and then doubled, giving '''' and not six quotes. Doubling before
    // cutting would leave a single quote and break the literal.
    const Case cases[] = {
        {L"Detail", L"Procedure", L"Update",
         L", ddt_table_subtype, ddt_routine_type)\nVALUES\n(1, 2, 3, UPPER('P'), "
         L"UPPER('D'), UPPER('U'))",
         L"UPPER(ddt_operation_type) = UPPER('P')\n AND UPPER(ddt_table_subtype) = UPPER('D')\n AND "
         L"UPPER(ddt_routine_type) = UPPER('U')"},
        {L"", L"P", L"", L")\nVALUES\n(1, 2, 3, UPPER('P'))", L"UPPER(ddt_operation_type) = UPPER('P')"},
        {std::nullopt, L"'x", L"''", L", ddt_routine_type)\nVALUES\n(1, 2, 3, UPPER(''''), UPPER(''''))",
         L"UPPER(ddt_operation_type) = UPPER('''')\n AND UPPER(ddt_routine_type) = UPPER('''')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operationType);
        RecordedFactory r(Testing::SqlServerForm);
        auto table = r.factory.CreateDbcDefaultTemplateTable({});
        // The sub type comes before the template key and the operation type after it, both in this
        // call and in the other inserts by key.
        table->Insert(1, 2, c.subType, 3, c.operationType, c.routineType);
        table->DeleteByCombination(1, 2, c.subType, c.operationType, c.routineType);
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(DefaultTemplateInsert + c.insert),
                      r.Sql(std::wstring(L"DELETE FROM $vq_dbc_default_template\nWHERE ddt_connect_key = 1\n AND "
                                         L"ddt_table_type_key = 2\n AND ") +
                            c.filter),
                  }));
    }
}

// An operation type without a character, and a sub type query without a sub
// type, fail before anything is sent; a sub type written whole keeps its
// quotes doubled.
TEST(DbcDefaultTemplateTableSql, RefusalsBeforeAnythingRuns)
{
    RecordedFactory r(Testing::OracleForm);
    // Serves the one valid query at the end of the test; the refused calls before it must not get
    // as far as the driver.
    r.Answer<DbcDefaultTemplateTableRow>(L"SELECT ddt_connect_key", {});
    auto table = r.factory.CreateDbcDefaultTemplateTable({});
    // The operation type is required, and its first character is taken while the text is built, so
    // an empty one fails for insert, query and update alike.
    EXPECT_EQ(ErrorOf([&] { table->Insert(1, 2, L"D", 3, L"", std::nullopt); }), "invalid string position");
    EXPECT_EQ(ErrorOf([&] { table->GetByCombination(1, 2, std::nullopt, L"", std::nullopt); }),
              "invalid string position");
    EXPECT_EQ(ErrorOf([&] { table->UpdateTemplateKey(1, 2, std::nullopt, 3, L"", std::nullopt); }),
              "invalid string position");
    // The parameter is optional by type, but this query has no form without it: an absent sub type
    // is an error and not a query over all sub types.
    EXPECT_EQ(ErrorOf([&] { table->GetByConnectionKeyAndSubtype(1, std::nullopt); }), "bad optional access");
    // Has to stand before the valid call below, because the record keeps growing and would no
    // longer be empty.
    EXPECT_TRUE(r.sql.Statements().empty());

    // This sub type is not cut to its first character. The whole value stays one literal, 'D'' OR
    // ''x''=''x', so its quotes cannot end the literal and turn the rest into a condition.
    table->GetByConnectionKeyAndSubtype(1, L"D' OR 'x'='x");
    EXPECT_EQ(r.sql.Statements(),
              (std::vector<std::wstring>{
                  r.Sql(DefaultTemplateJoin + L"WHERE ddt_connect_key = 1\nAND ddt_table_subtype = 'D'' OR ''x''=''x'"),
              }));
}

TEST(IsTemplateLockedForEditJoinSql, OneQueryInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // A user key with no name beside it is what the outer join yields when the user row is
        // missing. The template must still be reported as held by user 3.
        r.Answer<IsTemplateLockedForEditJoinRow>(L"SELECT th_user_key", {{L"3", std::nullopt}});
        // The join object is not kept in a variable, so the rows are read without the caller
        // holding on to it.
        auto rows = r.factory.CreateIsTemplateLockedForEditJoin({})->GetByTemplateKey(-8);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().th_user_key.Value(), 3);
        EXPECT_TRUE(rows->Current().ua_name.IsNull());
        rows.reset();
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT th_user_key, ua_name\nFROM $vq_tem_header\nLEFT OUTER JOIN $vq_user_adm ON "
                            L"th_user_key = ua_user_key\nWHERE th_obj_key = -8"),
                  }));
    }
}

// Shared by the three target queries, which add their own WHERE; the final line break belongs to
// the text.
const std::wstring TargetSelect =
    L"SELECT dt_target_key, dt_name, dt_connect_key, dt_database, dt_schema, "
    L"dt_work_url, dt_work_dir, dt_tgt_attributes\nFROM $vq_dbc_target\n";

// The insert and its key read-back in the way of each RDBMS.
struct TargetInsertCase {
    // A reference and not a copy, so the form has to live as long as the case; the ones used below
    // are the shared forms.
    const RdbmsForm& form;
    const wchar_t* keyColumn;  // before dt_connect_key
    const wchar_t* keyValue;   // before the connection key
    const wchar_t* keyQuery;   // "$" the prefix
};

// SQL Server and Db2 leave the key column out and ask for the last identity value. Teradata writes
// NULL for the key and finds the row again by connection and name, since it has no such query
// here. Oracle draws the key from the sequence in the insert and reads the same sequence's current
// value after it.
const TargetInsertCase TargetInsertCases[] = {
    {Testing::SqlServerForm, L"", L"", L"SELECT @@IDENTITY"},
    {Testing::Db2Form, L"", L"", L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"},
    {Testing::TeradataForm, L"dt_target_key, ", L"NULL, ",
     L"SELECT dt_target_key\nFROM $vq_dbc_connect\nINNER JOIN $vq_dbc_target ON dt_connect_key = dc_obj_key\nAND "
     L"UPPER(dt_name) = UPPER('Tgt''s')\nWHERE dc_obj_key = 7"},
    // The sequence carries no schema prefix.
    {Testing::OracleForm, L"dt_target_key, ", L"vq_dbc_target_seq.nextval, ",
     L"SELECT vq_dbc_target_seq.currval FROM dual"},
};

TEST(DbcTargetTableSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& c : TargetInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // The whole key query is the pattern, in the form's own text, so a wrong key query would
        // not receive the 42.
        r.AnswerInteger(r.Sql(c.keyQuery), {L"42"});
        // The pattern goes on to dt_name on purpose: Teradata's key query also begins with SELECT
        // dt_target_key but continues with FROM, and it must get the integer answer instead of
        // this one.
        r.Answer<DbcTargetTableRow>(L"SELECT dt_target_key, dt_name", {});
        auto table = r.factory.CreateDbcTargetTable({});

        IDbcTargetTable::OptionalColumns schemaAndAttributes;
        schemaAndAttributes.dt_schema = L"it's";
        schemaAndAttributes.dt_tgt_attributes = L"";
        // With all five optional columns set, the update shows their fixed order and the commas
        // between them.
        IDbcTargetTable::OptionalColumns all;
        all.dt_database = L"db";
        all.dt_schema = L"dbo";
        all.dt_work_url = L"http://w";
        all.dt_work_dir = L"/w";
        all.dt_tgt_attributes = L"A=1;";

        // Each insert sends two statements, the INSERT and then the key query, and returns what
        // the second one answers. That order matters, as the key does not exist before the row
        // does.
        EXPECT_EQ(table->Insert(7, L"Tgt's", {}), 42);
        EXPECT_EQ(table->Insert(7, L"Tgt's", schemaAndAttributes), 42);
        table->GetByConnectionKeyAndName(7, L"tgt's");
        table->GetByTargetKey(42);
        table->GetByConnectionKey(7);
        table->DeleteByConnectionKey(7);
        table->DeleteByConnectionKeyAndName(7, L"O'Tgt");
        // Nothing is set, so nothing is sent: of the two updates the expected list holds one.
        table->Update(42, {});
        table->Update(42, all);
        table->Rename(7, L"old'n", L"new'n");

        // The optional column names go between this and the values part, which therefore begins
        // with the bracket that closes the column list.
        const std::wstring head =
            std::wstring(L"INSERT INTO $vq_dbc_target (") + c.keyColumn + L"dt_connect_key, dt_name";
        const std::wstring values = std::wstring(L") VALUES (") + c.keyValue + L"7, 'Tgt''s'";
        // Ten calls give eleven statements: two for each insert, none for the empty update and one
        // for each of the other seven.
        const std::vector<std::wstring> expected{
            r.Sql(head + values + L")"),
            r.Sql(c.keyQuery),
            r.Sql(head + L", \n    dt_schema, \n    dt_tgt_attributes" + values + L", \n    'it''s', \n    '')"),
            r.Sql(c.keyQuery),
            r.Sql(TargetSelect + L"WHERE dt_connect_key = 7 AND UPPER(dt_name) = UPPER('tgt''s')"),
            r.Sql(TargetSelect + L"WHERE dt_target_key = 42"),
            r.Sql(TargetSelect + L"WHERE dt_connect_key = 7"),
            r.Sql(L"DELETE FROM $vq_dbc_target WHERE dt_connect_key = 7"),
            r.Sql(L"DELETE FROM $vq_dbc_target WHERE dt_connect_key = 7\nAND UPPER(dt_name) = UPPER('O''Tgt')"),
            r.Sql(L"UPDATE $vq_dbc_target SET\n    dt_database = 'db', \n    dt_schema = 'dbo', \n    dt_work_url = "
                  L"'http://w', \n    dt_work_dir = '/w', \n    dt_tgt_attributes = 'A=1;'\nWHERE dt_target_key = 42"),
            r.Sql(L"UPDATE $vq_dbc_target SET dt_name = 'new''n' WHERE dt_connect_key = 7 AND UPPER(dt_name) = "
                  L"UPPER('old''n')"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// The key query's answer: a key, no result, no row, NULL. The row is
// inserted in every case; the failures come after it.
TEST(DbcTargetTableSql, InsertReadsBackTheKeyOrMinusOne)
{
    struct Case {
        // Prepares the answer to the key query on a fresh factory, since the cases differ in how
        // the driver replies and not just in a value.
        std::function<void(RecordedFactory&)> answer;
        const char* outcome;  // the key, or the error
    };
    // The largest 32-bit integer must come back unchanged. No result and a result without rows
    // both give -1, which a caller has to tell from a real key, while a NULL key is an error.
    const Case cases[] = {
        {[](RecordedFactory& r) { r.AnswerInteger(L"@@IDENTITY", {L"2147483647"}); }, "2147483647"},
        {[](RecordedFactory& r) { r.sql.When(L"@@IDENTITY").NoData(); }, "-1"},
        {[](RecordedFactory& r) { r.AnswerInteger(L"@@IDENTITY", {}); }, "-1"},
        {[](RecordedFactory& r) { r.AnswerInteger(L"@@IDENTITY", {std::nullopt}); }, "Can't access null object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        RecordedFactory r(Testing::SqlServerForm);
        c.answer(r);
        auto table = r.factory.CreateDbcTargetTable({});
        std::string outcome;
        // If the insert throws, the assignment never happens and outcome stays empty; the
        // comparison below then uses the error text, so one expected string covers both ways out.
        const std::string error = ErrorOf([&] { outcome = std::to_string(table->Insert(1, L"t", {})); });
        EXPECT_EQ(outcome.empty() ? error : outcome, c.outcome);
        // Insert and key query are both sent in each case, so a caller who gets -1 or an error
        // must not conclude that the row is missing and insert it again.
        EXPECT_EQ(r.sql.Statements().size(), 2u);
        // The key's buffer is gone from the statement: the next query binds its own row.
        r.Answer<DbcTargetTableRow>(L"WHERE dt_target_key = 5", {{L"5", L"t", L"1"}});
        // Uses the same table object as the insert, also after the insert has failed, so a failed
        // read of the key must leave it usable.
        auto rows = table->GetByTargetKey(5);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(rows->Current().dt_name), L"t");
    }
}

TEST(TargetQueriesSql, BothQueriesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Two rows, so that moving on is tested as well: the key is read from the first, 4, and
        // the database type from the second, 5.
        r.Answer<GetExternalTargetsJoinRow>(L"SELECT dt_target_key", {{L"4", L"2"}, {L"6", L"5"}});
        r.Answer<GetConnectionDbTypeFromTargetKeyJoinRow>(L"SELECT dc_obj_key", {});
        // The argument is the type to leave out: 3 becomes dc_db_type_ind <> 3. In SQL a
        // connection whose indicator is NULL does not pass this comparison either.
        auto rows = r.factory.CreateGetExternalTargetsJoin({})->GetExternalTargets(3);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().dt_target_key.Value(), 4);
        rows->MoveNext();
        EXPECT_EQ(rows->Current().dc_db_type_ind.Value(), 5);
        rows.reset();
        // A negative key is written as it is, with its sign, and an unknown target gives an empty
        // result and not an error.
        EXPECT_TRUE(r.factory.CreateGetConnectionDbTypeFromTargetKeyJoin({})->GetByTargetKey(-6)->WasEmpty());
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      // A blank between the indicator and ORDER BY.
                      r.Sql(L"SELECT dt_target_key, dc_db_type_ind\nFROM $vq_dbc_target\nJOIN $vq_dbc_connect ON "
                            L"dc_obj_key = dt_connect_key\nAND dc_db_type_ind <> 3 ORDER BY dc_name, dt_name"),
                      r.Sql(L"SELECT dc_obj_key, dc_db_type_ind\nFROM $vq_dbc_connect\nJOIN $vq_dbc_target ON "
                            L"dt_connect_key = dc_obj_key\nAND dt_target_key = -6"),
                  }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
