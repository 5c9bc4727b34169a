// The deployment option set: defaults per repository RDBMS with both names of
// every option, the object-kind table and the option text parsers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Deployment/DeploymentOptions.h"

namespace Orvalin::Deployment {
namespace {

// These numbers are the second argument of InitialiseDeploymentOptions. Two of them change a
// default checked below: Teradata turns two flags round, and Db2 makes the Exists action of the
// kind Fact 4 instead of 2.
constexpr int SqlServerRepository = 2;
constexpr int Db2Repository = 3;
constexpr int TeradataRepository = 4;
constexpr int OracleRepository = 5;

// One expected flag. The option is held as a pointer to member, so a single table row can be
// checked against each freshly filled DeploymentOptions and also compared with the entries of
// DeploymentFlagOptions.
struct FlagDefault {
    DeploymentOption<bool> DeploymentOptions::*member;
    const wchar_t* registryName;
    const wchar_t* xmlName;
    bool value;  // on SQL Server, Db2 and Oracle
};

// T is deduced from the option and from the value, and the two must agree. A wide literal would
// deduce an array type, so callers that check a text name std::wstring as the template argument.
// The context is added to all three checks because the callers run in loops and a bare mismatch
// would not tell which round failed.
template <class T>
void ExpectOption(const DeploymentOption<T>& option, const std::wstring& registryName, const std::wstring& xmlName,
                  const T& value, const std::string& context)
{
    EXPECT_EQ(option.RegistryName, registryName) << context;
    EXPECT_EQ(option.XmlName, xmlName) << context;
    EXPECT_EQ(option.Value, value) << context;
}

TEST(InitialiseDeploymentOptions, MembersWithTheirNamesAndDefaultsPerRdbms)
{
    // The order of the rows counts: row i is compared with DeploymentFlagOptions[i] below, so a
    // flag added to or moved in that table needs the same change here.
    const std::vector<FlagDefault> flags{
        {&DeploymentOptions::ApplyChanges, L"App_Apply_Changes", L"Apply_Changes", true},
        {&DeploymentOptions::CreateNewConnections, L"App_Create_Connections", L"Create_new_Connections", true},
        {&DeploymentOptions::CompileProcedures, L"App_Compile_Procedures", L"Compile_Procedures", true},
        {&DeploymentOptions::UseExistingConnections, L"App_Map_Connections", L"Use_Existing_Connections", true},
        {&DeploymentOptions::MapTargets, L"App_Map_Targets", L"Map_Targets", true},
        {&DeploymentOptions::ChooseSchedulerForEachJob, L"Choose_Scheduler_For_Each_Job",
         L"Choose_Scheduler_For_Each_Job", false},
        {&DeploymentOptions::MapScheduler, L"Map_Scheduler", L"Map_Scheduler", true},
        {&DeploymentOptions::AutoResolveStorage, L"App_Map_Tablespace", L"Auto_Resolve_Storage", true},
        {&DeploymentOptions::LogDdl, L"App_DDL_File", L"Log_DDL", false},
        {&DeploymentOptions::NativeProcedureLoad, L"App_Native_Load", L"Native_Procedure_Load", false},
        {&DeploymentOptions::DdlCrlf, L"App_DDL_CRLF", L"DDL_CRLF", true},
        {&DeploymentOptions::PermanentStageHidden, L"App_Permanent_Stage_Hidden", L"Permanent_Stage_Hidden", true},
        {&DeploymentOptions::ImportGroupProjectRelationships, L"Import_Group_Project_Relationships",
         L"Import_Group_Project_Relationships", true},
        {&DeploymentOptions::GenerateUpdateRoutines, L"Generate_Update_Routines", L"Generate_Update_Routines", true},
        {&DeploymentOptions::RowCountsOnLoad, L"App_Row_Counts_On_Load", L"Row_Counts_On_Load", false},
    };
    // Stops the test on a mismatch, because the loop below uses the row index on
    // DeploymentFlagOptions as well. It also catches a new flag that has no row yet.
    ASSERT_EQ(flags.size(), DeploymentFlagOptions.size());
    for (const int rdbms : {SqlServerRepository, Db2Repository, TeradataRepository, OracleRepository}) {
        DeploymentOptions options;
        // A leftover entry is put in first, so that the check for an empty StorageIn further down
        // shows that initialising clears the list.
        options.StorageIn.push_back(std::make_shared<DeploymentOption<std::wstring>>());
        // The last argument decides GenerateUpdateRoutines: it is true here, as the table row
        // expects, and the call with false after the loop expects the flag to be off.
        InitialiseDeploymentOptions(options, rdbms, true);
        const std::string context = "RDBMS " + std::to_string(rdbms);
        for (std::size_t i = 0; i < flags.size(); ++i) {
            const FlagDefault& flag = flags[i];
            EXPECT_EQ(DeploymentFlagOptions[i], flag.member) << "member order";
            bool value = flag.value;
            // Comparing two bools with != works as an exclusive or, so these two flags are
            // reversed on Teradata alone. AutoResolveStorage is true in the table: on SQL Server
            // false != true leaves it true, on Teradata true != true makes it false.
            // NativeProcedureLoad goes from false to true in the same way.
            if (flag.member == &DeploymentOptions::AutoResolveStorage ||
                flag.member == &DeploymentOptions::NativeProcedureLoad)
                value = (rdbms == TeradataRepository) != flag.value;
            ExpectOption(options.*flag.member, flag.registryName, flag.xmlName, value,
                         context + " flag " + std::to_string(i));
        }
        ExpectOption(options.ParameterExists, L"App_Parameter_Exists", L"Parameter_Exists", 2, context);
        ExpectOption(options.JobExists, L"App_Job_Exists", L"Job_Exists", 2, context);
        ExpectOption(options.DdlEncoding, L"App_DDL_Encoding", L"DDL_Encoding", 2, context);
        // The terminator and the file name are texts, so their type is spelled out. The file name
        // has an empty default, yet it still carries both of its names.
        ExpectOption<std::wstring>(options.DdlTerminator, L"App_DDL_Terminator", L"DDL_Terminator", L";", context);
        ExpectOption<std::wstring>(options.DdlFileName, L"App_DDL_FileName", L"DDL_FileName", L"", context);
        EXPECT_TRUE(options.StorageIn.empty()) << context;
        EXPECT_TRUE(options.StorageOut.empty()) << context;
        EXPECT_EQ(options.ObjectKindOptions.size(), DeploymentObjectKinds.size()) << context;

        // The kind Fact alters its existing tables, reorganising them on Db2;
        // Stage recreates them everywhere.
        const auto& fact = options.ObjectKindOptions.at(5);
        // The numbers are those ParseTableViewOption gives for the option texts: 2 is alter, 3 is
        // recreate and 4 is alter with reorganize.
        ExpectOption(*fact.Exists, L"App_Fact_Exists", L"Fact_Exists", rdbms == Db2Repository ? 4 : 2, context);
        ExpectOption(*options.ObjectKindOptions.at(7).Exists, L"App_Stage_Exists", L"Stage_Exists", 3, context);
    }

    DeploymentOptions options;
    // A second, fresh set, initialised with false as the last argument. The checks of single kinds
    // that follow all read this SQL Server set.
    InitialiseDeploymentOptions(options, SqlServerRepository, false);
    EXPECT_FALSE(options.GenerateUpdateRoutines.Value);

    // The kind with two names takes each in its own source.
    const DeploymentObjectKindOptions& dim = options.ObjectKindOptions.at(6);
    // The registry name is built with Dim and the XML name with Model, wherever the kind's name
    // stands in the text: App_Index_Dim_New goes with Index_Model_New. Using one name for both
    // sources would make the options of this kind unreadable in one of them.
    ExpectOption(*dim.New, L"App_Dim_New", L"Model_New", 1, "Dim");
    ExpectOption(*dim.VersionNew, L"App_Version_New_Dim", L"Version_New_Model", false, "Dim");
    ExpectOption(*dim.IndexNew, L"App_Index_Dim_New", L"Index_Model_New", 1, "Dim");
    ExpectOption(*dim.Exists, L"App_Dim_Exists", L"Model_Exists", 2, "Dim");
    ExpectOption(*dim.VersionExisting, L"App_Version_Existing_Dim", L"Version_Existing_Model", true, "Dim");
    ExpectOption(*dim.IndexExists, L"App_Index_Dim_Exists", L"Index_Model_Exists", 3, "Dim");
    ExpectOption(*dim.ColumnDrop, L"App_Dim_Column_Drop", L"Model_Column_Drop", true, "Dim");
    EXPECT_FALSE(dim.AllowSuspectDdl);

    const DeploymentObjectKindOptions& dimView = options.ObjectKindOptions.at(12);
    ExpectOption(*dimView.New, L"App_DimView_New", L"ModelView_New", 1, "DimView");
    ExpectOption(*dimView.Exists, L"App_DimView_Exists", L"ModelView_Exists", 3, "DimView");
    // The index and column options of a kind are optionals. For this view kind they stay empty, so
    // code that reads them has to test for a value first.
    EXPECT_FALSE(dimView.IndexNew);
    EXPECT_FALSE(dimView.IndexExists);
    EXPECT_FALSE(dimView.ColumnDrop);

    // The whole struct is compared instead of single members, so any option beyond the two version
    // flags would make the kind at key 15 differ from this one.
    DeploymentObjectKindOptions cube;
    cube.VersionNew = DeploymentOption<bool>{L"App_Version_New_Cube", L"Version_New_Cube", false};
    cube.VersionExisting = DeploymentOption<bool>{L"App_Version_Existing_Cube", L"Version_Existing_Cube", true};
    EXPECT_EQ(options.ObjectKindOptions.at(15), cube);

    // Every kind has exactly the options its flags give it.
    for (const DeploymentObjectKind& kind : DeploymentObjectKinds) {
        // The lookup with at() throws if a kind of the table got no option set, which ends the
        // test instead of creating an empty set.
        const DeploymentObjectKindOptions& set = options.ObjectKindOptions.at(kind.TypeKey);
        EXPECT_EQ(set.New.has_value(), kind.NewAndExists) << kind.TypeKey;
        EXPECT_EQ(set.Exists.has_value(), kind.NewAndExists) << kind.TypeKey;
        EXPECT_EQ(set.IndexNew.has_value(), kind.IndexOptions) << kind.TypeKey;
        EXPECT_EQ(set.IndexExists.has_value(), kind.IndexOptions) << kind.TypeKey;
        EXPECT_EQ(set.ColumnDrop.has_value(), kind.ColumnDrop) << kind.TypeKey;
        EXPECT_FALSE(set.AllowSuspectDdl) << kind.TypeKey;
        // The two version options depend on no flag of the table, so they are required for every
        // kind.
        EXPECT_TRUE(set.VersionNew && set.VersionExisting) << kind.TypeKey;
    }
}

TEST(DefaultExistsAction, RecreateMarkThenTheRdbms)
{
    // A kind marked to be recreated gives 3 whatever the second argument is. For a kind without
    // the mark, that argument turns alter (2) into alter with reorganize (4), as type key 99
    // shows.
    EXPECT_EQ(DefaultExistsAction(8, false), 3);  // Load
    EXPECT_EQ(DefaultExistsAction(8, true), 3);
    EXPECT_EQ(DefaultExistsAction(99, false), 2);  // PermStage
    EXPECT_EQ(DefaultExistsAction(99, true), 4);
    // The message is checked as well as the exception type, hence the try block. FAIL reports the
    // case where nothing was thrown.
    try {
        DefaultExistsAction(2, false);
        FAIL() << "type key 2 is no object kind of the table";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid object type");
    }
}

TEST(DeploymentOptionParsers, WholeTextsInAnyLetterCase)
{
    // Each text goes through all three parsers. An empty optional means that the parser refuses
    // the text, so a row also shows that the words of one option are not accepted for another.
    struct Case {
        const wchar_t* text;
        std::optional<int> tableView;
        std::optional<int> parameterJob;
        std::optional<int> encoding;
    };
    // The parsers neither trim nor look for a prefix: "RECREATE " and "Renamed" are refused, and
    // the plus sign needs a blank on both sides. The encoding takes just the digits 0 to 2 as they
    // stand, so "02" and "+1" are refused although they would convert to numbers in range.
    const std::vector<Case> cases{
        {L"NOTHING", 0, {}, {}},
        {L"create", 1, {}, {}},
        {L"Alter", 2, {}, {}},
        {L"recreate", 3, {}, {}},
        {L"RECREATE ", {}, {}, {}},
        {L"alter + reorganize", 4, {}, {}},
        {L"ALTER+REORGANIZE", {}, {}, {}},
        {L"update", {}, 0, {}},
        {L"RETAIN", {}, 1, {}},
        {L"rename", {}, 2, {}},
        {L"Rename", {}, 2, {}},
        {L"Renamed", {}, {}, {}},
        {L"0", {}, {}, 0},
        {L"2", {}, {}, 2},
        {L"02", {}, {}, {}},
        {L" 2", {}, {}, {}},
        {L"3", {}, {}, {}},
        {L"+1", {}, {}, {}},
        {L"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The brackets make blanks at the ends and an empty text visible in a failure message.
        EXPECT_EQ(ParseTableViewOption(c.text), c.tableView) << "[" << c.text << "]";
        EXPECT_EQ(ParseParameterJobOption(c.text), c.parameterJob) << "[" << c.text << "]";
        EXPECT_EQ(ParseDdlEncoding(c.text), c.encoding) << "[" << c.text << "]";
    }
    // Letters outside ASCII do not fold onto the option texts.
    EXPECT_EQ(ParseTableViewOption(L"CREATE\u0130"), std::nullopt);

    // IsYes has no refusal: whatever is not the whole word, even "Y" or " Yes", counts as no.
    for (const auto& [text, yes] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"yes", true}, {L"YES", true}, {L"Yes", true}, {L"Y", false}, {L"", false}, {L" Yes", false}}) {
        EXPECT_EQ(IsYes(text), yes) << "[" << text << "]";
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
