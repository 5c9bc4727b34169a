#pragma once
// The connection record of an application's data: the text behind a
// "_VQ&CONNECTION_" token, 24 comma-separated values that each carry one
// column of the connection table. A value that begins "^^" is caret-escaped:
// behind the prefix "^^" stands for a caret and "^;" for a comma. The
// attribute string (position 20) and the connect string (position 21) may
// hold commas inside their length-prefixed entries.
#include <cstdint>
#include <string>

#include "DaoLib/Connections/DbcConnectTable.h"

namespace Orvalin::Deployment {

struct ApplicationConnectionRecord {
    std::wstring dc_name;
    std::wstring dc_type;
    std::wstring dc_method;
    std::wstring dc_host_id;
    std::wstring dc_dblink_id;
    std::wstring dc_database_id;
    std::wstring dc_odbc_source;
    std::wstring dc_extract_userid;
    std::wstring dc_extract_pwd;
    std::wstring dc_admin_userid;
    std::wstring dc_admin_pwd;
    std::wstring dc_work_dir;
    std::wstring dc_database_home;
    std::wstring dc_pre_login_act;
    std::wstring dc_login_prompt;
    std::wstring dc_password_prompt;
    std::wstring dc_post_login_act;
    std::wstring dc_command_prompt;
    std::wstring dc_telnet_attributes;
    std::wstring dc_attributes;
    std::wstring dc_connect_string;
    std::wstring dc_server;
    std::wstring dc_authentication;
    std::int32_t dc_db_type_ind = 0;

    bool operator==(const ApplicationConnectionRecord&) const = default;
};

// True when the text is at least two characters long and begins "^^".
bool IsCaretEscaped(std::wstring_view value);

// The value decoded by the escape rule; an unescaped value, and an escaped
// one holding a caret that is followed by neither a caret nor ";", come back
// as they are.
std::wstring DecodeCaretEscapedValue(const std::wstring& value);

// The record of the text behind the token and its blank. Never fails: a
// short record leaves the missing values empty (database type 0), extra
// values are ignored.
ApplicationConnectionRecord ParseConnectionToken(const std::wstring& text);

// Takes the connect string (position 21) off the front of `rest` and answers
// it: SSIS and SSAS entries whole, the SSIS entry first; otherwise the text
// up to the first comma, decoded. `rest` continues behind the value.
std::wstring RewriteSsisAttributes(std::wstring& rest);

// The column values of a new connection made from the record: every column
// the record carries, the database home stored empty.
Dao::IDbcConnectTable::OptionalColumns NewConnectionColumns(const ApplicationConnectionRecord& record);

}  // namespace Orvalin::Deployment
