/*
 * Carries three identification values between a metadata row, XML and option objects. Either
 * factory builds the group, whose section makes its options with texts that depend on the context:
 * the brand name and the platform's word for a schema. Saving does not rely on the row seen at
 * construction. It reads the row again, lays the accessible options over it and writes the three
 * values back in one call.
 */
#include "KelOptions/Groups/RepositoryIdentificationOptions.h"

#include <stdexcept>

#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Common/RowSet.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const wchar_t* GroupName = L"Repository Identification";
constexpr const wchar_t* SectionName = L"Repository";
constexpr const wchar_t* SectionDescription = L"Repository Options";
constexpr const wchar_t* RepositoryNameTitle = L"Repository Name";
constexpr const wchar_t* RepositoryTypeTitle = L"Repository Type";
constexpr const wchar_t* RepositoryTypeDescription =
    L"The repository type should reflect the environment. For example a 'Production' type should be chosen for the "
    L"production environment.";
// Upper bounds given to the two text options, each with a lower bound of 0. Both constructors pass
// the same pair, so a value meets the same limits whether it comes from the row or from XML.
constexpr std::uint32_t RepositoryNameMaximum = 64;
constexpr std::uint32_t DataWarehouseSchemaMaximum = 1024;

constexpr const char* IdentificationMissingText =
    "The Repository Identification options were not found in the Metadata Repository";

// Built on each call because the brand name comes from the settings and appears twice in the text.
std::wstring RepositoryNameDescription(const InternalOptionsContext& context)
{
    const std::wstring& company = context.Settings().brandName;
    return L"The repository name can be set. This appears in the top left hand corner of the title bar in " + company +
           L".\nRestart " + company + L" for repository name changes to take effect.";
}

// "Database" on Teradata, "Schema" elsewhere.
std::wstring DataWarehouseWord(const InternalOptionsContext& context)
{
    return context.IsTeradata() ? L"Database" : L"Schema";
}

// Gives "Data Warehouse Database" on Teradata and "Data Warehouse Schema" elsewhere. The XML
// constructor also looks the element up by this title, so the key it searches for depends on the
// platform of the context, not on the file being read.
std::wstring DataWarehouseTitle(const InternalOptionsContext& context)
{
    return L"Data Warehouse " + DataWarehouseWord(context);
}

std::wstring DataWarehouseDescription(const InternalOptionsContext& context)
{
    return L"The " + DataWarehouseWord(context) +
           L" of the data warehouse is used by the scheduler. You should not normally need to change this value.";
}

// No code, or one of another length: Development. A single character is
// taken as it is, upper case only.
RepositoryType TypeOfCode(const Dao::TextColumn& column)
{
    const std::optional<std::wstring> code = Rdbms::ToOptionalWString(column);
    // An empty code and a long one such as "PX" end here as Development. A lone "p" passes this
    // test, matches no case below and throws.
    if (!code || code->size() != 1)
        return RepositoryType::Development;
    switch ((*code)[0]) {
        case L'A':
            return RepositoryType::Acceptance;
        case L'D':
            return RepositoryType::Development;
        case L'P':
            return RepositoryType::Production;
        case L'T':
            return RepositoryType::Test;
        default:
            // The exception leaves through the section's constructor, so FromRepository yields no
            // group at all for such a row.
            throw std::runtime_error("Invalid repository type");
    }
}

// The enumeration option is given its conversions as two callables: this one turns a value into
// text, TypeFromText turns text back into a value. They have to stay inverse to each other for a
// saved file to read back the same type.
EnumToText<RepositoryType> TypeToText()
{
    return [](RepositoryType value) { return RepositoryTypeToText(value); };
}

EnumFromText<RepositoryType> TypeFromText()
{
    return [](const std::wstring& text) { return RepositoryTypeFromText(text); };
}

}  // namespace

// For each option the default comes before the current value. The schema is passed as an optional,
// which keeps a missing schema apart from an empty one, and its default comes from the settings
// rather than from a constant.
RepositorySection::RepositorySection(const InternalOptionsContext& context, const Dao::MetaTableRow& row)
    : OptionSection(SectionName, SectionDescription),
      m_repositoryName(RepositoryNameTitle, RepositoryNameDescription(context), L"", Rdbms::ToWString(row.meta_name),
                       0u, RepositoryNameMaximum),
      m_repositoryType(RepositoryTypeTitle, RepositoryTypeDescription, RepositoryType::Development,
                       TypeOfCode(row.meta_type_code), TypeToText(), TypeFromText()),
      m_dataWarehouseSchema(DataWarehouseTitle(context), DataWarehouseDescription(context),
                            context.Settings().defaultDwSchema, Rdbms::ToOptionalWString(row.meta_dss_schema), 0u,
                            DataWarehouseSchemaMaximum)
{}

