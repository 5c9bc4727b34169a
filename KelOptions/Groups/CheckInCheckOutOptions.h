#pragma once
// Group 5, "Check-Out and Check-In": whether objects are checked out and in
// for source control, whether a check-out needs a reason, and how long a
// check-out may be kept. The values are the check-out item of vq_meta's
// meta_flags; "Enabled" cannot change while any object is checked out.
#include <memory>
#include <optional>

#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

class CheckOutSection : public OptionSection {
public:
    // Asks the context's querier whether anything is checked out.
    CheckOutSection(const InternalOptionsContext& context,
                    const std::optional<Dao::IMetaTable::CheckOutSettings>& settings);
    CheckOutSection(const InternalOptionsContext& context, XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    BooleanOption& Enabled() { return m_enabled; }
    const BooleanOption& Enabled() const { return m_enabled; }
    BooleanOption& MandatoryReason() { return m_mandatoryReason; }
    const BooleanOption& MandatoryReason() const { return m_mandatoryReason; }

private:
    CheckOutSection(bool checkedOut, const std::optional<Dao::IMetaTable::CheckOutSettings>& settings);
    CheckOutSection(bool checkedOut, XmlElement element);

    BooleanOption m_enabled;
    BooleanOption m_mandatoryReason;
};

class RetentionPeriodSection : public OptionSection {
public:
    explicit RetentionPeriodSection(const std::optional<Dao::IMetaTable::CheckOutSettings>& settings);
    explicit RetentionPeriodSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    UnsignedInt32Option& Years() { return m_years; }
    const UnsignedInt32Option& Years() const { return m_years; }
    UnsignedInt32Option& Months() { return m_months; }
    const UnsignedInt32Option& Months() const { return m_months; }

private:
    UnsignedInt32Option m_years;
    UnsignedInt32Option m_months;
};

class CheckInCheckOutOptions : public TopLevelGroup {
public:
    // Settings absent (no vq_meta row, or no check-out item in it): off, no
    // reason needed, one year and one month.
    CheckInCheckOutOptions(const InternalOptionsContext& context,
                           const std::optional<Dao::IMetaTable::CheckOutSettings>& settings);
    CheckInCheckOutOptions(const InternalOptionsContext& context, XmlElement groupElement);

    // Every value is read with the access check first, so while anything is
    // checked out it fails with the forbidden text and writes nothing. The
    // rest of meta_flags is kept.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    const CheckOutSection& CheckOut() const { return m_checkOut; }
    CheckOutSection& CheckOut() { return m_checkOut; }
    const RetentionPeriodSection& RetentionPeriod() const { return m_retentionPeriod; }
    RetentionPeriodSection& RetentionPeriod() { return m_retentionPeriod; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    CheckOutSection m_checkOut;
    RetentionPeriodSection m_retentionPeriod;
};

}  // namespace Orvalin::KelOptions
