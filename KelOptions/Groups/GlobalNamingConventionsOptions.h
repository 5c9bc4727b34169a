#pragma once
// Group 3, "Global Naming Conventions": how new objects, source mappings,
// indexes, key columns and routines are named, per object type, and how the
// case and the unsupported characters of names brought into the data
// warehouse are treated. The group holds seven sub-groups of one section
// each; five of those sections are maps with one section per object type.
// The values live in three places: the general attributes row of
// vq_table_attributes (case and characters), the object types of
// vq_obj_type (table prefix and suffix, automatic key column) and the
// naming rows of vq_meta_names (everything else, update only).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/Groups/NamingConventionHelpers.h"
#include "KelOptions/OptionEnumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

using ObjectTypeConfigs = std::vector<KelObjectType::ObjectTypeConfig>;

// ---- Case conversion and unsupported characters (general attributes row).

class CaseConversionSection : public OptionSection {
public:
    // ta_val_1 and ta_val_2: NULL gives the default, 0 to 2 that value, any
    // other number the default; "Data is not valid" for a malformed column.
    explicit CaseConversionSection(const Dao::TableAttributesTableRow& generalAttributes);
    explicit CaseConversionSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    EnumerationOption<CaseConversion>& TableCaseConversion() { return m_table; }
    EnumerationOption<CaseConversion>& ColumnCaseConversion() { return m_column; }
    const EnumerationOption<CaseConversion>& TableCaseConversion() const { return m_table; }
    const EnumerationOption<CaseConversion>& ColumnCaseConversion() const { return m_column; }

private:
    EnumerationOption<CaseConversion> m_table;
    EnumerationOption<CaseConversion> m_column;
};

class UnsupportedCharactersSection : public OptionSection {
public:
    // ta_val_4: NULL or 0 converts, any other number retains.
    explicit UnsupportedCharactersSection(const Dao::TableAttributesTableRow& generalAttributes);
    explicit UnsupportedCharactersSection(XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    EnumerationOption<UnsupportedCharacters>& Conversion() { return m_conversion; }
    const EnumerationOption<UnsupportedCharacters>& Conversion() const { return m_conversion; }

private:
    EnumerationOption<UnsupportedCharacters> m_conversion;
};

// ---- Per object type sections. Each is named after the object type's
// display name; from a file it reads the element of that name under the
// map's element.

class TableNamingSection : public OptionSection {
public:
    // The object type's own prefix and suffix; a NULL column gives the
    // naming default.
    TableNamingSection(ObjectType key, const KelObjectType::ObjectTypeConfig& config);
    TableNamingSection(ObjectType key, XmlElement mapElement);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    ObjectType Key() const { return m_key; }
    WideStringOption& Prefix() { return m_prefix; }
    WideStringOption& Suffix() { return m_suffix; }
    const WideStringOption& Prefix() const { return m_prefix; }
    const WideStringOption& Suffix() const { return m_suffix; }

private:
    ObjectType m_key;
    WideStringOption m_prefix;
    WideStringOption m_suffix;
};

// Prefix, name type and suffix of one naming row.
class NamingRowSection : public OptionSection, protected NamingConventionHelpers {
public:
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // The row of the key and the section's group.
    void SaveRow(Dao::IMetaNamesTable& table) const;

    ObjectType Key() const { return m_key; }
    KelObjectType::NamingGroup Group() const { return m_group; }
    WideStringOption& Prefix() { return m_prefix; }
    NameTypeOption& NameType() { return m_nameType; }
    WideStringOption& Suffix() { return m_suffix; }
    const WideStringOption& Prefix() const { return m_prefix; }
    const NameTypeOption& NameType() const { return m_nameType; }
    const WideStringOption& Suffix() const { return m_suffix; }

protected:
    NamingRowSection(ObjectType key, KelObjectType::NamingGroup group, const MetaNamesRows& rows);
    NamingRowSection(ObjectType key, KelObjectType::NamingGroup group, XmlElement mapElement);

private:
    NamingRowSection(ObjectType key, KelObjectType::NamingGroup group, std::optional<std::wstring> prefix,
                     std::optional<KelObjectType::NameType> nameType, std::optional<std::wstring> suffix);
    NamingRowSection(ObjectType key, KelObjectType::NamingGroup group, XmlElement sectionElement, bool);

