// The deployment engine's steps on the targets and the table, view and index
// loops, over a data access whose target operations are scripted: which
// operations run, what the view and the trace are told and what reaches the
// DDL recording file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "TargetAccess/TableChangeList.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/TestSql.h"

namespace Orvalin::Deployment {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Testing::ScriptedDataAccess;

// Step ends each DDL text with this mark and NextMessage cuts the buffer at it, so both must use
// the same text.
const CString TargetMessageSeparator = L"{VQ_EOS}";

// Target operations that note each call as "<operation> <object name>",
// leave one DDL text per call in the message buffer and fail when named in
// `failing`.
class TargetDataAccess : public ScriptedDataAccess {
public:
    // What the repository reads answer from, by object key. A std::map keeps the references
    // returned by Add valid while more objects are added, which the tests rely on when they change
    // a record after adding it.
    std::map<int, structVqlObject> records;
    std::set<int> onTarget;
    // Entries are spelled exactly as in `calls`, for example "create view sales_view". Statements
    // sent through ExecuteObjectStatement are the exception and are named "target <object name>".
    std::set<std::wstring> failing;
    // Holds the operations that pass through Step, and the validations, in the order they were
    // made. Reads, built-in alterations and statements on an object's own target are not in it, so
    // an empty list does not rule those out.
    std::vector<std::wstring> calls;
    // A key without an entry counts as 0 rows; a test enters -1 for a count that failed.
    std::map<int, std::int32_t> rowCounts;
    bool locationChanged = false;
    std::map<int, structVqlViewInfo> views;
    CString error = L"the target refused";
    // Texts pile up here until NextMessage takes them out, so an operation whose messages are not
    // read leaves them to be found by the next reader.
    CString buffer;
    // The custom path.
    TableInformationCompareResult validation;
    // When not empty, ValidateTable throws it after giving its notice; the next field does the
    // same for GenerateAlterDdl.
    std::string validationFailure;
    std::string alterDdlFailure;
    std::vector<std::size_t> generatedFrom;  // change counts handed to GenerateAlterDdl
    // The built-in path.
    TargetAccess::structTableChangeList alterations;
    std::vector<std::wstring> alterStatements;  // "label|statement|execute|reorganise"
    int timestamps = 0;
    int statisticsDrops = 0;
    // The index loop's reads ahead: held headers (index key to table key),
    // tables that cannot be read completely, and what each creation got.
    std::map<int, std::int32_t> heldHeaders;
    // Affects GetObjectWithOptions alone. GetObject still finds the same key, so a test can let
    // the read ahead fail while plain reads go on working.
    std::set<int> unreadable;
    std::vector<std::wstring> creations;

    // The qualified name is fixed to "dw." plus the name, which is the form the expected messages
    // show. The database type is set in both fields, since a step may look at either. Adding the
    // same key again overwrites those fields and keeps the others.
    structVqlObject& Add(int key, int type, const std::wstring& name, int databaseType = 10)
    {
        structVqlObject& object = records[key];
        object.objKey = key;
        object.objType = type;
        object.name = name;
        object.qualifiedName = L"dw." + name;
        object.connectionDbType = databaseType;
        object.dbType = databaseType;
        return object;
    }

    // The call and its DDL text are noted before the outcome is decided. A refused operation
    // therefore still appears in `calls`, and it still leaves a text in the buffer.
    bool Step(const std::wstring& operation, const structVqlObject& object)
    {
        calls.push_back(operation + L" " + object.name);
        buffer += L"-- " + operation + L" " + object.name + TargetMessageSeparator;
        return failing.count(operation + L" " + object.name) == 0;
    }

