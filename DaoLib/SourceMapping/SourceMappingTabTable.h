#pragma once
// Source-mapping headers, vq_source_mapping_tab: one row per named source of
// an object, with its generation specification, where clause, routines and
// documentation. Its attribute rows (vq_source_mapping_att) and extended
// attribute rows (vq_source_mapping_xat) are written here too where a header
// operation takes them along.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Rdbms {
class IRepositorySettings;
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::Dao {

// The sixteen documentation texts of a header, smt_doc_1 first.
using SourceMappingDocs = std::array<std::wstring, 16>;

class ISourceMappingTabTable {
public:
    virtual ~ISourceMappingTabTable() = default;

    // Each insert answers the key of the new row, or -1 when it cannot be
    // found again.
    virtual std::int32_t Insert(std::int32_t parentKey, const std::wstring& tableName, const std::wstring& shortName,
                                const std::wstring& description, std::int32_t buildKey, std::int32_t updateKey,
                                const std::wstring& genSpec, const std::wstring& where, const std::wstring& attributes,
                                const SourceMappingDocs& docs) = 0;
    virtual std::int32_t InsertWithDefaults(std::int32_t parentKey, const std::wstring& tableName,
                                            const std::wstring& shortName) = 0;
    virtual std::int32_t Copy(std::int32_t newParentKey, const std::wstring& newTableName,
                              const std::wstring& newShortName, std::int32_t sourceMappingKey) = 0;
    virtual std::int32_t CopyFromVersion(std::int32_t newParentKey, const std::wstring& newTableName,
                                         const std::wstring& newShortName, std::int32_t sourceMappingKey,
                                         std::int32_t versionNumber) = 0;

    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> GetByKey(std::int32_t sourceMappingKey) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParent(std::int32_t parentKey) = 0;
    // The object name is compared as the database compares it, without UPPER.
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParentName(const std::wstring& objectName) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParentAndName(std::int32_t parentKey,
                                                                                   const std::wstring& tableName) = 0;
    // The keys are decimal texts, written into the IN list as they are.
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParents(
        const std::set<std::wstring>& parentKeys) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByName(const std::wstring& tableName) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByShortName(const std::wstring& shortName) = 0;
    virtual std::int32_t CountByParent(std::int32_t parentKey) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListAll() = 0;
    // Headers whose parent is no longer an object.
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListOrphans() = 0;
    // Attribute and extended-attribute rows whose header is gone.
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableOrphanAttRow>> ListOrphanAttributeKeys() = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableOrphanXatRow>> ListOrphanExtendedAttributeKeys() = 0;
    // The positions in `names` of the candidates some mapping already carries,
    // in any letter case: one row per mapping that carries one.
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> FindUsedNames(
        const std::vector<std::wstring>& names) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> FindUsedShortNames(
        const std::vector<std::wstring>& shortNames) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByProject(const std::wstring& projectName) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByGroup(const std::wstring& groupName) = 0;

    // False when no header has the key. The generation specification and the
    // where clause stay as they are.
    virtual bool Update(std::int32_t sourceMappingKey, std::int32_t parentKey, const std::wstring& tableName,
                        const std::wstring& shortName, const std::wstring& description, std::int32_t buildKey,
                        std::int32_t updateKey, const std::wstring& attributes, const SourceMappingDocs& docs) = 0;
    // Writes the keys given; with neither there is nothing to write, and it
    // sends nothing and answers false.
    virtual bool UpdateRoutineKeys(std::int32_t sourceMappingKey, std::optional<std::int32_t> buildKey,
                                   std::optional<std::int32_t> updateKey) = 0;
    // The object's generation settings, attributes, template links and custom
    // specification become the mapping's; false when a statement touched no row.
    virtual bool CopyObjectSettings(std::int32_t objectType, std::int32_t objectKey, std::int32_t sourceMappingKey) = 0;
    // The header with its attribute and extended-attribute rows; the column
    // rows and versioned copies stay.
    virtual void Delete(std::int32_t sourceMappingKey) = 0;

    // As Insert, the routine keys given as SQL texts written as they are (a
    // decimal key, or an expression that yields one).
    virtual std::int32_t InsertWithKeyTexts(std::int32_t parentKey, const std::wstring& tableName,
                                            const std::wstring& shortName, const std::wstring& description,
                                            const std::wstring& buildKeyText, const std::wstring& updateKeyText,
                                            const std::wstring& genSpec, const std::wstring& where,
                                            const std::wstring& attributes, const SourceMappingDocs& docs) = 0;
};

// Every operation is written once; the key of a new row is where the RDBMS
// classes part: SQL Server and Db2 leave it to an identity column, Oracle
// takes the table's sequence, Teradata's identity fills in for a NULL.
class SourceMappingTabTable : public ISourceMappingTabTable {
public:
    SourceMappingTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t parentKey, const std::wstring& tableName, const std::wstring& shortName,
                        const std::wstring& description, std::int32_t buildKey, std::int32_t updateKey,
                        const std::wstring& genSpec, const std::wstring& where, const std::wstring& attributes,
                        const SourceMappingDocs& docs) override;
    std::int32_t InsertWithDefaults(std::int32_t parentKey, const std::wstring& tableName,
                                    const std::wstring& shortName) override;
    std::int32_t Copy(std::int32_t newParentKey, const std::wstring& newTableName, const std::wstring& newShortName,
                      std::int32_t sourceMappingKey) override;
    std::int32_t CopyFromVersion(std::int32_t newParentKey, const std::wstring& newTableName,
                                 const std::wstring& newShortName, std::int32_t sourceMappingKey,
                                 std::int32_t versionNumber) override;

    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> GetByKey(std::int32_t sourceMappingKey) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParent(std::int32_t parentKey) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParentName(const std::wstring& objectName) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParentAndName(std::int32_t parentKey,
                                                                           const std::wstring& tableName) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByParents(const std::set<std::wstring>& parentKeys) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByName(const std::wstring& tableName) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByShortName(const std::wstring& shortName) override;
    std::int32_t CountByParent(std::int32_t parentKey) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListAll() override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListOrphans() override;
    std::shared_ptr<IRowSet<SourceMappingTabTableOrphanAttRow>> ListOrphanAttributeKeys() override;
    std::shared_ptr<IRowSet<SourceMappingTabTableOrphanXatRow>> ListOrphanExtendedAttributeKeys() override;
    std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> FindUsedNames(
        const std::vector<std::wstring>& names) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> FindUsedShortNames(
        const std::vector<std::wstring>& shortNames) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByProject(const std::wstring& projectName) override;
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> ListByGroup(const std::wstring& groupName) override;

    bool Update(std::int32_t sourceMappingKey, std::int32_t parentKey, const std::wstring& tableName,
                const std::wstring& shortName, const std::wstring& description, std::int32_t buildKey,
                std::int32_t updateKey, const std::wstring& attributes, const SourceMappingDocs& docs) override;
    bool UpdateRoutineKeys(std::int32_t sourceMappingKey, std::optional<std::int32_t> buildKey,
                           std::optional<std::int32_t> updateKey) override;
    bool CopyObjectSettings(std::int32_t objectType, std::int32_t objectKey, std::int32_t sourceMappingKey) override;
    void Delete(std::int32_t sourceMappingKey) override;

    std::int32_t InsertWithKeyTexts(std::int32_t parentKey, const std::wstring& tableName,
                                    const std::wstring& shortName, const std::wstring& description,
                                    const std::wstring& buildKeyText, const std::wstring& updateKeyText,
                                    const std::wstring& genSpec, const std::wstring& where,
                                    const std::wstring& attributes, const SourceMappingDocs& docs) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<SourceMappingTabTableRow>> Select(const std::wstring& fromAndCondition);
    std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> FindUsed(const std::vector<std::wstring>& names,
                                                                        const wchar_t* column);
    std::int32_t CopyRow(std::int32_t newParentKey, const std::wstring& newTableName, const std::wstring& newShortName,
                         const std::wstring& fromAndCondition);
    // The column list and the opening of the values of a new row.
    std::wstring InsertHead() const;
    std::int32_t ReadBackNewKey(std::int32_t parentKey, const std::wstring& tableName);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using SourceMappingTabTableSqlServer = RdbmsClass<SourceMappingTabTable, DaoClassVariant::SqlServer>;
using SourceMappingTabTableDb2 = RdbmsClass<SourceMappingTabTable, DaoClassVariant::Db2>;
using SourceMappingTabTableTeradata = RdbmsClass<SourceMappingTabTable, DaoClassVariant::Teradata>;
using SourceMappingTabTableOracle = RdbmsClass<SourceMappingTabTable, DaoClassVariant::Oracle>;

// The class of the settings' RDBMS; std::runtime_error "Unsupported metadata
// repository type" for any other type.
std::unique_ptr<SourceMappingTabTable> CreateSourceMappingTabTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement);

}  // namespace Orvalin::Dao
