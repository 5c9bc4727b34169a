// Token substitution, the block terminator, object-type spaces, the UI
// configuration lookups with the default UI configurations and the status
// of the schedulers on the repository test stand: on repositories the real
// program made and filled (parameters, extended property values) and shows
// (UI configurations), in the three repository forms; the schedulers in the
// SQL Server form, whose elapsed-time columns the stand runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "MetaAccess/VqlMetaCom.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/TestSql.h"

namespace Orvalin {
namespace {

using Dao::Testing::StandForm;
using testing::HasSubstr;

// The repository of the form, connected; rows go in and come out through
// its own data source, "$" standing for the schema prefix.
class SubstitutionRepository {
public:
    // The repository is connected before any statement is run, since the prefix put into the
    // statements is that of the connected session.
    explicit SubstitutionRepository(const StandForm& form)
        : m_repository(KelCli::ConnectToMetadataRepository(form.dsn, Stand::Stand().user, Stand::Stand().password,
                                                           form.database, 1)),
          m_rows(form.dsn, Stand::Stand().user, Stand::Stand().password)
    {}

    void Put(const CString& sql) const { m_rows.Execute(Prefixed(sql)); }
    std::vector<Stand::Row> Get(const CString& sql) const { return m_rows.Query(Prefixed(sql)); }

private:
    static CString Prefixed(const CString& sql)
    {
        // Every dollar sign is replaced, even one inside a quoted value, so data holding a dollar
        // sign cannot be passed this way. With the prefix dbo. the text $vq_ui_config becomes
        // dbo.vq_ui_config. The search goes on behind the inserted prefix, so a dollar sign in the
        // prefix itself is not replaced again.
        CString text = sql;
        const CString prefix = MetaSchemaPrefix();
        for (std::size_t at = text.find(L'$'); at != CString::npos; at = text.find(L'$', at + prefix.size()))
            text.replace(at, 1, prefix);
        return text;
    }

    std::unique_ptr<KelCli::MetadataRepository> m_repository;
    Stand::OdbcConnection m_rows;
};

structVqlObject ObjectNamed(CVqlMetaCom& meta, const CString& name)
{
    structVqlObject object;
    object.name = name;
    // GetObject reports through this number. A failed read is noted with EXPECT, because ASSERT
    // cannot be used in a function that returns a value; the object is then returned as it is, and
    // the caller checks its qualified name.
    int result = -1;
    meta.GetObject(result, object, false, false);
    EXPECT_EQ(result, CVqlMetaCom::ObjectRead) << Utf16ToUtf8(meta.lastError);
    return object;
}

TEST(SubstitutionStand, TokensOfARepositoryTheProgramFilled)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        SubstitutionRepository repository(form);
        // A table on a target of a SQL Server connection, whose object the
        // extended property values find by its name.
        repository.Put(
            L"INSERT INTO $vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
            L"(900001, 'Sales DW', 'D', 2)");
        repository.Put(
            L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) "
            L"VALUES (900002, 900001, 'Stage', 'salesdb', 'stage')");
        // The connection also gets an object row under its own key 900001, by which the program
        // finds Sales DW when its property is set below.
        repository.Put(
            L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
            L"(900000, 'Customer', 6, 900002), (900001, 'Sales DW', 11, NULL)");
        repository.Put(
            L"INSERT INTO $vq_dim_tab (dt_obj_key, dt_short_name, dt_type_ind) VALUES (900000, 'cust', 'D')");
        KelCommandTest::BatchFolder folder;
        const std::string definitions = (folder.path / "defs.json").string();
        // The order of the commands matters: the definitions are written to a file and added from
        // it before any value is set for them. The parameter bare gets no value on purpose.
        const std::string filled = KelCommandTest::RunBatchOnStand(
            form, {"ext-prop-definition generate-file -f \"" + definitions + "\"",
                   "ext-prop-definition add -f \"" + definitions + "\"", "parameter add -n LoadDate -v 2024-01-31",
                   "parameter add -n bare", "parameter add -n Quoted -v \"it's\"",
                   "ext-prop-value modify --obj-name Customer --value-name ilog_diagram_threshold --value-data 42",
                   "ext-prop-value modify --obj-name \"Sales DW\" --value-name Sales_Database_Version "
                   "--value-data v3"});
        // Seven commands give eight of these messages, so the number has to change with the list
        // above.
        EXPECT_EQ(KelCommandTest::Occurrences(filled, "Completed successfully.\n"), 8u) << filled;
        EXPECT_THAT(filled, testing::Not(HasSubstr("An error occurred"))) << filled;

