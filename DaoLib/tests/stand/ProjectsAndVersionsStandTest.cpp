// Projects, groups, project membership, versions, check-outs and attribute
// rows against the repository test stand, in each RDBMS form: names match in
// any case, a group keeps the pairs that were not named, version numbers come
// from the database. (Each test runs in a process of its own on a fresh
// repository: RepositoryStandTest.cpp sets that up.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Attributes/TableAttributesVTable.h"
#include "DaoLib/Objects/ObjCheckoutTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Projects/ListObjectsAndProjectsJoin.h"
#include "DaoLib/Projects/ObjGroupTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Projects/ObjProjectTable.h"
#include "DaoLib/Projects/ProGroMapTable.h"
#include "DaoLib/Versions/ObjVersionsTable.h"
#include "DaoLib/Versions/VersionSequenceTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin {
namespace {

using Dao::ObjectKeyTypeName;
using Dao::SortOrder;
using Dao::ZeroOrOneRow;
using Dao::Testing::Collect;
using Dao::Testing::SecondsBetween;
using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using Dao::Testing::Text;
using Rdbms::ToWString;

// Reduces a project row to its key, so that Collect gives a plain list of numbers that can be
// compared whole, order included.
const auto ProjectKey = [](const Dao::ObjProjectTableRow& row) { return row.op_project_key.Value(); };
// The group key comes first: an expected {1, 2} reads as project 2 in group 1.
const auto Pairs = [](const Dao::ProGroMapTableRow& row) {
    return std::pair(row.pgm_group_key.Value(), row.pgm_project_key.Value());
};

// Used where a query's row order is not part of the expectation. It works on its own copy and
// needs an element type with operator<.
template <typename T>
std::vector<T> Sorted(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// Lookup by description is exact here, while the ungrouped-active lookup ignores case; the test
// keeps the two rules apart. An ASSERT that fails leaves the whole test, so the remaining RDBMS
// forms are not run after it.
TEST(ProjectsStandTest, ProjectsAreListedFoundAndFlagged)
{
    // The loop body builds its own repository for each form, because the fixed keys and the exact
    // lists below allow for no rows but those inserted here. The trace puts the form's name into
    // failure messages.
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto projects = repository.Layer().GetObjProjectTable();
        projects->Insert(1, L"Sales", true);
        projects->Insert(2, L"O'Brien's", false);
        projects->Insert(3, L"Finance", true);

        // With no sort order given, the list comes back as it does for Descending: 3, 2, 1.
        EXPECT_EQ(Collect(projects->GetAll(SortOrder::Ascending), ProjectKey), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_EQ(Collect(projects->GetAll(SortOrder::Descending), ProjectKey), (std::vector<std::int32_t>{3, 2, 1}));
        EXPECT_EQ(Collect(projects->GetAll(std::nullopt), ProjectKey), (std::vector<std::int32_t>{3, 2, 1}));
        // The apostrophe has to survive both the insert and the search, so this lookup also covers
        // the quoting of text values.
        auto quoted = ZeroOrOneRow(projects->GetByDescription(L"O'Brien's"));
        ASSERT_TRUE(quoted.has_value());
        EXPECT_EQ(quoted->op_project_key.Value(), 2);
        EXPECT_FALSE(Dao::IsActive(*quoted));
        EXPECT_TRUE(projects->GetByDescription(L"sales")->WasEmpty());
        // Insert is given no date, so a value here shows that the creation date is filled in when
        // the row is written. It is read through the check connection, not through the class under
        // test.
        EXPECT_TRUE(
            repository.check
                .Scalar(L"SELECT op_create_date FROM " + repository.prefix + L"vq_obj_project WHERE op_project_key = 1")
                .has_value());

        // Blanks around the name given count on Teradata only; an inactive
        // project is never found.
        EXPECT_EQ(Collect(projects->GetUngroupedActiveByDescription(L"SALES"), ProjectKey),
                  std::vector<std::int32_t>{1});
        // The padded name finds project 1 in the other forms, where the blanks are dropped, and
        // nothing on Teradata.
        EXPECT_EQ(Collect(projects->GetUngroupedActiveByDescription(L"  sales "), ProjectKey),
                  form.teradata ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{1});
        EXPECT_TRUE(projects->GetUngroupedActiveByDescription(L"o'brien's")->WasEmpty());

        // Whole rows are copied out. Ascending order fixes the positions used below: all[0] is
        // project 1, all[1] project 2 and all[2] project 3.
        auto all = Collect(projects->GetAll(SortOrder::Ascending), [](const auto& row) { return row; });
        // Small letters are given on purpose: "y" must count as active and "n" as inactive
        // afterwards. The row of project 3 goes back unchanged.
        all[0].op_active = Dao::TextColumn(L"n");
        all[1].op_active = Dao::TextColumn(L"y");
        projects->UpdateActiveFlags(all);
        EXPECT_EQ(Collect(projects->GetUngroupedActiveByDescription(L"o'brien's"), ProjectKey),
                  std::vector<std::int32_t>{2});
        EXPECT_TRUE(projects->GetUngroupedActiveByDescription(L"Sales")->WasEmpty());

        // Project 3 is named twice. A repeated key must do no harm: projects 3 and 1 go, and
        // project 2 is left.
        projects->DeleteByProjectKeys({all[2], all[0], all[2]});
        EXPECT_EQ(Collect(projects->GetAll(SortOrder::Ascending), ProjectKey), std::vector<std::int32_t>{2});
    }
}

// Follows two groups through insert, update, pairing with projects and deletion. Pair deletion has
// two modes, chosen by the group key: a real key removes one pair, and 0 removes the project from
// its groups.
TEST(ProjectsStandTest, GroupsHoldProjectsAndDeletingAPairLeavesTheOthers)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto projects = repository.Layer().GetObjProjectTable();
        auto groups = repository.Layer().GetObjGroupTable();
        auto pairs = repository.Layer().GetProGroMapTable();
        projects->Insert(1, L"Sales", true);
        projects->Insert(2, L"Finance", true);
        groups->Insert(1, L"Group A", true, 0);
        groups->Insert(2, L"Group B's", false, 7);
        // Key 1 is taken, so the insert must throw, whatever the exception type. The lookup and
        // the list further down show that the first row is still there unchanged.
        EXPECT_ANY_THROW(groups->Insert(1, L"Again", true, 0));

        auto a = ZeroOrOneRow(groups->GetByDescription(L"Group A"));
        ASSERT_TRUE(a.has_value());
        EXPECT_TRUE(Dao::IsActive(*a));
        // Insert is not given the two document indicators; a new group starts with both at Y.
        EXPECT_EQ(ToWString(a->og_user_doc_ind), L"Y");
        EXPECT_EQ(ToWString(a->og_tech_doc_ind), L"Y");
        EXPECT_FALSE(a->og_create_date.IsNull());
        // The modification date stays NULL until the first Update; group 2 has one after the call
        // below.
        EXPECT_TRUE(a->og_modify_date.IsNull());
        EXPECT_TRUE(groups->GetByDescription(L"group a")->WasEmpty());
        // The result tells whether a group had that key: true for 2, false for 99. The active flag
        // is not among the values changed, so group 2 is still inactive afterwards, as it was
        // inserted.
        EXPECT_TRUE(groups->Update(2, L"Group B's", L"The purpose's text", 5, false, true));
        EXPECT_FALSE(groups->Update(99, L"None", L"", 5, false, true));
        auto b = ZeroOrOneRow(groups->GetByGroupKey(2));
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(ToWString(b->og_purpose), L"The purpose's text");
        EXPECT_EQ(b->og_modify_user_key.Value(), 5);
        EXPECT_FALSE(b->og_modify_date.IsNull());
        EXPECT_EQ(ToWString(b->og_user_doc_ind), L"N");
        EXPECT_FALSE(Dao::IsActive(*b));
        const auto groupKey = [](const Dao::ObjGroupTableRow& row) { return row.og_group_key.Value(); };
        EXPECT_EQ(Collect(groups->GetAll(SortOrder::Descending), groupKey), (std::vector<std::int32_t>{2, 1}));

        // Project 1 is now in group 1 only, and project 2 is in both groups. The two deletions
        // below depend on this overlap.
        pairs->Insert(1, 1);
        pairs->Insert(1, 2);
        pairs->Insert(2, 2);
        // Sales is active and its name matches, but it now belongs to a group, which is enough to
        // keep it out of the ungrouped list.
        EXPECT_TRUE(projects->GetUngroupedActiveByDescription(L"Sales")->WasEmpty());
        // Both pair lookups ignore case in the names, unlike the groups' GetByDescription, which
        // found nothing for "group a".
        EXPECT_EQ(Collect(pairs->GetByGroupKeyAndProjectName(1, L"FINANCE"), Pairs),
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}}));
        EXPECT_EQ(Collect(pairs->GetByGroupNameAndProjectName(L"group b'S", L"finance"), Pairs),
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 2}}));
        EXPECT_TRUE(pairs->GetByGroupKeyAndProjectKey(2, 1)->AtEnd());

        // The pair (1, 2) goes; project 2 stays in group 2 and group 1 keeps project 1.
        Dao::ProGroMapTableRow pair;
        // Both keys are set, so just this one pair is meant. Of (1, 1), (1, 2) and (2, 2), the
        // first and the last remain.
        pair.pgm_group_key.Set(1);
        pair.pgm_project_key.Set(2);
        pairs->DeleteByProjectKeysAndGroupKeys({pair});
        // GetAll takes no sort order here, so the pairs are sorted before they are compared.
        EXPECT_EQ(Sorted(Collect(pairs->GetAll(), Pairs)),
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}, {2, 2}}));
        // A project alone leaves every group.
        pair.pgm_group_key.Set(0);
        // Group key 0 stands for no particular group. With {0, 2}, project 2 loses its last pair
        // (2, 2), and only (1, 1) is left.
        pair.pgm_project_key.Set(2);
        pairs->DeleteByProjectKeysAndGroupKeys({pair});
        EXPECT_EQ(Collect(pairs->GetAll(), Pairs), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));

        // In ascending order both[0] is group 1 and both[1] is group 2. Only group 2's flag is
        // changed, yet both rows are handed over.
        auto both = Collect(groups->GetAll(SortOrder::Ascending), [](const auto& row) { return row; });
        both[1].og_active = Dao::TextColumn(L"Y");
        groups->UpdateActiveFlags(both);
        EXPECT_TRUE(Dao::IsActive(*ZeroOrOneRow(groups->GetByGroupKey(2))));
        groups->DeleteByGroupKeys({both[0]});
        EXPECT_EQ(Collect(groups->GetAll(std::nullopt), groupKey), std::vector<std::int32_t>{2});
    }
}

