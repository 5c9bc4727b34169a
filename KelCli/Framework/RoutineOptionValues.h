#pragma once
// The values of the "generate-routine" options that name an owner type, an
// operation or a routine type: the first token, compared in any letter case;
// any other text is the option library's invalid-option-value error.
#include <boost/any.hpp>

#include <optional>
#include <string>
#include <vector>

#include "Routine/GenerateRoutineTypes.h"

namespace Orvalin::KelCli {

struct RoutineOwnerTypeValue {
    std::optional<Routine::RoutineOwnerType> value;
};
struct RoutineOperationValue {
    std::optional<Routine::RoutineOperation> value;
};
struct RoutineTypeValue {
    std::optional<Routine::RoutineType> value;
};

void validate(boost::any& target, const std::vector<std::string>& tokens, RoutineOwnerTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, RoutineOperationValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, RoutineTypeValue*, int);

}  // namespace Orvalin::KelCli
