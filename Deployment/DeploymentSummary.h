#pragma once
// What an application is and what deploying it would do, as the loading of
// the application finds it: the summary shown to the user.
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin::Deployment {

struct DeploymentSummary {
    CString AppNumber;
    CString AppVersion;
    CString AppName;
    CString AppDescription;
    CString KelVersion;  // the product version that produced the application
    // One line per examined object: its name, " - " and the decision.
    std::vector<CString> Messages;
    int NewJobCount = 0;
    int ReplaceJobCount = 0;
    int NewParameterCount = 0;
    int ReplaceParameterCount = 0;
    int NewObjectCount = 0;
    int ReplaceObjectCount = 0;
    int DeleteObjectCount = 0;
    // Jobs that hold an object the application deletes.
    std::vector<CString> AffectedJobs;

    bool operator==(const DeploymentSummary&) const = default;
};

}  // namespace Orvalin::Deployment
