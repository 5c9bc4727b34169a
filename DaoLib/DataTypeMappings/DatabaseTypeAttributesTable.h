#pragma once
// Values kept by database type: vq_database_type_attributes, a row per key
// text, part number and database type number. The same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

// Keys match in any letter case. The bool results are false when no row matched.
class IDatabaseTypeAttributesTable {
public:
    virtual ~IDatabaseTypeAttributesTable() = default;
    virtual void Insert(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType,
                        const std::wstring& value) = 0;
    virtual std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> GetByKey(const std::wstring& key) = 0;
    virtual std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> GetOne(const std::wstring& key,
                                                                            std::int32_t partNumber,
                                                                            std::int32_t databaseType) = 0;
    // Changes an existing row only; a missing row is not added.
    virtual bool Update(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType,
                        const std::wstring& value) = 0;
    virtual bool DeleteByKey(const std::wstring& key) = 0;
    virtual bool DeleteOne(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType) = 0;
};

class DatabaseTypeAttributesTable : public IDatabaseTypeAttributesTable {
public:
    DatabaseTypeAttributesTable(const Rdbms::IRepositorySettings& settings,
                                std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType,
                const std::wstring& value) override;
    std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> GetByKey(const std::wstring& key) override;
    std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> GetOne(const std::wstring& key, std::int32_t partNumber,
                                                                    std::int32_t databaseType) override;
    bool Update(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType,
                const std::wstring& value) override;
    bool DeleteByKey(const std::wstring& key) override;
    bool DeleteOne(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType) override;

private:
    std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> Select(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
