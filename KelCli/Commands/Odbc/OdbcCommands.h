#pragma once
// The "odbc" group's commands: list the data sources of the driver managers,
// and test a login to one. No repository login options.
#include <string>

#include "CommonLib/Enumerations.h"
#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

class OdbcListDsnsCommand : public Command {
public:
    OdbcListDsnsCommand(const CommandRow& row, ExecutionContext& context);
    ~OdbcListDsnsCommand() override;
    RunResult Run(bool exitOnError) override;

private:
    ArchitectureValue m_architecture{Architecture::Bits32};
};

class OdbcValidateDsnCommand : public Command {
public:
    OdbcValidateDsnCommand(const CommandRow& row, ExecutionContext& context);
    ~OdbcValidateDsnCommand() override;
    RunResult Run(bool exitOnError) override;

private:
    std::wstring m_dsn;
    std::wstring m_userName;
    std::wstring m_password;
    ArchitectureValue m_architecture{Architecture::Bits32};
};

}  // namespace Orvalin::KelCli