// Builds one small set of members (two tables, an index, a job and a parameter) and reads it
// through the project, group and join queries. Later steps change the memberships, so the
// expectations depend on the order of the statements.
TEST(ProjectsStandTest, MembersOfProjectsAndGroupsAreListed)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        const std::wstring p = repository.prefix;
        auto objects = repository.Layer().GetObjObjectTable();
        // Insert returns the key given to the object. The test compares with these variables,
        // since the numbers themselves are not fixed. Types 5 and 6 count as tables in the lists
        // below, and type 10 as an index.
        const std::int32_t fact = objects->Insert(L"fact_sales", 5, 0, 0, L"", L"Y", 0);
        const std::int32_t dim = objects->Insert(L"dim_customer's", 6, 0, 0, L"", L"Y", 0);
        const std::int32_t index = objects->Insert(L"ix_sales", 10, 0, 0, L"", L"Y", 0);
        // The job and the target are written with plain SQL on the check connection. The prefix
        // goes directly before the table name, so it must already contain its separator.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (40, 'Nightly')");
        repository.check.Execute(L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_name) VALUES (70, 'Stage')");
        // Ties fact_sales to target 70; this is where the join's "Stage" comes from.
        objects->UpdateTargetKeyByObjKey(fact, 70);

        auto projects = repository.Layer().GetObjProjectTable();
        // One project is active and the other is not, and both go into group 1. That is what makes
        // the ActiveProjectsOnly list differ from the full one.
        projects->Insert(1, L"Sales's", true);
        projects->Insert(2, L"Finance", false);
        repository.Layer().GetObjGroupTable()->Insert(1, L"Group A", true, 0);
        repository.Layer().GetProGroMapTable()->Insert(1, 1);
        repository.Layer().GetProGroMapTable()->Insert(1, 2);

        auto members = repository.Layer().GetObjProMapTable();
        // After the project key, exactly one of object, job and parameter name is filled in each
        // of these calls; the other two stay empty.
        members->Insert(1, fact, std::nullopt, std::nullopt);
        members->Insert(1, index, std::nullopt, std::nullopt);
        members->Insert(1, std::nullopt, 40, std::nullopt);
        members->Insert(2, dim, std::nullopt, std::nullopt);
        members->Insert(2, std::nullopt, std::nullopt, L"Load's Date");
        EXPECT_EQ(members->CountByProjectKeyAndObjKey(1, fact), 1);
        EXPECT_EQ(members->CountByProjectKeyAndObjKey(2, fact), 0);
        // The name is matched in any case, but the row returns it as it was stored.
        EXPECT_EQ(Collect(members->GetByProjectKeyAndParameterName(2, L"LOAD'S DATE"),
                          [](const auto& row) { return ToWString(row.opm_parameter_name); }),
                  std::vector<std::wstring>{L"Load's Date"});
        EXPECT_FALSE(members->GetByProjectKeyAndJobKey(1, 40)->WasEmpty());
        EXPECT_TRUE(members->GetByProjectKeyAndObjKey(2, fact)->WasEmpty());

        // Only the table-like objects; the index is left out.
        EXPECT_EQ(members->ListTableObjectsByProjectName(L"SALES'S"),
                  (std::vector<ObjectKeyTypeName>{{fact, 5, L"fact_sales"}}));
        // An unknown project name gives an empty list, not an error.
        EXPECT_TRUE(members->ListTableObjectsByProjectName(L"Nobody").empty());
        auto groups = repository.Layer().GetObjGroupTable();
        // The group reaches its objects through both projects, including the inactive one, so
        // dim_customer's is listed. The result is not sorted first: dim before fact is part of the
        // expectation.
        EXPECT_EQ(groups->ListTableObjectsByGroupName(L"group a"),
                  (std::vector<ObjectKeyTypeName>{{dim, 6, L"dim_customer's"}, {fact, 5, L"fact_sales"}}));

        // A parameter has no key of its own and is listed with key 0 and type 53; the job appears
        // with its key 40 and type 50. The entries stand in byName order, where capitals come
        // before small letters.
        const std::vector<ObjectKeyTypeName> everyMember{{0, 53, L"Load's Date"},
                                                         {40, 50, L"Nightly"},
                                                         {dim, 6, L"dim_customer's"},
                                                         {fact, 5, L"fact_sales"},
                                                         {index, 10, L"ix_sales"}};
        // Sorts by name alone, which gives one definite order because the names in this test are
        // distinct.
        const auto byName = [](std::vector<ObjectKeyTypeName> listed) {
            std::sort(listed.begin(), listed.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
            return listed;
        };
        // The first argument limits the list to a group and the second to a project; 0 means no
        // limit. Group 1 holds both projects, so limiting to it changes nothing yet.
        EXPECT_EQ(byName(groups->ListMembers(1, 0, Dao::IObjGroupTable::NoMemberListOptions)), everyMember);
        EXPECT_EQ(byName(groups->ListMembers(0, 0, Dao::IObjGroupTable::NoMemberListOptions)), everyMember);
        // Project 2 is inactive, so its two members, dim_customer's and the parameter, drop out.
        EXPECT_EQ(
            byName(groups->ListMembers(1, 0, Dao::IObjGroupTable::ActiveProjectsOnly)),
            (std::vector<ObjectKeyTypeName>{{40, 50, L"Nightly"}, {fact, 5, L"fact_sales"}, {index, 10, L"ix_sales"}}));
        // Project 1 has fact_sales, ix_sales and the job Nightly. With this option the job is
        // absent as well as the index, and one entry remains.
        EXPECT_EQ(byName(groups->ListMembers(0, 1, Dao::IObjGroupTable::ExcludeIndexes)),
                  (std::vector<ObjectKeyTypeName>{{fact, 5, L"fact_sales"}}));

        auto join = repository.Layer().GetListObjectsAndProjectsJoin();
        // Puts object, target, project and group into one text. A missing name leaves its place
        // empty, so a project without a group ends in a bare bar.
        const auto projectAndGroup = [](const Dao::ListObjectsAndProjectsJoinRow& row) {
            return ToWString(row.oo_name) + L"|" + ToWString(row.dt_name) + L"|" + ToWString(row.op_description) +
                   L"|" + ToWString(row.og_description);
        };
        EXPECT_EQ(Collect(join->ListByObjectName(L"FACT_SALES"), projectAndGroup),
                  std::vector<std::wstring>{L"fact_sales|Stage|Sales's|Group A"});
        // Puts fact_sales into project 2 as well and then takes that project out of group 1. The
        // join must now give one row per project, and the Finance row has no group.
        members->Insert(2, fact, std::nullopt, std::nullopt);
        repository.Layer().GetProGroMapTable()->DeleteByProjectKeysAndGroupKeys({[] {
            Dao::ProGroMapTableRow pair;
            pair.pgm_group_key.Set(1);
            pair.pgm_project_key.Set(2);
            return pair;
        }()});
        EXPECT_EQ(Sorted(Collect(join->ListByObjectName(L"fact_sales"), projectAndGroup)),
                  (std::vector<std::wstring>{L"fact_sales|Stage|Finance|", L"fact_sales|Stage|Sales's|Group A"}));
        // An object in no project still gives one row, with a NULL project key. Only a name that
        // no object has gives an empty result.
        const std::int32_t lonely = objects->Insert(L"lonely", 7, 0, 0, L"", L"Y", 0);
        EXPECT_EQ(
            Collect(join->ListByObjectName(L"LONELY"),
                    [](const auto& row) { return std::pair(row.oo_obj_key.Value(), row.op_project_key.IsNull()); }),
            (std::vector<std::pair<std::int32_t, bool>>{{lonely, true}}));
        EXPECT_TRUE(join->ListByObjectName(L"nobody")->WasEmpty());

        // Of the six memberships, these calls remove the parameter (in any case), the job,
        // fact_sales in project 2 and the index. What remains is fact_sales in project 1 and
        // dim_customer's in project 2.
        members->DeleteByParameterName(L"load'S date");
        members->DeleteByJobKey(40);
        members->DeleteByProjectKeyAndObjKey(2, fact);
        members->DeleteByObjKey(index);
        EXPECT_EQ(Collect(members->GetByObjKey(fact), [](const auto& row) { return row.opm_project_key.Value(); }),
                  std::vector<std::int32_t>{1});
        // With no limits, projects outside a group are listed too: dim_customer's is here although
        // project 2 has left group 1. The object "lonely" is missing because it belongs to no
        // project.
        EXPECT_EQ(byName(groups->ListMembers(0, 0, Dao::IObjGroupTable::NoMemberListOptions)),
                  (std::vector<ObjectKeyTypeName>{{dim, 6, L"dim_customer's"}, {fact, 5, L"fact_sales"}}));
    }
}