    // Returns 0 when found and 1 when the key is unknown. The caller gets a copy, so what it
    // changes in its object does not reach the record.
    int GetObject(structVqlObject& object, bool, bool) override
    {
        const auto found = records.find(object.objKey);
        if (found == records.end())
            return 1;
        object = found->second;
        return 0;
    }
    int GetObjectWithOptions(structVqlObject& object, const structVqlObjectLookup&) override
    {
        return unreadable.count(object.objKey) != 0 ? 1 : GetObject(object, true, false);
    }
    bool HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey) override
    {
        const auto found = heldHeaders.find(indexKey);
        if (found == heldHeaders.end())
            return false;
        tableKey = found->second;
        return true;
    }
    // The answer goes into existsInTarget, while the return value only says that the question
    // could be asked; here it always could.
    bool TableExists(structVqlObject& object) override
    {
        object.existsInTarget = onTarget.count(object.objKey) != 0 ? 1 : 0;
        return true;
    }
    std::int32_t CountRows(const structVqlObject& object) override
    {
        const auto found = rowCounts.find(object.objKey);
        return found == rowCounts.end() ? 0 : found->second;
    }
    bool HasTargetLocationChanged(const structVqlObject&, const structVqlObject&) override { return locationChanged; }
    // Statements sent on an object's own target, as "<object name>|<text>".
    std::vector<std::wstring> targetStatements;
    // Kept apart from Step so that a test can tell a statement sent to the object's own target
    // from the named operations. Neither `calls` nor the message buffer is touched.
    bool ExecuteObjectStatement(const structVqlObject& object, const TargetSql& sql) override
    {
        targetStatements.push_back(object.name + L"|" + sql.Text());
        return failing.count(L"target " + object.name) == 0;
    }
    bool GetViewInfo(structVqlObject object, structVqlViewInfo& info, bool) override
    {
        info = views[object.objKey];
        return true;
    }
    // Takes the first text off the buffer and tells whether more follow. With "a{VQ_EOS}b{VQ_EOS}"
    // the first call gives a and more = true, the second b and more = false. An empty buffer gives
    // an empty text and more = false, so a caller may read once without asking first.
    void NextMessage(bool& more, CString& text) override
    {
        const std::size_t at = buffer.find(TargetMessageSeparator);
        text = buffer.substr(0, at);
        buffer = at == CString::npos ? CString() : buffer.substr(at + TargetMessageSeparator.size());
        more = !buffer.empty();
    }
    const CString& GetLastErrorText() override { return error; }
    bool CreateOrRecreateTable(structVqlObject& object, int, int, int, int, int, int) override
    {
        return Step(L"create", object);
    }
    bool ApplyComments(structVqlObject object, int, bool*, int*, const CString*) override
    {
        return Step(L"comment", object);
    }
    bool CreateSequence(structVqlObject object, bool, bool& found) override
    {
        found = false;
        return Step(L"sequence", object);
    }
    bool DropSequence(structVqlObject object, bool, bool& found) override
    {
        found = true;
        return Step(L"drop sequence", object);
    }
    bool DropTable(structVqlObject& object, bool) override { return Step(L"drop", object); }
    bool CreateView(structVqlObject& object, structVqlViewInfo&, int, int, int) override
    {
        return Step(L"create view", object);
    }
    bool CreateViewReplications(structVqlObject& object, int, int) override { return Step(L"replicate", object); }
    bool DropView(structVqlObject& object, bool) override { return Step(L"drop view", object); }
    bool DropViewReplications(structVqlObject& object, int) override { return Step(L"unreplicate", object); }
    // Named after the index: the record may be its table's.
    bool CreateIndex(structVqlObject& object, int indexKey, int, bool tableRead, bool headerHeld) override
    {
        // Notes the name of the record as it was passed, before the copy below is renamed. This
        // shows whether the creation was handed the table's record or the index's own, which
        // `calls` cannot show because its entry carries the index name in both cases.
        creations.push_back(object.name + (tableRead ? L"|table read" : L"") + (headerHeld ? L"|header held" : L""));
        structVqlObject index = object;
        index.name = records[indexKey].name;
        return Step(L"create index", index);
    }
    bool DropIndex(structVqlObject& object, int, int) override { return Step(L"drop index", object); }
    // One operation serves two steps: with execute off it is noted as "check move", with execute
    // on as "move". The refusal text is filled in either way, so only the return value tells
    // whether the move was refused.
    bool MoveTable(structVqlObject, structVqlObject moved, bool execute, CString& refusal) override
    {
        refusal = L"the schemas are far apart";
        return Step(execute ? L"move" : L"check move", moved);
    }
    CString GetObjectSchema(const structVqlObject&) override { return L"sales"; }
    bool UpdateMetaTimestamps(structVqlObject) override
    {
        ++timestamps;
        return true;
    }
    bool DropStatistics(structVqlObject& object, CString, int) override
    {
        ++statisticsDrops;
        return Step(L"drop statistics", object);
    }
    bool CollectStatistics(structVqlObject& object, int, CString& log, int) override
    {
        // Two lines are ended by a line break and have blanks around their text; the third is not
        // ended. This lets the statistics test see both the trimming and the dropping of the
        // unended line.
        log = L"Statistics collected \n  on two columns \nnot yet ended";
        return Step(L"collect statistics", object);
    }
    bool GetColumnInformation(const structVqlObject&, structVqlColumns& columns) override
    {
        columns.count = 2;
        columns.columns[0].colName = L"Amount";
        columns.columns[1].colName = L"Region";
        return true;
    }
    TableInformationCompareResult ValidateTable(const structVqlObject& object, bool,
                                                const ValidationNotice& notify) override
    {
        // The notice goes out before a failure is thrown. A test whose validation fails therefore
        // still sees "validated" in the information, ahead of the failure message.
        calls.push_back(L"validate " + object.name);
        notify({object.name, L"validated"});
        if (!validationFailure.empty())
            throw std::runtime_error(validationFailure);
        return validation;
    }
    TargetSql GenerateAlterDdl(const CString&, int, int, const TableInformationCompareResult& accepted) override
    {
        // The count is noted before a failure can be thrown. It shows how many changes were left
        // after the controller had taken out those it does not accept.
        generatedFrom.push_back(accepted.changes.size());
        if (!alterDdlFailure.empty())
            throw std::runtime_error(alterDdlFailure);
        return TargetSql(L"ALTER TABLE t ...");
    }
    bool ExecuteSqlBlockOnObjectConnection(structVqlObject object, TargetSql, TargetAccess::TaskRunContext&,
                                           bool) override
    {
        return Step(L"block", object);
    }
    bool AlterTable(structVqlObject, TargetAccess::structTableChangeList& changes, int) override
    {
        // Hands the prepared list to the controller, which then judges its changes one by one.
        // With the default empty list an alteration does nothing and leaves no call.
        changes = alterations;
        return true;
    }
    bool ExecuteAlterTableDdl(structVqlObject, const CString& label, const TargetSql& sql, bool execute,
                              bool reorganise, const AlterReport& report, const AlterStatement& statement) override
    {
        const CString& ddl = sql.Text();
        // The third part tells run from kept, that is, whether the controller asked for the
        // statement to be executed, and the fourth is there only for a reorganisation. Both
        // callbacks are then called, the statement first and the report second; the report's text
        // is what shows up as "Table Altered - ...".
        alterStatements.push_back(label + L"|" + ddl + L"|" + (execute ? L"run" : L"kept") +
                                  (reorganise ? L"|reorganise" : L""));
        statement(ddl);
        report(label, L"Table Altered - " + ddl);
        return true;
    }
};

// The controller with its run's options and counters open to the test, and
// the index's table looked up from a map.
class TargetController : public DeployerController {
public:
    using DeployerController::DeployerController;
    using DeployerController::DropIndex;
    using DeployerController::DropTableOrJoinIndex;
    using DeployerController::DropView;
    using DeployerController::m_counters;
    using DeployerController::m_options;
    using DeployerController::ReportFailedStatements;
    std::map<int, int> indexTables;
    std::map<int, CString> stageTypes;

    std::int32_t IndexTableKey(std::int32_t indexKey) override
    {
        const auto found = indexTables.find(indexKey);
        // An index without an entry gets -2, which the index loop takes as having no table.
        return found == indexTables.end() ? -2 : found->second;
    }
    // A key without an entry yields an empty indicator, so a stage table is permanent only where a
    // test says so.
    CString StageTypeIndicator(std::int32_t key) override { return stageTypes[key]; }
    bool IsPrimaryIndex(std::int32_t) override { return false; }
    void OpenDdl(const std::filesystem::path& path) { DdlFile().Open(path.wstring(), true); }
};

// One complete run: model, data access, log, view and controller. The controller takes pointers to
// the other members, so it must stay the last one declared; it is then built after them and
// destroyed before them.
struct TargetRun {
    TargetRun() : controller(&model, &access, &log, &types, L"", &cancel, L"version_user")
    {
        controller.SetView(&view);
        model.Reset(true, 1);
        DeploymentOptions& options = controller.m_options;
        options.ApplyChanges.Value = true;
        options.LogDdl.Value = false;
        // Every kind gets the same start values: a new table or index is created, an existing
        // table or view is left alone, an existing index is recreated and column drops are off.
        // Tests change only what they are about, so a changed default here shifts the expected
        // calls of many of them.
        for (const int type : {5, 6, 7, 9, 12, 18, 20, 99}) {
            DeploymentObjectKindOptions kind;
            kind.New = DeploymentOption<int>{L"", L"", TableViewCreate};
            kind.Exists = DeploymentOption<int>{L"", L"", TableViewNothing};
            kind.IndexNew = DeploymentOption<int>{L"", L"", TableViewCreate};
            kind.IndexExists = DeploymentOption<int>{L"", L"", TableViewRecreate};
            kind.ColumnDrop = DeploymentOption<bool>{L"", L"", false};
            options.ObjectKindOptions[type] = kind;
        }
    }

