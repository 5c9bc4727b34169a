// The key expressions of each repository RDBMS for both key sequences, and
// the factory that picks a dialect by the RDBMS type code.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Deployment/DeploymentMetaRepo.h"
#include "Deployment/DeploymentRegex.h"

namespace Orvalin::SourceMapping {
namespace {

// Checks the regular expressions and replacement texts that a metadata dialect gives for the keys
// of two tables. Tables of expected texts are run through the factory: a type code yields a
// dialect, which is then asked through the common interface. A last test feeds the replacements
// back into the patterns, so that the two kinds of text cannot drift apart. The tests share no
// changing state and can run in any order.
constexpr int SqlServer = 2;
constexpr int Db2 = 3;
constexpr int Teradata = 4;
constexpr int Oracle = 5;

// The six texts that depend on the key sequence, in the order of the interface.
struct SequenceTexts {
    // The four patterns are regular expressions, so dots, parentheses and plus signs in them are
    // escaped; the two replacements are plain text. The case tables fill these members by
    // position, and all six have the same type, so a changed member order would shift the expected
    // texts without a compile error.
    const wchar_t* insertKeyCurrentPattern;
    const wchar_t* insertKeyNextPattern;
    const wchar_t* currentTokenPattern;
    const wchar_t* nextTokenPattern;
    const wchar_t* currentTokenReplacement;
    const wchar_t* nextTokenReplacement;
};

void ExpectTexts(const IDeploymentMetaRepo& dialect, const KeySequence& sequence, const SequenceTexts& t, int rdbms)
{
    // All eight cases fail at the same lines below, so the trace is what tells which dialect and
    // table a failure belongs to.
    SCOPED_TRACE(testing::Message() << "RDBMS " << rdbms << ", table " << std::wstring(sequence.Table));
    EXPECT_EQ(dialect.InsertKeyCurrentPattern(sequence), t.insertKeyCurrentPattern);
    EXPECT_EQ(dialect.InsertKeyNextPattern(sequence), t.insertKeyNextPattern);
    EXPECT_EQ(dialect.CurrentTokenPattern(sequence), t.currentTokenPattern);
    EXPECT_EQ(dialect.NextTokenPattern(sequence), t.nextTokenPattern);
    EXPECT_EQ(dialect.CurrentTokenReplacement(sequence), t.currentTokenReplacement);
    EXPECT_EQ(dialect.NextTokenReplacement(sequence), t.nextTokenReplacement);
}

TEST(DeploymentMetaRepo, KeySequences)
{
    EXPECT_EQ(ObjObjectKeySequence.Table, L"vq_obj_object");
    EXPECT_EQ(ObjObjectKeySequence.Sequence, L"vq_obj_object_seq");
    EXPECT_EQ(ObjObjectKeySequence.Token, L"_VQ&OBJKEY_");
    EXPECT_EQ(SourceMappingTabKeySequence.Table, L"vq_source_mapping_tab");
    EXPECT_EQ(SourceMappingTabKeySequence.Sequence, L"vq_source_mapping_tab_seq");
    EXPECT_EQ(SourceMappingTabKeySequence.Token, L"_VQ&SMKEY_");
}

TEST(DeploymentMetaRepo, KeyExpressionsOfBothSequences)
{
    struct Case {
        int rdbms;
        const KeySequence& sequence;
        SequenceTexts texts;
    };
    // Teradata finds NULL in an insert but writes a token, so its insert and token patterns
    // differ, while for Oracle and SQL Server they are the same text. The SQL Server patterns keep
    // the two keys apart by what follows the closing parenthesis: the current one wants a comma
    // there, so "IDENT_CURRENT('vq_obj_object')+1, " matches just the next one.
    const Case cases[] = {
        {Db2,
         ObjObjectKeySequence,
         {L"", L"", LR"(_VQ&OBJKEY_CURRENT_\s*,\s*)", LR"(_VQ&OBJKEY_NEXT_\s+)", L"_VQ&OBJKEY_CURRENT_, ",
          L"_VQ&OBJKEY_NEXT_ "}},
        {Oracle,
         ObjObjectKeySequence,
         {LR"(vq_obj_object_seq\.currval\s*,\s*)", LR"(vq_obj_object_seq\.nextval\s*,\s*)",
          LR"(vq_obj_object_seq\.currval\s*,\s*)", LR"(vq_obj_object_seq\.nextval\s*,\s*)",
          L"vq_obj_object_seq.currval, ", L"vq_obj_object_seq.nextval, "}},
        {SqlServer,
         ObjObjectKeySequence,
         {LR"(IDENT_CURRENT\('vq_obj_object'\)\s*,\s*)", LR"(IDENT_CURRENT\('vq_obj_object'\)\s*\+\s*1\s*,\s*)",
          LR"(IDENT_CURRENT\('vq_obj_object'\)\s*,\s*)", LR"(IDENT_CURRENT\('vq_obj_object'\)\s*\+\s*1\s*,\s*)",
          L"IDENT_CURRENT('vq_obj_object'), ", L"IDENT_CURRENT('vq_obj_object')+1, "}},
        {Teradata,
         ObjObjectKeySequence,
         {LR"(NULL\s*,\s*)", LR"(NULL\s*,\s*)", LR"(_VQ&OBJKEY_CURRENT_\s*,\s*)", LR"(_VQ&OBJKEY_NEXT_\s*,\s*)",
          L"_VQ&OBJKEY_CURRENT_, ", L"_VQ&OBJKEY_NEXT_, "}},
        {Db2,
         SourceMappingTabKeySequence,
         {L"", L"", LR"(_VQ&SMKEY_CURRENT_\s+)", LR"(_VQ&SMKEY_NEXT_\s+)", L"_VQ&SMKEY_CURRENT_ ",
          L"_VQ&SMKEY_NEXT_ "}},
        {Oracle,
         SourceMappingTabKeySequence,
         {LR"(vq_source_mapping_tab_seq\.currval\s*,\s*)", LR"(vq_source_mapping_tab_seq\.nextval\s*,\s*)",
          LR"(vq_source_mapping_tab_seq\.currval\s*,\s*)", LR"(vq_source_mapping_tab_seq\.nextval\s*,\s*)",
          L"vq_source_mapping_tab_seq.currval, ", L"vq_source_mapping_tab_seq.nextval, "}},
        {SqlServer,
         SourceMappingTabKeySequence,
         {LR"(IDENT_CURRENT\('vq_source_mapping_tab'\)\s*,\s*)",
          LR"(IDENT_CURRENT\('vq_source_mapping_tab'\)\s*\+\s*1\s*,\s*)",
          LR"(IDENT_CURRENT\('vq_source_mapping_tab'\)\s*,\s*)",
          LR"(IDENT_CURRENT\('vq_source_mapping_tab'\)\s*\+\s*1\s*,\s*)", L"IDENT_CURRENT('vq_source_mapping_tab'), ",
          L"IDENT_CURRENT('vq_source_mapping_tab')+1, "}},
        {Teradata,
         SourceMappingTabKeySequence,
         {LR"(NULL\s*,\s*)", LR"(NULL\s*,\s*)", LR"(_VQ&SMKEY_CURRENT_\s*,\s*)", LR"(_VQ&SMKEY_NEXT_\s*,\s*)",
          L"_VQ&SMKEY_CURRENT_, ", L"_VQ&SMKEY_NEXT_, "}},
    };
    // The dialect is a temporary that lives until the end of the full expression, so the reference
    // passed on stays valid for the whole call.
    for (const Case& c : cases)
        ExpectTexts(*CreateDeploymentMetaRepo(c.rdbms), c.sequence, c.texts, c.rdbms);
}

TEST(DeploymentMetaRepo, FactsAndObjectColumnPatterns)
{
    struct Case {
        int rdbms;
        bool usesKeyTokens;
        const wchar_t* nullKeyLiteral;
        const wchar_t* objectKeyPattern;
        const wchar_t* columnKeyPattern;
    };
    // The two dialects with key tokens look for a literal number as the object key, the other two
    // for the same expression as their current insert key. An empty text means that the dialect
    // has no such literal or pattern, as with the column key of Db2 and SQL Server.
    const Case cases[] = {
        {Db2, true, L"", LR"([1-9][0-9]*\s*,\s*)", L""},
        {Oracle, false, L"", LR"(vq_obj_object_seq\.currval\s*,\s*)", LR"(vq_[a-z]+_col_seq\.nextval\s*,\s*)"},
        {SqlServer, false, L"", LR"(IDENT_CURRENT\('vq_obj_object'\)\s*,\s*)", L""},
        {Teradata, true, L"NULL, ", LR"([1-9][0-9]*\s*,\s*)", LR"(NULL\s*,\s*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rdbms);
        const auto dialect = CreateDeploymentMetaRepo(c.rdbms);
        EXPECT_EQ(dialect->UsesKeyTokens(), c.usesKeyTokens);
        // The members ending in 2 are held to the same expected value as their namesakes, so a
        // change to one of a pair must be made to both.
        EXPECT_EQ(dialect->UsesKeyTokens2(), c.usesKeyTokens);
        EXPECT_EQ(dialect->NullKeyLiteral(), c.nullKeyLiteral);
        EXPECT_EQ(dialect->ObjectKeyPattern(), c.objectKeyPattern);
        EXPECT_EQ(dialect->ColumnKeyPattern(), c.columnKeyPattern);
        EXPECT_EQ(dialect->ColumnKeyPattern2(), c.columnKeyPattern);
    }
}

TEST(DeploymentMetaRepo, FactoryPicksTheDialectByTypeCode)
{
    // The codes are written as numbers here, which pins the mapping itself. A dynamic_cast to the
    // wrong class gives null, so a swapped pair of codes fails.
    EXPECT_NE(dynamic_cast<DeploymentMetaRepoSqlServer*>(CreateDeploymentMetaRepo(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<DeploymentMetaRepoDb2*>(CreateDeploymentMetaRepo(3).get()), nullptr);
    EXPECT_NE(dynamic_cast<DeploymentMetaRepoTeradata*>(CreateDeploymentMetaRepo(4).get()), nullptr);
    EXPECT_NE(dynamic_cast<DeploymentMetaRepoOracle*>(CreateDeploymentMetaRepo(5).get()), nullptr);
    // The codes just outside the range 2 to 5 are tried along with some further off. The last one
    // is the smallest int, written as a subtraction because 2147483648 does not fit an int
    // literal.
    for (int code : {0, 1, 6, 13, -1, -2147483647 - 1}) {
        try {
            (void)CreateDeploymentMetaRepo(code);
            // Reached when the factory returns instead of throwing; the failure is recorded and
            // the loop goes on to the next code.
            ADD_FAILURE() << "code " << code << " was accepted";
        } catch (const std::logic_error& e) {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(e.what(), "Invalid metadata repository type");
        }
    }
}

// Db2 writes the comma only after the current key of vq_obj_object, whose
// name compares with its letter case.
TEST(DeploymentMetaRepo, Db2CurrentKeyFormsFollowTheExactTableName)
{
    const DeploymentMetaRepoDb2 db2;
    // Differs from ObjObjectKeySequence in the letter case of the table name alone, so the changed
    // result can come from nothing else. The token then ends in white space instead of a comma, as
    // it does for the other table.
    const KeySequence capitals{L"VQ_OBJ_OBJECT", L"vq_obj_object_seq", L"_VQ&OBJKEY_"};
    EXPECT_EQ(db2.CurrentTokenPattern(capitals), LR"(_VQ&OBJKEY_CURRENT_\s+)");
    EXPECT_EQ(db2.CurrentTokenReplacement(capitals), L"_VQ&OBJKEY_CURRENT_ ");
    EXPECT_EQ(db2.CurrentTokenPattern(ObjObjectKeySequence), LR"(_VQ&OBJKEY_CURRENT_\s*,\s*)");
}

// The token patterns find what the replacements write, and the object key
// pattern wants a key from 1 on without a leading zero.
TEST(DeploymentMetaRepo, PatternsMatchTheirOwnReplacements)
{
    using Deployment::Regex;
    for (int rdbms : {Db2, Oracle, SqlServer, Teradata}) {
        const auto dialect = CreateDeploymentMetaRepo(rdbms);
        for (const KeySequence& sequence : {ObjObjectKeySequence, SourceMappingTabKeySequence}) {
            SCOPED_TRACE(testing::Message() << rdbms << " " << std::wstring(sequence.Table));
            // The quoted text takes the place of the next value in an insert, so the pattern has
            // to stop at the end of the replacement and cannot rely on the end of the string.
            const std::wstring current = dialect->CurrentTokenReplacement(sequence) + L"'x'";
            const std::wstring next = dialect->NextTokenReplacement(sequence) + L"'x'";
            // Position 0 shows that the match starts with the replacement's first character, not
            // somewhere inside it.
            EXPECT_EQ(Regex(dialect->CurrentTokenPattern(sequence)).Search(current)->Position(), 0u);
            EXPECT_EQ(Regex(dialect->NextTokenPattern(sequence)).Search(next)->Position(), 0u);
        }
    }
    // The anchor makes the two refusals meaningful: without it a search in "017, 5, 'c'" would
    // find "17, " from the second character, and one in "0, 5, 'c'" would find "5, ".
    const Regex objectKey(L"^" + DeploymentMetaRepoTeradata().ObjectKeyPattern());
    EXPECT_TRUE(objectKey.Contains(L"17 , 5, 'c'"));
    EXPECT_FALSE(objectKey.Contains(L"0, 5, 'c'"));
    EXPECT_FALSE(objectKey.Contains(L"017, 5, 'c'"));
}

}  // namespace
}  // namespace Orvalin::SourceMapping
