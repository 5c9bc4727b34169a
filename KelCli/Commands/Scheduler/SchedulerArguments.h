#pragma once
// The values of the "scheduler" "add" and "modify" options; each field holds
// its initial value while its option is not given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"

namespace Orvalin::KelCli {

struct SchedulerArguments {
    std::wstring serviceName;
    std::wstring schedulerName;
    std::wstring exePathName;
    std::wstring loginName;
    std::wstring loginPassword;
    std::wstring workDirectory;
    std::wstring tnsName;
    std::wstring metaDsn;
    std::wstring metaDatabase;
    std::wstring metaUserName;
    std::wstring metaPassword;
    Architecture metaDsnArchitecture = Architecture::Bits32;
    std::wstring hostName;
    std::wstring ipService;
    std::wstring iniVersion;
    std::wstring insSchema;
    int32_t maxJobs = 9;
    int32_t cleanHour = 19;
    // 0 ODBC, 1 OracleOCI, 2 OracleOCI64.
    int32_t apiMode = 0;
    // 0 the local system account, 1 a specific user.
    int32_t loginMode = 0;
    // The service start type; automatic.
    int32_t startupMode = 2;
    int32_t pollSeconds = 30;
    std::wstring logFileName;
    int32_t logGenerations = 7;
    int32_t logLevel = 2;
};

// "ODBC", "OracleOCI" or "OracleOCI64"; nothing for another mode.
std::optional<std::wstring> ApiModeToText(int32_t apiMode);
// Also takes the older texts of the two Oracle modes; any case.
std::optional<int32_t> ParseApiModeText(std::string_view text);

}  // namespace Orvalin::KelCli
