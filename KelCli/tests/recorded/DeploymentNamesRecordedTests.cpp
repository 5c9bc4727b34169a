// Application statements whose names the deployment engine adapts to the
// destination repository, on a recorded data source of each RDBMS form:
// script languages, extended-property definitions, the repository's own
// qualifiers, connection records and storage names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "KelCli/tests/recorded/RecordedStatementRun.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using StatementRecording::RecordedStatementRun;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(DeploymentNamesRecorded, RepositoryQualifiersOfEachForm)
{
    // The database token becomes the schema prefix on Teradata and Db2 and nothing on SQL Server
    // and Oracle, although the prefix is set in each run. The schema tokens keep the name they
    // carry, DSS or OTHER, except on Db2: there the DSS token becomes the repository's schema in
    // lower case, and the token for OTHER stays in the text unresolved.
    const struct {
        const RdbmsForm* form;
        const wchar_t* expected;
    } cases[] = {
        {&Dao::Testing::SqlServerForm,
         L"INSERT INTO vq_sample (s_schema, s_other, s_third) VALUES ('DSS', 'DSS', 'OTHER')"},
        {&Dao::Testing::OracleForm,
         L"INSERT INTO vq_sample (s_schema, s_other, s_third) VALUES ('DSS', 'DSS', 'OTHER')"},
        {&Dao::Testing::TeradataForm,
         L"INSERT INTO DW_Meta.vq_sample (s_schema, s_other, s_third) VALUES ('DSS', 'DSS', 'OTHER')"},
        {&Dao::Testing::Db2Form,
         L"INSERT INTO DW_Meta.vq_sample (s_schema, s_other, s_third) VALUES ('dw_meta', 'dw_meta', "
         L"'_VQ&SCHEMA_OTHER')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->name);
        RecordedStatementRun run(*c.form);
        run.model.SetMetaSchema(L"DW_Meta");
        run.model.SetMetaSchemaPrefix(L"DW_Meta.");
        // The database token runs straight into the table name, so its own last underscore has to
        // mark its end. One statement goes in and one is expected, so resolving these tokens must
        // not send a look-up to the repository.
        EXPECT_THAT(run.Execute({L"INSERT INTO _VQ&DATABASE_vq_sample (s_schema, s_other, s_third) VALUES "
                                 L"('_VQ&SCHEMA_DSS', '_VQ&SCHEMA_DSS', '_VQ&SCHEMA_OTHER')"}),
                    ElementsAre(c.expected));
    }
}

TEST(DeploymentNamesRecorded, ScriptLanguagesAreFoundAddedOrTheStatementDropped)
{
    // A name of 65 characters is refused as unparsable, just like the unclosed and the unquoted
    // names further down.
    const std::wstring longName(65, L'x');
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedStatementRun run(form);
        auto& r = run.repository.r;
        // The quote in Bash's is doubled inside the token and has to stay doubled in the look-up,
        // or the literal would end after Bash.
        r.Answer<Dao::ScriptLanguageTableRow>(L"UPPER('Bash''s')", {{L"7", L"Bash's", L"", L"", L""}});
        r.Answer<Dao::ScriptLanguageTableRow>(L"UPPER('Lua')", {});
        // This limits the empty answer for Lua to one use. The first look-up finds nothing and
        // leads to the insert; the second, after the insert, falls through to the next answer and
        // reads key 9.
        r.sql.Times(1);
        r.Answer<Dao::ScriptLanguageTableRow>(L"UPPER('Lua')", {{L"9", L"Lua", L"", L"", L""}});
        const std::vector<std::wstring> statements = run.Execute({
            L"UPDATE vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_'Bash''s' WHERE sh_obj_key = 1",
            L"UPDATE vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_'Lua' WHERE sh_obj_key = 2",
            L"UPDATE vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_'" + longName + L"'",
            L"UPDATE vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_'unclosed",
            L"UPDATE vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_Lua",
        });
        const std::wstring select =
            L"SELECT sl_key, sl_name, sl_description, sl_file_extension, sl_command\n  FROM $vq_script_language\n";
        // Five statements go in and six come out: look-up and update for Bash's, then look-up,
        // insert, second look-up and update for Lua. The other three add nothing. The assertion
        // stops the test here on another count, as the indexes below would then be out of range or
        // point at the wrong statement.
        ASSERT_EQ(statements.size(), 6u);
        EXPECT_EQ(statements[0], r.Sql(select + L" WHERE UPPER(sl_name) = UPPER('Bash''s')\n"));
        EXPECT_EQ(statements[1], L"UPDATE vq_scr_header SET sh_script_language_key = 7 WHERE sh_obj_key = 1");
        EXPECT_EQ(statements[2], r.Sql(select + L" WHERE UPPER(sl_name) = UPPER('Lua')\n"));
        EXPECT_THAT(statements[3], HasSubstr(L"INSERT INTO " + std::wstring(form.prefix) + L"vq_script_language"));
        EXPECT_THAT(statements[3], HasSubstr(L"'Lua',\n'',\n'',\n''\n)"));
        // The key of the added language is read back with the same look-up, not taken from the
        // insert.
        EXPECT_EQ(statements[4], statements[2]);
        EXPECT_EQ(statements[5], L"UPDATE vq_scr_header SET sh_script_language_key = 9 WHERE sh_obj_key = 2");
        EXPECT_THAT(
            run.view.information,
            ElementsAre(ElementsAre(L"fact_sales", L"Script language does not exist. Adding new language Lua")));
        EXPECT_TRUE(run.Logged(L"Script language name could not be parsed."));
    }
}

