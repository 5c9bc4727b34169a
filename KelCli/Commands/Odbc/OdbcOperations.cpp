#include "KelCli/Commands/Odbc/OdbcOperations.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Environment.h"

namespace Orvalin::KelCli::OdbcOperations {

namespace {

int ArchitectureNumber(Architecture architecture)
{
    return architecture == Architecture::Bits32 ? VqOdbcArchitecture32 : VqOdbcArchitecture64;
}

}  // namespace

std::int32_t GuessRdbmsType(const std::wstring& driverName)
{
    struct Rule {
        const wchar_t* text;
        std::int32_t type;
    };
    static constexpr Rule rules[] = {
        {L"ORACLE", 5}, {L"DB2", 3}, {L"IBM", 3}, {L"SQL SERVER", 2}, {L"SQLSRV", 2}, {L"TERADATA", 4}, {L"TDATA", 4},
    };
    const std::wstring upper = ToAsciiUpper(driverName);
    for (const Rule& rule : rules) {
        if (upper.find(rule.text) != std::wstring::npos) {
            return rule.type;
        }
    }
    return -1;
}

std::vector<DsnInfo> ListDsns(std::optional<Architecture> filter, const std::atomic<bool>* cancelFlag,
                              ProgressSequence* progress)
{
    auto lastLook = std::chrono::steady_clock::now();
    KEL_LOG(info) << "Requesting all ODBC data sources";
    std::vector<Architecture> architectures;
    if (filter) {
        architectures.push_back(*filter);
    } else {
        architectures = {Architecture::Bits32, Architecture::Bits64};
    }
    std::vector<DsnInfo> list;
    std::uint64_t count = 0;
    for (const Architecture architecture : architectures) {
        const auto sources = VqOdbcDispatcher::Instance().ListDataSources(ArchitectureNumber(architecture));
        for (const auto& [name, description] : sources) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastLook >= std::chrono::milliseconds(200)) {
                if (cancelFlag != nullptr && cancelFlag->load()) {
                    throw std::runtime_error(OperationCancelledText);
                }
                lastLook = now;
            }
            ++count;
            if (progress != nullptr) {
                progress->ReportIfDue(L"Retrieved " + std::to_wstring(count) + L" DSNs");
            }
            list.push_back(DsnInfo{name, description, GuessRdbmsType(description), architecture});
        }
    }
    KEL_LOG(info) << "[" << list.size() << "] data sources were returned by the ODBC Driver Manager";
    return list;
}

bool ValidateDsn(const std::wstring& dsn, const std::wstring& userName, const std::wstring& password,
                 Architecture architecture)
{
    std::wstring line = L"Attempting to login to the DSN named [" + dsn + L"], architecture " +
                        ArchitectureToString(architecture) + L"-bit";
    line += userName.empty() ? L". No user name was supplied" : L" with the user name [" + userName + L"]";
    line += password.empty() ? L". No" : L". A";
    line += L" password was supplied.";
    KEL_LOG(info) << ToLogText(line);
    auto environment = Rdbms::Environment::Create(10);
    auto connection = environment->Connect(dsn, userName, password, ArchitectureNumber(architecture));
    connection.reset();
    environment.reset();
    return true;
}

}  // namespace Orvalin::KelCli::OdbcOperations
