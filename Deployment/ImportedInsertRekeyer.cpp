/*
 * Carries an imported application's insert statements over to the keys of the repository they go
 * into. In a first pass ParseLineAndStore remembers objects in file order, with the columns and
 * source mappings that follow them. Before execution the Resolve functions and RewriteInsert put
 * known keys where tokens stand and bring in new mapping names; afterwards the Set functions
 * record the keys given, which later rewrites read. The passes share m_objects, its index
 * m_objectsByName and the mapping key in use, so they must run in this order and statements must
 * come parent before child.
 */
#include "Deployment/ImportedInsertRekeyer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/SourceMapping/SourceMappingParentJoin.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"

namespace Orvalin::SourceMapping {

namespace {

using Deployment::LetterCase;
using Deployment::Regex;

// Quick tests that spare most statements the pattern search. The underscore right after M keeps
// the two kinds of token apart: the parent marker is not found inside a column token.
constexpr const wchar_t* kSubM = L"_VQ&SUB_M_";
constexpr const wchar_t* kSubMc = L"_VQ&SUB_MC_";
// Kept in upper case, because it is looked for in text that has been put in upper case first.
constexpr std::wstring_view kSourceMappingTable = L"VQ_SOURCE_MAPPING_TAB";
constexpr const char* kMissingSourceMapping =
    "Source mapping does not exist. This typically means the 'sInsertStatement' has changed since it was passed "
    "into ParseLineAndStore (usually an invalid unit test).";

// The object types whose columns live in a column table of their own.
bool HasColumnTable(std::int32_t type)
{
    // For other types, such as 11, and for the unknown type -1, no column insert is looked for or
    // recognised.
    return type == 2 || (type >= 5 && type <= 9) || type == 12 || type == 13 || type == 18 ||
           (type >= 20 && type <= 22) || (type >= 26 && type <= 32);
}

// A text a statement writes between quotes, with its doubled quotes made single.
std::wstring PlainText(std::wstring_view literal)
{
    // A pair gives one quote and a lone quote stays: it''s becomes it's, and four quotes in a row
    // become two. Names read from statements need this before they are compared with names from
    // the repository or the user, which have single quotes.
    std::wstring plain;
    plain.reserve(literal.size());
    for (std::size_t i = 0; i < literal.size(); ++i) {
        plain += literal[i];
        if (literal[i] == L'\'' && i + 1 < literal.size() && literal[i + 1] == L'\'')
            ++i;
    }
    return plain;
}

// The decimal number the text begins with (saturated to 32 bits); 0 when it
// does not begin with a digit.
std::int32_t LeadingDigits(std::wstring_view text)
{
    // Held in 64 bits so that the next step cannot overflow: the value is capped at 2147483647
    // before it is multiplied by ten again. "12, x" gives 12; an empty text, "-5" or an unresolved
    // token gives 0.
    std::int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = std::min<std::int64_t>(value * 10 + (c - L'0'), std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(value);
}

// Compares one pair of names, for the short lists of columns and mappings; objects are found
// through the UpperCaseKey index instead.
bool SameName(std::wstring_view a, std::wstring_view b)
{
    return EqualsIgnoreUpperCase(a, b);
}

// Whether the statement's upper case holds "&DATABASE_", as the upper case
// of every insert ParseLineAndStore looks for does: looked for at each "&"
// (which has no other case) without making the upper case of it all.
bool HoldsDatabaseToken(std::wstring_view statement)
{
    // A "&" at the very end is no special case: substr accepts a start equal to the length and
    // gives an empty text, which does not match.
    constexpr std::wstring_view Word = L"DATABASE_";
    for (std::size_t at = statement.find(L'&'); at != std::wstring_view::npos; at = statement.find(L'&', at + 1))
        if (EqualsIgnoreUpperCase(statement.substr(at + 1, Word.size()), Word))
            return true;
    return false;
}

}  // namespace

// Every pattern of the re-keyer, compiled once per run.
struct ImportedInsertRekeyer::Patterns {
    // Callers read the groups by number, so the pieces taken from the dialect must not capture
    // anything themselves: one more group in front would shift the name and key positions.
    explicit Patterns(const IDeploymentMetaRepo& dialect)
        : objectValues(dialect.NextTokenPattern(ObjObjectKeySequence) + LR"('(.*?)',\s*([0-9]+),)",
                       LetterCase::Ignored),
          objectColumnValues(
              dialect.CurrentTokenPattern(ObjObjectKeySequence) + dialect.ColumnKeyPattern2() + LR"('(.*?)',)",
              LetterCase::Ignored),
          mappingValues(dialect.NextTokenPattern(SourceMappingTabKeySequence) + LR"((.+?),\s*'(.*?)',\s*'(.*?)',)",
                        LetterCase::Ignored),
          mappingColumnValues(
              dialect.CurrentTokenPattern(SourceMappingTabKeySequence) + LR"((.+?),\s*'(.*?)',\s*'(.*?)',)",
              LetterCase::Ignored),
          valuesWithKey(LR"(VALUES\s*\(\s*[0-9]+\s*,\s*([0-9]+)\s*,\s*'(.*?)'\s*,\s*'(.*?)'\s*)", LetterCase::Ignored),
          valuesWithoutKey(LR"(VALUES\s*\(\s*)" +
                               (dialect.UsesKeyTokens() ? dialect.NullKeyLiteral()
                                                        : dialect.NextTokenPattern(SourceMappingTabKeySequence)) +
                               LR"(([0-9]+)\s*,\s*'(.*?)'\s*,\s*'(.*?)'\s*)",
                           LetterCase::Ignored),
          literalColumn(LR"(VALUES\s*\(\s*([0-9]+)\s*,\s*'(.*?)'\s*,)", LetterCase::Ignored),
          numericKeyColumn(LR"(VALUES\s*\(\s*[1-9][0-9]*\s*,\s*)" + dialect.ColumnKeyPattern() + LR"('(.*?)'\s*,)",
                           LetterCase::Ignored),
          expressionKeyColumn(
              LR"(VALUES\s*\(\s*)" + dialect.ObjectKeyPattern() + dialect.ColumnKeyPattern() + LR"('(.*?)'\s*,)",
              LetterCase::Ignored),
          literalMappingName(LR"(VALUES\s*\(\s*[0-9]+\s*,\s*[0-9]+\s*,\s*'(.*?)'\s*,)", LetterCase::Ignored),
          expressionMappingName(LR"(VALUES\s*\(\s*)" + dialect.InsertKeyNextPattern(SourceMappingTabKeySequence) +
                                    LR"([0-9]+\s*,\s*'(.*?)'\s*,)",
                                LetterCase::Ignored)
    {}

