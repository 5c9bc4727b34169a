/*
 * Documentation settings are held as one section of six options per documentation field of an
 * item. Items with the same object type key share one repository row, whose columns are arrays
 * indexed by field number minus one. Both group constructors ask HasDocumentationField which
 * fields an item has, then fill the sections from that row or from XML. Because several groups can
 * map to the same columns, SaveDocumentableItemGroups first collects the changes of all of them,
 * then checks that they agree, and then makes a single update.
 */
#include "KelOptions/Groups/DocumentableItemGroup.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Admin/MetaDocTable.h"
#include "DaoLib/Common/RowSet.h"
#include "KelOptions/CatalogueTexts.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {

constexpr std::int32_t DocTeradataRepository = 4;
// The two maxima apply to values read from XML. The constructor that reads the repository row
// passes no bounds for name and label, so a longer stored text isn't measured against them.
constexpr std::uint32_t DocumentationNameMaximum = 24;
constexpr std::uint32_t DocumentationLabelMaximum = 256;

constexpr const wchar_t* DocNameDescription = L"Sets the name of the appropriate tab in the properties dialog.";
constexpr const wchar_t* DocLabelDescription = L"Sets the label or description of the appropriate documentation tab.";
constexpr const wchar_t* DocUserDescription =
    L"Defines if the documentation information is visible to end users and included in end user documentation.";
constexpr const wchar_t* DocBeforeColumnsDescription =
    L"Defines if the documentation tab information is shown in the documentation before or after the column "
    L"information.";
constexpr const wchar_t* DocOrderDescription =
    L"Defines the order that this field appears in the properties dialog tabs.";
constexpr const wchar_t* DocCascadeDescription =
    L"Defines if the documentation information should be copied across new objects.";

// The group name's ending per item type.
std::wstring DocItemTypeSuffix(std::int32_t itemType)
{
    switch (itemType) {
        case 0:
            return L"";
        case 1:
            return L" Column";
        case 2:
            return L" Measure";
        case 3:
            return L" MeasureGroup";
        case 4:
            return L" Dimension";
        default:
            throw std::runtime_error("Invalid documentable item type");
    }
}

// The item type isn't part of this name, so a table group and its column group with the same
// display name have equally named sections. They are told apart by the group element around them.
std::wstring DocSectionName(const std::wstring& displayName, std::int32_t fieldNumber)
{
    return displayName + L" Documentation Field " + std::to_wstring(fieldNumber);
}

// The field default of field N is the tab N - 1 of the item.
DocumentationDefault DocFieldDefault(const DocumentableItem& item, std::int32_t fieldNumber)
{
    return FindDocumentationDefault(item.objectTypeKey, item.itemType, fieldNumber - 1);
}

std::wstring DocSectionDescription(const std::wstring& displayName, std::int32_t fieldNumber)
{
    return DocSectionName(displayName, fieldNumber) +
           L" sets the values for the appropriate tab in the properties dialog";
}

// The columns argument is a pointer to an array member of the row, so one function serves md_user,
// md_before and md_cascade. Field 3 reads element 2. A missing row gives nullopt, which leaves the
// option to its default.
std::optional<bool> DocStoredFlag(const std::optional<Dao::MetaDocTableRow>& row,
                                  const Dao::TextColumn (Dao::MetaDocTableRow::*columns)[Dao::IMetaDocTable::ItemCount],
                                  std::int32_t fieldNumber)
{
    if (!row)
        return std::nullopt;
    return IsYesFlag(((*row).*columns)[fieldNumber - 1]);
}

std::optional<std::wstring> DocStoredText(
    const std::optional<Dao::MetaDocTableRow>& row,
    const Dao::TextColumn (Dao::MetaDocTableRow::*columns)[Dao::IMetaDocTable::ItemCount], std::int32_t fieldNumber)
{
    if (!row)
        return std::nullopt;
    return Rdbms::ToOptionalWString(((*row).*columns)[fieldNumber - 1]);
}

