#include "KelCli/Output/OutputBase.h"

#include <stdexcept>
#include <type_traits>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/TerminalText.h"

namespace Orvalin::KelCli {

EndRecordSetGuard::~EndRecordSetGuard()
{
    if (m_writer == nullptr) {
        return;
    }
    try {
        m_writer->EndRecordSet();
    } catch (const std::exception& error) {
        // A destructor must not throw; the batch then simply lacks the set.
        KEL_LOG(error) << "Ending a record set failed: " << error.what();
    }
}

void OutputBatchBase::WriteText(const std::wstring& text)
{
    // Unframed in every mode: it reaches the terminal as it is written.
    Queue().Push(ShowControlCharacters(Utf16ToUtf8(text)));
}

EndRecordSetGuard OutputBatchBase::BeginRecordSet(const std::wstring& name)
{
    IRecordSetWriter& writer = RecordSetWriter();
    writer.BeginRecordSet(name);
    return EndRecordSetGuard(writer);
}

std::string RenderFieldText(const ScalarFieldValue& value)
{
    return std::visit(
        [](const auto& alternative) -> std::string {
            using Alternative = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<Alternative, std::string>) {
                return alternative;
            } else if constexpr (std::is_same_v<Alternative, bool>) {
                return alternative ? "true" : "false";
            } else {
                return std::to_string(alternative);
            }
        },
        value);
}

void RecordBatchOutputBase::WriteString(const std::wstring& name, const std::wstring& value)
{
    AddFieldValue(name, Utf16ToUtf8(value));
}

void RecordBatchOutputBase::WriteUnsigned(const std::wstring& name, std::uint32_t value)
{
    AddFieldValue(name, value);
}

void RecordBatchOutputBase::WriteInt(const std::wstring& name, std::int32_t value)
{
    AddFieldValue(name, value);
}

void RecordBatchOutputBase::WriteUInt64(const std::wstring& name, std::uint64_t value)
{
    AddFieldValue(name, value);
}

void RecordBatchOutputBase::WriteInt64(const std::wstring& name, std::int64_t value)
{
    AddFieldValue(name, value);
}

void RecordBatchOutputBase::WriteLong(const std::wstring& name, std::int32_t value)
{
    AddFieldValue(name, value);
}

void RecordBatchOutputBase::WriteBool(const std::wstring& name, bool value)
{
    AddFieldValue(name, value);
}

void DocumentOutputBase::ProgressBegin(const std::wstring& name)
{
    PushDocument({{"Progress_Begin", Utf16ToUtf8(name)}});
}

void DocumentOutputBase::ProgressEnd(const std::wstring& name, std::int64_t elapsedTicks, const std::wstring& error)
{
    std::string utf8Name = Utf16ToUtf8(name);
    std::string utf8Error = Utf16ToUtf8(error);
    PushDocument({{"Progress_End", std::move(utf8Name)},
                  {"Elapsed_Time", FormatElapsedTime(elapsedTicks, false)},
                  {"Error_Message", std::move(utf8Error)}});
}

void DocumentOutputBase::ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                                        const std::wstring& information)
{
    std::string utf8Name = Utf16ToUtf8(name);
    std::string utf8Information = Utf16ToUtf8(information);
    PushDocument({{"Progress", std::move(utf8Name)},
                  {"Current", current},
                  {"Total", total},
                  {"Information", std::move(utf8Information)}});
}

void DocumentOutputBase::ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                                             const std::wstring& information)
{
    std::string utf8Name = Utf16ToUtf8(name);
    std::string utf8Information = Utf16ToUtf8(information);
    // Each number is the whole elapsed time in its own unit, not a component.
    PushDocument({{"Progress", std::move(utf8Name)},
                  {"Hours", static_cast<std::int32_t>(elapsedTicks / 36'000'000'000LL)},
                  {"Minutes", static_cast<std::int32_t>(elapsedTicks / 600'000'000LL)},
                  {"Seconds", std::int64_t{elapsedTicks / 10'000'000LL}},
                  {"Milliseconds", std::int64_t{elapsedTicks / 10'000LL}},
                  {"Information", std::move(utf8Information)}});
}

std::string FrameOutputDocument(const std::string& contentType, std::uint64_t byteCount)
{
    return "Content-Type: " + contentType + "\nContent-Length: " + std::to_string(byteCount) + "\n\n";
}

void PushFramedDocument(TextQueue& queue, const std::string& contentType, const std::string& document)
{
    if (document.empty()) {
        return;
    }
    queue.Push(FrameOutputDocument(contentType, document.size()) + document);
}

}  // namespace Orvalin::KelCli
