#pragma once
// The deployer data access over a recorded repository of any form, Db2
// included: for pinning the statements of the deployment engine and its data
// access.
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli::DeployerRecording {

using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;

// A repository of the form and the deployer data access over it.
struct Deployer {
    explicit Deployer(const RdbmsForm& form) : repository(form), access(&repository) {}
    Stand::RecordedSql& sql() { return repository.r.sql; }

    RecordedRepository repository;
    DeployerDataAccess access;
};

}  // namespace Orvalin::KelCli::DeployerRecording
