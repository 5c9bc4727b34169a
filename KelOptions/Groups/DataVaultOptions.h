#pragma once
// Group 11, "Data Vault": the data types of change hash key columns and of
// the multi-active sequence key columns of satellites, kept with the custom
// target data types in vq_database_type_attributes (database type 13). The
// group only updates those two rows; it never adds them.
#include <memory>
#include <vector>

#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

// A section of one data type option.
class DataVaultTypeSection : public OptionSection {
public:
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    WideStringOption& DataType() { return m_dataType; }
    const WideStringOption& DataType() const { return m_dataType; }

protected:
    DataVaultTypeSection(std::wstring name, std::wstring description, WideStringOption dataType)
        : OptionSection(std::move(name), std::move(description)), m_dataType(std::move(dataType))
    {}

private:
    WideStringOption m_dataType;
};

class HashKeysSection : public DataVaultTypeSection {
public:
    // The stored row's value (NULL as empty), or the default without a row;
    // more than one row fails with the more-rows text.
    explicit HashKeysSection(IDataAccessLayer& dataAccess);
    explicit HashKeysSection(XmlElement element);
};

class SatelliteMultiActiveSequenceKeysSection : public DataVaultTypeSection {
public:
    explicit SatelliteMultiActiveSequenceKeysSection(IDataAccessLayer& dataAccess);
    explicit SatelliteMultiActiveSequenceKeysSection(XmlElement element);
};

class DataVaultOptions : public TopLevelGroup {
public:
    explicit DataVaultOptions(IDataAccessLayer& dataAccess);
    explicit DataVaultOptions(XmlElement groupElement);

    // Updates the rows of the accessible options; a missing row stays
    // missing, so its value is not kept.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    HashKeysSection& HashKeys() { return m_hashKeys; }
    SatelliteMultiActiveSequenceKeysSection& SequenceKeys() { return m_sequenceKeys; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data,
                                                         IDataAccessLayer& dataAccess);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData& data, IDataAccessLayer& dataAccess);

private:
    HashKeysSection m_hashKeys;
    SatelliteMultiActiveSequenceKeysSection m_sequenceKeys;
};

}  // namespace Orvalin::KelOptions
