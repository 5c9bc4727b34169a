// Procedures, scripts and templates through their header and line tables on
// the repository test stand, in each RDBMS form: what one operation writes,
// the next reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Scripts/ScrHeaderTable.h"
#include "DaoLib/Scripts/ScrLineTable.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DaoLib/Templates/TemLineTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::StandForm;

// Runs the procedure, script and template tables on the stand once per form and checks each write
// through the table's own reads or through raw SQL on repo.check. A test opens a StandRepository
// for the form with the tables it works on and takes its table objects from Layer(). The steps
// within a form share that repository, so later lookups depend on the rows, names and keys that
// earlier steps left. SCOPED_TRACE puts the form's name into a failure, since the same assertions
// run for several forms. Row sets are read forward with AtEnd, Current and MoveNext.
std::vector<std::wstring> Lines(const std::shared_ptr<IRowSet<ProLineTableRow>>& rows)
{
    std::vector<std::wstring> lines;
    // The loop uses up the caller's row set: its cursor stands past the last row afterwards, so
    // each call needs a freshly read set. Lines keep the order in which the statement delivers
    // them, which lets a test check the ordering too.
    for (; !rows->AtEnd(); rows->MoveNext())
        lines.push_back(Rdbms::ToWString(rows->Current().pl_line));
    return lines;
}

// Does the same for a row type whose text column is given as a member pointer, so one body serves
// sl_line of the script rows and tl_line of the template rows. Row is deduced from both arguments,
// which must therefore name the same row type.
template <typename Row>
std::vector<std::wstring> LineTexts(const std::shared_ptr<IRowSet<Row>>& rows, TextColumn Row::*line)
{
    std::vector<std::wstring> lines;
    for (; !rows->AtEnd(); rows->MoveNext())
        lines.push_back(Rdbms::ToWString(rows->Current().*line));
    return lines;
}

