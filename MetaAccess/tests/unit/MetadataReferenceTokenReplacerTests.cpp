// The DDL tokens and object references of the last substitution pass, over
// a repository held in memory: which tokens each database type replaces,
// what a reference becomes and when it stays, and the repository qualifier.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetadataReferenceTokenReplacer.h"
#include "tests/support/TestSql.h"

namespace Orvalin {
namespace {

class MemoryMetadata : public MetadataReferenceTokenReplacer::MetadataAccess {
public:
    CString GetObjectSchema(const structVqlObject& object) override { return L"schema_of_" + object.name; }

    bool FindObject(structVqlObject& object, bool quiet, bool basicOnly, bool resolveDatabase) override
    {
        EXPECT_TRUE(quiet && !basicOnly && resolveDatabase);
        for (const auto& [name, stored] : objects) {
            if (Caseless(name) == Caseless(Utf16ToUtf8(object.name))) {
                object = stored;
                return true;
            }
        }
        return false;
    }

    bool GetTableStorage(structVqlTableStorage& storage, bool primaryIndexDefault) override
    {
        EXPECT_TRUE(primaryIndexDefault);
        storageAsked.push_back(storage);
        storage.indexSpace = L"ix_space";
        return storageAnswers;
    }

    bool GetConnectionDatabase(int connectionKey, CString& databaseName) override
    {
        databasesAsked.push_back(connectionKey);
        const auto found = databases.find(connectionKey);
        if (found == databases.end())
            return false;
        databaseName = found->second;
        return true;
    }

    int GetMaxDisplayData() override { return 100; }

    static std::string Caseless(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    std::map<std::string, structVqlObject> objects;
    std::map<int, CString> databases;
    bool storageAnswers = true;
    std::vector<structVqlTableStorage> storageAsked;
    std::vector<int> databasesAsked;
};

structVqlObject Stored(const CString& name, const CString& database, const CString& schema, int connectionKey = 0)
{
    structVqlObject object;
    object.name = name;
    object.database = database;
    object.schema = schema;
    object.connectionKey = connectionKey;
    object.qualifiedName = (database.empty() ? L"" : database + L".") + schema + L"." + name;
    object.secondQualifiedName = L"second." + name;
    object.qualifiedSequenceName = schema + L"." + name + L"_seq";
    return object;
}

structVqlObject Subject(int dbType, int objType = 5)
{
    structVqlObject object;
    object.objKey = 40;
    object.objType = objType;
    object.dbType = dbType;
    object.name = L"fact_sales";
    object.database = L"DW";
    object.tablespace = L"ts_main";
    object.owner = L"own";
    object.qualifiedName = L"DW.dbo.fact_sales";
    object.schemaQualifiedName = L"dbo.fact_sales";
    return object;
}

class TokenReplacer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_metadata.objects["Dim_Customer"] = Stored(L"Dim_Customer", L"DW", L"dbo");
        m_metadata.objects["no_schema"] = Stored(L"no_schema", L"DW", L"");
        m_metadata.objects["no_database"] = Stored(L"no_database", L"", L"dbo", 7);
        m_metadata.objects["lost_database"] = Stored(L"lost_database", L"", L"dbo", 8);
        m_metadata.databases[7] = L"conn_db";
        m_metadata.databases[0] = L"DW";
        SetRepository(2, L"dbo.");
    }
    void TearDown() override { ResetMetaSessionGlobals(); }

    static void SetRepository(int rdbmsType, const CString& prefix)
    {
        InitialiseMetaSessionValues({rdbmsType, L"dsn", L"kel_user", L"pw", L"metadb", prefix, L"kel_user", 1});
    }

    CString Replaced(const structVqlObject& object, const CString& text, bool tableAndIndexOnly = false)
    {
        MetadataReferenceTokenReplacer replacer(m_metadata);
        TargetSql sql = KelTest::TestSql(text);
        replacer.ReplaceTokens(object, sql, tableAndIndexOnly);
        return sql.Text();
    }

