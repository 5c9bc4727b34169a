#pragma once
// The scheduler's jobs, vq_wrk_job_ctrl: one row per job. The same SQL on
// every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkJobCtrlTable {
public:
    virtual ~IWrkJobCtrlTable() = default;
    // Every job, ordered by name.
    virtual std::shared_ptr<IRowSet<WrkJobCtrlTableRow>> GetAll() = 0;
    // Every job whose name equals the given one, ignoring case.
    virtual std::shared_ptr<IRowSet<WrkJobCtrlTableRow>> GetByName(const std::wstring& name) = 0;
    virtual void Rename(const std::wstring& oldName, const std::wstring& newName) = 0;
    virtual void SetUserKey(const std::wstring& name, std::int32_t userKey) = 0;
    virtual void DeleteByKey(std::int32_t jobKey) = 0;
};

class WrkJobCtrlTable : public IWrkJobCtrlTable {
public:
    WrkJobCtrlTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkJobCtrlTableRow>> GetAll() override;
    std::shared_ptr<IRowSet<WrkJobCtrlTableRow>> GetByName(const std::wstring& name) override;
    void Rename(const std::wstring& oldName, const std::wstring& newName) override;
    void SetUserKey(const std::wstring& name, std::int32_t userKey) override;
    void DeleteByKey(std::int32_t jobKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