    ObjectType m_key;
    KelObjectType::NamingGroup m_group;
    WideStringOption m_prefix;
    NameTypeOption m_nameType;
    WideStringOption m_suffix;
};

class SourceMappingNamingSection : public NamingRowSection {
public:
    SourceMappingNamingSection(ObjectType key, const MetaNamesRows& rows);
    SourceMappingNamingSection(ObjectType key, XmlElement mapElement);
};

class IndexNamingSection : public NamingRowSection {
public:
    IndexNamingSection(ObjectType key, const MetaNamesRows& rows);
    IndexNamingSection(ObjectType key, XmlElement mapElement);
};

class KeyColumnNamingSection : public OptionSection, protected NamingConventionHelpers {
public:
    KeyColumnNamingSection(ObjectType key, const KelObjectType::ObjectTypeConfig& config,
                           const InternalOptionsContext& context, const MetaNamesRows& rows,
                           const Dao::TableAttributesTableRow& generalAttributes);
    KeyColumnNamingSection(ObjectType key, const InternalOptionsContext& context, XmlElement mapElement,
                           const Dao::TableAttributesTableRow& generalAttributes);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // The automatic key settings into the object type's row, then the
    // naming row.
    void SaveRows(IDataAccessLayer& dataAccess, Dao::IMetaNamesTable& names) const;

    ObjectType Key() const { return m_key; }
    BooleanOption& AutomaticKey() { return m_automaticKey; }
    WideStringOption& KeyPrefix() { return m_prefix; }
    NameTypeOption& KeyNameType() { return m_nameType; }
    WideStringOption& Suffix() { return m_suffix; }
    WideStringOption& DataType() { return m_dataType; }
    WideStringOption& Transformation() { return m_transformation; }
    const BooleanOption& AutomaticKey() const { return m_automaticKey; }
    const WideStringOption& DataType() const { return m_dataType; }
    const WideStringOption& Transformation() const { return m_transformation; }

private:
    struct Values {
        std::optional<bool> automaticKey;
        std::optional<std::wstring> prefix;
        std::optional<KelObjectType::NameType> nameType;
        std::optional<std::wstring> suffix;
        std::optional<std::wstring> dataType;
        std::optional<std::wstring> transformation;
    };
    KeyColumnNamingSection(ObjectType key, const InternalOptionsContext& context,
                           const Dao::TableAttributesTableRow& generalAttributes, const Values& values);

    ObjectType m_key;
    std::int32_t m_rdbmsType;
    BooleanOption m_automaticKey;
    WideStringOption m_prefix;
    NameTypeOption m_nameType;
    WideStringOption m_suffix;
    WideStringOption m_dataType;
    WideStringOption m_transformation;
};

// The routine kinds of the procedure and script naming, in option order.
inline constexpr std::array<KelObjectType::NamingGroup, 5> RoutineNamingGroups{
    KelObjectType::NamingGroup::PostProcedure, KelObjectType::NamingGroup::UpdateScript,
    KelObjectType::NamingGroup::UpdateProcedure, KelObjectType::NamingGroup::CustomProcedure,
    KelObjectType::NamingGroup::GetProcedure};

// Whether objects of the type have routines of the kind: the object type's
// capabilities, and on Teradata views have update procedures too.
bool HasRoutineKind(std::int32_t objectTypeKey, KelObjectType::NamingGroup group, std::int32_t rdbmsType);
// "Full table name" for 45 pairs of object type and routine kind on Db2,
// "Short name" for every other pair and on other repositories.
KelObjectType::NameType DefaultRoutineNameType(std::int32_t objectTypeKey, KelObjectType::NamingGroup group,
                                               std::int32_t rdbmsType);

class ProceduresScriptsNamingSection : public OptionSection, protected NamingConventionHelpers {
public:
    // The three options of one routine kind; prefix and suffix are
    // forbidden when the object type lacks the kind.
    struct Kind {
        KelObjectType::NamingGroup group;
        WideStringOption prefix;
        NameTypeOption nameType;
        WideStringOption suffix;
    };