    MemoryMetadata m_metadata;
};

TEST_F(TokenReplacer, TokensOfTheObjectByDatabaseType)
{
    const CString spaces = L"$FILEGROUP$ $TABLESPACE$ $INDEXSPACE$";
    const struct Case {
        int dbType;
        int objType;
        const wchar_t* text;
        const wchar_t* replaced;
    } cases[] = {
        {2, 5, L"$TABLE$ $INDEX$ $DATABASE$ $SCHEMA$ $OWNER$", L"fact_sales fact_sales DW schema_of_fact_sales own"},
        {2, 5, L"$table$ $Table$ $object$ $maxdisplaydata$", L"$table$ $Table$ $object$ $maxdisplaydata$"},
        {2, 5, L"TOP $MAXDISPLAYDATA$ x $MAXDISPLAYDATA$", L"TOP 100 x 100"},
        {2, 5, spaces.c_str(), L"ts_main $TABLESPACE$ $INDEXSPACE$"},
        {3, 5, spaces.c_str(), L"$FILEGROUP$ ts_main ix_space"},
        {4, 5, spaces.c_str(), L"$FILEGROUP$ $TABLESPACE$ $INDEXSPACE$"},
        {5, 5, spaces.c_str(), L"$FILEGROUP$ ts_main $INDEXSPACE$"},
        {7, 5, spaces.c_str(), L"$FILEGROUP$ ts_main $INDEXSPACE$"},
        {2, 5, L"$OBJECT$", L"DW.dbo.fact_sales"},
        {2, 18, L"$OBJECT$", L"dbo.fact_sales"},
        {2, 12, L"$OBJECT$", L"dbo.fact_sales"},
        {4, 18, L"$OBJECT$", L"DW.dbo.fact_sales"},
        {13, 18, L"$OBJECT$", L"DW.dbo.fact_sales"},
        {13, 12, L"$OBJECT$", L"dbo.fact_sales"},
        {5, 18, L"$OBJECT$", L"dbo.fact_sales"},
        {2, 5, L"no tokens at all,  kept as written ", L"no tokens at all,  kept as written "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "database type " << c.dbType << ", object type " << c.objType << ": "
                                        << Utf16ToUtf8(c.text));
        EXPECT_EQ(Replaced(Subject(c.dbType, c.objType), c.text), c.replaced);
    }

    // A source mapping's table is its parent's, and its storage is read for
    // the parent.
    structVqlObject mapping = Subject(3, 69);
    mapping.parentName = L"dim_parent";
    mapping.parentObjKey = 77;
    mapping.parentObjType = 6;
    EXPECT_EQ(Replaced(mapping, L"$TABLE$ $INDEX$ $INDEXSPACE$"), L"dim_parent dim_parent ix_space");
    ASSERT_EQ(m_metadata.storageAsked.size(), 2u);
    EXPECT_EQ(m_metadata.storageAsked[1].objectKey, 77);
    EXPECT_EQ(m_metadata.storageAsked[1].objectType, 6);
    EXPECT_EQ(m_metadata.storageAsked[1].databaseType, 3);
    m_metadata.storageAnswers = false;
    EXPECT_EQ(Replaced(Subject(3), L"$INDEXSPACE$"), L"$INDEXSPACE$") << "no storage, no index space";

    EXPECT_EQ(
        Replaced(Subject(2), L"$TABLE$ $INDEX$ $OBJECT$ $SCHEMA$ $MAXDISPLAYDATA$ [TABLEOWNER].[dim_customer]", true),
        L"fact_sales fact_sales $OBJECT$ $SCHEMA$ $MAXDISPLAYDATA$ [TABLEOWNER].[dim_customer]");
}

TEST_F(TokenReplacer, ReferencesToOtherObjects)
{
    const structVqlObject table = Subject(2);
    const structVqlObject procedure = Subject(2, 1);
    const structVqlObject teradata = Subject(4);
    const struct Case {
        const structVqlObject* object;
        const wchar_t* text;
        const wchar_t* replaced;
    } cases[] = {
        {&table, L"[TABLEOWNER].[Dim_Customer] JOIN [TABLEOWNER].[dim_customer] JOIN [TABLEOWNER].[DIM_CUSTOMER]",
         L"DW.dbo.Dim_Customer JOIN DW.dbo.Dim_Customer JOIN DW.dbo.Dim_Customer"},
        {&table, L"[TABLEOWNER].[nothing] [TABLEOWNER].[Dim_Customer",
         L"[TABLEOWNER].[nothing] [TABLEOWNER].[Dim_Customer"},
        {&table, L"[FUNCTIONOWNER].[dim_customer]()", L"DW.dbo.Dim_Customer()"},
        {&table, L"[PROCEDUREOWNER].[dim_customer]", L"second.Dim_Customer"},
        {&procedure, L"[PROCEDUREOWNER].[dim_customer] [PROCEDUREOWNER].[no_schema]",
         L"DW.dbo.Dim_Customer DW..no_schema"},
        {&table, L"[SEQUENCE.dim_customer].nextval", L"dbo.Dim_Customer_seq.nextval"},
        {&table, L"[SCHEMA.dim_customer] [SCHEMA.no_schema]", L"dbo [SCHEMA.no_schema]"},
        {&procedure, L"[SCHEMA.no_schema]", L"dbo"},
        {&table, L"[DATABASE.dim_customer] [DATABASE.no_database] [DATABASE.lost_database]",
         L"DW conn_db [DATABASE.lost_database]"},
        {&table, L"[dim_customer] [$TABLE$]", L"[dim_customer] [fact_sales]"},
        {&teradata, L"[dim_customer] [nothing] [SEQUENCE.dim_customer]",
         L"DW.dbo.Dim_Customer [nothing] dbo.Dim_Customer_seq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replaced(*c.object, c.text), c.replaced) << Utf16ToUtf8(c.text);
}

TEST_F(TokenReplacer, TheRepositoryQualifier)
{
    const struct Case {
        int rdbmsType;
        const wchar_t* prefix;
        bool warehouseDatabase;
        const wchar_t* qualifier;
        bool databaseAsked;
    } cases[] = {
        {2, L"dbo.", true, L"DW.dbo", true},
        {2, L"dbo..", true, L"DW.dbo", true},
        {2, L"dbo.", false, L"dbo", true},
        {2, L"kel.", false, L"dbo", true},
        {2, L"", true, L"dbo", false},
        {2, L"Sales.dbo.", true, L"Sales.dbo", false},
        {5, L"kel_user.", true, L"metadb", false},
        {4, L"kelrepo.", true, L"metadb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rdbmsType << " " << Utf16ToUtf8(c.prefix));
        SetRepository(c.rdbmsType, c.prefix);
        if (!c.warehouseDatabase)
            m_metadata.databases.erase(0);
        m_metadata.databasesAsked.clear();
        EXPECT_EQ(Replaced(Subject(2), L"SELECT * FROM [METABASE].vq_meta, [METABASE].dss_parameter"),
                  L"SELECT * FROM " + CString(c.qualifier) + L".vq_meta, " + c.qualifier + L".dss_parameter");
        EXPECT_EQ(m_metadata.databasesAsked, c.databaseAsked ? std::vector<int>{0} : std::vector<int>{});
        m_metadata.databases[0] = L"DW";
    }
}

}  // namespace
}  // namespace Orvalin
