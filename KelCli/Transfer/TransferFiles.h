#pragma once
// The disk side of a transfer. A transfer file stores each character as one
// byte of the same value; lines end with CR LF, and a line feed alone is read
// as a line end too.
#include <atomic>
#include <istream>
#include <memory>
#include <string>

#include "KelCli/Transfer/TransferFramework.h"

namespace Orvalin::KelCli {

// The lines of an open file, without their line ends.
class StreamReaderRowSet : public Dao::IRowSet<std::wstring> {
public:
    // description names the file in a read error: "file '<path>'".
    StreamReaderRowSet(std::unique_ptr<std::istream> stream, std::string description);

    bool AtEnd() const override;
    bool WasEmpty() const override { return m_wasEmpty; }
    bool FetchFirst() override;
    // std::system_error "Error reading <description>" when reading fails
    // before the end of the file.
    bool MoveNext() override;
    std::wstring& Current() override { return m_line; }
    const std::wstring& Current() const override { return m_line; }

private:
    std::unique_ptr<std::istream> m_stream;
    std::string m_description;
    std::wstring m_line;
    bool m_wasEmpty = false;
};

class FileReader : public IFileReader {
public:
    FileReader(std::wstring fileName, const std::atomic<bool>& cancelFlag)
        : m_fileName(std::move(fileName)), m_cancelFlag(cancelFlag)
    {}
    // Success with the file's lines, the file read by the file module's one
    // checked read (CommonLib/FileAccess.h), refused as the JSON files of
    // the commands are (KelCli/Files/JsonFile.h).
    TransferResult<std::wstring> Read() override;
    std::wstring FileName() const override { return m_fileName; }

private:
    std::wstring m_fileName;
    const std::atomic<bool>& m_cancelFlag;
};

class FileWriter : public IFileWriter {
public:
    explicit FileWriter(std::wstring fileName) : m_fileName(std::move(fileName)) {}
    // Writes each line with its line end as the whole file, in place of any
    // file of that name. std::runtime_error "Suffered a write error writing
    // to "<file>"" when the file cannot be made or written, or a character
    // does not fit in one byte; a file of that name then stays as it was.
    bool Write(std::shared_ptr<Dao::IRowSet<std::wstring>> lines) override;

private:
    std::wstring m_fileName;
};

}  // namespace Orvalin::KelCli