// Each data source draws its own numbers from the database, one per call.
TEST(VersionsStandTest, VersionNumbersAreDrawnAndVersionsRecorded)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto sequence = repository.Layer().GetVersionSequenceTable();
        const std::int32_t first = sequence->GetNextVersionNumber();
        const std::int32_t second = sequence->GetNextVersionNumber();
        // Only growth is required, not steps of one, so the test does not depend on the exact
        // numbers drawn.
        EXPECT_GT(first, 0);
        EXPECT_GT(second, first);

        auto versions = repository.Layer().GetObjVersionsTable();
        versions->Insert(first, 34, L"O'Brien", 1, L"Auto version on regeneration", L"", 2026, 3, 7, 5);
        versions->Insert(second, 34, L"O'Brien", 1, L"by o'neil", L"detail", 2027, 12, 31, 5);
        // This row has the same name and the highest version number, but another type and object
        // key. It must stay out of both lookups below, which ask for type 1 and for object 34.
        versions->Insert(second + 1, 35, L"O'Brien", 3, L"a script of the same name", L"", 2026, 1, 1, 0);
        // The database's own clock is read, so the comparison does not depend on this machine's
        // time. Oracle needs a table to select from, hence dual.
        const std::wstring now =
            *repository.check.Scalar(form.name == "Oracle" ? L"SELECT SYSDATE FROM dual" : L"SELECT CURRENT_TIMESTAMP");

        // The retention date is given as year, month and day, and is read back as midnight of that
        // day.
        const auto row = [](const Dao::ObjVersionsTableRow& r) {
            return std::pair(r.ov_version_no.Value(), Text(r.ov_retain_till_date.Value()));
        };
        EXPECT_EQ(Sorted(Collect(versions->GetByObjKey(34), row)),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{first, L"2026-03-07 00:00:00"},
                                                                      {second, L"2027-12-31 00:00:00"}}));
        // Name in any case plus type select the rows with versions first and second, and the
        // higher number wins.
        auto latest = ZeroOrOneRow(versions->GetLatestByNameAndType(L"o'BRIEN", 1));
        ASSERT_TRUE(latest.has_value());
        EXPECT_EQ(latest->ov_version_no.Value(), second);
        EXPECT_EQ(ToWString(latest->ov_version_description), L"by o'neil");
        // Insert is given no creation date. Up to 120 seconds either way are allowed between the
        // stored time and the clock read above.
        EXPECT_LE(std::abs(SecondsBetween(Text(latest->ov_creation_date.Value()), now)), 120);
        EXPECT_TRUE(versions->GetLatestByNameAndType(L"O'Brien", 2)->WasEmpty());
    }
}

