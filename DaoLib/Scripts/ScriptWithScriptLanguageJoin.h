#pragma once
// Script headers with their host script language, all of them or those of
// one name. The same statements on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IScriptWithScriptLanguageJoin {
public:
    using Rows = std::shared_ptr<IRowSet<ScriptWithScriptLanguageJoinRow>>;

    virtual ~IScriptWithScriptLanguageJoin() = default;
    // Every header, with NULL language columns when it names no language or
    // one that does not exist.
    virtual Rows GetAll() = 0;
    // Every header of the name in any letter case.
    virtual Rows GetByName(const std::wstring& name) = 0;
};

class ScriptWithScriptLanguageJoin : public IScriptWithScriptLanguageJoin {
public:
    ScriptWithScriptLanguageJoin(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetAll() override;
    Rows GetByName(const std::wstring& name) override;

private:
    std::wstring Select() const;

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
