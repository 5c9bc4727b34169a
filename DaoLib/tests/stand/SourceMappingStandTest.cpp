// Source-mapping headers, template links and generation specifications
// written and read back on the stand in each RDBMS form.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/SourceMapping/ObjGenSpecTable.h"
#include "DaoLib/SourceMapping/ObjSourceMappingTemLinkTable.h"
#include "DaoLib/SourceMapping/ObjTableTemLinkTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Rdbms::ToWString;
using Testing::Collect;
using Testing::StandForm;
using Testing::StandRepository;

// The table names carry no schema prefix, since the statements below put repository.prefix in
// front of them. The same list goes to the StandRepository of each test.
const std::initializer_list<const wchar_t*> kTables = {L"vq_source_mapping_tab", L"vq_source_mapping_att",
                                                       L"vq_source_mapping_xat", L"vq_table_attributes",
                                                       L"vq_obj_object",         L"vq_dim_tab"};

// A dimension (object type 6) with its object row and its header row.
void AddDimension(StandRepository& repository, int key, const std::wstring& name)
{
    const std::wstring& p = repository.prefix;
    const std::wstring k = std::to_wstring(key);
    repository.check.Execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" + k +
                             L", '" + name + L"', 6)");
    // The texts are built from the name so that a test can tell where a value came from:
    // 'Customer' gives 'spec of Customer', which later checks expect word for word. The routine
    // keys 3 and 4 are not zero, so a mapping that took them over would differ from one whose keys
    // are 0.
    repository.check.Execute(L"INSERT INTO " + p +
                             L"vq_dim_tab (dt_obj_key, dt_table_name, dt_gen_spec, dt_where, dt_build_key, "
                             L"dt_update_key) VALUES (" +
                             k + L", '" + name + L"', 'spec of " + name + L"', 'where of " + name + L"', 3, 4)");
}

// An absent value becomes the text "<null>", so a comparison fails with something readable and
// NULL stays distinct from an empty text.
std::wstring Scalar(StandRepository& repository, const std::wstring& sql)
{
    return repository.check.Scalar(sql).value_or(L"<null>");
}

