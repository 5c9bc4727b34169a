/*
 * Copies log records into memory so that a test can compare them afterwards. The logging core
 * hands a record to the backend, which reduces it to text and severity and passes it to a
 * callback. The capture's callback appends it to a list under a mutex, and readers get copies made
 * under the same mutex, so other threads may go on logging meanwhile.
 */
#pragma once
// The log records a test provokes, as their message texts with their
// severities: a sink added to the logging core for the capture's lifetime.
#include <boost/log/core.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/smart_ptr/make_shared_object.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

struct CapturedLogRecord {
    LogSeverity severity = LogSeverity::trace;
    std::string text;

    bool operator==(const CapturedLogRecord&) const = default;
};

class CaptureBackend : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
public:
    explicit CaptureBackend(std::function<void(const CapturedLogRecord&)> onRecord) : m_onRecord(std::move(onRecord)) {}
    // The message texts alone.
    explicit CaptureBackend(std::function<void(const std::string&)> onText)
        : m_onRecord([onText = std::move(onText)](const CapturedLogRecord& record) { onText(record.text); })
    {}
    void consume(const boost::log::record_view& record)
    {
        // A record without a message text is skipped: the callback does not run for it.
        if (auto message = record[boost::log::expressions::smessage]) {
            // The extraction is empty when the record has no severity of this type; it then counts
            // as trace.
            const auto severity = record.attribute_values()["Severity"].extract<LogSeverity>();
            m_onRecord({severity ? *severity : LogSeverity::trace, *message});
        }
    }

private:
    std::function<void(const CapturedLogRecord&)> m_onRecord;
};

// Every message logged while it lives, in order.
class LogCapture {
public:
    LogCapture()
        : m_sink(boost::make_shared<boost::log::sinks::synchronous_sink<CaptureBackend>>(
              boost::make_shared<CaptureBackend>([this](const CapturedLogRecord& record) {
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_records.push_back(record);
              })))
    {
        boost::log::core::get()->add_sink(m_sink);
    }
    ~LogCapture() { boost::log::core::get()->remove_sink(m_sink); }
    // The callback holds this object's address, so a copy sharing the sink would receive no
    // records itself.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> lines;
        for (const CapturedLogRecord& record : m_records) {
            lines.push_back(record.text);
        }
        return lines;
    }
    std::vector<CapturedLogRecord> Records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedLogRecord> m_records;
    // Declared last, so that it is built after the mutex and the list its callback uses, and
    // released before them.
    boost::shared_ptr<boost::log::sinks::synchronous_sink<CaptureBackend>> m_sink;
};

}  // namespace Orvalin::KelCli
