/*
 * Supplies, for each kind of repository database, the regular expressions that find key
 * expressions in SQL text and the texts that replace them. Db2 and Teradata work with key tokens,
 * whereas Oracle uses sequence expressions and SQL Server identity expressions. A pattern consumes
 * the separator after the key, so its replacement has to put one back. CreateDeploymentMetaRepo
 * picks the class; the objects hold no state of their own here, and results depend on the
 * KeySequence passed in.
 */
#include "Deployment/DeploymentMetaRepo.h"

#include <stdexcept>

namespace Orvalin::SourceMapping {

namespace {

// Before C++26, operator+ does not join a wstring and a wstring_view, so the head is copied and
// the tail appended. Neither part is escaped for use in a pattern.
std::wstring Join(std::wstring_view head, std::wstring_view tail)
{
    std::wstring text(head);
    text += tail;
    return text;
}

// SQL Server's identity expression of a table, as a pattern and as text.
std::wstring IdentityPattern(const KeySequence& sequence)
{
    // The parentheses are escaped because they are literal here. The table name goes in as it is,
    // so it must hold no regex metacharacters. Table T gives IDENT_CURRENT\('T'\).
    return LR"(IDENT_CURRENT\(')" + std::wstring(sequence.Table) + LR"('\))";
}

std::wstring IdentityText(const KeySequence& sequence)
{
    return L"IDENT_CURRENT('" + std::wstring(sequence.Table) + L"')";
}

// Db2 applications write the current key of vq_obj_object with a comma after
// its token and every other key token with blanks only. The table name
// compares exactly.
bool CurrentKeyHasComma(const KeySequence& sequence)
{
    return sequence.Table == ObjObjectKeySequence.Table;
}

constexpr std::wstring_view Separator = LR"(\s*,\s*)";
constexpr std::wstring_view NullKeyPattern = LR"(NULL\s*,\s*)";
// The first digit must be 1 to 9, so "1204 , " matches whole while a lone 0 or NULL does not
// match.
constexpr std::wstring_view KeyNumberPattern = LR"([1-9][0-9]*\s*,\s*)";
// Matches the column sequence of any table whose middle part is one run of letters, such as
// vq_load_col_seq.nextval; a further underscore in that part prevents a match.
constexpr std::wstring_view ColumnSequencePattern = LR"(vq_[a-z]+_col_seq\.nextval\s*,\s*)";

}  // namespace

// Db2

std::wstring DeploymentMetaRepoDb2::InsertKeyCurrentPattern(const KeySequence&) const
{
    return {};
}

std::wstring DeploymentMetaRepoDb2::InsertKeyNextPattern(const KeySequence&) const
{
    return {};
}

std::wstring DeploymentMetaRepoDb2::CurrentTokenPattern(const KeySequence& sequence) const
{
    // The blank form needs at least one blank after the token, while the comma form allows none.
    return Join(sequence.Token, CurrentKeyHasComma(sequence) ? LR"(CURRENT_\s*,\s*)" : LR"(CURRENT_\s+)");
}

std::wstring DeploymentMetaRepoDb2::NextTokenPattern(const KeySequence& sequence) const
{
    return Join(sequence.Token, LR"(NEXT_\s+)");
}

std::wstring DeploymentMetaRepoDb2::CurrentTokenReplacement(const KeySequence& sequence) const
{
    // Uses the same test as the pattern, so a comma that was matched is written back. For token T
    // with the comma form, "TCURRENT_ ,  5" becomes "TCURRENT_, 5".
    return Join(sequence.Token, CurrentKeyHasComma(sequence) ? L"CURRENT_, " : L"CURRENT_ ");
}

std::wstring DeploymentMetaRepoDb2::NextTokenReplacement(const KeySequence& sequence) const
{
    return Join(sequence.Token, L"NEXT_ ");
}

bool DeploymentMetaRepoDb2::UsesKeyTokens() const
{
    return true;
}

std::wstring DeploymentMetaRepoDb2::NullKeyLiteral() const
{
    return {};
}

bool DeploymentMetaRepoDb2::UsesKeyTokens2() const
{
    return true;
}

std::wstring DeploymentMetaRepoDb2::ObjectKeyPattern() const
{
    // Here the object key is a literal number, where Oracle and SQL Server look for an expression.
    return std::wstring(KeyNumberPattern);
}

std::wstring DeploymentMetaRepoDb2::ColumnKeyPattern() const
{
    return {};
}

std::wstring DeploymentMetaRepoDb2::ColumnKeyPattern2() const
{
    return {};
}

// Oracle

std::wstring DeploymentMetaRepoOracle::InsertKeyCurrentPattern(const KeySequence& sequence) const
{
    return Join(sequence.Sequence, LR"(\.currval\s*,\s*)");
}

std::wstring DeploymentMetaRepoOracle::InsertKeyNextPattern(const KeySequence& sequence) const
{
    return Join(sequence.Sequence, LR"(\.nextval\s*,\s*)");
}

std::wstring DeploymentMetaRepoOracle::CurrentTokenPattern(const KeySequence& sequence) const
{
    // With no tokens in use, the token patterns are the insert patterns themselves.
    return InsertKeyCurrentPattern(sequence);
}

std::wstring DeploymentMetaRepoOracle::NextTokenPattern(const KeySequence& sequence) const
{
    return InsertKeyNextPattern(sequence);
}

std::wstring DeploymentMetaRepoOracle::CurrentTokenReplacement(const KeySequence& sequence) const
{
    // This is output text, so the dot is not escaped as it is in the pattern.
    return Join(sequence.Sequence, L".currval, ");
}

std::wstring DeploymentMetaRepoOracle::NextTokenReplacement(const KeySequence& sequence) const
{
    return Join(sequence.Sequence, L".nextval, ");
}

bool DeploymentMetaRepoOracle::UsesKeyTokens() const
{
    return false;
}

std::wstring DeploymentMetaRepoOracle::NullKeyLiteral() const
{
    return {};
}

bool DeploymentMetaRepoOracle::UsesKeyTokens2() const
{
    return false;
}

std::wstring DeploymentMetaRepoOracle::ObjectKeyPattern() const
{
    return InsertKeyCurrentPattern(ObjObjectKeySequence);
}

std::wstring DeploymentMetaRepoOracle::ColumnKeyPattern() const
{
    return std::wstring(ColumnSequencePattern);
}

std::wstring DeploymentMetaRepoOracle::ColumnKeyPattern2() const
{
    return std::wstring(ColumnSequencePattern);
}

// SQL Server

std::wstring DeploymentMetaRepoSqlServer::InsertKeyCurrentPattern(const KeySequence& sequence) const
{
    return IdentityPattern(sequence) + std::wstring(Separator);
}

std::wstring DeploymentMetaRepoSqlServer::InsertKeyNextPattern(const KeySequence& sequence) const
{
    // The plus sign keeps the two patterns apart: in "IDENT_CURRENT('T')+1, " the current-key
    // pattern fails because it wants a comma straight after the parenthesis.
    return IdentityPattern(sequence) + LR"(\s*\+\s*1\s*,\s*)";
}

std::wstring DeploymentMetaRepoSqlServer::CurrentTokenPattern(const KeySequence& sequence) const
{
    return InsertKeyCurrentPattern(sequence);
}

std::wstring DeploymentMetaRepoSqlServer::NextTokenPattern(const KeySequence& sequence) const
{
    return InsertKeyNextPattern(sequence);
}

std::wstring DeploymentMetaRepoSqlServer::CurrentTokenReplacement(const KeySequence& sequence) const
{
    return IdentityText(sequence) + L", ";
}

std::wstring DeploymentMetaRepoSqlServer::NextTokenReplacement(const KeySequence& sequence) const
{
    return IdentityText(sequence) + L"+1, ";
}

bool DeploymentMetaRepoSqlServer::UsesKeyTokens() const
{
    return false;
}

std::wstring DeploymentMetaRepoSqlServer::NullKeyLiteral() const
{
    return {};
}

bool DeploymentMetaRepoSqlServer::UsesKeyTokens2() const
{
    return false;
}

std::wstring DeploymentMetaRepoSqlServer::ObjectKeyPattern() const
{
    return InsertKeyCurrentPattern(ObjObjectKeySequence);
}

std::wstring DeploymentMetaRepoSqlServer::ColumnKeyPattern() const
{
    return {};
}

std::wstring DeploymentMetaRepoSqlServer::ColumnKeyPattern2() const
{
    return {};
}

// Teradata

std::wstring DeploymentMetaRepoTeradata::InsertKeyCurrentPattern(const KeySequence&) const
{
    // Current and next share this pattern and the sequence is ignored, so a match does not tell
    // which table or which of the two was meant.
    return std::wstring(NullKeyPattern);
}

std::wstring DeploymentMetaRepoTeradata::InsertKeyNextPattern(const KeySequence&) const
{
    return std::wstring(NullKeyPattern);
}

std::wstring DeploymentMetaRepoTeradata::CurrentTokenPattern(const KeySequence& sequence) const
{
    // Teradata tokens take a comma for every table, both current and next, unlike those of Db2.
    return Join(sequence.Token, LR"(CURRENT_\s*,\s*)");
}

std::wstring DeploymentMetaRepoTeradata::NextTokenPattern(const KeySequence& sequence) const
{
    return Join(sequence.Token, LR"(NEXT_\s*,\s*)");
}

std::wstring DeploymentMetaRepoTeradata::CurrentTokenReplacement(const KeySequence& sequence) const
{
    return Join(sequence.Token, L"CURRENT_, ");
}

std::wstring DeploymentMetaRepoTeradata::NextTokenReplacement(const KeySequence& sequence) const
{
    return Join(sequence.Token, L"NEXT_, ");
}

bool DeploymentMetaRepoTeradata::UsesKeyTokens() const
{
    return true;
}

std::wstring DeploymentMetaRepoTeradata::NullKeyLiteral() const
{
    // NullKeyPattern matches this text, so a key written this way can be found again.
    return L"NULL, ";
}

bool DeploymentMetaRepoTeradata::UsesKeyTokens2() const
{
    return true;
}

std::wstring DeploymentMetaRepoTeradata::ObjectKeyPattern() const
{
    return std::wstring(KeyNumberPattern);
}

std::wstring DeploymentMetaRepoTeradata::ColumnKeyPattern() const
{
    return std::wstring(NullKeyPattern);
}

std::wstring DeploymentMetaRepoTeradata::ColumnKeyPattern2() const
{
    return std::wstring(NullKeyPattern);
}

// The caller owns the result, which is never null: a number outside 2 to 5 throws. For example, 5
// gives the Oracle class and 0 throws.
std::unique_ptr<IDeploymentMetaRepo> CreateDeploymentMetaRepo(std::int32_t rdbmsType)
{
    switch (rdbmsType) {
        case 2:
            return std::make_unique<DeploymentMetaRepoSqlServer>();
        case 3:
            return std::make_unique<DeploymentMetaRepoDb2>();
        case 4:
            return std::make_unique<DeploymentMetaRepoTeradata>();
        case 5:
            return std::make_unique<DeploymentMetaRepoOracle>();
        default:
            throw std::logic_error("Invalid metadata repository type");
    }
}

}  // namespace Orvalin::SourceMapping
