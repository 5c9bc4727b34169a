#include "KelCli/Commands/Batch/BatchFileLines.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "KelCli/Files/JsonFile.h"

namespace json = web::json;

namespace Orvalin::KelCli {

namespace {

constexpr std::size_t NoEnd = std::string_view::npos;

// The flag of a file read without one.
const std::atomic<bool> NeverCancelled{false};

bool IsJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t SkipJsonSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsJsonSpace(text[at])) {
        ++at;
    }
    return at;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where the string that starts at `at` (a quote) ends, after its closing
// quote; NoEnd when it is no well-formed JSON string. `escaped` learns
// whether it holds an escape.
std::size_t ScanJsonString(std::string_view text, std::size_t at, bool* escaped = nullptr)
{
    for (++at; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"') {
            return at + 1;
        }
        if (c < 0x20) {
            return NoEnd;
        }
        if (c != '\\') {
            ++at;
            continue;
        }
        if (escaped != nullptr) {
            *escaped = true;
        }
        if (at + 1 >= text.size()) {
            return NoEnd;
        }
        const char kind = text[at + 1];
        if (kind == 'u') {
            if (at + 6 > text.size()) {
                return NoEnd;
            }
            for (std::size_t k = 2; k < 6; ++k) {
                if (!IsHexDigit(text[at + k])) {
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
    return NoEnd;
}

// Where the value that starts at `at` ends, looking only at its strings and
// brackets (the JSON library reads it later); NoEnd when it does not end.
std::size_t SkipJsonValue(std::string_view text, std::size_t at)
{
    if (at >= text.size()) {
        return NoEnd;
    }
    if (text[at] == '"') {
        return ScanJsonString(text, at);
    }
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = ScanJsonString(text, at);
                if (at == NoEnd) {
                    return NoEnd;
                }
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return at + 1;
            }
            ++at;
        }
        return NoEnd;
    }
    while (at < text.size() && !IsJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']') {
        ++at;
    }
    return at;
}

// Steps through an array of strings: from the opening bracket or from just
// after an element, the next element's span, or nothing at the closing
// bracket (`at` then just after it). Throws nothing; a malformed array gives
// an element whose end is NoEnd.
using ArrayElement = BatchFileLines::ArrayElement;

std::optional<ArrayElement> NextStringElement(std::string_view text, std::size_t& at, bool first)
{
    at = SkipJsonSpace(text, first ? at + 1 : at);
    if (at < text.size() && text[at] == ']' && first) {
        ++at;
        return std::nullopt;
    }
    if (!first) {
        if (at < text.size() && text[at] == ']') {
            ++at;
            return std::nullopt;
        }
        if (at >= text.size() || text[at] != ',') {
            return ArrayElement{at, NoEnd};
        }
        at = SkipJsonSpace(text, at + 1);
    }
    if (at >= text.size() || text[at] != '"') {
        return ArrayElement{at, NoEnd};
    }
    const ArrayElement element{at, ScanJsonString(text, at)};
    at = element.end;
    return element;
}

// Where the array of strings that starts at `at` ends; NoEnd when it is
// anything else.
std::size_t ScanStringArray(std::string_view text, std::size_t at)
{
    if (at >= text.size() || text[at] != '[') {
        return NoEnd;
    }
    for (bool first = true;; first = false) {
        const auto element = NextStringElement(text, at, first);
        if (!element) {
            return at;
        }
        if (element->end == NoEnd) {
            return NoEnd;
        }
    }
}

// The span of the top-level "Commands" array when the text is one object
// whose keys are written without escapes, with exactly one "Commands", an
// array of strings.
std::optional<ArrayElement> FindCommandLines(std::string_view text)
{
    std::size_t at = SkipJsonSpace(text, 0);
    if (at >= text.size() || text[at] != '{') {
        return std::nullopt;
    }
    at = SkipJsonSpace(text, at + 1);
    std::optional<ArrayElement> found;
    for (;;) {
        if (at >= text.size() || text[at] != '"') {
            return std::nullopt;
        }
        bool escaped = false;
        const std::size_t keyEnd = ScanJsonString(text, at, &escaped);
        if (keyEnd == NoEnd || escaped) {
            return std::nullopt;
        }
        const bool commands = text.substr(at, keyEnd - at) == "\"Commands\"";
        at = SkipJsonSpace(text, keyEnd);
        if (at >= text.size() || text[at] != ':') {
            return std::nullopt;
        }
        at = SkipJsonSpace(text, at + 1);
        const std::size_t valueEnd = commands ? ScanStringArray(text, at) : SkipJsonValue(text, at);
        if (valueEnd == NoEnd || (commands && found)) {
            return std::nullopt;
        }
        if (commands) {
            found = ArrayElement{at, valueEnd};
        }
        at = SkipJsonSpace(text, valueEnd);
        if (at < text.size() && text[at] == ',') {
            at = SkipJsonSpace(text, at + 1);
            continue;
        }
        if (at < text.size() && text[at] == '}' && SkipJsonSpace(text, at + 1) == text.size()) {
            return found;
        }
        return std::nullopt;
    }
}

}  // namespace

BatchFileLines::BatchFileLines(std::string text, std::string subject, const std::atomic<bool>* cancelFlag)
    : m_text(std::move(text)),
      m_subject(std::move(subject)),
      m_cancelFlag(cancelFlag != nullptr ? *cancelFlag : NeverCancelled)
{
    const std::atomic<bool>& cancel = m_cancelFlag;
    const std::optional<ArrayElement> lines = FindCommandLines(m_text);
    if (!lines) {
        m_document = ParseJsonText(m_text, m_subject, cancel);
        m_text.clear();
        return;
    }
    // The rest of the file with the array emptied in place.
    {
        std::string rest = m_text;
        for (std::size_t i = lines->begin + 1; i + 1 < lines->end; ++i) {
            if (rest[i] != '\n') {
                rest[i] = ' ';
            }
        }
        m_document = ParseJsonText(rest, m_subject, cancel);
    }
    // Every line is decoded once before any runs, so that a line the JSON
    // library refuses stops the file as a whole document would.
    CancellationCheck cancellation(cancel);
    std::size_t at = lines->begin;
    for (bool first = true;; first = false) {
        cancellation.Check();
        const auto element = NextStringElement(m_text, at, first);
        if (!element) {
            break;
        }
        Decode(*element, ++m_index);
    }
    m_index = 0;
    m_fromText = true;
    m_next = lines->begin;
}

std::wstring BatchFileLines::Decode(const ArrayElement& element, std::size_t number) const
{
    const std::string token = m_text.substr(element.begin, element.end - element.begin);
    std::error_code error;
    const json::value line = json::value::parse(utility::conversions::to_string_t(token), error);
    if (error) {
        // The whole text, for the error as the parser gives it there.
        ParseJsonText(m_text, m_subject, m_cancelFlag);
    }
    return JsonPlace::Document(line, LinePlace(number)).Text();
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
    for (const JsonPlace& line : *m_lines) {
        line.Text();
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
    const auto element = NextStringElement(m_text, m_next, m_index == 0);
    if (!element) {
        m_finished = true;
        return std::nullopt;
    }
    return Decode(*element, ++m_index);
}

}  // namespace Orvalin::KelCli
