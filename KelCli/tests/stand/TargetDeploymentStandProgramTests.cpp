// The real program deploys the application WHSE 1 (a fact table with an
// artificial key and comments, its index and a view over it) onto a
// PostgreSQL database reached through a ParAccel connection that
// "connection add" made, on a copy of the repository the program's
// "repository create" made for the run, in each RDBMS form: what the target holds after
// the first deployment, and each exists option of a second one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "KelCli/tests/stand/WarehouseRun.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::HasSubstr;
using ::testing::Not;
using Testing::WarehouseRun;

namespace fs = std::filesystem;

// The DDL file's text, whether written as UTF-16 or 8-bit, without CR.
std::string DdlFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        text = Utf16ToUtf8(DecodeUtf16LeText(bytes.substr(2)));
    else
        text = bytes;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

TEST(TargetDeploymentStandProgram, TheTableIndexAndViewsAreMadeAndEachExistsOptionActs)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        run.Prepare();

        // New: the table with its comments and sequence, the index, and the
        // view over a view, which fails first and is made on the retry.
        const auto first = run.Deploy("");
        ASSERT_THAT(first.out, HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        EXPECT_EQ(run.LatestStatus(), L"Completed");
        EXPECT_EQ(run.Columns(), L"fact_orders_key,region,amount") << first.out;
        EXPECT_EQ(run.OnTarget(L"SELECT obj_description('sales.fact_orders'::regclass, 'pg_class') || '|' || "
                               L"col_description('sales.fact_orders'::regclass, 2)"),
                  L"Orders by region|Where it was ordered");
        EXPECT_EQ(run.OnTarget(L"SELECT nextval('sales.ford_seq')"), L"1");
        EXPECT_EQ(run.OnTarget(L"SELECT indexname FROM pg_indexes WHERE schemaname = 'sales'"), L"fact_orders_ix");
        EXPECT_EQ(run.OnTarget(L"SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.views "
                               L"WHERE table_schema = 'sales'"),
                  L"v_orders,v_top_regions");
        for (const char* text : {"Table  sales.fact_orders created.", "Table  sales.fact_orders comments added.",
                                 "Sequence ford_seq created.", "View  sales.v_orders created.",
                                 "Index  fact_orders_ix created.", "View (re) created on retry"})
            EXPECT_THAT(first.out, HasSubstr(text)) << first.out;
        run.direct.Execute(L"INSERT INTO sales.fact_orders VALUES (1, 'North', 2.5)");

        // NOTHING: told that they exist (with the row count) and left.
        const fs::path dataFolder = fs::path(KelTest::ScratchFolder()) / "whse_data";
        fs::remove_all(dataFolder);
        const auto nothing = run.Deploy(
            "<Fact_Exists>NOTHING</Fact_Exists><View_Exists>NOTHING</View_Exists>"
            "<Index_Fact_Exists>NOTHING</Index_Fact_Exists><Row_Counts_On_Load>Yes</Row_Counts_On_Load>",
            {}, 1, "Warehouse", dataFolder.string());
        EXPECT_THAT(nothing.out, HasSubstr("The table sales.fact_orders already exists and contains 1 rows of data."))
            << nothing.out;
        EXPECT_THAT(nothing.out, HasSubstr("The view sales.v_orders already exists.")) << nothing.out;
        EXPECT_THAT(KelCommandTest::ProgramLogText(dataFolder),
                    HasSubstr("Ignoring the table fact_orders because the object type 5 is disabled via options"));
        fs::remove_all(dataFolder);
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM sales.fact_orders"), L"1");

        // ALTER: the column the target lacks is added; one only the target
        // has needs a drop, refused while drops are off.
        run.direct.Execute(L"DROP VIEW sales.v_top_regions");
        run.direct.Execute(L"DROP VIEW sales.v_orders");
        run.direct.Execute(L"ALTER TABLE sales.fact_orders DROP COLUMN amount");
        run.direct.Execute(L"ALTER TABLE sales.fact_orders ADD COLUMN legacy integer");
        const std::string alterOptions =
            "<Fact_Exists>ALTER</Fact_Exists><View_Exists>NOTHING</View_Exists>"
            "<Index_Fact_Exists>NOTHING</Index_Fact_Exists>";
        const auto altered = run.Deploy(alterOptions + "<Fact_Column_Drop>No</Fact_Column_Drop>");
        EXPECT_EQ(run.Columns(), L"fact_orders_key,region,legacy,amount") << altered.out;
        EXPECT_THAT(altered.out,
                    HasSubstr("Table Altered - ALTER TABLE sales.fact_orders ADD amount numeric(10,2) NULL"))
            << altered.out;
        const std::string dropNote = "** NOTE ** this object requires a column drop which is disabled.";
        EXPECT_THAT(altered.out, HasSubstr(dropNote)) << altered.out;
        // With drops allowed the drop is accepted; the ParAccel comparison
        // gives it no statement, so the column and the row stay.
        const auto dropping = run.Deploy(alterOptions + "<Fact_Column_Drop>Yes</Fact_Column_Drop>");
        EXPECT_THAT(dropping.out, Not(HasSubstr(dropNote))) << dropping.out;
        EXPECT_EQ(run.Columns(), L"fact_orders_key,region,legacy,amount");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM sales.fact_orders"), L"1");

        // RECREATE: dropped (once the views that depend on it are gone, as
        // PostgreSQL wants) and made empty as the repository has it; the
        // views are made again.
        run.direct.Execute(L"DROP VIEW IF EXISTS sales.v_top_regions");
        run.direct.Execute(L"DROP VIEW IF EXISTS sales.v_orders");
        const auto recreated = run.Deploy("<Fact_Exists>RECREATE</Fact_Exists><View_Exists>RECREATE</View_Exists>");
        EXPECT_EQ(run.Columns(), L"fact_orders_key,region,amount") << recreated.out;
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM sales.fact_orders"), L"0");
        EXPECT_THAT(recreated.out, HasSubstr("Table  sales.fact_orders dropped.")) << recreated.out;
        EXPECT_THAT(recreated.out, HasSubstr("Table  sales.fact_orders created."));
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM information_schema.views WHERE table_schema = 'sales'"), L"2");

        // WHSE 2 deletes them: the table is dropped, its tasks leave their
        // jobs with their dependencies, and a job task of another job whose
        // key happens to be the table's stays.
        const std::wstring& p = run.p;
        const std::wstring table =
            run.Repository(L"SELECT oo_obj_key FROM " + p + L"vq_obj_object WHERE oo_name = 'fact_orders'");
        for (const wchar_t* job : {L"41, 'load_orders'", L"42, 'nightly'"})
            run.check.Execute(L"INSERT INTO " + p + L"vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (" +
                              std::wstring(job) + L")");
        run.check.Execute(L"INSERT INTO " + p +
                          L"vq_wrk_task_ctrl (wtc_job_key, wtc_task_key, wtc_obj_key, wtc_name, wtc_type) VALUES "
                          L"(41, 1, " +
                          table + L", 't41_1', 'T'), (42, 3, " + table + L", 't42_3', 'J'), (42, 4, 0, 't42_4', 'T')");
        run.check.Execute(
            L"INSERT INTO " + p +
            L"vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) VALUES (42, 3, 4)");
        const auto deleted = run.Deploy("", {}, 2);
        EXPECT_THAT(deleted.out, HasSubstr("Has been versioned, deleted and dropped.")) << deleted.out << deleted.err;
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'sales'"), L"0");
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_wrk_task_ctrl WHERE wtc_job_key = 41"), L"0");
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_wrk_task_ctrl WHERE wtc_job_key = 42"), L"2");
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_wrk_dependency"), L"1");

        // Onto a target whose schema is missing nothing can be made: the
        // deployment runs to its end and says it failed.
        run.direct.Execute(L"DROP SCHEMA sales CASCADE");
        const auto schemaless = run.Deploy("");
        EXPECT_THAT(schemaless.out, HasSubstr("\t\tField \"Create Count\" -> [0]")) << schemaless.out;
        EXPECT_THAT(schemaless.out, HasSubstr("objects could not be created, altered, dropped or compiled on their "
                                              "targets.]"))
            << schemaless.out;
        EXPECT_THAT(schemaless.out,
                    HasSubstr("An error occurred. Deploying the application failed: 0 repository statements and 4 "
                              "target objects failed\n"))
            << schemaless.out;
        EXPECT_THAT(schemaless.out, Not(HasSubstr("Deploying the application succeeded")));
        EXPECT_EQ(run.LatestStatus(), L"Partial Install");
        EXPECT_EQ(run.Repository(L"SELECT kaal_result_code FROM " + p +
                                 L"vq_kel_api_audit_log WHERE kaal_key = (SELECT MAX(kaal_key) FROM " + p +
                                 L"vq_kel_api_audit_log)"),
                  L"1");

        // Without applying, with the DDL logged: nothing reaches PostgreSQL,
        // the DDL file holds each statement followed by a blank line.
        run.direct.Execute(L"CREATE SCHEMA sales");
        const fs::path ddl = fs::path(KelTest::ScratchFolder()) / "whse_ddl.sql";
        fs::remove(ddl);
        const auto logged = run.Deploy("<Apply_Changes>No</Apply_Changes><Log_DDL>Yes</Log_DDL><DDL_FileName>" +
                                       ddl.string() + "</DDL_FileName>");
        EXPECT_THAT(logged.out, HasSubstr("Deploying the application succeeded")) << logged.out << logged.err;
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'sales'"), L"0");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM information_schema.sequences WHERE sequence_schema = 'sales'"),
                  L"0");
        const std::string text = DdlFileText(ddl);
        for (const char* statement :
             {"CREATE TABLE sales.fact_orders", "COMMENT ON TABLE sales.fact_orders IS 'Orders by region'",
              "COMMENT ON COLUMN sales.fact_orders.region IS 'Where it was ordered'", "CREATE SEQUENCE",
              "CREATE INDEX fact_orders_ix ON sales.fact_orders (region)", "VIEW sales.v_orders",
              "VIEW sales.v_top_regions"})
            EXPECT_THAT(text, HasSubstr(statement)) << text;
        EXPECT_THAT(text, Not(HasSubstr("{VQ_EOS}")));
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
        fs::remove(ddl);

        // Every deployment logged on as the one anonymous user, whose empty
        // name Oracle holds as NULL; on Oracle each session was named after
        // the login, by a call of the procedure as a procedure.
        EXPECT_EQ(run.Repository(L"SELECT COUNT(*) FROM " + p + L"vq_user_adm WHERE ua_name IS NULL OR ua_name = ''"),
                  L"1");
        const std::wstring named =
            run.Repository(L"SELECT COUNT(*) FROM public.kel_stand_call WHERE name = 'DBMS_SESSION.set_identifier'");
        if (form.name == "Oracle")
            EXPECT_NE(named, L"0");
        else
            EXPECT_EQ(named, L"0");

        // Neither the create, nor the connection's addition, nor any of the
        // deployments sent SQL Server a date text its login's language
        // decides, or an identity read outside the request that made it.
        EXPECT_THAT(Stand::SqlServerSessionDependence(), ::testing::IsEmpty());
    }
}

