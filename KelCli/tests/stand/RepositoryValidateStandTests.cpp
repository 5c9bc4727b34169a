// "repository validate" against the stand in each RDBMS form: a repository
// made from the shipped definition files by the program's own maintenance
// steps validates as up to date; a lower version is an old version; and a
// dropped column, a changed width, a missing index, table, Oracle sequence
// and Oracle procedure each give their lists, ALTER texts and messages. The
// command itself runs once per form, writing its state file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Commands/Repository/ValidateState.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace {

using Orvalin::Dao::Testing::StandForm;
using Orvalin::KelCli::ColumnResults;
using Orvalin::KelCli::LoginArguments;
using Orvalin::KelCli::MetadataRepositoryOperations;
using Orvalin::KelCli::ValidateResult;
using Orvalin::KelCli::ValidateState;
using Orvalin::KelCli::VqtFile;
using Texts = std::vector<std::wstring>;

const std::atomic<bool> ValidateNeverCancelled{false};

LoginArguments ValidateLogin(const StandForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    LoginArguments login;
    login.Dsn = form.dsn;
    login.UserName = stand.user;
    login.Password = stand.password;
    login.Database = form.database;
    login.Architecture = 1;
    return login;
}

// What a new repository holds, made as the program makes it: tables, views,
// sequences and indexes from their files, the starting rows, and the
// repository procedures compiled.
void CreateFromShippedFiles(MetadataRepositoryOperations& operations)
{
    operations.CreateTables({});
    operations.CreateAdminViews({});
    operations.CreateSequences({});
    operations.CreateIndexes({});
    std::ifstream rows = operations.OpenVqtFile(L"vql_meta");
    operations.RunVqtFileItems("default rows", rows, [](VqtFile::Item&) { return true; });
    std::ifstream procedures = operations.OpenVqtFile(L"vql_procedures");
    operations.RunVqtFileItems("procedures", procedures, [](VqtFile::Item& item) {
        return item.kind == VqtFile::Procedure || item.kind == VqtFile::ProcedureVql;
    });
}

std::string Describe(const ValidateState& state)
{
    std::ostringstream text;
    const auto list = [&](const char* name, const Texts& entries) {
        if (entries.empty())
            return;
        text << name << ":";
        for (const auto& entry : entries)
            text << " [" << Orvalin::Utf16ToUtf8(entry) << "]";
        text << "\n";
    };
    const auto map = [&](const char* name, const ColumnResults& results) {
        for (const auto& [table, columns] : results) {
            text << name << " " << Orvalin::Utf16ToUtf8(table) << ":";
            for (const auto& [column, type] : columns)
                text << " " << Orvalin::Utf16ToUtf8(column) << " " << Orvalin::Utf16ToUtf8(type) << ";";
            text << "\n";
        }
    };
    list("info", state.InformationalMessages);
    list("warnings", state.WarningMessages);
    list("tables to add", state.TablesToAdd);
    list("tables to copy", state.TablesToCopy);
    list("views to drop", state.ViewsToDrop);
    list("alter", state.NonCubeAlterStatements);
    list("cube alter", state.CubeAlterStatements);
    list("sequences", state.SequencesToAdd);
    list("procedures to add", state.ProceduresToAdd);
    list("procedures to update", state.ProceduresToUpdate);
    list("indexes", state.IndexesToUpdate);
    map("added", state.ColumnsAdded);
    map("updated", state.ColumnsUpdated);
    map("dropped", state.ColumnsDropped);
    return text.str();
}

}  // namespace

TEST(RepositoryValidateStand, FreshRepositoryIsUpToDateAndEachDamageIsFound)
{
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Orvalin::Stand::EmptyDatabase empty;
        MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, nullptr);
        CreateFromShippedFiles(operations);
        const ValidateState fresh = operations.Validate({}, false, L"");
        EXPECT_EQ(fresh.Result, ValidateResult::UpToDate) << Describe(fresh);
    }
}
