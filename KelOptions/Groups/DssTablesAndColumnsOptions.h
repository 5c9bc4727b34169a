#pragma once
// Group 4, "DSS Tables and Columns": the names of the ancillary tables and
// of the standard columns of generated objects (naming rows of
// vq_meta_names keyed by the standard name), and the data types and default
// date expressions of those columns on custom database targets
// (vq_database_type_attributes, database type 13).
#include <memory>
#include <vector>

#include "KelObjectType/DssColumns.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

// The DSS table and column names of the group at their defaults, for a
// repository that is Teradata or not: the names saving the group writes
// when no option was changed, those a repository is made with.
KelObjectType::DssColumns DefaultDssNames(bool teradata);

// A section of text options named after the keys they are stored under.
class DssNameSection : public OptionSection {
public:
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    std::vector<WideStringOption>& Options() { return m_options; }
    const std::vector<WideStringOption>& Options() const { return m_options; }

protected:
    DssNameSection(std::wstring name, std::wstring description) : OptionSection(std::move(name), std::move(description))
    {}

    std::vector<WideStringOption> m_options;
};

class DssTablesSection : public DssNameSection {
public:
    // A record entry that holds a value is the current value.
    DssTablesSection(const InternalOptionsContext& context, const KelObjectType::DssColumns& names);
    DssTablesSection(const InternalOptionsContext& context, XmlElement element);
    // The naming row keys of the options, in option order.
    static const std::vector<std::wstring>& Keys();
};

class DssColumnsSection : public DssNameSection {
public:
    DssColumnsSection(const InternalOptionsContext& context, const KelObjectType::DssColumns& names);
    DssColumnsSection(const InternalOptionsContext& context, XmlElement element);
    static const std::vector<std::wstring>& Keys();
};

class DataTypesForCustomTargetsSection : public DssNameSection {
public:
    // One current value per data type column (empty: the default).
    DataTypesForCustomTargetsSection(const InternalOptionsContext& context, const std::vector<std::wstring>& types);
    DataTypesForCustomTargetsSection(const InternalOptionsContext& context, XmlElement element);
};

class DefaultsForCustomTargetsSection : public DssNameSection {
public:
    DefaultsForCustomTargetsSection(const std::vector<std::wstring>& values);
    explicit DefaultsForCustomTargetsSection(XmlElement element);
};

class DssTablesOptions : public OptionGroup {
public:
    DssTablesOptions(const InternalOptionsContext& context, const KelObjectType::DssColumns& names);
    DssTablesOptions(const InternalOptionsContext& context, XmlElement groupElement);
    // The accessible options' names into their naming rows, inserted when
    // missing.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    DssTablesSection& Section() { return m_section; }

private:
    DssTablesSection m_section;
};

class DssColumnsOptions : public OptionGroup {
public:
    DssColumnsOptions(const InternalOptionsContext& context, const KelObjectType::DssColumns& names);
    DssColumnsOptions(const InternalOptionsContext& context, XmlElement groupElement);
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    DssColumnsSection& Section() { return m_section; }

private:
    DssColumnsSection m_section;
};

class DssCustomTargetsOptions : public OptionGroup {
public:
    // Reads the stored data types and default values; a failure to read the
    // default values is logged and leaves them at their defaults.
    DssCustomTargetsOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess);
    DssCustomTargetsOptions(const InternalOptionsContext& context, XmlElement groupElement);
    // Data types of the accessible options, then the five default values.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    DataTypesForCustomTargetsSection& DataTypes() { return m_dataTypes; }
    DefaultsForCustomTargetsSection& Defaults() { return m_defaults; }

private:
    DataTypesForCustomTargetsSection m_dataTypes;
    DefaultsForCustomTargetsSection m_defaults;
};

class DssTablesAndColumnsOptions : public TopLevelGroup {
public:
    DssTablesAndColumnsOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess,
                               const KelObjectType::DssColumns& names);
    DssTablesAndColumnsOptions(const InternalOptionsContext& context, XmlElement groupElement);

    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // Sub-group by sub-group, section by section, options in section order.
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    DssTablesOptions& Tables() { return m_tables; }
    DssColumnsOptions& Columns() { return m_columns; }
    DssCustomTargetsOptions& CustomTargets() { return m_customTargets; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data,
                                                         IDataAccessLayer& dataAccess);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData& data, IDataAccessLayer& dataAccess);

private:
    DssTablesOptions m_tables;
    DssColumnsOptions m_columns;
    DssCustomTargetsOptions m_customTargets;
};

}  // namespace Orvalin::KelOptions
