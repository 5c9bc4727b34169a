/*
 * Moves sets of database functions between XML files and the repository's function table, and
 * lists the database names such sets can be for. In memory a set is a list of groups, each with
 * its functions; both loaders fill the groups through AddFunction, which refuses a repeated name.
 * On the way in from a file, the set is parsed, its texts are measured against the column widths,
 * its name is looked up, and only then are rows written. Line breaks are escaped in the file and
 * real in memory and in the table. Long loops consult the caller's cancel flag as they go.
 */
#include "KelCli/FunctionSets/DatabaseFunctionSet.h"

#include <libxml/tree.h>

#include <climits>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DataTypeMappingLib/ProductXml.h"
#include "KelCli/Files/FileValues.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

const char* const DatabasePath = "/abc:database_function_set/abc:database";
const char* const MetaVersionPath = "/abc:database_function_set/abc:meta_version";
const char* const GroupsPath = "/abc:database_function_set/abc:functional_groups/abc:functional_group";
// The leading "./" makes the path relative to the group node it is selected from; the paths above
// start at the document root and need no context node.
const char* const FunctionsPath = "./abc:functions/abc:function";
// A schema location is a URI, so the spaces of the file name are written as %20.
const char* const SchemaLocationFile = "./Database%20Function%20Set.xsd";

std::runtime_error NoSuchSet(const std::wstring& name)
{
    return std::runtime_error("No database function set exists named " + Utf16ToUtf8(name));
}

std::runtime_error SetExists(const std::wstring& name)
{
    return std::runtime_error("A database function set already exists named " + Utf16ToUtf8(name));
}

// The document of one set file.
class DfsXmlDocument : public ProductXmlDocument {
public:
    bool Read(const std::string& path, const std::atomic<bool>& cancelFlag) { return ReadFile(path, &cancelFlag); }

    // Checks the root element before reading anything below it. Groups and functions keep the
    // order of the document, which later decides the order numbers written to the repository.
    DatabaseFunctionSet Parse(const std::atomic<bool>& cancelFlag) const
    {
        DatabaseFunctionSet set(cancelFlag);
        RequireRoot("database_function_set");
        set.name = RequiredAttribute(m_root, L"name");
        set.database = NodeText(RequiredNode(nullptr, DatabasePath));
        set.metaVersion = NodeText(RequiredNode(nullptr, MetaVersionPath));
        CancellationCheck cancellation(cancelFlag);
        for (xmlNode* groupNode : SelectNodes(nullptr, GroupsPath)) {
            DatabaseFunctionGroup group;
            group.name = RequiredAttribute(groupNode, L"name");
            for (xmlNode* functionNode : SelectNodes(groupNode, FunctionsPath)) {
                const auto child = [&](const char* path) { return NodeText(RequiredNode(functionNode, path)); };
                DatabaseFunction function;
                function.name = RequiredAttribute(functionNode, L"name");
                function.description = child("./abc:description");
                function.syntax = child("./abc:syntax");
                function.model = child("./abc:model");
                function.defaultColumnStart = ParseDfsColumnNumber(child("./abc:default_column_start"));
                function.defaultColumnEnd = ParseDfsColumnNumber(child("./abc:default_column_end"));
                // Only the description and the model are unescaped; the syntax is taken as it
                // stands. Build escapes the same two, so a change to one side must be made on the
                // other as well.
                function.description = UnescapeDfsLineBreaks(function.description);
                function.model = UnescapeDfsLineBreaks(function.model);
                group.AddFunction(function);
                cancellation.Check();
            }
            set.groups.push_back(std::move(group));
        }
        return set;
    }

    // Writes the element names that Parse looks up, so the two have to change together. The column
    // numbers are written as plain decimals, which ParseDfsColumnNumber reads back unchanged,
    // negative ones included.
    void Build(const DatabaseFunctionSet& set)
    {
        xmlNode* root = CreateRoot("database_function_set");
        SetAttribute(root, L"name", set.name);
        SetSchemaLocation(SchemaLocationFile);
        AppendTextElement(root, "database", set.database);
        AppendTextElement(root, "meta_version", set.metaVersion);
        xmlNode* groups = AppendElement(root, "functional_groups");
        CancellationCheck cancellation(set.CancelFlag());
        for (const auto& group : set.groups) {
            xmlNode* groupNode = AppendElement(groups, "functional_group");
            SetAttribute(groupNode, L"name", group.name);
            xmlNode* functions = AppendElement(groupNode, "functions");
            for (const auto& function : group.functions) {
                xmlNode* functionNode = AppendElement(functions, "function");
                SetAttribute(functionNode, L"name", function.name);
                AppendTextElement(functionNode, "description", EscapeDfsLineBreaks(function.description));
                AppendTextElement(functionNode, "syntax", function.syntax);
                AppendTextElement(functionNode, "model", EscapeDfsLineBreaks(function.model));
                AppendTextElement(functionNode, "default_column_start", std::to_wstring(function.defaultColumnStart));
                AppendTextElement(functionNode, "default_column_end", std::to_wstring(function.defaultColumnEnd));
                cancellation.Check();
            }
        }
    }

