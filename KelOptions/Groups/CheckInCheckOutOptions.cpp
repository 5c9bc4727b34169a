/*
 * Holds the check-out options in two sections: whether check-outs are allowed and need a reason,
 * and how long one may be kept. FromRepository fills them from the stored settings, FromXml from
 * the group's element of an options document; on both paths the context is asked whether anything
 * is checked out, and a yes locks Enabled. From then on the option objects carry the values.
 * SaveToRepository gathers the four values into one settings record for the meta table, and
 * BuildXml places both sections under a parent element for export.
 */
#include "KelOptions/Groups/CheckInCheckOutOptions.h"

namespace Orvalin::KelOptions {
namespace {

using CheckOutSettings = Dao::IMetaTable::CheckOutSettings;

// The group, section and option names below are also what the document constructors hand to
// SelectChildElement, so renaming one changes which element an import looks for.
constexpr const wchar_t* CheckOutGroupName = L"Check-Out and Check-In";
constexpr const wchar_t* CheckOutSectionName = L"Check out";
constexpr const wchar_t* CheckOutSectionDescription = L"Check-out and check-in options";
constexpr const wchar_t* EnabledName = L"Enabled";
constexpr const wchar_t* EnabledDescription = L"Allow the checking-out and checking-in of objects for source control.";
// The leading space is needed: this text is appended straight after the full stop of
// EnabledDescription.
constexpr const wchar_t* EnabledCheckedOutNote = L" This option cannot be changed while any check-outs exist.";
constexpr const wchar_t* MandatoryReasonName = L"Mandatory Reason";
constexpr const wchar_t* MandatoryReasonDescription = L"Make the recording of a check out reason mandatory.";
constexpr const wchar_t* RetentionSectionName = L"Retention Period";
constexpr const wchar_t* RetentionSectionDescription = L"Time length that a check-out can be retained.";
constexpr const wchar_t* YearsName = L"Years";
constexpr const wchar_t* YearsDescription = L"Number of years that a check-out can be retained.";
constexpr const wchar_t* MonthsName = L"Months";
constexpr const wchar_t* MonthsDescription = L"Number of months that a check-out can be retained.";
constexpr std::uint32_t YearsDefault = 1;
constexpr std::uint32_t YearsMaximum = 100;
// Zero is the default the option reports, while a repository without settings starts at one month,
// so there the current value differs from the default from the beginning.
constexpr std::uint32_t MonthsDefault = 0;
constexpr std::uint32_t MonthsMaximum = 12;
// A repository without check-out settings reads one month, not the default.
constexpr std::uint32_t MonthsWithoutSettings = 1;

bool AnythingCheckedOut(const InternalOptionsContext& context)
{
    // A context may carry no querier, and that counts as nothing being checked out. The null test
    // has to come first, as && then skips the call.
    ICheckedOutItemQuerier* querier = context.CheckedOutItemQuerier();
    return querier != nullptr && querier->IsCheckedOut();
}

// Takes the same flag as EnabledReason, so the note about check-outs appears exactly when the
// option is locked.
std::wstring EnabledDescriptionText(bool checkedOut)
{
    return checkedOut ? std::wstring(EnabledDescription) + EnabledCheckedOutNote : std::wstring(EnabledDescription);
}

ForbiddenBy EnabledReason(bool checkedOut)
{
    return checkedOut ? ForbiddenBy::ItemCheckedOut : ForbiddenBy::Nothing;
}

// The current value, or the default without one, after the access check.
template <typename T, typename Option>
T CheckedValue(const Option& option)
{
    // GetCurrentValue is called before the fallback is considered, so a forbidden option is
    // refused even when it holds no value. For Months the fallback is 0, not the 1 of
    // MonthsWithoutSettings.
    const std::optional<T>& current = option.GetCurrentValue();
    return current ? *current : option.GetDefaultValue();
}

}  // namespace

// Asks the querier once and delegates the answer, so the description and the lock of Enabled
// cannot disagree through two separate queries.
CheckOutSection::CheckOutSection(const InternalOptionsContext& context, const std::optional<CheckOutSettings>& settings)
    : CheckOutSection(AnythingCheckedOut(context), settings)
{}

CheckOutSection::CheckOutSection(const InternalOptionsContext& context, XmlElement element)
    : CheckOutSection(AnythingCheckedOut(context), element)
{}

// Without settings both flags read false. Only Enabled is given a forbidden reason here; the
// mandatory reason option is built without one.
CheckOutSection::CheckOutSection(bool checkedOut, const std::optional<CheckOutSettings>& settings)
    : OptionSection(CheckOutSectionName, CheckOutSectionDescription),
      m_enabled(EnabledName, EnabledDescriptionText(checkedOut), false, settings ? settings->enabled : false,
                EnabledReason(checkedOut)),
      m_mandatoryReason(MandatoryReasonName, MandatoryReasonDescription, false,
                        settings ? settings->mandatoryReason : false)
{}

// The lock still reflects the check-outs behind the context, whatever the document says: importing
// a value does not lift it.
CheckOutSection::CheckOutSection(bool checkedOut, XmlElement element)
    : OptionSection(CheckOutSectionName, CheckOutSectionDescription),
      m_enabled(EnabledName, EnabledDescriptionText(checkedOut), false,
                FromElement{SelectChildElement(element, EnabledName)}, EnabledReason(checkedOut)),
      m_mandatoryReason(MandatoryReasonName, MandatoryReasonDescription, false,
                        FromElement{SelectChildElement(element, MandatoryReasonName)})
{}

void CheckOutSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_enabled, m_mandatoryReason);
}

