#pragma once
// Every script language with the scripts and templates that use it: one row
// per language and user, and one row with NULL usage columns for a language
// that nothing uses; ordered by language key.
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IScriptLanguageUsageJoin {
public:
    // The usage type of a script and of a template.
    static constexpr int ScriptUsage = 3;
    static constexpr int TemplateUsage = 4;

    virtual ~IScriptLanguageUsageJoin() = default;
    virtual std::shared_ptr<IRowSet<ScriptLanguageUsageJoinRow>> GetAll() = 0;
};

class ScriptLanguageUsageJoin : public IScriptLanguageUsageJoin {
public:
    ScriptLanguageUsageJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                            std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ScriptLanguageUsageJoinRow>> GetAll() override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
