#pragma once
// A service's JSON reply read with every shape and type looked at before a
// value is taken: the JSON library's accessors throw texts that name nothing
// ("Key not found"), so none is called on a value of another type. Each
// fault throws ReplyFault, whose text says what is wrong in words the caller
// puts into its own failure.
#include <cstdint>
#include <stdexcept>
#include <string>

#include <cpprest/json.h>

namespace Orvalin::HttpClient {

class ReplyFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "the reply is not valid JSON (<the parser's reason>)".
web::json::value ParseReply(const std::string& body);
// `what` names the value in the middle of a sentence ("the reply", "message
// 2"): "<what> is not an object", "<what> has no member "<name>"".
const web::json::value& ReplyMember(const web::json::value& object, const char* name, const std::string& what);
// "<what> is not a string".
const std::string& ReplyText(const web::json::value& value, const std::string& what);
// A number from `lowest` to `highest`, a fraction cut toward zero; "<what> is
// not a number", "<what> is out of range".
std::int64_t ReplyInteger(const web::json::value& value, const std::string& what, std::int64_t lowest,
                          std::int64_t highest);

}  // namespace Orvalin::HttpClient
