// The option enumerations' texts, and the two enumeration option kinds
// with the converters they are given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/LoginMode.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionEnumerations.h"

namespace Orvalin::KelOptions {
namespace {

using KelAdminSecurity::LoginMode;
using Testing::ErrorOf;

// One enumeration's table through its converters: each value to its text
// and back, any letter case back, and the failures of both directions.
struct EnumTable {
    const char* failure;
    std::vector<std::wstring> texts;  // in value order from `first`
    int first;
    std::function<std::wstring(int)> toText;
    std::function<int(const std::wstring&)> fromText;
};

template <typename E>
EnumTable Table(const char* failure, int first, std::vector<std::wstring> texts, std::wstring (*toText)(E),
                E (*fromText)(std::wstring_view))
{
    return {failure, std::move(texts), first, [toText](int v) { return toText(static_cast<E>(v)); },
            [fromText](const std::wstring& t) { return static_cast<int>(fromText(t)); }};
}

TEST(OptionEnumerations, TextsBothWays)
{
    const std::vector<EnumTable> tables{
        Table("Invalid repository type", 0, {L"Development", L"Test", L"Acceptance", L"Production"},
              RepositoryTypeToText, RepositoryTypeFromText),
        Table("Invalid case conversion type", 0, {L"(None)", L"Convert to lower case", L"Convert to UPPER CASE"},
              CaseConversionToText, CaseConversionFromText),
        Table("Invalid unsupported characters type", 0, {L"Convert to Underscore", L"Retain All"},
              UnsupportedCharactersToText, UnsupportedCharactersFromText),
        Table("Invalid Teradata File Loader type", 0,
              {L"No Load", L"MultiLoad", L"FastLoad", L"Load TPT", L"Update TPT", L"Stream TPT"},
              TeradataFileLoaderToText, TeradataFileLoaderFromText),
        Table("Invalid SSIS version type", 0,
              {L"Not Available", L"SSIS 2005", L"SSIS 2008", L"SSIS 2012", L"SSIS 2014", L"SSIS 2016", L"SSIS 2017",
               L"SSIS 2019"},
              SsisVersionToText, SsisVersionFromText),
        Table("Invalid Teradata PI type", 0,
              {L"Non-Unique Primary Index (NUPI)", L"Unique Primary Index (UPI)", L"No Primary Index (NOPI)"},
              TeradataPiTypeToText, TeradataPiTypeFromText),
        Table("Invalid login mode type", 0,
              {L"Any", L"OS/DSN Authentication", L"DB User/Password", L"Teradata Wallet", L"Oracle Individual User"},
              KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText),
    };
    for (const auto& table : tables) {
        for (std::size_t i = 0; i < table.texts.size(); ++i) {
            const int value = table.first + static_cast<int>(i);
            const std::wstring& text = table.texts[i];
            EXPECT_EQ(table.toText(value), text) << table.failure;
            EXPECT_EQ(table.fromText(text), value) << table.failure;
            EXPECT_EQ(table.fromText(ToAsciiLower(text)), value) << table.failure;
            EXPECT_EQ(table.fromText(ToAsciiUpper(text)), value) << table.failure;
            EXPECT_EQ(ErrorOf([&] { table.fromText(L" " + text); }), table.failure);
            EXPECT_EQ(ErrorOf([&] { table.fromText(text + L" "); }), table.failure);
        }
        const int past = table.first + static_cast<int>(table.texts.size());
        EXPECT_EQ(ErrorOf([&] { table.toText(past); }), table.failure);
        EXPECT_EQ(ErrorOf([&] { table.toText(table.first - 1); }), table.failure);
        EXPECT_EQ(ErrorOf([&] { table.fromText(L""); }), table.failure);
    }
    EXPECT_EQ(CaseConversionFromText(L"convert to upper case"), CaseConversion::Upper);
    EXPECT_EQ(UnsupportedCharactersFromText(L"CONVERT TO UNDERSCORE"), UnsupportedCharacters::ConvertToUnderscore);
    EXPECT_EQ(ErrorOf([] { SsisVersionFromText(L"SSIS 2022"); }), "Invalid SSIS version type");
}

TEST(OptionEnumerations, RepositoryTypeCodes)
{
    const std::vector<std::pair<RepositoryType, wchar_t>> codes{
        {RepositoryType::Development, L'D'},
        {RepositoryType::Test, L'T'},
        {RepositoryType::Acceptance, L'A'},
        {RepositoryType::Production, L'P'},
    };
    for (const auto& [type, code] : codes)
        EXPECT_EQ(RepositoryTypeToCode(type), code);
    EXPECT_EQ(ErrorOf([] { RepositoryTypeToCode(static_cast<RepositoryType>(4)); }), "Invalid repository type");
    EXPECT_EQ(ErrorOf([] { RepositoryTypeToCode(static_cast<RepositoryType>(-1)); }), "Invalid repository type");
}

using RepositoryTypeOption = EnumerationOption<RepositoryType>;
using LoginModeListOption = EnumerationListOption<LoginMode>;

TEST(EnumerationOption, ParsesThroughItsConverters)
{
    RepositoryTypeOption option(L"Repository Type", L"d", RepositoryType::Development, std::nullopt,
                                RepositoryTypeToText, RepositoryTypeFromText);
    EXPECT_EQ(option.GetType(), OptionType::Enumeration);
    for (const std::wstring text : {L"production", L"PRODUCTION", L"pRoDuCtIoN"}) {
        option.SetCurrentValueText(L"Test");
        option.SetCurrentValueText(text);
        EXPECT_EQ(option.GetCurrentValueText(), L"Production");
    }
    EXPECT_EQ(ErrorOf([&] { option.SetCurrentValueText(L" Production"); }), "Invalid repository type");
    EXPECT_EQ(option.GetCurrentValueText(), L"Production");
    EXPECT_EQ(ErrorOf([&] { option.SetCurrentValue(static_cast<RepositoryType>(9)); }), "Invalid repository type");

    // Values outside the enumeration, as default or as current value.
    EXPECT_EQ(ErrorOf([] {
                  RepositoryTypeOption(L"R", L"d", static_cast<RepositoryType>(4), std::nullopt, RepositoryTypeToText,
                                       RepositoryTypeFromText);
              }),
              "Invalid repository type");
    EXPECT_EQ(ErrorOf([] {
                  RepositoryTypeOption(L"R", L"d", RepositoryType::Test, static_cast<RepositoryType>(7),
                                       RepositoryTypeToText, RepositoryTypeFromText);
              }),
              "Invalid repository type");
    // Missing converters.
    EXPECT_EQ(ErrorOf([] {
                  RepositoryTypeOption(L"R", L"d", RepositoryType::Test, std::nullopt, nullptr, RepositoryTypeFromText);
              }),
              "Null enum to string function");
    EXPECT_EQ(ErrorOf([] {
                  RepositoryTypeOption(L"R", L"d", RepositoryType::Test, std::nullopt, RepositoryTypeToText, nullptr);
              }),
              "Null string to enum function");
    EXPECT_EQ(ErrorOf([] {
                  RepositoryTypeOption(L"R", L"d", RepositoryType::Test, FromElement{}, RepositoryTypeToText, nullptr);
              }),
              "Null string to enum function");

    // On a forbidden option, a text that names no value fails first with the
    // converter's text; a good one with the access failure.
    RepositoryTypeOption forbidden(L"R", L"d", RepositoryType::Test, std::nullopt, RepositoryTypeToText,
                                   RepositoryTypeFromText, ForbiddenBy::LoginMode);
    EXPECT_EQ(ErrorOf([&] { forbidden.SetCurrentValueText(L"nope"); }), "Invalid repository type");
    EXPECT_EQ(ErrorOf([&] { forbidden.SetCurrentValueText(L"Production"); }),
              "Access to option is forbidden by \"Login Mode\"");
    EXPECT_EQ(forbidden.GetCurrentValueTextUnchecked(), L"Test");

    // The architecture converters fail with out-of-range errors, unchanged.
    EnumerationOption<Architecture> architecture(
        L"Arch", L"d", Architecture::Bits64, std::nullopt, ArchitectureToString,
        [](const std::wstring& text) { return ParseArchitecture(std::wstring_view(text)); });
    EXPECT_THROW(architecture.SetCurrentValueText(L"48"), std::out_of_range);
    architecture.SetCurrentValueText(L"32");
    EXPECT_EQ(architecture.GetCurrentValueText(), L"32");
}

TEST(EnumerationListOption, RestrictedToItsAllowedValues)
{
    const std::vector<LoginMode> allowed{LoginMode::OsDsnAuthentication, LoginMode::DbUserPassword};
    LoginModeListOption option(L"Meta Login Method", L"d", LoginMode::OsDsnAuthentication, std::nullopt, allowed,
                               KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText);
    EXPECT_EQ(option.GetType(), OptionType::EnumerationList);
    option.SetCurrentValueText(L"db user/password");
    EXPECT_EQ(option.GetCurrentValueText(), L"DB User/Password");
    EXPECT_EQ(ErrorOf([&] { option.SetCurrentValueText(L"Teradata Wallet"); }), "Invalid option");
    EXPECT_EQ(ErrorOf([&] { option.SetCurrentValueText(L"Kerberos"); }), "Invalid login mode type");
    EXPECT_EQ(option.GetCurrentValueText(), L"DB User/Password");

    // A current value outside the list becomes the first allowed value.
    LoginModeListOption fallen(L"M", L"d", LoginMode::DbUserPassword, LoginMode::TeradataWallet, allowed,
                               KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText);
    EXPECT_EQ(fallen.GetCurrentValue(), LoginMode::OsDsnAuthentication);

    EXPECT_EQ(ErrorOf([] {
                  LoginModeListOption(L"M", L"d", LoginMode::Any, std::nullopt, {}, KelAdminSecurity::LoginModeToText,
                                      KelAdminSecurity::LoginModeFromText);
              }),
              "Empty option list supplied");
    EXPECT_EQ(ErrorOf([&] {
                  LoginModeListOption(L"M", L"d", LoginMode::Any, std::nullopt, allowed,
                                      KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText);
              }),
              "Invalid option");
    EXPECT_EQ(ErrorOf([&] {
                  LoginModeListOption(L"M", L"d", LoginMode::DbUserPassword, std::nullopt, allowed, nullptr,
                                      KelAdminSecurity::LoginModeFromText);
              }),
              "Null enum to string function");
    // The list is checked before access: a forbidden option refuses a
    // member outside the list with "Invalid option".
    LoginModeListOption forbidden(L"M", L"d", LoginMode::DbUserPassword, std::nullopt, allowed,
                                  KelAdminSecurity::LoginModeToText, KelAdminSecurity::LoginModeFromText,
                                  ForbiddenBy::ObjectType);
    EXPECT_EQ(ErrorOf([&] { forbidden.SetCurrentValueText(L"Any"); }), "Invalid option");
    EXPECT_EQ(ErrorOf([&] { forbidden.SetCurrentValueText(L"OS/DSN Authentication"); }),
              "Access to option is forbidden by \"Object Type\"");
}

}  // namespace
}  // namespace Orvalin::KelOptions