// The back-dated header of an import lies one day before its creation on SQL
// Server and Oracle; the Teradata form writes into its work tables, which
// the reading statements reach through their views.
TEST(RoutineTablesStand, ProceduresRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // The list covers both kinds of form: the plain tables and the vq_zt_ work tables, between
        // which the raw queries below choose by form.teradata.
        Testing::StandRepository repo(form, {L"vq_pro_header", L"vq_pro_header_v", L"vq_zt_pro_header", L"vq_pro_line",
                                             L"vq_pro_line_v", L"vq_zt_pro_line", L"vq_zt_pro_line_v"});
        auto headers = repo.Layer().GetProHeaderTable();
        auto lines = repo.Layer().GetProLineTable();
        const bool teradata = form.teradata;

        // The quotes in name and purpose would break a statement that did not double them. The
        // flag true gives header 7 both a created and an updated stamp; with false, header 8 keeps
        // ph_updated NULL.
        ASSERT_TRUE(headers->Insert(7, L"O'Brien load", L"It's", L"P", L"Ann", L"New", true, 3));
        ASSERT_TRUE(headers->Insert(8, L"Other", L"", L"B", L"", L"", false, 0));
        lines->Insert(7, 2, L"SELECT 'x';");
        lines->Insert(7, 1, L"BEGIN");
        lines->Insert(7, 3, L"");

        const std::wstring headerTable = teradata ? L"vq_zt_pro_header" : L"vq_pro_header";
        const auto stamps = repo.check.Query(L"SELECT ph_created, ph_updated, ph_compiled, ph_user_key FROM " +
                                             repo.prefix + headerTable + L" WHERE ph_obj_key = 7");
        // The size is asserted before stamps[0] is indexed. A failed ASSERT leaves the whole test
        // function, so the remaining forms are not run either.
        ASSERT_EQ(stamps.size(), 1u);
        // 86400 is one day in seconds, 24 * 60 * 60; the Teradata form sets the two stamps one
        // second apart. The dereferences rely on both stamps being set, which the flag true brings
        // about.
        EXPECT_EQ(Testing::SecondsBetween(*stamps[0][1], *stamps[0][0]), teradata ? 1 : 86400);
        EXPECT_FALSE(stamps[0][2].has_value());
        // Insert is given no user key and stores 0 for it, not NULL.
        EXPECT_EQ(stamps[0][3], L"0");
        EXPECT_FALSE(
            repo.check.Scalar(L"SELECT ph_updated FROM " + repo.prefix + headerTable + L" WHERE ph_obj_key = 8")
                .has_value());

        EXPECT_EQ(Lines(lines->GetByKey(7)), (std::vector<std::wstring>{L"BEGIN", L"SELECT 'x';", L""}));
        EXPECT_TRUE(lines->UpdateLine(7, 3, L"END;"));
        EXPECT_FALSE(lines->UpdateLine(7, 4, L"x"));
        // The version number comes first and the object key second, here and in the other
        // InsertVersion calls.
        lines->InsertVersion(5, 7);
        const std::wstring lineTable = teradata ? L"vq_zt_pro_line" : L"vq_pro_line";
        EXPECT_EQ(repo.check.Scalar(L"SELECT COUNT(*) FROM " + repo.prefix + lineTable +
                                    L"_v WHERE pl_version_no = 5 AND pl_obj_key = 7"),
                  L"3");

        // The reading statements name vq_pro_header, on Teradata the view
        // over the work table that the header went to.
        const auto found = headers->GetByName(L"o'brien LOAD");
        // The name is matched without regard to case, so o'brien LOAD finds the row stored as
        // O'Brien load. The assertion guards the dereferences of found that follow.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->ph_obj_key.Value(), 7);
        EXPECT_EQ(Rdbms::ToWString(found->ph_purpose), L"It's");
        EXPECT_EQ(found->ph_connect_key.Value(), 3);

        // The type letter is matched in either case, 'p' against the stored P. Header 8 is of type
        // B and stays out, so the set must end after one row.
        auto byType = headers->GetByType(L'p');
        ASSERT_FALSE(byType->AtEnd());
        EXPECT_EQ(byType->Current().ph_obj_key.Value(), 7);
        byType->MoveNext();
        EXPECT_TRUE(byType->AtEnd());
        // Releases the row set before the statements below change the same table.
        byType.reset();

        // Both updates must precede InsertVersion, because a version is a copy of the header as it
        // stands: version 2 shows type F, not the P of the insert.
        headers->UpdateType(7, L"F");
        headers->UpdateConnectKey(7, -1);
        headers->InsertVersion(2, 7);
        EXPECT_EQ(repo.check.Scalar(L"SELECT ph_type FROM " + repo.prefix +
                                    L"vq_pro_header_v WHERE ph_version_no = 2 AND ph_obj_key = 7"),
                  L"F");
        std::wstring statement;
        // SetCompiled hands back the statement it ran through the pointer. Just the fixed part up
        // to the equals sign is compared, which leaves the form free in how it writes the time.
        headers->SetCompiled(7, &statement);
        EXPECT_NE(statement.find(L"SET ph_compiled = "), std::wstring::npos);
        EXPECT_TRUE(
            repo.check.Scalar(L"SELECT ph_compiled FROM " + repo.prefix + headerTable + L" WHERE ph_obj_key = 7")
                .has_value());

        std::vector<std::wstring> names;
        // The row set lives in the loop header and is released when the loop ends, before the
        // deletes begin.
        for (auto all = headers->GetAllOrderedByName(); !all->AtEnd(); all->MoveNext())
            names.push_back(Rdbms::ToWString(all->Current().ph_name));
        EXPECT_EQ(names, (std::vector<std::wstring>{L"O'Brien load", L"Other"}));

        EXPECT_TRUE(lines->DeleteByKey(7));
        EXPECT_FALSE(lines->DeleteByKey(7));
        // The second call finds no header any more and must pass quietly; an exception would fail
        // the test.
        headers->DeleteByKey(7);
        headers->DeleteByKey(7);
        EXPECT_FALSE(headers->GetByName(L"O'Brien load").has_value());
    }
}

