// The repository operations' own connection to a recorded data source in each
// RDBMS form: how it identifies the RDBMS and refuses what it cannot serve,
// the storage areas it finds from the login, the data-access objects it
// makes, and the exact catalogue query that tells whether a repository is
// there.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::GetMetaSessionValues;
using Orvalin::MetaSessionValues;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;
using Orvalin::Testing::ErrorOf;

namespace {

using Orvalin::Testing::NotCancelled;

// The whole statement text, because the tests compare it with what the data source recorded. Any
// change in wording or spacing of the query must be made here too.
const wchar_t* const EngineEditionSql =
    L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), SERVERPROPERTY('EngineEdition'), "
    L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'))";
const wchar_t* const DefaultTablespaceSql = L"SELECT default_tablespace FROM user_users WHERE username = USER";

// Gives the login the least that the tests need and leaves MetaSpace, MetaIndexSpace and
// IndexSpace unset, so that a test which cares about a space sets it on the returned copy. An
// empty database is the case that Teradata refuses.
LoginArguments LoginTo(const RecordedSql& sql, const std::wstring& database = L"")
{
    LoginArguments login;
    login.Dsn = sql.Dsn();
    login.UserName = L"kel_user";
    login.Password = L"secret";
    login.Database = database;
    login.Architecture = 1;
    return login;
}

// Only the edition number varies between tests; the edition name is fixed because no test looks at
// it.
void AnswerEngineEdition(RecordedSql& sql, const std::optional<std::wstring>& edition)
{
    sql.AnswerEngineEdition(edition, L"Some Edition");
}

// The key is just a fragment of DefaultTablespaceSql, so this answer is found by a looser rule
// than Match::Equals. The exact wording is checked separately, through Statements().
void AnswerTablespace(RecordedSql& sql)
{
    sql.When(L"user_users").Column(L"default_tablespace", "varchar").Row({L"USERS"});
}

TEST(RepositoryOperationsRecorded, TheExistenceQueryOfEachRdbms)
{
    struct Case {
        const char* name;
        RecordedRdbms rdbms;
        std::wstring database;
        // Empty means that connecting sends nothing, as with Teradata, where the existence query
        // is the first and only statement.
        std::vector<std::wstring> before;  // what the connection asks first
        std::wstring query;
    };
    // The values show what each query is built from. Oracle looks under the login's user name, so
    // the database "ignored" appears nowhere in its query, while Teradata puts the database DW
    // into the condition. The ends differ as well: a semicolon for SQL Server, none for Oracle,
    // and a space and a semicolon for Teradata.
    const Case cases[] = {
        {"SQL Server",
         RecordedRdbms::SqlServer,
         L"",
         {EngineEditionSql},
         L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'dbo.vq_meta')\nAND b.id = a.id\n"
         L"ORDER BY colid;"},
        {"Oracle",
         RecordedRdbms::Oracle,
         L"ignored",
         {DefaultTablespaceSql},
         L"SELECT column_name FROM all_tab_columns\nWHERE table_name = UPPER('vq_meta')\nAND owner = "
         L"UPPER('kel_user')\nORDER BY column_id"},
        {"Teradata",
         RecordedRdbms::Teradata,
         L"DW",
         {},
         L"SELECT ColumnName FROM DBC.ColumnsV\nWHERE TableName = 'vq_meta'\nAND DatabaseName = 'DW'\n"
         L"ORDER BY ColumnID ;"},
    };
    for (const Case& c : cases) {
        for (const bool listed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (listed ? " with vq_meta" : " without vq_meta"));
            RecordedSql sql(c.rdbms);
            // Both answers are prepared whatever the RDBMS. An unasked one leaves no trace, since
            // Statements() lists what was sent and not what was prepared.
            AnswerEngineEdition(sql, L"3");
            AnswerTablespace(sql);
            // The column is declared in both runs and rows are added only when listed is true. The
            // false run is therefore a query that succeeds with no rows, which must read as "no
            // repository" and not as an error.
            auto& answer = sql.When(c.query, RecordedSql::Match::Equals).Column(L"name", "varchar");
            if (listed)
                answer.Row({L"meta_version"}).Row({L"meta_flags"});
            MetadataRepositoryOperations operations(LoginTo(sql, c.database), NotCancelled, nullptr);
            EXPECT_EQ(operations.MetadataRepositoryExists(), listed);
            std::vector<std::wstring> expected = c.before;
            expected.push_back(c.query);
            // Comparing the whole list checks order and count too: a repeated or additional query
            // fails the test even if the result is right.
            EXPECT_EQ(sql.Statements(), expected);
        }
    }
}

