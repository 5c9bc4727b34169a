// The default configured connection of a deployment in each repository form:
// the connection row, the UI configurations it needs and its four
// vq_table_attributes rows, as the repository receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;
using Stand::RecordedSql;

// The browse script is there already: the attribute rows need its key.
class DefaultsController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    // Keeps the number of lines and writes nothing, so a count still at zero shows that no script
    // was handed over.
    void CreateDefaultBrowseScript(const std::vector<CString>& lines) override { scriptLines = lines.size(); }
    std::size_t scriptLines = 0;
    // A run that loaded its procedure lines natively.
    void StartNativeRun(int rdbmsType)
    {
        // The options are initialised first and the flag is set afterwards, so that initialising
        // cannot overwrite it.
        Deployment::InitialiseDeploymentOptions(m_options, rdbmsType, false);
        m_options.NativeProcedureLoad.Value = true;
        m_context = std::make_unique<ExecuteContext>();
        // The context only points to the options and counters of this controller, so it must not
        // be used after the controller is gone.
        m_context->Options = &m_options;
        m_context->Counters = &m_counters;
    }
};

// One controller wired to a recorded repository, with the process-wide session values set for as
// long as it lives. Two runs must not overlap, since the first to end would reset the values of
// the other.
struct DefaultsRun {
    explicit DefaultsRun(const RdbmsForm& form)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        model.SetMetaSchemaPrefix(form.prefix);
        // The session values come before the connection, as they describe the recorded source and
        // the prefix of the form.
        InitialiseMetaSessionValues(
            {form.rdbmsType, repository.r.sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
        access.ConnectMetaRepository(L"", L"", L"", 1);
    }
    // The body runs before any member is destroyed, so the session values are reset while the
    // repository still exists.
    ~DefaultsRun() { ResetMetaSessionGlobals(); }

    // The statements written in lower case: the UI configuration inserts and
    // the application-style statements of the engine.
    std::vector<std::wstring> LowerCaseInserts() const
    {
        // A match at position 0 makes this a prefix test, and it minds letter case: the row
        // inserts written as INSERT are left out.
        std::vector<std::wstring> found;
        for (const std::wstring& statement : repository.r.sql.Statements())
            if (statement.rfind(L"insert into ", 0) == 0)
                found.push_back(statement);
        return found;
    }

    // The order of these members matters. The controller takes the addresses of the others, so it
    // is declared last, which builds it after them and destroys it before them; access likewise
    // follows the repository it points to.
    RecordedRepository repository;
    DeployerDataAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    Deployment::Testing::ScriptedView view;
    std::atomic<bool> cancel{false};
    DefaultsController controller;
};

TEST(DeploymentDefaultsRecorded, DefaultConfiguredConnectionInEachForm)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        DefaultsRun run(form);
        RecordedSql& sql = run.repository.r.sql;
        // The new connection's key is 41 by whichever read a form uses, so the same key can be
        // expected in the attribute rows of all forms.
        sql.When(L"@@IDENTITY").Column(L"id", "integer").Row({L"41"});
        sql.When(L"SELECT oo_obj_key FROM").Column(L"id", "integer").Row({L"41"});
        run.repository.r.AnswerNamed<Dao::ObjObjectTableRow>(L"UPPER('DefaultConfigConnection')",
                                                             {{{L"oo_obj_key", L"41"}}});
        run.repository.r.AnswerNamed<Dao::ObjObjectTableRow>(L"UPPER('DefaultBrowseScript')",
                                                             {{{L"oo_obj_key", L"77"}}});
        // The load-table configuration exists under another letter case.
        sql.When(L"COUNT.*UPPER\\('DefaultConnectionConfig'\\)", RecordedSql::Match::Regex)
            .Column(L"n", "integer")
            .Row({L"0"});
        // This wide answer follows the narrow one above. The count for DefaultConnectionConfig is
        // 0, so that configuration is inserted, while other counts give 1 and their configurations
        // are left as they are.
        sql.When(L"COUNT(*)").Column(L"n", "integer").Row({L"1"});
        // The keys 7 and 8 come back in the N row below as its first two values.
        sql.When(L"UPPER('DefaultConnectionConfig')").Column(L"k", "integer").Row({L"7"});
        sql.When(L"UPPER('DefaultLoadTableConfig')").Column(L"k", "integer").Row({L"8"});
        run.repository.r.ChangesTouchARow();
        sql.ClearLog();

