// The exact SQL of the projects (vq_obj_project), the groups (vq_obj_group),
// project membership (vq_obj_pro_map) with the object-and-projects join, and
// the projects of groups (vq_pro_gro_map) in every RDBMS form, through the
// recording driver; and how the answers become listings, counts and flags.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Projects/ListObjectsAndProjectsJoin.h"
#include "DaoLib/Projects/ObjGroupTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Projects/ObjProjectTable.h"
#include "DaoLib/Projects/ProGroMapTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

// The clock of each RDBMS form, by RDBMS type.
std::map<int, std::vector<std::wstring>> ByClock(const std::function<std::wstring(const std::wstring&)>& statement)
{
    // Covers all four RDBMS types, so a case that uses it leaves its common list of statements
    // empty. A new form would need its clock added here.
    return {{2, {statement(L"GETDATE()")}},
            {3, {statement(L"CURRENT TIMESTAMP")}},
            {4, {statement(L"CURRENT_TIMESTAMP")}},
            {5, {statement(L"SYSDATE")}}};
}

// A missing key or flag is left unset in the row, which is how the tests stand for NULL. An unset
// key is not the same as 0: reading it raises an error.
ObjProjectTableRow Project(std::optional<std::int32_t> key, std::optional<std::wstring> active)
{
    ObjProjectTableRow row;
    if (key)
        row.op_project_key.Set(*key);
    if (active)
        row.op_active = TextColumn(*active);
    return row;
}

// Unlike Project, a group needs a key here; only the flag may be left unset.
ObjGroupTableRow Group(std::int32_t key, std::optional<std::wstring> active)
{
    ObjGroupTableRow row;
    row.og_group_key.Set(key);
    if (active)
        row.og_active = TextColumn(*active);
    return row;
}

// The group comes first, although DeleteByProjectKeysAndGroupKeys names the projects first. Two
// numbers swapped here would still compile. A 0 on either side means that this side is not given.
ProGroMapTableRow Pair(std::int32_t group, std::int32_t project)
{
    ProGroMapTableRow row;
    row.pgm_group_key.Set(group);
    row.pgm_project_key.Set(project);
    return row;
}

// Ends in a line break, so that the WHERE or ORDER BY of a case can be joined on directly.
const std::wstring SelectProjects = L"SELECT op_project_key, op_description, op_active\nFROM $vq_obj_project\n";

