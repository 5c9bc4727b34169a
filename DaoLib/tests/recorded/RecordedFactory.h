#pragma once
// A data-access factory connected to a recorded-SQL data source in the form
// of one RDBMS, for pinning the exact statements of data-access classes.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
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

// The text of the exception a call throws, or "no error".
inline std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class RecordedFactory {
public:
    explicit RecordedFactory(const RdbmsForm& form)
        : m_form(form),
          sql(form.rdbms),
          environment(Rdbms::Environment::Create(10)),
          connection(environment->Connect(sql.Dsn(), L"u", L"p", 1)),
          settings(form.rdbmsType, sql.Dsn(), L"u", L"p", form.prefix, form.prefix, form.terminator, 1, 10),
          factory(settings, connection)
    {}

    // The statement as this form writes it: "$" stands for the schema prefix,
    // "$$" for a dollar sign of the statement's own, and the terminator follows.
    std::wstring Sql(const std::wstring& text) const
    {
        std::wstring out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != L'$') {
                out += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == L'$') {
                out += L'$';
                ++i;
            } else {
                out += m_form.prefix;
            }
        }
        return out + m_form.terminator;
    }

    // Answers statements containing `pattern` with the given rows, in the
    // columns of the row type (every value as text; missing ones NULL).
    template <typename Row>
    void Answer(const std::wstring& pattern, const std::vector<std::vector<std::optional<std::wstring>>>& rows)
    {
        Row scratch{};
        const auto bindings = Row::GetColumnBindings(scratch);
        sql.When(pattern);
        for (const auto& binding : bindings)
            sql.Column(binding.ColumnName, "varchar");
        for (auto row : rows) {
            row.resize(bindings.size());
            sql.Row(row);
        }
    }

    // Answers statements containing `pattern` with one integer row (a key
    // read back, a count); nullopt answers NULL.
    void AnswerKey(const std::wstring& pattern, std::optional<std::wstring> key)
    {
        sql.When(pattern).Column(L"key", "integer").Row({std::move(key)});
    }

private:
    RdbmsForm m_form;

public:
    Stand::RecordedSql sql;
    std::shared_ptr<Rdbms::IEnvironment> environment;
    std::shared_ptr<Rdbms::IConnection> connection;
    Rdbms::MetadataRepository settings;
    KelCli::KelCliDaoFactory factory;
};

}  // namespace Orvalin::Dao::Testing
