// Which columns of an object's table row hold its routine keys, by object
// type: build, update and get routine; build and update routine; or script
// and procedure.
#pragma once

namespace Orvalin::Deployment {

enum class RoutineKeyForm { None, BuildUpdateGet, BuildUpdate, ScriptProcedure };

inline RoutineKeyForm RoutineKeyFormOf(int objectType)
{
    switch (objectType) {
        case 5:
        case 6:
        case 12:
        case 18:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            return RoutineKeyForm::BuildUpdateGet;
        case 7:
        case 9:
        case 20:
        case 21:
        case 22:
            return RoutineKeyForm::BuildUpdate;
        case 8:
        case 13:
            return RoutineKeyForm::ScriptProcedure;
        default:
            return RoutineKeyForm::None;
    }
}

}  // namespace Orvalin::Deployment
