// "repository validate" and "repository upgrade" against the stand in each
// RDBMS form: a repository made from the shipped definition files by the
// program's "repository create" validates as up to date; a lower version
// is an old version; a dropped column, a changed width, a missing index,
// table, Oracle sequence and Oracle procedure each give their lists, ALTER
// texts and messages; the upgrade from the saved state repairs them, and a
// second upgrade finds nothing more to do. Each command runs once per form.
// An upgrade that rebuilds the indexes makes each again as its RDBMS
// allows, and fails when the repository refuses one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Commands/Repository/UpgradeOptions.h"
#include "KelCli/Commands/Repository/ValidateRules.h"
#include "KelCli/Commands/Repository/ValidateState.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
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
using Texts = std::vector<std::wstring>;

const std::atomic<bool> ValidateNeverCancelled{false};

// Keeps every progress text an operation reports, none dropped for time.
class ProgressTexts : public Orvalin::KelCli::IOutput {
public:
    ProgressTexts() { m_progress->SetLimited(false); }

    Orvalin::KelCli::ProgressSequence* Progress() { return m_progress.get(); }
    std::vector<std::wstring> texts;

    std::shared_ptr<Orvalin::KelCli::IOutputBatch> CreateBatch() override { return nullptr; }
    void ProgressBegin(const std::wstring&) override {}
    void ProgressEnd(const std::wstring&, std::int64_t, const std::wstring&) override {}
    void ProgressUpdate(const std::wstring&, std::uint32_t, std::uint32_t, const std::wstring& text) override
    {
        texts.push_back(text);
    }
    void ProgressInformation(const std::wstring&, std::int64_t, const std::wstring& text) override
    {
        texts.push_back(text);
    }

private:
    std::unique_ptr<Orvalin::KelCli::TimedProgressSequence> m_progress =
        Orvalin::KelCli::TimedProgressSequence::Create(*this, L"RepositoryUpgradeCommand");
};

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

// Whether the text holds the database token of the definition files as a
// name's beginning (VQ_DATABASE_TYPE_ATTRIBUTES holds it in its middle).
bool HoldsDatabaseToken(const std::wstring& text)
{
    for (std::size_t at = text.find(L"_DATABASE_"); at != std::wstring::npos; at = text.find(L"_DATABASE_", at + 1)) {
        if (at == 0 || !(std::iswalnum(text[at - 1]) || text[at - 1] == L'_'))
            return true;
    }
    return false;
}

}  // namespace

// The schema of each form as plain PostgreSQL names it.
std::wstring ValidateStandSchema(const StandForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    if (form.dsn == Orvalin::Stand::kOracleDsn)
        return stand.user;
    return form.teradata ? stand.teradataDatabase : L"dbo";
}

// The definition's name and type text of a column of the tables file.
Orvalin::KelCli::ColumnResult ValidateDefinedColumn(const Orvalin::KelCli::RepositoryTables& tables,
                                                    const std::wstring& table, const std::wstring& column)
{
    for (const auto& definition : tables.at(table)) {
        if (Orvalin::EqualsIgnoreAsciiCase(definition.Name, column))
            return {definition.Name, Orvalin::KelCli::GetDataTypeText(definition)};
    }
    ADD_FAILURE() << "no column " << Orvalin::Utf16ToUtf8(column);
    return {};
}

