// The destination defaults of application statements (UI configurations,
// column keys, load types, load-script templates, DDL templates, pre-load
// actions), the report of routine generation and the completion's account of
// failed repository statements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"

namespace Orvalin::Deployment {
namespace {

using ::testing::ElementsAre;
using Testing::KeptLog;
using Testing::ScriptedDataAccess;
using Testing::ScriptedView;

// A template that knows its key and nothing else.
class KeyedTemplate : public IVqlTemplateCom {
public:
    // The key is fixed at construction and GetKey hands it back unchanged. The setters that report
    // a result refuse with false, so code that tried to alter a found template would see a
    // failure.
    explicit KeyedTemplate(std::int32_t key) : m_key(key) {}
    bool Save() override { return true; }
    int Delete(bool) override { return DeleteFailed; }
    std::int32_t GetKey() const override { return m_key; }
    bool SetTemplateType(const TemplateType&) override { return false; }
    TemplateType GetTemplateType() const override { return {}; }
    bool SetLegacyType(wchar_t) override { return false; }
    wchar_t GetLegacyType() const override { return 0; }
    bool SetName(const CString&) override { return false; }
    CString GetName() const override { return {}; }
    bool SetDatabaseType(std::int32_t) override { return false; }
    std::int32_t GetDatabaseType() const override { return 0; }
    void SetReadOnly(bool) override {}
    bool IsReadOnly() const override { return true; }
    CString GetAuthor() const override { return {}; }
    bool SetAuthor(const CString&) override { return false; }
    CString GetCreated() const override { return {}; }
    CString GetUpdated() const override { return {}; }
    bool SetPurpose(const CString&) override { return false; }
    CString GetPurpose() const override { return {}; }
    void SetUserKey(std::int32_t) override {}
    std::int32_t GetUserKey() const override { return 0; }
    void SetStatus(const CString&) override {}
    CString GetStatus() const override { return {}; }
    bool SetCode(const CString&) override { return false; }
    CString GetCode(bool*) override { return {}; }
    bool ApplyHeader(const TemplateHeader&) override { return false; }
    const TemplateHeader& GetHeader() const override { return m_header; }
    bool GetTemplateLinks(std::set<TemplateLink>&) override { return false; }

private:
    std::int32_t m_key;
    TemplateHeader m_header;
};

// Targets with their connections, templates linked to connections, and the
// connections' pre-load texts.
class DefaultsDataAccess : public ScriptedDataAccess {
public:
    struct Target {
        int connectionKey = 0;
        CString preLoadAction;
    };
    // Filled under the mapped target keys, not the keys written in the statements: a test first
    // maps, say, 17 to 5 and then describes target 5 here.
    std::map<int, Target> targets;
    // (connection key, link kind) -> template key
    std::map<std::pair<int, int>, int> links;
    std::map<CString, int> templatesByName;
    std::map<int, CString> preLoadTexts;
    // Keys asked for, in call order. Tests compare the whole list, so it shows both which key was
    // used and that no extra read took place.
    std::vector<int> targetReads;

