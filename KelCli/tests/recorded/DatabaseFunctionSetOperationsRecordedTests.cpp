// The "dfs" operations on a repository connected to a recorded data source in
// each RDBMS form a repository may be: the exact statements of the select by
// set name, the rename and the delete, and none at all for a protected set.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/FunctionSets/DatabaseFunctionSetOperations.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using Dao::Testing::RepositoryLogin;
using Dao::Testing::RepositoryLogins;

// The percent sign marks the place of the set name; SelectOf fills it in and adds the sort order.
const std::wstring SelectBySetName =
    L"SELECT mdf_func_key, mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, mdf_func_order, "
    L"mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, mdf_def_col_end, mdf_updated\nFROM "
    L"$vq_meta_db_functions\nWHERE UPPER(mdf_set_name) = UPPER('%')";

std::wstring SelectOf(const RecordedFactory& r, const std::wstring& name)
{
    // The name goes in as it is, so callers must pass it with its quotes already doubled, as in
    // O''Neil''s.
    std::wstring text = SelectBySetName;
    text.replace(text.find(L'%'), 1, name);
    return r.Sql(text + L" ORDER BY mdf_group_order, mdf_func_order");
}

TEST(DatabaseFunctionSetOperationsRecorded, SelectRenameAndDeleteOfEachRdbms)
{
    for (const RepositoryLogin& c : RepositoryLogins) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.sql.AnswerEngineEdition();
        // A single function in a single group, which is why Show is expected to return one group.
        const std::vector<std::map<std::wstring, std::optional<std::wstring>>> oneFunction{
            {{L"mdf_name", L"f"},
             {L"mdf_db_name", L"Oracle"},
             {L"mdf_group", L"G"},
             {L"mdf_def_col_start", L"1"},
             {L"mdf_def_col_end", L"2"}}};
        r.AnswerNamed<Dao::MetaDbFunctionsTableRow>(L"UPPER('O''Neil''s')", oneFunction);
        // New has no rows throughout: that leaves it free as the target of the rename and makes
        // the last delete fail.
        r.Answer<Dao::MetaDbFunctionsTableRow>(L"UPPER('New')", {});
        r.ChangesTouchARow();
        // In SQL Server's application locks a result of 0 means the lock was granted at once, so
        // the turn on the names can proceed.
        r.sql.When(L"applock").Column(L"result", "integer").Row({L"0"});
        const auto repository = ConnectToMetadataRepository(r.sql.Dsn(), c.user, L"pw", c.database, 1);
        TextQueue queue;
        const auto output = CreateHumanOutput(queue);
        const auto progress = TimedProgressSequence::Create(*output, L"DatabaseFunctionSetOperationsRecorded");
        const std::atomic<bool> notCancelled = false;
        DatabaseFunctionSetOperations operations(*repository, notCancelled, *progress);
        // Drops what connecting has logged, so the comparisons below see only the statements of
        // the operations.
        r.sql.ClearLog();

        // The name alone decides here, since nothing has been read from the repository when the
        // refusal comes.
        EXPECT_EQ(ErrorOf([&] { operations.Delete(L"Default O'Neil's"); }),
                  "Default database function sets cannot be deleted.");
        EXPECT_TRUE(r.sql.Statements().empty()) << "refused before any statement";

        // The plain name goes in and the statement must show its quotes doubled. Showing a set
        // takes one select.
        const auto set = operations.Show(L"O'Neil's");
        EXPECT_EQ(set.groups.size(), 1u);
        EXPECT_EQ(r.sql.Statements(), std::vector<std::wstring>{SelectOf(r, L"O''Neil''s")});

        r.sql.ClearLog();
        // Two lookups come before the update: the old name must exist and the new one must be
        // free.
        operations.Rename(L"O'Neil's", L"New");
        // Looked up and renamed in one turn on the sets' names.
        EXPECT_EQ(r.sql.Statements(),
                  Dao::Testing::InNameTurn(
                      c.form, L"vq_meta_db_functions",
                      {
                          SelectOf(r, L"O''Neil''s"),
                          SelectOf(r, L"New"),
                          r.Sql(L"UPDATE $vq_meta_db_functions SET mdf_set_name = 'New' WHERE UPPER(mdf_set_name) = "
                                L"UPPER('O''Neil''s')"),
                      }));

        r.sql.ClearLog();
        // The recorded answers do not follow the rename above, so O'Neil's is still found here and
        // New is still missing afterwards.
        operations.Delete(L"O'Neil's");
        // Looked up and deleted in one turn: a second delete finds it gone.
        EXPECT_EQ(r.sql.Statements(),
                  Dao::Testing::InNameTurn(
                      c.form, L"vq_meta_db_functions",
                      {
                          SelectOf(r, L"O''Neil''s"),
                          r.Sql(L"DELETE FROM $vq_meta_db_functions WHERE UPPER(mdf_set_name) = UPPER('O''Neil''s')"),
                      }));
        EXPECT_EQ(ErrorOf([&] { operations.Delete(L"New"); }), "No database function set exists named New");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
