#pragma once
// The work behind the "connection" verbs, on the connected repository.
#include <atomic>
#include <string>
#include <vector>

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

class ConnectionOperations {
public:
    ConnectionOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag);

    // The names of every connection in the order the database gives them
    // (a NULL name as empty); fails with "Operation has been cancelled" when
    // cancelled.
    std::vector<std::wstring> ListAll(ProgressSequence& progress);

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
};

}  // namespace Orvalin::KelCli