TEST(DeploymentNamesRecorded, ALanguageThatCannotBeAddedDropsTheStatement)
{
    RecordedStatementRun run(Dao::Testing::SqlServerForm);
    // The line break and blank after the table name are where the look-up goes on to its WHERE
    // clause. The answer has no limit on its uses, so the language is still not found after the
    // insert.
    run.repository.r.Answer<Dao::ScriptLanguageTableRow>(L"vq_script_language\n ", {});
    const auto statements = run.Execute({L"UPDATE vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_'Tcl'"});
    // The three are the look-up, the insert and the second look-up. The update is not among them,
    // since there is no key to put into it.
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_THAT(statements[1], HasSubstr(L"INSERT INTO dbo.vq_script_language"));
    EXPECT_TRUE(run.Logged(L"Failed to add new script language."));
}

TEST(DeploymentNamesRecorded, ExtendedPropertyDefinitionsOfTheThreeScopes)
{
    // The parts of an argument are divided by underscores, and blanks are removed, even inside a
    // name: " SORT KEY" is looked up as SORTKEY. A letter after the object type selects the
    // condition on eps_con_type, X with a number the one on eps_db_type, and a name directly after
    // the object type the one on eps_obj_type. Underscores within the name stay, as in dist_style.
    const struct {
        const wchar_t* argument;
        const wchar_t* scope;  // the condition the look-up carries
        const wchar_t* variable;
    } cases[] = {
        {L"11_H_ SORT KEY", L"eps_con_type = 'H'", L"SORTKEY"},
        {L" 11 _ X _ 2 _dist_style", L"eps_db_type = 2", L"dist_style"},
        {L"3_comment", L"eps_obj_type = 3", L"comment"},
    };
    for (const RdbmsForm& form : AllForms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.name) + " " + Utf16ToUtf8(c.argument));
            RecordedStatementRun run(form);
            run.repository.r.AnswerInteger(L"epd_key", {L"41"});
            const auto statements =
                run.Execute({std::wstring(L"INSERT INTO vq_ext_prop_value (epv_def_key, epv_value) VALUES "
                                          L"(_VQ&EXTPROPDEFKEY_") +
                             c.argument + L", 'v')"});
            ASSERT_EQ(statements.size(), 2u);
            EXPECT_THAT(statements[0], HasSubstr(c.scope));
            EXPECT_THAT(statements[0], HasSubstr(L"UPPER(epd_variable_name) = UPPER('" + std::wstring(c.variable)));
            EXPECT_EQ(statements[1], L"INSERT INTO vq_ext_prop_value (epv_def_key, epv_value) VALUES (41, 'v')");
        }
    }
}