    ProceduresScriptsNamingSection(ObjectType key, const InternalOptionsContext& context, const MetaNamesRows& rows);
    ProceduresScriptsNamingSection(ObjectType key, const InternalOptionsContext& context, XmlElement mapElement);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // One naming row per kind, in kind order.
    void SaveRows(Dao::IMetaNamesTable& table) const;

    ObjectType Key() const { return m_key; }
    std::vector<Kind>& Kinds() { return m_kinds; }
    const std::vector<Kind>& Kinds() const { return m_kinds; }

private:
    ObjectType m_key;
    std::vector<Kind> m_kinds;
};

// ---- The maps. Each takes a section for the object types its rule
// accepts, in ascending key order.

class GlobalNamingOfTablesSection : public ObjectTypeOptionSectionMap<TableNamingSection> {
public:
    static bool Accepts(std::int32_t key);
    explicit GlobalNamingOfTablesSection(const ObjectTypeConfigs& configs);
    explicit GlobalNamingOfTablesSection(XmlElement element);
};

class GlobalNamingOfSourceMappingsSection : public ObjectTypeOptionSectionMap<SourceMappingNamingSection> {
public:
    static bool Accepts(std::int32_t key, std::int32_t rdbmsType);
    GlobalNamingOfSourceMappingsSection(const InternalOptionsContext& context, const MetaNamesRows& rows);
    GlobalNamingOfSourceMappingsSection(const InternalOptionsContext& context, XmlElement element);
};

class GlobalNamingOfIndexesSection : public ObjectTypeOptionSectionMap<IndexNamingSection> {
public:
    GlobalNamingOfIndexesSection(const InternalOptionsContext& context, const MetaNamesRows& rows);
    GlobalNamingOfIndexesSection(const InternalOptionsContext& context, XmlElement element);
};

class GlobalNamingOfKeyColumnsSection : public ObjectTypeOptionSectionMap<KeyColumnNamingSection> {
public:
    static bool Accepts(std::int32_t key);
    GlobalNamingOfKeyColumnsSection(const InternalOptionsContext& context, const ObjectTypeConfigs& configs,
                                    const MetaNamesRows& rows, const Dao::TableAttributesTableRow& generalAttributes);
    GlobalNamingOfKeyColumnsSection(const InternalOptionsContext& context, XmlElement element,
                                    const Dao::TableAttributesTableRow& generalAttributes);
};

class GlobalNamingOfProceduresScriptsSection : public ObjectTypeOptionSectionMap<ProceduresScriptsNamingSection> {
public:
    static bool Accepts(std::int32_t key, std::int32_t rdbmsType);
    GlobalNamingOfProceduresScriptsSection(const InternalOptionsContext& context, const ObjectTypeConfigs& configs,
                                           const MetaNamesRows& rows);
    GlobalNamingOfProceduresScriptsSection(const InternalOptionsContext& context, XmlElement element);
};

// ---- The sub-groups: one section each, named as the group.

template <typename S>
class NamingSubGroup : public OptionGroup {
public:
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        const XmlElement element = CreateXmlElement(document, parent);
        BuildMembersXml(document, element, m_section);
    }

    S& Section() { return m_section; }
    const S& Section() const { return m_section; }

protected:
    NamingSubGroup(std::wstring name, S section) : OptionGroup(std::move(name)), m_section(std::move(section)) {}

private:
    S m_section;
};

