// The data-access factory and layer: the kind table, class selection per
// RDBMS, statement sharing and the connection pool, on a real SQLite data
// source behind the real driver manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DaoLib/Admin/KelCliAuditLogTable.h"
#include "DaoLib/Catalog/EngineEditionTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/tests/unit/SqliteConnectionTest.h"
#include "DaoLib/tests/unit/SqliteDataSource.h"

namespace Orvalin {
namespace {

using Dao::DaoClassVariant;
using Dao::DaoForm;
using Dao::DaoRule;

// Checks how a kind of data-access object becomes a class: first on the kind table and
// SelectDaoClass, then on a KelCliDaoFactory built for a chosen RDBMS type. The connection is
// SQLite throughout, so only the type number in the settings steers the choice: 2 is SQL Server, 3
// Db2, 4 Teradata, 5 Oracle, while 7 and 9 serve as unknown types. The later tests follow the
// statement behind each object: shared with the caller, newly made, or lent from the pool through
// a PooledConnection holder.
constexpr int Architecture64 = 1;

TEST(DaoKindTable, HoldsTheKindsOfTheFactoryWithTheirFormsAndRules)
{
    std::map<DaoForm, int> forms;
    std::map<DaoRule, int> rules;
    int exposed = 0;
    // Each kind is counted once by form and once by rule, so both sets of totals have to add up to
    // the kind count: 108 + 40 + 2 = 150 and 98 + 42 + 2 + 2 + 1 + 1 + 4 = 150. Adding a kind
    // therefore changes the count, one form, one rule and, if it has a layer position, the exposed
    // number.
    for (const auto& info : Dao::DaoKindTable) {
        ++forms[info.form];
        ++rules[info.rule];
        if (info.layerPosition)
            ++exposed;
    }
    EXPECT_EQ(Dao::DaoKindCount, 150u);
    EXPECT_EQ(forms[DaoForm::Settings], 108);
    EXPECT_EQ(forms[DaoForm::Prefix], 40);
    EXPECT_EQ(forms[DaoForm::Composite], 2);
    EXPECT_EQ(rules[DaoRule::Single], 98);
    EXPECT_EQ(rules[DaoRule::PerRdbms], 42);
    EXPECT_EQ(rules[DaoRule::TeradataVariant], 2);
    EXPECT_EQ(rules[DaoRule::TeradataOnly], 2);
    EXPECT_EQ(rules[DaoRule::SqlServerOnly], 1);
    EXPECT_EQ(rules[DaoRule::PerRdbmsWithoutDb2], 1);
    EXPECT_EQ(rules[DaoRule::ChosenByClass], 4);
    EXPECT_EQ(exposed, 89);
    // The first name, one layer position and the last name pin the order of the table, which the
    // totals above cannot show.
    EXPECT_EQ(Dao::DaoKindTable.front().name, "BasicColumnInfo");
    EXPECT_EQ(Dao::GetDaoKindInfo(Dao::DaoKind::KelCliAuditLogTable).layerPosition, 21);
    EXPECT_EQ(Dao::DaoKindTable.back().name, "UIConfigurationsTable");
}

// Every rule against every RDBMS type, the unknown 7 included.
TEST(DaoClassSelection, EachRuleChoosesOrRefusesPerRdbmsType)
{
    constexpr auto B = DaoClassVariant::Base, S = DaoClassVariant::SqlServer, D = DaoClassVariant::Db2,
                   T = DaoClassVariant::Teradata, O = DaoClassVariant::Oracle;
    struct Case {
        DaoRule rule;
        std::optional<DaoClassVariant> byType[5];  // types 2, 3, 4, 5, 7; empty: refused
    };
    const std::optional<DaoClassVariant> no;
    // TeradataOnly yields the Base variant on type 4, not Teradata: the kind has a single class
    // that is simply refused elsewhere. ChosenByClass differs from Single only in the last column,
    // where it refuses the unknown type.
    const Case cases[] = {
        {DaoRule::Single, {B, B, B, B, B}},
        {DaoRule::PerRdbms, {S, D, T, O, no}},
        {DaoRule::PerRdbmsWithoutDb2, {S, no, T, O, no}},
        {DaoRule::TeradataVariant, {B, B, T, B, B}},
        {DaoRule::TeradataOnly, {no, no, B, no, no}},
        {DaoRule::SqlServerOnly, {S, no, no, no, no}},
        {DaoRule::ChosenByClass, {B, B, B, B, no}},
    };
    // Has to keep the order of the byType columns, since one index reads both. For
    // PerRdbmsWithoutDb2, index 1 is type 3 and index 4 is type 7, the two refused entries.
    const int types[] = {2, 3, 4, 5, 7};
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(c.rule) << ", type " << types[i]);
            if (c.byType[i]) {
                EXPECT_EQ(Dao::SelectDaoClass(c.rule, types[i]), *c.byType[i]);
            } else {
                try {
                    Dao::SelectDaoClass(c.rule, types[i]);
                    // Reached only when SelectDaoClass returned instead of throwing; the failure
                    // is not fatal, so the remaining combinations still run.
                    ADD_FAILURE() << "not refused";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Unsupported metadata repository type");
                }
            }
        }
    }
}

