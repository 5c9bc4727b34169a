// The definition files the build ships, run on the stand as the program runs
// them when it makes a repository: each RDBMS form's tables, administration
// views, indexes and sequences, read through the program's own reader, the
// storage-area tokens replaced with what a login without options gives, every
// statement sent to an empty database. Every statement must succeed and
// every object must show in that RDBMS's data dictionary.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Repository/SqlTokenReplacer.h"
#include "KelCli/Commands/Repository/VqtFile.h"
#include "RdbmsLib/IConnection.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace {

using Orvalin::KelCli::SqlTokenReplacer;
using Orvalin::KelCli::VqtFile;
using Names = std::set<std::wstring, Orvalin::LessIgnoreAsciiCase>;

struct ShippedForm {
    std::string name;
    const wchar_t* dsn;
    std::int32_t rdbmsType;
    std::string extension;
    // The storage areas a login without options ends with: SQL Server none
    // (the default file group), Oracle the user's default tablespace for
    // every area, Teradata the database for the tables.
    std::wstring metaSpace;
    std::wstring indexSpace;
    std::wstring dimensionSpace;
    // The data dictionary's names of the form's tables, views, indexes and
    // sequences, one per row.
    std::wstring tablesQuery;
    std::wstring viewsQuery;
    std::wstring indexesQuery;
    std::wstring sequencesQuery;
};

std::vector<VqtFile::Item> ReadShippedItems(const std::string& file)
{
    std::ifstream stream(std::string(KEL_DEFINITION_FILES_FOLDER) + "/" + file, std::ios::binary);
    EXPECT_TRUE(stream.is_open()) << file;
    std::vector<VqtFile::Item> items;
    for (VqtFile::Iterator it(&stream); it != VqtFile::Iterator(); ++it)
        items.push_back(*it);
    return items;
}

// The expected names the dictionary does not list (names compare without
// case, as the dictionaries of these RDBMS do).
Names Missing(const Names& expected, const Names& listed)
{
    Names missing;
    for (const std::wstring& name : expected) {
        if (listed.count(name) == 0)
            missing.insert(name);
    }
    return missing;
}

Names QueryNames(const Orvalin::Stand::OdbcConnection& db, const std::wstring& query)
{
    Names names;
    if (query.empty())
        return names;
    for (const auto& row : db.Query(query))
        names.insert(row.at(0).value_or(L""));
    return names;
}

}  // namespace

TEST(ShippedDefinitionFilesStand, EachFormCreatesItsRepositoryFromTheShippedFiles)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    const std::wstring oracleOwner = L"UPPER('" + stand.user + L"')";
    const std::wstring teradata = stand.teradataDatabase;
    const std::vector<ShippedForm> forms = {
        {"SQL Server", kSqlServerDsn, Orvalin::Rdbms::RdbmsTypeSqlServer, ".vqs", L"", L"", L"",
         L"SELECT name FROM sysobjects WHERE type = 'U'", L"SELECT name FROM sysobjects WHERE type = 'V'",
         L"SELECT name FROM sysindexes", L""},
        {"Oracle", kOracleDsn, Orvalin::Rdbms::RdbmsTypeOracle, ".vqt", L"USERS", L"USERS", L"USERS",
         L"SELECT DISTINCT table_name FROM all_tab_columns WHERE owner = " + oracleOwner,
         L"SELECT DISTINCT table_name FROM all_tab_columns WHERE owner = " + oracleOwner,
         L"SELECT index_name FROM all_indexes WHERE owner = " + oracleOwner,
         L"SELECT sequence_name FROM all_sequences WHERE sequence_owner = " + oracleOwner},
        {"Teradata", kTeradataDsn, Orvalin::Rdbms::RdbmsTypeTeradata, ".vtt", teradata, L"", L"",
         L"SELECT TableName FROM DBC.TablesV WHERE DatabaseName = '" + teradata + L"' AND TableKind = 'T'",
         L"SELECT TableName FROM DBC.TablesV WHERE DatabaseName = '" + teradata + L"' AND TableKind = 'V'", L"", L""},
    };
    for (const ShippedForm& form : forms) {
        SCOPED_TRACE(form.name);
        EmptyDatabase empty;
        OdbcConnection db(form.dsn, stand.user, stand.password);
        const SqlTokenReplacer replacer(form.rdbmsType, form.metaSpace, form.indexSpace, form.dimensionSpace,
                                        form.metaSpace);
        // What each kind of item must leave in the dictionary.
        Names tables, views, indexes, sequences;
        for (const std::string base : {"vql_tables", "vql_indexes", "vql_sequences"}) {
            for (const VqtFile::Item& item : ReadShippedItems(base + form.extension)) {
                const std::wstring name = Orvalin::Utf8ToUtf16(item.name);
                if (item.kind == VqtFile::Table)
                    tables.insert(name);
                else if (item.kind == VqtFile::Index)
                    indexes.insert(name);
                else if (base == "vql_sequences")
                    sequences.insert(name);
                else
                    views.insert(name);
                try {
                    db.Execute(replacer.Replace(Orvalin::Utf8ToUtf16(item.text)));
                } catch (const OdbcError& e) {
                    ADD_FAILURE() << base << form.extension << " item " << item.name << ": " << e.what();
                }
            }
        }
        EXPECT_GT(tables.size(), 100u);
        EXPECT_EQ(views.size(), 1u);
        EXPECT_EQ(Missing(tables, QueryNames(db, form.tablesQuery)), Names{});
        EXPECT_EQ(Missing(views, QueryNames(db, form.viewsQuery)), Names{});
        EXPECT_EQ(Missing(indexes, QueryNames(db, form.indexesQuery)), Names{});
        EXPECT_EQ(Missing(sequences, QueryNames(db, form.sequencesQuery)), Names{});
        EXPECT_EQ(form.rdbmsType == Orvalin::Rdbms::RdbmsTypeOracle, !sequences.empty());
        // The tables answer where the program looks for them.
        const std::wstring prefix = form.rdbmsType == Orvalin::Rdbms::RdbmsTypeTeradata ? teradata + L"." : L"";
        for (const wchar_t* table : {L"vq_meta_tables", L"vq_obj_object", L"dss_parameter"})
            EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + prefix + table), L"0") << Orvalin::Utf16ToUtf8(table);
    }
}
