// "object generate-routine" of the real program on the repository test stand,
// in each RDBMS form: every look-up failure is reported with its text and
// leaves the repository as it was but for a "Failure" audit row; when the
// template engine cannot be started the generation stops before it writes;
// both replace switches are refused before the repository is reached. With
// the stand-in template engine first on PATH the program starts it and
// stores the text it renders.
#include <gtest/gtest.h>

#include <sched.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/services/StandInServices.h"

namespace {

using Orvalin::Dao::Testing::StandForm;
using Orvalin::Dao::Testing::StandRepository;

std::string Quoted(const std::wstring& text)
{
    return "\"" + Orvalin::Utf16ToUtf8(text) + "\"";
}

// A batch file logging on to the stand in `form` and running `commands`.
std::string BatchFile(const StandForm& form, const std::vector<std::string>& commands)
{
    const auto& stand = Orvalin::Stand::Stand();
    std::string json = "{\"Metadata Repository\": {\"meta-dsn\": " + Quoted(form.dsn) +
                       ", \"meta-dsn-arch\": \"64\", \"meta-user-name\": " + Quoted(stand.user) +
                       ", \"meta-password\": " + Quoted(stand.password);
    if (!form.database.empty())
        json += ", \"meta-database\": " + Quoted(form.database);
    json += "}, \"Commands\": [";
    for (std::size_t i = 0; i < commands.size(); ++i)
        json += (i ? ", \"" : "\"") + commands[i] + "\"";
    return json + "]}";
}

TEST(ObjectGenerateRoutineStand, LookUpFailuresLeaveOnlyTheirAuditRows)
{
    const struct {
        const char* command;
        const char* failure;
    } cases[] = {
        {"-O nobody", "Could not find the routine owner."},
        {"-O fact_sales --routine-owner-type SOURCE-MAPPING", "Could not find the routine owner."},
        {"-O fact_sales -t no_such", "Could not find the template."},
        {"-O fact_sales", "Could not find a linked template or a default template."},
        {"-O fact_sales --tem-name upd_tpl --routine-operation post-load",
         "The combination of routine operation, routine type, and target object is not allowed."},
        {"-O fact_sales -t upd_tpl --routine-type Script",
         "The combination of routine operation, routine type, and target object is not allowed."},
        {"-O fact_sales -t upd_tpl --routine-name taken",
         "An object taken already exists with the name of the routine to be generated."},
        // No service operator on PATH or beside the program.
        {"-O fact_sales -t upd_tpl -m -u someone", "Failed to generate text for the routine using the template."},
    };
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_obj_object", L"vq_fact_tab", L"vq_meta_names", L"vq_dbc_connect",
                                          L"vq_dbc_target", L"vq_tem_header", L"vq_pro_header", L"vq_obj_pro_map",
                                          L"vq_table_attributes", L"vq_obj_checkout", L"vq_kel_api_audit_log"});
        const std::wstring& p = repository.prefix;
        for (const std::wstring& sql : {
                 L"INSERT INTO " + p +
                     L"vq_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind, dc_attributes) VALUES (3, 'Dw', 2, "
                     L"'DataWarehouse;')",
                 L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (4, 3, 'dw')",
                 L"INSERT INTO " + p +
                     L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (8, 'fact_sales', 5, 4), "
                     L"(12, 'taken', 5, NULL)",
                 L"INSERT INTO " + p + L"vq_fact_tab (ft_obj_key, ft_table_name) VALUES (8, 'fact_sales')",
                 L"INSERT INTO " + p +
                     L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_name) VALUES ('fact_update', 'N', "
                     L"'update_', 'Full table name')",
                 L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (50, 'upd_tpl', '9')",
                 L"INSERT INTO " + p + L"vq_obj_pro_map (opm_project_key, opm_obj_key) VALUES (3, 8)",
             })
            repository.check.Execute(sql);
        const auto state = [&] {
            std::wstring counts;
            for (const wchar_t* table :
                 {L"vq_obj_object", L"vq_pro_header", L"vq_obj_pro_map", L"vq_table_attributes", L"vq_fact_tab"})
                counts += repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + table).value_or(L"") + L" ";
            return counts + repository.check.Scalar(L"SELECT ft_update_key FROM " + p + L"vq_fact_tab").value_or(L"-");
        };
        const std::wstring before = state();

        std::vector<std::string> commands;
        for (const auto& c : cases)
            commands.push_back(std::string("object generate-routine ") + c.command);
        // Refused before anything else; it ends the batch's work here.
        commands.push_back("object generate-routine -O fact_sales -d -m");
        Orvalin::Testing::TempDir folder;
        const auto file = folder.Path() / "generate.json";
        Orvalin::Testing::WriteBytes(file, BatchFile(form, commands));
        KelTest::ProgramRun run;
        run.arguments = {"batch", "execute", "-f", file.string()};
        const auto result = KelTest::RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;

        std::size_t at = 0;
        for (const auto& c : cases) {
            const std::size_t found = result.out.find(c.failure, at);
            EXPECT_NE(found, std::string::npos) << c.command << " in:\n" << result.out;
            if (found != std::string::npos)
                at = found;
        }
        EXPECT_NE(result.out.find("The options --version-and-delete-existing-routine and "
                                  "--version-and-modify-existing-routine cannot both be specified"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(state(), before);
        EXPECT_EQ(repository.check.Query(
                      L"SELECT COUNT(*), MIN(kaal_result_message), MAX(kaal_result_message), MIN(kaal_name) FROM " + p +
                      L"vq_kel_api_audit_log"),
                  (std::vector<std::vector<std::optional<std::wstring>>>{
                      {std::to_wstring(std::size(cases)), L"Failure", L"Failure", L"ObjectGenerateRoutineCommand"}}));
    }
}