TEST(DeploymentNamesRecorded, ExtendedPropertiesThatCannotBeResolvedDropTheStatement)
{
    RecordedStatementRun run(Dao::Testing::OracleForm);
    auto& r = run.repository.r;
    // The look-ups for broken and twice also contain epd_key, so their answers have to be set up
    // before the empty one, which is left for unknown.
    r.sql.When(L"UPPER('broken')").Error("42000", L"ORA-00942: table or view does not exist");
    r.AnswerInteger(L"UPPER('twice')", {L"1", L"2"});
    r.AnswerInteger(L"epd_key", {});
    // The first four arguments cannot be parsed: no underscore between X and 2, no comma after the
    // name, an object type that is not a number, and a blank name. The last three are parsed and
    // looked up, and end in no row, an error and two rows.
    const auto statements = run.Execute({
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_11_X2_name, 'v')",
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_3_name)",
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_x_name, 'v')",
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_3_  , 'v')",
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_3_unknown, 'v')",
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_3_broken, 'v')",
        L"INSERT INTO vq_ext_prop_value VALUES (_VQ&EXTPROPDEFKEY_3_twice, 'v')",
    });
    EXPECT_EQ(statements.size(), 3u);  // the three look-ups; nothing executed
    int unparsed = 0;
    for (const CString& line : run.log.lines)
        unparsed += line == L"Extended Property scope and variable name could not be parsed." ? 1 : 0;
    EXPECT_EQ(unparsed, 4);
    // A variable that is simply not found is reported to the user as skipped. The expected list
    // has this one message, so the unparsed arguments and the failed look-ups show up in the log
    // alone.
    const CString skipped =
        L"Skipping import of Extended Property with variable name unknown, because it is either "
        L"not defined or is not in scope.";
    EXPECT_THAT(run.view.information, ElementsAre(ElementsAre(L"fact_sales", skipped)));
    EXPECT_TRUE(run.Logged(L"fact_sales - " + skipped));
    // Just the start of the line is compared, because the text after the line break depends on the
    // error. The two failures are broken and twice: a second row counts as an error, and the first
    // key is not used.
    int failures = 0;
    for (const CString& line : run.log.lines)
        failures +=
            line.rfind(L"An error occurred while getting an Extended Property definition key by variable name.\n", 0) ==
                    0
                ? 1
                : 0;
    EXPECT_EQ(failures, 2);
}

TEST(DeploymentNamesRecorded, ConnectionRecordsAreNeverExecuted)
{
    RecordedStatementRun run(Dao::Testing::SqlServerForm);
    // Both statements are on the same table and the second one runs, so it is the token that keeps
    // a statement from being executed, not the table.
    EXPECT_THAT(run.Execute({L"INSERT INTO vq_dbc_connect (dc_name) VALUES ('_VQ&CONNECTION_ Sales')",
                             L"UPDATE vq_dbc_connect SET dc_name = 'x'"}),
                ElementsAre(L"UPDATE vq_dbc_connect SET dc_name = 'x'"));
    EXPECT_TRUE(run.Logged(L"Erasing a _VQ&CONNECTION_ token"));
}

