#pragma once
// The disk side of a transfer. A transfer file is UTF-8 text: export writes
// its document on one line ending in CR LF, and import reads it through the
// program's checked read of a JSON file (KelCli/Files/JsonFile.h), so that a
// file that is not UTF-8 is refused with the place of its first fault rather
// than taken byte by byte.
#include <atomic>
#include <string>

#include "KelCli/Transfer/TransferFramework.h"

namespace Orvalin::KelCli {

class FileReader : public IFileReader {
public:
    FileReader(std::wstring fileName, const std::atomic<bool>& cancelFlag)
        : m_fileName(std::move(fileName)), m_cancelFlag(cancelFlag)
    {}
    // The text as ReadJsonFileText reads and checks it, naming the file in
    // each refusal; a set cancel flag ends the read.
    std::string Read() override;
    std::wstring FileName() const override { return m_fileName; }

private:
    std::wstring m_fileName;
    const std::atomic<bool>& m_cancelFlag;
};

class FileWriter : public IFileWriter {
public:
    explicit FileWriter(std::wstring fileName) : m_fileName(std::move(fileName)) {}
    // Writes the text and a CR LF as the whole file, in place of any file of
    // that name. std::runtime_error "Suffered a write error writing to
    // "<file>"" when the file cannot be made or written; a file of that name
    // then stays as it was.
    bool Write(const std::string& text) override;

private:
    std::wstring m_fileName;
};

}  // namespace Orvalin::KelCli
