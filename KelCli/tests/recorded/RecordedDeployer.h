#pragma once
// A repository over a recorded data source of any form, Db2 included, and the
// deployer data access over it: for pinning the statements of the deployment
// engine and its data access.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli::DeployerRecording {

using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;

// The repository over a recorded data source that the other recorded tests use.
using RecordedTesting::RecordedRepository;

// A repository of the form and the deployer data access over it.
struct Deployer {
    explicit Deployer(const RdbmsForm& form) : repository(form), access(&repository) {}
    Stand::RecordedSql& sql() { return repository.r.sql; }

    RecordedRepository repository;
    DeployerDataAccess access;
};

}  // namespace Orvalin::KelCli::DeployerRecording
