// The configuration strings of an object type row: what each item reads as,
// how a configuration writes them, and what a row's columns become.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "KelObjectType/ObjectTypeConfig.h"

namespace Orvalin::KelObjectType {
namespace {

using Testing::ErrorOf;
using OptText = std::optional<std::wstring>;
using OptInt = std::optional<std::int32_t>;
using OptBool = std::optional<bool>;

TEST(ObjectTypeConfigTest, TheOptionsExampleFormatsAndReadsBack)
{
    ObjectTypeConfig config;
    config.ObjColor = 255;
    config.ObjSubType = L"D";
    config.AutoAddKey = true;
    config.AutoAddType = L"INT";
    config.IconFileName = L"fact.ico";
    const std::wstring text = config.FormatOptions();
    // Items come in a fixed order and unset ones, here the text colour, are left out. Free texts
    // carry their length so that they may contain semicolons: INT has 3 characters and is written
    // as 03;INT; with two digits, while the icon's length 8 is not padded.
    EXPECT_EQ(text, L"OBJCOLOR=255;OBJSUBTYPE=D;AUTOADDKEY=Y;AUTOADDTYPE=03;INT;IconFileName~=8;fact.ico;");

    ObjectTypeConfig read;
    read.ParseOptions(text);
    // Compares whole configurations, so a field that the parser sets without being asked would
    // fail the test too.
    EXPECT_EQ(read, config);
}

TEST(ObjectTypeConfigTest, EveryOptionsItemSurvivesAFormatAndAParse)
{
    ObjectTypeConfig config;
    config.ObjColor = -16777216;
    config.ObjColorTxt = 0;
    config.ObjTgtKey = 4711;
    config.ObjTgtSet = 1;
    // Set but empty, which differs from unset: it is written as OBJSUBTYPE=; and has to come back
    // as an empty text.
    config.ObjSubType = L"";
    config.AutoAddKey = true;
    // The semicolon inside would end a plain item. The count in front tells the reader to take all
    // 12 characters.
    config.AutoAddType = L"NUMBER(10;0)";
    // 998 characters and the semicolon make 999, the largest length that fits the three digits of
    // the transform's count.
    config.AutoAddTransform = std::wstring(998, L'x') + L";";
    config.IconFileName = L"a;b.ico";
    const std::wstring text = config.FormatOptions();
    // The first 85 characters are the items in front of the first counted text.
    EXPECT_EQ(text.substr(0, 85),
              L"OBJCOLOR=-16777216;OBJCOLORTXT=0;OBJTGTKEY=4711;OBJTGTSET=1;OBJSUBTYPE=;AUTOADDKEY=Y;");
    ObjectTypeConfig read;
    read.ParseOptions(text);
    EXPECT_EQ(read, config);
    // Writing the parsed configuration again must give the same text, so repeated saving does not
    // change a row.
    EXPECT_EQ(read.FormatOptions(), text);
}

TEST(ObjectTypeConfigTest, OptionsItemsReadAsTheRepositoryWritesThem)
{
    // Integers are read with leading blanks and a sign up to the first other character, so " +17x"
    // gives 17, and a text without digits gives 0. A plain item counts only with its closing
    // semicolon. In 05;A;B;C; the count takes the five characters A;B;C and the next semicolon
    // closes the item. A count beyond the end takes what is left, and a count of zero leaves the
    // field unset.
    const struct {
        const char* name;
        const wchar_t* text;
        OptInt color;
        OptInt targetSet;
        OptText subType;
        OptBool autoAddKey;
        OptText autoAddType;
        OptText autoAddTransform;
        OptText icon;
    } cases[] = {
        {"nothing", L"", {}, {}, {}, {}, {}, {}, {}},
        {"items in any order", L"OBJSUBTYPE=W;OBJCOLOR=12;", 12, {}, L"W", {}, {}, {}, {}},
        {"first occurrence", L"OBJCOLOR=1;OBJCOLOR=2;", 1, {}, {}, {}, {}, {}, {}},
        {"integer without digits", L"OBJCOLOR=red;", 0, {}, {}, {}, {}, {}, {}},
        {"integer with blanks and sign", L"OBJCOLOR= +17x;", 17, {}, {}, {}, {}, {}, {}},
        {"item without its separator", L"OBJCOLOR=5", {}, {}, {}, {}, {}, {}, {}},
        {"target action 1", L"OBJTGTSET=1;", {}, 1, {}, {}, {}, {}, {}},
        {"target action 2", L"OBJTGTSET=2;", {}, {}, {}, {}, {}, {}, {}},
        {"target action without separator", L"OBJTGTSET=1", {}, {}, {}, {}, {}, {}, {}},
        {"empty sub type", L"OBJSUBTYPE=;", {}, {}, L"", {}, {}, {}, {}},
        // The key column's data type is read after either flag.
        {"both flags", L"AUTOADDKEY=Y;AUTOADDKEY=N;AUTOADDTYPE=03;INT;", {}, {}, {}, false, L"INT", {}, {}},
        {"type without flag", L"AUTOADDTYPE=03;INT;", {}, {}, {}, {}, {}, {}, {}},
        {"counted texts",
         L"AUTOADDKEY=Y;AUTOADDTYPE=05;A;B;C;AUTOADDTRANSFORM=004;x+1;;",
         {},
         {},
         {},
         true,
         L"A;B;C",
         L"x+1;",
         {}},
        {"counted text cut at the end", L"AUTOADDKEY=Y;AUTOADDTYPE=09;INT", {}, {}, {}, true, L"INT", {}, {}},
        {"zero length", L"AUTOADDKEY=Y;AUTOADDTYPE=00;;", {}, {}, {}, true, {}, {}, {}},
        {"icon", L"IconFileName~=8;fact.ico;", {}, {}, {}, {}, {}, {}, L"fact.ico"},
        {"icon of length 0", L"IconFileName~=0;;", {}, {}, {}, {}, {}, {}, {}},
        // Case counts in item names.
        {"lower-case names", L"objcolor=3;autoaddkey=Y;", {}, {}, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // Adds the case's name to the message of each check in this pass, since the compared
        // values alone would not tell which text failed.
        SCOPED_TRACE(c.name);
        // A new configuration per case is needed, because parsing keeps the values of items it
        // does not find.
        ObjectTypeConfig config;
        config.ParseOptions(c.text);
        EXPECT_EQ(config.ObjColor, c.color);
        EXPECT_EQ(config.ObjTgtSet, c.targetSet);
        EXPECT_EQ(config.ObjSubType, c.subType);
        EXPECT_EQ(config.AutoAddKey, c.autoAddKey);
        EXPECT_EQ(config.AutoAddType, c.autoAddType);
        EXPECT_EQ(config.AutoAddTransform, c.autoAddTransform);
        EXPECT_EQ(config.IconFileName, c.icon);
    }
}

TEST(ObjectTypeConfigTest, ItemsNotFoundKeepTheirValuesButTheIconIsReadEveryTime)
{
    ObjectTypeConfig config;
    config.ObjColor = 7;
    config.ObjTgtSet = 1;
    config.AutoAddKey = true;
    config.AutoAddType = L"INT";
    config.IconFileName = L"old.ico";
    // Only the text colour is in this text. Everything else must keep its value except the icon,
    // which is cleared because its item is absent.
    config.ParseOptions(L"OBJCOLORTXT=3;");
    EXPECT_EQ(config.ObjColor, 7);
    EXPECT_EQ(config.ObjColorTxt, 3);
    EXPECT_EQ(config.ObjTgtSet, 1);
    EXPECT_EQ(config.AutoAddKey, true);
    EXPECT_EQ(config.AutoAddType, L"INT");
    EXPECT_FALSE(config.IconFileName.has_value());
    // The item is present but 5 is not an accepted action, so the value is cleared. An absent
    // item, as in the parse before, keeps it.
    config.ParseOptions(L"OBJTGTSET=5;");
    EXPECT_FALSE(config.ObjTgtSet.has_value());
}

TEST(ObjectTypeConfigTest, OptionsAlwaysWriteOneAutoAddKeyItem)
{
    ObjectTypeConfig config;
    // An unset flag is written as N, so after a save and a reload it is false and no longer unset.
    EXPECT_EQ(config.FormatOptions(), L"AUTOADDKEY=N;");
    config.AutoAddKey = false;
    config.AutoAddType = L"INT";
    // An empty icon name is not written at all, unlike an empty sub type.
    config.IconFileName = L"";
    // The data type is kept while no key is added.
    EXPECT_EQ(config.FormatOptions(), L"AUTOADDKEY=N;AUTOADDTYPE=03;INT;");
    config.AutoAddType.reset();
    EXPECT_EQ(config.FormatOptions(), L"AUTOADDKEY=N;");
    config.AutoAddKey = true;
    // An empty data type is dropped as well, and the transform then follows the flag directly,
    // with its length padded to three digits.
    config.AutoAddType = L"";
    config.AutoAddTransform = L"t";
    EXPECT_EQ(config.FormatOptions(), L"AUTOADDKEY=Y;AUTOADDTRANSFORM=001;t;");
}

TEST(ObjectTypeConfigTest, LongCountedTextsDoNotSurviveAReload)
{
    ObjectTypeConfig config;
    config.AutoAddKey = true;
    // 100 characters are one more than two digits can count, so the length is written with three
    // digits and the text no longer reads back the same.
    config.AutoAddType = std::wstring(100, L'a');
    const std::wstring text = config.FormatOptions();
    EXPECT_EQ(text.substr(0, 29), L"AUTOADDKEY=Y;AUTOADDTYPE=100;");
    ObjectTypeConfig read;
    read.ParseOptions(text);
    // Records the present behaviour: the data type comes back only up to a length of 99.
    EXPECT_NE(read.AutoAddType, config.AutoAddType);
}

TEST(ObjectTypeConfigTest, IndexOptionsReadTheForeignKeyIndexType)
{
    // The repository type is a global setting that decides what the regular index is called: with
    // 5 it is B-Tree Index, with 2 Nonclustered Index. It has to be set before the texts are
    // parsed.
    SetMetaRepositoryRdbmsType(5);
    // Parsing turns the foreign key index on even for an empty text, and only (None) turns it off.
    // BTREE and (Regular) both become the regular index's display name, while other types are kept
    // as written, in their own case.
    const struct {
        const wchar_t* text;
        OptInt piType;
        bool foreignKeyIndex;
        OptText type;
    } cases[] = {
        {L"", {}, true, {}},
        {L"TDATAPITYPE=2;", 2, true, {}},
        {L"FOREIGNKEYINDEXTYPE=(None);", {}, false, L"(None)"},
        {L"FOREIGNKEYINDEXTYPE=COVERING ColumnStore Index;", {}, true, L"COVERING ColumnStore Index"},
        {L"FOREIGNKEYINDEXTYPE=COVERING;", {}, true, L"COVERING"},
        {L"FOREIGNKEYINDEXTYPE=BITMAP;TDATAPITYPE=1;", 1, true, L"BITMAP"},
        {L"FOREIGNKEYINDEXTYPE=BTREE;", {}, true, L"B-Tree Index"},
        {L"FOREIGNKEYINDEXTYPE=(Regular);", {}, true, L"B-Tree Index"},
        // A later check overrides an earlier one, the flag stays as the first set it.
        {L"FOREIGNKEYINDEXTYPE=(None);FOREIGNKEYINDEXTYPE=BITMAP;", {}, false, L"BITMAP"},
        // Any other type reads as written.
        {L"FOREIGNKEYINDEXTYPE=B-Tree Index;", {}, true, L"B-Tree Index"},
        {L"FOREIGNKEYINDEXTYPE=bitmap;", {}, true, L"bitmap"},
    };
    for (const auto& c : cases) {
        ObjectTypeConfig config;
        config.ParseIndexOptions(c.text);
        EXPECT_EQ(config.TeradataPiType, c.piType) << c.text;
        EXPECT_EQ(config.ForeignKeyIndex, c.foreignKeyIndex) << c.text;
        EXPECT_EQ(config.ForeignKeyIndexType, c.type) << c.text;
    }
    SetMetaRepositoryRdbmsType(2);
    ObjectTypeConfig sqlServer;
    sqlServer.ParseIndexOptions(L"FOREIGNKEYINDEXTYPE=BTREE;");
    EXPECT_EQ(sqlServer.ForeignKeyIndexType, L"Nonclustered Index");
    // Sets the global back to 0, so that later tests do not depend on this one having run.
    SetMetaRepositoryRdbmsType(0);
}

TEST(ObjectTypeConfigTest, FormattingIndexOptionsSettlesTheForeignKeyIndex)
{
    ObjectTypeConfig config;
    config.ParseIndexOptions(L"TDATAPITYPE=2;");
    // Formatting also changes the configuration. The text is built first, without an index type
    // because none is set; only then is the missing type settled as (None) and the flag turned
    // off. That is why the second call returns a longer text than the first.
    EXPECT_EQ(config.FormatIndexOptions(), L"TDATAPITYPE=2;");
    EXPECT_EQ(config.ForeignKeyIndex, false);
    EXPECT_EQ(config.ForeignKeyIndexType, L"(None)");
    EXPECT_EQ(config.FormatIndexOptions(), L"TDATAPITYPE=2;FOREIGNKEYINDEXTYPE=(None);");

    config.ForeignKeyIndexType = L"BITMAP";
    // Contradicts the type on purpose: formatting derives the flag from the type, so BITMAP turns
    // it on again whatever it was before.
    config.ForeignKeyIndex = false;
    EXPECT_EQ(config.FormatIndexOptions(), L"TDATAPITYPE=2;FOREIGNKEYINDEXTYPE=BITMAP;");
    EXPECT_EQ(config.ForeignKeyIndex, true);
    // The comparison with (None) ignores case here, so this spelling turns the flag off too.
    config.ForeignKeyIndexType = L"(none)";
    config.FormatIndexOptions();
    EXPECT_EQ(config.ForeignKeyIndex, false);

    // The display name of the regular index is written as it is and read
    // back as written.
    SetMetaRepositoryRdbmsType(5);
    ObjectTypeConfig oracle;
    oracle.ParseIndexOptions(L"FOREIGNKEYINDEXTYPE=BTREE;");
    const std::wstring text = oracle.FormatIndexOptions();
    // BTREE is not restored on writing. The stored text changes once from BTREE to the display
    // name and then stays the same.
    EXPECT_EQ(text, L"FOREIGNKEYINDEXTYPE=B-Tree Index;");
    ObjectTypeConfig reread;
    reread.ParseIndexOptions(text);
    EXPECT_EQ(reread.ForeignKeyIndexType, L"B-Tree Index");
    SetMetaRepositoryRdbmsType(0);
}

// Gives a row in which only the type key is set and the other columns are null. The key is the
// least that FromRow needs, as it refuses a row without one.
Dao::ObjTypeTableRow RowOf(std::int32_t key)
{
    Dao::ObjTypeTableRow row;
    row.ot_type_key.Set(key);
    return row;
}

TEST(ObjectTypeConfigTest, ARowBecomesAConfiguration)
{
    Dao::ObjTypeTableRow row = RowOf(5);
    row.ot_like_obj.Set(6);
    row.ot_short_code = Rdbms::WCharDataType(L"F");
    row.ot_description = Rdbms::WCharDataType(L"Fact Table");
    row.ot_pre_fix = Rdbms::WCharDataType(L"fact_");
    // Empty and null are kept apart: this column becomes an empty text, while the tablespace,
    // which is never set, becomes an empty optional.
    row.ot_post_fix = Rdbms::WCharDataType(L"");
    row.ot_flags = Rdbms::WCharDataType(L"~X;");
    row.ot_index_options = Rdbms::WCharDataType(L"TDATAPITYPE=3;");
    row.ot_options = Rdbms::WCharDataType(L"OBJCOLOR=255;AUTOADDKEY=Y;");
    const ObjectTypeConfig config = ObjectTypeConfig::FromRow(row);
    EXPECT_EQ(config.TypeKey, 5);
    EXPECT_EQ(config.LikeObject, 6);
    EXPECT_FALSE(config.Position.has_value());
    EXPECT_EQ(config.ShortCode, L"F");
    EXPECT_EQ(config.Description, L"Fact Table");
    EXPECT_EQ(config.PreFix, L"fact_");
    EXPECT_EQ(config.PostFix, L"");
    EXPECT_FALSE(config.Tablespace.has_value());
    EXPECT_EQ(config.Flags, L"~X;");
    EXPECT_EQ(config.TeradataPiType, 3);
    // The index options name no foreign key index, so this value comes from parsing alone, which
    // turns it on unless it reads (None).
    EXPECT_EQ(config.ForeignKeyIndex, true);
    EXPECT_EQ(config.ObjColor, 255);
    EXPECT_EQ(config.AutoAddKey, true);

    // Without index options and options nothing of them is set.
    const ObjectTypeConfig bare = ObjectTypeConfig::FromRow(RowOf(7));
    // Default-built with just the key set, so every other field must still hold its starting value
    // after FromRow has met null columns.
    ObjectTypeConfig expectedBare;
    expectedBare.TypeKey = 7;
    EXPECT_EQ(bare, expectedBare);
    EXPECT_EQ(ObjectTypeConfig().TypeKey, 0);

    // Only a single Y in either case counts as visible. Other texts, even "Yes" and the empty one,
    // are false, and a null column leaves the flag unset, as the last check shows.
    const std::pair<const wchar_t*, OptBool> visible[] = {
        {L"Y", true}, {L"y", true}, {L"N", false}, {L"Yes", false}, {L"", false}};
    for (const auto& [text, expected] : visible) {
        Dao::ObjTypeTableRow flagged = RowOf(5);
        flagged.ot_end_user_visible = Rdbms::WCharDataType(text);
        EXPECT_EQ(ObjectTypeConfig::FromRow(flagged).EndUserVisible, expected) << text;
    }
    EXPECT_FALSE(ObjectTypeConfig::FromRow(RowOf(5)).EndUserVisible.has_value());
}

TEST(ObjectTypeConfigTest, ABrokenRowIsRefused)
{
    // The type key is required, so a null there throws, where the optional columns simply become
    // unset.
    EXPECT_EQ(ErrorOf([] { ObjectTypeConfig::FromRow(Dao::ObjTypeTableRow{}); }), "Can't access null object");
    Dao::ObjTypeTableRow row = RowOf(5);
    // The value is set first and its indicator then overwritten with 2. The column holds a 1 but
    // is marked as neither null nor valid, and FromRow must fail instead of passing the number on.
    row.ot_position.Set(1);
    *row.ot_position.IndicatorPointer() = 2;
    EXPECT_EQ(ErrorOf([&] { ObjectTypeConfig::FromRow(row); }), "Data is not valid");
}

}  // namespace
}  // namespace Orvalin::KelObjectType
