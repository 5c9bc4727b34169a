// Routine generation end to end against the repository test stand, in each
// RDBMS form, with an in-process renderer standing in for the template engine.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "Routine/GenerateRoutine.h"
#include "Routine/RepositoryDataAccessLayer.h"
#include "Routine/RoutineTextGenerator.h"

namespace Orvalin::Routine {
namespace {

using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using Text = std::optional<std::wstring>;
using Table = std::vector<std::vector<Text>>;

// The initializer calls FreshRepositoryForProgram during static initialization, before the tests
// run. Nothing reads the pointer afterwards, which is why it is marked maybe_unused.
[[maybe_unused]] testing::Environment* const GenerateRoutineStandRepository = Dao::Testing::FreshRepositoryForProgram();

// Renders "-- <template> for <routine> (<owner type>/<owner key>)" and a
// second line, or fails when told to.
class TestRenderer final : public IRoutineTextGenerator {
public:
    // The two flags fail at different stages: unavailable makes Prepare return false, while fail
    // lets Prepare succeed and makes Evaluate report an error.
    explicit TestRenderer(bool fail, bool unavailable = false) : m_fail(fail), m_unavailable(unavailable) {}
    bool Prepare(std::wstring& errorText) override
    {
        if (m_unavailable)
            errorText = L"the renderer cannot be had";
        return !m_unavailable;
    }
    // The text echoes the request, so the stored lines show what the generator passed in. For the
    // fact table it is "-- upd_tpl for update_sales (5/8)\nselect 1\n", with 5 the owner's type
    // key and 8 its object key. Both lines end in a newline, so the generator has two lines to
    // store.
    RoutineTextResult Evaluate(const RoutineTextRequest& request) override
    {
        if (m_fail)
            return {false, "", L"the renderer was told to fail", {L"rendering"}};
        return {true,
                Utf16ToUtf8(L"-- " + request.templateName + L" for " + request.routineName + L" (" +
                            std::to_wstring(request.ownerObjectTypeKey) + L"/" + std::to_wstring(request.ownerKey) +
                            L")\nselect 1\n"),
                L"",
                {}};
    }

private:
    bool m_fail;
    bool m_unavailable;
};

// Keeps a renderer factory registered for the lifetime of the object. The destructor registers an
// empty factory and does not restore the one before it, so after an inner registration ends, an
// outer one that is still alive no longer has any effect.
struct RendererRegistration {
    explicit RendererRegistration(bool fail = false, bool unavailable = false)
    {
        // Both factory arguments are ignored and each call builds a new renderer, so the flags are
        // captured by value.
        RegisterRoutineTextGeneratorFactory([fail, unavailable](std::int32_t, const std::wstring&) {
            return std::make_unique<TestRenderer>(fail, unavailable);
        });
    }
    ~RendererRegistration() { RegisterRoutineTextGeneratorFactory({}); }
};

// Flattens either alternative of the result into one string, so a failed comparison prints the
// generator's own message instead of only saying that the wrong alternative was held.
std::wstring Outcome(const GenerateRoutineResult& result)
{
    if (const auto* failure = std::get_if<GenerateRoutineFailureInfo>(&result))
        return L"failure: " + failure->message;
    const auto& success = std::get<GenerateRoutineSuccessInfo>(result);
    return L"routine " + success.routineName + L" of type " + std::to_wstring(success.objectTypeKey);
}

// A failure yields -1, which equals no key the test expects, so key comparisons also fail when
// generation failed.
std::int32_t KeyOf(const GenerateRoutineResult& result)
{
    const auto* success = std::get_if<GenerateRoutineSuccessInfo>(&result);
    return success ? success->routineKey : -1;
}

class GenerateRoutineStand : public testing::Test {
protected:
    // Clears the factory once more after the test body, so a test that registers one directly
    // cannot leave it to the next test.
    ~GenerateRoutineStand() override { RegisterRoutineTextGeneratorFactory({}); }
};

TEST_F(GenerateRoutineStand, ProceduresAreMadeModifiedReplacedAndRefused)
{
    // The whole scenario is repeated for each form with its own StandRepository, and the trace
    // adds the form's name to failure messages.
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(
            form, {L"vq_obj_object", L"vq_fact_tab", L"vq_load_tab", L"vq_obj_type", L"vq_meta_names",
                   L"vq_table_attributes", L"vq_table_attributes_v", L"vq_dbc_connect", L"vq_dbc_target",
                   L"vq_tem_header", L"vq_pro_header", L"vq_pro_header_v", L"vq_scr_header", L"vq_obj_pro_map",
                   L"vq_obj_versions", L"vq_obj_checkout", L"vq_source_mapping_tab", L"vq_source_mapping_att"});
        const std::wstring& p = repository.prefix;
        const auto execute = [&](const std::wstring& sql) { repository.check.Execute(sql); };
        // NULL is turned into a visible marker, so that it cannot be mistaken for an empty string
        // in a comparison.
        const auto scalar = [&](const std::wstring& sql) { return repository.check.Scalar(sql).value_or(L"<null>"); };
        // The owner's connection is reached in steps: object 8 has target 4, and target 4 belongs
        // to connection 3. The procedure made below is expected to carry both keys.
        execute(L"INSERT INTO " + p +
                L"vq_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind, dc_attributes) VALUES "
                L"(3, 'Dw', 2, 'DataWarehouse;')");
        execute(L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (4, 3, 'dw')");
        execute(L"INSERT INTO " + p +
                L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                L"(8, 'fact_sales', 5, 4)");
        // No target is given here, so unlike fact_sales this table leads to no connection.
        execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (9, 'load_sales', 8)");
        execute(L"INSERT INTO " + p +
                L"vq_fact_tab (ft_obj_key, ft_table_name, ft_short_name) VALUES (8, "
                L"'fact_sales', 'fs')");
        execute(L"INSERT INTO " + p + L"vq_load_tab (lt_obj_key, lt_table_name) VALUES (9, 'load_sales')");
        // These prefixes and the naming rows below produce the routine names. 'fact_' is taken off
        // fact_sales, leaving sales, and 'update_' is put in front, giving update_sales. In the
        // same way load_sales becomes script_sales.
        execute(L"INSERT INTO " + p + L"vq_obj_type (ot_type_key, ot_pre_fix) VALUES (5, 'fact_')");
        execute(L"INSERT INTO " + p + L"vq_obj_type (ot_type_key, ot_pre_fix) VALUES (8, 'load_')");
        execute(L"INSERT INTO " + p +
                L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_name) VALUES "
                L"('fact_update', 'N', 'update_', 'Base name')");
        execute(L"INSERT INTO " + p +
                L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_name) VALUES "
                L"('load_script', 'N', 'script_', 'Base name')");
        execute(L"INSERT INTO " + p +
                L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (-5, 'M', "
                L"'Version:08010~;sbtype:Set~;')");
        execute(L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (50, 'upd_tpl', '9')");
        execute(L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (51, 'load_tpl', '3')");
        // Only object 8 is put in a project, so a project row for a generated procedure must have
        // come from its owner.
        execute(L"INSERT INTO " + p + L"vq_obj_pro_map (opm_project_key, opm_obj_key) VALUES (3, 8)");

        RepositoryDataAccessLayer layer(repository.Layer());
        const GenerateRoutineContext context{layer, repository.repository->GetRdbmsType(), 9};
        // This one object is carried through the procedure steps and changed between them, so each
        // step starts from the settings the previous one left. Reordering steps changes what they
        // test.
        GenerateRoutineOptions options;
        options.routineOwnerName = L"fact_sales";
        // Upper case on purpose: the stored template is named upd_tpl, so the lookup must ignore
        // case, and the generated text must show the stored spelling.
        options.templateName = L"UPD_TPL";
        // Keeps the four counts apart in one string, so a row gained in one table cannot hide a
        // row lost in another. With just the rows inserted above it gives "2 0 1 1 ".
        const auto rowCount = [&] {
            std::wstring counts;
            for (const wchar_t* table : {L"vq_obj_object", L"vq_pro_header", L"vq_obj_pro_map", L"vq_table_attributes"})
                counts += scalar(L"SELECT COUNT(*) FROM " + p + table) + L" ";
            return counts;
        };

        // Without a template engine, or with one that cannot be had, nothing
        // is written.
        const std::wstring before = rowCount();
        // Relies on no factory being registered at this point. That holds for later forms too,
        // because the registrations of the previous iteration are destroyed at its end.
        EXPECT_EQ(Outcome(GenerateRoutine(context, options)),
                  std::wstring(L"failure: ") + TemplateEngineNotAvailableText);
        EXPECT_EQ(rowCount(), before);
        {
            // Prepare's own error text does not appear in the result; the caller gets the same
            // general message as for a failed evaluation.
            RendererRegistration unavailable(false, true);
            EXPECT_EQ(Outcome(GenerateRoutine(context, options)),
                      L"failure: Failed to generate text for the routine using the template.");
        }
        EXPECT_EQ(rowCount(), before);

        // A new procedure: named by the rule, in the owner's projects, linked.
        RendererRegistration renderer;
        const auto made = GenerateRoutine(context, options);
        // Asserted rather than expected, because the key is built into the queries that follow and
        // would be -1 after a failure.
        ASSERT_EQ(Outcome(made), L"routine update_sales of type 1");
        const std::wstring key = std::to_wstring(KeyOf(made));
        EXPECT_EQ(repository.check.Query(L"SELECT ph_name, ph_type, ph_author, ph_connect_key FROM " + p +
                                         L"vq_pro_header WHERE ph_obj_key = " + key),
                  (Table{{L"update_sales", L"P", L"auto created", L"3"}}));
        EXPECT_EQ(scalar(L"SELECT oo_target_key FROM " + p + L"vq_obj_object WHERE oo_obj_key = " + key), L"4");
        EXPECT_EQ(scalar(L"SELECT opm_project_key FROM " + p + L"vq_obj_pro_map WHERE opm_obj_key = " + key), L"3");
        // No WHERE clause is needed, since the table holds a single row.
        EXPECT_EQ(scalar(L"SELECT ft_update_key FROM " + p + L"vq_fact_tab"), key);
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_table_attributes WHERE ta_obj_key = 8 AND ta_type = 'L'"),
                  L"1");
        const auto lines = [&](const std::wstring& routine) {
            std::vector<std::wstring> text;
            for (auto rows = repository.Layer().GetProLineTable()->GetByKey(std::stoi(routine)); !rows->AtEnd();
                 rows->MoveNext())
                text.push_back(Rdbms::ToWString(rows->Current().pl_line));
            return text;
        };
        EXPECT_EQ(lines(key), (std::vector<std::wstring>{L"-- upd_tpl for update_sales (5/8)\n", L"select 1\n"}));

        // Refused while an object of the name exists.
        EXPECT_EQ(Outcome(GenerateRoutine(context, options)),
                  L"failure: An object update_sales already exists with the name of the routine to be generated.");
        // Linked already, and displacing is forbidden.
        options.noDisplaceExistingLinkedRoutine = true;
        // The name update_sales is still taken, yet the message is about the link, so with this
        // option set the linked routine is reported ahead of the name clash.
        EXPECT_EQ(Outcome(GenerateRoutine(context, options)),
                  L"failure: A linked routine already exists for the operation of the routine owner.");
        options.noDisplaceExistingLinkedRoutine = false;

        // Modified in place: same key, a version, the text replaced; a failed
        // evaluation leaves the old text.
        options.existingRoutineMode = ExistingRoutineMode::VersionAndModify;
        // With no template name in the options, the generator has to find the template through the
        // owner, which was linked by the first generation.
        options.templateName.reset();
        {
            // Replaces the outer renderer's factory for this block, and its destructor then leaves
            // none registered. That is why another registration follows before the next call.
            RendererRegistration failing(true);
            EXPECT_EQ(Outcome(GenerateRoutine(context, options)),
                      L"failure: Failed to generate text for the routine using the template.");
        }
        EXPECT_EQ(lines(key).size(), 2u);
        RendererRegistration again;
        EXPECT_EQ(KeyOf(GenerateRoutine(context, options)), std::stoi(key));
        // Two calls ran in this mode, the failed one and the successful one, and both left a
        // version. The version is therefore made before the text is evaluated and is kept when
        // evaluation fails.
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_obj_versions WHERE ov_obj_key = " + key), L"2");

        // Replaced: a new key, still in the owner's projects.
        options.existingRoutineMode = ExistingRoutineMode::VersionAndDelete;
        const auto replaced = GenerateRoutine(context, options);
        ASSERT_EQ(Outcome(replaced), L"routine update_sales of type 1");
        const std::wstring newKey = std::to_wstring(KeyOf(replaced));
        // Unlike the modifying mode, this one removes the old header and makes the routine again
        // under the same name, so anything holding the old key has to be linked anew.
        EXPECT_NE(newKey, key);
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_pro_header WHERE ph_obj_key = " + key), L"0");
        EXPECT_EQ(scalar(L"SELECT opm_project_key FROM " + p + L"vq_obj_pro_map WHERE opm_obj_key = " + newKey), L"3");

        // A load table's load script: operation, connection and template by
        // default; its script connection column is NULL, read as none.
        GenerateRoutineOptions load;
        load.routineOwnerName = L"load_sales";
        load.templateName = L"load_tpl";
        const auto script = GenerateRoutine(context, load);
        ASSERT_EQ(Outcome(script), L"routine script_sales of type 3");
        EXPECT_EQ(repository.check.Query(L"SELECT sh_type, sh_connect_key, sh_status FROM " + p +
                                         L"vq_scr_header WHERE sh_obj_key = " + std::to_wstring(KeyOf(script))),
                  (Table{{L"W", L"0", L"new script"}}));
        // A load script is linked through the load table's script key, where the update procedure
        // went into the fact table's update key.
        EXPECT_EQ(scalar(L"SELECT lt_script_key FROM " + p + L"vq_load_tab"), std::to_wstring(KeyOf(script)));
    }
}

}  // namespace
}  // namespace Orvalin::Routine