// The folder column of DaoKinds.def against the tree: a kind's class is
// DaoLib/<folder>/<Kind>.h and .cpp, and a subject folder holds the classes of
// its own kinds only.
TEST(DaoKindTable, EveryClassLivesInTheFolderItsKindNames)
{
    namespace fs = std::filesystem;
    // The test reads the source tree while it runs, so KEL_SOURCE_DIR must exist on the machine
    // that executes it, not only on the one that builds it.
    const fs::path daoLib = fs::path(KEL_SOURCE_DIR) / "DaoLib";
    std::map<std::string, const Dao::DaoKindInfo*> kinds;
    std::set<std::string> folders;
    // First direction, from table to tree: each kind must have both its files in its folder. The
    // loop also collects the names and folders that the second direction looks up.
    for (const auto& info : Dao::DaoKindTable) {
        kinds[std::string(info.name)] = &info;
        folders.insert(std::string(info.folder));
        for (const char* extension : {".h", ".cpp"}) {
            const fs::path file = daoLib / info.folder / (std::string(info.name) + extension);
            EXPECT_TRUE(fs::is_regular_file(file)) << info.name << " is Built in DaoKinds.def, but " << file
                                                   << " is missing: its class belongs in folder " << info.folder;
        }
    }
    // Folders that are not named after a subject. A new folder of shared code has to be added
    // here, or the loop below reports it as belonging to no kind.
    const std::set<std::string> libraryFolders{"Common", "Factory", "Repository", "Rows", "Schema", "tests"};
    // Second direction, from tree to table: each header in a subject folder must name a kind that
    // the table puts in that same folder.
    for (const auto& entry : fs::directory_iterator(daoLib)) {
        const std::string folder = entry.path().filename().string();
        if (!entry.is_directory() || libraryFolders.count(folder))
            continue;
        if (!folders.count(folder)) {
            ADD_FAILURE() << "DaoLib/" << folder << " is no subject folder of any kind in DaoKinds.def";
            // Skipping the folder gives one failure for it instead of another for each header
            // inside.
            continue;
        }
        for (const auto& file : fs::directory_iterator(entry.path())) {
            // Only headers are matched against kinds; other files in a subject folder need not
            // carry a kind's name.
            if (file.path().extension() != ".h")
                continue;
            const std::string name = file.path().stem().string();
            const auto kind = kinds.find(name);
            if (kind == kinds.end()) {
                ADD_FAILURE() << "DaoLib/" << folder << "/" << name << ".h names no kind of DaoKinds.def";
            } else if (kind->second->folder != folder) {
                // A header moved to another subject folder is reported twice: as missing from its
                // own folder by the first loop, and as misplaced here.
                ADD_FAILURE() << "DaoLib/" << folder << "/" << name << ".h: DaoKinds.def puts " << name << " in folder "
                              << kind->second->folder;
            }
        }
    }
}

