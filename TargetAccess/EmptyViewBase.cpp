/*
 * Turns the reports of a database operation into entries of the repository log. A reporting method
 * builds one wide text and hands it to LogView, which puts the prefix before it, converts it to
 * UTF-8 and logs it. Both status reports get their text from StatusText, so they read alike. The
 * level is fixed by the method, except where ReportStatusWithType and ReportObjectStatus choose it
 * from the status they are given. The only state used is m_meta, which is read for the task run
 * context.
 */
#include "TargetAccess/EmptyViewBase.h"

#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"

namespace Orvalin::TargetAccess {
namespace {

using KelCli::RepositoryLogLevel;

void LogView(RepositoryLogLevel level, const CString& text)
{
    KelCli::RepositoryLog(level, Utf16ToUtf8Lossy(L"TargetOperations: " + text));
}

// "<status> <message>" with the database's code and message after it, and
// the job and task it was reported under.
CString StatusText(const CString& statusCode, const CString& jobName, const CString& taskName, std::int32_t sequence,
                   const CString& message, const CString& databaseCode, const CString& databaseMessage,
                   std::int32_t taskKey, std::int32_t jobKey)
{
    // For example, code E with message "Login failed", database code 28000 and text "bad password"
    // gives: status E: Login failed (database 28000: bad password) [job 7 "Load", task 12 "Copy",
    // sequence 3].
    CString text = L"status " + statusCode + L": " + message;
    // One of the two is enough, so a code without a message still shows, with nothing after its
    // colon.
    if (!databaseCode.empty() || !databaseMessage.empty())
        text += L" (database " + databaseCode + L": " + databaseMessage + L")";
    // The job is written first although taskKey comes before jobKey in the parameters. Both are
    // plain integers, so the compiler would not notice a swap.
    text += L" [job " + std::to_wstring(jobKey) + L" \"" + jobName + L"\", task " + std::to_wstring(taskKey) + L" \"" +
            taskName + L"\", sequence " + std::to_wstring(sequence) + L"]";
    return text;
}

}  // namespace

void EmptyViewBase::ShowInformation(const CString& text)
{
    LogView(RepositoryLogLevel::Info, text);
}

// Logged as Info whatever the status code is, even E.
void EmptyViewBase::ReportStatus(const CString& statusCode, const CString& jobName, const CString& taskName,
                                 std::int32_t sequence, const CString& message, const CString& databaseCode,
                                 const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey)
{
    LogView(RepositoryLogLevel::Info, StatusText(statusCode, jobName, taskName, sequence, message, databaseCode,
                                                 databaseMessage, taskKey, jobKey));
}

void EmptyViewBase::ShowWarning(const CString& text)
{
    LogView(RepositoryLogLevel::Warning, text);
}

void EmptyViewBase::ShowError(const CString& text)
{
    LogView(RepositoryLogLevel::Error, text);
}

void EmptyViewBase::ReportStatusWithType(const CString& statusCode, const CString& jobName, const CString& taskName,
                                         std::int32_t sequence, const CString& message, const CString& databaseCode,
                                         const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey,
                                         const CString& messageType)
{
    CString text =
        StatusText(statusCode, jobName, taskName, sequence, message, databaseCode, databaseMessage, taskKey, jobKey);
    if (!messageType.empty())
        text += L" type " + messageType;
    // Only the exact code "E" raises the level; the message type is added to the text but has no
    // say in it.
    LogView(statusCode == L"E" ? RepositoryLogLevel::Error : RepositoryLogLevel::Info, text);
}

void EmptyViewBase::ShowLastSql(const CString& text)
{
    // Cuts after LoggedSqlLength characters; a shorter statement is logged whole.
    LogView(RepositoryLogLevel::Debug, text.substr(0, LoggedSqlLength));
}

void EmptyViewBase::ReportObjectStatus(std::int32_t status, std::int32_t objectKey, const CString& objectName,
                                       const CString& action, const CString& message, const CString& summary,
                                       std::int32_t sequence)
{
    // For example: CREATE of Sales (42), status 5, sequence 3: failed.
    CString text = action + L" of " + objectName + L" (" + std::to_wstring(objectKey) + L"), status " +
                   std::to_wstring(status) + L", sequence " + std::to_wstring(sequence) + L": " + summary;
    // The message is the statement itself: as much of it as of the last SQL.
    if (!message.empty())
        text += L"\n" + message.substr(0, LoggedSqlLength);
    // Status 5 is a failed statement. Status 4, completed with a warning, is logged as Info just
    // like 2, so the number in the text is what tells them apart.
    LogView(status == 5 ? RepositoryLogLevel::Error : RepositoryLogLevel::Info, text);
}

void EmptyViewBase::BeginLongTask(const CString& text, bool /*connecting*/)
{
    LogView(RepositoryLogLevel::Debug, text);
}

// Nothing is left open by BeginLongTask, but LongTaskScope calls this from its destructor, so it
// has to exist and do nothing.
void EmptyViewBase::EndLongTask() {}

TaskRunContext EmptyViewBase::GetTaskRunContext(const structVqlObject& /*object*/)
{
    // The object is not looked at, so the context depends on m_meta alone, which is passed on even
    // when it is null.
    return RepositoryTaskRunContext(m_meta);
}

}  // namespace Orvalin::TargetAccess
