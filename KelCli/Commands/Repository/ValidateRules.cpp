/*
 * Decides which differences between a repository and its definitions count, and turns them into
 * ALTER statement texts. The comparison functions judge columns, procedure sources and indexes,
 * and AddColumnResult gathers column changes by table. GenerateAlterStatements then walks the
 * definitions and lets AlterBuilder make one text per table and kind of change, in the dialect of
 * the RDBMS. Its input and output share one ValidateState, so the three column maps must be filled
 * before it is called. The statements are only collected here, not run.
 */
#include "KelCli/Commands/Repository/ValidateRules.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/TeradataTypeNames.h"
#include "DaoLib/Common/Rdbms.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {
namespace {

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view start)
{
    return text.size() >= start.size() && EqualsIgnoreUpperCase(text.substr(0, start.size()), start);
}

// Reads the value's bits as unsigned, so a negative number never puts a minus sign into a type
// text: -1 comes out as 4294967295.
std::wstring Unsigned(std::int32_t value)
{
    return std::to_wstring(static_cast<std::uint32_t>(value));
}

// One statement per table and kind of change. A statement joins its pairs
// as "<head><first pair><separator><next pair>...<tail>".
struct StatementShape {
    std::wstring head;
    std::wstring separator;
    std::wstring tail;
};

// With the Oracle ADD shape, table T and the pairs A/integer and B/char(5), the result is "ALTER
// TABLE T", "ADD (", "A integer,", "B char(5)" and ")" on lines of their own. Without types only
// the names are joined, as a drop needs.
std::wstring JoinPairs(const StatementShape& shape, const std::vector<ColumnResult>& pairs, bool withTypes)
{
    std::wstring text = shape.head;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i != 0)
            text += shape.separator;
        text += pairs[i].first;
        if (withTypes)
            text += L" " + pairs[i].second;
    }
    return text + shape.tail;
}

// Add, Update and Drop each do nothing for an empty list; otherwise they report progress and
// record the change in the state. SQL Server and Oracle statements use the bare table name, the
// others put the qualifier in front. The builder keeps references to the state and the context, so
// both must outlive it.
class AlterBuilder {
public:
    AlterBuilder(ValidateState& state, const AlterContext& context) : m_state(state), m_context(context) {}

    void Add(const std::wstring& table, const std::vector<ColumnResult>& pairs, bool isCube)
    {
        if (pairs.empty())
            return;
        Report(L"Generating ALTER TABLE (ADD) statement for " + table);
        const std::wstring qualified = Qualified(table);
        StatementShape shape;
        switch (m_context.rdbmsType) {
            case Rdbms::RdbmsTypeSqlServer:
                shape = {L"ALTER TABLE " + table + L"\nADD ", L",\n", L""};
                break;
            case Rdbms::RdbmsTypeOracle:
                shape = {L"ALTER TABLE " + table + L"\nADD (\n", L",\n", L"\n)"};
                break;
            case Rdbms::RdbmsTypeTeradata:
                shape = {L"ALTER TABLE " + qualified + L"\nADD ", L",\n\nADD ", L""};
                break;
            // Here the separator repeats ADD without a comma, so columns A and B give "ADD A ..."
            // and "ADD B ..." on two lines of one statement. Teradata above needs the comma as
            // well.
            default:
                shape = {L"ALTER TABLE " + qualified + L"\nADD ", L"\nADD ", L""};
                break;
        }
        Keep(JoinPairs(shape, pairs, true), isCube);
    }