TEST(ObjProjectTableSql, EveryStatementInEachRdbmsForm)
{
    // Finds active projects that belong to no group at all. It ends in AND because the comparison
    // of the description, the part that differs on Teradata, is added by the case.
    const std::wstring ungrouped =
        SelectProjects +
        L"WHERE op_project_key NOT IN ( SELECT pgm_project_key FROM $vq_pro_gro_map ) AND op_active = 'Y' AND ";
    // Each case has a name, the call, the statements expected in general and, where needed, the
    // statements for single RDBMS types, which replace the general ones. An empty list with
    // nothing by type means that nothing may be sent.
    const std::vector<StatementCase<IObjProjectTable>> cases = {
        {"insert active, by the database's clock",
         [](auto& t) { t.Insert(7, L"Sales O'Neil", true); },
         {},
         ByClock([](const std::wstring& clock) {
             // The creation date is the clock expression itself, without quotes, so the database
             // and not the program sets the time. The flag true becomes 'Y'.
             return L"INSERT INTO $vq_obj_project (op_project_key, op_description, op_active, op_create_date) "
                    L"VALUES (7, 'Sales O''Neil', 'Y', " +
                    clock + L")";
         })},
        {"insert inactive", [](auto& t) { t.Insert(-1, L"", false); }, {}, ByClock([](const std::wstring& clock) {
             // A negative key and an empty description are passed through as they are: the
             // description becomes '' and not NULL.
             return L"INSERT INTO $vq_obj_project (op_project_key, op_description, op_active, op_create_date) "
                    L"VALUES (-1, '', 'N', " +
                    clock + L")";
         })},
        {"all by key ascending",
         [](auto& t) { t.GetAll(SortOrder::Ascending); },
         {SelectProjects + L"ORDER BY op_project_key ASC"}},
        {"all by key descending",
         [](auto& t) { t.GetAll(SortOrder::Descending); },
         {SelectProjects + L"ORDER BY op_project_key DESC"}},
        {"any other order is descending",
         [](auto& t) { t.GetAll(static_cast<SortOrder>(7)); },
         {SelectProjects + L"ORDER BY op_project_key DESC"}},
        {"all by description", [](auto& t) { t.GetAll(std::nullopt); }, {SelectProjects + L"ORDER BY op_description"}},
        {"by description as stored",
         [](auto& t) { t.GetByDescription(L" ab'cd"); },
         {SelectProjects + L"WHERE op_description = ' ab''cd'"}},
        {"ungrouped active: Teradata trims the stored description alone",
         [](auto& t) { t.GetUngroupedActiveByDescription(L" sa'les "); },
         {ungrouped + L"LTRIM(RTRIM(UPPER(op_description))) = LTRIM(RTRIM(UPPER(' sa''les ')))"},
         {{4, {ungrouped + L"UPPER(TRIM(BOTH FROM op_description)) = UPPER(' sa''les ')"}}}},
        {"no rows, no flags", [](auto& t) { t.UpdateActiveFlags({}); }, {}},
        {"active flags: Y in any case is active, every other text, NULL included, inactive",
         [](auto& t) {
             // The rows split by flag: 3, 4 and 3 again go to 'Y', while 5, 6, 7 and 8 go to 'N',
             // since an unset flag, "YES" and an empty text all count as inactive. The repeated 3
             // stays in the list. The statement for the active rows is sent first, and a side
             // without rows sends none.
             t.UpdateActiveFlags({Project(3, L"Y"), Project(4, L"y"), Project(5, L"N"), Project(3, L"Y"),
                                  Project(6, std::nullopt), Project(7, L"YES"), Project(8, L"")});
         },
         {L"UPDATE $vq_obj_project\nSET op_active = 'Y'\nWHERE op_project_key IN(3, 4, 3)",
          L"UPDATE $vq_obj_project\nSET op_active = 'N'\nWHERE op_project_key IN(5, 6, 7, 8)"}},
        {"only active rows",
         [](auto& t) { t.UpdateActiveFlags({Project(2, L"Y")}); },
         {L"UPDATE $vq_obj_project\nSET op_active = 'Y'\nWHERE op_project_key IN(2)"}},
        {"only inactive rows",
         [](auto& t) { t.UpdateActiveFlags({Project(2, L"n")}); },
         {L"UPDATE $vq_obj_project\nSET op_active = 'N'\nWHERE op_project_key IN(2)"}},
        {"no rows, no delete", [](auto& t) { t.DeleteByProjectKeys({}); }, {}},
        {"each key deleted once, at its last place",
         [](auto& t) {
             // Of the keys 3, 5, 3 the first 3 is dropped and the last one stays, which gives 5,
             // 3. The flags of the rows play no part, so the two rows for 3 count as the same key.
             t.DeleteByProjectKeys({Project(3, L"Y"), Project(5, L"Y"), Project(3, L"N")});
         },
         {L"DELETE FROM $vq_obj_project\nWHERE op_project_key IN(5, 3)"}},
    };
    // The second argument prepares the answers and the third creates the table under test, so that
    // each form gets its own. Every SELECT finds no rows, because these cases look only at the
    // statement.
    ExpectStatementsInEachForm<IObjProjectTable>(
        cases, [](RecordedFactory& r) { r.Answer<ObjProjectTableRow>(L"SELECT", {}); },
        [](RecordedFactory& r) { return r.factory.CreateObjProjectTable({}); });
}

// A row without a key is refused before anything is sent.
TEST(ObjProjectTableSql, RowWithoutKeyChangesNothing)
{
    // The row with a key stands first in both lists. Sending statements while still reading the
    // rows would let a change for key 1 out before the error, so all keys have to be read before
    // the first statement goes.
    RecordedFactory repository(Testing::SqlServerForm);
    auto projects = repository.factory.CreateObjProjectTable({});
    EXPECT_EQ(ErrorOf([&] {
                  projects->UpdateActiveFlags({Project(1, L"Y"), Project(std::nullopt, L"N")});
              }),
              "Can't access null object");
    EXPECT_EQ(ErrorOf([&] {
                  projects->DeleteByProjectKeys({Project(1, L"Y"), Project(std::nullopt, L"N")});
              }),
              "Can't access null object");
    // Checked after both calls, so it covers the update as well as the delete.
    EXPECT_TRUE(repository.sql.Statements().empty());
}

