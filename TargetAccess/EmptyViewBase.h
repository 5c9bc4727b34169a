#pragma once
// The view of a run without a user to ask: every report goes to the program
// log after "TargetOperations: " (of a statement, its first 50 characters), no question is put, connects wait 300
// seconds, and the task run context is the repository access object's. Views of their own derive from it and replace
// what they show otherwise.
#include "TargetAccess/IView.h"

namespace Orvalin {

class CVqlMetaCom;

namespace TargetAccess {

class EmptyViewBase : public IView {
public:
    static constexpr std::int32_t LoginTimeoutSeconds = 300;
    static constexpr std::size_t LoggedSqlLength = 50;

    // meta: the repository access object whose context GetTaskRunContext
    // copies; not owned, may be null.
    explicit EmptyViewBase(const CVqlMetaCom* meta = nullptr) : m_meta(meta) {}

    void ShowInformation(const CString& text) override;
    void ReportStatus(const CString& statusCode, const CString& jobName, const CString& taskName, std::int32_t sequence,
                      const CString& message, const CString& databaseCode, const CString& databaseMessage,
                      std::int32_t taskKey, std::int32_t jobKey) override;
    void ShowWarning(const CString& text) override;
    void ShowError(const CString& text) override;
    void ReportStatusWithType(const CString& statusCode, const CString& jobName, const CString& taskName,
                              std::int32_t sequence, const CString& message, const CString& databaseCode,
                              const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey,
                              const CString& messageType) override;
    void ShowLastSql(const CString& text) override;
    void ReportObjectStatus(std::int32_t status, std::int32_t objectKey, const CString& objectName,
                            const CString& action, const CString& message, const CString& summary,
                            std::int32_t sequence) override;
    void BeginLongTask(const CString& text, bool connecting) override;
    void EndLongTask() override;
    bool CanPrompt() override { return false; }
    std::int32_t GetLoginTimeout() override { return LoginTimeoutSeconds; }
    std::int32_t GetRetryLoginTimeout() override { return LoginTimeoutSeconds; }
    std::optional<std::int32_t> QueryOptionalValue() override { return std::nullopt; }
    std::int32_t AskQuestion(const CString& /*question*/) override { return 1; }
    std::optional<std::int32_t> GetTableLoggingOption() override { return std::nullopt; }
    TaskRunContext GetTaskRunContext(const structVqlObject& object) override;

protected:
    const CVqlMetaCom* m_meta;
};

}  // namespace TargetAccess
}  // namespace Orvalin