    void Save(const std::wstring& path, const std::atomic<bool>& cancelFlag) const
    {
        SaveIndented(path, false, &cancelFlag);
    }
};

// A document to read into or build; creating one fails only when memory is
// short.
std::unique_ptr<DfsXmlDocument> NewDocument()
{
    // An XmlDomError goes through untouched, so that LoadFromFile and SaveToFile can turn it into
    // an XmlParserError; other runtime errors get the one fixed text.
    try {
        return std::make_unique<DfsXmlDocument>();
    } catch (const XmlDomError&) {
        throw;
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Unable to create an XML parser.");
    }
}

}  // namespace

// Names are compared without regard to ASCII case, so "Abs" and "ABS" clash within a group. The
// same name may stand in two different groups, since only this group's functions are searched. On
// a clash the group is left as it was.
void DatabaseFunctionGroup::AddFunction(const DatabaseFunction& function)
{
    for (const auto& existing : functions)
        if (EqualsIgnoreAsciiCase(existing.name, function.name))
            throw std::runtime_error("The database function group " + Utf16ToUtf8(name) +
                                     " already contains a function named " + Utf16ToUtf8(function.name));
    functions.push_back(function);
}

// Turns each line break into the four characters \r\n, whether it was CR LF or LF alone. The first
// replacement reduces both kinds to LF; without it the second would make CR CR LF out of an
// existing CR LF. A text of a, CR LF, b, LF, c thus becomes a\r\nb\r\nc. A CR with no LF after it
// is left alone.
std::wstring EscapeDfsLineBreaks(const std::wstring& text)
{
    return ReplaceAll(ReplaceAll(ReplaceAll(text, L"\r\n", L"\n"), L"\n", L"\r\n"), L"\r\n", L"\\r\\n");
}

// The reverse of EscapeDfsLineBreaks, which also accepts a bare \n written as two characters. Both
// spellings are first reduced to \n, then widened to \r\n, then made a real CR LF, so a\nb and
// a\r\nb give the same text.
std::wstring UnescapeDfsLineBreaks(const std::wstring& text)
{
    return ReplaceAll(ReplaceAll(ReplaceAll(text, L"\\r\\n", L"\\n"), L"\\n", L"\\r\\n"), L"\\r\\n", L"\r\n");
}

// Reads a number leniently and never fails: leading white space is skipped, one sign is accepted,
// and reading stops at the first character that is not a digit. " 12abc" gives 12, "-3" gives -3,
// and an empty text or one without digits gives 0.
std::int32_t ParseDfsColumnNumber(const std::wstring& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || (text[at] >= L'\t' && text[at] <= L'\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = value * 10 + (text[at] - L'0');
        // The value is held at INT_MAX + 1, which keeps the 64-bit sum from overflowing however
        // many digits follow. The extra one is needed for the negative side: "-9999999999" becomes
        // -2147483648, the lowest 32-bit value, while "9999999999" is brought down to 2147483647
        // at the return.
        if (value > std::int64_t{INT_MAX} + 1)
            value = std::int64_t{INT_MAX} + 1;
    }
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(value > INT_MAX ? INT_MAX : value);
}

DatabaseFunctionSet DatabaseFunctionSet::LoadFromFile(const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    try {
        const auto document = NewDocument();
        if (!document->Read(Utf16ToUtf8(path), cancelFlag))
            throw std::runtime_error("Unable to load the XML file " + Utf16ToUtf8(path));
        // A cancellation that came during the read is reported here, before any of the document is
        // turned into a set.
        if (cancelFlag.load())
            throw std::runtime_error(OperationCancelledText);
        return document->Parse(cancelFlag);
    } catch (const XmlDomError& error) {
        throw XmlParserError(error);
    }
}