// The classes MakeDaoClass builds for a rule are those SelectDaoClass picks.
TEST(DaoClassSelection, RulesHaveExactlyTheVariantsTheyPick)
{
    // A new DaoRule value must be added to this list by hand, or its variants go unchecked.
    for (const DaoRule rule :
         {DaoRule::Single, DaoRule::PerRdbms, DaoRule::PerRdbmsWithoutDb2, DaoRule::TeradataVariant,
          DaoRule::TeradataOnly, DaoRule::SqlServerOnly, DaoRule::ChosenByClass}) {
        std::set<DaoClassVariant> picked;
        // The range takes in the known types 2 to 5 and values on both sides. A refusal adds
        // nothing, so picked ends up as the set of variants the rule can yield for these types.
        for (int type = 0; type < 10; ++type) {
            try {
                picked.insert(Dao::SelectDaoClass(rule, type));
            } catch (const std::runtime_error&) {
            }
        }
        for (const DaoClassVariant variant : {DaoClassVariant::Base, DaoClassVariant::SqlServer, DaoClassVariant::Db2,
                                              DaoClassVariant::Teradata, DaoClassVariant::Oracle}) {
            // Compares in both directions: a variant that is claimed but not picked fails, and so
            // does one picked but not claimed. TeradataVariant, for instance, picks Base and
            // Teradata, so RuleHasVariant must be false for the other three.
            EXPECT_EQ(Dao::RuleHasVariant(rule, variant), picked.count(variant) == 1)
                << "rule " << static_cast<int>(rule) << ", variant " << static_cast<int>(variant);
        }
    }
}

class FactoryTest : public Dao::Testing::SqliteConnectionTest {
protected:
    // Varies only the RDBMS type; data source, prefixes and terminator stay the same, so a
    // difference between two factories in these tests comes from the type.
    static Rdbms::RepositorySettings Settings(int rdbmsType)
    {
        return Rdbms::RepositorySettings(rdbmsType, Dao::Testing::SqliteDsn(), L"", L"", L"dbo.", L"dbo.", L";",
                                         Architecture64, 10);
    }
};

// Kinds give the class of the RDBMS.
TEST_F(FactoryTest, CreatesTheClassOfTheRepositoryRdbms)
{
    struct Case {
        int rdbmsType;
        const char* auditLogClass;  // nullptr: refused
        bool engineEdition;
    };
    const Case cases[] = {
        {2, "SqlServer", true}, {3, "Db2", false}, {4, "Teradata", false}, {5, "Oracle", false}, {7, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rdbmsType);
        KelCli::KelCliDaoFactory factory(Settings(c.rdbmsType), m_connection);
        if (c.auditLogClass) {
            auto table = factory.CreateKelCliAuditLogTable({});
            const std::string expected = c.auditLogClass;
            // Only the line whose name equals expected can be true. A Db2 object made for type 5
            // would pass its cast but fail the name test, and matches would stay false.
            const bool matches =
                (expected == "SqlServer" && dynamic_cast<Dao::KelCliAuditLogTableSqlServer*>(table.get())) ||
                (expected == "Db2" && dynamic_cast<Dao::KelCliAuditLogTableDb2*>(table.get())) ||
                (expected == "Teradata" && dynamic_cast<Dao::KelCliAuditLogTableTeradata*>(table.get())) ||
                (expected == "Oracle" && dynamic_cast<Dao::KelCliAuditLogTableOracle*>(table.get()));
            EXPECT_TRUE(matches);
        } else {
            EXPECT_EQ(ErrorOf([&] { factory.CreateKelCliAuditLogTable({}); }), "Unsupported metadata repository type");
        }
        if (c.engineEdition) {
            // The cast pointer is only compared with nullptr; the object it points to is released
            // at the end of the statement.
            EXPECT_NE(dynamic_cast<Dao::EngineEditionTableSqlServer*>(factory.CreateEngineEditionTable({}).get()),
                      nullptr);
        } else {
            EXPECT_EQ(ErrorOf([&] { factory.CreateEngineEditionTable({}); }), "Unsupported metadata repository type");
        }
    }
}

