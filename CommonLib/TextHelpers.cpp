/*
 * Edits and splits wide texts, writes and reads property texts built from the items `name;`,
 * `name=number;` and `name=length;value;`, and wraps some environment, time, folder and checksum
 * calls of the system. The Append functions add items at the end of a property text; the Has, Get
 * and Find functions search it afresh on each call and keep no index. Lengths of text items count
 * UTF-16 units, so writer and reader both convert before they count. System failures come back as
 * values, while text conversions and the NUL checks can throw.
 */
#include "CommonLib/TextHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <functional>
#include <locale>
#include <stdexcept>
#include <vector>

#include <boost/crc.hpp>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

// The classic locale lives as long as the program, so the reference stays valid, and changing the
// global locale does not alter what counts as a space.
const std::ctype<wchar_t>& ClassicCtype()
{
    return std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
}

bool IsSpace(wchar_t c)
{
    return ClassicCtype().is(std::ctype_base::space, c);
}

// Decimal conversion as the C library's atoi does it, saturated to 32 bits
// instead of leaving overflow undefined.
template <class Char>
int32_t ToInt32(std::basic_string_view<Char> text)
{
    // Leading blanks, one sign, then digits up to the first other character: "  -12x" gives -12,
    // and a text without digits gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the next multiplication within 64 bits, however long the
        // text. The limit is one above INT32_MAX so that "-2147483648" still reaches INT32_MIN; a
        // positive value of that size is lowered to INT32_MAX below.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Property texts count positions and lengths in UTF-16 code units, as the
// stored texts always have.
struct Units {
    std::u16string text;
    explicit Units(const CString& wide) : text(ToUtf16Units(wide)) {}
    // The terminator is part of what is searched for, so looking for `Name` with '=' passes over
    // `NameList=`. The result is an offset in UTF-16 units, or npos.
    std::size_t Find(const CString& name, char16_t terminator) const
    {
        std::u16string needle = ToUtf16Units(name);
        needle += terminator;
        return text.find(needle);
    }
};

}  // namespace

