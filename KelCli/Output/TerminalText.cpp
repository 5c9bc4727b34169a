/*
 * Rewrites control characters in UTF-8 text as printable escapes. A first scan looks for one and
 * hands the text back by move when there is none; otherwise a second loop copies the other bytes
 * and puts an escape in the place of each control character.
 */
#include "KelCli/Output/TerminalText.h"

#include <cstdio>

namespace Orvalin::KelCli {

namespace {

// How many bytes the control character at `at` takes (1 for C0 and DEL, 2
// for a C1 in UTF-8), 0 when there is none there or it is layout.
std::size_t ControlCharacterAt(std::string_view text, std::size_t at, char32_t& character)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
        const bool layout =
            byte == '\t' || byte == '\n' || (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
        character = byte;
        return layout ? 0 : 1;
    }
    // C2 is a lead byte and never a continuation byte, so C2 9B is read as U+009B, while the 9C
    // inside E2 80 9C is left alone.
    if (byte == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            character = next;
            return 2;
        }
    }
    return 0;
}

}  // namespace

std::string ShowControlCharacters(std::string text, ControlCharacterForm form)
{
    char32_t character = 0;
    std::size_t first = 0;
    while (first < text.size() && ControlCharacterAt(text, first, character) == 0) {
        ++first;
    }
    if (first == text.size()) {
        return text;
    }
    std::string shown(text, 0, first);
    shown.reserve(text.size() + 16);
    for (std::size_t at = first; at < text.size();) {
        const std::size_t length = ControlCharacterAt(text, at, character);
        if (length == 0) {
            shown += text[at++];
            continue;
        }
        char escape[16];
        std::snprintf(escape, sizeof escape, form == ControlCharacterForm::Escape ? "\\u%04X" : "&#x%X;",
                      static_cast<unsigned>(character));
        shown += escape;
        at += length;
    }
    return shown;
}

}  // namespace Orvalin::KelCli
