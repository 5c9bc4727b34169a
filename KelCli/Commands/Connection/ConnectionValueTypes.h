#pragma once
// The option value types of the connection commands: each holds one
// enumeration value, and its validate overload (found by the option library
// through argument-dependent lookup) turns the option's one token into it.
// A token the type does not accept is the library's invalid-value error,
// which names the option and the token.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Commands/SecurityTexts.h"
#include "KelObjectType/ObjectTypeCatalogue.h"

namespace boost {
class any;
}

namespace Orvalin::KelCli {

enum class ShellType : std::int32_t { Ssh = 0, Telnet = 1 };
enum class UserType : std::int32_t { NotSet = 0, Extract = 1, TdWallet = 2 };

// "Ssh" or "Telnet", ASCII letters in any case.
std::optional<ShellType> ParseShellType(std::string_view text);
// "NotSet", "Extract" or "TdWallet", ASCII letters in any case.
std::optional<UserType> ParseUserType(std::string_view text);
// A database type by its name ("SQL Server", "(local)", ...) or by the word
// the "db-type" option's help gives for it ("sqlserver", "local",
// "msasmultidim", "msastabular"), ASCII letters in any case.
std::optional<Orvalin::RdbmsType> ParseDatabaseTypeWord(const std::wstring& text);

struct ConnectionTypeValue {
    Orvalin::ConnectionType value = Orvalin::ConnectionType::Database;
};
struct RdbmsTypeValue {
    Orvalin::RdbmsType value = Orvalin::RdbmsType::Local;
};
struct ShellTypeValue {
    ShellType value = ShellType::Ssh;
};
struct UserTypeValue {
    UserType value = UserType::NotSet;
};
// The repository's object type number (1 "Procedure" to 32 "CUSTOM 2").
struct ObjectTypeValue {
    std::int32_t value = 0;
};
struct ObjectSubTypeValue {
    Orvalin::ObjectSubType value = Orvalin::ObjectSubType::Aggregate;
};
struct OperationTypeValue {
    Orvalin::OperationType value = Orvalin::OperationType::Unknown;
};

void validate(boost::any& target, const std::vector<std::string>& tokens, ConnectionTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, RdbmsTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, ShellTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, UserTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, ObjectTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, ObjectSubTypeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, OperationTypeValue*, int);

}  // namespace Orvalin::KelCli
