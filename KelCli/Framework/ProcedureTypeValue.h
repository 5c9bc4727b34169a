#pragma once
// The value of a procedure command's "type" option: one of the five type
// names, whole, in any letter case ("Teradata BTEQ", not "Bteq").
#include <boost/any.hpp>

#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"

namespace Orvalin::KelCli {

struct ProcedureTypeValue {
    ProcedureType Type = ProcedureType::Procedure;
};

// Option-library validator: one token, given once; any other text is the
// library's invalid-option-value error.
void validate(boost::any& target, const std::vector<std::string>& tokens, ProcedureTypeValue*, int);

}  // namespace Orvalin::KelCli