TEST(DeploymentNamesRecorded, StorageNamesAreAskedOnceAndMapped)
{
    RecordedStatementRun run(Dao::Testing::OracleForm);
    run.options.AutoResolveStorage.Value = true;
    // A tablespace token ends at the closing quote of its literal, a partition token at "#".
    // Without that mark the partition token stays as it is, as in the last statement. An empty
    // name becomes empty text and no question is asked for it.
    const auto statements = run.Execute({
        L"UPDATE vq_obj_table SET ot_tablespace = '_VQ&TABLESPACE_ users ', ot_index = '_VQ&TABLESPACE_USERS'",
        L"UPDATE vq_obj_table SET ot_tablespace = '_VQ&TABLESPACE_Users'",
        L"UPDATE vq_obj_table SET ot_tablespace = '_VQ&TABLESPACE_'",
        L"UPDATE vq_obj_table SET ot_options = 'PARTITION _VQ&TABLEPARTITION_users# AND _VQ&TABLEPARTITION_#'",
        L"UPDATE vq_obj_table SET ot_options = '_VQ&TABLEPARTITION_open'",
    });
    EXPECT_THAT(statements, ElementsAre(L"UPDATE vq_obj_table SET ot_tablespace = 'TS_NEW', ot_index = 'TS_NEW'",
                                        L"UPDATE vq_obj_table SET ot_tablespace = 'TS_NEW'",
                                        L"UPDATE vq_obj_table SET ot_tablespace = ''",
                                        L"UPDATE vq_obj_table SET ot_options = 'PARTITION TS_NEW AND '",
                                        L"UPDATE vq_obj_table SET ot_options = '_VQ&TABLEPARTITION_open'"));
    // Four tokens name this storage, as " users ", "USERS", "Users" and "users#", yet there is one
    // question. Names are trimmed and compared without regard to case, and the question shows the
    // first spelling.
    EXPECT_THAT(run.view.tableSpaceQuestions, ElementsAre(L"users"));
    EXPECT_TRUE(run.view.autoResolveSeen);
    EXPECT_EQ(run.model.FindTableSpaceMapping(L"USERS").value_or(L"?"), L"TS_NEW");
}

TEST(DeploymentNamesRecorded, PrimaryIsTheDefaultStorageOnSqlServerOnly)
{
    for (const RdbmsForm& form : {Dao::Testing::SqlServerForm, Dao::Testing::Db2Form}) {
        SCOPED_TRACE(form.name);
        RecordedStatementRun run(form);
        run.view.tableSpaceAnswer.Name = L"primary";
        const auto statements = run.Execute({L"UPDATE vq_obj_table SET ot_tablespace = '_VQ&TABLESPACE_FG1'"});
        // On SQL Server the answer primary becomes an empty name, while on Db2 it stays a name
        // like others.
        const CString expected = form.rdbmsType == 2 ? L"" : L"primary";
        EXPECT_THAT(statements, ElementsAre(L"UPDATE vq_obj_table SET ot_tablespace = '" + expected + L"'"));
        // The mapping holds the name after this conversion. The "?" tells a missing mapping from
        // one to an empty name, which is the expected result on SQL Server.
        EXPECT_EQ(run.model.FindTableSpaceMapping(L"FG1").value_or(L"?"), expected);
    }
}

TEST(DeploymentNamesRecorded, AStorageAnswerStaysInsideItsLiteral)
{
    RecordedStatementRun run(Dao::Testing::OracleForm);
    // The answer contains two quotes, and each must arrive doubled so that the text stays one
    // literal. The second statement repeats the name: a remembered answer has to be doubled once
    // as well, not a second time on top of the first.
    run.view.tableSpaceAnswer.Name = L"TS', ot_options = 'x";
    EXPECT_THAT(run.Execute({L"UPDATE vq_obj_table SET ot_tablespace = '_VQ&TABLESPACE_USERS'",
                             L"UPDATE vq_obj_table SET ot_tablespace = '_VQ&TABLESPACE_USERS'"}),
                ElementsAre(L"UPDATE vq_obj_table SET ot_tablespace = 'TS'', ot_options = ''x'",
                            L"UPDATE vq_obj_table SET ot_tablespace = 'TS'', ot_options = ''x'"));
}