// A name that its connection or target row gives and that PostgreSQL would
// not take as one name: each would have closed the CREATE TABLE after a
// table of its own and made another, under the target login of the run.
// Each is refused, naming the connection, the field and the value, the
// deployment fails, and the target holds no table, view, index or sequence
// in any schema.
TEST(TargetDeploymentStandProgram, ANameThatIsNotOneNameOnTheTargetIsRefusedAndNothingIsMade)
{
    struct HostileName {
        const wchar_t* field;
        std::wstring update;  // of the repository, %V the value
        std::wstring value;   // %D the target's database
        std::string told;
    };
    const std::vector<HostileName> cases = {
        {L"dc_database_id", L"vq_dbc_connect SET dc_database_id = %V WHERE dc_name = 'Warehouse'",
         L"sales.x (i int); CREATE TABLE sales.pwned (j int); CREATE TABLE %D",
         "the database (dc_database_id) of the connection Warehouse"},
        {L"dt_schema", L"vq_dbc_target SET dt_schema = %V WHERE dt_target_key = 1",
         L"x (i int); CREATE TABLE sales.pwned (j int); CREATE TABLE sales",
         "the schema (dt_schema) of the target whse_target of the connection Warehouse"},
        {L"dt_database", L"vq_dbc_target SET dt_database = %V WHERE dt_target_key = 1",
         L"%D.sales.x (i int); /* */ CREATE TABLE %D",
         "the database (dt_database) of the target whse_target of "
         "the connection Warehouse"},
    };
    const StandForm form = Dao::Testing::StandForms().front();
    for (const HostileName& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.field));
        WarehouseRun run(form);
        run.Prepare();
        const std::wstring database = run.OnTarget(L"SELECT current_database()");
        std::wstring value = c.value;
        for (std::size_t at = value.find(L"%D"); at != std::wstring::npos; at = value.find(L"%D"))
            value.replace(at, 2, database);
        std::wstring update = c.update;
        update.replace(update.find(L"%V"), 2, L"'" + value + L"'");
        run.check.Execute(L"UPDATE " + run.p + update);

        const auto refused = run.Deploy("");
        const std::string told = "The object fact_orders is not sent to its target: " + c.told + ", \"" +
                                 Utf16ToUtf8(value) + "\", is not one ParAccel name.";
        EXPECT_TRUE(KelCommandTest::ReportedInMessages(refused.out, "fact_orders", told)) << told << "\n"
                                                                                          << refused.out << refused.err;
        EXPECT_THAT(refused.out, HasSubstr("An error occurred. Deploying the application failed")) << refused.out;
        EXPECT_THAT(refused.out, Not(HasSubstr("Deploying the application succeeded")));
        EXPECT_EQ(run.LatestStatus(), L"Partial Install");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               L"WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema'"),
                  L"0")
            << run.OnTarget(
                   L"SELECT string_agg(n.nspname || '.' || c.relname, ',') FROM pg_class c JOIN "
                   L"pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname NOT LIKE 'pg\\_%' AND "
                   L"n.nspname <> 'information_schema'");
    }
}

