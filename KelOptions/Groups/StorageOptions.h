#pragma once
// Group 8, "Storage": where new objects are stored and how their tables are
// created. Per object type: the default target, the storage areas of
// tables, indexes and temporary tables (in the object type rows of
// vq_obj_type), the optional CREATE clause and the index types; for the
// repository: whether the local target is forced away and, on Oracle, the
// statistics commands (in rows of vq_table_attributes).
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "KelObjectType/Enumerations.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionEnumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

// Force Target Usage as the general attributes row holds it in ta_ind_7:
// NULL is true, otherwise true only for the one character "Y" or "y".
bool ReadForceTargetUsage(const Dao::TableAttributesTableRow& generalAttributes);

// ---- Target Usage

class TargetUsageSection : public OptionSection {
public:
    explicit TargetUsageSection(BooleanOption forceTargetUsage);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const BooleanOption& ForceTargetUsage() const { return m_forceTargetUsage; }
    BooleanOption& ForceTargetUsage() { return m_forceTargetUsage; }

private:
    BooleanOption m_forceTargetUsage;
};

class TargetUsageGroup : public OptionGroup {
public:
    // From the general attributes row.
    explicit TargetUsageGroup(const Dao::TableAttributesTableRow& generalAttributes);
    // From the group's element (null: the default).
    explicit TargetUsageGroup(XmlElement groupElement);

    // Sets ta_ind_7 of the general attributes row to "Y" or "N"; nothing else
    // of the row changes, and a missing row is not inserted.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const TargetUsageSection& Section() const { return m_section; }
    TargetUsageSection& Section() { return m_section; }

private:
    TargetUsageSection m_section;
};

// ---- Target Location: the default target of each type stored in a target.

class ObjectTypeDefaultTargetSection : public OptionSection {
public:
    ObjectTypeDefaultTargetSection(const std::wstring& displayName,
                                   EnumerationOption<KelObjectType::TargetAction> action,
                                   SignedInt32Option defaultTarget);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    EnumerationOption<KelObjectType::TargetAction> targetAction;
    SignedInt32Option defaultTarget;
};

using TargetLocationGroup = ObjectTypeOptionSectionMap<ObjectTypeDefaultTargetSection>;

// ---- Table Storage: the storage areas, named by the term of the RDBMS of
// the type's default target.

class ObjectTypeStorageSection : public OptionSection {
public:
    ObjectTypeStorageSection(const std::wstring& name, WideStringOption table, WideStringOption index,
                             WideStringOption temporary);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    WideStringOption table;
    WideStringOption index;
    WideStringOption temporary;
};

using TableStorageGroup = ObjectTypeOptionSectionMap<ObjectTypeStorageSection>;

// ---- Default Optional CREATE Clause

using ObjectTypeOptionalCreateClauseOption = WideStringOption;
using ObjectTypeOptionalCreateClauseSection = ObjectTypeOptionSectionMap<ObjectTypeOptionalCreateClauseOption>;

class DefaultOptionalCreateClauseGroup : public OptionGroup {
public:
    DefaultOptionalCreateClauseGroup();

    // Each accessible clause that was stored, read from a file or differs
    // from its default updates ta_text_1 of its key's row (object key -key,
    // type "O"); a key without that row gets one for a clause other than
    // its default. A clause shown only as its default is not written, so a
    // clause left empty on purpose is not filled in; but a file, which
    // writes no empty clause, shows so a clause the row may hold, which is
    // then emptied.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const ObjectTypeOptionalCreateClauseSection& Clauses() const { return m_clauses; }
    ObjectTypeOptionalCreateClauseSection& Clauses() { return m_clauses; }
    // The clause of the key came from the repository or the file.
    void MarkGiven(ObjectType key) { m_given.insert(key); }
    // Built from the repository: a clause not given is one no row holds.
    void MarkStoredKnown() { m_storedKnown = true; }

private:
    ObjectTypeOptionalCreateClauseSection m_clauses;
    std::set<ObjectType> m_given;
    bool m_storedKnown = false;
};

// ---- Index Type

using ForeignKeyIndexTypeOption = WideStringOption;
using PrimaryIndexTypeOption = EnumerationOption<TeradataPiType>;
using ForeignKeyIndexTypeSection = ObjectTypeOptionSectionMap<ForeignKeyIndexTypeOption>;
using PrimaryIndexTypeSection = ObjectTypeOptionSectionMap<PrimaryIndexTypeOption>;