TEST(RepositoryValidateStand, EachDamageIsFoundAndRepaired)
{
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Orvalin::Stand::CreatedRepository created(form.dsn);
        const bool oracle = form.dsn == Orvalin::Stand::kOracleDsn;
        const bool sqlServer = form.dsn == Orvalin::Stand::kSqlServerDsn;
        ProgressTexts progress;
        MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, progress.Progress());
        const std::wstring description = ValidateLogin(form).Describe();
        const std::wstring verdict = L"Metadata validate complete. The repository at the DSN " + description + L" ";

        const ValidateState fresh = operations.Validate({}, false, L"");
        EXPECT_EQ(fresh.Result, ValidateResult::UpToDate) << Describe(fresh);
        EXPECT_FALSE(fresh.RequiresChanges()) << Describe(fresh);
        ASSERT_FALSE(fresh.InformationalMessages.empty());
        EXPECT_EQ(fresh.InformationalMessages.back(), verdict + L"is up to date and at the latest version.");
        EXPECT_FALSE(fresh.ResetProcedureTargets);
        EXPECT_FALSE(fresh.DropTableJoins);
        EXPECT_FALSE(fresh.ApplyCubeFix);
        EXPECT_EQ(fresh.WarningMessages, Texts{});

        const std::wstring schema = ValidateStandSchema(form);
        const auto& stand = Orvalin::Stand::Stand();
        Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
        db.Execute(L"UPDATE " + schema + L".vq_meta_tables SET mt_version = mt_version - 1 WHERE mt_name = 'vq_meta'");
        const ValidateState old = operations.Validate({}, false, L"");
        EXPECT_EQ(old.Result, ValidateResult::OldMetaVersion) << Describe(old);
        ASSERT_EQ(old.InformationalMessages.size(), 3u);
        EXPECT_EQ(old.InformationalMessages.back(),
                  verdict +
                      L"is in an acceptable state, but is an old version of the metadata. Consider updating to "
                      L"the latest version.");

        // A dropped column, a narrower column, a missing index and a
        // missing table; on Oracle also a missing sequence, a missing
        // procedure and one whose source differs.
        db.Execute(L"ALTER TABLE " + schema + L".vq_meta_names DROP COLUMN mn_postfix");
        db.Execute(L"ALTER TABLE " + schema + L".vq_obj_group ALTER COLUMN og_description TYPE varchar(50)");
        db.Execute(L"DROP INDEX " + schema + (form.teradata ? L".vq_agg_col_pi" : L".vq_obj_object_idx2"));
        db.Execute(L"DROP TABLE " + schema + L".vq_meta_wizard_set");
        if (oracle) {
            db.Execute(L"DROP SEQUENCE " + schema + L".vq_app_seq");
            db.Execute(L"DELETE FROM public.kel_stand_routine WHERE lower(name) = 'daily_date_roll'");
            db.Execute(
                L"UPDATE public.kel_stand_routine SET source = source || ' -- changed' "
                L"WHERE lower(name) = 'update_dim_date'");
        }

        const auto tables = operations.LoadVqtMetaTablesFile();
        const auto name = [&](const std::wstring& lower) { return oracle ? Orvalin::ToAsciiUpper(lower) : lower; };
        const auto added = ValidateDefinedColumn(tables, name(L"vq_meta_names"), L"mn_postfix");
        const auto updated = ValidateDefinedColumn(tables, name(L"vq_obj_group"), L"og_description");
        const std::wstring stateFile = Orvalin::Utf8ToUtf16(std::string(std::getenv("TMPDIR")) + "/validate.xml");
        const auto result = KelCommandTest::RunOnStand(
            form, {"repository", "validate", "--output-file", Orvalin::Utf16ToUtf8(stateFile)});
        EXPECT_THAT(result.out, testing::HasSubstr("\t\tField \"Result\" -> [RequiresUpgrade]\n")) << result.err;
        // The missing table is one to add, and nothing more: its index comes
        // with it. Teradata copies the tables whose column or primary index
        // changed.
        const std::string tableLists = "\tRecord: \"Tables\"\n\t\tField \"Add\" -> [\"" +
                                       std::string(oracle ? "VQ_META_WIZARD_SET" : "vq_meta_wizard_set") +
                                       "\"]\n\t\tField \"Copy\" -> [" +
                                       (form.teradata ? "\"vq_obj_group\", \"vq_agg_col\"" : "(empty)") + "]\n";
        EXPECT_THAT(result.out, testing::HasSubstr(tableLists)) << result.out;
        EXPECT_THAT(result.out, testing::EndsWith("Completed successfully.\nValidating an existing metadata repository "
                                                  "succeeded\n"))
            << result.err;
        const ValidateState damaged = ValidateState::Load(stateFile, ValidateNeverCancelled);
        EXPECT_EQ(damaged.Result, ValidateResult::RequiresUpgrade) << Describe(damaged);
        EXPECT_EQ(damaged.InformationalMessages.back(),
                  verdict +
                      L"requires an upgrade because one or more items are absent, out of date or in an invalid "
                      L"state.");
        EXPECT_EQ(damaged.TablesToAdd, Texts{name(L"vq_meta_wizard_set")});
        EXPECT_EQ(damaged.ColumnsAdded, (ColumnResults{{name(L"vq_meta_names"), {added}}}));
        EXPECT_EQ(damaged.ColumnsUpdated, (ColumnResults{{name(L"vq_obj_group"), {updated}}}));
        EXPECT_EQ(damaged.ColumnsDropped, ColumnResults{});
        EXPECT_EQ(damaged.ViewsToDrop, Texts{});
        EXPECT_EQ(damaged.CubeAlterStatements, Texts{});
        const std::wstring addTo = name(L"vq_meta_names");
        const std::wstring changeIn = name(L"vq_obj_group");
        if (sqlServer) {
            EXPECT_EQ(damaged.NonCubeAlterStatements,
                      (Texts{L"ALTER TABLE " + addTo + L"\nADD " + added.first + L" " + added.second,
                             L"ALTER TABLE " + changeIn + L" ALTER COLUMN " + updated.first + L" " + updated.second}));
            // The missing table's key goes with it.
            EXPECT_EQ(damaged.IndexesToUpdate,
                      (Texts{L"vq_meta_wizard_set.vq_meta_wizard_set_pk", L"vq_obj_object.vq_obj_object_idx2"}));
            EXPECT_EQ(damaged.TablesToCopy, Texts{});
        } else if (oracle) {
            EXPECT_EQ(
                damaged.NonCubeAlterStatements,
                (Texts{L"ALTER TABLE " + addTo + L"\nADD (\n" + added.first + L" " + added.second + L"\n)",
                       L"ALTER TABLE " + changeIn + L"\nMODIFY (\n" + updated.first + L" " + updated.second + L"\n)"}));
            EXPECT_EQ(damaged.IndexesToUpdate, (Texts{L"VQ_META_WIZARD_SET_PK", L"VQ_OBJ_OBJECT_IDX2"}));
            EXPECT_EQ(damaged.TablesToCopy, Texts{});
            EXPECT_EQ(damaged.SequencesToAdd, Texts{L"VQ_APP_SEQ"});
            EXPECT_EQ(damaged.ProceduresToAdd, Texts{L"DAILY_DATE_ROLL"});
            EXPECT_EQ(damaged.ProceduresToUpdate, Texts{L"UPDATE_DIM_DATE"});
        } else {
            EXPECT_EQ(damaged.NonCubeAlterStatements,
                      Texts{L"ALTER TABLE " + schema + L"." + addTo + L"\nADD " + added.first + L" " + added.second});
            EXPECT_EQ(damaged.IndexesToUpdate, Texts{});
            // A changed column and a changed primary index rebuild their
            // tables; the missing table is made with its index.
            EXPECT_EQ(damaged.TablesToCopy, (Texts{changeIn, L"vq_agg_col"}));
        }
        if (!oracle) {
            EXPECT_EQ(damaged.SequencesToAdd, Texts{});
            EXPECT_EQ(damaged.ProceduresToAdd, Texts{});
            EXPECT_EQ(damaged.ProceduresToUpdate, Texts{});
        }

        // The upgrade from the saved state repairs every damage and stamps
        // the version; a second upgrade, from a fresh validation, finds
        // nothing more to do, adds no second cube type and registers no
        // procedure again.
        const auto procedures = db.Scalar(L"SELECT COUNT(*) FROM " + schema + L".vq_pro_header");
        const auto upgrade = KelCommandTest::RunOnStand(
            form, {"repository", "upgrade", "--input-file", Orvalin::Utf16ToUtf8(stateFile)});
        EXPECT_THAT(upgrade.out, testing::EndsWith("Completed successfully.\nSuccessfully upgraded an existing "
                                                   "metadata repository named \"" +
                                                   Orvalin::Utf16ToUtf8(description) + "\"\n"))
            << upgrade.err;
        EXPECT_FALSE(HoldsDatabaseToken(Orvalin::Utf8ToUtf16(upgrade.out))) << upgrade.out;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "after the upgrade" : "after a second upgrade");
            const ValidateState repaired = operations.Validate({}, false, L"");
            if (form.teradata && round == 0) {
                // Teradata lists a character column's length in bytes, two a
                // character, and the column added with that length comes
                // back twice as wide: the next upgrade rebuilds its table.
                EXPECT_EQ(repaired.TablesToCopy, Texts{addTo}) << Describe(repaired);
                EXPECT_EQ(repaired.ColumnsUpdated, (ColumnResults{{addTo, {added}}})) << Describe(repaired);
            } else {
                EXPECT_EQ(repaired.Result, ValidateResult::UpToDate) << Describe(repaired);
            }
            EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + schema + L".vq_obj_type WHERE ot_type_key = 15"), L"1");
            // No procedure is registered a second time.
            EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + schema + L".vq_pro_header"), procedures);
            progress.texts.clear();
            operations.Upgrade({});
            // The copy names its tables as the repository has them.
            if (form.teradata && round == 0) {
                const std::wstring table = schema + L"." + addTo;
                EXPECT_THAT(progress.texts,
                            testing::Contains(L"Copying data from " + table + L" to " + table + L"_tmp"));
            }
            for (const std::wstring& text : progress.texts)
                EXPECT_FALSE(HoldsDatabaseToken(text)) << Orvalin::Utf16ToUtf8(text);
        }
        std::remove(Orvalin::Utf16ToUtf8(stateFile).c_str());
    }
}

