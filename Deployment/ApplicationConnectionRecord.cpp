// The connection record of an application's data and its escape rule.
#include "Deployment/ApplicationConnectionRecord.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "CommonLib/NumberText.h"

namespace Orvalin::Deployment {

namespace {

// This is added to the length an entry states for its value, giving the length of the whole entry:
// 7 + 1 + 4 + 1 + 1 = 14.
constexpr std::size_t ConnectStringEntryOverhead = 14;  // key "SSISCON", "=", four digits, ";" ... ";"

// Text of blanks alone gives an empty string: the first loop runs up to `last`, and the second
// then stops at once.
std::wstring TrimRecordBlanks(std::wstring_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return std::wstring(text.substr(first, last - first));
}

// The text up to `cut` (clamped); `rest` continues behind the character at
// `cut`.
std::wstring TakeUpTo(std::wstring& rest, std::size_t cut)
{
    // A `find` that met no comma passes `npos` here. The clamp turns that into "the whole rest",
    // so fields missing at the end of a record read as empty.
    cut = std::min(cut, rest.size());
    std::wstring field = rest.substr(0, cut);
    rest.erase(0, std::min(cut + 1, rest.size()));
    return field;
}

std::wstring TakePlainField(std::wstring& rest)
{
    // The cut comes before the decoding. An escaped value writes its commas as `^;`, so the first
    // real comma still ends the field.
    return DecodeCaretEscapedValue(TakeUpTo(rest, rest.find(L',')));
}

// Position 20: the cut moves behind every length-prefixed entry that starts
// before it.
std::wstring TakeAttributeField(std::wstring& rest)
{
    // For example, in `A~=3;x,y;,next` the first comma, at 6, lies inside the value. The entry's
    // semicolon is at 4 and its length 3, so `end` is 4 + 1 + 3 + 1 = 9, and the cut moves to the
    // comma at 9.
    std::size_t cut = std::min(rest.find(L','), rest.size());
    if (!IsCaretEscaped(rest)) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t marker = rest.find(L"~=", from);
            // A marker at or behind the cut belongs to a later field and must not stretch this
            // one.
            if (marker == std::wstring::npos || marker >= cut)
                break;
            const std::size_t semicolon = rest.find(L';', marker + 2);
            if (semicolon == std::wstring::npos)
                break;
            const std::int64_t length = std::max<std::int32_t>(
                0, LeadingDecimal(std::wstring_view(rest).substr(marker + 2, semicolon - marker - 2)));
            // The sum is taken in 64 bits, since a stated length near the 32-bit limit would
            // overflow, and is then held to the text's size.
            const std::size_t end = static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(semicolon) + 1 + length + 1, static_cast<std::int64_t>(rest.size())));
            if (cut < end) {
                const std::size_t comma = rest.find(L',', end);
                if (comma == std::wstring::npos) {
                    cut = rest.size();
                    break;
                }
                cut = comma;
            }
            // `end` is always behind the marker just read, so the search moves on and the loop
            // ends.
            from = end;
        }
    }
    return DecodeCaretEscapedValue(TakeUpTo(rest, cut));
}

}  // namespace

bool IsCaretEscaped(std::wstring_view value)
{
    return value.size() >= 2 && value[0] == L'^' && value[1] == L'^';
}

// After the leading `^^`, `^^` stands for a caret and `^;` for a comma: `^^a^;b^^c` gives `a,b^c`.
// A caret followed by anything else, or by nothing, makes the whole value come back unchanged,
// prefix included.
std::wstring DecodeCaretEscapedValue(const std::wstring& value)
{
    if (!IsCaretEscaped(value))
        return value;
    std::wstring decoded;
    decoded.reserve(value.size() - 2);
    for (std::size_t at = 2; at < value.size(); ++at) {
        if (value[at] != L'^') {
            decoded += value[at];
            continue;
        }
        if (at + 1 >= value.size())
            return value;
        if (value[at + 1] == L'^')
            decoded += L'^';
        else if (value[at + 1] == L';')
            decoded += L',';
        else
            return value;
        ++at;
    }
    return decoded;
}

