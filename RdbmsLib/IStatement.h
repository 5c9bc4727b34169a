#pragma once
// A statement on an ODBC connection: execute, bind by position, fetch.
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {

class IConnection;

enum class SqlResult { Success = 0, SuccessWithInfo = 1, NoData = 2 };

struct StatementError {
    SQLRETURN ReturnCode = 0;  // of the SQLErrorW call itself
    std::wstring SqlState;
    std::int32_t NativeError = 0;
    std::wstring Message;
};

// One result column, bound by its position in the list (select-list order).
struct ColumnBinding {
    std::wstring ColumnName;      // only for the failure text
    IDataType* Buffer = nullptr;  // the row's member; not owned
    std::uint64_t ItemCount = 1;  // text width in UTF-16 units; 1 for scalars
    std::int32_t TruncationAccepted = 0;
};

struct ParameterBinding {
    SQLSMALLINT InputOutputType = SQL_PARAM_INPUT;
    std::optional<std::int32_t> SqlType;  // derived from the buffer's value type when absent
    IDataType* Buffer = nullptr;          // not owned
    std::uint64_t ItemCount = 1;
    SQLSMALLINT DecimalDigits = 0;
};

// A rule the texts of a statement must meet: it sees each text before
// anything of it is sent, with the session it is for (none for a statement
// that wraps a handle of elsewhere), and raises for a text it refuses, which
// is then not sent.
class StatementRule {
public:
    virtual ~StatementRule() = default;
    virtual void Check(const std::wstring& sql, const IConnection* session) const = 0;
};

class IStatement {
public:
    virtual ~IStatement() = default;
    // Closes any open cursor first, so a statement can run again without its
    // caller closing the previous result. A failure raises ExceptionBase;
    // ExecDirect, Fetch and MoreResults raise std::runtime_error "Operation
    // has been cancelled" instead when the command's cancel ended the call
    // (VqOdbc::ThrowIfCancelledCall).
    virtual SqlResult ExecDirect(const std::wstring& sql) = 0;
    virtual int NumResultCols() = 0;
    virtual SqlResult Fetch() = 0;
    // The next result of a request of several statements; NoData after the
    // last.
    virtual SqlResult MoreResults() = 0;
    virtual void CloseCursor() = 0;
    virtual std::vector<DiagnosticRecord> Diagnostics() const = 0;
    virtual StatementError LastError() const = 0;
    // No value when the call fails or the driver cannot count (-1).
    virtual std::optional<std::int32_t> RowCount() const = 0;
    virtual const std::shared_ptr<IConnection>& GetConnection() const = 0;
    // Unbinds every column, then binds entry k to result column k.
    virtual void BindColumns(const std::vector<ColumnBinding>& bindings) = 0;
    virtual void BindParameters(const std::vector<ParameterBinding>& bindings) = 0;
    // Sees every SQL text before it runs; an empty callable switches it off.
    virtual void SetExecuteObserver(std::function<void(const std::wstring&)> observer) = 0;
    // Every text ExecDirect is given from now on meets the rule first; none
    // (the default) lets every text through.
    virtual void SetRule(std::shared_ptr<const StatementRule> rule) = 0;
};

}  // namespace Orvalin::Rdbms
