#pragma once
// The scripts whose text mentions an object name, leaving out lines that also
// hold any of a list of other texts. The same statement on every RDBMS. The
// name and the texts stand inside LIKE wildcards as given, so a "%" or "_"
// in them acts as a wildcard.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IListScriptsContainingObjectJoin {
public:
    virtual ~IListScriptsContainingObjectJoin() = default;
    // Each script (once) with a line that holds the name, in any case, and
    // none of the excluded texts.
    virtual std::shared_ptr<IRowSet<ListScriptsContainingObjectJoinRow>> GetByObjectName(
        const std::wstring& objectName, const std::vector<std::wstring>& excludedTexts) = 0;
};

class ListScriptsContainingObjectJoin : public IListScriptsContainingObjectJoin {
public:
    ListScriptsContainingObjectJoin(const Rdbms::IRepositorySettings& settings,
                                    std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ListScriptsContainingObjectJoinRow>> GetByObjectName(
        const std::wstring& objectName, const std::vector<std::wstring>& excludedTexts) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
