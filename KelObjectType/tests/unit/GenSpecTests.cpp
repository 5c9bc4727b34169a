// Generation specifications: defaults per object type and RDBMS, the text
// they write, and how texts read.
#include <gtest/gtest.h>

#include <string>

#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/GenSpec.h"

namespace Orvalin::KelObjectType {
namespace {

using Testing::ErrorOf;

constexpr std::int32_t kSqlServer = 2;
constexpr std::int32_t kTeradata = 4;
constexpr std::int32_t kOracle = 5;

constexpr const wchar_t* kFactOnSqlServer =
    L"Version:08010~;sbtype:Set~;NoZeroKey~;Select_Hint:~;Update~;Minus_Update~;Update_Hint:TABLOCK~;Insert~;"
    L"Minus_Insert~;Insert_Hint:TABLOCK~;Merge_Hint:~;";

// Every flag of a specification, in item order.
std::vector<bool> Flags(const GenSpec& spec)
{
    return {spec.AnsiJoin.Get(), spec.InitialBuild.Get(), spec.NoZeroKey.Get(),      spec.ParallelDml.Get(),
            spec.Distinct.Get(), spec.PreDelete.Get(),    spec.DeleteTruncate.Get(), spec.Batch.Get(),
            spec.Update.Get(),   spec.MinusUpdate.Get(),  spec.Insert.Get(),         spec.MinusInsert.Get(),
            spec.Merge.Get(),    spec.MinusMerge.Get(),   spec.HisNullSupport.Get()};
}

TEST(GenSpecTest, TheFactDefaultOnSqlServerFormatsAndReadsBack)
{
    const GenSpec spec(5, kSqlServer);
    EXPECT_EQ(spec.Format(), kFactOnSqlServer);

    const GenSpec read(5, kSqlServer, kFactOnSqlServer);
    EXPECT_EQ(read.Format(), kFactOnSqlServer);
    EXPECT_EQ(Flags(read), Flags(spec));
    EXPECT_EQ(read.Version.Get(), L"08010");
    EXPECT_EQ(read.SbType.Get(), BuildType::Set);
    EXPECT_EQ(read.UpdateHint.Get(), L"TABLOCK");
    EXPECT_EQ(read.InsertHint.Get(), L"TABLOCK");
    EXPECT_EQ(read.SelectHint.Get(), L"");
}

TEST(GenSpecTest, DefaultsDependOnTheObjectTypeAndTheRdbms)
{
    const struct {
        std::int32_t key;
        std::int32_t rdbms;
        const wchar_t* text;
    } cases[] = {
        {7, kSqlServer,
         L"Version:08010~;sbtype:Set~;NoZeroKey~;PreDelete~;DeleteTruncate~;Select_Hint:~;Update_Hint:~;Insert~;"
         L"Minus_Insert~;Insert_Hint:TABLOCK~;Merge_Hint:~;"},
        {7, kOracle,
         L"Version:08010~;sbtype:Set~;NoZeroKey~;PreDelete~;DeleteTruncate~;Select_Hint:~;Update_Hint:~;Insert~;"
         L"Minus_Insert~;Insert_Hint:APPEND~;Merge_Hint:~;"},
        {7, kTeradata,
         L"Version:08010~;sbtype:Set~;NoZeroKey~;PreDelete~;DeleteTruncate~;Select_Hint:~;Update_Hint:~;Insert~;"
         L"Minus_Insert~;Insert_Hint:~;Merge_Hint:~;"},
        {6, kOracle,
         L"Version:08010~;sbtype:Set~;NoZeroKey~;Select_Hint:~;Update~;Minus_Update~;Update_Hint:~;Insert~;"
         L"Minus_Insert~;Insert_Hint:APPEND~;Merge_Hint:~;HISNullSupport~;"},
        {26, kTeradata,
         L"Version:08010~;sbtype:Set~;NoZeroKey~;Select_Hint:~;Update~;Minus_Update~;Update_Hint:~;Insert~;"
         L"Minus_Insert~;Insert_Hint:~;Merge_Hint:~;HISNullSupport~;"},
        {28, kSqlServer,
         L"Version:08010~;sbtype:Set~;NoZeroKey~;Select_Hint:~;Update~;Minus_Update~;Update_Hint:TABLOCK~;Insert~;"
         L"Minus_Insert~;Insert_Hint:TABLOCK~;Merge_Hint:~;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GenSpec(c.key, c.rdbms).Format(), c.text) << c.key << " " << c.rdbms;
    for (std::int32_t key : {27, 31, 32})
        EXPECT_TRUE(GenSpec(key, kSqlServer).HisNullSupport.Get()) << key;
    EXPECT_EQ(ErrorOf([] { GenSpec(34, kSqlServer); }), "Invalid object type");
}

TEST(GenSpecTest, ItemsReadFromWhereTheyBegin)
{
    const struct {
        const char* name;
        const wchar_t* text;
        const wchar_t* selectHint;
        const wchar_t* insertHint;
        bool update;
        bool minusUpdate;
        bool insert;
    } cases[] = {
        // An empty text keeps the texts and clears every flag.
        {"empty", L"", L"", L"TABLOCK", false, false, false},
        {"no tilde", L"Select_Hint:WITH (NOLOCK);", L"WITH (NOLOCK)", L"TABLOCK", false, false, false},
        {"empty hint replaces its default", L"Insert_Hint:~;", L"", L"", false, false, false},
        {"value up to the first separator", L"Select_Hint:a;b~;", L"a", L"TABLOCK", false, false, false},
        {"tilde inside a value", L"Select_Hint:a~b~;", L"a~b", L"TABLOCK", false, false, false},
        {"line feed before the separator", L"Select_Hint:a\nb;", L"", L"TABLOCK", false, false, false},
        {"carriage return before the separator", L"Select_Hint:a\rb;", L"", L"TABLOCK", false, false, false},
        {"left-most wins", L"Select_Hint:one~;Select_Hint:two~;", L"one", L"TABLOCK", false, false, false},
        {"names in any case", L"update~;SELECT_HINT:x~;", L"x", L"TABLOCK", true, false, false},
        // A name is not found inside a longer one.
        {"minus update alone", L"Minus_Update~;Minus_Insert~;", L"", L"TABLOCK", false, true, false},
        {"longer name ending in the name", L"XSelect_Hint:y~;NoInsert~;", L"", L"TABLOCK", false, false, false},
        {"unknown items", L"Colour:red~;Insert~;Extra;", L"", L"TABLOCK", false, false, true},
        {"explicit form", L"Update=TRUE;Minus_Update=FALSE;Insert=true;", L"", L"TABLOCK", true, false, true},
        {"explicit word not whole", L"Update=TRUEISH;", L"", L"TABLOCK", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GenSpec spec(5, kSqlServer, c.text);
        EXPECT_EQ(spec.SelectHint.Get(), c.selectHint);
        EXPECT_EQ(spec.InsertHint.Get(), c.insertHint);
        EXPECT_EQ(spec.Update.Get(), c.update);
        EXPECT_EQ(spec.MinusUpdate.Get(), c.minusUpdate);
        EXPECT_EQ(spec.Insert.Get(), c.insert);
        EXPECT_EQ(spec.Version.Get(), L"08010");
        EXPECT_FALSE(spec.NoZeroKey.Get());
        EXPECT_FALSE(spec.HisNullSupport.Get());
    }
}

TEST(GenSpecTest, BuildTypesReadByTheirTexts)
{
    EXPECT_EQ(GenSpec(5, kSqlServer, L"sbtype:merge~;").SbType.Get(), BuildType::Merge);
    EXPECT_EQ(GenSpec(5, kSqlServer, L"SBTYPE:Set+Cursor;").SbType.Get(), BuildType::SetCursor);
    EXPECT_EQ(GenSpec(5, kSqlServer, L"Update~;").SbType.Get(), BuildType::Set);
    EXPECT_EQ(ErrorOf([] { GenSpec(5, kSqlServer, L"sbtype:Fast~;"); }), "Invalid build type");

    GenSpec spec(5, kSqlServer);
    spec.SbType.Set(static_cast<BuildType>(9));
    EXPECT_EQ(ErrorOf([&] { spec.Format(); }), "Invalid build type");
}

TEST(GenSpecTest, ChangedItemsWriteThemselves)
{
    GenSpec spec(9, kTeradata);
    spec.SbType.Set(BuildType::BulkBind);
    spec.NoZeroKey.Set(false);
    spec.Batch.Set(true);
    spec.Merge.Set(true);
    spec.MergeHint.Set(L"/*+ PARALLEL */");
    spec.Update.Set(false);
    const std::wstring text = spec.Format();
    EXPECT_EQ(text,
              L"Version:08010~;sbtype:Bulk Bind~;Batch~;Select_Hint:~;Minus_Update~;Update_Hint:~;Insert~;"
              L"Minus_Insert~;Insert_Hint:~;Merge~;Merge_Hint:/*+ PARALLEL */~;");
    const GenSpec read(9, kTeradata, text);
    EXPECT_EQ(Flags(read), Flags(spec));
    EXPECT_EQ(read.Format(), text);
}

TEST(GenSpecItemTest, NamesAreChecked)
{
    EXPECT_EQ(ErrorOf([] { WideStringGenSpecItem(L"", L""); }), "Name must not be empty");
    for (const wchar_t* name : {L"a:b", L"a~", L";"})
        EXPECT_EQ(ErrorOf([name] { BooleanGenSpecItem(name, 0, false); }), "Name must not contain characters : ~ or ;");
}

TEST(GenSpecItemTest, FlagsWriteInTheirFormAndInvertedFlagsStoreTheNegation)
{
    BooleanGenSpecItem explicitFlag(L"Weekly", BooleanGenSpecItem::ExplicitForm, false);
    EXPECT_EQ(explicitFlag.Format(), L"Weekly=FALSE;");
    explicitFlag.Set(true);
    EXPECT_EQ(explicitFlag.Format(), L"Weekly=TRUE;");
    EXPECT_TRUE(explicitFlag.Parse(L"Other~;"));
    EXPECT_FALSE(explicitFlag.Get());
    EXPECT_FALSE(explicitFlag.Parse(L"Weekly~;"));
    EXPECT_TRUE(explicitFlag.Get());

    BooleanGenSpecItem inverted(L"NoZeroKey", BooleanGenSpecItem::PresenceForm, true);
    // The stored value starts false, so the flag reads true.
    EXPECT_TRUE(inverted.Get());
    inverted.Set(false);
    EXPECT_FALSE(inverted.Get());
    EXPECT_EQ(inverted.Format(), L"");
    EXPECT_FALSE(inverted.Parse(L"NoZeroKey~;"));
    EXPECT_TRUE(inverted.Get());
    EXPECT_EQ(inverted.Format(), L"NoZeroKey~;");

    WideStringGenSpecItem text(L"Hint", L"start");
    EXPECT_TRUE(text.Parse(L"Other:x~;"));
    EXPECT_EQ(text.Get(), L"start");
    EXPECT_FALSE(text.Parse(L"hint:x~;"));
    EXPECT_EQ(text.Format(), L"Hint:x~;");
}

}  // namespace
}  // namespace Orvalin::KelObjectType
