// The default diagram colours of the object types and the database type
// helper of the storage sections.
#include <gtest/gtest.h>

#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/ObjectTypeColours.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

// Checks two sets of helpers against fixed tables: the default diagram colours with the text
// colours computed from them, and the choice between a target's own database type and the
// repository's. The colour rows state each background twice, as a packed number and as components,
// and every key above 0 is read both from the table and through the function that checks its
// range. The two tests share no state.
TEST(ObjectTypeColours, BackgroundsAndTheTextColoursComputedFromThem)
{
    constexpr std::uint32_t White = 16777215, Black = 0;
    struct Row {
        int firstKey, lastKey;
        std::uint32_t background;
        int red, green, blue;
        std::uint32_t text;
    };
    // The components do not count equally towards the brightness: 155, 255, 155 averages 188 and
    // gets black text, while 255, 200, 200 averages 218 and gets white.
    const std::vector<Row> rows{
        {0, 1, 10223515, 155, 255, 155, Black},   {2, 2, 10198015, 255, 155, 155, White},
        {3, 4, 10223515, 155, 255, 155, Black},   {5, 5, 5263615, 255, 80, 80, White},
        {6, 6, 16751515, 155, 155, 255, White},   {7, 7, 10197915, 155, 155, 155, White},
        {8, 8, 8970827, 75, 226, 136, White},     {9, 9, 13158655, 255, 200, 200, White},
        {10, 10, 10223515, 155, 255, 155, Black}, {11, 11, 4320658, 146, 237, 65, White},
        {12, 12, 16765650, 210, 210, 255, White}, {13, 17, 10223515, 155, 255, 155, Black},
        {18, 18, 16742331, 187, 119, 255, White}, {19, 20, 10223515, 155, 255, 155, Black},
        {21, 21, 14392775, 199, 157, 219, White}, {22, 22, 14397895, 199, 177, 219, White},
        {23, 23, 5921525, 245, 90, 90, White},    {24, 24, 16101295, 175, 175, 245, White},
        {25, 25, 10223515, 155, 255, 155, Black}, {26, 26, 65535, 255, 255, 0, Black},
        {27, 27, 1872874, 234, 147, 28, White},   {28, 28, 16711680, 0, 0, 255, White},
        {29, 29, 65535, 255, 255, 0, Black},      {30, 30, 255, 255, 0, 0, White},
        {31, 33, 1872874, 234, 147, 28, White},
    };
    int covered = 0;
    for (const auto& row : rows) {
        // The components as the table names them, R in the low byte.
        EXPECT_EQ(row.background, static_cast<std::uint32_t>(row.red | row.green << 8 | row.blue << 16));
        // Both ends of a row's range are included. covered counts the keys visited, so a range
        // that loses a key makes the total miss 34.
        for (int key = row.firstKey; key <= row.lastKey; ++key, ++covered) {
            EXPECT_EQ(DefaultBackgroundColours()[key], row.background) << key;
            EXPECT_EQ(DefaultTextColours()[key], row.text) << key;
            // The tables have an entry at index 0, but the functions refuse key 0, as the loop
            // over bad keys below confirms.
            if (key > 0) {
                EXPECT_EQ(DefaultBackgroundColour(key), row.background) << key;
                EXPECT_EQ(DefaultTextColour(key), row.text) << key;
            }
        }
    }
    EXPECT_EQ(covered, 34);
    for (const int bad : {0, 34, -1})
        EXPECT_EQ(ErrorOf([&] { DefaultBackgroundColour(bad); }), "Invalid object type") << bad;
    EXPECT_THROW(DefaultTextColour(34), std::out_of_range);
    // Around the brightness bound: greys of 219 and 221 (220 itself comes
    // out a hair below 220 in double precision, and truncation makes it 219).
    EXPECT_EQ(TextColourFor(0xDBDBDB), White);
    EXPECT_EQ(TextColourFor(0xDDDDDD), Black);
    EXPECT_EQ(TextColourFor(0xFFFFFF), Black);
    EXPECT_EQ(TextColourFor(0), White);
}

TEST(GetTypeOrRepositoryDefault, TargetTypeOrTheRepositorysType)
{
    // Entries 0 and -1 stand for the repository's type: index 0 with repository 2 gives 2, index 2
    // with repository 4 gives 4. Any other entry is returned as it is, even -2, and the repository
    // type is then not examined, so index 3 gives 4 despite 99.
    const std::vector<std::int32_t> defaults{-1, 5, 0, 4, -2};
    EXPECT_EQ(GetTypeOrRepositoryDefault(1, 2, defaults), 5);
    EXPECT_EQ(GetTypeOrRepositoryDefault(0, 2, defaults), 2);
    EXPECT_EQ(GetTypeOrRepositoryDefault(2, 4, defaults), 4);
    EXPECT_EQ(GetTypeOrRepositoryDefault(3, 99, defaults), 4);
    EXPECT_EQ(GetTypeOrRepositoryDefault(4, 2, defaults), -2);
    for (const int accepted : {0, 2, 3, 4, 5})
        EXPECT_EQ(GetTypeOrRepositoryDefault(0, accepted, defaults), accepted);
    // Index 2 holds 0, so the repository type is needed and therefore checked.
    for (const int refused : {1, 6, -1, 13})
        EXPECT_EQ(ErrorOf([&] { GetTypeOrRepositoryDefault(2, refused, defaults); }),
                  "Invalid metadata repository type");
    EXPECT_THROW(GetTypeOrRepositoryDefault(5, 2, defaults), std::out_of_range);
    EXPECT_THROW(GetTypeOrRepositoryDefault(0, 2, {}), std::out_of_range);
}

}  // namespace
}  // namespace Orvalin::KelOptions