// A copy of the application WHSE 1 whose data file holds the value in
// place of what the first row holding `row` gives as `given` (a quoted text,
// its closing parenthesis kept); empty when no row holds it.
fs::path ApplicationWithRowChanged(const StandForm& form, const std::wstring& row, const std::wstring& given,
                                   const std::wstring& value)
{
    const fs::path generated = Testing::GeneratedApplicationFolder("WHSE_1", Testing::ApplicationFormFolder(form));
    const fs::path folder = fs::path(KelTest::ScratchFolder()) / "whse_hostile";
    fs::remove_all(folder);
    fs::copy(generated, folder);
    const fs::path data = folder / "app_data_WHSE_1.vqt";
    std::vector<std::wstring> lines;
    std::wistringstream text(Utf8ToUtf16(DdlFileText(data)));
    bool changed = false;
    for (std::wstring line; std::getline(text, line);) {
        const std::size_t found = line.find(row);
        const std::size_t at = found == std::wstring::npos ? found : line.find(given, found);
        if (!changed && at != std::wstring::npos) {
            const bool closing = given.back() == L')';
            line.replace(at, given.size(), L"'" + value + L"'" + (closing ? L")" : L""));
            changed = true;
        }
        lines.push_back(line);
    }
    if (!changed)
        return {};
    Testing::WriteApplicationFile(data, lines);
    return folder;
}