// The steps build on each other: two headers are made under object 70, the lookups run against
// exactly those two, and the later update, copy and delete change the set that the final count
// sees.
TEST(SourceMappingTabTableStand, HeadersAreWrittenFoundAndDeleted)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddDimension(repository, 70, L"Customer");
        auto headers = repository.Layer().GetSourceMappingTabTable({});

        // The apostrophe checks that a quote within a name survives both the insert and the lookup
        // by name further down.
        const std::int32_t first = headers->InsertWithDefaults(70, L"O'Brien", L"ob");
        // A failed ASSERT leaves the whole test function, so the remaining forms are not run
        // either. It is used where the later steps need the key; the EXPECT checks let the test go
        // on.
        ASSERT_GT(first, 0);
        SourceMappingDocs docs;
        // The array counts from 0 and the columns from 1, so element 15 must come back in
        // smt_doc_16.
        docs[15] = L"last doc";
        // The negative build key and the quote in the specification are values that a careless
        // conversion or statement would change; both are read back below.
        const std::int32_t second = headers->Insert(70, L"Orders", L"ord", L"d", -5, 6, L"g'spec", L"w", L"attr", docs);
        ASSERT_GT(second, 0);
        EXPECT_NE(first, second);

        auto byKey = Collect(headers->GetByKey(second), [](const SourceMappingTabTableRow& row) {
            return std::vector<std::wstring>{ToWString(row.smt_table_name), std::to_wstring(row.smt_build_key.Value()),
                                             ToWString(row.smt_gen_spec), ToWString(row.smt_doc_16)};
        });
        // The outer list has one element, so this also checks that the key finds exactly one row.
        EXPECT_EQ(byKey, (std::vector<std::vector<std::wstring>>{{L"Orders", L"-5", L"g'spec", L"last doc"}}));
        // Defaults are empty texts, not NULL (which Oracle makes of them), and
        // routine keys of 0.
        EXPECT_EQ(
            Scalar(repository, L"SELECT smt_description FROM " + repository.prefix +
                                   L"vq_source_mapping_tab WHERE smt_source_mapping_key = " + std::to_wstring(first)),
            form.EmptyTextShown());

        const auto keys = [](const SourceMappingTabTableRow& row) { return row.smt_source_mapping_key.Value(); };
        // The name was stored as O'Brien, so a hit on the lower-case spelling shows that the
        // search ignores case.
        EXPECT_EQ(Collect(headers->ListByName(L"o'brien"), keys), std::vector<std::int32_t>{first});
        EXPECT_EQ(Collect(headers->ListByParentAndName(70, L"ORDERS"), keys), std::vector<std::int32_t>{second});
        // This lookup takes the parent's name instead of its key. Only the number of hits is
        // checked, so no order is demanded of the two headers.
        EXPECT_EQ(Collect(headers->ListByParentName(L"Customer"), keys).size(), 2u);
        EXPECT_EQ(headers->CountByParent(70), 2);
        EXPECT_EQ(headers->CountByParent(71), 0);
        // The result holds zero-based positions in the list passed in, not header keys. Both
        // spellings of Orders match the one stored header, giving 0 and 2, while "none" at
        // position 1 is left out; a repeated name is thus reported at each of its places.
        EXPECT_EQ(
            Collect(headers->FindUsedNames({L"orders", L"none", L"ORDERS"}),
                    [](const SourceMappingTabTableUsedNameRow& row) { return row.source_mapping_array_index.Value(); }),
            (std::vector<std::int32_t>{0, 2}));

        // An empty optional leaves that key as it is: the build key stays 0 and the update key
        // becomes 12, hence the "0/12" below. With both empty, or with an unknown mapping key, the
        // call returns false.
        EXPECT_TRUE(headers->UpdateRoutineKeys(first, std::nullopt, 12));
        EXPECT_FALSE(headers->UpdateRoutineKeys(first, std::nullopt, std::nullopt));
        EXPECT_FALSE(headers->UpdateRoutineKeys(9999, 1, 2));
        EXPECT_EQ(Collect(headers->GetByKey(first),
                          [](const SourceMappingTabTableRow& row) {
                              return std::to_wstring(row.smt_build_key.Value()) + L"/" +
                                     std::to_wstring(row.smt_update_key.Value());
                          }),
                  std::vector<std::wstring>{L"0/12"});
        EXPECT_TRUE(headers->Update(first, 70, L"Renamed", L"rn", L"", 1, 2, L"", SourceMappingDocs{}));
        EXPECT_FALSE(headers->Update(9999, 70, L"x", L"x", L"", 1, 2, L"", SourceMappingDocs{}));

        // The copy takes over the specification of its source but not the routine key: -5 in the
        // source becomes 0 in the copy.
        const std::int32_t copy = headers->Copy(70, L"Copy", L"cp", second);
        ASSERT_GT(copy, 0);
        EXPECT_EQ(Collect(headers->GetByKey(copy),
                          [](const SourceMappingTabTableRow& row) {
                              return ToWString(row.smt_gen_spec) + L"/" + std::to_wstring(row.smt_build_key.Value());
                          }),
                  std::vector<std::wstring>{L"g'spec/0"});

        headers->Delete(second);
        EXPECT_TRUE(headers->GetByKey(second)->WasEmpty());
        // Three headers existed before the delete: the renamed first one, the second and the copy.
        // Two remain, so the copy outlives its source.
        EXPECT_EQ(headers->CountByParent(70), 2);
    }
}

