#pragma once
// Control characters kept off the terminal. A text a repository row gives
// (a description, a name, a driver's message quoting one) may hold ESC, BEL,
// the C1 controls or DEL; written as bytes they would move the cursor,
// retitle the window or hide lines of the operator's screen. Every text the
// program writes to standard output shows them as visible escapes instead.
#include <string>
#include <string_view>

namespace Orvalin::KelCli {

// How a control character is written in its place.
enum class ControlCharacterForm {
    // "\u001B", as a JSON string writes it.
    Escape,
    // "&#x9B;", a character reference an XML reader takes back for the
    // character.
    XmlReference,
};

// The UTF-8 text with every C0 control character, DEL (U+007F) and C1
// control character (U+0080 to U+009F) in `form`, but for the layout that
// text means: tab, line feed, and a carriage return that ends a line before
// its line feed. Bytes that are no UTF-8 pass as they are. A text without
// such a character is given back unchanged, without a copy.
std::string ShowControlCharacters(std::string text, ControlCharacterForm form = ControlCharacterForm::Escape);

}  // namespace Orvalin::KelCli
