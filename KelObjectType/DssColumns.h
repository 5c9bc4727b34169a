#pragma once
// The names in use of the DSS housekeeping columns and tables. Each has a
// standard name beginning "dss_" (the mn_object of vq_meta_names) under which
// a repository may keep another name (mn_name). The repository options load
// them from the naming rules and write changed names back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Orvalin::Dao {
template <typename Row>
class IRowSet;
struct MetaNamesTableRow;
struct ArtificialKeyJoinRow;
class IObjObjectTable;
class IMetaNamesTable;
class IArtificialKeyJoin;
}  // namespace Orvalin::Dao

namespace Orvalin::KelObjectType {

// Marks a DSS column as not in use.
inline constexpr std::wstring_view DssColumnNotUsed = L"VQL_NOT_USED_BY_DSS";

class DssColumns {
public:
    // The artificial-key columns of one object (the column table of its
    // object type, artificial-key flag "Y"), at most one row expected.
    using ArtificialKeyColumns = std::function<std::shared_ptr<Dao::IRowSet<Dao::ArtificialKeyJoinRow>>(
        std::int32_t objectType, std::int32_t objectKey)>;
    using Visit = std::function<void(std::wstring_view standardName, const std::wstring& name)>;

    // Every field at its standard name; the key columns, the count and the
    // batch number absent.
    DssColumns();

    // The defaults, then each naming rule (every row of vq_meta_names, in the
    // order given) whose object is a standard name exactly, case counting.
    // Key columns follow their tables: the artificial key of the table's
    // object when it is a dimension, dimension view, fact or KPI fact table,
    // else the table name and "_key".
    static DssColumns LoadFromMeta(const std::shared_ptr<Dao::IRowSet<Dao::MetaNamesTableRow>>& metaNames,
                                   Dao::IObjObjectTable& objects, const ArtificialKeyColumns& artificialKeys);
    // The same from the repository's data accesses: every naming rule, the
    // objects and their artificial-key columns.
    static DssColumns LoadFromMeta(Dao::IMetaNamesTable& metaNames, Dao::IObjObjectTable& objects,
                                   Dao::IArtificialKeyJoin& artificialKeys);

    // Calls visit with the standard name and the name of every field that
    // has both (the key columns and the batch number have no standard name),
    // in field order: what is written back to the naming rules.
    void ForEachColumn(const Visit& visit) const;
    // Writes those names back to the naming rules: the rules of a standard
    // name (case ignored) get the name with an empty prefix and postfix, their
    // default mark kept; a standard name without a rule gets a new default one.
    void ForEachColumn(Dao::IMetaNamesTable& metaNames) const;
    // Gives each standard name without a naming rule a new default rule with
    // its name; the rules there are left as they are.
    void AddMissingColumns(Dao::IMetaNamesTable& metaNames) const;

    std::optional<std::wstring> SourceSystemTable;
    std::optional<std::wstring> SourceSystemKeyColumn;
    std::optional<std::wstring> FactTable;
    std::optional<std::wstring> FactTableKeyColumn;
    std::optional<std::wstring> UpdateTime;
    std::optional<std::wstring> CreateTime;
    std::optional<std::wstring> StartDate;
    std::optional<std::wstring> EndDate;
    std::optional<std::wstring> Version;
    std::optional<std::wstring> CurrentFlag;
    std::optional<std::wstring> Count;
    std::optional<std::wstring> LoadDate;
    std::optional<std::wstring> RecordSource;
    std::optional<std::wstring> FileNameTable;
    std::optional<std::wstring> BatchTable;
    std::optional<std::wstring> BatchNumberColumn;
    std::optional<std::wstring> ChangeHash;

    friend bool operator==(const DssColumns&, const DssColumns&) = default;
};

// Not empty and not the not-in-use mark (case counts).
bool IsDssColumnNameInUse(std::wstring_view name);

}  // namespace Orvalin::KelObjectType
