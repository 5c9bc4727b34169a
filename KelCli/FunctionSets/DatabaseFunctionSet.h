#pragma once
// A database function set: the functions of one kind of database in named
// functional groups, each function with its syntax, description, model text
// and default column range. Sets travel as one XML file each and live in the
// repository as one vq_meta_db_functions row per function.
//
//   <database_function_set name="..." xmlns:xsi="..." xsi:schemaLocation="<ns> ./Database%20Function%20Set.xsd">
//     <database>...</database>
//     <meta_version>...</meta_version>
//     <functional_groups>
//       <functional_group name="...">
//         <functions>
//           <function name="...">
//             <description/><syntax/><model/><default_column_start/><default_column_end/>
//           </function> ...
//         </functions>
//       </functional_group> ...
//     </functional_groups>
//   </database_function_set>
//
// Line breaks of a description and of a model are written as the four
// characters \r\n; every other text travels unchanged.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvalin::Dao {
class IMetaDbFunctionsTable;
}

namespace Orvalin::KelCli {

inline constexpr const wchar_t* DatabaseFunctionSetSchemaFileName = L"Database Function Set.xsd";

struct DatabaseFunction {
    std::wstring name;
    std::wstring description;
    std::wstring syntax;
    std::wstring model;
    std::int32_t defaultColumnStart = 0;
    std::int32_t defaultColumnEnd = 0;

    bool operator==(const DatabaseFunction&) const = default;
};

struct DatabaseFunctionGroup {
    std::wstring name;
    std::vector<DatabaseFunction> functions;

    // Appends a copy; "The database function group <group> already contains
    // a function named <name>" when a function of the group has the name,
    // letter case aside. Group names may repeat within a set.
    void AddFunction(const DatabaseFunction& function);

    bool operator==(const DatabaseFunctionGroup&) const = default;
};

// Reading and writing poll the cancel flag of the command that made the set
// (at most every 200 ms) and fail with "Operation has been cancelled"; a set
// must not outlive that command.
class DatabaseFunctionSet {
public:
    explicit DatabaseFunctionSet(const std::atomic<bool>& cancelFlag) : m_cancelFlag(&cancelFlag) {}

    // "Unable to load the XML file <path>" when the file cannot be read, is
    // not well-formed or declares a document type; "Caught an XML parser
    // error "<message>"" when a node the set needs is missing (message
    // "Invalid pointer") or the document cannot be worked on; the duplicate
    // name failure of AddFunction.
    static DatabaseFunctionSet LoadFromFile(const std::wstring& path, const std::atomic<bool>& cancelFlag);
    // Replaces any file of that path; a cancel seen before the file takes the
    // name fails the call, the old file as it was (FileWriteOptions::Cancel).
    // Document failures as LoadFromFile's.
    void SaveToFile(const std::wstring& path) const;

    // The rows stored under the name, letter case aside, in group and then
    // function order; a change of the group text starts a new group, so two
    // groups of one name keep apart only when another lies between them.
    // The set takes the name as given and meta version "1". "No database
    // function set exists named <name>" without rows.
    static DatabaseFunctionSet LoadFromRepository(const std::wstring& name, Dao::IMetaDbFunctionsTable& table,
                                                  const std::atomic<bool>& cancelFlag);
    // Replaces the rows stored under the set's name (letter case aside) by
    // one row per function, groups and functions numbered from 1 in their
    // order, all stamped with one local time. The delete and the inserts are
    // one transaction on the table's connection: a failure or a cancellation
    // leaves the stored rows as they were. Groups without functions leave no
    // row, and neither does the meta version.
    void InsertIntoRepository(Dao::IMetaDbFunctionsTable& table) const;

    // Refuses a set read from a file whose texts would not fit the columns
    // that take them, naming the group or function and `place` (the file
    // "x.xml"): "The syntax is too long (the function "f" of the
    // functional_group "g" in the file "x.xml")".
    void RequireFitsRepository(const std::string& place) const;

    const std::atomic<bool>& CancelFlag() const { return *m_cancelFlag; }

    bool operator==(const DatabaseFunctionSet& other) const
    {
        return name == other.name && database == other.database && metaVersion == other.metaVersion &&
               groups == other.groups;
    }

    std::wstring name;
    std::wstring database;
    std::wstring metaVersion;
    std::vector<DatabaseFunctionGroup> groups;

private:
    const std::atomic<bool>* m_cancelFlag;
};

// The escape of description and model texts in the file: every line break
// (CR LF, or a lone LF) becomes the text \r\n; a lone CR stays.
std::wstring EscapeDfsLineBreaks(const std::wstring& text);
// Its reverse: the texts \r\n and \n become CR LF. A backslash and "n" meant
// as such does not survive a write and a read.
std::wstring UnescapeDfsLineBreaks(const std::wstring& text);
// A default column number of the file: leading blanks skipped, an optional
// sign, the leading digits (the rest ignored); 0 without digits. Values out
// of the 32-bit range give its nearest end.
std::int32_t ParseDfsColumnNumber(const std::wstring& text);

// The ten standard set files, in their fixed order.
const std::vector<std::wstring>& StandardDatabaseFunctionSetFiles();
// The ten standard sets from their files in the folder, in that order; the
// first failure ends the call.
std::vector<DatabaseFunctionSet> LoadStandardDatabaseFunctionSets(const std::atomic<bool>& cancelFlag,
                                                                  const std::wstring& folder);

// "No database function set exists named <old>" / "A database function set
// already exists named <new>" (any letter case, the old set's own name too).
void RenameDatabaseFunctionSet(const std::wstring& oldName, const std::wstring& newName,
                               Dao::IMetaDbFunctionsTable& table);
// Adds the set of the file as a new set: "A database function set already
// exists named <name>" when its name is stored in any letter case.
void InsertDatabaseFunctionSetFromFile(const std::wstring& path, Dao::IMetaDbFunctionsTable& table,
                                       const std::atomic<bool>& cancelFlag);
// The database names a set may be for: the target types' display names but
// "(local)", "Windows File", "Unix File", then each stored name that none of
// these already is (letter case aside), in the order the table gives them.
std::vector<std::wstring> ListDatabaseFunctionSetDbNames(Dao::IMetaDbFunctionsTable& table,
                                                         const std::atomic<bool>& cancelFlag);

}  // namespace Orvalin::KelCli
