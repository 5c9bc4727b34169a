// The Teradata join index statements of the deployment engine, as a recorded
// Teradata repository receives them: the index's SELECT text given whole, or
// built from its columns with the FROM list, GROUP BY and ORDER BY, the
// primary index forms, and its drop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using RecordedTesting::RecordedRepository;
using JoinValues = std::map<std::wstring, std::optional<std::wstring>>;

// The deployer data access of a recorded repository whose object records
// are given by the test: the join index's record is the one thing not read
// from the join tables.
class JoinIndexAccess : public DeployerDataAccess {
public:
    using DeployerDataAccess::DeployerDataAccess;
    // Key 20 is the one record known here. Another key returns 1 and leaves the object as the
    // caller passed it, while 0 reports that the fields were filled. Both flags are ignored, so
    // the answer is the same whichever way the record is asked for.
    int GetObject(structVqlObject& object, bool, bool) override
    {
        if (object.objKey != 20)
            return 1;
        object.objType = 20;
        object.name = L"sales_ji";
        object.database = L"dw";
        // This is the name the drop statement is expected to carry, so the drop test's expected
        // text changes with it.
        object.qualifiedName = L"dw.sales_ji";
        object.connectionDbType = 4;
        object.dbType = 4;
        return 0;
    }
};

// The controller with its join index drop open to the test.
class JoinIndexController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    using DeployerController::DropTableOrJoinIndex;
};

// Everything one deployment needs, built anew for each run. A test calls Answer first, then a
// controller method, and finally reads the statements from the repository and the messages from
// the view. The recorded answers must be in place before the controller asks for them.
struct JoinIndexRun {
    // The session values set in the constructor are global and outlive this object, so they are
    // reset here to keep them from reaching the next run.
    ~JoinIndexRun() { ResetMetaSessionGlobals(); }
    JoinIndexRun()
        : repository(Dao::Testing::TeradataForm),
          access(&repository),
          controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        // The DSN comes from the recorded source, so the session values name the same data source
        // the repository answers for.
        InitialiseMetaSessionValues({4, repository.r.sql.Dsn(), L"kel", L"pw", L"DW", L"DW.", L"kel", 1});
        access.ConnectMetaRepository(L"", L"", L"", 0);
        controller.SetView(&view);
        model.Reset(true, 1);
        // Changes are applied unless a test turns this off after construction, as the inactive
        // index test does for its second pass.
        options.ApplyChanges.Value = true;
    }

    // The join index row, its columns and source tables, its primary index
    // header and that index's columns; the object's own columns and primary
    // index marks are none.
    void Answer(const std::wstring& where, const std::vector<JoinValues>& columns,
                const std::vector<std::wstring>& tables, const std::vector<JoinValues>& header,
                const std::vector<std::wstring>& indexColumns, const std::wstring& postFix = L"")
    {
        Dao::Testing::RecordedFactory& r = repository.r;
        // The fragment holds the line break and WHERE after the table name, so it fits the query
        // for the row but not the later update of the same table, where SET follows the name.
        r.AnswerNamed<Dao::JoinTabTableRow>(
            L"vq_join_tab\nWHERE", {{{L"jt_obj_key", L"20"}, {L"jt_where", where}, {L"jt_post_fix", postFix}}});
        // The column is declared even when no tables are given, so the query then answers with an
        // empty result that still has its column.
        r.sql.When(L"SELECT DISTINCT jc_src_table").Column(L"jc_src_table", "varchar");
        for (const std::wstring& table : tables)
            r.sql.Row({table});
        r.Answer(L"ORDER BY jc_primary_index_ind", 60);
        r.Answer(L"= oo_obj_key", 60);
        r.AnswerNamed<Dao::JoinColTableRow>(L"ORDER BY jc_order", columns);
        // Each name becomes a row holding just ic_column, in the order given. The names a and b
        // therefore come out as (a, b) in the primary index.
        std::vector<JoinValues> rows;
        for (const std::wstring& column : indexColumns)
            rows.push_back({{L"ic_column", column}});
        r.AnswerNamed<Dao::IndexColTableRow>(L"vq_index_col", rows);
        r.AnswerNamed<Dao::IndexHeaderTableRow>(L"vq_index_header", header);
    }

    // The statements that create or drop a join index.
    std::vector<std::wstring> JoinIndexStatements() const
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Statements starting with UPDATE are kept too, which is how the change of the
        // index's times appears after its CREATE in the expected lists.
        std::vector<std::wstring> found;
        for (const std::wstring& statement : repository.r.sql.Statements())
            if (statement.rfind(L"CREATE JOIN INDEX", 0) == 0 || statement.rfind(L"DROP JOIN INDEX", 0) == 0 ||
                statement.rfind(L"UPDATE", 0) == 0)
                found.push_back(statement);
        return found;
    }

    // The order of these members matters: access is given the address of repository, and the
    // controller the addresses of model, access, log, types and cancel. Declared last but for the
    // options, the controller is built after them and destroyed before them.
    RecordedRepository repository;
    JoinIndexAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    Deployment::Testing::ScriptedView view;
    std::atomic<bool> cancel{false};
    JoinIndexController controller;
    Deployment::DeploymentOptions options;
};

