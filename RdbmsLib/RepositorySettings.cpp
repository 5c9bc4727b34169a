/*
 * Builds the settings object, creating its environment along with it.
 */
#include "RdbmsLib/RepositorySettings.h"

namespace Orvalin::Rdbms {

// The initialiser list follows the members' declaration order; keep the two in step when adding a
// field. The environment comes first and is the only user of poolCapacity, which is not stored.
RepositorySettings::RepositorySettings(int rdbmsType, std::wstring dsn, std::wstring userName, std::wstring password,
                                       std::wstring tablePrefix, std::wstring secondPrefix,
                                       std::wstring statementTerminator, int architecture, std::uint64_t poolCapacity)
    : m_environment(Environment::Create(poolCapacity)),
      m_rdbmsType(rdbmsType),
      m_dsn(std::move(dsn)),
      m_userName(std::move(userName)),
      m_password(std::move(password)),
      m_tablePrefix(std::move(tablePrefix)),
      m_secondPrefix(std::move(secondPrefix)),
      m_statementTerminator(std::move(statementTerminator)),
      m_architecture(architecture)
{}

}  // namespace Orvalin::Rdbms
