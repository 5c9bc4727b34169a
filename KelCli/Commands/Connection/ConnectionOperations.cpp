#include "KelCli/Commands/Connection/ConnectionOperations.h"

#include "CommonLib/Cancellation.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

ConnectionOperations::ConnectionOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag)
    : m_repository(repository), m_cancelFlag(cancelFlag)
{}

std::vector<std::wstring> ConnectionOperations::ListAll(ProgressSequence& progress)
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::wstring> names;
    const auto rows = m_repository.GetDataAccessLayer().GetDbcConnectTable()->SelectAll();
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        progress.ReportIfDue(L"Transforming record set");
        names.push_back(Rdbms::ToOptionalWString(rows->Current().dc_name).value_or(L""));
    }
    return names;
}

}  // namespace Orvalin::KelCli