// Every column as given, read back through the row.
TEST(RoutineTablesStand, ProcedureHeaderWithAllColumns)
{
    for (const StandForm& form : Testing::StandForms()) {
        if (form.teradata)
            continue;  // written into the work table; the statement is pinned by the recorded tests
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_pro_header"});
        auto headers = repo.Layer().GetProHeaderTable();
        ProHeaderColumnValues v;
        // The keys 21, 4, 6, 9 and 10 all differ, so a value that landed in a neighbouring column
        // would show in the comparisons below.
        v.ph_obj_key = 21;
        v.ph_name = L"Full";
        v.ph_purpose = L"all's there";
        v.ph_type = L"M";
        v.ph_user_key = 4;
        // The four times differ in date and time of day and include midnight and 23:59:59, so a
        // swapped column, a dropped time part or a rounding to the next day would show in the
        // text.
        v.ph_created = Testing::At(2024, 5, 1, 13, 4, 5);
        v.ph_updated = Testing::At(2024, 5, 2, 0, 0, 0);
        v.ph_compiled = Testing::At(2024, 5, 3, 23, 59, 59);
        v.ph_checkout_till = Testing::At(2025, 1, 31, 8, 30, 0);
        v.ph_author = L"a";
        v.ph_lock_ind = L"Y";
        v.ph_doc_2 = L"second";
        v.ph_checkout_by = 6;
        v.ph_template_key = 9;
        v.ph_connect_key = 10;
        headers->InsertAllColumns(v);
        auto rows = headers->GetByKey(21);
        ASSERT_FALSE(rows->AtEnd());
        // The reference is taken from the set's current row, so rows stays open and is not moved
        // while the columns are compared.
        const auto& row = rows->Current();
        EXPECT_EQ(Rdbms::ToWString(row.ph_purpose), L"all's there");
        EXPECT_EQ(row.ph_user_key.Value(), 4);
        EXPECT_EQ(Testing::Text(row.ph_created.Value()), L"2024-05-01 13:04:05");
        EXPECT_EQ(Testing::Text(row.ph_updated.Value()), L"2024-05-02 00:00:00");
        EXPECT_EQ(Testing::Text(row.ph_compiled.Value()), L"2024-05-03 23:59:59");
        EXPECT_EQ(Testing::Text(row.ph_checkout_till.Value()), L"2025-01-31 08:30:00");
        EXPECT_EQ(Rdbms::ToWString(row.ph_doc_2), L"second");
        EXPECT_EQ(row.ph_checkout_by.Value(), 6);
        EXPECT_EQ(row.ph_template_key.Value(), 9);
        EXPECT_EQ(row.ph_connect_key.Value(), 10);
    }
}

