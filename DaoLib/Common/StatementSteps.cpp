#include "DaoLib/Common/StatementSteps.h"

#include <stdexcept>

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Rows/ColumnTypes.h"

namespace Orvalin::Dao {
namespace {

// Leaves the statement without the binding of a buffer that is about to go.
class BindingRemover {
public:
    explicit BindingRemover(Rdbms::IStatement& statement) : m_statement(statement) {}
    ~BindingRemover()
    {
        try {
            m_statement.BindColumns({});
        } catch (...) {
        }
    }
    BindingRemover(const BindingRemover&) = delete;
    BindingRemover& operator=(const BindingRemover&) = delete;

private:
    Rdbms::IStatement& m_statement;
};

}  // namespace

bool ExecChanging(Rdbms::IStatement& statement, const std::wstring& sql)
{
    return statement.ExecDirect(sql) != Rdbms::SqlResult::NoData;
}

std::optional<std::int32_t> ReadSingleInteger(Rdbms::IStatement& statement, const std::wstring& query)
{
    IntegerColumn value;
    BindingRemover remover(statement);
    statement.BindColumns({Rdbms::ColumnBinding{L"", &value, 1, 0}});
    if (statement.ExecDirect(query) == Rdbms::SqlResult::NoData)
        return std::nullopt;
    if (statement.Fetch() == Rdbms::SqlResult::NoData)
        return std::nullopt;
    return value.Value();
}

std::int32_t ReadBackKey(Rdbms::IStatement& statement, const std::wstring& keyQuery)
{
    return ReadSingleInteger(statement, keyQuery).value_or(-1);
}

GeneratedKey GeneratedKeyOf(DaoClassVariant variant, const std::wstring& keyColumn, const std::wstring& sequence,
                            const std::wstring& teradataQuery)
{
    switch (variant) {
        case DaoClassVariant::Oracle:
            return {keyColumn + L", ", sequence + L".nextval, ", L"SELECT " + sequence + L".currval FROM dual"};
        case DaoClassVariant::Teradata:
            return {keyColumn + L", ", L"NULL, ", teradataQuery};
        case DaoClassVariant::Db2:
            return {L"", L"", L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"};
        default:
            return {L"", L"", L"SELECT @@IDENTITY"};
    }
}

std::wstring CurrentTimeText(DaoClassVariant variant)
{
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"CURRENT TIMESTAMP";
        case DaoClassVariant::Oracle:
            return L"SYSDATE";
        case DaoClassVariant::SqlServer:
            return L"GETDATE()";
        case DaoClassVariant::Teradata:
            return L"CURRENT_TIMESTAMP";
        case DaoClassVariant::Base:
            break;
    }
    throw std::logic_error("The current time has no text without an RDBMS");
}

std::wstring BackDatedTimeText(DaoClassVariant variant)
{
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"CURRENT TIMESTAMP - 1 DAY";
        case DaoClassVariant::Teradata:
            return L"CURRENT_TIMESTAMP - INTERVAL '1' SECOND";
        default:
            return CurrentTimeText(variant) + L" - 1";
    }
}

std::wstring NullTimestampText(DaoClassVariant variant)
{
    return variant == DaoClassVariant::Db2 ? L"CAST(NULL AS TIMESTAMP)" : L"NULL";
}

std::wstring TimestampValueText(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value)
{
    switch (variant) {
        case DaoClassVariant::Oracle:
            return FormatOracleDateLiteral(value);
        case DaoClassVariant::Db2:
            return L"'" + FormatTimestampLiteral(value, 7) + L"'";
        default:
            return L"'" + FormatTimestampLiteral(value, 3) + L"'";
    }
}

}  // namespace Orvalin::Dao
