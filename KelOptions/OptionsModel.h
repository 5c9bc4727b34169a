#pragma once
// The options model: the top-level option groups in their fixed order, built
// from the repository or from the Tools element of an options document,
// saved to the repository, written as an options document, and listed as a
// flat container of every option with its path.
//
// The groups are registered in OptionsModelGroups.cpp, one row per group
// class; a new group is its own file under Groups/ and one row there.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "KelObjectType/DssColumns.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/OptionGroupHelpers.h"
#include "KelOptions/OptionSection.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/PrivacySettings.h"

namespace Orvalin::Dao {
class IDisabledLoadTypeMappingsTable;
}

namespace Orvalin::KelOptions {

// Repository object type keys 0 to 33; -1 where a type has no default
// target database type.
inline constexpr std::size_t DefaultTargetTypeCount = 34;
using DefaultTargetTypes = std::vector<std::int32_t>;

// What a load from the repository read, in the order it was read; each
// group takes what it needs.
struct RepositoryOptionsData {
    RepositoryPrivacySettings privacy;
    std::vector<KelObjectType::ObjectTypeConfig> objectTypeConfigs;
    KelObjectType::DssColumns dssColumns;
    // The vq_meta row.
    Dao::MetaTableRow identification;
    std::optional<Dao::IMetaTable::CheckOutSettings> checkOut;
    std::vector<Dao::MetaNamesTableRow> metaNames;
    // The vq_table_attributes row of object key 0 and type "M".
    Dao::TableAttributesTableRow generalAttributes;
    std::shared_ptr<Dao::IDisabledLoadTypeMappingsTable> disabledLoadTypeMappings;
    ObjectSubTypeUsage objectSubTypeUsage;
    StorageAttributes storageAttributes;
    // Filled by the model for the groups that need it.
    DefaultTargetTypes defaultTargetTypes;
};

// What a load from an options document reads from the repository besides
// the document.
struct FileOptionsData {
    Dao::TableAttributesTableRow generalAttributes;
    std::shared_ptr<Dao::IDisabledLoadTypeMappingsTable> disabledLoadTypeMappings;
    ObjectSubTypeUsage objectSubTypeUsage;
    DefaultTargetTypes defaultTargetTypes;
};

// A group at the top of the model.
class TopLevelGroup : public OptionGroup {
public:
    // Appends the group's options with their paths, in the group's listing
    // order, whatever their forbidden-by reasons.
    virtual void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) = 0;
    // Appends each set of the group's options that show one setting of the
    // repository (so that an options file holds it more than once, and a
    // save takes it only with one value). A group without such sets adds
    // none.
    virtual void AddSharedSettings(std::vector<std::vector<const IOption*>>& settings) const;

protected:
    using OptionGroup::OptionGroup;
};

// One long operation's progress: each report goes to the context's
// callback (std::bad_function_call without one), then the cancel flag is
// looked at, at most once per 200 ms from the operation's start.
class ProgressSteps {
public:
    explicit ProgressSteps(const InternalOptionsContext& context);

    void Report(const std::wstring& text);

private:
    static const std::atomic<bool>& NeverCancelled();

    const InternalOptionsContext& m_context;
    CancellationCheck m_check;
};

// The display names joined by "/".
std::wstring JoinOptionPath(std::initializer_list<std::wstring_view> names);

// Appends the options of one section of a top-level group, in the order
// given, each with the path group/section/option.
void AddSectionEntries(std::vector<IterateAndSearchEntry>& entries, std::wstring_view groupName,
                       const OptionSection& section, std::initializer_list<IOption*> options);

// One top-level group class and where it stands in the model.
struct TopLevelGroupRegistration {
    // 0 to 13, the group's place in the model and the options document.
    std::size_t position;
    std::unique_ptr<TopLevelGroup> (*fromRepository)(const InternalOptionsContext& context,
                                                     const RepositoryOptionsData& data, IDataAccessLayer& dataAccess);
    // `groupElement` is null when the document has none for the group.
    std::unique_ptr<TopLevelGroup> (*fromXml)(const InternalOptionsContext& context, XmlElement groupElement,
                                              const FileOptionsData& data, IDataAccessLayer& dataAccess);
    // The group is built from the default target database types.
    bool needsDefaultTargetTypes = false;
};

// The groups built so far, in model order.
std::span<const TopLevelGroupRegistration> RegisteredTopLevelGroups();

// The display name and the progress word of each place in the model.
struct TopLevelGroupName {
    std::wstring_view displayName;
    std::wstring_view word;
};
inline constexpr std::size_t TopLevelGroupCount = 14;
extern const std::array<TopLevelGroupName, TopLevelGroupCount> TopLevelGroupNames;

class ToolsOptionsModelImpl {
public:
    // From the repository's data (LoadOptionsFromRepository). The groups
    // are those registered, unless a test names fewer.
    ToolsOptionsModelImpl(const InternalOptionsContext& context, RepositoryOptionsData data,
                          IDataAccessLayer& dataAccess,
                          std::span<const TopLevelGroupRegistration> registrations = RegisteredTopLevelGroups());
    // From the Tools element of an options document (ApplyOptionsXml).
    ToolsOptionsModelImpl(const InternalOptionsContext& context, XmlElement tools, FileOptionsData data,
                          IDataAccessLayer& dataAccess,
                          std::span<const TopLevelGroupRegistration> registrations = RegisteredTopLevelGroups());
    ~ToolsOptionsModelImpl();
    ToolsOptionsModelImpl(const ToolsOptionsModelImpl&) = delete;
    ToolsOptionsModelImpl& operator=(const ToolsOptionsModelImpl&) = delete;

    // Every group whose forbidden-by reason is Nothing saves itself, in model
    // order; no transaction: a failure keeps what was saved before it.
    void SaveToRepository(IDataAccessLayer& dataAccess) const;
    // The whole options document; saving it indents it.
    std::shared_ptr<OptionsXmlDocument> BuildXmlDocument() const;
    // Refills the container.
    void BuildIterateAndSearchContainer();
    const std::vector<IterateAndSearchEntry>& IterateAndSearchContainer() const { return m_container; }
    // The sets of options that show one setting, of every group.
    std::vector<std::vector<const IOption*>> SharedSettings() const;

    // The database type of each object type's default target, by object
    // type key; the configurations are read when none are given.
    static DefaultTargetTypes GetDefaultObjectTypes(const InternalOptionsContext& context, IDataAccessLayer& dataAccess,
                                                    const std::vector<KelObjectType::ObjectTypeConfig>& configs);

    // The group at a place of the model; null when none is built there.
    const TopLevelGroup* Group(std::size_t position) const { return m_groups.at(position).get(); }

private:
    std::array<std::unique_ptr<TopLevelGroup>, TopLevelGroupCount> m_groups;
    const InternalOptionsContext* m_context;
    std::vector<IterateAndSearchEntry> m_container;
};

}  // namespace Orvalin::KelOptions
