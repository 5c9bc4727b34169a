#pragma once
// Several statements of one connection that take effect together or not at
// all: from construction the connection leaves its statements uncommitted;
// Commit makes them permanent, and leaving the scope without it (a failure,
// a cancellation) rolls them back. Either way the connection commits each
// statement by itself again afterwards.
//
// A transaction begun while the connection already holds one joins it: the
// outer one decides, and the inner one neither commits nor rolls back.
#include <memory>

namespace Orvalin::Rdbms {

class IConnection;

class Transaction {
public:
    // Fails with the connection's error when the commit mode cannot be set.
    explicit Transaction(std::shared_ptr<IConnection> connection);
    // Rolls back unless committed; errors of the rollback are not raised, the
    // database discards the work of a broken connection itself.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Fails with the connection's error; the work is then rolled back when
    // the transaction is left.
    void Commit();

private:
    std::shared_ptr<IConnection> m_connection;
    bool m_owned = false;
    bool m_ended = false;
};

}  // namespace Orvalin::Rdbms
