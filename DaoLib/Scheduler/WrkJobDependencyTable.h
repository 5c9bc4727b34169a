#pragma once
// The scheduler's job dependencies, vq_wrk_job_dependency: which job waits
// for which, by job name. The database makes the key of a new row; how the
// insert leaves it to the database and reads it back differs by RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkJobDependencyTable {
public:
    virtual ~IWrkJobDependencyTable() = default;
    // The new row's wjd_sequence, or -1 when the key query finds no row.
    virtual std::int32_t Insert(const std::wstring& parentJobName, const std::wstring& childJobName,
                                std::int32_t firstCheckLag, std::int32_t waitInterval,
                                const std::wstring& requireParent) = 0;
    virtual std::shared_ptr<IRowSet<WrkJobDependencyTableRow>> GetByParentJobName(
        const std::wstring& parentJobName) = 0;
    virtual std::shared_ptr<IRowSet<WrkJobDependencyTableRow>> GetByChildJobName(const std::wstring& childJobName) = 0;
    virtual void RenameChildJob(const std::wstring& oldChildJobName, const std::wstring& newChildJobName) = 0;
    // The changes and deletes answer false when they touched no row. On SQL
    // Server the sequence, an identity, keeps its value.
    virtual bool UpdateByParentJobName(const std::wstring& parentJobName, std::int32_t sequence,
                                       const std::wstring& childJobName, std::int32_t firstCheckLag,
                                       std::int32_t waitInterval, const std::wstring& requireParent) = 0;
    virtual bool UpdateByChildJobName(const std::wstring& childJobName, std::int32_t sequence,
                                      const std::wstring& parentJobName, std::int32_t firstCheckLag,
                                      std::int32_t waitInterval, const std::wstring& requireParent) = 0;
    virtual bool DeleteByParentJobName(const std::wstring& parentJobName) = 0;
    // The rows naming the job as child, unless a job of exactly that name
    // still exists.
    virtual bool DeleteOrphansByChildJobName(const std::wstring& childJobName) = 0;
};

class WrkJobDependencyTable : public IWrkJobDependencyTable {
public:
    WrkJobDependencyTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& parentJobName, const std::wstring& childJobName, std::int32_t firstCheckLag,
                        std::int32_t waitInterval, const std::wstring& requireParent) override;
    std::shared_ptr<IRowSet<WrkJobDependencyTableRow>> GetByParentJobName(const std::wstring& parentJobName) override;
    std::shared_ptr<IRowSet<WrkJobDependencyTableRow>> GetByChildJobName(const std::wstring& childJobName) override;
    void RenameChildJob(const std::wstring& oldChildJobName, const std::wstring& newChildJobName) override;
    bool UpdateByParentJobName(const std::wstring& parentJobName, std::int32_t sequence,
                               const std::wstring& childJobName, std::int32_t firstCheckLag, std::int32_t waitInterval,
                               const std::wstring& requireParent) override;
    bool UpdateByChildJobName(const std::wstring& childJobName, std::int32_t sequence,
                              const std::wstring& parentJobName, std::int32_t firstCheckLag, std::int32_t waitInterval,
                              const std::wstring& requireParent) override;
    bool DeleteByParentJobName(const std::wstring& parentJobName) override;
    bool DeleteOrphansByChildJobName(const std::wstring& childJobName) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    bool Update(const std::wstring& nameColumn, const std::wstring& name, std::int32_t sequence,
                const std::wstring& otherNameColumn, const std::wstring& otherName, std::int32_t firstCheckLag,
                std::int32_t waitInterval, const std::wstring& requireParent);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using WrkJobDependencyTableSqlServer = RdbmsClass<WrkJobDependencyTable, DaoClassVariant::SqlServer>;
using WrkJobDependencyTableDb2 = RdbmsClass<WrkJobDependencyTable, DaoClassVariant::Db2>;
using WrkJobDependencyTableTeradata = RdbmsClass<WrkJobDependencyTable, DaoClassVariant::Teradata>;
using WrkJobDependencyTableOracle = RdbmsClass<WrkJobDependencyTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
