// The target attribute string and the colour texts of "tree-colour": the
// exact text the writer gives, what the reader takes back, and the values
// the writer refuses because they would end their item early or read as
// another item.
#include <gtest/gtest.h>

#include <boost/program_options.hpp>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "KelCli/Commands/Target/TargetAttributes.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {
namespace {

using Orvalin::Testing::ErrorOf;
using Text = std::optional<std::wstring>;

TEST(TargetAttributes, WriterGivesTheItemsInOrder)
{
    struct Case {
        Text owner;
        Text tempDb;
        Text encapsulation;
        std::optional<std::int32_t> colour;
        std::wstring written;
    };
    // An absent or empty text writes no item, and (None) is taken out of the encapsulation: alone
    // it leaves nothing, inside brackets it leaves []. Colour 0 is a value and is written; only a
    // missing colour is left out. The number is padded to nine digits.
    const Case cases[] = {
        {L"dbo", L"tmp", L"[]", 5644042, L"TGTOWNER=dbo;TGTTEMPDB=tmp;TGTENCAP=[];TGTCOLOR=005644042;"},
        {{}, {}, {}, {}, L""},
        {L"", L"", L"(None)", {}, L""},
        {{}, {}, L"[(None)]", 16777215, L"TGTENCAP=[];TGTCOLOR=016777215;"},
        {{}, L"t", L"\"\"", 0, L"TGTTEMPDB=t;TGTENCAP=\"\";TGTCOLOR=000000000;"},
    };
    for (const Case& c : cases) {
        TargetValues values;
        values.Owner = c.owner;
        values.TempDatabase = c.tempDb;
        values.DbEncapsulation = c.encapsulation;
        values.Colour = c.colour;
        EXPECT_EQ(WriteTargetAttributes(values), Text(c.written));
    }
}

TEST(TargetAttributes, ValuesThatWouldMakeItemsAreRefused)
{
    struct Case {
        // A pointer to member lets one loop body set a different text in each row while the other
        // members stay unset.
        Text TargetValues::*member;
        std::wstring value;
        std::string error;
    };
    const Case cases[] = {
        {&TargetValues::Owner, L"dbo;TGTCOLOR=1", "The owner of a target must not contain \";\" or \"=\""},
        {&TargetValues::TempDatabase, L"a=b", "The temp database of a target must not contain \";\" or \"=\""},
        {&TargetValues::DbEncapsulation, L"[;]", "The DB encapsulation of a target must not contain \";\" or \"=\""},
        {&TargetValues::Owner, L"o'brien [x]", "no error"},
    };
    for (const Case& c : cases) {
        TargetValues values;
        values.*c.member = c.value;
        // ErrorOf gives the text of the exception, or "no error" when the call returns, as the
        // last row expects: quotes, blanks and brackets are allowed.
        EXPECT_EQ(ErrorOf([&values] { WriteTargetAttributes(values); }), c.error);
    }
}

TEST(TargetAttributes, ReaderTakesItemsWhereItemsStart)
{
    struct Case {
        std::wstring text;
        Text owner;
        Text tempDb;
        Text encapsulation;
        std::optional<std::int32_t> colour;
    };
    // An item counts only once its semicolon is there, so TGTCOLOR=12 at the end of a text gives
    // no colour. An empty value reads as absent, not as an empty text. The colour number may have
    // a blank before it and stops at the first other character: " 42x" gives 42.
    const Case cases[] = {
        {L"TGTOWNER=dbo;TGTTEMPDB=tmp;TGTENCAP=[];TGTCOLOR=005644042;", L"dbo", L"tmp", L"[]", 5644042},
        {L"TGTOWNER=;TGTCOLOR=12", {}, {}, {}, {}},
        // Keys count with their case, and only at the start of an item.
        {L"tgtowner=a;", {}, {}, {}, {}},
        {L"XTGTOWNER=a;TGTTEMPDB=t;", {}, L"t", {}, {}},
        {L"OTHER=1;TGTCOLOR= 42x;TGTENCAP=\"\";", {}, {}, L"\"\"", 42},
        {L"", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Copies each wide character into a char, which keeps the text intact because the rows are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        TargetValues values;
        // Values from before the call must not survive it: the reader has to reset them even for
        // an empty text.
        values.Owner = L"stale";
        values.Colour = 7;
        ReadTargetAttributes(values, c.text);
        EXPECT_EQ(values.Owner, c.owner);
        EXPECT_EQ(values.TempDatabase, c.tempDb);
        EXPECT_EQ(values.DbEncapsulation, c.encapsulation);
        EXPECT_EQ(values.Colour, c.colour);
    }
}

TEST(TargetAttributes, ColourTextsAndTheOptionValue)
{
    // Red is the lowest byte: 0A + 1F * 256 + 56 * 65536 in hex digits is 10 + 7936 + 5636096 =
    // 5644042. White is the same in either byte order, so this line is the one that fixes it.
    EXPECT_EQ(ParseColour("#0A1F56"), 5644042);
    EXPECT_EQ(ParseColour("#ffffff"), 16777215);
    // The digits come out in lower case, whatever case was parsed.
    EXPECT_EQ(FormatColour(5644042), L"#0a1f56");
    EXPECT_EQ(FormatColour(16777215), L"#ffffff");
    EXPECT_EQ(FormatColourNumber(5644042), L"005644042");
    EXPECT_EQ(ErrorOf([] { ParseColour("0A1F56"); }),
              "Invalid hex colour code. Expected format is #RRGGBB. For example: --tree-colour #0A1F56");

    ColourValue colour;
    po::options_description description;
    description.add_options()("tree-colour", po::value(&colour));
    // In turn: no #, five digits, seven digits, a letter that is no hex digit, and a blank in
    // front.
    for (const char* bad : {"0A1F56", "#0A1F5", "#0A1F567", "#0G1F56", " #0A1F56"}) {
        // A new map each time, because po::store does not replace a value that a map already
        // holds.
        po::variables_map variables;
        EXPECT_THROW(
            po::store(
                po::command_line_parser(std::vector<std::string>{"--tree-colour", bad}).options(description).run(),
                variables),
            po::invalid_option_value)
            << bad;
    }
    po::variables_map variables;
    po::store(po::command_line_parser(std::vector<std::string>{"--tree-colour", "#0a1f56"}).options(description).run(),
              variables);
    // po::store only fills the map; the parsed value reaches colour here.
    po::notify(variables);
    EXPECT_EQ(colour.value, 5644042);
}

}  // namespace
}  // namespace Orvalin::KelCli
