#include "Deployment/ApplicationLines.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

#include "CommonLib/NumberText.h"
#include "Deployment/StatementTokens.h"

namespace Orvalin::Deployment {

namespace {

constexpr std::size_t TargetLineRequiredFields = 6;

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

}  // namespace Orvalin::Deployment
