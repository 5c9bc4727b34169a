#pragma once
// A data-access factory connected to a recorded-SQL data source in the form
// of one RDBMS, for pinning the exact statements of data-access classes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cwctype>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/tests/common/Timestamps.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin::Dao::Testing {

struct RdbmsForm {
    Stand::RecordedRdbms rdbms;
    int rdbmsType;
    const wchar_t* prefix;
    const wchar_t* terminator;
    const char* name;
};

inline const RdbmsForm SqlServerForm{Stand::RecordedRdbms::SqlServer, 2, L"dbo.", L";", "SQL Server"};
inline const RdbmsForm Db2Form{Stand::RecordedRdbms::Db2, 3, L"DB2ADMIN.", L";", "Db2"};
inline const RdbmsForm TeradataForm{Stand::RecordedRdbms::Teradata, 4, L"DW.", L";", "Teradata"};
inline const RdbmsForm OracleForm{Stand::RecordedRdbms::Oracle, 5, L"Scott.", L"", "Oracle"};
inline const RdbmsForm AllForms[] = {SqlServerForm, Db2Form, TeradataForm, OracleForm};

// The forms a whole repository connects in (Db2 is refused at connect time),
// each with a login that gives the form's schema prefix: Oracle's is the
// user's, Teradata's the database's.
struct RepositoryLogin {
    const RdbmsForm& form;
    const wchar_t* user;
    const wchar_t* database;
};
inline const RepositoryLogin RepositoryLogins[] = {
    {SqlServerForm, L"kel", L""},
    {OracleForm, L"Scott", L""},
    {TeradataForm, L"kel", L"DW"},
};

// The timestamp texts of a statement as `form` writes them: Teradata's
// TIMESTAMP holds six fraction digits, so where the other forms write seven
// ('2024-03-05 07:08:09.1234567') it writes the first six.
inline std::wstring StampsIn(const RdbmsForm& form, std::wstring text)
{
    if (form.rdbmsType != TeradataForm.rdbmsType)
        return text;
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= L'0' && text[at] <= L'9'; };
    for (std::size_t at = 0; at + 9 < text.size(); ++at) {
        if (text[at] != L'.' || at < 8 || text[at - 3] != L':' || text[at - 6] != L':' || !digit(at - 1))
            continue;
        std::size_t end = at + 1;
        while (digit(end))
            ++end;
        if (end - at - 1 == 7 && end < text.size() && text[end] == L'\'')
            text.erase(end - 1, 1);
    }
    return text;
}

// The times of a statement written for the other forms ('YYYY-MM-DD
// hh:mm:ss.fffffff') as `form` writes them: SQL Server's datetime takes three
// fraction digits, in the ISO form every login language reads alike
// ('YYYY-MM-DDThh:mm:ss.fff').
inline std::wstring TimesIn(const RdbmsForm& form, std::wstring text)
{
    if (form.rdbmsType != 2)
        return text;
    const auto digits = [&text](std::size_t at, std::size_t count) {
        for (std::size_t i = at; i < at + count; ++i)
            if (i >= text.size() || !std::iswdigit(text[i]))
                return false;
        return true;
    };
    for (std::size_t at = text.find(L'\''); at != std::wstring::npos; at = text.find(L'\'', at + 1)) {
        if (!digits(at + 1, 4) || at + 21 > text.size() || text[at + 11] != L' ' || text[at + 20] != L'.')
            continue;
        std::size_t end = at + 21;
        while (end < text.size() && std::iswdigit(text[end]))
            ++end;
        if (end >= text.size() || text[end] != L'\'' || end - (at + 21) < 3)
            continue;
        text.replace(at + 11, 1, L"T");
        text.erase(at + 24, end - (at + 24));
        at += 24;
    }
    return text;
}

// The statement as `form` writes it: "$" stands for the schema prefix, "$$"
// for a dollar sign of the statement's own, and the terminator follows; a
// time 'YYYY-MM-DD hh:mm:ss.fffffff' is written as the form writes it
// (TimesIn, StampsIn).
inline std::wstring SqlIn(const RdbmsForm& form, const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'$') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == L'$') {
            out += L'$';
            ++i;
        } else {
            out += form.prefix;
        }
    }
    return StampsIn(form, TimesIn(form, out)) + form.terminator;
}

