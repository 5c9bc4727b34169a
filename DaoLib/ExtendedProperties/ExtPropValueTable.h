#pragma once
// The values that objects and connections hold for extended property
// definitions, vq_ext_prop_value: one row per object key and definition key.
// A connection's object key is its dc_obj_key.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IExtPropValueTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ExtPropValueTableRow>>;

    virtual ~IExtPropValueTable() = default;
    // Values whose definition is gone.
    virtual RowSet GetOrphansByDefKey() = 0;
    // Values whose object is gone.
    virtual RowSet GetOrphansByObjKey() = 0;
    // The variable name is looked up in any letter case; two definitions
    // whose names differ only in case make the database refuse the lookups by
    // name.
    virtual RowSet GetByVariableName(std::int32_t objectKey, const std::wstring& variableName) = 0;
    virtual void Insert(std::int32_t objectKey, std::int32_t definitionKey, const std::wstring& value) = 0;
    // Every value of the source object is added to the target object, whatever
    // the target already holds.
    virtual void CopyValues(std::int32_t sourceObjectKey, std::int32_t targetObjectKey) = 0;
    // The changes report nothing; no matching row changes nothing.
    virtual void UpdateByVariableName(std::int32_t objectKey, const std::wstring& variableName,
                                      const std::wstring& value) = 0;
    virtual void Update(std::int32_t objectKey, std::int32_t definitionKey, const std::wstring& value) = 0;
    virtual void DeleteByVariableName(std::int32_t objectKey, const std::wstring& variableName) = 0;
    virtual void Delete(std::int32_t objectKey, std::int32_t definitionKey) = 0;
    virtual void DeleteByObjKey(std::int32_t objectKey) = 0;
    // The keys as decimal texts, written in the set's order; an empty set
    // runs nothing, and a text that is not a decimal integer is refused
    // (std::invalid_argument) before anything runs.
    virtual void DeleteByDefKeys(const std::set<std::wstring>& definitionKeys) = 0;
};

// The same statements on every RDBMS.
class ExtPropValueTable : public IExtPropValueTable {
public:
    ExtPropValueTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetOrphansByDefKey() override;
    RowSet GetOrphansByObjKey() override;
    RowSet GetByVariableName(std::int32_t objectKey, const std::wstring& variableName) override;
    void Insert(std::int32_t objectKey, std::int32_t definitionKey, const std::wstring& value) override;
    void CopyValues(std::int32_t sourceObjectKey, std::int32_t targetObjectKey) override;
    void UpdateByVariableName(std::int32_t objectKey, const std::wstring& variableName,
                              const std::wstring& value) override;
    void Update(std::int32_t objectKey, std::int32_t definitionKey, const std::wstring& value) override;
    void DeleteByVariableName(std::int32_t objectKey, const std::wstring& variableName) override;
    void Delete(std::int32_t objectKey, std::int32_t definitionKey) override;
    void DeleteByObjKey(std::int32_t objectKey) override;
    void DeleteByDefKeys(const std::set<std::wstring>& definitionKeys) override;

private:
    RowSet Select(const std::wstring& condition);
    // "AND epv_def_key = (SELECT epd_key ... )" of the definition of that name.
    std::wstring DefinitionOfName(const std::wstring& variableName) const;
    void Run(const std::wstring& sql);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
