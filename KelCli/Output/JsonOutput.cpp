#include "KelCli/Output/JsonOutput.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "CommonLib/TextConversion.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/TerminalText.h"

namespace Orvalin::KelCli {

namespace json = web::json;

namespace {

json::value String(const std::wstring& text)
{
    return json::value::string(Utf16ToUtf8(text));
}

// Members are given unordered so that the library sorts them by key: every
// document lists its members in ascending key order.
json::value Object(std::vector<std::pair<utility::string_t, json::value>> members)
{
    return json::value::object(std::move(members), false);
}

// A scalar as a JSON value: every number keeps its own width and sign.
json::value JsonValue(const ScalarFieldValue& value)
{
    return std::visit(
        [](const auto& alternative) -> json::value {
            using Alternative = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<Alternative, std::string>) {
                return json::value::string(alternative);
            } else if constexpr (std::is_same_v<Alternative, bool>) {
                return json::value::boolean(alternative);
            } else {
                return json::value::number(alternative);
            }
        },
        value);
}

void PushJson(TextQueue& queue, const json::value& document)
{
    PushFramedDocument(queue, JsonContentType, SerializeJsonDocument(document));
}

}  // namespace

std::string SerializeJsonDocument(const json::value& document)
{
    // On this platform the library's text type is already UTF-8. The library
    // escapes the C0 controls but writes DEL and the C1 controls as they are;
    // outside strings a document holds ASCII alone, so each of them is in a
    // string, where its escape stands for the same character.
    return ShowControlCharacters(document.serialize());
}

std::unique_ptr<IOutput> CreateJsonOutput(TextQueue& outputQueue)
{
    return std::make_unique<JsonOutput>(outputQueue);
}

void JsonOutput::PushDocument(const std::vector<DocumentField>& fields)
{
    std::vector<std::pair<utility::string_t, json::value>> members;
    members.reserve(fields.size());
    for (const auto& [name, value] : fields) {
        std::string key = name;
        std::replace(key.begin(), key.end(), '_', ' ');
        members.emplace_back(std::move(key), JsonValue(value));
    }
    PushJson(Queue(), Object(std::move(members)));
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
    m_entries.push_back(Object(
        {{"Information", json::value::array(std::move(information))}, {"Result", json::value::string("Success")}}));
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
    AddField(name, JsonValue(value));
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