// NULL fails with "Can't access null object".
std::optional<std::uint32_t> DocStoredOrder(const std::optional<Dao::MetaDocTableRow>& row, std::int32_t fieldNumber)
{
    if (!row)
        return std::nullopt;
    // A negative order wraps: -1 is held as 4294967295. The save casts back to a signed number,
    // which gives -1 again.
    return static_cast<std::uint32_t>(row->md_order[fieldNumber - 1].Value());
}

std::wstring DocOptionName(const DocumentableItem& item, const std::wstring& displayName, std::int32_t fieldNumber,
                           const wchar_t* word)
{
    return DocumentationOptionPrefix(displayName, item.itemType, fieldNumber) + word;
}

FromElement DocOptionElement(XmlElement sectionElement, const std::wstring& name)
{
    return FromElement{SelectChildElement(sectionElement, name)};
}

}  // namespace

// For any repository type but DocTeradataRepository, every field exists. Otherwise the rules below
// only take fields away, so their order doesn't matter and a field exists when none of them hits.
// For example, key 23 with item type 1 keeps fields 1 to 3: the rule for the key drops those above
// 3, and the rule for the type would allow 1 to 5 and 8.
bool HasDocumentationField(std::int32_t rdbmsType, const DocumentableItem& item, std::int32_t fieldNumber)
{
    if (rdbmsType != DocTeradataRepository)
        return true;
    const std::int32_t key = item.objectTypeKey;
    const std::int32_t type = item.itemType;
    const std::int32_t n = fieldNumber;
    // Key 15 has no fields for item type 0, and just field 1 for item types 1 and 4.
    if (key == 15 && (type == 0 || ((type == 1 || type == 4) && n > 1)))
        return false;
    if ((key == 23 || key == 24) && n > 3)
        return false;
    if (type == 1 && !((n >= 1 && n <= 5) || n == 8))
        return false;
    if (type == 0 && n > 8)
        return false;
    // For these keys, item type 0 is left with field 8 alone, which the limit of 8 above still
    // lets through.
    if ((key == 8 || key == 13) && type == 0 && n != 8)
        return false;
    return true;
}

std::wstring DocumentationOptionPrefix(const std::wstring& displayName, std::int32_t itemType, std::int32_t fieldNumber)
{
    // The position in this list is the item type, so the order must match the cases of
    // DocItemTypeSuffix. The range check below guards the index.
    static const wchar_t* const words[] = {L"", L" Column", L" Measure", L" Measure Group", L" Dimension"};
    if (itemType < 0 || itemType > 4)
        throw std::runtime_error("Invalid documentable item type");
    // The trailing space lets the caller append the option's own word: display name Stage, item
    // type 1 and field 3 give "Stage Column Documentation 3 ", and then Name or Label follows.
    return displayName + words[itemType] + L" Documentation " + std::to_wstring(fieldNumber) + L" ";
}

