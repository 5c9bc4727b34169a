#pragma once
// The default templates of the connections, vq_dbc_default_template, and
// their version copies in vq_dbc_default_template_v. A row names the template
// a connection uses for one object type and operation type, and optionally
// one object sub type and routine type. The three codes are one character
// each: only the first character of a given text reaches a statement.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IDbcDefaultTemplateTable {
public:
    using RowSet = std::shared_ptr<IRowSet<DbcDefaultTemplateTableRow>>;
    // A sub type or routine type counts only when it holds a non-empty text.
    using OptionalCode = std::optional<std::wstring>;

    virtual ~IDbcDefaultTemplateTable() = default;
    // The template is the one whose name equals templateName in any letter case.
    virtual void InsertByTemplateName(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                      const OptionalCode& subType, const std::wstring& templateName,
                                      const std::wstring& operationType, const OptionalCode& routineType) = 0;
    virtual void Insert(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                        std::int32_t templateKey, const std::wstring& operationType,
                        const OptionalCode& routineType) = 0;
    // Inserts nothing, and succeeds, when no connection has the key.
    virtual void InsertIfConnectionExists(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                          const OptionalCode& subType, std::int32_t templateKey,
                                          const std::wstring& operationType, const OptionalCode& routineType) = 0;
    virtual void CopyToVersion(std::int32_t versionNumber, std::int32_t connectionKey) = 0;
    // The queries join the connection and the template: a row whose
    // connection or template is gone is not among them.
    virtual RowSet GetByConnectionKey(std::int32_t connectionKey) = 0;
    virtual RowSet GetByTemplateKey(std::int32_t templateKey) = 0;
    virtual RowSet GetByCombination(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                                    const std::wstring& operationType, const OptionalCode& routineType) = 0;
    // Rows whose connection is gone (dc_name NULL), or whose template is gone
    // (th_name NULL).
    virtual RowSet GetOrphansByConnection() = 0;
    virtual RowSet GetOrphansByTemplate() = 0;
    // The sub type is compared whole and with its letter case; it must hold a value.
    virtual RowSet GetByConnectionKeyAndSubtype(std::int32_t connectionKey, const OptionalCode& subType) = 0;
    virtual void DeleteByConnectionKey(std::int32_t connectionKey) = 0;
    virtual void DeleteByTemplateKey(std::int32_t templateKey) = 0;
    virtual void DeleteByCombination(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                     const OptionalCode& subType, const std::wstring& operationType,
                                     const OptionalCode& routineType) = 0;
    virtual void UpdateTemplateKey(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                                   std::int32_t templateKey, const std::wstring& operationType,
                                   const OptionalCode& routineType) = 0;
};

// One class for every RDBMS: only Oracle's SELECT without a table needs its
// FROM Dual, which the repository's RDBMS type decides.
class DbcDefaultTemplateTable : public IDbcDefaultTemplateTable {
public:
    DbcDefaultTemplateTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void InsertByTemplateName(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                              const std::wstring& templateName, const std::wstring& operationType,
                              const OptionalCode& routineType) override;
    void Insert(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                std::int32_t templateKey, const std::wstring& operationType, const OptionalCode& routineType) override;
    void InsertIfConnectionExists(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                                  std::int32_t templateKey, const std::wstring& operationType,
                                  const OptionalCode& routineType) override;
    void CopyToVersion(std::int32_t versionNumber, std::int32_t connectionKey) override;
    RowSet GetByConnectionKey(std::int32_t connectionKey) override;
    RowSet GetByTemplateKey(std::int32_t templateKey) override;
    RowSet GetByCombination(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                            const std::wstring& operationType, const OptionalCode& routineType) override;
    RowSet GetOrphansByConnection() override;
    RowSet GetOrphansByTemplate() override;
    RowSet GetByConnectionKeyAndSubtype(std::int32_t connectionKey, const OptionalCode& subType) override;
    void DeleteByConnectionKey(std::int32_t connectionKey) override;
    void DeleteByTemplateKey(std::int32_t templateKey) override;
    void DeleteByCombination(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                             const std::wstring& operationType, const OptionalCode& routineType) override;
    void UpdateTemplateKey(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                           std::int32_t templateKey, const std::wstring& operationType,
                           const OptionalCode& routineType) override;

private:
    // A table joined to the default templates: its key column and the
    // default template's column that refers to it.
    struct JoinedTable {
        const wchar_t* table;
        const wchar_t* key;
        const wchar_t* reference;
    };

    RowSet Select(const std::wstring& tail);
    RowSet Orphans(const JoinedTable& kept, const JoinedTable& missing);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
