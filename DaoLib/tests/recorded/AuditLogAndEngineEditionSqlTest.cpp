// The exact SQL of the engine-edition query, of the look for the mark of an
// unfinished repository and of the API audit-log table, for every RDBMS,
// through the recording stand driver: the real driver manager and the real
// dispatcher, a driver that logs each statement text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/KelCliAuditLogTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/common/Timestamps.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;

// Compared as a whole text, so the spacing and the closing semicolon count. It has to be the first
// statement of a connect to SQL Server.
const wchar_t* const EngineEditionSql =
    L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), SERVERPROPERTY('EngineEdition'), "
    L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'));";

// The look for the table that marks an unfinished repository.
const wchar_t* const SqlServerMarkerSql =
    L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'dbo.vq_meta_unfinished')\n"
    L"AND b.id = a.id\nORDER BY colid;";
// The owner is the login's user name, kel, and not the database name DW that the test also passes.
// Oracle's statements end without a terminator.
const wchar_t* const OracleMarkerSql =
    L"SELECT column_name FROM all_tab_columns\nWHERE table_name = UPPER('vq_meta_unfinished')\n"
    L"AND owner = UPPER('kel')\nORDER BY column_id";
// Here the database name passed to the connect, DW, selects the catalogue rows. Neither name is
// wrapped in UPPER, unlike Oracle's form, and the space before the semicolon is part of the
// expected text.
const wchar_t* const TeradataMarkerSql =
    L"SELECT ColumnName FROM DBC.ColumnsV\nWHERE TableName = 'vq_meta_unfinished'\nAND DatabaseName = 'DW'\n"
    L"ORDER BY ColumnID ;";

// 5 March 2024 07:08:09 and 07:08:10 UTC.
constexpr std::int64_t Started = 1709622489;
// One second after the start, so that a statement with the two times swapped does not match.
constexpr std::int64_t Finished = 1709622490;

// Only the second varies: At(9) and At(10) are the same moments as Started and Finished, given as
// calendar fields instead of seconds since 1970.
SQL_TIMESTAMP_STRUCT At(unsigned second)
{
    return Dao::Testing::At(2024, 3, 5, 7, 8, static_cast<int>(second));
}

