#include "KelCli/Files/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <optional>
#include <span>
#include <stdexcept>
#include <streambuf>
#include <system_error>
#include <type_traits>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace fs = std::filesystem;
namespace json = web::json;

namespace {

// The offset of the first control character inside a string of a JSON text,
// which the parser refuses without saying where; npos when there is none.
// Strings are found by their quotation marks, so the place is exact for a
// text that is JSON up to it.
std::size_t FirstControlInJsonString(std::string_view text, const std::atomic<bool>& cancelFlag)
{
    // The flag is looked at every so many bytes: a large file's look ends
    // soon after a cancel.
    constexpr std::size_t LookEvery = std::size_t{1} << 20;
    // The bytes as they lie: on a build without optimisation a call for
    // every byte would take seconds over a large file.
    const char* const bytes = text.data();
    bool inString = false;
    for (std::size_t at = 0; at < text.size();) {
        ThrowIfCancelled(cancelFlag);
        // An escape may take the look a byte past the block's end.
        for (const std::size_t end = std::min(text.size(), at + LookEvery); at < end; ++at) {
            const char c = bytes[at];
            if (!inString) {
                inString = c == '"';
            } else if (c == '\\') {
                // What an escape escapes is no control character either.
                if (at + 1 < text.size() && static_cast<unsigned char>(bytes[at + 1]) < 0x20) {
                    return at + 1;
                }
                ++at;
            } else if (c == '"') {
                inString = false;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return at;
            }
        }
    }
    return std::string_view::npos;
}

// The bytes are the file's own, its byte-order mark included, so that the
// place named is the file's.
void RefuseControlInJsonString(std::string_view bytes, const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    const std::size_t at = FirstControlInJsonString(bytes, cancelFlag);
    if (at == std::string_view::npos) {
        return;
    }
    const std::size_t line = LineAtOffset(bytes, at, cancelFlag);
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    static constexpr char Hex[] = "0123456789ABCDEF";
    const std::string what = c == '\n' || c == '\r'
                                 ? std::string("a line break")
                                 : std::string("the control character U+00") + Hex[c >> 4] + Hex[c & 0xF];
    throw std::runtime_error("Line " + std::to_string(line) + " of the file " + QuotedForMessage(path) + " holds " +
                             what + " inside a string, which JSON writes only as an escape (byte offset " +
                             std::to_string(at) + ").");
}

}  // namespace

std::string ReadJsonFileText(const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    KEL_LOG(info) << "Attempting to open and load the file [" << ToLogText(path) << "]";
    // The JSON parser reads UTF-8 and accepts CR LF as white space; it does
    // not check the encoding itself.
    std::string content = ReadCheckedFileBytes(PathFromText(path),
                                               {"No file exists named " + QuotedForMessage(path),
                                                "The item named " + QuotedForMessage(path) + " is not a file",
                                                "Unable to open the file " + QuotedForMessage(path)},
                                               cancelFlag);
    RefuseNotUtf8File(content, path, cancelFlag);
    RefuseControlInJsonString(content, path, cancelFlag);
    RemoveUtf8ByteOrderMark(content, cancelFlag);
    return content;
}

json::value LoadJsonFile(const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    return ParseJsonText(ReadJsonFileText(path, cancelFlag), "the file " + QuotedForMessage(path), cancelFlag);
}

namespace {

// A place or subject at the start of a sentence.
std::string Capitalised(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    }
    return text;
}

