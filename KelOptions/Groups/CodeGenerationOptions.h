#pragma once
// Group 6, "Code Generation": three nested groups. "General" holds the
// general code generation settings and the SSIS settings, both kept in the
// general attributes row; "Default Update Procedure Options" the default
// generation specification of each object type with update procedures;
// "Generated Code Statistics" the statistics commands of generated update
// procedures.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionEnumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::Dao {
class ITableAttributesTable;
}

namespace Orvalin::KelObjectType {
class GenSpec;
}

namespace Orvalin::KelOptions {

// Whether the "SQL Server Integration Services (SSIS)" section is open:
// "Another Option" when no combination of the load-type mapping table with
// the Integration Services load type is available, whatever its target type.
ForbiddenBy GetSsisSectionForbiddenBy(Dao::IDisabledLoadTypeMappingsTable& disabled);

class CodeGenerationGeneralSection : public OptionSection {
public:
    CodeGenerationGeneralSection(const InternalOptionsContext& context, const Dao::TableAttributesTableRow& row);
    CodeGenerationGeneralSection(const InternalOptionsContext& context, XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    BooleanOption& IncludeWorkTaskCall() { return m_includeWorkTaskCall; }
    BooleanOption& GenerateProceduresByDefault() { return m_generateProceduresByDefault; }
    BooleanOption& LegacyFileLoadRoutine() { return m_legacyFileLoadRoutine; }
    EnumerationOption<TeradataFileLoader>& DefaultFileLoader() { return m_defaultFileLoader; }
    WideStringOption& EndOfStatement() { return m_endOfStatement; }
    const BooleanOption& IncludeWorkTaskCall() const { return m_includeWorkTaskCall; }
    const BooleanOption& GenerateProceduresByDefault() const { return m_generateProceduresByDefault; }
    const BooleanOption& LegacyFileLoadRoutine() const { return m_legacyFileLoadRoutine; }
    const EnumerationOption<TeradataFileLoader>& DefaultFileLoader() const { return m_defaultFileLoader; }
    const WideStringOption& EndOfStatement() const { return m_endOfStatement; }

private:
    BooleanOption m_includeWorkTaskCall;
    BooleanOption m_generateProceduresByDefault;
    BooleanOption m_legacyFileLoadRoutine;
    EnumerationOption<TeradataFileLoader> m_defaultFileLoader;
    WideStringOption m_endOfStatement;
};

class SsisSection : public OptionSection {
public:
    SsisSection(const Dao::TableAttributesTableRow& row, ForbiddenBy forbiddenBy);
    SsisSection(XmlElement element, ForbiddenBy forbiddenBy);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    BooleanOption& Enabled() { return m_enabled; }
    EnumerationOption<SsisVersion>& Version() { return m_version; }
    EnumerationOption<Architecture>& ArchitectureOption() { return m_architecture; }
    const BooleanOption& Enabled() const { return m_enabled; }
    const EnumerationOption<SsisVersion>& Version() const { return m_version; }
    const EnumerationOption<Architecture>& ArchitectureOption() const { return m_architecture; }

private:
    BooleanOption m_enabled;
    EnumerationOption<SsisVersion> m_version;
    EnumerationOption<Architecture> m_architecture;
};

class CodeGenerationGeneralGroup : public OptionGroup {
public:
    CodeGenerationGeneralGroup(const InternalOptionsContext& context, const Dao::TableAttributesTableRow& row,
                               ForbiddenBy ssisForbiddenBy);
    CodeGenerationGeneralGroup(const InternalOptionsContext& context, XmlElement groupElement,
                               ForbiddenBy ssisForbiddenBy);

    // Updates the accessible settings' columns of the general attributes
    // row; the SSIS columns are written even when their section is closed.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    CodeGenerationGeneralSection& General() { return m_general; }
    SsisSection& Ssis() { return m_ssis; }
    const CodeGenerationGeneralSection& General() const { return m_general; }
    const SsisSection& Ssis() const { return m_ssis; }

private:
    CodeGenerationGeneralSection m_general;
    SsisSection m_ssis;
};

// The seventeen default build options of one object type.
class ObjectTypeDefaultProcedureBuildOptions : public OptionSection {
public:
    ObjectTypeDefaultProcedureBuildOptions(std::int32_t objectTypeKey, std::int32_t rdbmsType,
                                           const KelObjectType::GenSpec& stored);
    ObjectTypeDefaultProcedureBuildOptions(std::int32_t objectTypeKey, std::int32_t rdbmsType, XmlElement mapElement);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    // Sets each accessible option's item of `spec`.
    void ApplyTo(KelObjectType::GenSpec& spec) const;
    // The options in their writing order.
    std::vector<IOption*> Options();

private:
    ObjectTypeDefaultProcedureBuildOptions(std::int32_t objectTypeKey, std::int32_t rdbmsType,
                                           const KelObjectType::GenSpec* stored, XmlElement element);

