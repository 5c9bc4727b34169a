#pragma once
// The text of a batch file with its command lines read one at a time.
//
// A JSON document tree costs some hundred bytes for each string it holds, so
// a batch file of a hundred thousand lines would take tens of megabytes
// before its first line ran. The lines of "Commands" are read from the
// file's text as they are run instead: the rest of the file becomes a small
// document of its own (with "Commands": []), and each line is decoded by the
// JSON library when its turn comes. The whole array is checked before any
// line runs, so a file that is not well-formed still runs nothing.
//
// The text is held once: the document is parsed from it where it lies, with
// the array's inside left out, and so is every long string without escapes
// of a member the batch does not read (held empty in the document), which
// the look here checks instead. Every look over the text, and the parse,
// looks at the cancel flag as it goes, so that a cancel ends the load of a
// large file soon.
//
// Only a plain array of strings is read that way. Any other shape ("Commands"
// missing, given twice, not an array, holding something other than strings,
// a key written with escapes) is read as a whole document.
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cpprest/json.h>

#include "KelCli/Files/JsonFile.h"

namespace Orvalin::KelCli {

// The members of a batch file that the batch reads besides its lines: the
// document holds them whole.
inline constexpr std::string_view BatchLoginMember = "Metadata Repository";
inline constexpr std::string_view BatchCommonOptionsMember = "Common Options";

class BatchFileLines {
public:
    // Where an element lies in the text.
    struct ArrayElement {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // `text` is the whole file (UTF-8, no byte-order mark); `subject` names
    // it in a failure (the batch file "x.json"). A text that is not JSON
    // fails as ParseJsonText says. The flag, when given, is looked at as the
    // text is looked through and parsed and its lines checked ("Operation has
    // been cancelled").
    BatchFileLines(std::string text, std::string subject, const std::atomic<bool>* cancelFlag = nullptr);
    BatchFileLines(const BatchFileLines&) = delete;
    BatchFileLines& operator=(const BatchFileLines&) = delete;

    // The file as a document; its "Commands" is empty when the lines are read
    // from the text.
    const web::json::value& Document() const noexcept { return m_document; }

    // Fails, naming the file, the member or the line, unless "Commands" is
    // an array of strings each of which a wide text can carry; lines read
    // from the text were looked at when the file was read.
    void CheckLines();

    // The next command line; nothing after the last. Fails as CheckLines.
    std::optional<std::wstring> Next();

private:
    // The element's string, parsed by the JSON library where it lies.
    web::json::value Parse(const ArrayElement& element) const;
    std::string LinePlace(std::size_t number) const;
    // Fails for a line of more bytes than a command line may hold: the whole
    // file is refused before any of its lines runs.
    void RefuseLongLine(std::size_t bytes, std::size_t number) const;

    std::string m_text;
    std::string m_subject;
    const std::atomic<bool>& m_cancelFlag;
    web::json::value m_document;
    // The lines of the document when they are not read from the text.
    std::optional<std::vector<JsonPlace>> m_lines;
    // Whether the lines come from the text (else from the document).
    bool m_fromText = false;
    // Where the next line is looked for in the text; whether the last has gone.
    std::size_t m_next = 0;
    bool m_finished = false;
    // How many lines have been given.
    std::size_t m_index = 0;
};

}  // namespace Orvalin::KelCli
