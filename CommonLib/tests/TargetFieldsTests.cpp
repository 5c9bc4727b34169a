/*
 * Runs texts for single fields of a target through two functions and compares the results with
 * literal expectations. IsTargetFieldText gives a plain yes or no for a product, a field and a
 * text. TargetFieldRefusal takes the text before and after token replacement and returns either a
 * full sentence or std::nullopt when there is nothing to refuse. The sentences are compared word
 * for word, so a change to a message's wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

// Each kind of the table takes what its targets take there and nothing that
// could close the clause it stands in; code is taken as written.
TEST(TargetFieldKinds, EachKindTakesItsOwnTextsAndNothingMore)
{
    // Case and trailing spaces don't matter to a listed word: "unicode" and "LATIN " both pass,
    // but a second word after LATIN fails. A balanced literal can still be refused, as 'a;b' is
    // for its semicolon, while a ColumnTitle may hold semicolons, quotes and dashes. In the Db2
    // row, \\n is a backslash and the letter n; in the ColumnTitle row, \n is a real line break.
    // PostFix and IndexWhere take whole statements because their fields are code.
    const struct {
        RdbmsType rdbms;
        // Chooses the rule: PAGE passes as SqlServerDataCompression and fails as
        // GreenplumDataCompression.
        TargetField field;
        std::wstring text;
        bool taken;
    } cases[] = {
        {RdbmsType::Teradata, TargetField::CharacterSet, L"unicode", true},
        {RdbmsType::Teradata, TargetField::CharacterSet, L"LATIN ", true},
        {RdbmsType::Teradata, TargetField::CharacterSet, L"LATIN NOT CASESPECIFIC", false},
        {RdbmsType::Teradata, TargetField::CharacterSet, L"LATIN) DROP TABLE v CREATE TABLE y (c int", false},
        {RdbmsType::SqlServer, TargetField::SqlServerDataCompression, L"PAGE", true},
        {RdbmsType::SqlServer, TargetField::SqlServerDataCompression, L"ZLIB", false},
        {RdbmsType::Greenplum, TargetField::GreenplumDataCompression, L"zlib", true},
        {RdbmsType::Greenplum, TargetField::GreenplumDataCompression, L"PAGE", false},
        {RdbmsType::Greenplum, TargetField::GreenplumOrientation, L"COLUMN", true},
        {RdbmsType::Greenplum, TargetField::GreenplumOrientation, L"ROW) , x", false},
        {RdbmsType::Db2, TargetField::IndexBuildLog, L"OFF", true},
        {RdbmsType::Db2, TargetField::IndexBuildLog, L"OFF\\nDROP TABLE v", false},
        {RdbmsType::Teradata, TargetField::DataBlockSize, L"64K", true},
        {RdbmsType::Teradata, TargetField::DataBlockSize, L"32768 BYTES", true},
        {RdbmsType::Teradata, TargetField::DataBlockSize, L"maximum", true},
        {RdbmsType::Teradata, TargetField::DataBlockSize, L"-64", false},
        {RdbmsType::Teradata, TargetField::DataBlockSize, L"64 BYTES, y INT", false},
        {RdbmsType::Teradata, TargetField::CompressValue, L"0", true},
        {RdbmsType::Teradata, TargetField::CompressValue, L"('a', 'it''s', NULL, -1.5E3, DATE '2000-01-01')", true},
        {RdbmsType::Teradata, TargetField::CompressValue, L"'a'", true},
        {RdbmsType::Teradata, TargetField::CompressValue, L"'a", false},
        {RdbmsType::Teradata, TargetField::CompressValue, L"0) DROP TABLE v CREATE TABLE y (c int", false},
        {RdbmsType::Teradata, TargetField::CompressValue, L"'a;b'", false},
        {RdbmsType::Teradata, TargetField::CompressValue, L"(1, 2", false},
        {RdbmsType::Teradata, TargetField::PrimaryIndexColumns, L"a,b , \"c d\"", true},
        {RdbmsType::Teradata, TargetField::PrimaryIndexColumns, L"a,,b", false},
        {RdbmsType::Teradata, TargetField::PrimaryIndexColumns, L"a) DROP TABLE v CREATE TABLE y (c", false},
        {RdbmsType::Teradata, TargetField::IndexHashColumns, L"(a, b)", true},
        {RdbmsType::Greenplum, TargetField::Tablespace, L"pg_default; DROP TABLE v", false},
        {RdbmsType::Greenplum, TargetField::Tablespace, L"pg_default", true},
        {RdbmsType::Oracle, TargetField::DataType, L"NUMBER(10,-2)", true},
        {RdbmsType::Teradata, TargetField::ColumnTitle, L"Sales; net 'North' -- 2024", true},
        {RdbmsType::Teradata, TargetField::ColumnTitle, L"Sales\n<EOS>DROP TABLE v<EOS>", false},
        {RdbmsType::Teradata, TargetField::ColumnFormat, L"X(10)\t", false},
        {RdbmsType::Greenplum, TargetField::PostFix, L"; DROP TABLE v", true},
        {RdbmsType::SqlServer, TargetField::IndexWhere, L"a > 0); DROP TABLE v; --", true},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the message then
    // gives the field's source and the text, since the rows have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(IsTargetFieldText(c.rdbms, c.field, c.text), c.taken)
            << Utf16ToUtf8(std::wstring(TargetFieldRowOf(c.field).source)) << " \"" << Utf16ToUtf8(c.text) << "\"";
}

// A refusal names the subject, where the value stands, the row's text with
// its token and the text the target would have received; a text that still
// holds a token after its replacement is refused, as a later pass would
// replace it unchecked.
TEST(TargetFieldKinds, ARefusalNamesTheFieldAndTheTokenAndATokenLeftIsRefused)
{
    // The replaced text decides. "sales$PP43C$" has the form of a regular ParAccel name, but what
    // it turns into holds a dot, a space, parentheses and a semicolon. As the two texts differ,
    // the sentence quotes both.
    EXPECT_EQ(TargetFieldRefusal(RdbmsType::ParAccel, TargetField::Schema, L"The object t", L"the schema (dt_schema)",
                                 L"sales$PP43C$", L"sales.x (i int); DROP TABLE v"),
              L"The object t is not sent to its target: the schema (dt_schema), \"sales$PP43C$\", is \"sales.x (i "
              L"int); DROP TABLE v\" with its tokens replaced, and is not one ParAccel name.");
    // With the same text before and after, the sentence quotes it once and leaves out the part
    // about replaced tokens. Its ending lists the words the field takes.
    EXPECT_EQ(
        TargetFieldRefusal(RdbmsType::Teradata, TargetField::CharacterSet, L"The object t", L"its set", L"x", L"x"),
        L"The object t is not sent to its target: its set, \"x\", is not one of LATIN, UNICODE, GRAPHIC, "
        L"KANJISJIS, KANJI1.");
    // An Oracle name may hold a dollar sign, so the token alone causes this refusal. It needs no
    // closing dollar sign: $PB at the end of the text is enough.
    EXPECT_EQ(
        TargetFieldRefusal(RdbmsType::Oracle, TargetField::ColumnName, L"The object t", L"its name", L"a$PB", L"a$PB"),
        L"The object t is not sent to its target: its name, \"a$PB\", holds the token $PB, which would be "
        L"replaced after the check.");
    // Here the replacement itself brings in the token: $PA$ is gone from the second text, but $PB$
    // has arrived with the new value. The sentence names the token found after replacement, with
    // its closing dollar sign.
    EXPECT_EQ(TargetFieldRefusal(RdbmsType::Oracle, TargetField::ColumnName, L"The object t", L"its name", L"a$PA$",
                                 L"a$PB$x"),
              L"The object t is not sent to its target: its name, \"a$PA$\", is \"a$PB$x\" with its tokens replaced, "
              L"and holds the token $PB$, which would be replaced after the check.");
    // Tests just that a refusal exists, whatever its wording, for a longer token with underscores.
    EXPECT_TRUE(TargetFieldRefusal(RdbmsType::Oracle, TargetField::ColumnName, L"The object t", L"its name",
                                   L"a$VQL_EXP_B$", L"a$VQL_EXP_B$"));
    // No refusal: in lower case, $pb$ is just part of a regular Oracle name.
    EXPECT_EQ(TargetFieldRefusal(RdbmsType::Oracle, TargetField::ColumnName, L"t", L"n", L"a$pb$", L"a$pb$"),
              std::nullopt)
        << "tokens are case-sensitive";
    // A field that holds code may keep a token after replacement, unlike the column names above.
    EXPECT_EQ(TargetFieldRefusal(RdbmsType::Oracle, TargetField::PostFix, L"t", L"n", L"$PA$;", L"$PA$;"),
              std::nullopt);
}

}  // namespace
}  // namespace Orvalin
