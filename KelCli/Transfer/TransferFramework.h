#pragma once
// Moving definitions between the repository and a transfer file: a reader
// delivers a row set of definitions and a writer takes it. Export joins a
// repository reader to a file writer, import a file reader to a repository
// writer; RunTransfer is the one order in which both run.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/RowSet.h"

namespace Orvalin::KelCli {

enum class TransferResultCode : std::int32_t {
    // The writer reported failure.
    Failure = 0,
    // Nothing to transfer.
    Empty = 1,
    // Rows delivered, or the transfer done.
    Success = 2,
};

// rows is never null: a code other than Success carries an empty row set.
template <typename T>
struct TransferResult {
    TransferResultCode code = TransferResultCode::Empty;
    std::shared_ptr<Dao::IRowSet<T>> rows = std::make_shared<Dao::EmptyRowSet<T>>();
};

template <typename T>
TransferResult<T> EmptyTransfer(TransferResultCode code)
{
    return {code, std::make_shared<Dao::EmptyRowSet<T>>()};
}

template <typename T>
class ITransferReader {
public:
    virtual ~ITransferReader() = default;
    virtual TransferResult<T> Read() = 0;
};

template <typename T>
class ITransferWriter {
public:
    virtual ~ITransferWriter() = default;
    // True when the rows were written.
    virtual bool Write(const std::shared_ptr<Dao::IRowSet<T>>& rows) = 0;
};

// A transfer file on disk: UTF-8 text, as export writes it.
class IFileReader {
public:
    virtual ~IFileReader() = default;
    // The file's text without a byte-order mark, checked to be UTF-8; empty
    // for a file that holds nothing.
    virtual std::string Read() = 0;
    // The name a fault of the file's contents names it by.
    virtual std::wstring FileName() const = 0;
};

class IFileWriter {
public:
    virtual ~IFileWriter() = default;
    // Writes the UTF-8 text as the whole file.
    virtual bool Write(const std::string& text) = 0;
};

// Owns its elements; positioned on the first from the start.
template <typename T>
class ContainerRowSet : public Dao::IRowSet<T> {
public:
    explicit ContainerRowSet(std::vector<T> elements) : m_elements(std::move(elements)) {}

    bool AtEnd() const override { return m_position == m_elements.size(); }
    bool WasEmpty() const override { return m_elements.empty(); }
    bool FetchFirst() override { return AtEnd(); }
    bool MoveNext() override
    {
        if (AtEnd())
            throw std::runtime_error("Reached the end of data -- can't move next");
        ++m_position;
        return AtEnd();
    }
    T& Current() override
    {
        if (AtEnd())
            throw std::runtime_error("At end of data");
        return m_elements[m_position];
    }
    const T& Current() const override
    {
        if (AtEnd())
            throw std::runtime_error("At end of data");
        return m_elements[m_position];
    }

private:
    std::vector<T> m_elements;
    std::size_t m_position = 0;
};

template <typename T>
std::shared_ptr<Dao::IRowSet<T>> MakeContainerRowSet(std::vector<T> elements)
{
    auto rows = std::make_shared<ContainerRowSet<T>>(std::move(elements));
    rows->FetchFirst();
    return rows;
}

// The reader first; a code other than Success is the result as it is. An
// empty row set is Empty and the writer is never called, so an export of
// nothing creates no file.
template <typename T>
TransferResultCode RunTransfer(ITransferReader<T>& reader, ITransferWriter<T>& writer)
{
    TransferResult<T> result = reader.Read();
    if (result.code != TransferResultCode::Success)
        return result.code;
    if (result.rows->WasEmpty())
        return TransferResultCode::Empty;
    return writer.Write(result.rows) ? TransferResultCode::Success : TransferResultCode::Failure;
}

}  // namespace Orvalin::KelCli
