#pragma once
// A recording data source in the form of one RDBMS, with the settings and the
// data-access factory that the repository would make on it.
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// The four forms with the schema prefix and terminator each one uses.
inline const RdbmsForm RdbmsForms[] = {
    {Stand::RecordedRdbms::SqlServer, 2, L"dbo.", L";", "SQL Server"},
    {Stand::RecordedRdbms::Db2, 3, L"DB2ADMIN.", L";", "Db2"},
    {Stand::RecordedRdbms::Teradata, 4, L"DW.", L";", "Teradata"},
    {Stand::RecordedRdbms::Oracle, 5, L"SCOTT.", L"", "Oracle"},
};

class RecordedRepository {
public:
    explicit RecordedRepository(const RdbmsForm& form)
        : sql(form.rdbms),
          environment(Rdbms::Environment::Create(10)),
          connection(environment->Connect(sql.Dsn(), L"u", L"p", 1)),
          settings(form.rdbmsType, sql.Dsn(), L"u", L"p", form.prefix, form.prefix, form.terminator, 1, 10),
          factory(settings, connection)
    {}

    // Statements whose text contains `pattern` answer with `columns` columns
    // (named c1, c2, ...) and the given rows.
    void Answer(const std::wstring& pattern, std::size_t columns,
                const std::vector<std::vector<std::optional<std::wstring>>>& rows = {})
    {
        sql.When(pattern);
        for (std::size_t i = 1; i <= columns; ++i)
            sql.Column(L"c" + std::to_wstring(i), "varchar");
        for (const auto& row : rows)
            sql.Row(row);
    }

    Stand::RecordedSql sql;
    std::shared_ptr<Rdbms::IEnvironment> environment;
    std::shared_ptr<Rdbms::IConnection> connection;
    Rdbms::MetadataRepository settings;
    KelCli::KelCliDaoFactory factory;
};

// The pattern with {P} replaced by the form's schema prefix and {T} by its
// terminator: expected texts are written once for all forms.
inline std::wstring InForm(const RdbmsForm& form, std::wstring pattern)
{
    for (const auto& [token, text] : {std::pair<std::wstring, std::wstring>{L"{P}", form.prefix},
                                      std::pair<std::wstring, std::wstring>{L"{T}", form.terminator}}) {
        for (auto at = pattern.find(token); at != std::wstring::npos; at = pattern.find(token, at + text.size()))
            pattern.replace(at, token.size(), text);
    }
    return pattern;
}

inline std::vector<std::wstring> InForm(const RdbmsForm& form, const std::vector<std::wstring>& patterns)
{
    std::vector<std::wstring> texts;
    for (const auto& pattern : patterns)
        texts.push_back(InForm(form, pattern));
    return texts;
}

}  // namespace Orvalin::Dao::Testing