// Each statement as `form` writes it.
inline std::vector<std::wstring> SqlIn(const RdbmsForm& form, const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> out;
    for (const auto& text : texts)
        out.push_back(SqlIn(form, text));
    return out;
}

// The statements as they run in a turn on the names of `table`
// (DaoLib/Repository/NameTurn.h): the lock first, and on SQL Server its
// release after them.
inline std::vector<std::wstring> InNameTurn(const RdbmsForm& form, const std::wstring& table,
                                            std::vector<std::wstring> statements)
{
    const std::wstring named = form.prefix + table;
    if (form.rdbmsType == 2) {
        statements.insert(statements.begin(),
                          L"{? = call sp_getapplock(N'" + named + L"', 'Exclusive', 'Session', 60000)}");
        statements.push_back(L"{? = call sp_releaseapplock(N'" + named + L"', 'Session')}");
    } else if (form.rdbmsType == 4) {
        statements.insert(statements.begin(), L"LOCKING TABLE " + named + L" FOR WRITE\nSELECT COUNT(*) FROM " + named +
                                                  L" WHERE 1 = 0" + form.terminator);
    } else if (form.rdbmsType == 5) {
        statements.insert(statements.begin(), L"LOCK TABLE " + named + L" IN EXCLUSIVE MODE WAIT 60");
    } else {
        statements.insert(statements.begin(), L"LOCK TABLE " + named + L" IN EXCLUSIVE MODE" + form.terminator);
    }
    return statements;
}

// The text of the exception a call throws, or "no error".
using Orvalin::Testing::ErrorOf;

// What a call answers as text ("true" or "false" for a flag, the decimal
// text of a number), or the text of the exception it throws: for tables of
// answers given to an operation and what it makes of them.
template <typename Call>
std::string OutcomeOf(Call call)
{
    std::string outcome;
    const std::string error = ErrorOf([&] {
        const auto value = call();
        if constexpr (std::is_same_v<decltype(value), const bool>)
            outcome = value ? "true" : "false";
        else
            outcome = std::to_string(value);
    });
    return error == "no error" ? outcome : error;
}

// The rows of a one-integer answer (a count, a maximum) and the outcome
// expected of the operation that reads it.
struct IntegerAnswerCase {
    std::vector<std::optional<std::wstring>> answer;
    const char* expected;
};

// The data-access classes' statements write names only in their turn
// (NamesWriteRule): the connection is one on which every turn is held, as a
// command that took them would hold them, so that the classes' statements
// are pinned as they run there. A test of the rule itself makes a session of
// its own.
class RecordedFactory {
public:
    explicit RecordedFactory(const RdbmsForm& form)
        : m_form(form),
          sql(form.rdbms),
          environment(Rdbms::Environment::Create(10)),
          connection(environment->Connect(sql.Dsn(), L"u", L"p", 1)),
          settings(form.rdbmsType, sql.Dsn(), L"u", L"p", form.prefix, form.prefix, form.terminator, 1, 10),
          factory(settings, connection)
    {
        for (const KelCli::TurnedTable& turned : KelCli::TurnedTables())
            connection->NoteLockTaken(turned.turn);
    }

    // The statement as this form writes it (SqlIn).
    std::wstring Sql(const std::wstring& text) const { return SqlIn(m_form, text); }

    // Answers statements containing `pattern` with the given rows, in the
    // columns of the row type (every value as text; missing ones NULL).
    template <typename Row>
    void Answer(const std::wstring& pattern, const std::vector<std::vector<std::optional<std::wstring>>>& rows)
    {
        const auto names = AnswerColumns<Row>(pattern);
        for (auto row : rows) {
            row.resize(names.size());
            sql.Row(row);
        }
    }