    void Update(const std::wstring& table, const std::vector<ColumnResult>& pairs, bool isCube)
    {
        if (pairs.empty())
            return;
        // On Teradata a type change yields no ALTER statement. Only the table's name is recorded,
        // in TablesToCopy; the column pairs and isCube are not used.
        if (m_context.rdbmsType == Rdbms::RdbmsTypeTeradata) {
            m_state.TablesToCopy.push_back(table);
            Report(L"Table " + table + L" will be modified by copying it to a temporary table then renaming.");
            return;
        }
        Report(L"Generating ALTER TABLE (UPDATE) statement for " + table);
        StatementShape shape;
        switch (m_context.rdbmsType) {
            // ALTER COLUMN takes a single column on SQL Server, so the separator starts a whole
            // new ALTER TABLE. Two changed columns therefore give two statements inside one list
            // entry.
            case Rdbms::RdbmsTypeSqlServer:
                shape = {L"ALTER TABLE " + table + L" ALTER COLUMN ", L"\nALTER TABLE " + table + L" ALTER COLUMN ",
                         L""};
                break;
            case Rdbms::RdbmsTypeOracle:
                shape = {L"ALTER TABLE " + table + L"\nMODIFY (\n", L",\n", L"\n)"};
                break;
            default:
                shape = {L"ALTER TABLE " + Qualified(table) + L"\nALTER ",
                         L"\nALTER TABLE " + Qualified(table) + L" ALTER ", L""};
                break;
        }
        Keep(JoinPairs(shape, pairs, true), isCube);
    }

    void Drop(const std::wstring& table, const std::vector<ColumnResult>& pairs, bool isCube)
    {
        if (pairs.empty())
            return;
        Report(L"Generating ALTER TABLE (DROP) statement for " + table);
        const std::wstring qualified = Qualified(table);
        StatementShape shape;
        switch (m_context.rdbmsType) {
            case Rdbms::RdbmsTypeSqlServer:
                shape = {L"ALTER TABLE " + table + L"\nDROP COLUMN ", L",\n", L""};
                break;
            case Rdbms::RdbmsTypeOracle:
                shape = {L"ALTER TABLE " + table + L"\nDROP (\n", L",\n", L"\n)"};
                break;
            case Rdbms::RdbmsTypeTeradata:
                shape = {L"ALTER TABLE " + qualified + L"\nDROP ", L",\n\nDROP ", L""};
                break;
            default:
                shape = {L"ALTER TABLE " + qualified + L"\nDROP ", L"\nDROP ", L""};
                break;
        }
        Keep(JoinPairs(shape, pairs, false), isCube);
    }

    void Report(const std::wstring& text) const
    {
        if (m_context.progress)
            m_context.progress(text);
    }

private:
    std::wstring Qualified(const std::wstring& table) const { return m_context.qualifier + L"." + table; }

    // A table's cube flag alone chooses the list; the statement text is the same either way.
    void Keep(std::wstring statement, bool isCube)
    {
        (isCube ? m_state.CubeAlterStatements : m_state.NonCubeAlterStatements).push_back(std::move(statement));
    }

    ValidateState& m_state;
    const AlterContext& m_context;
};

// Returns null when the table has no changes of that kind. Otherwise the pointer leads into the
// map itself and holds only while that entry stays there.
const std::vector<ColumnResult>* Find(const ColumnResults& results, const std::wstring& table)
{
    const auto found = results.find(table);
    return found == results.end() ? nullptr : &found->second;
}

}  // namespace

// Builds the type as it is written in a statement. Length counts for the character types,
// precision and scale for the numeric ones, and a type that fits no case is returned as it stands.
// The varchar tests look at the start only, so "varchar2" with length 20 becomes "varchar2(20)".
std::wstring GetDataTypeText(const RepositoryColumn& column)
{
    const std::wstring& type = column.Type;
    const std::wstring length = Unsigned(column.Length);
    const std::wstring precision = Unsigned(column.Precision);
    const std::wstring scale = Unsigned(column.Scale);
    if (EqualsIgnoreUpperCase(type, L"char") || EqualsIgnoreUpperCase(type, L"nchar"))
        return type + L"(" + length + L")";
    if (StartsWithIgnoringCase(type, L"varchar") || StartsWithIgnoringCase(type, L"nvarchar"))
        return type + L"(" + length + L")";
    if (StartsWithIgnoringCase(type, L"numb")) {
        // This test comes before the precision is used: length 22 with precision 0 is "integer",
        // while length 22 with precision 10 and scale 2 goes on to "number(10,2)". Any other
        // length with precision 0 keeps the bare type.
        if ((column.Length == 22 || column.Length == 15) && column.Precision == 0)
            return L"integer";
        if (column.Precision != 0)
            return column.Scale == 0 ? L"number(" + precision + L")" : L"number(" + precision + L"," + scale + L")";
        return type;
    }
    if (EqualsIgnoreUpperCase(type, L"numeric") && column.Precision != 0)
        return column.Scale == 0 ? L"numeric(" + precision + L")" : L"numeric(" + precision + L"," + scale + L")";
    if (EqualsIgnoreUpperCase(type, L"decimal") && column.Precision != 0)
        return column.Scale == 0 ? L"numeric(" + precision + L")" : L"decimal(" + precision + L"," + scale + L")";
    return type;
}

