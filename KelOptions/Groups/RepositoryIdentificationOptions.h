#pragma once
// Group 0, "Repository Identification": the repository's name, the kind of
// environment it serves and the schema (on Teradata the database) of the
// data warehouse the scheduler works in, all three from the one vq_meta row.
#include <memory>

#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionEnumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

class RepositorySection : public OptionSection {
public:
    // Current values from the vq_meta row; "Invalid repository type" for a
    // one-character type code other than A, D, P or T.
    RepositorySection(const InternalOptionsContext& context, const Dao::MetaTableRow& row);
    // Current values from the section's element (null: the defaults).
    RepositorySection(const InternalOptionsContext& context, XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const WideStringOption& RepositoryName() const { return m_repositoryName; }
    const EnumerationOption<RepositoryType>& RepositoryTypeOption() const { return m_repositoryType; }
    const WideStringOption& DataWarehouseSchema() const { return m_dataWarehouseSchema; }
    WideStringOption& RepositoryName() { return m_repositoryName; }
    EnumerationOption<RepositoryType>& RepositoryTypeOption() { return m_repositoryType; }
    WideStringOption& DataWarehouseSchema() { return m_dataWarehouseSchema; }

private:
    WideStringOption m_repositoryName;
    EnumerationOption<RepositoryType> m_repositoryType;
    WideStringOption m_dataWarehouseSchema;
};

class RepositoryIdentificationOptions : public TopLevelGroup {
public:
    RepositoryIdentificationOptions(const InternalOptionsContext& context, const Dao::MetaTableRow& row);
    RepositoryIdentificationOptions(const InternalOptionsContext& context, XmlElement groupElement);

    // Writes the three values into the vq_meta row; "The Repository
    // Identification options were not found in the Metadata Repository" when
    // the table has none.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // The data warehouse option, then the name, then the type.
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    const RepositorySection& Section() const { return m_section; }
    RepositorySection& Section() { return m_section; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    RepositorySection m_section;
};

}  // namespace Orvalin::KelOptions
