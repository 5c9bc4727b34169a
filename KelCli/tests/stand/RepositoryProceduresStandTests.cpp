// The repository's own procedures on the stand in each RDBMS form: the
// procedure loop over the shipped procedures file stores and compiles every
// procedure, a replace run stores nothing twice, a compile fault is counted,
// and the extended property scopes of a new repository are inserted once.
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace {

using Orvalin::KelCli::LogCapture;
using Orvalin::KelCli::LoginArguments;
using Orvalin::KelCli::MetadataRepositoryOperations;
using Orvalin::KelCli::VqtFile;

// The summary line of the procedure loop, without its elapsed time.
std::string ProcedureLoopSummary(const LogCapture& log)
{
    static const boost::regex elapsed("Elapsed time is [0-9]+\\.[0-9]+ seconds\\. ");
    std::string summary;
    for (const auto& line : log.Lines()) {
        if (line.rfind("Ended create procedure", 0) == 0)
            summary = boost::regex_replace(line, elapsed, "");
    }
    return summary;
}

std::string LoopCounts(const std::string& rdbms, std::size_t created, std::size_t compiled, std::size_t failed)
{
    return "Ended create procedure (" + rdbms + ") loop. Created " + std::to_string(created) +
           " procedures. Compiled " + std::to_string(compiled) + " procedures. 0 create statements returned failure. " +
           std::to_string(failed) + " compile statements returned failure.";
}

// The repository operations' login to the stand in that form.
LoginArguments FormLogin(const Orvalin::Dao::Testing::StandForm& form)
{
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    LoginArguments login;
    login.Dsn = form.dsn;
    login.UserName = stand.user;
    login.Password = stand.password;
    login.Database = form.database;
    login.Architecture = 1;
    return login;
}

}  // namespace

TEST(RepositoryProceduresStand, EachFormStoresAndCompilesEveryShippedProcedureOnce)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    Orvalin::KelCli::SetLogLevel(Orvalin::KelCli::DefaultLogLevel);
    for (const auto& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        FreshRepository fresh;
        OdbcConnection db(form.dsn, stand.user, stand.password);
        const std::wstring prefix = form.teradata ? form.database + L"." : L"";
        MetadataRepositoryOperations operations(FormLogin(form), Orvalin::Testing::NotCancelled, nullptr);
        // Run as the creation runs it, in the repository's turn.
        operations.Connection().Connection()->NoteLockTaken(Orvalin::KelCli::CreationMarkerTable);

        // The shipped file's procedures, each stored under its own name.
        std::vector<std::wstring> names;
        {
            std::ifstream file = operations.OpenVqtFile(L"vql_procedures");
            for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item)
                names.push_back(Orvalin::Utf8ToUtf16(item->name));
        }
        ASSERT_FALSE(names.empty());
        const std::size_t count = names.size();
        const std::wstring storedCount = L"SELECT COUNT(*) FROM " + prefix + L"vq_obj_object WHERE oo_type_key = 1";

        operations.InsertExtendedPropertyScopes();
        operations.InsertExtendedPropertyScopes();
        EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_ext_prop_scope"), L"29");

        {
            LogCapture log;
            operations.CreateProcedures(MetadataRepositoryOperations::CreateMode, {});
            EXPECT_EQ(ProcedureLoopSummary(log), LoopCounts(form.name, count, count, 0));
        }
        EXPECT_EQ(db.Scalar(storedCount), std::to_wstring(count));
        // A Teradata session does not start in the repository's database:
        // its routines are looked for there.
        const std::wstring routines =
            form.teradata ? L"public.kel_stand_routine WHERE lower(schema_name) = '" + form.database + L"' AND "
                          : L"public.kel_stand_routines WHERE ";
        EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + routines + L"status = 'VALID'"), std::to_wstring(count));
        // Every line of the procedure is stored, numbered from 1.
        const auto lines = db.Query(L"SELECT COUNT(*), MIN(pl_line_no), MAX(pl_line_no) FROM " + prefix +
                                    L"vq_pro_line l JOIN " + prefix +
                                    L"vq_obj_object o ON o.oo_obj_key = l.pl_obj_key WHERE LOWER(o.oo_name) = "
                                    L"'update_dim_date'");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].at(0), std::optional<std::wstring>(L"0"));
        EXPECT_EQ(lines[0].at(1), std::optional<std::wstring>(L"1"));
        EXPECT_EQ(lines[0].at(0), lines[0].at(2));

        // Replacing finds what is stored and compiles it again.
        {
            LogCapture log;
            operations.CreateProcedures(MetadataRepositoryOperations::ReplaceMode, {});
            EXPECT_EQ(ProcedureLoopSummary(log), LoopCounts(form.name, count, count, 0));
        }
        EXPECT_EQ(db.Scalar(storedCount), std::to_wstring(count));

        // A procedure the database refuses counts as a compile failure.
        db.Execute(L"INSERT INTO public.kel_stand_compile_fault VALUES ('update_dim_date', 5526, 'refused')");
        {
            LogCapture log;
            operations.CreateProcedures(MetadataRepositoryOperations::ReplaceMode, {L"UPDATE_DIM_DATE"});
            EXPECT_EQ(ProcedureLoopSummary(log), LoopCounts(form.name, 1, 0, 1));
        }
        EXPECT_EQ(db.Scalar(storedCount), std::to_wstring(count));
    }
}

TEST(RepositoryProceduresStand, TheOwnerOfATableIsTheSchemaItsHeaderRecords)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    for (const auto& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        FreshRepository fresh;
        OdbcConnection db(form.dsn, stand.user, stand.password);
        const std::wstring prefix = form.teradata ? form.database + L"." : L"";
        // Two dimensions, one with a schema; a procedure has no header table.
        db.Execute(L"INSERT INTO " + prefix +
                   L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_group_key, oo_project_key, oo_active) "
                   L"VALUES (501, 'dim_owned', 6, 0, 0, 'Y'), (502, 'dim_plain', 6, 0, 0, 'Y'), "
                   L"(503, 'update_x', 1, 0, 0, 'Y')");
        db.Execute(L"INSERT INTO " + prefix +
                   L"vq_dim_tab (dt_obj_key, dt_table_name, dt_schema) VALUES (501, 'dim_owned', 'sales'), "
                   L"(502, 'dim_plain', NULL)");
        MetadataRepositoryOperations operations(FormLogin(form), Orvalin::Testing::NotCancelled, nullptr);
        EXPECT_EQ(operations.GetTableOwner(L"DIM_OWNED"), L"sales");
        EXPECT_EQ(operations.GetTableOwner(L"dim_plain"), L"");
        EXPECT_EQ(operations.GetTableOwner(L"no_such_table"), L"");
        try {
            operations.GetTableOwner(L"update_x");
            ADD_FAILURE() << "a procedure was given an owner";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Object type does not correspond to a table in the MetaData repository");
        }
    }
}
