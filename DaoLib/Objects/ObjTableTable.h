#pragma once
// The header table of any object kind (vq_fact_tab, vq_load_tab, ...), given
// its table name and column prefix: an object's routine keys and its whole
// header row.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {

class IObjTableTable {
public:
    virtual ~IObjTableTable() = default;
    virtual std::shared_ptr<IRowSet<ObjTableScriptKeyProcedureKeyRow>> GetScriptKeyProcedureKeyByObjKey(
        std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    virtual std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyRow>> GetBuildKeyUpdateKeyByObjKey(
        std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    virtual std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyGetKeyRow>> GetBuildKeyUpdateKeyGetKeyByObjKey(
        std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    // The same rows of several objects in one read ("<prefix>_obj_key IN
    // (...)"), in the order the table gives them; none for no key.
    virtual std::shared_ptr<IRowSet<ObjTableScriptKeyProcedureKeyRow>> GetScriptKeyProcedureKeyByObjKeys(
        const std::vector<std::int32_t>& objKeys, const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    virtual std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyRow>> GetBuildKeyUpdateKeyByObjKeys(
        const std::vector<std::int32_t>& objKeys, const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    virtual std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyGetKeyRow>> GetBuildKeyUpdateKeyGetKeyByObjKeys(
        const std::vector<std::int32_t>& objKeys, const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    virtual std::shared_ptr<IRowSet<ObjTableTableRow>> GetByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                                   const std::wstring& columnPrefix) = 0;
    virtual std::shared_ptr<IRowSet<ObjTableTableRow>> GetByTableName(const std::wstring& name,
                                                                      const std::wstring& tableName,
                                                                      const std::wstring& columnPrefix) = 0;
    // The updates set the keys that have a value and send nothing when none has.
    virtual void UpdateScriptKeyProcedureKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                     const std::wstring& columnPrefix,
                                                     std::optional<std::int32_t> scriptKey,
                                                     std::optional<std::int32_t> procedureKey) = 0;
    virtual void UpdateBuildKeyUpdateKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                 const std::wstring& columnPrefix, std::optional<std::int32_t> buildKey,
                                                 std::optional<std::int32_t> updateKey) = 0;
    virtual void UpdateBuildKeyUpdateKeyGetKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                       const std::wstring& columnPrefix,
                                                       std::optional<std::int32_t> buildKey,
                                                       std::optional<std::int32_t> updateKey,
                                                       std::optional<std::int32_t> getKey) = 0;
    // The statement the updates above send, without its terminator: it sets
    // each key column ("<prefix>_build_key" for "_build_key") that has a
    // value, in the order given; none when none has.
    using KeyColumnValues = std::vector<std::pair<std::wstring, std::optional<std::int32_t>>>;
    virtual std::optional<std::wstring> KeysUpdateText(std::int32_t objKey, const std::wstring& tableName,
                                                       const std::wstring& columnPrefix,
                                                       const KeyColumnValues& keys) const = 0;
};

class ObjTableTable : public IObjTableTable {
public:
    ObjTableTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                  std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ObjTableScriptKeyProcedureKeyRow>> GetScriptKeyProcedureKeyByObjKey(
        std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyRow>> GetBuildKeyUpdateKeyByObjKey(
        std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyGetKeyRow>> GetBuildKeyUpdateKeyGetKeyByObjKey(
        std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableScriptKeyProcedureKeyRow>> GetScriptKeyProcedureKeyByObjKeys(
        const std::vector<std::int32_t>& objKeys, const std::wstring& tableName,
        const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyRow>> GetBuildKeyUpdateKeyByObjKeys(
        const std::vector<std::int32_t>& objKeys, const std::wstring& tableName,
        const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyGetKeyRow>> GetBuildKeyUpdateKeyGetKeyByObjKeys(
        const std::vector<std::int32_t>& objKeys, const std::wstring& tableName,
        const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableTableRow>> GetByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                           const std::wstring& columnPrefix) override;
    std::shared_ptr<IRowSet<ObjTableTableRow>> GetByTableName(const std::wstring& name, const std::wstring& tableName,
                                                              const std::wstring& columnPrefix) override;
    void UpdateScriptKeyProcedureKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                             const std::wstring& columnPrefix, std::optional<std::int32_t> scriptKey,
                                             std::optional<std::int32_t> procedureKey) override;
    void UpdateBuildKeyUpdateKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                         const std::wstring& columnPrefix, std::optional<std::int32_t> buildKey,
                                         std::optional<std::int32_t> updateKey) override;
    void UpdateBuildKeyUpdateKeyGetKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                               const std::wstring& columnPrefix, std::optional<std::int32_t> buildKey,
                                               std::optional<std::int32_t> updateKey,
                                               std::optional<std::int32_t> getKey) override;
    std::optional<std::wstring> KeysUpdateText(std::int32_t objKey, const std::wstring& tableName,
                                               const std::wstring& columnPrefix,
                                               const KeyColumnValues& keys) const override;

private:
    template <typename Row>
    std::shared_ptr<IRowSet<Row>> Select(const std::wstring& tableName, const std::wstring& columnPrefix,
                                         const std::wstring& condition);
    template <typename Row>
    std::shared_ptr<IRowSet<Row>> SelectByObjKeys(const std::vector<std::int32_t>& objKeys,
                                                  const std::wstring& tableName, const std::wstring& columnPrefix);
    void UpdateKeys(std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix,
                    const KeyColumnValues& keys);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