// Follows script 31 from insert through a change of type, a version and its removal, with script
// 32 as the contrast that has neither a language nor lines. The raw queries name the same tables
// in all forms, unlike those for procedures.
TEST(RoutineTablesStand, ScriptsRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_scr_header", L"vq_scr_header_v", L"vq_scr_line", L"vq_scr_line_v"});
        auto headers = repo.Layer().GetScrHeaderTable();
        auto lines = repo.Layer().GetScrLineTable();

        ASSERT_TRUE(headers->Insert(31, L"Nightly's", L"p", L"X", L"Ann", L"", true, 14, 2));
        // A missing language is passed as nullopt and has to come back as NULL, not as 0.
        ASSERT_TRUE(headers->Insert(32, L"another", L"", L"W", L"", L"", false, std::nullopt, 0));
        const auto stamps = repo.check.Query(L"SELECT sh_created, sh_updated FROM " + repo.prefix +
                                             L"vq_scr_header WHERE sh_obj_key = 31");
        // at(0) throws when the row is missing, which fails the test without a separate check of
        // the size.
        EXPECT_EQ(Testing::SecondsBetween(*stamps.at(0)[1], *stamps.at(0)[0]), form.teradata ? 1 : 86400);

        const auto found = headers->GetByName(L"NIGHTLY'S");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->sh_script_language_key.Value(), 14);
        EXPECT_TRUE(found->sh_updated.IsNull() == false);
        EXPECT_TRUE(headers->GetByName(L"another")->sh_script_language_key.IsNull());

        std::vector<std::wstring> names;
        for (auto all = headers->GetAll(); !all->AtEnd(); all->MoveNext())
            names.push_back(Rdbms::ToWString(all->Current().sh_name));
        // The order ignores case: by character code N (78) would come before a (97) and put
        // Nightly's first. It is not the order of insertion either, since 31 went in before 32.
        EXPECT_EQ(names, (std::vector<std::wstring>{L"another", L"Nightly's"}));

        // Here nullopt is a value to write: it replaces language 14 with NULL instead of leaving
        // it alone.
        headers->UpdateTypeAndLanguage(31, L"U", std::nullopt);
        headers->SetUpdated(32);
        auto updated = headers->GetByKey(31);
        EXPECT_EQ(Rdbms::ToWString(updated->Current().sh_type), L"U");
        EXPECT_TRUE(updated->Current().sh_script_language_key.IsNull());
        updated.reset();
        EXPECT_FALSE(headers->GetByKey(32)->Current().sh_updated.IsNull());
        headers->InsertVersion(3, 31);
        EXPECT_EQ(repo.check.Scalar(L"SELECT sh_type FROM " + repo.prefix +
                                    L"vq_scr_header_v WHERE sh_version_no = 3 AND sh_obj_key = 31"),
                  L"U");

        lines->Insert(31, 2, L"echo 'two'");
        lines->Insert(31, 1, L"#!/bin/sh");
        EXPECT_EQ(LineTexts(lines->GetByKey(31), &ScrLineTableRow::sl_line),
                  (std::vector<std::wstring>{L"#!/bin/sh", L"echo 'two'"}));
        lines->InsertVersion(3, 31);
        // Script 32 has no lines, so its version adds no rows, and the count over the whole
        // version table stays at the two lines of script 31.
        lines->InsertVersion(3, 32);
        EXPECT_EQ(repo.check.Scalar(L"SELECT COUNT(*) FROM " + repo.prefix + L"vq_scr_line_v"), L"2");
        EXPECT_TRUE(lines->DeleteByKey(31));
        EXPECT_FALSE(lines->DeleteByKey(31));
        EXPECT_TRUE(lines->GetByKey(31)->WasEmpty());

        headers->DeleteByKey(31);
        EXPECT_FALSE(headers->GetByName(L"Nightly's").has_value());
    }
}