    // Indexing a map adds an entry for a type that has none. To test a kind without an option,
    // reset the option inside the entry, as the table loop test does.
    DeploymentObjectKindOptions& Kind(int type) { return controller.m_options.ObjectKindOptions[type]; }

    // An application object of that type whose repository key is `key`.
    structVqlObject& Object(int key, int type, const std::wstring& name, int databaseType = 10)
    {
        // The application's own key is kept different from the repository key, for instance 1005
        // against 5. A step that used the wrong one would find no record, so the tests notice a
        // mix-up. The returned reference is the record in `access`, not the model's object.
        model.AddApplicationObject(key + 1000, type, name);
        model.SetNewKeyByKey(key + 1000, key);
        return access.Add(key, type, name, databaseType);
    }

    std::vector<std::wstring> Information() const { return view.Starting(L"info: "); }
    // Looks for the text anywhere in a line, so a test may give part of a trace message and leave
    // out what the log puts around it.
    bool Traced(const std::wstring& text) const
    {
        for (const CString& line : log.lines)
            if (line.find(text) != CString::npos)
                return true;
        return false;
    }

    DeployerModel model;
    TargetDataAccess access;
    Testing::KeptLog log;
    Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    Testing::ScriptedView view;
    TargetController controller;
};

// Tables -----------------------------------------------------------------

struct TableCase {
    const char* name;
    bool existing;
    bool moved;
    // The values are those the case names spell out: 0 for NOTHING, 2 for ALTER, 3 for RECREATE
    // and 4 for ALTER + REORGANIZE.
    int existsOption;  // -1: no entry
    std::vector<std::wstring> calls;
    const wchar_t* trace;
};

