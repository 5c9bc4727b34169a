#pragma once
// Script lines: vq_scr_line and its version copy vq_scr_line_v, one row per
// line of a script's text; the same statements on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IScrLineTable {
public:
    virtual ~IScrLineTable() = default;
    virtual void Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line) = 0;
    virtual void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) = 0;
    // In line-number order.
    virtual std::shared_ptr<IRowSet<ScrLineTableRow>> GetByKey(std::int32_t objectKey) = 0;
    // False when the script had no lines.
    virtual bool DeleteByKey(std::int32_t objectKey) = 0;
};

class ScrLineTable : public IScrLineTable {
public:
    ScrLineTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line) override;
    void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<ScrLineTableRow>> GetByKey(std::int32_t objectKey) override;
    bool DeleteByKey(std::int32_t objectKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
