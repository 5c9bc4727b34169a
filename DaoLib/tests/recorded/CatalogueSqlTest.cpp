// The catalogue reads of each RDBMS: a table's column names, Oracle's default
// tablespace, the columns of the repository's column tables and the SQL
// Server engine edition, through the recording driver.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Catalog/EngineEditionTable.h"
#include "DaoLib/Catalog/MetaTabCols.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::RecordedFactory;

TEST(CatalogueSql, ColumnNamesOfATableInEachRdbmsForm)
{
    // In the order of AllForms, which the loop relies on: SQL Server, Db2, Teradata, Oracle. SQL
    // Server gets schema and table in one literal, so d'b and vq_'meta become N'd''b.vq_''meta'.
    // Db2 and Oracle upper-case both names, while Teradata compares them as given.
    const wchar_t* const expected[] = {
        L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'd''b.vq_''meta')\n"
        L"AND b.id = a.id\nORDER BY colid;",
        L"SELECT ColName FROM SYSCAT.Columns\nWHERE TabName = UPPER('vq_''meta')\nAND TabSchema = UPPER('d''b')\n"
        L"ORDER BY ColNo;",
        L"SELECT ColumnName FROM DBC.ColumnsV\nWHERE TableName = 'vq_''meta'\nAND DatabaseName = 'd''b'\n"
        L"ORDER BY ColumnID ;",
        L"SELECT column_name FROM all_tab_columns\nWHERE table_name = UPPER('vq_''meta')\nAND owner = UPPER('d''b')\n"
        L"ORDER BY column_id",
    };
    for (std::size_t i = 0; i < std::size(AllForms); ++i) {
        const auto& form = AllForms[i];
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        const std::wstring wide(64, L'w');
        // The rows test how a name is read: a NULL becomes an empty string and keeps its place,
        // blanks around a name are kept, and 64 characters still fit.
        repository.Answer(L"SELECT", 1, {{L"mt_key"}, {std::nullopt}, {L"  padded  "}, {wide}});
        auto table = repository.factory.CreateSysColumnsTable({});
        EXPECT_EQ(table->GetByTableNameAndDatabaseName(L"vq_'meta", L"d'b"),
                  (std::vector<std::wstring>{L"mt_key", L"", L"  padded  ", wide}));
        EXPECT_EQ(repository.sql.Statements(), std::vector<std::wstring>{expected[i]});
    }

    RecordedFactory none(AllForms[0]);
    none.Answer(L"SELECT", 1);
    // A table without catalogue rows gives an empty list, not an error.
    EXPECT_TRUE(none.factory.CreateSysColumnsTable({})->GetByTableNameAndDatabaseName(L"x", L"dbo").empty());

    RecordedFactory tooWide(AllForms[0]);
    // One character more than the longest name accepted above. It has to be refused with an error
    // and not cut to 64.
    tooWide.Answer(L"SELECT", 1, {{std::wstring(65, L'w')}});
    try {
        tooWide.factory.CreateSysColumnsTable({})->GetByTableNameAndDatabaseName(L"x", L"dbo");
        ADD_FAILURE() << "a name of 65 characters was read";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Data is not valid");
    }
}

TEST(CatalogueSql, OracleDefaultTablespace)
{
    struct Case {
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        const wchar_t* tablespace;  // nullptr: the more-rows error
    };
    // No row and a row with NULL both give an empty name. A second row is an error even though the
    // first one holds a usable value.
    const Case cases[] = {
        {{{L"USERS"}}, L"USERS"},
        {{}, L""},
        {{{std::nullopt}}, L""},
        {{{L"USERS"}, {L"OTHER"}}, nullptr},
    };
    for (const auto& c : cases) {
        RecordedFactory repository(AllForms[3]);
        repository.Answer(L"user_users", 1, c.rows);
        auto table = repository.factory.CreateSysColumnsTable({});
        // GetDefaultTablespace is called on the Oracle class, so the cast is needed; it also
        // proves that the factory chose that class for this form.
        auto* oracle = dynamic_cast<SysColumnsTableOracle*>(table.get());
        ASSERT_NE(oracle, nullptr);
        if (c.tablespace) {
            EXPECT_EQ(oracle->GetDefaultTablespace(), c.tablespace);
        } else {
            try {
                oracle->GetDefaultTablespace();
                ADD_FAILURE() << "two rows accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(),
                             "The metadata contains more rows than we expected to find. Try validating the "
                             "metadata.\n(RowSet had more than one row)");
            }
        }
        // Checked for the failing case too: the statement is sent first, and the surplus row is
        // noticed only while its result is read.
        EXPECT_EQ(repository.sql.Statements(),
                  std::vector<std::wstring>{L"SELECT default_tablespace FROM user_users WHERE username = USER"});
    }
}

