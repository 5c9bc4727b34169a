// The catalogue data the option groups take their defaults from, and the set
// up of an options context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "KelOptions/CatalogueTexts.h"
#include "KelOptions/OptionsContext.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

TEST(DocumentationDefaults, LookupOfAnItemsField)
{
    struct Case {
        int key, item, field;
        std::wstring tab, label;
        bool flags;
    };
    const std::vector<Case> cases{
        {5, 0, 2, L"Data Grain", L"Grain", true},      // fact table
        {8, 0, 0, L"", L"", false},                    // load tables document notes only
        {8, 0, 7, L"Notes", L"Notes", false},          //
        {15, 1, 2, L"Data Issues", L"Issues", false},  // cube columns
        {15, 0, 2, L"Data Grain", L"Grain", true},     // the cube itself
        {15, 4, 4, L"Usage Tips", L"Usage", true},     // cube dimensions
        {23, 3, 3, L"Query Examples", L"Examples", true},
        {20, 0, 7, L"Notes", L"Notes", true},  // join index, the last record
        {21, 0, 7, L"Notes", L"Notes", false},
        {6, 0, 5, L"", L"", false},  // fields 5 and 6 have no record
        {6, 0, 6, L"", L"", false},
        {6, 2, 0, L"", L"", false},  // no measures of dimensions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.item) + "/" + std::to_string(c.field));
        const DocumentationDefault found = FindDocumentationDefault(c.key, c.item, c.field);
        EXPECT_EQ(found.tabName, c.tab);
        EXPECT_EQ(found.label, c.label);
        EXPECT_EQ(found.endUser, c.flags);
        EXPECT_EQ(found.beforeColumns, c.flags);
    }
    // The first of two equal records wins: there are none, every record is
    // reachable.
    for (const DocumentationDefault& record : DocumentationDefaults()) {
        const DocumentationDefault found =
            FindDocumentationDefault(record.objectTypeKey, record.itemType, record.fieldNumber);
        EXPECT_EQ(&found.tabName[0], &record.tabName[0]);
    }
}

TEST(CatalogueTexts, CustomTargetsStatisticsAndTargetActions)
{
    EXPECT_EQ(FindCustomTargetDataTypeName(L"dss_load_date"), L"dss_load_date");
    EXPECT_EQ(FindCustomTargetDataTypeName(L"dss_change_hash"), L"dss_change_hash Data Type");
    EXPECT_EQ(FindCustomTargetDataTypeName(L"DSS_LOAD_DATE"), std::nullopt);
    EXPECT_EQ(CustomTargetDateDefaults[3].key, L"EndDateForExpiringMemberEntry");
    EXPECT_EQ(CustomTargetDateDefaults[3].defaultValue, L"DATEADD(DAYS, -1, CAST(CURRENT_TIMESTAMP AS TIMESTAMP))");

    // The example's second line, and its end on "END;" and a line break.
    const std::wstring example(GeneratedCodeStatisticsExample);
    EXPECT_EQ(example.substr(0, 23), L"\nCommand Call Example:\n");
    EXPECT_EQ(example.substr(example.size() - 5), L"END;\n");
    EXPECT_NE(std::wstring(StorageStatisticsExample).find(L"\n  END;\n"), std::wstring::npos);

    using KelObjectType::TargetAction;
    for (int key = 1; key <= 33; ++key) {
        const bool setTarget = key == 8 || key == 21 || key == 22;
        EXPECT_EQ(DefaultTargetAction(key), setTarget ? TargetAction::SetTarget : TargetAction::SameAsSource) << key;
    }
    EXPECT_EQ(ErrorOf([] { DefaultTargetAction(0); }), "Invalid object type");
    EXPECT_EQ(ErrorOf([] { DefaultTargetAction(34); }), "Invalid object type");
}

TEST(OptionsContext, SetUpDecidesTheDefaultSubTypesAndACopyHasNoModel)
{
    struct Case {
        std::int32_t rdbmsType;
        wchar_t dim, agg;
    };
    for (const Case c : {Case{4, L'M', L'S'}, Case{2, L'D', L'A'}, Case{5, L'D', L'A'}, Case{3, L'D', L'A'}}) {
        SCOPED_TRACE(c.rdbmsType);
        InternalOptionsContext context;
        OptionsContextSettings settings;
        settings.rdbmsType = c.rdbmsType;
        settings.productRegistryKeyPath = L"Software\\Maker\\Product";
        context.Fill(settings, nullptr, nullptr, [](const std::wstring&) {});
        context.Initialise();
        EXPECT_EQ(DefaultObjectSubTypeCode(ObjectType::Dim), c.dim);
        EXPECT_EQ(DefaultObjectSubTypeCode(ObjectType::Agg), c.agg);
        EXPECT_EQ(DefaultObjectSubTypeCode(ObjectType::Stage), L'D');
        const InternalOptionsContext copy(context);
        EXPECT_EQ(copy.Settings().rdbmsType, c.rdbmsType);
        EXPECT_EQ(copy.Model(), nullptr);
    }
    ResetDefaultObjectSubTypeCodes();

    // Progress needs a callback: an empty one fails when first used.
    InternalOptionsContext silent;
    silent.Fill({}, nullptr, nullptr, {});
    EXPECT_THROW(silent.ReportProgress(L"x"), std::bad_function_call);
}

}  // namespace
}  // namespace Orvalin::KelOptions
