#pragma once
// Group 12, "Available Load Types": one switch per combination of target
// database type, connection type and load type that the load-type mapping
// table knows. The repository keeps only the combinations switched off, as
// disabled load-type mapping rows; every other combination is available.
#include <cstdint>
#include <memory>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::Dao {
struct DisabledLoadTypeMappingsTableRow;
}

namespace Orvalin::KelOptions {

// The switch of one combination.
// A load type's option; one whose combination is always available takes
// only true, so that a file turning it off is refused by name rather than
// imported as though it were stored.
class LoadTypeOption : public BooleanOption {
public:
    LoadTypeOption(LoadType loadType, bool alwaysAvailable, std::optional<bool> currentValue,
                   std::wstring whereAvailable);
    LoadTypeOption(LoadType loadType, bool alwaysAvailable, FromElement element, std::wstring whereAvailable);

    void Validate(const bool& value) const override;

private:
    bool m_alwaysAvailable;
    // "to <connection> connections of <target> targets", for the refusal.
    std::wstring m_whereAvailable;
};

class LoadTypeState {
public:
    LoadTypeState(RdbmsType targetType, ConnectionType connectionType, LoadType loadType,
                  std::optional<bool> currentValue);
    LoadTypeState(RdbmsType targetType, ConnectionType connectionType, LoadType loadType, FromElement element);

    ForbiddenBy GetForbiddenBy() const { return m_option.GetForbiddenBy(); }
    void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const { m_option.DoBuildXml(document, parent); }

    // An always-available combination is shown, but never stored as off.
    bool IsAlwaysAvailable() const { return m_alwaysAvailable; }
    const BooleanOption& Option() const { return m_option; }
    BooleanOption& Option() { return m_option; }
    RdbmsType TargetType() const { return m_targetType; }
    ConnectionType GetConnectionType() const { return m_connectionType; }
    LoadType GetLoadType() const { return m_loadType; }

private:
    bool m_alwaysAvailable;
    LoadTypeOption m_option;
    RdbmsType m_targetType;
    ConnectionType m_connectionType;
    LoadType m_loadType;
};

// The load types of one connection type of one target type.
class ConnectionLoadTypesSection : public LoadTypeOptionSectionMap<LoadTypeState> {
public:
    ConnectionLoadTypesSection(RdbmsType targetType, ConnectionType connectionType,
                               const std::vector<Dao::DisabledLoadTypeMappingsTableRow>& disabled);
    ConnectionLoadTypesSection(RdbmsType targetType, ConnectionType connectionType, XmlElement parentElement);
};

// The connection types of one target type.
class TargetLoadTypesSection : public ConnectionTypeOptionSectionMap<ConnectionLoadTypesSection> {
public:
    TargetLoadTypesSection(RdbmsType targetType, const std::vector<Dao::DisabledLoadTypeMappingsTableRow>& disabled);
    TargetLoadTypesSection(RdbmsType targetType, XmlElement parentElement);
};

class AvailableLoadTypesOptionsSection : public RdbmsTypeOptionSectionMap<TargetLoadTypesSection> {
public:
    // Current values from the stored disabled mappings.
    AvailableLoadTypesOptionsSection(const InternalOptionsContext& context, IDataAccessLayer& dataAccess);
    // Current values from the section's element (null: all on).
    AvailableLoadTypesOptionsSection(const InternalOptionsContext& context, XmlElement element);

    // Replaces the stored disabled mappings: all deleted, then one row for
    // each combination switched off that can be switched off.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;

    // The rows a save stores, in tree order.
    std::vector<Dao::DisabledLoadTypeMappingsTableRow> DisabledRows() const;
};

class AvailableLoadTypesOptions : public TopLevelGroup {
public:
    AvailableLoadTypesOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess);
    AvailableLoadTypesOptions(const InternalOptionsContext& context, XmlElement groupElement);

    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    const AvailableLoadTypesOptionsSection& Section() const { return m_section; }
    AvailableLoadTypesOptionsSection& Section() { return m_section; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data,
                                                         IDataAccessLayer& dataAccess);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    AvailableLoadTypesOptionsSection m_section;
};

}  // namespace Orvalin::KelOptions