// Without a row, each option gets no stored value and falls back to its default; for the order
// that is the field number itself, for the cascade flag true. The save relies on this constructor
// too, to work out what the repository currently reads as.
DocumentableItemSection::DocumentableItemSection(const DocumentableItem& item, const std::wstring& displayName,
                                                 std::int32_t fieldNumber,
                                                 const std::optional<Dao::MetaDocTableRow>& row)
    : OptionSection(DocSectionName(displayName, fieldNumber), DocSectionDescription(displayName, fieldNumber)),
      m_fieldNumber(fieldNumber),
      m_name(DocOptionName(item, displayName, fieldNumber, L"Name"), DocNameDescription,
             std::wstring(DocFieldDefault(item, fieldNumber).tabName),
             DocStoredText(row, &Dao::MetaDocTableRow::md_short, fieldNumber), std::nullopt, std::nullopt),
      m_label(DocOptionName(item, displayName, fieldNumber, L"Label"), DocLabelDescription,
              std::wstring(DocFieldDefault(item, fieldNumber).label),
              DocStoredText(row, &Dao::MetaDocTableRow::md_label, fieldNumber), std::nullopt, std::nullopt),
      m_user(DocOptionName(item, displayName, fieldNumber, L"User"), DocUserDescription,
             DocFieldDefault(item, fieldNumber).endUser,
             DocStoredFlag(row, &Dao::MetaDocTableRow::md_user, fieldNumber)),
      m_beforeColumns(DocOptionName(item, displayName, fieldNumber, L"Before Columns"), DocBeforeColumnsDescription,
                      DocFieldDefault(item, fieldNumber).beforeColumns,
                      DocStoredFlag(row, &Dao::MetaDocTableRow::md_before, fieldNumber)),
      m_order(DocOptionName(item, displayName, fieldNumber, L"Order"), DocOrderDescription,
              static_cast<std::uint32_t>(fieldNumber), DocStoredOrder(row, fieldNumber), std::nullopt, std::nullopt),
      m_cascade(DocOptionName(item, displayName, fieldNumber, L"Cascade"), DocCascadeDescription, true,
                DocStoredFlag(row, &Dao::MetaDocTableRow::md_cascade, fieldNumber))
{}

// Delegating with an empty row sets the section and option names first, and the body uses those
// names to find the elements. Each option is then replaced as a whole; the new one is complete
// before the assignment, so reading the old option's name in the same statement is fine.
DocumentableItemSection::DocumentableItemSection(const DocumentableItem& item, const std::wstring& displayName,
                                                 std::int32_t fieldNumber, XmlElement groupElement)
    : DocumentableItemSection(item, displayName, fieldNumber, std::optional<Dao::MetaDocTableRow>())
{
    const XmlElement element = SelectChildElement(groupElement, GetName());
    const DocumentationDefault defaults = DocFieldDefault(item, fieldNumber);
    m_name = WideStringOption(m_name.GetName(), DocNameDescription, std::wstring(defaults.tabName),
                              DocOptionElement(element, m_name.GetName()), 0u, DocumentationNameMaximum);
    m_label = WideStringOption(m_label.GetName(), DocLabelDescription, std::wstring(defaults.label),
                               DocOptionElement(element, m_label.GetName()), 0u, DocumentationLabelMaximum);
    m_user = BooleanOption(m_user.GetName(), DocUserDescription, defaults.endUser,
                           DocOptionElement(element, m_user.GetName()));
    m_beforeColumns = BooleanOption(m_beforeColumns.GetName(), DocBeforeColumnsDescription, defaults.beforeColumns,
                                    DocOptionElement(element, m_beforeColumns.GetName()));
    // Unlike name and label, the order gets no bounds when read from a file.
    m_order = UnsignedInt32Option(m_order.GetName(), DocOrderDescription, static_cast<std::uint32_t>(fieldNumber),
                                  DocOptionElement(element, m_order.GetName()), std::nullopt, std::nullopt);
    m_cascade =
        BooleanOption(m_cascade.GetName(), DocCascadeDescription, true, DocOptionElement(element, m_cascade.GetName()));
}

void DocumentableItemSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_name, m_label, m_user, m_beforeColumns, m_order, m_cascade);
}

// The pointers refer to members of this section and last as long as it does. Both overloads and
// BuildXml keep the same order of options.
std::vector<IOption*> DocumentableItemSection::Options()
{
    return {&m_name, &m_label, &m_user, &m_beforeColumns, &m_order, &m_cascade};
}

std::vector<const IOption*> DocumentableItemSection::Options() const
{
    return {&m_name, &m_label, &m_user, &m_beforeColumns, &m_order, &m_cascade};
}