// The object's generation settings become the mapping's; the template key of
// the lowest pair of each kind is taken, a load-script pair ignored, and the
// attribute rows the mapping lacks are made.
TEST(SourceMappingTabTableStand, ObjectSettingsAreCopiedIntoTheMapping)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        const std::wstring& p = repository.prefix;
        AddDimension(repository, 70, L"Customer");
        // Indicator 1 marks an update template, 2 a custom one and 4 a load script. Pair 5
        // therefore supplies update key 50, pair 3 supplies custom key 30 ahead of pair 7 with 70,
        // and the 40 in pair 2 must not turn up in either.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_ind_2, ta_val_2, ta_ind_3, ta_val_3, "
                                 L"ta_ind_5, ta_val_5, ta_ind_7, ta_val_7) VALUES (70, 'L', '4', 40, '2', 30, '1', "
                                 L"50, '2', 70)");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1, ta_text_6) VALUES (70, 'P', "
                                 L"'param', 'ext 1')");
        auto headers = repository.Layer().GetSourceMappingTabTable({});
        const std::int32_t mapping = headers->InsertWithDefaults(70, L"Orders", L"ord");
        // A new header already has routine keys of 0, so they are set to 8 and 9 first; otherwise
        // the 0 expected after the copy would prove nothing.
        headers->UpdateRoutineKeys(mapping, 8, 9);

        EXPECT_TRUE(headers->CopyObjectSettings(6, 70, mapping));
        const std::wstring m = std::to_wstring(mapping);
        EXPECT_EQ(Scalar(repository, L"SELECT smt_gen_spec FROM " + p +
                                         L"vq_source_mapping_tab WHERE smt_source_mapping_key = " + m),
                  L"spec of Customer");
        // The result is neither the mapping's earlier 8 nor the object's own 3: the build key is
        // reset, not copied.
        EXPECT_EQ(Scalar(repository, L"SELECT smt_build_key FROM " + p +
                                         L"vq_source_mapping_tab WHERE smt_source_mapping_key = " + m),
                  L"0");
        EXPECT_EQ(Scalar(repository, L"SELECT sma_update_template_key FROM " + p +
                                         L"vq_source_mapping_att WHERE sma_source_mapping_key = " + m),
                  L"50");
        EXPECT_EQ(Scalar(repository, L"SELECT sma_custom_template_key FROM " + p +
                                         L"vq_source_mapping_att WHERE sma_source_mapping_key = " + m),
                  L"30");
        EXPECT_EQ(Scalar(repository, L"SELECT sma_build_parameter FROM " + p +
                                         L"vq_source_mapping_att WHERE sma_source_mapping_key = " + m),
                  L"param");
        // A missing row would count as 0, so the 1 shows both that the row was made and that its
        // custom specification is NULL.
        EXPECT_EQ(
            Scalar(repository, L"SELECT COUNT(*) FROM " + p + L"vq_source_mapping_xat WHERE smx_source_mapping_key = " +
                                   m + L" AND smx_custom_gen_spec IS NULL"),
            L"1");
        // A mapping key without a header touches nothing.
        EXPECT_FALSE(headers->CopyObjectSettings(6, 70, 9999));
        EXPECT_EQ(Scalar(repository,
                         L"SELECT COUNT(*) FROM " + p + L"vq_source_mapping_att WHERE sma_source_mapping_key = 9999"),
                  L"0");
    }
}

