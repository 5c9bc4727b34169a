#pragma once
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

#include <memory>

namespace Orvalin::Rdbms {

class Statement : public IStatement, public std::enable_shared_from_this<Statement> {
public:
    // Raises "Invalid connection object passed to Statement constructor"
    // (runtime error) or ExceptionBase "Failed to allocate a new SQL Statement
    // handle". Create statements through IConnection::CreateStatement.
    explicit Statement(std::shared_ptr<IConnection> connection);
    // Wraps a handle obtained elsewhere; frees nothing when destroyed.
    static std::shared_ptr<Statement> FromHandle(SQLHSTMT handle);
    ~Statement() override;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SqlResult ExecDirect(const std::wstring& sql) override;
    int NumResultCols() override;
    SqlResult Fetch() override;
    void CloseCursor() override;
    std::vector<DiagnosticRecord> Diagnostics() const override;
    StatementError LastError() const override;
    std::optional<std::int32_t> RowCount() const override;
    const std::shared_ptr<IConnection>& GetConnection() const override { return m_connection; }
    void BindColumns(const std::vector<ColumnBinding>& bindings) override;
    void BindParameters(const std::vector<ParameterBinding>& bindings) override;
    void SetExecuteObserver(std::function<void(const std::wstring&)> observer) override;
    void SetRule(std::shared_ptr<const StatementRule> rule) override;
    SqlResult MoreResults() override;

    SQLHSTMT Handle() const noexcept { return m_handle; }

private:
    struct FromHandleTag {};
    Statement(FromHandleTag, SQLHSTMT handle) : m_handle(handle), m_notOwned(true) {}
    std::shared_ptr<const Statement> Self() const { return shared_from_this(); }

    std::shared_ptr<IConnection> m_connection;
    SQLHSTMT m_handle = nullptr;
    bool m_notOwned = false;
    std::function<void(const std::wstring&)> m_observer;
    std::shared_ptr<const StatementRule> m_rule;
};

// The SQL type a value type binds as when a parameter names none; raises
// "Unexpected SQL_C_XXX datatype used" for a value type outside the table.
SQLSMALLINT SqlTypeForValueType(SQLSMALLINT valueType);

}  // namespace Orvalin::Rdbms