TEST(DeploymentNamesRecorded, ACancelledStorageQuestionEndsTheRun)
{
    RecordedStatementRun run(Dao::Testing::TeradataForm);
    run.view.tableSpaceAnswer = {Deployment::AnswerCode(Deployment::PromptResult::Cancelled), L""};
    try {
        run.Execute({L"UPDATE vq_obj_table SET ot_options = '_VQ&TABLEPARTITION_p1#'"});
        // This is reached when Execute returns normally. An exception of another type passes the
        // handler below and fails the test too.
        FAIL() << "no error";
    } catch (const Deployment::DeploymentError& error) {
        EXPECT_EQ(error.Code(), 1);
        EXPECT_THAT(error.what(), HasSubstr("User cancelled prompt for tablespace dialog"));
    }
    // The question comes before the statement is sent, so a cancelled run leaves the repository
    // untouched.
    EXPECT_THAT(run.repository.r.sql.Statements(), IsEmpty());
}

TEST(DeploymentNamesRecorded, ParametersUnderEachParameterExistsAction)
{
    const std::wstring insert =
        L"INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
        L"('smpl_region', 'North')";
    // Action 0 deletes the old row before the insert, action 1 keeps it and changes nothing, and
    // action 2 renames it to smpl_region_1 so that the insert can use the name.
    const struct {
        int action;                         // Parameter_Exists; -1 the parameter is new
        std::vector<std::wstring> changes;  // "$" the prefix; the statements after the look-ups
        std::vector<CString> information;
    } cases[] = {
        {-1, {insert}, {L"Adding Parameter smpl_region", L"Updating Metadata....."}},
        {0,
         {L"DELETE FROM $dss_parameter WHERE UPPER(dss_parameter_name) = UPPER('smpl_region')", insert},
         {L"Updating Parameter smpl_region", L"Updating Metadata....."}},
        {1, {}, {L"Parameter smpl_region", L"Retained"}},
        {2,
         {L"UPDATE $dss_parameter SET     dss_parameter_name = 'smpl_region_1' WHERE UPPER(dss_parameter_name) = "
          L"UPPER('smpl_region')",
          insert},
         {L"Existing Parameter smpl_region has been renamed to smpl_region_1", L"Updating Metadata....."}},
    };
    for (const RdbmsForm& form : AllForms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.name) + " action " + std::to_string(c.action));
            RecordedStatementRun run(form);
            auto& r = run.repository.r;
            // This must come before the general SELECT answer. Otherwise the look-up of
            // smpl_region_1 would get the existing row and the new name would seem to be taken.
            r.Answer<Dao::DssParameterTableRow>(L"UPPER('smpl_region_1')", {});
            r.Answer<Dao::DssParameterTableRow>(L"SELECT", c.action < 0
                                                               ? std::vector<std::vector<std::optional<std::wstring>>>{}
                                                               : std::vector<std::vector<std::optional<std::wstring>>>{
                                                                     {L"smpl_region", L"South", L"", L""}});
            // For a new parameter the option is set to 2, and still no rename is expected: the
            // action counts only when a row was found.
            run.options.ParameterExists.Value = c.action < 0 ? 2 : c.action;
            std::vector<std::wstring> changes;
            // The parameter's name stands before the token and the insert after it. The closing
            // semicolon is not part of what is executed.
            for (const std::wstring& statement : run.Execute({L"smpl_region_VQ&PARAMETER_" + insert + L";"}))
                if (statement.rfind(L"SELECT", 0) != 0)
                    changes.push_back(statement);
            std::vector<std::wstring> expected;
            // The insert is the application's own text and is expected letter for letter; the
            // engine's changes get the prefix of the form.
            for (const std::wstring& change : c.changes)
                expected.push_back(change == insert ? change : r.Sql(change));
            EXPECT_EQ(changes, expected);
            EXPECT_THAT(run.view.information, ElementsAre(c.information));
            EXPECT_TRUE(run.Logged(c.information[0] + L" - " + c.information[1]));
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
