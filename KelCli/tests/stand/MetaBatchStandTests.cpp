// The execution pass's requests of several repository statements on the
// repository test stand, in each RDBMS form: a request is atomic, and a
// request with a failing statement leaves the repository and the report as
// the statements sent one at a time do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/DeploymentOptions.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const testing::Environment* const BatchFreshRepository = Dao::Testing::FreshRepositoryForProgram();

std::vector<std::wstring> BatchColumn(const Stand::OdbcConnection& check, const std::wstring& sql)
{
    std::vector<std::wstring> values;
    for (const auto& row : check.Query(sql))
        values.push_back(row.at(0).value_or(L"(null)"));
    return values;
}

class BatchStand : public DeploymentStand {
public:
    explicit BatchStand(const StandForm& form) : DeploymentStand(form, L"")
    {
        // No trace is kept: the statements may wait for others.
        trace.keeps = false;
        Execute(L"DELETE FROM " + prefix + L"vq_fact_tab");
        Execute(L"DELETE FROM " + prefix + L"vq_fact_col");
        access.ConnectMetaRepository(L"", L"", L"", 0);
    }

    std::vector<std::wstring> Values(const std::wstring& sql) const { return BatchColumn(check, sql); }

    // The execution pass over the statements, as a data file gives them.
    Deployment::DeployerController::ExecuteContext& ExecutePass(const std::vector<std::wstring>& statements)
    {
        Deployment::InitialiseDeploymentOptions(runOptions, access.GetRdbmsType(), false);
        context.Options = &runOptions;
        context.Counters = &counters;
        Deployment::LineApplicationData data = Deployment::Testing::StatementData(statements, L";\r\n");
        controller.ExecuteApplicationData(data, context);
        return context;
    }

    Deployment::DeploymentOptions runOptions;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
};

TEST(MetaBatchStand, ARequestLeavesAllOrNothing)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        BatchStand stand(form);
        ASSERT_TRUE(stand.access.MetaBatchSupported());
        const auto write = [&stand](const wchar_t* name) {
            return L"INSERT INTO " + stand.prefix + L"vq_fact_col (fc_obj_key, fc_col_name) VALUES (7, '" + name +
                   L"')";
        };
        EXPECT_TRUE(stand.access.ExecuteMetaBatch({write(L"a;1"), write(L"b")}));
        EXPECT_FALSE(stand.access.ExecuteMetaBatch(
            {write(L"c"), L"INSERT INTO " + stand.prefix + L"vq_fact_col (no_such_column) VALUES (1)", write(L"d")}));
        EXPECT_THAT(stand.Values(L"SELECT fc_col_name FROM " + stand.prefix + L"vq_fact_col ORDER BY fc_col_name"),
                    ElementsAre(L"a;1", L"b"));
        // The connection goes on committing each statement.
        EXPECT_TRUE(stand.access.ExecuteMetaSql(write(L"e")).Succeeded);
        Stand::OdbcConnection other(form.dsn, Stand::Stand().user, Stand::Stand().password);
        EXPECT_EQ(other.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_fact_col"), L"3");
    }
}

// The key expressions of a form's new object and of the rows after it.
std::pair<std::wstring, std::wstring> BatchKeyExpressions(const StandForm& form)
{
    if (form.name == "Oracle")
        return {L"vq_obj_object_seq.nextval", L"vq_obj_object_seq.currval"};
    if (form.name == "Teradata")
        return {L"_VQ&OBJKEY_NEXT_", L"_VQ&OBJKEY_CURRENT_"};
    return {L"IDENT_CURRENT('vq_obj_object')+1", L"IDENT_CURRENT('vq_obj_object')"};
}

