#pragma once
// The definitions a transfer file holds, and the file's JSON form: one
// document {"definitions":[...],"fileFormat":1} on one line of UTF-8, members
// of every object in ascending order of name.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "KelCli/Transfer/TransferFramework.h"

namespace Orvalin::ExtendedProperty {

struct TransferredDefinition {
    std::wstring variableName;
    std::wstring displayName;
    std::wstring description;
    bool masked = false;
    // vq_ext_prop_scope ids, in order.
    std::vector<std::int32_t> scopes;

    bool operator==(const TransferredDefinition&) const = default;
};

}  // namespace Orvalin::ExtendedProperty

namespace Orvalin::HostScriptLang {

struct TransferredDefinition {
    std::wstring name;
    std::wstring description;
    std::wstring fileExtension;
    std::wstring command;

    bool operator==(const TransferredDefinition&) const = default;
};

}  // namespace Orvalin::HostScriptLang

namespace Orvalin::KelCli {

// The definitions of a transfer file, all of them read and checked before
// Read returns: nothing of a refused file reaches the repository. Empty when
// the file holds nothing or no definition. Every refusal names the file, and
// the member or definition where the fault lies: a document that is not JSON
// or not of this shape, a "fileFormat" other than 1 ("Unhandled file format:
// <n> (the member "fileFormat" of the file "<path>")"), a scope that is no
// integer of 32 bits, a text longer than its repository column.
template <typename T>
class TransferFileReader : public ITransferReader<T> {
public:
    TransferFileReader(IFileReader& file, const std::atomic<bool>& cancelFlag) : m_file(file), m_cancelFlag(cancelFlag)
    {}
    TransferResult<T> Read() override;

private:
    IFileReader& m_file;
    const std::atomic<bool>& m_cancelFlag;
};

// Writes the definitions as one compact document on one line.
template <typename T>
class TransferFileWriter : public ITransferWriter<T> {
public:
    TransferFileWriter(IFileWriter& file, const std::atomic<bool>& cancelFlag) : m_file(file), m_cancelFlag(cancelFlag)
    {}
    bool Write(const std::shared_ptr<Dao::IRowSet<T>>& rows) override;

private:
    IFileWriter& m_file;
    const std::atomic<bool>& m_cancelFlag;
};

extern template class TransferFileReader<ExtendedProperty::TransferredDefinition>;
extern template class TransferFileReader<HostScriptLang::TransferredDefinition>;
extern template class TransferFileWriter<ExtendedProperty::TransferredDefinition>;
extern template class TransferFileWriter<HostScriptLang::TransferredDefinition>;

}  // namespace Orvalin::KelCli