        CVqlMetaCom meta;
        // The name is given in small letters and still found, while the qualified name keeps the
        // spelling that is stored.
        const structVqlObject customer = ObjectNamed(meta, L"customer");
        ASSERT_EQ(customer.qualifiedName, L"salesdb.stage.Customer");
        // The tokens cover the cases in turn: 42 is set on the object and v3 on its connection, a
        // known property without a value becomes empty, and an unknown one stays as written.
        // Parameter names match in any case and with blanks around them. The last token has no
        // closing dollar sign and so is not replaced.
        TargetSql text = KelTest::TestSql(
            L"$VQL_EXP_ILOG_DIAGRAM_THRESHOLD$|$VQL_EXP_Sales_Database_Version$|$VQL_EXP_AMAZON_CLOUD_HOST$|"
            L"$VQL_EXP_nothing$|$PLoadDate$|$P loaddate $|$Pbare$|$Pquoted$|$Pnone$|$PLOADDATE");
        meta.StringSubstitutions(customer, text, false);
        EXPECT_EQ(text.Text(), L"42|v3||$VQL_EXP_nothing$|2024-01-31|2024-01-31||it's|$Pnone$|$PLOADDATE");

        // References to an object in any case, everywhere in the text.
        text = KelTest::TestSql(
            L"SELECT * FROM [TABLEOWNER].[customer] c JOIN [TABLEOWNER].[CUSTOMER] d ON 1 = 1 JOIN "
            L"[TABLEOWNER].[nobody] e ON 1 = 1 WHERE '[DATABASE.Customer]' <> '[SCHEMA.customer]' "
            L"-- [TABLEOWNER].[Customer]");
        meta.StringSubstitutions(customer, text, false);
        EXPECT_EQ(text.Text(),
                  L"SELECT * FROM salesdb.stage.Customer c JOIN salesdb.stage.Customer d ON 1 = 1 JOIN "
                  L"[TABLEOWNER].[nobody] e ON 1 = 1 WHERE 'salesdb' <> 'stage' -- salesdb.stage.Customer");
    }
}

