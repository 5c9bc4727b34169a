#pragma once
// The template types a repository offers: the eleven built-in ones and one
// per host script language.
#include <set>

#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin::Dao {
class IScriptLanguageTable;
}

namespace Orvalin::KelCli {

// The eleven built-in types in code order.
const std::set<TemplateType>& BuiltInTemplateTypes();

// Every template type: the built-in ones, then one per host script language
// in the order of their keys. A NULL language key fails with the column's
// "Can't access null object", and a failure while the languages are read
// passes on: a type list that silently lacks languages would pass for whole.
std::set<TemplateType> MakeTemplateTypeMap(Dao::IScriptLanguageTable& languages);

}  // namespace Orvalin::KelCli