    // Answers statements containing `pattern` with `columns` text columns
    // (c1, c2, ...) and the given rows: for row types whose bindings need more
    // than the row, and for the catalogue's own columns.
    void Answer(const std::wstring& pattern, std::size_t columns,
                const std::vector<std::vector<std::optional<std::wstring>>>& rows = {})
    {
        sql.When(pattern);
        for (std::size_t i = 1; i <= columns; ++i)
            sql.Column(L"c" + std::to_wstring(i), "varchar");
        for (const auto& row : rows)
            sql.Row(row);
    }

    // As Answer, each row given by column name, for wide row types where
    // only a few columns matter; unnamed columns are NULL.
    template <typename Row>
    void AnswerNamed(const std::wstring& pattern,
                     const std::vector<std::map<std::wstring, std::optional<std::wstring>>>& rows)
    {
        const auto names = AnswerColumns<Row>(pattern);
        for (const auto& values : rows) {
            std::vector<std::optional<std::wstring>> row;
            for (const auto& name : names) {
                const auto found = values.find(name);
                row.push_back(found == values.end() ? std::nullopt : found->second);
            }
            sql.Row(row);
        }
    }

    // Answers statements containing `pattern` with one integer column (a
    // count, a maximum, a key), a row for each value.
    void AnswerInteger(const std::wstring& pattern, const std::vector<std::optional<std::wstring>>& values)
    {
        sql.When(pattern).Column(L"value", "integer");
        for (const auto& value : values)
            sql.Row({value});
    }

    // Every INSERT, UPDATE, DELETE or MERGE that no rule given before answers
    // touches one row, as a database holding the rows reports by the row
    // count (a statement no rule answers counts none).
    void ChangesTouchARow()
    {
        sql.When(L"^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b", Stand::RecordedSql::Match::Regex).RowCount(1);
    }

private:
    // Starts the answer to `pattern` with the row type's columns; their names.
    template <typename Row>
    std::vector<std::wstring> AnswerColumns(const std::wstring& pattern)
    {
        Row scratch{};
        std::vector<std::wstring> names;
        sql.When(pattern);
        for (const auto& binding : Row::GetColumnBindings(scratch)) {
            sql.Column(binding.ColumnName, "varchar");
            names.push_back(binding.ColumnName);
        }
        return names;
    }

    RdbmsForm m_form;

public:
    Stand::RecordedSql sql;
    std::shared_ptr<Rdbms::IEnvironment> environment;
    std::shared_ptr<Rdbms::IConnection> connection;
    Rdbms::RepositorySettings settings;
    KelCli::KelCliDaoFactory factory;
};

// One call of a data-access object and the statements it sends, as "$"
// texts (SqlIn); where an RDBMS writes them otherwise, its own by RDBMS type.
template <typename Dao>
struct StatementCase {
    StatementCase(const char* caseName, std::function<void(Dao&)> caseCall, std::vector<std::wstring> sent,
                  std::map<int, std::vector<std::wstring>> sentByRdbms = {})
        : name(caseName), call(std::move(caseCall)), statements(std::move(sent)), byRdbms(std::move(sentByRdbms))
    {}

    const char* name;
    std::function<void(Dao&)> call;
    std::vector<std::wstring> statements;
    std::map<int, std::vector<std::wstring>> byRdbms;
};

// Runs a table of cases in every RDBMS form, one object per form made by
// `make` after `prepare` has given the answers, and holds each case to the
// statements it sent.
template <typename Dao>
void ExpectStatementsInEachForm(const std::vector<StatementCase<Dao>>& cases,
                                const std::function<void(RecordedFactory&)>& prepare,
                                const std::function<std::shared_ptr<Dao>(RecordedFactory&)>& make)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        prepare(repository);
        const std::shared_ptr<Dao> dao = make(repository);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::size_t before = repository.sql.Statements().size();
            c.call(*dao);
            const auto all = repository.sql.Statements();
            const auto own = c.byRdbms.find(form.rdbmsType);
            EXPECT_EQ(std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
                      SqlIn(form, own == c.byRdbms.end() ? c.statements : own->second));
        }
    }
}

}  // namespace Orvalin::Dao::Testing