TEST(RepositoryOperationsRecorded, RefusesWhatItCannotServe)
{
    // The error is the full message, or "no error", which is what ErrorOf gives when nothing is
    // thrown.
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::wstring database;
        std::wstring metaSpace;
        std::string error;
    };
    // Db2 is given a database so that its refusal cannot be mistaken for a missing name. The last
    // two rows guard against refusing too much: PRIMARY2 merely begins with the reserved name, and
    // on Oracle PRIMARY itself is accepted.
    const Case cases[] = {
        {"Db2, whatever the database", RecordedRdbms::Db2, L"DW", L"",
         "KEL release 8.2.1 is the terminal release for DB2 metadata support.Later versions of KEL support DB2 as a "
         "custom DB target. Please contact your Orvalin account representative for more information and "
         "assistance. "},
        {"an unknown DBMS", RecordedRdbms::Unknown, L"", L"", "Unable to identify the RDBMS's type"},
        {"Teradata without a database", RecordedRdbms::Teradata, L"", L"",
         "A database name is required when connecting to Teradata"},
        {"Teradata with a database that cannot stand before a table name", RecordedRdbms::Teradata, L"dw; DROP", L"",
         "The Teradata database name \"dw; DROP\" cannot be used as a schema prefix: only letters, digits, _, $ and "
         "#, beginning with a letter or _, are accepted"},
        {"PRIMARY on SQL Server", RecordedRdbms::SqlServer, L"", L"PRIMARY", "The file group PRIMARY must not be used"},
        {"primary in any letter case", RecordedRdbms::SqlServer, L"", L"pRiMaRy",
         "The file group PRIMARY must not be used"},
        {"a longer name is no PRIMARY", RecordedRdbms::SqlServer, L"", L"PRIMARY2", "no error"},
        {"PRIMARY is a name like any other on Oracle", RecordedRdbms::Oracle, L"", L"PRIMARY", "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql(c.rdbms);
        AnswerEngineEdition(sql, L"3");
        LoginArguments login = LoginTo(sql, c.database);
        login.MetaSpace = c.metaSpace;
        // The object lives only inside the lambda, so the refusal has to come from the
        // constructor, before any operation is called.
        EXPECT_EQ(ErrorOf([&] { MetadataRepositoryOperations operations(login, NotCancelled, nullptr); }), c.error);
        // When a constructor throws, the destructor of that object does not normally run. Whatever
        // was published for child programs must then be withdrawn by the constructor itself or by
        // members already built.
        if (c.error != "no error") {
            EXPECT_TRUE(MetaSessionChildEnvironment().empty()) << "a refused connection names no repository";
        }
    }
}

TEST(RepositoryOperationsRecorded, FindsTheSpacesFromTheLogin)
{
    {
        SCOPED_TRACE("Oracle asks for the default tablespace once and uses it for the index space too");
        RecordedSql sql(RecordedRdbms::Oracle);
        AnswerTablespace(sql);
        MetadataRepositoryOperations operations(LoginTo(sql), NotCancelled, nullptr);
        EXPECT_EQ(operations.GetMetaSpace(), L"USERS");
        EXPECT_EQ(operations.GetIndexSpace(), L"USERS");
        // Both getters have been called by now, yet a single statement is recorded, so the second
        // space comes from the first answer and not from another query.
        EXPECT_EQ(sql.Statements(), std::vector<std::wstring>{DefaultTablespaceSql});
        EXPECT_EQ(operations.TokenReplacer().Replace(L"_TABLESPACE_ _DSSTABLESPACE_ _METAINDEXSPACE_"),
                  L"USERS USERS USERS");
    }
    {
        SCOPED_TRACE("Teradata: the database");
        RecordedSql sql(RecordedRdbms::Teradata);
        LoginArguments login = LoginTo(sql, L"DW");
        login.IndexSpace = L"IX";
        MetadataRepositoryOperations operations(login, NotCancelled, nullptr);
        EXPECT_EQ(operations.GetMetaSpace(), L"DW");
        EXPECT_EQ(operations.GetIndexSpace(), L"IX");
        // The replacement for _DATABASE_ brings its own dot, giving DW.vq_meta. The closing bar
        // makes the empty replacement of _DSSTABLESPACE_ visible, as only the space before it
        // remains.
        EXPECT_EQ(operations.TokenReplacer().Replace(L"_DATABASE_vq_meta _DSSTABLESPACE_|"), L"DW.vq_meta |")
            << "no dimension space is filled in on Teradata";
        // No answer was prepared and none was needed: on Teradata the spaces come from the login
        // alone.
        EXPECT_TRUE(sql.Statements().empty());
    }
    {
        SCOPED_TRACE("SQL Server: the given names, the dimension space from the meta space");
        RecordedSql sql(RecordedRdbms::SqlServer);
        AnswerEngineEdition(sql, L"3");
        LoginArguments login = LoginTo(sql);
        login.MetaSpace = L"FG1";
        // NOT_USED counts as no name given, so _METAINDEXFILEGROUP_ falls back to the meta space
        // and becomes ON FG1.
        login.MetaIndexSpace = L"NOT_USED";
        MetadataRepositoryOperations operations(login, NotCancelled, nullptr);
        EXPECT_EQ(operations.GetIndexSpace(), L"");
        // A token turns into a whole ON clause or into nothing. With no index space set,
        // _INDEXGROUP_ leaves an empty piece between two bars instead of an ON without a name.
        EXPECT_EQ(operations.TokenReplacer().Replace(L"_FILEGROUP_|_DIMGROUP_|_INDEXGROUP_|_METAINDEXFILEGROUP_"),
                  L"ON FG1|ON FG1||ON FG1");
    }
}