const std::wstring SelectGroups =
    L"SELECT og_group_key, og_description, og_active, og_purpose, og_create_user_key, og_modify_user_key, "
    L"og_create_date, og_modify_date, og_type, og_user_doc_ind, og_tech_doc_ind\nFROM $vq_obj_group\n";

// The order is part of the comparison, though it makes no difference to an IN list. The same text
// is expected from the listing by group name and from the one by project name, so both must keep
// to it.
const std::wstring TableTypeKeys = L"5, 6, 7, 26, 27, 28, 29, 30, 31, 32, 8, 9, 2, 13, 18, 21, 22, 20, 12";

// The left joins keep members that are no object, such as jobs and parameters, with NULL in the
// columns of the object. DISTINCT folds equal rows into one. The text ends after the joins, so a
// case can add further joins and its conditions.
const std::wstring MembersStart =
    L"SELECT DISTINCT oo_obj_key, oo_type_key, oo_name, opm_job_key, wjc_name, opm_parameter_name\n"
    L"FROM $vq_obj_pro_map\nLEFT JOIN $vq_obj_object\n  ON oo_obj_key = opm_obj_key\n"
    L"LEFT JOIN $vq_wrk_job_ctrl\n  ON wjc_job_key = opm_job_key\n";

TEST(ObjGroupTableSql, EveryStatementInEachRdbmsForm)
{
    using Options = IObjGroupTable;
    // A group key of 0 and a project key of 0 or -1 mean "not given" to ListMembers and add no
    // condition. The join to the groups' projects appears only with a group, and the join to the
    // projects only when active ones are asked for.
    const std::vector<StatementCase<IObjGroupTable>> cases = {
        {"insert active, by the database's clock",
         [](auto& t) { t.Insert(4, L"Fin'ance", true, 0); },
         {},
         ByClock([](const std::wstring& clock) {
             // Both doc flags are written as 'Y' although the call does not pass them. The user
             // key 0 is written as a number and does not turn into NULL.
             return L"INSERT INTO $vq_obj_group (og_group_key, og_description, og_active, og_create_user_key, "
                    L"og_create_date, og_user_doc_ind, og_tech_doc_ind) VALUES (4, 'Fin''ance', 'Y', 0, " +
                    clock + L", 'Y', 'Y')";
         })},
        {"insert inactive", [](auto& t) { t.Insert(5, L"x", false, 9); }, {}, ByClock([](const std::wstring& clock) {
             return L"INSERT INTO $vq_obj_group (og_group_key, og_description, og_active, og_create_user_key, "
                    L"og_create_date, og_user_doc_ind, og_tech_doc_ind) VALUES (5, 'x', 'N', 9, " +
                    clock + L", 'Y', 'Y')";
         })},
        {"table objects of a group by name",
         [](auto& t) { EXPECT_TRUE(t.ListTableObjectsByGroupName(L"Gr'p").empty()); },
         {L"SELECT oo_obj_key, oo_type_key, oo_name\nFROM $vq_obj_object, $vq_obj_pro_map, $vq_pro_gro_map, "
          L"$vq_obj_group\nWHERE UPPER(og_description) = UPPER('Gr''p')\nAND oo_obj_key = opm_obj_key\n"
          L"AND pgm_project_key = opm_project_key\nAND pgm_group_key = og_group_key\nAND oo_type_key IN (" +
          TableTypeKeys + L")\nORDER BY oo_name"}},
        {"every member: no condition",
         [](auto& t) { t.ListMembers(0, -1, Options::NoMemberListOptions); },
         {MembersStart}},
        {"active projects and an exclusion without keys",
         [](auto& t) { t.ListMembers(0, 0, Options::ActiveProjectsOnly | Options::ExcludeIndexes); },
         {MembersStart + L"LEFT JOIN $vq_obj_project\n  ON op_project_key = opm_project_key\n"
                         L" WHERE op_active = 'Y'\n"
                         L" AND (oo_type_key NOT IN (10) AND oo_type_key IS NOT NULL)\n"}},
        {"a group, a project and every option",
         [](auto& t) {
             // All exclusions end up in one list with its own fixed order: 10 for indexes, 3 and 1
             // for procedures and scripts, then 12 for dimension views, whatever the order of the
             // flags. Any exclusion also demands a type key, so jobs and parameters, which have
             // none, drop out of the listing.
             t.ListMembers(3, 8,
                           Options::ActiveProjectsOnly | Options::ExcludeIndexes | Options::ExcludeDimensionViews |
                               Options::ExcludeProceduresAndScripts);
         },
         {MembersStart + L"LEFT JOIN $vq_pro_gro_map\n  ON pgm_project_key = opm_project_key\n"
                         L"LEFT JOIN $vq_obj_project\n  ON op_project_key = opm_project_key\n"
                         L" WHERE opm_project_key = 8\n AND pgm_group_key = 3\n AND op_active = 'Y'\n"
                         L" AND (oo_type_key NOT IN (10,3,1,12) AND oo_type_key IS NOT NULL)\n"}},
        {"a group alone, scripts and procedures excluded",
         [](auto& t) { t.ListMembers(3, 0, Options::ExcludeProceduresAndScripts); },
         {MembersStart + L"LEFT JOIN $vq_pro_gro_map\n  ON pgm_project_key = opm_project_key\n"
                         L" WHERE pgm_group_key = 3\n AND (oo_type_key NOT IN (3,1) AND oo_type_key IS NOT NULL)\n"}},
        {"all by key ascending",
         [](auto& t) { t.GetAll(SortOrder::Ascending); },
         {SelectGroups + L"ORDER BY og_group_key ASC"}},
        {"all by key descending",
         [](auto& t) { t.GetAll(SortOrder::Descending); },
         {SelectGroups + L"ORDER BY og_group_key DESC"}},
        {"all by description", [](auto& t) { t.GetAll(std::nullopt); }, {SelectGroups + L"ORDER BY og_description"}},
        {"by key", [](auto& t) { t.GetByGroupKey(4); }, {SelectGroups + L"WHERE og_group_key = 4"}},
        {"by description as stored",
         [](auto& t) { t.GetByDescription(L"a'b "); },
         {SelectGroups + L"WHERE og_description = 'a''b '"}},
        {"no rows, no flags", [](auto& t) { t.UpdateActiveFlags({}); }, {}},
        {"active flags: each key once, at its last place",
         [](auto& t) {
             // Keys are made unique here, unlike in the flags of projects. Of 7, 8, 7, 9, 10, 8
             // the active side keeps a single 7; the inactive side drops the first 8 and lists 9,
             // 10, 8.
             t.UpdateActiveFlags({Group(7, L"Y"), Group(8, L"N"), Group(7, L"y"), Group(9, std::nullopt),
                                  Group(10, L"YES"), Group(8, L"N")});
         },
         {L"UPDATE $vq_obj_group\nSET og_active = 'Y'\nWHERE og_group_key IN(7)",
          L"UPDATE $vq_obj_group\nSET og_active = 'N'\nWHERE og_group_key IN(9, 10, 8)"}},
        {"update, by the database's clock",
         [](auto& t) { EXPECT_TRUE(t.Update(4, L"d'", L"p'", 2, true, false)); },
         {},
         ByClock([](const std::wstring& clock) {
             // Sets who changed the group and when, and leaves the creation columns and the active
             // flag alone. The line breaks and the four blanks before each column are part of the
             // text.
             return L"UPDATE $vq_obj_group SET\n    og_description = 'd''',\n    og_purpose = 'p''',\n"
                    L"    og_modify_user_key = 2,\n    og_modify_date = " +
                    clock + L",\n    og_user_doc_ind = 'Y',\n    og_tech_doc_ind = 'N'\nWHERE og_group_key = 4";
         })},
        {"no rows, no delete", [](auto& t) { t.DeleteByGroupKeys({}); }, {}},
        {"delete lists every key given",
         [](auto& t) {
             // The repeated 3 stays in the list. Deleting projects removes repeats, so the two
             // tables differ here and their expected texts must not be made alike.
             t.DeleteByGroupKeys({Group(3, L"Y"), Group(3, L"N")});
         },
         {L"DELETE FROM $vq_obj_group\nWHERE og_group_key IN(3, 3)"}},
    };
    // The three kinds of SELECT return rows of different shapes, so each start of a statement gets
    // its own answer. ChangesTouchARow lets Update report true, as its case expects.
    ExpectStatementsInEachForm<IObjGroupTable>(
        cases,
        [](RecordedFactory& r) {
            r.Answer<ObjectKeyTypeNameRow>(L"SELECT oo_obj_key, oo_type_key, oo_name\n", {});
            r.Answer<ProjectMemberRow>(L"SELECT DISTINCT", {});
            r.Answer<ObjGroupTableRow>(L"SELECT og_group_key", {});
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateObjGroupTable({}); });
}