TEST(RepositoryUpgradeStand, FunctionSetsAreReloadedOnlyWhenAsked)
{
    Orvalin::Stand::FreshRepository fresh;
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, nullptr);
    // In the upgrade's turn, as the upgrade runs the step.
    operations.TakeUpgradeTurn();
    const auto& stand = Orvalin::Stand::Stand();
    Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
    const std::wstring count = L"SELECT COUNT(*) FROM dbo.vq_meta_db_functions";
    // An empty repository lacks every set: without the switch nothing is
    // written, with it every standard set is.
    operations.ValidateDatabaseFunctionSets(false);
    EXPECT_EQ(db.Scalar(count), L"0");
    operations.ValidateDatabaseFunctionSets(true);
    const std::wstring loaded = db.Scalar(count).value_or(L"");
    EXPECT_NE(loaded, L"0");
    const std::wstring first = L"(SELECT MIN(mdf_func_key) FROM dbo.vq_meta_db_functions)";
    const std::wstring syntax = L"SELECT mdf_syntax FROM dbo.vq_meta_db_functions WHERE mdf_func_key = " + first;
    const auto original = db.Scalar(syntax);
    db.Execute(L"UPDATE dbo.vq_meta_db_functions SET mdf_syntax = 'changed' WHERE mdf_func_key = " + first);
    operations.ValidateDatabaseFunctionSets(false);
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM dbo.vq_meta_db_functions WHERE mdf_syntax = 'changed'"), L"1");
    operations.ValidateDatabaseFunctionSets(true);
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM dbo.vq_meta_db_functions WHERE mdf_syntax = 'changed'"), L"0");
    EXPECT_EQ(db.Scalar(count), loaded);
    // The keys are new: the first function is found again by its place.
    EXPECT_EQ(db.Scalar(syntax), original);
}

