#pragma once
// Group 13, "Other": whether printable diagrams are drawn without shadows,
// kept in ta_ind_4 of the general attributes row of vq_table_attributes.
#include <memory>

#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

class DiagramSection : public OptionSection {
public:
    explicit DiagramSection(const Dao::TableAttributesTableRow& generalAttributes);
    explicit DiagramSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    BooleanOption& RemoveShadow() { return m_removeShadow; }
    const BooleanOption& RemoveShadow() const { return m_removeShadow; }

private:
    BooleanOption m_removeShadow;
};

class OtherOptions : public TopLevelGroup {
public:
    explicit OtherOptions(const Dao::TableAttributesTableRow& generalAttributes);
    explicit OtherOptions(XmlElement groupElement);

    // Updates ta_ind_4 alone; every other column of the row keeps its value.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    const DiagramSection& Diagrams() const { return m_diagrams; }
    DiagramSection& Diagrams() { return m_diagrams; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    DiagramSection m_diagrams;
};

}  // namespace Orvalin::KelOptions
