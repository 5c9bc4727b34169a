#pragma once
// Procedure lines: vq_pro_line and its version copy vq_pro_line_v, one row
// per line of a procedure's text. On Teradata every statement works on the
// work tables vq_zt_pro_line and vq_zt_pro_line_v instead.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IProLineTable {
public:
    virtual ~IProLineTable() = default;
    virtual void Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line) = 0;
    virtual void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) = 0;
    // In line-number order.
    virtual std::shared_ptr<IRowSet<ProLineTableRow>> GetByKey(std::int32_t objectKey) = 0;
    // False when no such line exists.
    virtual bool UpdateLine(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line) = 0;
    // False when the procedure had no lines.
    virtual bool DeleteByKey(std::int32_t objectKey) = 0;
};

class ProLineTable : public IProLineTable {
public:
    ProLineTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                 std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line) override;
    void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<ProLineTableRow>> GetByKey(std::int32_t objectKey) override;
    bool UpdateLine(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line) override;
    bool DeleteByKey(std::int32_t objectKey) override;

protected:
    // This class serves every RDBMS but Teradata.
    virtual DaoClassVariant Variant() const { return DaoClassVariant::Base; }

private:
    std::wstring LineTable() const;

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ProLineTableTeradata = RdbmsClass<ProLineTable, DaoClassVariant::Teradata>;

}  // namespace Orvalin::Dao
