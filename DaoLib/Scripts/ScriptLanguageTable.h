#pragma once
// The host script languages, vq_script_language: named languages, each with a
// file extension and a command, to which scripts (sh_script_language_key)
// and templates (th_script_language_key) refer by key.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IScriptLanguageTable {
public:
    virtual ~IScriptLanguageTable() = default;
    // Ordered by name.
    virtual std::shared_ptr<IRowSet<ScriptLanguageTableRow>> GetAll() = 0;
    virtual std::optional<ScriptLanguageTableRow> GetByKey(std::int32_t key) = 0;
    // The name in any letter case.
    virtual std::optional<ScriptLanguageTableRow> GetByName(const std::wstring& name) = 0;
    // The database makes the key; nothing is read back.
    virtual void Insert(const std::wstring& name, const std::wstring& description, const std::wstring& fileExtension,
                        const std::wstring& command) = 0;
    virtual void Update(std::int32_t key, const std::wstring& name, const std::wstring& description,
                        const std::wstring& fileExtension, const std::wstring& command) = 0;
    // Removes the language, then leaves the scripts and templates that used
    // it without a language; no transaction holds the three together.
    virtual void Delete(std::int32_t key) = 0;
};

// Only the insert differs: Oracle takes the key from the table's sequence,
// Teradata makes it for an explicit NULL, SQL Server and Db2 leave it out.
class ScriptLanguageTable : public IScriptLanguageTable {
public:
    ScriptLanguageTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                        std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ScriptLanguageTableRow>> GetAll() override;
    std::optional<ScriptLanguageTableRow> GetByKey(std::int32_t key) override;
    std::optional<ScriptLanguageTableRow> GetByName(const std::wstring& name) override;
    void Insert(const std::wstring& name, const std::wstring& description, const std::wstring& fileExtension,
                const std::wstring& command) override;
    void Update(std::int32_t key, const std::wstring& name, const std::wstring& description,
                const std::wstring& fileExtension, const std::wstring& command) override;
    void Delete(std::int32_t key) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<ScriptLanguageTableRow>> Select(const std::wstring& tail);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ScriptLanguageTableSqlServer = RdbmsClass<ScriptLanguageTable, DaoClassVariant::SqlServer>;
using ScriptLanguageTableDb2 = RdbmsClass<ScriptLanguageTable, DaoClassVariant::Db2>;
using ScriptLanguageTableTeradata = RdbmsClass<ScriptLanguageTable, DaoClassVariant::Teradata>;
using ScriptLanguageTableOracle = RdbmsClass<ScriptLanguageTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
