// Every repository table, column and sequence that a statement of a
// deployment names is one the schema description (DaoLib/Schema/tables)
// describes, in every repository form: the statements the XML application
// reader writes for a table of every kind, those of the applications the
// build writes (the generator's and the program's own), and those the
// engine's passes write around them. Each statement runs through the
// engine's statement execution on a recorded repository, so that what is
// looked at is what reaches the repository, tokens resolved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"
#include "KelCli/tests/recorded/RecordedStatementRun.h"
#include "tests/stand/StatementColumns.h"

namespace Orvalin::KelCli {
// Named, so that its helpers meet no other file's in a unity batch.
namespace deployment_statement_columns {

namespace fs = std::filesystem;
using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;

// Words of the statements that look like column names but are none: the
// functions and key expressions of the repository forms.
const std::set<std::wstring> NotColumns = {L"current_timestamp", L"ident_current", L"scope_identity"};

const Stand::DescribedSchema& Schema()
{
    static const Stand::DescribedSchema schema =
        Stand::ReadDescribedSchema(fs::path(KEL_SOURCE_DIR) / "DaoLib/Schema/tables");
    return schema;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void InsertBefore(std::string& text, const std::string& anchor, const std::string& inserted)
{
    const auto at = text.find(anchor);
    ASSERT_NE(at, std::string::npos) << anchor;
    text.insert(at, inserted);
}

// A table of the kind on the Netezza target, distributed and organised on
// two of its columns, with every kind of column the reader writes: an
// artificial and a business key, a changing attribute, a DSS column, a
// column with a character set, documentation, a default and UI properties,
// and a foreign key to the sample's dimension.
std::string KindTable(const std::string& name, const std::string& type)
{
    const auto column = [](const std::string& columnName, const std::string& inside) {
        return "<column name=\"" + columnName + "\"><nullable>true</nullable>" + inside + "</column>";
    };
    const auto assigned = [](const std::string& columnType) {
        return "<assigned_column_types><assigned_column_type>" + columnType +
               "</assigned_column_type></assigned_column_types>";
    };
    return "<table name=\"" + name + "\"><target_location>nz_target</target_location><assigned_table_types>" + type +
           "</assigned_table_types><distribution_method type=\"distribute ON hash\"><distribution_columns>"
           "<distribution_column>" +
           name +
           "_key</distribution_column></distribution_columns><organize_columns><organize_column>code"
           "</organize_column></organize_columns></distribution_method><columns>" +
           column(name + "_key", "<pk>true</pk><data_type name=\"integer\"/>" + assigned("Surrogate key")) +
           column("code", "<data_type name=\"varchar\"><size>20</size><charset>LATIN</charset></data_type>" +
                              assigned("Business key") + "<default_value>x</default_value><comments>c</comments>") +
           column("label", "<data_type name=\"varchar\"><size>40</size></data_type>" + assigned("Changing attribute") +
                               "<documentation><subject name=\"Purpose\">p</subject></documentation>"
                               "<uiConfigColumnProperties><uiConfigField name=\"width\">9</uiConfigField>"
                               "</uiConfigColumnProperties>") +
           column("dss_version", "<data_type name=\"integer\"/>") +
           column("dss_load_date", "<data_type name=\"datetime\"/>" + assigned("dss_load_date")) +
           column("dim_customer_key", "<data_type name=\"integer\"/>") + "</columns><indexes><index name=\"" + name +
           "_idx\"><indexed_columns><indexed_column>code</indexed_column></indexed_columns></index></indexes></table>";
}

// The sample application with, besides its own load, stage, dimension,
// fact, view, hub and satellite tables, a table of every further kind the
// reader converts, each joined to the dimension on its artificial key.
std::string EveryKindApplication()
{
    std::string xml = ReadText(Deployment::XapTesting::SampleMartPath());
    InsertBefore(xml, "</storage_target_locations>",
                 "<storage_target_location name=\"nz_target\"><target_location_rdbms>Netezza</target_location_rdbms>"
                 "<target_location_database>nz</target_location_database></storage_target_location>");
    const struct {
        const char* name;
        int code;
    } kinds[] = {{"KPI Fact", 2},    {"Aggregate", 9}, {"Join Index", 20}, {"Retro", 21},    {"Retro Copy", 22},
                 {"Data Store", 26}, {"EDW 3NF", 27},  {"Link", 30},       {"Custom 1", 31}, {"Custom 2", 32}};
    std::string types;
    std::string tables;
    std::string joins;
    for (const auto& kind : kinds) {
        const std::string code = std::to_string(kind.code);
        types += "<table_type name=\"" + std::string(kind.name) + "\" parent=\"More\"><internal_code>" + code +
                 "</internal_code><internal_subtype_code>D</internal_subtype_code></table_type>";
        const std::string name = "kind_" + code;
        tables += KindTable(
            name, "<assigned_table_type parent=\"More\">" + std::string(kind.name) + "</assigned_table_type>");
        joins += "<join><fk_table>" + name +
                 "</fk_table><fk_column>dim_customer_key</fk_column><referenced_table>dim_customer</referenced_table>"
                 "<referenced_column>dim_customer_key</referenced_column><assigned_join_types><assigned_join_type>"
                 "Artificial key</assigned_join_type></assigned_join_types></join>";
    }
    // A dimension view: a view that is a dimension too.
    tables += KindTable("kind_12",
                        "<assigned_table_type parent=\"View\">View</assigned_table_type>"
                        "<assigned_table_type parent=\"Dimension\">Dimension</assigned_table_type>");
    InsertBefore(xml, "</table_types>", types);
    InsertBefore(xml, "</tables>", tables);
    InsertBefore(xml, "</joins>", joins);
    return xml;
}

// The statements of an application's data, each without its marker.
std::vector<std::wstring> CutStatements(Deployment::ApplicationDataReader& data)
{
    std::vector<std::wstring> statements;
    Deployment::StatementCutter cutter(data, [] {});
    cutter.Start();
    const std::wstring post = Deployment::PostStatementMarker;
    for (CString piece; cutter.Next(piece);) {
        std::wstring statement =
            piece.size() > Deployment::StatementTextOffset ? piece.substr(Deployment::StatementTextOffset) : L"";
        if (statement.starts_with(post))
            statement.erase(0, post.size());
        if (!statement.empty())
            statements.push_back(statement);
    }
    return statements;
}

std::vector<std::wstring> XmlStatements(const std::string& xml, Deployment::XapTesting::Repository repository)
{
    auto file = Deployment::XapTesting::ApplicationFile(Deployment::XapTesting::ScratchFile(xml), repository);
    file->SetMetaSchema(L"dw_meta");
    EXPECT_TRUE(file->LoadApplication()) << Utf16ToUtf8(file->ErrorText());
    const CString text = Deployment::XapTesting::AllStatements(*file);
    EXPECT_EQ(file->ErrorText(), L"");
    Deployment::LineApplicationData data(L"xml", [&text](bool start, CString& buffer) {
        if (!start)
            return false;
        buffer = text;
        return true;
    });
    return CutStatements(data);
}

std::vector<std::wstring> FileStatements(const fs::path& path)
{
    Deployment::ApplicationTextFile file;
    EXPECT_TRUE(file.Open(Utf8ToUtf16(path.string()))) << path;
    Deployment::FileApplicationData data(file);
    return CutStatements(data);
}

// The engine over a recorded repository of the form, its re-keyer made as
// a run makes it first, and every look-up answered with no row; with
// `findObjects`, objects and their columns are found by name.
struct EngineRun : StatementRecording::RecordedStatementRun {
    EngineRun(const RdbmsForm& form, bool findObjects) : RecordedStatementRun(form)
    {
        model.SetMetaSchemaPrefix(form.prefix);
        InitialiseMetaSessionValues(
            {form.rdbmsType, repository.r.sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
        access.ConnectMetaRepository(L"", L"", L"", 1);
        controller.RunDeployPhase(StatementRecording::RecordedEngine::DeployPhase::Rekeyer, {});
        if (findObjects) {
            repository.r.AnswerNamed<Dao::ObjObjectTableRow>(L"vq_obj_object\nWHERE UPPER(oo_name) = UPPER(",
                                                             {{{L"oo_obj_key", L"7"}, {L"oo_type_key", L"6"}}});
            repository.r.AnswerInteger(L"_col_key FROM ", {L"8"});
        }
        auto& sql = repository.r.sql;
        sql.When(L"^\\s*(SELECT|select|WITH|with)\\b", Stand::RecordedSql::Match::Regex);
        for (int i = 1; i <= 150; ++i)
            sql.Column(L"c" + std::to_wstring(i), "varchar");
        repository.r.ChangesTouchARow();
        sql.ClearLog();
    }
    ~EngineRun() { ResetMetaSessionGlobals(); }

    // What reached the repository when the engine executed the statements,
    // each in turn whatever the one before it threw.
    std::vector<std::wstring> ExecuteEach(const std::vector<std::wstring>& statements)
    {
        for (const std::wstring& statement : statements) {
            try {
                controller.ExecuteSqlOnRdbms(statement, context);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what() << " executing " << Utf16ToUtf8(statement);
            }
        }
        return repository.r.sql.Statements();
    }
};

std::vector<std::wstring> Executed(const RdbmsForm& form, const std::vector<std::wstring>& statements,
                                   bool findObjects = false)
{
    return EngineRun(form, findObjects).ExecuteEach(statements);
}

// The statement with each source mapping column token that names its
// column and table in "#" marks given a key: the recorded repository reads
// back no column keys for the re-keyer to put in their place.
std::wstring WithColumnKeys(std::wstring statement)
{
    const std::wstring token = L"_VQ&SUB_MC_";
    for (auto at = statement.find(token); at != std::wstring::npos; at = statement.find(token, at)) {
        auto end = at;
        for (int marks = 0; marks < 4 && end != std::wstring::npos; ++marks)
            end = statement.find(L'#', end + 1);
        if (end == std::wstring::npos)
            break;
        statement.replace(at, end + 1 - at, L"0");
    }
    return statement;
}

void ExpectDescribed(std::vector<std::wstring> statements, const std::string& what)
{
    for (std::wstring& statement : statements)
        statement = WithColumnKeys(statement);
    for (const auto& [name, statement] : Stand::UndescribedNames(Schema(), statements, NotColumns))
        ADD_FAILURE() << what << ": " << Utf16ToUtf8(name)
                      << " has no description; named by: " << Utf16ToUtf8(statement);
}

bool Names(const std::vector<std::wstring>& statements, const std::wstring& text)
{
    for (const std::wstring& statement : statements)
        if (statement.find(text) != std::wstring::npos)
            return true;
    return false;
}

TEST(DeploymentStatementColumnsRecorded, TablesOfEveryKindFromAnXmlApplicationInEveryForm)
{
    using Deployment::XapTesting::Repository;
    const std::string xml = EveryKindApplication();
    const struct {
        const RdbmsForm* form;
        Repository repository;
    } forms[] = {{&Dao::Testing::SqlServerForm, Repository::SqlServer},
                 {&Dao::Testing::OracleForm, Repository::Oracle},
                 {&Dao::Testing::TeradataForm, Repository::Teradata},
                 {&Dao::Testing::Db2Form, Repository::Db2}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form->name);
        // The column properties of a table reach the repository only when
        // the table and its columns are found.
        const std::vector<std::wstring> statements = Executed(*f.form, XmlStatements(xml, f.repository), true);
        for (const wchar_t* table :
             {L"vq_fact_col", L"vq_dim_col", L"vq_stage_col", L"vq_load_col", L"vq_agg_col", L"vq_view_col",
              L"vq_join_col", L"vq_retro_col", L"vq_ods_col", L"vq_normal_col", L"vq_index_col",
              L"vq_column_attributes", L"vq_source_mapping_col", L"vq_table_joins"})
            EXPECT_TRUE(Names(statements, table)) << "no statement writes " << Utf16ToUtf8(table);
        ExpectDescribed(statements, f.form->name);
    }
}

TEST(DeploymentStatementColumnsRecorded, TheApplicationsTheBuildWritesInEveryForm)
{
    const struct {
        const RdbmsForm* form;
        const char* folder;  // of the generator's applications
        const char* number;  // of the program's own
    } forms[] = {{&Dao::Testing::SqlServerForm, "SqlServer", "SQLT"},
                 {&Dao::Testing::OracleForm, "Oracle", "VQLT"},
                 {&Dao::Testing::TeradataForm, "Teradata", "TERT"},
                 {&Dao::Testing::Db2Form, "Db2", "DB2T"}};
    const fs::path generated = fs::path(KEL_BINARY_DIR) / "applications";
    const fs::path supplied = fs::path(KEL_BINARY_DIR) / "bin" / "Application";
    std::set<std::string> applications;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form->name);
        std::vector<std::wstring> statements;
        for (const auto& application : fs::directory_iterator(generated)) {
            const fs::path folder = application.path() / f.folder;
            if (!fs::is_directory(folder))
                continue;
            for (const auto& file : fs::directory_iterator(folder))
                if (file.path().filename().string().starts_with("app_data_")) {
                    applications.insert(application.path().filename().string());
                    for (std::wstring& statement : FileStatements(file.path()))
                        statements.push_back(std::move(statement));
                }
        }
        if (fs::is_directory(supplied))
            for (const auto& file : fs::directory_iterator(supplied))
                if (file.path().filename().string().starts_with("app_data_" + std::string(f.number) + "_")) {
                    applications.insert(file.path().filename().string());
                    for (std::wstring& statement : FileStatements(file.path()))
                        statements.push_back(std::move(statement));
                }
        ExpectDescribed(Executed(*f.form, statements), f.form->name);
    }
    for (const char* application : {"WHSE_1", "WHSE_3", "SMPL_1", "OLAP_1", "app_data_SQLT_base_1.vqt",
                                    "app_data_VQLT_templates.vqt", "app_data_TERT_dv2templates.vqt"})
        EXPECT_TRUE(applications.count(application)) << application << " was not looked at";
}

TEST(DeploymentStatementColumnsRecorded, TheEnginesOwnStatementsForObjectsOfEveryKindInEveryForm)
{
    // Beyond the kinds the engine knows, so that a kind added later is
    // covered too.
    constexpr int LastKind = 60;
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        EngineRun run(form, false);
        run.model.Reset(false, 1);
        for (int kind = 0; kind <= LastKind; ++kind) {
            run.model.AddApplicationObject(1000 + kind, kind, L"object_" + std::to_wstring(kind));
            run.model.SetNewKeyByKey(1000 + kind, 2000 + kind);
            run.model.AddJob(1000 + kind, L"job_" + std::to_wstring(kind));
        }
        using Phase = StatementRecording::RecordedEngine::DeployPhase;
        try {
            run.controller.RunDeployPhase(Phase::Options, {});
            run.controller.RunDeployPhase(Phase::ExecutionContext, {});
            // What replacing and deleting an object writes.
            for (int kind = 0; kind <= LastKind; ++kind) {
                const CString name = L"object_" + std::to_wstring(kind);
                run.controller.AllVersion(2000 + kind, name, kind, L"described");
                run.controller.DeleteObjectRows(2000 + kind, name, kind);
            }
            // The passes after the application's statements.
            for (const Phase phase :
                 {Phase::DataVaultRelationships, Phase::RestoreProcedureKeys, Phase::RestoreCubeKeys,
                  Phase::RestoreJobKeys, Phase::RestoreMonitorKeys, Phase::LoadTables, Phase::VirtualCubeDimensions,
                  Phase::OlapAttributeKeys, Phase::JoinsAndZeroKeys, Phase::Completion})
                run.controller.RunDeployPhase(phase, {});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        const std::vector<std::wstring> statements = run.repository.r.sql.Statements();
        for (const wchar_t* table : {L"vq_dim_col", L"vq_olap_dim_att", L"vq_cube_tab", L"vq_normal_col"})
            EXPECT_TRUE(Names(statements, table)) << "no statement names " << Utf16ToUtf8(table);
        ExpectDescribed(statements, form.name);
    }
}

}  // namespace deployment_statement_columns
}  // namespace Orvalin::KelCli