// Each member row becomes an object, a job or a parameter, whichever it
// names first; a row that names none is left out.
TEST(ObjGroupTableSql, MembersAreObjectsJobsAndParameters)
{
    RecordedFactory repository(Testing::OracleForm);
    // The names decide, not the keys. The second row has both a job and a parameter and becomes
    // the job, type 50. The third has job key 41 but no job name, so it counts as a parameter,
    // with key 0 and type 53. The fourth has an object key without a name and is left out.
    repository.Answer<ProjectMemberRow>(
        L"SELECT DISTINCT", {{L"11", L"5", L"fact_sales", std::nullopt, std::nullopt, std::nullopt},
                             {std::nullopt, std::nullopt, std::nullopt, L"40", L"Nightly", L"param"},
                             {std::nullopt, std::nullopt, std::nullopt, L"41", std::nullopt, L"p'1"},
                             {L"12", L"6", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                             {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
    // The same nameless object 12 is kept in this listing, with an empty name. Only ListMembers
    // leaves such rows out.
    repository.Answer<ObjectKeyTypeNameRow>(L"SELECT oo_obj_key, oo_type_key, oo_name\n",
                                            {{L"11", L"5", L"fact_sales"}, {L"12", L"6", std::nullopt}});
    repository.Answer<ObjGroupTableRow>(L"SELECT og_group_key", {});
    auto groups = repository.factory.CreateObjGroupTable({});
    EXPECT_EQ(groups->ListMembers(1, 0, 0),
              (std::vector<ObjectKeyTypeName>{{11, 5, L"fact_sales"}, {40, 50, L"Nightly"}, {0, 53, L"p'1"}}));
    EXPECT_EQ(groups->ListTableObjectsByGroupName(L"g"),
              (std::vector<ObjectKeyTypeName>{{11, 5, L"fact_sales"}, {12, 6, L""}}));
    // The listings leave no buffer bound to the statement they share.
    EXPECT_TRUE(groups->GetByGroupKey(1)->WasEmpty());
}

TEST(ObjGroupTableSql, UpdateOfNoGroupIsFalse)
{
    // A driver can report an update that hit nothing in two ways: with a no-data result, or with
    // success and a row count of 0. Both must come back as false.
    for (const bool noData : {true, false}) {
        RecordedFactory repository(Testing::TeradataForm);
        if (noData)
            repository.sql.When(L"UPDATE").NoData();
        else
            repository.sql.When(L"UPDATE").RowCount(0);
        EXPECT_FALSE(repository.factory.CreateObjGroupTable({})->Update(99, L"d", L"p", 0, false, false));
    }
}

// The column order must match the order in which a membership row is read.
const std::wstring SelectMemberships =
    L"SELECT opm_project_key, opm_obj_key, opm_job_key, opm_parameter_name\nFROM $vq_obj_pro_map\n";

TEST(ObjProMapTableSql, EveryStatementInEachRdbmsForm)
{
    // Insert names only the columns for which a value is given, always in the order object, job,
    // parameter. More than one may be given, but at least one is required.
    const std::vector<StatementCase<IObjProMapTable>> cases = {
        {"insert an object",
         [](auto& t) { t.Insert(3, 7, std::nullopt, std::nullopt); },
         {L"INSERT INTO $vq_obj_pro_map (opm_project_key, opm_obj_key)\nVALUES (3, 7)"}},
        {"insert a parameter",
         [](auto& t) { t.Insert(3, std::nullopt, std::nullopt, L"ab'cd"); },
         {L"INSERT INTO $vq_obj_pro_map (opm_project_key, opm_parameter_name)\nVALUES (3, 'ab''cd')"}},
        {"insert every value given, object first",
         [](auto& t) { t.Insert(3, 7, 9, L"p"); },
         {L"INSERT INTO $vq_obj_pro_map (opm_project_key, opm_obj_key, opm_job_key, opm_parameter_name)\n"
          L"VALUES (3, 7, 9, 'p')"}},
        {"insert nothing to place",
         [](auto& t) {
             // The error is caught inside the case, and the empty list of statements then shows
             // that the values were checked before anything was sent.
             EXPECT_EQ(ErrorOf([&] { t.Insert(3, std::nullopt, std::nullopt, std::nullopt); }),
                       "Supply either object key, job key or parameter name");
         },
         {}},
        {"by object", [](auto& t) { t.GetByObjKey(7); }, {SelectMemberships + L"WHERE opm_obj_key = 7"}},
        {"by project and object",
         [](auto& t) { t.GetByProjectKeyAndObjKey(3, 7); },
         {SelectMemberships + L"WHERE opm_project_key = 3\nAND opm_obj_key = 7"}},
        {"by project and job",
         [](auto& t) { t.GetByProjectKeyAndJobKey(3, 9); },
         {SelectMemberships + L"WHERE opm_project_key = 3\nAND opm_job_key = 9"}},
        {"by project and parameter in any case",
         [](auto& t) { t.GetByProjectKeyAndParameterName(3, L"p'q"); },
         {SelectMemberships + L"WHERE opm_project_key = 3\nAND UPPER(opm_parameter_name) = UPPER('p''q')"}},
        {"count",
         [](auto& t) { EXPECT_EQ(t.CountByProjectKeyAndObjKey(3, 7), 2); },
         {L"SELECT COUNT(1) FROM $vq_obj_pro_map WHERE opm_project_key = 3 AND opm_obj_key = 7"}},
        {"table objects of a project by name",
         [](auto& t) {
             // The one row prepared below must come back as key 21, type 7 and its name. The type
             // list in the statement is the one that the group listing uses too.
             EXPECT_EQ(t.ListTableObjectsByProjectName(L"Pro'j"),
                       (std::vector<ObjectKeyTypeName>{{21, 7, L"stage_a"}}));
         },
         {L"SELECT oo_obj_key, oo_type_key, oo_name\nFROM $vq_obj_object, $vq_obj_project, $vq_obj_pro_map\n"
          L"WHERE UPPER(op_description) = UPPER('Pro''j')\nAND opm_project_key = op_project_key\n"
          L"AND oo_obj_key = opm_obj_key\nAND oo_type_key IN (" +
          TableTypeKeys + L")\nORDER BY oo_name"}},
        {"delete by object",
         [](auto& t) { t.DeleteByObjKey(7); },
         {L"DELETE FROM $vq_obj_pro_map WHERE opm_obj_key = 7"}},
        {"delete by job", [](auto& t) { t.DeleteByJobKey(9); }, {L"DELETE FROM $vq_obj_pro_map WHERE opm_job_key = 9"}},
        {"delete by parameter in any case",
         [](auto& t) { t.DeleteByParameterName(L"p'q"); },
         {L"DELETE FROM $vq_obj_pro_map WHERE UPPER(opm_parameter_name) = UPPER('p''q')"}},
        {"delete by project and object",
         [](auto& t) { t.DeleteByProjectKeyAndObjKey(3, 7); },
         {L"DELETE FROM $vq_obj_pro_map WHERE opm_project_key = 3 AND opm_obj_key = 7"}},
    };
    // The count arrives as text, "2", and must come back as a number. The fragment for the object
    // listing runs up to its line break, so it fits that column list and no longer one.
    ExpectStatementsInEachForm<IObjProMapTable>(
        cases,
        [](RecordedFactory& r) {
            r.AnswerInteger(L"SELECT COUNT(1)", {L"2"});
            r.Answer<ObjectKeyTypeNameRow>(L"SELECT oo_obj_key, oo_type_key, oo_name\n", {{L"21", L"7", L"stage_a"}});
            r.Answer<ObjProMapTableRow>(L"SELECT opm_project_key", {});
        },
        [](RecordedFactory& r) { return r.factory.CreateObjProMapTable({}); });
}

TEST(ObjProMapTableSql, CountOfNoRowIsZero)
{
    // A count query normally returns one row. If the answer has none at all, the method must still
    // return 0 instead of failing.
    RecordedFactory none(Testing::Db2Form);
    none.AnswerInteger(L"SELECT COUNT(1)", {});
    EXPECT_EQ(none.factory.CreateObjProMapTable({})->CountByProjectKeyAndObjKey(1, 2), 0);
}

TEST(ListObjectsAndProjectsJoinSql, OneStatementInEachRdbmsForm)
{
    // Every join is an outer one, so an object without project, group or target still appears,
    // with NULL in those columns. An object gets one row for each project and group it is found
    // in: one project that belongs to two groups gives two rows.
    const std::vector<StatementCase<IListObjectsAndProjectsJoin>> cases = {
        {"by name in any case",
         [](auto& t) { EXPECT_TRUE(t.ListByObjectName(L"O'Brien")->WasEmpty()); },
         {L"SELECT oo_obj_key, oo_name, oo_type_key, dt_target_key, dt_name, op_project_key, op_description, "
          L"og_group_key, og_description\nFROM $vq_obj_object oo\n"
          L"LEFT OUTER JOIN $vq_obj_pro_map opm ON opm.opm_obj_key = oo.oo_obj_key\n"
          L"LEFT OUTER JOIN $vq_obj_project op ON op.op_project_key = opm.opm_project_key\n"
          L"LEFT OUTER JOIN $vq_pro_gro_map pgm ON pgm.pgm_project_key = opm.opm_project_key\n"
          L"LEFT OUTER JOIN $vq_obj_group og ON og.og_group_key = pgm.pgm_group_key\n"
          L"LEFT OUTER JOIN $vq_dbc_target dt ON dt.dt_target_key = oo.oo_target_key\n"
          L"WHERE UPPER(oo.oo_name) = UPPER('O''Brien')"}},
    };
    ExpectStatementsInEachForm<IListObjectsAndProjectsJoin>(
        cases, [](RecordedFactory& r) { r.Answer<ListObjectsAndProjectsJoinRow>(L"SELECT", {}); },
        [](RecordedFactory& r) { return r.factory.CreateListObjectsAndProjectsJoin({}); });
}

// Stops before FROM, because the statements with a join indent that word by two blanks and the
// simple ones do not.
const std::wstring SelectPairs = L"SELECT pgm_group_key, pgm_project_key\n";

TEST(ProGroMapTableSql, EveryStatementInEachRdbmsForm)
{
    // Lookups by key compare numbers, while lookups by name join the group or project table and
    // compare in upper case. The delete cases further down share one method that sorts its rows
    // into projects, groups and pairs.
    const std::vector<StatementCase<IProGroMapTable>> cases = {
        {"insert",
         [](auto& t) { t.Insert(5, 9); },
         {L"INSERT INTO $vq_pro_gro_map (pgm_group_key, pgm_project_key) VALUES (5, 9)"}},
        {"all", [](auto& t) { t.GetAll(); }, {SelectPairs + L"FROM $vq_pro_gro_map"}},
        {"by keys",
         [](auto& t) { EXPECT_TRUE(t.GetByGroupKeyAndProjectKey(5, 9)->AtEnd()); },
         {SelectPairs + L"FROM $vq_pro_gro_map\nWHERE pgm_group_key = 5\nAND pgm_project_key = 9"}},
        {"by group key and project name",
         [](auto& t) { t.GetByGroupKeyAndProjectName(5, L"Sa'les"); },
         {SelectPairs + L"  FROM $vq_pro_gro_map\n  JOIN $vq_obj_project ON op_project_key = pgm_project_key\n"
                        L"WHERE pgm_group_key = 5\n  AND UPPER(op_description) = UPPER('Sa''les')"}},
        {"by names",
         [](auto& t) { t.GetByGroupNameAndProjectName(L"G'1", L"P'1"); },
         {SelectPairs + L"  FROM $vq_pro_gro_map\n  JOIN $vq_obj_group ON og_group_key = pgm_group_key\n"
                        L"  JOIN $vq_obj_project ON op_project_key = pgm_project_key\n"
                        L"WHERE UPPER(og_description) = UPPER('G''1')\n  AND UPPER(op_description) = UPPER('P''1')"}},
        {"a project alone, a group alone and a pair: the pair deletes only itself",
         [](auto& t) {
             // The 0 marks the missing side: (5, 0) removes all pairs of group 5 and (0, 9) all
             // pairs of project 9. The statements go out as projects, groups, pairs, whatever the
             // order of the rows. The full pair must add neither of its keys to the first two
             // lists, or it would delete far more than itself.
             t.DeleteByProjectKeysAndGroupKeys({Pair(5, 0), Pair(0, 9), Pair(5, 9)});
         },
         {L"DELETE FROM $vq_pro_gro_map\nWHERE pgm_project_key IN(9)",
          L"DELETE FROM $vq_pro_gro_map\nWHERE pgm_group_key IN(5)",
          L"DELETE FROM $vq_pro_gro_map\nWHERE (pgm_group_key = 5 AND pgm_project_key = 9)"}},
        {"projects each once, at their last place",
         [](auto& t) {
             // Of 12, 7, 12 the last 12 stays, which gives 7, 12. No group and no full pair is
             // given, so only one statement is sent.
             t.DeleteByProjectKeysAndGroupKeys({Pair(0, 12), Pair(0, 7), Pair(0, 12)});
         },
         {L"DELETE FROM $vq_pro_gro_map\nWHERE pgm_project_key IN(7, 12)"}},
        {"pairs each once, at their last place",
         [](auto& t) {
             // A pair counts as a repeat only when both keys agree. The first (5, 9) is dropped,
             // and the two pairs left go into one statement, joined by OR.
             t.DeleteByProjectKeysAndGroupKeys({Pair(5, 9), Pair(6, 1), Pair(5, 9)});
         },
         {L"DELETE FROM $vq_pro_gro_map\n"
          L"WHERE (pgm_group_key = 6 AND pgm_project_key = 1)\nOR (pgm_group_key = 5 AND pgm_project_key = 9)"}},
        {"no rows, or only zeros, delete nothing",
         [](auto& t) {
             t.DeleteByProjectKeysAndGroupKeys({});
             // With 0 on both sides the row names neither a group nor a project. It has to be
             // skipped, since a condition built from it would mean nothing.
             t.DeleteByProjectKeysAndGroupKeys({Pair(0, 0)});
         },
         {}},
    };
    ExpectStatementsInEachForm<IProGroMapTable>(
        cases, [](RecordedFactory& r) { r.Answer<ProGroMapTableRow>(L"SELECT pgm_group_key", {}); },
        [](RecordedFactory& r) { return r.factory.CreateProGroMapTable({}); });
}

TEST(ProGroMapTableSql, PairWithoutKeyDeletesNothing)
{
    RecordedFactory repository(Testing::SqlServerForm);
    // Only the group key is set. An unset project key is an error and must not be taken for the 0
    // that means "all projects of this group", which would empty group 5.
    ProGroMapTableRow half;
    half.pgm_group_key.Set(5);
    EXPECT_EQ(ErrorOf([&] {
                  // The valid row for project 9 comes first, yet it must not be deleted either:
                  // the whole list is read before the first statement is sent.
                  repository.factory.CreateProGroMapTable({})->DeleteByProjectKeysAndGroupKeys({Pair(0, 9), half});
              }),
              "Can't access null object");
    EXPECT_TRUE(repository.sql.Statements().empty());
}

}  // namespace
}  // namespace Orvalin::Dao
