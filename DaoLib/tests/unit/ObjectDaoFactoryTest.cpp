// The factory and the layer hand out the classes of the object registry, the
// object tables and columns, the object types and the catalogue readers in
// the form the repository's RDBMS needs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "DaoLib/Admin/MetaTablesTable.h"
#include "DaoLib/Catalog/MetaTabCols.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Catalog/TableSpaceTable.h"
#include "DaoLib/Columns/BasicColumnInfo.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Objects/ShortNameJoin.h"
#include "DaoLib/tests/unit/SqliteConnectionTest.h"
#include "DaoLib/tests/unit/SqliteDataSource.h"

namespace Orvalin::Dao {
namespace {

// Checks the exact class the factory and the layer hand out for the object, column and catalogue
// kinds. Each test builds a factory whose settings name an RDBMS type while the connection stays
// SQLite, and Is compares the made object's dynamic type with the expected one. Kinds with one
// class per RDBMS are tried on types 2 to 5 and must be refused on 7, while single-class kinds
// must work on all five. The last two tests cover statement sharing through the layer and
// catalogue readers built with no factory at all.
class ObjectDaoFactoryTest : public Testing::SqliteConnectionTest {
protected:
    // The type is the only input: a Db2 or Oracle class is created over the SQLite connection just
    // as a SQL Server one is.
    static Rdbms::RepositorySettings Settings(int rdbmsType)
    {
        return Rdbms::RepositorySettings(rdbmsType, Testing::SqliteDsn(), L"", L"", L"dbo.", L"dbo.", L";", 1, 10);
    }
};

// True only for the exact class: an object of a class derived from Expected does not count, unlike
// with dynamic_cast. The null test has to come first, because typeid dereferences the pointer.
// Made is deduced from the argument, so callers name only Expected.
template <typename Expected, typename Made>
bool Is(const std::shared_ptr<Made>& made)
{
    return made && typeid(*made) == typeid(Expected);
}

TEST_F(ObjectDaoFactoryTest, PerRdbmsKindsGiveTheClassOfTheRdbms)
{
    // One check for each of the four kinds. Each creates its object, compares the class and drops
    // the object again, so the rows share nothing but the connection.
    struct Case {
        int rdbmsType;
        std::function<bool(KelCli::KelCliDaoFactory&)> objects, columns, sysColumns, metaTabCols;
    };
    // The four functions in a row have the same type, so the compiler does not notice a swapped
    // pair; keep them in the order of the fields, or a failure names the wrong kind.
    const Case cases[] = {
        {2, [](auto& f) { return Is<ObjObjectTableSqlServer>(f.CreateObjObjectTable({})); },
         [](auto& f) { return Is<ObjColumnsTableSqlServer>(f.CreateObjColumnsTable({})); },
         [](auto& f) { return Is<SysColumnsTableSqlServer>(f.CreateSysColumnsTable({})); },
         [](auto& f) { return Is<MetaTabColsSqlServer>(f.CreateMetaTabCols({})); }},
        {3, [](auto& f) { return Is<ObjObjectTableDb2>(f.CreateObjObjectTable({})); },
         [](auto& f) { return Is<ObjColumnsTableDb2>(f.CreateObjColumnsTable({})); },
         [](auto& f) { return Is<SysColumnsTableDb2>(f.CreateSysColumnsTable({})); },
         [](auto& f) { return Is<MetaTabColsDb2>(f.CreateMetaTabCols({})); }},
        {4, [](auto& f) { return Is<ObjObjectTableTeradata>(f.CreateObjObjectTable({})); },
         [](auto& f) { return Is<ObjColumnsTableTeradata>(f.CreateObjColumnsTable({})); },
         [](auto& f) { return Is<SysColumnsTableTeradata>(f.CreateSysColumnsTable({})); },
         [](auto& f) { return Is<MetaTabColsTeradata>(f.CreateMetaTabCols({})); }},
        {5, [](auto& f) { return Is<ObjObjectTableOracle>(f.CreateObjObjectTable({})); },
         [](auto& f) { return Is<ObjColumnsTableOracle>(f.CreateObjColumnsTable({})); },
         [](auto& f) { return Is<SysColumnsTableOracle>(f.CreateSysColumnsTable({})); },
         [](auto& f) { return Is<MetaTabColsOracle>(f.CreateMetaTabCols({})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rdbmsType);
        KelCli::KelCliDaoFactory factory(Settings(c.rdbmsType), m_connection);
        EXPECT_TRUE(c.objects(factory));
        EXPECT_TRUE(c.columns(factory));
        EXPECT_TRUE(c.sysColumns(factory));
        EXPECT_TRUE(c.metaTabCols(factory));
    }
    // Type 7 has no class under the per-RDBMS rule, so all four kinds must be refused even though
    // the connection works.
    KelCli::KelCliDaoFactory unknown(Settings(7), m_connection);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { unknown.CreateObjObjectTable({}); }, [&] { unknown.CreateObjColumnsTable({}); },
             [&] { unknown.CreateSysColumnsTable({}); }, [&] { unknown.CreateMetaTabCols({}); }}) {
        EXPECT_EQ(ErrorOf(call), "Unsupported metadata repository type");
    }
}

// The kinds of one class serve every RDBMS, the unknown type too.
TEST_F(ObjectDaoFactoryTest, SingleClassKindsServeEveryRdbms)
{
    // Type 7 catches a kind that has moved to a per-RDBMS rule, since it would be refused there.
    // Type 4 catches one that gained a Teradata variant, because Is accepts only the exact class.
    for (const int type : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(type);
        KelCli::KelCliDaoFactory factory(Settings(type), m_connection);
        EXPECT_TRUE(Is<ObjTableTable>(factory.CreateObjTableTable({})));
        EXPECT_TRUE(Is<TableSpaceTable>(factory.CreateTableSpaceTable({})));
        EXPECT_TRUE(Is<ShortNameJoin>(factory.CreateShortNameJoin({})));
        EXPECT_TRUE(Is<MetaTablesTable>(factory.CreateMetaTablesTable({})));
        EXPECT_TRUE(Is<BasicColumnInfo>(factory.CreateBasicColumnInfo({})));
        EXPECT_TRUE(Is<ObjTypeTable>(factory.CreateObjTypeTable({})));
    }
}

TEST_F(ObjectDaoFactoryTest, LayerGettersShareTheCallersStatement)
{
    // Type 5 makes the per-RDBMS getters return Oracle classes, which the checks below rely on.
    KelCli::KelCliDaoFactory factory(Settings(5), m_connection);
    KelCli::DataAccessLayer layer(&factory);
    auto statement = m_connection->CreateStatement();
    const auto before = statement.use_count();
    {
        auto objects = layer.GetObjObjectTable(statement);
        auto types = layer.GetObjTypeTable(statement);
        auto tables = layer.GetObjTableTable(statement);
        auto columns = layer.GetObjColumnsTable(statement);
        auto shortNames = layer.GetShortNameJoin(statement);
        auto metaTables = layer.GetMetaTablesTable(statement);
        auto sysColumns = layer.GetSysColumnsTable(statement);
        // Seven live objects, one owner each. A getter that ignored the argument and made its own
        // statement would leave the count lower.
        EXPECT_EQ(statement.use_count(), before + 7);
        // The layer must choose the class by RDBMS as the factory does, not merely pass the
        // statement on.
        EXPECT_TRUE(Is<ObjObjectTableOracle>(objects));
        EXPECT_TRUE(Is<SysColumnsTableOracle>(sysColumns));
    }
    // No getter may keep a share of the statement, in the layer or the factory, once its object is
    // gone.
    EXPECT_EQ(statement.use_count(), before);
}

// Repository creation and the connection code make these directly on a
// statement, before any factory exists.
TEST_F(ObjectDaoFactoryTest, CatalogueReadersAreMadeDirectlyToo)
{
    // The prefix comes first and the terminator second, the order GetPrefixAndTerminator uses; the
    // terminator is empty here.
    const std::pair<std::wstring, std::wstring> oracle{L"SCOTT.", L""};
    // Without a factory the caller names the RDBMS class itself and supplies the statement; each
    // reader gets one of its own.
    SysColumnsTableOracle sysColumns(oracle, m_connection->CreateStatement());
    TableSpaceTable tableSpaces(oracle, m_connection->CreateStatement());
    MetaTablesTable metaTables(oracle, m_connection->CreateStatement());
    // A lookup that finds nothing must give an empty optional, not an exception. The other two
    // readers are only constructed.
    EXPECT_FALSE(tableSpaces.GetTableSpace(11, L"anything").has_value());
}

}  // namespace
}  // namespace Orvalin::Dao
