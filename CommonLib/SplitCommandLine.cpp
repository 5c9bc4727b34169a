/*
 * Makes one pass over the line's UTF-8 form, building one argument at a time under a flag for open
 * quotes, and turns each finished argument back into wide text.
 */
#include "CommonLib/SplitCommandLine.h"

#include <stdexcept>

#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string ToUtf8(std::wstring_view text)
{
    try {
        return Utf16ToUtf8(text);
    } catch (const std::range_error&) {
        throw std::logic_error("character conversion failed");
    }
}

std::wstring FromUtf8(const std::string& text)
{
    try {
        return Utf8ToUtf16(text);
    } catch (const std::range_error&) {
        throw std::logic_error("character conversion failed");
    }
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line)
{
    // Splitting works on UTF-8 bytes: no byte of a multi-byte sequence is a
    // blank or a quote, so characters are never cut.
    const std::string bytes = ToUtf8(line);
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    while (i < bytes.size() && IsBlank(bytes[i]))
        ++i;
    if (i == bytes.size())
        return arguments;

    std::string current;
    bool inQuotes = false;
    // Tells an argument written as "" from no argument at all. For the line a "" the loop ends
    // with current empty, and only this flag adds the second argument.
    bool emptyQuotes = false;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                emptyQuotes = current.empty();
            ++i;
        } else if (!inQuotes && IsBlank(c)) {
            // A non-blank always precedes this blank, so an empty current stems from quotes and is
            // kept.
            arguments.push_back(FromUtf8(current));
            current.clear();
            emptyQuotes = false;
            while (i < bytes.size() && IsBlank(bytes[i]))
                ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // An unclosed quote runs to the end of the line and still yields its argument, even an empty
    // one.
    if (!current.empty() || inQuotes || emptyQuotes)
        arguments.push_back(FromUtf8(current));
    return arguments;
}

}  // namespace Orvalin
