// Database function sets on the repository test stand, in each RDBMS form:
// what a write stores, a read gives back; a write replaces the stored set in
// one transaction, so one that fails part-way leaves the old rows; the ten
// standard sets fit the table; sets are added from files and renamed.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/FunctionSets/DatabaseFunctionSet.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using Orvalin::Testing::ErrorOf;

using Orvalin::Testing::NotCancelled;

// One database of this program's own for all its tests.
[[maybe_unused]] testing::Environment* const DatabaseFunctionSetStandRepository =
    Dao::Testing::FreshRepositoryForProgram();

DatabaseFunctionSet Sample(const std::wstring& name)
{
    DatabaseFunctionSet set(NotCancelled);
    set.name = name;
    set.database = L"SQL Server";
    set.metaVersion = L"1";
    set.groups = {
        {L"String's",
         {{L"LEFT", L"Left part\r\nof a text", L"LEFT(s, n)", L"LEFT(x, 1)", 5, 6},
          {L"R\u00e9sum\u00e9 \u4e2d", L"", L"C:\\new", L"", -3, 0}}},
        {L"Date", {{L"GETDATE", L"now", L"GETDATE()", L"GETDATE()", 0, 0}}},
        {L"String's", {{L"LEFT", L"again", L"", L"", 1, 1}}},
    };
    return set;
}

std::int64_t RowCount(StandRepository& repo)
{
    return std::stoll(*repo.check.Query(L"SELECT COUNT(*) FROM " + repo.prefix + L"vq_meta_db_functions")[0][0]);
}

TEST(DatabaseFunctionSetStand, WritesRoundTripAndReplaceTheStoredSet)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_meta_db_functions"});
        auto table = repo.Layer().GetMetaDbFunctionsTable();
        DatabaseFunctionSet set = Sample(L"Sales");
        set.groups.insert(set.groups.begin() + 1, DatabaseFunctionGroup{L"Empty", {}});
        set.InsertIntoRepository(*table);
        Sample(L"Other").InsertIntoRepository(*table);
        EXPECT_EQ(RowCount(repo), 8);

        // The empty group leaves no row; the name is the one asked for.
        const DatabaseFunctionSet read = DatabaseFunctionSet::LoadFromRepository(L"SALES", *table, NotCancelled);
        DatabaseFunctionSet expected = Sample(L"SALES");
        EXPECT_EQ(read, expected);
        const auto orders = repo.check.Query(L"SELECT mdf_group_order, mdf_func_order FROM " + repo.prefix +
                                             L"vq_meta_db_functions WHERE mdf_set_name = 'Sales' ORDER BY 1, 2");
        ASSERT_EQ(orders.size(), 4u);
        EXPECT_EQ(*orders[2][0], L"3") << "the empty group still counts";
        EXPECT_EQ(*orders[3][0], L"4");

        // Written under the name in another case: the old rows go.
        DatabaseFunctionSet smaller = Sample(L"SALES");
        smaller.groups.resize(1);
        smaller.InsertIntoRepository(*table);
        EXPECT_EQ(DatabaseFunctionSet::LoadFromRepository(L"sales", *table, NotCancelled).groups, smaller.groups);
        EXPECT_EQ(RowCount(repo), 6);
        EXPECT_EQ(*repo.check.Query(L"SELECT COUNT(DISTINCT mdf_updated) FROM " + repo.prefix +
                                    L"vq_meta_db_functions WHERE mdf_set_name = 'SALES'")[0][0],
                  L"1");

        // A set without functions removes the stored set.
        DatabaseFunctionSet empty(NotCancelled);
        empty.name = L"other";
        empty.InsertIntoRepository(*table);
        EXPECT_EQ(ErrorOf([&] { DatabaseFunctionSet::LoadFromRepository(L"Other", *table, NotCancelled); }),
                  "No database function set exists named Other");
        EXPECT_EQ(RowCount(repo), 2);
    }
}