bool ColumnsMatch(const RepositoryColumn& dictionary, const RepositoryColumn& definition)
{
    const RepositoryColumn& d = dictionary;
    const RepositoryColumn& p = definition;
    // A timestamp on the dictionary side matches whatever the definition says. The test is
    // one-sided: a timestamp in the definition alone does not pass here.
    if (EqualsIgnoreUpperCase(d.Type, L"timestamp"))
        return true;
    const bool sameType = EqualsIgnoreUpperCase(d.Type, p.Type);
    if (EqualsIgnoreUpperCase(d.Name, p.Name) && sameType && d.Length == p.Length && d.Precision == p.Precision &&
        d.Scale == p.Scale)
        return true;
    // For a number of length 22 and scale 0, precision 0 and precision 38 count as the same,
    // whichever side has which. The subtraction is done in 64 bits so that extreme values cannot
    // overflow.
    if (sameType && EqualsIgnoreUpperCase(p.Type, L"number") && d.Length == 22 && p.Length == 22 && d.Scale == 0 &&
        p.Scale == 0) {
        const std::int64_t difference = std::int64_t{d.Precision} - std::int64_t{p.Precision};
        if (difference == 38 || difference == -38)
            return true;
    }
    // The dictionary length is taken as twice the definition's: 100 against 50 matches. The
    // division drops a remainder, so 101 against 50 matches too.
    return sameType && EqualsIgnoreUpperCase(p.Type, L"nvarchar2") &&
           static_cast<std::uint32_t>(d.Length) / 2 == static_cast<std::uint32_t>(p.Length);
}

// Keeps one pair per column, ignoring case. A repeated column keeps its place and first spelling
// but takes the newest text, so a statement never names it twice.
void AddColumnResult(ColumnResults& results, const std::wstring& table, const std::wstring& column,
                     const std::wstring& text)
{
    auto& pairs = results[table];
    for (auto& pair : pairs) {
        if (EqualsIgnoreUpperCase(pair.first, column)) {
            pair.second = text;
            return;
        }
    }
    pairs.emplace_back(column, text);
}

std::wstring NormaliseDataDictionaryType(std::wstring_view type, bool teradata)
{
    // Trimming and upper-casing come first so that the Teradata lookup gets a uniform key.
    const std::wstring normal = ToUpperCase(boost::algorithm::trim_copy(std::wstring(type)));
    if (!teradata)
        return normal;
    return std::wstring(TeradataTypeName(normal));
}

bool IsAdminViewName(std::wstring_view name)
{
    return StartsWithIgnoringCase(name, L"vq_admin_v_") || StartsWithIgnoringCase(name, L"vq_rep_v_");
}

// A difference in spacing, line breaks or letter case alone does not count as a change. A file
// text ending in a "/" line equals a stored text without it, because trailing slashes are removed
// from the file's side only.
bool SameProcedureSource(const std::wstring& stored, const std::wstring& file)
{
    const auto compact = [](std::wstring text) {
        std::erase_if(text, [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; });
        return text;
    };
    const std::wstring left = compact(stored);
    std::wstring right = compact(file);
    // Works only after the whitespace is gone; a line break after the slash would otherwise hide
    // it.
    while (!right.empty() && right.back() == L'/')
        right.pop_back();
    return EqualsIgnoreUpperCase(left, right);
}

