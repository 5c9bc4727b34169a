#pragma once
// Hierarchies, vq_hie_header: one row per hierarchy of an object. Deployment
// turns hierarchy references of an application into keys with it.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IHieHeaderTable {
public:
    using Rows = std::shared_ptr<IRowSet<HieHeaderTableRow>>;

    virtual ~IHieHeaderTable() = default;
    virtual Rows GetByHieKey(std::int32_t hieKey) = 0;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    // Names match in any case.
    virtual Rows GetByName(const std::wstring& hieName) = 0;
    // The hierarchy of that name of the object of that name; when two objects
    // bear the name the database refuses the statement.
    virtual Rows GetByObjectNameAndName(const std::wstring& objectName, const std::wstring& hieName) = 0;
    // 0 while the table holds no hierarchy.
    virtual std::int32_t GetMaxHieKey() = 0;
};

class HieHeaderTable : public IHieHeaderTable {
public:
    HieHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetByHieKey(std::int32_t hieKey) override;
    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetByName(const std::wstring& hieName) override;
    Rows GetByObjectNameAndName(const std::wstring& objectName, const std::wstring& hieName) override;
    std::int32_t GetMaxHieKey() override;

private:
    Rows Select(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
