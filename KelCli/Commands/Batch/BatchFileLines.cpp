#include "KelCli/Commands/Batch/BatchFileLines.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Framework/CommandExecution.h"

namespace json = web::json;

namespace Orvalin::KelCli {

namespace {

constexpr std::size_t NoEnd = std::string_view::npos;

// The flag of a file read without one.
const std::atomic<bool> NeverCancelled{false};

// Bytes a look over the text passes between two looks at the cancel flag:
// some milliseconds' work on any build.
constexpr std::size_t LookEveryBytes = std::size_t{1} << 20;

// A string at least this long, in a member the batch does not read, is left
// out of the document (held there empty) when it holds no escape: the look
// here has found it well-formed, which is all the JSON library would find
// of such a string, and the document would hold a copy of it. What an
// escape makes is the library's to judge (it refuses a surrogate that is
// not one of a pair).
constexpr std::size_t LeftOutStringBytes = std::size_t{64} << 10;

bool IsJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

using ArrayElement = BatchFileLines::ArrayElement;

// Where the parts of the file lie: the "Commands" array, and the spans the
// document leaves out (the array's inside, long strings of members the
// batch does not read), in the order of the text.
struct FileLayout {
    ArrayElement lines;
    std::vector<ArrayElement> leftOut;
};

// Looks through the text at its strings and brackets only (the JSON library
// reads it later), the cancel flag looked at every so many bytes passed, so
// that a cancel ends a look over a large file soon. Each loop takes the bytes
// up to the next look in a tight loop of its own: on a build without
// optimisation a call for every byte would take seconds over a large file.
class JsonScan {
public:
    JsonScan(std::string_view text, const std::atomic<bool>& cancelFlag)
        : m_text(text.data()), m_size(text.size()), m_cancelFlag(cancelFlag)
    {}

    std::size_t SkipSpace(std::size_t at)
    {
        for (;;) {
            const std::size_t until = Look(at);
            while (at < until && IsJsonSpace(m_text[at])) {
                ++at;
            }
            if (at < until || at >= m_size) {
                return at;
            }
        }
    }

    // Where the string that starts at `at` (a quote) ends, after its closing
    // quote; NoEnd when it is no well-formed JSON string. `escaped` learns
    // whether it holds an escape.
    std::size_t String(std::size_t at, bool* escaped = nullptr)
    {
        for (++at;;) {
            const std::size_t until = Look(at);
            // Up to a quote, an escape or a control character.
            for (; at < until; ++at) {
                const auto c = static_cast<unsigned char>(m_text[at]);
                if (c < 0x20 || c == '"' || c == '\\') {
                    break;
                }
            }
            if (at >= m_size) {
                return NoEnd;
            }
            if (at == until) {
                continue;
            }
            if (m_text[at] == '"') {
                return at + 1;
            }
            if (m_text[at] != '\\') {
                return NoEnd;
            }
            if (escaped != nullptr) {
                *escaped = true;
            }
            if (at + 1 >= m_size) {
                return NoEnd;
            }
            const char kind = m_text[at + 1];
            if (kind == 'u') {
                if (at + 6 > m_size) {
                    return NoEnd;
                }
                for (std::size_t k = 2; k < 6; ++k) {
                    if (!IsHexDigit(m_text[at + k])) {
                        return NoEnd;
                    }
                }
                at += 6;
            } else if (std::string_view("\"\\/bfnrt").find(kind) != std::string_view::npos) {
                at += 2;
            } else {
                return NoEnd;
            }
        }
    }

    // Where the value that starts at `at` ends; NoEnd when it does not end.
    // The inside of each string of it to leave out (LeftOutStringBytes) goes
    // to `longStrings`, when given.
    std::size_t Value(std::size_t at, std::vector<ArrayElement>* longStrings)
    {
        if (at >= m_size) {
            return NoEnd;
        }
        if (m_text[at] == '"') {
            return LongString(at, longStrings);
        }
        if (m_text[at] == '{' || m_text[at] == '[') {
            std::size_t depth = 0;
            for (;;) {
                const std::size_t until = Look(at);
                for (; at < until; ++at) {
                    const char c = m_text[at];
                    if (c == '"' || c == '{' || c == '[' || c == '}' || c == ']') {
                        break;
                    }
                }
                if (at >= m_size) {
                    return NoEnd;
                }
                if (at == until) {
                    continue;
                }
                if (m_text[at] == '"') {
                    at = LongString(at, longStrings);
                    if (at == NoEnd) {
                        return NoEnd;
                    }
                    continue;
                }
                if (m_text[at] == '{' || m_text[at] == '[') {
                    ++depth;
                } else if (--depth == 0) {
                    return at + 1;
                }
                ++at;
            }
        }
        for (;;) {
            const std::size_t until = Look(at);
            while (at < until && !IsJsonSpace(m_text[at]) && m_text[at] != ',' && m_text[at] != '}' &&
                   m_text[at] != ']') {
                ++at;
            }
            if (at < until || at >= m_size) {
                return at;
            }
        }
    }