        run.controller.InsertDefaultConfigConnection();

        EXPECT_EQ(run.controller.scriptLines, 0u) << "the script exists";
        // Progress may be empty, and back() on an empty list is undefined, so that is tested
        // first.
        EXPECT_TRUE(run.view.Progress().empty() ||
                    run.view.Progress().back().find(L"Failed in setting") == std::wstring::npos);

        // The connection row: the given columns, none of the documents.
        bool connectionRow = false;
        // The checks inside the loop run only if an insert is found. The flag makes the test fail
        // when there is none, where it would otherwise pass without checking anything.
        for (const std::wstring& statement : sql.Statements())
            if (statement.find(L"vq_dbc_connect") != std::wstring::npos && statement.rfind(L"INSERT", 0) == 0) {
                connectionRow = true;
                EXPECT_NE(statement.find(L"'DefaultConfigConnection'"), std::wstring::npos);
                EXPECT_NE(statement.find(L"'DefLoad~= 0017; Script based load; OdbcDsnArch~= 2; 32; DefSch~= "
                                         L"000;; TptLoadScriptArch~= 2; 32;'"),
                          std::wstring::npos);
                EXPECT_NE(statement.find(L"'DefODBCUser~= 1;'"), std::wstring::npos);
                // Columns that were not given must be absent from the statement and not written as
                // blanks, so that the database applies its own defaults to them.
                EXPECT_EQ(statement.find(L"dc_doc_1"), std::wstring::npos);
                EXPECT_EQ(statement.find(L"dc_wizard_set_key"), std::wstring::npos);
            }
        EXPECT_TRUE(connectionRow);

        const std::vector<std::wstring> inserts = run.LowerCaseInserts();
        // One configuration and four attribute rows make five. The test has to stop on another
        // number, since the lines below index the list and skip its first element.
        ASSERT_EQ(inserts.size(), 5u);
        const std::wstring p = form.prefix;
        EXPECT_EQ(inserts[0].rfind(L"insert into " + p + L"vq_ui_config  (", 0), 0u) << inserts[0];
        EXPECT_NE(inserts[0].find(L"'DefaultConnectionConfig','ConnectionProperties','','"), std::wstring::npos);

        // The repository's database qualifies the table on Teradata and Db2.
        const std::wstring database = form.rdbmsType == 3 || form.rdbmsType == 4 ? p : L"";
        // The text is compared character by character, so uneven spacing such as the two blanks
        // before ta_ind_10 is part of what is expected.
        const std::wstring head =
            L"insert into " + database +
            L"vq_table_attributes(ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, ta_ind_5, ta_ind_6, "
            L"ta_ind_7, ta_ind_8, ta_ind_9,  ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, ta_text_2, ta_text_3, "
            L"ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, ta_text_9, ta_text_10, ta_text_11, ta_text_12, "
            L"ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, ta_val_9, ta_val_10, "
            L"ta_val_11, ta_val_12)values (";
        // The repository's terminator is taken off with the blank kept
        // before it; Oracle's statements have neither.
        const std::wstring end = std::wstring(form.terminator).empty() ? L"" : L" ";
        // The four rows differ in their type letter and little else: B carries the context text, E
        // has no values, N the configuration keys 7 and 8, and K the platform with 77, the key of
        // the browse script found above.
        const std::vector<std::wstring> expected{
            head +
                L"41,'B', '', '', '', '', '', '', '', '', '',  '', '', '', "
                L"'CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]CP_HGX_SqoopBaseTargetDir[VQH]"
                L"[VQH]CP_Sqoop_ConnMgr[VQH][VQH]CP_Sqoop_ExportColumns[VQH]1[VQH]CP_Sqoop_OmitDriver[VQH]0[VQH]"
                L"CP_Sqoop_QualifyTable[VQH]1[VQH]', '',  '', '', '', '', '', '', '', '', '', '', "
                L"0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)" +
                end,
            head +
                L"41,'E', '', '', '', '', '', '', '', '', '',  '', '', '', '', '',  '', '', '', '', '', '', '', '', "
                L"'', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)" +
                end,
            head +
                L"41,'N', '', '', '', '', '', '', '', '', '',  '', '', '', '', '',  '', '', '', '', '', '', '', '', "
                L"'', '', 7,8,0, 0, 0, 0, 0, 0, 0, 0, 0, 0)" +
                end,
            head +
                L"41,'K', '', '', '', '', '', '', '', '', '',  '', '', '', 'Windows', '',  '', '', '', '', '', '', '', "
                L"'', '', '', 77,0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)" +
                end,
        };
        EXPECT_EQ(std::vector<std::wstring>(inserts.begin() + 1, inserts.end()), expected);
    }
}

