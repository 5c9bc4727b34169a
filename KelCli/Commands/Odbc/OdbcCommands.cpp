#include "KelCli/Commands/Odbc/OdbcCommands.h"

#include <optional>

#include "KelCli/Commands/Odbc/OdbcOperations.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

OdbcListDsnsCommand::OdbcListDsnsCommand(const CommandRow& row, ExecutionContext& context) : Command(row, context)
{
    Options().Add<OptionId::DsnArch>(
        m_architecture,
        "Which set of DSNs to list; 32 bit or 64 bit. Valid values are 32 and 64. If omitted then both are listed.");
}

OdbcListDsnsCommand::~OdbcListDsnsCommand() = default;

RunResult OdbcListDsnsCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to list all ODBC DSNs";
    std::optional<Architecture> filter;
    if (Has(OptionId::DsnArch)) {
        filter = m_architecture.value;
    }
    std::unique_ptr<TimedProgressSequence> progress = TimedProgressSequence::Create(GetOutput(), L"List DSNs");
    const std::vector<DsnInfo> list = OdbcOperations::ListDsns(filter, &Context().CancelFlag(), progress.get());

    FlushOutputBatch batch(GetOutput().CreateBatch());
    {
        EndRecordSetGuard recordSet = batch->BeginRecordSet(L"DSNs");
        for (const DsnInfo& dsn : list) {
            if (Context().CancelFlag().load()) {
                throw std::runtime_error("Operation has been cancelled");
            }
            BeginRecordHelper record(recordSet.Writer(), L"DSN");
            EndRecordGuard endRecord(recordSet.Writer());
            WriteStringField(recordSet.Writer(), L"DataSourceName", dsn.DataSourceName);
            WriteStringField(recordSet.Writer(), L"Architecture", ArchitectureToString(dsn.DsnArchitecture));
            WriteStringField(recordSet.Writer(), L"DriverName", dsn.DriverName);
            recordSet->WriteLong(L"GuessedDbType", dsn.GuessedRdbmsType);
        }
        batch->Success({L"Listing all ODBC DSNs succeeded"});
        KEL_LOG(info) << "Listing all ODBC DSNs succeeded";
    }
    progress.reset();
    return RunResult::Handled;
}

OdbcValidateDsnCommand::OdbcValidateDsnCommand(const CommandRow& row, ExecutionContext& context) : Command(row, context)
{
    Options()
        .Require<OptionId::Dsn>(m_dsn)
        .Require<OptionId::DsnArch>(m_architecture,
                                    "The architecture of the DSN; 32 bit or 64 bit. Valid values are 32 and 64.")
        .Add<OptionId::UserName>(m_userName)
        .Add<OptionId::Password>(m_password);
}

OdbcValidateDsnCommand::~OdbcValidateDsnCommand() = default;

RunResult OdbcValidateDsnCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to validate an ODBC DSN";
    const bool connected = OdbcOperations::ValidateDsn(m_dsn, m_userName, m_password, m_architecture.value);
    FlushOutputBatch batch(GetOutput().CreateBatch());
    {
        EndRecordSetGuard recordSet = batch->BeginRecordSet(L"Connection Result");
        BeginRecordHelper record(recordSet.Writer(), L"DSN");
        EndRecordGuard endRecord(recordSet.Writer());
        recordSet->WriteBool(L"Connected", connected);
        batch->Success({L"Validating an ODBC DSN succeeded"});
        KEL_LOG(info) << "Validating an ODBC DSN succeeded";
    }
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