class CaseConversionGroup : public NamingSubGroup<CaseConversionSection> {
public:
    explicit CaseConversionGroup(const Dao::TableAttributesTableRow& generalAttributes);
    explicit CaseConversionGroup(XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
};

class GlobalNamingOfTables : public NamingSubGroup<GlobalNamingOfTablesSection> {
public:
    GlobalNamingOfTables(const InternalOptionsContext& context, const ObjectTypeConfigs& configs);
    GlobalNamingOfTables(const InternalOptionsContext& context, XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;

private:
    std::int32_t m_rdbmsType;
};

class GlobalNamingOfSourceMappings : public NamingSubGroup<GlobalNamingOfSourceMappingsSection> {
public:
    GlobalNamingOfSourceMappings(const InternalOptionsContext& context, const MetaNamesRows& rows);
    GlobalNamingOfSourceMappings(const InternalOptionsContext& context, XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
};

class GlobalNamingOfIndexes : public NamingSubGroup<GlobalNamingOfIndexesSection> {
public:
    GlobalNamingOfIndexes(const InternalOptionsContext& context, const MetaNamesRows& rows);
    GlobalNamingOfIndexes(const InternalOptionsContext& context, XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
};

class GlobalNamingOfKeyColumns : public NamingSubGroup<GlobalNamingOfKeyColumnsSection> {
public:
    GlobalNamingOfKeyColumns(const InternalOptionsContext& context, const ObjectTypeConfigs& configs,
                             const MetaNamesRows& rows, const Dao::TableAttributesTableRow& generalAttributes);
    GlobalNamingOfKeyColumns(const InternalOptionsContext& context, XmlElement groupElement,
                             const Dao::TableAttributesTableRow& generalAttributes);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
};

class GlobalNamingOfProceduresScripts : public NamingSubGroup<GlobalNamingOfProceduresScriptsSection> {
public:
    GlobalNamingOfProceduresScripts(const InternalOptionsContext& context, const ObjectTypeConfigs& configs,
                                    const MetaNamesRows& rows);
    GlobalNamingOfProceduresScripts(const InternalOptionsContext& context, XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
};

class UnsupportedCharactersGroup : public NamingSubGroup<UnsupportedCharactersSection> {
public:
    explicit UnsupportedCharactersGroup(const Dao::TableAttributesTableRow& generalAttributes);
    explicit UnsupportedCharactersGroup(XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
};

// ---- The group.

class GlobalNamingConventionsOptions : public TopLevelGroup {
public:
    GlobalNamingConventionsOptions(const InternalOptionsContext& context, const ObjectTypeConfigs& configs,
                                   const MetaNamesRows& rows, const Dao::TableAttributesTableRow& generalAttributes);
    GlobalNamingConventionsOptions(const InternalOptionsContext& context, XmlElement groupElement,
                                   const Dao::TableAttributesTableRow& generalAttributes);

    // The sub-groups in order; a failing one stops the save and keeps what
    // the earlier ones wrote.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // Column before table case conversion; name types before prefix and
    // suffix; of the key column options only the naming ones.
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    CaseConversionGroup& Case() { return m_caseConversion; }
    GlobalNamingOfTables& Tables() { return m_tables; }
    GlobalNamingOfSourceMappings& SourceMappings() { return m_sourceMappings; }
    GlobalNamingOfIndexes& Indexes() { return m_indexes; }
    GlobalNamingOfKeyColumns& KeyColumns() { return m_keyColumns; }
    GlobalNamingOfProceduresScripts& ProceduresScripts() { return m_proceduresScripts; }
    UnsupportedCharactersGroup& Characters() { return m_unsupportedCharacters; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData& data, IDataAccessLayer&);

private:
    CaseConversionGroup m_caseConversion;
    GlobalNamingOfTables m_tables;
    GlobalNamingOfSourceMappings m_sourceMappings;
    GlobalNamingOfIndexes m_indexes;
    GlobalNamingOfKeyColumns m_keyColumns;
    GlobalNamingOfProceduresScripts m_proceduresScripts;
    UnsupportedCharactersGroup m_unsupportedCharacters;
};

}  // namespace Orvalin::KelOptions