// The statements of an application's new objects and their rows, with the
// form's key expressions.
struct NewObjectRows {
    explicit NewObjectRows(const StandForm& form) : keys(BatchKeyExpressions(form)) {}
    std::wstring Object(const wchar_t* name) const
    {
        return L"INSERT INTO _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) VALUES (" +
               keys.first + L", '" + name + L"', 5, 'Y')";
    }
    std::wstring Table(const wchar_t* name) const
    {
        return L"INSERT INTO _VQ&DATABASE_vq_fact_tab (ft_obj_key, ft_table_name) VALUES (" + keys.second + L", '" +
               name + L"')";
    }
    std::wstring Column(const wchar_t* name) const
    {
        return L"INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, fc_col_name) VALUES (" + keys.second + L", '" +
               name + L"')";
    }
    std::pair<std::wstring, std::wstring> keys;
};

// The keys the model took for the application's objects are those the
// repository gave them.
void ExpectGivenKeysAreTheRepositorys(BatchStand& stand)
{
    std::vector<std::wstring> given;
    for (const Deployment::ApplicationObject& object : stand.model.GetApplicationObjects())
        given.push_back(object.Name + L"." + std::to_wstring(object.NewKey));
    EXPECT_EQ(given, stand.Values(L"SELECT oo_name || '.' || CAST(oo_obj_key AS VARCHAR(12)) FROM " + stand.prefix +
                                  L"vq_obj_object WHERE oo_name LIKE 'fact_%' ORDER BY oo_obj_key"));
}

// The rows after a new object's insert take its key from the sequence,
// also those sent in one request with the next object's insert.
TEST(MetaBatchStand, RowsInARequestTakeTheKeyOfTheirObject)
{
    for (const StandForm& form : StandForms()) {
        if (form.name == "SQL Server")
            continue;  // keys from IDENT_CURRENT, which the stand's identity does not follow
        SCOPED_TRACE(form.name);
        BatchStand stand(form);
        const NewObjectRows rows(form);
        stand.model.AddApplicationObject(501, 5, L"fact_one");
        stand.model.AddApplicationObject(502, 5, L"fact_two");
        stand.ExecutePass({rows.Object(L"fact_one"), rows.Table(L"fact_one"), rows.Column(L"a"), rows.Column(L"b"),
                           rows.Object(L"fact_two"), rows.Table(L"fact_two"), rows.Column(L"c")});
        EXPECT_EQ(stand.context.FailedStatementCount, 0);
        const std::wstring objects = stand.prefix + L"vq_obj_object o ON o.oo_obj_key = ";
        EXPECT_THAT(stand.Values(L"SELECT o.oo_name || '.' || t.ft_table_name FROM " + stand.prefix +
                                 L"vq_fact_tab t JOIN " + objects + L"t.ft_obj_key ORDER BY 1"),
                    ElementsAre(L"fact_one.fact_one", L"fact_two.fact_two"));
        EXPECT_THAT(stand.Values(L"SELECT o.oo_name || '.' || c.fc_col_name FROM " + stand.prefix +
                                 L"vq_fact_col c JOIN " + objects + L"c.fc_obj_key ORDER BY 1"),
                    ElementsAre(L"fact_one.a", L"fact_one.b", L"fact_two.c"));
        // The keys the objects were given, read together after their rows.
        ExpectGivenKeysAreTheRepositorys(stand);
    }
}

// A request that several new objects' inserts joined and that fails runs
// again one statement at a time: each object draws its key again, and its
// rows take that key, not one the failed request drew.
TEST(MetaBatchStand, RowsOfAFailedRequestOfSeveralObjectsTakeTheKeysOfTheirObjects)
{
    for (const StandForm& form : StandForms()) {
        if (form.name == "SQL Server")
            continue;  // keys from IDENT_CURRENT, which the stand's identity does not follow
        SCOPED_TRACE(form.name);
        BatchStand stand(form);
        const NewObjectRows rows(form);
        stand.model.AddApplicationObject(501, 5, L"fact_one");
        stand.model.AddApplicationObject(502, 5, L"fact_two");
        stand.ExecutePass(
            {rows.Object(L"fact_one"), rows.Column(L"a"), rows.Object(L"fact_two"), rows.Column(L"b"),
             L"INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, no_such_column) VALUES (" + rows.keys.second + L", 1)",
             rows.Column(L"c")});
        EXPECT_EQ(stand.context.FailedStatementCount, 1);
        EXPECT_THAT(
            stand.Values(L"SELECT o.oo_name || '.' || c.fc_col_name FROM " + stand.prefix + L"vq_fact_col c JOIN " +
                         stand.prefix + L"vq_obj_object o ON o.oo_obj_key = c.fc_obj_key ORDER BY 1"),
            ElementsAre(L"fact_one.a", L"fact_two.b", L"fact_two.c"));
        EXPECT_THAT(stand.Values(L"SELECT oo_name FROM " + stand.prefix +
                                 L"vq_obj_object WHERE oo_name LIKE 'fact_%' ORDER BY oo_name"),
                    ElementsAre(L"fact_one", L"fact_two"));
        ExpectGivenKeysAreTheRepositorys(stand);
    }
}

