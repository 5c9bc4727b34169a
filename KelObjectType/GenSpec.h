#pragma once
// Generation specifications: the procedure build options of one object, or
// the default build options of an object type, as a text of named items
// ("Version:08010~;sbtype:Set~;NoZeroKey~;..."). GenSpec holds the 21 items
// of one specification in typed form, with defaults that depend on the
// object type and the repository's RDBMS, and reads and writes the text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "KelObjectType/Enumerations.h"
#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin::Dao {
template <typename Row>
class IRowSet;
struct TableAttributesTableRow;
class ITableAttributesTable;
}  // namespace Orvalin::Dao

namespace Orvalin::KelObjectType {

// One named item of a specification. Items are found where an item begins
// (at the start of the text or after a ";"), their names in any case; the
// left-most occurrence counts and items the specification does not define
// are ignored.
template <typename T>
class GenSpecItemBase {
public:
    // std::invalid_argument "Name must not be empty", or "Name must not
    // contain characters : ~ or ;".
    explicit GenSpecItemBase(std::wstring name);

    // True when the item does not occur in the text.
    virtual bool Parse(std::wstring_view text) = 0;
    virtual std::wstring Format() const = 0;
    virtual T Get() const { return m_value; }
    virtual void Set(const T& value) { m_value = value; }

    const std::wstring& Name() const { return m_name; }

protected:
    // Items live only as members of GenSpec and are never deleted through
    // a base pointer.
    ~GenSpecItemBase() = default;
    GenSpecItemBase(const GenSpecItemBase&) = default;
    GenSpecItemBase& operator=(const GenSpecItemBase&) = default;

    std::wstring m_name;
    T m_value{};
};

// A flag. In the presence form (the form of every GenSpec flag) a true flag
// writes "Name~;" and a false one nothing; the explicit form writes
// "Name=TRUE;" or "Name=FALSE;". Both forms are read. An absent flag reads as
// false. The inverted flag stores the negation: Get still returns what Set
// last received.
class BooleanGenSpecItem : public GenSpecItemBase<bool> {
public:
    static constexpr std::int32_t ExplicitForm = 1;
    static constexpr std::int32_t PresenceForm = 0;

    BooleanGenSpecItem(std::wstring name, std::int32_t writeStyle, bool inverted);

    bool Parse(std::wstring_view text) override;
    std::wstring Format() const override;
    bool Get() const override;
    void Set(const bool& value) override;

private:
    std::int32_t m_writeStyle;
    bool m_inverted;
};

// A text: "Name:value~;". Read up to the first ";" (a "~" just before it
// dropped) on the item's own line; a value that holds ";" cannot be stored.
class WideStringGenSpecItem : public GenSpecItemBase<std::wstring> {
public:
    WideStringGenSpecItem(std::wstring name, std::wstring value);

    bool Parse(std::wstring_view text) override;
    std::wstring Format() const override;
};

// An enumeration written as its text: "Name:text~;".
template <typename E>
class EnumerationGenSpecItem : public GenSpecItemBase<E> {
public:
    using ToText = std::function<std::wstring(E)>;
    using FromText = std::function<E(std::wstring_view)>;

    EnumerationGenSpecItem(std::wstring name, ToText toText, FromText fromText);

    // A text that names no value fails with the from-text conversion's error.
    bool Parse(std::wstring_view text) override;
    std::wstring Format() const override;

private:
    ToText m_toText;
    FromText m_fromText;
};

class GenSpec {
public:
    // Every item at its default for the object type and the repository's
    // RDBMS type (2 SQL Server and 5 Oracle have hints of their own; Stage,
    // key 7, deletes and does not update).
    GenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType);
    // The defaults, then every item read from the text. A build type text
    // that names no build type fails with "Invalid build type".
    GenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType, std::wstring_view text);

    // The items in order, each as it writes itself.
    std::wstring Format() const;

    std::int32_t ObjectTypeKey() const { return m_objectTypeKey; }
    std::int32_t RdbmsType() const { return m_rdbmsType; }

private:
    std::int32_t m_objectTypeKey;
    std::int32_t m_rdbmsType;

public:
    // The items, in the order they are written.
    WideStringGenSpecItem Version;
    EnumerationGenSpecItem<BuildType> SbType;
    BooleanGenSpecItem AnsiJoin;
    BooleanGenSpecItem InitialBuild;
    BooleanGenSpecItem NoZeroKey;
    BooleanGenSpecItem ParallelDml;
    BooleanGenSpecItem Distinct;
    BooleanGenSpecItem PreDelete;
    BooleanGenSpecItem DeleteTruncate;
    BooleanGenSpecItem Batch;
    WideStringGenSpecItem SelectHint;
    BooleanGenSpecItem Update;
    BooleanGenSpecItem MinusUpdate;
    WideStringGenSpecItem UpdateHint;
    BooleanGenSpecItem Insert;
    BooleanGenSpecItem MinusInsert;
    WideStringGenSpecItem InsertHint;
    BooleanGenSpecItem Merge;
    BooleanGenSpecItem MinusMerge;
    WideStringGenSpecItem MergeHint;
    BooleanGenSpecItem HisNullSupport;

private:
    void SetDefaults();
    void ParseAll(std::wstring_view text);
};

// The default specification of an object type, read from the rows of its
// general metadata attributes (vq_table_attributes, object key the negated
// type key, type "M"): its first text. No row, or a NULL text, fails with
// "No default gen spec exists for object type"; a second row with the
// "more rows than we expected" failure.
GenSpec LoadDefaultGenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType,
                           const std::shared_ptr<Dao::IRowSet<Dao::TableAttributesTableRow>>& rows);
// The same, asking the table-attributes data access for those rows.
GenSpec LoadDefaultGenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType, Dao::ITableAttributesTable& attributes);

}  // namespace Orvalin::KelObjectType
