#pragma once
// A statement a test writes for a target itself, taken as the table of
// target fields takes a SQL block of an application: as code.
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetSql.h"

namespace KelTest {

inline Orvalin::TargetSql TestSql(std::wstring_view text)
{
    return *Orvalin::TargetFieldSql(Orvalin::RdbmsType::Other, Orvalin::TargetField::SqlBlock, text);
}

// The texts of statements, in their order.
inline std::vector<std::wstring> Texts(const std::vector<Orvalin::TargetSql>& statements)
{
    std::vector<std::wstring> texts;
    for (const Orvalin::TargetSql& statement : statements)
        texts.push_back(statement.Text());
    return texts;
}

}  // namespace KelTest