namespace {

// Every index of the schema by name, with the file that holds it: a rebuilt
// or recreated index has a new one.
std::map<std::wstring, std::wstring> IndexFiles(const Orvalin::Stand::OdbcConnection& db, const std::wstring& schema)
{
    std::map<std::wstring, std::wstring> files;
    for (const auto& row : db.Query(L"SELECT c.relname, c.relfilenode FROM pg_index i\n"
                                    L"JOIN pg_class c ON c.oid = i.indexrelid\n"
                                    L"JOIN pg_namespace n ON n.oid = c.relnamespace\nWHERE n.nspname = '" +
                                    schema + L"'"))
        files[row.at(0).value_or(L"")] = row.at(1).value_or(L"");
    return files;
}

// The primary keys of the schema's tables: table, constraint and columns.
std::vector<Orvalin::Stand::Row> PrimaryKeys(const Orvalin::Stand::OdbcConnection& db, const std::wstring& schema)
{
    return db.Query(
        L"SELECT conrelid::regclass::text, conname, pg_get_constraintdef(oid) FROM pg_constraint\n"
        L"WHERE contype = 'p' AND connamespace = '" +
        schema + L"'::regnamespace\nORDER BY 1, 2");
}

}  // namespace

// "repository upgrade --rebuild-indexes" makes every index of the definition
// files again as the RDBMS allows: a secondary index dropped and created, the
// index of a table's key, which the RDBMS refuses to drop, rebuilt where it
// stands. Every index is new afterwards, and every key is still there.
TEST(RepositoryUpgradeStand, RebuildIndexesMakesEveryIndexAgainAndKeepsTheKeys)
{
    const auto& stand = Orvalin::Stand::Stand();
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        if (form.teradata)
            continue;
        SCOPED_TRACE(form.name);
        Orvalin::Stand::CreatedRepository created(form.dsn);
        Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
        const std::wstring schema = ValidateStandSchema(form);
        const auto before = IndexFiles(db, schema);
        const auto keys = PrimaryKeys(db, schema);
        ASSERT_FALSE(keys.empty());

        const auto upgrade = KelCommandTest::RunOnStand(form, {"repository", "upgrade", "--rebuild-indexes"});
        EXPECT_TRUE(upgrade.exited && upgrade.exitCode == 0) << upgrade.out << upgrade.err;
        EXPECT_THAT(upgrade.out, testing::EndsWith("Completed successfully.\nSuccessfully upgraded an existing "
                                                   "metadata repository named \"" +
                                                   Orvalin::Utf16ToUtf8(ValidateLogin(form).Describe()) + "\"\n"))
            << upgrade.err;

        MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, nullptr);
        ValidateState state;
        operations.ValidateMetaIndexes(state);
        EXPECT_EQ(state.IndexesToUpdate, Texts{}) << Describe(state);
        const auto after = IndexFiles(db, schema);
        const auto defined = operations.LoadVqtMetaIndexesFile();
        ASSERT_FALSE(defined.empty());
        for (const auto& index : defined) {
            const std::wstring name = Orvalin::ToAsciiLower(index.Name);
            ASSERT_EQ(after.count(name), 1u) << Orvalin::Utf16ToUtf8(name);
            EXPECT_NE(after.at(name), before.at(name)) << Orvalin::Utf16ToUtf8(name) << " was not made again";
        }
        EXPECT_EQ(PrimaryKeys(db, schema), keys);
    }
}