// The edit hold lives in th_user_key: LockForEdit sets a user's key,
// UnlockForEdit leaves NULL, and the by-user operations find what a user holds.
TEST(RoutineTablesStand, TemplatesRoundTripWithTheEditHold)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_tem_header", L"vq_tem_header_v", L"vq_tem_line", L"vq_tem_line_v"});
        auto headers = repo.Layer().GetTemHeaderTable();
        auto lines = repo.Layer().GetTemLineTable();

        // Templates 41 and 42 have names that differ in case alone, so operations by name must
        // reach both. Template 43 shows that they reach no more than that.
        ASSERT_TRUE(headers->Insert(41, L"dss_'load'", L"p", L"1", L"Ann", std::nullopt));
        ASSERT_TRUE(headers->Insert(42, L"DSS_'LOAD'", L"q", L"x", L"Bob", 14));
        ASSERT_TRUE(headers->Insert(43, L"third", L"", L"2", L"", std::nullopt));
        {
            auto rows = headers->GetByKey(41);
            const auto& row = rows->Current();
            // A new template has user key 0, while UnlockForEdit leaves NULL, so code looking for
            // templates that nobody holds has to allow for both values.
            EXPECT_EQ(row.th_user_key.Value(), 0);
            EXPECT_EQ(Testing::Text(row.th_created.Value()), Testing::Text(row.th_updated.Value()));
            EXPECT_TRUE(row.th_script_language_key.IsNull());
        }
        std::vector<std::int32_t> keys;
        for (auto rows = headers->GetByName(L"Dss_'Load'"); !rows->AtEnd(); rows->MoveNext())
            keys.push_back(rows->Current().th_obj_key.Value());
        // No order is expected of the lookup by name, so the keys are sorted before they are
        // compared.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::int32_t>{41, 42}));

        // One call rewrites both rows of the name. The count of 2 also shows that template 43 was
        // left alone.
        EXPECT_TRUE(headers->UpdateByName(L"dss_'LOAD'", L"both", L"3", L"Cy", 15));
        EXPECT_EQ(repo.check.Scalar(L"SELECT COUNT(*) FROM " + repo.prefix +
                                    L"vq_tem_header WHERE th_purpose = 'both' AND th_script_language_key = 15"),
                  L"2");
        // From here on 42 bears the name renamed, under which it is deleted at the end. The
        // nullopt clears the language 15 that it got by name.
        EXPECT_TRUE(headers->Update(42, L"renamed", L"r", L"4", L"Di", std::nullopt));
        EXPECT_TRUE(headers->GetByKey(42)->Current().th_script_language_key.IsNull());
        EXPECT_FALSE(headers->Update(404, L"n", L"", L"", L"", std::nullopt));

        // No template carries user key 9 yet, so nothing is removed. Once the locks below are set,
        // the same call would delete what the user holds.
        EXPECT_FALSE(headers->DeleteByUserKey(9));
        // The holds must be set first, since UpdateByUserKey and GetByUserKey find their rows by
        // th_user_key = 9 alone.
        EXPECT_TRUE(headers->LockForEdit(41, 9));
        EXPECT_TRUE(headers->LockForEdit(43, 9));
        EXPECT_TRUE(headers->UpdateByUserKey(9, L"held", L"h's", L"5", L"Ed"));
        // The vector still holds 41 and 42 from the lookup by name.
        keys.clear();
        for (auto rows = headers->GetByUserKey(9); !rows->AtEnd(); rows->MoveNext()) {
            EXPECT_EQ(Rdbms::ToWString(rows->Current().th_purpose), L"h's");
            keys.push_back(rows->Current().th_obj_key.Value());
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::int32_t>{41, 43}));
        // Releasing 41 takes it out of user 9's set, so DeleteByUserKey(9) at the end removes 43
        // and leaves 41 to be deleted by key.
        EXPECT_TRUE(headers->UnlockForEdit(41));
        EXPECT_TRUE(headers->GetByKey(41)->Current().th_user_key.IsNull());
        EXPECT_FALSE(headers->UnlockForEdit(404));
        headers->SetUpdated(41);
        headers->InsertVersion(6, 41);
        EXPECT_EQ(repo.check.Scalar(L"SELECT th_name FROM " + repo.prefix +
                                    L"vq_tem_header_v WHERE th_version_no = 6 AND th_obj_key = 41"),
                  L"held");

        lines->Insert(41, 2, L"{{'b'}}");
        lines->Insert(41, 1, L"");
        EXPECT_TRUE(lines->UpdateLine(41, 1, L"a"));
        EXPECT_FALSE(lines->UpdateLine(41, 3, L"c"));
        EXPECT_EQ(LineTexts(lines->GetByKey(41), &TemLineTableRow::tl_line),
                  (std::vector<std::wstring>{L"a", L"{{'b'}}"}));
        lines->InsertVersion(6, 41);
        EXPECT_EQ(repo.check.Scalar(L"SELECT COUNT(*) FROM " + repo.prefix + L"vq_tem_line_v WHERE tl_version_no = 6"),
                  L"2");
        EXPECT_TRUE(lines->DeleteByKey(41));
        EXPECT_FALSE(lines->DeleteByKey(41));

        // The three templates go by different routes: 43 through user 9, 42 through its new name
        // in other case, 41 by key. GetAll is empty only if each delete took its row.
        EXPECT_TRUE(headers->DeleteByUserKey(9));
        EXPECT_TRUE(headers->DeleteByName(L"RENAMED"));
        EXPECT_FALSE(headers->DeleteByName(L"renamed"));
        EXPECT_TRUE(headers->DeleteByKey(41));
        EXPECT_FALSE(headers->DeleteByKey(41));
        EXPECT_TRUE(headers->GetAll()->WasEmpty());
    }
}

