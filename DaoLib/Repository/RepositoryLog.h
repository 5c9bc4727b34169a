#pragma once
// The data-access library writes to the program log and names the connected
// repository in it, but it must not depend on the program itself. The program
// installs these hooks once at start-up (before any connect); until then log
// records from here go nowhere.
#include <functional>
#include <string>

namespace Orvalin::KelCli {

// Same numbering as the "log-level" option.
enum class RepositoryLogLevel { Fatal = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Trace = 5 };

struct RepositoryLogHooks {
    // Writes one record; the text is UTF-8.
    std::function<void(RepositoryLogLevel, const std::string&)> write;
    // Sets the log's repository name under the log's lock.
    std::function<void(const std::wstring&)> setMetaRepoName;
    // Sets the log's repository name back to "(not connected)" under the log's lock.
    std::function<void()> resetMetaRepoName;
};

void SetRepositoryLogHooks(RepositoryLogHooks hooks);

// Used inside the library.
void RepositoryLog(RepositoryLogLevel level, const std::string& utf8Text);
void RepositoryLogSetMetaRepoName(const std::wstring& name);
void RepositoryLogResetMetaRepoName();

}  // namespace Orvalin::KelCli