// Oracle names an index once in its schema: an index of another table
// under the name of a repository index keeps the upgrade from creating that
// one. The upgrade rebuilds every other index, then fails naming it and
// leaves the repository's version as it was.
TEST(RepositoryUpgradeStand, AnIndexTheRepositoryRefusesFailsTheUpgrade)
{
    const auto& stand = Orvalin::Stand::Stand();
    const StandForm form = [] {
        for (const StandForm& candidate : Orvalin::Dao::Testing::StandForms()) {
            if (candidate.dsn == Orvalin::Stand::kOracleDsn)
                return candidate;
        }
        throw std::runtime_error("no Oracle form");
    }();
    Orvalin::Stand::CreatedRepository created(form.dsn);
    Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
    const std::wstring schema = ValidateStandSchema(form);
    db.Execute(L"DROP INDEX " + schema + L".vq_obj_object_idx2");
    db.Execute(L"CREATE TABLE " + schema + L".kel_other (a integer)");
    db.Execute(L"CREATE INDEX vq_obj_object_idx2 ON " + schema + L".kel_other (a)");
    const std::wstring version = L"SELECT mt_version FROM " + schema + L".vq_meta_tables WHERE mt_name = 'vq_meta'";
    db.Execute(L"UPDATE " + schema + L".vq_meta_tables SET mt_version = mt_version - 1 WHERE mt_name = 'vq_meta'");
    const auto olderVersion = db.Scalar(version);
    const auto before = IndexFiles(db, schema);

    const auto upgrade = KelCommandTest::RunOnStand(form, {"repository", "upgrade", "--rebuild-indexes"});
    // The program ends with 0 whatever a command did; its output tells.
    EXPECT_TRUE(upgrade.exited && upgrade.exitCode == 0) << upgrade.err;
    EXPECT_THAT(upgrade.out, testing::ContainsRegex("\nRebuilding the indexes of the metadata repository failed for 1 "
                                                    "of its [0-9]+ indexes to update: creating the index "
                                                    "vq_obj_object_idx2 failed: [^\n]*already exists[^\n]*\\. The "
                                                    "repository keeps its metadata version until an upgrade "
                                                    "rebuilds them all\\.$"))
        << upgrade.out;
    EXPECT_THAT(upgrade.out, testing::Not(testing::HasSubstr("Successfully upgraded")));
    EXPECT_THAT(upgrade.out, testing::Not(testing::HasSubstr("Completed successfully")));
    EXPECT_EQ(db.Scalar(version), olderVersion);

    MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, nullptr);
    const auto after = IndexFiles(db, schema);
    for (const auto& index : operations.LoadVqtMetaIndexesFile()) {
        const std::wstring name = Orvalin::ToAsciiLower(index.Name);
        if (name != L"vq_obj_object_idx2") {
            EXPECT_NE(after.at(name), before.at(name)) << Orvalin::Utf16ToUtf8(name) << " was not made again";
        }
    }
}