DocumentableItemGroup::DocumentableItemGroup(const DocumentableItem& item, const std::wstring& displayName,
                                             const InternalOptionsContext& context, IDataAccessLayer& dataAccess)
    : OptionGroup(displayName + DocItemTypeSuffix(item.itemType)), m_item(item)
{
    // Every item of one object type reads the same row.
    const std::optional<Dao::MetaDocTableRow> row =
        Dao::ZeroOrOneRow(dataAccess.GetMetaDocTable()->GetByObjectTypeKey(item.objectTypeKey));
    // Skipped fields leave no gap in m_sections, so a section's position is not its field number.
    // Key 8 with item type 0 on the restricted repository type has one section, at position 0,
    // with field number 8. Use FieldNumber() to address a column.
    for (std::int32_t n = 1; n <= DocumentationFieldCount; ++n) {
        if (HasDocumentationField(context.Settings().rdbmsType, item, n))
            m_sections.push_back(std::make_unique<DocumentableItemSection>(item, displayName, n, row));
    }
}

DocumentableItemGroup::DocumentableItemGroup(const DocumentableItem& item, const std::wstring& displayName,
                                             const InternalOptionsContext& context, XmlElement documentationElement)
    : OptionGroup(displayName + DocItemTypeSuffix(item.itemType)), m_item(item)
{
    // The section constructor gets the group's element, not the documentation element, because
    // section names can repeat between groups.
    const XmlElement element = SelectChildElement(documentationElement, GetName());
    for (std::int32_t n = 1; n <= DocumentationFieldCount; ++n) {
        if (HasDocumentationField(context.Settings().rdbmsType, item, n))
            m_sections.push_back(std::make_unique<DocumentableItemSection>(item, displayName, n, element));
    }
}

void DocumentableItemGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // A group saved alone is compared with the stored row but not with other groups of its object
    // type. To have conflicts between them found, pass those groups together in one call.
    SaveDocumentableItemGroups(dataAccess, {this});
}

void DocumentableItemGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    document.SetAttribute(element, L"Name", GetName());
    for (const auto& section : m_sections)
        BuildMembersXml(document, element, *section);
}