// Takes the connect string field off `rest`. Its entries state their own lengths, so commas within
// them don't end the field. Escaped text, text with neither key, and text holding `SSISCON1=` are
// read as a plain field.
std::wstring RewriteSsisAttributes(std::wstring& rest)
{
    const bool entries = rest.find(L"SSISCON=") != std::wstring::npos || rest.find(L"SSASCON=") != std::wstring::npos;
    if (IsCaretEscaped(rest) || !entries || rest.find(L"SSISCON1=") != std::wstring::npos)
        return TakePlainField(rest);

    std::size_t consumed = 0;
    const auto entry = [&rest, &consumed](const wchar_t* key) {
        const std::size_t start = rest.find(key);
        if (start == std::wstring::npos)
            return std::wstring();
        // Skips the seven letters of the key and the `=` to reach the four digits.
        const std::size_t lengthAt = std::min(start + 8, rest.size());
        const std::int64_t length =
            std::max<std::int64_t>(0, LeadingDecimal(std::wstring_view(rest).substr(lengthAt, 4)) +
                                          static_cast<std::int64_t>(ConnectStringEntryOverhead));
        // Counts the length before trimming, because the erase below must pass the blanks too.
        // `SSISCON=0005;abcde;` counts 5 + 14 = 19.
        consumed += static_cast<std::size_t>(length);
        return TrimRecordBlanks(std::wstring_view(rest).substr(
            start, static_cast<std::size_t>(std::min<std::int64_t>(length, rest.size()))));
    };
    std::wstring field = entry(L"SSISCON");
    field += entry(L"SSASCON");
    // The one extra character is the comma behind the entries.
    rest.erase(0, std::min(consumed + 1, rest.size()));
    return field;
}

// Each call takes its field off the front of `rest`, so the order of the calls is the record's
// layout and must not change.
ApplicationConnectionRecord ParseConnectionToken(const std::wstring& text)
{
    ApplicationConnectionRecord record;
    std::wstring rest = text;
    const std::array<std::wstring*, 19> leading{
        &record.dc_name,           &record.dc_type,           &record.dc_method,           &record.dc_host_id,
        &record.dc_dblink_id,      &record.dc_database_id,    &record.dc_odbc_source,      &record.dc_extract_userid,
        &record.dc_extract_pwd,    &record.dc_admin_userid,   &record.dc_admin_pwd,        &record.dc_work_dir,
        &record.dc_database_home,  &record.dc_pre_login_act,  &record.dc_login_prompt,     &record.dc_password_prompt,
        &record.dc_post_login_act, &record.dc_command_prompt, &record.dc_telnet_attributes};
    for (std::wstring* field : leading)
        *field = TakePlainField(rest);
    record.dc_attributes = TakeAttributeField(rest);
    record.dc_connect_string = RewriteSsisAttributes(rest);
    record.dc_server = TakePlainField(rest);
    record.dc_authentication = TakePlainField(rest);
    record.dc_db_type_ind = LeadingDecimal(TakePlainField(rest));
    // A lone apostrophe in this field stands for an empty value, as it does for the server below.
    if (record.dc_telnet_attributes == L"'")
        record.dc_telnet_attributes.clear();
    if (record.dc_server == L"'")
        record.dc_server.clear();
    return record;
}

// `dc_name` is not set here.
Dao::IDbcConnectTable::OptionalColumns NewConnectionColumns(const ApplicationConnectionRecord& record)
{
    Dao::IDbcConnectTable::OptionalColumns columns;
    columns.dc_type = record.dc_type;
    columns.dc_method = record.dc_method;
    columns.dc_host_id = record.dc_host_id;
    columns.dc_dblink_id = record.dc_dblink_id;
    columns.dc_database_id = record.dc_database_id;
    columns.dc_odbc_source = record.dc_odbc_source;
    columns.dc_extract_userid = record.dc_extract_userid;
    columns.dc_extract_pwd = record.dc_extract_pwd;
    columns.dc_admin_userid = record.dc_admin_userid;
    columns.dc_admin_pwd = record.dc_admin_pwd;
    columns.dc_work_dir = record.dc_work_dir;
    columns.dc_database_home = std::wstring();
    columns.dc_pre_login_act = record.dc_pre_login_act;
    columns.dc_login_prompt = record.dc_login_prompt;
    columns.dc_password_prompt = record.dc_password_prompt;
    columns.dc_post_login_act = record.dc_post_login_act;
    columns.dc_command_prompt = record.dc_command_prompt;
    columns.dc_telnet_attributes = record.dc_telnet_attributes;
    columns.dc_attributes = record.dc_attributes;
    columns.dc_connect_string = record.dc_connect_string;
    columns.dc_server = record.dc_server;
    columns.dc_authentication = record.dc_authentication;
    columns.dc_db_type_ind = record.dc_db_type_ind;
    return columns;
}

}  // namespace Orvalin::Deployment