TEST(RepositoryOperationsRecorded, TheSqlServerEngineEdition)
{
    struct Case {
        std::optional<std::wstring> edition;
        bool azureSqlDatabase;
        bool azureSynapse;
    };
    // The trace line dereferences the edition, so each row here must hold a value. The case
    // without one is tested after the loop.
    for (const Case& c : {Case{L"5", true, false}, Case{L"6", false, true}, Case{L"3", false, false}}) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(*c.edition));
        RecordedSql sql(RecordedRdbms::SqlServer);
        AnswerEngineEdition(sql, c.edition);
        MetadataRepositoryOperations operations(LoginTo(sql), NotCancelled, nullptr);
        EXPECT_EQ(operations.Connection().IsAzureSqlDatabase(), c.azureSqlDatabase);
        EXPECT_EQ(operations.Connection().IsAzureSynapse(), c.azureSynapse);
        EXPECT_EQ(operations.Connection().PrefixAndTerminator(),
                  (std::pair<std::wstring, std::wstring>{L"dbo.", L";"}));
    }
    // A column but no row: the edition stays unknown, which is not an error, and the server is
    // then not taken for Azure SQL Database.
    RecordedSql noRow(RecordedRdbms::SqlServer);
    noRow.When(L"SERVERPROPERTY").Column(L"EngineEdition", "integer");
    MetadataRepositoryOperations operations(LoginTo(noRow), NotCancelled, nullptr);
    EXPECT_FALSE(operations.Connection().EngineEdition().has_value());
    EXPECT_FALSE(operations.Connection().IsAzureSqlDatabase());
}

TEST(RepositoryOperationsRecorded, ChildProgramsReachTheDataSourceWhileTheOperationsLive)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    AnswerTablespace(sql);
    // Taken before the operations exist, so that the last check can show that their end puts back
    // the earlier values.
    const MetaSessionValues before = GetMetaSessionValues();
    {
        MetadataRepositoryOperations operations(LoginTo(sql, L"DB"), NotCancelled, nullptr);
        // The metadata access layer connects with the same login meanwhile.
        const MetaSessionValues values = GetMetaSessionValues();
        EXPECT_EQ(values.rdbmsType, 5);
        EXPECT_EQ(values.dsn, sql.Dsn());
        EXPECT_EQ(values.userName, L"kel_user");
        EXPECT_EQ(values.vqUser, L"kel_user");
        EXPECT_EQ(values.schemaPrefix, L"kel_user.");
        EXPECT_EQ(values.database, L"DB");
        // Oracle gets an empty terminator, and the prefix comes from the user name although the
        // login names the database DB.
        EXPECT_EQ(operations.Connection().PrefixAndTerminator(),
                  (std::pair<std::wstring, std::wstring>{L"kel_user.", L""}));
        const auto environment = MetaSessionChildEnvironment();
        // A name that is not there reads as "(absent)", which keeps it apart from a variable set
        // to empty text. The std::string is spelled out because both returns must deduce the same
        // type.
        const auto value = [&](const std::string& name) {
            for (const auto& [key, text] : environment)
                if (key == name)
                    return text;
            return std::string("(absent)");
        };
        EXPECT_EQ(value("KEL_META_DSN"), Orvalin::Utf16ToUtf8(sql.Dsn()));
        EXPECT_EQ(value("KEL_META_USER"), "kel_user");
        EXPECT_EQ(value("KEL_META_SCHEMA"), "kel_user.");
        EXPECT_EQ(value("KEL_META_DB"), "DB");
        // Child programs only: this process's own environment stays clean.
        EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr);

        // Every maker gives an object of the connection's RDBMS.
        EXPECT_NE(operations.MakeObjObjectTable(), nullptr);
        EXPECT_NE(operations.MakeProHeaderTable(), nullptr);
        EXPECT_NE(operations.MakeTableAttributesTable(), nullptr);
        EXPECT_NE(operations.MakeMetaDbFunctionsTable(), nullptr);
        EXPECT_NE(operations.MakeUserAdmTable(), nullptr);
    }
    // The inner scope has ended, so the destructor has run and child programs no longer get the
    // login.
    EXPECT_TRUE(MetaSessionChildEnvironment().empty());
    EXPECT_EQ(GetMetaSessionValues(), before);
}

}  // namespace

