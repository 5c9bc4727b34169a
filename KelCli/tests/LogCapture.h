#pragma once
// The log records a test provokes, as their message texts: a sink added to
// the logging core for the capture's lifetime.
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

namespace Orvalin::KelCli {

class CaptureBackend : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
public:
    explicit CaptureBackend(std::function<void(const std::string&)> onRecord) : m_onRecord(std::move(onRecord)) {}
    void consume(const boost::log::record_view& record)
    {
        if (auto message = record[boost::log::expressions::smessage]) {
            m_onRecord(*message);
        }
    }

private:
    std::function<void(const std::string&)> m_onRecord;
};

// Every message logged while it lives, in order.
class LogCapture {
public:
    LogCapture()
        : m_sink(boost::make_shared<boost::log::sinks::synchronous_sink<CaptureBackend>>(
              boost::make_shared<CaptureBackend>([this](const std::string& line) {
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_lines.push_back(line);
              })))
    {
        boost::log::core::get()->add_sink(m_sink);
    }
    ~LogCapture() { boost::log::core::get()->remove_sink(m_sink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    boost::shared_ptr<boost::log::sinks::synchronous_sink<CaptureBackend>> m_sink;
};

}  // namespace Orvalin::KelCli
