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
// Only a plain array of strings is read that way. Any other shape ("Commands"
// missing, given twice, not an array, holding something other than strings,
// a key written with escapes) is left to the JSON library on the whole text,
// which answers as it always has.
#include <cstddef>
#include <optional>
#include <string>

#include <cpprest/json.h>

namespace Orvalin::KelCli {

class BatchFileLines {
public:
    // `text` is the whole file (UTF-8, no byte-order mark). Throws the JSON
    // library's errors for a file that is not JSON.
    explicit BatchFileLines(std::string text);

    // The file as a document; its "Commands" is empty when the lines are read
    // from the text.
    const web::json::value& Document() const noexcept { return m_document; }

    // The next command line; nothing after the last. Throws the JSON
    // library's error for an element that is not a string.
    std::optional<utility::string_t> Next();

private:
    std::string m_text;
    web::json::value m_document;
    // Whether the lines come from the text (else from the document).
    bool m_fromText = false;
    // Where the next line is looked for in the text; whether the last has gone.
    std::size_t m_next = 0;
    bool m_finished = false;
    // How many lines have been given.
    std::size_t m_index = 0;
};

}  // namespace Orvalin::KelCli
