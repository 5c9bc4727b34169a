#pragma once
// The enumerations of the repository options model with their texts. To
// text fails for a value outside the table, from text compares the whole
// text with the ASCII letters in any case, no trimming; both fail with a
// std::runtime_error naming the enumeration.
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvalin::KelOptions {

// What the repository is used for.
enum class RepositoryType : std::int32_t {
    Development = 0,
    Test = 1,
    Acceptance = 2,
    Production = 3,
};

// "Invalid repository type".
std::wstring RepositoryTypeToText(RepositoryType value);
RepositoryType RepositoryTypeFromText(std::wstring_view text);
// The one-letter code the repository stores: D, T, A or P.
wchar_t RepositoryTypeToCode(RepositoryType value);

// How names brought into the data warehouse change case.
enum class CaseConversion : std::int32_t {
    None = 0,
    Lower = 1,
    Upper = 2,
};

// "Invalid case conversion type".
std::wstring CaseConversionToText(CaseConversion value);
CaseConversion CaseConversionFromText(std::wstring_view text);

// What happens to characters a column name does not support.
enum class UnsupportedCharacters : std::int32_t {
    ConvertToUnderscore = 0,
    RetainAll = 1,
};

// "Invalid unsupported characters type".
std::wstring UnsupportedCharactersToText(UnsupportedCharacters value);
UnsupportedCharacters UnsupportedCharactersFromText(std::wstring_view text);

// The loader of Teradata file loads.
enum class TeradataFileLoader : std::int32_t {
    NoLoad = 0,
    MultiLoad = 1,
    FastLoad = 2,
    LoadTpt = 3,
    UpdateTpt = 4,
    StreamTpt = 5,
};

// "Invalid Teradata File Loader type".
std::wstring TeradataFileLoaderToText(TeradataFileLoader value);
TeradataFileLoader TeradataFileLoaderFromText(std::wstring_view text);

enum class SsisVersion : std::int32_t {
    NotAvailable = 0,
    Ssis2005 = 1,
    Ssis2008 = 2,
    Ssis2012 = 3,
    Ssis2014 = 4,
    Ssis2016 = 5,
    Ssis2017 = 6,
    Ssis2019 = 7,
};

// "Invalid SSIS version type".
std::wstring SsisVersionToText(SsisVersion value);
SsisVersion SsisVersionFromText(std::wstring_view text);

// The primary index kind of new Teradata tables.
enum class TeradataPiType : std::int32_t {
    NonUniquePrimaryIndex = 0,
    UniquePrimaryIndex = 1,
    NoPrimaryIndex = 2,
};

// "Invalid Teradata PI type".
std::wstring TeradataPiTypeToText(TeradataPiType value);
TeradataPiType TeradataPiTypeFromText(std::wstring_view text);

}  // namespace Orvalin::KelOptions
