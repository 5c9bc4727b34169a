#pragma once
// JSON files as the commands and operations read and write them, through the
// file module (CommonLib/FileAccess.h).
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cpprest/json.h>

namespace Orvalin::KelCli {

// Reads and parses a UTF-8 JSON file (a leading byte-order mark is allowed);
// a text that is no JSON fails as ParseJsonText says, naming the file. The
// file is read as ReadJsonFileText reads it, and parsed looking at the flag.
web::json::value LoadJsonFile(const std::wstring& path, const std::atomic<bool>& cancelFlag);
// Parses JSON text from outside the program without letting the JSON
// library throw: "<Subject> is empty" for a text of white space only,
// "<Subject> is not valid JSON (<the parser's reason>)" for anything else it
// refuses. `subject` names the text in the middle of a sentence: the file
// "x.json". The parser reads the text where it lies, never a copy of it.
web::json::value ParseJsonText(const std::string& text, const std::string& subject);
// As above, the parse ending within a small part of a second once the flag
// is set ("Operation has been cancelled"): the parser is given the text in
// pieces, the flag looked at before each.
web::json::value ParseJsonText(const std::string& text, const std::string& subject,
                               const std::atomic<bool>& cancelFlag);
// As above, for a text made of the parts one after another, which are never
// joined: a large text with spans left out is parsed where it lies.
web::json::value ParseJsonText(std::span<const std::string_view> parts, const std::string& subject,
                               const std::atomic<bool>& cancelFlag);
// Refuses a document that holds a NUL character in any text, a member's name
// included, which would cut the text short on its way into a statement: "The
// value of "<member>" in <where> holds a NUL character", the member being the
// nearest named one ("a value" at the top).
void RefuseNulInJson(const web::json::value& document, const std::string& where);
// As above, the walk over a large document looking at the flag as it goes.
void RefuseNulInJson(const web::json::value& document, const std::string& where, const std::atomic<bool>& cancelFlag);
// The text of such a file without its byte-order mark, read by the file
// module's one checked read (CommonLib/FileAccess.h): only a regular file,
// in memory of its size, ended by a set cancel flag. A file that is not
// UTF-8 is refused with the line and byte offset of the first byte that is
// not, and one with a control character inside a string (a line break, say,
// which JSON writes as \n) with the line and byte offset of that character.
std::string ReadJsonFileText(const std::wstring& path, const std::atomic<bool>& cancelFlag);
// Writes the document compactly as UTF-8 with one line end, over a regular
// file of that name; "A non-file object already exists in the file system
// named ..." when something else, a link included, has it.
void WriteJsonFile(const std::wstring& path, const web::json::value& document);

// One value of a JSON document from outside, with where it lies in the
// document, for reading it with every shape and type looked at before the
// value is taken: the JSON library's accessors throw texts that name nothing
// ("Key not found"), so none is called on a value of another type. Each
// fault fails as a std::runtime_error that names the place and the file:
//   The file "x.json" has no member "Commands"
//   The member "Key" of the definition 3 in the file "x.json" is not a number
// The document must outlive its places.
class JsonPlace {
public:
    // The whole document of `subject` (the file "x.json"). `expected`, when
    // not empty, follows the faults of the document itself (no object, a
    // member of it missing): it says which kind of file is read where two
    // kinds look alike.
    static JsonPlace Document(const web::json::value& document, std::string subject, std::string expected = {});

    const web::json::value& Value() const noexcept { return *m_value; }
    // The place in the middle of a sentence: the member "Key" of the
    // definition 3 in the file "x.json".
    const std::string& Where() const noexcept { return m_where; }

    // Whether this is an object with the member.
    bool Has(std::string_view name) const;
    // The member; fails when this is no object or has no such member.
    JsonPlace Member(std::string_view name) const;
    // The member when it is there; fails when this is no object.
    std::optional<JsonPlace> OptionalMember(std::string_view name) const;
    // The elements of an array, each named by `noun` and its number from 1
    // within what holds the array: the definition 3 in the file "x.json".
    std::vector<JsonPlace> Elements(std::string_view noun) const;

    // A string, as wide text; one that holds a lone surrogate (written with
    // \u escapes), which no wide text can carry, is refused.
    std::wstring Text() const;
    // Fails as Text() does, without making the wide text: a look at a string
    // that is taken later.
    void RequireText() const;
    bool Boolean() const;
    // A number within the signed 32-bit range, a fraction cut toward zero.
    std::int32_t Int32() const;
    // A number within the signed 32-bit range written without a fraction or
    // an exponent: 2.0 is refused as 2.5 is.
    std::int32_t WholeInt32() const;
    const web::json::number& Number() const;

    // Fails with "<Where> <fault>", the first letter a capital.
    [[noreturn]] void Fail(const std::string& fault) const;

private:
    JsonPlace(const web::json::value& value, std::string where, std::string within, std::string expected, bool document)
        : m_value(&value),
          m_where(std::move(where)),
          m_within(std::move(within)),
          m_expected(std::move(expected)),
          m_document(document)
    {}
    void RequireObject() const;
    void RequireType(bool ok, const char* kind) const;

    const web::json::value* m_value;
    std::string m_where;
    // Where the elements of this value say they lie: the place of what holds
    // the array rather than the array's own member.
    std::string m_within;
    std::string m_expected;
    bool m_document;
};

}  // namespace Orvalin::KelCli
