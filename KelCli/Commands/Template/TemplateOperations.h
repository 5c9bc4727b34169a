#pragma once
// The work behind the "template" commands. In the repository a template is
// an object row (type key 4), a header row with its type's code (and for a
// host script language the language's key), its lines one row each numbered
// from 1, and an attribute row of type 'F' that says whether it is read-only
// and which target database type it is meant for. Every import ends with an
// automatic version of what it wrote.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KelCli/Commands/Routines/RoutineOperations.h"
#include "KelCli/Commands/Template/RepositoryTemplateTypes.h"

namespace Orvalin::KelCli {

struct RoutineFile;

// The target database type code of a name ("Common" -1, "SqlServer" 2, ...
// "Custom" 13) in any letter case; "Unrecognised database type ..." for any
// other name.
std::int32_t ParseTemplateDatabaseType(const std::wstring& name);

// A stored target database type: NULL and codes outside -1 to 13 read as -1.
std::int32_t StoredTemplateDatabaseType(const std::optional<std::int32_t>& value);

// Whether a template that objects use may change from the stored type code
// to the new one: only between PowerShell (32-bit) Script and the host
// script language types, or to the same code.
bool MayChangeTypeInUse(wchar_t stored, wchar_t wanted);

// The type of the set whose display name is the text in any letter case,
// else the built-in type of that key word ("Windows", "PowerShell32", ...);
// "No template type exists named ..." otherwise.
TemplateType FindTemplateType(const std::set<TemplateType>& types, const std::wstring& text);

class TemplateOperations : public RoutineOperations {
public:
    using RoutineOperations::RoutineOperations;

    // (name, stored type code) of every template, in the order the
    // repository gives them.
    std::vector<std::pair<std::wstring, std::wstring>> ListAll();
    // The display names of every template type, in type order.
    std::vector<std::wstring> ListTypes();
    std::wstring Show(const std::wstring& name);
    void Export(const std::wstring& name, const std::wstring& path, bool force);
    // Returns the number of lines saved.
    std::int32_t ImportFile(const std::wstring& path, bool overwriteExisting, bool overwriteReadOnly,
                            const std::optional<std::wstring>& type, const std::optional<std::wstring>& databaseType,
                            const std::optional<std::wstring>& name);
    // An empty pattern takes ".+\.peb". Returns the number of files imported.
    std::int32_t ImportDirectory(const std::wstring& folder, bool overwriteExisting, bool overwriteReadOnly,
                                 const std::wstring& pattern, const std::optional<std::wstring>& type,
                                 const std::optional<std::wstring>& databaseType);
    std::int32_t Import(const std::wstring& path, bool overwriteExisting, bool overwriteReadOnly,
                        const std::optional<std::wstring>& type, const std::optional<std::wstring>& databaseType,
                        const std::optional<std::wstring>& name);

private:
    // The import of a file read and checked, under the name it goes by, of
    // the database type's code.
    std::int32_t ImportRead(const std::wstring& name, const RoutineFile& file, bool overwriteExisting,
                            bool overwriteReadOnly, const std::optional<std::wstring>& type, std::int32_t databaseType);
    StoredRoutine Stored();
};

}  // namespace Orvalin::KelCli