TEST(CatalogueSql, ColumnTablesInEachRdbmsForm)
{
    // The twelve column tables in alphabetical order. The order is part of the expected text, so a
    // table added to the code has to be added at the same place here.
    const std::wstring list =
        L"'VQ_AGG_COL','VQ_DIM_COL','VQ_EXPORT_COL','VQ_FACT_COL','VQ_JOIN_COL','VQ_LOAD_COL','VQ_NORMAL_COL',"
        L"'VQ_ODS_COL','VQ_RETRO_COL','VQ_SOURCE_MAPPING_COL','VQ_STAGE_COL','VQ_VIEW_COL'";
    struct Expected {
        std::wstring byColumn;
        std::wstring byType;
    };
    // Again in the order of AllForms. Db2 and Teradata restrict the read to the repository's
    // schema or database, while the SQL Server and Oracle forms carry no such condition. SQL
    // Server writes N before the single table name but not before the names of the list.
    const Expected expected[] = {
        {L"SELECT TABLE_NAME, COLUMN_NAME\nFROM INFORMATION_SCHEMA.COLUMNS\nWHERE TABLE_NAME IN (" + list +
             L")\nORDER BY COLUMN_NAME;",
         L"SELECT TABLE_NAME, COLUMN_NAME\nFROM INFORMATION_SCHEMA.COLUMNS\nWHERE TABLE_NAME = N'VQ_DIM_COL'\n"
         L"ORDER BY COLUMN_NAME;"},
        {L"SELECT TABNAME, COLNAME\nFROM SYSCAT.COLUMNS\nWHERE TABSCHEMA = 'DB2ADMIN'\n  AND TABNAME IN (" + list +
             L")\nORDER BY COLNAME;",
         L"SELECT TABNAME, COLNAME\nFROM SYSCAT.COLUMNS\nWHERE TABSCHEMA = 'DB2ADMIN'\n  AND TABNAME = 'VQ_DIM_COL'\n"
         L"ORDER BY COLNAME;"},
        {L"SELECT TableName, ColumnName\nFROM DBC.Columns\nWHERE DatabaseName = 'DW'\n  AND TableName IN (" + list +
             L")\nORDER BY ColumnName;",
         L"SELECT TableName, ColumnName\nFROM DBC.Columns\nWHERE DatabaseName = 'DW'\n  AND TableName = "
         L"'VQ_DIM_COL'\nORDER BY ColumnName;"},
        {L"SELECT TABLE_NAME, COLUMN_NAME\nFROM USER_TAB_COLUMNS\nWHERE TABLE_NAME IN (" + list +
             L")\nORDER BY COLUMN_NAME",
         L"SELECT TABLE_NAME, COLUMN_NAME\nFROM USER_TAB_COLUMNS\nWHERE TABLE_NAME = 'VQ_DIM_COL'\n"
         L"ORDER BY COLUMN_NAME"},
    };
    for (std::size_t i = 0; i < std::size(AllForms); ++i) {
        const auto& form = AllForms[i];
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The catalogue's order by column name; a column of the dimension and
        // fact tables, met in either case, and one of a table that is no
        // column table.
        repository.Answer(L"IN (", 2,
                          {{L"vq_dim_col", L"DC_KEY"},
                           {L"VQ_DIM_COL", L"xx_art"},
                           {L"vq_fact_col", L"XX_ART"},
                           {L"vq_other", L"xx_art"},
                           {L"vq_stage_col", L"xx_artx"}});
        // The list of the other query contains this text as well, so it is the IN ( answer above
        // that has to serve that query.
        repository.Answer(L"VQ_DIM_COL'", 2, {{L"VQ_DIM_COL", L"DC_COL_NAME"}, {L"VQ_DIM_COL", L"DC_KEY"}});
        auto columns = repository.factory.CreateMetaTabCols({});
        // Both the table and the column are matched in any case, so Xx_Art is found in the
        // dimension and fact tables. The row of vq_other is passed over, and xx_artx does not
        // count because the whole name has to match. Two tables give four types, since one column
        // table can serve several object types.
        EXPECT_EQ(columns->GetObjTypesByColumnName(L"Xx_Art"), (std::vector<std::int32_t>{6, 12, 5, 2}));
        EXPECT_TRUE(columns->GetObjTypesByColumnName(L"nowhere").empty());
        EXPECT_EQ(columns->GetColumnNamesByObjType(12), (std::vector<std::wstring>{L"DC_COL_NAME", L"DC_KEY"}));
        // The first text is expected twice: the second search by column name asks the database
        // again and does not reuse the rows of the first.
        EXPECT_EQ(repository.sql.Statements(),
                  (std::vector<std::wstring>{expected[i].byColumn, expected[i].byColumn, expected[i].byType}));
    }
}

