#include "KelCli/Commands/OdbcCommands.h"

#include <optional>

#include "KelCli/Commands/OdbcOperations.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

OdbcListDsnsCommand::OdbcListDsnsCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::None, L"OdbcListDsnsCommand")
{
    po::options_description options("Odbc: List DSNs Arguments", UsageLineLength, UsageMinDescriptionWidth);
    options.add_options()("help,h", "Display this message")(
        "dsn-arch", po::value<ArchitectureValue>(&m_architecture),
        "Which set of DSNs to list; 32 bit or 64 bit. Valid values are 32 and 64. If omitted then both are listed.");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

OdbcListDsnsCommand::~OdbcListDsnsCommand() = default;

RunResult OdbcListDsnsCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to list all ODBC DSNs";
    std::optional<Architecture> filter;
    if (Variables().count("dsn-arch") != 0) {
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

OdbcValidateDsnCommand::OdbcValidateDsnCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::None, L"OdbcValidateDsnCommand")
{
    po::options_description options("Odbc: Validate DSN Arguments", UsageLineLength, UsageMinDescriptionWidth);
    options.add_options()("help,h", "Display this message")("dsn", po::wvalue<std::wstring>(&m_dsn)->required(),
                                                            "Data Source Name (DSN) to validate")(
        "dsn-arch", po::value<ArchitectureValue>(&m_architecture)->required(),
        "The architecture of the DSN; 32 bit or 64 bit. Valid values are 32 and 64.")(
        "user-name", po::wvalue<std::wstring>(&m_userName), "User name to connect with")(
        "password", po::wvalue<std::wstring>(&m_password), "Password for the user name");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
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
