// The repository definition files as the program reads them: the items of
// an item file (tokens, comments, bodies, line ends, the peek that leaves a
// token line for the next item) and the records of the four record files
// with every corrupt-file text.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelCli/Commands/Repository/DefinitionRecords.h"
#include "KelCli/Commands/Repository/VqtFile.h"

using namespace Orvalin::KelCli;
using Orvalin::Testing::ErrorOf;

namespace {

// kind, name and text of every item, as one text per item.
std::vector<std::string> Items(std::istream& stream)
{
    std::vector<std::string> items;
    // An iterator made from a stream already stands on the first item, and a default one marks the
    // end, so a file without items skips the loop. The kind serves as the index into the table of
    // names.
    for (VqtFile::Iterator it(&stream); it != VqtFile::Iterator(); ++it)
        items.push_back(std::string(VqtFile::KindNames[it->kind]) + "|" + it->name + "|" + it->text);
    return items;
}

std::vector<std::string> Items(const std::string& text)
{
    // The stream lives for this call alone. The result is made of copied texts, so nothing refers
    // to the stream afterwards.
    std::istringstream stream(text);
    return Items(stream);
}

TEST(VqtFile, ItemsOfAnItemFile)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> items;
    };
    // Each expected item reads kind, name and text, parted by bars. Every body line kept ends in a
    // line feed, even when the file's last line had none: "A\nB" gives two full lines. A token
    // counts at the very start of a line, in either letter case. The name is the rest of that
    // line, trimmed at both ends but not inside, so "x y" stays whole, and no blank is needed
    // after the token. An empty line belongs to the body, while a comment line disappears from it.
    const Case cases[] = {
        {"an empty file", "", {}},
        {"no token line", "CREATE TABLE x (a int)\n# note\n", {}},
        {"every kind, text before the first token ignored",
         "ignored\n_TABLE_ vq_a\nCREATE TABLE a\n_VIEW_ v\nV\n_SQL_\nS\n_INDEX_ i\nI\n_PROCEDURE_ p\nP\n"
         "_PROCEDVQL_ q\nQ\n",
         {"Table|vq_a|CREATE TABLE a\n", "View|v|V\n", "Sql||S\n", "Index|i|I\n", "Procedure|p|P\n",
          "ProcedureVql|q|Q\n"}},
        {"a token in lower case; a leading blank makes a body line",
         "_table_ vq_obj_object\nA\n _TABLE_ vq_other\n",
         {"Table|vq_obj_object|A\n _TABLE_ vq_other\n"}},
        {"comments dropped inside a body, also indented",
         "_SQL_ s\nA\n# comment\n   #indented\nB\n\n",
         {"Sql|s|A\nB\n\n"}},
        {"two token lines in a row give an empty text", "_SQL_ a\n_SQL_ b\nB\n", {"Sql|a|", "Sql|b|B\n"}},
        {"carriage returns: none in the name, kept in the body",
         "_TABLE_  t1 \r\nCREATE\r\nX\r\n_SQL_ s\r\n",
         {"Table|t1|CREATE\r\nX\r\n", "Sql|s|"}},
        {"a last line without a line feed is a body line", "_SQL_ s\nA\nB", {"Sql|s|A\nB\n"}},
        {"a last line without a line feed is a token line", "_SQL_ s\nA\n_VIEW_ v", {"Sql|s|A\n", "View|v|"}},
        {"the name is what follows the token's length of characters",
         "_SQL_name\n_SQL_\t x y \n",
         {"Sql|name|", "Sql|x y|"}},
        {"a line shorter than a token", "_SQL\n_SQL_ s\n_SQ", {"Sql|s|_SQ\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Items(c.file), c.items);
    }
}

TEST(VqtFile, IteratesAgainFromTheStartAndRefusesMisuse)
{
    std::istringstream stream("_SQL_ a\nA\n_SQL_ b\nB\n");
    EXPECT_EQ(Items(stream), (std::vector<std::string>{"Sql|a|A\n", "Sql|b|B\n"}));
    // The first walk left the stream at its end. A new iterator has to clear that state and go
    // back to the start, so the stream given must allow seeking.
    EXPECT_EQ(Items(stream), (std::vector<std::string>{"Sql|a|A\n", "Sql|b|B\n"})) << "rewound";

    // The iterator starts on a, the first step moves it to b, and the second finds no further
    // token and makes it equal to the end iterator.
    VqtFile::Iterator it(&stream);
    ++it;
    ++it;
    EXPECT_TRUE(it == VqtFile::Iterator());
    // An iterator that ran to the end fails with another message than a default end iterator, as
    // the next checks show.
    EXPECT_EQ(ErrorOf([&] { ++it; }), "Reached eof before finding next token");

    VqtFile::Iterator end;
    EXPECT_EQ(ErrorOf([&] { *end; }), "Dereferencing an end iterator");
    EXPECT_EQ(ErrorOf([&] { ++end; }), "Incrementing an end iterator");
    // A null stream is refused at construction and does not count as another way to write the end
    // iterator.
    EXPECT_EQ(ErrorOf([] { (void)VqtFile::Iterator(nullptr); }), "nullptr passed into ctor");
    // The token lacks its closing underscore; a near match is an error. Letter case is ignored, as
    // the next line shows.
    EXPECT_EQ(ErrorOf([] { VqtFile::KindOfToken("_TABLE"); }), "Unexpected token found");
    EXPECT_EQ(VqtFile::KindOfToken("_procedvql_"), VqtFile::ProcedureVql);
}

TEST(VqtFile, PeekLeavesTheTokenLineForTheNextScan)
{
    std::istringstream stream("A\n#c\nB\n_INDEX_ i\nI\n");
    // With true, the call consumes the body lines before the token but leaves the token line in
    // the stream. The comment line is dropped from the body here too.
    const VqtFile::ScanResult peeked = VqtFile::ReadToken(stream, true);
    EXPECT_TRUE(peeked.found);
    EXPECT_EQ(peeked.token, "_INDEX_");
    EXPECT_EQ(peeked.rest, "i");
    EXPECT_EQ(peeked.body, "A\nB\n");
    const VqtFile::ScanResult read = VqtFile::ReadToken(stream, false);
    EXPECT_TRUE(read.found);
    // The peek already took A and B, so nothing stands before the token on this second read.
    EXPECT_EQ(read.body, "");
    const VqtFile::ScanResult last = VqtFile::ReadToken(stream, false);
    // No further token is found, but the text up to the end still comes back. A caller must use
    // the body even when found is false, or the last item loses its text.
    EXPECT_FALSE(last.found);
    EXPECT_EQ(last.body, "I\n");
}

TEST(DefinitionRecords, SplitsLines)
{
    // The line is trimmed at its ends before it is split, and blanks around inner fields stay, as
    // in " c ". A line of nothing but white space gives one empty field, not an empty list, so the
    // record readers see a record with too few fields.
    EXPECT_EQ(SplitRecordLine("a,,b"), (RecordFields{"a", "", "b"}));
    EXPECT_EQ(SplitRecordLine("  \t\r"), (RecordFields{""}));
    EXPECT_EQ(SplitRecordLine(" t, c ,x,Y  \r"), (RecordFields{"t", " c ", "x", "Y"}));
}

// The readers put this path into their error texts; the records themselves come from the literals
// below.
const std::string Path = "/opt/kel/Administrator/vql_meta_x.vqs";

std::string Fails(const std::function<void()>& call)
{
    return ErrorOf(call);
}

TEST(DefinitionRecords, TablesRecords)
{
    RepositoryTables tables;
    ReadTablesRecord(tables, SplitRecordLine("t,c,int,4,10,0,5"), false, Path);
    // The table is matched letter case aside, so T adds its column to t. A blank before a number
    // is accepted and fields past the seventh are ignored.
    ReadTablesRecord(tables, SplitRecordLine("T,d,varchar, 64,0,0,-1,extra"), false, Path);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables.begin()->first, L"t") << "the case of the first record";
    EXPECT_EQ(tables.begin()->second, (std::vector<RepositoryColumn>{{L"c", L"int", 4, 10, 0, false, 5},
                                                                     {L"d", L"varchar", 64, 0, 0, false, -1}}));

    // With the Oracle flag set, the seventh field is a yes or no and the number moves to the
    // eighth. In the first record "5" is not a yes, so the flag is false and the absent number
    // becomes 0; "y,7" gives true and 7.
    RepositoryTables oracle;
    ReadTablesRecord(oracle, SplitRecordLine("t,c,int,4,10,0,5"), true, Path);
    ReadTablesRecord(oracle, SplitRecordLine("t,d,int,4,10,0,y,7"), true, Path);
    EXPECT_EQ(oracle[L"T"],
              (std::vector<RepositoryColumn>{{L"c", L"int", 4, 10, 0, false, 0}, {L"d", L"int", 4, 10, 0, true, 7}}));

    struct Case {
        const char* line;
        bool oracle;
        std::string error;
    };
    // The seventh field decides by form: N is no number and fails in the plain form. Failed
    // numbers give a message without the path, while a repeated column or too few fields name the
    // file. The number 99999999999 lies beyond 32 bits and is refused, not cut.
    const Case cases[] = {
        {"t,C,int,4,10,0,5", false, "The file [" + Path + "] is corrupt. Column C is already listed."},
        {"t,c,int,4,10,0", false, "The file [" + Path + "] is corrupt"},
        {"", true, "The file [" + Path + "] is corrupt"},
        {"t,e,int,4,10,0,N", false, "invalid stol argument"},
        {"t,e,int,x4,10,0,1", true, "invalid stol argument"},
        {"t,e,int,4,99999999999,0,1", false, "stol argument out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row works on its own copy, so whatever a failing record may have added cannot reach
        // the next row.
        RepositoryTables copy = tables;
        EXPECT_EQ(Fails([&] { ReadTablesRecord(copy, SplitRecordLine(c.line), c.oracle, Path); }), c.error);
    }
}

TEST(DefinitionRecords, IndexesRecords)
{
    std::vector<RepositoryIndex> indexes;
    // An index without a name takes that of its table, vq_meta. Later records of a known index,
    // letter case aside, add their column and nothing else: the third record's table, kind and
    // flag are dropped. The last record has two empty fields, which still count towards the six
    // needed.
    for (const char* line : {",vq_meta,a,1,P,Y  ", "ix,vq_obj,b,1,I,N", "IX,other,c,2,Q,Y", "ix,vq_obj,d,3,,"})
        ReadIndexesRecord(indexes, SplitRecordLine(line), Path);
    EXPECT_EQ(indexes, (std::vector<RepositoryIndex>{{L"vq_meta", L"P", L"vq_meta", 0, true, {L"a"}},
                                                     {L"ix", L"I", L"vq_obj", 0, false, {L"b", L"c", L"d"}}}));
    for (const char* line : {"", "ix,t,c,1,P"})
        EXPECT_EQ(Fails([&] { ReadIndexesRecord(indexes, SplitRecordLine(line), Path); }),
                  "The file [" + Path + "] is corrupt (too few fields)");
}

TEST(DefinitionRecords, SequencesRecords)
{
    std::vector<RepositorySequence> sequences;
    // The third record matches s1 and replaces it entirely, spelling included, but keeps its place
    // at the front. A small y counts as yes.
    for (const char* line : {"s1,1,2,N", "s2,3,4,Y", "S1,5,6,y"})
        ReadSequencesRecord(sequences, SplitRecordLine(line), Path);
    EXPECT_EQ(sequences, (std::vector<RepositorySequence>{{L"S1", 5, 6, true}, {L"s2", 3, 4, true}}));
    for (const char* line : {"", "s,1,2"})
        EXPECT_EQ(Fails([&] { ReadSequencesRecord(sequences, SplitRecordLine(line), Path); }),
                  "The file [" + Path + "] is corrupt");
}

TEST(DefinitionRecords, ProceduresRecords)
{
    std::vector<RepositoryProcedure> procedures;
    // Commas inside the procedure's text split it too, so the reader joins the fields from the
    // fourth on again with commas. Each record adds its text and a line feed, and an empty text
    // adds an empty line. The record of q in between does not disturb p.
    for (const char* line :
         {"p,first,1,CREATE PROCEDURE p (a int, b int)  ", "q,x,1,BEGIN", "P,second,2,", "p,third,3,  SELECT 1,2;"})
        ReadProceduresRecord(procedures, SplitRecordLine(line), Path);
    // Three fields are enough: the missing text counts as empty and adds one more line feed. The
    // second field of the latest record wins, so p ends with "last".
    ReadProceduresRecord(procedures, SplitRecordLine("p,last,4"), Path);
    EXPECT_EQ(procedures, (std::vector<RepositoryProcedure>{
                              {L"p", L"last", L"CREATE PROCEDURE p (a int, b int)\n\n  SELECT 1,2;\n\n"},
                              {L"q", L"x", L"BEGIN\n"}}));
    for (const char* line : {"", "p,x"})
        EXPECT_EQ(Fails([&] { ReadProceduresRecord(procedures, SplitRecordLine(line), Path); }),
                  "The file [" + Path + "] is corrupt (too few fields)");
}

}  // namespace
