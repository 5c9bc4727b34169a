#pragma once
// A connection to any data source, repository or not: the repository commands
// must reach a database that holds no repository yet, so they do not use the
// session's repository connection. It identifies the RDBMS and derives what
// every data-access object needs (schema prefix, statement terminator).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Framework/ExecutionContext.h"

namespace Orvalin::Rdbms {
class IEnvironment;
class IConnection;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

class ArbitraryOdbcConnection : public IRdbms {
public:
    // Connects and identifies; any failure leaves as an exception.
    explicit ArbitraryOdbcConnection(LoginArguments login);
    ~ArbitraryOdbcConnection();
    ArbitraryOdbcConnection(const ArbitraryOdbcConnection&) = delete;
    ArbitraryOdbcConnection& operator=(const ArbitraryOdbcConnection&) = delete;

    // A further connection to the same data source with the same login, on
    // the same environment; owned by the caller.
    std::shared_ptr<Rdbms::IConnection> Connect();

    std::int32_t GetRdbmsType() const override { return m_rdbmsType; }
    bool IsDb2() const override;
    bool IsSqlServer() const override;
    bool IsOracle() const override;
    bool IsTeradata() const override;
    bool IsAzureSqlDatabase() const override;
    bool IsAzureSynapse() const override;

    // The spaces found from the login options are kept here once derived.
    LoginArguments& Login() noexcept { return m_login; }
    const LoginArguments& Login() const noexcept { return m_login; }
    std::pair<std::wstring, std::wstring> PrefixAndTerminator() const { return {m_prefix, m_terminator}; }
    const std::wstring& Prefix() const noexcept { return m_prefix; }
    const std::wstring& Terminator() const noexcept { return m_terminator; }
    const std::shared_ptr<Rdbms::IConnection>& Connection() const noexcept { return m_connection; }
    const std::optional<std::int32_t>& EngineEdition() const noexcept { return m_engineEdition; }

private:
    void IdentifyRdbmsType();
    void SetPrefixAndTerminator();

    LoginArguments m_login;
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::int32_t m_rdbmsType = 0;
    std::shared_ptr<Rdbms::IEnvironment> m_environment;
    std::shared_ptr<Rdbms::IConnection> m_connection;
    std::optional<std::int32_t> m_engineEdition;
    std::optional<MetaSessionIdentity> m_metaSession;
};

}  // namespace Orvalin::KelCli