// The RDBMS test comes first: a kind its rule refuses is refused before a
// statement is asked for, here of a factory that has no connection to give
// one.
TEST_F(FactoryTest, ARefusedKindAsksForNoStatement)
{
    KelCli::KelCliDaoFactory sqlServer(Settings(2), nullptr);
    EXPECT_EQ(ErrorOf([&] { sqlServer.CreateJoinColTable({}); }), "Unsupported metadata repository type");
    // SQL Server has a class for this kind, so the call passes the rule and fails on the null
    // connection instead. The same kind on Db2 below stops at the rule, which shows the order of
    // the two checks.
    EXPECT_EQ(ErrorOf([&] { sqlServer.CreateUserLoginTable({}); }), "Unable to retrieve an active connection");
    KelCli::KelCliDaoFactory db2(Settings(3), nullptr);
    EXPECT_EQ(ErrorOf([&] { db2.CreateUserLoginTable({}); }), "Unsupported metadata repository type");
}

// The Teradata-variant rule: Teradata gets its own class, every other type,
// an unknown one too, the kind's class.
TEST_F(FactoryTest, TeradataVariantKindsGiveTheBaseClassOutsideTeradata)
{
    for (int type : {2, 3, 4, 5, 9}) {
        SCOPED_TRACE(type);
        KelCli::KelCliDaoFactory factory(Settings(type), m_connection);
        auto lines = factory.CreateProLineTable({});
        // The Teradata class also passes this cast, so it proves only that a line table was made.
        // The next check tells the two apart and expects the Teradata class for type 4 alone.
        ASSERT_NE(dynamic_cast<Dao::ProLineTable*>(lines.get()), nullptr);
        EXPECT_EQ(dynamic_cast<Dao::ProLineTableTeradata*>(lines.get()) != nullptr, type == 4);
    }
}

// The factory's own operations over the RDBMS types: refused, or an object.
TEST_F(FactoryTest, EachOperationAppliesItsKindsRule)
{
    using Call = std::function<void(KelCli::KelCliDaoFactory&)>;
    struct Case {
        const char* kind;
        Call call;
        std::vector<int> refusedTypes;
    };
    // The refused types follow from each kind's rule: {2, 3, 5, 7} is what TeradataOnly refuses,
    // {3, 7} PerRdbmsWithoutDb2, {3, 4, 5, 7} SqlServerOnly. An empty list fits a rule that has a
    // class for any type, such as Single or TeradataVariant.
    const Case cases[] = {
        {"JoinColTable", [](auto& f) { f.CreateJoinColTable({}); }, {2, 3, 5, 7}},
        {"JoinTabTable", [](auto& f) { f.CreateJoinTabTable({}); }, {2, 3, 5, 7}},
        {"ProLineTable", [](auto& f) { f.CreateProLineTable({}); }, {}},
        {"ObjGenSpecTable", [](auto& f) { f.CreateObjGenSpecTable({}); }, {}},
        {"UserLoginTable", [](auto& f) { f.CreateUserLoginTable({}); }, {3, 7}},
        {"EngineEditionTable", [](auto& f) { f.CreateEngineEditionTable({}); }, {3, 4, 5, 7}},
        {"KelCliAuditLogTable", [](auto& f) { f.CreateKelCliAuditLogTable({}); }, {7}},
        {"SourceMappingTabTable", [](auto& f) { f.CreateSourceMappingTabTable({}); }, {7}},
        {"ObjTypeTable", [](auto& f) { f.CreateObjTypeTable({}); }, {}},
    };
    for (const auto& c : cases) {
        for (int type : {2, 3, 4, 5, 7}) {
            SCOPED_TRACE(testing::Message() << c.kind << " on type " << type);
            KelCli::KelCliDaoFactory factory(Settings(type), m_connection);
            // The call drops the object it creates, so only the error text is left to compare; "no
            // error" means the creation succeeded.
            const std::string error = ErrorOf([&] { c.call(factory); });
            const bool refused = std::find(c.refusedTypes.begin(), c.refusedTypes.end(), type) != c.refusedTypes.end();
            EXPECT_EQ(error, refused ? "Unsupported metadata repository type" : "no error");
        }
    }
}