    // Steps through an array of strings: from the opening bracket or from
    // just after an element, the next element's span, or nothing at the
    // closing bracket (`at` then just after it). Throws nothing but a
    // cancel; a malformed array gives an element whose end is NoEnd.
    std::optional<ArrayElement> NextStringElement(std::size_t& at, bool first)
    {
        at = SkipSpace(first ? at + 1 : at);
        if (at < m_size && m_text[at] == ']' && first) {
            ++at;
            return std::nullopt;
        }
        if (!first) {
            if (at < m_size && m_text[at] == ']') {
                ++at;
                return std::nullopt;
            }
            if (at >= m_size || m_text[at] != ',') {
                return ArrayElement{at, NoEnd};
            }
            at = SkipSpace(at + 1);
        }
        if (at >= m_size || m_text[at] != '"') {
            return ArrayElement{at, NoEnd};
        }
        const ArrayElement element{at, String(at)};
        at = element.end;
        return element;
    }

    // Where the array of strings that starts at `at` ends; NoEnd when it is
    // anything else.
    std::size_t StringArray(std::size_t at)
    {
        if (at >= m_size || m_text[at] != '[') {
            return NoEnd;
        }
        for (bool first = true;; first = false) {
            const auto element = NextStringElement(at, first);
            if (!element) {
                return at;
            }
            if (element->end == NoEnd) {
                return NoEnd;
            }
        }
    }

    // The layout of the file when the text is one object whose keys are
    // written without escapes, with exactly one "Commands", an array of
    // strings.
    std::optional<FileLayout> Layout()
    {
        std::size_t at = SkipSpace(0);
        if (at >= m_size || m_text[at] != '{') {
            return std::nullopt;
        }
        at = SkipSpace(at + 1);
        std::optional<ArrayElement> found;
        std::vector<ArrayElement> leftOut;
        for (;;) {
            if (at >= m_size || m_text[at] != '"') {
                return std::nullopt;
            }
            bool escaped = false;
            const std::size_t keyEnd = String(at, &escaped);
            if (keyEnd == NoEnd || escaped) {
                return std::nullopt;
            }
            const std::string_view key(m_text + at + 1, keyEnd - at - 2);
            const bool commands = key == "Commands";
            const bool read = key == BatchLoginMember || key == BatchCommonOptionsMember;
            at = SkipSpace(keyEnd);
            if (at >= m_size || m_text[at] != ':') {
                return std::nullopt;
            }
            at = SkipSpace(at + 1);
            const std::size_t valueEnd = commands ? StringArray(at) : Value(at, read ? nullptr : &leftOut);
            if (valueEnd == NoEnd || (commands && found)) {
                return std::nullopt;
            }
            if (commands) {
                found = ArrayElement{at, valueEnd};
                leftOut.push_back({at + 1, valueEnd - 1});
            }
            at = SkipSpace(valueEnd);
            if (at < m_size && m_text[at] == ',') {
                at = SkipSpace(at + 1);
                continue;
            }
            if (at < m_size && m_text[at] == '}' && SkipSpace(at + 1) == m_size && found) {
                return FileLayout{*found, std::move(leftOut)};
            }
            return std::nullopt;
        }
    }

private:
    // Looks at the flag once the scan has passed so many bytes since the
    // last look; where the scan may go before the next.
    std::size_t Look(std::size_t at)
    {
        if (at >= m_nextLook) {
            ThrowIfCancelled(m_cancelFlag);
            m_nextLook = at + LookEveryBytes;
        }
        return std::min(m_size, m_nextLook);
    }

