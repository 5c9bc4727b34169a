// The deployer model: what adding, finding and resetting do, through the
// interface the deployment engine uses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DaoLib/Rows/AdminRows.h"
#include "Deployment/DeployerModel.h"

namespace Orvalin::Deployment {
namespace {

// Pins down the contract of an in-memory store that gathers one deployment's objects, name and key
// mappings, retries, messages and summary. GoogleTest builds a new fixture object for each test,
// so no state passes from one to the next. Calls go through the interface reference, and the
// concrete object is read directly where a test must see a container itself, for instance to prove
// that a lookup inserted nothing. Objects are added before new keys are assigned, since those
// setters look for an existing entry. The last test stands apart and checks how a repository row
// becomes a saved template.
class DeployerModelTest : public ::testing::Test {
protected:
    DeployerModel concrete;
    // Both names denote one object, so a change made through the interface shows at once in the
    // concrete containers. Members are initialised in declaration order, so `concrete` has to stay
    // above the reference that binds to it.
    IDeployerModel& model = concrete;
};

TEST_F(DeployerModelTest, AFreshModel)
{
    // Tracing on and file-set mode are the constructor's values. The reset test ends with both
    // reversed.
    EXPECT_TRUE(model.IsFileSetApplication());
    EXPECT_FALSE(model.IsXmlApplication());
    EXPECT_TRUE(model.IsTraceEnabled());
    // The neutral load type is this literal text, not an empty string, and Reset puts the same
    // text back.
    EXPECT_EQ(model.GetDefaultLoadTypeName(), L"(None)");
    // Taking addresses works because these getters return references to stored strings. Nothing
    // changes the model during the loop, so the pointers stay valid.
    for (const CString* text :
         {&model.GetMetaDsn(), &model.GetMetaUser(), &model.GetMetaPassword(), &model.GetTnsServiceName(),
          &model.GetTdpid(), &model.GetMetaDatabase(), &model.GetMetaSchema(), &model.GetMetaSchemaPrefix(),
          &model.GetPromptedSchema(), &model.GetDdlFileName(), &model.GetProcedureLineInsertPrefix(),
          &model.GetScriptLineInsertPrefix(), &model.GetApplicationStatus(), &model.GetObjectFileName(),
          &model.GetMessages(), &model.GetDefaultLoadScriptConnection(), &model.GetDefaultLoadScriptTemplate(),
          &model.GetKelUserName()})
        EXPECT_EQ(*text, L"");
    // Key 0 with kind -1 is the empty state of the pending load. Clearing, taking and resetting
    // all come back to this pair.
    EXPECT_EQ(model.GetPendingLoad().Key, 0);
    EXPECT_EQ(model.GetPendingLoad().Kind, -1);
    EXPECT_EQ(model.GetSummary(), DeploymentSummary{});
    EXPECT_FALSE(model.HasApplicationObjects());
}

TEST_F(DeployerModelTest, FindNewKeyTellsUnassignedFromZero)
{
    model.AddApplicationObject(10, 5, L"Sales");
    model.AddApplicationObject(20, 5, L"Stock");
    // 0 is assigned here as a new key and must not be confused with -1, which marks an entry that
    // has none yet.
    model.SetNewKeyByKey(20, 0);
    struct Case {
        int key;
        bool result;
        int written;
    };
    // Traced: 10 is found with its new key still -1, giving true and -1. 20 is found with 0,
    // giving false and 0. 30 has no entry, giving false and an untouched 99. The result alone
    // cannot tell 20 from 30, so a caller who needs the difference must look at the output.
    const Case cases[] = {{10, true, -1}, {20, false, 0}, {30, false, 99}};
    for (const Case& c : cases) {
        // Refilled in each round with a number no entry holds, so that an output left alone can be
        // told from one that was written.
        int written = 99;
        EXPECT_EQ(model.FindNewKey(c.key, &written), c.result) << c.key;
        EXPECT_EQ(written, c.written) << c.key;
        // The output pointer is optional: null skips the write and leaves the result the same.
        EXPECT_EQ(model.FindNewKey(c.key, nullptr), c.result) << c.key;
    }
    // Assigning by name ignores letter case, so this reaches the entry added as Sales with key 10.
    model.SetNewKeyByName(L"SALES", 40);
    int written = 0;
    EXPECT_TRUE(model.FindNewKey(10, &written));
    EXPECT_EQ(written, 40);
}

TEST_F(DeployerModelTest, AddingObjectsSetsTheFlags)
{
    struct Case {
        int firstType;
        int secondType;
        const wchar_t* secondName;
        bool duplicate;
    };
    // The flag needs the same name in any letter case, the same type, and a type for which repeats
    // count. The 1 and 3 pair shares its name but not its type, and the 5 and 5 pair shares both,
    // yet neither raises it.
    const Case cases[] = {
        {1, 1, L"load_sales", true},                                 // two procedures, names in any letter case
        {3, 3, L"LOAD_SALES", true},                                 // two scripts
        {1, 3, L"load_sales", false}, {5, 5, L"load_sales", false},  // two tables
        {1, 1, L"load_stock", false},
    };
    for (const Case& c : cases) {
        // A new model for each row, because the objects of an earlier row, and a flag they raised,
        // would otherwise affect the next result.
        DeployerModel fresh;
        fresh.AddApplicationObject(1, c.firstType, L"Load_Sales");
        const ApplicationObject& added = fresh.AddApplicationObject(2, c.secondType, c.secondName);
        EXPECT_EQ(fresh.HasDuplicateObjects(), c.duplicate) << c.firstType << " " << c.secondType;
        EXPECT_EQ(added.Key, 2);
        // -1 means not known yet in these three fields, which leaves 0 free as a real value.
        // TableExisted is a separate yes or no that starts as no.
        EXPECT_EQ(added.NewKey, -1);
        EXPECT_EQ(added.TargetDatabaseType, -1);
        EXPECT_EQ(added.TableExists, -1);
        EXPECT_FALSE(added.TableExisted);
    }

    // The flags follow the type number: 5 alone raises the fact flag and leaves the ODS flag down.
    // The ODS and normal flags are checked once 26 and 27 are both in.
    model.AddApplicationObject(1, 5, L"f");
    EXPECT_TRUE(model.HasFactObjects());
    EXPECT_FALSE(model.HasOdsObjects());
    model.AddApplicationObject(2, 26, L"o");
    model.AddApplicationObject(3, 27, L"n");
    EXPECT_TRUE(model.HasOdsObjects());
    EXPECT_TRUE(model.HasNormalObjects());

    // The delete list sets no flag and takes key -1.
    DeployerModel deletes;
    const ApplicationObject& gone = deletes.AddDeleteObject(5, L"Old");
    EXPECT_EQ(gone.Key, -1);
    EXPECT_FALSE(deletes.HasFactObjects());
    // The two lists are separate. A queued deletion is found by its own lookup in any letter case,
    // but does not count as an application object.
    EXPECT_TRUE(deletes.IsInDeleteObjects(L"OLD"));
    EXPECT_FALSE(deletes.HasApplicationObjects());
}

TEST_F(DeployerModelTest, ObjectLookUps)
{
    // Entries keep the order of adding, so an index is the key minus one: objects[3] and
    // objects[4] are the two entries named dup. The first two share a name and differ in type.
    model.AddApplicationObject(1, 11, L"Äther");
    model.AddApplicationObject(2, 5, L"äther");
    model.AddApplicationObject(3, 1, L"proc");
    model.AddApplicationObject(4, 5, L"dup");
    model.AddApplicationObject(5, 5, L"DUP");

    // Names compare in their Unicode upper case; the first entry wins.
    model.SetConnectionNewKey(L"ÄTHER", 70);
    // The 2 lands in TargetDatabaseType and the 1 in TableExists, on key 4 only. Key 5 has the
    // same name and keeps its -1.
    model.SetExistingTableState(L"Dup", 2, 1);
    structVqlObject existing;
    existing.name = L"dup";
    existing.objKey = 812;
    model.SetExistingObject(L"dup", existing);
    // The mark is put on the entry itself, so it may come before the new key: key 4 is marked
    // here, gets 90 on the next line, and is then found through 90.
    model.MarkTableExisted(L"DUP");
    model.SetNewKeyByName(L"dup", 90);
    // Key 5 can be reached only by its key, since every assignment by name stops at key 4.
    model.SetNewKeyByKey(5, 91);
    model.SetNewKeyByKey(99, 1);  // no entry: nothing

    const auto& objects = model.GetApplicationObjects();
    EXPECT_EQ(objects[0].NewKey, 70);
    EXPECT_EQ(objects[1].NewKey, -1);
    EXPECT_EQ(objects[3].TargetDatabaseType, 2);
    EXPECT_EQ(objects[3].TableExists, 1);
    EXPECT_EQ(objects[4].TableExists, -1);
    ASSERT_TRUE(objects[3].ExistingObject);
    EXPECT_EQ(*objects[3].ExistingObject, existing);
    EXPECT_FALSE(objects[4].ExistingObject);
    // The argument is the new key, not the application key. 90 leads to the marked entry, 91 to
    // one that was never marked, and 12345 to none, which also gives false.
    EXPECT_TRUE(model.TableExisted(90));
    EXPECT_FALSE(model.TableExisted(91));
    EXPECT_FALSE(model.TableExisted(12345));

    // A connection key goes to connections only.
    model.SetConnectionNewKey(L"proc", 5);
    EXPECT_EQ(objects[2].NewKey, -1);

    EXPECT_TRUE(model.HasApplicationObjectKey(3));
    EXPECT_FALSE(model.HasApplicationObjectKey(6));
    // The name matches in any letter case but the type must be equal, so proc is not found as type
    // 3.
    EXPECT_TRUE(model.HasApplicationObject(L"PROC", 1));
    EXPECT_FALSE(model.HasApplicationObject(L"proc", 3));
    EXPECT_TRUE(model.HasProcedureOrScript(1, L"Proc"));
    // False although a type 5 entry named dup exists: this lookup does not accept that type. It
    // also takes the type before the name, the reverse of HasApplicationObject.
    EXPECT_FALSE(model.HasProcedureOrScript(5, L"dup"));
    EXPECT_EQ(model.FindApplicationObject(4)->NewKey, 90);
    EXPECT_FALSE(model.FindApplicationObject(6));
}

TEST_F(DeployerModelTest, TemplateNamesKeepTheFirstAndReadsInsert)
{
    model.AddTemplateName(7, L"A");
    model.AddTemplateName(7, L"B");
    EXPECT_EQ(model.GetTemplateName(7), L"A");
    // Counted in the container because asking the getter would itself create the entry.
    EXPECT_EQ(concrete.TemplateNames.count(8), 0u);
    // Reading an unknown key returns an empty name and also stores it, so the count goes from 0 to
    // 1.
    EXPECT_EQ(model.GetTemplateName(8), L"");
    EXPECT_EQ(concrete.TemplateNames.count(8), 1u);
    // Adding never replaces an entry, and the read above has just made one, so key 8 stays empty.
    // A name must be added before its key is first read.
    model.AddTemplateName(8, L"C");
    EXPECT_EQ(model.GetTemplateName(8), L"");
    model.ClearTemplateNames();
    EXPECT_TRUE(concrete.TemplateNames.empty());
}

TEST_F(DeployerModelTest, NameMappingsAndLetterCase)
{
    model.AddSchedulerMapping(L"NIGHTLY", L"Night");
    model.AddDatabaseMapping(L"SALES", L"sales_dw");
    model.AddDatabaseMapping(L"sales", L"later pair is never found");
    model.AddSchemaMapping(L"DBO", L"dw");
    model.AddTableSpaceMapping(L"USERS", L"data01");

    // Scheduler names must match exactly, letter case included. The database, schema and table
    // space lookups below ignore it.
    EXPECT_TRUE(model.HasSchedulerMapping(L"NIGHTLY"));
    EXPECT_FALSE(model.HasSchedulerMapping(L"Nightly"));
    // The scheduler lookup returns a pointer, null on a miss, so the assertion must stop the test
    // before the dereference.
    ASSERT_NE(model.FindSchedulerMapping(L"NIGHTLY"), nullptr);
    EXPECT_EQ(*model.FindSchedulerMapping(L"NIGHTLY"), L"Night");
    EXPECT_EQ(model.FindSchedulerMapping(L"Nightly"), nullptr);

    EXPECT_TRUE(model.HasDatabaseMapping(L"Sales"));
    EXPECT_EQ(model.FindDatabaseMapping(L"Sales"), L"sales_dw");
    EXPECT_TRUE(model.HasSchemaMapping(L"dbo"));
    EXPECT_EQ(model.FindSchemaMapping(L"Dbo"), L"dw");
    EXPECT_TRUE(model.HasTableSpaceMapping(L"users"));
    EXPECT_EQ(model.FindTableSpaceMapping(L"Users"), L"data01");
    // A miss gives an empty result rather than empty text, so having no mapping differs from a
    // mapping to an empty name.
    EXPECT_FALSE(model.FindTableSpaceMapping(L"temp"));
    EXPECT_FALSE(model.FindDatabaseMapping(L"other"));
    EXPECT_FALSE(model.FindSchemaMapping(L"other"));
}

TEST_F(DeployerModelTest, KeyMappingsNewConnectionsAndJobs)
{
    model.AddTargetKeyMapping(3, 30);
    // The first value for a key stays, so 3 still leads to 30. Target and table keys are held
    // apart: 3 is known only to the first and 4 only to the second.
    model.AddTargetKeyMapping(3, 31);
    model.AddTableKeyMapping(4, 40);
    EXPECT_TRUE(model.HasTargetKeyMapping(3));
    EXPECT_EQ(model.FindTargetKeyMapping(3), 30);
    EXPECT_FALSE(model.FindTargetKeyMapping(4));
    EXPECT_EQ(model.FindTableKeyMapping(4), 40);
    EXPECT_FALSE(model.HasTableKeyMapping(3));

    model.AddApplicationObject(1, 11, L"Warehouse");
    model.SetConnectionNewKey(L"warehouse", 55);
    EXPECT_EQ(model.GetNewConnectionKey(L"Warehouse"), -1);  // not created by this deployment
    // The lookup by name joins two lists: the connection object named Warehouse supplies 55, and
    // 55 must also be listed as new. Until this call the second half is missing and the answer is
    // -1.
    model.AddNewConnection(55, L"WAREHOUSE");
    model.AddNewConnection(56, L"Staging");
    EXPECT_TRUE(model.IsNewConnectionKey(55));
    // The new key is what counts here. 1 is the connection's application key and is not
    // recognised.
    EXPECT_FALSE(model.IsNewConnectionKey(1));
    EXPECT_EQ(model.GetNewConnectionKey(L"warehouse"), 55);
    EXPECT_EQ(model.GetNewConnectionKey(L"Staging"), -1);  // no object of that name

    model.AddJob(0, L"Nightly Load");
    model.AddJob(0, L"nightly load");
    // Both jobs are kept although their names differ only in letter case, but a resolution goes to
    // the first match. The second keeps an empty name and no existing key.
    model.SetJobResolution(L"NIGHTLY LOAD", L"Nightly Load 2", 812);
    model.SetJobResolution(L"absent", L"x", 1);
    ASSERT_EQ(model.GetJobs().size(), 2u);
    EXPECT_EQ(model.GetJobs()[0].ResolvedName, L"Nightly Load 2");
    EXPECT_EQ(model.GetJobs()[0].ExistingJobKey, 812);
    EXPECT_EQ(model.GetJobs()[1].ResolvedName, L"");
    EXPECT_FALSE(model.GetJobs()[1].ExistingJobKey);
    model.ClearJobs();
    EXPECT_TRUE(model.GetJobs().empty());
}

TEST_F(DeployerModelTest, SavedKeysAreStoredAndReadByTheirOwnKeys)
{
    model.AddApplicationObject(10, 1, L"p");
    model.AddApplicationObject(40, 1, L"q");
    // 40 is now both the new key of entry 10 and the application key of entry 40, so a lookup by
    // the wrong kind of key would show.
    model.SetNewKeyByKey(10, 40);

    // Stored through the entry whose new key is 40, read through its application key 10.
    model.SetSavedProcedureKeys(40, 1, std::nullopt, 3);
    // Filled beforehand so that a saved empty value has to be written over the 7, as b shows.
    std::optional<int> a = 7, b = 7, c = 7;
    model.GetSavedProcedureKeys(10, a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(b);
    EXPECT_EQ(c, 3);
    a = b = c = 7;
    // Entry 40 exists but had no procedure keys saved, so the output is emptied. That differs from
    // a key without an entry, which leaves the outputs alone.
    model.GetSavedProcedureKeys(40, a, b, c);
    EXPECT_FALSE(a);

    // Cube keys go by the application key both ways.
    model.SetSavedCubeKeys(40, 4, 5, 6);
    a = b = c = std::nullopt;
    model.GetSavedCubeKeys(40, a, b, c);
    EXPECT_EQ(b, 5);

    // No matching entry: the outputs stay as they were.
    a = b = c = 9;
    model.GetSavedProcedureKeys(99, a, b, c);
    model.GetSavedCubeKeys(99, a, b, c);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 9);
    // No check follows: with no entry to write to, the calls only have to return.
    model.SetSavedProcedureKeys(99, 1, 1, 1);
    model.SetSavedCubeKeys(99, 1, 1, 1);
}

TEST_F(DeployerModelTest, FindingLinesNeverInserts)
{
    EXPECT_EQ(model.FindConnectionLine(12), nullptr);
    EXPECT_EQ(model.FindTargetLine(3), nullptr);
    // Looks at the containers because a null result alone would not show that nothing was
    // inserted. Template names behave the other way.
    EXPECT_TRUE(concrete.ConnectionLines.empty());
    EXPECT_TRUE(concrete.TargetLines.empty());

    ConnectionLineRecord first;
    first.ConnectionName = L"A";
    model.SetConnectionLine(12, first);
    // Held across the next set to show that the record is replaced in its slot: whoever keeps this
    // pointer sees the new content.
    ConnectionLineRecord* stored = model.FindConnectionLine(12);
    ASSERT_NE(stored, nullptr);
    ConnectionLineRecord second;
    second.ConnectionName = L"B";
    model.SetConnectionLine(12, second);
    EXPECT_EQ(model.FindConnectionLine(12), stored);  // overwritten in place
    EXPECT_EQ(stored->ConnectionName, L"B");

    TargetLineRecord target;
    target.TargetName = L"dw";
    model.SetTargetLine(3, target);
    EXPECT_EQ(model.FindTargetLine(3)->TargetName, L"dw");
    model.ClearTargetLines();
    // Clearing ends the life of the records, so `stored` must not be used after this. The lookups
    // are made afresh.
    model.ClearConnectionLines();
    EXPECT_EQ(model.FindTargetLine(3), nullptr);
    EXPECT_EQ(model.FindConnectionLine(12), nullptr);
}

// A procedure's text may be the largest thing a run holds: once saved or
// taken, its storage goes with it, not with the next routine's.
TEST_F(DeployerModelTest, APendingTextClearedOrTakenLeavesNoStorageBehind)
{
    // Far above the 1000 character limit used below, so a buffer that was kept cannot pass, while
    // a small built-in string buffer can.
    const CString large(1'000'000, L'x');
    model.SetPendingLoad({5, 1, L""});
    model.AppendPendingLoadText(large);
    model.ClearPendingLoad();
    // Capacity is checked, not length: a string that is merely cleared usually keeps its buffer
    // and would still look empty.
    EXPECT_LT(model.GetPendingLoad().Text.capacity(), 1000u);

    model.SetPendingLoad({6, 3, L""});
    model.AppendPendingLoadText(large);
    // Taking hands over the key, kind and whole text in one step and leaves the model in its empty
    // state.
    const PendingLoadItem taken = model.TakePendingLoad();
    EXPECT_EQ(taken.Key, 6);
    EXPECT_EQ(taken.Kind, 3);
    EXPECT_EQ(taken.Text, large);
    EXPECT_EQ(model.GetPendingLoad().Key, 0);
    EXPECT_EQ(model.GetPendingLoad().Kind, -1);
    EXPECT_LT(model.GetPendingLoad().Text.capacity(), 1000u);
}

TEST_F(DeployerModelTest, ListsPendingLoadMessagesAndConflictActions)
{
    model.SetPendingLoad({5, 1, L"CREATE"});
    // Text is joined as given, without a separator, so the blank has to come from the caller.
    // Messages below are joined the same way.
    model.AppendPendingLoadText(L" PROCEDURE");
    EXPECT_EQ(model.GetPendingLoad().Text, L"CREATE PROCEDURE");
    model.ClearPendingLoad();
    EXPECT_EQ(model.GetPendingLoad().Key, 0);
    EXPECT_EQ(model.GetPendingLoad().Kind, -1);
    EXPECT_EQ(model.GetPendingLoad().Text, L"");

    model.SetMessages(L"a");
    model.AppendMessage(L"b");
    EXPECT_EQ(model.GetMessages(), L"ab");
    model.ClearMessages();
    EXPECT_EQ(model.GetMessages(), L"");

    model.AddIgnoreAction(L"t1");
    model.AddCreateAction(L"t2");
    model.AddUpdateAction(L"t3");
    model.AddRenameAction(L"t4");
    model.AddDeleteAction(L"t5");
    // In the order of the five calls above, since all kinds of action share one list. The loop
    // compares data() with these pointers, so it tests the address and not the letters.
    const wchar_t* const expected[] = {ConflictActionIgnore, ConflictActionCreate, ConflictActionUpdate,
                                       ConflictActionRename, ConflictActionDelete};
    ASSERT_EQ(concrete.ConflictActions.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(concrete.ConflictActions[i].Name, L"t" + std::to_wstring(i + 1));
        EXPECT_EQ(concrete.ConflictActions[i].Action.data(), expected[i]);  // the shared text itself
    }
    EXPECT_EQ(concrete.ConflictActions[0].Action, L"ignore");

    // A view retry has no name, while a procedure retry takes its name before its text. Both are
    // strings, so swapping them would still compile.
    model.AddViewRetry(3, L"CREATE VIEW v", false);
    model.AddProcedureRetry(4, L"p", L"CREATE PROCEDURE p", true);
    model.AddStatisticsTable(12);
    model.AddPostStatement(L"post");
    model.AddOlapSourceKeyStatement(L"scr");
    model.AddOlapOrderKeyStatement(L"odr");
    EXPECT_EQ(model.GetViewRetries()[0].Text, L"CREATE VIEW v");
    EXPECT_EQ(model.GetProcedureRetries()[0].Name, L"p");
    EXPECT_TRUE(model.GetProcedureRetries()[0].Flag);
    EXPECT_EQ(model.GetStatisticsTables(), std::vector<int>{12});
    EXPECT_EQ(model.GetPostStatements(), std::vector<CString>{L"post"});
    EXPECT_EQ(model.GetOlapSourceKeyStatements(), std::vector<CString>{L"scr"});
    EXPECT_EQ(model.GetOlapOrderKeyStatements(), std::vector<CString>{L"odr"});

    model.AddSourceMappingKey(L"Map1", 17);
    // The names match in any letter case and the first pair wins, so map1 gives 17.
    model.AddSourceMappingKey(L"MAP1", 18);
    EXPECT_EQ(model.FindSourceMappingKey(L"map1"), 17);
    EXPECT_FALSE(model.FindSourceMappingKey(L"map2"));
}

TEST_F(DeployerModelTest, SummaryIsCopiedWhole)
{
    DeploymentSummary summary;
    summary.AppNumber = L"12";
    summary.Messages = {L"t - New"};
    summary.DeleteObjectCount = 2;
    summary.AffectedJobs = {L"Nightly"};
    model.SetSummary(summary);
    EXPECT_EQ(model.GetSummary(), summary);
    // The getter gives a reference that can be written through, so this changes the model's own
    // summary.
    model.GetSummary().NewJobCount = 3;
    // Source and destination are the same object here. A setter that cleared its fields before
    // copying would lose the count and the messages.
    model.SetSummary(model.GetSummary());  // its own summary: nothing lost
    EXPECT_EQ(model.GetSummary().NewJobCount, 3);
    EXPECT_EQ(model.GetSummary().Messages, summary.Messages);
}

TEST_F(DeployerModelTest, ResetClearsTheRunAndKeepsWhatOutlivesIt)
{
    // This first group must survive the reset. Each item gets a value unlike its default, so a
    // cleared one would be noticed.
    DeploymentSummary summary;
    summary.AppName = L"Sales";
    model.SetSummary(summary);
    model.AddTemplateName(1, L"tpl");
    model.AddDatabaseMapping(L"a", L"b");
    model.AddSchemaMapping(L"c", L"d");
    model.AddTableKeyMapping(1, 2);
    model.AddSourceMappingKey(L"m", 3);
    model.AddSavedDefaultTemplate({1, 2, 3, L"conn", L"c", std::nullopt, L"r", L"tpl"});
    model.SetKelUserName(L"builder");
    model.SetDefaultLoadScriptConnection(L"conn");
    model.SetDefaultLoadScriptTemplate(L"tpl");

    // From here on everything must be gone or back at its default after the reset.
    model.AddSchedulerMapping(L"s", L"t");
    model.AddTableSpaceMapping(L"u", L"v");
    model.AddTargetKeyMapping(1, 2);
    model.AddNewConnection(1, L"n");
    model.AddApplicationObject(1, 1, L"p");
    model.AddDeleteObject(1, L"q");
    model.AddJob(0, L"j");
    model.AddIgnoreAction(L"x");
    model.AddPostStatement(L"s");
    model.AddViewRetry(1, L"v", false);
    model.AddProcedureRetry(1, L"p", L"t", false);
    model.AddStatisticsTable(1);
    model.SetConnectionLine(1, {});
    model.SetTargetLine(1, {});
    model.SetMetaLogin(L"dsn", L"user", L"secret", 1);
    model.SetDefaultLoadTypeName(L"ODBC");
    model.SetHasDuplicateObjects(true);
    model.SetHasCheckedOutObjects(true);
    model.SetScriptPresent();
    model.SetUseOracleProcs(true);
    model.SetApplicationProductVersion(6008000000.0);
    model.SetInitialisationSettings({true, 30, 300});
    model.SetPendingLoad({4, 3, L"x"});
    model.SetMessages(L"m");

    // These arguments leave an XML application without tracing, the opposite of a new model, so
    // the two checks that follow cannot pass on the constructor's values.
    model.Reset(false, 0);

    EXPECT_TRUE(model.IsXmlApplication());
    EXPECT_FALSE(model.IsTraceEnabled());
    EXPECT_EQ(model.GetSummary().AppName, L"Sales");
    EXPECT_EQ(model.GetTemplateName(1), L"tpl");
    EXPECT_TRUE(model.HasDatabaseMapping(L"a"));
    EXPECT_TRUE(model.HasSchemaMapping(L"c"));
    EXPECT_TRUE(model.HasTableKeyMapping(1));
    EXPECT_EQ(model.FindSourceMappingKey(L"m"), 3);
    EXPECT_EQ(model.GetSavedDefaultTemplates().size(), 1u);
    EXPECT_EQ(model.GetKelUserName(), L"builder");
    EXPECT_EQ(model.GetDefaultLoadScriptConnection(), L"conn");
    EXPECT_EQ(model.GetDefaultLoadScriptTemplate(), L"tpl");

    // Related mappings part ways here: scheduler, table space and target key mappings go, while
    // database, schema and table key mappings stay.
    EXPECT_FALSE(model.HasSchedulerMapping(L"s"));
    EXPECT_FALSE(model.HasTableSpaceMapping(L"u"));
    EXPECT_FALSE(model.HasTargetKeyMapping(1));
    EXPECT_FALSE(model.IsNewConnectionKey(1));
    EXPECT_FALSE(model.HasApplicationObjects());
    EXPECT_TRUE(model.GetDeleteObjects().empty());
    EXPECT_TRUE(model.GetJobs().empty());
    EXPECT_TRUE(concrete.ConflictActions.empty());
    EXPECT_TRUE(model.GetPostStatements().empty());
    EXPECT_TRUE(model.GetViewRetries().empty());
    EXPECT_TRUE(model.GetProcedureRetries().empty());
    EXPECT_TRUE(model.GetStatisticsTables().empty());
    // These lookups do not insert, so null shows that the stored lines were really removed.
    EXPECT_EQ(model.FindConnectionLine(1), nullptr);
    EXPECT_EQ(model.FindTargetLine(1), nullptr);
    EXPECT_EQ(model.GetMetaDsn(), L"");
    EXPECT_EQ(model.GetMetaPassword(), L"");
    EXPECT_EQ(model.GetMetaDsnArchitecture(), 0);
    EXPECT_EQ(model.GetDefaultLoadTypeName(), L"(None)");
    EXPECT_FALSE(model.HasDuplicateObjects());
    EXPECT_FALSE(model.HasCheckedOutObjects());
    EXPECT_FALSE(model.IsScriptPresent());
    EXPECT_FALSE(model.GetUseOracleProcs());
    EXPECT_EQ(model.GetApplicationProductVersion(), 0);
    EXPECT_FALSE(model.GetInitialisationSettings().Flag);
    EXPECT_EQ(model.GetInitialisationSettings().Value2, 0);
    EXPECT_EQ(model.GetPendingLoad().Key, 0);
    EXPECT_EQ(model.GetPendingLoad().Kind, -1);
    EXPECT_EQ(model.GetMessages(), L"");
}

TEST(SavedDefaultTemplate, FromARepositoryRow)
{
    Dao::DbcDefaultTemplateTableRow row;
    row.ddt_connect_key.Set(11);
    row.ddt_table_type_key.Set(5);
    row.ddt_template_key.Set(41);
    row.ddt_operation_type = Dao::TextColumn(L"C");
    row.dc_name = Dao::TextColumn(L"Warehouse");
    row.th_name = Dao::TextColumn(L"wsl_create");
    const SavedDefaultTemplate saved = ToSavedDefaultTemplate(row);
    // Compares all eight fields. Those the row leaves unset become no value in the sixth place and
    // empty text in the seventh, and the connection name comes before the operation type. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(saved, (SavedDefaultTemplate{11, 5, 41, L"Warehouse", L"C", std::nullopt, L"", L"wsl_create"}));
}

}  // namespace
}  // namespace Orvalin::Deployment