// Switches the time zone of the whole process for the life of the object and puts the former one
// back in the destructor, also when an assertion leaves the test early. No other thread may read
// the environment or convert local times meanwhile.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone)
    {
        // The old value is copied into a string first, because the pointer from getenv may no
        // longer be valid after setenv. The tzset call then makes the C library take up the new
        // zone.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalTimeZone()
    {
        if (m_old.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", m_old.c_str(), 1);
        ::tzset();
    }

private:
    std::string m_old;
};

// Scripts one result row for the edition query, with the columns in the order in which the query
// selects them. An absent edition becomes a NULL in the EngineEdition column, which is not the
// same as a result without rows.
void AnswerEngineEdition(RecordedSql& sql, const std::optional<std::wstring>& edition)
{
    sql.When(L"SERVERPROPERTY")
        .Column(L"ProductVersion", "varchar")
        .Column(L"EngineEdition", "integer")
        .Column(L"Edition", "varchar")
        .Row({L"15.0.2000.5", edition, L"Some Edition"});
}

// Checks both what a connect sends and what the repository concludes from the answer. The
// statement lists are compared whole, so an extra query, a missing one or another order fails the
// test.
TEST(EngineEditionSql, AskedOnceAtConnectOnSqlServerOnly)
{
    struct Case {
        std::optional<std::wstring> edition;
        bool azureSqlDatabase, azureSynapse;
    };
    // Edition 5 is taken as Azure SQL Database, 6 as Azure Synapse, and 3 as neither. All three
    // still count as SQL Server.
    for (const Case& c : {Case{L"5", true, false}, Case{L"6", false, true}, Case{L"3", false, false}}) {
        RecordedSql sql(RecordedRdbms::SqlServer);
        AnswerEngineEdition(sql, c.edition);
        auto repository = KelCli::ConnectToMetadataRepository(sql.Dsn(), L"sa", L"pw", L"", 1);
        // The edition is asked for before the look for the unfinished mark. No answer is scripted
        // for that look, and the connect goes through all the same.
        EXPECT_EQ(sql.Statements(), (std::vector<std::wstring>{EngineEditionSql, SqlServerMarkerSql}));
        EXPECT_EQ(repository->IsAzureSqlDatabase(), c.azureSqlDatabase);
        EXPECT_EQ(repository->IsAzureSynapse(), c.azureSynapse);
        EXPECT_TRUE(repository->IsSqlServer());
    }
    for (const auto rdbms : {RecordedRdbms::Oracle, RecordedRdbms::Teradata}) {
        RecordedSql sql(rdbms);
        auto repository = KelCli::ConnectToMetadataRepository(sql.Dsn(), L"kel", L"pw", L"DW", 1);
        // The look for the mark is the one statement of the connect here, so no edition query
        // reached the driver, and both Azure answers are false without one.
        EXPECT_EQ(sql.Statements(),
                  std::vector<std::wstring>{rdbms == RecordedRdbms::Oracle ? OracleMarkerSql : TeradataMarkerSql});
        EXPECT_FALSE(repository->IsAzureSqlDatabase());
        EXPECT_FALSE(repository->IsAzureSynapse());
    }
}

// Two answers that are easily confused: with no row the connect succeeds and the edition stays an
// empty optional, while a row whose edition is NULL makes the connect itself throw.
TEST(EngineEditionSql, NoRowLeavesTheEditionAbsentAndNullFailsTheConnect)
{
    RecordedSql none(RecordedRdbms::SqlServer);
    // The columns are described but no Row follows, so the query succeeds with an empty result.
    none.When(L"SERVERPROPERTY")
        .Column(L"ProductVersion", "varchar")
        .Column(L"EngineEdition", "integer")
        .Column(L"Edition", "varchar");
    auto repository = KelCli::ConnectToMetadataRepository(none.Dsn(), L"sa", L"pw", L"", 1);
    EXPECT_FALSE(repository->GetEngineEdition().has_value());
    EXPECT_FALSE(repository->IsAzureSqlDatabase());

    RecordedSql null(RecordedRdbms::SqlServer);
    AnswerEngineEdition(null, std::nullopt);
    try {
        // The throw has to come from the connect, not from a later question about the edition.
        // FAIL returns from the test, so a connect that succeeds is reported once.
        KelCli::ConnectToMetadataRepository(null.Dsn(), L"sa", L"pw", L"", 1);
        FAIL() << "connected";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Can't access null object");
    }
}

// One RDBMS with the settings its table is built from and the two insert texts expected. The
// selects need no text of their own here, since they differ between the systems only by prefix and
// terminator.
struct AuditCase {
    RecordedRdbms rdbms;
    // The numeric RDBMS type handed to the repository settings; it has to name the same system as
    // the recorder in the field above.
    int rdbmsType;
    const wchar_t* prefix;
    const wchar_t* terminator;
    const wchar_t* insert;
    const wchar_t* insertWithParent;
};

// The key column is left out on SQL Server and Db2, is NULL on Teradata and takes the sequence's
// next value on Oracle. Times have a T and three decimals on SQL Server, seven decimals on Db2,
// three on Teradata, and go through TO_DATE in whole seconds on Oracle. A parent key comes first
// among the values, or straight after the key where there is one. An apostrophe is doubled, so
// O'Brien becomes 'O''Brien'.
const AuditCase AuditCases[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L";",
     L"INSERT INTO dbo.vq_kel_api_audit_log (kaal_name, kaal_description, kaal_time_started, kaal_time_finished, "
     L"kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, kaal_num_deleted) VALUES "
     L"('O''Brien', '', '2024-03-05T07:08:09.000', '2024-03-05T07:08:10.000', -1, 'It''s bad', 1, 0, -2);",
     L"INSERT INTO dbo.vq_kel_api_audit_log (kaal_parent_key, kaal_name, kaal_description, kaal_time_started, "
     L"kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, "
     L"kaal_num_deleted) VALUES (7, 'O''Brien', '', '2024-03-05T07:08:09.000', '2024-03-05T07:08:10.000', -1, "
     L"'It''s bad', 1, 0, -2);"},
    {RecordedRdbms::Db2, 3, L"DB2ADMIN.", L";",
     L"INSERT INTO DB2ADMIN.vq_kel_api_audit_log (kaal_name, kaal_description, kaal_time_started, "
     L"kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, "
     L"kaal_num_deleted) VALUES ('O''Brien', '', '2024-03-05 07:08:09.0000000', '2024-03-05 07:08:10.0000000', "
     L"-1, 'It''s bad', 1, 0, -2);",
     L"INSERT INTO DB2ADMIN.vq_kel_api_audit_log (kaal_parent_key, kaal_name, kaal_description, "
     L"kaal_time_started, kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, "
     L"kaal_num_updated, kaal_num_deleted) VALUES (7, 'O''Brien', '', '2024-03-05 07:08:09.0000000', "
     L"'2024-03-05 07:08:10.0000000', -1, 'It''s bad', 1, 0, -2);"},
    {RecordedRdbms::Teradata, 4, L"DW.", L";",
     L"INSERT INTO DW.vq_kel_api_audit_log (kaal_key, kaal_name, kaal_description, kaal_time_started, "
     L"kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, "
     L"kaal_num_deleted) VALUES (NULL, 'O''Brien', '', '2024-03-05 07:08:09.000', '2024-03-05 07:08:10.000', -1, "
     L"'It''s bad', 1, 0, -2);",
     L"INSERT INTO DW.vq_kel_api_audit_log (kaal_key, kaal_parent_key, kaal_name, kaal_description, "
     L"kaal_time_started, kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, "
     L"kaal_num_updated, kaal_num_deleted) VALUES (NULL, 7, 'O''Brien', '', '2024-03-05 07:08:09.000', "
     L"'2024-03-05 07:08:10.000', -1, 'It''s bad', 1, 0, -2);"},
    {RecordedRdbms::Oracle, 5, L"Scott.", L"",
     L"INSERT INTO Scott.vq_kel_api_audit_log (kaal_key, kaal_name, kaal_description, kaal_time_started, "
     L"kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, "
     L"kaal_num_deleted) VALUES (vq_kel_api_audit_log_seq.nextval, 'O''Brien', '', "
     L"TO_DATE('2024-03-05 07:08:09', 'yyyy-mm-dd hh24:mi:ss'), TO_DATE('2024-03-05 07:08:10', "
     L"'yyyy-mm-dd hh24:mi:ss'), -1, 'It''s bad', 1, 0, -2)",
     L"INSERT INTO Scott.vq_kel_api_audit_log (kaal_key, kaal_parent_key, kaal_name, kaal_description, "
     L"kaal_time_started, kaal_time_finished, kaal_result_code, kaal_result_message, kaal_num_inserted, "
     L"kaal_num_updated, kaal_num_deleted) VALUES (vq_kel_api_audit_log_seq.nextval, 7, 'O''Brien', '', "
     L"TO_DATE('2024-03-05 07:08:09', 'yyyy-mm-dd hh24:mi:ss'), TO_DATE('2024-03-05 07:08:10', "
     L"'yyyy-mm-dd hh24:mi:ss'), -1, 'It''s bad', 1, 0, -2)"},
};

