#pragma once
// Data type mapping sets in memory. A set is a named, ordered list of
// conversions: each names the input data type it matches, narrowed by
// patterns on length, precision and scale, and the output data type with its
// transformation and value texts. Standard sets (negative keys) come from
// the files installed with the product, custom sets (positive keys) from the
// repository; key 0 is no set.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::DataTypeMapping {

inline constexpr std::wstring_view AllowNullsText = L"AllowNulls";
inline constexpr std::wstring_view CopyNullsText = L"CopyNulls";
inline constexpr std::wstring_view NoNullsText = L"NoNulls";

// Keys of the attributes text: the value texts and the match patterns.
inline constexpr std::wstring_view FormatAttributeKey = L"format";
inline constexpr std::wstring_view DefaultAttributeKey = L"default";
inline constexpr std::wstring_view CharsetAttributeKey = L"charset";
inline constexpr std::wstring_view LengthAttributeKey = L"dt_length";
inline constexpr std::wstring_view PrecisionAttributeKey = L"dt_precision";
inline constexpr std::wstring_view ScaleAttributeKey = L"dt_scale";
inline constexpr wchar_t AttributeSeparator = L';';

// Names that begin with it belong to the standard sets.
inline constexpr std::wstring_view StandardSetNamePrefix = L"Standard";
// Installed beside the standard set files; named by every set file.
inline constexpr std::wstring_view DtmSchemaFileName = L"Data Type Mapping.xsd";

enum class DtmNullPolicy : std::int32_t { NoNulls = 0, AllowNulls = 1, CopyNulls = 2 };

// Exactly "NoNulls" and "CopyNulls" (case included) name those policies;
// every other text, the empty one too, is AllowNulls.
DtmNullPolicy NullPolicyFromText(std::wstring_view text);
std::wstring NullPolicyToText(DtmNullPolicy policy);

// The policy a stored set's description gives (the repository keeps it
// there): "NullPolicy=CopyNulls;" anywhere gives CopyNulls, else
// "NullPolicy=NoNulls;" gives NoNulls, else AllowNulls; both searched for
// exactly, case included.
DtmNullPolicy NullPolicyFromDescription(std::wstring_view description);

// Whether the whole text is a pattern of that kind (blanks around allowed):
// one "*"; two bounds (digits or "*") joined by "-"; an integer.
bool IsWildcardPattern(const std::wstring& text);
bool IsRangePattern(const std::wstring& text);
bool IsIntegerPattern(const std::wstring& text);

// The value of one match parameter: the pattern text as given and what it
// matches. Copies share the one immutable parsed pattern.
class DtmWildcardValue {
public:
    struct Impl {
        struct IPatternMatch {
            virtual ~IPatternMatch() = default;
            // The value as text: it must be an integer ("Invalid integer
            // value" otherwise), whatever the pattern.
            virtual bool Matches(const std::wstring& value) const = 0;
            virtual bool MatchesValue(std::int32_t value) const = 0;
        };
        struct WildcardPatternMatch;
        struct RangePatternMatch;
        struct IntegerPatternMatch;

        std::wstring text;
        std::unique_ptr<const IPatternMatch> match;
    };

    // The empty text and "*" match everything; "a-b" (either bound "*") a
    // range; an integer itself. Fails with "Unrecognised pattern" or "Range
    // minimum is greather than range maximum".
    explicit DtmWildcardValue(const std::wstring& text = L"");

    std::wstring GetText() const { return m_impl->text; }
    bool IsEmpty() const { return m_impl->text.empty(); }
    const Impl::IPatternMatch& Pattern() const { return *m_impl->match; }
    bool Matches(const std::wstring& value) const { return Pattern().Matches(value); }
    bool MatchesValue(std::int32_t value) const { return Pattern().MatchesValue(value); }

private:
    std::shared_ptr<const Impl> m_impl;
};

struct DtmWildcardValue::Impl::WildcardPatternMatch : IPatternMatch {
    bool Matches(const std::wstring& value) const override;
    bool MatchesValue(std::int32_t value) const override;
};

struct DtmWildcardValue::Impl::RangePatternMatch : IPatternMatch {
    RangePatternMatch(std::int32_t minimum, std::int32_t maximum) : minimum(minimum), maximum(maximum) {}
    bool Matches(const std::wstring& value) const override;
    bool MatchesValue(std::int32_t value) const override;
    std::int32_t minimum;
    std::int32_t maximum;
};

struct DtmWildcardValue::Impl::IntegerPatternMatch : IPatternMatch {
    explicit IntegerPatternMatch(std::int32_t value) : value(value) {}
    bool Matches(const std::wstring& text) const override;
    bool MatchesValue(std::int32_t other) const override;
    std::int32_t value;
};

