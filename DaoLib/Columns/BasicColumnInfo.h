#pragma once
// The names and data types of an object's columns, in their order, from the
// column table of the object's type.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {

class IBasicColumnInfo {
public:
    virtual ~IBasicColumnInfo() = default;
    // std::logic_error "Object type does not correspond to a table in the
    // MetaData repository" for a type without a column table, before any SQL.
    virtual std::shared_ptr<IRowSet<BasicColumnInfoRow>> GetByObjKey(std::int32_t objKey,
                                                                     std::int32_t objectTypeKey) = 0;
};

class BasicColumnInfo : public IBasicColumnInfo {
public:
    BasicColumnInfo(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<BasicColumnInfoRow>> GetByObjKey(std::int32_t objKey, std::int32_t objectTypeKey) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
