#pragma once
// Group 7, "Scheduler": whether the scheduler logs on as an operating-system
// authenticated user, kept in vq_meta's meta_satellite_ind ("A" when it
// does). Only Oracle repositories have it; elsewhere the group is forbidden,
// so it is neither written to options files nor saved, while its option is
// still listed.
#include <memory>

#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

class SchedulerGeneralSection : public OptionSection {
public:
    explicit SchedulerGeneralSection(const Dao::MetaTableRow& row);
    explicit SchedulerGeneralSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    BooleanOption& AuthenticatedUser() { return m_authenticatedUser; }
    const BooleanOption& AuthenticatedUser() const { return m_authenticatedUser; }

private:
    BooleanOption m_authenticatedUser;
};

class SchedulerOptions : public TopLevelGroup {
public:
    SchedulerOptions(const InternalOptionsContext& context, const Dao::MetaTableRow& row);
    SchedulerOptions(const InternalOptionsContext& context, XmlElement groupElement);

    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    const SchedulerGeneralSection& General() const { return m_general; }
    SchedulerGeneralSection& General() { return m_general; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    SchedulerGeneralSection m_general;
};

}  // namespace Orvalin::KelOptions