// A name or data type that the application's data file gives its index, its
// views' columns or its table's columns, and that would have closed the
// statement and dropped the table v of the target under the target login:
// each is refused by its field, the object is counted failed with what
// depends on it, the deployment fails, and the target keeps v and gains
// nothing of the text.
TEST(TargetDeploymentStandProgram, ANameOrDataTypeOfTheApplicationsRowsThatAddsAStatementIsRefused)
{
    struct HostileRow {
        const char* field;
        std::wstring row;    // the text of the data file's row that is changed
        std::wstring given;  // what it holds there
        std::wstring value;  // what it holds instead
        std::string told;    // the refusal's words after the object
    };
    const std::vector<HostileRow> cases = {
        {"ih_index_name", L"vq_index_header", L"'fact_orders_ix'",
         L"x ON sales.fact_orders (region); DROP TABLE v; CREATE INDEX z",
         "of the table fact_orders is not sent to its target: its name (ih_index_name), on the target of the table "
         "sales.fact_orders, "},
        {"ic_column", L"vq_index_col", L"'region'", L"region); DROP TABLE v; SELECT (1",
         "of the table fact_orders is not sent to its target: its column 1 (ic_column), on the target of the table "
         "sales.fact_orders, "},
        {"vc_src_table", L"64001, 'region', 1,", L"'fact_orders'", L"x;DROP TABLE v",
         "The object v_orders is not sent to its target: the source table (vc_src_table) of its column 1, "},
        {"vc_src_column", L"64001, 'region', 1,", L"'region')",
         L"region FROM sales.fact_orders; DROP TABLE v; SELECT fact_orders.region",
         "The object v_orders is not sent to its target: the source column (vc_src_column) of its column 1, "},
        {"fc_data_type", L"62002, 'region'", L"'varchar(20)'", L"varchar(20)); DROP TABLE v; CREATE TABLE t2 (c int",
         "The object fact_orders is not sent to its target: the data type (fc_data_type) of its column 2, "},
    };
    const StandForm form = Dao::Testing::StandForms().front();
    for (const HostileRow& c : cases) {
        SCOPED_TRACE(c.field);
        const fs::path folder = ApplicationWithRowChanged(form, c.row, c.given, c.value);
        ASSERT_FALSE(folder.empty());

        WarehouseRun run(form);
        run.Prepare();
        run.direct.Execute(L"CREATE TABLE public.v (i integer)");
        run.applicationFolder = (folder / "").string();
        const auto refused = run.Deploy("");
        const std::string told = c.told + "\"" + Utf16ToUtf8(c.value) + "\", is not one ParAccel " +
                                 (std::string(c.field) == "fc_data_type" ? "data type." : "name.");
        EXPECT_THAT(refused.out, HasSubstr(told + "]")) << refused.out << refused.err;
        EXPECT_THAT(refused.out, HasSubstr("An error occurred. Deploying the application failed")) << refused.out;
        EXPECT_THAT(refused.out, Not(HasSubstr("Deploying the application succeeded")));
        EXPECT_EQ(run.LatestStatus(), L"Partial Install");
        EXPECT_EQ(
            run.OnTarget(L"SELECT string_agg(n.nspname || '.' || c.relname, ',' ORDER BY c.relname) FROM pg_class "
                         L"c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relname IN ('v', 't2', 'z')"),
            L"public.v");
        // What the refused object carries is not on the target, nor what
        // stands on it: a view over a refused view, an index on a refused
        // table.
        const std::string field = c.field;
        if (field == "fc_data_type") {
            EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   L"WHERE n.nspname = 'sales' AND c.relkind IN ('r', 'i', 'v')"),
                      L"0");
        }
        if (field.starts_with("vc_")) {
            EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM information_schema.views WHERE table_schema = 'sales'"),
                      L"0");
        }
        if (field.starts_with("i")) {
            EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'sales' AND indexname <> "
                                   L"'fact_orders_pkey'"),
                      L"0");
        }
        fs::remove_all(folder);
    }
}

// A copy of the application WHSE 1 whose table has the name given (as the
// repository holds it) in place of fact_orders.
fs::path ApplicationWithTableNamed(const StandForm& form, const std::wstring& name)
{
    const fs::path generated = Testing::GeneratedApplicationFolder("WHSE_1", Testing::ApplicationFormFolder(form));
    const fs::path folder = fs::path(KelTest::ScratchFolder()) / "whse_named";
    fs::remove_all(folder);
    fs::copy(generated, folder);
    for (const auto& [file, from, to] :
         {std::tuple{"app_data_WHSE_1.vqt", std::wstring(L"'fact_orders'"),
                     L"'" + ReplaceAll(name, L"'", L"''") + L"'"},
          std::tuple{"app_obj_WHSE_1.vqt", std::wstring(L";fact_orders;"), L";" + name + L";"}}) {
        std::vector<std::wstring> lines;
        std::wistringstream text(Utf8ToUtf16(DdlFileText(folder / file)));
        for (std::wstring line; std::getline(text, line);)
            lines.push_back(ReplaceAll(line, from, to));
        Testing::WriteApplicationFile(folder / file, lines);
    }
    return folder;
}

// Table names each legal on the target, delimited or not, beyond ASCII or
// not, as the catalogue holds them: the first deployment makes the table,
// its index and views, and the second finds them all where they stand and
// succeeds too, leaving one table.
TEST(TargetDeploymentStandProgram, ATableOfEachLegalNameIsFoundByTheSecondDeployment)
{
    const StandForm form = Dao::Testing::StandForms().front();
    const std::pair<std::wstring, std::wstring> names[] = {
        {L"\"Fact Orders\"", L"Fact Orders"},
        {L"\"FactOrders\"", L"FactOrders"},
        {L"ταμείο", L"ταμείο"},
        {L"fäct_ördérs", L"fäct_ördérs"},
    };
    for (const auto& [name, catalogued] : names) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        const fs::path folder = ApplicationWithTableNamed(form, name);
        WarehouseRun run(form);
        run.Prepare();
        run.applicationFolder = (folder / "").string();
        for (const bool second : {false, true}) {
            SCOPED_TRACE(second ? "second" : "first");
            const auto deployed = run.Deploy("");
            EXPECT_THAT(deployed.out, HasSubstr("Deploying the application succeeded")) << deployed.out << deployed.err;
            const std::string table = "sales." + Utf16ToUtf8(name);
            EXPECT_THAT(deployed.out,
                        HasSubstr(second ? "The table " + table + " already exists." : "Table  " + table + " created."))
                << deployed.out;
            EXPECT_EQ(run.LatestStatus(), L"Completed");
            EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   L"WHERE n.nspname = 'sales' AND c.relkind IN ('r', 'v')"),
                      L"3");
            EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'sales' AND tablename = " +
                                   QuoteSqlString(catalogued)),
                      L"1");
        }
        fs::remove_all(folder);
    }
}