    // Derives the database type from the kind letter the fixture sets: 'T' gives 4, 'O' 5, 'D' 3
    // and any other letter, including the default 'S', gives 2.
    int GetRdbmsType() override { return kind == 'T' ? 4 : kind == 'O' ? 5 : kind == 'D' ? 3 : 2; }
    bool GetTarget(structVqlTarget& target) override
    {
        // Recorded before the search, so a read of an unknown target is counted too.
        targetReads.push_back(target.targetKey);
        const auto found = targets.find(target.targetKey);
        if (found == targets.end())
            return false;
        // Fills in just the connection key and its pre-load action; the other fields of the
        // caller's structure stay as they were passed in.
        target.connection.objKey = found->second.connectionKey;
        target.connection.attributeValues.defPreLoadAct = found->second.preLoadAction;
        return true;
    }
    // Looks the link up by object key and link kind together, and answers for object type 11
    // alone. A null result means no link, so a template linked under another kind counts as
    // missing.
    std::unique_ptr<IVqlTemplateCom> OpenLinkedTemplate(int objectKey, int objectType, int linkKind) override
    {
        const auto found = links.find({objectKey, linkKind});
        if (objectType != 11 || found == links.end())
            return nullptr;
        return std::make_unique<KeyedTemplate>(found->second);
    }
    // A miss is not an error: the call returns true either way and the caller has to check whether
    // a template was appended to the list.
    bool FindTemplate(const CString& name, const std::set<int>&,
                      std::vector<std::unique_ptr<IVqlTemplateCom>>& found) override
    {
        const auto entry = templatesByName.find(name);
        if (entry != templatesByName.end())
            found.push_back(std::make_unique<KeyedTemplate>(entry->second));
        return true;
    }
    bool GetTableAttributes(int objectKey, int requestType, CString& text, int& found) override
    {
        const auto entry = preLoadTexts.find(objectKey);
        // Text is served for request type 21 only. Otherwise the count is 0 and the caller's text
        // is left untouched, while the call itself still succeeds.
        found = requestType == 21 && entry != preLoadTexts.end() ? 1 : 0;
        if (found)
            text = entry->second;
        return true;
    }
};

// UI configurations and scripts by name, and the column rows of the
// column-key look-up.
class ScriptedUiConfigs : public DeployerController::IUiConfigAccess {
public:
    // Kept outside the access object because the controller opens a new one on each request. What
    // one access inserts must be visible to the next, and the tests read the records afterwards.
    struct State {
        // Names compare without regard to ASCII case, so a configuration stored as
        // "defaultloadtableconfig" is found under any mix of capitals.
        std::map<CString, int, LessIgnoreAsciiCase> configs;
        std::map<CString, int, LessIgnoreAsciiCase> scripts;
        std::vector<std::wstring> inserted;
        std::vector<std::wstring> lookups;
        // The look-up result handed to the controller; -1 stands for no matching column and is the
        // starting value, so a test must set a key to get a hit.
        int columnKey = -1;
        // The first configuration inserted gets key 70, the second 71. Expected texts containing
        // 70 therefore point to a configuration created during the test.
        int nextKey = 70;
    };
    explicit ScriptedUiConfigs(State& state) : m_state(state) {}
    bool CountUiConfigs(const CString& name) override { return m_state.configs.count(name) > 0; }
    int FindUiConfigKey(const CString& name) override
    {
        const auto found = m_state.configs.find(name);
        return found == m_state.configs.end() ? -1 : found->second;
    }
    bool InsertUiConfig(const CString& name, const CString& type, const CString&, const CString&) override
    {
        m_state.inserted.push_back(name + L"|" + type);
        // Storing the new name with its key lets a later FindUiConfigKey return it, as a caller
        // that inserts and then reads the key back needs.
        m_state.configs[name] = m_state.nextKey++;
        return true;
    }
    // On a miss the key is not written, so the caller must go by the returned flag and not by the
    // key.
    bool FindScriptKey(const CString& name, int& key) override
    {
        const auto found = m_state.scripts.find(name);
        if (found == m_state.scripts.end())
            return false;
        key = found->second;
        return true;
    }
    int LookupKeyByName(const CString& table, const CString& nameColumn, const CString& valueColumn,
                        const CString& name, const CString& ownerColumn, int ownerKey) override
    {
        // Joins the six arguments in the order received, so one string comparison checks the
        // table, the columns, the name and the owner key together.
        m_state.lookups.push_back(table + L"|" + nameColumn + L"|" + valueColumn + L"|" + name + L"|" + ownerColumn +
                                  L"|" + std::to_wstring(ownerKey));
        return m_state.columnKey;
    }

private:
    State& m_state;
};

// Puts scripted access in place of the real UI configuration store and makes the controller's
// options and context reachable for tests. Creating the browse script is recorded but registers no
// object, so a search for the script after creation still finds nothing.
class DefaultsController : public DeployerController {
public:
    using DeployerController::DeployerController;
    ScriptedUiConfigs::State ui;
    // One entry per creation request, holding the number of script lines; its size tells how often
    // the controller asked for the default script.
    std::vector<std::size_t> browseScripts;
    std::unique_ptr<IUiConfigAccess> OpenUiConfigAccess() override { return std::make_unique<ScriptedUiConfigs>(ui); }
    void CreateDefaultBrowseScript(const std::vector<CString>& lines) override
    {
        browseScripts.push_back(lines.size());
    }
    DeploymentOptions& Options() { return m_options; }
    // The controller gets its own copy. Later changes must go through Context(), since changing
    // the caller's variable has no effect on it.
    void SetContext(ExecuteContext& context) { m_context = std::make_unique<ExecuteContext>(context); }
    ExecuteContext& Context() { return *m_context; }
};

// Wires one controller to its collaborators. The controller keeps working with the addresses it is
// given, so it is declared last: members are built in declaration order and destroyed in reverse,
// which keeps the others alive for its whole life.
struct DefaultsFixture {
    explicit DefaultsFixture(char kind = 'S') : controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        // Set after the controller has been constructed but before a test calls it, so the
        // database type is right by the time a token is resolved.
        access.kind = kind;
        // The second argument picks the application kind. The routine options differ by it: 1 here
        // makes an existing routine refused, while the test that resets with 0 gets versioning
        // instead.
        model.Reset(true, 1);
        controller.SetView(&view);
    }
    DeployerModel model;
    DefaultsDataAccess access;
    KeptLog log;
    Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    ScriptedView view;
    DefaultsController controller;
};

// Default DDL template tokens -------------------------------------------------

TEST(DefaultDdlTemplateToken, LinkedTemplateMissingLinkAndMalformedTexts)
{
    // The prefix ends with the underscore; the digits after it are the target key. For 17 the path
    // is target 17, mapped target 5, connection 40, link kind 131123, template 230.
    const CString token = L"_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_";
    const struct {
        const wchar_t* statement;
        const wchar_t* expected;
        std::vector<int> targetReads;
    } cases[] = {
        // Target 17 maps to 5, whose connection 40 links template 230.
        {L"values (_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_17,'MyTemplate', 1)", L"values (230,'MyTemplate', 1)", {5}},
        // Target 18 maps to 6, whose connection links nothing of the kind.
        {L"values (_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_18,'MyTemplate', 1)", L"values (NULL, NULL, 1)", {6}},
        // Target key 0: no look-up at all.
        {L"values (_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_0,'x')", L"values (NULL, NULL)", {}},
        // No quoted name after the comma: nothing is executed.
        {L"values (_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_18, 1)", L"", {6}},
        // No comma: the token stays.
        {L"values (_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_18)",
         L"values (_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_18)",
         {}},
        // Only the first occurrence.
        {L"(_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_17,'a', _VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_17,'b')",
         L"(230,'a', _VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_17,'b')",
         {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.statement));
        // A fresh fixture per case keeps the recorded target reads and mappings of one case out of
        // the next.
        DefaultsFixture f;
        f.model.AddTargetKeyMapping(17, 5);
        f.model.AddTargetKeyMapping(18, 6);
        f.access.targets[5] = {40, L""};
        f.access.targets[6] = {41, L""};
        f.access.links[{40, 131123}] = 230;
        // Connection 41 does have a template, but under another link kind. Target 18 must still
        // come out as NULL, which proves that the kind is part of the search.
        f.access.links[{41, 131126}] = 231;
        CString sql = c.statement;
        // The statement is rewritten in place. Without a template both the key and the quoted name
        // after it become NULL; an emptied text means the statement is dropped.
        f.controller.ResolveDefaultDdlTemplateToken(sql, token, 131123);
        EXPECT_EQ(sql, c.expected);
        // The list holds mapped keys, 5 rather than 17. In the case with two tokens a single 5
        // shows that the second one was not even looked up.
        EXPECT_EQ(f.access.targetReads, c.targetReads);
    }
}

// Each link kind leads to a different template number, so a token paired with the wrong kind shows
// up as a wrong digit. The kinds do not follow the order of the numbers: altering a table uses
// 131129, creating an index 131127 and dropping one 131128.
TEST(DefaultDdlTemplateToken, EachOfTheFiveTokensUsesItsOwnLinkKind)
{
    DefaultsFixture f;
    f.model.AddTargetKeyMapping(3, 9);
    f.access.targets[9] = {50, L""};
    f.access.links[{50, 131123}] = 1;
    f.access.links[{50, 131126}] = 2;
    f.access.links[{50, 131129}] = 3;
    f.access.links[{50, 131127}] = 4;
    f.access.links[{50, 131128}] = 5;
    // The tokens stand in the reverse order of the links above, so the result 5, 4, 3, 2, 1 also
    // shows that their position in the statement does not matter.
    CString sql =
        L"(_VQ&DEFAULT_INDEX_DROP_DDL_TEMPLATE_3,'e', _VQ&DEFAULT_INDEX_CREATE_DDL_TEMPLATE_3,'d', "
        L"_VQ&DEFAULT_TABLE_ALTER_DDL_TEMPLATE_3,'c', _VQ&DEFAULT_VIEW_CREATE_DDL_TEMPLATE_3,'b', "
        L"_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_3,'a')";
    f.controller.ResolveDefaultDdlTemplates(sql);
    EXPECT_EQ(sql, L"(5,'e', 4,'d', 3,'c', 2,'b', 1,'a')");
}

// Load types --------------------------------------------------------------------

TEST(LoadTypeTokens, LettersByKindAndDeployDefault)
{
    // The kind word gives the base letter: F for HOST_, O for ODBC_, D for ELSE_. The deploy
    // default changes it only where it suits that kind, so "File load" leaves ODBC_ at O, while
    // "Native SSH" turns HOST_ into N. The load options are filled for a native load on repository
    // 'T' and are empty in the other cases.
    const struct {
        const wchar_t* kind;
        const wchar_t* deployDefault;
        char repository;
        const wchar_t* expected;
    } cases[] = {
        {L"HOST_", L"", 'S', L"'F', ''"},
        {L"HOST_", L"ODBC load", 'S', L"'F', ''"},
        {L"HOST_", L"File load", 'S', L"'F', ''"},
        {L"HOST_", L"Native SSH", 'S', L"'N', ''"},
        {L"HOST_", L"Native SSH", 'T', L"'N', 'ROUTINE=0008;FastLoad;'"},
        {L"ODBC_", L"", 'T', L"'O', ''"},
        {L"ODBC_", L"(None)", 'S', L"'O', ''"},
        {L"ODBC_", L"File load", 'S', L"'O', ''"},
        {L"ODBC_", L"Native ODBC", 'T', L"'N', 'ROUTINE=0008;FastLoad;'"},
        {L"ODBC_", L"Native ODBC", 'O', L"'N', ''"},
        {L"ELSE_", L"", 'S', L"'D', ''"},
        {L"ELSE_", L"XML file load", 'S', L"'X', ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(CString(c.kind) + L" " + c.deployDefault + L" " + CString(1, c.repository)));
        DefaultsFixture f(c.repository);
        f.model.SetDefaultLoadTypeName(c.deployDefault);
        // For HOST_ this builds '_VQ&LOAD_TYPE_HOST_lake', '_VQ&LOAD_OPTIONS_'. The connection
        // name "lake" belongs to the token and has to vanish with it, leaving just the letter
        // between the quotes.
        CString sql = CString(L"'_VQ&LOAD_TYPE_") + c.kind + L"lake', '_VQ&LOAD_OPTIONS_'";
        EXPECT_EQ(f.controller.ResolveLoadTypeTokens(sql), DeployerController::PassOutcome::Continue);
        EXPECT_EQ(sql, c.expected);
    }
}

TEST(LoadTypeTokens, ATokenThatCannotBeReplacedEndsThePass)
{
    DefaultsFixture f;
    // The kind word is none of the three: the ELSE_ replacement misses it.
    CString sql = L"'_VQ&LOAD_TYPE_OTHERlake'";
    // The call returning at all is half of the check: a pass that kept searching for the same
    // unreplaced token would never end. The other half is that the text stays unchanged.
    f.controller.ResolveLoadTypeTokens(sql);
    EXPECT_EQ(sql, L"'_VQ&LOAD_TYPE_OTHERlake'");
}

// Load-script template and connection --------------------------------------------

TEST(DefaultLoadScriptTokens, TemplateFromTheDeployDefaultOrNulls)
{
    // As with the DDL templates, a template that cannot be found sets both key and name to NULL, a
    // missing quoted name empties the statement, and a token without a comma is left alone. The
    // connection token needs no name after it.
    const struct {
        const wchar_t* chosen;
        const wchar_t* statement;
        const wchar_t* expected;
    } cases[] = {
        {L"LoadTpl", L"(_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_lake,'LoadTpl', 1)", L"(88,'LoadTpl', 1)"},
        {L"Missing", L"(_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_lake,'LoadTpl', 1)", L"(NULL, NULL, 1)"},
        {L"(None)", L"(_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_lake,'LoadTpl', 1)", L"(NULL, NULL, 1)"},
        {L"", L"(_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_lake, 1)", L""},
        {L"", L"(_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_lake)", L"(_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_lake)"},
        // No connection and no deploy default: key 0.
        {L"", L"(_VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_lake, 1)", L"(0, 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.statement));
        DefaultsFixture f;
        f.access.templatesByName[L"LoadTpl"] = 88;
        // The deploy default decides, not the name quoted in the statement: with "(None)" chosen
        // the result is NULL although the statement names LoadTpl and that template exists with
        // key 88.
        f.model.SetDefaultLoadScriptTemplate(c.chosen);
        CString sql = c.statement;
        f.controller.ResolveDefaultLoadScriptTokens(sql);
        EXPECT_EQ(sql, c.expected);
    }
}

// Pre-load actions -------------------------------------------------------------------

TEST(DefaultPreLoadAction, ActionOfTheTargetsConnectionWithItsText)
{
    // An empty or unknown action falls back to T, and a longer word such as "Execute" is cut to
    // its letter E. Target key 0 gives T even though the connection says N, because no target is
    // consulted.
    const struct {
        const wchar_t* action;
        const wchar_t* statement;
        const wchar_t* expected;
    } cases[] = {
        {L"X", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4, '', 1)", L"('T', '', 1)"},
        {L"", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4, '', 1)", L"('T', '', 1)"},
        {L"N", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4, '', 1)", L"('N', '', 1)"},
        {L"Execute", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4, '', 1)", L"('E', 'delete from it''s', 1)"},
        {L"B", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4, 'kept', 1)", L"('B', 'kept', 1)"},
        {L"N", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_0, '', 1)", L"('T', '', 1)"},
        {L"N", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4)", L"(_VQ&DEFAULT_PRE_LOAD_ACTION_4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(CString(c.action) + L" " + c.statement));
        DefaultsFixture f;
        f.model.AddTargetKeyMapping(4, 12);
        f.access.targets[12] = {60, c.action};
        // This text is present in every case but enters the statement only for action E, where its
        // quote is doubled to keep the SQL literal intact: it's becomes it''s. For N the empty
        // literal stays, and for B the given 'kept' stays.
        f.access.preLoadTexts[60] = L"delete from it's";
        CString sql = c.statement;
        f.controller.ResolveDefaultPreLoadAction(sql);
        EXPECT_EQ(sql, c.expected);
    }
}

// UI configurations and column keys ---------------------------------------------------

TEST(UiConfigurationTokens, NamedDefaultOrCreatedDefault)
{
    DefaultsFixture f;
    f.controller.ui.configs[L"ConnOne"] = 11;
    // Stored in lower case to show that the default is found regardless of capitals. It serves the
    // load token, whose own name "Other" is not configured.
    f.controller.ui.configs[L"defaultloadtableconfig"] = 12;
    f.controller.ui.scripts[L"Browse"] = 13;
    CString sql =
        L"(_VQ&SUB_BROWSESCRIPT_Browse, _VQ&SUB_UICONFIG_CONN_ConnOne, _VQ&SUB_UICONFIG_LOAD_Other, "
        L"_VQ&SUB_UICONFIG_COL_Other, _VQ&SUB_UICONFIG_CONN_ConnOne)";
    f.controller.ResolveUiConfigurationTokens(sql);
    // Browse gives 13 and ConnOne gives 11 at both places, so a repeated token is replaced each
    // time. Other falls back to the load default 12; for the column there is no default yet, so
    // one is created and gets key 70.
    EXPECT_EQ(sql, L"(13, 11, 12, 70, 11)");
    // One insertion in all: the connection and load tokens found existing configurations and must
    // not create further ones.
    EXPECT_THAT(f.controller.ui.inserted, ElementsAre(L"DefaultColumnUiConfig|ColumnProperties"));
    EXPECT_TRUE(f.controller.browseScripts.empty());
}

TEST(UiConfigurationTokens, MissingConnectionConfigCreatesTheDefault)
{
    DefaultsFixture f;
    CString sql = L"(_VQ&SUB_UICONFIG_CONN_Nothing, 1)";
    f.controller.ResolveUiConfigurationTokens(sql);
    // Neither "Nothing" nor a connection default exists, so the default is inserted and its new
    // key, the first one handed out, goes into the statement.
    EXPECT_EQ(sql, L"(70, 1)");
    EXPECT_THAT(f.controller.ui.inserted, ElementsAre(L"DefaultConnectionConfig|ConnectionProperties"));
    EXPECT_NE(std::find(f.log.lines.begin(), f.log.lines.end(), L"Default Connection Ui config created"),
              f.log.lines.end());
}

TEST(UiConfigurationTokens, MissingBrowseScriptFallsBackToTheDefaultScript)
{
    DefaultsFixture f;
    // The default script is found through the repository's objects, not through the scripts of the
    // UI configuration access, which are empty here.
    f.access.objects[L"DefaultBrowseScript"] = {31, 3, L""};
    CString sql = L"(_VQ&SUB_BROWSESCRIPT_Gone, 1)";
    f.controller.ResolveUiConfigurationTokens(sql);
    EXPECT_EQ(sql, L"(31, 1)");
    EXPECT_TRUE(f.controller.browseScripts.empty());

    // A second fixture without the default script. The test checks only that creation is requested
    // once; the resulting text is not compared, since the recorded request adds no script to find.
    DefaultsFixture g;
    CString made = L"(_VQ&SUB_BROWSESCRIPT_Gone, 1)";
    g.controller.ResolveUiConfigurationTokens(made);
    EXPECT_EQ(g.controller.browseScripts.size(), 1u) << "the default script is made";
}

TEST(ColumnKeyMarkers, ResolvedOrTheStatementDropped)
{
    // The markers carry a whole query: table, name column, key column, owner column, owner object
    // and column name. The entire run up to the last end marker is replaced by a single key, which
    // leaves "31, 2" in the values.
    const CString statement =
        L"insert into vq_x values (_VQ_COL_TABLE_NAME_vq_load_col_COL_TABLE_NAME_END_"
        L"_VQ_COL_COLUMN_NAME_lc_col_name_COL_COLUMN_NAME_END__VQ_COL_KEY_NAME_lc_col_key_COL_KEY_NAME_END_"
        L"_VQ_COL_OBJKEY_NAME_lc_obj_key_COL_OBJKEY_NAME_END__VQ_OBJECT_NAME_load_sales_OBJECT_NAME_END_"
        L"_VQ_COLUMN_KEY_amount_VQ_COLUMN_KEY_END_, 2)";
    {
        DefaultsFixture f;
        f.access.objects[L"load_sales"] = {12, 8, L""};
        f.controller.ui.columnKey = 31;
        CString sql = statement;
        EXPECT_EQ(f.controller.ResolveColumnKeyMarkers(sql), DeployerController::PassOutcome::Continue);
        EXPECT_EQ(sql, L"insert into vq_x values (31, 2)");
        // The owner's name load_sales has been turned into its key 12 before the look-up, which
        // limits the search for "amount" to the columns of that object.
        EXPECT_THAT(f.controller.ui.lookups, ElementsAre(L"vq_load_col|lc_col_name|lc_col_key|amount|lc_obj_key|12"));
    }
    {
        DefaultsFixture f;
        f.access.objects[L"load_sales"] = {12, 8, L""};
        CString sql = statement;
        // The column key is still -1 here. The owner is known but the column is not, and the
        // statement is dropped rather than run with an unresolved key.
        EXPECT_EQ(f.controller.ResolveColumnKeyMarkers(sql), DeployerController::PassOutcome::DropStatement);
    }
    {
        // The owner object is unknown: no look-up, the statement goes.
        DefaultsFixture f;
        f.controller.ui.columnKey = 31;
        CString sql = statement;
        EXPECT_EQ(f.controller.ResolveColumnKeyMarkers(sql), DeployerController::PassOutcome::DropStatement);
        EXPECT_TRUE(f.controller.ui.lookups.empty());
    }
}

// The default configured connection's attribute rows ---------------------------------

TEST(DefaultUiConfigs, AMissingKeyStopsWithOneProgressText)
{
    // An empty repository: no objects and no UI configurations are scripted, so the keys needed
    // for the attribute rows cannot be obtained.
    DefaultsFixture f;
    // Neither the connection nor the browse script can be found.
    f.controller.InsertDefaultUiConfigs();
    const auto failures = std::count(
        f.view.events.begin(), f.view.events.end(),
        L"progress: Failed in setting the table attributes(vq_table_attributes) for default configured connection");
    // Several rows depend on the missing keys, yet the user sees one message. The empty statement
    // list below shows that no partial set of rows was written.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(f.access.statements.empty());
    // Creation of the browse script is still attempted once before the work is given up.
    EXPECT_EQ(f.controller.browseScripts.size(), 1u);
}

TEST(DefaultUiConfigs, ExistingConfigurationsAndScriptAreReused)
{
    DefaultsFixture f('O');
    f.access.objects[L"DefaultConfigConnection"] = {41, 11, L""};
    f.access.objects[L"DefaultBrowseScript"] = {77, 3, L""};
    // The two names differ in case from each other and from the names the controller inserts, yet
    // both must be recognised; otherwise duplicates would be created.
    f.controller.ui.configs[L"defaultconnectionconfig"] = 7;
    f.controller.ui.configs[L"DEFAULTLOADTABLECONFIG"] = 8;
    f.controller.InsertDefaultUiConfigs();
    EXPECT_TRUE(f.controller.ui.inserted.empty());
    EXPECT_TRUE(f.controller.browseScripts.empty());
    // An assertion rather than an expectation, because the lines below index into the list and
    // would read past its end if there were fewer statements.
    ASSERT_EQ(f.access.statements.size(), 4u);
    // The found keys can be traced into the rows: connection 41 opens the values of the third
    // statement, configurations 7 and 8 follow in it, and script 77 is in the fourth.
    EXPECT_NE(f.access.statements[2].find(L"41,'N', "), std::wstring::npos);
    EXPECT_NE(f.access.statements[2].find(L", 7,8,0, 0, 0, "), std::wstring::npos);
    EXPECT_NE(f.access.statements[3].find(L", 77,0, 0, 0, 0, "), std::wstring::npos);
}

// Routine generation reports -----------------------------------------------------------

TEST(RoutineGenerationOutcome, SuccessJoinsTheObjectsAndFailuresSkipOrFail)
{
    DefaultsFixture f;
    const DeployerController::RoutineRequest request{2, L"Sales", 0};
    // Both failures arrive as the same type, so the reason text decides the wording: an already
    // linked routine is reported as skipped, any other reason as failed.
    f.controller.ReportRoutineGenerationOutcome(
        request, L"load script",
        Routine::GenerateRoutineFailureInfo{
            L"A linked routine already exists for the operation of the routine owner."});
    f.controller.ReportRoutineGenerationOutcome(request, L"load script",
                                                Routine::GenerateRoutineFailureInfo{L"The template failed."});
    f.controller.ReportRoutineGenerationOutcome(request, L"load script",
                                                Routine::GenerateRoutineSuccessInfo{3, 501, L"load_Sales"});
    // Each outcome produces two events, first the information line for the object and then the
    // progress text, and the order of the three calls is kept.
    EXPECT_THAT(
        f.view.events,
        ElementsAre(L"info: Sales | Skipping generate load script. A linked routine already exists for the operation "
                    L"of the routine owner.",
                    L"progress: Skipping generate load script for Sales. A linked routine already exists for the "
                    L"operation of the routine owner.",
                    L"info: Sales | Failed to generate load script. The template failed.",
                    L"progress: Failed to generate load script for Sales. The template failed.",
                    L"info: Sales | Successfully generated load script load_Sales.",
                    L"progress: Successfully generated load script load_Sales for Sales."));
    // Of the three reports only the success adds an application object. The assertion guards the
    // access to element 0 below.
    ASSERT_EQ(f.model.GetApplicationObjects().size(), 1u);
    const ApplicationObject& added = f.model.GetApplicationObjects()[0];
    EXPECT_EQ(added.Key, 501);
    // The routine was created directly in this repository, so its old and new key are both 501 and
    // later key mapping leaves it as it is.
    EXPECT_EQ(added.NewKey, 501);
    EXPECT_EQ(added.TypeKey, 3);
    EXPECT_EQ(added.Name, L"load_Sales");
}

TEST(RoutineGenerationOutcome, OptionsFollowTheApplicationKind)
{
    // The fixture's model is reset with kind 1: an existing linked routine is not displaced and an
    // existing routine is refused. The user name stays unset because the fixture passes an empty
    // one.
    DefaultsFixture fileSet;
    const auto files = fileSet.controller.RoutineGenerationOptions({0, L"agg_sales", 1});
    EXPECT_EQ(files.routineOwnerType, Routine::RoutineOwnerType::SourceMapping);
    EXPECT_EQ(files.routineOwnerName, L"agg_sales");
    EXPECT_EQ(files.routineOperation, Routine::RoutineOperation::Update);
    EXPECT_TRUE(files.noDisplaceExistingLinkedRoutine);
    EXPECT_EQ(files.existingRoutineMode, Routine::ExistingRoutineMode::Refuse);
    EXPECT_FALSE(files.userName.has_value());
    EXPECT_FALSE(files.routineType.has_value());
    EXPECT_FALSE(files.templateName.has_value());

    DefaultsFixture xml;
    xml.model.Reset(true, 0);
    // The user name is a constructor argument, so a second controller is built on the same model
    // and helpers. It is declared after the fixture and therefore destroyed before the objects it
    // points to.
    DefaultsController named(&xml.model, &xml.access, &xml.log, &xml.types, L"", &xml.cancel, L"deployer");
    const auto options = named.RoutineGenerationOptions({3, L"fact_sales", 0});
    EXPECT_FALSE(options.noDisplaceExistingLinkedRoutine);
    // With kind 0 an existing routine is versioned and modified instead of refused, and the linked
    // routine may be displaced.
    EXPECT_EQ(options.existingRoutineMode, Routine::ExistingRoutineMode::VersionAndModify);
    EXPECT_EQ(options.routineOperation, Routine::RoutineOperation::PostLoad);
    EXPECT_EQ(options.userName, std::optional<std::wstring>(L"deployer"));
}

// The completion --------------------------------------------------------------------------

TEST(FailedStatements, ReportedAsAPartialInstall)
{
    DefaultsFixture f;
    f.model.SetApplicationStatus(L"Completed");
    DeployerController::ExecuteContext context;
    f.controller.SetContext(context);
    f.controller.ReportFailedStatements();
    // With no failures counted the report must change nothing: the status set above survives and
    // no message is shown.
    EXPECT_EQ(f.model.GetApplicationStatus(), L"Completed");
    EXPECT_TRUE(f.view.information.empty());

    // Changed through the controller's own context, since the local one was copied when it was
    // set.
    f.controller.Context().FailedStatementCount = 2;
    f.controller.ReportFailedStatements();
    // Failures override a status that already says "Completed", so an installation with failed
    // repository statements does not pass for a full one.
    EXPECT_EQ(f.model.GetApplicationStatus(), L"Partial Install");
    EXPECT_THAT(f.view.information,
                ElementsAre(std::vector<CString>{L"2 statements failed on the metadata repository."}));
}

}  // namespace
}  // namespace Orvalin::Deployment