TEST(TableLoop, TheExistsOptionDecidesWhatHappensToEachTable)
{
    // A table that stays where it is is dropped under its own name. A moved one is dropped as
    // old_fact and created as fact, since the old place holds the old name. ALTER on a moved table
    // first checks the move and then makes it. ALTER on an unmoved one leaves no call, because the
    // list of alterations is empty.
    const std::vector<TableCase> cases{
        {"new", false, false, 0, {L"create fact", L"comment fact"}, L"Attempting to create table fact"},
        {"existing, NOTHING",
         true,
         false,
         0,
         {},
         L"Ignoring the table fact because the object type 5 is disabled "
         L"via options"},
        {"existing, no option",
         true,
         false,
         -1,
         {},
         L"Ignoring the table fact because there is no option for "
         L"object type 5"},
        {"existing, RECREATE",
         true,
         false,
         3,
         {L"drop fact", L"create fact", L"comment fact"},
         L"Attempting to drop table fact"},
        {"existing, ALTER", true, false, 2, {}, L"Attempting to alter table fact"},
        {"moved, RECREATE",
         true,
         true,
         3,
         {L"drop old_fact", L"create fact", L"comment fact"},
         L"Attempting to create table fact"},
        {"moved, ALTER", true, true, 2, {L"check move fact", L"move fact"}, L"Attempting to move table fact"},
        {"moved, ALTER + REORGANIZE",
         true,
         true,
         4,
         {L"check move fact", L"move fact"},
         L"Attempting to move (reorg) table fact"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        TargetRun run;
        run.Object(5, 5, L"fact");
        if (c.existing) {
            run.access.onTarget.insert(5);
            // The previous state is a copy of the new record with another name and schema. It is
            // filed in the model under the new name, fact, because that is how the run finds the
            // earlier object belonging to a table.
            structVqlObject previous = run.access.records[5];
            previous.name = L"old_fact";
            previous.qualifiedName = L"old.old_fact";
            run.model.SetExistingTableState(L"fact", 10, 1);
            run.model.SetExistingObject(L"fact", previous);
            run.access.locationChanged = c.moved;
        }
        if (c.existsOption < 0)
            run.Kind(5).Exists.reset();
        else
            run.Kind(5).Exists->Value = c.existsOption;
        run.controller.DeployTablesAndViews();
        EXPECT_EQ(run.access.calls, c.calls);
        EXPECT_TRUE(run.Traced(c.trace)) << Utf16ToUtf8(c.trace);
        // The model keeps whether the table was there before the run. The index loop depends on it
        // later, when it chooses between the options for new and for existing tables.
        EXPECT_EQ(run.model.TableExisted(5), c.existing);
        // The progress line is the same in all cases, also where the table was ignored or moved.
        // It counts the tables gone through, not the CREATE statements.
        EXPECT_THAT(run.view.Progress(), Contains(L"Created 1 tables"));
        if (c.moved) {
            // The old place is named, since that is where the data lies. The count is 0 because
            // rowCounts has no entry for the key.
            EXPECT_THAT(run.Information(),
                        Contains(L"old_fact | The table old.old_fact already exists and contains 0 rows of data and "
                                 L"REQUIRES MOVING."));
        } else if (c.existing) {
            EXPECT_THAT(run.Information(), Contains(L"fact | The table dw.fact already exists."));
        }
    }
}

TEST(TableLoop, OnlyAlterPlusReorganizeAltersWithReorganisation)
{
    for (const int option : {TableViewAlter, TableViewAlterReorganize}) {
        TargetRun run;
        run.Object(5, 5, L"fact");
        run.access.onTarget.insert(5);
        // The code 8 marks an added column, as in the last test on alterations. The statement
        // reaches the target under both options, and only the reorganise flag differs.
        run.access.alterations.Append(8, 5, 3, L"fact.region", L"", TargetSql(L"ALTER TABLE fact ADD region int"));
        run.Kind(5).Exists->Value = option;
        run.controller.DeployTablesAndViews();
        EXPECT_THAT(
            run.access.alterStatements,
            ElementsAre(option == TableViewAlter ? L"fact.region|ALTER TABLE fact ADD region int|run"
                                                 : L"fact.region|ALTER TABLE fact ADD region int|run|reorganise"));
    }
}

TEST(TableLoop, RowCountsAreShownUnlessTheCountFails)
{
    // A count of -1 stands for a failure. The whole message about the existing table is then left
    // out, so no false number is shown.
    for (const std::int32_t rows : {42, -1}) {
        TargetRun run;
        run.Object(5, 5, L"fact");
        run.access.onTarget.insert(5);
        run.access.rowCounts[5] = rows;
        run.controller.m_options.RowCountsOnLoad.Value = true;
        run.Kind(5).Exists->Value = TableViewRecreate;
        run.controller.DeployTablesAndViews();
        if (rows == 42)
            EXPECT_THAT(run.Information(),
                        Contains(L"fact | The table dw.fact already exists and contains 42 rows of data."));
        else
            EXPECT_THAT(run.Information(), Not(Contains(HasSubstr(L"already exists"))));
        // The option's action runs either way.
        EXPECT_THAT(run.access.calls, Contains(L"drop fact"));
    }
}

TEST(TableLoop, WithoutApplyOrDdlNothingIsDecided)
{
    TargetRun run;
    run.Object(5, 5, L"fact");
    // Logging of DDL is already off in TargetRun, so with this both outputs are off. Neither loop
    // looks at its objects then; each writes one trace line to say why.
    run.controller.m_options.ApplyChanges.Value = false;
    run.controller.DeployTablesAndViews();
    run.controller.DeployIndexes();
    EXPECT_THAT(run.access.calls, IsEmpty());
    EXPECT_TRUE(
        run.Traced(L"Neither apply DDL nor generate DDL is enabled - no DDL statements for tables + views on "
                   L"targets were generated."));
    EXPECT_TRUE(
        run.Traced(L"Neither apply DDL nor generate DDL is enabled - no DDL statements for indexes on targets "
                   L"were generated."));
}

TEST(TableLoop, APermanentStageTableUsesTheOptionsOfItsOwnType)
{
    TargetRun run;
    run.Object(7, 7, L"stage_keep");
    // The indicator P moves a table of type 7 to the options of type 99. Type 7 itself still says
    // create, so a look-up under the object's own type would show up as a "create stage_keep"
    // call.
    run.controller.stageTypes[7] = L"P";
    run.Kind(99).New->Value = TableViewNothing;
    run.controller.DeployTablesAndViews();
    EXPECT_THAT(run.access.calls, IsEmpty());
    EXPECT_TRUE(run.Traced(L"stage_keep-p"));
    EXPECT_TRUE(run.Traced(L"Ignoring the table stage_keep because the object type 99 is disabled via options"));
}

// With changes not applied and DDL logged, every step records its
// statements and reports no success.
TEST(TableLoop, AppliedNothingButRecordedEveryStatement)
{
    const std::filesystem::path file = std::filesystem::path(KelTest::ScratchFolder()) / "target_steps.sql";
    TargetRun run;
    run.controller.m_options.ApplyChanges.Value = false;
    run.controller.m_options.LogDdl.Value = true;
    run.controller.OpenDdl(file);
    // The three sequence fields have to be filled for the "-- sequence fact" text to appear: the
    // key column, its data type and the name of the sequence.
    run.Object(5, 5, L"fact").artificialKeyColumn = L"fact_key";
    run.access.records[5].artificialKeyDataType = L"integer";
    run.access.records[5].sequenceName = L"fact_seq";
    run.Object(18, 18, L"sales_view");
    run.Object(10, 10, L"fact_idx");
    // The index loop needs two things to find the table of an index: the table's key, given here,
    // and the table's entry by name in access.objects, given on the next line.
    run.controller.indexTables[10] = 5;
    run.access.objects[L"fact"] = {5, 5, L""};
    run.controller.DeployTablesAndViews();
    run.controller.DeployIndexes();
    // The file must be closed before it is read, or text still held in the writer's buffer could
    // be absent.
    run.controller.DdlFile().Close();
    std::ifstream in(file);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    // Carriage returns are taken out so that the comparison does not depend on how the file ends
    // its lines.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The texts stand in the order of the steps: the table with its comments and sequence, then
    // the view with its comments and replications, then the index. That order is what makes the
    // file runnable from top to bottom, since an index needs its table. The separator marks are
    // gone, and two empty lines follow each text.
    EXPECT_EQ(text,
              "-- create fact\n\n\n-- comment fact\n\n\n-- sequence fact\n\n\n-- create view sales_view\n\n\n"
              "-- comment sales_view\n\n\n-- replicate sales_view\n\n\n-- create index fact_idx\n\n\n");
    EXPECT_THAT(run.Information(), IsEmpty());
    EXPECT_EQ(run.controller.m_counters.ItemsCreated, 0);
    EXPECT_FALSE(run.Traced(L"Deployment is marked as APPLY"));
    EXPECT_TRUE(run.Traced(L"Generate DDL is marked as true. DDL statements will be saved for tables + views."));
    std::filesystem::remove(file);
}

TEST(TableSteps, ACreatedTableIsCountedWithItsSequenceUnlessSerial)
{
    // A serial column draws its numbers by itself, so for bigserial no sequence is made even
    // though a sequence name is set. For integer the sequence is made after the comments and
    // reported as a third line.
    for (const wchar_t* type : {L"integer", L"bigserial"}) {
        TargetRun run;
        structVqlObject& table = run.access.Add(5, 5, L"fact", 5);
        table.artificialKeyColumn = L"fact_key";
        table.artificialKeyDataType = type;
        table.sequenceName = L"fact_seq";
        run.controller.CreateTableWithComments(run.controller.m_options, run.controller.m_counters, table);
        EXPECT_EQ(run.controller.m_counters.ItemsCreated, 1);
        // A created table is also put on the list of tables whose statistics are to be collected.
        EXPECT_THAT(run.model.GetStatisticsTables(), ElementsAre(5));
        std::vector<std::wstring> expected{L"fact | Table  dw.fact created.", L"fact | Table  dw.fact comments added."};
        if (std::wstring(type) == L"integer")
            expected.push_back(L"fact | Sequence fact_seq created.");
        EXPECT_EQ(run.Information(), expected);
    }
}

// A table whose sequence cannot be made has nothing to draw its keys from:
// it counts as failed. A table dropped takes its sequence along.
TEST(TableSteps, TheSequenceOfATableFailsItAndGoesWithIt)
{
    TargetRun run;
    structVqlObject& table = run.access.Add(5, 5, L"fact");
    table.artificialKeyColumn = L"fact_key";
    table.artificialKeyDataType = L"integer";
    table.sequenceName = L"fact_seq";
    run.access.failing = {L"sequence fact"};
    run.controller.CreateTableWithComments(run.controller.m_options, run.controller.m_counters, table);
    // The failed objects are reported at the end of a run, so the counter is read after this call.
    // The creation itself succeeded here; the sequence, its last step, decides the outcome.
    run.controller.ReportFailedStatements();
    EXPECT_EQ(run.controller.m_counters.TargetObjectsFailed, 1);
    EXPECT_THAT(run.Information(), Contains(L"fact | the target refused"));

    // The drop is not disturbed by the failure set above, because "drop sequence fact" is a
    // different entry from "sequence fact". The table goes first and its sequence after it.
    run.controller.DropTableOrJoinIndex(run.controller.m_options, table);
    EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"create fact", L"comment fact", L"sequence fact",
                                                           L"drop fact", L"drop sequence fact"}));
    EXPECT_THAT(run.Information(), Contains(L"fact | Sequence fact_seq dropped."));
}

