#pragma once
// Script headers: vq_scr_header and its version copy vq_scr_header_v.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IScrHeaderTable {
public:
    virtual ~IScrHeaderTable() = default;
    // sh_user_key 0, sh_created now, sh_compiled NULL; sh_updated NULL, or a
    // moment before now when backDated; sh_script_language_key only when
    // given. False when no row was added.
    virtual bool Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                        const std::wstring& type, const std::wstring& author, const std::wstring& status,
                        bool backDated, std::optional<std::int32_t> scriptLanguageKey, std::int32_t connectKey) = 0;
    virtual void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<ScrHeaderTableRow>> GetByKey(std::int32_t objectKey) = 0;
    // Ordered by upper-cased name.
    virtual std::shared_ptr<IRowSet<ScrHeaderTableRow>> GetAll() = 0;
    // Absent when no header has the name (in any letter case); more than one
    // fails with the more-rows text.
    virtual std::optional<ScrHeaderTableRow> GetByName(const std::wstring& name) = 0;
    // An absent language key sets the column to NULL.
    virtual void UpdateTypeAndLanguage(std::int32_t objectKey, const std::wstring& type,
                                       std::optional<std::int32_t> scriptLanguageKey) = 0;
    virtual void SetUpdated(std::int32_t objectKey) = 0;
    virtual void DeleteByKey(std::int32_t objectKey) = 0;
};

class ScrHeaderTable : public IScrHeaderTable {
public:
    ScrHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                const std::wstring& author, const std::wstring& status, bool backDated,
                std::optional<std::int32_t> scriptLanguageKey, std::int32_t connectKey) override;
    void InsertVersion(std::int32_t versionNumber, std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<ScrHeaderTableRow>> GetByKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<ScrHeaderTableRow>> GetAll() override;
    std::optional<ScrHeaderTableRow> GetByName(const std::wstring& name) override;
    void UpdateTypeAndLanguage(std::int32_t objectKey, const std::wstring& type,
                               std::optional<std::int32_t> scriptLanguageKey) override;
    void SetUpdated(std::int32_t objectKey) override;
    void DeleteByKey(std::int32_t objectKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<ScrHeaderTableRow>> Select(const std::wstring& tail);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ScrHeaderTableSqlServer = RdbmsClass<ScrHeaderTable, DaoClassVariant::SqlServer>;
using ScrHeaderTableDb2 = RdbmsClass<ScrHeaderTable, DaoClassVariant::Db2>;
using ScrHeaderTableTeradata = RdbmsClass<ScrHeaderTable, DaoClassVariant::Teradata>;
using ScrHeaderTableOracle = RdbmsClass<ScrHeaderTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
