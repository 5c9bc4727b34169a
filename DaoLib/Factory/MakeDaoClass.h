#pragma once
// Building a data-access object from its kind's row in DaoKinds.def: the rule
// says which classes the kind has (its own class <Kind>, or RdbmsClass<Kind, V>
// for the RDBMS the factory chose), the form which arguments their constructor
// takes. A class's Make<Kind> is then one line:
//
//   std::shared_ptr<IDbcTargetTable> MakeDbcTargetTable(const DaoBuildArgs& args)
//   {
//       return MakeDaoClass<DaoKind::DbcTargetTable, DbcTargetTable>(args);
//   }
//
// The constructors: (settings, statement) for the settings and composite
// forms, ((schema prefix, statement terminator), statement) for the prefix form.
#include <memory>
#include <stdexcept>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Factory/DaoKinds.h"

namespace Orvalin::Dao {

template <DaoKind K>
using DaoInterfacePtr = std::shared_ptr<typename DaoKindInterface<K>::Type>;

template <DaoKind K, typename Class>
DaoInterfacePtr<K> ConstructDao(const DaoBuildArgs& args)
{
    if constexpr (GetDaoKindInfo(K).form == DaoForm::Prefix) {
        return std::make_shared<Class>(std::pair{args.settings.TablePrefix(), args.settings.StatementTerminator()},
                                       args.statement);
    } else {
        return std::make_shared<Class>(args.settings, args.statement);
    }
}

template <DaoKind K, typename Kind>
DaoInterfacePtr<K> MakeDaoClass(const DaoBuildArgs& args)
{
    constexpr DaoRule rule = GetDaoKindInfo(K).rule;
    static_assert(rule != DaoRule::ChosenByClass, "a kind chosen by its class builds through its creation routine");
    using V = DaoClassVariant;
    switch (args.variant) {
        case V::Base:
            if constexpr (RuleHasVariant(rule, V::Base))
                return ConstructDao<K, Kind>(args);
            break;
        case V::SqlServer:
            if constexpr (RuleHasVariant(rule, V::SqlServer))
                return ConstructDao<K, RdbmsClass<Kind, V::SqlServer>>(args);
            break;
        case V::Db2:
            if constexpr (RuleHasVariant(rule, V::Db2))
                return ConstructDao<K, RdbmsClass<Kind, V::Db2>>(args);
            break;
        case V::Teradata:
            if constexpr (RuleHasVariant(rule, V::Teradata))
                return ConstructDao<K, RdbmsClass<Kind, V::Teradata>>(args);
            break;
        case V::Oracle:
            if constexpr (RuleHasVariant(rule, V::Oracle))
                return ConstructDao<K, RdbmsClass<Kind, V::Oracle>>(args);
            break;
    }
    // The factory asks only for a variant the rule picks.
    throw std::runtime_error("Unsupported metadata repository type");
}

// The class of a kind chosen by its class, for the settings' RDBMS among its
// four (the creation routine such a kind offers callers outside the
// factory): std::runtime_error "Unsupported metadata repository type" for
// any type but 2 to 5.
template <typename Kind>
std::unique_ptr<Kind> CreateRdbmsClass(const Rdbms::IRepositorySettings& settings,
                                       std::shared_ptr<Rdbms::IStatement> statement)
{
    using V = DaoClassVariant;
    switch (SelectDaoClass(DaoRule::PerRdbms, settings.RdbmsType())) {
        case V::SqlServer:
            return std::make_unique<RdbmsClass<Kind, V::SqlServer>>(settings, std::move(statement));
        case V::Db2:
            return std::make_unique<RdbmsClass<Kind, V::Db2>>(settings, std::move(statement));
        case V::Teradata:
            return std::make_unique<RdbmsClass<Kind, V::Teradata>>(settings, std::move(statement));
        case V::Oracle:
            return std::make_unique<RdbmsClass<Kind, V::Oracle>>(settings, std::move(statement));
        case V::Base:
            break;
    }
    throw std::runtime_error("Unsupported metadata repository type");
}

}  // namespace Orvalin::Dao
