/*
 * Switches a connection's autocommit off for the life of an object, with one flag for having
 * switched it and one for a finished commit, which together decide what the destructor undoes.
 */
#include "RdbmsLib/Transaction.h"

#include "RdbmsLib/IConnection.h"

namespace Orvalin::Rdbms {

Transaction::Transaction(std::shared_ptr<IConnection> connection) : m_connection(std::move(connection))
{
    if (m_connection->AutoCommit()) {
        m_connection->SetAutoCommit(false);
        m_owned = true;
    }
}

Transaction::~Transaction()
{
    if (!m_owned)
        return;
    try {
        if (!m_ended)
            m_connection->EndTransaction(false);
    } catch (...) {
    }
    // A separate try, so that a failed rollback does not stop autocommit from being restored.
    try {
        m_connection->SetAutoCommit(true);
    } catch (...) {
    }
}

void Transaction::Commit()
{
    if (!m_owned || m_ended)
        return;
    m_connection->EndTransaction(true);
    m_ended = true;
}

}  // namespace Orvalin::Rdbms
