#pragma once
// The data-access kinds as data: identifiers, class-selection rules and the
// facts of each kind, expanded from DaoKinds.def.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Rdbms {
class IRepositorySettings;
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::Dao {

// Interfaces of every kind; each is defined beside its class.
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) class I##iface;
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND

enum class DaoForm { Settings, Prefix, Composite };

// How the repository's RDBMS type picks the class of a kind.
enum class DaoRule {
    Single,              // always <Kind>
    PerRdbms,            // 2 SqlServer, 3 Db2, 4 Teradata, 5 Oracle; others refused
    PerRdbmsWithoutDb2,  // as PerRdbms, Db2 refused too
    TeradataVariant,     // 4 Teradata, anything else the base class
    TeradataOnly,        // 4 the single class; others refused
    SqlServerOnly,       // 2 the SqlServer class; others refused
    ChosenByClass,       // the class's own creation routine picks; types outside 2 to 5 refused
};

enum class DaoKind : std::size_t {
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) kind,
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND
};

struct DaoKindInfo {
    std::string_view name;
    std::string_view folder;  // subject folder under DaoLib/
    DaoForm form;
    DaoRule rule;
    int layerPosition;  // 0: not exposed by the data-access layer
};

inline constexpr std::array DaoKindTable = {
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    DaoKindInfo{#kind, #folder, DaoForm::form, DaoRule::rule, layer},
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND
};

inline constexpr std::size_t DaoKindCount = DaoKindTable.size();

constexpr const DaoKindInfo& GetDaoKindInfo(DaoKind kind)
{
    return DaoKindTable[static_cast<std::size_t>(kind)];
}

// The class a kind's rule picks for an RDBMS type; throws std::runtime_error
// "Unsupported metadata repository type" when the rule refuses the type.
DaoClassVariant SelectDaoClass(DaoRule rule, std::int32_t rdbmsType);

// Whether a rule ever picks the variant: the classes a kind of that rule has.
constexpr bool RuleHasVariant(DaoRule rule, DaoClassVariant variant)
{
    using V = DaoClassVariant;
    switch (rule) {
        case DaoRule::Single:
        case DaoRule::TeradataOnly:
        case DaoRule::ChosenByClass:
            return variant == V::Base;
        case DaoRule::TeradataVariant:
            return variant == V::Base || variant == V::Teradata;
        case DaoRule::PerRdbms:
            return variant != V::Base;
        case DaoRule::PerRdbmsWithoutDb2:
            return variant != V::Base && variant != V::Db2;
        case DaoRule::SqlServerOnly:
            return variant == V::SqlServer;
    }
    return false;
}

// The interface a kind's operations return.
template <DaoKind K>
struct DaoKindInterface;
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    template <> \
    struct DaoKindInterface<DaoKind::kind> { \
        using Type = I##iface; \
    };
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND

// What a kind's Make function receives: the factory's settings, the statement
// the object works on (always set) and the class chosen by the kind's rule.
struct DaoBuildArgs {
    const Rdbms::IRepositorySettings& settings;
    std::shared_ptr<Rdbms::IStatement> statement;
    DaoClassVariant variant;
};

// Make<Kind>: builds the chosen class of a kind on its form's members. Each is
// defined beside its class, as a rule by MakeDaoClass (MakeDaoClass.h).
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    std::shared_ptr<I##iface> Make##kind(const DaoBuildArgs& args);
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND

}  // namespace Orvalin::Dao