TEST(TableSteps, ATabularTableIsNeitherCreatedNorDroppedAndFailuresAreReported)
{
    TargetRun run;
    // Database type 12 is the tabular one. Both steps return before any operation on it, so not
    // even a failed call is noted.
    structVqlObject& tabular = run.access.Add(5, 5, L"cube_fact", 12);
    run.controller.CreateTableWithComments(run.controller.m_options, run.controller.m_counters, tabular);
    run.controller.DropTableOrJoinIndex(run.controller.m_options, tabular);
    EXPECT_THAT(run.access.calls, IsEmpty());

    structVqlObject& table = run.access.Add(6, 5, L"fact");
    // The refusal stops the remaining steps. "create fact" itself is still in `calls`, since Step
    // notes an operation before it fails it, but no comments follow and the table is not counted
    // as created.
    run.access.failing = {L"create fact"};
    run.controller.CreateTableWithComments(run.controller.m_options, run.controller.m_counters, table);
    // Nothing is commented on a table the target refused.
    EXPECT_EQ(run.Information(), (std::vector<std::wstring>{L"fact | the target refused"}));
    EXPECT_THAT(run.access.calls, Not(Contains(L"comment fact")));
    EXPECT_EQ(run.controller.m_counters.ItemsCreated, 0);
}

// A join index is dropped by a statement of its own, on its own target
// (never on the repository's connection), and only in a run that applies
// its changes; a name that is no name is refused and nothing is sent.
TEST(TableSteps, AJoinIndexIsDroppedOnlyWhenChangesAreApplied)
{
    for (const bool apply : {false, true}) {
        TargetRun run;
        run.controller.m_options.ApplyChanges.Value = apply;
        structVqlObject& join = run.access.Add(20, 20, L"sales_ji", 4);
        // The statement is built from this database and the object's name, giving DROP JOIN INDEX
        // dw.sales_ji. It does not pass through Step, so the test looks at targetStatements and
        // not at `calls`.
        join.database = L"dw";
        run.controller.DropTableOrJoinIndex(run.controller.m_options, join);
        EXPECT_THAT(run.access.statements, IsEmpty()) << "nothing on the repository";
        EXPECT_EQ(run.access.targetStatements, apply
                                                   ? std::vector<std::wstring>{L"sales_ji|DROP JOIN INDEX dw.sales_ji"}
                                                   : std::vector<std::wstring>{});
        EXPECT_EQ(run.Information(), apply ? std::vector<std::wstring>{L"sales_ji | Join Index  dw.sales_ji dropped."}
                                           : std::vector<std::wstring>{});
    }

    TargetRun failed;
    failed.controller.m_options.ApplyChanges.Value = true;
    // The "target" form is needed here, because a join index is dropped through
    // ExecuteObjectStatement. The refusal is reported with the error text of the target and
    // without a "dropped" line.
    failed.access.failing = {L"target sales_ji"};
    failed.controller.DropTableOrJoinIndex(failed.controller.m_options, failed.access.Add(20, 20, L"sales_ji", 4));
    EXPECT_EQ(failed.Information(), std::vector<std::wstring>{L"sales_ji | the target refused"});

    TargetRun hostile;
    hostile.controller.m_options.ApplyChanges.Value = true;
    structVqlObject& odd = hostile.access.Add(21, 20, L"ji; DROP TABLE dw.fact", 4);
    odd.database = L"dw";
    hostile.controller.DropTableOrJoinIndex(hostile.controller.m_options, odd);
    EXPECT_THAT(hostile.access.targetStatements, IsEmpty());
    EXPECT_THAT(hostile.access.statements, IsEmpty());
    // An ASSERT and not an EXPECT, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(hostile.Information().size(), 1u);
    EXPECT_THAT(hostile.Information()[0], HasSubstr(L"oo_name"));
}

TEST(TableSteps, AMoveBetweenDatabaseTypesIsNotedAndNothingElseHappens)
{
    TargetRun run;
    structVqlObject& moved = run.access.Add(5, 5, L"fact", 2);
    structVqlObject previous = moved;
    // Only the connection's type differs, 5 before against 2 now. This is enough to end the step
    // with a note, before the move is checked and before alterations are asked for.
    previous.connectionDbType = 5;
    run.controller.MoveTableSchema(run.controller.m_options, run.controller.m_counters, 5, L"fact", 5, false, false,
                                   false, moved, previous);
    EXPECT_EQ(run.Information(),
              (std::vector<std::wstring>{L"fact | ** NOTE ** this object requires a database change which is not "
                                         L"supported."}));
    EXPECT_THAT(run.access.calls, IsEmpty());
    EXPECT_THAT(run.access.alterStatements, IsEmpty());
}

TEST(TableSteps, ARefusedMoveCreatesTheTableAnewAndAltersIt)
{
    TargetRun run;
    structVqlObject& moved = run.access.Add(5, 5, L"fact", 2);
    structVqlObject previous = moved;
    // The check of the move is refused, so the move itself is not tried. The table is created in
    // its new place, and the alterations are still applied to it afterwards. The refusal text from
    // MoveTable is set into the message in the middle of its sentence.
    run.access.failing = {L"check move fact"};
    run.access.alterations.Append(8, 5, 1, L"fact.region", L"Add column region",
                                  TargetSql(L"ALTER TABLE fact ADD region int"));
    run.controller.MoveTableSchema(run.controller.m_options, run.controller.m_counters, 5, L"fact", 5, false, false,
                                   false, moved, previous);
    EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"check move fact", L"create fact", L"comment fact"}));
    EXPECT_THAT(run.Information(), Contains(L"fact | Cannot change db/schema, the schemas are far apart, will create "
                                            L"new object anyway."));
    EXPECT_EQ(run.access.alterStatements,
              (std::vector<std::wstring>{L"fact.region|ALTER TABLE fact ADD region int|run"}));
}

TEST(TableSteps, StatisticsReportEachEndedLineOfTheirOutput)
{
    TargetRun run;
    run.access.Add(5, 5, L"fact", 4);
    run.controller.CollectTableStatistics(run.controller.m_options, 5);
    run.controller.DropTableStatistics(run.controller.m_options, run.access.records[5], L"fact.old");
    // Key 77 has no record, so the read fails and the collection is skipped without a message. Of
    // the three log lines only the two ended ones are reported, with their blanks trimmed.
    run.controller.CollectTableStatistics(run.controller.m_options, 77);
    EXPECT_EQ(run.Information(), (std::vector<std::wstring>{L"fact | Statistics collected", L"fact | on two columns",
                                                            L"fact | Table dw.fact statistics dropped."}));
    EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"collect statistics fact", L"drop statistics fact"}));
}