// Bytes that are not valid UTF-8 can equal no wide text, so they count as different instead of
// letting the exception out.
bool CStringDiffers(const CString& wide, std::string_view narrow)
{
    try {
        return wide != Utf8ToUtf16(narrow);
    } catch (const std::range_error&) {
        return true;
    }
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view search, std::wstring_view replacement)
{
    // An empty search text would be found at the same position again and again, and the loop below
    // would never end.
    if (search.empty())
        return std::wstring(text);
    std::wstring out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(search, pos);
        if (hit == std::wstring_view::npos)
            break;
        out.append(text.substr(pos, hit - pos)).append(replacement);
        // The search goes on after the hit in the original text, so a replacement is never
        // searched itself: "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + search.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Returns whether the search text was found, even when the replacement equals it. Depending on the
// arguments it works through a copy, a new buffer or the text's own storage; all three replace the
// same hits from left to right.
bool ReplaceAllInPlace(std::wstring& text, std::wstring_view search, std::wstring_view replacement)
{
    if (search.empty())
        return false;
    std::size_t hit = text.find(search);
    if (hit == std::wstring::npos)
        return false;
    const auto within = [&](std::wstring_view part) {
        // std::less_equal orders pointers into unrelated arrays too, which the built-in comparison
        // does not promise.
        const std::less_equal<const wchar_t*> notAfter;
        return !part.empty() && notAfter(text.data(), part.data()) && notAfter(part.data(), text.data() + text.size());
    };
    if (within(search) || within(replacement)) {
        // A view of the text itself stays whole while the copy is made.
        text = ReplaceAll(text, search, replacement);
        return true;
    }
    // A longer replacement written in place would run over characters not yet searched, so the
    // result grows in a second buffer. The room reserved covers one replacement; further ones may
    // make it grow.
    if (replacement.size() > search.size()) {
        std::wstring out;
        out.reserve(text.size() + replacement.size() - search.size());
        out.append(text, 0, hit);
        std::size_t from = hit;
        for (; hit != std::wstring::npos; hit = text.find(search, from)) {
            out.append(text, from, hit - from).append(replacement);
            from = hit + search.size();
        }
        out.append(text, from, std::wstring::npos);
        text.swap(out);
        return true;
    }
    // No longer than what it replaces: the text moves up within itself, and
    // what is still to be searched lies beyond all that was written.
    wchar_t* const units = text.data();
    std::size_t write = hit;
    std::size_t from = hit;
    // `write` never passes `from`. With "--" replaced by "+" in "a--b--c", the first hit leaves
    // write 2 and from 3, the second write 4 and from 6; then "c" moves to 4 and the text is cut
    // to 5 characters, "a+b+c". The kept pieces may overlap their new place, hence wmemmove.
    for (; hit != std::wstring::npos; hit = text.find(search, from)) {
        std::wmemmove(units + write, units + from, hit - from);
        write += hit - from;
        std::wmemcpy(units + write, replacement.data(), replacement.size());
        write += replacement.size();
        from = hit + search.size();
    }
    std::wmemmove(units + write, units + from, text.size() - from);
    text.resize(write + text.size() - from);
    return true;
}

// Empty pieces at the start and in the middle are kept, but a delimiter at the very end opens no
// further piece: ";a;" gives "" and "a", and an empty text gives no pieces.
std::vector<std::wstring> SplitString(std::wstring_view text, wchar_t delimiter)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::wstring_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::wstring JoinPath(const std::wstring& left, const std::wstring& right)
{
    if (left.empty())
        return right;
    // A backslash counts as a separator already present, though the one added here is a slash.
    if (left.back() == L'/' || left.back() == L'\\')
        return left + right;
    return left + L"/" + right;
}

// A NUL would end the value early wherever it is handed on as a C string. The message carries the
// value's name, not the value.
void RefuseNulCharacter(std::string_view value, const std::string& valueName)
{
    if (value.find('\0') != std::string_view::npos)
        throw std::runtime_error("The value of " + valueName + " holds a NUL character");
}

void RefuseNulCharacter(std::wstring_view value, const std::string& valueName)
{
    if (value.find(L'\0') != std::wstring_view::npos)
        throw std::runtime_error("The value of " + valueName + " holds a NUL character");
}

// ------------------------------------------------------------ Property texts

void AppendFlagItem(CString& text, const CString& name, bool flag)
{
    // A false flag leaves no trace in the text, so HasItem reads its absence as false.
    if (flag)
        text.append(name).append(1, L';');
}

void AppendIntProperty(CString& text, const CString& name, int value)
{
    text.append(name).append(1, L'=').append(std::to_wstring(value)).append(1, L';');
}

// With width 4, `Name` and "abc" become `Name=0003;abc;`. The written length is that of the value
// after cutting, which lets the reader step over semicolons inside the value. A maxLength or width
// of 0 or less sets no limit or padding.
void AppendTextProperty(CString& text, const CString& name, const CString& value, int width, int maxLength,
                        bool writeEmpty)
{
    if (value.empty() && !writeEmpty)
        return;
    std::u16string units = ToUtf16Units(value);
    if (maxLength > 0 && static_cast<std::size_t>(maxLength) < units.size()) {
        std::size_t cut = static_cast<std::size_t>(maxLength);
        // Never leave half of a surrogate pair behind.
        if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF)
            --cut;
        units.resize(cut);
    }
    std::wstring length = std::to_wstring(units.size());
    if (width > 0 && length.size() < static_cast<std::size_t>(width))
        length.insert(0, static_cast<std::size_t>(width) - length.size(), L'0');
    text.append(name).append(1, L'=').append(length).append(1, L';');
    text.append(FromUtf16Units(units)).append(1, L';');
}

int32_t LeadingDecimal(std::wstring_view text)
{
    return ToInt32(text);
}

int32_t LeadingDecimal(std::u16string_view text)
{
    return ToInt32(text);
}

bool HasProperty(const CString& text, const CString& name)
{
    return text.find(name + L"=") != CString::npos;
}

bool HasItem(const CString& text, std::wstring_view name)
{
    std::wstring needle(name);
    needle += L';';
    return text.find(needle) != CString::npos;
}

// The default stands in for a missing item or one without its closing semicolon. An item that is
// there but holds no digits gives 0, not the default.
int GetIntProperty(const CString& text, const CString& name, int defaultValue)
{
    const std::size_t at = text.find(name + L"=");
    if (at == CString::npos)
        return defaultValue;
    const std::size_t valueStart = at + name.size() + 1;
    const std::size_t end = text.find(L';', valueStart);
    if (end == CString::npos)
        return defaultValue;
    return ToInt32(std::wstring_view(text).substr(valueStart, end - valueStart));
}