// A copy of the application WHSE 1 whose view v_orders has one replica with
// the values given (no target of its own: beside its view).
fs::path ApplicationWithReplica(const StandForm& form, const std::wstring& name, const std::wstring& schema)
{
    const fs::path generated = Testing::GeneratedApplicationFolder("WHSE_1", Testing::ApplicationFormFolder(form));
    const fs::path folder = fs::path(KelTest::ScratchFolder()) / "whse_replica";
    fs::remove_all(folder);
    fs::copy(generated, folder);
    const fs::path data = folder / "app_data_WHSE_1.vqt";
    std::vector<std::wstring> lines;
    std::wistringstream text(Utf8ToUtf16(DdlFileText(data)));
    for (std::wstring line; std::getline(text, line);) {
        lines.push_back(line);
        if (line.find(L"64002, 'amount'") != std::wstring::npos)
            lines.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_view_repl (vr_obj_key, vr_repl_key, vr_view_name, "
                L"vr_target_key, vr_schema, vr_order) VALUES ((SELECT oo_obj_key FROM "
                L"_VQ&DATABASE_vq_obj_object WHERE oo_name = 'v_orders'), 1, " +
                QuoteSqlString(name) + L", -1, " + QuoteSqlString(schema) + L", 1)");
    }
    Testing::WriteApplicationFile(data, lines);
    return folder;
}

// A replica of a view goes beside it, on the view's own connection, when it
// has no target of its own. One its target refuses, or one with a name that
// would add a statement, fails the view: the deployment says which and
// fails, and the target gains nothing of the text.
TEST(TargetDeploymentStandProgram, AViewsReplicaIsMadeBesideItAndAFailedReplicaFailsTheDeployment)
{
    const StandForm form = Dao::Testing::StandForms().front();
    struct ReplicaCase {
        std::wstring name;
        std::wstring schema;
        std::string told;  // empty: made
    };
    const ReplicaCase cases[] = {
        {L"v_orders_copy", L"sales", ""},
        {L"v_orders_copy", L"nowhere",
         "The replicas of the view sales.v_orders were not all created: Create View sales.v_orders has failed."},
        {L"v_copy AS SELECT 1; DROP TABLE v; CREATE VIEW sales.w", L"sales",
         "The replicas of the view sales.v_orders were not all created: The object v_orders is not sent to its "
         "target: the name (vr_view_name) of its replica 1, \"v_copy AS SELECT 1; DROP TABLE v; CREATE VIEW "
         "sales.w\", is not one ParAccel name."},
    };
    for (const ReplicaCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name + L" in " + c.schema));
        const fs::path folder = ApplicationWithReplica(form, c.name, c.schema);
        WarehouseRun run(form);
        run.Prepare();
        run.direct.Execute(L"CREATE TABLE public.v (i integer)");
        run.applicationFolder = (folder / "").string();
        const auto deployed = run.Deploy("");
        const std::wstring views = run.OnTarget(
            L"SELECT string_agg(table_schema || '.' || table_name, ',' ORDER BY table_name) FROM "
            L"information_schema.views WHERE table_schema NOT IN ('information_schema', 'pg_catalog')");
        if (c.told.empty()) {
            EXPECT_THAT(deployed.out, HasSubstr("View  sales.v_orders created.")) << deployed.out << deployed.err;
            EXPECT_THAT(deployed.out, HasSubstr("Deploying the application succeeded")) << deployed.out;
            EXPECT_EQ(views, L"sales.v_orders,sales.v_orders_copy,sales.v_top_regions");
        } else {
            EXPECT_THAT(deployed.out, HasSubstr(c.told)) << deployed.out << deployed.err;
            EXPECT_THAT(deployed.out, HasSubstr("View  sales.v_orders created; its replicas failed.")) << deployed.out;
            EXPECT_THAT(deployed.out, HasSubstr("An error occurred. Deploying the application failed")) << deployed.out;
            EXPECT_THAT(deployed.out, Not(HasSubstr("Deploying the application succeeded")));
            EXPECT_EQ(run.LatestStatus(), L"Partial Install");
            EXPECT_EQ(views, L"sales.v_orders,sales.v_top_regions");
        }
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = 'v'"),
                  L"1");
        fs::remove_all(folder);
    }
}

// A token in a name or data type is replaced before the name or type is
// checked: a parameter (of dss_parameter) or an extended property whose
// value would have closed the statement and dropped the table v is refused
// with the field and the token, in the schema "target modify" gives, an
// index name, a data type and a column name; the deployment fails and the
// target keeps v and gains nothing of the text.
TEST(TargetDeploymentStandProgram, ATokenInANameOrTypeIsReplacedBeforeItIsChecked)
{
    struct TokenCase {
        const char* field;
        std::wstring row;    // the data file's row changed (empty: none)
        std::wstring given;  // what it holds there
        std::wstring value;  // the text with the token in its place
        std::wstring token;  // the token's value
        std::string told;    // the refusal's words up to the row's text
    };
    const std::vector<TokenCase> cases = {
        {"dt_schema", L"", L"", L"sales$PP43C$", L".pwn2 (i int); DROP TABLE public.v; CREATE TABLE sales",
         "The object fact_orders is not sent to its target: the schema (dt_schema) of the target whse_target of the "
         "connection Warehouse, "},
        {"ih_index_name", L"vq_index_header", L"'fact_orders_ix'", L"ix$PP43C$",
         L" ON sales.fact_orders (region); DROP TABLE public.v; CREATE INDEX z",
         "of the table fact_orders is not sent to its target: its name (ih_index_name), on the target of the table "
         "sales.fact_orders, "},
        {"fc_data_type", L"62002, 'region'", L"'varchar(20)'", L"numeric$PP43C$",
         L"(10,2)); DROP TABLE public.v; CREATE TABLE sales.t2 (c int",
         "The object fact_orders is not sent to its target: the data type (fc_data_type) of its column 2, "},
        {"fc_col_name", L"62002, 'region'", L"'region'", L"region$VQL_EXP_P43C$",
         L" int); DROP TABLE public.v; CREATE TABLE sales.t2 (region",
         "The object fact_orders is not sent to its target: the name of its column 2, "},
    };
    const StandForm form = Dao::Testing::StandForms().front();
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.field);
        fs::path folder;
        if (!c.row.empty()) {
            folder = ApplicationWithRowChanged(form, c.row, c.given, c.value);
            ASSERT_FALSE(folder.empty());
        }
        WarehouseRun run(form);
        run.Prepare();
        run.direct.Execute(L"CREATE TABLE public.v (i integer)");
        if (!folder.empty())
            run.applicationFolder = (folder / "").string();
        const std::wstring token = L"'" + c.token + L"'";
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
                          L"('P43C', " +
                          token + L")");
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_ext_prop_def (epd_key, epd_variable_name) VALUES (77, 'P43C')");
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_ext_prop_value (epv_def_key, epv_obj_key, epv_value) SELECT 77, "
                          L"dc_obj_key, " +
                          token + L" FROM " + run.p + L"vq_dbc_connect WHERE dc_name = 'Warehouse'");
        if (c.row.empty()) {
            const auto modified =
                KelCommandTest::RunOnStand(form, {"target", "modify", "--con-name", "Warehouse", "--name",
                                                  "whse_target", "--schema", Utf16ToUtf8(c.value)});
            ASSERT_THAT(modified.out, HasSubstr("Completed successfully")) << modified.out << modified.err;
        }
        const auto refused = run.Deploy("");
        EXPECT_THAT(refused.out, HasSubstr(c.told + "\"" + Utf16ToUtf8(c.value) + "\", is \"")) << refused.out;
        EXPECT_THAT(refused.out, HasSubstr("An error occurred. Deploying the application failed")) << refused.out;
        EXPECT_THAT(refused.out, Not(HasSubstr("Deploying the application succeeded")));
        EXPECT_EQ(
            run.OnTarget(L"SELECT string_agg(n.nspname || '.' || c.relname, ',' ORDER BY c.relname) FROM pg_class "
                         L"c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relname IN ('v', 't2', 'z', "
                         L"'pwn2')"),
            L"public.v");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'sales' AND indexname <> "
                               L"'fact_orders_pkey'"),
                  L"0");
        if (!folder.empty())
            fs::remove_all(folder);
    }
}

