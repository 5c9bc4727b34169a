// The repository reads of view replications and comments on a recorded
// repository in its SQL Server and Oracle forms: the replication query and
// the description and column-comment reads, with the repository's prefix
// and terminator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/tests/support/RecordingView.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Testing::RecordingView;

// One form of the repository. The kind of recorded database and the session's type number have to
// agree, since the first decides how the data source behaves and the second which SQL is built.
// Prefix and terminator go into the expected texts, and the Oracle form has an empty terminator.
struct ReadForm {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    CString terminator;
};

class ViewCommentSql : public ::testing::TestWithParam<ReadForm> {
protected:
    // The operations object points at the view and at meta, and the view was made with meta, so
    // they go in the reverse order of their making. Some tests also call this between cases. The
    // call by the test framework afterwards then finds empty pointers, which reset accepts.
    void TearDown() override
    {
        operations.reset();
        view.reset();
        meta.reset();
        ResetMetaSessionGlobals();
    }

    void Start(const RecordedSql& sql)
    {
        const ReadForm& form = GetParam();
        InitialiseMetaSessionValues(
            {form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
        meta = std::make_unique<CVqlMetaCom>();
        view = std::make_unique<RecordingView>(meta.get());
        operations = std::make_unique<TargetOperations>(view.get());
        // The two objects refer to each other through plain pointers that own nothing. The fixture
        // owns both, and neither may be used after TearDown.
        operations->metaCom = meta.get();
        meta->targetOperations = operations.get();
    }

    // Every statement answers no rows in as many columns as any read binds;
    // existence queries count one.
    static void Answer(RecordedSql& sql)
    {
        sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
        // The columns added in the loop belong to this fallback answer, which covers every
        // statement that has no rule of its own.
        sql.Otherwise();
        for (int i = 1; i <= 45; ++i)
            sql.Column(L"c" + std::to_wstring(i), "varchar");
    }

    // Keeps the order in which the statements ran, so comparing the result with a list checks
    // number, order and exact text together.
    static std::vector<std::wstring> Containing(const RecordedSql& sql, const std::wstring& part)
    {
        std::vector<std::wstring> found;
        for (const std::wstring& statement : sql.Statements())
            if (statement.find(part) != std::wstring::npos)
                found.push_back(statement);
        return found;
    }

    std::unique_ptr<CVqlMetaCom> meta;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<TargetOperations> operations;
};

TEST_P(ViewCommentSql, TheReplicationQuery)
{
    const ReadForm& form = GetParam();
    RecordedSql sql(form.rdbms);
    Answer(sql);
    Start(sql);
    structVqlObject record;
    record.objKey = 800;
    record.objType = 18;
    record.isView = true;
    record.dbType = 2;
    record.name = L"v_sales";
    record.schema = L"dw";
    record.terminator = L";";
    // Having no replicas is a success for creating and for dropping, and neither leaves a message.
    EXPECT_TRUE(operations->CreateViewReplications(record, false, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_TRUE(operations->DropViewReplications(record, false)) << Utf16ToUtf8(operations->GetLastError());
    // The text is compared exactly, blanks included: two stand before WHERE and one before the
    // terminator. In the Oracle form the query therefore ends in a blank.
    const std::wstring query =
        L"SELECT vr_repl_key, vr_view_name, vr_target_key, vr_database, vr_schema, vr_description, vr_active, "
        L"vr_order, vr_view_where, vr_type_ind, vr_attributes, vr_lock_mode, dc_obj_key , dt_database, dt_schema "
        L"FROM " +
        form.prefix + L"vq_view_repl LEFT JOIN " + form.prefix +
        L"vq_dbc_target ON dt_target_key = vr_target_key LEFT JOIN " + form.prefix +
        L"vq_dbc_connect ON dc_obj_key = dt_connect_key  WHERE vr_obj_key = 800 ORDER BY vr_order, vr_view_name, "
        L"vr_repl_key " +
        form.terminator;
    // The query appears twice, once from the create and once from the drop. The drop reads the
    // replicas again and does not keep those of the create.
    EXPECT_EQ(Containing(sql, L"vq_view_repl"), (std::vector<std::wstring>{query, query}));
    EXPECT_EQ(operations->messageBuffer, L"") << "no replicas";
}

TEST_P(ViewCommentSql, TheCommentReadsOfEachObjectType)
{
    const ReadForm& form = GetParam();
    struct Case {
        int objectType;
        std::wstring description;
        std::wstring columns;
    };
    // The object type picks the pair of tables and their column prefixes: 5 reads ft_ and fc_, 18
    // reads vt_ and vc_, 29 reads nt_ and nc_. Each read ends in a blank before the terminator.
    const std::vector<Case> cases = {
        {5, L"SELECT ft_description FROM " + form.prefix + L"vq_fact_tab WHERE ft_obj_key = 500 ",
         L"SELECT fc_col_name, fc_src_strategy FROM " + form.prefix + L"vq_fact_col WHERE fc_obj_key = 500 "},
        {18, L"SELECT vt_description FROM " + form.prefix + L"vq_view_tab WHERE vt_obj_key = 500 ",
         L"SELECT vc_col_name, vc_src_strategy FROM " + form.prefix + L"vq_view_col WHERE vc_obj_key = 500 "},
        {29, L"SELECT nt_description FROM " + form.prefix + L"vq_normal_tab WHERE nt_obj_key = 500 ",
         L"SELECT nc_col_name, nc_src_strategy FROM " + form.prefix + L"vq_normal_col WHERE nc_obj_key = 500 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectType);
        RecordedSql sql(form.rdbms);
        Answer(sql);
        Start(sql);
        structVqlObject record;
        record.objKey = 500;
        record.objType = c.objectType;
        record.dbType = 4;
        // Both results start with values that would be wrong here, so the test sees that they are
        // set to false and 0 when there is nothing to comment.
        bool commented = true;
        int count = 3;
        EXPECT_TRUE(operations->ApplyComments(record, false, &commented, &count));
        EXPECT_FALSE(commented);
        EXPECT_EQ(count, 0);
        // The description is read before the columns, and each just once.
        EXPECT_EQ(Containing(sql, L"_obj_key = 500"),
                  (std::vector<std::wstring>{c.description + form.terminator, c.columns + form.terminator}));
        // The recorded repository ends with this pass, so the objects working on it must go first.
        // Calling Start again over live objects would also replace meta while the old view and
        // operations still point at it.
        TearDown();
    }

    // A read the repository refuses is taken over.
    RecordedSql sql(form.rdbms);
    // Only the description read is refused, with the state for a missing table. ApplyComments then
    // returns false, and its error starts with its own heading.
    sql.When(L"_description").Error("42S02", L"no such table", 208);
    Start(sql);
    structVqlObject record;
    record.objKey = 500;
    record.objType = 5;
    record.dbType = 4;
    EXPECT_FALSE(operations->ApplyComments(record, false));
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to find object description has failed!\n", 0), 0u)
        << Utf16ToUtf8(operations->GetLastError());
}

TEST_P(ViewCommentSql, ADescriptionTheCallerHoldsIsNotReadAgain)
{
    const ReadForm& form = GetParam();
    // The same comments from the repository's description and from the
    // caller's: only the column read runs for the held one.
    struct Case {
        // The same text serves as the repository's row and as the caller's string, so the buffers
        // of the first two cases can be compared directly.
        const wchar_t* description;  // the repository's and the caller's
        bool held;
    };
    std::vector<CString> buffers;
    // The trailing blanks show the trimming. The last case holds an empty description, which is an
    // answer in itself: it is neither read from the repository nor turned into a table comment.
    for (const Case& c : std::vector<Case>{{L"the sales  ", false}, {L"the sales  ", true}, {L"", true}}) {
        SCOPED_TRACE(std::to_string(buffers.size()));
        RecordedSql sql(form.rdbms);
        sql.When(L"SELECT ft_description").Column(L"ft_description", "varchar").Row({c.description});
        // The region column has an empty strategy text and gets no comment, so the count is 1 for
        // two columns read.
        sql.When(L"SELECT fc_col_name")
            .Column(L"fc_col_name", "varchar")
            .Column(L"fc_src_strategy", "varchar")
            .Row({L"amount", L"summed"})
            .Row({L"region", L""});
        Start(sql);
        structVqlObject record;
        record.objKey = 500;
        record.objType = 5;
        record.dbType = 4;
        record.name = L"sales";
        record.secondQualifiedName = L"dw.sales";
        record.terminator = L";";
        const CString description = c.description;
        bool commented = false;
        int count = 0;
        // A null pointer means the caller holds no description and it has to be read. A pointer to
        // an empty string means it is known to be empty.
        EXPECT_TRUE(operations->ApplyComments(record, false, &commented, &count, c.held ? &description : nullptr));
        EXPECT_EQ(commented, !description.empty());
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Containing(sql, L"ft_description").size(), c.held ? 0u : 1u);
        EXPECT_EQ(Containing(sql, L"fc_src_strategy").size(), 1u);
        buffers.push_back(operations->messageBuffer);
        TearDown();
    }
    // The table comment comes before the column comments, and each statement is closed by the
    // record's terminator and the separator. "the sales  " has lost its trailing blanks.
    EXPECT_EQ(buffers[0],
              L"COMMENT ON TABLE dw.sales IS 'the sales' ;{VQ_EOS}COMMENT ON COLUMN dw.sales.amount IS "
              L"'summed' ;{VQ_EOS}");
    EXPECT_EQ(buffers[1], buffers[0]);
    EXPECT_EQ(buffers[2], L"COMMENT ON COLUMN dw.sales.amount IS 'summed' ;{VQ_EOS}");
}

// Runs every test of the fixture once for each form, and the last argument puts the database name
// into the test name instead of an index.
INSTANTIATE_TEST_SUITE_P(Forms, ViewCommentSql,
                         ::testing::Values(ReadForm{RecordedRdbms::SqlServer, 2, L"dbo.", L";"},
                                           ReadForm{RecordedRdbms::Oracle, 5, L"kel_user.", L""}),
                         [](const auto& info) { return info.param.rdbmsType == 2 ? "SqlServer" : "Oracle"; });

}  // namespace
}  // namespace Orvalin::TargetAccess