// A table and an index share one name, so only the type number passed to the lookup can tell their
// check-outs apart.
TEST(VersionsStandTest, CheckOutsAreFoundByObjectOrIndexName)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        const std::wstring p = repository.prefix;
        auto checkouts = repository.Layer().GetObjCheckoutTable();
        EXPECT_FALSE(checkouts->IsAnyObjectCheckedOut());
        // A row with object key 0 keeps the answer at false. It does so even beside the two real
        // check-outs added below, until it is deleted.
        repository.check.Execute(L"INSERT INTO " + p + L"vq_obj_checkout (oc_obj_key, oc_user_key) VALUES (0, 1)");
        EXPECT_FALSE(checkouts->IsAnyObjectCheckedOut());

        auto objects = repository.Layer().GetObjObjectTable();
        const std::int32_t table = objects->Insert(L"Shared'Name", 5, 0, 0, L"", L"Y", 0);
        // The index has no row in the object table; its name is found through ih_table. The
        // doubled apostrophe is SQL for a single one.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_index_header (ih_obj_key, ih_table) VALUES (900, "
                                 L"'Shared''Name')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_obj_checkout (oc_obj_key, oc_user_key, oc_checkout_by) VALUES (" +
                                 std::to_wstring(table) + L", 2, 'bob')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_obj_checkout (oc_obj_key, oc_user_key, oc_checkout_by) VALUES (900, 3, 'ann')");
        EXPECT_FALSE(checkouts->IsAnyObjectCheckedOut());
        repository.check.Execute(L"DELETE FROM " + p + L"vq_obj_checkout WHERE oc_obj_key = 0");
        EXPECT_TRUE(checkouts->IsAnyObjectCheckedOut());

        const auto by = [](const Dao::ObjCheckoutTableRow& row) { return ToWString(row.oc_checkout_by); };
        // Type 10 looks the name up among the index headers and finds object 900.
        EXPECT_EQ(Collect(checkouts->GetByObjectTypeAndName(10, L"shared'name"), by),
                  std::vector<std::wstring>{L"ann"});
        // The table was stored with type 5 and is found with type 6: the number decides where to
        // look and need not equal the stored type.
        EXPECT_EQ(Collect(checkouts->GetByObjectTypeAndName(6, L"SHARED'NAME"), by), std::vector<std::wstring>{L"bob"});
        EXPECT_EQ(Collect(checkouts->GetByObjKey(900), by), std::vector<std::wstring>{L"ann"});
        // The result tells whether there was a check-out to remove, so the second call gives
        // false.
        EXPECT_TRUE(checkouts->DeleteByObjKey(900));
        EXPECT_FALSE(checkouts->DeleteByObjKey(900));
        EXPECT_TRUE(checkouts->GetByObjectTypeAndName(10, L"Shared'Name")->WasEmpty());
    }
}

