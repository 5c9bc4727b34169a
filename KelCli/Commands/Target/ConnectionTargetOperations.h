#pragma once
// The work behind the "target" verbs: the targets of one connection, rows of
// vq_dbc_target, their names unique within the connection in any letter case.
// Each operation's changing statement is its last step, so a failure leaves
// the repository as it was.
#include <atomic>
#include <string>
#include <vector>

#include <boost/program_options/variables_map.hpp>

#include "KelCli/Commands/Target/TargetAttributes.h"

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

// The storage the option library writes the add and modify options into.
struct TargetArguments {
    std::wstring ConnectionName;
    std::wstring Name;
    std::wstring Database;
    std::wstring Schema;
    std::wstring WorkUrl;
    std::wstring WorkDir;
    std::wstring Owner;
    std::wstring DbEncapsulation;
    std::wstring TempDatabase;
    ColourValue Colour;
};

// The values given (present exactly when their option was given).
TargetValues MakeTargetValues(const TargetArguments& arguments, const boost::program_options::variables_map& variables);

struct TargetUsage {
    bool IsDefaultTargetLocation = false;
    bool IsInUse = false;
};

class ConnectionTargetOperations {
public:
    ConnectionTargetOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                               ProgressSequence& progress);

    void Add(const TargetValues& values);
    // Columns and attribute settings not given keep their stored values.
    void Modify(const TargetValues& values);
    void Delete(const std::wstring& connectionName, const std::wstring& targetName);
    std::vector<std::wstring> ListAll(const std::wstring& connectionName);
    TargetValues Show(const std::wstring& connectionName, const std::wstring& targetName);
    void Rename(const std::wstring& connectionName, const std::wstring& oldName, const std::wstring& newName);
    TargetUsage GetUsage(const std::wstring& connectionName, const std::wstring& targetName);
    // Whether an object type names the target as its default target.
    bool IsObjectTypeDefaultTarget(const std::wstring& connectionName, const std::wstring& targetName);

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence& m_progress;
};

}  // namespace Orvalin::KelCli
