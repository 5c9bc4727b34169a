#pragma once
// The work behind the "parameter" commands: the named parameters of the
// repository (dss_parameter), each a name, a value and comments, looked up by
// name in any letter case.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

struct ParameterInfo {
    std::wstring Name;
    // NULL reads as empty.
    std::wstring Value;
    std::wstring Comments;
};

class ParameterOperations {
public:
    // Holds the three for one operation; owns none. Progress may be null.
    ParameterOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                        ProgressSequence* progress);

    // "A parameter already exists named ..." when the name is taken in any
    // letter case. Absent texts are not written.
    void Add(const std::wstring& name, const std::optional<std::wstring>& value,
             const std::optional<std::wstring>& comments);
    void Delete(const std::wstring& name);
    // Ordered by name.
    std::vector<ParameterInfo> ListAll();
    // Changes the texts given; at least one must be.
    void Modify(const std::wstring& name, const std::optional<std::wstring>& value,
                const std::optional<std::wstring>& comments);
    // Refuses a new name that another parameter has in any letter case; a
    // parameter may change the case of its own name.
    void Rename(const std::wstring& currentName, const std::wstring& newName);
    // The name as stored.
    ParameterInfo Show(const std::wstring& name);

private:
    std::optional<ParameterInfo> Find(const std::wstring& name);
    ParameterInfo Require(const std::wstring& name);

    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
};

}  // namespace Orvalin::KelCli