    // Gives the object's name and its type number, both of which StoreObject needs.
    Regex objectValues;
    Regex objectColumnValues;
    // Gives the parent reference, the mapping name and the short name. The parent is a token in
    // the first pass and must be a number by the time RewriteSourceMappingInsert uses the same
    // pattern.
    Regex mappingValues;
    // Gives the column token, then the two quoted texts that are stored with the mapping's column.
    Regex mappingColumnValues;
    // For a row whose mapping key is already a number. That number is matched but not captured, so
    // that the parent key, name and short name have the same group numbers as in valuesWithoutKey.
    Regex valuesWithKey;
    Regex valuesWithoutKey;
    // Matches a row that starts with a number and a quoted name: VALUES (42, 'ID', gives 42 and
    // ID.
    Regex literalColumn;
    // The object key is a number from 1 up, so a row starting with 0 does not match. Just the
    // column name is captured; the object's key comes from the remembered object.
    Regex numericKeyColumn;
    Regex expressionKeyColumn;
    Regex literalMappingName;
    Regex expressionMappingName;
    // Takes the shortest text up to the first bracket, so a prefix of the table name is included;
    // callers therefore search within the group instead of comparing it whole.
    Regex insertInto{LR"(INSERT\s*INTO\s*(.+?)\s*\()", LetterCase::Ignored};
    // _VQ&SUB_M_12_#CUST# gives CUST: the object is found by name, and the number in the token is
    // not used.
    Regex parentToken{L"_VQ&SUB_M_[0-9]+_#(.+?)#"};
    // _VQ&SUB_MC_7_#ID#_#MAP1# gives 7, ID and MAP1, so the column is group 2 and the mapping
    // group 3.
    Regex columnToken{L"_VQ&SUB_MC_([0-9]+)_#(.+?)#_#(.+?)#"};
    // The same token with the column name alone captured, here as group 1.
    Regex columnTokenToResolve{L"_VQ&SUB_MC_[0-9]+_#(.+?)#_#.+?#"};
};

// Members are initialised in the order the class declares them, so m_dialect has to be declared
// ahead of m_patterns, which is built from it. The resolver is kept by reference or handed on as
// such and has to outlive its use here.
ImportedInsertRekeyer::ImportedInsertRekeyer(std::int32_t rdbmsType,
                                             std::shared_ptr<Dao::ISourceMappingTabTable> sourceMappingTable,
                                             std::shared_ptr<Dao::ISourceMappingParentJoin> parentJoin,
                                             IDuplicateNamesResolver& resolver)
    : m_dialect(CreateDeploymentMetaRepo(rdbmsType)),
      m_sourceMappingTable(std::move(sourceMappingTable)),
      m_parentJoin(std::move(parentJoin)),
      m_resolver(resolver),
      m_patterns(std::make_unique<const Patterns>(*m_dialect))
{}

// Defined here because the destruction of m_patterns needs the complete Patterns type, which is
// known only in this source.
ImportedInsertRekeyer::~ImportedInsertRekeyer() = default;

// Returns the captured groups without the whole match, so group 1 is at index 0: an object row
// with 'CUST', 5, gives CUST and 5. The list is empty when nothing matches, and callers check its
// size before they index it.
std::vector<std::wstring> ImportedInsertRekeyer::MatchKeyedValues(const std::wstring& statement,
                                                                  const Deployment::Regex& pattern) const
{
    std::vector<std::wstring> values;
    const auto match = pattern.Search(statement);
    if (!match || match->GroupCount() < 2)
        return values;
    for (std::size_t group = 1; group < match->GroupCount(); ++group)
        values.push_back(match->Str(group));
    return values;
}

// The cast is sound because this overload runs on a non-const re-keyer. The pointer is good only
// until the next object is stored, since m_objects may then move.
ImportedObject* ImportedInsertRekeyer::FindObjectByName(const std::wstring& name)
{
    return const_cast<ImportedObject*>(std::as_const(*this).FindObject(name));
}

// Looked up for nearly every statement of the data file: by the names' key
// rather than by comparing each object's name, which made a large
// application's data pass grow with the square of its objects.
const ImportedObject* ImportedInsertRekeyer::FindObject(const std::wstring& name) const
{
    if (m_objects.empty())
        return nullptr;
    // The index holds positions, not pointers, so it stays right when the vector grows.
    const auto found = m_objectsByName.find(UpperCaseKey(name));
    return found == m_objectsByName.end() ? nullptr : &m_objects[found->second];
}

// Gives 0 for an unknown name, but -1 for an object that is remembered and has no key yet.
std::int32_t ImportedInsertRekeyer::FindObjectKey(const std::wstring& name) const
{
    const ImportedObject* object = FindObject(name);
    return object ? object->Key : 0;
}

// ------------------------------------------------------------- First pass

std::int32_t ImportedInsertRekeyer::ParseLineAndStore(const std::wstring& statement)
{
    // Every insert looked for below names its table after "_VQ&DATABASE_":
    // a statement without it (the line of a procedure, one of many) is
    // passed over without the upper-case copy.
    if (!HoldsDatabaseToken(statement))
        return 0;
    // Used just to recognise the table. The parsing works on the statement itself, so names keep
    // the letter case they were written in.
    const std::wstring upper = ToUpperCase(statement);
    if (upper.find(L"INSERT INTO _VQ&DATABASE_VQ_OBJ_OBJECT") != std::wstring::npos && StoreObject(statement))
        return 0;
    // Columns and mappings are attached to the last stored object, so until there is one such rows
    // have nowhere to go.
    if (m_objects.empty())
        return 0;
    const std::int32_t type = m_objects.back().Type;
    // A column insert that its pattern does not match is not taken here and goes on to the tests
    // below.
    if (HasColumnTable(type) &&
        upper.find(ToUpperCase(L"insert into _VQ&DATABASE_" + MetaColumnTableName(type))) != std::wstring::npos &&
        StoreObjectColumn(statement))
        return 0;
    if (upper.find(L"INSERT INTO _VQ&DATABASE_VQ_SOURCE_MAPPING_TAB") != std::wstring::npos) {
        // 0 means the line is dealt with, 1 that it is not a mapping row that can be read, 2 that
        // the user refused the names. Only the refusal reaches the caller, as 1; every other way
        // out of ParseLineAndStore returns 0.
        const std::int32_t result = StoreSourceMapping(statement);
        if (result == 0)
            return 0;
        if (result == 2)
            return 1;
    }
    if (upper.find(L"INSERT INTO _VQ&DATABASE_VQ_SOURCE_MAPPING_COL") != std::wstring::npos)
        StoreSourceMappingColumn(statement);
    return 0;
}

bool ImportedInsertRekeyer::StoreObject(const std::wstring& statement)
{
    const std::vector<std::wstring> values = MatchKeyedValues(statement, m_patterns->objectValues);
    if (values.size() < 2)
        return false;
    // The first object of a name stays, with its type and what was collected for it. The line
    // still counts as dealt with.
    if (FindObjectByName(values[0]))
        return true;
    // A type outside the known range, such as 40, becomes -1, which makes the functions for
    // columns and mappings skip the object's rows.
    std::int32_t type = LeadingDigits(values[1]);
    if (type < -1 || type > 33)
        type = -1;
    // The size before the push is the position the new object is about to get. With the two steps
    // swapped the index would point one past it.
    m_objectsByName.emplace(UpperCaseKey(values[0]), m_objects.size());
    // Key -1 means not inserted yet; SetObjectKey replaces it after execution.
    m_objects.push_back(ImportedObject{-1, values[0], type, {}, {}});
    return true;
}

bool ImportedInsertRekeyer::StoreObjectColumn(const std::wstring& statement)
{
    ImportedObject& object = m_objects.back();
    if (object.Type == -1)
        return false;
    const std::vector<std::wstring> values = MatchKeyedValues(statement, m_patterns->objectColumnValues);
    if (values.empty())
        return false;
    // A repeated column is not stored twice, yet true is returned so that the caller stops looking
    // at the line.
    for (const ImportedColumn& column : object.Columns) {
        if (SameName(column.Name, values[0]))
            return true;
    }
    object.Columns.push_back(ImportedColumn{-1, values[0]});
    return true;
}

// Tells whether a mapping read earlier in this import, under any object, has the name. Names read
// are compared as the statement writes them, with doubled quotes; names given by the user hold
// single quotes and are compared with the plain text.
bool ImportedInsertRekeyer::NameIsRemembered(const std::wstring& name, bool shortName) const
{
    const std::wstring plain = PlainText(name);
    for (const ImportedObject& object : m_objects) {
        for (const ImportedSourceMapping& mapping : object.SourceMappings) {
            const std::wstring& read = shortName ? mapping.ShortName : mapping.Name;
            const std::wstring& given = shortName ? mapping.NewShortName : mapping.NewName;
            // An empty given name means that no new one was chosen, so it must not match an empty
            // name in the statement.
            if (SameName(read, name) || (!given.empty() && SameName(given, plain)))
                return true;
        }
    }
    return false;
}

std::int32_t ImportedInsertRekeyer::StoreSourceMapping(const std::wstring& statement)
{
    // This reference lasts for the whole call because only SourceMappings of the object grows, not
    // m_objects.
    ImportedObject& last = m_objects.back();
    if (last.Type == -1)
        return 1;
    const std::vector<std::wstring> values = MatchKeyedValues(statement, m_patterns->mappingValues);
    if (values.size() < 2)
        return 1;
    const std::wstring& parentReference = values[0];
    const std::wstring& name = values[1];
    const std::wstring shortName = values.size() > 2 ? values[2] : std::wstring();

    // A mapping of that name under the object it is imported with is the one
    // it replaces; under any other object the name is taken.
    const std::wstring lastName = PlainText(last.Name);
    auto takenElsewhere = [&](const std::shared_ptr<Dao::IRowSet<Dao::SourceMappingParentJoinRow>>& rows) {
        const auto row = Dao::ZeroOrOneRow(rows);
        // No row means the name is free. A row under the object of the same name is also no
        // conflict: importing CUST again may replace CUST's own mapping.
        return row && !SameName(Rdbms::ToWString(row->oo_name), lastName);
    };
    // The repository is asked first, then the mappings of this import, which the repository may
    // not hold yet.
    const bool nameTaken =
        takenElsewhere(m_parentJoin->GetByTableName(PlainText(name))) || NameIsRemembered(name, false);
    const bool shortNameTaken =
        takenElsewhere(m_parentJoin->GetByShortName(PlainText(shortName))) || NameIsRemembered(shortName, true);

    std::wstring newName;
    std::wstring newShortName;
    // Both names are put in one question, each with its own flag, so the user is asked at most
    // once per mapping.
    if (nameTaken || shortNameTaken) {
        const DuplicateNamesAnswer answer = m_resolver.ResolveDuplicateNames(
            NameInUse{nameTaken, PlainText(name)}, NameInUse{shortNameTaken, PlainText(shortName)});
        // Leaves before anything is stored for this mapping.
        if (answer.Result == 1)
            return 2;
        // An absent answer leaves the new name empty, which later means that the name from the
        // statement is kept.
        if (answer.Name)
            newName = *answer.Name;
        if (answer.ShortName)
            newShortName = *answer.ShortName;
    }

    // The mapping is remembered only when its parent token names the object stored last, letter
    // case included. Otherwise nothing is added, though the line counts as dealt with.
    const auto parent = m_patterns->parentToken.Search(parentReference);
    if (parent && parent->Str(1) == last.Name)
        last.SourceMappings.push_back(ImportedSourceMapping{-1, name, newName, shortName, newShortName, {}});
    return 0;
}

void ImportedInsertRekeyer::StoreSourceMappingColumn(const std::wstring& statement)
{
    ImportedObject& last = m_objects.back();
    if (last.Type == -1)
        return;
    const std::vector<std::wstring> values = MatchKeyedValues(statement, m_patterns->mappingColumnValues);
    if (values.empty())
        return;
    // The row is kept only if its token can be read, its column belongs to the last object and its
    // mapping was stored under that object. So object columns and the mapping must come before it.
    const auto token = m_patterns->columnToken.Search(values[0]);
    if (!token)
        return;
    bool columnKnown = false;
    for (const ImportedColumn& column : last.Columns)
        columnKnown = columnKnown || SameName(column.Name, token->Str(2));
    if (!columnKnown)
        return;
    for (ImportedSourceMapping& mapping : last.SourceMappings) {
        // The token holds the mapping's original name, so this compares Name even when the user
        // chose a new one.
        if (SameName(mapping.Name, token->Str(3))) {
            mapping.Columns.push_back(ImportedSourceMappingColumn{token->Str(2), values.size() > 1 ? values[1] : L"",
                                                                  values.size() > 2 ? values[2] : L""});
            return;
        }
    }
}

// ------------------------------------------------------ Before execution

std::wstring ImportedInsertRekeyer::RewriteInsert(const std::wstring& statement, const KeyForName& keyForName)
{
    if (m_objects.empty())
        return statement;
    // Has to come first: for a mapping insert it sets m_currentMappingKey, which the next lines
    // read. For other statements that key stays as it was, so the column rows after a mapping
    // still get it. With key 57 the current-key token becomes "57, ".
    std::wstring text = RewriteSourceMappingInsert(statement, keyForName);
    const std::wstring current = m_dialect->CurrentTokenReplacement(SourceMappingTabKeySequence);
    if (m_currentMappingKey)
        return ReplaceAll(text, current, std::to_wstring(*m_currentMappingKey) + L", ");
    // The mapping had no known key beforehand, so its rows take the key reported after its insert.
    // SetLastInsertedMappingKey must therefore be called before the column rows are rewritten.
    if (m_dialect->UsesKeyTokens2())
        return ReplaceAll(text, current, std::to_wstring(m_lastInsertedMappingKey) + L", ");
    return text;
}

std::wstring ImportedInsertRekeyer::RewriteSourceMappingInsert(const std::wstring& statement,
                                                               const KeyForName& keyForName)
{
    const std::vector<std::wstring> values = MatchKeyedValues(statement, m_patterns->mappingValues);
    if (values.size() < 2)
        return statement;
    // The parent token must have been resolved by now. A token still standing here starts with an
    // underscore and reads as 0, which normally finds no parent and leaves the statement as it is.
    const std::int32_t parentKey = LeadingDigits(values[0]);
    ImportedObject* parent = nullptr;
    for (ImportedObject& object : m_objects) {
        // Objects without a key hold -1 and cannot match, since LeadingDigits never gives a
        // negative number.
        if (object.Key == parentKey) {
            parent = &object;
            break;
        }
    }
    if (!parent)
        return statement;
    const ImportedSourceMapping* mapping = nullptr;
    for (const ImportedSourceMapping& candidate : parent->SourceMappings) {
        // Both sides come from the statement with their quotes still doubled, so they compare
        // without conversion.
        if (SameName(candidate.Name, values[1])) {
            mapping = &candidate;
            break;
        }
    }
    if (!mapping)
        throw std::logic_error(kMissingSourceMapping);

    // The look-ups go by the name the row will finally have, with single quotes: the user's new
    // name if there is one.
    const std::wstring name = mapping->NewName.empty() ? PlainText(values[1]) : mapping->NewName;
    // The caller's function, which may be empty, has the first say; the repository is read only
    // when it gives no key.
    std::optional<std::int32_t> key = keyForName ? keyForName(name) : std::nullopt;
    if (!key) {
        if (const auto row = Dao::ZeroOrOneRow(m_sourceMappingTable->ListByName(name)))
            key = row->smt_source_mapping_key.Value();
    }
    // Assigned even when no key was found, so that the rows of this mapping cannot pick up the key
    // of the mapping before.
    m_currentMappingKey = key;

    std::wstring text = statement;
    const std::wstring next = m_dialect->NextTokenReplacement(SourceMappingTabKeySequence);
    // A known key is written as a number. Without one, a dialect with key tokens gets its null
    // literal, and for the others the next-key token stays in the text.
    if (key) {
        text = ReplaceAll(text, next, std::to_wstring(*key) + L", ");
    } else if (m_dialect->UsesKeyTokens()) {
        const std::wstring null = m_dialect->NullKeyLiteral();
        text = ReplaceAll(text, next, null);
        // Without a key of its own the key column leaves the row to the repository.
        if (null.empty())
            text = ReplaceAll(text, L"smt_source_mapping_key, ", L"");
    }
    // Must follow the replacement above, since the patterns used for the names expect the key in
    // the form it has just been given.
    if (!mapping->NewName.empty() || !mapping->NewShortName.empty())
        text = ReplaceSourceMappingValues(text, mapping->NewName, mapping->NewShortName);
    return text;
}

// Rewrites the start of the value list, up to the short name's closing quote. An empty new name
// keeps the one in the statement, and a statement that does not match comes back unchanged.
std::wstring ImportedInsertRekeyer::ReplaceSourceMappingValues(const std::wstring& statement,
                                                               const std::wstring& newName,
                                                               const std::wstring& newShortName) const
{
    const Regex& pattern = m_currentMappingKey ? m_patterns->valuesWithKey : m_patterns->valuesWithoutKey;
    const auto match = pattern.Search(statement);
    if (!match)
        return statement;
    // The match covers the key but does not capture it, so the same three forms as in
    // RewriteSourceMappingInsert are built again here.
    std::wstring key;
    if (m_currentMappingKey)
        key = std::to_wstring(*m_currentMappingKey) + L", ";
    else if (m_dialect->UsesKeyTokens())
        key = m_dialect->NullKeyLiteral();
    else
        key = m_dialect->NextTokenReplacement(SourceMappingTabKeySequence);
    // The new names come from the user as they are: into the literal they
    // go with their quotes doubled.
    if (!newName.empty())
        Dao::RequireFitsColumn(L"vq_source_mapping_tab", L"smt_table_name", newName);
    if (!newShortName.empty())
        Dao::RequireFitsColumn(L"vq_source_mapping_tab", L"smt_short_name", newShortName);
    // Names taken from the match already have doubled quotes and go back untouched; doubling them
    // again would change the name. Only new ones are escaped: O'Neil is written as O''Neil.
    const std::wstring replacement = L"VALUES (" + key + match->Str(1) + L", '" +
                                     (newName.empty() ? match->Str(2) : EscapeSqlQuotes(newName)) + L"', '" +
                                     (newShortName.empty() ? match->Str(3) : EscapeSqlQuotes(newShortName)) + L"'";
    return statement.substr(0, match->Position()) + replacement + statement.substr(match->Position() + match->Length());
}

std::wstring ImportedInsertRekeyer::ResolveSourceMappingParentTokens(const std::wstring& statement) const
{
    if (statement.find(kSubM) == std::wstring::npos)
        return statement;
    // One call resolves the first token found, wherever that same text stands in the statement.
    // With CUST stored under key 340, _VQ&SUB_M_12_#CUST# becomes 340.
    const auto token = m_patterns->parentToken.Search(statement);
    if (!token)
        return statement;
    const ImportedObject* object = FindObject(token->Str(1));
    // The key is the one SetObjectKey recorded, so the parent's insert has to be done before this
    // runs. A name that is not remembered leaves the token in place.
    return object ? ReplaceAll(statement, token->Str(0), std::to_wstring(object->Key)) : statement;
}

// The token names a column and a mapping but not their object, so the caller has to say which
// object's columns to search.
std::wstring ImportedInsertRekeyer::ResolveSourceMappingColumnTokens(const std::wstring& statement,
                                                                     const std::wstring& objectName) const
{
    if (statement.find(kSubMc) == std::wstring::npos)
        return statement;
    const auto token = m_patterns->columnTokenToResolve.Search(statement);
    // Without a token the object is null too, so the test below also guards the reads of the token
    // in the loop.
    const ImportedObject* object = token ? FindObject(objectName) : nullptr;
    if (!object)
        return statement;
    for (const ImportedColumn& column : object->Columns) {
        if (SameName(column.Name, token->Str(1)))
            return ReplaceAll(statement, token->Str(0), std::to_wstring(column.Key));
    }
    return statement;
}

// ------------------------------------------------------- After execution

void ImportedInsertRekeyer::SetObjectKey(const std::wstring& objectName, std::int32_t key)
{
    // A name that was not stored in the first pass is ignored.
    if (ImportedObject* object = FindObjectByName(objectName))
        object->Key = key;
}

// Recognises an executed insert into the object's column table and tells which object key and
// column name it had, so that the column's new key can be looked up. An empty result means it was
// some other statement.
InsertedObjectColumn ImportedInsertRekeyer::FindInsertedObjectColumn(const std::wstring& statement,
                                                                     const std::wstring& objectName,
                                                                     bool numericObjectKey) const
{
    const ImportedObject* object = FindObject(objectName);
    if (!object || !HasColumnTable(object->Type))
        return {};
    const auto table = m_patterns->insertInto.Search(statement);
    if (!table || ToUpperCase(table->Str(1)).find(ToUpperCase(MetaColumnTableName(object->Type))) == std::wstring::npos)
        return {};
    // Tried first, as this form carries the object key in the statement itself.
    if (const auto literal = m_patterns->literalColumn.Search(statement))
        return {true, LeadingDigits(literal->Str(1)), object->Type, literal->Str(2)};
    // In the other forms the key is taken from the remembered object, so SetObjectKey must have
    // been called first. The flag tells whether the statement holds the object key as a number or
    // as the dialect's expression.
    const Regex& expression = numericObjectKey ? m_patterns->numericKeyColumn : m_patterns->expressionKeyColumn;
    if (const auto match = expression.Search(statement))
        return {true, object->Key, object->Type, match->Str(1)};
    return {};
}

void ImportedInsertRekeyer::SetColumnKey(const std::wstring& objectName, const std::wstring& columnName,
                                         std::int32_t key)
{
    ImportedObject* object = FindObjectByName(objectName);
    if (!object)
        return;
    for (ImportedColumn& column : object->Columns) {
        // Stops at the first match; StoreObjectColumn keeps a column name from occurring twice in
        // one object.
        if (SameName(column.Name, columnName)) {
            column.Key = key;
            return;
        }
    }
}

std::optional<std::wstring> ImportedInsertRekeyer::FindInsertedSourceMappingName(const std::wstring& statement) const
{
    // Every statement an application's data runs passes here, and few insert
    // into the mapping table: an ASCII statement that does not name it is
    // passed over without the search. A statement with other characters is
    // searched, since some of them are an ASCII letter in upper case.
    if (!ContainsIgnoreAsciiCase(statement, kSourceMappingTable) &&
        std::all_of(statement.begin(), statement.end(), [](wchar_t c) { return c >= 0 && c < 0x80; }))
        return std::nullopt;
    // The shortcut above only rules statements out. The name may also stand in a value, so the
    // table of the insert itself decides.
    const auto table = m_patterns->insertInto.Search(statement);
    if (!table || ToUpperCase(table->Str(1)).find(kSourceMappingTable) == std::wstring::npos)
        return std::nullopt;
    // The name is returned as the statement writes it, with any doubled quotes, first for a row
    // with a literal key and then for one whose key is an expression.
    if (const auto literal = m_patterns->literalMappingName.Search(statement))
        return literal->Str(1);
    if (const auto expression = m_patterns->expressionMappingName.Search(statement))
        return expression->Str(1);
    return std::nullopt;
}

void ImportedInsertRekeyer::SetSourceMappingKey(const std::wstring& objectName, const std::wstring& sourceMappingName,
                                                std::int32_t key)
{
    ImportedObject* object = FindObjectByName(objectName);
    if (!object)
        return;
    // All new names are tried before any original one, because the inserted row bears the new
    // name. If SALES was renamed SALES_2 while another mapping was read as SALES_2, the key
    // reported for SALES_2 goes to the renamed one.
    for (ImportedSourceMapping& mapping : object->SourceMappings) {
        if (!mapping.NewName.empty() && SameName(mapping.NewName, sourceMappingName)) {
            mapping.Key = key;
            return;
        }
    }
    // Reached when no new name fits: the mapping was inserted under the name it was read with.
    for (ImportedSourceMapping& mapping : object->SourceMappings) {
        if (SameName(mapping.Name, sourceMappingName)) {
            mapping.Key = key;
            return;
        }
    }
}

void ImportedInsertRekeyer::SetLastInsertedMappingKey(std::int32_t key)
{
    // Read by RewriteInsert only while no current mapping key is known and the dialect's
    // UsesKeyTokens2 is true.
    m_lastInsertedMappingKey = key;
}

}  // namespace Orvalin::SourceMapping
