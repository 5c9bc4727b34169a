// Whether a repository data type is the type a target's catalog reports:
// every target writes some types in several ways, so the repository's base
// name goes through the synonym rules of its database type and the sizes
// through the target's own conventions before the two are compared.
#include <algorithm>
#include <cstddef>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaTextTrim.h"
#include "TargetAccess/TargetDatabaseTypes.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

// One synonym rule: the whole base name `from` becomes `to`, when the
// repository's size satisfies the condition.
struct SynonymRule {
    // Matched exactly, case included, so the rules use the upper case that DataTypesMatch gives
    // the base name before applying them.
    const wchar_t* from;
    const wchar_t* to;
    int minimumSize = 0;  // 0: any size
    // Zero sets no upper limit: 1, 0 takes sizes from 1 up and 1, 24 takes 1 to 24. Neither takes
    // an unsized type, whose size is 0.
    int maximumSize = 0;
};

// DataTypesMatch looks for these long spellings when it fills in a default size of 6 or 53, so a
// spelling changed here must change there too.
const SynonymRule PostgresFamilyRules[] = {
    {L"TIMESTAMP", L"TIMESTAMP WITHOUT TIME ZONE"},
    {L"TIMESTAMPTZ", L"TIMESTAMP WITH TIME ZONE"},
    {L"TIME", L"TIME WITHOUT TIME ZONE"},
    {L"TIMETZ", L"TIME WITH TIME ZONE"},
    {L"BOOL", L"BOOLEAN"},
    {L"VARBIT", L"BIT VARYING"},
    {L"INT2", L"SMALLINT"},
    {L"INT4", L"INTEGER"},
    {L"INT", L"INTEGER"},
    {L"INT8", L"BIGINT"},
    {L"DECIMAL", L"NUMERIC"},
    {L"FLOAT4", L"REAL"},
    {L"FLOAT8", L"DOUBLE PRECISION"},
    {L"NVARCHAR", L"NATIONAL CHARACTER VARYING"},
    {L"NCHAR", L"NATIONAL CHARACTER"},
    {L"VARCHAR", L"CHARACTER VARYING"},
    {L"CHAR", L"CHARACTER"},
};

const SynonymRule NetezzaRules[] = {
    {L"DATETIME", L"TIMESTAMP"},
    {L"TIMETZ", L"TIME WITH TIME ZONE"},
    {L"TIMESPAN", L"INTERVAL"},
    {L"BOOL", L"BOOLEAN"},
    {L"INT1", L"BYTEINT"},
    {L"INT2", L"SMALLINT"},
    {L"INT4", L"INTEGER"},
    {L"INT8", L"BIGINT"},
    {L"INT", L"INTEGER"},
    {L"DECIMAL", L"NUMERIC"},
    {L"FLOAT4", L"REAL"},
    {L"FLOAT8", L"DOUBLE"},
    {L"NVARCHAR", L"NATIONAL CHARACTER VARYING"},
    {L"NCHAR", L"NATIONAL CHARACTER"},
    {L"VARCHAR", L"CHARACTER VARYING"},
    {L"CHAR", L"CHARACTER"},
};

// DOUBLE PRECISION without a size becomes FLOAT and then meets the FLOAT rule below it, whose
// minimum of 1 its size of 0 does not reach, so it stays FLOAT.
const SynonymRule SqlServerRules[] = {
    {L"INTEGER", L"INT"},
    {L"DEC", L"DECIMAL"},
    {L"DOUBLE PRECISION", L"FLOAT"},
    {L"FLOAT", L"REAL", 1, 0},
    {L"BINARY VARYING", L"VARBINARY"},
    {L"CHARACTER VARYING", L"VARCHAR"},
    {L"CHARACTER", L"CHAR"},
    {L"NATIONAL CHARACTER", L"NCHAR"},
    {L"NATIONAL CHAR", L"NCHAR"},
    {L"NATIONAL CHARACTER VARYING", L"NVARCHAR"},
    {L"NATIONAL CHAR VARYING", L"NVARCHAR"},
    {L"NATIONAL TEXT", L"NTEXT"},
};

