#include "KelCli/Commands/Connection/ConnectionValueTypes.h"

#include <boost/any.hpp>
#include <boost/program_options/errors.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <exception>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

// The one token of an option given once in its source.
const std::string& SingleToken(boost::any& target, const std::vector<std::string>& tokens)
{
    po::validators::check_first_occurrence(target);
    return po::validators::get_single_string(tokens);
}

// The wide form of a token; a token that is no UTF-8 is refused as a value.
std::wstring WideToken(const std::string& token)
{
    try {
        return Utf8ToUtf16(token);
    } catch (const std::range_error&) {
        throw po::invalid_option_value(token);
    }
}

// Runs a parser that throws on an unknown word; its own text never reaches
// the user, the library's invalid-value error does.
template <typename Parse>
auto ParseOrRefuse(const std::string& token, Parse parse)
{
    const std::wstring wide = WideToken(token);
    try {
        return parse(wide);
    } catch (const std::exception&) {
        throw po::invalid_option_value(token);
    }
}

}  // namespace

std::optional<ShellType> ParseShellType(std::string_view text)
{
    if (EqualsIgnoreAsciiCase(text, "Ssh")) {
        return ShellType::Ssh;
    }
    if (EqualsIgnoreAsciiCase(text, "Telnet")) {
        return ShellType::Telnet;
    }
    return std::nullopt;
}

std::optional<UserType> ParseUserType(std::string_view text)
{
    if (EqualsIgnoreAsciiCase(text, "NotSet")) {
        return UserType::NotSet;
    }
    if (EqualsIgnoreAsciiCase(text, "Extract")) {
        return UserType::Extract;
    }
    if (EqualsIgnoreAsciiCase(text, "TdWallet")) {
        return UserType::TdWallet;
    }
    return std::nullopt;
}

void validate(boost::any& target, const std::vector<std::string>& tokens, ConnectionTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto value = ParseConnectionType(std::wstring_view(WideToken(token)));
    if (!value) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(ConnectionTypeValue{*value});
}

std::optional<RdbmsType> ParseDatabaseTypeWord(const std::wstring& text)
{
    // The words the option's help lists where they differ from the names.
    static constexpr struct {
        std::wstring_view word;
        RdbmsType type;
    } HelpWords[] = {
        {L"local", RdbmsType::Local},
        {L"sqlserver", RdbmsType::SqlServer},
        {L"msasmultidim", RdbmsType::Multidimensional},
        {L"msastabular", RdbmsType::Tabular},
    };
    for (const auto& entry : HelpWords) {
        if (EqualsIgnoreAsciiCase(std::wstring_view(text), entry.word)) {
            return entry.type;
        }
    }
    return ParseTargetType(std::wstring_view(text));
}

void validate(boost::any& target, const std::vector<std::string>& tokens, RdbmsTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto value = ParseDatabaseTypeWord(WideToken(token));
    if (!value) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(RdbmsTypeValue{*value});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, ShellTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto value = ParseShellType(token);
    if (!value) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(ShellTypeValue{*value});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, UserTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto value = ParseUserType(token);
    if (!value) {
        throw po::invalid_option_value(token);
    }
    target = boost::any(UserTypeValue{*value});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, ObjectTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const int value = ParseOrRefuse(token, [](const std::wstring& w) { return ParseObjectTypeShortName(w); });
    target = boost::any(ObjectTypeValue{value});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, ObjectSubTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto value = ParseOrRefuse(token, [](const std::wstring& w) { return ObjectSubTypeFromString(w); });
    target = boost::any(ObjectSubTypeValue{value});
}

void validate(boost::any& target, const std::vector<std::string>& tokens, OperationTypeValue*, int)
{
    const std::string& token = SingleToken(target, tokens);
    const auto value =
        ParseOrRefuse(token, [](const std::wstring& w) { return ParseOperationType(std::wstring_view(w)); });
    target = boost::any(OperationTypeValue{value});
}

}  // namespace Orvalin::KelCli
