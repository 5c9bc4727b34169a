/*
 * Builds, saves and writes the documentation option groups of 54 fixed items, kept in a map sorted
 * by object type key and then item type. Both constructors go through BuildGroups and differ only
 * in where an item's group gets its values: the repository or an XML element. Saving walks the
 * sorted map and gathers neighbouring groups with the same key, so that the groups sharing a row
 * reach SaveDocumentableItemGroups in one call. That gathering depends on the map's sort order.
 */
#include "KelOptions/Groups/DocumentationOptions.h"

#include <map>
#include <tuple>
#include <utility>

#include "CommonLib/ObjectTypes.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const wchar_t* DocumentationGroupName = L"Documentation";

std::vector<DocumentableItem> MakeDocumentableItemList()
{
    // BuildGroups takes the front item by itself, so {14, 0} has to stay first. The calls below
    // add 18 + 3 + 12 + 3 + 1 + 16 = 53 items.
    std::vector<DocumentableItem> items{{14, 0}};
    const auto add = [&](std::initializer_list<std::int32_t> keys, std::initializer_list<std::int32_t> types) {
        for (const std::int32_t key : keys) {
            for (const std::int32_t type : types)
                items.push_back({key, type});
        }
    };
    add({2, 4, 5, 6, 7, 8, 9, 12, 13}, {0, 1});
    add({15}, {0, 1, 4});
    add({17, 18, 19, 20, 21, 22}, {0, 1});
    // The order of types matters for building only; the map later walks key 23 as 0, 2, 3.
    add({23}, {0, 3, 2});
    add({24}, {0});
    add({25, 26, 27, 28, 29, 30, 31, 32}, {0, 1});
    return items;
}

std::wstring DocumentationPosition(std::size_t k, std::size_t m)
{
    return L"(" + std::to_wstring(k) + L"/" + std::to_wstring(m) + L")";
}

}  // namespace

const std::vector<DocumentableItem>& DocumentableItems()
{
    static const std::vector<DocumentableItem> items = MakeDocumentableItemList();
    return items;
}

// Runs in the constructor bodies, when m_context is already initialised; the progress steps and
// the build callbacks both use that member.
template <typename Build>
void DocumentationOptions::BuildGroups(Build build)
{
    const std::vector<DocumentableItem>& items = DocumentableItems();
    const auto insert = [&](const DocumentableItem& item) {
        m_groups.emplace(item, build(item, ObjectTypeDisplayName(item.objectTypeKey)));
    };
    // The first item has no progress step, so the reported positions run from (1/53) to (53/53).
    insert(items.front());
    ProgressSteps progress(m_context);
    const std::size_t count = items.size() - 1;
    for (std::size_t k = 1; k <= count; ++k) {
        progress.Report(L"Building documentation item groups " + DocumentationPosition(k, count));
        insert(items[k]);
    }
}

DocumentationOptions::DocumentationOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess)
    : TopLevelGroup(DocumentationGroupName), m_context(context)
{
    BuildGroups([&](const DocumentableItem& item, const std::wstring& displayName) {
        return std::make_unique<DocumentableItemGroup>(item, displayName, m_context, dataAccess);
    });
}

DocumentationOptions::DocumentationOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : TopLevelGroup(DocumentationGroupName), m_context(context)
{
    BuildGroups([&](const DocumentableItem& item, const std::wstring& displayName) {
        return std::make_unique<DocumentableItemGroup>(item, displayName, m_context, groupElement);
    });
}

void DocumentationOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // The groups of one object type share its row and are saved together,
    // once the last of them has been reached.
    ProgressSteps progress(m_context);
    std::vector<const DocumentableItemGroup*> sameType;
    std::size_t k = 0;
    for (const auto& [item, group] : m_groups) {
        // A new key means the gathered type is complete: types 0, 1 and 4 of key 15 are saved when
        // key 17 comes up. This happens before the progress report, so a cancel there finds the
        // finished type saved, while a cancel between items of one type leaves its gathered groups
        // unsaved.
        if (!sameType.empty() && sameType.front()->Item().objectTypeKey != item.objectTypeKey) {
            SaveDocumentableItemGroups(dataAccess, sameType);
            sameType.clear();
        }
        progress.Report(L"Saving documentation items " + DocumentationPosition(++k, m_groups.size()));
        // A forbidden group still counts as a progress step but takes no part in the save.
        if (group->GetForbiddenBy() == ForbiddenBy::Nothing)
            sameType.push_back(group.get());
    }
    // The loop saves a type only when the next one begins, so the last type is saved here.
    SaveDocumentableItemGroups(dataAccess, sameType);
}

void DocumentationOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    ProgressSteps progress(m_context);
    std::size_t k = 0;
    for (const auto& [item, group] : m_groups) {
        progress.Report(L"Building documentation items " + DocumentationPosition(++k, m_groups.size()));
        if (group->GetForbiddenBy() == ForbiddenBy::Nothing)
            group->BuildXml(document, element);
    }
}

void DocumentationOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    for (const auto& [item, group] : m_groups) {
        for (const auto& section : group->Sections()) {
            // The entries point to options owned by the sections and must not outlive them.
            // Forbidden groups are listed too.
            for (IOption* option : section->Options())
                entries.push_back(
                    {JoinOptionPath({GetName(), group->GetName(), section->GetName(), option->GetName()}), option});
        }
    }
}

void DocumentationOptions::AddSharedSettings(std::vector<std::vector<const IOption*>>& settings) const
{
    // By object type key, field number and kind: the options of the items.
    std::map<std::tuple<std::int32_t, std::int32_t, std::size_t>, std::vector<const IOption*>> fields;
    for (const auto& [item, group] : m_groups) {
        for (const auto& section : group->Sections()) {
            // A const unique_ptr still gives a non-const section, so as_const is needed to pick
            // the const overload of Options.
            const std::vector<const IOption*> options = std::as_const(*section).Options();
            // The kind is the option's position in Options(), 0 to 5, so that order has to be the
            // same for every section.
            for (std::size_t kind = 0; kind < options.size(); ++kind)
                fields[{item.objectTypeKey, section->FieldNumber(), kind}].push_back(options[kind]);
        }
    }
    for (auto& [field, options] : fields) {
        // An option without a partner shares nothing: keys 14 and 24 have one item and give no
        // setting. A field present on all three items of key 15 gives six settings of three
        // options.
        if (options.size() > 1)
            settings.push_back(std::move(options));
    }
}

std::unique_ptr<TopLevelGroup> DocumentationOptions::FromRepository(const InternalOptionsContext& context,
                                                                    const RepositoryOptionsData&,
                                                                    IDataAccessLayer& dataAccess)
{
    return std::make_unique<DocumentationOptions>(context, dataAccess);
}

std::unique_ptr<TopLevelGroup> DocumentationOptions::FromXml(const InternalOptionsContext& context,
                                                             XmlElement groupElement, const FileOptionsData&,
                                                             IDataAccessLayer&)
{
    return std::make_unique<DocumentationOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
