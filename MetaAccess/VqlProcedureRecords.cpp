#include "MetaAccess/VqlProcedureRecords.h"

#include <cwctype>
#include <optional>

#include "CommonLib/Enumerations.h"

namespace Orvalin {
namespace {

bool HasProcedureType(const CString& procedureType, ProcedureType wanted)
{
    if (procedureType.empty())
        return false;
    const std::optional<ProcedureType> type = ProcedureTypeFromCode(procedureType.front());
    return type && *type == wanted;
}

}  // namespace

bool IsBlockProcedureType(const CString& procedureType)
{
    return HasProcedureType(procedureType, ProcedureType::Block);
}

bool IsBteqProcedureType(const CString& procedureType)
{
    return HasProcedureType(procedureType, ProcedureType::TeradataBteq);
}

bool IsFunctionProcedureType(const CString& procedureType)
{
    return HasProcedureType(procedureType, ProcedureType::Function);
}

bool IsStoredProcedureType(const CString& procedureType)
{
    return HasProcedureType(procedureType, ProcedureType::Procedure);
}

std::vector<std::wstring_view> StoredCodeLineViews(std::wstring_view code)
{
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    for (std::size_t end = code.find(L'\n'); end != std::wstring_view::npos; end = code.find(L'\n', start)) {
        lines.push_back(code.substr(start, end + 1 - start));
        start = end + 1;
    }
    std::size_t first = start;
    std::size_t last = code.size();
    while (first < last && std::iswspace(code[first]))
        ++first;
    while (last > first && std::iswspace(code[last - 1]))
        --last;
    if (last > first)
        lines.push_back(code.substr(first, last - first));
    return lines;
}

std::vector<CString> StoredCodeLines(const CString& code)
{
    std::vector<CString> lines;
    for (const std::wstring_view line : StoredCodeLineViews(code))
        lines.emplace_back(line);
    return lines;
}

CString NormalisedCodeLine(CString line)
{
    if (!line.empty() && line.back() != L'\n')
        line += L'\n';
    CString normalised;
    normalised.reserve(line.size() + 8);
    for (const wchar_t c : line) {
        if (c == L'\r')
            continue;
        if (c == L'\n')
            normalised += L'\r';
        normalised += c;
    }
    return normalised;
}

}  // namespace Orvalin
