#pragma once
// The work of the "odbc" commands: listing the data sources of both
// driver-manager architectures and testing a login. Neither touches the
// metadata repository.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"

namespace Orvalin::KelCli {

class ProgressSequence;

struct DsnInfo {
    std::wstring DataSourceName;
    // What the driver manager describes the data source with: its driver's name.
    std::wstring DriverName;
    // An RDBMS type code (2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle), -1 when no rule matched.
    std::int32_t GuessedRdbmsType = -1;
    Architecture DsnArchitecture = Architecture::Bits64;
};

namespace OdbcOperations {

// Both architectures, 32-bit first, when no filter is given.
std::vector<DsnInfo> ListDsns(std::optional<Architecture> filter, const std::atomic<bool>* cancelFlag,
                              ProgressSequence* progress);
// True when the login works; a failed login is the connection's exception.
bool ValidateDsn(const std::wstring& dsn, const std::wstring& userName, const std::wstring& password,
                 Architecture architecture);
std::int32_t GuessRdbmsType(const std::wstring& driverName);

}  // namespace OdbcOperations
}  // namespace Orvalin::KelCli
