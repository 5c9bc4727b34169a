#include "Output/JsonOutput.h"

#include <stdexcept>
#include <type_traits>

#include "Cancellation.h"
#include "Log/Logging.h"

namespace Orvalin::KelCli {

namespace json = web::json;

namespace {

json::value String(const std::wstring& text)
{
    return json::value::string(OutputTextToUtf8(text));
}

// Members are given unordered so that the library sorts them by key: every
// document lists its members in ascending key order.
json::value Object(std::vector<std::pair<utility::string_t, json::value>> members)
{
    return json::value::object(std::move(members), false);
}

void PushJson(TextQueue& queue, const json::value& document)
{
    PushFramedDocument(queue, JsonContentType, SerializeJsonDocument(document));
}

}  // namespace

std::string SerializeJsonDocument(const json::value& document)
{
    // On this platform the library's text type is already UTF-8.
    return document.serialize();
}

std::unique_ptr<IOutput> CreateJsonOutput(TextQueue& outputQueue)
{
    return std::make_unique<JsonOutput>(outputQueue);
}

void JsonOutput::ProgressBegin(const std::wstring& name)
{
    PushJson(Queue(), Object({{"Progress Begin", String(name)}}));
}

void JsonOutput::ProgressEnd(const std::wstring& name, std::int64_t elapsedTicks, const std::wstring& error)
{
    PushJson(Queue(), Object({{"Elapsed Time", json::value::string(FormatElapsedTime(elapsedTicks, false))},
                              {"Error Message", String(error)},
                              {"Progress End", String(name)}}));
}

void JsonOutput::ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                                const std::wstring& information)
{
    PushJson(Queue(), Object({{"Current", json::value::number(current)},
                              {"Information", String(information)},
                              {"Progress", String(name)},
                              {"Total", json::value::number(total)}}));
}

void JsonOutput::ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                                     const std::wstring& information)
{
    const ElapsedUnits elapsed = ElapsedUnitsOf(elapsedTicks);
    PushJson(Queue(), Object({{"Hours", json::value::number(elapsed.hours)},
                              {"Information", String(information)},
                              {"Milliseconds", json::value::number(elapsed.milliseconds)},
                              {"Minutes", json::value::number(elapsed.minutes)},
                              {"Progress", String(name)},
                              {"Seconds", json::value::number(elapsed.seconds)}}));
}

JsonBatchOutput::JsonBatchOutput(TextQueue& outputQueue) : RecordBatchOutputBase(outputQueue)
{
    KEL_LOG(info) << "Created new output batch as JSON";
}

void JsonBatchOutput::Success(const std::vector<std::wstring>& messages)
{
    std::vector<json::value> information;
    information.reserve(messages.size());
    for (const auto& message : messages) {
        information.push_back(String(message));
    }
    m_entries.push_back(Object({{"Information", json::value::array(std::move(information))},
                                {"Result", json::value::string("Success")}}));
}

void JsonBatchOutput::Information(const std::wstring& text)
{
    m_entries.push_back(Object({{"Information", String(text)}}));
}

void JsonBatchOutput::Failure(const std::wstring& text)
{
    m_entries.push_back(Object({{"Error Message", String(text)}, {"Result", json::value::string("Failure")}}));
}

void JsonBatchOutput::Flush()
{
    PushJson(Queue(), Object({{"Batch", json::value::array(m_entries)}}));
}

void JsonBatchOutput::BeginRecordSetImpl(const std::wstring& name)
{
    m_recordSetName = name;
    m_records.clear();
}

void JsonBatchOutput::EndRecordSet()
{
    std::vector<json::value> records;
    records.reserve(m_records.size());
    for (const auto& record : m_records) {
        std::vector<json::value> fields;
        fields.reserve(record.fields.size());
        for (const auto& [fieldName, value] : record.fields) {
            fields.push_back(Object({{"Name", String(fieldName)}, {"Value", value}}));
        }
        records.push_back(Object({{"Fields", json::value::array(std::move(fields))}, {"Record", String(record.name)}}));
    }
    m_entries.push_back(
        Object({{"Record Set", String(m_recordSetName)}, {"Records", json::value::array(std::move(records))}}));
}

void JsonBatchOutput::BeginRecord(const std::wstring& name)
{
    m_records.push_back(Record{name, {}});
}

void JsonBatchOutput::AddField(const std::wstring& name, json::value value)
{
    if (m_records.empty()) {
        throw std::runtime_error("No record has been started yet.");
    }
    m_records.back().fields.emplace_back(name, std::move(value));
}

void JsonBatchOutput::AddFieldValue(const std::wstring& name, ScalarFieldValue value)
{
    // Every number keeps its own width and sign in the JSON value.
    AddField(name, std::visit(
                       [](auto& alternative) -> json::value {
                           using Alternative = std::decay_t<decltype(alternative)>;
                           if constexpr (std::is_same_v<Alternative, std::string>) {
                               return json::value::string(std::move(alternative));
                           } else if constexpr (std::is_same_v<Alternative, bool>) {
                               return json::value::boolean(alternative);
                           } else {
                               return json::value::number(alternative);
                           }
                       },
                       value));
}

void JsonBatchOutput::WriteStringList(const std::wstring& name, const std::vector<std::wstring>& values)
{
    std::vector<json::value> items;
    items.reserve(values.size());
    for (const auto& value : values) {
        items.push_back(String(value));
    }
    AddField(name, json::value::array(std::move(items)));
}

}  // namespace Orvalin::KelCli