// Takes the cancel flag from the set itself, not from a parameter, for both the building and the
// writing.
void DatabaseFunctionSet::SaveToFile(const std::wstring& path) const
{
    try {
        const auto document = NewDocument();
        document->Build(*this);
        document->Save(path, *m_cancelFlag);
    } catch (const XmlDomError& error) {
        throw XmlParserError(error);
    }
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<std::wstring>& StandardDatabaseFunctionSetFiles()
{
    static const std::vector<std::wstring> files = {
        L"ANSI Standard Functions.xml",     L"DAX Standard Functions.xml",      L"DB2 Standard Functions.xml",
        L"Hive Standard Functions.xml",     L"Netezza Standard Functions.xml",  L"Oracle Standard Functions.xml",
        L"PDW Standard Functions.xml",      L"Postgres Standard Functions.xml", L"SQL Server Standard Functions.xml",
        L"Teradata Standard Functions.xml",
    };
    return files;
}

// The sets come back in the order of the file list. One file that cannot be loaded fails the whole
// call; no partial list is returned.
std::vector<DatabaseFunctionSet> LoadStandardDatabaseFunctionSets(const std::atomic<bool>& cancelFlag,
                                                                  const std::wstring& folder)
{
    std::vector<DatabaseFunctionSet> sets;
    for (const auto& file : StandardDatabaseFunctionSetFiles())
        sets.push_back(DatabaseFunctionSet::LoadFromFile(JoinPath(folder, file), cancelFlag));
    return sets;
}

DatabaseFunctionSet DatabaseFunctionSet::LoadFromRepository(const std::wstring& name, Dao::IMetaDbFunctionsTable& table,
                                                            const std::atomic<bool>& cancelFlag)
{
    const auto rows = table.GetBySetName(name);
    if (rows->AtEnd())
        throw NoSuchSet(name);
    DatabaseFunctionSet set(cancelFlag);
    set.name = name;
    // The table has no part in this value: InsertIntoRepository does not write the meta version,
    // so a set read back has 1 whatever its file said.
    set.metaVersion = L"1";
    set.database = Rdbms::ToWString(rows->Current().mdf_db_name);
    DatabaseFunctionGroup group;
    // Taking the first row's group name before the loop makes the first comparison equal, so no
    // empty group is put in front.
    group.name = Rdbms::ToWString(rows->Current().mdf_group);
    CancellationCheck cancellation(cancelFlag);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const auto& row = rows->Current();
        std::wstring groupName = Rdbms::ToWString(row.mdf_group);
        // A new group starts whenever the group name differs from the row before. This relies on
        // the rows of one group coming together: rows of groups A, A, B give two groups, but A, B,
        // A would give three. The comparison is exact, case included.
        if (groupName != group.name) {
            set.groups.push_back(std::move(group));
            group = DatabaseFunctionGroup{std::move(groupName), {}};
        }
        cancellation.Check();
        group.AddFunction(DatabaseFunction{Rdbms::ToWString(row.mdf_name), Rdbms::ToWString(row.mdf_description),
                                           Rdbms::ToWString(row.mdf_syntax), Rdbms::ToWString(row.mdf_model),
                                           row.mdf_def_col_start.Value(), row.mdf_def_col_end.Value()});
    }
    // The loop stores a group only when the next one starts, so the last is still open here. There
    // is at least one, since a set without rows was refused above.
    set.groups.push_back(std::move(group));
    return set;
}

void DatabaseFunctionSet::InsertIntoRepository(Dao::IMetaDbFunctionsTable& table) const
{
    // Without the transaction a failure part-way would leave the set with
    // only some of its functions, or none, in place of the stored ones.
    Rdbms::Transaction transaction(table.GetConnection());
    // Removing the stored rows first makes this a replacement; a caller that must not overwrite a
    // set has to check beforehand, as InsertDatabaseFunctionSetFromFile does.
    table.DeleteSet(name);
    // Taken once, so that all rows of the set carry the same time.
    const SQL_TIMESTAMP_STRUCT updated = Dao::LocalTimestamp(static_cast<std::int64_t>(std::time(nullptr)));
    CancellationCheck cancellation(*m_cancelFlag);
    std::int32_t groupOrder = 1;
    for (const auto& group : groups) {
        // Function numbers start again at 1 in each group, while group numbers run through the
        // set. Two groups of two functions and one function are written as (1,1), (1,2) and (2,1).
        // A group without functions writes no row but still uses up its number.
        std::int32_t functionOrder = 1;
        for (const auto& function : group.functions) {
            table.Insert(function.name, name, database, group.name, groupOrder, functionOrder, function.description,
                         function.syntax, function.model, function.defaultColumnStart, function.defaultColumnEnd,
                         updated);
            ++functionOrder;
            cancellation.Check();
        }
        ++groupOrder;
    }
    transaction.Commit();
}

