#pragma once
// The surroundings of one routine generation. Its repository access is one
// narrow interface, so that each caller runs the same generation on its own
// connection: the object commands over the repository's data-access layer,
// deployment over its own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Orvalin::Dao {
#define KEL_ROUTINE_GETTER(kind, iface) class I##iface;
#include "Routine/RoutineGetters.def"
#undef KEL_ROUTINE_GETTER
}  // namespace Orvalin::Dao

namespace Orvalin::Routine {

struct GenerateRoutineContext {
    // Each getter hands out a data-access object ready for use on the
    // repository the generation is meant for.
    class IDataAccessLayer {
    public:
        virtual ~IDataAccessLayer() = default;
#define KEL_ROUTINE_GETTER(kind, iface) virtual std::shared_ptr<Dao::I##iface> Get##kind() = 0;
#include "Routine/RoutineGetters.def"
#undef KEL_ROUTINE_GETTER
    };

    IDataAccessLayer& dataAccessLayer;
    // The repository's RDBMS type (2, 3, 4 or 5).
    std::int32_t rdbmsType = 0;
    // Handed to the template engine while it generates the text.
    std::int32_t templateEngineLogLevel = 9;
    // The command's cancel, looked at while the routine's lines are written;
    // null for none.
    const std::atomic<bool>* cancelFlag = nullptr;
    // Runs the work in the turn of the names tables given
    // (DaoLib/Repository/NameTurn.h), committed when the work ends well.
    // Empty where the caller holds the repository's turn for the whole
    // generation (a deployment's): the work runs as it is.
    std::function<void(const std::vector<const wchar_t*>& names, const std::function<void()>& work)> inNamesTurn{};
};

using IRoutineDataAccessLayer = GenerateRoutineContext::IDataAccessLayer;

}  // namespace Orvalin::Routine
