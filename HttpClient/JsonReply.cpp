#include "HttpClient/JsonReply.h"

#include <cmath>
#include <system_error>

namespace Orvalin::HttpClient {

web::json::value ParseReply(const std::string& body)
{
    std::error_code error;
    web::json::value reply = web::json::value::parse(body, error);
    if (error)
        throw ReplyFault("the reply is not valid JSON (" + error.message() + ")");
    return reply;
}

const web::json::value& ReplyMember(const web::json::value& object, const char* name, const std::string& what)
{
    if (!object.is_object())
        throw ReplyFault(what + " is not an object");
    if (!object.has_field(name))
        throw ReplyFault(what + " has no member \"" + name + "\"");
    return object.at(name);
}

const std::string& ReplyText(const web::json::value& value, const std::string& what)
{
    if (!value.is_string())
        throw ReplyFault(what + " is not a string");
    return value.as_string();
}

std::int64_t ReplyInteger(const web::json::value& value, const std::string& what, std::int64_t lowest,
                          std::int64_t highest)
{
    if (!value.is_number())
        throw ReplyFault(what + " is not a number");
    const web::json::number& number = value.as_number();
    if (number.is_int64()) {
        const std::int64_t whole = number.to_int64();
        if (whole >= lowest && whole <= highest)
            return whole;
    } else if (!number.is_integral()) {
        // Compared before the cut, so that no double beyond the range (nor
        // an infinity) is converted.
        const double whole = std::trunc(number.to_double());
        if (whole >= static_cast<double>(lowest) && whole <= static_cast<double>(highest) &&
            whole < 9223372036854775808.0)
            return static_cast<std::int64_t>(whole);
    }
    throw ReplyFault(what + " is out of range");
}

}  // namespace Orvalin::HttpClient
