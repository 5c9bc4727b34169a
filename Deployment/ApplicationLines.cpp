#include "Deployment/ApplicationLines.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/NumberText.h"
#include "Deployment/StatementTokens.h"

namespace Orvalin::Deployment {

namespace {

constexpr std::size_t TargetLineRequiredFields = 6;
// The widths of the repository's columns the lines' texts go into.
constexpr std::size_t NameWidth = 64;
constexpr std::size_t TargetTextWidth = 1024;
constexpr std::size_t TargetAttributesWidth = 4000;

// Every field between ";" separators, empty ones included.
std::vector<CString> SplitFields(const CString& line)
{
    std::vector<CString> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(L';', start);
        if (end == CString::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

bool ParseConnectionLine(const CString& line, ConnectionLineRecord& record)
{
    std::optional<RegexMatch> match;
    try {
        match = ConnectionLinePattern().MatchWhole(line);
    } catch (const std::runtime_error&) {
        // The matcher gave up on the line: it is not a connection line.
        return false;
    }
    if (!match)
        return false;
    record.Line = line;
    record.ConnectionKey = LeadingDecimal(match->Str(1));
    record.TypeLetter = match->Str(2);
    record.ConnectionName = match->Str(3);
    return true;
}

bool ParseTargetLine(IDeployerModel& model, const CString& line, TargetLineRecord& record)
{
    const std::vector<CString> fields = SplitFields(line);
    if (fields.size() < TargetLineRequiredFields || !fields[0].starts_with(Tokens::Target))
        return false;

    record.Line = line;
    record.TargetName = fields[0].substr(Tokens::Target.size());
    record.TargetKey = LeadingDecimal(fields[1]);
    record.Database = fields[4];
    record.Schema = fields[5];
    record.WorkUrl = fields.size() > 6 ? fields[6] : CString();
    record.WorkDir = fields.size() > 7 ? fields[7] : CString();
    record.TargetAttributes.clear();
    for (std::size_t i = 8; i < fields.size(); ++i) {
        if (!fields[i].empty())
            record.TargetAttributes += fields[i] + L";";
    }
    record.DatabaseType = LeadingDecimal(fields[3]);

    record.Connection = model.FindConnectionLine(LeadingDecimal(fields[2]));
    if (record.Connection != nullptr)
        record.Connection->DatabaseType = record.DatabaseType;
    return true;
}

CString ConnectionFileLineFault(const CString& line)
{
    const auto longer = [](const wchar_t* what, const CString& text, std::size_t width) {
        return text.size() <= width ? CString()
                                    : CString(L"The ") + what + L" \"" + text + L"\" is longer than " +
                                          std::to_wstring(width) + L" characters";
    };
    ConnectionLineRecord connection;
    if (ParseConnectionLine(line, connection))
        return longer(L"connection name", connection.ConnectionName, NameWidth);
    const std::vector<CString> fields = SplitFields(line);
    if (fields.size() < TargetLineRequiredFields || !fields[0].starts_with(Tokens::Target))
        return {};
    const wchar_t* const numbers[] = {L"target key", L"connection key", L"database type"};
    for (std::size_t i = 1; i <= 3; ++i) {
        try {
            std::size_t end = 0;
            static_cast<void>(std::stoi(fields[i], &end));
            if (end == fields[i].size())
                continue;
        } catch (const std::logic_error&) {
        }
        return CString(L"The ") + numbers[i - 1] + L" \"" + fields[i] + L"\" is no whole number";
    }
    CString attributes;
    for (std::size_t i = 8; i < fields.size(); ++i)
        if (!fields[i].empty())
            attributes += fields[i] + L";";
    for (const CString& fault :
         {longer(L"target name", fields[0].substr(Tokens::Target.size()), NameWidth),
          longer(L"database", fields[4], TargetTextWidth), longer(L"schema", fields[5], TargetTextWidth),
          longer(L"work URL", fields.size() > 6 ? fields[6] : CString(), TargetTextWidth),
          longer(L"work folder", fields.size() > 7 ? fields[7] : CString(), TargetTextWidth),
          longer(L"target attributes", attributes, TargetAttributesWidth)})
        if (!fault.empty())
            return fault;
    return {};
}

}  // namespace Orvalin::Deployment