// In `Name=0003;abc;` the item starts at 0, the value at 10 with length 3, and itemEnd is 14, one
// past the closing semicolon. An item of length 0 is reported like a missing one.
TextPropertyLocation FindTextProperty(const CString& text, const CString& name)
{
    const Units units(text);
    const std::size_t at = units.Find(name, u'=');
    if (at == std::u16string::npos)
        return {};
    const std::size_t lengthStart = at + ToUtf16Units(name).size() + 1;
    const std::size_t semicolon = units.text.find(u';', lengthStart);
    if (semicolon == std::u16string::npos)
        return {};
    const int32_t length = ToInt32(std::u16string_view(units.text).substr(lengthStart, semicolon - lengthStart));
    const std::size_t valueStart = semicolon + 1;
    // A length that points past the text is a damaged item, not a value.
    if (length <= 0 || valueStart + static_cast<std::size_t>(length) > units.text.size() ||
        units.text.size() > INT32_MAX)
        return {};
    TextPropertyLocation location;
    location.itemStart = static_cast<int32_t>(at);
    location.valueStart = static_cast<int32_t>(valueStart);
    location.valueLength = length;
    location.itemEnd = static_cast<int32_t>(valueStart) + length + 1;
    return location;
}

CString GetProperty(const CString& text, const CString& name, const CString& defaultValue)
{
    const TextPropertyLocation location = FindTextProperty(text, name);
    if (!location.Found())
        return defaultValue;
    // The location counts UTF-16 units, so it must be applied to the converted text: in the wide
    // text each earlier character beyond U+FFFF would shift it by one.
    const std::u16string units = ToUtf16Units(text);
    return FromUtf16Units(units.data() + location.valueStart, static_cast<std::size_t>(location.valueLength));
}

// ------------------------------------------------------- Environment, system

CString EnvironmentReference(const CString& text)
{
    if (text.empty())
        return {};
    return L"VQENV~" + text + L"~";
}

// A variable that is set but empty gives an empty text, one that is not set gives nothing. A name
// or value that cannot be converted throws std::range_error.
std::optional<std::wstring> GetEnvironmentValue(std::wstring_view name)
{
    const std::string narrow = Utf16ToUtf8(name);
    // The environment stores `name=value` entries, so a name holding '=' can match none.
    if (narrow.empty() || narrow.find('=') != std::string::npos)
        return std::nullopt;
    const char* value = std::getenv(narrow.c_str());
    if (!value)
        return std::nullopt;
    return Utf8ToUtf16(value);
}

std::string FormatSystemMessage(uint32_t number, std::wstring_view module)
{
    if (number == 0 || !module.empty() || number > INT_MAX)
        return {};
    char buffer[512];
    // The GNU form returns either the buffer or a static text.
    const char* text = strerror_r(static_cast<int>(number), buffer, sizeof buffer);
    // The C library makes up such a text for numbers it does not know; an empty result tells the
    // caller that there is no message.
    if (!text || std::strncmp(text, "Unknown error", 13) == 0)
        return {};
    return text;
}

std::string NtStatusMessage(uint32_t)
{
    return {};
}

TimestampFields LocalTimeFields(int64_t secondsSince1970)
{
    TimestampFields fields;
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    // The round trip through time_t catches a value too large for that type, and the year must fit
    // the 16-bit field. On failure hour, minute and second are all 65535, which no real time has.
    if (static_cast<int64_t>(t) != secondsSince1970 || !localtime_r(&t, &tm) || tm.tm_year + 1900 > INT16_MAX ||
        tm.tm_year + 1900 < INT16_MIN) {
        fields.hour = fields.minute = fields.second = static_cast<uint16_t>(-1);
        return fields;
    }
    fields.year = static_cast<int16_t>(tm.tm_year + 1900);
    fields.month = static_cast<uint16_t>(tm.tm_mon + 1);
    fields.day = static_cast<uint16_t>(tm.tm_mday);
    fields.hour = static_cast<uint16_t>(tm.tm_hour);
    fields.minute = static_cast<uint16_t>(tm.tm_min);
    fields.second = static_cast<uint16_t>(tm.tm_sec);
    return fields;
}

