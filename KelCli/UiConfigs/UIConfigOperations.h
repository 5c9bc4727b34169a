#pragma once
// The work of the "ui-config" verbs: list, show, import, export and delete
// the named UI configurations of the repository (vq_ui_config). Names are
// found in any letter case. A document is checked whole before anything is
// written, and the repository keeps it in its stored form (see
// UIConfigDocument.h).
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::KelCli {

class IMetadataRepository;
class IRdbms;
class ProgressSequence;

struct UIConfigSummary {
    std::wstring description;
    std::wstring type;
    std::wstring name;
};

// The most UTF-16 units of a stored form the repository's RDBMS takes:
// Oracle 4000, SQL Server and Teradata 32000; none for any other.
std::optional<std::size_t> StoredUIConfigLimit(const IRdbms& rdbms);

// One per command run; holds none of the three. Failures are runtime errors.
class UIConfigOperations {
public:
    UIConfigOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                       ProgressSequence& progress);

    // In the order of the configurations' keys.
    std::vector<UIConfigSummary> ListAll();
    // The stored form, as stored.
    std::wstring Show(const std::wstring& name);
    // Inserts the file's configuration, or with `force` replaces the one of
    // that name; the row and its JSON are written together or not at all.
    void ImportFile(const std::wstring& path, bool force);
    // Writes the transfer document as UTF-8 without a byte-order mark. An
    // existing file is refused before the configuration is looked up, unless
    // `force`; a cancelled export leaves the file as it was.
    void Export(const std::wstring& name, const std::wstring& path, bool force);
    // Refused while a connection's, load table's or column's attributes
    // refer to the configuration.
    void Delete(const std::wstring& name);

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence& m_progress;
};

}  // namespace Orvalin::KelCli