// Builds one column row of index 20. Flags and transform codes go in through the last argument, so
// a plain column needs none.
JoinValues JoinColumn(const std::wstring& name, const std::wstring& table, const std::wstring& source, int order,
                      const JoinValues& more = {})
{
    JoinValues values{{L"jc_obj_key", L"20"},
                      {L"jc_col_name", name},
                      {L"jc_src_table", table},
                      {L"jc_src_column", source},
                      {L"jc_order", std::to_wstring(order)}};
    // Inserting does not replace a key that is already there: a jc_order among the extra values
    // would lose to the order argument.
    values.insert(more.begin(), more.end());
    return values;
}

// Expected after a CREATE that was applied. Both times are set by one statement, and the DW.
// prefix is the one given in the session values.
const std::wstring JoinIndexTimesUpdate =
    L"UPDATE DW.vq_join_tab\nSET jt_dbcreated_dt = CURRENT_TIMESTAMP, jt_dbmodified_dt = "
    L"CURRENT_TIMESTAMP\nWHERE jt_obj_key = 20;";

TEST(JoinIndexRecorded, ASelectTextIsTakenWholeAndFollowedByThePrimaryIndex)
{
    JoinIndexRun run;
    // The text begins with select, in lower case and after two blanks, and is still recognised as
    // a whole query. No columns or tables are needed, and the blanks stay in the statement. The
    // post-fix comes on its own line after the primary index.
    run.Answer(L"  select s.a, s.b FROM sales s", {}, {},
               {{{L"ih_obj_key", L"20"}, {L"ih_index_name", L"pi_sales"}, {L"ih_index_type", L"P"}}}, {L"a", L"b"},
               L"WITH NO LOG");
    run.controller.CreateTeradataJoinIndex(run.options, 20, L"sales_ji");
    EXPECT_THAT(run.JoinIndexStatements(),
                ::testing::ElementsAre(L"CREATE JOIN INDEX sales_ji \nAS \n  select s.a, s.b FROM sales s"
                                       L"PRIMARY INDEX pi_sales (a, b) \nWITH NO LOG\n;",
                                       JoinIndexTimesUpdate));
    EXPECT_THAT(run.view.Starting(L"info: "), ::testing::ElementsAre(L"sales_ji | Join Index created"));
    // The key of the created index is also noted among the tables to gather statistics for.
    EXPECT_THAT(run.model.GetStatisticsTables(), ::testing::ElementsAre(20));
}