// The stamps of the table, its index and its views as name=created|modified.
std::vector<std::wstring> Stamps(const WarehouseRun& run)
{
    std::vector<std::wstring> stamps;
    const std::wstring& p = run.p;
    for (const std::wstring& sql :
         {L"SELECT ft_table_name, ft_dbcreated_dt, ft_dbmodified_dt FROM " + p + L"vq_fact_tab",
          L"SELECT ih_index_name, ih_rebuilt, NULL FROM " + p + L"vq_index_header",
          L"SELECT vt_table_name, vt_dbcreated_dt, vt_dbmodified_dt FROM " + p + L"vq_view_tab ORDER BY vt_table_name"})
        for (const Stand::Row& row : run.check.Query(sql))
            stamps.push_back(row.at(0).value_or(L"") + L"=" + row.at(1).value_or(L"(null)") + L"|" +
                             row.at(2).value_or(L"(null)"));
    return stamps;
}

// Every stamp of the table, its index and its views set to one long before
// these deployments: a stamp kept shows it, one made anew shows the time of
// its deployment, however soon after the one before that deployment ran
// (stamps hold whole seconds).
void BackdateStamps(WarehouseRun& run)
{
    const std::wstring& p = run.p;
    const std::wstring old = L"'2001-02-03 04:05:06'";
    run.check.Execute(L"UPDATE " + p + L"vq_fact_tab SET ft_dbcreated_dt = " + old + L", ft_dbmodified_dt = " + old);
    run.check.Execute(L"UPDATE " + p + L"vq_view_tab SET vt_dbcreated_dt = " + old + L", vt_dbmodified_dt = " + old);
    run.check.Execute(L"UPDATE " + p + L"vq_index_header SET ih_rebuilt = " + old);
}

// A deployment replaces the rows of the objects it brings, and with them
// their stamps: what stands on the target as it stood keeps its stamp
// (unchanged by an alteration that finds nothing to do, or left alone), what
// is made again is stamped anew, and an index dropped with its table made
// again has none.
TEST(TargetDeploymentStandProgram, ARedeploymentKeepsTheStampsOfWhatStandsAsItWas)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        run.Prepare();
        const auto first = run.Deploy("");
        ASSERT_THAT(first.out, HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        ASSERT_EQ(Stamps(run).size(), 4u);
        for (const std::wstring& stamp : Stamps(run))
            EXPECT_THAT(stamp, Not(HasSubstr(L"=(null)"))) << Utf16ToUtf8(stamp);
        BackdateStamps(run);
        const std::vector<std::wstring> made = Stamps(run);

        // The table altered without a change, the index and the views left
        // as they are.
        const auto again = run.Deploy(
            "<Fact_Exists>ALTER</Fact_Exists><View_Exists>NOTHING</View_Exists>"
            "<Index_Fact_Exists>NOTHING</Index_Fact_Exists>");
        ASSERT_THAT(again.out, HasSubstr("Deploying the application succeeded")) << again.out << again.err;
        EXPECT_EQ(Stamps(run), made);

        // The stamps gone, as a run killed outright right after making the
        // objects leaves them: the table and the views, which stand where
        // the repository places them, are stamped again (the index is left
        // to its option, which does not look for it).
        const std::wstring& p = run.p;
        run.check.Execute(L"UPDATE " + p + L"vq_fact_tab SET ft_dbcreated_dt = NULL, ft_dbmodified_dt = NULL");
        run.check.Execute(L"UPDATE " + p + L"vq_view_tab SET vt_dbcreated_dt = NULL, vt_dbmodified_dt = NULL");
        const auto restamped = run.Deploy(
            "<Fact_Exists>ALTER</Fact_Exists><View_Exists>NOTHING</View_Exists>"
            "<Index_Fact_Exists>NOTHING</Index_Fact_Exists>");
        ASSERT_THAT(restamped.out, HasSubstr("Deploying the application succeeded")) << restamped.out << restamped.err;
        const std::vector<std::wstring> back = Stamps(run);
        ASSERT_EQ(back.size(), 4u);
        for (const std::size_t at : {0u, 2u, 3u})
            EXPECT_THAT(back[at], Not(HasSubstr(L"(null)"))) << Utf16ToUtf8(back[at]);
        EXPECT_EQ(back[1], made[1]);

        // The table made again (its views gone first, as PostgreSQL wants),
        // its index left: the table's stamp is new, the index has none.
        BackdateStamps(run);
        run.direct.Execute(L"DROP VIEW sales.v_top_regions");
        run.direct.Execute(L"DROP VIEW sales.v_orders");
        const auto remade =
            run.Deploy("<Fact_Exists>RECREATE</Fact_Exists><Index_Fact_Exists>NOTHING</Index_Fact_Exists>");
        ASSERT_THAT(remade.out, HasSubstr("Table  sales.fact_orders created.")) << remade.out << remade.err;
        const std::vector<std::wstring> now = Stamps(run);
        ASSERT_EQ(now.size(), 4u);
        EXPECT_NE(now[0], made[0]);
        EXPECT_THAT(now[0], Not(HasSubstr(L"=(null)")));
        EXPECT_EQ(now[1], L"fact_orders_ix=(null)|(null)");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'sales'"), L"0");
    }
}