TEST_F(FactoryTest, ObjectsShareAGivenStatementAndOtherwiseGetTheirOwn)
{
    KelCli::KelCliDaoFactory factory(Settings(2), m_connection);
    KelCli::DataAccessLayer layer(&factory);
    auto statement = m_connection->CreateStatement();
    // Taken as a baseline, so the checks hold however many owners the statement already has.
    const auto before = statement.use_count();
    {
        auto a = layer.GetKelCliAuditLogTable(statement);
        auto b = factory.CreateKelCliAuditLogTable(statement);
        // One more owner for each of the two objects, whether made through the layer or directly
        // by the factory.
        EXPECT_EQ(statement.use_count(), before + 2);
    }
    // Both objects are gone, and their shares of the statement with them.
    EXPECT_EQ(statement.use_count(), before);

    // Without a statement each object gets a new one: the caller's statement
    // gains no owner.
    auto c = layer.GetKelCliAuditLogTable();
    auto d = factory.CreateKelCliAuditLogTable({});
    EXPECT_EQ(statement.use_count(), before);
}

TEST_F(FactoryTest, WithoutAConnectionOnlyGivenStatementsWork)
{
    KelCli::KelCliDaoFactory factory(Settings(2), nullptr);
    KelCli::DataAccessLayer layer(&factory);
    EXPECT_EQ(ErrorOf([&] { factory.CreateKelCliAuditLogTable({}); }), "Unable to retrieve an active connection");
    EXPECT_EQ(ErrorOf([&] { layer.GetKelCliAuditLogTable(); }), "Unable to retrieve an active connection");
    Rdbms::PooledConnection holder;
    EXPECT_EQ(ErrorOf([&] { factory.CreateKelCliAuditLogTableOnPooledConnection(holder); }),
              "Unable to retrieve an active connection");
    // The failed call must leave the holder empty, so the caller has nothing to give back.
    EXPECT_FALSE(holder);
    // The statement comes from the fixture's own connection, so the factory's null connection is
    // not needed.
    EXPECT_NE(factory.CreateKelCliAuditLogTable(m_connection->CreateStatement()), nullptr);
}

TEST_F(FactoryTest, PooledPairsRunOutAtTheCapacityAndAreLentAgainWhenFreed)
{
    KelCli::KelCliDaoFactory factory(Settings(2), m_connection);
    // Each holder starts empty and keeps its pair until it is reassigned or destroyed. The vector
    // therefore keeps all ten pairs lent at once.
    std::vector<Rdbms::PooledConnection> holders(10);
    for (auto& holder : holders) {
        // The table is destroyed at the end of each pass, but its pair stays lent because the
        // holder still has it.
        auto table = factory.CreateKelCliAuditLogTableOnPooledConnection(holder);
        ASSERT_TRUE(holder);
    }
    Rdbms::PooledConnection eleventh;
    // With ten pairs lent, the eleventh request fails at once instead of waiting for one to come
    // back.
    EXPECT_EQ(ErrorOf([&] { factory.CreateKelCliAuditLogTableOnPooledConnection(eleventh); }),
              "Connection statement pool is exhausted");
    EXPECT_FALSE(eleventh);

    // Both are noted before the release, because the holder no longer has them afterwards.
    const auto freedConnection = holders[3].GetConnection();
    const auto freedStatement = holders[3].GetStatement();
    // Assigning an empty holder gives the pair back to the pool.
    holders[3] = Rdbms::PooledConnection();
    Rdbms::PooledConnection again;
    factory.CreateKelCliAuditLogTableOnPooledConnection(again);
    // The other nine pairs are still lent, so the pool must hand out the very pair just freed
    // rather than a new one.
    EXPECT_EQ(again.GetConnection(), freedConnection);
    EXPECT_EQ(again.GetStatement(), freedStatement);
}

// A refused type fails after the holder is filled; the pair goes back with it.
TEST_F(FactoryTest, PooledCreationOfARefusedKindKeepsThePairInTheHolder)
{
    KelCli::KelCliDaoFactory factory(Settings(2), m_connection);
    Rdbms::PooledConnection holder;
    // The order is the reverse of the plain Create call, which applies the rule before it asks for
    // a statement: here the pair is taken first, so the refusal finds the holder already filled.
    EXPECT_EQ(ErrorOf([&] { factory.CreateJoinColTableOnPooledConnection(holder); }),
              "Unsupported metadata repository type");
    EXPECT_TRUE(holder);
}

}  // namespace
}  // namespace Orvalin
