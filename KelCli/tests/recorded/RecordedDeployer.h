#pragma once
// The deployer data access over a recorded repository of any form, Db2
// included: for pinning the statements of the deployment engine and its data
// access.
#include "DaoLib/Repository/DeploymentLock.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli::DeployerRecording {

using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;

// A deployment's turn over the recorded repository: from now on its login's
// statements hold the writers' share as the form holds it
// (DaoLib/Repository/DeploymentLock.h). SQL Server's sessions are granted
// theirs when they ask.
struct Turn {
    explicit Turn(RecordedRepository& repository)
        : lock(repository.GetConnection(), repository.GetRdbmsType(), repository.GetPrefixAndTerminator().first,
               repository.GetPrefixAndTerminator().second)
    {
        repository.r.sql.When(L"sp_getapplock(N'vq_deploy_writers', 'Shared'").Column(L"result", "integer").Row({L"0"});
        lock.ShareWithSessions(repository.r.sql.Dsn(), L"u");
    }

    DeploymentLock lock;
};

// The statement by which a SQL Server session of the recorded repository's
// login takes its share of the writers' resource.
inline const wchar_t* const SqlServerShareTaken =
    L"{? = call sp_getapplock(N'vq_deploy_writers', 'Shared', 'Session', 0)}";

// A repository of the form and the deployer data access over it.
struct Deployer {
    explicit Deployer(const RdbmsForm& form) : repository(form), access(&repository) {}
    Stand::RecordedSql& sql() { return repository.r.sql; }

    RecordedRepository repository;
    DeployerDataAccess access;
};

}  // namespace Orvalin::KelCli::DeployerRecording