bool IsJsonWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Quoted(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

// The flag is looked at every so many bytes a look over a text passes.
constexpr std::size_t LookEveryBytes = std::size_t{1} << 20;

// The text handed to the JSON parser a piece at a time, where it lies, the
// cancel flag looked at before each piece: a cancel ends the text there, so
// that the parser stops within a piece of a large text. Nothing is thrown
// through the library's parser; the caller looks at Cancelled() after it.
class CancellableJsonText : public std::streambuf {
public:
    CancellableJsonText(std::span<const std::string_view> parts, const std::atomic<bool>& cancelFlag)
        : m_parts(parts), m_cancelFlag(cancelFlag)
    {}
    bool Cancelled() const noexcept { return m_cancelled; }

protected:
    int_type underflow() override
    {
        if (m_cancelFlag.load(std::memory_order_relaxed))
            m_cancelled = true;
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        if (m_cancelled || m_part >= m_parts.size())
            return traits_type::eof();
        const std::string_view part = m_parts[m_part];
        // The stream reads but never writes: the text stays as it is.
        char* piece = const_cast<char*>(part.data()) + m_at;
        const std::size_t size = std::min(PieceBytes, part.size() - m_at);
        setg(piece, piece, piece + size);
        m_at += size;
        return traits_type::to_int_type(*piece);
    }

private:
    // Parsed in some milliseconds.
    static constexpr std::size_t PieceBytes = 256 * 1024;
    std::span<const std::string_view> m_parts;
    const std::atomic<bool>& m_cancelFlag;
    std::size_t m_part = 0;
    std::size_t m_at = 0;
    bool m_cancelled = false;
};

void RefuseEmptyJson(std::span<const std::string_view> parts, const std::string& subject,
                     const std::atomic<bool>& cancelFlag)
{
    // A text of white space may be as large as any other.
    for (const std::string_view part : parts) {
        for (std::size_t at = 0; at < part.size(); at += LookEveryBytes) {
            ThrowIfCancelled(cancelFlag);
            const std::string_view look = part.substr(at, LookEveryBytes);
            if (!std::all_of(look.begin(), look.end(), IsJsonWhiteSpace))
                return;
        }
    }
    throw std::runtime_error(Capitalised(subject) + " is empty");
}

[[noreturn]] void RefuseInvalidJson(const std::error_code& error, const std::string& subject)
{
    throw std::runtime_error(Capitalised(subject) + " is not valid JSON (" + error.message() + ")");
}

}  // namespace

json::value ParseJsonText(const std::string& text, const std::string& subject)
{
    static const std::atomic<bool> neverCancelled{false};
    return ParseJsonText(text, subject, neverCancelled);
}

json::value ParseJsonText(const std::string& text, const std::string& subject, const std::atomic<bool>& cancelFlag)
{
    const std::string_view whole(text);
    return ParseJsonText(std::span(&whole, 1), subject, cancelFlag);
}

json::value ParseJsonText(std::span<const std::string_view> parts, const std::string& subject,
                          const std::atomic<bool>& cancelFlag)
{
    RefuseEmptyJson(parts, subject, cancelFlag);
    // The library's text on this platform is UTF-8 itself: a large file is
    // parsed where it lies rather than copied first.
    static_assert(std::is_same_v<utility::string_t, std::string>);
    CancellableJsonText pieces(parts, cancelFlag);
    std::istream stream(&pieces);
    std::error_code error;
    json::value document = json::value::parse(stream, error);
    if (pieces.Cancelled()) {
        throw std::runtime_error(OperationCancelledText);
    }
    if (error) {
        RefuseInvalidJson(error, subject);
    }
    return document;
}

JsonPlace JsonPlace::Document(const json::value& document, std::string subject, std::string expected)
{
    std::string within = subject;
    return JsonPlace(document, std::move(subject), std::move(within), std::move(expected), true);
}

void JsonPlace::Fail(const std::string& fault) const
{
    throw std::runtime_error(Capitalised(m_where) + " " + fault);
}

void JsonPlace::RequireType(bool ok, const char* kind) const
{
    if (ok) {
        return;
    }
    if (m_document) {
        Fail(std::string("does not hold ") + kind + (m_expected.empty() ? "" : " " + m_expected));
    }
    Fail(std::string("is not ") + kind);
}

void JsonPlace::RequireObject() const
{
    RequireType(m_value->is_object(), m_document ? "a JSON object" : "an object");
}

bool JsonPlace::Has(std::string_view name) const
{
    return m_value->is_object() && m_value->has_field(utility::conversions::to_string_t(std::string(name)));
}

std::optional<JsonPlace> JsonPlace::OptionalMember(std::string_view name) const
{
    RequireObject();
    const utility::string_t key = utility::conversions::to_string_t(std::string(name));
    const json::object& members = m_value->as_object();
    const auto found = members.find(key);
    if (found == members.end()) {
        return std::nullopt;
    }
    return JsonPlace(found->second, "the member " + Quoted(name) + " of " + m_where, m_where, {}, false);
}

JsonPlace JsonPlace::Member(std::string_view name) const
{
    std::optional<JsonPlace> member = OptionalMember(name);
    if (!member) {
        Fail("has no member " + Quoted(name) + (m_document && !m_expected.empty() ? " " + m_expected : ""));
    }
    return std::move(*member);
}