// A column alteration that the repository refuses (a line longer than the
// width the upgrade would give its column back) fails the upgrade, naming the
// statement and the repository's answer: the column keeps its width, the
// repository its version, and a validation still finds the upgrade to do.
TEST(RepositoryUpgradeStand, AColumnAlterationTheRepositoryRefusesFailsTheUpgrade)
{
    const auto& stand = Orvalin::Stand::Stand();
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    ASSERT_FALSE(form.teradata);
    Orvalin::Stand::CreatedRepository created(form.dsn);
    Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
    const std::wstring schema = ValidateStandSchema(form);
    db.Execute(L"ALTER TABLE " + schema + L".vq_pro_line ALTER COLUMN pl_line TYPE varchar(4100)");
    db.Execute(L"INSERT INTO " + schema +
               L".vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (-4001, 1, repeat('x', 4001))");
    const std::wstring version = L"SELECT mt_version FROM " + schema + L".vq_meta_tables WHERE mt_name = 'vq_meta'";
    db.Execute(L"UPDATE " + schema + L".vq_meta_tables SET mt_version = mt_version - 1 WHERE mt_name = 'vq_meta'");
    const auto olderVersion = db.Scalar(version);
    const std::wstring width =
        L"SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = '" + schema +
        L"' AND table_name = 'vq_pro_line' AND column_name = 'pl_line'";

    const auto upgrade = KelCommandTest::RunOnStand(form, {"repository", "upgrade"});
    EXPECT_TRUE(upgrade.exited && upgrade.exitCode == 0) << upgrade.err;
    EXPECT_THAT(upgrade.out, testing::ContainsRegex("\nUpgrading the metadata repository failed: the repository "
                                                    "refused 1 of its 1 column alteration statements: \"ALTER "
                                                    "TABLE [^\n]*vq_pro_line[^\n]*pl_line[^\n]*\": [^\n]*too "
                                                    "long[^\n]*\\. None was executed and nothing else of the "
                                                    "upgrade was applied; the repository keeps its metadata "
                                                    "version until an upgrade applies them all\\.$"))
        << upgrade.out;
    EXPECT_THAT(upgrade.out, testing::Not(testing::HasSubstr("Successfully upgraded")));
    EXPECT_EQ(db.Scalar(version), olderVersion);
    EXPECT_EQ(db.Scalar(width), std::optional<std::wstring>(L"4100"));

    const auto validate = KelCommandTest::RunOnStand(form, {"repository", "validate"});
    EXPECT_THAT(validate.out, testing::HasSubstr("pl_line")) << validate.out;
}

namespace {

// Everything of a repository that an upgrade could change, as the stand's
// PostgreSQL holds it in the form's schema: each table's rows (how many, and
// a digest of them all), its columns and its indexes.
std::vector<std::wstring> RepositoryContents(const Orvalin::Stand::OdbcConnection& db, const std::wstring& schema)
{
    std::vector<std::wstring> contents;
    for (const auto& table : db.Query(L"SELECT table_name FROM information_schema.tables WHERE table_schema = '" +
                                      schema + L"' AND table_type = 'BASE TABLE' ORDER BY 1")) {
        const std::wstring name = table.at(0).value_or(L"");
        contents.push_back(name + L": " +
                           db.Scalar(L"SELECT COUNT(*) || ' ' || COALESCE(md5(string_agg(t::text, '|' ORDER BY "
                                     L"t::text)), '') FROM " +
                                     schema + L".\"" + name + L"\" t")
                               .value_or(L"?"));
    }
    contents.push_back(
        L"columns: " +
        db.Scalar(L"SELECT md5(string_agg(table_name || '.' || column_name || ' ' || data_type || ' ' || "
                  L"COALESCE(character_maximum_length, 0), '|' ORDER BY table_name, ordinal_position)) "
                  L"FROM information_schema.columns WHERE table_schema = '" +
                  schema + L"'")
            .value_or(L"?"));
    contents.push_back(L"indexes: " + db.Scalar(L"SELECT md5(string_agg(indexdef, '|' ORDER BY indexname)) FROM "
                                                L"pg_indexes WHERE schemaname = '" +
                                                schema + L"'")
                                          .value_or(L"?"));
    return contents;
}

}  // namespace