// Makes each missing folder from the top down and returns 0 or an errno value. For "/a/b" it tries
// "/a", then "/a/b"; empty prefixes and doubled slashes are skipped. Folders that already exist
// keep their mode, and those made before a failure stay.
int CreateFolders(const std::string& path, mode_t mode)
{
    std::string prefix;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        prefix = path.substr(0, slash);
        at = slash + 1;
        if (prefix.empty() || prefix.back() == '/')
            continue;
        // Made the owner's alone, then given its bits on the folder itself
        // (never by its name, never through the umask).
        if (::mkdir(prefix.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                return errno;
            continue;
        }
        const int folder = ::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is taken before close, which could overwrite it.
        const int error = folder < 0 ? errno : (::fchmod(folder, mode) == 0 ? 0 : errno);
        if (folder >= 0)
            ::close(folder);
        if (error != 0)
            return error;
    }
    struct stat status {};
    // EEXIST above also comes for a plain file of that name, so only this check proves that the
    // path leads to a folder.
    if (::stat(path.c_str(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int CreateFoldersOwnerOnly(const std::string& path)
{
    return CreateFolders(path, 0700);
}

std::optional<uint32_t> FileCrc32(const std::wstring& path)
{
    try {
        const int fd = ::open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        // Closes the descriptor on every way out, also when allocating the block throws.
        struct FdCloser {
            int fd;
            ~FdCloser() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
            return std::nullopt;
        boost::crc_32_type crc;
        // Feeding the checksum block by block keeps memory at 1 MiB whatever the file's size.
        std::vector<unsigned char> block(1 << 20);
        for (;;) {
            const ssize_t n = ::read(fd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            crc.process_bytes(block.data(), static_cast<std::size_t>(n));
        }
        return static_cast<uint32_t>(crc.checksum());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// -------------------------------------------------- Data type texts, names

CString StripIdentityClause(const CString& dataType)
{
    CString text = dataType;
    for (const wchar_t* word : {L"GENERATED", L"IDENTITY"}) {
        const std::size_t at = ToAsciiUpper(text).find(word);
        if (at != CString::npos)
            text.resize(at);
    }
    const CString upper = ToAsciiUpper(text);
    if (upper.find(L"SERIAL") != CString::npos) {
        // The word SERIAL itself holds an I, so a capital one shows the type was written in
        // capitals. This is looked up before the next line overwrites the text.
        const bool capitals = text.find(L'I') != CString::npos;
        text = upper.find(L"BIG") != CString::npos ? L"bigint" : L"integer";
        if (capitals)
            text = ToAsciiUpper(text);
    }
    while (!text.empty() && IsSpace(text.back()))
        text.pop_back();
    return text;
}

bool IsNumericDataType(const CString& dataType)
{
    std::size_t first = 0, last = dataType.size();
    while (first < last && IsSpace(dataType[first]))
        ++first;
    while (last > first && IsSpace(dataType[last - 1]))
        --last;
    const std::wstring text = ToAsciiLower(std::wstring_view(dataType).substr(first, last - first));
    // These words are ruled out first because the numeric ones are matched anywhere in the text:
    // "interval" contains "int", and "long varchar" contains "long".
    for (const wchar_t* word : {L"char", L"time", L"date", L"interval"})
        if (text.find(word) != std::wstring::npos)
            return false;
    for (const wchar_t* word :
         {L"number", L"numeric", L"decimal", L"int", L"float", L"double", L"real", L"long", L"money", L"currency"})
        if (text.find(word) != std::wstring::npos)
            return true;
    return false;
}

// An empty text counts as not trimmed, and only the space character is looked at, not tabs or line
// ends.
bool IsTrimmed(const CString& text)
{
    return !text.empty() && text.front() != L' ' && text.back() != L' ';
}

bool IsValidObjectName(const CString& name)
{
    if (name.empty())
        return false;
    const std::wstring forbidden = GetForbiddenObjectNameCharacters();
    // With no forbidden characters, any name that is not empty is valid.
    return forbidden.empty() || name.find_first_of(forbidden) == CString::npos;
}

}  // namespace Orvalin
