/*
 * Turns the comma-separated records of the repository definition files into tables, indexes,
 * sequences and procedures. A line is cut by SplitRecordLine, and its fields then go to the reader
 * for that kind of file, which adds to a collection the caller owns. Each reader checks the field
 * count before it touches the collection, so a record that is too short changes nothing. A
 * repeated name is an error for a column, adds a column to an index, replaces the values of a
 * sequence and adds a code line to a procedure.
 */
#include "KelCli/Commands/Repository/DefinitionRecords.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "CommonLib/NumberText.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {
namespace {

// Counted in characters and reserved once per procedure, so that Code is not reallocated again and
// again as lines are appended.
constexpr std::size_t ProcedureCodeReserve = 512000;

std::wstring Text(const std::string& field)
{
    return Utf8ToUtf16(field);
}

std::int32_t Number(const std::string& field)
{
    return ParseLeadingInt32(Utf8ToUtf16(field));
}

bool Flag(const std::string& field)
{
    return EqualsIgnoreAsciiCase(field, "Y");
}

// The pointer goes into the vector and may dangle after the next insertion, so callers use it at
// once.
template <typename Entry>
Entry* FindByName(std::vector<Entry>& entries, const std::wstring& name)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return EqualsIgnoreAsciiCase(entry.Name, name); });
    return found == entries.end() ? nullptr : &*found;
}

[[noreturn]] void Corrupt(const std::string& path, const std::string& more = "")
{
    throw std::runtime_error("The file [" + path + "] is corrupt" + more);
}

}  // namespace

RecordFields SplitRecordLine(const std::string& line)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    // The cast is needed because isspace is undefined for negative char values, which the bytes of
    // non-ASCII text can be.
    while (begin < end && std::isspace(static_cast<unsigned char>(line[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    RecordFields fields(1);
    for (std::size_t i = begin; i < end; ++i) {
        if (line[i] == ',')
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    return fields;
}

void ReadTablesRecord(RepositoryTables& tables, const RecordFields& fields, bool oracle, const std::string& path)
{
    if (fields.size() < 7)
        Corrupt(path);
    std::vector<RepositoryColumn>& columns = tables[Text(fields[0])];
    const std::wstring name = Text(fields[1]);
    if (FindByName(columns, name) != nullptr)
        Corrupt(path, ". Column " + fields[1] + " is already listed.");
    RepositoryColumn column;
    column.Name = name;
    column.Type = Text(fields[2]);
    column.Length = Number(fields[3]);
    column.Precision = Number(fields[4]);
    column.Scale = Number(fields[5]);
    // Oracle records carry a flag in field 6 and may leave out the number after it, which is then
    // 0; other records have the number in field 6.
    if (oracle) {
        column.Flag = Flag(fields[6]);
        column.Number = fields.size() >= 8 ? Number(fields[7]) : 0;
    } else {
        column.Number = Number(fields[6]);
    }
    columns.push_back(std::move(column));
}

void ReadIndexesRecord(std::vector<RepositoryIndex>& indexes, const RecordFields& fields, const std::string& path)
{
    if (fields.size() < 6)
        Corrupt(path, " (too few fields)");
    std::wstring name = Text(fields[0]);
    if (name.empty())
        name = Text(fields[1]);
    // A further record for the same index adds only its column; type, table and uniqueness stay as
    // the first record gave them.
    if (RepositoryIndex* index = FindByName(indexes, name)) {
        index->Columns.push_back(Text(fields[2]));
        return;
    }
    RepositoryIndex index;
    index.Name = std::move(name);
    index.Type = Text(fields[4]);
    index.Table = Text(fields[1]);
    index.Unique = Flag(fields[5]);
    index.Columns.push_back(Text(fields[2]));
    indexes.push_back(std::move(index));
}

void ReadSequencesRecord(std::vector<RepositorySequence>& sequences, const RecordFields& fields,
                         const std::string& path)
{
    if (fields.size() < 4)
        Corrupt(path);
    const std::wstring name = Text(fields[0]);
    RepositorySequence* sequence = FindByName(sequences, name);
    if (sequence == nullptr)
        sequence = &sequences.emplace_back();
    sequence->Name = name;
    sequence->First = Number(fields[1]);
    sequence->Second = Number(fields[2]);
    sequence->Flag = Flag(fields[3]);
}

void ReadProceduresRecord(std::vector<RepositoryProcedure>& procedures, const RecordFields& fields,
                          const std::string& path)
{
    if (fields.size() < 3)
        Corrupt(path, " (too few fields)");
    const std::wstring name = Text(fields[0]);
    RepositoryProcedure* procedure = FindByName(procedures, name);
    if (procedure == nullptr) {
        procedure = &procedures.emplace_back();
        procedure->Code.reserve(ProcedureCodeReserve);
    }
    procedure->Name = name;
    procedure->Second = Text(fields[1]);
    // The code line was cut at its commas; they go back between the pieces.
    std::string line;
    // With the fields P, X, 1, "SELECT a" and " b" the line becomes "SELECT a, b"; a record of
    // just three fields adds an empty line.
    for (std::size_t i = 3; i < fields.size(); ++i) {
        if (i > 3)
            line += ',';
        line += fields[i];
    }
    procedure->Code += Text(line);
    procedure->Code += L'\n';
}

}  // namespace Orvalin::KelCli
