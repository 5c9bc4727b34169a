// The object types' capability records, the sub type texts and the texts of
// the name types, target actions and build types.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/Enumerations.h"
#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin::KelObjectType {
namespace {

using Testing::ErrorOf;

// The record as the names of its true fields.
std::set<std::string> TrueFields(const ObjectTypeInfo& info)
{
    const std::pair<const char*, bool> fields[] = {
        {"HasKeyColumn", info.HasKeyColumn},
        {"HasIndexes", info.HasIndexes},
        {"HasForeignKeyIndexType", info.HasForeignKeyIndexType},
        {"HasPrimaryIndexType", info.HasPrimaryIndexType},
        {"HasTableStorage", info.HasTableStorage},
        {"HasIndexStorage", info.HasIndexStorage},
        {"HasTemporaryStorage", info.HasTemporaryStorage},
        {"HasUpdateRoutine", info.HasUpdateRoutine},
        {"HasGetRoutine", info.HasGetRoutine},
        {"HasCustomRoutine", info.HasCustomRoutine},
        {"HasPostRoutine", info.HasPostRoutine},
        {"HasScript", info.HasScript},
        {"HasEndUserSetting", info.HasEndUserSetting},
        {"HasTargetView", info.HasTargetView},
        {"HasTargetTable", info.HasTargetTable},
        {"HasTableNaming", info.HasTableNaming},
        {"HasOptionalCreateClause", info.HasOptionalCreateClause},
        {"HisNullSupportDefault", info.HisNullSupportDefault},
    };
    std::set<std::string> names;
    for (const auto& [name, value] : fields)
        if (value)
            names.insert(name);
    return names;
}

TEST(ObjectTypeInfoTest, EveryTypeHasExactlyItsCapabilities)
{
    using Fields = std::set<std::string>;
    const Fields none;
    const Fields factKpiAndAgg = {"HasIndexes",       "HasForeignKeyIndexType", "HasPrimaryIndexType",
                                  "HasTableStorage",  "HasIndexStorage",        "HasUpdateRoutine",
                                  "HasCustomRoutine", "HasEndUserSetting",      "HasTargetTable",
                                  "HasTableNaming",   "HasOptionalCreateClause"};
    const Fields fact = {"HasKeyColumn",           "HasIndexes",        "HasForeignKeyIndexType", "HasPrimaryIndexType",
                         "HasTableStorage",        "HasIndexStorage",   "HasUpdateRoutine",       "HasGetRoutine",
                         "HasCustomRoutine",       "HasEndUserSetting", "HasTargetTable",         "HasTableNaming",
                         "HasOptionalCreateClause"};
    const Fields dim = {"HasKeyColumn",         "HasIndexes",      "HasForeignKeyIndexType",
                        "HasPrimaryIndexType",  "HasTableStorage", "HasIndexStorage",
                        "HasUpdateRoutine",     "HasGetRoutine",   "HasCustomRoutine",
                        "HasEndUserSetting",    "HasTargetTable",  "HasOptionalCreateClause",
                        "HisNullSupportDefault"};
    const Fields stage = {"HasIndexes",      "HasPrimaryIndexType", "HasTableStorage",
                          "HasIndexStorage", "HasUpdateRoutine",    "HasCustomRoutine",
                          "HasTargetTable",  "HasTableNaming",      "HasOptionalCreateClause"};
    const Fields load = {"HasIndexes",          "HasPrimaryIndexType",    "HasTableStorage", "HasIndexStorage",
                         "HasTemporaryStorage", "HasPostRoutine",         "HasScript",       "HasTargetTable",
                         "HasTableNaming",      "HasOptionalCreateClause"};
    const Fields dimView = {"HasKeyColumn", "HasGetRoutine", "HasEndUserSetting", "HasTargetView", "HasTableNaming"};
    const Fields exportType = {"HasTemporaryStorage", "HasPostRoutine", "HasScript", "HasTableNaming"};
    const Fields olap = {"HasEndUserSetting", "HasTableNaming"};
    const Fields view = {"HasCustomRoutine", "HasEndUserSetting", "HasTargetView", "HasTableNaming"};
    const Fields join = {"HasIndexes",        "HasPrimaryIndexType", "HasTableStorage", "HasIndexStorage",
                         "HasEndUserSetting", "HasTargetTable",      "HasTableNaming",  "HasOptionalCreateClause"};
    const Fields retro = {"HasIndexes",     "HasPrimaryIndexType", "HasUpdateRoutine",       "HasCustomRoutine",
                          "HasTargetTable", "HasTableNaming",      "HasOptionalCreateClause"};
    const Fields retroCopy = {"HasIndexes",          "HasPrimaryIndexType",    "HasTableStorage",  "HasIndexStorage",
                              "HasTemporaryStorage", "HasUpdateRoutine",       "HasCustomRoutine", "HasTargetTable",
                              "HasTableNaming",      "HasOptionalCreateClause"};
    const Fields ods = {"HasKeyColumn",    "HasIndexes",       "HasPrimaryIndexType",     "HasTableStorage",
                        "HasIndexStorage", "HasUpdateRoutine", "HasGetRoutine",           "HasCustomRoutine",
                        "HasTargetTable",  "HasTableNaming",   "HasOptionalCreateClause", "HisNullSupportDefault"};
    const Fields dataVault = {"HasKeyColumn",    "HasIndexes",       "HasPrimaryIndexType",
                              "HasTableStorage", "HasIndexStorage",  "HasUpdateRoutine",
                              "HasGetRoutine",   "HasCustomRoutine", "HasEndUserSetting",
                              "HasTargetTable",  "HasTableNaming",   "HasOptionalCreateClause"};
    Fields normal = dataVault;
    normal.insert("HisNullSupportDefault");

    const std::map<int, Fields> expected = {
        {0, none},       {1, none},        {2, factKpiAndAgg}, {3, none},          {4, none},       {5, fact},
        {6, dim},        {7, stage},       {8, load},          {9, factKpiAndAgg}, {10, none},      {11, none},
        {12, dimView},   {13, exportType}, {14, none},         {15, olap},         {16, none},      {17, none},
        {18, view},      {19, none},       {20, join},         {21, retro},        {22, retroCopy}, {23, olap},
        {24, olap},      {25, none},       {26, ods},          {27, normal},       {28, dataVault}, {29, dataVault},
        {30, dataVault}, {31, normal},     {32, normal},       {33, none},
    };
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(ObjectTypeRowCount));
    for (const auto& [key, fields] : expected)
        EXPECT_EQ(TrueFields(GetObjectTypeInfo(static_cast<ObjectType>(key))), fields) << "object type " << key;
}

