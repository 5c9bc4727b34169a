#include "KelCli/Output/HumanOutput.h"

#include <locale>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/TerminalText.h"

namespace Orvalin::KelCli {

namespace {

// Every text of the human output leaves through here: the writer's own
// layout (tabs, line ends) as it is, each other control character of the
// texts it shows as an escape.
void PushHumanText(TextQueue& queue, std::string text)
{
    queue.Push(ShowControlCharacters(std::move(text)));
}

}  // namespace

std::unique_ptr<IOutput> CreateHumanOutput(TextQueue& outputQueue)
{
    return std::make_unique<HumanOutput>(outputQueue);
}

// A human reader sees the command's own results; the bracket of begin and
// end would only repeat what the command says.
void HumanOutput::ProgressBegin(const std::wstring&) {}

void HumanOutput::ProgressEnd(const std::wstring&, std::int64_t, const std::wstring&) {}

void HumanOutput::ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                                 const std::wstring& information)
{
    // Without a total there is no share to show; say so rather than divide.
    const std::string percentage =
        total == 0 ? std::string("-") : std::to_string(static_cast<std::uint64_t>(current) * 100 / total);
    PushHumanText(Queue(), "Progress: " + Utf16ToUtf8(name) + ", " + std::to_string(current) + "/" +
                               std::to_string(total) + "(" + percentage + "%). " + Utf16ToUtf8(information) + "\n");
}

void HumanOutput::ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                                      const std::wstring& information)
{
    PushHumanText(Queue(), "Progress: " + Utf16ToUtf8(name) + ", " + FormatElapsedTime(elapsedTicks, true) + " " +
                               Utf16ToUtf8(information) + "\n");
}

HumanBatchOutput::HumanBatchOutput(TextQueue& outputQueue) : RecordBatchOutputBase(outputQueue)
{
    m_buffer.imbue(std::locale::classic());
    KEL_LOG(info) << "Created new output batch as Human";
}

void HumanBatchOutput::Success(const std::vector<std::wstring>& messages)
{
    std::string text = "Completed successfully.\n";
    for (const auto& message : messages) {
        text += Utf16ToUtf8(message) + "\n";
    }
    m_buffer << text;
}

void HumanBatchOutput::Information(const std::wstring& text)
{
    m_buffer << Utf16ToUtf8(text) << "\n";
}

void HumanBatchOutput::Failure(const std::wstring& text)
{
    m_buffer << "An error occurred. " << Utf16ToUtf8(text) << "\n";
}

void HumanBatchOutput::Flush()
{
    std::string text = m_buffer.str();
    if (!text.empty()) {
        PushHumanText(Queue(), std::move(text));
    }
}

void HumanBatchOutput::BeginRecordSetImpl(const std::wstring& name)
{
    m_buffer << "Record Set: \"" << Utf16ToUtf8(name) << "\"\n";
}

void HumanBatchOutput::EndRecordSet() {}

void HumanBatchOutput::BeginRecord(const std::wstring& name)
{
    m_buffer << "\tRecord: \"" << Utf16ToUtf8(name) << "\"\n";
}

void HumanBatchOutput::WriteField(const std::wstring& name, const std::string& renderedValue)
{
    // Converted before anything is appended, so a bad name leaves no half line.
    const std::string fieldName = Utf16ToUtf8(name);
    m_buffer << "\t\tField \"" << fieldName << "\" -> [" << renderedValue << "]\n";
}

void HumanBatchOutput::AddFieldValue(const std::wstring& name, ScalarFieldValue value)
{
    WriteField(name, RenderFieldText(value));
}

void HumanBatchOutput::WriteStringList(const std::wstring& name, const std::vector<std::wstring>& values)
{
    if (values.empty()) {
        WriteField(name, "(empty)");
        return;
    }
    std::string rendered;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            rendered += ", ";
        }
        rendered += "\"" + Utf16ToUtf8(values[i]) + "\"";
    }
    WriteField(name, rendered);
}

}  // namespace Orvalin::KelCli