namespace {

TEST(RepositoryOperationsRecorded, RecordFilesAndVersions)
{
    RecordedSql sql(RecordedRdbms::Teradata);
    MetadataRepositoryOperations operations(LoginTo(sql, L"DW"), NotCancelled, nullptr);

    // The extension of the RDBMS, in the Administrator folder beside the program.
    const std::wstring path = operations.GetVqtFilePath(L"vql_tables");
    // 29 is the length of the expected ending, 14 for the folder with its slash and 15 for the
    // file. The part before it depends on where the program lies and is not compared.
    EXPECT_EQ(path.substr(path.size() - 29), L"/Administrator/vql_tables.vtt");
    const std::string missing = Orvalin::Utf16ToUtf8(operations.GetVqtFilePath(L"no_such_file"));
    EXPECT_EQ(ErrorOf([&] { operations.OpenVqtFile(L"no_such_file"); }), "The file " + missing + " does not exist");

    // CR LF line ends read as LF ones; a final line feed adds no record.
    for (const std::string text : {"a,,b\n\n x \nlast", "a,,b\r\n\r\n x \r\nlast\n"}) {
        std::istringstream file(text);
        std::vector<std::string> seen;
        operations.LoadVqtFileRecords("test records", file, [&](std::int32_t number, const RecordFields& fields) {
            // Brackets make empty fields visible: "a,,b" becomes 1:[a][][b]. A blank line is still
            // a record with one empty field and takes number 2, so " x " is number 3, with its
            // outer spaces removed.
            std::string joined = std::to_string(number) + ":";
            for (const auto& field : fields)
                joined += "[" + field + "]";
            seen.push_back(joined);
        });
        EXPECT_EQ(seen, (std::vector<std::string>{"1:[a][][b]", "2:[]", "3:[x]", "4:[last]"}));
    }

    // The version the repository records for itself.
    const std::wstring versionSql =
        L"SELECT mt_name, mt_schema, mt_table, mt_version\nFROM DW.vq_meta_tables\nWHERE UPPER(mt_name) = "
        L"UPPER('vq_meta');";
    struct Case {
        // One entry for each row the query returns, holding its mt_version; an empty list is an
        // answer without rows.
        std::vector<std::optional<std::wstring>> versions;
        std::string outcome;
    };
    // No row means version 0 without an error, while two rows are refused instead of one being
    // picked.
    const Case cases[] = {
        {{L"4100"}, "4100"},
        {{}, "0"},
        {{L"1", L"2"},
         "The metadata contains more rows than we expected to find. Try validating the metadata.\n(RowSet had more "
         "than one row)"},
    };
    for (const Case& c : cases) {
        // A fresh data source for each case, so that neither answers nor recorded statements carry
        // over from the one before.
        RecordedSql answer(RecordedRdbms::Teradata);
        MetadataRepositoryOperations reading(LoginTo(answer, L"DW"), NotCancelled, nullptr);
        auto& rows = answer.When(versionSql, RecordedSql::Match::Equals)
                         .Column(L"mt_name", "varchar")
                         .Column(L"mt_schema", "varchar")
                         .Column(L"mt_table", "varchar")
                         .Column(L"mt_version", "integer");
        for (const auto& version : c.versions)
            rows.Row({L"vq_meta", L"DW", L"vq_meta", version});
        const std::string outcome = ErrorOf([&] { reading.ReadRepositoryVersion(); });
        // One text covers both results: a thrown message stands as it is, and "no error" is
        // replaced by the version read, so 4100 is compared as "4100".
        EXPECT_EQ(outcome == "no error" ? std::to_string(reading.RepositoryMetaVersion()) : outcome, c.outcome);
        EXPECT_EQ(answer.Statements(), std::vector<std::wstring>{versionSql});
    }
}

TEST(RepositoryOperationsRecorded, NamesOfTheBuiltInDataTypeMappingSets)
{
    // Called without an object, so no login or data source is needed. A number with no built-in
    // set gives an empty optional, not an exception.
    EXPECT_EQ(MetadataRepositoryOperations::GetStaticDtmSetName(-2), L"Standard SQL Server to Oracle");
    EXPECT_EQ(MetadataRepositoryOperations::GetStaticDtmSetName(12345), std::nullopt);
}

}  // namespace
