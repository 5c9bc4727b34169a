#include "Deployment/StatementTokens.h"

namespace Orvalin::Deployment {

const Regex& SchedulerNameTokenPattern()
{
    static const Regex pattern(L"_VQ&SCHEDULERNAME_#(.+?)#");
    return pattern;
}

const Regex& ConnectionLinePattern()
{
    static const Regex pattern(L"^([0-9]+);([A-Z])(.*)$");
    return pattern;
}

}  // namespace Orvalin::Deployment