TEST(SubstitutionStand, TerminatorSpacesAndUiConfigurations)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::FreshRepository fresh;
        SubstitutionRepository repository(form);
        CVqlMetaCom meta;

        // The block terminator: the repository's setting, else the default.
        EXPECT_EQ(meta.GetSqlBlockTerminator(), L"<EOS>");
        // The setting sits in the attribute row of key 0 and type M. The same CVqlMetaCom sees it
        // at once, so the default it gave before was not kept.
        repository.Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_text_3) VALUES (0, 'M', 'GO')");
        EXPECT_EQ(meta.GetSqlBlockTerminator(), L"GO");

        // The spaces of the table-like types only, trimmed.
        EXPECT_TRUE(meta.GetObjectTypeSpaces().empty());
        // Type 1 is no table-like type and is left out of the result. Type 6 has NULL in both
        // columns and is still reported, with empty texts.
        repository.Put(
            L"INSERT INTO $vq_obj_type (ot_type_key, ot_tablespace, ot_index_tablespace) VALUES "
            L"(5, ' fact_ts ', 'fact_ix  '), (1, 'proc_ts', NULL), (6, NULL, NULL), (32, 'c2', 'c2_ix')");
        std::vector<ObjectTypeSpaces> spaces = meta.GetObjectTypeSpaces();
        // Sorting by type keeps the comparison free of the order in which the rows are read.
        std::sort(spaces.begin(), spaces.end(),
                  [](const auto& a, const auto& b) { return a.objectType < b.objectType; });
        EXPECT_EQ(spaces,
                  (std::vector<ObjectTypeSpaces>{{5, L"fact_ts", L"fact_ix"}, {6, L"", L""}, {32, L"c2", L"c2_ix"}}));

        // The three defaults, inserted as the deployment inserts them.
        const struct Default {
            const wchar_t* name;
            const wchar_t* type;
            CString json;
        } defaults[] = {
            {L"DefaultConnectionConfig", L"ConnectionProperties", CVqlMetaCom::DefaultConnectionUiConfigJson()},
            {L"DefaultLoadTableConfig", L"LoadTableProperties", CVqlMetaCom::DefaultLoadTableUiConfigJson()},
            {L"DefaultColumnUiConfig", L"ColumnProperties", CVqlMetaCom::DefaultColumnUiConfigJson()},
        };
        // The keys follow the order of the defaults: 0 is the connection's, 1 the load table's and
        // 2 the column's. The checks further down rely on these positions.
        std::vector<int> keys;
        for (const Default& d : defaults) {
            // A name that is not there gives false from the one lookup and -1 from the other, so
            // the key found after the insert belongs to the new row.
            EXPECT_FALSE(meta.CountUiConfigs(d.name));
            EXPECT_EQ(meta.FindUiConfigKey(d.name), -1);
            ASSERT_TRUE(meta.InsertUiConfig(d.name, d.type, L"", d.json)) << Utf16ToUtf8(d.name);
            keys.push_back(meta.FindUiConfigKey(d.name));
            EXPECT_GT(keys.back(), 0);
        }
        // The stored name has capitals, so both lookups are shown to ignore case.
        EXPECT_TRUE(meta.CountUiConfigs(L"defaultconnectionconfig"));
        EXPECT_EQ(meta.FindUiConfigKey(L"defaultconnectionconfig"), keys[0]);
        EXPECT_NE(keys[0], keys[1]);
        const auto stored = repository.Get(
            L"SELECT uc_config_json FROM $vq_ui_config WHERE uc_name = "
            L"'DefaultConnectionConfig'");
        ASSERT_EQ(stored.size(), 1u);
        // The stored text must still be valid JSON, or parse throws. The description holds a CR
        // LF, which has to survive as an escape inside the document, through the insert and back.
        const auto document = web::json::value::parse(utility::conversions::to_string_t(Utf16ToUtf8(*stored[0][0])));
        EXPECT_EQ(utility::conversions::to_utf8string(
                      document.at(U("uiConfigFields")).at(0).at(U("description")).as_string()),
                  "For token replacement in script's use:\r\n$VQL_SRCCFG_simpleTextBox$");

        // The program shows them, exports them and takes them back: they
        // pass its checks.
        KelCommandTest::BatchFolder folder;
        // For each default the batch shows it, exports it and imports the exported file. The
        // configuration is still there at that point, hence the --force. The file name is quoted
        // because the folder's path may contain blanks.
        std::vector<std::string> lines;
        for (const Default& d : defaults) {
            const std::string name = Utf16ToUtf8(d.name);
            const std::string file = "\"" + (folder.path / (name + ".json")).string() + "\"";
            lines.push_back("ui-config show -n " + name);
            lines.push_back("ui-config export -n " + name + " -f " + file);
            lines.push_back("ui-config import-file --force -f " + file);
        }
        const std::string shown = KelCommandTest::RunBatchOnStand(form, lines);
        // The shown contents must equal the built-in text character for character, closing bracket
        // included.
        for (const Default& d : defaults)
            EXPECT_THAT(shown, HasSubstr("Field \"Contents\" -> [" + Utf16ToUtf8(d.json) + "]\n"));
        EXPECT_EQ(KelCommandTest::Occurrences(shown, "Showing the UIConfig succeeded"), 3u) << shown;
        EXPECT_EQ(KelCommandTest::Occurrences(shown, "\" was read and inserted into "), 3u) << shown;
        EXPECT_THAT(shown, testing::Not(HasSubstr("An error occurred")));

        // Scripts and keys by name, also a hundred times in a row.
        repository.Put(L"INSERT INTO $vq_scr_header (sh_obj_key, sh_name) VALUES (700, 'DefaultBrowseScript')");
        // The two columns belong to different owners, 10 and 11. Looking for the second under
        // owner 10 must therefore give -1, although its name exists in the table.
        repository.Put(
            L"INSERT INTO $vq_load_col (lc_obj_key, lc_col_key, lc_col_name) VALUES (10, 100, 'Amount'), "
            L"(11, 101, 'Other')");
        repository.Put(L"INSERT INTO $dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('p', 'v')");
        // Repeating the lookups, both those that find something and those that do not, would bring
        // out a statement that is not given back after use.
        for (int i = 0; i < 100; ++i) {
            int key = -1;
            ASSERT_TRUE(meta.FindScriptKey(L"defaultbrowsescript", key));
            ASSERT_EQ(key, 700);
            ASSERT_FALSE(meta.FindScriptKey(L"nothing", key));
            ASSERT_EQ(meta.FindUiConfigKey(L"DEFAULTCOLUMNUICONFIG"), keys[2]);
            ASSERT_EQ(meta.FindUiConfigKey(L"nothing"), -1);
            ASSERT_TRUE(meta.CountUiConfigs(L"defaultloadtableconfig"));
            ASSERT_EQ(meta.LookupKeyByName(L"vq_load_col", L"lc_col_name", L"lc_col_key", L"amount", L"lc_obj_key", 10),
                      100);
            ASSERT_EQ(meta.LookupKeyByName(L"vq_load_col", L"lc_col_name", L"lc_col_key", L"other", L"lc_obj_key", 10),
                      -1)
                << "a column of another owner";
            // A parameter that exists is replaced by its value and an unknown one stays, as in the
            // text with the object's tokens.
            ASSERT_EQ(meta.ReplaceParameterTokens(L"$Pp$ $Pq$"), L"v $Pq$");
        }
        // After the hundred rounds no entry of inUse may still be set, whichever way the lookups
        // ended.
        EXPECT_TRUE(std::none_of(meta.inUse.begin(), meta.inUse.end(), [](bool used) { return used; }));
    }
}

