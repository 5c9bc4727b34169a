#pragma once
// A deployment's share of vq_deploy_writers, as the stand driver holds the
// program to it in the forms that lock tables (Oracle, Teradata): while a
// connection of a process holds the deployment lock (vq_deploy_lock taken
// exclusively in its open transaction), every row write that a connection of
// that process sends to the same data source must hold its share of
// vq_deploy_writers, or it is refused before any of it runs. A row write
// holds it when its request takes it first (an Oracle block that begins with
// LOCK TABLE ... vq_deploy_writers IN ROW SHARE MODE, a Teradata request led
// by LOCKING TABLE ... vq_deploy_writers FOR ACCESS), or when the open
// transaction of its connection took it before.
//
// A request that outlives its program could otherwise land amid the rows of
// the next deployment, which waits for every share to end before it writes.
#include <string_view>

#include "tests/stand/driver/DialectRewrite.h"
#include "tests/stand/driver/ProductRules.h"

namespace Orvalin::Stand {

// What a statement does to a deployment's locks in the transaction it runs
// in: takes the deployment lock, takes the writers' share, or neither.
enum class DeploymentLockStep { None, Lock, Share };
DeploymentLockStep DeploymentLockStepOf(Dialect dialect, std::string_view sql);

// Whether the request writes rows (INSERT, UPDATE, DELETE or MERGE, alone,
// in a block or among the statements of a request) without taking the
// writers' share itself.
bool WritesRowsWithoutShare(Dialect dialect, std::string_view sql);

// The stand's refusal of such a write while a deployment holds its lock.
Refusal WriteWithoutWritersShare();

}  // namespace Orvalin::Stand