// All groups must have the same object type key: it is taken from the first one and not compared
// with the others. The pointers must not be null.
void SaveDocumentableItemGroups(IDataAccessLayer& dataAccess, const std::vector<const DocumentableItemGroup*>& groups)
{
    if (groups.empty())
        return;
    const std::int32_t key = groups.front()->Item().objectTypeKey;
    const std::shared_ptr<Dao::IMetaDocTable> table = dataAccess.GetMetaDocTable();
    const std::optional<Dao::MetaDocTableRow> row = Dao::ZeroOrOneRow(table->GetByObjectTypeKey(key));
    // What is stored is what the row reads as to each group: a NULL column
    // reads as the field's default for that item, and so does every column
    // of a missing row.
    struct Field {
        // Pairs the section to save with a second one built from the stored row. The first is
        // borrowed from its group; the second is built with an empty display name, as just its
        // values are compared.
        const DocumentableItemSection* section;
        DocumentableItemSection stored;
    };
    std::vector<Field> fields;
    for (const DocumentableItemGroup* group : groups) {
        for (const auto& section : group->Sections())
            fields.push_back(
                {section.get(), DocumentableItemSection(group->Item(), std::wstring(), section->FieldNumber(), row)});
    }
    // One column per kind and field number; the option that gave it its
    // value, when one did.
    Dao::IMetaDocTable::ItemChanges changes;
    // Six slots per field, in the order of the calls below: label, short label, before, user,
    // cascade, order. The braces set them all to null, which means that no option has written the
    // column.
    std::array<std::array<const IOption*, 6>, Dao::IMetaDocTable::ItemCount> writers{};
    const IOption* firstChanged = nullptr;
    for (const Field& field : fields) {
        const std::size_t at = static_cast<std::size_t>(field.section->FieldNumber() - 1);
        Dao::IMetaDocTable::ItemChange& change = changes[at];
        std::size_t kind = 0;
        const auto take = [&](auto& column, const auto& option, const auto& stored, auto stores) {
            // The counter advances before any return, or a skipped option would shift the slots of
            // those after it.
            const std::size_t index = kind++;
            // The first differing option claims the column, and later groups can't overwrite it.
            // With a stored order of 3, group A at 5 and group B at 7, the change becomes 5 and B
            // is left to the second pass. The access test also ensures that there is a value to
            // dereference.
            if (column || !option.IsAccessible() || option.GetCurrentValue() == stored.GetCurrentValue())
                return;
            column = stores(*option.GetCurrentValue());
            writers[at][index] = &option;
            if (firstChanged == nullptr)
                firstChanged = &option;
        };
        const auto asText = [](const std::wstring& value) { return value; };
        const auto asFlag = [](bool value) { return std::wstring(BooleanToYesNo(value)); };
        take(change.label, field.section->Label(), field.stored.Label(), asText);
        take(change.shortLabel, field.section->Name(), field.stored.Name(), asText);
        take(change.beforeCode, field.section->BeforeColumns(), field.stored.BeforeColumns(), asFlag);
        take(change.userCode, field.section->User(), field.stored.User(), asFlag);
        take(change.cascadeCode, field.section->Cascade(), field.stored.Cascade(), asFlag);
        take(change.order, field.section->Order(), field.stored.Order(),
             [](std::uint32_t value) { return static_cast<std::int32_t>(value); });
    }
    // No documentation row is made here: an edit it would have held is lost
    // without it.
    if (!row) {
        // Without a row, a save that changes nothing ends quietly; the exception names the first
        // changed option, in the order of groups and sections given.
        if (firstChanged != nullptr)
            throw UnsavedValueException(*firstChanged,
                                        L"the repository has no documentation row of " + ObjectTypeDisplayName(key) +
                                            L" (vq_meta_doc, object type key " + std::to_wstring(key) + L")");
        return;
    }
    // The items of one object type show one field the same: a file giving
    // two of them different values for it is refused, as either would undo
    // the other at the next import of the same file.
    for (const Field& field : fields) {
        const std::size_t at = static_cast<std::size_t>(field.section->FieldNumber() - 1);
        const Dao::IMetaDocTable::ItemChange& change = changes[at];
        std::size_t kind = 0;
        const auto check = [&](const auto& column, const auto& option, auto reads) {
            // The calls below must keep the order of the take calls, or an option would be matched
            // with the wrong writer. A column with a value always has a writer, so the pointer can
            // be used in the message.
            const IOption* writer = writers[at][kind++];
            if (!column || writer == &option || !option.IsAccessible())
                return;
            // The pending column is turned back into the option's own type before comparing, so a
            // flag stored as Y is compared as true.
            if (*option.GetCurrentValue() != reads(*column))
                throw UnsavedValueException(option, L"it is one setting with \"" + writer->GetName() + L"\", field " +
                                                        std::to_wstring(at + 1) + L" of the documentation row of " +
                                                        ObjectTypeDisplayName(key) +
                                                        L", which the file gives the value \"" +
                                                        writer->GetCurrentValueTextUnchecked().value_or(L"") + L"\"");
        };
        const auto asText = [](const std::wstring& text) { return text; };
        const auto asFlag = [](const std::wstring& code) { return code == L"Y"; };
        check(change.label, field.section->Label(), asText);
        check(change.shortLabel, field.section->Name(), asText);
        check(change.beforeCode, field.section->BeforeColumns(), asFlag);
        check(change.userCode, field.section->User(), asFlag);
        check(change.cascadeCode, field.section->Cascade(), asFlag);
        check(change.order, field.section->Order(),
              [](std::int32_t order) { return static_cast<std::uint32_t>(order); });
    }
    // All refusals come before this single update, so a conflict leaves the row as it was. The
    // call is made even when no column has changed.
    table->UpdateItems(key, L"Y", changes);
}

}  // namespace Orvalin::KelOptions