TEST(ObjectGenerateRoutineStand, TheProgramStartsTheTemplateEngineAndStoresTheRenderedText)
{
    const Orvalin::Testing::StandInOperatorSettings engine{Orvalin::Testing::ServiceScript{}};
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(
            form, {L"vq_obj_object", L"vq_fact_tab", L"vq_meta_names", L"vq_dbc_connect", L"vq_dbc_target",
                   L"vq_tem_header", L"vq_pro_header", L"vq_pro_line", L"vq_obj_pro_map", L"vq_table_attributes",
                   L"vq_obj_checkout", L"vq_kel_api_audit_log"});
        const std::wstring& p = repository.prefix;
        for (const std::wstring& sql : KelCommandTest::UpdateRoutineSourceRows(p))
            repository.check.Execute(sql);

        const auto result =
            KelCommandTest::RunOnStand(form, {"object", "generate-routine", "-O", "fact_sales", "-t", "upd_tpl"});
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        const std::string name = "update_fact_sales";
        EXPECT_NE(result.out.find("The routine \"" + name + "\" was generated for the routine owner \"fact_sales\""),
                  std::string::npos)
            << result.out;
        // The stand-in renders the template's name and the request it was
        // given; the procedure keeps it as its text, its last line ended.
        const auto key = repository.check.Scalar(L"SELECT oo_obj_key FROM " + p +
                                                 L"vq_obj_object WHERE oo_name = 'update_fact_sales'");
        ASSERT_TRUE(key.has_value());
        std::string text;
        for (const auto& row : repository.check.Query(L"SELECT pl_line FROM " + p + L"vq_pro_line WHERE pl_obj_key = " +
                                                      *key + L" ORDER BY pl_line_no"))
            text += Orvalin::Utf16ToUtf8(row.at(0).value_or(L""));
        EXPECT_EQ(text, "upd_tpl\n{\"env\":null,\"options\":{\"_REF\":\"/options\"},\"procedureName\":\"" + name +
                            "\",\"settings\":{\"_REF\":\"/table/codeGenSettings/1\"},\"table\":{\"_REF\":\"/"
                            "objectsById/8\"}}\n");
    }
}