// The SQL Server rules without those for DOUBLE PRECISION and FLOAT, which here keep the
// repository's name.
const SynonymRule CustomRules[] = {
    {L"INTEGER", L"INT"},
    {L"DEC", L"DECIMAL"},
    {L"BINARY VARYING", L"VARBINARY"},
    {L"CHARACTER VARYING", L"VARCHAR"},
    {L"CHARACTER", L"CHAR"},
    {L"NATIONAL CHARACTER", L"NCHAR"},
    {L"NATIONAL CHAR", L"NCHAR"},
    {L"NATIONAL CHARACTER VARYING", L"NVARCHAR"},
    {L"NATIONAL CHAR VARYING", L"NVARCHAR"},
    {L"NATIONAL TEXT", L"NTEXT"},
};

// BINARY_FLOAT must stay below REAL: the other way round, its result REAL would be rewritten once
// more, to FLOAT.
const SynonymRule OracleRules[] = {
    {L"INT", L"NUMBER"},
    {L"SMALLINT", L"NUMBER"},
    {L"INTEGER", L"NUMBER"},
    {L"DECIMAL", L"NUMBER"},
    {L"NUMERIC", L"NUMBER"},
    {L"CHARACTER", L"CHAR"},
    {L"CHAR VARYING", L"VARCHAR2"},
    {L"CHARACTER VARYING", L"VARCHAR2"},
    {L"VARCHAR", L"VARCHAR2"},
    {L"NATIONAL CHARACTER", L"NCHAR"},
    {L"NATIONAL CHAR", L"NCHAR"},
    {L"NATIONAL CHARACTER VARYING", L"NVARCHAR2"},
    {L"NATIONAL CHAR VARYING", L"NVARCHAR2"},
    {L"REAL", L"FLOAT"},
    {L"DOUBLE PRECISION", L"FLOAT"},
    {L"BINARY_FLOAT", L"REAL"},
};

const SynonymRule TeradataRules[] = {
    {L"NUMERIC", L"DECIMAL"}, {L"CHARACTER", L"CHAR"},       {L"INT", L"INTEGER"},
    {L"BYTEINT", L"TINYINT"}, {L"LONG VARCHAR", L"VARCHAR"},
};

// The sized FLOAT rule has to come first: it renames sizes 1 to 24 to REAL, and what is still
// called FLOAT, unsized or above 24, becomes DOUBLE.
const SynonymRule Db2Rules[] = {
    {L"INT", L"INTEGER"},          {L"NUMERIC", L"DECIMAL"},           {L"CHAR", L"CHARACTER"},
    {L"CHAR VARYING", L"VARCHAR"}, {L"CHARACTER VARYING", L"VARCHAR"}, {L"FLOAT", L"REAL", 1, 24},
    {L"FLOAT", L"DOUBLE"},
};

const SynonymRule PdwRules[] = {
    {L"INTEGER", L"INT"},
};

// The loop does not stop at a match, so a renamed type is compared with the later rules as well;
// the order within a table is part of its meaning.
template <std::size_t Count>
void ApplyRules(const SynonymRule (&rules)[Count], int size, CString& baseName)
{
    for (const SynonymRule& rule : rules) {
        if (rule.minimumSize > 0 && size < rule.minimumSize)
            continue;
        if (rule.maximumSize > 0 && size > rule.maximumSize)
            continue;
        if (baseName == rule.from)
            baseName = rule.to;
    }
}

