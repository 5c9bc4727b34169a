#pragma once
// The work behind the "scheduler" commands. A scheduler is a service of this
// machine together with its configuration file, both named by the service
// name. Every operation opens the service manager and the services it needs
// and closes them before it returns, also when it fails; none keeps state
// between calls and none touches the metadata repository.
#include <boost/program_options/variables_map.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KelCli/Commands/Scheduler/SchedulerArguments.h"
#include "KelCli/Commands/Scheduler/SchedulerConfiguration.h"

namespace Orvalin::KelCli {

class ProgressSequence;

// One scheduler service found by ListAll.
struct SchedulerListEntry {
    std::wstring serviceName;
    std::wstring displayName;
    std::wstring status;
    std::wstring startupMode;
    std::wstring errorMessage;
    std::wstring odbcDsn;
    std::wstring databaseName;
    std::wstring schedulerName;
    int32_t logLevel = 0;
};

// "Stopped", "Running", ... for a service's current state; "(Unrecognised)"
// for a state the service manager does not define.
std::wstring ServiceStateText(uint32_t state);

class SchedulerOperations {
public:
    // Writes the configuration file, installs the service and starts it; a
    // service that will not start is logged, and the add still succeeds.
    static void Add(const SchedulerArguments& arguments, const boost::program_options::variables_map& options,
                    ProgressSequence& progress);
    // Rewrites the configuration file merged with the stored one, then
    // changes the service's settings whose options were given.
    static void Modify(const SchedulerArguments& arguments, const boost::program_options::variables_map& options,
                       ProgressSequence& progress);
    // Removes the service, then its configuration file.
    static void Delete(const std::wstring& serviceName, ProgressSequence& progress);
    static SchedulerConfiguration Show(const std::wstring& serviceName, ProgressSequence& progress);
    // Every service whose display name begins with the company name, in the
    // service manager's order. A service whose details cannot be had is
    // listed with the reason as its error message.
    static std::vector<SchedulerListEntry> ListAll(ProgressSequence& progress);

    static void Start(const std::wstring& serviceName, ProgressSequence& progress);
    static void Stop(const std::wstring& serviceName, ProgressSequence& progress);
    static void Restart(const std::wstring& serviceName, ProgressSequence& progress);
    static void Pause(const std::wstring& serviceName, ProgressSequence& progress);
    static void Resume(const std::wstring& serviceName, ProgressSequence& progress);

    // The upper-cased prefix and the first number from 0001 on that no
    // listed scheduler has as its scheduler name.
    static std::wstring GenerateId(const std::wstring& prefix, ProgressSequence& progress);

    // The scheduler's own fields are fixed-width: a value fails when its
    // length reaches the limit.
    static void CheckLengthLimits(const SchedulerArguments& arguments);
    static void CheckLengthLimit(std::string_view optionName, const std::wstring& value, std::size_t limit);
};

}  // namespace Orvalin::KelCli