// Uses the same titles, defaults and limits as the row constructor; only the source of the current
// values differs. FromElement marks that source as XML, and each option is looked up by its own
// title.
RepositorySection::RepositorySection(const InternalOptionsContext& context, XmlElement element)
    : OptionSection(SectionName, SectionDescription),
      m_repositoryName(RepositoryNameTitle, RepositoryNameDescription(context), L"",
                       FromElement{SelectChildElement(element, RepositoryNameTitle)}, 0u, RepositoryNameMaximum),
      m_repositoryType(RepositoryTypeTitle, RepositoryTypeDescription, RepositoryType::Development,
                       FromElement{SelectChildElement(element, RepositoryTypeTitle)}, TypeToText(), TypeFromText()),
      m_dataWarehouseSchema(
          DataWarehouseTitle(context), DataWarehouseDescription(context), context.Settings().defaultDwSchema,
          FromElement{SelectChildElement(element, DataWarehouseTitle(context))}, 0u, DataWarehouseSchemaMaximum)
{}

void RepositorySection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_repositoryName, m_repositoryType, m_dataWarehouseSchema);
}

RepositoryIdentificationOptions::RepositoryIdentificationOptions(const InternalOptionsContext& context,
                                                                 const Dao::MetaTableRow& row)
    : TopLevelGroup(GroupName), m_section(context, row)
{}

RepositoryIdentificationOptions::RepositoryIdentificationOptions(const InternalOptionsContext& context,
                                                                 XmlElement groupElement)
    : TopLevelGroup(GroupName), m_section(context, SelectChildElement(groupElement, SectionName))
{}

void RepositoryIdentificationOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IMetaTable> table = dataAccess.GetMetaTable();
    // The table is expected to hold at most one row. Reading it here supplies the values to keep
    // for options that are not accessible.
    const auto row = Dao::ZeroOrOneRow(table->SelectAll());
    // Thrown before anything is written, so a failed save leaves the table as it was.
    if (!row)
        throw std::runtime_error(IdentificationMissingText);

    std::wstring name = Rdbms::ToWString(row->meta_name);
    std::optional<wchar_t> code;
    // Applies the same length test as TypeOfCode, but without checking the letter. A code of
    // another length leaves `code` empty unless the type option fills it below.
    if (const auto stored = Rdbms::ToOptionalWString(row->meta_type_code); stored && stored->size() == 1)
        code = (*stored)[0];
    std::optional<std::wstring> schema = Rdbms::ToOptionalWString(row->meta_dss_schema);

    // An accessible name option without a current value keeps the stored name, because the
    // fallback is the name just read.
    if (m_section.RepositoryName().IsAccessible())
        name = m_section.RepositoryName().GetCurrentValue().value_or(name);
    // The value is dereferenced without a test, so an accessible type option must have a current
    // value.
    if (m_section.RepositoryTypeOption().IsAccessible())
        code = RepositoryTypeToCode(*m_section.RepositoryTypeOption().GetCurrentValue());
    // Unlike the name, the schema has no fallback: an accessible option without a value replaces
    // the stored schema with none.
    if (m_section.DataWarehouseSchema().IsAccessible())
        schema = m_section.DataWarehouseSchema().GetCurrentValue();
    table->UpdateIdentification(name, code, schema);
}

void RepositoryIdentificationOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_section);
}

void RepositoryIdentificationOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // The list type is spelled out because the three pointers have different option types, from
    // which a plain braced list could not deduce a common one. Each entry pairs the path of group,
    // section and option names with a pointer into m_section, so the group must outlive the
    // entries.
    for (IOption* option : std::initializer_list<IOption*>{
             &m_section.DataWarehouseSchema(), &m_section.RepositoryName(), &m_section.RepositoryTypeOption()})
        entries.push_back({JoinOptionPath({GetName(), m_section.GetName(), option->GetName()}), option});
}

std::unique_ptr<TopLevelGroup> RepositoryIdentificationOptions::FromRepository(const InternalOptionsContext& context,
                                                                               const RepositoryOptionsData& data,
                                                                               IDataAccessLayer&)
{
    // The row was loaded beforehand into `data`, so the data access layer is not needed here.
    return std::make_unique<RepositoryIdentificationOptions>(context, data.identification);
}

std::unique_ptr<TopLevelGroup> RepositoryIdentificationOptions::FromXml(const InternalOptionsContext& context,
                                                                        XmlElement groupElement, const FileOptionsData&,
                                                                        IDataAccessLayer&)
{
    return std::make_unique<RepositoryIdentificationOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
