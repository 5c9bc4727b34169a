#pragma once
// The API audit log, vq_kel_api_audit_log: one row per operation run through
// the command-line interface.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IKelCliAuditLogTable {
public:
    virtual ~IKelCliAuditLogTable() = default;
    virtual void InsertWithParent(std::int32_t parentKey, const std::wstring& name, const std::wstring& description,
                                  const SQL_TIMESTAMP_STRUCT& timeStarted, const SQL_TIMESTAMP_STRUCT& timeFinished,
                                  std::int32_t resultCode, const std::wstring& resultMessage, std::int32_t numInserted,
                                  std::int32_t numUpdated, std::int32_t numDeleted) = 0;
    virtual void Insert(const std::wstring& name, const std::wstring& description,
                        const SQL_TIMESTAMP_STRUCT& timeStarted, const SQL_TIMESTAMP_STRUCT& timeFinished,
                        std::int32_t resultCode, const std::wstring& resultMessage, std::int32_t numInserted,
                        std::int32_t numUpdated, std::int32_t numDeleted) = 0;
    virtual std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectAll() = 0;
    virtual std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectByKey(std::int32_t key) = 0;
    virtual std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectByParentKey(std::int32_t parentKey) = 0;
    virtual std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectByName(const std::wstring& name) = 0;
};

// One class for every RDBMS: the selects are the same everywhere, the inserts
// write the key and the timestamps in the form of the class's variant.
class KelCliAuditLogTable : public IKelCliAuditLogTable {
public:
    KelCliAuditLogTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void InsertWithParent(std::int32_t parentKey, const std::wstring& name, const std::wstring& description,
                          const SQL_TIMESTAMP_STRUCT& timeStarted, const SQL_TIMESTAMP_STRUCT& timeFinished,
                          std::int32_t resultCode, const std::wstring& resultMessage, std::int32_t numInserted,
                          std::int32_t numUpdated, std::int32_t numDeleted) override;
    void Insert(const std::wstring& name, const std::wstring& description, const SQL_TIMESTAMP_STRUCT& timeStarted,
                const SQL_TIMESTAMP_STRUCT& timeFinished, std::int32_t resultCode, const std::wstring& resultMessage,
                std::int32_t numInserted, std::int32_t numUpdated, std::int32_t numDeleted) override;
    std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectAll() override;
    std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectByKey(std::int32_t key) override;
    std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectByParentKey(std::int32_t parentKey) override;
    std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> SelectByName(const std::wstring& name) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    void RunInsert(const std::int32_t* parentKey, const std::wstring& name, const std::wstring& description,
                   const SQL_TIMESTAMP_STRUCT& timeStarted, const SQL_TIMESTAMP_STRUCT& timeFinished,
                   std::int32_t resultCode, const std::wstring& resultMessage, std::int32_t numInserted,
                   std::int32_t numUpdated, std::int32_t numDeleted);
    std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> Select(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using KelCliAuditLogTableSqlServer = RdbmsClass<KelCliAuditLogTable, DaoClassVariant::SqlServer>;
using KelCliAuditLogTableDb2 = RdbmsClass<KelCliAuditLogTable, DaoClassVariant::Db2>;
using KelCliAuditLogTableTeradata = RdbmsClass<KelCliAuditLogTable, DaoClassVariant::Teradata>;
using KelCliAuditLogTableOracle = RdbmsClass<KelCliAuditLogTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