// An object keeps its template keys as indicator and value pairs in its 'L' row, whereas a mapping
// has a column for each kind in its own attribute row. The first half of the test covers the
// object side, the second half the mapping side.
TEST(ObjTemLinkTablesStand, LinksTakeTheLowestFreePairAndMappingsGetTheirRow)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        const std::wstring& p = repository.prefix;
        AddDimension(repository, 70, L"Customer");
        auto links = repository.Layer().GetObjTableTemLinkTable({});

        EXPECT_EQ(links->GetUpdateTemplateKey(70), std::nullopt);
        links->SetUpdateTemplateKey(70, 11);
        links->SetCustomTemplateKey(70, -12);
        // The query runs anew on each call, so rows must be assigned again after a setter to see
        // its effect.
        const auto pairs = [&] {
            return repository.check.Query(L"SELECT ta_ind_1, ta_val_1, ta_ind_2, ta_val_2, ta_ind_3 FROM " + p +
                                          L"vq_table_attributes WHERE ta_obj_key = 70 AND ta_type = 'L'");
        };
        auto rows = pairs();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (Stand::Row{L"1", L"11", L"2", L"-12", std::nullopt}));
        EXPECT_EQ(links->GetUpdateTemplateKey(70), 11);
        EXPECT_EQ(links->GetCustomTemplateKey(70), -12);
        EXPECT_EQ(links->GetLoadScriptTemplateKey(70), std::nullopt);

        // A cleared pair is the next one taken.
        links->SetUpdateTemplateKey(70, std::nullopt);
        EXPECT_EQ(links->GetUpdateTemplateKey(70), std::nullopt);
        // Clearing the update link freed pair 1, so the load script lands there as indicator 4
        // with value 13. The custom link stays in pair 2 and does not move up.
        links->SetLoadScriptTemplateKey(70, 13);
        rows = pairs();
        EXPECT_EQ(rows[0], (Stand::Row{L"4", L"13", L"2", L"-12", std::nullopt}));
        // An object that does not exist gets nothing.
        links->SetUpdateTemplateKey(71, 1);
        EXPECT_EQ(Scalar(repository, L"SELECT COUNT(*) FROM " + p + L"vq_table_attributes WHERE ta_obj_key = 71"),
                  L"0");

        auto headers = repository.Layer().GetSourceMappingTabTable({});
        const std::int32_t mapping = headers->InsertWithDefaults(70, L"Orders", L"ord");
        auto mappingLinks = repository.Layer().GetObjSourceMappingTemLinkTable({});
        EXPECT_EQ(mappingLinks->GetCustomTemplateKey(mapping), std::nullopt);
        mappingLinks->SetCustomTemplateKey(mapping, 21);
        EXPECT_EQ(mappingLinks->GetCustomTemplateKey(mapping), 21);
        // Setting the custom key must not make the update key look set, even though the mapping's
        // row now exists.
        EXPECT_EQ(mappingLinks->GetUpdateTemplateKey(mapping), std::nullopt);
        mappingLinks->SetUpdateTemplateKey(mapping, 22);
        EXPECT_EQ(mappingLinks->GetUpdateTemplateKey(mapping), 22);
        // The count covers the whole table: the second setter reused the row of the first instead
        // of adding another.
        EXPECT_EQ(Scalar(repository, L"SELECT COUNT(*) FROM " + p + L"vq_source_mapping_att"), L"1");
        mappingLinks->SetUpdateTemplateKey(9999, 1);
        EXPECT_EQ(Scalar(repository, L"SELECT COUNT(*) FROM " + p + L"vq_source_mapping_att"), L"1");
    }
}

TEST(ObjGenSpecTableStand, LongSpecificationsRoundTrip)
{
    std::wstring spec;
    // The running number makes each piece different, so a lost or swapped chunk would show in the
    // comparison. The loop stops at 9010 characters after item759, and the resize cuts that last
    // piece down to "it".
    for (int i = 0; spec.size() < 9000; ++i)
        spec += L"item" + std::to_wstring(i) + L"='v';";
    spec.resize(9000);
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddDimension(repository, 70, L"Customer");
        auto headers = repository.Layer().GetSourceMappingTabTable({});
        const std::int32_t mapping = headers->InsertWithDefaults(70, L"Orders", L"ord");
        auto specs = repository.Layer().GetObjGenSpecTable({});
        // Type 6 goes with the object's key and type 69 with the mapping's. The list is built
        // inside the loop because the mapping key belongs to this form's repository.
        const struct {
            std::int32_t type;
            std::int32_t key;
            OperationType operation;
        } owners[] = {{6, 70, OperationType::UpdateRoutine},
                      {6, 70, OperationType::CustomRoutine},
                      {69, mapping, OperationType::UpdateRoutine},
                      {69, mapping, OperationType::CustomRoutine}};
        for (const auto& owner : owners) {
            SCOPED_TRACE(owner.type);
            // Only the object's update specification starts with a text, the one AddDimension
            // wrote. As earlier owners already hold "short" by then, the empty text expected of
            // the later ones also shows that a write to one owner or operation does not reach
            // another.
            EXPECT_EQ(specs->GetGenSpec(owner.type, owner.key, owner.operation),
                      owner.type == 6 && owner.operation == OperationType::UpdateRoutine ? L"spec of Customer" : L"");
            specs->SetGenSpec(owner.type, owner.key, owner.operation, spec);
            EXPECT_EQ(specs->GetGenSpec(owner.type, owner.key, owner.operation), spec);
            // A shorter one leaves no old extension text behind.
            specs->SetGenSpec(owner.type, owner.key, owner.operation, L"short");
            EXPECT_EQ(specs->GetGenSpec(owner.type, owner.key, owner.operation), L"short");
        }
    }
}

}  // namespace
}  // namespace Orvalin::Dao
