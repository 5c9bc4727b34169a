#pragma once
// The table definition of a join index, vq_join_tab (a Teradata repository
// only): one row per join index object.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IJoinTabTable {
public:
    virtual ~IJoinTabTable() = default;
    virtual std::shared_ptr<IRowSet<JoinTabTableRow>> GetByObjKey(std::int32_t objKey) = 0;
    // Both database times become the database's current time: the index was
    // just created.
    virtual void UpdateDbTimestampsByObjKey(std::int32_t objKey) = 0;
};

class JoinTabTable : public IJoinTabTable {
public:
    JoinTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<JoinTabTableRow>> GetByObjKey(std::int32_t objKey) override;
    void UpdateDbTimestampsByObjKey(std::int32_t objKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