TEST(DeploymentDefaultsRecorded, ProcedureLineFixesOfDb2AndSqlServer)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        DefaultsRun run(form);
        run.repository.r.ChangesTouchARow();
        run.controller.StartNativeRun(form.rdbmsType);
        run.repository.r.sql.ClearLog();
        run.controller.ApplyProcedureLineFixes();
        const std::wstring p = form.prefix;
        // The list stays empty for Oracle and Teradata, so the final comparison also proves that
        // nothing is sent there.
        std::vector<std::wstring> expected;
        // The condition leaves out lines that already end in a line feed, so running the fix again
        // adds no second one.
        if (form.rdbmsType == 3)
            expected = {
                L"Update " + p + L"vq_pro_line set pl_line = pl_line || CHR(10) where pl_line NOT LIKE '%' || CHR(10)",
                L"Update " + p + L"vq_scr_line set sl_line = sl_line || CHR(10) where sl_line NOT LIKE '%' || CHR(10)"};
        // SQL Server has its own spelling, with + and char(10), and names the tables without the
        // prefix.
        if (form.rdbmsType == 2)
            expected = {L"Update vq_pro_line set pl_line = pl_line + char(10) where right(pl_line,1) <> char(10)",
                        L"Update vq_scr_line set sl_line = sl_line + char(10) where right(sl_line,1) <> char(10)"};
        EXPECT_EQ(run.repository.r.sql.Statements(), expected);
    }
}

// Load types and load-script connections from the attributes of the
// connections named in the statements.
TEST(DeploymentDefaultsRecorded, LoadTypesAndScriptConnectionsFromConnectionAttributes)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        DefaultsRun run(form);
        auto& r = run.repository.r;
        r.AnswerNamed<Dao::DbcConnectTableRow>(
            L"UPPER(dc_name) = UPPER('lake')",
            {{{L"dc_obj_key", L"21"},
              {L"dc_name", L"lake"},
              {L"dc_attributes", L"DefLoad~= 0011; Native SSH;DefLoadScriptCon~=6;runner;"}}});
        // Two rows share the name runner, with keys 22 and 23. The result below holds 23, so the
        // last row counts.
        r.AnswerNamed<Dao::DbcConnectTableRow>(
            L"UPPER(dc_name) = UPPER('runner')",
            {{{L"dc_obj_key", L"22"}, {L"dc_name", L"runner"}}, {{L"dc_obj_key", L"23"}, {L"dc_name", L"runner"}}});
        r.AnswerNamed<Dao::DbcConnectTableRow>(L"UPPER(dc_name) = UPPER('plain')",
                                               {{{L"dc_obj_key", L"24"}, {L"dc_name", L"plain"}}});
        // The table name alone is the widest pattern and therefore comes last; a connection of any
        // other name is not found.
        r.AnswerNamed<Dao::DbcConnectTableRow>(L"vq_dbc_connect", {});
        run.model.SetDefaultLoadTypeName(L"File load");
        run.model.SetDefaultLoadScriptConnection(L"plain");

        // lake has both a load type and a script connection among its attributes, while plain has
        // neither, so one text covers the resolved and the default path.
        CString sql =
            L"('_VQ&LOAD_TYPE_ODBC_lake', '_VQ&LOAD_OPTIONS_', '_VQ&LOAD_TYPE_HOST_plain', "
            L"_VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_lake, 1)";
        run.controller.ResolveLoadTypeTokens(sql);
        run.controller.ResolveDefaultLoadScriptTokens(sql);
        // Only Teradata gets load options. In the other forms the token vanishes and leaves an
        // empty pair of quotes, which keeps the number of values the same.
        const std::wstring options = form.rdbmsType == 4 ? L"ROUTINE=0008;FastLoad;" : L"";
        // The native load type of lake becomes N, and plain gets F with File load as the default.
        // The script connection becomes the bare number 23, since its token stands without quotes.
        EXPECT_EQ(sql, L"('N', '" + options + L"', 'F', 23, 1)");

        // Without an attribute of its own the deploy default's connection.
        CString second = L"(_VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_plain, 1)";
        run.controller.ResolveDefaultLoadScriptTokens(second);
        EXPECT_EQ(second, L"(24, 1)");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