// The table of WHSE 1 draws its keys from a sequence of its own. WHSE 2,
// whose object file holds only a byte-order mark and so no object, drops
// the table with its sequence, and WHSE 1 again makes what it made the first
// time. Where a table holds the sequence's name the sequence cannot be made:
// the deployment fails, counting the table.
TEST(TargetDeploymentStandProgram, ATablesSequenceIsMadeAndDroppedWithIt)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        run.Prepare();
        const std::string version2 =
            Utf16ToUtf8(Testing::GeneratedApplicationFolder("WHSE_2", Testing::ApplicationFormFolder(form)));
        const auto shown = KelCommandTest::RunOnStand(
            form, {"deployment", "show", "--app-dir", version2, "--app-number", "WHSE", "--app-version", "2"});
        EXPECT_THAT(shown.out, HasSubstr(KelCommandTest::HumanField("New Object", "0"))) << shown.out << shown.err;
        EXPECT_THAT(shown.out, Not(HasSubstr(" - New]")));

        const auto first = run.Deploy("");
        EXPECT_THAT(first.out, HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        const std::wstring made = run.TargetObjects();
        EXPECT_THAT(made, HasSubstr(L"ford_seq:S"));
        const auto deleted = run.Deploy("", {}, 2);
        EXPECT_THAT(deleted.out, HasSubstr("Deploying the application succeeded")) << deleted.out << deleted.err;
        EXPECT_THAT(deleted.out, HasSubstr(KelCommandTest::HumanField("Add Count", "0")));
        EXPECT_TRUE(KelCommandTest::ReportedInMessages(deleted.out, "fact_orders", "Sequence ford_seq dropped."))
            << deleted.out;
        EXPECT_EQ(run.TargetObjects(), L"(null) (null)");
        const auto again = run.Deploy("");
        EXPECT_THAT(again.out, HasSubstr("Deploying the application succeeded")) << again.out << again.err;
        EXPECT_THAT(again.out, Not(HasSubstr("Attempt to Create sequence has failed!")));
        EXPECT_EQ(run.TargetObjects(), made);
        EXPECT_EQ(run.OnTarget(L"SELECT nextval('sales.ford_seq')"), L"1");

        run.direct.Execute(L"DROP TABLE sales.fact_orders CASCADE");
        run.direct.Execute(L"DROP SEQUENCE sales.ford_seq");
        run.direct.Execute(L"CREATE TABLE sales.ford_seq (id integer)");
        const auto blocked = run.Deploy("");
        EXPECT_THAT(blocked.out, HasSubstr("Attempt to Create sequence has failed!")) << blocked.out << blocked.err;
        EXPECT_THAT(blocked.out, HasSubstr("An error occurred. Deploying the application failed: 0 repository "
                                           "statements and 1 target object failed\n"));
        EXPECT_THAT(blocked.out, Not(HasSubstr("Deploying the application succeeded")));
        EXPECT_EQ(run.LatestStatus(), L"Partial Install");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM information_schema.sequences"), L"0");
    }
}

// A Greenplum connection's table whose target now names another schema is
// moved there with its rows (a ParAccel target's location is not compared).
TEST(TargetDeploymentStandProgram, ATableWhoseTargetChangedIsMovedToItsNewSchema)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        run.Prepare("Warehouse GP", "Greenplum");
        // Greenplum's own DDL is not PostgreSQL's: the table is described
        // by a first deployment that makes nothing, and made here.
        const auto first = run.Deploy(
            "<Fact_New>NOTHING</Fact_New><View_New>NOTHING</View_New>"
            "<Index_Fact_New>NOTHING</Index_Fact_New>",
            {}, 1, "Warehouse GP");
        ASSERT_THAT(first.out, HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        run.direct.Execute(
            L"CREATE TABLE sales.fact_orders (fact_orders_key integer, region varchar(20), amount "
            L"numeric(10,2))");
        run.direct.Execute(L"INSERT INTO sales.fact_orders VALUES (1, 'North', 2.5)");
        run.direct.Execute(L"CREATE SCHEMA moved");
        run.check.Execute(L"UPDATE " + run.p + L"vq_dbc_target SET dt_name = 'whse_before' WHERE dt_target_key = 1");
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) SELECT 2, "
                          L"dt_connect_key, 'whse_target', 'moved' FROM " +
                          run.p + L"vq_dbc_target WHERE dt_target_key = 1");

        const auto moved = run.Deploy(
            "<Fact_Exists>ALTER</Fact_Exists><View_Exists>NOTHING</View_Exists>"
            "<Index_Fact_Exists>NOTHING</Index_Fact_Exists><Row_Counts_On_Load>Yes</Row_Counts_On_Load>",
            {}, 1, "Warehouse GP");
        EXPECT_EQ(run.Columns(L"moved"), L"fact_orders_key,region,amount") << moved.out << moved.err;
        EXPECT_EQ(run.Columns(L"sales"), L"(null)");
        EXPECT_EQ(run.OnTarget(L"SELECT COUNT(*) FROM moved.fact_orders"), L"1");
        EXPECT_THAT(moved.out, HasSubstr("The table sales.fact_orders already exists and contains 1 rows of data and "
                                         "REQUIRES MOVING."));
        EXPECT_THAT(moved.out, HasSubstr("Moved to schema 'moved' OK."));
    }
}

