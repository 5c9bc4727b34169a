#pragma once
// The data vault key columns: the objects of one type whose normal-table
// column of a given name has a given key type, with the artificial-key
// indicator set or not.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IDataVaultRelationshipJoin {
public:
    virtual ~IDataVaultRelationshipJoin() = default;
    // artificialKeyTest 0: the indicator is "Y"; 1: it is not (NULL counting
    // as "N"); any other value leaves the comparison out and the database
    // refuses the statement. The column name compares exactly.
    virtual std::shared_ptr<IRowSet<DataVaultRelationshipJoinRow>> GetByTypeKeyColNameAndKeyType(
        std::int32_t objectTypeKey, const std::wstring& colName, wchar_t keyType, std::int32_t artificialKeyTest) = 0;
};

class DataVaultRelationshipJoin : public IDataVaultRelationshipJoin {
public:
    DataVaultRelationshipJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<DataVaultRelationshipJoinRow>> GetByTypeKeyColNameAndKeyType(
        std::int32_t objectTypeKey, const std::wstring& colName, wchar_t keyType,
        std::int32_t artificialKeyTest) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