// A database type without a case here keeps the base name as the repository writes it.
void ApplySynonyms(int databaseType, int size, CString& baseName)
{
    switch (databaseType) {
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            ApplyRules(PostgresFamilyRules, size, baseName);
            break;
        case TargetDatabaseType::Netezza:
            ApplyRules(NetezzaRules, size, baseName);
            break;
        case TargetDatabaseType::SqlServer:
            ApplyRules(SqlServerRules, size, baseName);
            break;
        case TargetDatabaseType::Custom:
            ApplyRules(CustomRules, size, baseName);
            break;
        case TargetDatabaseType::Oracle:
            ApplyRules(OracleRules, size, baseName);
            break;
        case TargetDatabaseType::Teradata:
            ApplyRules(TeradataRules, size, baseName);
            break;
        case TargetDatabaseType::Db2:
            ApplyRules(Db2Rules, size, baseName);
            break;
        case TargetDatabaseType::Pdw:
            ApplyRules(PdwRules, size, baseName);
            break;
        default:
            break;
    }
}

// -1 when the text does not occur at or after `from`.
long long FindFrom(const CString& text, const wchar_t* what, long long from)
{
    // A negative start passes an earlier miss on, so look-ups can be chained: without a "(", the
    // searches for ")" and "," that start from it give -1 too.
    if (from < 0)
        return -1;
    const std::size_t at = text.find(what, static_cast<std::size_t>(from));
    return at == CString::npos ? -1 : static_cast<long long>(at);
}

CString Between(const CString& text, long long from, long long to)
{
    // Covers empty parentheses, where both positions are equal, and keeps a negative length from
    // turning into a huge unsigned one.
    if (to <= from)
        return {};
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

CString WithoutSpaces(CString text)
{
    std::erase(text, L' ');
    return text;
}

}  // namespace