// Alteration ---------------------------------------------------------------

TEST(TableAlteration, TheBuiltInPathRefusesRecreationsAndDisabledDrops)
{
    for (const bool columnDrop : {false, true}) {
        TargetRun run;
        run.access.Add(5, 5, L"fact");
        TargetAccess::structTableChangeList& list = run.access.alterations;
        // Five changes, judged in list order. The different column order (0) is passed over in
        // silence. The codes 1024 and 2 ask for a recreation and are noted, with the description
        // where there is one. The drop (256) depends on the columnDrop argument, and the addition
        // (8) is carried out in both rounds.
        list.Append(0, 5, 0, L"fact", L"Columns validate OK - but different column order.\n", TargetSql(L""));
        list.Append(1024, 5, 1, L"fact.code", L"Alter name from code.", TargetSql(L""));
        list.Append(2, 5, 0, L"fact", L"", TargetSql(L""));
        list.Append(256, 5, 2, L"fact.old", L"Drop column old", TargetSql(L"ALTER TABLE fact DROP old"));
        list.Append(8, 5, 3, L"fact.region", L"Add column region", TargetSql(L"ALTER TABLE fact ADD region int"));
        run.controller.AppAlterTable(run.controller.m_options, 5, L"fact", 5, false, columnDrop, false);
        std::vector<std::wstring> information{
            L"fact.code | **NOTE** this object requires recreating for this change: Alter name from code.",
            L"fact | **NOTE** this object requires recreating to match the metadata."};
        std::vector<std::wstring> statements;
        if (columnDrop) {
            information.push_back(L"fact.old | Table Altered - ALTER TABLE fact DROP old");
            statements.push_back(L"fact.old|ALTER TABLE fact DROP old|run");
        } else {
            information.push_back(L"fact.old | ** NOTE ** this object requires a column drop which is disabled.");
        }
        information.push_back(L"fact.region | Table Altered - ALTER TABLE fact ADD region int");
        statements.push_back(L"fact.region|ALTER TABLE fact ADD region int|run");
        EXPECT_EQ(run.Information(), information);
        EXPECT_EQ(run.access.alterStatements, statements);
        // The timestamp is renewed once for each statement that ran: twice when the drop is
        // allowed, once when it is not.
        EXPECT_EQ(run.access.timestamps, static_cast<int>(statements.size()));
    }
}

TEST(TableAlteration, TeradataStatisticsGoBeforeAColumnDropAndReorganisingIsPassedOn)
{
    TargetRun run;
    run.access.kind = 'T';
    run.access.Add(5, 5, L"fact", 4);
    // Codes combine as bits: 256 | 32 is 288, a drop together with a change of data type. The drop
    // must be recognised by its bit, since a comparison with 256 would miss it.
    run.access.alterations.Append(256 | 32, 5, 2, L"fact.old", L"", TargetSql(L"ALTER TABLE fact DROP old"));
    run.access.alterations.Append(8, 5, 3, L"fact.region", L"", TargetSql(L"ALTER TABLE fact ADD region int"));
    // With changes not applied the statements are handed on as "kept" and no timestamp is renewed.
    // The statistics step is called all the same, once, for the column drop and not for the
    // addition.
    run.controller.m_options.ApplyChanges.Value = false;
    run.controller.AppAlterTable(run.controller.m_options, 5, L"fact", 5, true, true, false);
    EXPECT_EQ(run.access.statisticsDrops, 1);
    EXPECT_EQ(run.access.alterStatements,
              (std::vector<std::wstring>{L"fact.old|ALTER TABLE fact DROP old|kept|reorganise",
                                         L"fact.region|ALTER TABLE fact ADD region int|kept|reorganise"}));
    EXPECT_EQ(run.access.timestamps, 0);
}

TEST(TableAlteration, OtherObjectTypesAndTabularTargetsAreNotAltered)
{
    TargetRun run;
    // Two separate reasons to leave a table alone: the object type 8 is not one that is altered,
    // and the database type 12 is tabular. The prepared change would be noted in alterStatements
    // if either were let through.
    run.access.Add(8, 8, L"load_x");
    run.access.Add(5, 5, L"tab", 12);
    run.access.alterations.Append(8, 5, 3, L"x", L"", TargetSql(L"ALTER"));
    run.controller.AppAlterTable(run.controller.m_options, 8, L"load_x", 8, false, true, false);
    run.controller.AppAlterTable(run.controller.m_options, 5, L"tab", 5, false, true, false);
    EXPECT_THAT(run.access.alterStatements, IsEmpty());
}

// Five changes of four kinds. The order change is not handed to the generator, so four remain when
// drops are allowed and two, the addition and the change of data type, when they are not.
TableInformationCompareResult CustomChanges()
{
    TableInformationCompareResult result;
    result.actualTable = TableInformation{};
    result.changes = {ColumnOrderChange{}, ColumnDeletion{L"OLD_A"}, ColumnAddition{L"region"},
                      ColumnDeletion{L"old_b"}, ColumnDataTypeChange{L"amount", L"decimal(12,2)", L"int"}};
    return result;
}

TEST(TableAlteration, TheCustomPathJudgesEachChangeAndRunsOneBlock)
{
    for (const bool columnDrop : {false, true}) {
        TargetRun run;
        // Database type 13 leads to the custom path, where the table is validated and one block is
        // generated. The built-in path asks AlterTable for a list of changes and runs a statement
        // for each.
        run.access.Add(5, 5, L"fact", 13);
        run.access.validation = CustomChanges();
        run.controller.AppAlterTable(run.controller.m_options, 5, L"fact", 5, false, columnDrop, false);
        std::vector<std::wstring> information{L"fact | validated"};
        if (!columnDrop) {
            information.push_back(L"fact.OLD_A | ** NOTE ** this object requires a column drop which is disabled.");
            information.push_back(L"fact.old_b | ** NOTE ** this object requires a column drop which is disabled.");
        }
        information.push_back(L"fact | Table Altered - ALTER TABLE t ...");
        EXPECT_EQ(run.Information(), information);
        // The refused deletions are taken out before the DDL is generated, so the block cannot
        // hold a drop that the options forbid. The order change is missing from the count in both
        // rounds.
        EXPECT_THAT(run.access.generatedFrom, ElementsAre(columnDrop ? 4u : 2u));
        EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"validate fact", L"block fact"}));
        // One block means one timestamp, however many changes it holds.
        EXPECT_EQ(run.access.timestamps, 1);
    }
}