// Every statement of the table, each RDBMS, built by the factory as the
// repository would build it.
TEST(AuditLogSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& c : AuditCases) {
        SCOPED_TRACE(c.rdbmsType);
        RecordedSql sql(c.rdbms);
        // The answer has the eleven columns of the select list in their order but no row, so the
        // reads below succeed and find nothing.
        sql.When(L"SELECT kaal_key");
        for (const auto* column :
             {L"kaal_key", L"kaal_parent_key", L"kaal_name", L"kaal_description", L"kaal_time_started",
              L"kaal_time_finished", L"kaal_result_code", L"kaal_result_message", L"kaal_num_inserted",
              L"kaal_num_updated", L"kaal_num_deleted"})
            sql.Column(column, "varchar");
        // The connection is opened directly and not through ConnectToMetadataRepository, so no
        // look for the unfinished mark gets into the log and the expected list can start with the
        // first insert.
        std::shared_ptr<Rdbms::IEnvironment> environment = Rdbms::Environment::Create(10);
        auto connection = environment->Connect(sql.Dsn(), L"u", L"p", 1);
        const Rdbms::RepositorySettings settings(c.rdbmsType, sql.Dsn(), L"u", L"p", c.prefix, c.prefix, c.terminator,
                                                 1, 10);
        KelCli::KelCliDaoFactory factory(settings, connection);
        auto table = factory.CreateKelCliAuditLogTable({});
        // The arguments cover the awkward cases in one go: an apostrophe in each of two texts, an
        // empty description that must be written as '' and not as NULL, and negative and zero
        // numbers.
        table->Insert(L"O'Brien", L"", At(9), At(10), -1, L"It's bad", 1, 0, -2);
        table->InsertWithParent(7, L"O'Brien", L"", At(9), At(10), -1, L"It's bad", 1, 0, -2);
        EXPECT_TRUE(table->SelectAll()->WasEmpty());
        // The rows of these reads are dropped, as just the statement text matters. The key -3
        // shows that a negative number is written as it is.
        table->SelectByKey(-3);
        table->SelectByParentKey(12);
        // The search upper-cases both the column and the value, so a name is found in any case;
        // its apostrophe is doubled as in the inserts.
        table->SelectByName(L"O'Brien");

        // The shared head ends with a line break, so the read without a condition has its
        // terminator on a line of its own, while the others go on with WHERE there.
        const std::wstring select = std::wstring(
                                        L"SELECT kaal_key, kaal_parent_key, kaal_name, kaal_description, "
                                        L"kaal_time_started, kaal_time_finished, kaal_result_code, "
                                        L"kaal_result_message, kaal_num_inserted, kaal_num_updated, "
                                        L"kaal_num_deleted\nFROM ") +
                                    c.prefix + L"vq_kel_api_audit_log\n";
        const std::vector<std::wstring> expected{
            c.insert,
            c.insertWithParent,
            select + c.terminator,
            select + L"WHERE kaal_key = -3" + c.terminator,
            select + L"WHERE kaal_parent_key = 12" + c.terminator,
            select + L"WHERE UPPER(kaal_name) = UPPER('O''Brien')" + c.terminator,
        };
        // The comparison covers order and number too: six calls have to give exactly six
        // statements, in the order of the calls.
        EXPECT_EQ(sql.Statements(), expected);
    }
}