// Saves nothing itself: the Storage group writes both into the object types.
class IndexTypeGroup : public OptionGroup {
public:
    IndexTypeGroup();

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const ForeignKeyIndexTypeSection& ForeignKeys() const { return m_foreignKeys; }
    ForeignKeyIndexTypeSection& ForeignKeys() { return m_foreignKeys; }
    const PrimaryIndexTypeSection& PrimaryIndexes() const { return m_primaryIndexes; }
    PrimaryIndexTypeSection& PrimaryIndexes() { return m_primaryIndexes; }
    // The foreign key index type of the key came from the repository or the
    // file.
    void MarkGiven(ObjectType key) { m_givenForeignKeys.insert(key); }
    // Given, or changed from its default: a type shown only with the default
    // keeps its stored index options as they were.
    bool ForeignKeyToSave(ObjectType key) const;

private:
    ForeignKeyIndexTypeSection m_foreignKeys;
    PrimaryIndexTypeSection m_primaryIndexes;
    std::set<ObjectType> m_givenForeignKeys;
};

// ---- Statistics: the eight commands of an Oracle repository.

class StorageStatisticsSection : public OptionSection {
public:
    explicit StorageStatisticsSection(std::vector<WideStringOption> commands);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const std::vector<WideStringOption>& Commands() const { return m_commands; }
    std::vector<WideStringOption>& Commands() { return m_commands; }

private:
    std::vector<WideStringOption> m_commands;
};

class StorageStatisticsGroup : public OptionGroup {
public:
    // From the statistics row; without one every command is "".
    StorageStatisticsGroup(std::int32_t rdbmsType, const std::optional<Dao::TableAttributesTableRow>& statistics);
    // From the group's element (null: the defaults).
    StorageStatisticsGroup(std::int32_t rdbmsType, XmlElement groupElement);

    // Sets ta_text_5 to ta_text_12 of the statistics row (object key 0, type
    // "S"), each command's current value or else its default; a missing row is
    // not inserted.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    const StorageStatisticsSection& Section() const { return m_section; }
    StorageStatisticsSection& Section() { return m_section; }

private:
    StorageStatisticsGroup(std::int32_t rdbmsType, StorageStatisticsSection section);

    StorageStatisticsSection m_section;
};

// ---- The group

class StorageOptions : public TopLevelGroup {
public:
    // `configs` are the object types read from the repository.
    StorageOptions(const InternalOptionsContext& context, const std::vector<KelObjectType::ObjectTypeConfig>& configs,
                   const Dao::TableAttributesTableRow& generalAttributes, const StorageAttributes& attributes,
                   const DefaultTargetTypes& defaultTargetTypes);
    // From the group's element (null: every option at its default); the
    // general attributes row still decides the rules Force Target Usage
    // drives.
    StorageOptions(const InternalOptionsContext& context, XmlElement groupElement,
                   const Dao::TableAttributesTableRow& generalAttributes, const DefaultTargetTypes& defaultTargetTypes);

    // The object type configurations first (read afresh, every one written
    // back, a key without a row inserted), then the nested groups that are
    // not forbidden: Target Usage, Default Optional CREATE Clause, Index Type
    // and Statistics.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    TargetUsageGroup& TargetUsage() { return m_targetUsage; }
    TargetLocationGroup& TargetLocation() { return m_targetLocation; }
    TableStorageGroup& TableStorage() { return m_tableStorage; }
    DefaultOptionalCreateClauseGroup& OptionalCreateClauses() { return m_optionalCreateClauses; }
    IndexTypeGroup& IndexTypes() { return m_indexTypes; }
    StorageStatisticsGroup& Statistics() { return m_statistics; }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData& data, IDataAccessLayer&);

private:
    StorageOptions(const InternalOptionsContext& context, const std::vector<KelObjectType::ObjectTypeConfig>* configs,
                   XmlElement groupElement, const Dao::TableAttributesTableRow& generalAttributes,
                   const StorageAttributes* attributes, const DefaultTargetTypes& defaultTargetTypes);

    TargetUsageGroup m_targetUsage;
    TargetLocationGroup m_targetLocation;
    TableStorageGroup m_tableStorage;
    DefaultOptionalCreateClauseGroup m_optionalCreateClauses;
    IndexTypeGroup m_indexTypes;
    StorageStatisticsGroup m_statistics;
    // The repository's RDBMS type, which decides where the temporary storage
    // of key 13 is saved.
    std::int32_t m_rdbmsType;
    // Built from a file that cannot hold the table storage (it is forbidden,
    // so no file written from this repository has it): the stored areas are
    // kept rather than replaced by the defaults.
    bool m_keepTableStorage = false;
};

}  // namespace Orvalin::KelOptions