TEST(ObjectTypeInfoTest, TypesOutsideTheTableAreRefused)
{
    for (int key : {34, -1, 69})
        EXPECT_EQ(ErrorOf([key] { GetObjectTypeInfo(static_cast<ObjectType>(key)); }), "Invalid object type") << key;
}

TEST(ObjectSubTypeTest, TextsConvertBothWays)
{
    for (int value = 0; value < ObjectSubTypeCount; ++value) {
        const auto subType = static_cast<ObjectSubType>(value);
        EXPECT_EQ(ObjectSubTypeFromString(ObjectSubTypeToString(subType)), subType) << value;
    }
    EXPECT_EQ(ObjectSubTypeToString(ObjectSubType::Aggregate), L"Aggregate");
    EXPECT_EQ(ObjectSubTypeToString(ObjectSubType::Normalized), L"Normalized");
    EXPECT_EQ(ObjectSubTypeToString(ObjectSubType::WorkView), L"WorkView");

    const struct {
        const wchar_t* text;
        std::string result;
    } cases[] = {
        {L"MappingView", "28"},
        {L"MAPPINGVIEW", "28"},
        {L"mappingview", "28"},
        {L"integrationservicesexport", "21"},
        {L"Mapping View", "Invalid ObjectSubType"},
        {L" MappingView", "Invalid ObjectSubType"},
        {L"MappingView ", "Invalid ObjectSubType"},
        {L"", "Invalid ObjectSubType"},
    };
    for (const auto& c : cases) {
        std::string result;
        const std::string error =
            ErrorOf([&] { result = std::to_string(static_cast<int>(ObjectSubTypeFromString(c.text))); });
        EXPECT_EQ(error == "no error" ? result : error, c.result);
    }
    for (int value : {46, -1})
        EXPECT_EQ(ErrorOf([value] { ObjectSubTypeToString(static_cast<ObjectSubType>(value)); }),
                  "Invalid ObjectSubType");
}