// The uses of a template among the template links of objects of each
// storage class and the update and custom templates of source mappings; an
// attribute row of another type never counts.
TEST(RoutineTablesStand, TemplateUsesFromObjectLinksAndSourceMappings)
{
    using Info = ITemHeaderTable::ObjectInfo;
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_obj_object", L"vq_table_attributes", L"vq_source_mapping_att"});
        const std::wstring& p = repo.prefix;
        // Key, type key: a table (class 1), type 11 (class 2), a template (class 0).
        for (const auto& [key, type] : std::vector<std::pair<int, int>>{{50, 5}, {51, 11}, {52, 4}, {53, 2}})
            repo.check.Execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" +
                               std::to_wstring(key) + L", 'o" + std::to_wstring(key) + L"', " + std::to_wstring(type) +
                               L")");
        // Columns and values are spliced in as SQL text, so the caller passes two lists of equal
        // length and quotes text values itself; the type alone is quoted here.
        const auto link = [&](int key, const std::wstring& type, const std::wstring& columns,
                              const std::wstring& values) {
            repo.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type, " + columns +
                               L") VALUES (" + std::to_wstring(key) + L", '" + type + L"', " + values + L")");
        };
        // Template 7 stands in two slots of each object, but the object's class decides which
        // codes count: for object 50 code 2 is expected and 6 is not, for object 51 code 3 and not
        // 1.
        link(50, L"L", L"ta_ind_3, ta_val_3, ta_ind_5, ta_val_5", L"'2', 7, '6', 7");
        link(51, L"L", L"ta_ind_1, ta_val_1, ta_ind_2, ta_val_2", L"'1', 7, '3', 7");
        // Object 52 is itself a template, so this link gives no use, although the same code 1
        // counts for object 53.
        link(52, L"L", L"ta_ind_1, ta_val_1", L"'1', 7");
        // Slots 1 and 4 give two uses of one object, codes 1 and 9. Slot 12 points to template 8
        // and stays out.
        link(53, L"L", L"ta_ind_1, ta_val_1, ta_ind_4, ta_val_4, ta_ind_12, ta_val_12", L"'1', 7, '9', 7, '3', 8");
        link(53, L"F", L"ta_ind_1, ta_val_1", L"'1', 7");
        const auto mapping = [&](int key, const std::wstring& update, const std::wstring& custom) {
            repo.check.Execute(L"INSERT INTO " + p +
                               L"vq_source_mapping_att (sma_source_mapping_key, sma_update_template_key, "
                               L"sma_custom_template_key) VALUES (" +
                               std::to_wstring(key) + L", " + update + L", " + custom + L")");
        };
        // Mappings are reported under type key 69, with code 1 for the update template and 2 for
        // the custom one: 60 gives 1, 61 gives 2, 62 gives both and 63 gives neither.
        mapping(60, L"7", L"NULL");
        mapping(61, L"8", L"7");
        mapping(62, L"7", L"7");
        mapping(63, L"8", L"8");

        auto uses = repo.Layer().GetTemHeaderTable()->GetObjectsUsingTemplate(7);
        // The database orders neither branch.
        std::sort(uses.begin(), uses.end(), [](const Info& a, const Info& b) {
            // The key alone would not fix the order, as objects 53 and 62 appear twice; the usage
            // code decides between their rows.
            return std::tie(a.ObjectKey, a.Usage.Code) < std::tie(b.ObjectKey, b.Usage.Code);
        });
        EXPECT_EQ(uses, (std::vector<Info>{{50, 5, {L'2', 1}},
                                           {51, 11, {L'3', 2}},
                                           {53, 2, {L'1', 1}},
                                           {53, 2, {L'9', 1}},
                                           {60, 69, {L'1', 1}},
                                           {61, 69, {L'2', 1}},
                                           {62, 69, {L'1', 1}},
                                           {62, 69, {L'2', 1}}}));
        // The '9' in object 53's row is a usage code, not a template key, so template 9 has no
        // uses.
        EXPECT_TRUE(repo.Layer().GetTemHeaderTable()->GetObjectsUsingTemplate(9).empty());
    }
}

}  // namespace
}  // namespace Orvalin::Dao