// The same columns in another order make the index out of date, as does an index missing from the
// repository. Type and uniqueness are not compared on SQL Server.
bool IndexIsCurrent(const RepositoryIndex& file, const std::vector<RepositoryIndex>& repository, bool sqlServer)
{
    const auto found = std::find_if(repository.begin(), repository.end(), [&](const RepositoryIndex& index) {
        return EqualsIgnoreUpperCase(index.Name, file.Name);
    });
    if (found == repository.end() || found->Columns.size() != file.Columns.size())
        return false;
    for (std::size_t i = 0; i < file.Columns.size(); ++i) {
        if (!EqualsIgnoreUpperCase(found->Columns[i], file.Columns[i]))
            return false;
    }
    return sqlServer || (found->Type == file.Type && found->Unique == file.Unique);
}

void GenerateAlterStatements(const RepositoryTables& definitions, ValidateState& state, const AlterContext& context)
{
    // These lists are rebuilt from nothing, so a second call on the same state does not double
    // them. The column maps are input and stay untouched.
    state.ViewsToDrop.clear();
    state.TablesToCopy.clear();
    state.NonCubeAlterStatements.clear();
    state.CubeAlterStatements.clear();
    KEL_LOG(info) << "Starting generate alter statements loop";
    const auto started = std::chrono::steady_clock::now();
    // Covers the whole repository, not one table. Without any change each definition is reported
    // as up to date, views included; with a single change somewhere, all admin views among the
    // definitions are listed for dropping.
    const bool changes = !state.ColumnsAdded.empty() || !state.ColumnsUpdated.empty() || !state.ColumnsDropped.empty();
    const bool cubesKnown = context.repositoryVersion > 4000;
    bool cubeOrderAdded = false;
    AlterBuilder builder(state, context);
    for (const auto& entry : definitions) {
        const std::wstring& table = entry.first;
        if (!changes) {
            builder.Report(L"Table " + table + L" is up to date");
            continue;
        }
        if (IsAdminViewName(table)) {
            state.ViewsToDrop.push_back(table);
            builder.Report(L"Item " + table + L" is a view and will be recreated");
            continue;
        }
        const auto* added = Find(state.ColumnsAdded, table);
        bool isCube = false;
        if (cubesKnown) {
            isCube = ContainsIgnoreAsciiCase(table, L"cube_");
            // The search for an added ch_order column covers every table that is not a view, not
            // just those with "cube_" in their name.
            if (added != nullptr && std::any_of(added->begin(), added->end(), [](const ColumnResult& column) {
                    return EqualsIgnoreUpperCase(column.first, L"ch_order");
                }))
                cubeOrderAdded = true;
        }
        // Additions come before updates and drops, so a table's statements keep that order within
        // their list. A table found in the maps but not in the definitions is never visited and
        // gets no statement.
        if (added != nullptr)
            builder.Add(table, *added, isCube);
        if (const auto* updated = Find(state.ColumnsUpdated, table))
            builder.Update(table, *updated, isCube);
        if (const auto* dropped = Find(state.ColumnsDropped, table))
            builder.Drop(table, *dropped, isCube);
    }
    // In the other cases ApplyCubeFix keeps the value the state came with. When this does run, it
    // can also set the flag back to false.
    if (changes && cubesKnown)
        state.ApplyCubeFix = cubeOrderAdded;
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The time is passed on in units of 100 nanoseconds: one millisecond is 1,000,000 ns and
    // becomes 10,000.
    KEL_LOG(info) << "Ended generate alter statements loop. "
                  << FormatElapsedTime(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100,
                                       true)
                  << " " << state.ViewsToDrop.size() << " views need to be dropped. " << state.TablesToCopy.size()
                  << " tables need to be recreated (Teradata)" << state.NonCubeAlterStatements.size()
                  << " alter statements were created. " << state.CubeAlterStatements.size()
                  << " alter statements (for cubes) were created.";
}

}  // namespace Orvalin::KelCli
