#pragma once
// The documentation fields of one documentable item (an object type, or the
// columns, measures, measure groups or dimensions of one): up to sixteen
// fields, each with its tab name, label, end-user visibility, placement
// before the columns, order and cascading. An object type's fields live in
// its vq_meta_doc row; without a row they take the fixed field defaults.
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Rows/AdminRows.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionSection.h"
#include "KelOptions/OptionsContext.h"

namespace Orvalin::KelOptions {

struct DocumentableItem {
    // A repository object type key, 1 to 33.
    std::int32_t objectTypeKey = 0;
    // 0 the object type itself, 1 its columns, 2 its measures, 3 its measure
    // groups, 4 its dimensions.
    std::int32_t itemType = 0;

    auto operator<=>(const DocumentableItem&) const = default;
};

inline constexpr std::int32_t DocumentationFieldCount = 16;

// Whether an item has field N (1 to 16) on a repository of the RDBMS type:
// all sixteen, except on Teradata, where fewer fields are documented.
bool HasDocumentationField(std::int32_t rdbmsType, const DocumentableItem& item, std::int32_t fieldNumber);

// The beginning of the option names of field N: the display name, the item
// type's word, "Documentation", N and a blank ("Dimension Column
// Documentation 3 "). std::runtime_error "Invalid documentable item type"
// for an item type outside 0 to 4.
std::wstring DocumentationOptionPrefix(const std::wstring& displayName, std::int32_t itemType,
                                       std::int32_t fieldNumber);

class DocumentableItemSection : public OptionSection {
public:
    // From the object type's row; without a row, the field defaults.
    DocumentableItemSection(const DocumentableItem& item, const std::wstring& displayName, std::int32_t fieldNumber,
                            const std::optional<Dao::MetaDocTableRow>& row);
    // From the group's element (null: the defaults); names and labels are
    // held to their lengths.
    DocumentableItemSection(const DocumentableItem& item, const std::wstring& displayName, std::int32_t fieldNumber,
                            XmlElement groupElement);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    std::int32_t FieldNumber() const { return m_fieldNumber; }
    WideStringOption& Name() { return m_name; }
    const WideStringOption& Name() const { return m_name; }
    WideStringOption& Label() { return m_label; }
    const WideStringOption& Label() const { return m_label; }
    BooleanOption& User() { return m_user; }
    const BooleanOption& User() const { return m_user; }
    BooleanOption& BeforeColumns() { return m_beforeColumns; }
    const BooleanOption& BeforeColumns() const { return m_beforeColumns; }
    UnsignedInt32Option& Order() { return m_order; }
    const UnsignedInt32Option& Order() const { return m_order; }
    BooleanOption& Cascade() { return m_cascade; }
    const BooleanOption& Cascade() const { return m_cascade; }

    // The six options in their order.
    std::vector<IOption*> Options();
    std::vector<const IOption*> Options() const;

private:
    std::int32_t m_fieldNumber;
    WideStringOption m_name;
    WideStringOption m_label;
    BooleanOption m_user;
    BooleanOption m_beforeColumns;
    UnsignedInt32Option m_order;
    BooleanOption m_cascade;
};

class DocumentableItemGroup : public OptionGroup {
public:
    // Reads the object type's vq_meta_doc row (at most one).
    DocumentableItemGroup(const DocumentableItem& item, const std::wstring& displayName,
                          const InternalOptionsContext& context, IDataAccessLayer& dataAccess);
    // From its element inside the Documentation element (null: the defaults).
    DocumentableItemGroup(const DocumentableItem& item, const std::wstring& displayName,
                          const InternalOptionsContext& context, XmlElement documentationElement);

    // Writes to the object type's row what this group's fields hold and the
    // row does not (SaveDocumentableItemGroups of this group alone).
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    // The group's element carries the group's name in "Name".
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const DocumentableItem& Item() const { return m_item; }
    std::vector<std::unique_ptr<DocumentableItemSection>>& Sections() { return m_sections; }
    const std::vector<std::unique_ptr<DocumentableItemSection>>& Sections() const { return m_sections; }

private:
    DocumentableItem m_item;
    std::vector<std::unique_ptr<DocumentableItemSection>> m_sections;
};

// Saves the groups of one object type's items into its one vq_meta_doc row.
// Each group writes only the fields it holds; a field no group holds keeps
// what is stored. A group's value differs from what is stored when it is not
// what the row reads as to that group (a NULL column reading as the item's
// field default). Where the groups give one column different values, the
// first (in item order) that differs from what is stored is written, so an
// edit of one item's field is not undone by another item's unedited copy of
// it; a column no group changes is not written, and an unchanged set of
// groups sends nothing. No row is inserted: without one a group's value
// other than the field default fails with an UnsavedValueException naming
// the row.
void SaveDocumentableItemGroups(IDataAccessLayer& dataAccess, const std::vector<const DocumentableItemGroup*>& groups);

}  // namespace Orvalin::KelOptions
