#pragma once
// Procedure headers: vq_pro_header and its version copy vq_pro_header_v. On
// Teradata new headers and their time stamps go to the work table
// vq_zt_pro_header; every other statement names vq_pro_header there too.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

// Every column of a header, in the table's column order, for InsertAllColumns.
struct ProHeaderColumnValues {
    std::int32_t ph_obj_key = 0;
    std::wstring ph_name;
    std::wstring ph_purpose;
    std::wstring ph_type;
    std::int32_t ph_user_key = 0;
    SQL_TIMESTAMP_STRUCT ph_created{};
    SQL_TIMESTAMP_STRUCT ph_updated{};
    SQL_TIMESTAMP_STRUCT ph_compiled{};
    std::wstring ph_author;
    std::wstring ph_status;
    std::wstring ph_lock_ind;
    std::wstring ph_vql_ind;
    std::wstring ph_doc_1;
    std::wstring ph_doc_2;
    std::wstring ph_doc_3;
    std::int32_t ph_checkout_by = 0;
    SQL_TIMESTAMP_STRUCT ph_checkout_till{};
    std::wstring ph_checkout_reason;
    std::wstring ph_modified;
    std::wstring ph_created_by;
    std::wstring ph_last_modify_by;
    std::wstring ph_modify_history;
    std::wstring ph_template_type;
    std::int32_t ph_template_key = 0;
    std::int32_t ph_connect_key = 0;
};

class IProHeaderTable {
public:
    virtual ~IProHeaderTable() = default;
    // ph_user_key 0, ph_created now, ph_compiled NULL; ph_updated NULL, or
    // a moment before now when backDated. False when no row was added.
    virtual bool Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                        const std::wstring& type, const std::wstring& author, const std::wstring& status,
                        bool backDated, std::int32_t connectKey) = 0;
    virtual void InsertAllColumns(const ProHeaderColumnValues& values) = 0;
    virtual void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<ProHeaderTableRow>> GetAll() = 0;
    virtual std::shared_ptr<IRowSet<ProHeaderTableRow>> GetByKey(std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<ProHeaderTableRow>> GetAllOrderedByName() = 0;
    virtual std::shared_ptr<IRowSet<ProHeaderTableRow>> GetByType(wchar_t type) = 0;
    // Absent when no header has the name (in any letter case); more than one
    // fails with the more-rows text.
    virtual std::optional<ProHeaderTableRow> GetByName(const std::wstring& name) = 0;
    virtual void UpdateType(std::int32_t objectKey, const std::wstring& type) = 0;
    virtual void UpdateConnectKey(std::int32_t objectKey, std::int32_t connectKey) = 0;
    // When statementText is given it receives the statement that was run.
    virtual void SetCompiled(std::int32_t objectKey, std::wstring* statementText = nullptr) = 0;
    virtual void SetUpdated(std::int32_t objectKey, std::wstring* statementText = nullptr) = 0;
    virtual void DeleteByKey(std::int32_t objectKey) = 0;
};

class ProHeaderTable : public IProHeaderTable {
public:
    ProHeaderTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                   std::shared_ptr<Rdbms::IStatement> statement);

    bool Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                const std::wstring& author, const std::wstring& status, bool backDated,
                std::int32_t connectKey) override;
    void InsertAllColumns(const ProHeaderColumnValues& values) override;
    void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<ProHeaderTableRow>> GetAll() override;
    std::shared_ptr<IRowSet<ProHeaderTableRow>> GetByKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<ProHeaderTableRow>> GetAllOrderedByName() override;
    std::shared_ptr<IRowSet<ProHeaderTableRow>> GetByType(wchar_t type) override;
    std::optional<ProHeaderTableRow> GetByName(const std::wstring& name) override;
    void UpdateType(std::int32_t objectKey, const std::wstring& type) override;
    void UpdateConnectKey(std::int32_t objectKey, std::int32_t connectKey) override;
    void SetCompiled(std::int32_t objectKey, std::wstring* statementText = nullptr) override;
    void SetUpdated(std::int32_t objectKey, std::wstring* statementText = nullptr) override;
    void DeleteByKey(std::int32_t objectKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    // The table that new headers and their time stamps are written to.
    std::wstring WrittenTable() const;
    std::shared_ptr<IRowSet<ProHeaderTableRow>> Select(const std::wstring& tail);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ProHeaderTableSqlServer = RdbmsClass<ProHeaderTable, DaoClassVariant::SqlServer>;
using ProHeaderTableDb2 = RdbmsClass<ProHeaderTable, DaoClassVariant::Db2>;
using ProHeaderTableTeradata = RdbmsClass<ProHeaderTable, DaoClassVariant::Teradata>;
using ProHeaderTableOracle = RdbmsClass<ProHeaderTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