TEST(TableAlteration, TheCustomPathLeavesTheTargetAloneWithoutApply)
{
    TargetRun run;
    run.access.Add(5, 5, L"fact", 13);
    run.access.validation = CustomChanges();
    // The validation and the generation still take place, and the generated text is still shown.
    // What is left out is the block on the target and the new timestamp.
    run.controller.m_options.ApplyChanges.Value = false;
    run.controller.AppAlterTable(run.controller.m_options, 5, L"fact", 5, false, true, false);
    EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"validate fact"}));
    EXPECT_THAT(run.Information(), Contains(L"fact | Table Altered - ALTER TABLE t ..."));
    EXPECT_EQ(run.access.timestamps, 0);
}

TEST(TableAlteration, TheCustomPathReportsItsFailures)
{
    struct Case {
        const char* name;
        TableInformationCompareResult validation;
        std::string validationFailure;
        std::string ddlFailure;
        std::set<std::wstring> failing;
        std::vector<std::wstring> information;
    };
    // With nothing but a different order no change is accepted, so the step ends after the
    // validation notice: no DDL is asked for and no alteration is reported.
    TableInformationCompareResult orderOnly;
    orderOnly.changes = {ColumnOrderChange{}};
    // Both exceptions are caught in the step and reported as a failed validation, whether the
    // validation or the generator threw them. A block that the target refuses is reported as a
    // failed alteration, with the target's own error text.
    const std::vector<Case> cases{
        {"column order only", orderOnly, "", "", {}, {L"fact | validated"}},
        {"no template",
         CustomChanges(),
         "",
         "no Alter DDL template",
         {},
         {L"fact | validated", L"fact | ** NOTE ** Validate Table failed - no Alter DDL template"}},
        {"no table information",
         CustomChanges(),
         "table information not available",
         "",
         {},
         {L"fact | validated", L"fact | ** NOTE ** Validate Table failed - table information not available"}},
        {"failed block",
         CustomChanges(),
         "",
         "",
         {L"block fact"},
         {L"fact | validated", L"fact | ** NOTE ** Alter Table failed - the target refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetRun run;
        run.access.Add(5, 5, L"fact", 13);
        run.access.validation = c.validation;
        run.access.validationFailure = c.validationFailure;
        run.access.alterDdlFailure = c.ddlFailure;
        run.access.failing = c.failing;
        run.controller.AppAlterTable(run.controller.m_options, 5, L"fact", 5, false, true, false);
        EXPECT_EQ(run.Information(), c.information);
    }
}

TEST(TableAlteration, EachChangeIsDescribedWithItsCode)
{
    auto columns = structVqlColumns::Create();
    columns->count = 1;
    columns->columns[0].colName = L"Amount";
    structVqlObject object;
    object.name = L"fact";
    // Joins the three results in one text: the name to show, the description and the numeric code.
    // The codes are the same ones the built-in list uses, for instance 8 for an added column and
    // 256 for a dropped one.
    const auto described = [&](const TableChange& change) {
        const DeployerController::DescribedChange d = DeployerController::DescribeTableChange(object, *columns, change);
        return d.DisplayName + L" | " + d.Description + L" | " + std::to_wstring(d.Code);
    };
    EXPECT_EQ(described(TableCreation{}), L"fact | fact does not exist | 1");
    EXPECT_EQ(described(TableAdditionalInformationChange{L"S", L"Storage", L"COLUMN", L"ROW"}),
              L"fact | Alter Storage from ROW to COLUMN | 2048");
    EXPECT_EQ(described(ColumnOrderChange{}), L"fact | Columns validate OK - but different column order | 0");
    EXPECT_EQ(described(ColumnDeletion{L"gone"}), L"fact.gone | Drop column gone | 256");
    // The column is looked up without regard to case, and the display name takes the spelling of
    // the column list, fact.Amount. The description keeps the spelling of the change. A column
    // that is not in the list, such as gone above, keeps its own spelling in both.
    EXPECT_EQ(described(ColumnAddition{L"AMOUNT"}), L"fact.Amount | Add column AMOUNT | 8");
    EXPECT_EQ(described(ColumnNameChange{L"amount", L"amt"}), L"fact.Amount | Alter name from amt | 16");
    // The new value comes first and the old one second, so ("bigint", "int") reads "from int to
    // bigint". Swapping them would still compile and would turn the message round.
    EXPECT_EQ(described(ColumnDataTypeChange{L"amount", L"bigint", L"int"}),
              L"fact.Amount | Alter data type from int to bigint | 32");
    EXPECT_EQ(described(ColumnAdditionalInformationChange{L"amount", L"N", L"Nulls", L"NOT NULL", L"NULL"}),
              L"fact.Amount | Alter Nulls from NULL to NOT NULL | 2048");
}

// Views ------------------------------------------------------------------

// Each view has one outcome: a failed retry is said only when it was the
// last, and a view made on a later retry was never said to have failed.
TEST(ViewLoop, AFailedViewIsRetriedUntilItIsCreated)
{
    TargetRun run;
    run.Object(18, 18, L"sales_view");
    run.Object(12, 12, L"dim_view");
    // Both views fail in the first pass and again in the retry that DeployTablesAndViews makes at
    // its end. They stay on the retry list, and the failure is written to the trace alone.
    run.access.failing = {L"create view sales_view", L"create view dim_view"};
    run.controller.DeployTablesAndViews();
    EXPECT_EQ(run.model.GetViewRetries().size(), 2u);
    EXPECT_TRUE(run.Traced(L"Retrying CREATE VIEW statements"));
    EXPECT_TRUE(run.Traced(L"Create view dw.sales_view retry has Failed!!!"));
    EXPECT_THAT(run.Information(), Not(Contains(HasSubstr(L"retry failed.")))) << "a later retry follows";

    // The last retry succeeds for one of them and says the other failed, once.
    run.access.failing = {L"create view dim_view"};
    run.controller.RetryViewCreation(run.controller.m_options);
    const std::vector<std::wstring> information = run.Information();
    EXPECT_EQ(std::count(information.begin(), information.end(), L"dw.sales_view | View (re) created on retry"), 1);
    EXPECT_EQ(std::count(information.begin(), information.end(), L"dw.dim_view | View (re) create retry failed."), 1);
    EXPECT_THAT(information, Not(Contains(L"dw.sales_view | View (re) create retry failed.")));
    // The closing line counts the views that were tried again, two, although only one of them was
    // created.
    EXPECT_EQ(run.view.Progress().back(), L"Recreated 2 views");
}

// An object fails when the last of its steps failed: a table that cannot be
// made, a view that fails its retries, an index; a view made on its retry
// has not failed. Any failure makes the install partial.
TEST(TargetFailures, ObjectsWhoseLastStepFailedAreCountedAndTheInstallIsPartial)
{
    for (const bool failures : {false, true}) {
        SCOPED_TRACE(failures);
        TargetRun run;
        // The status is set before the steps so that the test can see it being lowered. A run
        // without failures must leave it as it is.
        run.model.SetApplicationStatus(L"Completed");
        run.Object(5, 5, L"fact");
        run.Object(6, 6, L"dim");
        run.Object(18, 18, L"made_on_retry");
        run.Object(19, 18, L"never_made");
        run.Object(10, 10, L"fact_ix");
        run.access.objects[L"fact"] = {5, 5, L""};
        run.controller.indexTables[10] = 5;
        // This view fails in both rounds of the loop. It must not be counted in either, because
        // the later retry makes it.
        run.access.failing = {L"create view made_on_retry"};
        if (failures)
            run.access.failing.insert({L"create dim", L"create view never_made", L"create index fact_ix"});
        run.controller.DeployTablesAndViews();
        // From here on the view can be created. The other entries stay in the set, so the retry
        // and the index loop below still meet their failures.
        run.access.failing.erase(L"create view made_on_retry");
        run.controller.RetryViewCreation(run.controller.m_options);
        run.controller.DeployIndexes();
        run.controller.ReportFailedStatements();

        EXPECT_THAT(run.Information(), Contains(L"dw.made_on_retry | View (re) created on retry"));
        // Failures on targets have a counter of their own and do not add to the failed statements.
        // The three counted are the table dim, the view never_made and the index fact_ix.
        EXPECT_EQ(run.controller.m_counters.StatementsFailed, 0);
        EXPECT_EQ(run.controller.m_counters.TargetObjectsFailed, failures ? 3 : 0);
        const std::wstring line = L"3 objects could not be created, altered, dropped or compiled on their targets.";
        if (failures) {
            EXPECT_THAT(run.Information(), Contains(line));
            EXPECT_EQ(run.model.GetApplicationStatus(), L"Partial Install");
        } else {
            EXPECT_THAT(run.Information(), Not(Contains(::testing::HasSubstr(L"could not be created"))));
            EXPECT_EQ(run.model.GetApplicationStatus(), L"Completed");
        }
    }
}

TEST(ViewLoop, AnExistingViewIsRecreatedAndDroppedOnlyWhenItCannotReplaceItself)
{
    for (const int canReplace : {0, 1}) {
        TargetRun run;
        run.Object(18, 18, L"sales_view");
        run.access.onTarget.insert(18);
        // A view that can replace itself is created straight over the old one. Otherwise its
        // replications are taken away first and then the view is dropped. The creation, the
        // comments and the new replications follow in both rounds.
        run.access.views[18].canReplace = canReplace;
        run.Kind(18).Exists->Value = TableViewRecreate;
        run.controller.DeployTablesAndViews();
        std::vector<std::wstring> calls;
        if (canReplace == 0) {
            calls.push_back(L"unreplicate sales_view");
            calls.push_back(L"drop view sales_view");
        }
        for (const wchar_t* call : {L"create view sales_view", L"comment sales_view", L"replicate sales_view"})
            calls.push_back(call);
        EXPECT_EQ(run.access.calls, calls);
        EXPECT_THAT(run.Information(), Contains(L"sales_view | The view dw.sales_view already exists."));
        EXPECT_THAT(run.Information(), Contains(L"sales_view | View  dw.sales_view created."));
    }
}

// Indexes ----------------------------------------------------------------

TEST(IndexLoop, TheIndexOfARecreatedTableIsCreatedWithoutADrop)
{
    struct Case {
        int tableExists;
        std::vector<std::wstring> calls;
    };
    // The drop of a recreated table has already taken its indexes away, so dropping the index
    // again would fail on the target. An altered table keeps its indexes, and the option for
    // existing indexes, recreate by default here, then gives a drop and a creation.
    for (const Case& c : std::vector<Case>{{TableViewRecreate, {L"create index fact_idx"}},
                                           {TableViewAlter, {L"drop index fact_idx", L"create index fact_idx"}}}) {
        TargetRun run;
        run.Object(5, 5, L"fact");
        run.Object(10, 10, L"fact_idx");
        run.access.objects[L"fact"] = {5, 5, L""};
        run.controller.indexTables[10] = 5;
        run.Kind(5).Exists->Value = c.tableExists;
        // The table loop does not run in this test, so the state it would leave behind is set by
        // hand. Without it the table would count as new.
        run.model.MarkTableExisted(L"fact");
        run.controller.DeployIndexes();
        EXPECT_EQ(run.access.calls, c.calls);
        EXPECT_THAT(run.view.Progress(), Contains(L"Created 1 indexes"));
    }
}

TEST(IndexLoop, TheHeaderAndTheTableReadAheadServeTheCreation)
{
    for (const bool readable : {true, false}) {
        TargetRun run;
        run.Object(5, 5, L"fact");
        run.Object(10, 10, L"fact_idx");
        run.access.objects[L"fact"] = {5, 5, L""};
        // The held header gives the table's key, 5, while indexTables stays empty. The index can
        // therefore be created only if the loop uses the header and does not depend on the look-up
        // by key.
        run.access.heldHeaders[10] = 5;  // no key look-up answers
        if (!readable)
            run.access.unreadable.insert(5);
        run.controller.DeployIndexes();
        EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"create index fact_idx"}));
        // A table that cannot be read completely is left to the creation.
        EXPECT_THAT(run.access.creations,
                    ElementsAre(readable ? L"fact|table read|header held" : L"fact_idx|header held"));
    }
}

TEST(IndexLoop, TheIndexOfANewTableFollowsTheNewIndexOption)
{
    TargetRun run;
    run.Object(5, 5, L"fact");
    run.Object(10, 10, L"fact_idx");
    // This index has no table: its look-up gives -2. It is passed over without a call, a message
    // or a count, and the index beside it is still created.
    run.Object(11, 10, L"orphan_idx");
    run.access.objects[L"fact"] = {5, 5, L""};
    run.controller.indexTables[10] = 5;
    // The table did not exist before the run, so this option decides and the one for existing
    // indexes is not consulted. No drop comes before the creation.
    run.Kind(5).IndexNew->Value = TableViewCreate;
    run.controller.DeployIndexes();
    EXPECT_EQ(run.access.calls, (std::vector<std::wstring>{L"create index fact_idx"}));
    EXPECT_EQ(run.controller.m_counters.ItemsCreated, 1);
    EXPECT_THAT(run.Information(), ElementsAre(L"fact_idx | Index  fact_idx created."));
}

}  // namespace
}  // namespace Orvalin::Deployment
