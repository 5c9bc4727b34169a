// How the repository procedures' texts are readied before they are sent, and
// which procedures file items are stored in the repository on each RDBMS.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/Rdbms.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"

using Orvalin::KelCli::MetadataRepositoryOperations;
using Orvalin::KelCli::VqtFile;
using Wrapped = MetadataRepositoryOperations::Wrapped;
using Action = MetadataRepositoryOperations::ProcedureItemAction;

// Trimming goes in three steps: trailing white space, then at most one slash, and nothing after
// that. White space that stood before the slash therefore stays.
TEST(RepositoryProcedureText, TrimmingTakesTrailingSpaceAndOneFinalSlashOfAnUnwrappedText)
{
    struct Case {
        const wchar_t* text;
        Wrapped wrapped;
        const wchar_t* expected;
    };
    // In "END; /  \n" the spaces and line feed go first, then the slash, which leaves "END; " with
    // its space. "a //\n" loses one slash of the two and becomes "a /". A wrapped text comes back
    // unchanged, slash and line feed included.
    const Case cases[] = {
        // The line feed before the "/" stays: only what follows it goes.
        {L"END;\n/\n", Wrapped::No, L"END;\n"},
        {L"END;\n/", Wrapped::No, L"END;\n"},
        {L"END;  \t\r\n\v\f", Wrapped::No, L"END;"},
        {L"END; /  \n", Wrapped::No, L"END; "},
        {L"a //\n", Wrapped::No, L"a /"},
        {L"/", Wrapped::No, L""},
        {L"", Wrapped::No, L""},
        {L"END;\n/\n", Wrapped::Yes, L"END;\n/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.text));
        EXPECT_EQ(MetadataRepositoryOperations::TrimProcedureText(c.text, c.wrapped), c.expected);
    }
}

// Works line by line: what stands before the first "--" is kept, and what follows it loses certain
// characters. An unwrapped text is returned as it is.
TEST(RepositoryProcedureText, StrippingCleansOnlyTheCommentsOfAWrappedText)
{
    struct Case {
        const wchar_t* text;
        Wrapped wrapped;
        const wchar_t* expected;
    };
    // In the literal case the first quote stands before "--" and stays, while the three after it
    // go, so '--' + 'a' becomes '-- + a with a line feed added. An empty text has no last line and
    // gets no line feed.
    const Case cases[] = {
        // The code before "--" keeps its quotes; the comment loses ' ? { and
        // the double quote, the closing brace stays.
        {L"SET @a = 'x' -- it's {odd}? \"yes\"\nSELECT '?'\n", Wrapped::Yes,
         L"SET @a = 'x' -- its odd} yes\nSELECT '?'\n"},
        // A last line without its line feed gets one; carriage returns stay.
        {L"a\r\nb -- c'\r", Wrapped::Yes, L"a\r\nb -- c\r\n"},
        {L"x\n\n-- '\n", Wrapped::Yes, L"x\n\n-- \n"},
        // "--" inside a literal starts the comment all the same.
        {L"SELECT '--' + 'a'", Wrapped::Yes, L"SELECT '-- + a\n"},
        {L"", Wrapped::Yes, L""},
        {L"a -- it's", Wrapped::No, L"a -- it's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.text));
        EXPECT_EQ(MetadataRepositoryOperations::StripCommentCharacters(c.text, c.wrapped), c.expected);
    }
}

TEST(RepositoryProcedureText, OracleStoresTheOtherKindOfItem)
{
    using namespace Orvalin::Rdbms;
    struct Case {
        std::int32_t rdbms;
        Action procedure;
        Action procedureVql;
    };
    // Oracle swaps the two kinds: there the Procedure item is only compiled and the ProcedureVql
    // item is registered as well, while the other three do it the other way round.
    const Case cases[] = {
        {RdbmsTypeSqlServer, Action::RegisterAndCompile, Action::CompileOnly},
        {RdbmsTypeDb2, Action::RegisterAndCompile, Action::CompileOnly},
        {RdbmsTypeTeradata, Action::RegisterAndCompile, Action::CompileOnly},
        {RdbmsTypeOracle, Action::CompileOnly, Action::RegisterAndCompile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rdbms);
        EXPECT_EQ(MetadataRepositoryOperations::LookUpProcedureAction(c.rdbms, VqtFile::Procedure), c.procedure);
        EXPECT_EQ(MetadataRepositoryOperations::LookUpProcedureAction(c.rdbms, VqtFile::ProcedureVql), c.procedureVql);
        // These kinds are known to VqtFile but have no procedure action, so the lookup must throw
        // instead of falling back to one.
        for (const std::int32_t kind : {VqtFile::Table, VqtFile::View, VqtFile::Sql, VqtFile::Index}) {
            try {
                MetadataRepositoryOperations::LookUpProcedureAction(c.rdbms, kind);
                // ADD_FAILURE neither returns nor throws, so the loop goes on to the remaining
                // kinds and reports each one that fails.
                ADD_FAILURE() << "kind " << kind << " has an action";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "No item type lookup state exists for the RDBMS type");
            }
        }
    }
    // The kind is a valid one here, so the error can come only from the RDBMS type, and its text
    // differs from the one for an unknown kind.
    for (const std::int32_t rdbms : {0, 1, 6, 13}) {
        try {
            MetadataRepositoryOperations::LookUpProcedureAction(rdbms, VqtFile::Procedure);
            ADD_FAILURE() << "RDBMS " << rdbms << " has an action";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No RDBMS type lookup state exists for the current connection");
        }
    }
}

// ReplaceTableOwner finds the owner through a callback, so the test can supply the owner and also
// see which table name was looked up.
TEST(RepositoryProcedureText, Db2TableOwnerReferencesTakeTheOwnerOfTheFirstTable)
{
    struct Case {
        const char* what;
        std::wstring name;
        std::wstring text;
        std::wstring owner;
        std::wstring expected;
        // The table names the callback is expected to receive, in order. A needless or repeated
        // lookup shows up here even when the resulting text is right.
        std::vector<std::wstring> asked;
    };
    // In the first case only vq_a is looked up, and the reference to vq_b is rewritten to
    // [OWN].[vq_a] as well. In the greedy case the name taken is "vq_a] x [y", so that whole piece
    // is looked up and put back. An empty owner still costs a lookup but changes nothing, and "$1"
    // must not be taken as a group reference of a regex replacement.
    const Case cases[] = {
        {"every reference takes the first table's name and owner",
         L"update_x",
         L"SELECT * FROM [tableowner].[vq_a]\nJOIN [TABLEOWNER].[vq_b] ON 1 = 1\n",
         L"OWN",
         L"SELECT * FROM [OWN].[vq_a]\nJOIN [OWN].[vq_a] ON 1 = 1\n",
         {L"vq_a"}},
        {"the name runs greedily to the line's last bracket",
         L"update_x",
         L"FROM [TABLEOWNER].[vq_a] x [y]\n",
         L"O",
         L"FROM [O].[vq_a] x [y]\n",
         {L"vq_a] x [y"}},
        {"a table without an owner leaves the text",
         L"update_x",
         L"FROM [TABLEOWNER].[vq_a]",
         L"",
         L"FROM [TABLEOWNER].[vq_a]",
         {L"vq_a"}},
        {"the table-creating procedure keeps its token",
         L"VQ_ACT_CREATE",
         L"FROM [TABLEOWNER].[vq_a]",
         L"O",
         L"FROM [TABLEOWNER].[vq_a]",
         {}},
        {"no reference, nothing asked",
         L"update_x",
         L"SELECT 1 FROM [METABASE].vq_a",
         L"O",
         L"SELECT 1 FROM [METABASE].vq_a",
         {}},
        {"an owner with a dollar sign is taken as written",
         L"update_x",
         L"FROM [TABLEOWNER].[t]",
         L"A$1",
         L"FROM [A$1].[t]",
         {L"t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> asked;
        const std::wstring result =
            MetadataRepositoryOperations::ReplaceTableOwner(c.name, c.text, [&](const std::wstring& table) {
                // Recorded before the owner is returned, so a lookup that yields an empty owner is
                // counted too.
                asked.push_back(table);
                return c.owner;
            });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}
