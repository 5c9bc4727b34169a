/*
 * Reads a transfer file as checked text and writes one through an atomic replacement.
 */
#include "KelCli/Transfer/TransferFiles.h"

#include <stdexcept>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Files/JsonFile.h"

namespace Orvalin::KelCli {

std::string FileReader::Read()
{
    return ReadJsonFileText(m_fileName, m_cancelFlag);
}

bool FileWriter::Write(const std::string& text)
{
    AtomicFileWriter file(PathFromText(m_fileName));
    // The first failure ends the chain, so Commit is not reached after a write that failed.
    if (!file.Write(text) || !file.Write("\r\n") || !file.Commit()) {
        throw std::runtime_error("Suffered a write error writing to " + QuotedForMessage(m_fileName));
    }
    return true;
}

}  // namespace Orvalin::KelCli