std::vector<JsonPlace> JsonPlace::Elements(std::string_view noun) const
{
    RequireType(m_value->is_array(), m_document ? "a JSON array" : "an array");
    std::vector<JsonPlace> elements;
    std::size_t number = 0;
    for (const json::value& element : m_value->as_array()) {
        std::string where = "the " + std::string(noun) + " " + std::to_string(++number) + " in " + m_within;
        std::string within = where;
        elements.push_back(JsonPlace(element, std::move(where), std::move(within), {}, false));
    }
    return elements;
}

void JsonPlace::RequireText() const
{
    RequireType(m_value->is_string(), "a string");
    // The parser writes a lone surrogate of a \u escape as the three bytes
    // UTF-8 forbids.
    if (FirstInvalidUtf8(utility::conversions::to_utf8string(m_value->as_string())) != std::string::npos) {
        Fail("holds a lone surrogate, which is no character");
    }
}

std::wstring JsonPlace::Text() const
{
    RequireText();
    return Utf8ToUtf16(utility::conversions::to_utf8string(m_value->as_string()));
}

bool JsonPlace::Boolean() const
{
    RequireType(m_value->is_boolean(), "true or false");
    return m_value->as_bool();
}

const json::number& JsonPlace::Number() const
{
    RequireType(m_value->is_number(), "a number");
    return m_value->as_number();
}

std::int32_t JsonPlace::WholeInt32() const
{
    const json::number& number = Number();
    if (!number.is_int32()) {
        Fail("is not a number from -2147483648 to 2147483647 written without a fraction or an exponent");
    }
    return number.to_int32();
}

std::int32_t JsonPlace::Int32() const
{
    const json::number& number = Number();
    if (number.is_int32()) {
        return number.to_int32();
    }
    const double value = number.to_double();
    // Written so that infinities and a number too large for any integer type
    // fail too.
    if (number.is_integral() || !(value > -2147483649.0 && value < 2147483648.0)) {
        Fail("is not a number from -2147483648 to 2147483647");
    }
    return static_cast<std::int32_t>(value);
}

namespace {

void RefuseNulInJsonValue(const json::value& value, const std::string& member, const std::string& where,
                          CancellationCheck* cancellation)
{
    if (cancellation != nullptr) {
        cancellation->Check();
    }
    const std::string name = member.empty() ? std::string("a value") : "\"" + member + "\"";
    if (value.is_string()) {
        RefuseNulCharacter(utility::conversions::to_utf8string(value.as_string()), name + " in " + where);
    } else if (value.is_array()) {
        for (const json::value& item : value.as_array()) {
            RefuseNulInJsonValue(item, member, where, cancellation);
        }
    } else if (value.is_object()) {
        for (const auto& [key, item] : value.as_object()) {
            const std::string keyText = utility::conversions::to_utf8string(key);
            RefuseNulCharacter(keyText, "a member's name in " + where);
            RefuseNulInJsonValue(item, keyText, where, cancellation);
        }
    }
}

}  // namespace

void RefuseNulInJson(const json::value& document, const std::string& where)
{
    RefuseNulInJsonValue(document, std::string(), where, nullptr);
}

void RefuseNulInJson(const json::value& document, const std::string& where, const std::atomic<bool>& cancelFlag)
{
    CancellationCheck cancellation(cancelFlag);
    RefuseNulInJsonValue(document, std::string(), where, &cancellation);
}

void WriteJsonFile(const std::wstring& fileName, const json::value& document)
{
    const fs::path filePath = PathFromText(fileName);
    std::error_code error;
    // The name itself: a link is no file to replace.
    const fs::file_status status = fs::symlink_status(filePath, error);
    if (status.type() != fs::file_type::not_found) {
        if (error) {
            throw fs::filesystem_error("symlink_status", filePath, error);
        }
        if (!fs::is_regular_file(status)) {
            throw std::runtime_error("A non-file object already exists in the file system named " +
                                     QuotedForMessage(fileName));
        }
    }
    const FileWriteResult written =
        WriteFileAtomically(filePath, utility::conversions::to_utf8string(document.serialize()) + "\r\n");
    if (!written.Opened) {
        throw std::runtime_error("Unable to open the file " + QuotedForMessage(fileName));
    }
    if (!written) {
        throw std::runtime_error("Suffered a write error writing to " + QuotedForMessage(fileName));
    }
}

}  // namespace Orvalin::KelCli
