#pragma once
// The columns of a join index, vq_join_col (a Teradata repository only): the
// deployment builds the index's CREATE statement from them, its select list
// in column order, its FROM list from the source tables and its ORDER BY from
// the columns marked for ordering.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

// A column is a transformation when it carries a non-empty transformation
// code, and an aggregate when it is summed, counted or grouped (a NULL flag
// counts as "N").
class IJoinColTable {
public:
    using Rows = std::shared_ptr<IRowSet<JoinColTableRow>>;

    virtual ~IJoinColTable() = default;
    virtual bool HasAnyNonTransformationAggregateColumnsByObjKey(std::int32_t objKey) = 0;
    virtual bool HasAnyNonTransformationNonAggregateColumnsByObjKey(std::int32_t objKey) = 0;
    // In column order.
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    // The columns marked for ordering, in column order.
    virtual Rows GetOrderByColumnsByObjKey(std::int32_t objKey) = 0;
    virtual Rows GetByColKey(std::int32_t colKey) = 0;
    // The columns of that name (any case) of every join index.
    virtual Rows GetByColName(const std::wstring& colName) = 0;
    // Each source table once.
    virtual std::shared_ptr<IRowSet<JoinColTableSourceRow>> GetSourceTablesByObjKey(std::int32_t objKey) = 0;
    // Groups by every column that is neither a transformation nor an aggregate.
    virtual void SetGroupFlagOnNonTransformationNonAggregateColumnsByObjKey(std::int32_t objKey) = 0;
};

class JoinColTable : public IJoinColTable {
public:
    JoinColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool HasAnyNonTransformationAggregateColumnsByObjKey(std::int32_t objKey) override;
    bool HasAnyNonTransformationNonAggregateColumnsByObjKey(std::int32_t objKey) override;
    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetOrderByColumnsByObjKey(std::int32_t objKey) override;
    Rows GetByColKey(std::int32_t colKey) override;
    Rows GetByColName(const std::wstring& colName) override;
    std::shared_ptr<IRowSet<JoinColTableSourceRow>> GetSourceTablesByObjKey(std::int32_t objKey) override;
    void SetGroupFlagOnNonTransformationNonAggregateColumnsByObjKey(std::int32_t objKey) override;

private:
    Rows Select(const std::wstring& condition);
    bool HasNonTransformationColumns(std::int32_t objKey, const std::wstring& aggregateCondition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
