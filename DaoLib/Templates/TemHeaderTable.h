#pragma once
// Template headers: vq_tem_header and its version copy vq_tem_header_v. A
// template is held for editing by one user when th_user_key holds that
// user's key: a value in the row, not a database lock, so the last
// LockForEdit wins.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

// Every bool result is false exactly when the statement touched no row.
class ITemHeaderTable {
public:
    // One use of a template: a link of an object (or of a source mapping,
    // type key 69) that names it.
    struct ObjectInfo {
        std::int32_t ObjectKey;
        std::int32_t ObjectTypeKey;
        TemplateUsage Usage;
        bool operator==(const ObjectInfo&) const = default;
    };

    virtual ~ITemHeaderTable() = default;
    // th_user_key 0, th_created and th_updated now; th_script_language_key
    // only when given.
    virtual bool Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                        const std::wstring& type, const std::wstring& author,
                        std::optional<std::int32_t> scriptLanguageKey) = 0;
    virtual std::shared_ptr<IRowSet<TemHeaderTableRow>> GetAll() = 0;
    virtual std::shared_ptr<IRowSet<TemHeaderTableRow>> GetByKey(std::int32_t objectKey) = 0;
    // Every template whose name matches in any letter case.
    virtual std::shared_ptr<IRowSet<TemHeaderTableRow>> GetByName(const std::wstring& name) = 0;
    virtual std::shared_ptr<IRowSet<TemHeaderTableRow>> GetByUserKey(std::int32_t userKey) = 0;
    // One entry per link that names the template, among the template links
    // of objects and the update and custom templates of source mappings, in
    // the order the database gives the rows and link 1 to 12 within a row.
    // A link whose kind its object's type does not know is no use. The row
    // set is read to its end before the list comes back.
    virtual std::vector<ObjectInfo> GetObjectsUsingTemplate(std::int32_t templateKey) const = 0;
    virtual void SetUpdated(std::int32_t objectKey) = 0;
    // Always sets th_script_language_key: to NULL when no key is given.
    virtual bool Update(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                        const std::wstring& type, const std::wstring& author,
                        std::optional<std::int32_t> scriptLanguageKey) = 0;
    virtual bool UpdateByName(const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                              const std::wstring& author, std::optional<std::int32_t> scriptLanguageKey) = 0;
    // Every template the user holds; the script language stays.
    virtual bool UpdateByUserKey(std::int32_t userKey, const std::wstring& name, const std::wstring& purpose,
                                 const std::wstring& type, const std::wstring& author) = 0;
    virtual bool LockForEdit(std::int32_t objectKey, std::int32_t userKey) = 0;
    // Leaves th_user_key NULL.
    virtual bool UnlockForEdit(std::int32_t objectKey) = 0;
    virtual bool DeleteByKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByName(const std::wstring& name) = 0;
    virtual bool DeleteByUserKey(std::int32_t userKey) = 0;
    virtual void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) = 0;
};

class TemHeaderTable : public ITemHeaderTable {
public:
    TemHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                const std::wstring& author, std::optional<std::int32_t> scriptLanguageKey) override;
    std::shared_ptr<IRowSet<TemHeaderTableRow>> GetAll() override;
    std::shared_ptr<IRowSet<TemHeaderTableRow>> GetByKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<TemHeaderTableRow>> GetByName(const std::wstring& name) override;
    std::shared_ptr<IRowSet<TemHeaderTableRow>> GetByUserKey(std::int32_t userKey) override;
    std::vector<ObjectInfo> GetObjectsUsingTemplate(std::int32_t templateKey) const override;
    void SetUpdated(std::int32_t objectKey) override;
    bool Update(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                const std::wstring& author, std::optional<std::int32_t> scriptLanguageKey) override;
    bool UpdateByName(const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                      const std::wstring& author, std::optional<std::int32_t> scriptLanguageKey) override;
    bool UpdateByUserKey(std::int32_t userKey, const std::wstring& name, const std::wstring& purpose,
                         const std::wstring& type, const std::wstring& author) override;
    bool LockForEdit(std::int32_t objectKey, std::int32_t userKey) override;
    bool UnlockForEdit(std::int32_t objectKey) override;
    bool DeleteByKey(std::int32_t objectKey) override;
    bool DeleteByName(const std::wstring& name) override;
    bool DeleteByUserKey(std::int32_t userKey) override;
    void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<TemHeaderTableRow>> Select(const std::wstring& tail);
    bool Change(const std::wstring& sql);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using TemHeaderTableSqlServer = RdbmsClass<TemHeaderTable, DaoClassVariant::SqlServer>;
using TemHeaderTableDb2 = RdbmsClass<TemHeaderTable, DaoClassVariant::Db2>;
using TemHeaderTableTeradata = RdbmsClass<TemHeaderTable, DaoClassVariant::Teradata>;
using TemHeaderTableOracle = RdbmsClass<TemHeaderTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