    // Where the string that starts at `at` ends, as String says, its inside
    // noted when it is one to leave out.
    std::size_t LongString(std::size_t at, std::vector<ArrayElement>* longStrings)
    {
        bool escaped = false;
        const std::size_t end = String(at, &escaped);
        if (longStrings != nullptr && end != NoEnd && !escaped && end - at - 2 >= LeftOutStringBytes) {
            longStrings->push_back({at + 1, end - 1});
        }
        return end;
    }

    const char* m_text;
    std::size_t m_size;
    const std::atomic<bool>& m_cancelFlag;
    std::size_t m_nextLook = 0;
};

}  // namespace

BatchFileLines::BatchFileLines(std::string text, std::string subject, const std::atomic<bool>* cancelFlag)
    : m_text(std::move(text)),
      m_subject(std::move(subject)),
      m_cancelFlag(cancelFlag != nullptr ? *cancelFlag : NeverCancelled)
{
    const std::atomic<bool>& cancel = m_cancelFlag;
    JsonScan scan(m_text, cancel);
    const std::optional<FileLayout> layout = scan.Layout();
    if (!layout) {
        m_document = ParseJsonText(m_text, m_subject, cancel);
        m_text.clear();
        return;
    }
    // The rest of the file, read where it lies, with the spans left out: the
    // text is held once, however large.
    {
        std::vector<std::string_view> parts;
        std::size_t at = 0;
        for (const ArrayElement& span : layout->leftOut) {
            parts.push_back(std::string_view(m_text).substr(at, span.begin - at));
            at = span.end;
        }
        parts.push_back(std::string_view(m_text).substr(at));
        m_document = ParseJsonText(parts, m_subject, cancel);
    }
    // Every line is decoded once before any runs, so that a line the JSON
    // library refuses stops the file as a whole document would.
    CancellationCheck cancellation(cancel);
    JsonScan lines(m_text, cancel);
    std::size_t at = layout->lines.begin;
    for (bool first = true;; first = false) {
        cancellation.Check();
        const auto element = lines.NextStringElement(at, first);
        if (!element) {
            break;
        }
        // Measured as it lies in the file, quotes left out, before the JSON
        // library makes anything of it.
        RefuseLongLine(element->end - element->begin - 2, m_index + 1);
        const json::value line = Parse(*element);
        JsonPlace::Document(line, LinePlace(++m_index)).RequireText();
    }
    m_index = 0;
    m_fromText = true;
    m_next = layout->lines.begin;
}

json::value BatchFileLines::Parse(const ArrayElement& element) const
{
    const std::string_view token = std::string_view(m_text).substr(element.begin, element.end - element.begin);
    try {
        return ParseJsonText(std::span(&token, 1), m_subject, m_cancelFlag);
    } catch (const std::runtime_error& error) {
        if (IsCancellation(error)) {
            throw;
        }
        // The whole text, for the error as the parser gives it there.
        ParseJsonText(m_text, m_subject, m_cancelFlag);
        throw;
    }
}

void BatchFileLines::RefuseLongLine(std::size_t bytes, std::size_t number) const
{
    if (bytes > LongestCommandLineBytes) {
        std::string place = LinePlace(number);
        place[0] = 'T';
        throw std::runtime_error(CommandLineTooLongText(place));
    }
}

std::string BatchFileLines::LinePlace(std::size_t number) const
{
    return "the command line " + std::to_string(number) + " in " + m_subject;
}

void BatchFileLines::CheckLines()
{
    if (m_fromText || m_lines) {
        return;
    }
    m_lines = JsonPlace::Document(m_document, m_subject).Member("Commands").Elements("command line");
    std::size_t number = 0;
    for (const JsonPlace& line : *m_lines) {
        RefuseLongLine(Utf16ToUtf8(line.Text()).size(), ++number);
    }
}

std::optional<std::wstring> BatchFileLines::Next()
{
    if (!m_fromText) {
        CheckLines();
        if (m_index >= m_lines->size()) {
            return std::nullopt;
        }
        return (*m_lines)[m_index++].Text();
    }
    if (m_finished) {
        return std::nullopt;
    }
    const auto element = JsonScan(m_text, m_cancelFlag).NextStringElement(m_next, m_index == 0);
    if (!element) {
        m_finished = true;
        return std::nullopt;
    }
    const json::value line = Parse(*element);
    return JsonPlace::Document(line, LinePlace(++m_index)).Text();
}

}  // namespace Orvalin::KelCli
