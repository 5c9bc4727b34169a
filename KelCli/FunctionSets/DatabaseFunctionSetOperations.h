#pragma once
// The work of the "dfs" verbs: list the database names a set may be for, list,
// show, export, import, modify, rename, duplicate and delete the stored
// database function sets. Sets whose names begin with "Default " ship with
// the product and cannot be deleted.
#include <atomic>
#include <string>
#include <vector>

#include "KelCli/FunctionSets/DatabaseFunctionSet.h"

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

inline constexpr std::wstring_view ProtectedDatabaseFunctionSetPrefix = L"Default ";

// One per command run; every operation works on a new statement of the
// repository's active connection. Failures are runtime errors.
class DatabaseFunctionSetOperations {
public:
    DatabaseFunctionSetOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                  ProgressSequence& progress);

    std::vector<std::wstring> ListDbNames();
    // The stored set names in the order the repository gives them.
    std::vector<std::wstring> ListAll();
    DatabaseFunctionSet Show(const std::wstring& name);
    void Export(const std::wstring& name, const std::wstring& fileName);
    // Reads copies of the file and of the folder's schema file, made side by
    // side in a private folder and removed whatever the outcome; "A database
    // function set already exists named <name>" when the file's set is stored.
    void Import(const std::wstring& fileName, const std::wstring& standardFolder);
    // Replaces the groups and functions of the stored set that the file names
    // by the file's; with a new name, the set is stored under that name
    // instead, refused when another stored set already has it.
    void Modify(const std::wstring& newName, const std::wstring& fileName);
    void Rename(const std::wstring& oldName, const std::wstring& newName);
    // Writes a copy of the set under the new name, replacing any set stored
    // under it.
    void Duplicate(const std::wstring& existingName, const std::wstring& newName);
    // Refuses a name with the protected prefix before touching the repository.
    void Delete(const std::wstring& name);

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence& m_progress;
};

}  // namespace Orvalin::KelCli
