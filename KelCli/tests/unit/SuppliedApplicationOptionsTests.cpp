// The application number and the deployment option values of the supplied
// applications, for each repository RDBMS.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "KelCli/Commands/Repository/SuppliedApplications.h"

using namespace Orvalin::KelCli;

namespace {

// An RDBMS of the given type code (2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle).
class RdbmsOfType : public IRdbms {
public:
    // The code given here is the only state; GetRdbmsType returns it and the predicates below are
    // derived from it, so the two views cannot disagree.
    explicit RdbmsOfType(std::int32_t type) : m_type(type) {}
    std::int32_t GetRdbmsType() const override { return m_type; }
    // This and the next three predicates each compare with a different code, so at most one is
    // true. A code outside 2 to 5 makes all four false, which the last test relies on.
    bool IsDb2() const override { return m_type == 3; }
    bool IsSqlServer() const override { return m_type == 2; }
    bool IsOracle() const override { return m_type == 5; }
    bool IsTeradata() const override { return m_type == 4; }
    // Both Azure answers are false for every code, so code 2 is always plain SQL Server here.
    bool IsAzureSqlDatabase() const override { return false; }
    bool IsAzureSynapse() const override { return false; }

private:
    std::int32_t m_type;
};

// The values that differ between the RDBMSs; the test body states the rest once for all four. The
// database check is on exactly where destDbName is empty (2 and 5) and off where the space is used
// as the database (3 and 4).
struct OptionCase {
    std::int32_t type;
    const wchar_t* number;
    bool abortIfDbNameNotFound;
    const wchar_t* destDbName;
};

}  // namespace

TEST(SuppliedApplicationOptions, FollowTheRepositoryRdbms)
{
    // The space passed is the index space on Db2 and the metadata space
    // elsewhere; Db2 and Teradata take it as the database too.
    for (const OptionCase& c : {OptionCase{2, L"SQLT", true, L""}, OptionCase{5, L"VQLT", true, L""},
                                OptionCase{3, L"DB2T", false, L"SPACE"}, OptionCase{4, L"TERT", false, L"SPACE"}}) {
        SCOPED_TRACE(c.type);
        const RdbmsOfType rdbms(c.type);
        // Each text argument differs from the others, so a value that lands in the wrong option
        // fails one of the checks below.
        const DeploymentOptionsDescription options =
            SuppliedApplicationOptions(rdbms, L"base_1", L"/opt/kel/Application", L"SPACE", L"Maker");
        EXPECT_EQ(options.AppNumber, c.number);
        EXPECT_EQ(options.AppVersion, L"base_1");
        EXPECT_EQ(options.AppDirectory, L"/opt/kel/Application");
        EXPECT_EQ(options.XmlFileName, L"");
        EXPECT_EQ(options.OptionsLocation, OptionsLocationValue::Defaults);
        EXPECT_FALSE(options.AbortIfTableSpaceNotFound);
        EXPECT_EQ(options.DestTableSpace, L"SPACE");
        EXPECT_TRUE(options.AbortIfDuplicateSmName);
        EXPECT_EQ(options.AbortIfDbNameNotFound, c.abortIfDbNameNotFound);
        EXPECT_EQ(options.DestDbName, c.destDbName);
        EXPECT_TRUE(options.AbortIfSchemaNameNotFound);
        EXPECT_TRUE(options.AbortIfConnectionNameNotFound);
        EXPECT_TRUE(options.AbortIfTargetNameNotFound);
        EXPECT_TRUE(options.AbortIfSchedulerNameNotFound);
        EXPECT_EQ(options.DefaultLoadType.Value, LoadTypeValue::None);
        EXPECT_EQ(options.KelUserName, L"Maker");
        EXPECT_FALSE(options.ContinueVerMismatch);
        EXPECT_FALSE(options.ContinueCheckedOut);
        EXPECT_FALSE(options.ContinueClearConnection);
        EXPECT_FALSE(options.UseOracleProcs);
        // Seven texts joined: the result is empty only if each of them is, so one comparison
        // covers them all, though a failure does not say which one was filled.
        EXPECT_EQ(options.DestSmName + options.DestSchemaName + options.DestConnectionName + options.DestTargetName +
                      options.DestSchedulerName + options.DdlFileName + options.OptionsFileName,
                  L"");
    }
}

TEST(SuppliedApplicationOptions, AnUnknownRdbmsHasNoApplication)
{
    // Code 1 answers false to all the predicates, so no application number can be chosen.
    const RdbmsOfType rdbms(1);
    try {
        SuppliedApplicationNumber(rdbms);
        // Reached only if the call above returns; without it a missing exception would let the
        // test pass.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(error.what(), "Unrecognised RDBMS type");
    }
}