// A conversion as set files carry it: the patterns as texts, an empty text
// for no pattern.
struct DtmFileEntry {
    bool active = true;
    std::wstring matchDataType;
    std::wstring outputDataType;
    std::wstring matchLength;
    std::wstring matchPrecision;
    std::wstring matchScale;
    std::wstring transformCode;
    std::wstring transformType;
    std::wstring transformModel;
    std::wstring formatValue;
    std::wstring defaultValue;
    std::wstring charsetValue;

    friend bool operator==(const DtmFileEntry&, const DtmFileEntry&) = default;
};

// One conversion of a set.
struct DtmEntry {
    // The patterns are parsed in the order length, precision, scale; the
    // first that fails fails the construction.
    DtmEntry(bool active, std::wstring matchDataType, std::wstring outputDataType, const std::wstring& matchLength,
             const std::wstring& matchPrecision, const std::wstring& matchScale, std::wstring transformCode,
             std::wstring transformType, std::wstring transformModel, std::wstring formatValue,
             std::wstring defaultValue, std::wstring charsetValue);

    static DtmEntry FromFileEntry(const DtmFileEntry& entry);
    DtmFileEntry ToFileEntry() const;

    // The output data type asks the user for a value ("%prompt", case included).
    bool RequiresPrompting() const;

    // The patterns and value texts in one text, the form of the repository's
    // attributes column: "dt_length=1-10;default=0;srctype=ODBC;".
    std::wstring GetAttributes() const;
    // Takes the patterns and value texts that the attributes text carries;
    // a key absent or unusable leaves its field as it is.
    void ApplyAttributes(const std::wstring& attributes);

    bool active;                      // "Is Active"
    std::wstring matchDataType;       // "Input Data Type"
    std::wstring outputDataType;      // "Output Data Type"
    DtmWildcardValue matchLength;     // "Data Length"
    DtmWildcardValue matchPrecision;  // "Data Precision"
    DtmWildcardValue matchScale;      // "Data Scale"
    std::wstring transformCode;       // "Transform Code"
    std::wstring transformType;       // "Transform Type"
    std::wstring transformModel;      // "Transform Model"
    std::wstring formatValue;         // "Format Value"
    std::wstring defaultValue;        // "Default Value"
    std::wstring charsetValue;        // "Char Set Value"
};

struct DtmSetId {
    std::int32_t key = 0;
    std::wstring name;

    friend bool operator==(const DtmSetId&, const DtmSetId&) = default;
};

struct DtmValidationResult {
    bool success = true;
    std::wstring message;
};

inline constexpr std::wstring_view PromptingConversionMessage =
    L"Conversions that require prompting must not be entered at this time.";

class IDtmConversionValidator {
public:
    virtual ~IDtmConversionValidator() = default;
    virtual DtmValidationResult Validate(const DtmEntry& entry) const = 0;
};

class DtmSetReadOnly : public IDtmConversionValidator {
public:
    // No description, AllowNulls, no entries. Loaders that find no set return
    // one of key 0 and an empty name.
    explicit DtmSetReadOnly(DtmSetId id);
    DtmSetReadOnly(DtmSetId id, std::wstring description, DtmNullPolicy nullPolicy, std::vector<DtmEntry> entries);

    // Refuses conversions that prompt for a value.
    DtmValidationResult Validate(const DtmEntry& entry) const override;

    std::int32_t Key() const { return m_key; }
    const std::wstring& Name() const { return m_name; }
    // For a set read from the repository: as stored, null policy marker included.
    const std::wstring& Description() const { return m_description; }
    DtmNullPolicy NullPolicy() const { return m_nullPolicy; }
    const std::vector<DtmEntry>& Entries() const { return m_entries; }

    // No name, and no key of the repository.
    bool IsEmpty() const;
    // The name begins with "Standard" (case included).
    bool IsStandardSet() const;

protected:
    std::int32_t m_key;
    std::wstring m_name;
    std::wstring m_description;
    DtmNullPolicy m_nullPolicy;
    std::vector<DtmEntry> m_entries;
};

// A set that may be changed, as an import renames the set it read.
class DtmSetWriteable : public DtmSetReadOnly {
public:
    explicit DtmSetWriteable(const DtmSetReadOnly& set) : DtmSetReadOnly(set) {}

    void SetKey(std::int32_t key) { m_key = key; }
    void SetName(std::wstring name) { m_name = std::move(name); }
    void SetDescription(std::wstring description) { m_description = std::move(description); }
    void SetNullPolicy(DtmNullPolicy policy) { m_nullPolicy = policy; }
    std::vector<DtmEntry>& MutableEntries() { return m_entries; }
};

}  // namespace Orvalin::DataTypeMapping