// The program waits for the engine's reply while the HTTP library reads it
// and closes the engine's connection; with the program, the engine and its
// operator on one processor these take turns in every order from one run to
// the next. A program whose own code ran the library's event loop (and so
// kept a second copy of its per-thread state) crashed in about a third of
// such runs; every run here must generate the routine.
TEST(ObjectGenerateRoutineStand, ThePipelineOnOneProcessorGeneratesTheRoutineEveryTime)
{
    // Each routine takes the repository's next object key, 1 to 7: the
    // fact table's row holds key 8.
    constexpr int Runs = 7;
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int processor = 0;
    while (!CPU_ISSET(processor, &allowed))
        ++processor;
    const Orvalin::Testing::StandInOperatorSettings engine{Orvalin::Testing::ServiceScript{}};
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    StandRepository repository(
        form, {L"vq_obj_object", L"vq_fact_tab", L"vq_meta_names", L"vq_dbc_connect", L"vq_dbc_target",
               L"vq_tem_header", L"vq_pro_header", L"vq_pro_line", L"vq_obj_pro_map", L"vq_table_attributes",
               L"vq_obj_checkout", L"vq_kel_api_audit_log"});
    const std::wstring& p = repository.prefix;
    for (const std::wstring& sql : KelCommandTest::UpdateRoutineSourceRows(p))
        repository.check.Execute(sql);

    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string name = "generated_" + std::to_string(run);
        std::vector<std::string> arguments{"object",  "generate-routine", "-O", "fact_sales", "-t",
                                           "upd_tpl", "--routine-name",   name};
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        KelTest::ProgramRun program;
        program.arguments = std::move(arguments);
        program.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        program.processor = processor;
        const auto result = KelTest::RunProgram(program);
        ASSERT_TRUE(result.exited && result.exitCode == 0) << result.err;
        ASSERT_NE(result.out.find("The routine \"" + name + "\" was generated"), std::string::npos) << result.out;
    }
    EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_obj_object WHERE oo_name LIKE 'generated_%'"),
              std::to_wstring(Runs));
}

// What the template engine's operator and the engine answer is read by the
// HTTP library (the engine's address, its JSON error replies), which throws on
// what it cannot read: each such answer fails the generation as the engine's
// own failure does, and the repository keeps what the generation wrote before
// it asked the engine (the program users build aborted there while it had an
// unwinder of its own).
TEST(ObjectGenerateRoutineStand, AnswersOfTheEngineThatCannotBeReadFailTheGeneration)
{
    const struct {
        std::optional<std::string> firstLine;
        std::string errorReply;
    } cases[] = {
        {"the engine is starting", ""},
        {R"({"success":true,"message":"http://[no-address/","token":"t"})", ""},
        {std::nullopt, R"({"message": "half)"},
    };
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine.value_or(c.errorReply));
        Orvalin::Testing::ServiceScript script;
        if (!c.errorReply.empty())
            script.OnEvaluate("upd_tpl", 500, "Server Error", "application/json", c.errorReply);
        const Orvalin::Testing::StandInOperatorSettings engine{script, false, c.firstLine};
        StandRepository repository(
            form, {L"vq_obj_object", L"vq_fact_tab", L"vq_meta_names", L"vq_dbc_connect", L"vq_dbc_target",
                   L"vq_tem_header", L"vq_pro_header", L"vq_pro_line", L"vq_obj_pro_map", L"vq_table_attributes",
                   L"vq_obj_checkout", L"vq_kel_api_audit_log"});
        const std::wstring& p = repository.prefix;
        for (const std::wstring& sql : KelCommandTest::UpdateRoutineSourceRows(p))
            repository.check.Execute(sql);

        const auto result =
            KelCommandTest::RunOnStand(form, {"object", "generate-routine", "-O", "fact_sales", "-t", "upd_tpl"});
        ASSERT_TRUE(result.exited && result.exitCode == 0) << result.err;
        EXPECT_NE(result.out.find("An error occurred. Failed to generate text for the routine using the template."),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_pro_line"), L"0");
        EXPECT_EQ(repository.check.Scalar(L"SELECT MAX(kaal_result_message) FROM " + p + L"vq_kel_api_audit_log"),
                  L"Failure");
    }
}

}  // namespace