// A dimension on a Custom connection over a SQLite file, deployed again with
// ALTER: without an Alter DDL template the step ends with the note; with one
// the stand-in template engine gives the block, which adds the column, and
// the column only the target has is refused while drops are off and handed
// to the template, and dropped, once they are on.
TEST(TargetDeploymentStandProgram, ACustomTableIsAlteredThroughItsTemplate)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        WarehouseRun run(form);
        Stand::SqliteTarget lite;
        const auto added = KelCommandTest::RunOnStand(
            form, {"connection", "add", "--name", "Lite", "--con-type", "Database", "--odbc-source",
                   Utf16ToUtf8(lite.Dsn()), "--db-type", "Custom", "--method", "ODBC"});
        ASSERT_THAT(added.out, HasSubstr("Completed successfully")) << added.out << added.err;
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) SELECT 1, dc_obj_key, "
                          L"'whse_target' FROM " +
                          run.p + L"vq_dbc_connect WHERE dc_name = 'Lite'");
        const auto first = run.Deploy("", {}, 3, "Lite");
        ASSERT_THAT(first.out, HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        Stand::OdbcConnection sqlite(lite.Dsn(), Stand::Stand().user, Stand::Stand().password);
        const auto columns = [&] {
            return sqlite.Scalar(L"SELECT group_concat(name, ',') FROM pragma_table_info('cust')").value_or(L"");
        };
        EXPECT_EQ(columns(), L"a,b,c") << first.out;
        sqlite.Execute(L"DROP TABLE cust");
        sqlite.Execute(L"CREATE TABLE cust (a int NOT NULL, b varchar(20), old int)");

        const std::string alter = "<Model_Exists>ALTER</Model_Exists><Model_Column_Drop>No</Model_Column_Drop>";
        const auto untemplated = run.Deploy(alter, {}, 3, "Lite");
        EXPECT_TRUE(KelCommandTest::ReportedInMessages(
            untemplated.out, "cust",
            "** NOTE ** Validate Table failed - No Alter DDL template defined for object 'cust'"))
            << untemplated.out << untemplated.err;
        EXPECT_THAT(untemplated.out, Not(HasSubstr("Table Altered"))) << untemplated.out;
        EXPECT_EQ(columns(), L"a,b,old");

        // The template engine answers with the block it is scripted to give.
        const auto engineGiving = [](const std::string& block) {
            Orvalin::Testing::ServiceScript script;
            script.OnEvaluate("cust alter", 200, "OK", "text/plain", block);
            return std::make_unique<Orvalin::Testing::StandInOperatorSettings>(script);
        };
        auto engine = engineGiving("ALTER TABLE cust ADD c date");
        run.check.Execute(L"INSERT INTO " + run.p +
                          L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (9101, 'cust alter', '6')");
        const auto templated = run.Deploy(alter, {}, 3, "Lite");
        EXPECT_TRUE(KelCommandTest::ReportedInMessages(
            templated.out, "cust.old", "** NOTE ** this object requires a column drop which is disabled."))
            << templated.out << templated.err;
        EXPECT_TRUE(
            KelCommandTest::ReportedInMessages(templated.out, "cust", "Table Altered - ALTER TABLE cust ADD c date"))
            << templated.out;
        EXPECT_EQ(columns(), L"a,b,old,c");
        // Only the accepted change reaches the template; the temporary copy
        // the validation made is gone.
        const auto evaluated = engine->Requests();
        ASSERT_EQ(evaluated.size(), 1u);
        EXPECT_THAT(evaluated[0].body, HasSubstr("\"changes\":[{\"changeType\":{\"_REF\":\"/Types/ChangeType/"
                                                 "ColumnAddition\"},\"data\":{\"columnName\":\"c\"}}]"));
        EXPECT_EQ(sqlite.Scalar(L"SELECT group_concat(name, ',') FROM sqlite_master").value_or(L""), L"cust");

        engine.reset();
        engine = engineGiving("ALTER TABLE cust DROP COLUMN old");
        const auto dropping =
            run.Deploy("<Model_Exists>ALTER</Model_Exists><Model_Column_Drop>Yes</Model_Column_Drop>", {}, 3, "Lite");
        EXPECT_TRUE(KelCommandTest::ReportedInMessages(dropping.out, "cust",
                                                       "Table Altered - ALTER TABLE cust DROP COLUMN old"))
            << dropping.out;
        EXPECT_THAT(dropping.out, Not(HasSubstr("column drop which is disabled"))) << dropping.out;
        ASSERT_EQ(engine->Requests().size(), 1u);
        EXPECT_THAT(engine->Requests()[0].body, HasSubstr("ColumnDeletion\"},\"data\":{\"columnName\":\"old\"}"));
        EXPECT_EQ(columns(), L"a,b,c");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
