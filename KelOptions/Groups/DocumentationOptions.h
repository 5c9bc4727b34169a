#pragma once
// Group 10, "Documentation": the documentation fields of every documentable
// item, one nested group per item, ordered by object type key and item type.
// Building, saving and writing it report their progress and can be
// cancelled between items.
#include <map>
#include <memory>

#include "KelOptions/Groups/DocumentableItemGroup.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

// The documentable items in the order they are built: the group item first,
// then the other 53.
const std::vector<DocumentableItem>& DocumentableItems();

class DocumentationOptions : public TopLevelGroup {
public:
    DocumentationOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess);
    DocumentationOptions(const InternalOptionsContext& context, XmlElement groupElement);

    // Each item's group in map order; a cancel stops before the next group,
    // the groups saved before it stay saved.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;
    // The items of one object type share its row: field N of each is one
    // setting, kind by kind.
    void AddSharedSettings(std::vector<std::vector<const IOption*>>& settings) const override;

    const std::map<DocumentableItem, std::unique_ptr<DocumentableItemGroup>>& Groups() const { return m_groups; }
    std::map<DocumentableItem, std::unique_ptr<DocumentableItemGroup>>& Groups() { return m_groups; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data,
                                                         IDataAccessLayer& dataAccess);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    template <typename Build>
    void BuildGroups(Build build);

    std::map<DocumentableItem, std::unique_ptr<DocumentableItemGroup>> m_groups;
    // Its own copy: the cancel flag and progress callback of later saves and
    // writes come from it.
    InternalOptionsContext m_context;
};

}  // namespace Orvalin::KelOptions
