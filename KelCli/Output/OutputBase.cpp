#include "Output/OutputBase.h"

#include <stdexcept>

#include "Log/Logging.h"
#include "TextConversion.h"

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

std::string OutputTextToUtf8(const std::wstring& text)
{
    try {
        return Utf16ToUtf8(text);
    } catch (const std::range_error&) {
        throw;
    } catch (const std::exception& error) {
        throw std::range_error(error.what());
    }
}

void OutputBatchBase::WriteText(const std::wstring& text)
{
    Queue().Push(OutputTextToUtf8(text));
}

EndRecordSetGuard OutputBatchBase::BeginRecordSet(const std::wstring& name)
{
    IRecordSetWriter& writer = RecordSetWriter();
    writer.BeginRecordSet(name);
    return EndRecordSetGuard(writer);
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
