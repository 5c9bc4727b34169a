#pragma once
// Group 9, "Metadata Versioning": eleven switches saying before which
// changes to repository objects a version of the object's metadata is
// written, kept as "Y" or "N" in the meta_version_ columns of vq_meta.
#include <array>
#include <memory>

#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

class MetadataVersioningSection : public OptionSection {
public:
    static constexpr std::size_t SwitchCount = 11;

    // Every switch off when there are no settings (no vq_meta row).
    explicit MetadataVersioningSection(const std::optional<Dao::IMetaTable::VersioningSettings>& settings);
    explicit MetadataVersioningSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    // In the order they are listed and written.
    std::array<BooleanOption, SwitchCount>& Switches() { return m_switches; }
    const std::array<BooleanOption, SwitchCount>& Switches() const { return m_switches; }

    // The settings the switches stand for, each read with the access check.
    Dao::IMetaTable::VersioningSettings Settings() const;

private:
    std::array<BooleanOption, SwitchCount> m_switches;
};

class MetadataVersioningOptions : public TopLevelGroup {
public:
    explicit MetadataVersioningOptions(const std::optional<Dao::IMetaTable::VersioningSettings>& settings);
    explicit MetadataVersioningOptions(XmlElement groupElement);

    // Writes all eleven columns.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    const MetadataVersioningSection& Section() const { return m_section; }
    MetadataVersioningSection& Section() { return m_section; }

    // Reads the switches itself, not from the row the load read.
    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data,
                                                         IDataAccessLayer& dataAccess);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    MetadataVersioningSection m_section;
};

}  // namespace Orvalin::KelOptions
