#pragma once
// What the target database operations report to and ask of whoever drives
// them: messages, the status of a failed call in the scheduler's form, the
// outcome of each statement of a SQL block, long steps, and the few answers
// a connect needs. Its creator hands one to TargetOperations.
#include <cstdint>
#include <optional>

#include "CommonLib/CString.h"
#include "TargetAccess/TaskRunContext.h"

namespace Orvalin {

struct structVqlObject;

namespace TargetAccess {

class IView {
public:
    virtual ~IView() = default;

    virtual void ShowInformation(const CString& text) = 0;
    virtual void ReportStatus(const CString& statusCode, const CString& jobName, const CString& taskName,
                              std::int32_t sequence, const CString& message, const CString& databaseCode,
                              const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey) = 0;
    virtual void ShowWarning(const CString& text) = 0;
    virtual void ShowError(const CString& text) = 0;
    // The status of a failed ODBC call as the scheduler reports it.
    virtual void ReportStatusWithType(const CString& statusCode, const CString& jobName, const CString& taskName,
                                      std::int32_t sequence, const CString& message, const CString& databaseCode,
                                      const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey,
                                      const CString& messageType) = 0;
    // The statement last run or attempted, before its failure is reported.
    virtual void ShowLastSql(const CString& text) = 0;
    // The outcome of one statement of a SQL block: status 2 completed, 4
    // completed with a warning, 5 failed.
    virtual void ReportObjectStatus(std::int32_t status, std::int32_t objectKey, const CString& objectName,
                                    const CString& action, const CString& message, const CString& summary,
                                    std::int32_t sequence) = 0;
    // A long step begins (connecting true, running a statement false); always
    // followed by EndLongTask.
    virtual void BeginLongTask(const CString& text, bool connecting) = 0;
    virtual void EndLongTask() = 0;
    // Whether a question may be put to a user.
    virtual bool CanPrompt() = 0;
    // Login time-outs in seconds: the connect's, and its one retry's.
    virtual std::int32_t GetLoginTimeout() = 0;
    virtual std::int32_t GetRetryLoginTimeout() = 0;
    virtual std::optional<std::int32_t> QueryOptionalValue() = 0;
    // 0 asks for the connect to be tried once more.
    virtual std::int32_t AskQuestion(const CString& question) = 0;
    virtual std::optional<std::int32_t> GetTableLoggingOption() = 0;
    // The job and task the work on an object runs under.
    virtual TaskRunContext GetTaskRunContext(const structVqlObject& object) = 0;
};

// BeginLongTask when made, EndLongTask however the step is left.
class LongTaskScope {
public:
    LongTaskScope(IView& view, const CString& text, bool connecting) : m_view(view)
    {
        m_view.BeginLongTask(text, connecting);
    }
    ~LongTaskScope() { m_view.EndLongTask(); }
    LongTaskScope(const LongTaskScope&) = delete;
    LongTaskScope& operator=(const LongTaskScope&) = delete;

private:
    IView& m_view;
};

}  // namespace TargetAccess
}  // namespace Orvalin