// The repository type carries its sizes in its text, the target's come in length, precision and
// scale. Equal texts match at once; otherwise the repository text is split into name, size and
// fraction, and the target's numbers are rearranged per database type until precision and scale
// mean the same as those two.
bool TargetOperations::DataTypesMatch(int databaseType, CString repositoryType, CString targetType, std::int32_t length,
                                      std::int32_t precision, std::int32_t scale)
{
    CString repository = TrimText(ToUpperCase(repositoryType));
    const CString target = TrimText(ToUpperCase(targetType));
    repository = StripIdentityClause(repository);
    if (databaseType == TargetDatabaseType::Oracle) {
        if (repository == L"TIMESTAMP")
            repository = L"TIMESTAMP(6)";
        // Only a type without a precision is touched: TIMESTAMP WITH TIME ZONE gets its (6), while
        // TIMESTAMP(3) WITH TIME ZONE does not contain the searched text.
        repository = ReplaceAll(repository, L"TIMESTAMP WITH", L"TIMESTAMP(6) WITH");
    }
    if (target == repository)
        return true;

    // The base name and the size and scale in parentheses.
    const long long open = FindFrom(repository, L"(", 0);
    const long long close = FindFrom(repository, L")", open);
    const long long comma = FindFrom(repository, L",", open);
    // "WITH " with its blank does not occur in "WITHOUT ", hence the second search. In
    // TIMESTAMP(3) WITHOUT TIME ZONE, open is 9, close 11 and with 13.
    long long with = FindFrom(repository, L"WITH ", close);
    if (with < 0)
        with = FindFrom(repository, L"WITHOUT ", close);
    CString baseName = repository;
    std::int32_t size = 0;
    std::int32_t fraction = 0;
    const bool sized = open >= 1 && close >= 1;
    if (sized) {
        // A comma behind the closing parenthesis does not separate size and scale, so it is
        // treated like no comma.
        if (comma < 1 || comma > close) {
            const CString inside = TrimText(Between(repository, open + 1, close));
            // MAX becomes -1, which the comparison at the end treats like no size, as it does any
            // value below 1.
            size = inside == L"MAX" ? -1 : LeadingDecimal(inside);
        } else {
            // DECIMAL(18,2) gives size 18, fraction 2 and the base name DECIMAL.
            size = LeadingDecimal(Between(repository, open + 1, comma));
            fraction = LeadingDecimal(TrimText(Between(repository, comma + 1, close)));
        }
        baseName = repository.substr(0, static_cast<std::size_t>(open));
        // The tail is joined without a blank, as in TIMESTAMPWITHOUT TIME ZONE. No synonym rule
        // matches that, but the final comparison ignores blanks and still finds the target's name.
        if (databaseType == TargetDatabaseType::Greenplum && with > 0)
            baseName += repository.substr(static_cast<std::size_t>(with));
    }
    baseName = TrimText(ToUpperCase(baseName));
    ApplySynonyms(databaseType, size, baseName);

    // The PostgreSQL-based catalogs give the default precision of a type
    // written without one (6 for the timestamp and time forms, 53 for double
    // precision): an unsized repository type stands for that default.
    if (!sized && (databaseType == TargetDatabaseType::Greenplum || databaseType == TargetDatabaseType::ParAccel)) {
        if (baseName == L"TIMESTAMP WITHOUT TIME ZONE" || baseName == L"TIMESTAMP WITH TIME ZONE" ||
            baseName == L"TIME WITHOUT TIME ZONE" || baseName == L"TIME WITH TIME ZONE")
            size = 6;
        else if (baseName == L"DOUBLE PRECISION")
            size = 53;
    }

    // Catalogs may report a precision for these types although the repository writes none;
    // clearing it keeps INT from failing on a target precision of 10. The names are those left
    // after the synonym rules.
    static const wchar_t* const UnsizedTypes[] = {L"INTEGER",  L"INT",  L"BIGINT", L"TINYINT",
                                                  L"SMALLINT", L"REAL", L"DOUBLE"};
    if (std::any_of(std::begin(UnsizedTypes), std::end(UnsizedTypes),
                    [&](const wchar_t* name) { return baseName == name; })) {
        precision = 0;
        scale = 0;
    }

    switch (databaseType) {
        case TargetDatabaseType::Teradata:
            // A lone scale is the type's only size: precision 0 with scale 6 becomes precision 6,
            // scale 0, and so matches TIMESTAMP(6).
            if (precision == 0 && scale > 0) {
                precision = scale;
                scale = 0;
            }
            if (baseName == L"CHAR" || baseName == L"VARCHAR")
                precision = length;
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            // Runs after the clearing above, so a positive length replaces the precision whatever
            // the type; without one the reported precision stands.
            if (length > 0)
                precision = length;
            break;
        case TargetDatabaseType::Pdw:
            // The length counts two bytes a character: NVARCHAR(50) matches length 100. A length
            // of -1 halves to 0, which still agrees with MAX.
            if (baseName == L"NCHAR" || baseName == L"NVARCHAR")
                precision = length / 2;
            break;
        case TargetDatabaseType::Oracle:
            // The names tested are those after the synonym rules, so a repository VARCHAR arrives
            // here as VARCHAR2.
            if (baseName == L"CHAR" || baseName == L"VARCHAR" || baseName == L"CHAR2" || baseName == L"VARCHAR2" ||
                baseName == L"RAW")
                precision = length;
            else if (baseName == L"NCHAR" || baseName == L"NVARCHAR" || baseName == L"NCHAR2" ||
                     baseName == L"NVARCHAR2")
                precision = length / 2;
            break;
        case TargetDatabaseType::SqlServer:
            // The fractional digits are reported as scale but written as the size: DATETIME2(7)
            // matches scale 7.
            if (baseName == L"DATETIME2") {
                precision = scale;
                scale = 0;
            }
            break;
        default:
            break;
    }

    // Any two values below 1 agree, so -1 for MAX, 0 and a missing size are interchangeable; from
    // 1 up the numbers must be equal.
    const bool sizesAgree = (size < 1 && precision < 1) || size == precision;
    const bool scalesAgree = (fraction < 1 && scale < 1) || fraction == scale;
    return WithoutSpaces(baseName) == WithoutSpaces(target) && sizesAgree && scalesAgree;
}

}  // namespace Orvalin::TargetAccess