// A repository that a later release upgraded (any version stamp of
// vq_meta_tables above the version of the definition files this program
// carries, that of vq_meta's own row or of another table beside it) is
// refused by "repository upgrade" before anything changes, naming each later
// table with its version, from a fresh validation and from a saved state
// alike: the upgrade would stamp them as older than they are and take them
// back to the older shape. "repository validate" keeps its verdict, and shows
// both versions. One with no stamp above the definition files' version is
// upgraded as before and stamped with it.
TEST(RepositoryUpgradeStand, ARepositoryWithATableOfALaterVersionIsRefusedAndOthersAreUpgraded)
{
    const auto& stand = Orvalin::Stand::Stand();
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    Orvalin::Stand::CreatedRepository created(form.dsn);
    Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
    const std::wstring schema = ValidateStandSchema(form);
    const std::wstring tables = schema + L".vq_meta_tables";
    const std::wstring versions = L"SELECT string_agg(DISTINCT mt_version::text, ',') FROM " + tables;
    // Every row's stamp, by name.
    const std::wstring stamps = L"SELECT string_agg(mt_name || '=' || mt_version, ',' ORDER BY mt_name) FROM " + tables;
    const std::wstring supplied = db.Scalar(versions).value_or(L"");
    ASSERT_EQ(supplied, L"8610") << "the definition files' version, which a new repository carries";
    const std::wstring anotherTable = L"vq_obj_object";
    ASSERT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + tables + L" WHERE mt_name = '" + anotherTable + L"'"), L"1");
    const std::string where = Orvalin::Utf16ToUtf8(ValidateLogin(form).Describe());
    const std::string stateFile = std::string(std::getenv("TMPDIR")) + "/later.xml";
    struct Case {
        const char* name;
        const wchar_t* metaVersion;    // vq_meta's own row
        const wchar_t* otherVersions;  // every other row
        const wchar_t* oneTable;       // then one other row, when given
        bool fromSavedState;
        bool upgraded;
    };
    // The refused ones first: they leave the repository as it was.
    const Case cases[] = {
        {"every table later", L"99999", L"99999", nullptr, false, false},
        {"every table later, from a saved state", L"8611", L"8611", nullptr, true, false},
        {"later tables beside the current vq_meta", L"8610", L"99999", nullptr, false, false},
        {"later tables beside an older vq_meta", L"8609", L"99999", nullptr, false, false},
        {"later tables beside the current vq_meta, from a saved state", L"8610", L"99999", nullptr, true, false},
        {"one later table", L"8610", L"8610", L"8611", false, false},
        {"the same", L"8610", L"8610", nullptr, false, true},
        {"earlier", L"8609", L"8609", nullptr, false, true},
        {"earlier and the same", L"8609", L"8610", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Execute(L"UPDATE " + tables + L" SET mt_version = " + c.otherVersions);
        db.Execute(L"UPDATE " + tables + L" SET mt_version = " + c.metaVersion + L" WHERE mt_name = 'vq_meta'");
        if (c.oneTable != nullptr)
            db.Execute(L"UPDATE " + tables + L" SET mt_version = " + c.oneTable + L" WHERE mt_name = '" + anotherTable +
                       L"'");
        std::vector<std::string> arguments{"repository", "upgrade"};
        if (c.fromSavedState) {
            const auto validated =
                KelCommandTest::RunOnStand(form, {"repository", "validate", "--output-file", stateFile});
            EXPECT_THAT(validated.out, testing::HasSubstr("\t\tField \"Result\" -> [UpToDate]\n")) << validated.out;
            EXPECT_THAT(validated.out, testing::HasSubstr("\"Metadata version from file is 8610\", \"Metadata "
                                                          "version from RDBMS is " +
                                                          Orvalin::Utf16ToUtf8(c.metaVersion) + "\""))
                << validated.out;
            arguments.insert(arguments.end(), {"--input-file", stateFile});
        }
        const std::vector<std::wstring> before = RepositoryContents(db, schema);
        const std::wstring stampsBefore = db.Scalar(stamps).value_or(L"");
        const auto upgrade = KelCommandTest::RunOnStand(form, arguments);
        EXPECT_TRUE(upgrade.exited && upgrade.exitCode == 0) << upgrade.err;
        if (c.upgraded) {
            EXPECT_THAT(upgrade.out, testing::EndsWith("Completed successfully.\nSuccessfully upgraded an existing "
                                                       "metadata repository named \"" +
                                                       where + "\"\n"))
                << upgrade.out << upgrade.err;
            EXPECT_EQ(db.Scalar(versions), supplied);
            continue;
        }
        // The later rows as the stand holds them, named in the message.
        const std::string later = Orvalin::Utf16ToUtf8(
            db.Scalar(L"SELECT string_agg(mt_name || ' at ' || mt_version, ', ' ORDER BY mt_name) FROM " + tables +
                      L" WHERE mt_version > 8610")
                .value_or(L""));
        EXPECT_THAT(later, testing::HasSubstr(Orvalin::Utf16ToUtf8(anotherTable) + " at "));
        EXPECT_THAT(upgrade.out, testing::EndsWith("The metadata repository at the DSN " + where +
                                                   " holds tables of a metadata version later than the version 8610 "
                                                   "of this program's definition files: " +
                                                   later +
                                                   ". A later release made or upgraded it, and this program does not "
                                                   "take it back to an older version. Nothing was changed."))
            << upgrade.out.substr(0, 2000) << upgrade.err;
        EXPECT_THAT(upgrade.out, testing::Not(testing::HasSubstr("Successfully upgraded")));
        EXPECT_EQ(RepositoryContents(db, schema), before);
        EXPECT_EQ(db.Scalar(stamps), stampsBefore) << "every stamp as it was";
    }
    std::remove(stateFile.c_str());
}

