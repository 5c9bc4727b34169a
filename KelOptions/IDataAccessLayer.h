#pragma once
// The repository access of the options model: one getter per repository
// table or query the groups load and save through. Each returns a new
// data-access object on the caller's statement, or on a new statement of the
// active connection when given none. The command that loads or saves options
// implements it over its repository connection (ForwardingDataAccessLayer).
#include <memory>

#include "DaoLib/Factory/DaoKinds.h"

// X(kind): the getter Get<kind> returning Dao::I<kind>, in slot order.
#define KEL_OPTIONS_DAO_GETTERS(X) \
    X(MetaAdminTable) \
    X(MetaTable) \
    X(ObjTypeTable) \
    X(GetExternalTargetsJoin) \
    X(FindDeprecatedObjectUsageJoin) \
    X(TableAttributesTable) \
    X(MetaNamesTable) \
    X(ArtificialKeyJoin) \
    X(DatabaseTypeAttributesTable) \
    X(ObjObjectTable) \
    X(MetaDocTable) \
    X(DisabledLoadTypeMappingsTable) \
    X(GetConnectionDbTypeFromTargetKeyJoin)

namespace Orvalin::KelOptions {

class IDataAccessLayer {
public:
    virtual ~IDataAccessLayer() = default;

#define KEL_OPTIONS_DAO_GETTER(kind) \
    virtual std::shared_ptr<Dao::I##kind> Get##kind(const std::shared_ptr<Rdbms::IStatement>& statement = {}) = 0;
    KEL_OPTIONS_DAO_GETTERS(KEL_OPTIONS_DAO_GETTER)
#undef KEL_OPTIONS_DAO_GETTER

protected:
    IDataAccessLayer() = default;
    IDataAccessLayer(const IDataAccessLayer&) = default;
    IDataAccessLayer& operator=(const IDataAccessLayer&) = default;
};

// Whether any object of the repository is checked out; groups whose options
// may not change while check-outs exist ask it.
class ICheckedOutItemQuerier {
public:
    virtual ~ICheckedOutItemQuerier() = default;
    virtual bool IsCheckedOut() = 0;

protected:
    ICheckedOutItemQuerier() = default;
    ICheckedOutItemQuerier(const ICheckedOutItemQuerier&) = default;
    ICheckedOutItemQuerier& operator=(const ICheckedOutItemQuerier&) = default;
};

}  // namespace Orvalin::KelOptions