// Without settings this gives 1 year and 1 month as current values against defaults of 1 and 0.
// Each number has its own range, 0 to 100 for years and 0 to 12 for months, and no rule here ties
// the two together.
RetentionPeriodSection::RetentionPeriodSection(const std::optional<CheckOutSettings>& settings)
    : OptionSection(RetentionSectionName, RetentionSectionDescription),
      m_years(YearsName, YearsDescription, YearsDefault, settings ? settings->years : YearsDefault, 0u, YearsMaximum),
      m_months(MonthsName, MonthsDescription, MonthsDefault, settings ? settings->months : MonthsWithoutSettings, 0u,
               MonthsMaximum)
{}

// MonthsWithoutSettings plays no part for a document; the months option is given only its ordinary
// default of 0.
RetentionPeriodSection::RetentionPeriodSection(XmlElement element)
    : OptionSection(RetentionSectionName, RetentionSectionDescription),
      m_years(YearsName, YearsDescription, YearsDefault, FromElement{SelectChildElement(element, YearsName)}, 0u,
              YearsMaximum),
      m_months(MonthsName, MonthsDescription, MonthsDefault, FromElement{SelectChildElement(element, MonthsName)}, 0u,
               MonthsMaximum)
{}

void RetentionPeriodSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_years, m_months);
}

CheckInCheckOutOptions::CheckInCheckOutOptions(const InternalOptionsContext& context,
                                               const std::optional<CheckOutSettings>& settings)
    : TopLevelGroup(CheckOutGroupName), m_checkOut(context, settings), m_retentionPeriod(settings)
{}

// Each section gets its own child element of the group, found by section name, and looks up its
// options inside that.
CheckInCheckOutOptions::CheckInCheckOutOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : TopLevelGroup(CheckOutGroupName),
      m_checkOut(context, SelectChildElement(groupElement, CheckOutSectionName)),
      m_retentionPeriod(SelectChildElement(groupElement, RetentionSectionName))
{}

void CheckInCheckOutOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // The record is filled completely before the single write, so a failing read leaves the
    // repository untouched. A repository without settings that is loaded and saved unchanged gets
    // 1 year and 1 month stored explicitly.
    CheckOutSettings settings;
    settings.enabled = CheckedValue<bool>(m_checkOut.Enabled());
    settings.mandatoryReason = CheckedValue<bool>(m_checkOut.MandatoryReason());
    settings.years = CheckedValue<std::uint32_t>(m_retentionPeriod.Years());
    settings.months = CheckedValue<std::uint32_t>(m_retentionPeriod.Months());
    dataAccess.GetMetaTable()->WriteCheckOutSettings(settings);
}

void CheckInCheckOutOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    // The sections are nested in the group's own element, the layout the document constructor
    // walks through when reading.
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_checkOut, m_retentionPeriod);
}

void CheckInCheckOutOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // The entries take the addresses of options inside this object, so they are valid only as long
    // as the group lives and stays where it is.
    AddSectionEntries(entries, GetName(), m_checkOut, {&m_checkOut.Enabled(), &m_checkOut.MandatoryReason()});
    AddSectionEntries(entries, GetName(), m_retentionPeriod, {&m_retentionPeriod.Years(), &m_retentionPeriod.Months()});
}

std::unique_ptr<TopLevelGroup> CheckInCheckOutOptions::FromRepository(const InternalOptionsContext& context,
                                                                      const RepositoryOptionsData& data,
                                                                      IDataAccessLayer&)
{
    // An absent data.checkOut is passed on as it is; the sections pick the values for that case.
    return std::make_unique<CheckInCheckOutOptions>(context, data.checkOut);
}

std::unique_ptr<TopLevelGroup> CheckInCheckOutOptions::FromXml(const InternalOptionsContext& context,
                                                               XmlElement groupElement, const FileOptionsData&,
                                                               IDataAccessLayer&)
{
    return std::make_unique<CheckInCheckOutOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
