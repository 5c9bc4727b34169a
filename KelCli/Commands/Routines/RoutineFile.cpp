#include "KelCli/Commands/Routines/RoutineFile.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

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
constexpr const char* WhiteSpaceBytes = " \t\n\v\f\r";

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(WhiteSpace);
    if (first == std::wstring::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(WhiteSpace) - first + 1);
}

// A line of UTF-8 trimmed as its wide text would be: the white space is
// ASCII, which no longer character's bytes hold.
std::string_view Trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(WhiteSpaceBytes);
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(WhiteSpaceBytes) - first + 1);
}

// Each kind's tag names six values, each after its label's colon: a line
// with fewer colons is no header line of any kind, and the pattern need not
// be tried on it (most lines of a large file).
constexpr std::ptrdiff_t HeaderLabelCount = 6;

bool MayBeHeaderLine(std::string_view line)
{
    return std::count(line.begin(), line.end(), ':') >= HeaderLabelCount;
}

// How often the reading of a large file reports how far it has come.
constexpr std::size_t LinesPerReport = 4096;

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

RoutineLineSource RoutineFile::Lines() const
{
    return [text = std::string_view(Text), at = std::size_t{0}]() mutable -> std::optional<std::wstring> {
        if (at >= text.size()) {
            return std::nullopt;
        }
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::wstring line = Utf8ToUtf16(text.substr(at, end - at));
        line.push_back(L'\n');
        at = end + 1;
        return line;
    };
}

RoutineFile ReadRoutineFile(RoutineFileKind kind, const std::wstring& path, const std::atomic<bool>& cancelFlag,
                            ProgressSequence* progress)
{
    RoutineFile file;
    // Read as they are: a byte-order mark stays part of the first line.
    file.Text = ReadCheckedFileBytes(PathFromText(path), PlainFileReadTexts(path), cancelFlag);
    CancellationCheck cancellation(cancelFlag);
    const std::string_view text = file.Text;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        ++count;
        if (count % LinesPerReport == 0) {
            ReportIfDue(progress, L"Read " + std::to_wstring(count) + L" lines from the file '" + path + L"'");
        }
        cancellation.Check();
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // The place named is counted in the file's bytes.
        if (const std::size_t invalid = FirstInvalidUtf8(line); invalid != std::string_view::npos) {
            throw std::runtime_error(NotUtf8FileText(count, at + invalid, path));
        }
        // The lines reach statements as inline text, which a NUL would cut.
        if (line.find('\0') != std::string_view::npos) {
            RefuseNulCharacter(line, "line " + std::to_string(count) + " of the file " + Utf16ToUtf8Lossy(path));
        }
        if (MayBeHeaderLine(line)) {
            file.ParseHeaderLine(kind, Utf8ToUtf16(Trimmed(line)));
        }
        at = end + 1;
    }
    file.LineCount = count;
    return file;
}

}  // namespace Orvalin::KelCli