    BooleanOption m_batch;
    BooleanOption m_initialBuild;
    BooleanOption m_zeroKey;
    BooleanOption m_parallelDml;
    BooleanOption m_distinct;
    WideStringOption m_selectHint;
    BooleanOption m_preDelete;
    BooleanOption m_truncate;
    BooleanOption m_update;
    BooleanOption m_minusUpdate;
    WideStringOption m_updateHint;
    BooleanOption m_insert;
    BooleanOption m_minusInsert;
    WideStringOption m_insertHint;
    BooleanOption m_merge;
    BooleanOption m_minusMerge;
    WideStringOption m_mergeHint;
};

// The object types with default build options: those with update
// procedures, but not fact KPIs, aggregates, projects, views, retro copies
// and retro fits.
bool HasDefaultProcedureBuildOptions(std::int32_t objectTypeKey);

// The stored default specification of an object type: its default row's
// text parsed over the type's defaults, or the defaults when the row or its
// text is missing. A second row fails with the more-rows text.
KelObjectType::GenSpec LoadStoredDefaultGenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType,
                                                Dao::ITableAttributesTable& attributes);

class DefaultUpdateProcedureOptionsSection : public ObjectTypeOptionSectionMap<ObjectTypeDefaultProcedureBuildOptions> {
public:
    DefaultUpdateProcedureOptionsSection(const InternalOptionsContext& context, Dao::ITableAttributesTable& attributes);
    DefaultUpdateProcedureOptionsSection(const InternalOptionsContext& context, XmlElement element);
};

class DefaultUpdateProcedureOptionsGroup : public OptionGroup {
public:
    DefaultUpdateProcedureOptionsGroup(const InternalOptionsContext& context, Dao::ITableAttributesTable& attributes);
    DefaultUpdateProcedureOptionsGroup(const InternalOptionsContext& context, XmlElement groupElement);

    // Rewrites the specification text of each type's existing default row
    // from the stored specification, so items no option shows keep their
    // stored values.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    DefaultUpdateProcedureOptionsSection& Section() { return m_section; }
    const DefaultUpdateProcedureOptionsSection& Section() const { return m_section; }

private:
    DefaultUpdateProcedureOptionsSection m_section;
    std::int32_t m_rdbmsType;
};

class GeneratedCodeStatisticsSection : public OptionSection {
public:
    explicit GeneratedCodeStatisticsSection(const std::optional<Dao::TableAttributesTableRow>& row);
    explicit GeneratedCodeStatisticsSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // Sets the accessible options' columns.
    void ApplyTo(Dao::TableAttributesOptionalColumnValues& columns) const;
    // Whether an accessible option holds other than its default: what a
    // repository without the statistics row reads as.
    bool DiffersFromDefaults() const;
    std::vector<IOption*> Options();

private:
    // From the row when `row` is given, else from the element.
    GeneratedCodeStatisticsSection(const std::optional<Dao::TableAttributesTableRow>* row, XmlElement element);

    WideStringOption m_stageCommand;
    UnsignedInt32Option m_stageThreshold;
    WideStringOption m_dimensionCommand;
    UnsignedInt32Option m_dimensionThreshold;
    WideStringOption m_factCommand;
    UnsignedInt32Option m_factThreshold;
    WideStringOption m_partitionExchangeCommand;
    WideStringOption m_factPartitionCommand;
    UnsignedInt32Option m_factPartitionThreshold;
};

class GeneratedCodeStatisticsGroup : public OptionGroup {
public:
    explicit GeneratedCodeStatisticsGroup(const std::optional<Dao::TableAttributesTableRow>& row);
    explicit GeneratedCodeStatisticsGroup(XmlElement groupElement);

    // Updates the code statistics row when there is one; inserts none.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    GeneratedCodeStatisticsSection& Section() { return m_section; }
    const GeneratedCodeStatisticsSection& Section() const { return m_section; }

private:
    GeneratedCodeStatisticsSection m_section;
};

class CodeGenerationOptions : public TopLevelGroup {
public:
    CodeGenerationOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess,
                          const Dao::TableAttributesTableRow& generalAttributes,
                          Dao::IDisabledLoadTypeMappingsTable& disabledMappings);
    CodeGenerationOptions(const InternalOptionsContext& context, XmlElement groupElement,
                          Dao::IDisabledLoadTypeMappingsTable& disabledMappings);

    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    CodeGenerationGeneralGroup& General() { return m_general; }
    DefaultUpdateProcedureOptionsGroup& DefaultUpdateProcedures() { return m_defaultUpdateProcedures; }
    GeneratedCodeStatisticsGroup& Statistics() { return m_statistics; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data,
                                                         IDataAccessLayer& dataAccess);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData& data, IDataAccessLayer& dataAccess);

private:
    CodeGenerationGeneralGroup m_general;
    DefaultUpdateProcedureOptionsGroup m_defaultUpdateProcedures;
    GeneratedCodeStatisticsGroup m_statistics;
};

}  // namespace Orvalin::KelOptions
