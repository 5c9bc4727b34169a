#include "KelCli/Commands/Routines/RoutineFile.h"

#include <boost/regex.hpp>

#include <array>
#include <fstream>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace {

struct HeaderForm {
    boost::wregex Pattern;
    // Procedures and templates need the whole line to be the tag; a script's
    // tag may follow any comment marker of its language.
    bool WholeLine;
    std::array<std::wstring, 6> Labels;
};

constexpr auto HeaderSyntax = boost::regex::ECMAScript | boost::regex::icase;

// Compiled once, on first use: every line of every file is matched against
// one of them, and most runs read no such file.
const HeaderForm& FormOf(RoutineFileKind kind)
{
    switch (kind) {
        case RoutineFileKind::Script: {
            static const HeaderForm script{
                boost::wregex(
                    LR"(\s+ScriptVersion:(.+)\s+MinVersion:(.+)\s+MaxVersion:(.+)\s+TargetType:(.+)\s+ModelType:(.+)\s+ScriptType:(.+)\s*)",
                    HeaderSyntax),
                false,
                {L"ScriptVersion:", L"MinVersion:", L"MaxVersion:", L"TargetType:", L"ModelType:", L"ScriptType:"}};
            return script;
        }
        case RoutineFileKind::Template: {
            static const HeaderForm templateForm{
                boost::wregex(
                    LR"(\{#\s+--\s+TemplateVersion:(.+)\s+MinVersion:(.+)\s+MaxVersion:(.+)\s+TargetType:(.+)\s+ModelType:(.+)\s+TemplateType:(.+)\s*--\s+#\})",
                    HeaderSyntax),
                true,
                {L"TemplateVersion:", L"MinVersion:", L"MaxVersion:", L"TargetType:", L"ModelType:", L"TemplateType:"}};
            return templateForm;
        }
        case RoutineFileKind::Procedure:
            break;
    }
    static const HeaderForm procedure{
        boost::wregex(
            LR"(--\s+ProcedureVersion:(.+)\s+MinVersion:(.+)\s+MaxVersion:(.+)\s+TargetType:(.+)\s+ModelType:(.+)\s+ProcedureType:(.+))",
            HeaderSyntax),
        true,
        {L"ProcedureVersion:", L"MinVersion:", L"MaxVersion:", L"TargetType:", L"ModelType:", L"ProcedureType:"}};
    return procedure;
}

// The white space of the default locale's classification.
constexpr const wchar_t* WhiteSpace = L" \t\n\v\f\r";

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(WhiteSpace);
    if (first == std::wstring::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(WhiteSpace) - first + 1);
}

// A digit gives its value, any other character 0.
std::uint64_t DigitValue(wchar_t character)
{
    return character >= L'0' && character <= L'9' ? static_cast<std::uint64_t>(character - L'0') : 0;
}

}  // namespace

const std::wstring& RoutineTypeLabel(RoutineFileKind kind)
{
    return FormOf(kind).Labels[5];
}

void RoutineFile::ParseHeaderLine(RoutineFileKind kind, const std::wstring& line)
{
    const HeaderForm& form = FormOf(kind);
    boost::wsmatch match;
    const bool matched =
        form.WholeLine ? boost::regex_match(line, match, form.Pattern) : boost::regex_search(line, match, form.Pattern);
    if (!matched || match.size() < 7) {
        return;
    }
    for (std::size_t index = 0; index < form.Labels.size(); ++index) {
        Header[form.Labels[index]] = Trimmed(match.str(index + 1));
    }
    // The capture as matched: with a single blank before "MaxVersion:" a
    // four-character value such as 8610 is 8.6.1.0.
    const std::wstring minimum = match.str(2);
    if (minimum.size() == 4) {
        MinVersion =
            Version(DigitValue(minimum[0]), DigitValue(minimum[1]), DigitValue(minimum[2]), DigitValue(minimum[3]));
    }
}

RoutineFile ReadRoutineFile(RoutineFileKind kind, const std::wstring& path, const std::atomic<bool>& cancelFlag,
                            ProgressSequence* progress)
{
    CancellationCheck cancellation(cancelFlag);
    RoutineFile file;
    std::ifstream stream(PathFromText(path), std::ios::binary);
    // An unreadable file must not pass for an empty one: a forced import
    // would replace the stored routine with nothing.
    if (!stream) {
        throw std::runtime_error("Unable to open the file " + Utf16ToUtf8Lossy(path) + " for reading");
    }
    std::string bytes;
    std::int32_t count = 0;
    // Where the line begins in the file, for naming a byte that is no UTF-8.
    std::size_t offset = 0;
    while (std::getline(stream, bytes)) {
        ++count;
        if (progress != nullptr) {
            progress->ReportIfDue(L"Read " + std::to_wstring(count) + L" lines from the file '" + path + L"'");
        }
        cancellation.Check();
        if (const std::size_t invalid = FirstInvalidUtf8(bytes); invalid != std::string::npos) {
            throw std::runtime_error(NotUtf8FileText(static_cast<std::size_t>(count), offset + invalid, path));
        }
        offset += bytes.size() + 1;
        std::wstring line = Utf8ToUtf16(bytes);
        // The lines reach statements as inline text, which a NUL would cut.
        RefuseNulCharacter(line, "line " + std::to_string(count) + " of the file " + Utf16ToUtf8Lossy(path));
        line.push_back(L'\n');
        file.ParseHeaderLine(kind, Trimmed(line));
        file.Lines.push_back(std::move(line));
    }
    return file;
}

}  // namespace Orvalin::KelCli