// The repository's entry writes the two times in local time, on a new
// statement of its first connection.
TEST(AuditLogSql, RepositoryEntryWritesLocalTimes)
{
    struct Case {
        const char* zone;
        const wchar_t* started;
        const wchar_t* finished;
    };
    // In a POSIX zone text the sign counts westwards, so IST-5:30 lies five and a half hours east
    // of UTC: 07:08:09 becomes 12:38:09. The UTC0 case gives the unshifted time to compare with.
    for (const Case& c : {Case{"UTC0", L"2024-03-05 07:08:09.000", L"2024-03-05 07:08:10.000"},
                          Case{"IST-5:30", L"2024-03-05 12:38:09.000", L"2024-03-05 12:38:10.000"}}) {
        // Has to be in place before the entry is written, since the conversion to local time uses
        // the zone of the process. It ends with each pass, so the second case starts from the
        // original zone again.
        LocalTimeZone zone(c.zone);
        RecordedSql sql(RecordedRdbms::Teradata);
        auto repository = KelCli::ConnectToMetadataRepository(sql.Dsn(), L"dbc", L"pw", L"DW", 1);
        // Drops what the connect itself sent, so that the insert is the only statement left to
        // compare.
        sql.ClearLog();
        // The times go in as seconds since 1970, unlike the timestamp fields the table's own
        // Insert takes. The double quotes in the description reach the SQL unchanged; it is the
        // apostrophe that needs doubling.
        repository->AddApiAuditLogEntry(L"ConnectionDeleteCommand", L"Deleted connection \"Src\"", Started, Finished, 0,
                                        L"Success", 0, 0, 3);
        EXPECT_EQ(sql.Statements(),
                  std::vector<std::wstring>{
                      std::wstring(L"INSERT INTO DW.vq_kel_api_audit_log (kaal_key, kaal_name, kaal_description, "
                                   L"kaal_time_started, kaal_time_finished, kaal_result_code, kaal_result_message, "
                                   L"kaal_num_inserted, kaal_num_updated, kaal_num_deleted) VALUES (NULL, "
                                   L"'ConnectionDeleteCommand', 'Deleted connection \"Src\"', '") +
                      c.started + L"', '" + c.finished + L"', 0, 'Success', 0, 0, 3);"});
    }
}

