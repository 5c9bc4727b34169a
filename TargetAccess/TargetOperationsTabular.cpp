// Tables on a tabular model are worked on by the tabular program, not over
// ODBC: the runner of one table, and what a run tells the operations object.
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MsasTabularRunner.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {

MsasTabularRunner TargetOperations::MakeTabularRunner(const structVqlObject& object, const structVqlTarget& target)
{
    MsasTabularRunner runner(object, target);
    if (!tabularProgramFolder.empty())
        runner.programFolder = tabularProgramFolder;
    // The database, schema prefix and architecture reach the program through
    // its environment (MetaSessionChildEnvironment).
    runner.dataSourceName = MetaDsn();
    runner.user = MetaUserName();
    runner.password = MetaPassword();
    runner.rdbmsType = GetMetaRepositoryRdbmsType();
    return runner;
}

void TargetOperations::ReportTabularRunResult(int launchCode, const MsasTabularRunner& runner)
{
    if (launchCode != MsasTabularRunner::Ran) {
        lastReturnCode = -1;
        switch (launchCode) {
            case MsasTabularRunner::Failed: {
                // Both codes print signed, as status codes read.
                lastError = L"The Orvalin MSAS Tabular executable exited with the code " +
                            std::to_wstring(static_cast<std::int32_t>(runner.exitCode)) + L". Wait error code " +
                            std::to_wstring(static_cast<std::int32_t>(runner.waitError)) + L".";
                messageBuffer += lastError + separator;
                const CString status = Utf8ToUtf16(NtStatusMessage(runner.exitCode));
                if (!status.empty())
                    messageBuffer += status + separator;
                break;
            }
            case MsasTabularRunner::SettingsMissing:
                lastError =
                    L"Unable to extract tabular metadata from the Data Warehouse due to a missing required parameter.";
                messageBuffer += lastError + separator;
                break;
            case MsasTabularRunner::ProgramNotFound:
                lastError = L"The Orvalin MSAS Tabular executable was not found. ";
                lastError += runner.programFolder.empty()
                                 ? CString(L"Looked in the process's current working directory.")
                                 : L"Looked in the " + runner.programFolder + L" directory.";
                messageBuffer += lastError + separator;
                break;
            default:
                break;
        }
        return;
    }
    lastError.clear();
    if (runner.resultCode == 1) {
        lastReturnCode = 0;
        for (const CString& line : runner.auditLines)
            messageBuffer += line + separator;
    } else {
        lastReturnCode = -1;
        for (const CString& line : runner.auditLines) {
            lastError += line + L"\r\n";
            messageBuffer += line + separator;
        }
    }
    for (const CString& line : runner.detailLines)
        messageBuffer += line + separator;
    messageBuffer += runner.resultMessage + separator;
}

}  // namespace Orvalin::TargetAccess
