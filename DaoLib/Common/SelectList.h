#pragma once
// The select list of a row type: its column texts in binding order, joined
// with ", ", taken from a temporary row (the bindings point into that row
// and are dropped with it).
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"

namespace Orvalin::Dao {

template <typename Row>
std::wstring SelectListOf()
{
    Row row;
    std::vector<std::wstring> names;
    for (const auto& binding : Row::GetColumnBindings(row))
        names.push_back(binding.ColumnName);
    return JoinWithCommaSpace(names);
}

}  // namespace Orvalin::Dao
