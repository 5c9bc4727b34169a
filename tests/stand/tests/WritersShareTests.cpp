// How the stand driver reads a deployment's locks and row writes in the
// forms that lock tables (driver/WritersShare.h): which statement takes the
// deployment lock or the writers' share, and which request writes rows
// without taking the share itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/stand/driver/WritersShare.h"

using namespace Orvalin::Stand;

namespace {

// Each row is put to both functions and the two answers are pinned separately, because neither
// follows from the other: None goes with true for a bare INSERT, but with false for a SELECT and
// for the Oracle block that locks vq_deploy_writers ahead of its INSERT.
TEST(WritersShare, TheDeploymentsLocksAndTheRowWritesWithoutTheShareAreTold)
{
    struct Case {
        Dialect dialect;
        std::string sql;
        // Table and mode decide together: on Oracle, vq_deploy_writers gives Share in ROW SHARE
        // MODE but None in EXCLUSIVE MODE.
        DeploymentLockStep step;
        // For Oracle and Teradata, true when some statement of the request writes rows and none
        // takes the share; the write need not come first, as where DELETE follows SEL.
        bool writesWithoutShare;
    };
    // Words inside a quoted literal must not count: the UPDATE that stores a LOCK TABLE text is
    // still a write without the share, and the SELECT comparing with 'INSERT' is no write. LOCKING
    // ROW names no deployment table, so the statement after it decides.
    const Case cases[] = {
        {Dialect::Oracle, "LOCK TABLE kel.vq_deploy_lock IN EXCLUSIVE MODE NOWAIT", DeploymentLockStep::Lock, false},
        {Dialect::Oracle, "LOCK TABLE kel.vq_deploy_writers IN EXCLUSIVE MODE NOWAIT", DeploymentLockStep::None, false},
        {Dialect::Oracle, "lock table VQ_DEPLOY_WRITERS in row share mode", DeploymentLockStep::Share, false},
        {Dialect::Oracle, "INSERT INTO t (a) VALUES (1)", DeploymentLockStep::None, true},
        {Dialect::Oracle, "  update t set a = 'LOCK TABLE vq_deploy_writers IN ROW SHARE MODE'",
         DeploymentLockStep::None, true},
        {Dialect::Oracle, "MERGE INTO t USING s ON (t.a = s.a) WHEN MATCHED THEN UPDATE SET b = 1",
         DeploymentLockStep::None, true},
        {Dialect::Oracle, "BEGIN\nINSERT INTO t (a) VALUES (1);\nDELETE FROM t;\nEND;", DeploymentLockStep::None, true},
        {Dialect::Oracle,
         "BEGIN\nLOCK TABLE kel.vq_deploy_writers IN ROW SHARE MODE;\nINSERT INTO t (a) VALUES (1);\nEND;",
         DeploymentLockStep::None, false},
        {Dialect::Oracle, "SELECT a FROM t WHERE b = 'INSERT'", DeploymentLockStep::None, false},
        {Dialect::Oracle, "CREATE TABLE t (a integer)", DeploymentLockStep::None, false},
        {Dialect::Teradata, "LOCKING TABLE kelrepo.vq_deploy_lock FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM x;",
         DeploymentLockStep::Lock, false},
        {Dialect::Teradata, "LOCKING TABLE kelrepo.vq_deploy_writers FOR ACCESS\nSELECT COUNT(*) FROM x;",
         DeploymentLockStep::Share, false},
        {Dialect::Teradata,
         "LOCKING TABLE kelrepo.vq_deploy_writers FOR ACCESS\nINSERT INTO t (a) VALUES (1);\nDEL "
         "FROM t",
         DeploymentLockStep::Share, false},
        {Dialect::Teradata, "INS t (1);\nUPD t SET a = 2", DeploymentLockStep::None, true},
        {Dialect::Teradata, "SEL a FROM t;\nDELETE FROM t WHERE a = 1", DeploymentLockStep::None, true},
        {Dialect::Teradata, "LOCKING ROW FOR ACCESS INSERT INTO t SELECT * FROM s", DeploymentLockStep::None, true},
        {Dialect::Teradata, "LOCKING ROW FOR ACCESS SELECT * FROM s", DeploymentLockStep::None, false},
        // The other forms hold theirs otherwise.
        {Dialect::SqlServer, "INSERT INTO t (a) VALUES (1)", DeploymentLockStep::None, false},
        {Dialect::Db2, "LOCK TABLE x.vq_deploy_lock IN EXCLUSIVE MODE", DeploymentLockStep::None, false},
    };
    for (const Case& c : cases) {
        // The checks below do not end the test on failure, so the trace tells which statement a
        // mismatch belongs to.
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(DeploymentLockStepOf(c.dialect, c.sql), c.step);
        EXPECT_EQ(WritesRowsWithoutShare(c.dialect, c.sql), c.writesWithoutShare);
    }
}

}  // namespace