TEST(SubstitutionStand, SchedulerStatusOnSqlServer)
{
    Stand::FreshRepository fresh;
    const StandForm form = Dao::Testing::StandForms().front();
    SubstitutionRepository repository(form);
    // Each scheduler started 300 hours ago, before the oldest activity used here. The tests vary
    // the type, the minutes since the last activity, the poll flag and whether there is a stop
    // date. The texts go into the statement unquoted, so they must hold no apostrophe.
    const auto scheduler = [&](const CString& type, const CString& name, int minutesAgo, int interval, int poll,
                               bool stopped) {
        repository.Put(
            L"INSERT INTO $vq_wrk_scheduler (vq_type_ind, vq_name, vq_host, vq_username, vq_stop_msg, "
            L"vq_start_date, vq_active_date, vq_stop_date, vq_interval, vq_version, vq_job_count, "
            L"vq_poll_flag, vq_shut_flag) VALUES ('" +
            type + L"', '" + name + L"', 'host1', 'kel', 'msg', getdate() - interval '300 hours', " +
            L"getdate() - interval '" + std::to_wstring(minutesAgo) + L" minutes', " +
            (stopped ? L"getdate()" : L"NULL") + L", " + std::to_wstring(interval) + L", 7, 0, " +
            std::to_wstring(poll) + L", 0)");
    };
    // The last activity is 241 hours and 5 minutes ago, and this scheduler is missing from the
    // result. The next, at 240 hours and 5 minutes, is still listed as not active, so the limit
    // lies between the two.
    scheduler(L"U", L"gone", 241 * 60 + 5, 60, 0, false);
    scheduler(L"W", L"long", 240 * 60 + 5, 60, 0, false);
    // These three place the limits for being active. After 12 minutes a scheduler with the poll
    // flag counts as not active while one without it still runs; without the flag, 16 minutes are
    // too many.
    scheduler(L"U", L"polling", 12, 60, 1, false);
    scheduler(L"U", L"quiet", 12, 60, 0, false);
    scheduler(L"U", L"late", 16, 60, 0, false);
    // It was active a minute ago, but the stop date decides and the status is STOPPED.
    scheduler(L"W", L"stopped", 1, 60, 0, true);
    scheduler(L"X", L"other", 1, 60, 0, false);
    CVqlMetaCom meta;
    std::vector<SchedulerStatus> schedulers;
    ASSERT_TRUE(meta.GetSchedulerStatus(schedulers)) << Utf16ToUtf8(meta.lastError);
    std::vector<std::tuple<CString, CString, int, wchar_t>> seen;
    for (const SchedulerStatus& s : schedulers)
        seen.emplace_back(s.name, s.status, s.statusCode, s.schedulerType);
    std::sort(seen.begin(), seen.end());
    // Code 6 stands for both NOT ACTIVE and STOPPED, so the text is needed to tell them apart. The
    // type X is listed as well, with 0 as its scheduler type.
    EXPECT_EQ(seen, (std::vector<std::tuple<CString, CString, int, wchar_t>>{{L"late", L"NOT ACTIVE", 6, L'U'},
                                                                             {L"long", L"NOT ACTIVE", 6, L'W'},
                                                                             {L"other", L"Running", 5, 0},
                                                                             {L"polling", L"NOT ACTIVE", 6, L'U'},
                                                                             {L"quiet", L"Running", 5, L'U'},
                                                                             {L"stopped", L"STOPPED", 6, L'W'}}));
    const auto stopped =
        std::find_if(schedulers.begin(), schedulers.end(), [](const auto& s) { return s.name == L"stopped"; });
    // The check must come before the fields are read, since the iterator points to nothing when
    // the name is missing.
    ASSERT_NE(stopped, schedulers.end());
    EXPECT_EQ(stopped->host, L"host1");
    EXPECT_EQ(stopped->stopMessage, L"msg");
    EXPECT_EQ(stopped->interval, 60);
    EXPECT_EQ(stopped->version, 7);
    EXPECT_FALSE(stopped->stopDate.empty());
    EXPECT_FALSE(stopped->activeDate.empty());
}

}  // namespace
}  // namespace Orvalin
