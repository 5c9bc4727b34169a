/*
 * Two data type options, for hash keys and for sequence keys, are kept here as sections of one
 * group. Each is built from a repository row or from an XML element, and one constant text record
 * per option supplies its names, default and row key on every path. SaveToRepository hands both
 * options to UpdateDataVaultType, which writes through the StoreValue shared with the custom
 * database targets. BuildXml nests group, section and option, and the XML constructors descend the
 * same way by name.
 */
#include "KelOptions/Groups/DataVaultOptions.h"

#include <optional>
#include <string>

#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "KelOptions/Groups/CustomDatabaseTargets.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const wchar_t* DataVaultGroupName = L"Data Vault";
// Both bounds are given to the option whether it comes from the repository or from XML, so the two
// sources are held to the same range.
constexpr std::uint32_t DataVaultTypeMinimum = 1;
constexpr std::uint32_t DataVaultTypeMaximum = 256;

// Section and option names are also the names looked up in XML, so renaming one stops it matching
// files that use the old name. The storedKey finds the row when loading and when saving; changing
// it leaves the existing row unread.
struct DataVaultTypeText {
    const wchar_t* sectionName;
    const wchar_t* sectionDescription;
    const wchar_t* optionName;
    const wchar_t* optionDescription;
    const wchar_t* defaultType;
    const wchar_t* storedKey;
};

// The default repeats the CHAR(32) that DataTypeColumns lists for dss_change_hash. The two are
// separate constants, so a change to one doesn't reach the other.
constexpr DataVaultTypeText HashKeyTexts{
    L"Hash Keys",          L"Controls how hash keys are represented in the Data Warehouse.",
    L"Hash Key Data Type", L"Data type to use for change hash key columns.",
    L"CHAR(32)",           L"dss_change_hash Data Type"};
constexpr DataVaultTypeText SequenceKeyTexts{
    L"Satellite Multi-Active Sequence Key",
    L"Controls how multi active sequence keys are represented in the Data Warehouse",
    L"Sequence Key Data Type",
    L"Data type to use for Multi Active Sequence key columns.",
    L"INTEGER",
    L"dss_multi_active_sequence Data Type"};

// No row gives nullopt, while a row with an empty value gives an empty text. This differs from
// CustomDefaultTypes::GetDataType, which takes the first of several rows and turns an empty value
// into the default.
std::optional<std::wstring> StoredDataVaultType(IDataAccessLayer& dataAccess, const DataVaultTypeText& texts)
{
    const auto row = Dao::ZeroOrOneRow(dataAccess.GetDatabaseTypeAttributesTable()->GetOne(
        texts.storedKey, CustomDatabaseTargets::CustomTargetPartNumber,
        CustomDatabaseTargets::CustomTargetDatabaseType));
    if (!row)
        return std::nullopt;
    return Rdbms::ToWString(row->dta_value);
}

WideStringOption DataVaultTypeOption(const DataVaultTypeText& texts, std::optional<std::wstring> current)
{
    return WideStringOption(texts.optionName, texts.optionDescription, texts.defaultType, std::move(current),
                            DataVaultTypeMinimum, DataVaultTypeMaximum);
}

WideStringOption DataVaultTypeOption(const DataVaultTypeText& texts, XmlElement sectionElement)
{
    return WideStringOption(texts.optionName, texts.optionDescription, texts.defaultType,
                            FromElement{SelectChildElement(sectionElement, texts.optionName)}, DataVaultTypeMinimum,
                            DataVaultTypeMaximum);
}

void UpdateDataVaultType(Dao::IDatabaseTypeAttributesTable& table, const DataVaultTypeText& texts,
                         const WideStringOption& option)
{
    // This test has to come before the dereference of the current value below. An inaccessible
    // option leaves its row untouched.
    if (!option.IsAccessible())
        return;
    // A repository may lack the row; it is made, as the value saved must be
    // the one read back. A missing row reads as the default, so the default
    // needs none.
    const std::wstring& value = *option.GetCurrentValue();
    // The lookup runs just when the value equals the default. With default CHAR(32): saving
    // CHAR(32) without a row writes nothing; saving CHAR(32) over a row holding CHAR(64) goes on
    // and updates it, or the old type would stay; saving CHAR(64) without a row inserts one.
    if (value == option.GetDefaultValue() && table
                                                 .GetOne(texts.storedKey, CustomDatabaseTargets::CustomTargetPartNumber,
                                                         CustomDatabaseTargets::CustomTargetDatabaseType)
                                                 ->WasEmpty())
        return;
    CustomDatabaseTargets::StoreValue(table, texts.storedKey, value);
}

}  // namespace

void DataVaultTypeSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildOptionsXml(document, CreateXmlElement(document, parent), m_dataType);
}

HashKeysSection::HashKeysSection(IDataAccessLayer& dataAccess)
    : DataVaultTypeSection(HashKeyTexts.sectionName, HashKeyTexts.sectionDescription,
                           DataVaultTypeOption(HashKeyTexts, StoredDataVaultType(dataAccess, HashKeyTexts)))
{}

// The element is the section's own, already selected by the group; the option's element is looked
// up inside it.
HashKeysSection::HashKeysSection(XmlElement element)
    : DataVaultTypeSection(HashKeyTexts.sectionName, HashKeyTexts.sectionDescription,
                           DataVaultTypeOption(HashKeyTexts, element))
{}

SatelliteMultiActiveSequenceKeysSection::SatelliteMultiActiveSequenceKeysSection(IDataAccessLayer& dataAccess)
    : DataVaultTypeSection(SequenceKeyTexts.sectionName, SequenceKeyTexts.sectionDescription,
                           DataVaultTypeOption(SequenceKeyTexts, StoredDataVaultType(dataAccess, SequenceKeyTexts)))
{}

SatelliteMultiActiveSequenceKeysSection::SatelliteMultiActiveSequenceKeysSection(XmlElement element)
    : DataVaultTypeSection(SequenceKeyTexts.sectionName, SequenceKeyTexts.sectionDescription,
                           DataVaultTypeOption(SequenceKeyTexts, element))
{}

// Each section runs its own query while it is being constructed, so a failure in either one leaves
// no group at all.
DataVaultOptions::DataVaultOptions(IDataAccessLayer& dataAccess)
    : TopLevelGroup(DataVaultGroupName), m_hashKeys(dataAccess), m_sequenceKeys(dataAccess)
{}

DataVaultOptions::DataVaultOptions(XmlElement groupElement)
    : TopLevelGroup(DataVaultGroupName),
      m_hashKeys(SelectChildElement(groupElement, HashKeyTexts.sectionName)),
      m_sequenceKeys(SelectChildElement(groupElement, SequenceKeyTexts.sectionName))
{}

// The hash key option is written first. An exception there passes to the caller before the
// sequence key option is tried.
void DataVaultOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IDatabaseTypeAttributesTable> table = dataAccess.GetDatabaseTypeAttributesTable();
    UpdateDataVaultType(*table, HashKeyTexts, m_hashKeys.DataType());
    UpdateDataVaultType(*table, SequenceKeyTexts, m_sequenceKeys.DataType());
}

void DataVaultOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_hashKeys, m_sequenceKeys);
}

void DataVaultOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // The list type is spelled out because the two addresses have different pointer types, from
    // which a plain braced list can't deduce a common one. A path joins three names, such as Data
    // Vault, Hash Keys and Hash Key Data Type. The entries receive pointers to options inside this
    // group, so the group must outlive their use.
    for (DataVaultTypeSection* section : std::initializer_list<DataVaultTypeSection*>{&m_hashKeys, &m_sequenceKeys})
        entries.push_back(
            {JoinOptionPath({GetName(), section->GetName(), section->DataType().GetName()}), &section->DataType()});
}

std::unique_ptr<TopLevelGroup> DataVaultOptions::FromRepository(const InternalOptionsContext&,
                                                                const RepositoryOptionsData&,
                                                                IDataAccessLayer& dataAccess)
{
    return std::make_unique<DataVaultOptions>(dataAccess);
}

// Just the element matters here: the repository isn't consulted for options that the file leaves
// out.
std::unique_ptr<TopLevelGroup> DataVaultOptions::FromXml(const InternalOptionsContext&, XmlElement groupElement,
                                                         const FileOptionsData&, IDataAccessLayer&)
{
    return std::make_unique<DataVaultOptions>(groupElement);
}

}  // namespace Orvalin::KelOptions