// The third function's name is too long for its column: the database refuses
// that insert, and the set stored before is still there, whole; the
// connection commits by itself again.
TEST(DatabaseFunctionSetStand, AWriteFailingPartWayLeavesTheOldRows)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_meta_db_functions"});
        auto table = repo.Layer().GetMetaDbFunctionsTable();
        const DatabaseFunctionSet old = Sample(L"Sales");
        old.InsertIntoRepository(*table);
        Sample(L"Other").InsertIntoRepository(*table);

        DatabaseFunctionSet failing = Sample(L"sales");
        failing.groups[1].functions.push_back({std::wstring(129, L'x'), L"", L"", L"", 0, 0});
        EXPECT_NE(ErrorOf([&] { failing.InsertIntoRepository(*table); }), "no error");
        EXPECT_EQ(DatabaseFunctionSet::LoadFromRepository(L"Sales", *table, NotCancelled), old);
        EXPECT_EQ(RowCount(repo), 8);
        EXPECT_TRUE(table->GetConnection()->AutoCommit());

        // What the connection does next is committed as it runs.
        table->RenameSet(L"Other", L"Renamed");
        EXPECT_EQ(repo.check.Query(L"SELECT DISTINCT mdf_set_name FROM " + repo.prefix +
                                   L"vq_meta_db_functions WHERE mdf_set_name <> 'Sales'")[0][0],
                  L"Renamed");
    }
}

// The ten standard sets, as repository creation writes them, fit the table
// and read back as they are in their files.
TEST(DatabaseFunctionSetStand, StandardSetsFileToRepositoryAndBack)
{
    const auto sets = LoadStandardDatabaseFunctionSets(NotCancelled, Utf8ToUtf16(KEL_DFS_INSTALLED_FOLDER));
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_meta_db_functions"});
        auto table = repo.Layer().GetMetaDbFunctionsTable();
        for (const auto& set : sets)
            set.InsertIntoRepository(*table);
        // Written twice, as an upgrade does: replaced, not doubled.
        sets.front().InsertIntoRepository(*table);
        for (const auto& set : sets)
            EXPECT_EQ(DatabaseFunctionSet::LoadFromRepository(set.name, *table, NotCancelled), set)
                << Utf16ToUtf8(set.name);

        const auto names = ListDatabaseFunctionSetDbNames(*table, NotCancelled);
        ASSERT_EQ(names.size(), 16u);
        EXPECT_EQ(names[14], L"Unix File");
        EXPECT_EQ(names[15], L"PostgreSQL") << "the one stored name the list lacks";
    }
}

TEST(DatabaseFunctionSetStand, AddFromAFileAndRename)
{
    Orvalin::Testing::TempDir folder;
    const std::wstring path = Orvalin::Testing::Wide(folder / "set.xml");
    Sample(L"From File").SaveToFile(path);
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_meta_db_functions"});
        auto table = repo.Layer().GetMetaDbFunctionsTable();
        InsertDatabaseFunctionSetFromFile(path, *table, NotCancelled);
        EXPECT_EQ(DatabaseFunctionSet::LoadFromRepository(L"From File", *table, NotCancelled), Sample(L"From File"));
        // Stored in another letter case, the name refuses the file before any row is written.
        table->RenameSet(L"From File", L"FROM FILE");
        EXPECT_EQ(ErrorOf([&] { InsertDatabaseFunctionSetFromFile(path, *table, NotCancelled); }),
                  "A database function set already exists named From File");
        EXPECT_EQ(RowCount(repo), 4);

        EXPECT_EQ(ErrorOf([&] { RenameDatabaseFunctionSet(L"from file", L"From FILE", *table); }),
                  "A database function set already exists named From FILE");
        RenameDatabaseFunctionSet(L"from file", L"Kept", *table);
        EXPECT_EQ(
            *repo.check.Query(L"SELECT DISTINCT mdf_set_name FROM " + repo.prefix + L"vq_meta_db_functions")[0][0],
            L"Kept");
        EXPECT_EQ(ErrorOf([&] { RenameDatabaseFunctionSet(L"From File", L"x", *table); }),
                  "No database function set exists named From File");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
