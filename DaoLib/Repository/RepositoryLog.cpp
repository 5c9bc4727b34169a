#include "DaoLib/Repository/RepositoryLog.h"

#include <mutex>

namespace Orvalin::KelCli {
namespace {

std::mutex& HooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

RepositoryLogHooks& Hooks()
{
    static RepositoryLogHooks hooks;
    return hooks;
}

// Copies the hook out so that it runs without our lock held: the log takes
// its own lock, and a hook may log in turn.
template <typename Member>
auto HookCopy(Member member)
{
    std::lock_guard lock(HooksMutex());
    return Hooks().*member;
}

}  // namespace

void SetRepositoryLogHooks(RepositoryLogHooks hooks)
{
    std::lock_guard lock(HooksMutex());
    Hooks() = std::move(hooks);
}

void RepositoryLog(RepositoryLogLevel level, const std::string& utf8Text)
{
    if (auto write = HookCopy(&RepositoryLogHooks::write))
        write(level, utf8Text);
}

void RepositoryLogSetMetaRepoName(const std::wstring& name)
{
    if (auto set = HookCopy(&RepositoryLogHooks::setMetaRepoName))
        set(name);
}

void RepositoryLogResetMetaRepoName()
{
    if (auto reset = HookCopy(&RepositoryLogHooks::resetMetaRepoName))
        reset();
}

}  // namespace Orvalin::KelCli
