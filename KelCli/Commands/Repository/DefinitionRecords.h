#pragma once
// What the repository definition record files say a repository must hold:
// the columns of its tables, its indexes, sequences and procedures. One
// record is one line of comma-separated fields (no quoting); the readers
// below take the fields of one record each and fail with the corrupt-file
// texts, which name the file's path.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::KelCli {

struct RepositoryColumn {
    std::wstring Name;
    std::wstring Type;
    std::int32_t Length = 0;
    std::int32_t Precision = 0;
    std::int32_t Scale = 0;
    bool Flag = false;
    std::int32_t Number = 0;

    bool operator==(const RepositoryColumn&) const = default;
};

struct RepositoryIndex {
    std::wstring Name;
    std::wstring Type;
    std::wstring Table;
    std::int32_t UniqueBit = 0;
    bool Unique = false;
    std::vector<std::wstring> Columns;

    bool operator==(const RepositoryIndex&) const = default;
};

struct RepositorySequence {
    std::wstring Name;
    std::int32_t First = 0;
    std::int32_t Second = 0;
    bool Flag = false;

    bool operator==(const RepositorySequence&) const = default;
};

struct RepositoryProcedure {
    std::wstring Name;
    std::wstring Second;
    std::wstring Code;

    bool operator==(const RepositoryProcedure&) const = default;
};

// Table names compare without regard to ASCII letter case; a key keeps the
// case of its table's first record.
using RepositoryTables = std::map<std::wstring, std::vector<RepositoryColumn>, LessIgnoreAsciiCase>;

using RecordFields = std::vector<std::string>;

// The line trimmed of white space at both ends, cut at every comma (an
// empty line is one empty field).
RecordFields SplitRecordLine(const std::string& line);

// "path" is the file's path as the messages show it.
void ReadTablesRecord(RepositoryTables& tables, const RecordFields& fields, bool oracle, const std::string& path);
void ReadIndexesRecord(std::vector<RepositoryIndex>& indexes, const RecordFields& fields, const std::string& path);
void ReadSequencesRecord(std::vector<RepositorySequence>& sequences, const RecordFields& fields,
                         const std::string& path);
void ReadProceduresRecord(std::vector<RepositoryProcedure>& procedures, const RecordFields& fields,
                          const std::string& path);

}  // namespace Orvalin::KelCli
