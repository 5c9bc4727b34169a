#pragma once
// The work of the "object" commands: whether an object exists, every object
// with its type, and one object with its target and its projects by group.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Routine/GenerateRoutine.h"

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

struct ObjectShowGroup {
    std::wstring groupName;
    // Project key to project name.
    std::map<std::int32_t, std::wstring> projects;
};

struct ObjectShowInfo {
    std::wstring objectName;
    std::wstring objectType;
    std::optional<std::wstring> targetName;
    // Project key to project name, for the projects in no group.
    std::map<std::int32_t, std::wstring> ungroupedProjects;
    // Group key to the group and its projects; a project in two groups is in both.
    std::map<std::int32_t, ObjectShowGroup> groupedProjects;
};

// Built for one run on the run's repository, cancel flag and progress, none
// of which it owns.
class ObjectOperations {
public:
    ObjectOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag, ProgressSequence& progress);

    // Whether an object of that name exists, compared in any letter case.
    bool Exists(const std::wstring& name);
    // (name, type display name) of every object, in the order the database
    // gives them; a type key that is NULL or no object type's gives an empty
    // type.
    std::vector<std::pair<std::wstring, std::wstring>> ListAll();
    // std::runtime_error No object exists named "<name>" when none matches.
    ObjectShowInfo Show(const std::wstring& name);
    // Generates on the repository's connection; a failure is the result's
    // failure alternative, never an exception.
    Routine::GenerateRoutineResult GenerateRoutine(const Routine::GenerateRoutineOptions& options);

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence& m_progress;
};

}  // namespace Orvalin::KelCli