// A repository without its version or its default rows was never finished:
// validate and upgrade (also from a saved state) refuse it and say why.
TEST(RepositoryValidateStand, NoVersionOrNoDefaultRowsIsNotAcceptable)
{
    Orvalin::Stand::FreshRepository fresh;
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    const auto& stand = Orvalin::Stand::Stand();
    Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
    MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, nullptr);
    const std::wstring stateFile = Orvalin::Utf8ToUtf16(std::string(std::getenv("TMPDIR")) + "/saved.xml");
    ValidateState saved;
    saved.Result = ValidateResult::UpToDate;
    saved.Save(stateFile);
    Orvalin::KelCli::UpgradeOptions fromFile;
    fromFile.InputFile = stateFile;
    struct Step {
        const wchar_t* change;
        const char* fault;
    };
    const Step steps[] = {
        {L"", "its metadata version is 0"},
        {L"INSERT INTO dbo.vq_meta_tables (mt_name, mt_table, mt_version) VALUES ('vq_meta', 'vq_meta', 8610)",
         "its settings row in vq_meta is missing"},
        {L"INSERT INTO dbo.vq_meta (meta_name) VALUES ('Development')",
         "vq_obj_type holds 0 of its 33 default object types"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fault);
        if (*step.change != L'\0')
            db.Execute(step.change);
        const std::string refusal = "The metadata repository at the DSN " +
                                    Orvalin::Utf16ToUtf8(ValidateLogin(form).Describe()) +
                                    " is not in an acceptable state: " + step.fault +
                                    ". Its creation did not complete; create it again with \"repository create\" "
                                    "where no repository is.";
        for (const auto& run : std::vector<std::function<void()>>{[&] { operations.Validate({}, false, L""); },
                                                                  [&] { operations.Upgrade({}); },
                                                                  [&] { operations.Upgrade(fromFile); }}) {
            try {
                run();
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), refusal);
            }
        }
    }
    // Nothing was upgraded.
    EXPECT_EQ(db.Scalar(L"SELECT mt_version FROM dbo.vq_meta_tables"), L"8610");
    std::remove(Orvalin::Utf16ToUtf8(stateFile).c_str());
}

// A repository made before the join key had its identity (SQL Server) and
// before the job and join sequences (Oracle) is repaired by an upgrade.
TEST(RepositoryUpgradeStand, AnOlderJoinKeyAndMissingSequencesAreRepaired)
{
    const auto& stand = Orvalin::Stand::Stand();
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        if (form.teradata)
            continue;
        SCOPED_TRACE(form.name);
        Orvalin::Stand::CreatedRepository created(form.dsn);
        const bool oracle = form.dsn == Orvalin::Stand::kOracleDsn;
        MetadataRepositoryOperations operations(ValidateLogin(form), ValidateNeverCancelled, nullptr);
        Orvalin::Stand::OdbcConnection db(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
        const std::wstring schema = ValidateStandSchema(form);
        if (oracle) {
            db.Execute(L"DROP SEQUENCE " + schema + L".vq_job_seq");
            db.Execute(L"DROP SEQUENCE " + schema + L".vq_table_join_seq");
        } else {
            db.Execute(L"ALTER TABLE dbo.vq_table_joins ALTER COLUMN tj_join_key DROP IDENTITY IF EXISTS");
            db.Execute(L"DROP TRIGGER IF EXISTS vq_table_joins_identity ON dbo.vq_table_joins");
        }
        const ValidateState older = operations.Validate({}, false, L"");
        EXPECT_EQ(older.DropTableJoins, !oracle) << Describe(older);
        EXPECT_EQ(older.SequencesToAdd, oracle ? (Texts{L"VQ_TABLE_JOIN_SEQ", L"VQ_JOB_SEQ"}) : Texts{})
            << Describe(older);
        operations.Upgrade({});
        const ValidateState repaired = operations.Validate({}, false, L"");
        EXPECT_EQ(repaired.Result, ValidateResult::UpToDate) << Describe(repaired);
        EXPECT_FALSE(repaired.RequiresChanges()) << Describe(repaired);
        EXPECT_FALSE(repaired.DropTableJoins);
        // The join key comes from the new sequence, or the table fills it.
        if (oracle) {
            EXPECT_EQ(db.Scalar(L"SELECT nextval('" + schema + L".vq_table_join_seq')"), L"1");
        } else {
            db.Execute(L"INSERT INTO dbo.vq_table_joins (tj_parent_obj_key) VALUES (1)");
            EXPECT_EQ(db.Scalar(L"SELECT tj_join_key FROM dbo.vq_table_joins"), L"1");
        }
    }
}
