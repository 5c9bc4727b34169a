#pragma once
// The "odbc" group's commands: list the data sources of the driver managers,
// and test a login to one. No repository login options, no audit row; what a
// failing run already wrote is still flushed.
#include <string>

#include "CommonLib/Enumerations.h"
#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class OdbcListDsnsCommand : public VerbCommand {
public:
    OdbcListDsnsCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all ODBC DSNs"; }
    VerbOutcome Work(VerbRun& run) override;

    ArchitectureValue m_architecture{Architecture::Bits32};
};

class OdbcValidateDsnCommand : public VerbCommand {
public:
    OdbcValidateDsnCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to validate an ODBC DSN"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_dsn;
    std::wstring m_userName;
    std::wstring m_password;
    ArchitectureValue m_architecture{Architecture::Bits32};
};

}  // namespace Orvalin::KelCli