// A repository whose creation did not finish connects, so that a session
// can still run "repository create" on it, and refuses every use with the
// one error that names that command; one whose catalogue cannot be read is
// taken as finished.
TEST(UnfinishedRepositorySql, TheMarkRefusesEveryUseAfterConnecting)
{
    // The braces stand for the DSN, which is known only once the recorder exists; the test puts it
    // in below.
    const std::string refusal =
        "The metadata repository at the DSN {} (64bit) is unfinished: its creation did not complete. Run "
        "\"repository create\" to finish it.";
    {
        RecordedSql sql(RecordedRdbms::SqlServer);
        AnswerEngineEdition(sql, L"3");
        // A catalogue row with a column name means that the marker table exists. One row is enough
        // for the repository to count as unfinished.
        sql.When(L"vq_meta_unfinished").Column(L"name", "varchar").Row({L"mu_version"});
        auto repository = KelCli::ConnectToMetadataRepository(sql.Dsn(), L"sa", L"pw", L"", 1);
        std::string expected = refusal;
        expected.replace(expected.find("{}"), 2, Utf16ToUtf8(sql.Dsn()));
        // The settings stay readable on an unfinished repository; the refusal covers the uses
        // listed next.
        EXPECT_EQ(repository->GetRepositorySettings().Dsn(), sql.Dsn());
        // Run one after another on the same repository, so the refusal has to hold for each use
        // and not just for the first. The audit-log entry is refused as well.
        for (const auto& use : std::vector<std::function<void()>>{
                 [&] { repository->GetDataAccessLayer(); }, [&] { repository->GetConnection(); },
                 [&] { repository->GetSecondConnection(); },
                 [&] { repository->AddApiAuditLogEntry(L"C", L"", Started, Finished, 0, L"", 0, 0, 0); }}) {
            try {
                use();
                // ADD_FAILURE does not leave the test, so the remaining uses are still tried after
                // one that was wrongly allowed.
                ADD_FAILURE() << "used";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), expected);
            }
        }
    }
    RecordedSql broken(RecordedRdbms::Oracle);
    // The look itself fails here with an SQL error. The connect must absorb it, and the data
    // access layer must then be handed out as for a finished repository.
    broken.When(L"vq_meta_unfinished").Error("42000", L"no access to the catalogue");
    auto repository = KelCli::ConnectToMetadataRepository(broken.Dsn(), L"kel", L"pw", L"", 1);
    EXPECT_NO_THROW(repository->GetDataAccessLayer());
}

}  // namespace
}  // namespace Orvalin