TEST(CatalogueSql, ColumnTablesOfTheObjectKinds)
{
    RecordedFactory repository(AllForms[0]);
    repository.Answer(L"SELECT", 2);
    auto columns = repository.factory.CreateMetaTabCols({});
    // Types 27 and 32 share one column table, so their two statements have to be identical.
    for (const std::int32_t type : {27, 32})
        columns->GetColumnNamesByObjType(type);
    columns->GetColumnNamesByObjType(69);
    try {
        // A type without a column table is refused before a statement is sent, which is why the
        // log below holds three and not four.
        columns->GetColumnNamesByObjType(23);
        ADD_FAILURE() << "an OLAP kind has a column table of the list";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
    }
    const auto statements = repository.sql.Statements();
    // ASSERT and not EXPECT, because the lines after it index into the list.
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_NE(statements[0].find(L"= N'VQ_NORMAL_COL'"), std::wstring::npos);
    EXPECT_EQ(statements[0], statements[1]);
    EXPECT_NE(statements[2].find(L"= N'VQ_SOURCE_MAPPING_COL'"), std::wstring::npos);
}

// Db2 and Teradata ask for the repository's database by name, the schema
// prefix without its point; an empty prefix is refused before any statement.
TEST(CatalogueSql, DatabaseOfTheColumnTablesComesFromTheSchemaPrefix)
{
    for (const auto& form : {AllForms[1], AllForms[2]}) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The point at the end of the prefix is cut off, so kelrepo. gives kelrepo. Db2 then looks
        // for KELREPO in upper case, while Teradata keeps the case as given.
        const Rdbms::RepositorySettings lower(form.rdbmsType, repository.sql.Dsn(), L"u", L"p", L"kelrepo.",
                                              L"kelrepo.", L";", 1, 10);
        // A second factory with other settings on the recorder's own connection, so its statements
        // land in the same log.
        KelCli::KelCliDaoFactory factory(lower, repository.connection);
        repository.Answer(L"SELECT", 2);
        factory.CreateMetaTabCols({})->GetColumnNamesByObjType(6);
        const auto statement = repository.sql.Statements().at(0);
        EXPECT_NE(statement.find(form.rdbmsType == 3 ? L"TABSCHEMA = 'KELREPO'" : L"DatabaseName = 'kelrepo'"),
                  std::wstring::npos)
            << Utf16ToUtf8(statement);

        const Rdbms::RepositorySettings empty(form.rdbmsType, repository.sql.Dsn(), L"u", L"p", L"", L"", L";", 1, 10);
        KelCli::KelCliDaoFactory emptyFactory(empty, repository.connection);
        EXPECT_THROW(emptyFactory.CreateMetaTabCols({})->GetObjTypesByColumnName(L"x"), std::out_of_range);
        EXPECT_THROW(emptyFactory.CreateMetaTabCols({})->GetColumnNamesByObjType(6), std::out_of_range);
        // Still the one statement from the lower-case prefix: both calls with the empty prefix
        // threw before reaching the driver.
        EXPECT_EQ(repository.sql.Statements().size(), 1u);
    }
}

TEST(CatalogueSql, EngineEditionRowIsReadyWhenReturned)
{
    RecordedFactory repository(AllForms[0]);
    repository.sql.When(L"SERVERPROPERTY")
        .Column(L"ProductVersion", "varchar")
        .Column(L"EngineEdition", "integer")
        .Column(L"Edition", "varchar")
        .Row({L"15.0.2000.5", L"5", L"SQL Azure"});
    auto rows = repository.factory.CreateEngineEditionTable({})->GetEngineEdition();
    // The row can be read straight away: the table has already moved to it, and the caller does
    // not advance first. Advancing here would skip the only row.
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_EQ(rows->Current().EngineEdition.Value(), 5);
    EXPECT_EQ(Rdbms::ToWString(rows->Current().Edition), L"SQL Azure");
    EXPECT_EQ(repository.sql.Statements(),
              std::vector<std::wstring>{
                  L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), SERVERPROPERTY('EngineEdition'), "
                  L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'));"});
}

}  // namespace
}  // namespace Orvalin::Dao
