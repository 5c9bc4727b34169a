/*
 * Converts the option enumerations to and from their texts through one constant table per
 * enumeration. Each ToText and FromText pair passes the same table and the same failure text to
 * the shared table functions, so a text produced by one is a text the other looks for. The
 * repository type also has a one-letter code, which comes from a switch and not from its table.
 * Nothing here changes at run time, so the functions can be called in any order.
 */
#include "KelOptions/OptionEnumerations.h"

#include <stdexcept>

#include "CommonLib/EnumTextTable.h"

namespace Orvalin::KelOptions {
namespace {

// A new repository type needs a row here and also a case in RepositoryTypeToCode, which does not
// read this table.
constexpr EnumText<RepositoryType> RepositoryTypes[] = {
    {RepositoryType::Development, L"Development"},
    {RepositoryType::Test, L"Test"},
    {RepositoryType::Acceptance, L"Acceptance"},
    {RepositoryType::Production, L"Production"},
};
constexpr const char* InvalidRepositoryType = "Invalid repository type";

// The texts serve for output and for parsing, so rewording one changes what is accepted. The
// parentheses belong to the text: "None" without them does not parse.
constexpr EnumText<CaseConversion> CaseConversions[] = {
    {CaseConversion::None, L"(None)"},
    {CaseConversion::Lower, L"Convert to lower case"},
    {CaseConversion::Upper, L"Convert to UPPER CASE"},
};
constexpr const char* InvalidCaseConversion = "Invalid case conversion type";

// Parsing tries "Retain All" first.
constexpr EnumText<UnsupportedCharacters> UnsupportedCharacterTexts[] = {
    {UnsupportedCharacters::RetainAll, L"Retain All"},
    {UnsupportedCharacters::ConvertToUnderscore, L"Convert to Underscore"},
};
constexpr const char* InvalidUnsupportedCharacters = "Invalid unsupported characters type";

// Spacing counts, as whole texts are compared: "MultiLoad" is one word and "Load TPT" is two.
constexpr EnumText<TeradataFileLoader> TeradataFileLoaders[] = {
    {TeradataFileLoader::NoLoad, L"No Load"},       {TeradataFileLoader::MultiLoad, L"MultiLoad"},
    {TeradataFileLoader::FastLoad, L"FastLoad"},    {TeradataFileLoader::LoadTpt, L"Load TPT"},
    {TeradataFileLoader::UpdateTpt, L"Update TPT"}, {TeradataFileLoader::StreamTpt, L"Stream TPT"},
};
constexpr const char* InvalidTeradataFileLoader = "Invalid Teradata File Loader type";

// The enumerators are numbered by position, not by year: Ssis2012 is 3, with the text "SSIS 2012".
constexpr EnumText<SsisVersion> SsisVersions[] = {
    {SsisVersion::NotAvailable, L"Not Available"}, {SsisVersion::Ssis2005, L"SSIS 2005"},
    {SsisVersion::Ssis2008, L"SSIS 2008"},         {SsisVersion::Ssis2012, L"SSIS 2012"},
    {SsisVersion::Ssis2014, L"SSIS 2014"},         {SsisVersion::Ssis2016, L"SSIS 2016"},
    {SsisVersion::Ssis2017, L"SSIS 2017"},         {SsisVersion::Ssis2019, L"SSIS 2019"},
};
constexpr const char* InvalidSsisVersion = "Invalid SSIS version type";

// The abbreviation is part of each text, so "NUPI" alone is not recognised.
constexpr EnumText<TeradataPiType> TeradataPiTypes[] = {
    {TeradataPiType::NonUniquePrimaryIndex, L"Non-Unique Primary Index (NUPI)"},
    {TeradataPiType::UniquePrimaryIndex, L"Unique Primary Index (UPI)"},
    {TeradataPiType::NoPrimaryIndex, L"No Primary Index (NOPI)"},
};
constexpr const char* InvalidTeradataPiType = "Invalid Teradata PI type";

}  // namespace

std::wstring RepositoryTypeToText(RepositoryType value)
{
    return EnumTableToText<RepositoryType>(RepositoryTypes, value, InvalidRepositoryType);
}

RepositoryType RepositoryTypeFromText(std::wstring_view text)
{
    return EnumTableFromText<RepositoryType>(RepositoryTypes, text, InvalidRepositoryType);
}

wchar_t RepositoryTypeToCode(RepositoryType value)
{
    // There is no default case, which lets a compiler warn when an enumerator is left out.
    switch (value) {
        case RepositoryType::Development:
            return L'D';
        case RepositoryType::Test:
            return L'T';
        case RepositoryType::Acceptance:
            return L'A';
        case RepositoryType::Production:
            return L'P';
    }
    // Reached by a value cast from a number that is no enumerator, such as 4.
    throw std::runtime_error(InvalidRepositoryType);
}

std::wstring CaseConversionToText(CaseConversion value)
{
    return EnumTableToText<CaseConversion>(CaseConversions, value, InvalidCaseConversion);
}

CaseConversion CaseConversionFromText(std::wstring_view text)
{
    return EnumTableFromText<CaseConversion>(CaseConversions, text, InvalidCaseConversion);
}

std::wstring UnsupportedCharactersToText(UnsupportedCharacters value)
{
    // The rows do not follow the enumerator numbers: RetainAll is 1 but comes first, so the value
    // cannot serve as an index into this table.
    return EnumTableToText<UnsupportedCharacters>(UnsupportedCharacterTexts, value, InvalidUnsupportedCharacters);
}

UnsupportedCharacters UnsupportedCharactersFromText(std::wstring_view text)
{
    return EnumTableFromText<UnsupportedCharacters>(UnsupportedCharacterTexts, text, InvalidUnsupportedCharacters);
}

std::wstring TeradataFileLoaderToText(TeradataFileLoader value)
{
    return EnumTableToText<TeradataFileLoader>(TeradataFileLoaders, value, InvalidTeradataFileLoader);
}

TeradataFileLoader TeradataFileLoaderFromText(std::wstring_view text)
{
    return EnumTableFromText<TeradataFileLoader>(TeradataFileLoaders, text, InvalidTeradataFileLoader);
}

std::wstring SsisVersionToText(SsisVersion value)
{
    return EnumTableToText<SsisVersion>(SsisVersions, value, InvalidSsisVersion);
}

SsisVersion SsisVersionFromText(std::wstring_view text)
{
    return EnumTableFromText<SsisVersion>(SsisVersions, text, InvalidSsisVersion);
}

std::wstring TeradataPiTypeToText(TeradataPiType value)
{
    return EnumTableToText<TeradataPiType>(TeradataPiTypes, value, InvalidTeradataPiType);
}

TeradataPiType TeradataPiTypeFromText(std::wstring_view text)
{
    return EnumTableFromText<TeradataPiType>(TeradataPiTypes, text, InvalidTeradataPiType);
}

}  // namespace Orvalin::KelOptions
