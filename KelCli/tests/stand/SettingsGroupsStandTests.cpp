// The option groups kept in the repository's settings rows and the
// documentation settings, round-tripped by the real program on the stand in
// each RDBMS form, in one interactive session: export the stored values,
// import an edited file, find the scheduler option, then with one object
// checked out an import that is refused at the check-out group and an export
// without the "Enabled" option.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/OptionsStandSession.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::OptionElement;
using KelCommandTest::ReplaceOnce;

// The current value of an option in an options file; "(none)" without one.
std::string CurrentValueIn(const std::string& file, const std::string& element)
{
    const std::string option = OptionElement(file, element);
    const std::size_t open = option.find("<CurrentValue>");
    if (open == std::string::npos)
        return "(none)";
    const std::size_t start = open + 14;
    return option.substr(start, option.find("</CurrentValue>", start) - start);
}

void SetCurrentValue(std::string& file, const std::string& element, const std::string& from, const std::string& to)
{
    ReplaceOnce(file, "<CurrentValue>" + from + "</CurrentValue>", "<CurrentValue>" + to + "</CurrentValue>",
                "<" + element + " ");
}

TEST(SettingsGroupsStand, ExportEditImportAndACheckedOutObjectInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        const bool oracle = form.name == "Oracle";
        StandRepository repository(
            form, {L"vq_meta", L"vq_table_attributes", L"vq_meta_admin", L"vq_obj_checkout", L"vq_meta_doc"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(
            L"INSERT INTO " + p +
            L"vq_meta (meta_name, meta_type_code, meta_satellite_ind, meta_version_index_delete, "
            L"meta_version_table_delete, meta_flags) VALUES ('Stand', 'T', 'A', 'y', 'N', '~LK1;~COY-N-18CO;tail')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_ind_4, ta_ind_7) VALUES (0, 'M', 'y', "
                                 L"'Y')");

        // The dimensions' documentation row; the fact tables have none.
        std::wstring documentationColumns = L"md_obj_type_key, md_active, md_short_2, md_label_2, md_user_2";
        std::wstring documentationValues = L"6, 'Y', 'Concept', 'Concept', 'Y'";
        for (int n = 1; n <= 16; ++n) {
            documentationColumns += L", md_order_" + std::to_wstring(n);
            documentationValues += L", " + std::to_wstring(n);
        }
        repository.check.Execute(L"INSERT INTO " + p + L"vq_meta_doc (" + documentationColumns + L") VALUES (" +
                                 documentationValues + L")");

        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("settings " + form.name);
        std::filesystem::create_directories(folder);
        const std::string exported = (folder / "exported.xml").string();
        const std::string edited = (folder / "edited.xml").string();
        const std::string refused = (folder / "refused.xml").string();
        const std::string checkedOut = (folder / "checked-out.xml").string();

        KelCommandTest::OptionsStandSession session(form);
        session.Step("options export --file-name \"" + exported + "\"", KelCommandTest::ExportedAnswer(form, exported));
        std::string file = KelCommandTest::ReadFileText(exported);
        EXPECT_EQ(CurrentValueIn(file, "Remove_Diagram_Shadow"), "true");
        EXPECT_EQ(CurrentValueIn(file, "AutoVersion_before_Index_Delete"), "true");
        EXPECT_EQ(CurrentValueIn(file, "AutoVersion_before_Table_Delete"), "false");
        EXPECT_EQ(CurrentValueIn(file, "Enabled"), "true");
        EXPECT_EQ(CurrentValueIn(file, "Years"), "1");
        EXPECT_EQ(CurrentValueIn(file, "Months"), "6");
        // No privacy rows: nothing may be edited, the passwords are masked.
        EXPECT_EQ(CurrentValueIn(file, "Meta_Login_Method"), "Any");
        EXPECT_EQ(CurrentValueIn(file, "Enable_Extract_User_ID_Editing"), "false");
        EXPECT_EQ(CurrentValueIn(file, "Mask_JDBC_User_Password"), "true");
        // Only an Oracle repository has the scheduler group.
        EXPECT_EQ(CurrentValueIn(file, "Scheduler_Logon_Uses_Authenticated_User"), oracle ? "true" : "(none)");

        // Both dimension items read the one row; a group without a row reads
        // the field defaults.
        EXPECT_EQ(CurrentValueIn(file, "Dimension_Documentation_2_Name"), "Concept");
        EXPECT_EQ(CurrentValueIn(file, "Dimension_Column_Documentation_2_Name"), "Concept");
        EXPECT_EQ(CurrentValueIn(file, "Dimension_Documentation_1_Name"), "Purpose");
        EXPECT_EQ(CurrentValueIn(file, "Fact_Table_Documentation_8_Label"), "Notes");
        EXPECT_EQ(CurrentValueIn(file, "Fact_Table_Documentation_1_User"), "true");
        EXPECT_EQ(OptionElement(file, "Dimension_Documentation_9_Name").empty(), form.teradata);

        SetCurrentValue(file, "Remove_Diagram_Shadow", "true", "false");
        // The columns' item and the dimension's share field 2 of one row:
        // the edit is given to both.
        SetCurrentValue(file, "Dimension_Column_Documentation_2_Name", "Concept", "Idea");
        SetCurrentValue(file, "Dimension_Documentation_2_Name", "Concept", "Idea");
        SetCurrentValue(file, "AutoVersion_before_Index_Delete", "true", "false");
        SetCurrentValue(file, "AutoVersion_before_Table_Delete", "false", "true");
        SetCurrentValue(file, "Years", "1", "4");
        SetCurrentValue(file, "Months", "6", "3");
        SetCurrentValue(file, "Meta_Login_Method", "Any", "db user/password");
        SetCurrentValue(file, "Enable_Extract_User_ID_Editing", "false", "true");
        if (oracle)
            SetCurrentValue(file, "Scheduler_Logon_Uses_Authenticated_User", "true", "false");
        KelCommandTest::WriteFileText(edited, file);
        session.Step("options import --file-name \"" + edited + "\"", KelCommandTest::ImportedAnswer(form, edited));

        // Stored everywhere except on Oracle, the option is still listed.
        session.Step("options find --find-text \"logon uses\" --search-names",
                     "\t\tField \"Name\" -> [Scheduler Logon Uses Authenticated User]\n\t\tField \"Value\" -> [" +
                         std::string(oracle ? "false" : "true") + "]\n");

        // The rest of meta_flags is kept; ta_ind_7 of the same row too.
        const auto meta = repository.check.Query(
            L"SELECT meta_flags, meta_version_index_delete, "
            L"meta_version_table_delete, meta_satellite_ind FROM " +
            p + L"vq_meta");
        ASSERT_EQ(meta.size(), 1u);
        EXPECT_EQ(meta[0][0], L"~LK1;~COY-N-51CO;tail");
        EXPECT_EQ(meta[0][1], L"N");
        EXPECT_EQ(meta[0][2], L"Y");
        if (oracle)
            EXPECT_EQ(meta[0][3].value_or(L""), L"");
        else
            EXPECT_EQ(meta[0][3], L"A");
        const auto documentation = repository.check.Query(
            L"SELECT md_obj_type_key, md_active, md_short_2, md_user_2, md_order_2 FROM " + p + L"vq_meta_doc");
        EXPECT_EQ(documentation,
                  (std::vector<std::vector<std::optional<std::wstring>>>{{L"6", L"Y", L"Idea", L"Y", L"2"}}))
            << "updated only: no row for the fact tables";
        const auto attributes = repository.check.Query(L"SELECT ta_ind_4, ta_ind_7 FROM " + p + L"vq_table_attributes");
        EXPECT_EQ(attributes, (std::vector<std::vector<std::optional<std::wstring>>>{{L"N", L"Y"}}));
        const auto privacy = repository.check.Query(L"SELECT ma_type, ma_ind_2, ma_val_1, ma_val_2, ma_val_11 FROM " +
                                                    p + L"vq_meta_admin ORDER BY ma_type");
        EXPECT_EQ(privacy, (std::vector<std::vector<std::optional<std::wstring>>>{
                               {L"C", L"Y", L"0", L"1", L"0"}, {L"E", form.EmptyText(), L"0", L"0", L"2"}}));

        // One object checked out: the groups before the check-out group are
        // saved, that group and the ones after it are not.
        repository.check.Execute(L"INSERT INTO " + p + L"vq_obj_checkout (oc_obj_key, oc_user_key) VALUES (7, 1)");
        SetCurrentValue(file, "Years", "4", "9");
        SetCurrentValue(file, "AutoVersion_before_Table_Delete", "true", "false");
        KelCommandTest::WriteFileText(refused, file);
        session.Step("options import --file-name \"" + refused + "\"",
                     "Access to option is forbidden by \"Item Checked Out\"");
        session.Step("options export --file-name \"" + checkedOut + "\"",
                     KelCommandTest::ExportedAnswer(form, checkedOut));
        EXPECT_EQ(session.Exit(), 0);

        const auto after =
            repository.check.Query(L"SELECT meta_flags, meta_version_table_delete FROM " + p + L"vq_meta");
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0][0], L"~LK1;~COY-N-51CO;tail");
        EXPECT_EQ(after[0][1], L"Y");
        const std::string whileCheckedOut = KelCommandTest::ReadFileText(checkedOut);
        EXPECT_EQ(OptionElement(whileCheckedOut, "Enabled"), "");
        EXPECT_EQ(CurrentValueIn(whileCheckedOut, "Mandatory_Reason"), "false");
        EXPECT_EQ(CurrentValueIn(whileCheckedOut, "Dimension_Documentation_2_Name"), "Idea");
        EXPECT_EQ(CurrentValueIn(whileCheckedOut, "Fact_Table_Documentation_1_Name"), "Purpose");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
