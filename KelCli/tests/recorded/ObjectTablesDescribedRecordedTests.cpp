// Every repository table the deployment engine deletes an object's rows
// from or copies into a version is a table of the schema description
// (DaoLib/Schema/tables), from which "repository create" and the stand make
// their tables: the engine runs over a recorded repository for every object
// kind, and the tables its statements name are looked up in the description.
// A copied table has its versioned twin, holding the version number column
// and every column of the table, and where the catalog must find the object
// key the table has exactly one object key column.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Rows/OlapRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/tests/recorded/RecordedDeployer.h"
#include "tests/stand/RepositorySchema.h"

namespace Orvalin::KelCli {
// Named, so that its helpers meet no other file's in a unity batch.
namespace object_tables_described {

using Dao::Testing::SqlServerForm;
using DeployerRecording::Deployer;

// Object kinds beyond those the engine knows, so that a kind added later is
// covered too.
constexpr int LastKind = 60;
constexpr int FileSetApplication = 1;
// The object key column the recorded catalog lists for every table.
const std::wstring CatalogKey = L"scripted_obj_key";

const std::map<std::string, Stand::SchemaTable>& Described()
{
    static const std::map<std::string, Stand::SchemaTable> tables = [] {
        std::map<std::string, Stand::SchemaTable> found;
        for (auto& table : Stand::ReadSchemaFolder(std::filesystem::path(KEL_SOURCE_DIR) / "DaoLib/Schema/tables"))
            found.emplace(table.name, table);
        return found;
    }();
    return tables;
}

// The name after `lead` and the form's prefix in a statement, up to the end
// of the line; empty when the statement does not start so.
std::string TableAfter(const std::wstring& statement, const std::wstring& lead)
{
    const std::wstring start = lead + SqlServerForm.prefix;
    const auto at = statement.find(start);
    if (at == std::wstring::npos)
        return {};
    const auto from = at + start.size();
    return Utf16ToUtf8(statement.substr(from, statement.find_first_of(L"\n; ", from) - from));
}

struct Engine {
    Engine() : deployer(SqlServerForm), controller(&model, &deployer.access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        model.Reset(false, FileSetApplication);
        model.MetaSchema = L"dbo";
        model.MetaUser = L"dbo";
        auto& r = deployer.repository.r;
        r.ChangesTouchARow();
        r.AnswerInteger(L"SELECT SCOPE_IDENTITY()", {L"7"});
        deployer.sql()
            .When(L"ORDER BY colid", Stand::RecordedSql::Match::Contains)
            .Column(L"name", "varchar")
            .Row({CatalogKey});
        deployer.sql().When(L"'IsIdentity'").Column(L"name", "varchar");
        r.Answer<Dao::OlapCubeDimTableRow>(L"WHERE ocd_obj_key", {});
        deployer.sql().ClearLog();
    }

    Deployer deployer;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    Deployment::Testing::ScriptedView view;
    Deployment::DeployerController controller;
};

const Stand::SchemaColumn* FindColumn(const Stand::SchemaTable& table, const std::string& name)
{
    for (const auto& column : table.columns)
        if (column.name == name)
            return &column;
    return nullptr;
}

std::size_t ObjectKeyColumns(const Stand::SchemaTable& table)
{
    std::size_t count = 0;
    for (const auto& column : table.columns)
        count += column.name.find("_obj_key") != std::string::npos;
    return count;
}

TEST(ObjectTablesDescribedRecorded, EveryTableAnObjectsRowsAreDeletedFromIsDescribed)
{
    std::set<std::string> named;
    for (int kind = 0; kind <= LastKind; ++kind) {
        SCOPED_TRACE(kind);
        Engine engine;
        engine.controller.DeleteObjectRows(42, L"sales", kind);
        for (const std::wstring& statement : engine.deployer.sql().Statements()) {
            const std::string table = TableAfter(statement, L"DELETE FROM ");
            if (table.empty())
                continue;
            named.insert(table);
            EXPECT_TRUE(Described().count(table))
                << "kind " << kind << " deletes from " << table << ", which DaoLib/Schema/tables does not describe";
        }
        EXPECT_TRUE(engine.view.information.empty());
    }
    // The OLAP kinds reach their deepest tables.
    EXPECT_TRUE(named.count("vq_olap_trans_obj"));
    EXPECT_TRUE(named.count("vq_olap_dim_hie_level"));
    EXPECT_TRUE(named.count("vq_cube_level_member"));
}

TEST(ObjectTablesDescribedRecorded, EveryTableAVersionCopiesHasItsDescribedTwin)
{
    std::set<std::string> copied;
    for (int type = 0; type <= LastKind; ++type) {
        SCOPED_TRACE(type);
        Engine engine;
        engine.controller.AllVersion(42, L"sales", type, L"described");
        EXPECT_TRUE(engine.view.information.empty());
        for (const std::wstring& statement : engine.deployer.sql().Statements()) {
            const std::string twin = TableAfter(statement, L"INSERT INTO ");
            const std::string table = TableAfter(statement, L"FROM ");
            if (twin.empty() || table.empty() || twin == "vq_obj_versions" || twin == "vq_version_sequence")
                continue;
            copied.insert(table);
            EXPECT_EQ(twin, table + "_v");
            const auto source = Described().find(table);
            const auto target = Described().find(twin);
            if (source == Described().end()) {
                ADD_FAILURE() << "type " << type << " versions " << table
                              << ", which DaoLib/Schema/tables does not describe";
                continue;
            }
            if (target == Described().end()) {
                ADD_FAILURE() << "type " << type << " versions " << table << " into " << twin
                              << ", which DaoLib/Schema/tables does not describe";
                continue;
            }
            // The copy fills the version number column and then, by name,
            // every column of the table.
            const auto open = statement.find(L"\n(");
            const auto comma = statement.find(L',', open);
            ASSERT_NE(comma, std::wstring::npos) << Utf16ToUtf8(statement);
            const std::string versionColumn = Utf16ToUtf8(statement.substr(open + 2, comma - open - 2));
            const auto* version = FindColumn(target->second, versionColumn);
            ASSERT_NE(version, nullptr) << twin << " lacks the version number column " << versionColumn;
            EXPECT_EQ(version->type, "integer") << twin;
            for (const auto& column : source->second.columns) {
                const auto* copy = FindColumn(target->second, column.name);
                ASSERT_NE(copy, nullptr) << twin << " lacks the column " << column.name << " of " << table;
                EXPECT_EQ(copy->type, column.type) << twin << "." << column.name;
                EXPECT_GE(copy->width, column.width) << twin << "." << column.name;
            }
            if (statement.find(L"WHERE " + CatalogKey + L" = ") != std::wstring::npos) {
                EXPECT_EQ(ObjectKeyColumns(source->second), 1u)
                    << table << ": the copy finds the object key in the catalog, which needs exactly one";
            }
        }
    }
    EXPECT_TRUE(copied.count("vq_fact_kpi"));
    EXPECT_TRUE(copied.count("vq_cube_drill"));
    EXPECT_TRUE(copied.count("vq_olap_trans_obj"));
    EXPECT_TRUE(copied.count("vq_olap_dim_hie_level"));
}

}  // namespace object_tables_described
}  // namespace Orvalin::KelCli
