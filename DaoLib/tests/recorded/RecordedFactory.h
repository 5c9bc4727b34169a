#pragma once
// A data-access factory on a recorded-SQL data source, in the form of one
// RDBMS: the repository settings with that RDBMS's type, schema prefix and
// terminator, and a connection to a recording data source that reports its
// DBMS name. Answers to selects are scripted with the row type's own columns.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin::Dao::Testing {

struct RdbmsForm {
    const char* name;
    Stand::RecordedRdbms rdbms;
    int rdbmsType;
    const wchar_t* prefix;
    const wchar_t* terminator;
};

inline const RdbmsForm RdbmsForms[] = {
    {"SQL Server", Stand::RecordedRdbms::SqlServer, 2, L"dbo.", L";"},
    {"Db2", Stand::RecordedRdbms::Db2, 3, L"DB2ADMIN.", L";"},
    {"Teradata", Stand::RecordedRdbms::Teradata, 4, L"DW.", L";"},
    {"Oracle", Stand::RecordedRdbms::Oracle, 5, L"Scott.", L""},
};

struct RecordedFactory {
    explicit RecordedFactory(const RdbmsForm& rdbmsForm)
        : form(rdbmsForm),
          sql(form.rdbms),
          environment(Rdbms::Environment::Create(10)),
          connection(environment->Connect(sql.Dsn(), L"u", L"p", 1)),
          settings(form.rdbmsType, sql.Dsn(), L"u", L"p", form.prefix, form.prefix, form.terminator, 1, 10),
          factory(settings, connection)
    {}

    // The prefix and the terminator of the form, to write expected texts with.
    std::wstring P() const { return form.prefix; }
    std::wstring T() const { return form.terminator; }

    // Statements containing `pattern` answer the row type's columns with
    // these rows: each a map from column name to value, unnamed columns NULL.
    template <typename Row>
    void AnswerRows(const std::wstring& pattern,
                    const std::vector<std::map<std::wstring, std::optional<std::wstring>>>& rows = {})
    {
        Row row;
        const auto bindings = Row::GetColumnBindings(row);
        sql.When(pattern);
        for (const auto& binding : bindings) {
            switch (binding.Buffer->ValueType()) {
                case SQL_C_SLONG:
                    sql.Column(binding.ColumnName, "integer");
                    break;
                case SQL_C_TIMESTAMP:
                    sql.Column(binding.ColumnName, "timestamp");
                    break;
                default:
                    sql.Column(binding.ColumnName, "varchar");
                    break;
            }
        }
        for (const auto& values : rows) {
            std::vector<std::optional<std::wstring>> fields;
            for (const auto& binding : bindings) {
                const auto found = values.find(binding.ColumnName);
                fields.push_back(found == values.end() ? std::nullopt : found->second);
            }
            sql.Row(fields);
        }
    }

    // Statements containing `pattern` answer one integer column with these rows.
    void AnswerInteger(const std::wstring& pattern, const std::vector<std::optional<std::wstring>>& values)
    {
        sql.When(pattern).Column(L"value", "integer");
        for (const auto& value : values)
            sql.Row({value});
    }

    RdbmsForm form;
    Stand::RecordedSql sql;
    std::shared_ptr<Rdbms::IEnvironment> environment;
    std::shared_ptr<Rdbms::IConnection> connection;
    Rdbms::MetadataRepository settings;
    KelCli::KelCliDaoFactory factory;
};

template <typename Call>
std::string ErrorOf(Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace Orvalin::Dao::Testing