TEST(MetaBatchStand, AFailingStatementInARequestIsReportedAsAlone)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        BatchStand stand(form);
        const auto expressions = BatchKeyExpressions(form);
        const std::wstring& next = expressions.first;
        const std::wstring& current = expressions.second;
        const std::wstring failing =
            L"INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, no_such_column) VALUES (" + current + L", 1)";
        // SQL Server's object key is given under IDENTITY_INSERT, as an
        // application gives it.
        const bool sqlServer = form.name == "SQL Server";
        std::vector<std::wstring> statements = {
            sqlServer ? L"SET IDENTITY_INSERT vq_obj_object ON" : L"",
            L"INSERT INTO _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) VALUES (" + next +
                L", 'fact_batch', 5, 'Y')",
            sqlServer ? L"SET IDENTITY_INSERT vq_obj_object OFF" : L"",
            L"INSERT INTO _VQ&DATABASE_vq_fact_tab (ft_obj_key, ft_table_name) VALUES (" + current + L", 'fact_batch')",
            L"INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, fc_col_name) VALUES (" + current + L", 'a')",
            failing,
            L"INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, fc_col_name) VALUES (" + current + L", 'c')",
            L"UPDATE _VQ&DATABASE_vq_fact_tab SET ft_description = 'done' WHERE ft_table_name = 'fact_batch'",
        };
        std::erase(statements, L"");
        stand.model.AddApplicationObject(501, 5, L"fact_batch");
        Deployment::DeployerController::ExecuteContext& context = stand.ExecutePass(statements);

        // Each row once, the failing statement's none, the later ones there.
        EXPECT_THAT(
            stand.Values(L"SELECT oo_type_key FROM " + stand.prefix + L"vq_obj_object WHERE oo_name = 'fact_batch'"),
            ElementsAre(L"5"));
        EXPECT_THAT(stand.Values(L"SELECT ft_description FROM " + stand.prefix + L"vq_fact_tab"), ElementsAre(L"done"));
        EXPECT_THAT(stand.Values(L"SELECT fc_col_name FROM " + stand.prefix + L"vq_fact_col ORDER BY fc_col_name"),
                    ElementsAre(L"a", L"c"));
        // Run again one by one, the rows after the object's insert take the
        // key it drew then.
        if (form.name != "SQL Server") {
            EXPECT_THAT(
                stand.Values(L"SELECT o.oo_name || '.' || c.fc_col_name FROM " + stand.prefix + L"vq_fact_col c JOIN " +
                             stand.prefix + L"vq_obj_object o ON o.oo_obj_key = c.fc_obj_key ORDER BY 1"),
                ElementsAre(L"fact_batch.a", L"fact_batch.c"));
        }
        EXPECT_EQ(context.FailedStatementCount, 1);
        const auto& information = stand.view.InformationLists();
        ASSERT_EQ(information.size(), 2u);
        EXPECT_THAT(information[0], ElementsAre(L"fact_batch", L"Updating Metadata....."));
        ASSERT_EQ(information[1].size(), 2u);
        EXPECT_THAT(information[1][0], HasSubstr(L"no_such_column"));
        EXPECT_THAT(information[1][1], HasSubstr(L"no_such_column"));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
