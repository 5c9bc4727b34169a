/*
 * Keeps what an operation would show to a user as lines of text in the order of the calls, so that
 * a test can compare them. The report overrides put a prefix before their text and append to one
 * shared vector, which tests read whole or by prefix through Of. The answers to the questions come
 * from public fields that a test can set before it runs the operation.
 */
#pragma once
// A view for tests that keeps every report as a line ("error: <text>",
// "object 2|<key>|<name>|...") and answers the connect's questions as told.
#include <initializer_list>
#include <string>
#include <vector>

#include "TargetAccess/EmptyViewBase.h"

namespace Orvalin::TargetAccess::Testing {

class RecordingView : public EmptyViewBase {
public:
    using EmptyViewBase::EmptyViewBase;

    void ShowInformation(const CString& text) override { events.push_back(L"information: " + text); }
    void ShowWarning(const CString& text) override { events.push_back(L"warning: " + text); }
    void ShowError(const CString& text) override { events.push_back(L"error: " + text); }
    void ShowLastSql(const CString& text) override { events.push_back(L"sql: " + text); }
    void ReportStatus(const CString& statusCode, const CString& jobName, const CString& taskName, std::int32_t sequence,
                      const CString& message, const CString& databaseCode, const CString& databaseMessage,
                      std::int32_t taskKey, std::int32_t jobKey) override
    {
        events.push_back(L"report " +
                         Join({statusCode, jobName, taskName, std::to_wstring(sequence), message, databaseCode,
                               databaseMessage, std::to_wstring(taskKey), std::to_wstring(jobKey)}));
    }
    void ReportStatusWithType(const CString& statusCode, const CString& jobName, const CString& taskName,
                              std::int32_t sequence, const CString& message, const CString& databaseCode,
                              const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey,
                              const CString& messageType) override
    {
        // The message type comes last, and an empty one still leaves its bar: "status
        // I|||0|orders_ix created.|||0|0|".
        events.push_back(L"status " +
                         Join({statusCode, jobName, taskName, std::to_wstring(sequence), message, databaseCode,
                               databaseMessage, std::to_wstring(taskKey), std::to_wstring(jobKey), messageType}));
    }
    void ReportObjectStatus(std::int32_t status, std::int32_t objectKey, const CString& objectName,
                            const CString& action, const CString& message, const CString& summary,
                            std::int32_t sequence) override
    {
        events.push_back(L"object " + Join({std::to_wstring(status), std::to_wstring(objectKey), objectName, action,
                                            message, summary, std::to_wstring(sequence)}));
    }
    void BeginLongTask(const CString& text, bool connecting) override
    {
        events.push_back(std::wstring(connecting ? L"connect: " : L"begin: ") + text);
    }
    void EndLongTask() override { events.push_back(L"end"); }
    bool CanPrompt() override { return canPrompt; }
    std::int32_t AskQuestion(const CString& question) override
    {
        // The question is recorded whatever canPrompt says; this method does not look at it.
        events.push_back(L"question: " + question);
        return answer;
    }

    // The events that begin with the prefix, without it.
    std::vector<std::wstring> Of(const std::wstring& prefix) const
    {
        std::vector<std::wstring> found;
        // Searching backwards from position 0 can match at the start alone, so a prefix inside a
        // message does not count. Of(L"status I|") turns "status I|||0|x" into "||0|x".
        for (const std::wstring& event : events)
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event.substr(prefix.size()));
        return found;
    }

    std::vector<std::wstring> events;
    bool canPrompt = false;
    std::int32_t answer = 1;

private:
    static std::wstring Join(std::initializer_list<std::wstring> parts)
    {
        std::wstring text;
        // A flag, not a test for empty text, decides on the bar, so an empty first field keeps its
        // place: "" and "a" give "|a".
        bool first = true;
        for (const std::wstring& part : parts) {
            if (!first)
                text += L"|";
            text += part;
            first = false;
        }
        return text;
    }
};

}  // namespace Orvalin::TargetAccess::Testing
