#pragma once
// The check-outs of objects, vq_obj_checkout: who holds an object, since and
// until when, why and how to reach them.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjCheckoutTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjCheckoutTableRow>>;

    virtual ~IObjCheckoutTable() = default;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    // By the object's name in any case: an index (type key 10) by its index
    // table name, any other object by its registry name, whatever its type.
    virtual Rows GetByObjectTypeAndName(std::int32_t objTypeKey, const std::wstring& objName) = 0;
    // True when the lowest checked-out object key is not 0.
    virtual bool IsAnyObjectCheckedOut() = 0;
    // False when the object had no check-out.
    virtual bool DeleteByObjKey(std::int32_t objKey) = 0;
};

class ObjCheckoutTable : public IObjCheckoutTable {
public:
    ObjCheckoutTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetByObjectTypeAndName(std::int32_t objTypeKey, const std::wstring& objName) override;
    bool IsAnyObjectCheckedOut() override;
    bool DeleteByObjKey(std::int32_t objKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