// Measures every text of the set without writing anything. The place grows with each level, from
// the caller's text to the group in it to the function of that group, so that a message can point
// to the one entry that is too long.
void DatabaseFunctionSet::RequireFitsRepository(const std::string& place) const
{
    using Width = Dao::MetaDbFunctionsTableRow::Width;
    CheckingAt(place, [&] {
        RequireFitsColumn(name, Width::mdf_set_name, "The name of the database function set");
        RequireFitsColumn(database, Width::mdf_db_name, "The database");
    });
    for (const auto& group : groups) {
        const std::string groupPlace = "the functional_group " + QuotedForMessage(group.name) + " in " + place;
        CheckingAt(groupPlace, [&] { RequireFitsColumn(group.name, Width::mdf_group, "The name"); });
        for (const auto& function : group.functions) {
            CheckingAt("the function " + QuotedForMessage(function.name) + " of " + groupPlace, [&] {
                RequireFitsColumn(function.name, Width::mdf_name, "The name");
                RequireFitsColumn(function.description, Width::mdf_description, "The description");
                RequireFitsColumn(function.syntax, Width::mdf_syntax, "The syntax");
                RequireFitsColumn(function.model, Width::mdf_model, "The model");
                // As the repository's RDBMS takes them (an Oracle
                // repository's bytes), before anything of the set is written.
                Dao::RequireFitsColumn(L"vq_meta_db_functions", L"mdf_name", function.name);
                Dao::RequireFitsColumn(L"vq_meta_db_functions", L"mdf_description", function.description);
                Dao::RequireFitsColumn(L"vq_meta_db_functions", L"mdf_syntax", function.syntax);
                Dao::RequireFitsColumn(L"vq_meta_db_functions", L"mdf_model", function.model);
            });
        }
    }
}

void RenameDatabaseFunctionSet(const std::wstring& oldName, const std::wstring& newName,
                               Dao::IMetaDbFunctionsTable& table)
{
    // The old name is checked first, so a missing set is reported as such even when the new name
    // is taken. Renaming a set to its own name is refused too, because the second lookup finds the
    // set itself.
    if (table.GetBySetName(oldName)->AtEnd())
        throw NoSuchSet(oldName);
    if (!table.GetBySetName(newName)->AtEnd())
        throw SetExists(newName);
    table.RenameSet(oldName, newName);
}

void InsertDatabaseFunctionSetFromFile(const std::wstring& path, Dao::IMetaDbFunctionsTable& table,
                                       const std::atomic<bool>& cancelFlag)
{
    // The file is read and measured before the table is asked anything, so a bad file fails
    // without touching the repository. The lookup of the name has to come before the insert, which
    // would otherwise replace a stored set of that name.
    const DatabaseFunctionSet set = DatabaseFunctionSet::LoadFromFile(path, cancelFlag);
    set.RequireFitsRepository("the file " + QuotedForMessage(path));
    if (!table.GetBySetName(set.name)->AtEnd())
        throw SetExists(set.name);
    set.InsertIntoRepository(table);
}

std::vector<std::wstring> ListDatabaseFunctionSetDbNames(Dao::IMetaDbFunctionsTable& table,
                                                         const std::atomic<bool>& cancelFlag)
{
    std::vector<std::wstring> names;
    // Walks every number from Other to Custom and leaves out those with an empty display name.
    for (int type = static_cast<int>(RdbmsType::Other); type <= static_cast<int>(RdbmsType::Custom); ++type) {
        std::wstring display = TargetTypeDisplayName(type);
        if (!display.empty())
            names.push_back(std::move(display));
    }
    names.push_back(L"Windows File");
    names.push_back(L"Unix File");
    // Looks through the list as it stands at each call, names added from the table included. Two
    // stored names that differ only in ASCII case therefore give one entry, in the spelling met
    // first, and a built-in spelling wins over a stored one.
    const auto known = [&](const std::wstring& name) {
        for (const auto& existing : names)
            if (EqualsIgnoreAsciiCase(existing, name))
                return true;
        return false;
    };
    CancellationCheck cancellation(cancelFlag);
    const auto stored = table.GetDatabaseNames();
    for (; !stored->AtEnd(); stored->MoveNext()) {
        std::wstring name = Rdbms::ToWString(stored->Current().mdf_db_name);
        if (!known(name))
            names.push_back(std::move(name));
        cancellation.Check();
    }
    return names;
}

}  // namespace Orvalin::KelCli
