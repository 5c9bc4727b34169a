#pragma once
// Source mappings with their parent object: found by key, name, short name,
// parent or source column; and a new parent column added to every mapping of
// an object. The same statements on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingParentJoin {
public:
    virtual ~ISourceMappingParentJoin() = default;
    // A row of column `parentColKey` in every mapping of the object; only
    // mapping `sourceMappingKey` gets the source table and column, the others
    // empty texts. False when the object has no mapping.
    virtual bool AddColumnToSourceMappings(std::int32_t sourceMappingKey, std::int32_t parentObjectKey,
                                           std::int32_t parentColKey, const std::wstring& sourceTable,
                                           const std::wstring& sourceColumn) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetBySourceMappingKey(
        std::int32_t sourceMappingKey) = 0;
    // The names compare as the database compares texts.
    virtual std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetByTableName(const std::wstring& tableName) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetByShortName(const std::wstring& shortName) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetByParentObjectKey(std::int32_t parentObjectKey) = 0;
    // Each mapping (once) with a column row of that source table and column,
    // in any letter case.
    virtual std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetBySourceColumn(
        const std::wstring& sourceTable, const std::wstring& sourceColumn) = 0;
};

class SourceMappingParentJoin : public ISourceMappingParentJoin {
public:
    SourceMappingParentJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool AddColumnToSourceMappings(std::int32_t sourceMappingKey, std::int32_t parentObjectKey,
                                   std::int32_t parentColKey, const std::wstring& sourceTable,
                                   const std::wstring& sourceColumn) override;
    std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetBySourceMappingKey(std::int32_t sourceMappingKey) override;
    std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetByTableName(const std::wstring& tableName) override;
    std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetByShortName(const std::wstring& shortName) override;
    std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetByParentObjectKey(std::int32_t parentObjectKey) override;
    std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> GetBySourceColumn(const std::wstring& sourceTable,
                                                                           const std::wstring& sourceColumn) override;

private:
    // "SELECT" + `select` + the select list, the header joined to its
    // object, then `joinsAndCondition` and the terminator.
    std::shared_ptr<IRowSet<SourceMappingParentJoinRow>> Select(const wchar_t* select,
                                                                const std::wstring& joinsAndCondition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
