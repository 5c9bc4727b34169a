#pragma once
// Recorded-SQL data sources for tests: a data source served by the
// recording stand driver, which logs every statement text it is given and
// answers from a script, while reporting the DBMS name of a chosen RDBMS.
// No database is involved. Typical use:
//
//   Orvalin::Stand::RecordedSql sql(Orvalin::Stand::RecordedRdbms::Oracle);
//   sql.When("SELECT @@IDENTITY").Column("id", "integer").Row({"42"});
//   sql.When("DELETE FROM").NoData();
//   ... connect the code under test to sql.Dsn() (any user and password) ...
//   EXPECT_EQ(sql.Statements(), (std::vector<std::wstring>{L"INSERT ...", L"SELECT @@IDENTITY"}));
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Stand {

enum class RecordedRdbms { SqlServer, Oracle, Teradata, Db2, Unknown };

struct RecordedEntry {
    std::string kind;  // connect, exec, prepare, execute, param, commit, rollback, autocommit, catalog
    std::vector<std::optional<std::wstring>> fields;  // the entry's fields after the kind (nullopt: NULL)
};

class RecordedSql {
public:
    enum class Match { Contains, Equals, Regex };

    // A new data source (its name is Dsn()) that reports the DBMS name and
    // version of `rdbms` (another version text when one is given); an empty
    // script and an empty log.
    explicit RecordedSql(RecordedRdbms rdbms = RecordedRdbms::SqlServer, const std::string& dbmsVersion = {});

    const std::wstring& Dsn() const { return m_dsn; }

    // Starts a rule: statements matching `pattern` get the answer the calls
    // after it describe (until the next When). Rules are tried in order.
    RecordedSql& When(const std::wstring& pattern, Match match = Match::Contains);
    // Starts the rule that answers every statement no earlier rule matched.
    RecordedSql& Otherwise();
    RecordedSql& Times(int count);
    RecordedSql& Column(const std::wstring& name, const std::string& type);
    RecordedSql& Row(const std::vector<std::optional<std::wstring>>& values);
    RecordedSql& RowCount(long long count);
    RecordedSql& NoData();
    RecordedSql& Error(const std::string& sqlState, const std::wstring& message, int native = 0);
    // The statement succeeds with this information (SQL_SUCCESS_WITH_INFO).
    RecordedSql& Info(const std::string& sqlState, const std::wstring& message, int native = 0);
    // The first fetch of the result fails.
    RecordedSql& FetchError(const std::string& sqlState, const std::wstring& message, int native = 0);
    RecordedSql& NextResult();
    // The rule answering the SQL Server engine-edition query that a repository
    // connection sends when it connects: version, the edition's number, its name.
    RecordedSql& AnswerEngineEdition(const std::optional<std::wstring>& edition = L"3",
                                     const std::wstring& editionName = L"Enterprise Edition");

    // Statement texts in the order the driver received them (SQLExecDirect
    // and SQLPrepare), over all connections to this data source.
    std::vector<std::wstring> Statements() const;
    // The whole log.
    std::vector<RecordedEntry> Log() const;
    // What the sessions were sent after connecting: each entry of the log
    // but the connects, as its kind and fields joined by blanks (NULL for a
    // null field).
    std::vector<std::wstring> SentAfterConnect() const;
    void ClearLog();

private:
    void Append(const std::string& line);
    std::wstring m_dsn;
    std::string m_script;
    std::string m_log;
    std::string m_text;
};

// The request in which the form sends several repository statements as one
// atomic unit, written out as a recorded test expects it: each statement
// ended by ";" on a line of its own, inside Oracle's BEGIN … END block, SQL
// Server's transaction, or Db2's BEGIN ATOMIC; Teradata's joined by ";".
std::wstring AtomicRequest(RecordedRdbms rdbms, const std::vector<std::wstring>& statements);

}  // namespace Orvalin::Stand