// One table per enumeration: every value's text, which texts read back in
// any case, and what fails.
TEST(NamingEnumerationsTest, NameTypesAndTargetActionsConvertByTheirTexts)
{
    const std::pair<NameType, const wchar_t*> nameTypes[] = {{NameType::BaseName, L"Base name"},
                                                             {NameType::ShortName, L"Short name"},
                                                             {NameType::FullTableName, L"Full table name"}};
    for (const auto& [value, text] : nameTypes) {
        EXPECT_EQ(NameTypeToText(value), text);
        EXPECT_EQ(NameTypeFromText(text), value);
    }
    EXPECT_EQ(NameTypeFromText(L"FULL TABLE NAME"), NameType::FullTableName);
    EXPECT_EQ(NameTypeFromText(L"sHORT nAME"), NameType::ShortName);
    for (const wchar_t* bad : {L"Full table name ", L"", L"Base"})
        EXPECT_EQ(ErrorOf([bad] { NameTypeFromText(bad); }), "Invalid name type");
    EXPECT_EQ(ErrorOf([] { NameTypeToText(static_cast<NameType>(3)); }), "Invalid name type");

    const std::pair<TargetAction, const wchar_t*> actions[] = {{TargetAction::SameAsSource, L"Same as Source"},
                                                               {TargetAction::SetTarget, L"Set Target"}};
    for (const auto& [value, text] : actions) {
        EXPECT_EQ(TargetActionToText(value), text);
        EXPECT_EQ(TargetActionFromText(text), value);
    }
    EXPECT_EQ(TargetActionFromText(L"same AS source"), TargetAction::SameAsSource);
    for (const wchar_t* bad : {L"", L"SetTarget"})
        EXPECT_EQ(ErrorOf([bad] { TargetActionFromText(bad); }), "Invalid target action type");
    EXPECT_EQ(ErrorOf([] { TargetActionToText(static_cast<TargetAction>(2)); }), "Invalid target action type");
}

TEST(NamingEnumerationsTest, BuildTypesConvertByTheirTexts)
{
    const std::pair<int, const wchar_t*> buildTypes[] = {{1, L"Cursor"},     {2, L"Sorted Cursor"}, {3, L"Set"},
                                                         {4, L"Set+Cursor"}, {5, L"Merge"},         {6, L"Bulk Bind"},
                                                         {7, L"Distinct"}};
    for (const auto& [value, text] : buildTypes) {
        EXPECT_EQ(BuildTypeToText(static_cast<BuildType>(value)), text);
        EXPECT_EQ(static_cast<int>(BuildTypeFromText(text)), value);
    }
    EXPECT_EQ(BuildTypeFromText(L"merge"), BuildType::Merge);
    EXPECT_EQ(BuildTypeFromText(L"SET+cursor"), BuildType::SetCursor);
    for (const wchar_t* bad : {L"Fast", L"", L"Set "})
        EXPECT_EQ(ErrorOf([bad] { BuildTypeFromText(bad); }), "Invalid build type");
    for (int bad : {0, 8})
        EXPECT_EQ(ErrorOf([bad] { BuildTypeToText(static_cast<BuildType>(bad)); }), "Invalid build type");
}

}  // namespace
}  // namespace Orvalin::KelObjectType
