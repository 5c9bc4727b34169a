#include "KelCli/Commands/Odbc/OdbcCommands.h"

#include <optional>

#include "KelCli/Commands/Odbc/OdbcOperations.h"

namespace Orvalin::KelCli {

OdbcListDsnsCommand::OdbcListDsnsCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Add<OptionId::DsnArch>(
        m_architecture,
        "Which set of DSNs to list; 32 bit or 64 bit. Valid values are 32 and 64. If omitted then both are listed.");
}

VerbOutcome OdbcListDsnsCommand::Work(VerbRun& run)
{
    std::optional<Architecture> filter;
    if (Has(OptionId::DsnArch)) {
        filter = m_architecture.value;
    }
    const std::vector<DsnInfo> list = [&] {
        const std::unique_ptr<TimedProgressSequence> progress =
            TimedProgressSequence::Create(GetOutput(), L"List DSNs");
        return OdbcOperations::ListDsns(filter, &Context().CancelFlag(), progress.get());
    }();

    run.BeginRecordSet(L"DSNs");
    for (const DsnInfo& dsn : list) {
        const RecordScope record = run.NextRecord(L"DSN");
        record->WriteString(L"DataSourceName", dsn.DataSourceName);
        record->WriteString(L"Architecture", ArchitectureToString(dsn.DsnArchitecture));
        record->WriteString(L"DriverName", dsn.DriverName);
        record->WriteLong(L"GuessedDbType", dsn.GuessedRdbmsType);
    }
    const std::wstring done = L"Listing all ODBC DSNs succeeded";
    return {{done}, done, std::nullopt};
}

OdbcValidateDsnCommand::OdbcValidateDsnCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::Dsn>(m_dsn)
        .Require<OptionId::DsnArch>(m_architecture,
                                    "The architecture of the DSN; 32 bit or 64 bit. Valid values are 32 and 64.")
        .Add<OptionId::UserName>(m_userName)
        .Add<OptionId::Password>(m_password);
}

VerbOutcome OdbcValidateDsnCommand::Work(VerbRun& run)
{
    const bool connected = OdbcOperations::ValidateDsn(m_dsn, m_userName, m_password, m_architecture.value);
    run.BeginRecordSet(L"Connection Result");
    run.Record(L"DSN")->WriteBool(L"Connected", connected);
    const std::wstring done = L"Validating an ODBC DSN succeeded";
    return {{done}, done, std::nullopt};
}

}  // namespace Orvalin::KelCli
