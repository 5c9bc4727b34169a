#pragma once
// What every "repository" command shares around its operations.
#include <memory>
#include <optional>

#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Framework/Command.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

// The login of the run: the command's own options, or, where a session
// already connected takes none, the session's login.
inline LoginArguments RepositoryRunLogin(const Command& command)
{
    if (command.Login().Dsn.empty() && command.Context().IsConnected())
        return command.Context().LoginInfo();
    return command.Login();
}

// What every repository command leaves behind, also when it fails: the batch
// flushed with what it holds, then the operations (which give the log its
// repository name back) and the progress gone, in that order.
struct RepositoryRun {
    RepositoryRun() = default;
    RepositoryRun(const RepositoryRun&) = delete;
    RepositoryRun& operator=(const RepositoryRun&) = delete;
    ~RepositoryRun()
    {
        if (batch) {
            try {
                batch->Flush();
            } catch (...) {
            }
        }
        operations.reset();
        progress.reset();
    }

    std::unique_ptr<TimedProgressSequence> progress;
    std::optional<MetadataRepositoryOperations> operations;
    std::shared_ptr<IOutputBatch> batch;
};

}  // namespace Orvalin::KelCli