TEST(JoinIndexRecorded, ColumnsGiveTheSelectListFromListGroupAndOrder)
{
    JoinIndexRun run;
    const JoinValues grouped{{L"jc_group_flag", L"Y"}};
    // Each column shows one rule. Region's flag is a lower-case y and groups like store's Y; its
    // source REGION differs only in case, so it gets no alias, whereas store_id is given the alias
    // store. The sum and count flags wrap the source column, and the transform code replaces it
    // altogether.
    run.Answer(L"WHERE s.region <> 'X'",
               {JoinColumn(L"region", L"sales", L"REGION", 1, {{L"jc_group_flag", L"y"}}),
                JoinColumn(L"total", L"sales", L"amount", 2, {{L"jc_sum_flag", L"Y"}, {L"jc_order_by", L"1"}}),
                JoinColumn(L"lines", L"orders", L"id", 3, {{L"jc_count_flag", L"y"}}),
                JoinColumn(L"yr", L"sales", L"sold", 4, {{L"jc_transform_code", L"EXTRACT(YEAR FROM sales.sold)"}}),
                JoinColumn(L"store", L"orders", L"store_id", 5, grouped)},
               {L"sales", L"orders"}, {}, {});
    run.controller.CreateTeradataJoinIndex(run.options, 20, L"sales_ji");
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_FALSE(run.JoinIndexStatements().empty());
    // Only region and store are grouped, and without their aliases, while the ordering uses the
    // column's own name, total. The WHERE text stands between the generated FROM list and GROUP
    // BY.
    EXPECT_EQ(run.JoinIndexStatements().front(),
              L"CREATE JOIN INDEX sales_ji \nAS \nSELECT sales.REGION"
              L"\n, SUM(sales.amount) total\n, COUNT(orders.id) lines\n, EXTRACT(YEAR FROM sales.sold) yr"
              L"\n, orders.store_id store \nFROM [TABLEOWNER].[sales] sales,[TABLEOWNER].[orders] orders\n"
              L"WHERE s.region <> 'X'\nGROUP BY sales.REGION\n, orders.store_id \nORDER BY total\n"
              L"PRIMARY INDEX  () \n;");
}

TEST(JoinIndexRecorded, AnInactivePrimaryIndexAndAFromClauseOfItsOwn)
{
    for (const bool apply : {true, false}) {
        JoinIndexRun run;
        run.options.ApplyChanges.Value = apply;
        // The text starts with FROM, so it takes the place of the generated clauses: the column's
        // group and order flags add nothing. Unlike a whole SELECT, it loses its outer blanks. The
        // inactive header still gives its name, pi_sales.
        run.Answer(L" FROM sales s GROUP BY 1 ORDER BY 1 ",
                   {JoinColumn(L"region", L"sales", L"region", 1, {{L"jc_group_flag", L"Y"}, {L"jc_order_by", L"1"}})},
                   {L"sales"}, {{{L"ih_obj_key", L"20"}, {L"ih_index_name", L"pi_sales"}, {L"ih_active", L"N"}}}, {});
        run.controller.CreateTeradataJoinIndex(run.options, 20, L"sales_ji");
        // Without applying nothing reaches the database, and the index counts
        // as created all the same.
        if (apply)
            EXPECT_THAT(run.JoinIndexStatements(),
                        ::testing::ElementsAre(L"CREATE JOIN INDEX sales_ji \nAS \nSELECT sales.region \n"
                                               L"FROM sales s GROUP BY 1 ORDER BY 1\nPRIMARY INDEX pi_sales () \n;",
                                               JoinIndexTimesUpdate));
        else
            EXPECT_THAT(run.JoinIndexStatements(), ::testing::IsEmpty());
        EXPECT_THAT(run.view.Starting(L"info: "), ::testing::ElementsAre(L"sales_ji | Join Index created"));
    }
}

TEST(JoinIndexRecorded, AJoinIndexIsDroppedInItsDatabase)
{
    JoinIndexRun run;
    structVqlObject join;
    join.objKey = 20;
    // The object is filled from its key first, since the drop takes the qualified name dw.sales_ji
    // from it.
    run.access.GetObject(join, true, false);
    run.controller.DropTableOrJoinIndex(run.options, join);
    // The list must hold this one statement: unlike a creation, a drop is not followed by an
    // update of the times.
    EXPECT_THAT(run.JoinIndexStatements(), ::testing::ElementsAre(L"DROP JOIN INDEX dw.sales_ji"));
    EXPECT_THAT(run.view.Starting(L"info: "), ::testing::ElementsAre(L"sales_ji | Join Index  dw.sales_ji dropped."));
}

}  // namespace
}  // namespace Orvalin::KelCli