// The general attributes are the row with object key 0 and type "M". Saving twice must update that
// row, and values that are not given must keep what was stored.
TEST(AttributesStandTest, GeneralRowAndVersionedCopies)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {});
        auto attributes = repository.Layer().GetTableAttributesTable();
        // The first save creates the row. The indicator passed as nullopt has no earlier value to
        // keep, so it is NULL.
        attributes->SaveGeneralAttributes(L"t'1", L"t2", L"t3", L"t4", 1, 2, 3, L"a", L"b", L"c", L"d", std::nullopt,
                                          L"g");
        auto general = ZeroOrOneRow(attributes->GetByObjKeyAndType(0, L"M"));
        ASSERT_TRUE(general.has_value());
        EXPECT_EQ(ToWString(general->ta_text_1), L"t'1");
        EXPECT_TRUE(general->ta_ind_6.IsNull());
        attributes->SaveGeneralAttributes(L"u1", L"u2", L"u3", L"u4", 4, 5, 6, L"A", L"B", L"C", L"D", L"F", L"G");
        // The nullopt here must leave the "F" of the save before it in ta_ind_6, while "G" in
        // ta_ind_7 gives way to "H".
        attributes->SaveGeneralAttributes(L"v1", L"v2", L"v3", L"v4", 7, 8, 9, L"A", L"B", L"C", L"D", std::nullopt,
                                          L"H");
        attributes->SaveGeneralText10(L"1.0 - 0A1B2C3D");
        // Only the members that are set are written. ta_text_2 and ta_val_3 therefore still show
        // v2 and 9 from the last save.
        Dao::ITableAttributesTable::OptionalColumns values;
        values.ta_val_12 = 77;
        values.ta_text_12 = L"o'k";
        attributes->UpdateByObjKeyAndType(0, L"M", values);
        attributes->UpdateText1ByObjKeyAndType(0, L"M", L"first's");
        general = ZeroOrOneRow(attributes->GetByObjKeyAndType(0, L"M"));
        ASSERT_TRUE(general.has_value());
        EXPECT_EQ(ToWString(general->ta_text_1), L"first's");
        EXPECT_EQ(ToWString(general->ta_text_2), L"v2");
        EXPECT_EQ(ToWString(general->ta_text_10), L"1.0 - 0A1B2C3D");
        EXPECT_EQ(ToWString(general->ta_text_12), L"o'k");
        EXPECT_EQ(ToWString(general->ta_ind_6), L"F");
        EXPECT_EQ(ToWString(general->ta_ind_7), L"H");
        EXPECT_EQ(general->ta_val_3.Value(), 9);
        EXPECT_EQ(general->ta_val_12.Value(), 77);

        // UI configurations are referred to by "N" rows.
        Dao::ITableAttributesTable::OptionalColumns refers;
        // ta_val_2 of an "N" row holds the key of the configuration it refers to, here 12.
        refers.ta_val_2 = 12;
        attributes->Insert(41, L"N", refers);
        attributes->Insert(41, L"L", {});
        // The property name counts as well as the key: the same row makes 12 used for load tables
        // but not for connections.
        EXPECT_TRUE(attributes->IsUiConfigurationInUse(12, L"LoadTableProperties"));
        EXPECT_FALSE(attributes->IsUiConfigurationInUse(12, L"ConnectionProperties"));
        EXPECT_FALSE(attributes->IsUiConfigurationInUse(13, L"LoadTableProperties"));

        // Both rows of object 41 are copied under version 81. Object 999 has no rows, and copying
        // it must simply pass.
        attributes->CopyToVersion(81, 41);
        attributes->CopyToVersion(82, 999);
        auto versioned = repository.Factory().CreateTableAttributesVTable({});
        const auto versionAndType = [](const Dao::TableAttributesVTableRow& row) {
            return std::pair(row.ta_version_no.Value(), ToWString(row.ta_type));
        };
        EXPECT_EQ(Sorted(Collect(versioned->GetByObjKey(41), versionAndType)),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{81, L"L"}, {81, L"N"}}));
        Dao::ITableAttributesVTable::Texts texts{L"x'1"};
        Dao::ITableAttributesVTable::Texts indicators{L"Y"};
        Dao::ITableAttributesVTable::Values numbers{5};
        // Rows are chosen by object key alone, so both copies, types L and N, become version 83
        // and type R. Object 42 has no copies and gives false.
        EXPECT_TRUE(versioned->UpdateByObjKey(41, 83, L"R", texts, indicators, numbers));
        EXPECT_FALSE(versioned->UpdateByObjKey(42, 83, L"R", texts, indicators, numbers));
        EXPECT_EQ(Collect(versioned->GetByObjKey(41), versionAndType),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{83, L"R"}, {83, L"R"}}));

        // Once the "N" row is gone, configuration 12 is free again; the "L" row does not count as
        // a use.
        EXPECT_TRUE(attributes->DeleteByObjKeyAndType(41, L"N"));
        EXPECT_FALSE(attributes->DeleteByObjKeyAndType(41, L"N"));
        EXPECT_FALSE(attributes->IsUiConfigurationInUse(12, L"LoadTableProperties"));
        attributes->DeleteByObjKey(41);
        EXPECT_TRUE(attributes->GetByObjKeyAndType(41, L"L")->WasEmpty());
        // Deleting the object's current attributes has left the versioned copies in place, so
        // there is still something to delete here, once.
        EXPECT_TRUE(versioned->DeleteByObjKey(41));
        EXPECT_FALSE(versioned->DeleteByObjKey(41));
    }
}

}  // namespace
}  // namespace Orvalin
